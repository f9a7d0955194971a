/*
 * Pushes thousands of tiny operations through a PreloadManager with randomised priorities, step
 * counts and timing, then checks that none is lost, repeated or finished out of order. Each
 * StressOperation writes what happens to it into a StressRecord owned by the test, so the record
 * must outlive the operation, whose destructor still writes to it. Runs and finishes draw numbers
 * from one shared sequence, which lets the checks compare order across threads. Two tests drain
 * the manager and then hand the records to ExpectNothingLostOrDuplicated. The third stops the
 * manager part-way and checks each round itself, since operations may then be dropped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/Object.h"
#include "Tests/Loading/Preload/PreloadTestSupport.h"

namespace preload_stress_tests
{
using namespace preloadtest;

namespace
{
// What happened to one operation; kept outside it so it can be read after
// the operation deleted itself.
struct StressRecord
{
    // Atomic because the loading thread counts runs while the main thread ticks, and a deletion
    // happens on whichever thread releases the last reference.
    std::atomic<int> runCount{0};
    std::atomic<int> finishCount{0};
    std::atomic<int> runSequence{0};
    std::atomic<int> finishSequence{0};
    std::atomic<int> deleted{0};
    std::atomic<bool> finishedOffMainThread{false};
    int callbackCount = 0; // main thread only
    // A plain int like callbackCount, so the cleanup too has to run on the thread that later reads
    // it.
    int cleanupCount = 0;
};

class StressOperation : public PreloadManagerOperation
{
public:
    StressOperation(StressRecord* record, int priority, int steps, bool loadsAhead)
        : m_Record(record), m_Steps(steps), m_LoadsAhead(loadsAhead)
    {
        SetPriority(priority);
    }

    void RunOnLoadingThread() override
    {
        m_Record->runSequence = NextSequence();
        ++m_Record->runCount;
    }
    // Answers true from call number m_Steps on: with 3 steps the calls give false, false, true.
    bool IntegrateStep(int) override { return ++m_StepCalls >= m_Steps; }
    void FinishOnMainThread() override
    {
        // The flag is only ever set, so a single finish on the wrong thread stays visible to the
        // checks.
        if (!CurrentThreadIsMainThread())
            m_Record->finishedOffMainThread = true;
        m_Record->finishSequence = NextSequence();
        ++m_Record->finishCount;
    }
    bool AllowsLoadingAhead() const override { return m_LoadsAhead; }

protected:
    // Protected, so tests cannot delete an operation directly and have to give up their reference
    // with Release.
    ~StressOperation() override { ++m_Record->deleted; }

private:
    // Borrowed from the test's vector of unique_ptr; the record's address stays the same when that
    // vector grows.
    StressRecord* m_Record;
    int m_Steps;
    int m_StepCalls = 0;
    bool m_LoadsAhead;
};

void StressCallback(Object*, void* data)
{
    ++static_cast<StressRecord*>(data)->callbackCount;
}

void StressCleanup(void* data)
{
    ++static_cast<StressRecord*>(data)->cleanupCount;
}

// Every operation ran once, finished once on the main thread, was deleted
// once, and operations finished in the order the thread took them.
void ExpectNothingLostOrDuplicated(const std::vector<std::unique_ptr<StressRecord>>& records,
                                   const std::vector<bool>& hasWaiter)
{
    // Sorted by run number, the finish numbers must rise strictly. Runs 1, 2, 5 with finishes 3,
    // 4, 6 pass, although two operations ran before the first finish; finishes 4, 3, 6 fail at
    // index 1.
    std::vector<const StressRecord*> byRun;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const StressRecord& record = *records[i];
        // A failed ASSERT leaves only this helper, so the calling test goes on to its own
        // clean-up.
        ASSERT_EQ(1, record.runCount.load()) << i;
        ASSERT_EQ(1, record.finishCount.load()) << i;
        ASSERT_EQ(1, record.deleted.load()) << i;
        ASSERT_FALSE(record.finishedOffMainThread.load()) << i;
        ASSERT_EQ(hasWaiter[i] ? 1 : 0, record.callbackCount) << i;
        ASSERT_EQ(hasWaiter[i] ? 1 : 0, record.cleanupCount) << i;
        byRun.push_back(&record);
    }
    std::sort(byRun.begin(), byRun.end(),
              [](const StressRecord* a, const StressRecord* b) { return a->runSequence.load() < b->runSequence.load(); });
    for (size_t i = 1; i < byRun.size(); ++i)
        ASSERT_LT(byRun[i - 1]->finishSequence.load(), byRun[i]->finishSequence.load()) << "completion out of order at " << i;
}

TEST(PreloadStress, ManyOperationsQueuedFromTheMainThreadOverManyFrames)
{
    const int kOperations = 3000;
    PreloadManager manager;
    EditorExtension* behaviour = static_cast<EditorExtension*>(
        Object::AssignNewInstanceID(NewObjectWithLabel<EditorExtension>(kMemBaseObject)));
    // A fixed seed makes one build draw the same bursts and settings on each run; only the thread
    // timing varies.
    std::mt19937 random(12345);
    std::vector<std::unique_ptr<StressRecord>> records;
    std::vector<bool> hasWaiter;
    std::vector<StressOperation*> kept; // the creator keeps these until the end

    int enqueued = 0;
    int completedBefore = 0;
    HangGuard guard("stress loop", 300);
    for (int frame = 0; frame < 2000000; ++frame)
    {
        // Bursts average 2.5 operations while a frame may complete at most one, so a backlog
        // builds up and draining all 3000 takes at least 3000 frames.
        int burst = std::uniform_int_distribution<int>(0, 5)(random);
        for (int i = 0; i < burst && enqueued < kOperations; ++i, ++enqueued)
        {
            records.emplace_back(new StressRecord());
            StressRecord* record = records.back().get();
            StressOperation* operation = new StressOperation(
                record, std::uniform_int_distribution<int>(0, 4)(random),
                std::uniform_int_distribution<int>(1, 3)(random),
                std::uniform_int_distribution<int>(0, 9)(random) != 0);
            // About one operation in three gets a waiter; the others must show no callback and no
            // cleanup.
            bool waits = std::uniform_int_distribution<int>(0, 2)(random) == 0;
            hasWaiter.push_back(waits);
            if (waits)
                operation->AttachWaiter(&StressCallback, behaviour, record, &StressCleanup);
            manager.Enqueue(operation);
            // Half are let go at once: the manager's reference is then the last.
            if (std::uniform_int_distribution<int>(0, 1)(random) == 0)
                operation->Release();
            else
                kept.push_back(operation);
        }

        manager.Tick();
        int completed = 0;
        for (const std::unique_ptr<StressRecord>& record : records)
            completed += record->finishCount.load();
        // The finish counts are summed over all records after each tick, so the difference from
        // the previous sum is what this one tick completed.
        ASSERT_LE(completed - completedBefore, 1) << "more than one completion in frame " << frame;
        completedBefore = completed;
        // An idle manager is not enough to stop: a burst of 0 on an early frame also leaves it
        // without work while operations are still to be queued.
        if (enqueued == kOperations && !manager.HasWork())
            break;
        std::this_thread::yield();
    }
    // Also catches the loop running out of frames before the queue drained.
    ASSERT_FALSE(manager.HasWork());
    for (StressOperation* operation : kept)
    {
        // A count of 1 shows that the manager has dropped its reference. The Release below then
        // deletes the operation, which the deleted == 1 check needs, so this loop must come before
        // the final check.
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(1, operation->GetRefCount());
        operation->Release();
    }
    ExpectNothingLostOrDuplicated(records, hasWaiter);
    DeleteObject(behaviour);
}

TEST(PreloadStress, OperationsQueuedFromAnotherThreadWhileTheMainThreadIntegrates)
{
    const int kOperations = 2000;
    PreloadManager manager;
    std::vector<std::unique_ptr<StressRecord>> records;
    // All records exist before the producer starts, so the vector does not change while the
    // threads run.
    for (int i = 0; i < kOperations; ++i)
        records.emplace_back(new StressRecord());
    std::vector<bool> hasWaiter(kOperations, false);

    std::atomic<int> enqueued{0};
    std::thread producer([&] {
        std::mt19937 random(777);
        for (int i = 0; i < kOperations; ++i)
        {
            StressOperation* operation = new StressOperation(
                records[i].get(), std::uniform_int_distribution<int>(0, 4)(random),
                std::uniform_int_distribution<int>(1, 2)(random),
                std::uniform_int_distribution<int>(0, 19)(random) != 0);
            manager.Enqueue(operation);
            // Must follow Enqueue, which takes the manager's reference; released earlier, the
            // operation would be gone before it was queued. If the main thread has already
            // finished it, this call deletes it here.
            operation->Release();
            // Counted after Enqueue has returned. Once the main loop reads 2000, no operation is
            // still on its way in, so an idle manager means a drained one.
            ++enqueued;
            if (i % 7 == 0)
                std::this_thread::yield();
        }
    });

    HangGuard guard("stress loop", 300);
    while (enqueued.load() < kOperations || manager.HasWork())
    {
        manager.Tick();
        std::this_thread::yield();
    }
    // Joined before any ASSERT can return, because destroying a std::thread that is still joinable
    // terminates the process.
    producer.join();
    ASSERT_FALSE(manager.HasWork());
    ExpectNothingLostOrDuplicated(records, hasWaiter);
}

TEST(PreloadStress, StopWhileWorkIsInFlightLosesNothingAndDuplicatesNothing)
{
    // Each round stops at a random moment: every operation is either finished
    // exactly once or dropped (never run) with its waiter cleaned up.
    std::mt19937 random(99);
    EditorExtension* behaviour = static_cast<EditorExtension*>(
        Object::AssignNewInstanceID(NewObjectWithLabel<EditorExtension>(kMemBaseObject)));
    // One manager serves all 30 rounds, so each round after the first queues onto a manager that
    // has already been stopped.
    PreloadManager manager;
    HangGuard guard("stop rounds", 300);
    for (int round = 0; round < 30; ++round)
    {
        const int kOperations = 40;
        std::vector<std::unique_ptr<StressRecord>> records;
        for (int i = 0; i < kOperations; ++i)
        {
            records.emplace_back(new StressRecord());
            StressOperation* operation = new StressOperation(
                records.back().get(), std::uniform_int_distribution<int>(0, 3)(random), 1,
                std::uniform_int_distribution<int>(0, 4)(random) != 0);
            operation->AttachWaiter(&StressCallback, behaviour, records.back().get(), &StressCleanup);
            manager.Enqueue(operation);
            operation->Release();
        }
        // With 0 frames the stop comes before any tick. With 30 frames and one completion per
        // tick, at least 10 of the 40 operations are still unfinished.
        int frames = std::uniform_int_distribution<int>(0, 30)(random);
        for (int frame = 0; frame < frames; ++frame)
        {
            manager.Tick();
            std::this_thread::yield();
        }
        manager.Stop();
        ASSERT_FALSE(manager.HasWork());
        ASSERT_FALSE(manager.IsLoadingThreadRunning());
        for (int i = 0; i < kOperations; ++i)
        {
            const StressRecord& record = *records[i];
            ASSERT_EQ(1, record.deleted.load()) << round << " " << i;
            // Both counts are 1 or both are 0. A run without a finish would mean that the stop
            // dropped an operation the loading thread had already run.
            ASSERT_EQ(record.runCount.load(), record.finishCount.load()) << round << " " << i;
            ASSERT_LE(record.runCount.load(), 1) << round << " " << i;
            // The callback follows the run, while the cleanup below is due either way: 1 and 1 for
            // a finished operation, 0 and 1 for a dropped one.
            ASSERT_EQ(record.runCount.load(), record.callbackCount) << round << " " << i;
            ASSERT_EQ(1, record.cleanupCount) << round << " " << i;
        }
    }
    DeleteObject(behaviour);
}
}
} // namespace preload_stress_tests
