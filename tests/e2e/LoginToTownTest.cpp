// The program from start to play: the real executable on the test's X display (lavapipe, validation on)
// against an in-process peer. The player logs in with the mouse and keyboard, picks the second server,
// enters a town and is seen by a second scripted player; the tests of HudInTownTest.cpp and
// QuitFromTownTest.cpp go on in the same run (TownRun.h), in that order.
// Screenshots stay under build-tests/screenshots/<test name>/.

#include "tests/e2e/TownRun.h"
#include "game/network/RemoteAnimalPresentation.h"
#include "game/network/RemoteAnimalSnapshotSystem.h"
#include "game/network/RemoteSnapshotRecords.h"
#include "server/PeerWire.h"
#include "tests/server/PeerTestClients.h"
#include "tests/support/LogCapture.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <gtest/gtest.h>

namespace vendrel::quoravel {
namespace {

using namespace e2e;

constexpr uint8_t kCashShopCatalogRequest = 51;

struct Point3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Point3 operator+(const Point3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Point3 operator-(const Point3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Point3 operator*(float k) const { return {x * k, y * k, z * k}; }
    float dot(const Point3& o) const { return x * o.x + y * o.y + z * o.z; }
};

Point3 pointOf(const peer::Vec3f& v) { return {v.x, v.y, v.z}; }

// The camera a town starts with, as long as nobody drags, pans or zooms: it looks along +X from 8 m (the
// start radius raised to the gameplay minimum) behind a look-at point 2.411 m behind, 0.522 m left of and
// 0.249 m above the player's root, pitched so that the eye stays 1.66 m above the feet (1 m below the
// root). The picture is 1280 x 720 with a 45 degree vertical field of view.
struct TownCamera {
    static constexpr float kWidth = 1280.0f;
    static constexpr float kHeight = 720.0f;
    static constexpr float kTanHalfFov = 0.41421357f;

    explicit TownCamera(const Point3& player)
    {
        constexpr float kRadius = 8.0f;
        const float pitch = std::asin((0.249f + 1.0f - 1.66f) / kRadius);
        forward = {std::cos(pitch), std::sin(pitch), 0.0f};
        up = {-std::sin(pitch), std::cos(pitch), 0.0f};
        eye = player + Point3{-2.411f, 0.249f, -0.522f} - forward * kRadius;
    }

    // Pixel of a world point in front of the camera.
    bool project(const Point3& p, float& px, float& py) const
    {
        const Point3 d = p - eye;
        const float depth = d.dot(forward);
        if (depth <= 0.1f) {
            return false;
        }
        px = kWidth / 2.0f * (1.0f + d.dot(right) / depth / (kTanHalfFov * kWidth / kHeight));
        py = kHeight / 2.0f * (1.0f - d.dot(up) / depth / kTanHalfFov);
        return true;
    }

    // Where the ray through a pixel meets the horizontal plane at `height`.
    bool groundUnder(float px, float py, float height, Point3& out) const
    {
        const float sx = (2.0f * px / kWidth - 1.0f) * (kWidth / kHeight) * kTanHalfFov;
        const float sy = (1.0f - 2.0f * py / kHeight) * kTanHalfFov;
        const Point3 ray = forward + right * sx + up * sy;
        if (ray.y >= -0.0001f) {
            return false;
        }
        out = eye + ray * ((height - eye.y) / ray.y);
        return true;
    }

    Point3 eye;
    Point3 forward;
    Point3 right{0.0f, 0.0f, 1.0f};
    Point3 up;
};

// Share of the pixels of a box that stand out from the ground beside it: each row's reference is the
// median colour of two strips left and right of the box in that row, at the same distance from the
// camera and in the same light. A box of bare ground stays low whatever the time of day.
double standsOutFromRow(const Image& image, int x0, int y0, int x1, int y1)
{
    constexpr int kGap = 24;
    constexpr int kStrip = 24;
    x0 = std::max(x0, kGap + kStrip);
    x1 = std::min(x1, image.width - kGap - kStrip);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, image.height);
    if (x1 <= x0 || y1 <= y0) {
        return 0.0;
    }
    size_t standing = 0;
    size_t all = 0;
    for (int y = y0; y < y1; ++y) {
        std::array<std::vector<int>, 3> beside;
        for (int x = x0 - kGap - kStrip; x < x0 - kGap; ++x) {
            for (int c = 0; c < 3; ++c) {
                beside[c].push_back(image.at(x, y)[c]);
            }
        }
        for (int x = x1 + kGap; x < x1 + kGap + kStrip; ++x) {
            for (int c = 0; c < 3; ++c) {
                beside[c].push_back(image.at(x, y)[c]);
            }
        }
        int reference[3];
        for (int c = 0; c < 3; ++c) {
            std::nth_element(beside[c].begin(), beside[c].begin() + beside[c].size() / 2, beside[c].end());
            reference[c] = beside[c][beside[c].size() / 2];
        }
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = image.at(x, y);
            const int d = std::abs(p[0] - reference[0]) + std::abs(p[1] - reference[1]) + std::abs(p[2] - reference[2]);
            standing += d > 60 ? 1 : 0;
            ++all;
        }
    }
    return static_cast<double>(standing) / static_cast<double>(all);
}

class LoginToTownTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (game) {
            game->keepLog();
        }
    }

    // The shared run in town (in the start town when `startTown`).
    TownRun& enterTown(bool startTown = false)
    {
        game = &TownRun::shared(kExplorerLogin, startTown);
        return *game;
    }

    // Every own position the peer decoded, in arrival order.
    std::vector<peer::PlayerTransform> receivedTransforms() const { return receivedPlayerTransforms(*game->server); }

    peer::PlayerTransform latestTransform() const
    {
        const std::vector<peer::PlayerTransform> all = receivedTransforms();
        return all.empty() ? peer::PlayerTransform{} : all.back();
    }

    // The own position once three frames in a row have sent the same one (frames may be seconds apart on
    // a loaded machine); the latest one after five minutes.
    peer::PlayerTransform settledTransform()
    {
        peer::PlayerTransform settled;
        const bool still = pollUntil(
            [&] {
                const std::vector<peer::PlayerTransform> all = receivedTransforms();
                if (all.size() < 3) {
                    return false;
                }
                const auto& a = all[all.size() - 3];
                settled = all.back();
                return std::hypot(a.position.x - settled.position.x, a.position.z - settled.position.z) < 0.01f &&
                       settled.clock > a.clock;
            },
            300s, 250ms);
        return still ? settled : latestTransform();
    }

    TownRun* game = nullptr;
};

