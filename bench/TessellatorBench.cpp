// Tessellating a many-sided self-intersecting contour, as outlines and text do.
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Core/Tessellator/PolygonTessellator.h"

static void BM_TessellateStar(benchmark::State& state)
{
    const int points = int(state.range(0));
    std::vector<float> xy;
    for (int i = 0; i < points; ++i)
    {
        const float angle = float(i) * 2.0f * 3.14159265f * 3.0f / float(points); // winds three times
        const float radius = (i % 2) ? 1.0f : 0.6f;
        xy.push_back(radius * std::cos(angle));
        xy.push_back(radius * std::sin(angle));
    }
    PolygonTessellator* tess = CreatePolygonTessellator(nullptr);
    for (auto _ : state)
    {
        tess->AddContour(2, xy.data(), int(sizeof(float) * 2), points);
        benchmark::DoNotOptimize(tess->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 2, nullptr));
    }
    DestroyPolygonTessellator(tess);
}
BENCHMARK(BM_TessellateStar)->Arg(64)->Arg(512);

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
