// Layout rebuilds through the embedded runtime: a grid of 1000 cells in 40
// fixed columns, and a column of 10 columns of 10 leaves (min 10, preferred
// 20, flexible 1), each marked dirty and rebuilt by a canvas update. The
// peer is the same placement arithmetic in plain C++: the grid's counts and
// cells, and the nested columns' measuring and placing passes, over the same
// native rect transforms: it walks their children as the layout components
// do and writes each placement through the rect transform setters, which
// store only what changed, as the managed writes do. Only the leaves' layout
// values come from its arrays. Both place the same rects: checked before the
// runs. The goal: the runtime's
// rebuild within 4x of the peer. Managed bytes per frame are recorded, for a
// steady frame (nothing changed; 0 expected) and for a frame that rebuilds,
// counted per object.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/RectTransform.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "bench/BenchPlayer.h"
#include "bench/BenchRatioReporter.h"

namespace
{
const char* const kAssembly = "UILayoutBenchScripts.dll";
const int kGridCells = 1000;
const int kGridColumns = 40;
const int kGroups = 10;
const int kLeaves = 10;
const int kBytesFrames = 100;

ManagedAllocationCount s_Steady, s_Rebuild;

int SilentConsole(LogType, const char*, va_list)
{
    return 0;
}

ScriptingObjectPtr CallScene(const char* method, int first = -1, int second = -1)
{
    ScriptingInvocation invocation(GetMonoManager().GetScriptingClass("LayoutScene", "UILayoutBenchScripts", kAssembly),
                                   method);
    if (first >= 0)
        invocation.AddInt(first);
    if (second >= 0)
        invocation.AddInt(second);
    return invocation.Invoke();
}

template<class T>
T Unboxed(ScriptingObjectPtr boxed, T fallback)
{
    return boxed == nullptr ? fallback : *static_cast<T*>(mono_object_unbox(reinterpret_cast<MonoObject*>(boxed)));
}

// Left, top, width, height in the parent.
struct PlainRect
{
    float left = 0, top = 0, width = 0, height = 0;
};

struct Vector4Value
{
    float x, y, z, w;
};

// --- The peer: the grid --------------------------------------------------------------

struct PlainGrid
{
    UI::RectTransform* transform = nullptr; // the managed scene's grid, bound at set-up
    float cell = 20, spacing = 1;
    float padLeft = 2, padRight = 2, padTop = 3, padBottom = 3;
    float minWidth = 0, preferredWidth = 0, preferredHeight = 0;
    std::vector<UI::RectTransform*> children; // the active rect children, collected at each rebuild
    std::vector<PlainRect> cells;
};

// The rect transform children that take part: active ones, in child order.
void CollectChildren(UI::RectTransform& parent, std::vector<UI::RectTransform*>& children)
{
    children.clear();
    for (size_t i = 0; i < parent.GetChildrenCount(); ++i)
    {
        UI::RectTransform* child = CastToRectTransform(&parent.GetChild(i));
        Orvix::GameObject* go = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (go != nullptr && go->IsActiveInHierarchy())
            children.push_back(child);
    }
}

// The left edge at rect.left with its width (horizontal) and the top edge at
// rect.top with its height (vertical), as the layout components place a child.
void PlaceOnEdges(UI::RectTransform& child, const PlainRect& rect, bool horizontal, bool vertical)
{
    Vector2f anchorMin = child.GetAnchorMin(), anchorMax = child.GetAnchorMax();
    Vector2f size = child.GetSizeDelta(), position = child.GetAnchoredPosition();
    const Vector2f& pivot = child.GetPivot();
    if (horizontal)
    {
        anchorMin.x = anchorMax.x = 0;
        size.x = rect.width;
        position.x = rect.left + rect.width * pivot.x;
    }
    if (vertical)
    {
        anchorMin.y = anchorMax.y = 1;
        size.y = rect.height;
        position.y = -rect.top - rect.height * (1 - pivot.y);
    }
    child.SetAnchorMin(anchorMin);
    child.SetAnchorMax(anchorMax);
    child.SetSizeDelta(size);
    child.SetAnchoredPosition(position);
}

void RebuildPlainGrid(PlainGrid& g)
{
    CollectChildren(*g.transform, g.children);
    const int n = static_cast<int>(g.children.size());
    g.cells.resize(static_cast<size_t>(n));
    const float padH = g.padLeft + g.padRight, padV = g.padTop + g.padBottom;
    g.minWidth = g.preferredWidth = padH + (g.cell + g.spacing) * kGridColumns - g.spacing;
    const int rows = static_cast<int>(std::ceil(n / static_cast<float>(kGridColumns) - 0.001f));
    g.preferredHeight = padV + (g.cell + g.spacing) * rows - g.spacing;
    // The horizontal pass anchors every cell to the upper left and sizes it.
    const Vector2f upperLeft(0, 1), cellSize(g.cell, g.cell);
    for (UI::RectTransform* child : g.children)
    {
        child->SetAnchorMin(upperLeft);
        child->SetAnchorMax(upperLeft);
        child->SetSizeDelta(cellSize);
    }
    // Upper-left anchor: the block starts at the leading padding.
    const float startX = g.padLeft, startY = g.padTop;
    for (int i = 0; i < n; ++i)
    {
        PlainRect& r = g.cells[static_cast<size_t>(i)];
        r.left = startX + (g.cell + g.spacing) * static_cast<float>(i % kGridColumns);
        r.top = startY + (g.cell + g.spacing) * static_cast<float>(i / kGridColumns);
        r.width = g.cell;
        r.height = g.cell;
        PlaceOnEdges(*g.children[static_cast<size_t>(i)], r, true, true);
    }
}

// --- The peer: nested columns --------------------------------------------------------

// A column group (forced to expand on both axes) or a leaf.
struct PlainNode
{
    float min[2] = {0, 0}, preferred[2] = {0, 0}, flexible[2] = {0, 0};
    float padLead[2] = {0, 0}, padAll[2] = {0, 0};
    float spacing = 0;
    float size[2] = {0, 0};
    PlainRect rect;
    std::vector<int> children;
    UI::RectTransform* transform = nullptr; // the root's is bound at set-up, the others' at each rebuild
    std::vector<UI::RectTransform*> childTransforms;
};

std::vector<PlainNode> MakeColumnTree()
{
    std::vector<PlainNode> nodes(1);
    nodes[0].spacing = 2;
    for (int axis = 0; axis < 2; ++axis)
    {
        nodes[0].padLead[axis] = 4;
        nodes[0].padAll[axis] = 8;
    }
    for (int g = 0; g < kGroups; ++g)
    {
        const int group = static_cast<int>(nodes.size());
        nodes[0].children.push_back(group);
        nodes.emplace_back();
        nodes[static_cast<size_t>(group)].spacing = 1;
        for (int i = 0; i < kLeaves; ++i)
        {
            PlainNode leaf;
            for (int axis = 0; axis < 2; ++axis)
            {
                leaf.min[axis] = 10;
                leaf.preferred[axis] = 20;
                leaf.flexible[axis] = 1;
            }
            nodes[static_cast<size_t>(group)].children.push_back(static_cast<int>(nodes.size()));
            nodes.push_back(leaf);
        }
    }
    return nodes;
}

void MeasureColumn(std::vector<PlainNode>& nodes, int index, int axis)
{
    PlainNode& node = nodes[static_cast<size_t>(index)];
    if (node.children.empty())
        return;
    // The horizontal input collects the children, as the groups do.
    if (axis == 0)
    {
        CollectChildren(*node.transform, node.childTransforms);
        const size_t count = std::min(node.childTransforms.size(), node.children.size());
        for (size_t i = 0; i < count; ++i)
            nodes[static_cast<size_t>(node.children[i])].transform = node.childTransforms[i];
    }
    for (int child : node.children)
        MeasureColumn(nodes, child, axis);
    const bool main = axis == 1;
    float totalMin = node.padAll[axis], totalPreferred = node.padAll[axis], totalFlexible = 0;
    for (int c : node.children)
    {
        const PlainNode& child = nodes[static_cast<size_t>(c)];
        const float flexible = std::max(child.flexible[axis], 1.0f);
        const float preferred = std::max(child.min[axis], child.preferred[axis]);
        if (main)
        {
            totalMin += child.min[axis] + node.spacing;
            totalPreferred += preferred + node.spacing;
            totalFlexible += flexible;
        }
        else
        {
            totalMin = std::max(child.min[axis] + node.padAll[axis], totalMin);
            totalPreferred = std::max(preferred + node.padAll[axis], totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        }
    }
    if (main)
    {
        totalMin -= node.spacing;
        totalPreferred -= node.spacing;
    }
    node.min[axis] = totalMin;
    node.preferred[axis] = std::max(totalMin, totalPreferred);
    node.flexible[axis] = totalFlexible;
}

void PlaceColumn(std::vector<PlainNode>& nodes, int index, int axis)
{
    PlainNode& node = nodes[static_cast<size_t>(index)];
    if (node.children.empty())
        return;
    const float size = node.size[axis];
    if (axis == 0)
    {
        const float inner = size - node.padAll[axis];
        for (int c : node.children)
        {
            PlainNode& child = nodes[static_cast<size_t>(c)];
            // Forced to expand, every child is flexible: the limit is the whole size.
            const float childSize = inner < child.min[axis] ? child.min[axis] : std::min(inner, size);
            child.size[axis] = childSize;
            child.rect.left = node.padLead[axis];
            child.rect.width = childSize;
            PlaceOnEdges(*child.transform, child.rect, true, false);
        }
    }
    else
    {
        float lerp = 0, multiplier = 0;
        if (node.min[axis] != node.preferred[axis])
            lerp = std::clamp((size - node.min[axis]) / (node.preferred[axis] - node.min[axis]), 0.0f, 1.0f);
        if (size > node.preferred[axis] && node.flexible[axis] > 0)
            multiplier = (size - node.preferred[axis]) / node.flexible[axis];
        float position = node.padLead[axis];
        for (int c : node.children)
        {
            PlainNode& child = nodes[static_cast<size_t>(c)];
            const float preferred = std::max(child.min[axis], child.preferred[axis]);
            const float childSize = child.min[axis] + (preferred - child.min[axis]) * lerp +
                                    std::max(child.flexible[axis], 1.0f) * multiplier;
            child.size[axis] = childSize;
            child.rect.top = position;
            child.rect.height = childSize;
            PlaceOnEdges(*child.transform, child.rect, false, true);
            position += childSize + node.spacing;
        }
    }
    for (int child : node.children)
        PlaceColumn(nodes, child, axis);
}

// Groups keep their measured values between rebuilds only through the totals
// recomputed here, as the managed groups do.
void RebuildPlainColumn(std::vector<PlainNode>& nodes)
{
    const Rectf root = nodes[0].transform->GetRect();
    nodes[0].size[0] = root.width;
    nodes[0].size[1] = root.height;
    MeasureColumn(nodes, 0, 0);
    PlaceColumn(nodes, 0, 0);
    MeasureColumn(nodes, 0, 1);
    PlaceColumn(nodes, 0, 1);
}

PlainGrid s_Grid;
std::vector<PlainNode> s_Column = MakeColumnTree();

bool Near(const PlainRect& plain, ScriptingObjectPtr boxed)
{
    if (boxed == nullptr)
        return false;
    const Vector4Value v = *static_cast<Vector4Value*>(mono_object_unbox(reinterpret_cast<MonoObject*>(boxed)));
    const float tolerance = 1e-3f;
    return std::fabs(v.x - plain.left) < tolerance && std::fabs(v.y - plain.top) < tolerance &&
           std::fabs(v.z - plain.width) < tolerance && std::fabs(v.w - plain.height) < tolerance;
}

// The transforms read back as the peer computed them.
bool TransformsHoldPlainRects()
{
    if (s_Grid.cells.size() != static_cast<size_t>(kGridCells))
        return false;
    for (int i : {0, 41, kGridCells - 1})
        if (!Near(s_Grid.cells[static_cast<size_t>(i)], CallScene("CellRect", i)))
            return false;
    for (int g : {0, kGroups - 1})
    {
        const PlainNode& group = s_Column[static_cast<size_t>(1 + g * (kLeaves + 1))];
        if (!Near(group.rect, CallScene("GroupRect", g)))
            return false;
        for (int i : {0, kLeaves - 1})
            if (!Near(s_Column[static_cast<size_t>(group.children[static_cast<size_t>(i)])].rect, CallScene("LeafRect", g, i)))
                return false;
    }
    return true;
}

// Both write into the same transforms: the one that writes last decides what
// is read back, so each order is checked, and each side is seen to write
// what the peer computed.
bool SamePlacement()
{
    for (bool peerFirst : {true, false})
    {
        if (!peerFirst)
        {
            CallScene("RebuildGrid");
            CallScene("RebuildColumn");
        }
        RebuildPlainGrid(s_Grid);
        RebuildPlainColumn(s_Column);
        if (peerFirst)
        {
            CallScene("RebuildGrid");
            CallScene("RebuildColumn");
        }
        if (!TransformsHoldPlainRects())
            return false;
    }
    return true;
}

// Managed objects and bytes allocated over kBytesFrames frames, after one to
// warm up, counted exactly by the runtime's allocation events.
ManagedAllocationCount ManagedAllocationOverFrames(const char* call)
{
    if (call != nullptr)
        CallScene(call);
    PlayerRunFrameLoop(true, 1);
    const ManagedAllocationCount before = GetManagedAllocationCount();
    for (int i = 0; i < kBytesFrames; ++i)
    {
        if (call != nullptr)
            CallScene(call);
        PlayerRunFrameLoop(true, 1);
    }
    const ManagedAllocationCount after = GetManagedAllocationCount();
    ManagedAllocationCount frames;
    frames.objects = after.objects - before.objects;
    frames.bytes = after.bytes - before.bytes;
    return frames;
}

double PerFrame(unsigned long long total)
{
    return static_cast<double>(total) / kBytesFrames;
}

// The count sees a single object a frame, or its zeros prove nothing.
bool CountSeesOneObjectAFrame()
{
    const ManagedAllocationCount probe = ManagedAllocationOverFrames("AllocateOneObject");
    return probe.objects == kBytesFrames && probe.bytes > 0;
}

bool SetUpPlayer(std::string& app)
{
    if (!LaunchBenchPlayer(app, kAssembly, true))
        return false;
    if (Unboxed<int>(CallScene("Prepare"), 0) != kGridCells + kGroups * kLeaves)
        return false;
    s_Grid.transform = CastToRectTransform(ScriptingObjectToObject(CallScene("GridRect")));
    s_Column[0].transform = CastToRectTransform(ScriptingObjectToObject(CallScene("ColumnRect")));
    return s_Grid.transform != nullptr && s_Column[0].transform != nullptr;
}
}

static void BM_ManagedGridRebuild(benchmark::State& state)
{
    for (auto _ : state)
        CallScene("RebuildGrid");
    state.SetItemsProcessed(state.iterations() * kGridCells);
}
BENCHMARK(BM_ManagedGridRebuild)->Unit(benchmark::kMicrosecond);

static void BM_PlainGridRebuild(benchmark::State& state)
{
    for (auto _ : state)
    {
        RebuildPlainGrid(s_Grid);
        benchmark::DoNotOptimize(s_Grid.cells.data());
    }
    state.SetItemsProcessed(state.iterations() * kGridCells);
}
BENCHMARK(BM_PlainGridRebuild)->Unit(benchmark::kMicrosecond);

static void BM_ManagedColumnRebuild(benchmark::State& state)
{
    for (auto _ : state)
        CallScene("RebuildColumn");
    state.SetItemsProcessed(state.iterations() * kGroups * kLeaves);
}
BENCHMARK(BM_ManagedColumnRebuild)->Unit(benchmark::kMicrosecond);

static void BM_PlainColumnRebuild(benchmark::State& state)
{
    for (auto _ : state)
    {
        RebuildPlainColumn(s_Column);
        benchmark::DoNotOptimize(s_Column.data());
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kLeaves);
}
BENCHMARK(BM_PlainColumnRebuild)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    if (getenv("ORVIX_BENCH_LOG") == nullptr)
        SetConsolePrintHook(&SilentConsole);
    // The rebuilds allocate nothing, so the inlined allocation the counting
    // turns off is not in what is timed.
    const bool counting = CountManagedAllocations();
    BenchPlayerFolder app;
    const bool ready = counting && SetUpPlayer(app.path);
    const bool same = ready && SamePlacement();
    const bool exact = same && CountSeesOneObjectAFrame();
    if (exact)
    {
        s_Steady = ManagedAllocationOverFrames(nullptr);
        s_Rebuild = ManagedAllocationOverFrames("RebuildGrid");
    }
    SetConsolePrintHook(nullptr);
    if (!exact)
    {
        fprintf(stderr, !counting ? "The managed allocations could not be counted\n"
                        : !ready  ? "The player could not be set up for the benchmark\n"
                        : !same   ? "The plain placement differs from the layout components'\n"
                                  : "The managed allocation count misses one object a frame\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter(
        {{"BM_ManagedGridRebuild", "BM_PlainGridRebuild", 4.0}, {"BM_ManagedColumnRebuild", "BM_PlainColumnRebuild", 4.0}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    printf("managed bytes per frame: steady %.1f (%.2f objects), rebuilding the grid %.1f (%.2f objects)\n",
           PerFrame(s_Steady.bytes), PerFrame(s_Steady.objects), PerFrame(s_Rebuild.bytes), PerFrame(s_Rebuild.objects));
    benchmark::Shutdown();
    return 0;
}
