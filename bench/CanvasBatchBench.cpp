// Batching a canvas's quads into its meshes (depths, sort, batch runs, the
// vertex transform and packing, indices), beside a plain loop that only
// transforms and packs the same vertices into one array. Disjoint quads
// are compared with their grid neighbours only; overlapping quads, all on
// one spot, go through the overlap tree in logarithmic steps each. An
// unchanged canvas rebuilds nothing: its update only checks its flags.
#include <benchmark/benchmark.h>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Shaders/Material.h"
#include <cstdio>
#include "bench/BenchRatioReporter.h"
#include "bench/EngineSetup.h"

namespace
{
using namespace UI;

struct QuadSet
{
    std::vector<UIVertex> vertices;
    std::vector<UIRenderElement> elements;
};

// `count` quads of 10 x 10 in 4 materials; disjoint on a grid, or all
// overlapping at the origin.
QuadSet MakeQuads(int count, bool overlapping)
{
    QuadSet set;
    set.vertices.resize(static_cast<size_t>(count) * 4);
    set.elements.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const float x = overlapping ? (i % 7) : (i % 200) * 12.0f;
        const float y = overlapping ? (i % 5) : (i / 200) * 12.0f;
        UIVertex* v = &set.vertices[static_cast<size_t>(i) * 4];
        const Vector3f corners[4] = {Vector3f(x, y, 0), Vector3f(x, y + 10, 0), Vector3f(x + 10, y + 10, 0),
                                     Vector3f(x + 10, y, 0)};
        for (int c = 0; c < 4; ++c)
        {
            v[c] = UIVertex();
            v[c].position = corners[c];
            v[c].normal = Vector3f(0, 0, -1);
            v[c].color = ColorRGBA32(200, 100, 50, 255);
            v[c].tangent = Vector4f(1, 0, 0, -1);
        }
        UIRenderElement& e = set.elements[static_cast<size_t>(i)];
        e.material = 1 + (i / 64) % 4; // runs of 64 share a material
        e.order = i;
        e.vertices = v;
        e.vertexCount = 4;
        e.rect = Rectf(x, y, 10, 10);
        e.matrix.SetTranslate(Vector3f(1, 2, 0));
    }
    return set;
}

