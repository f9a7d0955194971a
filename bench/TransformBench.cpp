// World positions of a 10,000-node hierarchy eight levels deep (every node
// has four children, parents before children) after its root moved, beside
// a flat array of 4x4 matrices multiplied in the same order. The engine side
// is timed both through the chain walk of the world-position query and
// through the cached world matrices; moving the root (the notification over
// the subtree) is part of each step. The table at the end prints the ratios.
//
//   taskset -c 2-5 orvix_bench_transform --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectUtility.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "bench/EngineSetup.h"
#include "bench/PeerTable.h"

namespace
{
const int kNodeCount = 10000;
const int kChildrenPerNode = 4; // with 10,000 nodes: 8 levels

inline int ParentOf(int i) { return (i - 1) / kChildrenPerNode; }

// The pose of node i: a small step and a turn about the vertical axis.
void PoseOf(int i, float position[3], float rotation[4])
{
    position[0] = 1.0f + float(i % 3);
    position[1] = 0.5f;
    position[2] = 0.1f * float(i % 5);
    const float half = 0.05f * float(i % 7);
    rotation[0] = 0.0f;
    rotation[1] = std::sin(half);
    rotation[2] = 0.0f;
    rotation[3] = std::cos(half);
}

std::vector<Transform*> s_Transforms; // index order: parents first

void BuildHierarchy()
{
    s_Transforms.reserve(kNodeCount);
    for (int i = 0; i < kNodeCount; ++i)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("Node", true, 0, "Transform", nullptr);
        Transform& t = go->GetTransform();
        if (i > 0)
            t.SetParent(s_Transforms[ParentOf(i)], kLocalPositionStays);
        float p[3], r[4];
        PoseOf(i, p, r);
        t.SetLocalPosition(Vector3f(p[0], p[1], p[2]));
        t.SetLocalRotation(Quaternionf(r[0], r[1], r[2], r[3]));
        s_Transforms.push_back(&t);
    }
}

// The root alternates between two places so every step really moves it.
inline float RootX(size_t step) { return (step & 1) ? 2.0f : 1.0f; }

void EngineGetPosition(benchmark::State& state)
{
    size_t step = 0;
    for (auto _ : state)
    {
        s_Transforms[0]->SetLocalPosition(Vector3f(RootX(step++), 0.5f, 0.0f));
        float sum = 0.0f;
        for (const Transform* t : s_Transforms)
        {
            const Vector3f p = t->GetPosition();
            sum += p.x + p.y + p.z;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

void EngineWorldMatrix(benchmark::State& state)
{
    size_t step = 0;
    Matrix4x4f world;
    for (auto _ : state)
    {
        s_Transforms[0]->SetLocalPosition(Vector3f(RootX(step++), 0.5f, 0.0f));
        float sum = 0.0f;
        for (const Transform* t : s_Transforms)
        {
            t->CalculateLocalToWorldMatrix(world);
            sum += world[12] + world[13] + world[14];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

// The peer: column-major 4x4 matrices in one array, parents first.
struct Matrix
{
    float m[16];
};

void Multiply(const Matrix& a, const Matrix& b, Matrix& out)
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            out.m[column * 4 + row] = a.m[row] * b.m[column * 4] + a.m[4 + row] * b.m[column * 4 + 1] +
                                      a.m[8 + row] * b.m[column * 4 + 2] + a.m[12 + row] * b.m[column * 4 + 3];
}

Matrix MatrixOf(const float p[3], const float q[4])
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    Matrix r = {{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f,
                 2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f,
                 2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f,
                 p[0], p[1], p[2], 1.0f}};
    return r;
}

void PeerFlatMatrices(benchmark::State& state)
{
    std::vector<Matrix> local(kNodeCount), world(kNodeCount);
    std::vector<int> parent(kNodeCount, -1);
    for (int i = 0; i < kNodeCount; ++i)
    {
        float p[3], r[4];
        PoseOf(i, p, r);
        local[i] = MatrixOf(p, r);
        if (i > 0)
            parent[i] = ParentOf(i);
    }
    size_t step = 0;
    for (auto _ : state)
    {
        local[0].m[12] = RootX(step++);
        local[0].m[13] = 0.5f;
        local[0].m[14] = 0.0f;
        world[0] = local[0];
        float sum = world[0].m[12] + world[0].m[13] + world[0].m[14];
        for (int i = 1; i < kNodeCount; ++i)
        {
            Multiply(world[parent[i]], local[i], world[i]);
            sum += world[i].m[12] + world[i].m[13] + world[i].m[14];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
}

int main(int argc, char** argv)
{
    StartEngineForScenes();
    BuildHierarchy();
    benchmark::RegisterBenchmark("WorldPositions/FlatMatrices", PeerFlatMatrices);
    benchmark::RegisterBenchmark("WorldPositions/Engine/GetPosition", EngineGetPosition);
    benchmark::RegisterBenchmark("WorldPositions/Engine/WorldMatrix", EngineWorldMatrix);
    PeerTable::Add("10,000 nodes: GetPosition", "WorldPositions/Engine/GetPosition", "WorldPositions/FlatMatrices");
    PeerTable::Add("10,000 nodes: world matrices", "WorldPositions/Engine/WorldMatrix", "WorldPositions/FlatMatrices");
    PeerTable::Run(argc, argv);
    return 0;
}
