// CombineMeshes of 1,000 meshes of 24 vertices (a box: positions, normals,
// UV0; 36 indices each), each placed by its own rotation and translation,
// merged into one mesh, beside a plain loop that transforms the same
// positions and normals, copies the UVs and rebased indices into
// preallocated arrays and gathers the box of the placed positions (the
// combined mesh needs its bounds). The loop reads each mesh's own copy of the box, as
// the combiner reads each mesh's storage, so both stream the same source
// bytes. The ratio is the cost of the combiner's bookkeeping (validation,
// channel layout, the mesh's own storage). Target: 1.5x.
// On a busy machine run it with --benchmark_repetitions=10
// --benchmark_enable_random_interleaving=true: the ratio uses the best run.
#include <benchmark/benchmark.h>
#include <cfloat>
#include <cstdio>
#include <vector>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh/CombineMeshes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "bench/BenchRatioReporter.h"
#include "bench/EngineSetup.h"

namespace
{
enum { kMeshCount = 1000, kBoxVertices = 24, kBoxIndices = 36 };

struct BoxSource
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<uint32_t> indices;
};

// Six faces of four vertices, each with its own normal.
BoxSource MakeBox()
{
    BoxSource box;
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (int face = 0; face < 6; ++face)
    {
        const Vector3f n = face < 3 ? axes[face] : -axes[face - 3];
        const Vector3f u = axes[(face + 1) % 3];
        const Vector3f v = axes[(face + 2) % 3];
        const uint32_t first = static_cast<uint32_t>(box.positions.size());
        for (int corner = 0; corner < 4; ++corner)
        {
            const float su = (corner & 1) ? 0.5f : -0.5f;
            const float sv = (corner & 2) ? 0.5f : -0.5f;
            box.positions.push_back(n * 0.5f + u * su + v * sv);
            box.normals.push_back(n);
            box.uvs.push_back(Vector2f(su + 0.5f, sv + 0.5f));
        }
        const uint32_t quad[6] = {0, 1, 3, 0, 3, 2};
        for (uint32_t q : quad)
            box.indices.push_back(first + q);
    }
    return box;
}

struct Scene
{
    BoxSource box;
    // One copy per mesh, made one after the other as the meshes' data is.
    std::vector<BoxSource> sources;
    std::vector<Mesh*> meshes;
    std::vector<Matrix4x4f> matrices;
    CombineInstanceRecords records;
    Mesh* target = nullptr;
    // The plain loop's output.
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;
    Vector3f boundsMin, boundsMax;
};
Scene* s_Scene = nullptr;

bool MakeScene(Scene& scene)
{
    scene.box = MakeBox();
    for (int i = 0; i < kMeshCount; ++i)
    {
        Mesh* mesh = Mesh::Create();
        if (mesh == nullptr || !mesh->SetVertices(scene.box.positions.data(), kBoxVertices))
            return false;
        mesh->SetNormals(scene.box.normals.data(), kBoxVertices);
        mesh->SetUV(0, scene.box.uvs.data(), kBoxVertices);
        if (!mesh->SetIndicesFromInts(0, scene.box.indices.data(), kBoxIndices, kMeshTopologyTriangles))
            return false;
        Matrix4x4f m;
        m.SetTR(Vector3f(float(i % 40), float(i / 40), 0.0f),
                AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.01f * static_cast<float>(i)));
        scene.meshes.push_back(mesh);
        scene.sources.push_back(scene.box);
        scene.matrices.push_back(m);
        CombineInstanceRecord record;
        record.mesh = mesh;
        record.transform = m;
        scene.records.push_back(record);
    }
    scene.target = Mesh::Create();
    scene.positions.resize(kMeshCount * kBoxVertices);
    scene.normals.resize(kMeshCount * kBoxVertices);
    scene.uvs.resize(kMeshCount * kBoxVertices);
    scene.indices.resize(kMeshCount * kBoxIndices);
    return scene.target != nullptr;
}

void PlainTransformAndCopy(Scene& scene)
{
    size_t vertex = 0, index = 0;
    Vector3f lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int i = 0; i < kMeshCount; ++i)
    {
        const Matrix4x4f& m = scene.matrices[i];
        const BoxSource& box = scene.sources[i];
        Matrix3x3f rotation;
        Matrix3x3FromMatrix4x4(m, rotation);
        const uint32_t base = static_cast<uint32_t>(vertex);
        for (int v = 0; v < kBoxVertices; ++v, ++vertex)
        {
            const Vector3f p = m.MultiplyPoint3(box.positions[v]);
            scene.positions[vertex] = p;
            lo = Min(lo, p);
            hi = Max(hi, p);
            scene.normals[vertex] = rotation.MultiplyVector3(box.normals[v]);
            scene.uvs[vertex] = box.uvs[v];
        }
        for (int k = 0; k < kBoxIndices; ++k)
            scene.indices[index++] = static_cast<uint16_t>(base + box.indices[k]);
    }
    scene.boundsMin = lo;
    scene.boundsMax = hi;
}

void BM_CombineMeshes(benchmark::State& state)
{
    for (auto _ : state)
    {
        (void)CombineMeshes(s_Scene->records, *s_Scene->target, true, true); // the scene is valid
        benchmark::DoNotOptimize(s_Scene->target->GetVertexCount());
    }
}

void BM_PlainTransformAndCopy(benchmark::State& state)
{
    for (auto _ : state)
    {
        PlainTransformAndCopy(*s_Scene);
        benchmark::DoNotOptimize(s_Scene->positions.data());
        benchmark::ClobberMemory();
    }
}
}

BENCHMARK(BM_CombineMeshes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTransformAndCopy)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    StartEngineForScenes();
    s_Scene = new Scene();
    if (!MakeScene(*s_Scene))
    {
        fprintf(stderr, "the meshes could not be made\n");
        return 1;
    }
    // Both sides make the same vertices.
    if (!CombineMeshes(s_Scene->records, *s_Scene->target, true, true))
    {
        fprintf(stderr, "the meshes could not be combined\n");
        return 1;
    }
    PlainTransformAndCopy(*s_Scene);
    std::vector<Vector3f> combined(kMeshCount * kBoxVertices);
    if (s_Scene->target->GetVertexCount() != kMeshCount * kBoxVertices)
    {
        fprintf(stderr, "the combined mesh has %d vertices\n", s_Scene->target->GetVertexCount());
        return 1;
    }
    s_Scene->target->ExtractVertices(combined.data());
    if (combined != s_Scene->positions)
    {
        fprintf(stderr, "the two sides placed the vertices differently\n");
        return 1;
    }
    const AABB& bounds = s_Scene->target->GetLocalAABB();
    if (SqrMagnitude(bounds.GetMin() - s_Scene->boundsMin) > 1e-8f || SqrMagnitude(bounds.GetMax() - s_Scene->boundsMax) > 1e-8f)
    {
        fprintf(stderr, "the two sides found different bounds\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter({{"BM_CombineMeshes", "BM_PlainTransformAndCopy", 1.5}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
