// Loading one large static mesh (a 500 x 500 quad grid, 500k triangles) as OBJ and as GLB with the
// engine's loaders, next to tinyobjloader and tinygltf on the same files as reference points. The fair
// pairs are the engine's load against the reference's load plus the same conversion to MeshData
// (BM_ObjVendrel / BM_ObjTinyObjLoaderToMeshData, BM_GlbVendrel / BM_GlbTinyGltfToMeshData).
//
// The GLB cases run twice, once per heap regime, because the regime decides their time (about 12 ms
// against 185 ms on one machine) and would otherwise depend on what ran before:
//   warm_heap:   freed memory is reused; no allocation returns pages to the system, and one untimed
//                load before the loop has grown the heap.
//   fresh_pages: every large block is a new mapping, so each load faults in fresh pages.
// Each case sets its regime itself (glibc's mallopt), so order and interleaving no longer matter. The
// loaders' INFO line goes to a null stream while timed.

#include "engine/core/GltfDocumentLoading.h"
#include "engine/core/MeshLoader.h"
#include "tests/engine/core/GltfTestWriter.h"

#include <benchmark/benchmark.h>
#include <tiny_gltf.h>
#include <tiny_obj_loader.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <malloc.h>
#include <streambuf>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vendrel::core::MeshData;
using vendrel::core::MeshLoader;

constexpr int kGrid = 500; // quads per side: 2 x 500 x 500 triangles

struct Models {
    fs::path dir;
    std::string obj;
    std::string glb;

    Models()
    {
        dir = fs::temp_directory_path() / ("vendrel_mesh_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        obj = (dir / "grid.obj").string();
        glb = (dir / "grid.glb").string();

        std::vector<float> positions, normals, uvs;
        std::vector<uint32_t> indices;
        const int side = kGrid + 1;
        for (int z = 0; z < side; ++z) {
            for (int x = 0; x < side; ++x) {
                const float fx = float(x) / kGrid, fz = float(z) / kGrid;
                positions.insert(positions.end(), {fx * 2 - 1, 0.1f * std::sin(fx * 20) * std::cos(fz * 20), fz * 2 - 1});
                normals.insert(normals.end(), {0, 1, 0});
                uvs.insert(uvs.end(), {fx, fz});
            }
        }
        for (int z = 0; z < kGrid; ++z) {
            for (int x = 0; x < kGrid; ++x) {
                const uint32_t i = uint32_t(z * side + x);
                indices.insert(indices.end(), {i, i + side, i + 1, i + 1, i + side, i + side + 1});
            }
        }

        std::ofstream out(obj);
        char line[128];
        for (size_t i = 0; i < positions.size(); i += 3) {
            std::snprintf(line, sizeof(line), "v %.6f %.6f %.6f\n", positions[i], positions[i + 1], positions[i + 2]);
            out << line;
        }
        for (size_t i = 0; i < uvs.size(); i += 2) {
            std::snprintf(line, sizeof(line), "vt %.6f %.6f\n", uvs[i], uvs[i + 1]);
            out << line;
        }
        out << "vn 0 1 0\n";
        for (size_t i = 0; i < indices.size(); i += 3) {
            const uint32_t a = indices[i] + 1, b = indices[i + 1] + 1, c = indices[i + 2] + 1;
            std::snprintf(line, sizeof(line), "f %u/%u/1 %u/%u/1 %u/%u/1\n", a, a, b, b, c, c);
            out << line;
        }
        out.close();

        vendrel::test::GltfTestWriter w;
        const int p = w.addFloats(positions, "VEC3", 3);
        const int n = w.addFloats(normals, "VEC3", 3);
        const int t = w.addFloats(uvs, "VEC2", 2);
        const int index = w.addIndices(indices);
        w.push("meshes", {{"primitives", {{{"attributes", {{"POSITION", p}, {"NORMAL", n}, {"TEXCOORD_0", t}}},
                                           {"indices", index}}}}});
        w.push("nodes", {{"mesh", 0}});
        w.writeGlb(glb);
    }
    ~Models() { fs::remove_all(dir); }
};

const Models& models()
{
    static Models instance;
    return instance;
}

enum class Heap { Warm, FreshPages };

// glibc's defaults, restored after each case: 128 KiB thresholds (a fixed value switches off the
// dynamic threshold that made the regime depend on history).
constexpr int kDefaultThreshold = 128 * 1024;

struct HeapRegime {
    explicit HeapRegime(Heap heap)
    {
        if (heap == Heap::Warm) {
            mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024); // large blocks come from the heap...
            mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024); // ...and stay in it when freed
        } else {
            mallopt(M_MMAP_THRESHOLD, 64 * 1024); // every large block is its own mapping
            mallopt(M_TRIM_THRESHOLD, 64 * 1024);
        }
    }
    ~HeapRegime()
    {
        mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
        mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
        malloc_trim(0);
    }
};

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Standard output goes nowhere while it lives: the loaders' success line stays out of the timings.
struct QuietStdout {
    QuietStdout() : previous(std::cout.rdbuf(&sink)) {}
    ~QuietStdout() { std::cout.rdbuf(previous); }
    NullBuffer sink;
    std::streambuf* previous;
};

