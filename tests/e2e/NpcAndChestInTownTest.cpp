// The town's characters and storage chest in the real program (Xvfb, lavapipe, validation on) against an
// in-process peer. One login, in this order: the Merchant's cash shop and the Elder's guild panel open
// at a click on them and give the world back when closed (a ground click walks the player again); a
// second login of the same account ends the program's session with a notice while the program runs on.
// Another login: the storage chest opens at a gather, a stack taken out of it is dropped into the world
// beside it and gathered back.
// The peer starts the account carrying wood, west of the Merchant or west of the chest, so what is to be
// clicked stands ahead of the camera a town starts with. Where to click is worked out with the game's own
// camera, pointer ray, click pick, spawn placements and HUD layouts from the positions the peer receives;
// the drop, which lands where the program picks at random, from the light pillar that comes up over it on
// the screen.
// Screenshots stay under build-tests/screenshots/NpcAndChestInTownTest/ and .../StorageChestInTownTest/: the
// two logins run side by side as two entries of the test run, so each keeps a folder of its own.

#include "engine/core/FontAtlas.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/UITextSystem.h"
#include "game/camera/GameplayCamera.h"
#include "game/hud/HudTextBatchSet.h"
#include "game/hud/ModalFrames.h"
#include "game/hud/RightMenuModals.h"
#include "game/hud/SectElderPanel.h"
#include "game/hud/StorageChestModal.h"
#include "game/i18n/I18n.h"
#include "game/network/CharacterSaveState.h"
#include "game/player/ClickTargeting.h"
#include "game/player/DroppedItems.h"
#include "game/render/GameContext.h"
#include "game/spawn/NpcSpawners.h"
#include "game/spawn/SunAndCamera.h"
#include "game/state/GameplayComponents.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"
#include "game/world/TownGatherables.h"
#include "game/world/TownStorageChest.h"
#include "game/world/TownThemes.h"
#include "server/PeerWire.h"
#include "tests/e2e/GameProcess.h"
#include "tests/server/PeerTestClients.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace vendrel::quoravel {
namespace {

using namespace e2e;
using systems::hud::ModalGeometry;

constexpr const char* kAccount = "npcvisitor";
constexpr const char* kPassword = "pw-41c7e2-npcs";
constexpr uint8_t kCashShopCatalogRequest = 51;
constexpr uint8_t kSaveStateReport = 61;
constexpr auto kWood = shared::ResourceKind::Wood;
constexpr int32_t kCarriedWood = 12;

// The town the account starts in: the default one, where a new character would spawn some 127 m from
// the characters.
constexpr shared::TownId kTown = shared::TownId::BlueDragonContinent;
const TownTheme& theme() { return themeForTown(kTown); }

// The screen; its logical pixels (kDpiScale) come with GameProcess.h.
constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;

// Clicks stay inside this part of the screen, clear of the HUD's edges (panels, minimap, bars, chat).
constexpr float kPlayLeft = 220.0f;
constexpr float kPlayRight = 1060.0f;
constexpr float kPlayTop = 190.0f;
constexpr float kPlayBottom = 560.0f;

// 14 m west and 2 m south of the Merchant.
core::Vec3 merchantSideStart()
{
    config::g_activeTownTheme = theme();
    const core::Vec3 merchant = peasantGirlSpawnPosition();
    return {merchant.x - 14.0f, 1.4f, merchant.z - 2.0f};
}

// 7 m west and 2 m south of the storage chest, outside the campfire's ring of nodes it stands on:
// a walk of seconds, where the Merchant's side is some 100 m off.
core::Vec3 chestSideStart()
{
    const core::Vec3 chest = storageChestPlacement(theme()).position;
    return {chest.x - 7.0f, 1.4f, chest.z - 2.0f};
}

// Facing east, carrying wood.
std::array<uint8_t, peer::kSaveRecordSize> startRecord(const core::Vec3& position)
{
    network::CharacterSaveState state;
    state.resourceCounts[static_cast<size_t>(kWood) - 1] = kCarriedWood;
    state.hasLocation = 1;
    state.town = static_cast<uint8_t>(kTown);
    state.position = position;
    state.yaw = std::numbers::pi_v<float> / 2.0f;
    std::array<uint8_t, peer::kSaveRecordSize> record{};
    network::writeCharacterSaveState(record, state);
    return record;
}

// A rectangle of a screenshot in screen pixels, kept 12 pixels inside a HUD rectangle's edges.
std::array<int, 4> screenArea(float x, float y, float width, float height)
{
    return {static_cast<int>(x * kDpiScale) + 12, static_cast<int>(y * kDpiScale) + 12,
            static_cast<int>((x + width) * kDpiScale) - 12, static_cast<int>((y + height) * kDpiScale) - 12};
}
std::array<int, 4> screenArea(const ModalGeometry& g) { return screenArea(g.x, g.y, g.width, g.height); }

std::array<int, 2> screenPoint(float logicalX, float logicalY)
{
    return {static_cast<int>(std::lround(logicalX * kDpiScale)), static_cast<int>(std::lround(logicalY * kDpiScale))};
}

// What a click into the town hits, as the program works it out: the gameplay camera of a town spawn
// following the player where the peer last saw it, the pointer ray through a pixel and the click pick
// over the clickable things of the login town (the characters, the campfire, the chest and the nodes to
// gather around the fire; the peer's animals are kept far away).
class ClickModel {
public:
    explicit ClickModel(const peer::Vec3f& player)
    {
        config::g_activeTownTheme = theme();
        registerGameplayComponents(registry);
        GameContext context;
        context.registry = &registry;
        ecs::Entity fillLight = 0;
        spawnSunAndCamera(context, state, camera, fillLight);
        state.playerEntity = at({player.x, player.y, player.z});
        updateOrbitCamera(registry, camera, {}, state, tuning::g_activeOrbitCameraTuning);

        merchant = at(peasantGirlSpawnPosition());
        registry.addComponent(merchant, npc::NpcIdentity{1, 0, 295});
        registry.addComponent(merchant, npc::NpcMerchantLink{1, 50});
        elder = at(warriorSpawnPosition());
        registry.addComponent(elder, npc::NpcIdentity{3, 2, 296});
        registry.addComponent(elder, npc::NpcSectElderLink{0});
        state.campfireEntity = at(theme().campfirePosition);
        state.storageChestEntity = at(storageChestPlacement(theme()).position);
        for (const TownGatherableSpot& spot : townGatherableSpots(theme())) {
            std::vector<uint32_t>& list = spot.kind == TownGatherableKind::Coconut ? state.coconutEntities
                                          : spot.kind == TownGatherableKind::Shell ? state.shellEntities
                                                                                   : state.worldChestEntities;
            list.push_back(at(spot.position));
        }
    }

