// Sorting a forward pass list of 10,000 passes (5,000 objects, each a base
// and an additive pass, four materials, two shaders, scattered depths) in
// the opaque and the transparent order: by packed 64-bit keys, the keys
// packed in every iteration, beside the comparators that read the queue
// entries. Each iteration sorts the same shuffled list.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/SceneRendering/RenderLoops/PassSortKeys.h"
#include "Runtime/SceneRendering/RenderLoops/RenderQueues.h"
#include "bench/PeerTable.h"

namespace pass_sort_bench
{
// Builds one shuffled pass list and times two ways of sorting copies of it, once per order.
// MakeList has to run before the benchmarks, which read the shared queue and list and leave both
// unchanged. The copy is made inside the timed loop on both sides, so it adds the same work to
// each. The pairs are registered without a limit, so the table shows their ratios without a
// verdict.
enum { kObjects = 5000 };
std::vector<RenderQueueEntry> s_Queue;
std::vector<ForwardPassEntry> s_Passes;

// Meant to run once: s_Passes is appended to, so a second call would leave 20,000 passes. The
// fixed seed gives both methods the same list.
void MakeList()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> depth(-200.0f, -1.0f);
    s_Queue.assign(kObjects, RenderQueueEntry());
    for (int i = 0; i < kObjects; ++i)
    {
        RenderQueueEntry& entry = s_Queue[size_t(i)];
        entry.queue = 2000;
        entry.lightmapIndices = 0xFFFFFFFFu;
        // Four is a multiple of two, so each material keeps to one shader: 1000 and 1002 go with
        // 50, 1001 and 1003 with 51.
        entry.materialInstanceID = 1000 + i % 4;
        entry.shaderInstanceID = 50 + i % 2;
        entry.sortDistance = depth(random);
        // Both passes of an object hold the same queue index and so share its material, shader and
        // distance; only their flag words tell them apart.
        s_Passes.push_back(ForwardPassEntry{uint32_t(i), kForwardPassFirst | kForwardPassMultiple | (4u << 8)});
        s_Passes.push_back(ForwardPassEntry{uint32_t(i), kForwardPassMultiple | 1u | (5u << 8)});
    }
    // Only the passes are shuffled. The queue keeps its order, so the stored indices stay valid.
    std::shuffle(s_Passes.begin(), s_Passes.end(), random);
}

void KeySort(benchmark::State& state, bool opaque)
{
    PassSortScratch scratch;
    std::vector<ForwardPassEntry> passes;
    for (auto _ : state)
    {
        // Restores the shuffled order; otherwise every iteration after the first would sort a
        // sorted list.
        passes = s_Passes;
        const bool sorted = SortPassEntries(s_Queue.data(), passes.data(), passes.size(),
                                            opaque ? kForwardOpaquePassOrder : kForwardTransparentPassOrder, scratch);
        benchmark::DoNotOptimize(sorted);
        benchmark::DoNotOptimize(passes.data());
    }
}

void ComparatorSort(benchmark::State& state, bool opaque)
{
    std::vector<ForwardPassEntry> passes;
    const RenderQueueEntry* entries = s_Queue.data();
    for (auto _ : state)
    {
        passes = s_Passes;
        // The order is chosen outside the sort, so no comparison pays for the test.
        if (opaque)
            std::sort(passes.begin(), passes.end(), [entries](const ForwardPassEntry& a, const ForwardPassEntry& b) {
                return ForwardOpaquePassLess(entries, a, b);
            });
        else
            std::sort(passes.begin(), passes.end(), [entries](const ForwardPassEntry& a, const ForwardPassEntry& b) {
                return ForwardTransparentPassLess(entries, a, b);
            });
        benchmark::DoNotOptimize(passes.data());
    }
}
}

using namespace pass_sort_bench;

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    MakeList();
    benchmark::RegisterBenchmark("OpaqueSort/Keys", KeySort, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("OpaqueSort/Comparator", ComparatorSort, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TransparentSort/Keys", KeySort, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TransparentSort/Comparator", ComparatorSort, false)->Unit(benchmark::kMicrosecond);
    PeerTable::Add("opaque pass list of 10,000 passes, keys beside the comparator", "OpaqueSort/Keys",
                   "OpaqueSort/Comparator");
    PeerTable::Add("transparent pass list of 10,000 passes, keys beside the comparator", "TransparentSort/Keys",
                   "TransparentSort/Comparator");
    PeerTable::Run(argc, argv);
    return 0;
}
