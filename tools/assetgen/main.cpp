// Writes every asset file of the game's asset table under the given root folder (the build folder,
// whose "assets/" the game reads), on all cores or on the given number of threads. The output depends
// only on this program: neither the time nor the thread count nor the order the files finish in.
//
//   vendrel_assetgen <root> [threads]

#include "game/content/AssetTable.h"
#include "tools/assetgen/Characters.h"
#include "tools/assetgen/Glb.h"
#include "tools/assetgen/Pictures.h"
#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/Sounds.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vendrel::tools::assetgen;
using vendrel::quoravel::content::AssetKind;
using vendrel::quoravel::content::AssetRow;

// Returns the file name without its folder or last extension, so "a/b.wav" gives "b"; generators
// receive this stem as a cue, clip or item name.
std::string stemOf(const std::string& path) { return fs::path(path).stem().string(); }

bool endsWith(const std::string& text, const char* suffix)
{
    // Checking the size first keeps the subtraction from wrapping when the text is shorter than
    // the suffix; an empty suffix always matches.
    const std::string s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

std::vector<uint8_t> glb(const GlbModel& model) { return writeGlb(model); }

// Wraps a bare mesh in a GlbModel whose other members keep their default values, for assets that
// carry only geometry.
std::vector<uint8_t> staticGlb(Mesh mesh)
{
    GlbModel model;
    model.mesh = std::move(mesh);
    return writeGlb(model);
}

// Copies the characters byte for byte with no terminator, so text formats go through the same
// writer as binary ones.
std::vector<uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

// Any group other than the three names listed, including an empty one, gets the Player body.
Humanoid humanoidOf(const std::string& group)
{
    if (group == "warrior") {
        return Humanoid::Warrior;
    }
    if (group == "peasant_girl") {
        return Humanoid::PeasantGirl;
    }
    return group == "boss" ? Humanoid::Boss : Humanoid::Player;
}

// Turns one table row into the file's bytes by its kind. The extension decides PNG for the picture
// kinds that take the flag, and only town models use the footprint box. An empty result is
// reported as a failure by the caller.
std::vector<uint8_t> generate(const AssetRow& row, uint32_t frameCount)
{
    const bool png = endsWith(row.path, ".png");
    const Footprint box{row.minX, row.maxX, row.minZ, row.maxZ, row.height};
    switch (row.kind) {
    case AssetKind::TownModel:
    case AssetKind::TownFarModel:
        return staticGlb(townModel(stemOf(row.path), row.group, box, row.kind == AssetKind::TownFarModel));
    case AssetKind::GroundCoverTile:
        return staticGlb(groundCoverTile(row.group, row.index, row.color, row.height));
    case AssetKind::PlayerSkin:
        // The skin and the per-clip files call the same builder and differ only in the flag and
        // the clip list; the skin always gets "run".
        return glb(humanoidModel(Humanoid::Player, true, {"run"}));
    case AssetKind::PlayerClip:
        return glb(humanoidModel(Humanoid::Player, false, {stemOf(row.path)}));
    case AssetKind::NpcRig:
        return glb(humanoidModel(humanoidOf(row.group), true, {stemOf(row.path)}));
    case AssetKind::AnimalRig:
        return glb(animalModel(row.index));
    case AssetKind::GearModel:
        return staticGlb(gearModel(row.group));
    case AssetKind::ItemModel:
        return staticGlb(itemModel(row.group, stemOf(row.path), row.index));
    case AssetKind::ObjModel:
        return text(objModel(row.group, stemOf(row.path)));
    case AssetKind::IconMesh:
        return text(objModel("icon", stemOf(row.path)));
    case AssetKind::ColorTexture:
        return materialMap(row.group, MapRole::Color, png);
    case AssetKind::NormalTexture:
        return materialMap(row.group, MapRole::Normal, png);
    case AssetKind::RoughnessTexture:
        // "_arm" anywhere in the path, not just in the stem, selects the Arm role; every other
        // roughness row gets plain Roughness.
        return materialMap(row.group, row.path.find("_arm") != std::string::npos ? MapRole::Arm : MapRole::Roughness,
                           png);
    case AssetKind::SkyPicture:
        return skyPicture(row.group);
    case AssetKind::ParticleSprite:
        return particleSprite(row.path, row.group, row.index);
    case AssetKind::UiPicture:
        return uiPicture(row.group, png);
    case AssetKind::IconPicture:
        return iconPicture(row.group, row.index);
    case AssetKind::IconAtlas:
        return iconAtlas();
    case AssetKind::BackdropFrame:
        return backdropFrame(row.index, frameCount);
    case AssetKind::SoundCue:
        return cueSound(stemOf(row.path));
    case AssetKind::SoundLoop:
        return rainLoop();
    case AssetKind::MusicTrack:
        // Later tracks run longer: index 0 asks for 64 s and index 3 for 88 s. The bytes are empty
        // when the encoder is unavailable, which makes the row fail.
        return musicTrack(row.index, 64.0f + 8.0f * float(row.index));
    }
    // Reached only for a kind value outside the listed enumerators; the empty result then fails
    // that row.
    return {};
}

// Rough cost, so the slowest files start first and the threads finish together.
int costOf(AssetKind kind)
{
    // Only the relative order of these values matters, because they serve solely as sort keys.
    switch (kind) {
    case AssetKind::MusicTrack:
        return 3;
    case AssetKind::BackdropFrame:
    case AssetKind::ColorTexture:
    case AssetKind::NormalTexture:
    case AssetKind::RoughnessTexture:
    case AssetKind::SkyPicture:
    case AssetKind::UiPicture:
        return 2;
    default:
        return 1;
    }
}

bool writeFile(const fs::path& target, const std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    // A folder error is ignored here; if the folder is missing, the stream below fails and the
    // function returns false.
    fs::create_directories(target.parent_path(), ec);
    // Writing to a ".tmp" sibling and then renaming means this call never leaves a half-written
    // target under the real name.
    fs::path temporary = target;
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file) {
            return false;
        }
    }
    fs::rename(temporary, target, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for non-numeric text, which the check below rejects together with negative
    // counts.
    const int requestedThreads = argc == 3 ? std::atoi(argv[2]) : 0;
    if (argc < 2 || argc > 3 || (argc == 3 && requestedThreads <= 0)) {
        std::fprintf(stderr, "usage: vendrel_assetgen <output root> [threads]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const fs::path root(argv[1]);
    const std::vector<AssetRow>& table = vendrel::quoravel::content::gameAssetTable();
    // Counted once before any thread starts, so every backdrop frame sees the same total whichever
    // order the jobs run in.
    const uint32_t frameCount = uint32_t(std::count_if(
        table.begin(), table.end(), [](const AssetRow& row) { return row.kind == AssetKind::BackdropFrame; }));

    std::vector<size_t> order(table.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // A stable sort keeps table order within each cost, so the start order is the same on every
    // run: music first, then the cost-2 kinds.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return costOf(table[a].kind) > costOf(table[b].kind); });

    // Each fetch_add hands out a distinct position in `order`, so no row is made twice; a thread
    // stops once the counter passes the end.
    std::atomic<size_t> next{0};
    std::atomic<uint64_t> totalBytes{0};
    std::atomic<bool> failed{false};
    // The lock only keeps failure messages from interleaving; the counters themselves are atomic.
    std::mutex errorLock;
    auto work = [&] {
        for (size_t k = next.fetch_add(1); k < order.size(); k = next.fetch_add(1)) {
            const AssetRow& row = table[order[k]];
            const auto jobStart = std::chrono::steady_clock::now();
            const std::vector<uint8_t> bytes = generate(row, frameCount);
            const double jobSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - jobStart).count();
            // Jobs slower than 10 s are reported, but they still count as successes.
            if (jobSeconds > 10.0) {
                std::fprintf(stderr, "assetgen: %s took %.2f s\n", row.path.c_str(), jobSeconds);
            }
            // A failed row writes nothing and does not add to the byte total; `continue` lets the
            // remaining rows still be generated.
            if (bytes.empty() || !writeFile(root / row.path, bytes)) {
                std::lock_guard<std::mutex> lock(errorLock);
                std::fprintf(stderr, "assetgen: could not make %s\n", row.path.c_str());
                failed = true;
                continue;
            }
            totalBytes += bytes.size();
        }
    };
    const unsigned threads =
        requestedThreads > 0 ? unsigned(requestedThreads) : std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) {
        pool.emplace_back(work);
    }
    // Every worker must finish before the totals and the failure flag are read.
    for (std::thread& t : pool) {
        t.join();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("assetgen: %zu files, %.1f MB in %.2f s on %u threads\n", table.size(),
                double(totalBytes.load()) / 1e6, seconds, threads);
    // Exit code 1 means at least one row failed; usage errors return 2 above.
    return failed ? 1 : 0;
}
