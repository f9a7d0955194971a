// Allocation paths every frame depends on, each beside glibc malloc/free
// doing the same work in the same process: the default allocator, the
// per-thread temporary stack, the job-lifetime allocator and the label
// allocators (the game-object heap and the global new/delete), for 16, 256
// and 4,096 bytes on 1 and 4 threads, and a mixed workload of sizes drawn
// from a fixed seed. The table at the end prints the ratios.
//
// Run pinned and repeated, e.g.
//   taskset -c 2-5 orvix_bench_memory --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "bench/PeerTable.h"

namespace
{
// Benchmark threads other than the first are plain threads: give them the
// temporary stack an engine thread has, and take it back afterwards.
class EngineThreadScope
{
public:
    explicit EngineThreadScope(const benchmark::State& state) : m_Spawned(state.thread_index() != 0)
    {
        if (m_Spawned)
            GetHeapManager().ThreadInitialize(0);
    }
    ~EngineThreadScope()
    {
        if (m_Spawned)
            GetHeapManager().ThreadCleanup();
    }

private:
    bool m_Spawned;
};

void EngineAllocFree(benchmark::State& state, int label)
{
    EngineThreadScope scope(state);
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* p = MallocInternal(size, 16, label, 0, "", __LINE__);
        benchmark::DoNotOptimize(p);
        FreeWithLabel(p, label);
    }
}

void NewDeleteAllocFree(benchmark::State& state)
{
    EngineThreadScope scope(state);
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* p = ::operator new(size);
        benchmark::DoNotOptimize(p);
        ::operator delete(p);
    }
}

void MallocFree(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* p = malloc(size);
        benchmark::DoNotOptimize(p);
        free(p);
    }
}

// The mixed workload: a ring of 256 live blocks; each step frees the oldest
// and allocates the next size of a fixed sequence (70 % 8-128 bytes, 25 %
// 128-1,024, 5 % 1,024-16,384).
const size_t kMixedRing = 256;
const size_t kMixedSizes = 4096;

const std::vector<size_t>& MixedSizes()
{
    static const std::vector<size_t> sizes = [] {
        std::mt19937 random(20240531u);
        std::uniform_int_distribution<int> bucket(0, 99);
        std::uniform_int_distribution<size_t> small(8, 128), medium(128, 1024), large(1024, 16384);
        std::vector<size_t> out(kMixedSizes);
        for (size_t& s : out)
        {
            const int b = bucket(random);
            s = b < 70 ? small(random) : b < 95 ? medium(random) : large(random);
        }
        return out;
    }();
    return sizes;
}

template<class Allocate, class Free>
void RunMixed(benchmark::State& state, Allocate allocate, Free release)
{
    const std::vector<size_t>& sizes = MixedSizes();
    void* ring[kMixedRing] = {};
    size_t next = 0;
    for (auto _ : state)
    {
        const size_t slot = next % kMixedRing;
        release(ring[slot]);
        ring[slot] = allocate(sizes[next % kMixedSizes]);
        benchmark::DoNotOptimize(ring[slot]);
        ++next;
    }
    for (void* p : ring)
        release(p);
}

void EngineMixed(benchmark::State& state)
{
    EngineThreadScope scope(state);
    RunMixed(
        state, [](size_t size) { return MallocInternal(size, 16, kMemDefault, 0, "", __LINE__); },
        [](void* p) { FreeWithLabel(p, kMemDefault); });
}

void MallocMixed(benchmark::State& state)
{
    RunMixed(state, [](size_t size) { return malloc(size); }, [](void* p) { free(p); });
}

// Scoped temporary blocks as call chains make them: each step opens one to
// four nested blocks of sizes from the mixed sequence and closes them in
// reverse, so blocks start at changing places in the stack.
template<class Allocate, class Free>
void RunNested(benchmark::State& state, Allocate allocate, Free release)
{
    const std::vector<size_t>& sizes = MixedSizes();
    size_t next = 0;
    for (auto _ : state)
    {
        void* open[4];
        const size_t depth = 1 + next % 4;
        for (size_t i = 0; i < depth; ++i)
        {
            open[i] = allocate(sizes[(next + i) % kMixedSizes] % 2048);
            benchmark::DoNotOptimize(open[i]);
        }
        for (size_t i = depth; i-- > 0;)
            release(open[i]);
        next += 7;
    }
}