void BM_EngineBuildCanvasBatches(benchmark::State& state)
{
    const QuadSet set = MakeQuads(static_cast<int>(state.range(0)), state.range(1) != 0);
    CanvasBatchedMeshMap meshes;
    for (auto _ : state)
        BuildCanvasBatches(set.elements.data(), static_cast<int>(set.elements.size()), 1.0f, meshes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    DestroyBatchedMeshes(meshes);
}

// The same vertex work alone: positions through the matrix, normals and
// tangents through its rotation part, colours tinted and packed, into one array.
void PlainTransformAndPack(const QuadSet& set, std::vector<UIVertex>& out)
{
    UIVertex* d = out.data();
    for (const UIRenderElement& e : set.elements)
    {
        const float* m = e.matrix.m_Data;
        const ColorRGBAf tint(e.color.r, e.color.g, e.color.b, e.color.a * e.alpha);
        for (int k = 0; k < e.vertexCount; ++k, ++d)
        {
            const UIVertex& s = e.vertices[k];
            d->position = Vector3f(m[0] * s.position.x + m[4] * s.position.y + m[8] * s.position.z + m[12],
                                   m[1] * s.position.x + m[5] * s.position.y + m[9] * s.position.z + m[13],
                                   m[2] * s.position.x + m[6] * s.position.y + m[10] * s.position.z + m[14]);
            d->normal = Vector3f(m[0] * s.normal.x + m[4] * s.normal.y + m[8] * s.normal.z,
                                 m[1] * s.normal.x + m[5] * s.normal.y + m[9] * s.normal.z,
                                 m[2] * s.normal.x + m[6] * s.normal.y + m[10] * s.normal.z);
            d->color = PackUIColor(ColorRGBAf(tint.r * s.color.r / 255.0f, tint.g * s.color.g / 255.0f,
                                              tint.b * s.color.b / 255.0f, tint.a * s.color.a / 255.0f));
            d->uv0 = s.uv0;
            d->uv1 = s.uv1;
            d->tangent = Vector4f(m[0] * s.tangent.x + m[4] * s.tangent.y + m[8] * s.tangent.z,
                                  m[1] * s.tangent.x + m[5] * s.tangent.y + m[9] * s.tangent.z,
                                  m[2] * s.tangent.x + m[6] * s.tangent.y + m[10] * s.tangent.z, s.tangent.w);
        }
    }
}

// Packs `count` quads each iteration.
void RunPlainPack(benchmark::State& state, int count, bool overlapping)
{
    const QuadSet set = MakeQuads(count, overlapping);
    std::vector<UIVertex> out(set.vertices.size());
    for (auto _ : state)
    {
        PlainTransformAndPack(set, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_PlainTransformAndPack(benchmark::State& state)
{
    RunPlainPack(state, static_cast<int>(state.range(0)), state.range(1) != 0);
}

// A canvas of `count` renderers of one material, on disjoint quads, batched once.
struct BenchCanvas
{
    QuadSet set;
    Orvix::GameObject* root = nullptr;
    Canvas* canvas = nullptr;
    Material* material = nullptr;
    std::vector<CanvasRenderer*> renderers;

    BenchCanvas(benchmark::State& state, int count) : set(MakeQuads(count, false))
    {
        root = CreateGameObjectWithComponents("canvas", true, 0, "RectTransform", "Canvas", nullptr);
        canvas = ObjectCast<Canvas>(root->QueryComponentExactClassID(ClassID_Canvas));
        material = Material::Create();
        for (int i = 0; i < count; ++i)
        {
            Orvix::GameObject* go = CreateGameObjectWithComponents("r", true, 0, "RectTransform", "CanvasRenderer", nullptr);
            go->GetTransform().SetParent(&root->GetTransform(), 0);
            CanvasRenderer* r = ObjectCast<CanvasRenderer>(go->QueryComponentExactClassID(ClassID_CanvasRenderer));
            if (!r->SetVertices(set.elements[static_cast<size_t>(i)].vertices, 4))
                state.SkipWithError("vertices refused");
            r->SetMaterial(material, nullptr);
            renderers.push_back(r);
        }
        canvas->UpdateBatches();
    }
    ~BenchCanvas()
    {
        DestroyGameObjectHierarchy(*root);
        DestroyObjectWithChecks(material);
    }
};

// A canvas of 5k renderers drawn again without a change.
void BM_EngineUnchangedCanvasUpdate(benchmark::State& state)
{
    BenchCanvas scene(state, static_cast<int>(state.range(0)));
    Mesh* built = scene.canvas->GetRenderData().batchedMeshes[0].mesh;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.canvas->UpdateBatches());
    if (scene.canvas->GetRenderData().batchedMeshes[0].mesh != built)
        state.SkipWithError("an unchanged canvas rebuilt its meshes");
}

// A canvas of N renderers in which one renderer changes its vertices each
// frame: the canvas batches all its elements again.
void BM_EngineCanvasOneChanged(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    BenchCanvas scene(state, count);
    int changed = 0;
    for (auto _ : state)
    {
        changed = (changed + 7919) % count;
        scene.renderers[static_cast<size_t>(changed)]->SetVertices(
            scene.set.elements[static_cast<size_t>(changed)].vertices, 4);
        benchmark::DoNotOptimize(scene.canvas->UpdateBatches());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The peer: packing the canvas's quads once.
void BM_PlainCanvasPack(benchmark::State& state) { RunPlainPack(state, static_cast<int>(state.range(0)), false); }

void QuadArgs(benchmark::internal::Benchmark* b)
{
    for (int overlapping = 0; overlapping <= 1; ++overlapping)
        for (int count : {1000, 5000, 20000})
            b->Args({count, overlapping});
    b->ArgNames({"quads", "overlapping"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_EngineBuildCanvasBatches)->Apply(QuadArgs);
BENCHMARK(BM_PlainTransformAndPack)->Apply(QuadArgs);
BENCHMARK(BM_EngineUnchangedCanvasUpdate)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineCanvasOneChanged)->ArgName("elements")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCanvasPack)->ArgName("elements")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    StartEngineForScenes();
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter(
        {{"BM_EngineBuildCanvasBatches", "BM_PlainTransformAndPack", 3.0, "overlapping:0"},
         {"BM_EngineBuildCanvasBatches", "BM_PlainTransformAndPack", 0.0, "overlapping:1"},
         {"BM_EngineCanvasOneChanged", "BM_PlainCanvasPack"}});
    reporter.AddGrowth({{"BM_EngineCanvasOneChanged", "elements:1000", "elements:10000", 1000, 10000, 1.3},
                        {"BM_PlainCanvasPack", "elements:1000", "elements:10000", 1000, 10000, 0.0}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
