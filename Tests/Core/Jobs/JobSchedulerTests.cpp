#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Core/Jobs/JobBatchDispatcher.h"
#include "Runtime/Core/Jobs/JobFenceBatch.h"
#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"

namespace job_scheduler_tests
{
namespace
{
// Threads of this process whose OS name is `name`.
// The names of this process's threads (/proc/self/task/<tid>/comm), by thread ID.
std::vector<std::pair<std::string, std::string>> ReadThreadNames()
{
    std::vector<std::pair<std::string, std::string>> threads;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return threads;
    while (dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
        FILE* file = fopen(path.c_str(), "r");
        if (file == nullptr)
            continue; // the thread ended meanwhile
        char comm[64] = {};
        if (fgets(comm, sizeof(comm), file) != nullptr)
        {
            comm[strcspn(comm, "\n")] = '\0';
            threads.emplace_back(entry->d_name, comm);
        }
        fclose(file);
    }
    closedir(tasks);
    return threads;
}

int CountThreadsNamed(const char* name)
{
    int count = 0;
    for (const auto& thread : ReadThreadNames())
        count += thread.second == name ? 1 : 0;
    return count;
}

// Every thread with its name, for failure messages.
std::string ListThreadNames()
{
    std::string list;
    for (const auto& thread : ReadThreadNames())
        list += thread.first + ":" + thread.second + " ";
    return list;
}

// ---------------------------------------------------------------------------
// Splitting

struct SplitCase
{
    int workers;
    int items;
    int minimum;
    std::vector<JobRange> expected; // {start, count, total}
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.workers << " workers, " << c.items << " items, minimum " << c.minimum;
}

class CalculateJobCountTest : public ::testing::TestWithParam<SplitCase> {};

std::vector<JobRange> EvenSplit(int jobs, int per, int last)
{
    std::vector<JobRange> ranges;
    for (int i = 0; i < jobs; ++i)
        ranges.push_back(JobRange{i * per, i == jobs - 1 ? last : per, jobs});
    return ranges;
}

TEST_P(CalculateJobCountTest, SplitsIntoRanges)
{
    const SplitCase& c = GetParam();
    JobScheduler scheduler(c.workers, -1, "OrvixSplitTest");
    JobRange ranges[kMaxJobRanges + 1];
    for (JobRange& r : ranges)
        r = JobRange{-7, -7, -7};
    int n = scheduler.CalculateJobCount(ranges, c.items, c.minimum);
    ASSERT_EQ(static_cast<int>(c.expected.size()), n);
    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ(c.expected[i].start, ranges[i].start) << "range " << i;
        EXPECT_EQ(c.expected[i].count, ranges[i].count) << "range " << i;
        EXPECT_EQ(c.expected[i].totalJobs, ranges[i].totalJobs) << "range " << i;
    }
    EXPECT_EQ(-7, ranges[n].start) << "nothing written past the ranges used";
}

INSTANTIATE_TEST_SUITE_P(
    Splits, CalculateJobCountTest,
    ::testing::Values(SplitCase{3, 100000, 4096, EvenSplit(8, 12500, 12500)},
                      SplitCase{3, 100001, 4096, EvenSplit(8, 12500, 12501)},
                      SplitCase{3, 20000, 4096, EvenSplit(5, 4000, 4000)},
                      SplitCase{3, 10, 4096, EvenSplit(1, 10, 10)},
                      SplitCase{3, 0, 4096, EvenSplit(1, 0, 0)},
                      SplitCase{0, 100000, 4096, EvenSplit(1, 100000, 100000)},
                      SplitCase{0, 7, 3, EvenSplit(1, 7, 7)},
                      SplitCase{1, 7, 3, {JobRange{0, 2, 3}, JobRange{2, 2, 3}, JobRange{4, 3, 3}}},
                      SplitCase{10, 1000000, 1, EvenSplit(16, 62500, 62500)}));

// ---------------------------------------------------------------------------
// The process-wide scheduler with a given number of workers, per test.

class JobSchedulerTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { ASSERT_TRUE(CreateJobScheduler(GetParam())); }
    void TearDown() override { DestroyJobScheduler(); }
};

