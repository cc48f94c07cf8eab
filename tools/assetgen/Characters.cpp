/*
 * Generates skeletons, joint-bound meshes and sampled animation clips for humanoids and for
 * four-legged and bird models. Joint positions are written in world space for a bind pose and then
 * turned into translations relative to each parent; mesh parts are placed in world space and
 * tagged with the joint set on the mesh just before them. Clips come from pose functions that set
 * Euler angles per joint for a phase in 0..1, which sampleClip evaluates at evenly spaced keys,
 * converts to quaternions and keeps only for joints that move. humanoidModel chains buildOf,
 * humanoidJoints, humanoidMesh and humanoidClip; animalModel does the same steps inline from a
 * species table.
 */
#include "tools/assetgen/Characters.h"

#include <cmath>
#include <functional>

namespace vendrel::tools::assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;

// Half-angle form of a rotation quaternion stored as {x, y, z, w}; the axis must have unit length
// for the result to be a unit quaternion.
Quat axisAngle(V3 axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

// Hamilton product a * b with w stored at index 3.
Quat mul(const Quat& a, const Quat& b)
{
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
            a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
            a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

// Rotation about Z, then X, then Y applied to the vector (q = qz * qx * qy): pitch x swings a
// hanging limb backwards, roll z swings a left limb outwards.
Quat euler(float x, float y, float z)
{
    return mul(mul(axisAngle({0, 0, 1}, z), axisAngle({1, 0, 0}, x)), axisAngle({0, 1, 0}, y));
}

struct Pose {
    // Per joint (x, y, z) angles; joints left at zero keep the bind pose.
    std::vector<V3> angles;
    // Vertical offset added to the root joint's bind translation; read only when the clip is
    // sampled with root motion.
    float rootDy = 0.0f;
};

using PoseFn = std::function<void(float phase, Pose& pose)>; // phase 0..1 over the clip

// Samples `fn` at `keys` + 1 evenly spaced times; phase 1 equals phase 0 for periodic functions, so
// the last key repeats the first and the clip loops without a jump.
Clip sampleClip(const std::string& name, float duration, int keys, size_t jointCount, const std::vector<Joint>& joints,
                const PoseFn& fn, bool rootMotion)
{
    Clip clip;
    clip.name = name;
    // keys + 1 poses and times: with 12 keys over 2.4 s the times are 0, 0.2, ..., 2.4.
    std::vector<Pose> poses(size_t(keys) + 1);
    for (int k = 0; k <= keys; ++k) {
        clip.times.push_back(duration * float(k) / float(keys));
        poses[size_t(k)].angles.assign(jointCount, V3{});
        // The last key is evaluated at phase 0 rather than 1, so it equals the first exactly even
        // where sin(2π) rounds to a small nonzero float. Each pose starts from all-zero angles, so
        // a pose function sets only the joints it moves.
        fn(k == keys ? 0.0f : float(k) / float(keys), poses[size_t(k)]);
    }
    for (size_t j = 0; j < jointCount; ++j) {
        // A joint whose three angles are zero at every key gets no channel; since channels are
        // therefore sparse, each one records its skeleton index in channel.joint.
        bool moves = false;
        for (const Pose& p : poses) {
            moves = moves || p.angles[j].x != 0.0f || p.angles[j].y != 0.0f || p.angles[j].z != 0.0f;
        }
        if (!moves) {
            continue;
        }
        JointChannel channel;
        channel.joint = int(j);
        for (const Pose& p : poses) {
            channel.rotations.push_back(euler(p.angles[j].x, p.angles[j].y, p.angles[j].z));
        }
        clip.channels.push_back(std::move(channel));
    }
    if (rootMotion) {
        for (const Pose& p : poses) {
            // joints[0] is taken as the root: index 0 is Hips in the humanoid skeleton and Body in
            // the animal one, both without a parent.
            clip.rootTranslations.push_back(joints[0].translation + V3{0.0f, p.rootDy, 0.0f});
        }
    }
    return clip;
}

float wave(float phase, float cycles = 1.0f, float offset = 0.0f)
{
    // offset is in whole cycles, so 0.25 shifts the sine by a quarter period; an integer cycles
    // count repeats that many times per clip and still meets phase 0 at the end.
    return std::sin(2.0f * kPi * (phase * cycles + offset));
}
// 0 at the ends, 1 in the middle.
float bump(float phase) { return 0.5f - 0.5f * std::cos(2.0f * kPi * phase); }

// ---- humanoid ----

enum J {
    // Skeleton indices with gaps filled by generated joints: 14..28 are the left hand's 15 finger
    // segments and 37..51 the right's. Each side's shoulder-to-hand chain is six consecutive
    // indices from LShoulder or RShoulder, which humanoidJoints and humanoidMesh address as base +
    // k.
    Hips = 0, Spine = 1, Spine1 = 2, Spine2 = 3, Chest = 4, Neck = 5, Head = 6, HeadTop = 7,
    LShoulder = 8, LArm = 9, LArmTwist = 10, LForeArm = 11, LForeArmTwist = 12, LHand = 13,
    LFingers = 14, LHandProp = 29, Jaw = 30,
    RShoulder = 31, RArm = 32, RArmTwist = 33, RForeArm = 34, RForeArmTwist = 35, RHand = 36,
    RFingers = 37, RHandProp = 52,
    LUpLeg = 53, LLeg = 54, LFoot = 55, LToe = 56, RUpLeg = 57, RLeg = 58, RFoot = 59, RToe = 60,
};

// Proportions and colours per character; the defaults are the Player's, which buildOf leaves
// unchanged.
struct Build {
    float scale = 1.0f;    // overall height factor (1: 1.8 m)
    float girth = 1.0f;    // torso and limb thickness
    float shoulders = 1.0f;
    V3 skin = rgb(0xE0B48C);
    V3 hair = rgb(0x2B1D14);
    V3 shirt = rgb(0x3C6E9E);
    V3 trousers = rgb(0x3B3A36);
    V3 boots = rgb(0x4A3222);
    V3 accent = rgb(0xC9A24A);
};

Build buildOf(Humanoid who)
{
    Build b;
    switch (who) {
    case Humanoid::Player:
        break;
    case Humanoid::Warrior:
        b.scale = 1.05f;
        b.girth = 1.15f;
        b.shoulders = 1.15f;
        b.shirt = rgb(0x7A7F86);
        b.trousers = rgb(0x4A3B2A);
        b.accent = rgb(0x9E2B25);
        b.hair = rgb(0x1A1A1A);
        break;
    case Humanoid::PeasantGirl:
        b.scale = 0.92f;
        b.girth = 0.85f;
        b.shoulders = 0.85f;
        b.shirt = rgb(0xD9C7A0);
        b.trousers = rgb(0x8C4B3A);
        b.accent = rgb(0x5E8C4A);
        b.hair = rgb(0x3A2414);
        b.skin = rgb(0xEBC29E);
        break;
    case Humanoid::Boss:
        b.scale = 1.35f;
        b.girth = 1.45f;
        b.shoulders = 1.3f;
        b.skin = rgb(0x8F5A48);
        b.shirt = rgb(0x4A1C1C);
        b.trousers = rgb(0x241A1A);
        b.accent = rgb(0xD8B040);
        b.hair = rgb(0x0E0E0E);
        break;
    }
    return b;
}

std::vector<Joint> humanoidJoints(const Build& b)
{
    // set multiplies every world position by scale, so the Boss (1.35) has its hips at 1.35 m and
    // the head top at 2.43 m.
    const float s = b.scale;
    const float w = b.shoulders;
    struct Def {
        const char* name;
        int parent;
        V3 world;
    };
    std::vector<Def> defs(kHumanoidJointCount);
    auto set = [&](int j, const char* name, int parent, V3 world) { defs[size_t(j)] = {name, parent, world * s}; };
    set(Hips, "Hips", -1, {0, 1.00f, 0});
    set(Spine, "Spine", Hips, {0, 1.10f, 0});
    set(Spine1, "Spine1", Spine, {0, 1.22f, 0});
    set(Spine2, "Spine2", Spine1, {0, 1.34f, 0});
    set(Chest, "Chest", Spine2, {0, 1.42f, 0});
    set(Neck, "Neck", Chest, {0, 1.52f, 0});
    set(Head, "Head", Neck, {0, 1.60f, 0});
    set(HeadTop, "HeadTop_End", Head, {0, 1.80f, 0});
    set(Jaw, "Jaw", Head, {0, 1.58f, 0.05f});
    for (int side = 0; side < 2; ++side) {
        // x mirrors the side, +1 left and -1 right. shoulders widens only the arm chain's x, so a
        // Warrior's LeftArm sits 0.19 * 1.15 * 1.05 ≈ 0.229 m from the midline.
        const float x = side == 0 ? 1.0f : -1.0f;
        const int base = side == 0 ? LShoulder : RShoulder;
        const char* names[6] = {side == 0 ? "LeftShoulder" : "RightShoulder", side == 0 ? "LeftArm" : "RightArm",
                                side == 0 ? "LeftArmTwist" : "RightArmTwist", side == 0 ? "LeftForeArm" : "RightForeArm",
                                side == 0 ? "LeftForeArmTwist" : "RightForeArmTwist",
                                side == 0 ? "LeftHand" : "RightHand"};
        const V3 chain[6] = {{0.06f * w * x, 1.47f, 0}, {0.19f * w * x, 1.45f, 0}, {(0.19f * w + 0.01f) * x, 1.32f, 0},
                             {(0.19f * w + 0.02f) * x, 1.18f, 0}, {(0.19f * w + 0.03f) * x, 1.06f, 0},
                             {(0.19f * w + 0.04f) * x, 0.94f, 0}};
        // The first joint of each chain hangs off Chest and each later one off its predecessor,
        // matching the base + k layout of J.
        for (int k = 0; k < 6; ++k) {
            set(base + k, names[k], k == 0 ? Chest : base + k - 1, chain[k]);
        }
        static const char* fingerNames[2][15] = {
            {"LeftHandThumb1", "LeftHandThumb2", "LeftHandThumb3", "LeftHandIndex1", "LeftHandIndex2",
             "LeftHandIndex3", "LeftHandMiddle1", "LeftHandMiddle2", "LeftHandMiddle3", "LeftHandRing1",
             "LeftHandRing2", "LeftHandRing3", "LeftHandPinky1", "LeftHandPinky2", "LeftHandPinky3"},
            {"RightHandThumb1", "RightHandThumb2", "RightHandThumb3", "RightHandIndex1", "RightHandIndex2",
             "RightHandIndex3", "RightHandMiddle1", "RightHandMiddle2", "RightHandMiddle3", "RightHandRing1",
             "RightHandRing2", "RightHandRing3", "RightHandPinky1", "RightHandPinky2", "RightHandPinky3"}};
        const int fingers = side == 0 ? LFingers : RFingers;
        const int hand = base + 5;
        for (int f = 0; f < 5; ++f) {
            for (int k = 0; k < 3; ++k) {
                // Fingers fan out in z from the thumb at 0.035 to the pinky at -0.033, segments
                // step down 0.025 each, and the thumb sits 0.01 further in. chain[5] is still
                // unscaled here because set scales the whole point.
                const V3 p{chain[5].x + x * (f == 0 ? 0.0f : 0.01f), 0.91f - 0.025f * float(k),
                           0.035f - 0.017f * float(f)};
                set(fingers + f * 3 + k, fingerNames[side][f * 3 + k], k == 0 ? hand : fingers + f * 3 + k - 1, p);
            }
        }
        set(side == 0 ? LHandProp : RHandProp, side == 0 ? "LeftHandProp" : "RightHandProp", hand,
            {chain[5].x, 0.88f, 0.03f});
        const int leg = side == 0 ? LUpLeg : RUpLeg;
        set(leg, side == 0 ? "LeftUpLeg" : "RightUpLeg", Hips, {0.10f * x, 0.95f, 0});
        set(leg + 1, side == 0 ? "LeftLeg" : "RightLeg", leg, {0.10f * x, 0.52f, 0});
        set(leg + 2, side == 0 ? "LeftFoot" : "RightFoot", leg + 1, {0.10f * x, 0.09f, 0});
        set(leg + 3, side == 0 ? "LeftToeBase" : "RightToeBase", leg + 2, {0.10f * x, 0.02f, 0.12f});
    }
    std::vector<Joint> joints(defs.size());
    for (size_t j = 0; j < defs.size(); ++j) {
        joints[j].name = defs[j].name;
        joints[j].parent = defs[j].parent;
        // Stores offsets from the parent: for the Player, LeftArm at (0.19, 1.45, 0) under
        // LeftShoulder at (0.06, 1.47, 0) gets (0.13, -0.02, 0). The root keeps its world
        // position.
        joints[j].translation =
            defs[j].parent >= 0 ? defs[j].world - defs[size_t(defs[j].parent)].world : defs[j].world;
    }
    return joints;
}

V3 worldOf(const std::vector<Joint>& joints, int j)
{
    V3 p{};
    // Summing translations up to the parent -1 gives back the bind-pose world position that
    // humanoidJoints subtracted away; every parent chain has to end at a root for the walk to
    // stop.
    for (int k = j; k >= 0; k = joints[size_t(k)].parent) {
        p = p + joints[size_t(k)].translation;
    }
    return p;
}

Mesh humanoidMesh(Humanoid who, const Build& b, const std::vector<Joint>& joints)
{
    Mesh m;
    const float s = b.scale;
    // g folds scale into girth, so limb and torso thickness grows with overall size as well as
    // build.
    const float g = b.girth * s;
    auto at = [&](int j) { return worldOf(joints, j); };
    // Each group of primitives is added after m.joint names the joint it belongs to; a group
    // without its own call inherits the previous joint, as the face, hair and horns do from Head.
    auto part = [&](int joint) { m.joint = uint8_t(joint); };

    // Hips and torso.
    part(Hips);
    m.box({-0.15f * g, 0.90f * s, -0.10f * g}, {0.15f * g, 1.08f * s, 0.10f * g}, b.trousers);
    m.box({-0.155f * g, 1.02f * s, -0.105f * g}, {0.155f * g, 1.07f * s, 0.105f * g}, b.accent); // belt
    part(Spine1);
    m.box({-0.14f * g, 1.07f * s, -0.09f * g}, {0.14f * g, 1.26f * s, 0.095f * g}, b.shirt);
    part(Chest);
    // Dividing by girth cancels it out of g, so the chest's half-width is 0.17 * scale *
    // shoulders: 0.17 for the Player, about 0.298 for the Boss.
    m.box({-0.17f * g * b.shoulders / b.girth, 1.25f * s, -0.11f * g}, {0.17f * g * b.shoulders / b.girth, 1.50f * s, 0.11f * g},
          b.shirt);
    if (who == Humanoid::Warrior || who == Humanoid::Boss) {
        part(LShoulder);
        // The pads' outer x uses s and shoulders rather than g, so their width follows the
        // shoulder factor, not girth.
        m.box({0.12f * s, 1.42f * s, -0.09f * g}, {0.30f * s * b.shoulders, 1.52f * s, 0.09f * g}, b.accent);
        part(RShoulder);
        m.box({-0.30f * s * b.shoulders, 1.42f * s, -0.09f * g}, {-0.12f * s, 1.52f * s, 0.09f * g}, b.accent);
    }
    if (who == Humanoid::PeasantGirl) {
        part(Hips);
        // The skirt is tied to Hips, so it turns with the pelvis rather than with the legs.
        m.frustum(0.0f, 0.0f, 0.50f * s, 1.02f * s, 0.30f * g, 0.16f * g, 10, b.trousers);
    }
    // Neck and head: a face on +Z.
    part(Neck);
    m.frustum(0.0f, 0.0f, 1.48f * s, 1.60f * s, 0.05f * g, 0.045f * g, 8, b.skin, false);
    part(Head);
    // The face points along +Z: the eyes, the nose and the Jaw joint all sit at positive z, and
    // the hair sphere is shifted up and to the back.
    const V3 headCentre{0.0f, 1.69f * s, 0.0f};
    m.sphere(headCentre, V3{0.105f, 0.125f, 0.11f} * s, 6, 10, b.skin);
    m.sphere(headCentre + V3{0.0f, 0.03f * s, -0.015f * s}, V3{0.112f, 0.115f, 0.112f} * s, 5, 10, b.hair);
    if (who == Humanoid::PeasantGirl) {
        m.box({-0.08f * s, 1.38f * s, -0.13f * s}, {0.08f * s, 1.70f * s, -0.07f * s}, b.hair); // long hair
    }
    const V3 dark = rgb(0x161210);
    m.box({0.03f * s, 1.70f * s, 0.095f * s}, {0.055f * s, 1.72f * s, 0.115f * s}, dark);
    m.box({-0.055f * s, 1.70f * s, 0.095f * s}, {-0.03f * s, 1.72f * s, 0.115f * s}, dark);
    m.box({-0.012f * s, 1.655f * s, 0.10f * s}, {0.012f * s, 1.69f * s, 0.125f * s}, b.skin * 0.92f);
    if (who == Humanoid::Boss) {
        m.tube(headCentre + V3{0.07f, 0.08f, 0.0f} * s, headCentre + V3{0.16f, 0.22f, 0.02f} * s, 0.03f * s, 0.0f, 6,
               rgb(0xE8E0C8));
        m.tube(headCentre + V3{-0.07f, 0.08f, 0.0f} * s, headCentre + V3{-0.16f, 0.22f, 0.02f} * s, 0.03f * s, 0.0f, 6,
               rgb(0xE8E0C8));
    }
    if (who == Humanoid::Warrior) {
        m.frustum(0.0f, 0.0f, 1.74f * s, 1.86f * s, 0.125f * s, 0.02f * s, 10, b.accent); // helmet spike
    }
    // Arms.
    for (int side = 0; side < 2; ++side) {
        const int base = side == 0 ? LArm : RArm;
        part(base);
        // The upper-arm tube runs from Arm to ForeArm (base + 2) and the lower one from ForeArm to
        // Hand (base + 4), passing over the twist joints; only the Player's forearm keeps the
        // shirt colour.
        m.tube(at(base), at(base + 2), 0.055f * g, 0.045f * g, 8, b.shirt);
        part(base + 2);
        m.tube(at(base + 2), at(base + 4), 0.045f * g, 0.035f * g, 8, who == Humanoid::Player ? b.shirt : b.skin);
        part(base + 4);
        const V3 h = at(base + 4);
        m.box(h + V3{-0.03f, -0.10f, -0.04f} * s, h + V3{0.03f, 0.0f, 0.045f} * s, b.skin);
        // Legs.
        const int leg = side == 0 ? LUpLeg : RUpLeg;
        part(leg);
        m.tube(at(leg), at(leg + 1), 0.075f * g, 0.06f * g, 8, b.trousers);
        part(leg + 1);
        // The lower-leg tube ends 0.02 above the foot joint, near the top of the boot box.
        m.tube(at(leg + 1), at(leg + 2) + V3{0.0f, 0.02f, 0.0f}, 0.058f * g, 0.045f * g, 8, b.trousers);
        part(leg + 2);
        const V3 f = at(leg + 2);
        // Boots stand on the ground from y 0 and reach further forward (0.16 s) than back (0.06
        // s), matching the +Z facing.
        m.box({f.x - 0.05f * g, 0.0f, -0.06f * s}, {f.x + 0.05f * g, 0.12f * s, 0.16f * s}, b.boots);
    }
    return m;
}

using Clips = std::vector<Clip>;

Clip humanoidClip(const std::string& name, const std::vector<Joint>& joints)
{
    const size_t n = joints.size();
    // make fixes the clip name and skeleton, so each branch supplies only duration, key count,
    // pose function and the root-motion flag.
    auto make = [&](float duration, int keys, const PoseFn& fn, bool root) {
        return sampleClip(name, duration, keys, n, joints, fn, root);
    };
    // Baseline arms shared by several clips; an angle assigned after this call wins, as idle does
    // for LArm.x.
    auto armsRelaxed = [](Pose& p) {
        p.angles[LArm].z = 0.12f;
        p.angles[RArm].z = -0.12f;
        p.angles[LForeArm].x = -0.25f;
        p.angles[RForeArm].x = -0.25f;
    };
    // Names are compared exactly, case included; any name not matched below gets the breathing
    // clip at the end.
    if (name == "run") {
        return make(0.8f, 16, [&](float t, Pose& p) {
            const float a = wave(t);
            p.angles[Spine].x = 0.18f;
            p.angles[Neck].x = -0.12f;
            p.angles[LUpLeg].x = -0.75f * a;
            p.angles[RUpLeg].x = 0.75f * a;
            // 0.55 ± 0.55 keeps each knee in 0..1.1 rad, bending one way only, a quarter cycle out
            // of phase with the hip swing.
            p.angles[LLeg].x = 0.55f + 0.55f * wave(t, 1.0f, 0.25f);
            p.angles[RLeg].x = 0.55f - 0.55f * wave(t, 1.0f, 0.25f);
            p.angles[LArm].x = 0.65f * a;
            p.angles[RArm].x = -0.65f * a;
            p.angles[LArm].z = 0.15f;
            p.angles[RArm].z = -0.15f;
            p.angles[LForeArm].x = -1.1f;
            p.angles[RForeArm].x = -1.1f;
            p.angles[Hips].y = 0.15f * a;
            // |sin| peaks twice per cycle, one bounce per step, giving a root offset from -0.02 to
            // +0.02 m.
            p.rootDy = 0.04f * std::fabs(wave(t)) - 0.02f;
        }, true);
    }
    if (name == "idle") {
        return make(2.4f, 12, [&](float t, Pose& p) {
            armsRelaxed(p);
            p.angles[Spine1].x = 0.05f * wave(t);
            p.angles[Chest].x = -0.03f * wave(t);
            p.angles[Head].y = 0.3f * wave(t, 1.0f, 0.2f);
            p.angles[LArm].x = 0.12f * wave(t);
            p.angles[RArm].x = -0.12f * wave(t);
            p.rootDy = -0.005f * bump(t);
        }, true);
    }
    if (name == "jump") {
        return make(1.0f, 20, [&](float t, Pose& p) {
            // Crouch, spring up with arms raised, land and straighten.
            const float air = std::fmax(0.0f, std::sin(2.0f * kPi * (t - 0.25f)));
            // air is positive only for phases 0.25..0.75 and peaks at 0.5; crouch is 0 at 0, 0.5
            // and 1 and peaks at 0.25 and 0.75, so the crouch comes just before take-off and again
            // at landing.
            const float crouch = 0.5f - 0.5f * std::cos(4.0f * kPi * t);
            p.angles[LUpLeg].x = -0.8f * crouch - 0.3f * air;
            p.angles[RUpLeg].x = -0.8f * crouch + 0.1f * air;
            p.angles[LLeg].x = 1.2f * crouch + 0.5f * air;
            p.angles[RLeg].x = 1.2f * crouch + 0.2f * air;
            p.angles[Spine].x = 0.3f * crouch;
            p.angles[LArm].x = -2.2f * air;
            p.angles[RArm].x = -2.2f * air;
            p.angles[LArm].z = 0.2f + 0.3f * air;
            p.angles[RArm].z = -0.2f - 0.3f * air;
            // At phase 0.5 the root rises 0.45 m and at 0.25 it drops 0.2 m; the (1 - air) factor
            // removes the crouch dip while airborne.
            p.rootDy = 0.45f * air - 0.2f * crouch * (1.0f - air);
        }, true);
    }
    if (name == "collect") {
        return make(1.6f, 16, [&](float t, Pose& p) {
            // bump peaks mid-clip, so the bend and the 0.22 m root drop are deepest at phase 0.5
            // while the right hand waves twice.
            const float k = bump(t);
            armsRelaxed(p);
            p.angles[Spine].x = 0.45f * k;
            p.angles[Spine1].x = 0.35f * k;
            p.angles[LUpLeg].x = -0.5f * k;
            p.angles[RUpLeg].x = -0.5f * k;
            p.angles[LLeg].x = 0.9f * k;
            p.angles[RLeg].x = 0.9f * k;
            p.angles[RArm].x = -1.1f * k;
            p.angles[RForeArm].x = -0.3f - 0.4f * k;
            p.angles[RHand].x = 0.4f * wave(t, 2.0f);
            p.rootDy = -0.22f * k;
        }, true);
    }
    if (name == "swimming") {
        return make(1.6f, 16, [&](float t, Pose& p) {
            p.angles[Hips].x = 1.35f; // lying in the water, face forward
            p.angles[Neck].x = -0.7f;
            p.angles[LArm].x = -1.6f + 1.4f * wave(t);
            p.angles[RArm].x = -1.6f - 1.4f * wave(t);
            p.angles[LArm].z = 0.3f;
            p.angles[RArm].z = -0.3f;
            p.angles[LUpLeg].x = 0.3f * wave(t, 3.0f);
            p.angles[RUpLeg].x = -0.3f * wave(t, 3.0f);
            p.angles[LLeg].x = 0.2f + 0.2f * wave(t, 3.0f, 0.25f);
            p.angles[RLeg].x = 0.2f - 0.2f * wave(t, 3.0f, 0.25f);
            // The root sinks 0.55 m and bobs 0.04 m once per clip while the legs kick three times.
            p.rootDy = -0.55f + 0.04f * wave(t);
        }, true);
    }
    if (name == "Sitting") {
        return make(3.0f, 12, [&](float t, Pose& p) {
            p.angles[LUpLeg].x = -1.5f;
            p.angles[RUpLeg].x = -1.5f;
            p.angles[LLeg].x = 1.5f;
            p.angles[RLeg].x = 1.5f;
            p.angles[LArm].x = -0.5f;
            p.angles[RArm].x = -0.5f;
            p.angles[LForeArm].x = -0.6f;
            p.angles[RForeArm].x = -0.6f;
            p.angles[Spine1].x = 0.08f * wave(t);
            p.angles[Head].y = 0.35f * wave(t, 1.0f, 0.1f);
            p.angles[LForeArm].x = -0.6f - 0.2f * wave(t, 1.0f, 0.3f);
            // The hips are lowered a constant 0.45 m for the whole clip.
            p.rootDy = -0.45f;
        }, true);
    }
    if (name == "StandingDrawArrow") {
        return make(1.2f, 24, [&](float t, Pose& p) {
            // Bow arm held out to the front-left; the string hand pulls back to the cheek, holds, releases.
            const float draw = t < 0.5f ? std::sin(kPi * t) : std::pow(std::sin(kPi * t), 2.0f);
            // draw is sin(πt) before mid-clip and its square after; both equal 1 at phase 0.5, so
            // the curve has no jump, and the square falls faster (0.5 against 0.71 at phase 0.75).
            // Both are 0 at phases 0 and 1.
            p.angles[Hips].y = 0.6f;
            p.angles[Spine1].y = -0.3f;
            p.angles[Neck].y = -0.3f;
            p.angles[LArm].x = -1.45f;
            p.angles[LArm].z = 0.25f;
            p.angles[LForeArm].x = -0.1f;
            p.angles[RArm].x = -1.45f;
            p.angles[RArm].z = -0.25f - 0.35f * draw;
            p.angles[RForeArm].x = -0.3f - 1.9f * draw;
            p.angles[LUpLeg].z = 0.12f;
            p.angles[RUpLeg].z = -0.12f;
        }, false);
    }
    if (name == "HitReaction") {
        return make(0.8f, 16, [&](float t, Pose& p) {
            // k starts at 0, peaks near 0.44 around phase 0.32 and decays back to 0 at phase 1, so
            // the recoil is quick and the recovery slower; no root motion is written.
            const float k = std::sin(kPi * t) * std::exp(-2.0f * t);
            armsRelaxed(p);
            p.angles[Spine].x = -0.45f * k;
            p.angles[Spine1].x = -0.25f * k;
            p.angles[Head].x = -0.5f * k;
            p.angles[LArm].z = 0.12f + 0.7f * k;
            p.angles[RArm].z = -0.12f - 0.7f * k;
            p.angles[LUpLeg].x = 0.25f * k;
            p.angles[LLeg].x = 0.3f * k;
        }, false);
    }
    if (name == "WarriorIdle") {
        return make(3.0f, 12, [&](float t, Pose& p) {
            // Feet apart, fists on the hips, slow weight shift.
            p.angles[LUpLeg].z = 0.15f;
            p.angles[RUpLeg].z = -0.15f;
            p.angles[LArm].z = 0.55f;
            p.angles[RArm].z = -0.55f;
            p.angles[LForeArm].x = -1.4f;
            p.angles[RForeArm].x = -1.4f;
            p.angles[LArm].y = 0.8f;
            p.angles[RArm].y = -0.8f;
            // Hips and Spine roll in opposite phase, once per clip, while the chest rocks twice;
            // root motion is off, so no root translations are written.
            p.angles[Hips].z = 0.06f * wave(t);
            p.angles[Spine].z = -0.08f * wave(t);
            p.angles[Chest].x = -0.04f * wave(t, 2.0f);
            p.angles[Head].y = 0.4f * wave(t, 1.0f, 0.3f);
        }, false);
    }
    if (name == "StandingTorchLightTorch") {
        // Root motion is on but rootDy is never set, so every root translation equals the bind
        // position.
        return make(3.0f, 12, [&](float t, Pose& p) {
            armsRelaxed(p);
            // The right hand holds the torch up in front; the left shields the flame.
            p.angles[RArm].x = -1.2f + 0.1f * wave(t);
            p.angles[RForeArm].x = -0.9f;
            p.angles[LArm].x = -0.9f;
            p.angles[LArm].z = -0.2f;
            p.angles[LForeArm].x = -1.2f + 0.15f * wave(t, 2.0f);
            p.angles[Head].x = 0.15f;
            p.angles[Spine1].x = 0.03f * wave(t);
        }, true);
    }
    // "BreathingIdle" and anything else: heavy breathing.
    return make(3.0f, 12, [&](float t, Pose& p) {
        // bump lowers the root by up to 0.01 m at mid-breath and returns it to 0 at the ends.
        armsRelaxed(p);
        p.angles[LArm].z = 0.25f + 0.05f * wave(t);
        p.angles[RArm].z = -0.25f - 0.05f * wave(t);
        p.angles[Chest].x = -0.06f * wave(t);
        p.angles[Spine].x = 0.05f + 0.03f * wave(t);
        p.angles[Neck].x = 0.05f * wave(t);
        p.angles[LShoulder].z = 0.06f * wave(t);
        p.angles[RShoulder].z = -0.06f * wave(t);
        p.rootDy = -0.01f * bump(t);
    }, true);
}

} // namespace

// The joints are built before the mesh because humanoidMesh places its parts from them; clips
// follow in the order given, one per name, repeats included.
GlbModel humanoidModel(Humanoid who, bool withMesh, const std::vector<std::string>& clips)
{
    const Build build = buildOf(who);
    GlbModel model;
    model.joints = humanoidJoints(build);
    model.hasMesh = withMesh;
    if (withMesh) {
        model.mesh = humanoidMesh(who, build, model.joints);
    }
    for (const std::string& name : clips) {
        model.clips.push_back(humanoidClip(name, model.joints));
    }
    return model;
}

// ---- animals ----

namespace {

// The names differ from J's Chest, Neck and Head because both unscoped enums live in the same
// unnamed namespace. Legs + leg * 3 + k addresses the upper, lower and foot joint of leg 0..3 (FL,
// FR, BL, BR), so joints run 5..16.
enum A { Body = 0, Chest4 = 1, ANeck = 2, AHead = 3, Tail = 4, Legs = 5 }; // legs: FL, FR, BL, BR x 3

struct AnimalBuild {
    // Field order matters: animalBuild fills these positionally from its brace lists.
    float length, height, width, legLength, headSize, neckLength;
    V3 body, belly, head, legs, accent;
    bool bird = false;
    bool horns = false;
    bool ears = false;
};

AnimalBuild animalBuild(uint32_t species)
{
    // Species 0..3 choose the cases below; every other value, not only 4, gives the buffalo.
    switch (species) {
    case 0: // rooster
        return {0.36f, 0.52f, 0.20f, 0.20f, 0.09f, 0.14f, rgb(0x8C3B1E), rgb(0xD9A441), rgb(0xC23A22),
                rgb(0xD9A441), rgb(0x1F3D2A), true, false, false};
    case 1: // rabbit
        return {0.36f, 0.30f, 0.18f, 0.10f, 0.10f, 0.04f, rgb(0xA89884), rgb(0xE8E0D4), rgb(0xA89884),
                rgb(0x968674), rgb(0xE8C8C0), false, false, true};
    case 2: // boar
        return {0.85f, 0.55f, 0.36f, 0.24f, 0.20f, 0.06f, rgb(0x4A3A2E), rgb(0x5E4A3A), rgb(0x3E3026),
                rgb(0x2E241C), rgb(0xE8E0C8), false, true, true};
    case 3: // cow
        return {1.05f, 0.85f, 0.42f, 0.42f, 0.22f, 0.16f, rgb(0xEDE6DA), rgb(0xD8CFC2), rgb(0x2A2420),
                rgb(0xEDE6DA), rgb(0xD9CDB0), false, true, true};
    default: // buffalo
        return {1.0f, 0.78f, 0.46f, 0.36f, 0.24f, 0.12f, rgb(0x3A3836), rgb(0x4A4644), rgb(0x2E2C2A),
                rgb(0x2E2C2A), rgb(0xB8B0A0), false, true, true};
    }
}

} // namespace

GlbModel animalModel(uint32_t species)
{
    const AnimalBuild b = animalBuild(species);
    GlbModel model;
    // The body centre sits 45% of the way from the top of the legs to the full height: for the cow
    // 0.42 + 0.43 * 0.45 ≈ 0.61.
    const float bodyY = b.legLength + (b.height - b.legLength) * 0.45f;
    const float half = b.length * 0.5f;
    struct Def {
        const char* name;
        int parent;
        V3 world;
    };
    // Legs are set in at 35% of the width on each side of the midline.
    const float lx = b.width * 0.35f;
    std::vector<Def> defs = {
        {"Body", -1, {0, bodyY, -half * 0.5f}},
        {"Chest", Body, {0, bodyY, half * 0.5f}},
        {"Neck", Chest4, {0, bodyY + 0.05f, half * 0.9f}},
        {"Head", ANeck, {0, bodyY + b.neckLength + 0.05f, half + b.headSize * 0.4f}},
        {"Tail", Body, {0, bodyY + 0.05f, -half}},
    };
    const char* legNames[4][3] = {{"FrontLeftUpper", "FrontLeftLower", "FrontLeftFoot"},
                                  {"FrontRightUpper", "FrontRightLower", "FrontRightFoot"},
                                  {"BackLeftUpper", "BackLeftLower", "BackLeftFoot"},
                                  {"BackRightUpper", "BackRightLower", "BackRightFoot"}};
    for (int leg = 0; leg < 4; ++leg) {
        // Even legs are on +x and odd ones on -x; legs 0 and 1 are at the front (+z) and hang from
        // Chest, legs 2 and 3 from Body.
        const float x = (leg % 2 == 0) ? lx : -lx;
        const float z = leg < 2 ? half * 0.6f : -half * 0.6f;
        const int parent = leg < 2 ? Chest4 : Body;
        // The push order puts each leg's upper, lower and foot at Legs + leg * 3 + 0, 1, 2, which
        // the parent indices of the next two entries rely on.
        defs.push_back({legNames[leg][0], parent, {x, b.legLength + 0.02f, z}});
        defs.push_back({legNames[leg][1], Legs + leg * 3, {x, b.legLength * 0.5f, z}});
        defs.push_back({legNames[leg][2], Legs + leg * 3 + 1, {x, 0.02f, z}});
    }
    for (const Def& d : defs) {
        Joint j;
        j.name = d.name;
        j.parent = d.parent;
        // Same world-to-parent conversion as humanoidJoints; the at lambda reads world positions
        // straight from defs, so no walk up the parents is needed.
        j.translation = d.parent >= 0 ? d.world - defs[size_t(d.parent)].world : d.world;
        model.joints.push_back(j);
    }
    auto at = [&](int j) { return defs[size_t(j)].world; };

    Mesh& m = model.mesh;
    // bodyH is 75% of the span above the legs: for the cow 0.43 * 0.75 ≈ 0.32.
    const float bodyH = (b.height - b.legLength) * 0.75f;
    m.joint = Body;
    m.sphere({0, bodyY, -half * 0.25f}, {b.width * 0.5f, bodyH * 0.5f, half * 0.75f}, 5, 10, b.body);
    m.joint = Chest4;
    // Only the bird's chest takes the belly colour.
    m.sphere({0, bodyY, half * 0.35f}, {b.width * 0.52f, bodyH * 0.55f, half * 0.6f}, 5, 10, b.bird ? b.belly : b.body);
    if (species == 3) { // cow patches
        m.joint = Body;
        m.sphere({b.width * 0.2f, bodyY + bodyH * 0.15f, -half * 0.2f}, V3{0.32f, 0.6f, 0.9f} * (b.width * 0.5f), 3, 6,
                 rgb(0x2A2420));
    }
    m.joint = ANeck;
    m.tube(at(ANeck), at(AHead), b.width * 0.22f, b.width * 0.18f, 6, b.body);
    m.joint = AHead;
    const V3 h = at(AHead);
    m.sphere(h, {b.headSize * 0.6f, b.headSize * 0.6f, b.headSize * 0.8f}, 4, 8, b.head);
    m.box(h + V3{-b.headSize * 0.3f, -b.headSize * 0.35f, b.headSize * 0.4f},
          h + V3{b.headSize * 0.3f, b.headSize * 0.05f, b.headSize * 1.05f}, b.bird ? rgb(0xE0B030) : b.head * 0.8f);
    const V3 eye = rgb(0x101010);
    m.box(h + V3{b.headSize * 0.45f, b.headSize * 0.1f, b.headSize * 0.3f},
          h + V3{b.headSize * 0.62f, b.headSize * 0.25f, b.headSize * 0.45f}, eye);
    m.box(h + V3{-b.headSize * 0.62f, b.headSize * 0.1f, b.headSize * 0.3f},
          h + V3{-b.headSize * 0.45f, b.headSize * 0.25f, b.headSize * 0.45f}, eye);
    if (b.bird) {
        m.box(h + V3{-0.012f, b.headSize * 0.4f, -b.headSize * 0.3f}, h + V3{0.012f, b.headSize * 1.0f, b.headSize * 0.5f},
              b.head); // comb
    }
    if (b.ears) {
        // Rabbit ears stand 1.6 head sizes tall, the others half a head size.
        const float ear = species == 1 ? b.headSize * 1.6f : b.headSize * 0.5f;
        for (float x : {1.0f, -1.0f}) {
            m.box(h + V3{x * b.headSize * 0.25f - 0.02f, b.headSize * 0.4f, -b.headSize * 0.2f},
                  h + V3{x * b.headSize * 0.25f + 0.02f + x * 0.02f, b.headSize * 0.4f + ear, -b.headSize * 0.05f},
                  b.head);
        }
    }
    // The boar's horns flag is set, but it is excluded here and gets tusks below instead.
    if (b.horns && species != 2) {
        for (float x : {1.0f, -1.0f}) {
            m.tube(h + V3{x * b.headSize * 0.4f, b.headSize * 0.4f, 0.0f},
                   h + V3{x * b.headSize * 1.2f, b.headSize * 0.8f, -b.headSize * 0.2f}, b.headSize * 0.12f, 0.0f, 5,
                   b.accent);
        }
    }
    if (species == 2) { // tusks
        for (float x : {1.0f, -1.0f}) {
            m.tube(h + V3{x * b.headSize * 0.3f, -b.headSize * 0.2f, b.headSize * 0.8f},
                   h + V3{x * b.headSize * 0.45f, b.headSize * 0.2f, b.headSize * 1.1f}, 0.02f, 0.0f, 5, b.accent);
        }
    }
    m.joint = Tail;
    // The bird's tail is an upright box, the others a tube hanging down and back by a quarter of
    // the height.
    if (b.bird) {
        m.box(at(Tail) + V3{-0.02f, 0.0f, -0.05f}, at(Tail) + V3{0.02f, 0.30f, 0.08f}, b.accent);
    } else {
        m.tube(at(Tail), at(Tail) + V3{0.0f, -b.height * 0.25f, -0.06f}, 0.025f, 0.01f, 5, b.body);
    }
    for (int leg = 0; leg < 4; ++leg) {
        // j is the leg's upper joint; the rooster's wing boxes bind to it alone, so the lower and
        // foot joints of its front legs carry no geometry.
        const int j = Legs + leg * 3;
        if (b.bird && leg < 2) {
            // The rooster's front limbs are its wings, folded along the body.
            m.joint = uint8_t(j);
            const float x = leg % 2 == 0 ? 1.0f : -1.0f;
            m.box({x * b.width * 0.45f - 0.025f, bodyY - bodyH * 0.3f, -half * 0.6f},
                  {x * b.width * 0.45f + 0.025f, bodyY + bodyH * 0.35f, half * 0.55f}, b.body * 0.85f);
            continue;
        }
        m.joint = uint8_t(j);
        m.tube(at(j), at(j + 1), b.width * (b.bird ? 0.04f : 0.13f), b.width * (b.bird ? 0.03f : 0.1f), 6, b.legs);
        m.joint = uint8_t(j + 1);
        m.tube(at(j + 1), at(j + 2), b.width * (b.bird ? 0.03f : 0.1f), b.width * (b.bird ? 0.03f : 0.09f), 6, b.legs);
        m.joint = uint8_t(j + 2);
        const V3 f = at(j + 2);
        // Feet are flat boxes on the ground, 30% longer towards +z than behind.
        const float hoof = b.width * (b.bird ? 0.12f : 0.11f);
        m.box({f.x - hoof, 0.0f, f.z - hoof}, {f.x + hoof, 0.05f, f.z + hoof * 1.3f},
              b.bird ? rgb(0xE0B030) : rgb(0x1E1A16));
    }

    const size_t n = model.joints.size();
    // No root motion; the tail wags twice per clip and the neck nods once.
    model.clips.push_back(sampleClip("idle", 2.0f, 12, n, model.joints, [&](float t, Pose& p) {
        p.angles[ANeck].x = 0.2f + 0.3f * wave(t);
        p.angles[AHead].y = 0.45f * wave(t, 1.0f, 0.25f);
        p.angles[Tail].y = 0.4f * wave(t, 2.0f);
        p.angles[Chest4].x = 0.02f * wave(t);
    }, false));
    model.clips.push_back(sampleClip("walk", 1.0f, 16, n, model.joints, [&](float t, Pose& p) {
        // Diagonal pairs move together.
        const float a = wave(t);
        const float swing = b.bird ? 0.6f : 0.4f;
        // For four-legged animals FL and BR share -swing * a and FR and BL +swing * a. The bird's
        // two back legs swing in opposite phase instead, and its wings are then zeroed, so they
        // get no channel.
        p.angles[Legs + 0].x = -swing * a;
        p.angles[Legs + 9].x = b.bird ? swing * a : -swing * a;
        p.angles[Legs + 3].x = swing * a;
        p.angles[Legs + 6].x = b.bird ? -swing * a : swing * a;
        if (b.bird) {
            p.angles[Legs + 0].x = 0.0f;
            p.angles[Legs + 3].x = 0.0f;
        }
        for (int leg = 0; leg < 4; ++leg) {
            if (b.bird && leg < 2) {
                continue;
            }
            // Lower joints bend 0..0.5 rad, a quarter cycle ahead of the hip swing for FL and BR
            // and a quarter behind for FR and BL.
            p.angles[Legs + leg * 3 + 1].x = 0.25f + 0.25f * wave(t, 1.0f, (leg == 0 || leg == 3) ? 0.25f : 0.75f);
        }
        p.angles[ANeck].x = 0.1f * wave(t, 2.0f);
        p.angles[Tail].y = 0.2f * wave(t);
        // Two bobs of ±0.015 per clip, one for each half of the stride.
        p.rootDy = 0.015f * wave(t, 2.0f);
    }, true));
    return model;
}

} // namespace vendrel::tools::assetgen