TEST_F(LoginToTownTest, LogsInPicksTheSecondServerAndEntersATown)
{
    TownRun& game = enterTown();
    ASSERT_TRUE(game.inTown);
    const Image& login = game.loginScreen;
    ASSERT_EQ(login.width, 1280);
    // The gold title above the panel, and a panel that stands out from the background around it.
    EXPECT_GT(goldTitleShare(login), 0.05);
    constexpr int kPanelInside[4] = {500, 300, 780, 600};
    constexpr int kBesideThePanel[4] = {100, 300, 380, 600};
    EXPECT_GT(meanColourDistance(login, kPanelInside, kBesideThePanel), 40.0);
    // The name as the peer logged it in: on a loaded machine the test's X server has dropped keys of the
    // synthetic typing, so the name must be the typed one with keys left out.
    EXPECT_TRUE(typedWithKeysDropped(game.playerName, kExplorerLogin.name)) << game.playerName;
    EXPECT_GT(differingShare(game.serverList, login), 0.001) << "the server list replaces the login form";
    // About 10 s on an idle machine; a loaded CI machine draws the 1.5 s Connecting screen at a few frames
    // a second (each early frame advances at most 1/15 s), so the time is printed.
    std::printf("ConnectRequest %.1f s after Enter Server\n", game.connectSeconds);

    // Own position at most 30 a second once playing, at most one per frame: a slow software renderer
    // lowers the rate with the frame rate, never raises it above the pacing. Measured after the first
    // frames in town (a long one leaves a remainder that later frames send off) over at least 4 s and
    // 20 positions, however slow the frames are (a machine with three times more work than cores has
    // drawn a town frame every ten seconds).
    const size_t first = game.acceptedTransforms();
    ASSERT_TRUE(pollUntil([&] { return game.acceptedTransforms() >= first + 5; }, 180s))
        << "the program stopped sending its position";
    const size_t before = game.acceptedTransforms();
    const auto measureStart = std::chrono::steady_clock::now();
    const bool measured = pollUntil(
        [&] {
            return game.acceptedTransforms() >= before + 20 && std::chrono::steady_clock::now() - measureStart >= 4s;
        },
        600s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - measureStart).count();
    const double rate = static_cast<double>(game.acceptedTransforms() - before) / seconds;
    std::printf("PlayerTransform rate: %.1f per second\n", rate);
    EXPECT_TRUE(measured) << "fewer than 20 positions in 10 minutes";
    EXPECT_LE(rate, 35.0);
    game.phase("position rate measured");

    const Image town = game.screenshot("town");
    EXPECT_GT(differingShare(town, login), 0.5) << "the town replaces the login screen";
    EXPECT_LT(mostFrequentColourShare(town), 0.5) << "more than a cleared frame";

    // The 'c' key opens the cash shop, whose first opening asks the server for the catalogue; 'g' opens
    // the sect elder's guild panel. A loaded machine presents frames late: each panel is awaited.
    constexpr int kWholeScreen[4] = {0, 0, 1280, 720};
    game.pressKey("c");
    const Image shop = game.awaitChange(town, kWholeScreen, 0.1, "cash_shop", 300s);
    EXPECT_GT(differingShare(shop, town), 0.1) << "the cash shop covers the town";
    pollUntil([&] { return game.countReceived(kCashShopCatalogRequest) > 0; }, 30s);
    EXPECT_EQ(game.countReceived(kCashShopCatalogRequest), 1u);
    game.pressKey("c");
    game.pressKey("g");
    const Image guild = game.awaitChange(shop, kWholeScreen, 0.1, "guild_panel", 300s);
    EXPECT_GT(differingShare(guild, shop), 0.1) << "the guild panel replaces the cash shop";
    game.pressKey("g");
    game.phase("cash shop and guild panel");

    // A second player in the same world sees this one in its avatar batches, under the name typed.
    test::LoginClient scout(game.server->url());
    const test::LoginResult scoutLogin = scout.registerAndLogin("scout9");
    ASSERT_TRUE(scoutLogin.ok);
    test::GameClient second("Scout9", scoutLogin.session);
    second.network.init(second.context, second.state, game.server->url(), second.environment);
    uint32_t explorer = 0;
    const bool seen = test::runUntil(
        {&second},
        [&] {
            for (const auto& [id, name] : second.network.playerNames) {
                explorer = sameLetters(name, game.playerName) ? id : explorer;
            }
            return explorer != 0 && second.sees(explorer);
        },
        std::chrono::milliseconds(10000));
    EXPECT_TRUE(seen) << "the scripted player never saw " << game.playerName << " in its batches";
    game.phase("seen by a second player");
    EXPECT_EQ(game.logText().find("Vulkan validation:"), std::string::npos);
}