void BM_ObjVendrel(benchmark::State& state)
{
    const std::string& path = models().obj;
    QuietStdout quiet;
    for (auto _ : state) {
        MeshData mesh;
        if (!MeshLoader::loadOBJ(path, mesh)) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(mesh.vertices.data);
    }
}

void BM_ObjTinyObjLoader(benchmark::State& state)
{
    const std::string& path = models().obj;
    for (auto _ : state) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr, true)) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(attrib.vertices.data());
    }
}

// The same parse followed by what the engine needs of it: one Vertex per face corner.
void BM_ObjTinyObjLoaderToMeshData(benchmark::State& state)
{
    const std::string& path = models().obj;
    for (auto _ : state) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr, true)) {
            state.SkipWithError("load failed");
        }
        MeshData mesh;
        for (const tinyobj::shape_t& shape : shapes) {
            mesh.vertices.reserve(mesh.vertices.size + shape.mesh.indices.size());
            mesh.indices.reserve(mesh.indices.size + shape.mesh.indices.size());
            for (const tinyobj::index_t& index : shape.mesh.indices) {
                vendrel::core::Vertex v;
                const float* p = &attrib.vertices[size_t(index.vertex_index) * 3];
                v.position = {p[0], p[1], p[2]};
                if (index.normal_index >= 0) {
                    const float* n = &attrib.normals[size_t(index.normal_index) * 3];
                    v.normal = {n[0], n[1], n[2]};
                }
                if (index.texcoord_index >= 0) {
                    const float* t = &attrib.texcoords[size_t(index.texcoord_index) * 2];
                    v.uv = {t[0], t[1]};
                }
                mesh.indices.push_back(uint32_t(mesh.vertices.size));
                mesh.vertices.push_back(v);
            }
        }
        MeshLoader::generateMissingVertexTangents(mesh);
        benchmark::DoNotOptimize(mesh.vertices.data);
    }
}

// One GLB case in `heap`'s regime: `load` returns false on failure.
template <typename Load>
void runGlbCase(benchmark::State& state, Heap heap, Load load)
{
    const HeapRegime regime(heap);
    QuietStdout quiet;
    if (heap == Heap::Warm && !load()) {
        state.SkipWithError("load failed");
        return;
    }
    for (auto _ : state) {
        if (!load()) {
            state.SkipWithError("load failed");
            break;
        }
    }
}

// Document only (parse, buffers, validation): the part tinygltf's load does.
void BM_GlbVendrelDocument(benchmark::State& state, Heap heap)
{
    const std::string& path = models().glb;
    runGlbCase(state, heap, [&] {
        auto document = vendrel::core::loadGltfDocumentWithDecodedBuffers(path, "file");
        benchmark::DoNotOptimize(document.get());
        return document != nullptr;
    });
}

void BM_GlbVendrel(benchmark::State& state, Heap heap)
{
    const std::string& path = models().glb;
    runGlbCase(state, heap, [&] {
        MeshData mesh;
        const bool loaded = MeshLoader::loadGLTF(path, mesh);
        benchmark::DoNotOptimize(mesh.vertices.data);
        return loaded;
    });
}

void BM_GlbTinyGltf(benchmark::State& state, Heap heap)
{
    const std::string& path = models().glb;
    runGlbCase(state, heap, [&] {
        tinygltf::Model model;
        tinygltf::TinyGLTF loader;
        std::string err, warn;
        const bool loaded = loader.LoadBinaryFromFile(&model, &err, &warn, path);
        benchmark::DoNotOptimize(model.buffers.data());
        return loaded;
    });
}

// The fair pair for BM_GlbVendrel: tinygltf's load followed by the same conversion the engine's import
// does (world transform, normalised normals, flipped v, colour, indices checked against the vertex count
// and offset, then the missing normals and tangents generated).
const float* floatElements(const tinygltf::Model& model, int accessorIndex, int components, size_t& stride)
{
    const tinygltf::Accessor& accessor = model.accessors[size_t(accessorIndex)];
    if (accessor.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || accessor.bufferView < 0 ||
        tinygltf::GetNumComponentsInType(uint32_t(accessor.type)) != components) {
        return nullptr;
    }
    const tinygltf::BufferView& view = model.bufferViews[size_t(accessor.bufferView)];
    stride = view.byteStride != 0 ? view.byteStride / sizeof(float) : size_t(components);
    return reinterpret_cast<const float*>(model.buffers[size_t(view.buffer)].data.data() + view.byteOffset +
                                          accessor.byteOffset);
}