    uint32_t pick(float x, float y)
    {
        const ecs::Transform& eye = registry.getComponent<ecs::Transform>(camera);
        const core::Vec3 ray = systems::computeMouseRayDir(eye, x, y, static_cast<uint32_t>(kScreenWidth),
                                                           static_cast<uint32_t>(kScreenHeight));
        return systems::pickClickTargetEntity(registry, state, eye.position, ray).entity;
    }

    // A pixel inside the playing area whose click picks `entity`: the middle of the picking pixels, moved
    // up by a third of their spread, so that the ray passes above whatever small thing lies on the ground
    // between. Nothing when no pixel of the area picks it.
    std::optional<std::array<int, 2>> pixelPicking(uint32_t entity)
    {
        constexpr int kStep = 2;
        double sumX = 0.0;
        double sumY = 0.0;
        int top = static_cast<int>(kPlayBottom);
        int n = 0;
        for (int y = static_cast<int>(kPlayTop); y < static_cast<int>(kPlayBottom); y += kStep) {
            for (int x = static_cast<int>(kPlayLeft); x < static_cast<int>(kPlayRight); x += kStep) {
                if (pick(static_cast<float>(x), static_cast<float>(y)) == entity) {
                    sumX += x;
                    sumY += y;
                    top = std::min(top, y);
                    ++n;
                }
            }
        }
        if (n == 0) {
            return std::nullopt;
        }
        const int cx = static_cast<int>(sumX / n);
        const int cy = static_cast<int>(sumY / n);
        const int raised = cy - (cy - top) / 3;
        if (pick(static_cast<float>(cx), static_cast<float>(raised)) == entity) {
            return std::array<int, 2>{cx, raised};
        }
        return pick(static_cast<float>(cx), static_cast<float>(cy)) == entity
                   ? std::optional<std::array<int, 2>>(std::array<int, 2>{cx, cy})
                   : std::nullopt;
    }

    // Whether a click on this pixel picks nothing and meets no ground, so that the world does nothing
    // with it.
    bool pointsAtSky(int x, int y)
    {
        const ecs::Transform& eye = registry.getComponent<ecs::Transform>(camera);
        const core::Vec3 ray = systems::computeMouseRayDir(eye, static_cast<float>(x), static_cast<float>(y),
                                                           static_cast<uint32_t>(kScreenWidth),
                                                           static_cast<uint32_t>(kScreenHeight));
        return pick(static_cast<float>(x), static_cast<float>(y)) == 0 &&
               systems::clickGroundDistance(eye.position, ray) < 0.0f;
    }