// The player's body and an animal stand out from the ground where the town camera shows them; a click on
// the ground walks the player to the point under the pointer; holding W walks the walk speed (in the
// game's seconds) while the key is held. The peer sees both walks in the own positions and the run in
// their animation byte. Needs the start town, whose camera nothing before has moved.
TEST_F(LoginToTownTest, ShowsTheBodyAndAnAnimalAndWalksToAGroundClickAndWithW)
{
    constexpr float kWalkSpeed = 15.0f;
    constexpr float kFeetBelowRoot = 1.0f;
    constexpr float kArrivalRadius = 0.6f;
    constexpr uint8_t kCow = 3;
    constexpr float kFacingAlongX = 1.5707964f; // an animal's yaw faces (sin yaw, cos yaw) in x and z
    TownRun& game = enterTown(true);
    ASSERT_TRUE(game.inTown);
    const peer::PlayerTransform spawned = settledTransform();
    const Point3 player = pointOf(spawned.position);
    const TownCamera camera(player);
    game.phase("player standing");

    // The peer's cow of this town stands still 4.5 m ahead of the player and 3 m to its right, where
    // nothing of the player's hides it, facing away from the camera (+X): side-on, its long body would
    // reach into the strips beside the box that tell what the background looks like, and how far
    // depended on where the cow happened to be heading.
    const Point3 cowAt = player + Point3{4.5f, 0.0f, 3.0f};
    uint32_t cow = 0;
    uint8_t cowTier = 0;
    float nearest = 1e9f;
    game.server->withWorld([&](peer::PeerWorld& world) {
        for (const peer::PeerWorld::Animal& animal : world.animals()) {
            const float d = std::hypot(animal.record.position.x - player.x, animal.record.position.z - player.z);
            if (animal.record.species == kCow && d < nearest) {
                nearest = d;
                cow = animal.record.id;
                cowTier = animal.record.tier;
            }
        }
    });
    ASSERT_NE(cow, 0u) << "the peer has no cow in this town";
    // Every other animal within 30 m waits 60 m away, on the side away from the ground click below, for the
    // rest of the run: at a frame every few seconds one wandered under the pointer while it clicked, and the
    // click attacked it instead of walking.
    constexpr int kGroundClick[2] = {450, 420};
    Point3 clicked;
    ASSERT_TRUE(camera.groundUnder(kGroundClick[0], kGroundClick[1], 0.4f, clicked));
    const float awayX = player.x - clicked.x;
    const float awayZ = player.z - clicked.z;
    const float awayLength = std::max(std::hypot(awayX, awayZ), 0.01f);
    game.server->withWorld([&](peer::PeerWorld& world) {
        std::vector<uint32_t> near;
        for (const peer::PeerWorld::Animal& animal : world.animals()) {
            const float d = std::hypot(animal.record.position.x - player.x, animal.record.position.z - player.z);
            if (animal.record.id != cow && d < 30.0f) {
                near.push_back(animal.record.id);
            }
        }
        for (size_t i = 0; i < near.size(); ++i) {
            const float side = 3.0f * static_cast<float>(i);
            world.pinAnimal(near[i], {player.x + awayX / awayLength * 60.0f - awayZ / awayLength * side, 0.4f,
                                      player.z + awayZ / awayLength * 60.0f + awayX / awayLength * side});
        }
    });
    // The batches the peer sends from now on that carry the cow at its pin, read as the program reads them.
    const auto pinnedBatches = std::make_shared<std::atomic<int>>(0);
    game.server->setAnswerFilter([pinnedBatches, cow, cowAt](peer::ConnId, std::vector<uint8_t>& bytes) {
        float time = 0.0f;
        std::vector<network::AnimalSnapshotRecord> records;
        if (bytes.empty() || bytes[0] != peer::msg::AnimalSnapshotBatch ||
            !network::parseAnimalSnapshotBatch(bytes, time, records)) {
            return peer::AnswerAction{};
        }
        for (const network::AnimalSnapshotRecord& record : records) {
            if (record.networkId == cow && std::hypot(record.x - cowAt.x, record.z - cowAt.z) < 0.01f) {
                pinnedBatches->fetch_add(1);
            }
        }
        return peer::AnswerAction{};
    });
    ASSERT_TRUE(game.server->withWorld(
        [&](peer::PeerWorld& world) { world.pinAnimal(cow, {cowAt.x, 0.4f, cowAt.z}, kFacingAlongX); }));
    // The program shows remote animals 0.15 s behind its estimate of the server's clock, which trails the
    // server by less than a second (further behind, it jumps to the server's time). Once 2 s of batches
    // (one every 100 ms) have carried the cow at its pin and the program has run three frames since, the
    // frame on the screen shows the cow there. The pointer waits in the sky, so no hover highlight lights
    // anything up.
    run("xdotool mousemove 640 120");
    const bool pinnedSeen = pollUntil([&] { return pinnedBatches->load() >= 20; }, 60s);
    game.server->setAnswerFilter(nullptr);
    ASSERT_TRUE(pinnedSeen) << "the peer never sent the cow at its pin";
    ASSERT_GE(game.waitFrames(3), 0.0) << "the program ran no frames after the cow's batches";
    const Image town = game.screenshot("town_before_walking");
    game.phase("cow pinned");

    // A box over the chest of each, from the camera the town starts with: the body's 1.05 to 1.45 m above
    // the feet, 0.3 m wide. The cow's model is drawn at its file's scale times its tier's; in the file's
    // units its body spans 0.45 to 0.78 above the feet and is 0.42 wide, and its dark head, which a dark
    // background swallows, starts above 0.69. The box 0.50 to 0.62 up and 0.2 wide lies on the body's
    // light lower half, below the head.
    const auto boxAround = [&](const Point3& base, float from, float to, float halfWidth, std::array<int, 4>& box) {
        float xl = 0, yt = 0, xr = 0, yb = 0;
        const bool seen = camera.project(base + Point3{0.0f, to, -halfWidth}, xl, yt) &&
                          camera.project(base + Point3{0.0f, from, halfWidth}, xr, yb);
        box = {int(xl), int(yt), int(xr), int(yb)};
        return seen;
    };
    std::array<int, 4> body{};
    std::array<int, 4> cowBox{};
    ASSERT_TRUE(boxAround(player - Point3{0.0f, kFeetBelowRoot, 0.0f}, 1.05f, 1.45f, 0.15f, body));
    const float cowScale = kRemoteAnimalSpeciesFiles[kCow].scale * network::monsterTierBodyScale(cowTier);
    ASSERT_TRUE(boxAround({cowAt.x, network::kRemoteAnimalGroundY, cowAt.z}, 0.50f * cowScale, 0.62f * cowScale,
                          0.10f * cowScale, cowBox));
    const double bodyShare = standsOutFromRow(town, body[0], body[1], body[2], body[3]);
    const double cowShare = standsOutFromRow(town, cowBox[0], cowBox[1], cowBox[2], cowBox[3]);
    // The same boxes moved aside onto the ground: what bare ground scores in this light.
    const double besideBody = standsOutFromRow(town, body[0] - 120, body[1], body[2] - 120, body[3]);
    const double besideCow = standsOutFromRow(town, cowBox[0] + 150, cowBox[1], cowBox[2] + 150, cowBox[3]);
    std::printf("body box %d %d %d %d stands out %.2f (beside it %.2f); cow box %d %d %d %d %.2f (beside it %.2f)\n",
                body[0], body[1], body[2], body[3], bodyShare, besideBody, cowBox[0], cowBox[1], cowBox[2],
                cowBox[3], cowShare, besideCow);
    EXPECT_GT(bodyShare, 0.5) << "the player's body is not drawn where the camera shows the player";
    EXPECT_GT(cowShare, 0.5) << "the cow is not drawn where the peer put it";

    // A click on the ground ahead and to the left (kGroundClick), away from every HUD element and pickable
    // thing: the player walks to the point under the pointer and stops 0.6 m short of it at most.
    game.click(kGroundClick);
    run("xdotool mousemove 640 120"); // into the sky: nothing to hover
    const bool left = pollUntil(
        [&] {
            const peer::PlayerTransform now = latestTransform();
            return std::hypot(now.position.x - player.x, now.position.z - player.z) > 0.5f;
        },
        300s);
    const peer::PlayerTransform arrived = settledTransform();
    game.screenshot("after_click");
    const float walkedToClick = std::hypot(arrived.position.x - player.x, arrived.position.z - player.z);
    const float shortOfClick = std::hypot(arrived.position.x - clicked.x, arrived.position.z - clicked.z);
    std::printf("ground click at (%.2f, %.2f) from (%.2f, %.2f): walked %.2f m to (%.2f, %.2f), %.2f m short\n",
                clicked.x, clicked.z, player.x, player.z, walkedToClick, arrived.position.x, arrived.position.z,
                shortOfClick);
    if (!left) {
        game.server->withWorld([&](peer::PeerWorld& world) {
            for (const peer::PeerWorld::Animal& animal : world.animals()) {
                const float d = std::hypot(animal.record.position.x - clicked.x, animal.record.position.z - clicked.z);
                if (d < 5.0f) {
                    std::printf("animal %u (species %u) %.2f m from the clicked point\n", animal.record.id,
                                unsigned(animal.record.species), d);
                }
            }
        });
    }
    ASSERT_TRUE(left) << "the click on the ground did not move the player";
    EXPECT_LE(shortOfClick, kArrivalRadius + 0.05f);
    EXPECT_GT(walkedToClick, std::hypot(clicked.x - player.x, clicked.z - player.z) - kArrivalRadius - 0.05f);
    game.phase("walked to the ground click");

    const peer::PlayerTransform start = arrived;
    const size_t before = receivedTransforms().size();
    // Held until the positions carry a second of the game's time since the key went down and the peer has
    // seen 8 frames of running: a loaded machine may draw a frame a second, the game's time then passes
    // at most 1/15 s a frame, and the first frame of a run starts at zero speed.
    const auto runningSeen = [&] {
        const std::vector<peer::PlayerTransform> all = receivedTransforms();
        return std::count_if(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end(),
                             [](const peer::PlayerTransform& t) { return t.animationState == 1; });
    };
    const float keyDownClock = latestTransform().clock;
    run("xdotool keydown w");
    const bool heldLongEnough = pollUntil(
        [&] { return runningSeen() >= 8 && latestTransform().clock >= keyDownClock + 1.0f; }, 600s, 100ms);
    run("xdotool keyup w");
    ASSERT_TRUE(heldLongEnough) << "the peer saw no game second of running while W was held";
    const peer::PlayerTransform walked = settledTransform();
    game.screenshot("after_w");
    const float distance = std::hypot(walked.position.x - start.position.x, walked.position.z - start.position.z);

    // The game's own seconds of the walk, from the session clock the positions carry: on a slow software
    // renderer a frame is limited to 1/15 s of game time.
    const std::vector<peer::PlayerTransform> during = receivedTransforms();
    const auto awayFrom = [](const peer::PlayerTransform& a, const peer::PlayerTransform& b) {
        return std::hypot(a.position.x - b.position.x, a.position.z - b.position.z) > 0.01f;
    };
    float walkStart = -1.0f;
    float walkEnd = -1.0f;
    int running = 0;
    for (size_t i = std::max<size_t>(before, 1); i < during.size(); ++i) {
        running += during[i].animationState == 1 ? 1 : 0;
        if (walkStart < 0.0f && awayFrom(during[i], start)) {
            walkStart = during[i - 1].clock;
        }
        if (walkStart >= 0.0f && walkEnd < 0.0f && !awayFrom(during[i], walked)) {
            walkEnd = during[i].clock;
        }
    }
    const float gameSeconds = walkEnd - walkStart;
    std::printf("W held: %.2f m in %.2f game seconds (%.2f m/s), %d positions running\n", distance,
                gameSeconds, gameSeconds > 0.0f ? distance / gameSeconds : 0.0f, running);
    ASSERT_GT(gameSeconds, 0.0f) << "the peer saw no walk";
    // The first frame of a run starts the cross-fade into the run clip at zero speed; allow it and 10 %.
    EXPECT_NEAR(distance, kWalkSpeed * gameSeconds, kWalkSpeed * gameSeconds * 0.1f + kWalkSpeed / 15.0f)
        << game.logText();
    EXPECT_GT(running, 0) << "the peer sees the run in the animation byte";
    game.phase("walked with W");

    EXPECT_EQ(game.logText().find("Vulkan validation:"), std::string::npos);
}

} // namespace
} // namespace vendrel::quoravel
