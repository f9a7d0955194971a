// Scheduling overhead of the job system: small for-each jobs must not be
// dominated by queue traffic.
#include <benchmark/benchmark.h>
#include <atomic>
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Startup/EngineRuntime.h"

namespace
{
std::atomic<long> s_Sum;
void AddIndex(void*, unsigned index) { s_Sum.fetch_add(long(index), std::memory_order_relaxed); }
}

static void BM_ForEachJob(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &AddIndex, nullptr, count);
        SyncFence(fence);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ForEachJob)->Arg(1)->Arg(16)->Arg(256);

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    CreateJobScheduler();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyJobScheduler();
    return 0;
}