void TempNested(benchmark::State& state)
{
    RunNested(
        state, [](size_t size) { return MallocInternal(size, 16, kMemTempAlloc, 0, "", __LINE__); },
        [](void* p) { FreeWithLabel(p, kMemTempAlloc); });
}

void MallocNested(benchmark::State& state)
{
    RunNested(state, [](size_t size) { return malloc(size); }, [](void* p) { free(p); });
}

struct EngineKind
{
    const char* name;
    int label;         // -1: the global operator new and delete
    double limit;      // engine/malloc at 16 and 256 bytes on one thread, 0 for none
};

const EngineKind kEngineKinds[] = {
    {"Default", kMemDefault, 1.5},
    {"TempAlloc", kMemTempAlloc, 1.0 / 3.0},
    {"TempJobAlloc", kMemTempJobAlloc, 1.5},
    {"GameObject", kMemBaseObject, 0.0},
    {"NewDelete", -1, 1.5},
};
const int kSizes[] = {16, 256, 4096};
const int kThreadCounts[] = {1, 4};

std::string RunName(const std::string& family, int size, int threads)
{
    return family + "/" + std::to_string(size) + "/real_time/threads:" + std::to_string(threads);
}

void RegisterAll()
{
    for (int threads : kThreadCounts)
    {
        for (int size : kSizes)
        {
            benchmark::RegisterBenchmark("Malloc", MallocFree)->Arg(size)->Threads(threads)->UseRealTime();
            for (const EngineKind& kind : kEngineKinds)
            {
                const std::string name = std::string("Engine/") + kind.name;
                benchmark::internal::Benchmark* b =
                    kind.label < 0 ? benchmark::RegisterBenchmark(name.c_str(), NewDeleteAllocFree)
                                   : benchmark::RegisterBenchmark(name.c_str(), EngineAllocFree, kind.label);
                b->Arg(size)->Threads(threads)->UseRealTime();

                const std::string label = std::string(kind.name) + " " + std::to_string(size) + " B, " +
                                          std::to_string(threads) + (threads == 1 ? " thread" : " threads");
                // The temporary stack must beat malloc at every size; the
                // default allocator, new/delete and the per-job temporary
                // allocator must stay close to it for small blocks.
                double limit = 0.0;
                if (threads == 1 && (kind.label == kMemTempAlloc || (kind.limit > 0.0 && size <= 256)))
                    limit = kind.limit;
                PeerTable::Add(label, RunName(name, size, threads), RunName("Malloc", size, threads), limit);
            }
        }
    }
    // Scaling: the time one thread spends per operation with four threads
    // allocating at once, against one thread alone.
    for (int size : kSizes)
        PeerTable::Add("Default " + std::to_string(size) + " B, 4 threads vs 1 (per op)",
                       RunName("Engine/Default", size, 4), RunName("Engine/Default", size, 1), 2.0, 4.0, 1.0);

    benchmark::RegisterBenchmark("Mixed/Malloc", MallocMixed)->UseRealTime();
    benchmark::RegisterBenchmark("Mixed/Engine/Default", EngineMixed)->UseRealTime();
    PeerTable::Add("Default mixed sizes", "Mixed/Engine/Default/real_time", "Mixed/Malloc/real_time");

    benchmark::RegisterBenchmark("Nested/Malloc", MallocNested)->UseRealTime();
    benchmark::RegisterBenchmark("Nested/Engine/TempAlloc", TempNested)->UseRealTime();
    PeerTable::Add("TempAlloc nested mixed sizes", "Nested/Engine/TempAlloc/real_time", "Nested/Malloc/real_time");
}
}

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    RegisterAll();
    PeerTable::Run(argc, argv);
    return 0;
}