    // An item lying on the ground at `position` (its Transform's), clickable as the program's drops are.
    uint32_t addDrop(const core::Vec3& position)
    {
        const ecs::Entity drop = at(position);
        state.lootDropEntities.push_back(drop);
        return drop;
    }

    // Moves what `entity` stands for to `position`.
    void moveTo(uint32_t entity, const core::Vec3& position)
    {
        registry.getComponent<ecs::Transform>(entity).position = position;
    }

    // Where the ray through this pixel comes down to `height`; nothing when it does not.
    std::optional<core::Vec3> rayDownTo(int x, int y, float height)
    {
        const ecs::Transform& eye = registry.getComponent<ecs::Transform>(camera);
        const core::Vec3 ray = systems::computeMouseRayDir(eye, static_cast<float>(x), static_cast<float>(y),
                                                           static_cast<uint32_t>(kScreenWidth),
                                                           static_cast<uint32_t>(kScreenHeight));
        if (ray.y >= -0.0001f || eye.position.y <= height) {
            return std::nullopt;
        }
        return eye.position + ray * ((height - eye.position.y) / ray.y);
    }

    // Where a click on this pixel sends the player when it picks nothing: the ray's meeting with the
    // ground-click plane.
    std::optional<core::Vec3> groundUnder(int x, int y)
    {
        if (pick(static_cast<float>(x), static_cast<float>(y)) != 0) {
            return std::nullopt;
        }
        constexpr float kClickPlaneY = 0.4f;
        return rayDownTo(x, y, kClickPlaneY);
    }

