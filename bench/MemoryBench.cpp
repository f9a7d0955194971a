// Allocation paths the frame depends on: the per-thread temporary stack must
// stay a pointer bump, the default allocator a locked table update.
#include <benchmark/benchmark.h>
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineRuntime.h"

static void BM_TempAllocFree(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* p = MallocInternal(size, 16, kMemTempAlloc, 0, "", __LINE__);
        benchmark::DoNotOptimize(p);
        FreeWithLabel(p, kMemTempAlloc);
    }
}
BENCHMARK(BM_TempAllocFree)->Arg(16)->Arg(256)->Arg(4096);

static void BM_DefaultAllocFree(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* p = MallocInternal(size, 16, kMemDefault, 0, "", __LINE__);
        benchmark::DoNotOptimize(p);
        FreeWithLabel(p, kMemDefault);
    }
}
BENCHMARK(BM_DefaultAllocFree)->Arg(16)->Arg(256)->Arg(4096);

static void BM_TempJobAllocFree(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* p = MallocInternal(128, 16, kMemTempJobAlloc, 0, "", __LINE__);
        benchmark::DoNotOptimize(p);
        FreeWithLabel(p, kMemTempJobAlloc);
    }
}
BENCHMARK(BM_TempJobAllocFree)->Threads(1)->Threads(4);

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
