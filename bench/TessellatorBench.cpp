// Tessellating a many-sided self-intersecting contour, as outlines and text do,
// beside the GLU tessellator triangulating the same contour.
#include <GL/glu.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Core/Tessellator/PolygonTessellator.h"
#include "bench/BenchRatioReporter.h"

// Generates a zigzag contour that crosses itself and times two tessellators turning it into
// triangles, at 64 and 512 points. Both benchmarks use the same generator and the non-zero winding
// rule, and each keeps one tessellator for its whole loop, so creating and destroying it is not
// timed. main runs the pair in rounds and then prints their ratio.
static std::vector<float> StarContour(int points)
{
    std::vector<float> xy;
    for (int i = 0; i < points; ++i)
    {
        const float angle = float(i) * 2.0f * 3.14159265f * 3.0f / float(points); // winds three times
        // With 64 points each step turns 16.875 degrees, while the radius alternates between 0.6
        // for even points and 1.0 for odd ones.
        const float radius = (i % 2) ? 1.0f : 0.6f;
        xy.push_back(radius * std::cos(angle));
        xy.push_back(radius * std::sin(angle));
    }
    return xy;
}

static void BM_TessellateStar(benchmark::State& state)
{
    const int points = int(state.range(0));
    const std::vector<float> xy = StarContour(points);
    PolygonTessellator* tess = CreatePolygonTessellator(nullptr);
    for (auto _ : state)
    {
        // The contour is added anew in every iteration, so its cost is timed, just as the GLU
        // side's vertex calls are.
        tess->AddContour(2, xy.data(), int(sizeof(float) * 2), points);
        benchmark::DoNotOptimize(tess->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 2, nullptr));
    }
    DestroyPolygonTessellator(tess);
}
BENCHMARK(BM_TessellateStar)->Arg(64)->Arg(512);

// GLU hands out vertices one by one; an edge-flag callback makes it emit
// independent triangles only, like the engine's polygon output of 3.
struct GluOutput
{
    std::vector<int> indices;
};
static void GLAPIENTRY GluVertex(void* vertex, void* output)
{
    // The pointer carries the vertex index itself, as passed to gluTessVertex, and is never
    // dereferenced.
    static_cast<GluOutput*>(output)->indices.push_back(int(reinterpret_cast<intptr_t>(vertex)));
}
static void GLAPIENTRY GluEdgeFlag(GLboolean) {}
// GLU calls this where edges cross and a new vertex is needed. All such vertices get the index -1,
// so the output serves for counting triangles but not for looking up coordinates.
static void GLAPIENTRY GluCombine(GLdouble[3], void*[4], GLfloat[4], void** out, void*)
{
    *out = reinterpret_cast<void*>(intptr_t(-1));
}

static void BM_GluTessellateStar(benchmark::State& state)
{
    const int points = int(state.range(0));
    const std::vector<float> xy = StarContour(points);
    // GLU reads three doubles per vertex; z keeps its initial 0.
    std::vector<GLdouble> coords(size_t(points) * 3, 0.0);
    for (int i = 0; i < points; ++i)
    {
        coords[size_t(i) * 3] = xy[size_t(i) * 2];
        coords[size_t(i) * 3 + 1] = xy[size_t(i) * 2 + 1];
    }
    GLUtesselator* tess = gluNewTess();
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // Giving the normal spares GLU from working out a plane from the points.
    gluTessNormal(tess, 0, 0, 1);
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&GluVertex));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<_GLUfuncptr>(&GluEdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&GluCombine));
    GluOutput output;
    for (auto _ : state)
    {
        // Clearing keeps the capacity, so later iterations can reuse the storage.
        output.indices.clear();
        gluTessBeginPolygon(tess, &output);
        gluTessBeginContour(tess);
        for (int i = 0; i < points; ++i)
            gluTessVertex(tess, &coords[size_t(i) * 3], reinterpret_cast<void*>(intptr_t(i)));
        gluTessEndContour(tess);
        gluTessEndPolygon(tess);
        benchmark::DoNotOptimize(output.indices.data());
    }
    // Checks the last iteration's output: 9 indices are three triangles, while 10 would be an
    // error.
    if (output.indices.empty() || output.indices.size() % 3 != 0)
        state.SkipWithError("GLU made no whole triangles");
    gluDeleteTess(tess);
}
BENCHMARK(BM_GluTessellateStar)->Arg(64)->Arg(512);

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter({BenchRatioReporter::Pair("BM_TessellateStar", "BM_GluTessellateStar")});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