bool convertTinyGltf(const tinygltf::Model& model, MeshData& mesh)
{
    for (const tinygltf::Node& node : model.nodes) {
        if (node.mesh < 0) {
            continue;
        }
        const vendrel::core::Mat4 world; // the bench's node has no transform
        for (const tinygltf::Primitive& primitive : model.meshes[size_t(node.mesh)].primitives) {
            const auto attribute = [&](const char* name) {
                const auto found = primitive.attributes.find(name);
                return found == primitive.attributes.end() ? -1 : found->second;
            };
            size_t positionStride = 0, normalStride = 0, uvStride = 0;
            const float* positions = floatElements(model, attribute("POSITION"), 3, positionStride);
            const int normalAccessor = attribute("NORMAL"), uvAccessor = attribute("TEXCOORD_0");
            const float* normals = normalAccessor >= 0 ? floatElements(model, normalAccessor, 3, normalStride) : nullptr;
            const float* uvs = uvAccessor >= 0 ? floatElements(model, uvAccessor, 2, uvStride) : nullptr;
            if (positions == nullptr || primitive.indices < 0) {
                return false;
            }
            const size_t count = model.accessors[size_t(attribute("POSITION"))].count;
            const uint32_t base = uint32_t(mesh.vertices.size);
            mesh.vertices.reserve(mesh.vertices.size + count);
            for (size_t i = 0; i < count; ++i) {
                vendrel::core::Vertex v;
                const float* p = positions + i * positionStride;
                if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
                    return false;
                }
                v.position = world.transformPoint({p[0], p[1], p[2]});
                if (normals != nullptr) {
                    const float* n = normals + i * normalStride;
                    const vendrel::core::Vec3 rotated{world.m[0] * n[0] + world.m[4] * n[1] + world.m[8] * n[2],
                                                      world.m[1] * n[0] + world.m[5] * n[1] + world.m[9] * n[2],
                                                      world.m[2] * n[0] + world.m[6] * n[1] + world.m[10] * n[2]};
                    const float length = rotated.length();
                    v.normal = length > 0.0f ? rotated * (1.0f / length) : rotated;
                }
                if (uvs != nullptr) {
                    const float* t = uvs + i * uvStride;
                    v.uv = {t[0], 1.0f - t[1]};
                }
                mesh.vertices.push_back(v);
            }
            const tinygltf::Accessor& indexAccessor = model.accessors[size_t(primitive.indices)];
            const tinygltf::BufferView& view = model.bufferViews[size_t(indexAccessor.bufferView)];
            const uint8_t* bytes =
                model.buffers[size_t(view.buffer)].data.data() + view.byteOffset + indexAccessor.byteOffset;
            const size_t kept = indexAccessor.count - indexAccessor.count % 3;
            mesh.indices.reserve(mesh.indices.size + kept);
            for (size_t i = 0; i < kept; ++i) {
                uint32_t index = 0;
                if (indexAccessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
                    std::memcpy(&index, bytes + i * 4, 4);
                } else if (indexAccessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
                    uint16_t narrow = 0;
                    std::memcpy(&narrow, bytes + i * 2, 2);
                    index = narrow;
                } else {
                    index = bytes[i];
                }
                if (index >= count) {
                    return false;
                }
                mesh.indices.push_back(base + index);
            }
        }
    }
    MeshLoader::generateMissingVertexNormals(mesh);
    MeshLoader::generateMissingVertexTangents(mesh);
    return true;
}

void BM_GlbTinyGltfToMeshData(benchmark::State& state, Heap heap)
{
    const std::string& path = models().glb;
    runGlbCase(state, heap, [&] {
        tinygltf::Model model;
        tinygltf::TinyGLTF loader;
        std::string err, warn;
        MeshData mesh;
        const bool loaded = loader.LoadBinaryFromFile(&model, &err, &warn, path) && convertTinyGltf(model, mesh);
        benchmark::DoNotOptimize(mesh.vertices.data);
        return loaded;
    });
}

BENCHMARK(BM_ObjVendrel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjTinyObjLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjTinyObjLoaderToMeshData)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlbVendrelDocument, warm_heap, Heap::Warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlbVendrelDocument, fresh_pages, Heap::FreshPages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlbVendrel, warm_heap, Heap::Warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlbVendrel, fresh_pages, Heap::FreshPages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlbTinyGltf, warm_heap, Heap::Warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlbTinyGltf, fresh_pages, Heap::FreshPages)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlbTinyGltfToMeshData, warm_heap, Heap::Warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlbTinyGltfToMeshData, fresh_pages, Heap::FreshPages)->Unit(benchmark::kMillisecond);

} // namespace