    ecs::Registry registry;
    GameplayState state;
    ecs::Entity camera = 0;
    ecs::Entity merchant = 0;
    ecs::Entity elder = 0;

private:
    ecs::Entity at(const core::Vec3& position)
    {
        const ecs::Entity entity = registry.createEntity();
        ecs::Transform transform;
        transform.position = position;
        registry.addComponent(entity, transform);
        return entity;
    }
};

float flatDistance(const peer::Vec3f& a, const core::Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
float flatDistance(const core::Vec3& a, const core::Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
float flatDistance(const peer::Vec3f& a, const peer::Vec3f& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A dropped item shows as a tall column of additive light standing on the ground over it, white where it
// is brightest. Its foot stands this high (DroppedItemLightPillars.cpp).
constexpr float kPillarFootY = 0.35f;

// Whether a pixel has turned into the pillar's light between two screenshots: white now, and much
// brighter than it was. The town moves (leaves, sparkles, the fading quest banner), but none of it turns
// white over a tall column.
bool turnedPillarWhite(const Image& before, const Image& after, int x, int y)
{
    const uint8_t* was = before.at(x, y);
    const uint8_t* now = after.at(x, y);
    const int brightening = (now[0] + now[1] + now[2]) - (was[0] + was[1] + was[2]);
    return std::min({now[0], now[1], now[2]}) >= 200 && brightening >= 150;
}

struct SeenPillar {
    int x = 0;     // the column's middle
    int footY = 0; // its lowest white row in sight
    int width = 0;
};

// The one light pillar that has come up between two screenshots of the same size: the run of columns
// each turned white over at least kTallRows rows above the hotbar, and the lowest white of its middle
// third, where the white ends going down (the item or a blade of grass in front may interrupt the white
// for up to kGap rows above it). Something in front may hide the true foot further down. Nothing when no
// such run, or more than one, shows.
std::optional<SeenPillar> newPillar(const Image& before, const Image& after)
{
    constexpr int kLowest = 650; // the hotbar's top
    constexpr int kTallRows = 80;
    constexpr int kGap = 90;
    if (before.width != after.width || before.height != after.height || after.height <= kLowest) {
        return std::nullopt;
    }
    std::vector<bool> tall(static_cast<size_t>(after.width), false);
    for (int x = 0; x < after.width; ++x) {
        int rows = 0;
        for (int y = 0; y < kLowest; ++y) {
            rows += turnedPillarWhite(before, after, x, y) ? 1 : 0;
        }
        tall[static_cast<size_t>(x)] = rows >= kTallRows;
    }
    std::vector<std::array<int, 2>> runs; // first and last column
    for (int x = 0; x < after.width; ++x) {
        if (!tall[static_cast<size_t>(x)]) {
            continue;
        }
        if (!runs.empty() && x - runs.back()[1] <= 3) {
            runs.back()[1] = x;
        } else {
            runs.push_back({x, x});
        }
    }
    // Single columns are the edges of something that moved, not a pillar some centimetres thick.
    std::erase_if(runs, [](const std::array<int, 2>& run) { return run[1] - run[0] < 3; });
    if (runs.size() != 1) {
        return std::nullopt;
    }
    SeenPillar pillar;
    pillar.x = (runs[0][0] + runs[0][1]) / 2;
    pillar.width = runs[0][1] - runs[0][0] + 1;
    const int third = std::max(1, pillar.width / 6);
    int lowest = -1;
    for (int x = pillar.x - third; x <= pillar.x + third; ++x) {
        int foot = -1;
        for (int y = 0; y < kLowest && (foot < 0 || y - foot <= kGap); ++y) {
            if (turnedPillarWhite(before, after, x, y)) {
                foot = y;
            }
        }
        lowest = std::max(lowest, foot);
    }
    if (lowest < 0) {
        return std::nullopt;
    }
    pillar.footY = lowest;
    return pillar;
}

// The one program and peer the cases share, logged in once.
class TownVisit : public GameProcess {
public:
    // Every own position the peer decoded, in arrival order.
    std::vector<peer::PlayerTransform> receivedTransforms() const { return receivedPlayerTransforms(*server); }

    // The own position once three frames in a row have sent the same one.
    peer::Vec3f settledPosition()
    {
        const auto until = std::chrono::steady_clock::now() + 90s;
        std::vector<peer::PlayerTransform> all;
        while (std::chrono::steady_clock::now() < until) {
            all = receivedTransforms();
            if (all.size() >= 3) {
                const auto& a = all[all.size() - 3];
                const auto& b = all.back();
                if (flatDistance(a.position, b.position) < 0.01f && b.clock > a.clock) {
                    return b.position;
                }
            }
            std::this_thread::sleep_for(250ms);
        }
        return all.empty() ? peer::Vec3f{} : all.back().position;
    }

    // A left click the program sees in three steps whatever its frame rate, each two of its frames apart.
    void clickInTown(const std::array<int, 2>& at)
    {
        run("xdotool mousemove " + std::to_string(at[0]) + " " + std::to_string(at[1]));
        waitFrames(2);
        run("xdotool mousedown 1");
        waitFrames(2);
        run("xdotool mouseup 1");
        waitFrames(2);
    }

    // Screenshots until `done` holds for one, at most for `timeout` (a gather alone took over 90 s of slow
    // frames on a loaded machine); the last one, kept as `name`.
    template <typename Done>
    Image screenshotUntil(const std::string& name, Done done, std::chrono::seconds timeout = 300s)
    {
        const auto until = std::chrono::steady_clock::now() + timeout;
        Image shot = screenshot(name);
        while (!done(shot) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(500ms);
            shot = screenshot(name);
        }
        return shot;
    }

    // The save records the program has reported, oldest first.
    std::vector<network::CharacterSaveState> reportedRecords() const
    {
        std::vector<network::CharacterSaveState> records;
        for (const peer::ReceivedMessage& m : server->received()) {
            peer::ClientMessage message;
            if (m.bytes.empty() || m.bytes[0] != kSaveStateReport ||
                peer::decodeClientMessage(m.bytes, message) != peer::DropReason::None) {
                continue;
            }
            network::CharacterSaveState record;
            network::readCharacterSaveState(record, std::get<peer::SaveStateReport>(message.payload).record);
            records.push_back(record);
        }
        return records;
    }

    // Keeps the peer's animals of the town far from every click ray.
    bool pinAnimalsAway()
    {
        return server->withWorld([](peer::PeerWorld& world) {
            float z = -120.0f;
            for (const peer::PeerWorld::Animal& animal : world.animals()) {
                world.pinAnimal(animal.record.id, {120.0f, 0.4f, z});
                z += 6.0f;
            }
        });
    }

    std::string account; // as the peer logged it in
    bool inTown = false;
};

// The characters' cases share one login; StorageChestInTownTest below logs in again beside the chest.
class NpcAndChestInTownTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { logInFrom(merchantSideStart(), "NpcAndChestInTownTest"); }

    static void logInFrom(const core::Vec3& start, const char* screenshotFolder)
    {
        i18n::setLanguage(i18n::Language::English);
        visit = std::make_unique<TownVisit>();
        if (!visit->prepareFromEnvironment(screenshotFolder)) {
            return;
        }
        bool preset = false;
        visit->server->withWorld(
            [&](peer::PeerWorld& world) { preset = world.presetAccount(kAccount, startRecord(start)); });
        if (!preset || !visit->pinAnimalsAway()) {
            return;
        }
        peerLog = std::make_unique<test::LogCapture>();
        visit->inTown = visit->enterTownAs(kAccount, kPassword, [] { return !loggedInName(peerLog->all()).empty(); });
        visit->account = loggedInName(peerLog->all());
        if (visit->inTown) {
            run("xdotool mousemove 640 120"); // the pointer waits in the sky, away from every panel
            visit->waitFrames(4);
        }
    }

    static void TearDownTestSuite()
    {
        if (visit) {
            visit->finish();
        }
        visit.reset();
        peerLog.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(visit && visit->inTown) << (visit ? visit->logText() : std::string("no run"));
        ASSERT_EQ(visit->account, kAccount) << "the typed name lost keys; the peer's start record is for "
                                            << kAccount;
    }

    // A click on the character opens its panel (told by the program's log line and seen over its area),
    // a click on the panel's close button closes it, and a ground click then walks the player: the peer
    // sees it leave and come to rest next to the clicked point.
    void talkAndWalkOn(const std::string& name, uint32_t ClickModel::* character, const ModalGeometry& panel,
                       const std::string& opened)
    {
        TownVisit& v = *visit;
        const peer::Vec3f start = v.settledPosition();
        std::printf("%s: the player stands at (%.2f, %.2f)\n", name.c_str(), start.x, start.z);
        ClickModel model(start);
        const auto at = model.pixelPicking(model.*character);
        ASSERT_TRUE(at.has_value()) << "no pixel of the playing area picks the character";
        const std::array<int, 4> area = screenArea(panel);
        const Image before = v.screenshot(name + "_before");
        v.clickInTown(*at);
        run("xdotool mousemove 640 120");
        ASSERT_TRUE(peer::PeerServer::waitFor([&] { return v.logText().find(opened) != std::string::npos; }, 90s))
            << "the click at " << (*at)[0] << ", " << (*at)[1] << " opened nothing";
        const Image open = v.screenshotUntil(name + "_open", [&](const Image& shot) {
            return differingShareIn(shot, before, area[0], area[1], area[2], area[3]) > 0.5;
        });
        EXPECT_GT(differingShareIn(open, before, area[0], area[1], area[2], area[3]), 0.5) << "no panel drawn";

        const core::Vec2 close = systems::hud::modalCloseButtonCentre(panel);
        v.clickInTown(screenPoint(close.x, close.y));
        run("xdotool mousemove 640 120");
        const Image closed = v.screenshotUntil(name + "_closed", [&](const Image& shot) {
            return differingShareIn(shot, before, area[0], area[1], area[2], area[3]) < 0.5;
        });
        EXPECT_LT(differingShareIn(closed, before, area[0], area[1], area[2], area[3]), 0.5) << "the panel stayed";

        // Ahead and to the left, on bare ground: the first of a few pixels the pick finds nothing under.
        std::optional<core::Vec3> ground;
        std::array<int, 2> groundPixel{};
        constexpr std::array<std::array<int, 2>, 4> kCandidates{{{450, 420}, {520, 430}, {400, 440}, {560, 410}}};
        for (const std::array<int, 2>& candidate : kCandidates) {
            ground = model.groundUnder(candidate[0], candidate[1]);
            if (ground && flatDistance(start, *ground) > 3.0f && flatDistance(start, *ground) < 9.5f) {
                groundPixel = candidate;
                break;
            }
            ground.reset();
        }
        ASSERT_TRUE(ground.has_value()) << "no bare ground ahead";
        v.clickInTown(groundPixel);
        run("xdotool mousemove 640 120");
        const bool left = peer::PeerServer::waitFor(
            [&] {
                const auto all = v.receivedTransforms();
                return !all.empty() && flatDistance(all.back().position, start) > 0.5f;
            },
            90s);
        ASSERT_TRUE(left) << "the ground click did not walk the player: the world stayed held";
        const peer::Vec3f arrived = v.settledPosition();
        std::printf("%s: ground click at (%.2f, %.2f); walked %.2f m to (%.2f, %.2f), %.2f m short\n", name.c_str(),
                    ground->x, ground->z, flatDistance(arrived, start), arrived.x, arrived.z,
                    flatDistance(arrived, *ground));
        // The player stops 0.6 m short; a prop's collider may push the destination aside a little.
        EXPECT_LT(flatDistance(arrived, *ground), 1.5f);
        EXPECT_GT(flatDistance(arrived, start), flatDistance(start, *ground) - 1.5f);
    }

    static std::unique_ptr<TownVisit> visit;
    static std::unique_ptr<test::LogCapture> peerLog;
};

std::unique_ptr<TownVisit> NpcAndChestInTownTest::visit;
std::unique_ptr<test::LogCapture> NpcAndChestInTownTest::peerLog;

// A login of its own that starts a few metres from the storage chest.
class StorageChestInTownTest : public NpcAndChestInTownTest {
protected:
    static void SetUpTestSuite() { logInFrom(chestSideStart(), "StorageChestInTownTest"); }
};

TEST_F(NpcAndChestInTownTest, TheMerchantOpensTheCashShopAndClosingItGivesTheWorldBack)
{
    const size_t requestsBefore = visit->countReceived(kCashShopCatalogRequest);
    talkAndWalkOn("merchant", &ClickModel::merchant, systems::hud::cashShopGeometry(kLogicalWidth, kLogicalHeight, {}),
                  "NpcConversation: the merchant opens the cash shop");
    // The shop's first opening asks the server for its catalogue.
    EXPECT_EQ(visit->countReceived(kCashShopCatalogRequest), requestsBefore + 1);
}

TEST_F(NpcAndChestInTownTest, TheElderOpensTheGuildPanelAndClosingItGivesTheWorldBack)
{
    talkAndWalkOn("elder", &ClickModel::elder, systems::hud::guildPanelGeometry(kLogicalWidth, kLogicalHeight, {}),
                  "NpcConversation: the sect elder opens the guild panel");
}

// A click on the chest walks the player there and gathers at it, which opens the chest; the wood cell
// takes the stack out, the lid's close disc closes the chest and a click into the world drops the stack
// beside the player: the program reports the wood gone to the server. A click on the drop walks the
// player to it and gathers it: the program reports the wood back.
TEST_F(StorageChestInTownTest, TheStorageChestOpensAtAGatherAndAStackTakenOutIsDroppedAndGatheredBack)
{
    TownVisit& v = *visit;
    const peer::Vec3f start = v.settledPosition();
    const core::Vec3 chest = storageChestPlacement(theme()).position;
    std::printf("chest at (%.2f, %.2f); the player stands at (%.2f, %.2f), %.2f m from it\n", chest.x, chest.z,
                start.x, start.z, flatDistance(start, chest));
    // Out of reach of a gather: the click has to walk the player there first.
    ASSERT_GT(flatDistance(start, chest), 4.0f);
    ClickModel model(start);
    const auto at = model.pixelPicking(model.state.storageChestEntity);
    ASSERT_TRUE(at.has_value()) << "no pixel of the playing area picks the chest";

    systems::UITextSystem layer;
    ASSERT_TRUE(layer.atlas.bake(fs::path(std::getenv("VENDREL_ASSETS_DIR")) / "fonts/NotoSans-Regular.ttf",
                                 i18n::getRequiredCodepoints(), systems::hud::kHudFontPixelSize));
    const ModalGeometry geometry = systems::hud::storageChestGeometry(layer, model.state, kLogicalWidth, kLogicalHeight);
    const std::array<int, 4> area = screenArea(geometry);
    // The chest drawn: its empty cells of the last row show one flat slot brown, whatever the world behind
    // (the first quest's banner fading over the town changes the area too, and the dark ground at dusk
    // behind the cells can be as flat, so neither a change nor flatness alone is it).
    const auto cellsFlat = [&](const Image& shot) {
        const systems::hud::HudRect first = systems::hud::storageChestCell(geometry, 16);
        const systems::hud::HudRect last = systems::hud::storageChestCell(geometry, 19);
        const std::array<int, 4> a = screenArea(first.x, first.y, first.width, first.height);
        const std::array<int, 4> b = screenArea(last.x, last.y, last.width, last.height);
        double red = 0.0, green = 0.0, blue = 0.0;
        for (int y = a[1]; y < a[3]; ++y) {
            for (int x = a[0]; x < a[2]; ++x) {
                red += shot.at(x, y)[0];
                green += shot.at(x, y)[1];
                blue += shot.at(x, y)[2];
            }
        }
        const double n = static_cast<double>((a[2] - a[0]) * (a[3] - a[1]));
        red /= n, green /= n, blue /= n;
        const bool brown = red >= 60.0 && red > 1.4 * green && red > blue + 50.0; // drawn about (111, 60, 4)
        return brown && meanColourDistance(shot, a.data(), b.data()) < 6.0;
    };

    const Image before = v.screenshot("chest_before");
    v.clickInTown(*at);
    run("xdotool mousemove 640 120");
    // The walk of a few metres and the gather take many frames, each of seconds on a loaded machine.
    const bool reached = peer::PeerServer::waitFor(
        [&] {
            const auto all = v.receivedTransforms();
            return !all.empty() && flatDistance(all.back().position, chest) < 4.0f;
        },
        300s);
    const peer::Vec3f there = v.settledPosition();
    std::printf("chest at (%.2f, %.2f); the player came to (%.2f, %.2f), %.2f m from it\n", chest.x, chest.z,
                there.x, there.z, flatDistance(there, chest));
    ASSERT_TRUE(reached) << "the player never reached the chest";
    const auto drawn = [&](const Image& shot) {
        return differingShareIn(shot, before, area[0], area[1], area[2], area[3]) > 0.5 && cellsFlat(shot);
    };
    const Image open = v.screenshotUntil("chest_open", drawn);
    ASSERT_TRUE(drawn(open)) << "the chest did not open";

    // The wood's cell (kind k sits in cell k - 1): the stack follows the pointer from now on.
    const systems::hud::HudRect cell = systems::hud::storageChestCell(geometry, static_cast<int>(kWood) - 1);
    v.clickInTown(screenPoint(cell.x + cell.width / 2.0f, cell.y + cell.height / 2.0f));
    const systems::hud::HudCloseButtonDisc disc = systems::hud::storageChestCloseDisc(geometry);
    v.clickInTown(screenPoint(disc.centerX, disc.centerY));
    // Closed: the world shows again where the chest was drawn. The player has walked since `before`, so
    // the open chest is the picture to differ from.
    const auto closed = [&](const Image& shot) {
        return differingShareIn(shot, open, area[0], area[1], area[2], area[3]) > 0.5 && !cellsFlat(shot);
    };
    const Image carried = v.screenshotUntil("chest_closed_stack_carried", closed);
    EXPECT_TRUE(closed(carried)) << "the chest stayed open";
    const auto woodReported = [&](int32_t amount) {
        const auto records = v.reportedRecords();
        return !records.empty() && records.back().resourceCounts[static_cast<size_t>(kWood) - 1] == amount;
    };
    EXPECT_FALSE(woodReported(0)) << "the wood went before it was dropped";

    // Into the sky over the town, where nothing of the HUD lies and the world's click finds nothing to
    // pick and no ground to walk to: the player stays where the chest opened, and the stack drops there.
    // The screen just before, the stack held up in the sky, is what the drop's light pillar is found
    // against.
    ClickModel standing(there);
    constexpr std::array<int, 2> kSky{640, 120};
    ASSERT_TRUE(standing.pointsAtSky(kSky[0], kSky[1])) << "the drop's click would act in the world";
    run("xdotool mousemove " + std::to_string(kSky[0]) + " " + std::to_string(kSky[1]));
    v.waitFrames(2);
    const Image held = v.screenshot("stack_held_in_the_sky");
    v.clickInTown(kSky);
    ASSERT_TRUE(peer::PeerServer::waitFor([&] { return woodReported(0); }, 90s))
        << "the program never reported the wood gone";
    std::optional<SeenPillar> pillar;
    v.screenshotUntil("stack_dropped", [&](const Image& shot) { return (pillar = newPillar(held, shot)).has_value(); });
    ASSERT_TRUE(pillar.has_value()) << "no light pillar came up over the drop";

    // Where it stands: on the ray through its foot in sight, down to the foot's height, from the camera
    // over the player, who has not moved. The true foot may lie hidden up to kHiddenFootRows further down
    // the screen, behind the item or a blade of grass, which brings it nearer.
    constexpr int kHiddenFootRows = 60;
    const peer::Vec3f here = v.settledPosition();
    ClickModel view(here);
    std::vector<core::Vec3> spots;
    for (int below = 0; below <= kHiddenFootRows; below += 10) {
        if (const auto spot = view.rayDownTo(pillar->x, pillar->footY + below, kPillarFootY)) {
            spots.push_back(*spot);
        }
    }
    ASSERT_FALSE(spots.empty()) << "the pillar's foot at " << pillar->x << ", " << pillar->footY
                                << " is not on the ground";
    std::printf("a light pillar %d px wide came up at column %d, its foot in sight at row %d: the stack lies "
                "at (%.2f, %.2f) or nearer the camera, %.2f m from the chest and %.2f m from the player\n",
                pillar->width, pillar->x, pillar->footY, spots[0].x, spots[0].z, flatDistance(spots[0], chest),
                flatDistance(here, spots[0]));

    // The pixel to click: on the pillar, going up from just over its foot in sight, the first inside the
    // playing area that the game's pick gives to the drop at any of those spots, however high its model's
    // middle stands (from kDroppedItemBaseHeight up to a metre over it). The chest's and the campfire's
    // click spheres are in the pick: a drop inside one would not be picked.
    ASSERT_GE(pillar->x, static_cast<int>(kPlayLeft)) << "the pillar stands behind the HUD";
    ASSERT_LE(pillar->x, static_cast<int>(kPlayRight)) << "the pillar stands behind the HUD";
    const uint32_t item = view.addDrop(spots[0]);
    const auto picksTheDrop = [&](int x, int y) {
        for (const core::Vec3& spot : spots) {
            for (const float height : {kDroppedItemBaseHeight, kDroppedItemBaseHeight + 1.0f}) {
                view.moveTo(item, {spot.x, height, spot.z});
                if (view.pick(static_cast<float>(x), static_cast<float>(y)) != item) {
                    return false;
                }
            }
        }
        return true;
    };
    std::optional<std::array<int, 2>> onDrop;
    for (int y = std::min(pillar->footY - 8, static_cast<int>(kPlayBottom)); y >= static_cast<int>(kPlayTop) && !onDrop;
         y -= 4) {
        if (picksTheDrop(pillar->x, y)) {
            onDrop = std::array<int, 2>{pillar->x, y};
        }
    }
    ASSERT_TRUE(onDrop.has_value()) << "no pixel of the pillar picks the drop";

    // A click on it walks the player over; left standing there, the player gathers it and the program
    // reports the wood back in the bag.
    std::printf("the drop is clicked at %d, %d\n", (*onDrop)[0], (*onDrop)[1]);
    v.clickInTown(*onDrop);
    run("xdotool mousemove 640 120");
    const bool gathered = peer::PeerServer::waitFor([&] { return woodReported(kCarriedWood); }, 300s);
    const peer::Vec3f after = v.settledPosition();
    std::printf("the player came to (%.2f, %.2f)\n", after.x, after.z);
    v.waitFrames(4);
    v.screenshot("stack_gathered");
    EXPECT_TRUE(gathered) << "the wood was never gathered back";
}

// The same account logs in again through a scripted client: the peer kicks the program's connection and
// the program shows the notice, logs why its session ended and keeps drawing frames.
TEST_F(NpcAndChestInTownTest, ASecondLoginOfTheAccountShowsTheKickNoticeAndTheProgramRunsOn)
{
    TownVisit& v = *visit;
    const Image before = v.screenshot("kick_before");
    // The notice's band: centred, 150 x 0.8 logical pixels down, 32 high, as wide as its text.
    const std::array<int, 4> band = screenArea(kLogicalWidth / 2.0f - 200.0f, 120.0f, 400.0f, 32.0f);

    test::LoginClient login(v.server->url());
    ASSERT_TRUE(login.pollUntil([&] { return login.client.isConnected(); }));
    login.client.sendLoginRequest(v.account, kPassword);
    ASSERT_TRUE(login.pollUntil([&] { return login.result.has_value(); }));
    ASSERT_TRUE(login.result->ok);
    test::GameClient second("Second", login.result->session);
    second.network.init(second.context, second.state, v.server->url(), second.environment);

    constexpr const char* kEnded = "the account signed in elsewhere; this session ends";
    bool noticeSeen = false;
    const bool kicked = test::runUntil(
        {&second},
        [&] {
            if (!noticeSeen) {
                // The notice shows for three seconds of game time: every shot is looked at, the one
                // showing it kept.
                const Image shot = v.screenshot("kick_scratch");
                noticeSeen = differingShareIn(shot, before, band[0], band[1], band[2], band[3]) > 0.5;
                if (noticeSeen) {
                    std::error_code ignored;
                    fs::rename(v.screenshots / "kick_scratch.png", v.screenshots / "kick_notice.png", ignored);
                }
            }
            return noticeSeen && v.logText().find(kEnded) != std::string::npos;
        },
        std::chrono::milliseconds(120000));
    EXPECT_TRUE(v.logText().find(kEnded) != std::string::npos) << "the program never learnt of the kick";
    EXPECT_TRUE(noticeSeen) << "no notice over the town";
    EXPECT_TRUE(kicked);
    EXPECT_NE(second.id(), 0u) << "the second login never entered";

    // Still running and drawing: no crash on the lost session.
    EXPECT_TRUE(v.awaitPresentedFrames(3, 60s)) << "the program stopped drawing";
    EXPECT_EQ(::waitpid(v.child, nullptr, WNOHANG), 0) << "the program ended";
    v.screenshot("after_kick");
    EXPECT_EQ(v.logText().find("Vulkan validation:"), std::string::npos);
}

} // namespace
} // namespace vendrel::quoravel
