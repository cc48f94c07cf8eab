// Writes the fuzz targets' seed corpora: `fuzz_seed_writer <tests/data folder> <output folder>` makes
// one folder per target under the output, filled from the tests' own data files and from the same
// builders the tests use (the rig fixture, the settings writer, the message catalogue).

#include "game/network/PacketCatalogue.h"
#include "game/settings/GameSettings.h"
#include "game/world/TownAssetDownloads.h"
#include "tests/engine/asset/RigFixture.h"
#include "tests/support/HostileJpeg.h"

#include <stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vendrel;
using namespace vendrel::quoravel;
using Bytes = std::vector<uint8_t>;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector, because the
// stream yields no characters.
Bytes readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// Truncates any existing file and returns false if opening or writing failed; main folds that
// result into its exit status.
bool writeFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes join(std::initializer_list<Bytes> pieces)
{
    Bytes out;
    for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

// Little-endian, and only the low 16 bits are kept: 300 becomes 0x2C 0x01, and 65536 would be
// written as two zero bytes.
void put16(Bytes& out, size_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void put32(Bytes& out, uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
void putF32(Bytes& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(out, v);
}

// Nine bytes in all: the type byte, then two 32-bit words written as zero.
Bytes header(uint8_t type)
{
    Bytes out{type};
    put32(out, 0);
    put32(out, 0);
    return out;
}

// Messages as the message fuzzers read them: a 2-byte length before each, 0 ending a frame.
Bytes framed(const std::vector<Bytes>& messages, bool endFrames)
{
    Bytes out;
    for (const Bytes& message : messages) {
        put16(out, message.size());
        out.insert(out.end(), message.begin(), message.end());
        // Without endFrames no zero length is written anywhere, so the whole seed carries no frame
        // end.
        if (endFrames) put16(out, 0);
    }
    return out;
}

// Every message number the connection reads, at its smallest readable size, fields zero.
std::vector<Bytes> catalogueMessages(network::PacketConnection connection)
{
    std::vector<Bytes> out;
    // Tries all 256 type values. A type is skipped if it has no catalogue entry, if its minimum
    // received size is zero, or if the connection does not accept it.
    for (unsigned type = 0; type < 256; ++type) {
        const network::PacketCatalogueEntry* entry = network::findPacketCatalogueEntry(uint8_t(type));
        if (entry == nullptr || entry->minimumReceivedSize == 0 ||
            !network::isAcceptedOnConnection(connection, uint8_t(type))) {
            continue;
        }
        Bytes message = header(uint8_t(type));
        // Pads the header with zeros up to the minimum size. A minimum below nine bytes would cut
        // the header instead: a minimum of 5 keeps only the type byte and the first word.
        message.resize(entry->minimumReceivedSize, 0);
        out.push_back(message);
    }
    return out;
}

// Record size depends on the type. Type 3 records are 4+16+1+8 = 29 bytes and type 10 records are
// 4+1+16+8+1+4 = 34 bytes. A type 3 batch of 40 is therefore 9+4+2+40·29 = 1175 bytes.
Bytes snapshotBatch(uint8_t type, float time, uint32_t firstId, size_t count)
{
    Bytes out = header(type);
    putF32(out, time);
    put16(out, count);
    for (size_t k = 0; k < count; ++k) {
        put32(out, firstId + uint32_t(k));
        if (type == 10) out.push_back(uint8_t(k % 5)); // species
        // The first float follows k, so records differ: k = 3 gives 3, 0, 2, 0.5.
        for (float f : {1.0f * float(k), 0.0f, 2.0f, 0.5f}) putF32(out, f);
        if (type == 3) out.push_back(uint8_t(k % 7)); // animation state
        putF32(out, 50.0f);
        putF32(out, 100.0f);
        if (type == 10) {
            out.push_back(2); // tier
            put32(out, 77);   // loot seed
        }
    }
    return out;
}

Bytes jpeg()
{
    // A 16×8 RGB image is 384 bytes. The values i·7 wrap at 8 bits, so the picture is not one flat
    // colour.
    std::vector<uint8_t> pixels(16 * 8 * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    Bytes out;
    // stb may call this callback more than once; each chunk is appended to out. The last argument
    // is JPEG quality 80.
    stbi_write_jpg_to_func([](void* context, void* data, int size) {
        auto* bytes = static_cast<Bytes*>(context);
        bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }, &out, 16, 8, 3, pixels.data(), 80);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seed_writer <tests/data folder> <output folder>\n");
        return 2;
    }
    const fs::path data = argv[1];
    const fs::path out = argv[2];
    std::error_code error;
    // Clears the previous output so that seeds from an earlier run do not linger; errors are
    // ignored through the error code.
    fs::remove_all(out, error);
    bool ok = true;
    auto seed = [&](const char* target, const std::string& name, const Bytes& bytes) {
        fs::create_directories(out / target, error);
        // writeFile sits on the left of &&, so every later seed is still written after a failure,
        // while ok stays false.
        ok = writeFile(out / target / name, bytes) && ok;
    };
    auto copyAll = [&](const char* target, const fs::path& folder, const std::string& extension) {
        // With the error-code overload, a missing folder yields no entries instead of throwing.
        for (const auto& entry : fs::directory_iterator(data / folder, error)) {
            if (entry.path().extension() == extension) {
                seed(target, entry.path().filename().string(), readFile(entry.path()));
            }
        }
    };

    vendrel::test::RigFixture rig;
    using Node = vendrel::test::RigFixture::Node;
    rig.addChannel(0, Node::kChild, "rotation", {0.0f, 1.0f}, {0, 0, 0, 1, 0, 0, 0.38268343f, 0.9238795f}, "VEC4", 4,
                   "clip");
    rig.addChannel(0, Node::kRoot, "translation", {0.0f, 1.0f}, {0, 0.9f, 0, 0, 1.1f, 0}, "VEC3", 3);
    seed("gltf", "rig.glb", rig.gltf.glbBytes());
    // writeGltf only writes to a path, so the data-URI form is written into the output root,
    // copied into the gltf folder, then removed.
    ok = rig.gltf.writeGltf((out / "rig_data_uri.gltf").string(), "") && ok;
    seed("gltf", "rig_data_uri.gltf", readFile(out / "rig_data_uri.gltf"));
    fs::remove(out / "rig_data_uri.gltf", error);

    // Each seed is laid out as ObjReaderFuzzer splits its input: the .skin text as the OBJ body,
    // one NUL byte, then the .mtl text.
    for (const char* skin : {"skins/quad", "spawn/two_materials"}) {
        const fs::path base = data / skin;
        seed("obj", base.stem().string() + ".objmtl",
             join({readFile(fs::path(base).replace_extension(".skin")), {0},
                   readFile(fs::path(base).replace_extension(".mtl"))}));
    }
    copyAll("skin", "skins", ".skin");
    copyAll("skin", "spawn", ".skin");
    copyAll("anim", "anims", ".anim");
    copyAll("anim", "spawn", ".anim");
    copyAll("profile", "profiles", ".json");
    copyAll("sequence", "director", ".json");
    copyAll("image", "textures", ".png");
    seed("image", "small.jpg", jpeg());
    seed("image", "dht656.jpg", test::jpegWithOversizedHuffmanTable());
    seed("image", "undefined_ac.jpg", test::jpegWithUndefinedAcTable());

    // Three fields differ from a default GameSettings, so the second seed carries values that the
    // defaults seed lacks.
    settings::GameSettings changed;
    changed.musicVolume = 0.25f;
    changed.language = i18n::Language::Vietnamese;
    changed.invertCameraVertical = true;
    seed("settings", "defaults.txt", text(settings::formatGameSettingsText({})));
    seed("settings", "changed.txt", text(settings::formatGameSettingsText(changed)));

    std::string manifest;
    // Two lines per deferred directory, one .glb path and one .png path.
    for (const std::string& dir : TownAssetDownloads::allDeferredDirs()) {
        manifest += dir + "/a.glb\n" + dir + "/b.png\n";
    }
    seed("manifest", "manifest.txt", text(manifest));

    // The login target gets only the unframed catalogue; the game target gets both forms plus the
    // crowd seed.
    seed("login", "catalogue.bin", framed(catalogueMessages(network::PacketConnection::Login), false));
    const std::vector<Bytes> game = catalogueMessages(network::PacketConnection::Game);
    seed("game", "catalogue.bin", framed(game, false));
    seed("game", "catalogue_frames.bin", framed(game, true));
    // The third batch repeats ids 100 to 139 at time 1.1, after a type 10 batch with ids 500 to
    // 539.
    seed("game", "crowd.bin",
         framed({snapshotBatch(3, 1.0f, 100, 40), snapshotBatch(10, 1.0f, 500, 40), snapshotBatch(3, 1.1f, 100, 40)},
                true));
    // Exits with 1 if any seed write failed.
    return ok ? 0 : 1;
}
