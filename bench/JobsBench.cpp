// The job system beside a plain std::thread pool of the same size written
// here (a mutex, a condition variable and a queue of index ranges): for-each
// jobs of 1, 16 and 256 items of 1 us work each, empty items (the pure
// scheduling cost), and the round trip of one job from scheduling to the
// return of the fence wait. The table at the end prints the ratios.
//
// Both sides get as many workers as the process may use processors minus
// one (the waiting thread is the last), so pin the run, e.g.
//   taskset -c 2-5 orvix_bench_jobs --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sched.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "bench/PeerTable.h"

namespace
{
int WorkerCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int processors = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
    return processors > 1 ? processors - 1 : 0;
}

// 1 us of busy work, measured on the monotonic clock.
void WorkOneMicrosecond()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(1);
    while (std::chrono::steady_clock::now() < end)
    {
    }
}

struct ItemWork
{
    bool busy;
    std::atomic<long> done{0};
};

void RunItem(void* userData, unsigned)
{
    ItemWork* work = static_cast<ItemWork*>(userData);
    if (work->busy)
        WorkOneMicrosecond();
    work->done.fetch_add(1, std::memory_order_relaxed);
}

void EmptyJob(void*) {}

// The peer: a fixed set of threads taking one index at a time from a queue
// of batches under one mutex; the caller sleeps on a condition variable
// until its batch is done. What a programmer writes without a job system.
class PlainThreadPool
{
public:
    explicit PlainThreadPool(int threads)
    {
        for (int i = 0; i < threads; ++i)
            m_Threads.emplace_back([this] { Loop(); });
    }
    ~PlainThreadPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_WorkReady.notify_all();
        for (std::thread& t : m_Threads)
            t.join();
    }

    // Runs function(userData, i) for i in [0, count) on the pool and waits.
    void ForEach(void (*function)(void*, unsigned), void* userData, unsigned count)
    {
        Batch batch{function, userData, count, 0, 0};
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Batches.push_back(&batch);
        }
        if (count == 1)
            m_WorkReady.notify_one();
        else
            m_WorkReady.notify_all();
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_BatchDone.wait(lock, [&] { return batch.finished == batch.count; });
    }

    int Size() const { return int(m_Threads.size()); }

private:
    struct Batch
    {
        void (*function)(void*, unsigned);
        void* userData;
        unsigned count;
        unsigned next;
        unsigned finished;
    };

    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_WorkReady.wait(lock, [&] { return m_Quit || !m_Batches.empty(); });
            if (m_Quit)
                return;
            Batch* batch = m_Batches.front();
            const unsigned index = batch->next++;
            if (batch->next == batch->count)
                m_Batches.pop_front();
            lock.unlock();
            batch->function(batch->userData, index);
            lock.lock();
            if (++batch->finished == batch->count)
                m_BatchDone.notify_all();
        }
    }

    std::vector<std::thread> m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_WorkReady;
    std::condition_variable m_BatchDone;
    std::deque<Batch*> m_Batches;
    bool m_Quit = false;
};

PlainThreadPool* s_Pool = nullptr;

void EngineForEach(benchmark::State& state, bool busy)
{
    const int count = int(state.range(0));
    ItemWork work;
    work.busy = busy;
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &RunItem, &work, count);
        SyncFence(fence);
    }
    if (work.done.load() != long(state.iterations()) * count)
        state.SkipWithError("items lost");
    state.SetItemsProcessed(state.iterations() * count);
}

void PoolForEach(benchmark::State& state, bool busy)
{
    const int count = int(state.range(0));
    ItemWork work;
    work.busy = busy;
    for (auto _ : state)
        s_Pool->ForEach(&RunItem, &work, unsigned(count));
    if (work.done.load() != long(state.iterations()) * count)
        state.SkipWithError("items lost");
    state.SetItemsProcessed(state.iterations() * count);
}

// One empty job: schedule it and wait for its fence.
void EngineRoundTrip(benchmark::State& state)
{
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJob(fence, &EmptyJob, nullptr);
        SyncFence(fence);
    }
}

// Waiting on a fence whose work has already finished.
void EngineSyncDoneFence(benchmark::State& state)
{
    JobFence done;
    ScheduleJob(done, &EmptyJob, nullptr);
    JobFence copy = done;
    SyncFence(copy);
    for (auto _ : state)
    {
        JobFence fence = done;
        SyncFence(fence);
        benchmark::DoNotOptimize(fence);
    }
}

void RegisterAll()
{
    const int counts[] = {1, 16, 256};
    for (int count : counts)
    {
        benchmark::RegisterBenchmark("ForEach1us/Pool", PoolForEach, true)->Arg(count)->UseRealTime();
        benchmark::RegisterBenchmark("ForEach1us/Engine", EngineForEach, true)->Arg(count)->UseRealTime();
        benchmark::RegisterBenchmark("ForEachEmpty/Pool", PoolForEach, false)->Arg(count)->UseRealTime();
        benchmark::RegisterBenchmark("ForEachEmpty/Engine", EngineForEach, false)->Arg(count)->UseRealTime();
        const std::string n = std::to_string(count);
        PeerTable::Add("ForEach " + n + " x 1 us", "ForEach1us/Engine/" + n + "/real_time",
                       "ForEach1us/Pool/" + n + "/real_time", count == 256 ? 1.3 : 0.0);
        PeerTable::Add("ForEach " + n + " empty", "ForEachEmpty/Engine/" + n + "/real_time",
                       "ForEachEmpty/Pool/" + n + "/real_time");
    }
    benchmark::RegisterBenchmark("RoundTrip/Pool", PoolForEach, false)->Arg(1)->UseRealTime();
    benchmark::RegisterBenchmark("RoundTrip/Engine", EngineRoundTrip)->UseRealTime();
    benchmark::RegisterBenchmark("SyncDoneFence/Engine", EngineSyncDoneFence)->UseRealTime();
    PeerTable::Add("one job: schedule + wait", "RoundTrip/Engine/real_time", "RoundTrip/Pool/1/real_time");
}
}

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    const int workers = WorkerCount();
    CreateJobScheduler(workers);
    s_Pool = new PlainThreadPool(workers);
    printf("workers: %d (engine and pool)\n", workers);
    RegisterAll();
    PeerTable::Run(argc, argv);
    delete s_Pool;
    DestroyJobScheduler();
    return 0;
}