struct ForEachData
{
    static constexpr int kCount = 1000;
    std::atomic<int> runs[kCount];
    std::atomic<int> combines;
    std::atomic<int> indexesSeenByCombine;
    std::atomic<bool> indexOutOfRange;

    ForEachData() : combines(0), indexesSeenByCombine(-1), indexOutOfRange(false)
    {
        for (auto& r : runs)
            r.store(0);
    }

    static void Run(void* userData, unsigned index)
    {
        ForEachData* data = static_cast<ForEachData*>(userData);
        if (index >= static_cast<unsigned>(kCount))
        {
            data->indexOutOfRange.store(true);
            return;
        }
        data->runs[index].fetch_add(1);
    }

    static void Combine(void* userData)
    {
        ForEachData* data = static_cast<ForEachData*>(userData);
        int seen = 0;
        for (auto& r : data->runs)
            seen += r.load() == 1 ? 1 : 0;
        data->indexesSeenByCombine.store(seen);
        data->combines.fetch_add(1);
    }
};

TEST_P(JobSchedulerTest, ForEachRunsEveryIndexOnceThenCombineBeforeSyncReturns)
{
    for (int flags : {0, static_cast<int>(kJobHighPriority), static_cast<int>(kJobNoImplicitDependency)})
    {
        ForEachData data;
        JobFence fence;
        ScheduleJobForEach(fence, ForEachData::Run, &data, ForEachData::kCount, ForEachData::Combine, flags);
        SyncFence(fence);
        EXPECT_TRUE(fence.IsEmpty());
        EXPECT_EQ(1, data.combines.load()) << "flags " << flags;
        EXPECT_EQ(ForEachData::kCount, data.indexesSeenByCombine.load()) << "combine ran before every index finished";
        EXPECT_FALSE(data.indexOutOfRange.load());
        for (int i = 0; i < ForEachData::kCount; ++i)
            ASSERT_EQ(1, data.runs[i].load()) << "index " << i;
    }
}

TEST_P(JobSchedulerTest, ForEachOfNothingLeavesTheFenceEmpty)
{
    ForEachData data;
    JobFence fence;
    ScheduleJobForEach(fence, ForEachData::Run, &data, 0, ForEachData::Combine);
    EXPECT_TRUE(fence.IsEmpty());
    SyncFence(fence);
    EXPECT_EQ(0, data.combines.load());
}

struct OrderLog
{
    std::mutex mutex;
    std::vector<std::string> entries;
    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(entry);
    }
};

struct LoggedJob
{
    OrderLog* log;
    std::string name;
    static void Run(void* userData)
    {
        LoggedJob* job = static_cast<LoggedJob*>(userData);
        job->log->Add(job->name);
    }
    static void RunIndexed(void* userData, unsigned index)
    {
        LoggedJob* job = static_cast<LoggedJob*>(userData);
        job->log->Add(job->name + std::to_string(index));
    }
};

TEST_P(JobSchedulerTest, DependentJobRunsAfterItsDependency)
{
    for (int round = 0; round < 50; ++round)
    {
        OrderLog log;
        LoggedJob a = {&log, "a"};
        LoggedJob b = {&log, "b"};
        JobFence fenceA, fenceB;
        ScheduleJobForEach(fenceA, LoggedJob::RunIndexed, &a, 3);
        ScheduleJob(fenceB, LoggedJob::Run, &b, fenceA);
        SyncFence(fenceB);
        ASSERT_EQ(4u, log.entries.size());
        EXPECT_EQ("b", log.entries.back()) << "round " << round;
        SyncFence(fenceA);
    }
}

TEST_P(JobSchedulerTest, SchedulingIntoABusyFenceWaitsForItsWorkFirst)
{
    OrderLog log;
    LoggedJob a = {&log, "a"};
    LoggedJob b = {&log, "b"};
    JobFence fence;
    ScheduleJob(fence, LoggedJob::Run, &a);
    ScheduleJob(fence, LoggedJob::Run, &b);
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        ASSERT_GE(log.entries.size(), 1u);
        EXPECT_EQ("a", log.entries[0]);
    }
    SyncFence(fence);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), log.entries);
}

