// Loading one large static mesh (a 500 x 500 quad grid, 500k triangles) as OBJ and as GLB with the
// engine's loaders, next to tinyobjloader and tinygltf on the same files as reference points.

#include "engine/core/GltfDocumentLoading.h"
#include "engine/core/MeshLoader.h"
#include "tests/engine/core/GltfTestWriter.h"

#include <benchmark/benchmark.h>
#include <tiny_gltf.h>
#include <tiny_obj_loader.h>

#include <cmath>
#include <cstdio>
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

void BM_ObjVendrel(benchmark::State& state)
{
    const std::string& path = models().obj;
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

// Document only (parse, buffers, validation): the part tinygltf's load does.
void BM_GlbVendrelDocument(benchmark::State& state)
{
    const std::string& path = models().glb;
    for (auto _ : state) {
        auto document = vendrel::core::loadGltfDocumentWithDecodedBuffers(path, "file");
        if (!document) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(document.get());
    }
}

void BM_GlbVendrel(benchmark::State& state)
{
    const std::string& path = models().glb;
    for (auto _ : state) {
        MeshData mesh;
        if (!MeshLoader::loadGLTF(path, mesh)) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(mesh.vertices.data);
    }
}

void BM_GlbTinyGltf(benchmark::State& state)
{
    const std::string& path = models().glb;
    for (auto _ : state) {
        tinygltf::Model model;
        tinygltf::TinyGLTF loader;
        std::string err, warn;
        if (!loader.LoadBinaryFromFile(&model, &err, &warn, path)) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(model.buffers.data());
    }
}

BENCHMARK(BM_ObjVendrel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjTinyObjLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjTinyObjLoaderToMeshData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlbVendrelDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlbVendrel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlbTinyGltf)->Unit(benchmark::kMillisecond);

} // namespace
