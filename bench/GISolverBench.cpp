// One GI solver update (a bounce over sparse form factors) of 1,024 input
// points, beside a plain dense Jacobi radiosity step over the same points.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Platform/GIKit/RadiositySolver.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "bench/PeerTable.h"

namespace
{
const int kPoints = 1024;
// Form factors drawn per point. Draws may repeat, so a point can have fewer distinct neighbours.
const int kNeighbours = 48;

// Holds the same form factors twice, as sparse rows for the solver and as a full matrix for the
// peer. Albedo and emission have three floats per point.
struct Scene
{
    std::vector<std::vector<Enlighten::FormFactor>> rows;
    std::vector<float> dense; // kPoints x kPoints, zero where points do not see each other
    std::vector<float> albedo;
    std::vector<float> emission;
};

// Built on the first call and shared from then on, so both benchmarks work on identical input
// whichever runs first.
const Scene& GetScene()
{
    static Scene scene = []() {
        Scene s;
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, kPoints - 1);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        s.rows.resize(kPoints);
        s.dense.assign(static_cast<size_t>(kPoints) * kPoints, 0.0f);
        for (int i = 0; i < kPoints; ++i)
        {
            for (int k = 0; k < kNeighbours; ++k)
            {
                const int j = pick(random);
                // Dividing by 48 keeps each row's sum at or below 1. With albedo at most about 0.8
                // and the 0.9 factor, repeated bounces settle instead of growing.
                const float value = unit(random) / kNeighbours;
                s.rows[i].push_back(Enlighten::FormFactor{static_cast<uint32_t>(j), value});
                // Added, not assigned: when j is drawn twice the sparse row holds two entries, and
                // the matrix cell must hold their sum.
                s.dense[static_cast<size_t>(i) * kPoints + j] += value;
            }
        }
        for (int i = 0; i < kPoints * 3; ++i)
        {
            s.albedo.push_back(0.2f + 0.6f * unit(random));
            // Here i counts floats, not points: 0 is the first channel of point 0, and 97 the
            // second channel of point 32.
            s.emission.push_back(i % 97 == 0 ? 4.0f : 0.0f);
        }
        return s;
    }();
    return scene;
}

void SolverUpdate(benchmark::State& state)
{
    const Scene& scene = GetScene();
    Enlighten::RadiositySolver solver;
    solver.Build(kPoints, scene.rows);
    // The setters take bare pointers, so each array must hold all 3,072 floats.
    solver.SetAlbedo(scene.albedo.data());
    solver.SetEmission(scene.emission.data());
    // Zero direct light matches the dense step, which has no such term.
    std::vector<float> none(kPoints * 3, 0.0f);
    solver.SetDirect(none.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(solver.Step(0.9f));
}

void DenseJacobi(benchmark::State& state)
{
    const Scene& scene = GetScene();
    std::vector<float> bounce(kPoints * 3, 0.0f);
    std::vector<float> next(kPoints * 3, 0.0f);
    for (auto _ : state)
    {
        for (int i = 0; i < kPoints; ++i)
        {
            float gathered[3] = {0.0f, 0.0f, 0.0f};
            const float* row = &scene.dense[static_cast<size_t>(i) * kPoints];
            for (int j = 0; j < kPoints; ++j)
            {
                gathered[0] += row[j] * bounce[j * 3 + 0];
                gathered[1] += row[j] * bounce[j * 3 + 1];
                gathered[2] += row[j] * bounce[j * 3 + 2];
            }
            // For example, emission 4, albedo 0.5 and a gathered 2 give 4 + 0.5 * 0.9 * 2 = 4.9.
            // Writing to next leaves bounce unchanged for the points still to come.
            for (int c = 0; c < 3; ++c)
                next[i * 3 + c] = scene.emission[i * 3 + c] + scene.albedo[i * 3 + c] * 0.9f * gathered[c];
        }
        // Exchanges the buffers without copying; the old values now in next are all overwritten in
        // the following step.
        bounce.swap(next);
        benchmark::DoNotOptimize(bounce.data());
    }
}
}

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    benchmark::RegisterBenchmark("GIUpdate1024/DenseJacobi", DenseJacobi);
    benchmark::RegisterBenchmark("GIUpdate1024/Solver", SolverUpdate);
    PeerTable::Add("one GI update of 1,024 points", "GIUpdate1024/Solver", "GIUpdate1024/DenseJacobi", 0.5);
    PeerTable::Run(argc, argv);
    return 0;
}