TEST_P(JobSchedulerTest, DifferentJobsEachRunWithTheirOwnData)
{
    std::atomic<int> counters[5];
    for (auto& c : counters)
        c.store(0);
    JobDescription jobs[5];
    for (int i = 0; i < 5; ++i)
        jobs[i] = JobDescription{[](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }, &counters[i]};
    JobFence fence;
    ScheduleDifferentJobs(fence, jobs, 5);
    SyncFence(fence);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(1, counters[i].load()) << "job " << i;
}

TEST_P(JobSchedulerTest, FenceBatchCompletesWhenEveryForEachJobHas)
{
    ForEachData lists[3];
    JobFence fence;
    BeginJobFenceBatch(fence, 3);
    EXPECT_TRUE(fence.HoldsBatch());
    JobFence none;
    for (ForEachData& list : lists)
        AddJobForEachToBatch(fence, ForEachData::Run, &list, ForEachData::kCount, none, ForEachData::Combine, 0);
    EndJobFenceBatch(fence, 0);
    EXPECT_TRUE(fence.HoldsGroup());
    SyncFence(fence);
    for (ForEachData& list : lists)
    {
        EXPECT_EQ(1, list.combines.load());
        EXPECT_EQ(ForEachData::kCount, list.indexesSeenByCombine.load());
    }
}

TEST_P(JobSchedulerTest, SyncingAnOpenFenceBatchWaitsForWhatWasAdded)
{
    ForEachData list;
    JobFence fence;
    BeginJobFenceBatch(fence, 2);
    JobFence none;
    AddJobForEachToBatch(fence, ForEachData::Run, &list, ForEachData::kCount, none, ForEachData::Combine, 0);
    SyncFence(fence);
    EXPECT_TRUE(fence.IsEmpty());
    EXPECT_EQ(1, list.combines.load());
}

TEST_P(JobSchedulerTest, BatchDispatcherRunsEveryJob)
{
    const int kJobs = 200;
    std::atomic<int> runs[kJobs];
    for (auto& r : runs)
        r.store(0);
    std::vector<JobFence> fences(kJobs);
    {
        JobBatchDispatcher dispatcher(0, 7);
        for (int i = 0; i < kJobs; ++i)
            dispatcher.ScheduleJob(fences[i], [](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }, &runs[i]);
        // Some fences are synced before their batch leaves the dispatcher.
        SyncFence(fences[kJobs - 1]);
        EXPECT_EQ(1, runs[kJobs - 1].load());
    }
    for (int i = 0; i < kJobs; ++i)
    {
        SyncFence(fences[i]);
        ASSERT_EQ(1, runs[i].load()) << "job " << i;
    }
}

TEST_P(JobSchedulerTest, ExecuteJobFromQueueDrivesWorkByHand)
{
    ForEachData data;
    JobFence fence;
    ScheduleJobForEach(fence, ForEachData::Run, &data, ForEachData::kCount, ForEachData::Combine);
    // As a thread that waits for a flag does: help until the work is done.
    while (data.combines.load() == 0)
        ExecuteJobFromQueue();
    SyncFence(fence);
    EXPECT_EQ(1, data.combines.load());
    EXPECT_EQ(ForEachData::kCount, data.indexesSeenByCombine.load());
}

// Workers only get a signal when they sleep (and no spinning worker is
// counted on instead); a worker on its way to sleep, or counted on just as
// it stops spinning, must still see work scheduled meanwhile. Nobody waits on the fences here,
// so every job has to be run by a worker. Pauses of varying length meet the
// workers spinning, falling asleep and asleep.
TEST_P(JobSchedulerTest, WorkScheduledWhileWorkersGoToSleepIsRunWithoutAWaiter)
{
    if (GetParam() == 0)
        GTEST_SKIP() << "without workers only a waiter runs work";
    std::atomic<int> runs(0);
    const int kRounds = 400;
    for (int round = 0; round < kRounds; ++round)
    {
        JobFence fence;
        ScheduleJob(fence, [](void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); }, &runs);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (runs.load() == round && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_EQ(round + 1, runs.load()) << "round " << round << ": no worker ran the job";
        SyncFence(fence);
        std::this_thread::sleep_for(std::chrono::microseconds((round % 7) * (round % 13) * 10));
    }
}

