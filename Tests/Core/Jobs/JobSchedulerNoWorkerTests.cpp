/*
 * Steps a scheduler without workers from the test's own thread, so counters can be checked between
 * any two calls. Each test schedules counting jobs into fences, then either syncs a fence or calls
 * ExecuteJobFromQueue, and compares the counters with the order it expects. The scheduler is
 * process-wide, so the fixture creates one before each test and destroys it afterwards. Jobs hold
 * raw pointers to counters on the test's stack, so tests finish their work before those go out of
 * scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include "Runtime/Core/Jobs/JobBatchDispatcher.h"
#include "Runtime/Core/Jobs/JobScheduler.h"

namespace job_scheduler_no_worker_tests
{
// A single-processor device has no workers: scheduled work runs only on
// threads that sync a fence or drive the queue by hand, which makes the
// scheduler's order of events observable step by step.
namespace
{
class NoWorkerJobTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CreateJobScheduler(0)); }
    void TearDown() override { DestroyJobScheduler(); }
};

void Count(void* userData)
{
    static_cast<std::atomic<int>*>(userData)->fetch_add(1);
}

void CountIndexed(void* userData, unsigned)
{
    static_cast<std::atomic<int>*>(userData)->fetch_add(1);
}

TEST_F(NoWorkerJobTest, WorkRunsOnlyInsideSyncFence)
{
    std::atomic<int> runs(0);
    JobFence fence;
    // Two items or more in a for-each call CountIndexed once per item, so the counter reads 5 for
    // five items, not 1 for one group.
    ScheduleJobForEach(fence, CountIndexed, &runs, 5);
    ASSERT_TRUE(fence.HoldsGroup());
    EXPECT_EQ(0, runs.load());
    SyncFence(fence);
    EXPECT_EQ(5, runs.load());
    EXPECT_TRUE(fence.IsEmpty());
}

// The return value 1 counts a step taken from the queue. A's two items need two calls, B needs a
// third, and the fourth returns 0 because nothing is left.
TEST_F(NoWorkerJobTest, EachSyncReleasesOneQueuedGroupToTheReadyJobs)
{
    std::atomic<int> runsA(0), runsB(0);
    JobFence fenceA, fenceB;
    ScheduleJobForEach(fenceA, CountIndexed, &runsA, 2);
    ScheduleJob(fenceB, Count, &runsB);

    JobFence empty;
    SyncFence(empty); // releases A: its jobs become ready, none runs
    EXPECT_EQ(0, runsA.load());
    EXPECT_EQ(0, runsB.load());

    EXPECT_EQ(1, ExecuteJobFromQueue());
    EXPECT_EQ(1, runsA.load());
    EXPECT_EQ(1, ExecuteJobFromQueue());
    EXPECT_EQ(2, runsA.load());
    EXPECT_EQ(0, runsB.load());
    EXPECT_EQ(1, ExecuteJobFromQueue()); // B, straight from the queue
    EXPECT_EQ(1, runsB.load());
    EXPECT_EQ(0, ExecuteJobFromQueue());

    // Both groups have already finished, so these syncs only let go of the fences and the counts
    // must not move.
    SyncFence(fenceA);
    SyncFence(fenceB);
    EXPECT_EQ(2, runsA.load());
    EXPECT_EQ(1, runsB.load());
}

TEST_F(NoWorkerJobTest, SyncRunsOnlyTheWaitedGroup)
{
    std::atomic<int> runsA(0), runsB(0);
    JobFence fenceA, fenceB;
    ScheduleJob(fenceA, Count, &runsA);
    ScheduleJob(fenceB, Count, &runsB);
    // A was queued first, yet this sync must not drain the queue up to B: A's counter stays 0
    // until its own fence is synced.
    SyncFence(fenceB);
    EXPECT_EQ(0, runsA.load());
    EXPECT_EQ(1, runsB.load());
    SyncFence(fenceA);
    EXPECT_EQ(1, runsA.load());
}

TEST_F(NoWorkerJobTest, HighPriorityJobsAreReadyBeforeQueuedGroups)
{
    std::atomic<int> normal(0), urgent(0);
    JobFence fenceNormal, fenceUrgent;
    ScheduleJob(fenceNormal, Count, &normal);
    // Scheduled second but expected first: the first ExecuteJobFromQueue call must pick this job
    // over the normal one already queued.
    ScheduleJob(fenceUrgent, Count, &urgent, kJobHighPriority);
    EXPECT_EQ(1, ExecuteJobFromQueue());
    EXPECT_EQ(1, urgent.load());
    EXPECT_EQ(0, normal.load());
    EXPECT_EQ(1, ExecuteJobFromQueue());
    EXPECT_EQ(1, normal.load());
    SyncFence(fenceNormal);
    SyncFence(fenceUrgent);
}

TEST_F(NoWorkerJobTest, StaleFenceOfAReusedGroupReadsDone)
{
    std::atomic<int> runsA(0), runsB(0);
    JobFence fence;
    ScheduleJob(fence, Count, &runsA);
    // A fence is a group pointer plus a tag. The copy keeps that pair after the sync empties the
    // original, so it later names a group that has moved on to other work.
    JobFence stale = fence;
    SyncFence(fence); // runs A and recycles its group
    ASSERT_EQ(1, runsA.load());

    JobFence next;
    ScheduleJob(next, Count, &runsB);
    // Fatal on purpose of the checks below: unless both fences point to the same group, a
    // differing tag would not be what tells old work from new.
    ASSERT_EQ(stale.group, next.group) << "the group was reused";
    EXPECT_NE(stale.tag, next.tag);

    SyncFence(stale);
    EXPECT_EQ(0, runsB.load()) << "syncing the old fence waited for the group's new work";
    SyncFence(next);
    EXPECT_EQ(1, runsB.load());
}

TEST_F(NoWorkerJobTest, DependencyThatHasNotStartedRunsFirstOnTheWaitingThread)
{
    struct Log
    {
        // Starting at -1 separates "B never ran" (-1) from "B ran before any item of A" (0); only
        // 3 passes.
        std::atomic<int> aRuns{0};
        std::atomic<int> aRunsSeenByB{-1};
    } log;
    JobFence fenceA, fenceB;
    ScheduleJobForEach(fenceA, [](void* p, unsigned) { static_cast<Log*>(p)->aRuns.fetch_add(1); }, &log, 3);
    ScheduleJob(fenceB, [](void* p) { Log* l = static_cast<Log*>(p); l->aRunsSeenByB.store(l->aRuns.load()); }, &log, fenceA);
    // Only B's fence is synced, so this one call has to run A's three items and then B on the
    // test's thread.
    SyncFence(fenceB);
    EXPECT_EQ(3, log.aRunsSeenByB.load());
    SyncFence(fenceA);
}

TEST_F(NoWorkerJobTest, DifferentJobsOfNoneLeaveTheFenceAsItWas)
{
    std::atomic<int> runs(0);
    JobFence fence;
    ScheduleJob(fence, Count, &runs);
    JobFence before = fence;
    // The fence is still busy here. Waiting on it first, as scheduling real work into it would,
    // would raise runs to 1 and empty the fence.
    ScheduleDifferentJobs(fence, nullptr, 0);
    EXPECT_EQ(before.group, fence.group);
    EXPECT_EQ(before.tag, fence.tag);
    EXPECT_EQ(0, runs.load()) << "the fence was not waited on";
    SyncFence(fence);
    EXPECT_EQ(1, runs.load());
}

TEST_F(NoWorkerJobTest, BatchDispatcherQueuesEveryBatchSizeJobs)
{
    std::atomic<int> runs(0);
    JobFence fences[2];
    JobBatchDispatcher dispatcher(0, 2);
    dispatcher.ScheduleJob(fences[0], Count, &runs);
    EXPECT_EQ(0, ExecuteJobFromQueue()) << "one job is held back";
    // The second job fills the batch of two, so both become available together: two calls run one
    // job each and a third finds nothing.
    dispatcher.ScheduleJob(fences[1], Count, &runs);
    EXPECT_EQ(1, ExecuteJobFromQueue());
    EXPECT_EQ(1, ExecuteJobFromQueue());
    EXPECT_EQ(0, ExecuteJobFromQueue());
    EXPECT_EQ(2, runs.load());
    SyncFence(fences[0]);
    SyncFence(fences[1]);
}

TEST_F(NoWorkerJobTest, ManualBatchWaitsForKickOrDestruction)
{
    std::atomic<int> runs(0);
    // Declared outside the dispatcher's scope so that the fences can still be synced after it is
    // destroyed.
    JobFence fences[4];
    {
        JobBatchDispatcher dispatcher(0, JobBatchDispatcher::kBatchSizeManual);
        dispatcher.ScheduleJob(fences[0], Count, &runs);
        dispatcher.ScheduleJob(fences[1], Count, &runs);
        EXPECT_EQ(0, ExecuteJobFromQueue());
        dispatcher.KickJobs();
        EXPECT_EQ(1, ExecuteJobFromQueue());
        EXPECT_EQ(1, ExecuteJobFromQueue());
        EXPECT_EQ(2, runs.load());
        // A kick covers only the jobs held at that moment; these two are held back again until the
        // dispatcher's destructor runs at the end of the scope.
        dispatcher.ScheduleJob(fences[2], Count, &runs);
        dispatcher.ScheduleJob(fences[3], Count, &runs);
        EXPECT_EQ(0, ExecuteJobFromQueue());
    }
    EXPECT_EQ(1, ExecuteJobFromQueue());
    EXPECT_EQ(1, ExecuteJobFromQueue());
    EXPECT_EQ(0, ExecuteJobFromQueue());
    EXPECT_EQ(4, runs.load());
    for (JobFence& f : fences)
        SyncFence(f);
}

// A fence is usable as soon as the dispatcher has taken the job, so a sync can finish work that is
// not queued yet. The later kick still queues the group, and taking it returns 1 without running
// the job again.
TEST_F(NoWorkerJobTest, BatchedJobSyncedBeforeDispatchRunsOnce)
{
    std::atomic<int> runs(0);
    JobFence fence;
    JobBatchDispatcher dispatcher(0, JobBatchDispatcher::kBatchSizeManual);
    dispatcher.ScheduleJob(fence, Count, &runs);
    SyncFence(fence); // runs it before the batch is queued
    EXPECT_EQ(1, runs.load());
    dispatcher.KickJobs();
    EXPECT_EQ(1, ExecuteJobFromQueue()); // the queue lets go of the finished group
    EXPECT_EQ(1, runs.load());
    EXPECT_EQ(0, ExecuteJobFromQueue());
}

TEST_F(NoWorkerJobTest, RecordsAreRecycledOnceWarm)
{
    // After a first round the same groups come back: scheduling allocates nothing.
    std::atomic<int> runs(0);
    JobFence fence;
    ScheduleJobForEach(fence, CountIndexed, &runs, 4);
    // The sync empties the fence, so the group pointer has to be saved before it.
    JobGroup* warmGroup = fence.group;
    SyncFence(fence);
    for (int i = 0; i < 100; ++i)
    {
        ScheduleJobForEach(fence, CountIndexed, &runs, 4);
        EXPECT_EQ(warmGroup, fence.group);
        SyncFence(fence);
    }
    // 4 items in the warm-up round plus 100 rounds of 4 give 404.
    EXPECT_EQ(404, runs.load());
}
}
} // namespace job_scheduler_no_worker_tests