// The same with groups of one to more jobs than there are workers: every
// item is run although only some workers are woken for them.
TEST_P(JobSchedulerTest, ForEachGroupsScheduledWhileWorkersGoToSleepAreRunWithoutAWaiter)
{
    if (GetParam() == 0)
        GTEST_SKIP() << "without workers only a waiter runs work";
    std::atomic<int> runs(0);
    int expected = 0;
    const int kRounds = 200;
    for (int round = 0; round < kRounds; ++round)
    {
        const int items = 1 + round % (2 * GetParam() + 2);
        expected += items;
        JobFence fence;
        ScheduleJobForEach(fence, [](void* data, unsigned) { static_cast<std::atomic<int>*>(data)->fetch_add(1); },
                           &runs, items);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (runs.load() < expected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_EQ(expected, runs.load()) << "round " << round << ": items left unrun";
        SyncFence(fence);
        std::this_thread::sleep_for(std::chrono::microseconds((round % 7) * (round % 11) * 10));
    }
}

TEST_P(JobSchedulerTest, WorkersAreNamedAndJoinedAtDestruction)
{
    EXPECT_EQ(GetParam(), GetJobScheduler()->GetWorkerCount());
    // Each worker names itself as it starts.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (CountThreadsNamed("OrvixWorker") < GetParam() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(GetParam(), CountThreadsNamed("OrvixWorker")) << ListThreadNames();
    DestroyJobScheduler();
    EXPECT_EQ(nullptr, GetJobScheduler());
    // A joined thread can stay listed under /proc for a moment: the kernel
    // releases its task after the join returns.
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (CountThreadsNamed("OrvixWorker") > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(0, CountThreadsNamed("OrvixWorker")) << ListThreadNames();
    ASSERT_TRUE(CreateJobScheduler(GetParam())); // for TearDown
}

INSTANTIATE_TEST_SUITE_P(Workers, JobSchedulerTest, ::testing::Values(0, 1, 3, 8),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Workers"; });

// ---------------------------------------------------------------------------
// Creation

TEST(JobSchedulerCreation, DefaultWorkerCountLeavesOneProcessorAndCreatesOnce)
{
    ASSERT_TRUE(CreateJobScheduler());
    int expected = std::min(std::max(GetProcessorCount() - 1, 0), 128);
    EXPECT_EQ(expected, GetJobScheduler()->GetWorkerCount());
    JobScheduler* first = GetJobScheduler();
    EXPECT_FALSE(CreateJobScheduler(2));
    EXPECT_EQ(first, GetJobScheduler());
    DestroyJobScheduler();
    EXPECT_EQ(nullptr, GetJobScheduler());
    DestroyJobScheduler(); // a second destroy does nothing
}

TEST(JobSchedulerCreation, DestroyingWithWorkLeftScheduledStillJoinsAndFrees)
{
    ASSERT_TRUE(CreateJobScheduler(0));
    ForEachData data;
    JobFence fence;
    ScheduleJobForEach(fence, ForEachData::Run, &data, 10, ForEachData::Combine);
    JobFence highPriorityFence;
    ScheduleJobForEach(highPriorityFence, ForEachData::Run, &data, 10, ForEachData::Combine, kJobHighPriority);
    DestroyJobScheduler();
    EXPECT_EQ(0, data.combines.load()) << "work left at shutdown is not run";
}

// ---------------------------------------------------------------------------
// Records come back before a fence reads done

// A worker held up right after it finished a group (here by the hook; in a
// frame by being preempted) must not leave the group's records out of the
// free lists: the waiter schedules again at once and would allocate.
struct WorkerOnlyWork
{
    std::atomic<int> finished{0};

    static void RunSingle(void* userData) { static_cast<WorkerOnlyWork*>(userData)->finished.fetch_add(1); }
    static void RunItem(void*, unsigned) {}
    static void Combine(void* userData) { static_cast<WorkerOnlyWork*>(userData)->finished.fetch_add(1); }
};

void HoldUpFinishingThread()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

struct RecordReturnCase
{
    const char* name;
    int workers;
    int items; // 0: a single job; more: a for-each with a combine
};

std::ostream& operator<<(std::ostream& out, const RecordReturnCase& c)
{
    return out << c.name;
}

class RecordReturnTest : public ::testing::TestWithParam<RecordReturnCase>
{
protected:
    void SetUp() override { ASSERT_TRUE(CreateJobScheduler(GetParam().workers)); }
    void TearDown() override
    {
        SetAllocationCounting(false);
        DestroyJobScheduler();
    }

    // Schedules the work and lets a worker finish all of it (this thread
    // only watches, so it runs none) before syncing the fence.
    void RunRoundOnWorkers()
    {
        const int before = work.finished.load();
        JobFence fence;
        if (GetParam().items == 0)
            ScheduleJob(fence, WorkerOnlyWork::RunSingle, &work);
        else
            ScheduleJobForEach(fence, WorkerOnlyWork::RunItem, &work, GetParam().items, WorkerOnlyWork::Combine);
        while (work.finished.load() == before)
            std::this_thread::yield();
        SyncFence(fence);
    }

    WorkerOnlyWork work;
};

TEST_P(RecordReturnTest, SchedulingRightAfterASyncAllocatesNothingOnceWarm)
{
    RunRoundOnWorkers();
    RunRoundOnWorkers();
    GetJobScheduler()->SetGroupDoneHookForTests(HoldUpFinishingThread);
    SetAllocationCounting(true);
    for (int round = 0; round < 5; ++round)
        RunRoundOnWorkers();
    const uint32_t allocations = GetAllocationCount(kMemJobScheduler);
    SetAllocationCounting(false);
    EXPECT_EQ(0u, allocations);
    EXPECT_EQ(7, work.finished.load());
}

// The one worker is kept busy, so every group this thread syncs it claims
// and runs itself while the group is still queued: syncing must let the
// finished group go, or each round takes a new one.
struct BusyWorker
{
    std::atomic<int> started{0};
    std::atomic<int> release{0};

    static void Run(void* userData)
    {
        BusyWorker* busy = static_cast<BusyWorker*>(userData);
        busy->started.store(1);
        while (busy->release.load() == 0)
            std::this_thread::yield();
    }
};

TEST(RecordReturnWithBusyWorkers, GroupsAWaiterRanItselfAreFreeAfterTheSync)
{
    for (int items : {0, 4})
    {
        SCOPED_TRACE(items == 0 ? "a single job" : "a for-each");
        ASSERT_TRUE(CreateJobScheduler(1));
        WorkerOnlyWork work;
        auto runRounds = [&](int rounds)
        {
            BusyWorker busy;
            JobFence busyFence;
            ScheduleJob(busyFence, BusyWorker::Run, &busy);
            while (busy.started.load() == 0)
                std::this_thread::yield();
            for (int round = 0; round < rounds; ++round)
            {
                JobFence fence;
                if (items == 0)
                    ScheduleJob(fence, WorkerOnlyWork::RunSingle, &work);
                else
                    ScheduleJobForEach(fence, WorkerOnlyWork::RunItem, &work, items, WorkerOnlyWork::Combine);
                SyncFence(fence);
            }
            busy.release.store(1);
            SyncFence(busyFence);
        };
        runRounds(1);
        SetAllocationCounting(true);
        runRounds(8);
        const uint32_t allocations = GetAllocationCount(kMemJobScheduler);
        SetAllocationCounting(false);
        DestroyJobScheduler();
        EXPECT_EQ(0u, allocations);
        EXPECT_EQ(9, work.finished.load());
    }
}

// ---------------------------------------------------------------------------
// The record lists grow in warm-up for what a frame could have out

// Items that wait for their gate to open; the gate starts open.
struct GatedItems
{
    std::atomic<int> open{1};
    std::atomic<int> items{0};
    std::atomic<int> combines{0};

    static void Run(void* userData, unsigned)
    {
        GatedItems* gated = static_cast<GatedItems*>(userData);
        while (gated->open.load() == 0)
            std::this_thread::yield();
        gated->items.fetch_add(1);
    }
    static void Combine(void* userData) { static_cast<GatedItems*>(userData)->combines.fetch_add(1); }
};

class HeldWorkerFrameTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { ASSERT_TRUE(CreateJobScheduler(GetParam())); }
    void TearDown() override
    {
        SetAllocationCounting(false);
        DestroyJobScheduler();
    }
};

// A frame schedules two for-each groups and leaves them running while it
// schedules a third, then syncs all three. In warm-up the workers finish
// each group before the next is asked for, so its records are back in time;
// later a held-up worker has not finished the first two, and the third
// needs records besides theirs.
TEST_P(HeldWorkerFrameTest, FramesAfterWarmUpAllocateNothingWhenWorkersFallBehind)
{
    const int kItems = 20;
    GatedItems groups[3];
    auto frame = [&](bool holdWorkers)
    {
        JobFence fences[3];
        for (int g = 0; g < 3; ++g)
        {
            const bool left = g < 2;
            groups[g].open.store(holdWorkers && left ? 0 : 1);
            const int combined = groups[g].combines.load();
            ScheduleJobForEach(fences[g], GatedItems::Run, &groups[g], kItems, GatedItems::Combine);
            while (left && !holdWorkers && groups[g].combines.load() == combined)
                std::this_thread::yield();
        }
        SyncFence(fences[2]);
        for (int g = 1; g >= 0; --g)
        {
            groups[g].open.store(1);
            SyncFence(fences[g]);
        }
    };
    for (int frames = 0; frames < 3; ++frames)
        frame(false);
    SetAllocationCounting(true);
    for (int frames = 0; frames < 5; ++frames)
        frame(true);
    const uint32_t allocations = GetAllocationCount(kMemJobScheduler);
    SetAllocationCounting(false);
    EXPECT_EQ(0u, allocations);
    for (const GatedItems& group : groups)
    {
        EXPECT_EQ(8 * kItems, group.items.load());
        EXPECT_EQ(8, group.combines.load());
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, HeldWorkerFrameTest, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Workers"; });

// Work left unsynced piles up request by request: the lists must grow by
// slabs that at least double, not a record (and a group) at a time.
TEST(RecordGrowth, WorkLeftUnsyncedGrowsTheListsInFewSteps)
{
    ASSERT_TRUE(CreateJobScheduler(0)); // nothing runs before the syncs
    const int kFences = 300;
    std::vector<JobFence> fences(kFences);
    WorkerOnlyWork work;
    SetAllocationCounting(true);
    for (JobFence& fence : fences)
        ScheduleJob(fence, WorkerOnlyWork::RunSingle, &work);
    const uint32_t allocations = GetAllocationCount(kMemJobScheduler);
    SetAllocationCounting(false);
    for (JobFence& fence : fences)
        SyncFence(fence);
    DestroyJobScheduler();
    EXPECT_EQ(kFences, work.finished.load());
    // About log2(300) slabs of jobs and as many of groups; one a request
    // would be 300 of each.
    EXPECT_LE(allocations, 24u);
}

INSTANTIATE_TEST_SUITE_P(Work, RecordReturnTest,
                         ::testing::Values(RecordReturnCase{"OneJobOneWorker", 1, 0},
                                           RecordReturnCase{"OneJobThreeWorkers", 3, 0},
                                           RecordReturnCase{"ForEachTwoWorkers", 2, 6}),
                         [](const ::testing::TestParamInfo<RecordReturnCase>& info) { return std::string(info.param.name); });
}
} // namespace job_scheduler_tests
