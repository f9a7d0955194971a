/*
 * Runs a fresh manager per test with a real loading thread, while the test itself plays the main
 * thread by calling Tick, DrainAll and Stop. An operation goes from Enqueue, where the manager
 * takes a reference, through its run on the loading thread to integration and finish on the main
 * thread, one completion per Tick unless the queue is drained. Counters and sequence numbers in
 * the operations, waiter records and service recorders show the path taken. Tests poll for a state
 * before reading what the other thread wrote. The fixture keeps its own reference to each
 * operation, so results stay readable after the manager lets go.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <cstring>
#include <vector>

#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/TLSAllocator.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Tests/Loading/Preload/PreloadTestSupport.h"

namespace preload_manager_tests
{
using namespace preloadtest;

namespace
{
// Records every call the manager makes into the scripting and texture subsystems.
class RecordingScripting : public ScriptingServices
{
public:
    // Hands out the address of a member, so a test can check that this same pointer later arrives
    // in AttachLoadingThread.
    void* GetCurrentDomain() override
    {
        ++domainQueries;
        domainQueriedOnMainThread = CurrentThreadIsMainThread();
        return &domainToken;
    }
    // Called on the loading thread while the test reads the results from the main thread, which is
    // why the recorded fields are atomic.
    void AttachLoadingThread(void* domain) override
    {
        ++attachCount;
        attachedDomain = domain;
        attachedOffMainThread = !CurrentThreadIsMainThread();
    }
    void DetachLoadingThread() override
    {
        ++detachCount;
        detachedOffMainThread = !CurrentThreadIsMainThread();
    }

    // Only the address matters; the value is not read.
    int domainToken = 0;
    std::atomic<int> domainQueries{0};
    std::atomic<bool> domainQueriedOnMainThread{false};
    std::atomic<int> attachCount{0};
    std::atomic<void*> attachedDomain{nullptr};
    std::atomic<bool> attachedOffMainThread{false};
    std::atomic<int> detachCount{0};
    std::atomic<bool> detachedOffMainThread{false};
};

// Counts the texture calls, with the procedural ones split by the stopping flag so that ordinary
// steps can be told from those made during a stop.
class RecordingTextures : public TextureServices
{
public:
    void UploadPendingTextures() override { ++uploadCount; }
    void IntegrateProceduralTextures(bool stopping) override
    {
        if (stopping)
            ++proceduralStoppingCount;
        else
            ++proceduralCount;
    }

    std::atomic<int> uploadCount{0};
    std::atomic<int> proceduralCount{0};
    std::atomic<int> proceduralStoppingCount{0};
};

EditorExtension* NewBehaviour()
{
    return static_cast<EditorExtension*>(
        Object::AssignNewInstanceID(NewObjectWithLabel<EditorExtension>(kMemBaseObject)));
}

// Each test gets its own manager; the creator's references are given back at
// the end and every operation must then be deleted exactly once.
class PreloadManagerTest : public ::testing::Test
{
protected:
    // The recorders are installed before the manager exists, so none of its calls can miss them.
    void SetUp() override
    {
        GetScriptingServicesSlot().Install(&m_Scripting);
        GetTextureServicesSlot().Install(&m_Textures);
        m_Manager = new PreloadManager();
    }

    // The order matters. The manager goes first, because its destruction may still have to stop
    // the thread and use the services and operations. The services follow, and the creator's
    // references come last, so that the deletion count is final when it is compared.
    void TearDown() override
    {
        {
            HangGuard guard("PreloadManager destruction");
            delete m_Manager;
        }
        GetScriptingServicesSlot().Uninstall(&m_Scripting);
        GetTextureServicesSlot().Uninstall(&m_Textures);
        for (TestOperation* operation : m_Created)
            operation->Release();
        // Fewer deletions than operations mean that a reference was kept somewhere; more mean that
        // one was deleted twice.
        EXPECT_EQ(static_cast<int>(m_Created.size()), m_Deleted.deleted.load());
        for (EditorExtension* behaviour : m_Behaviours)
            if (Object::IDToPointer(behaviour->GetInstanceID()) == behaviour)
                DeleteObject(behaviour);
    }

    // The vector holds the creator's reference until TearDown, so tests must not release the
    // result themselves. A test that creates a subclass directly has to add it to m_Created, or
    // the deletion count will not match.
    TestOperation* Make(int priority = 0)
    {
        TestOperation* operation = new TestOperation(&m_Deleted, priority);
        m_Created.push_back(operation);
        return operation;
    }

    // The record is a local of the test while the manager lives until TearDown. The waiter must
    // therefore have been notified or dropped before the test body returns.
    void AttachRecordingWaiter(TestOperation* operation, WaiterRecord& record)
    {
        EditorExtension* behaviour = NewBehaviour();
        m_Behaviours.push_back(behaviour);
        record.operation = operation;
        operation->AttachWaiter(&RecordCallback, behaviour, &record, &RecordCleanup);
    }

    PreloadManager& Manager() { return *m_Manager; }

    RecordingScripting m_Scripting;
    RecordingTextures m_Textures;
    PreloadManager* m_Manager = nullptr;
    // Part of the fixture and not of a test body, because the last deletions happen in TearDown.
    DeletionCounter m_Deleted;
    // One creator's reference per entry, released in TearDown.
    std::vector<TestOperation*> m_Created;
    std::vector<EditorExtension*> m_Behaviours;
};

// --- Construction and start ---------------------------------------------------------

class ThreadNameProbe : public TestOperation
{
public:
    explicit ThreadNameProbe(DeletionCounter* counter) : TestOperation(counter) {}
    // The thread name and the current temporary allocator both belong to the calling thread, so
    // they have to be read inside the run and not from the test.
    void RunOnLoadingThread() override
    {
        pthread_getname_np(pthread_self(), name, sizeof(name));
        StackAllocator* temp = GetHeapManager().GetTempAllocator()->GetCurrentAllocator();
        // A size of 0 stands for a thread without a temporary allocator, which fails the
        // comparison in the test instead of crashing here.
        tempAllocatorSize = temp != nullptr ? temp->GetBlockSize() : 0;
        // The base run still has to happen: it keeps the record that the test reads as
        // runOffMainThread.
        TestOperation::RunOnLoadingThread();
    }
    // Plain fields suffice because the test reads them only once the operation is done. The zeroed
    // buffer would compare as an empty name if the query failed.
    char name[32] = {};
    size_t tempAllocatorSize = 0;
};

TEST_F(PreloadManagerTest, LoadingThreadIsNamedHasItsTemporaryAllocatorAndStartsBelowNormalPriority)
{
    EXPECT_EQ(Thread::kBelowNormalPriority, Manager().GetLoadingPriority());
    EXPECT_FALSE(Manager().IsLoadingThreadRunning());

    ThreadNameProbe* probe = new ThreadNameProbe(&m_Deleted);
    m_Created.push_back(probe);
    Manager().Enqueue(probe);
    ASSERT_TRUE(TickUntil(Manager(), [&] { return probe->IsDone(); }));
    EXPECT_STREQ("OrvixPreload", probe->name);
    EXPECT_EQ(static_cast<size_t>(PreloadManager::kThreadTempAllocatorSize), probe->tempAllocatorSize);
    EXPECT_TRUE(probe->runOffMainThread.load());
}

TEST_F(PreloadManagerTest, EnqueueTakesAReferenceButNeverStartsTheThread)
{
    TestOperation* operation = Make();
    Manager().Enqueue(operation);
    // One reference is the creator's, the other the manager's.
    EXPECT_EQ(2, operation->GetRefCount());
    EXPECT_TRUE(Manager().HasWork());
    EXPECT_FALSE(Manager().IsLoadingThreadRunning());
    EXPECT_EQ(PreloadManagerOperation::kStatusQueued, operation->GetStatus());
    EXPECT_EQ(0, m_Scripting.domainQueries.load());

    // The first Tick that finds work starts the thread. Until then the operation stays queued and
    // the scripting domain is not even asked for.
    Manager().Tick();
    EXPECT_TRUE(Manager().IsLoadingThreadRunning());
    ASSERT_TRUE(TickUntil(Manager(), [&] { return operation->IsDone(); }));
    EXPECT_EQ(1, operation->runCount.load());
    EXPECT_EQ(1, operation->finishCount.load());
    EXPECT_EQ(1.0f, operation->GetProgress());
    EXPECT_EQ(1, operation->GetRefCount()); // the manager's reference is gone
    EXPECT_FALSE(Manager().HasWork());
}

TEST_F(PreloadManagerTest, RunningThreadTakesNewWorkWithoutWaitingForAFrame)
{
    TestOperation* first = Make();
    Manager().Enqueue(first);
    ASSERT_TRUE(TickUntil(Manager(), [&] { return first->IsDone(); }));

    TestOperation* second = Make();
    Manager().Enqueue(second);
    // WaitUntil makes no Tick, unlike TickUntil, so only the thread that is already running can
    // bring the operation to this status.
    ASSERT_TRUE(WaitUntil([&] { return second->GetStatus() == PreloadManagerOperation::kStatusPerformed; }));
    EXPECT_FALSE(second->IsDone()); // completing it is the main thread's
    EXPECT_EQ(0, second->finishCount.load());
}

TEST_F(PreloadManagerTest, ThreadAttachesToTheDomainRecordedOnTheMainThreadAndDetachesOnStop)
{
    TestOperation* operation = Make();
    Manager().Enqueue(operation);
    ASSERT_TRUE(TickUntil(Manager(), [&] { return operation->IsDone(); }));
    // Many Ticks may have passed, yet there is one query and one attach: both belong to the start
    // of the thread, not to a step.
    EXPECT_EQ(1, m_Scripting.domainQueries.load());
    EXPECT_TRUE(m_Scripting.domainQueriedOnMainThread.load());
    EXPECT_EQ(1, m_Scripting.attachCount.load());
    EXPECT_EQ(&m_Scripting.domainToken, m_Scripting.attachedDomain.load());
    EXPECT_TRUE(m_Scripting.attachedOffMainThread.load());
    EXPECT_EQ(0, m_Scripting.detachCount.load());

    Manager().Stop();
    // Readable at once, because the thread must have detached and ended by the time Stop returns.
    EXPECT_EQ(1, m_Scripting.detachCount.load());
    EXPECT_TRUE(m_Scripting.detachedOffMainThread.load());
    EXPECT_FALSE(Manager().IsLoadingThreadRunning());
}

TEST_F(PreloadManagerTest, EveryStepUploadsTexturesAndIntegratesProceduralOutputs)
{
    // The counts are compared with a baseline, so calls made before the loop do not matter.
    int uploads = m_Textures.uploadCount.load();
    int procedural = m_Textures.proceduralCount.load();
    for (int i = 0; i < 3; ++i)
        Manager().Tick();
    EXPECT_EQ(uploads + 3, m_Textures.uploadCount.load());
    EXPECT_EQ(procedural + 3, m_Textures.proceduralCount.load());
    EXPECT_EQ(0, m_Textures.proceduralStoppingCount.load());
    EXPECT_FALSE(Manager().IsLoadingThreadRunning()); // nothing queued: not started

    TestOperation* operation = Make();
    // Keeps the run going until the manager is stopping, so Stop meets a busy thread and has to
    // make steps of its own with the stopping flag set.
    operation->runUntilStopOf = &Manager();
    Manager().Enqueue(operation);
    Manager().Tick();
    // Without this wait Stop could come before the thread took the operation and would drop it
    // instead.
    ASSERT_TRUE(WaitUntil([&] { return operation->runStarted.load(); }));
    Manager().Stop();
    // A lower bound only, since the number of steps during a stop depends on the timing of the
    // thread.
    EXPECT_GE(m_Textures.proceduralStoppingCount.load(), 1);
}

// --- Order -------------------------------------------------------------------------

TEST_F(PreloadManagerTest, HighestPriorityRunsFirstAndEqualPrioritiesKeepQueueOrder)
{
    TestOperation* low = Make(1);
    TestOperation* firstFive = Make(5);
    TestOperation* secondFive = Make(5);
    // Queued lowest first, so plain queue order would give the wrong result. The thread is not
    // started before the first Tick and therefore cannot take the low one early.
    Manager().Enqueue(low);
    Manager().Enqueue(firstFive);
    Manager().Enqueue(secondFive);

    ASSERT_TRUE(TickUntil(Manager(), [&] { return low->IsDone() && firstFive->IsDone() && secondFive->IsDone(); }));
    // Sequence numbers are compared across operations, and elsewhere between runs, finishes and
    // waiter calls, so they only make sense if all are drawn from one rising counter.
    EXPECT_LT(firstFive->runSequence.load(), secondFive->runSequence.load());
    EXPECT_LT(secondFive->runSequence.load(), low->runSequence.load());
    // Completed in the order taken.
    EXPECT_LT(firstFive->finishSequence.load(), secondFive->finishSequence.load());
    EXPECT_LT(secondFive->finishSequence.load(), low->finishSequence.load());
}

TEST_F(PreloadManagerTest, CompletionCallbacksRunOnceOnTheMainThreadInOrderOnePerFrame)
{
    const int kCount = 5;
    const int priorities[kCount] = { 0, 3, 1, 3, 2 };
    TestOperation* operations[kCount];
    WaiterRecord records[kCount];
    for (int i = 0; i < kCount; ++i)
    {
        operations[i] = Make(priorities[i]);
        AttachRecordingWaiter(operations[i], records[i]);
        Manager().Enqueue(operations[i]);
    }

    auto completed = [&] {
        int count = 0;
        for (TestOperation* operation : operations)
            count += operation->IsDone() ? 1 : 0;
        return count;
    };
    // The frame limit turns a stalled queue into a failure: 200000 frames of at least 100
    // microseconds are about 20 seconds.
    for (int frame = 0; frame < 200000 && completed() < kCount; ++frame)
    {
        // Only the main thread completes operations, so the difference across the Tick is the work
        // of that one step.
        int before = completed();
        Manager().Tick();
        ASSERT_LE(completed() - before, 1) << "more than one completion in one step";
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_EQ(kCount, completed());

    // Taken 3, 3, 2, 1, 0: indices 1, 3, 4, 2, 0.
    const int expected[kCount] = { 1, 3, 4, 2, 0 };
    for (int i = 0; i < kCount; ++i)
    {
        const WaiterRecord& record = records[expected[i]];
        EXPECT_EQ(1, record.callbackCount) << expected[i];
        EXPECT_EQ(1, record.cleanupCount) << expected[i];
        EXPECT_TRUE(record.callbackOnMainThread) << expected[i];
        EXPECT_TRUE(record.doneAtCallback) << expected[i];
        // An operation finishes its own work before its waiter hears of it.
        EXPECT_GT(record.callbackSequence, operations[expected[i]]->finishSequence.load());
        if (i > 0)
        {
            // The next callback must wait for the previous waiter's cleanup, not just for its
            // callback. The first entry has no predecessor to compare with.
            EXPECT_GT(record.callbackSequence, records[expected[i - 1]].cleanupSequence);
        }
        EXPECT_TRUE(operations[expected[i]]->finishOnMainThread.load());
        // The status is still performed during the finish and turns complete before the callback,
        // which is why doneAtCallback holds above.
        EXPECT_EQ(PreloadManagerOperation::kStatusPerformed, operations[expected[i]]->statusAtFinish.load());
    }
}

TEST_F(PreloadManagerTest, IntegrationSpreadsOverFramesUntilTheStepReportsFinished)
{
    TestOperation* operation = Make();
    operation->integrateStepsNeeded = 4;
    Manager().Enqueue(operation);
    ASSERT_TRUE(TickUntil(Manager(), [&] { return operation->IsDone(); }));
    // At least 4 and not exactly 4, because the main thread may also make integration steps before
    // the thread has performed the operation.
    EXPECT_GE(operation->integrateCalls.load(), 4);
    EXPECT_EQ(1, operation->finishCount.load());
}

// --- Held operations and back-pressure --------------------------------------------------

TEST_F(PreloadManagerTest, OperationWithoutSceneActivationHoldsLaterOnesUntilAllowed)
{
    TestOperation* level = Make();
    level->allowSceneActivation = false;
    // A value below 1 shows that a held operation keeps its own progress, and that only completion
    // raises it to 1.
    level->progressAfterRun = 0.9f;
    TestOperation* second = Make();
    TestOperation* third = Make();
    Manager().Enqueue(level);
    Manager().Enqueue(second);
    Manager().Enqueue(third);

    // The thread keeps performing queued work behind the held operation.
    ASSERT_TRUE(TickUntil(Manager(), [&] { return second->runCount.load() == 1 && third->runCount.load() == 1; }));
    // Integration happens on this thread alone, so the baseline cannot change before the loop
    // starts.
    int stepsBefore = level->integrateCalls.load();
    for (int frame = 0; frame < 20; ++frame)
        Manager().Tick();
    // 20 Ticks give exactly 20 steps: each frame integrates the held head once and does not go on
    // to the operations behind it.
    EXPECT_EQ(stepsBefore + 20, level->integrateCalls.load()); // time-sliced integration goes on
    EXPECT_FALSE(level->IsDone());
    EXPECT_EQ(PreloadManagerOperation::kStatusPerformed, level->GetStatus());
    EXPECT_FLOAT_EQ(0.9f, level->GetProgress());
    EXPECT_EQ(0, level->finishCount.load());
    EXPECT_FALSE(second->IsDone());
    EXPECT_FALSE(third->IsDone());
    EXPECT_EQ(PreloadManager::kIntegrateHeld, Manager().IntegrateOne(false));

    level->SetAllowSceneActivation(true);
    // The two later operations have already run, so each of the three Ticks below completes
    // exactly one, in queue order.
    Manager().Tick();
    EXPECT_TRUE(level->IsDone());
    EXPECT_EQ(1.0f, level->GetProgress());
    EXPECT_FALSE(second->IsDone()); // one completion per frame
    Manager().Tick();
    EXPECT_TRUE(second->IsDone());
    EXPECT_FALSE(third->IsDone());
    Manager().Tick();
    EXPECT_TRUE(third->IsDone());
}

TEST_F(PreloadManagerTest, NoLoadingAheadKeepsTheThreadWaitingUntilTheMainThreadFinished)
{
    TestOperation* unload = Make();
    unload->loadsAhead = false;
    // The closed gate keeps the main thread's part from finishing, so the loading thread has to
    // stay in its wait.
    unload->integrateGate = false;
    TestOperation* next = Make();
    Manager().Enqueue(unload);
    Manager().Enqueue(next);

    ASSERT_TRUE(TickUntil(Manager(), [&] { return unload->runCount.load() == 1; }));
    // 30 frames with pauses of 300 microseconds give the thread some 9 ms in which it could
    // wrongly take the next operation. Without that time the zero below would prove little.
    for (int frame = 0; frame < 30; ++frame)
    {
        Manager().Tick();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_EQ(0, next->runCount.load());
    EXPECT_FALSE(unload->IsDone());

    unload->integrateGate = true;
    ASSERT_TRUE(TickUntil(Manager(), [&] { return next->IsDone(); }));
    // Compared with the finish and not with the run: the next run may only begin once the main
    // thread is done with the unload.
    EXPECT_GT(next->runSequence.load(), unload->finishSequence.load());
}

// --- Time slices -----------------------------------------------------------------------

TEST_F(PreloadManagerTest, TimeSliceFollowsTheLoadingPriority)
{
    struct Case
    {
        int priority;
        int slice;
    };
    // Only 0, 2 and 4 have slices of their own. Every other value listed, negative or far too
    // large, gets the same 4 ms as 1.
    const Case cases[] = { { 0, 2 }, { 1, 4 }, { 2, 10 }, { 3, 4 }, { 4, 50 }, { 5, 4 }, { -1, 4 }, { 100, 4 } };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.slice, PreloadManager::GetTimeSliceForPriority(c.priority)) << c.priority;
        // The first case sets the priority before a thread exists, the later ones while it is
        // running, and both must reach the slice handed to the operation.
        Manager().SetLoadingPriority(c.priority);
        TestOperation* operation = Make();
        Manager().Enqueue(operation);
        ASSERT_TRUE(TickUntil(Manager(), [&] { return operation->IsDone(); }));
        EXPECT_EQ(c.slice, operation->lastSlice.load()) << c.priority;
        EXPECT_EQ(c.priority, Manager().GetLoadingPriority());
    }
}

// Integrates one item at a time within the slice it is given; each item costs
// 3 ms of the test's clock.
class SlicedOperation : public TestOperation
{
public:
    SlicedOperation(DeletionCounter* counter, ManualClock* clock, int items)
        : TestOperation(counter), m_Clock(clock), m_Remaining(items) {}

    // The budget is checked before each item and not after it, so the last item may overrun. With
    // a slice of 4 ms the checks at 0 and 3 ms pass and the one at 6 ms ends the step after two
    // items.
    bool IntegrateStep(int timeSliceMs) override
    {
        IntegrationTimeSlice slice(timeSliceMs);
        int done = 0;
        while (m_Remaining > 0 && !slice.IsUsedUp())
        {
            --m_Remaining;
            ++done;
            m_Clock->AdvanceMilliseconds(3.0);
        }
        // Steps that integrated nothing are left out, since a zero entry would break the check of
        // items per step. Such steps occur when the items are used up but the operation cannot
        // complete yet.
        if (done > 0)
            itemsPerStep.push_back(done);
        return m_Remaining == 0;
    }

    // Needs no lock, because IntegrateStep runs on the main thread and the test reads the list
    // there too.
    std::vector<int> itemsPerStep; // main thread only

private:
    ManualClock* m_Clock;
    int m_Remaining;
};

TEST_F(PreloadManagerTest, TickIntegratesWithinTheSliceOfTheLoadingPriority)
{
    ManualClock clock;
    ScopedClock installed(&clock);
    struct Case
    {
        int priority;
        int itemsPerFrame; // checks at 0, 3, 6, ... ms while below the slice
    };
    // Items per frame are the slice divided by 3 and rounded up: 2 ms gives 1, 4 ms gives 2, 10 ms
    // gives 4 and 50 ms gives 17. Priority 7 falls back to 4 ms and so to 2.
    const Case cases[] = { { 0, 1 }, { 1, 2 }, { 2, 4 }, { 4, 17 }, { 7, 2 } };
    for (const Case& c : cases)
    {
        Manager().SetLoadingPriority(c.priority);
        SlicedOperation* operation = new SlicedOperation(&m_Deleted, &clock, 60);
        m_Created.push_back(operation);
        Manager().Enqueue(operation);
        ASSERT_TRUE(TickUntil(Manager(), [&] { return operation->IsDone(); }));
        ASSERT_FALSE(operation->itemsPerStep.empty());
        int total = 0;
        for (size_t i = 0; i < operation->itemsPerStep.size(); ++i)
        {
            total += operation->itemsPerStep[i];
            // Every step but the last must use its slice in full. The last takes what is left: at
            // 17 per frame, 60 items split into 17, 17, 17 and 9.
            if (i + 1 < operation->itemsPerStep.size())
                EXPECT_EQ(c.itemsPerFrame, operation->itemsPerStep[i]) << "priority " << c.priority << " step " << i;
            else
                EXPECT_LE(operation->itemsPerStep[i], c.itemsPerFrame);
        }
        EXPECT_EQ(60, total);
    }
}

// --- Draining ----------------------------------------------------------------------------

TEST_F(PreloadManagerTest, DrainAllRaisesTheLoadingPriorityAndRestoresIt)
{
    ManualClock clock; // its sleeps only yield
    ScopedClock installed(&clock);
    // Several starting values show that the drain restores the priority it found and not a fixed
    // default.
    for (int start : { 0, 1, 2, 3 })
    {
        Manager().SetLoadingPriority(start);
        TestOperation* operations[3];
        for (TestOperation*& operation : operations)
        {
            operation = Make();
            // The operation looks at the manager's loading priority through this pointer during
            // its steps. Once DrainAll has returned, the raised value is no longer there to be
            // seen.
            operation->observedManager = &Manager();
            Manager().Enqueue(operation);
        }
        {
            HangGuard guard("DrainAll");
            // No Tick comes first, so in the opening round DrainAll itself has to get the loading
            // thread started.
            EXPECT_TRUE(Manager().DrainAll());
        }
        for (TestOperation* operation : operations)
        {
            EXPECT_TRUE(operation->IsDone());
            EXPECT_EQ(Thread::kHighPriority, operation->integratePriority.load());
            EXPECT_EQ(Thread::kHighPriority, operation->priorityAtFinish.load());
            // The longest slice in the table, whatever the starting priority was: the raised
            // priority decides the slice as well.
            EXPECT_EQ(50, operation->lastSlice.load());
        }
        EXPECT_EQ(start, Manager().GetLoadingPriority());
        EXPECT_FALSE(Manager().HasWork());
    }
}

TEST_F(PreloadManagerTest, TickDrainsEverythingWhenAnOperationDemandsCompletion)
{
    ManualClock clock;
    ScopedClock installed(&clock);
    TestOperation* first = Make();
    TestOperation* second = Make();
    TestOperation* demanding = Make();
    demanding->demandsCompletion = true;
    demanding->observedManager = &Manager();
    Manager().Enqueue(first);
    Manager().Enqueue(second);
    Manager().Enqueue(demanding);

    {
        HangGuard guard("Tick");
        // A single Tick has to complete all three, although only the last one demands it. The
        // demand overrides the rule of one completion per frame, and the Tick blocks until the
        // thread has performed them.
        Manager().Tick();
    }
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(second->IsDone());
    EXPECT_TRUE(demanding->IsDone());
    EXPECT_EQ(Thread::kHighPriority, demanding->priorityAtFinish.load());
    EXPECT_EQ(Thread::kBelowNormalPriority, Manager().GetLoadingPriority());
}

TEST_F(PreloadManagerTest, DrainAllEndsAndReportsWhenAnOperationWithoutActivationHoldsTheQueue)
{
    ManualClock clock;
    ScopedClock installed(&clock);
    TestOperation* level = Make();
    level->allowSceneActivation = false;
    level->progressAfterRun = 0.9f;
    TestOperation* after = Make();
    Manager().Enqueue(level);
    Manager().Enqueue(after);

    CapturedLog log;
    {
        HangGuard guard("DrainAll on a held operation");
        // False tells the caller that work is left over. The drain has to give up on the held head
        // instead of waiting for a permission that this very thread would have to give.
        EXPECT_FALSE(Manager().DrainAll());
        EXPECT_FALSE(Manager().DrainAll());
    }
    const char* kMessage = "an operation whose allowSceneActivation is false holds the queue";
    // Two drains met the same held operation, yet it is reported a single time.
    EXPECT_EQ(1, log.Count(kMessage)); // once per held operation
    EXPECT_EQ(PreloadManagerOperation::kStatusPerformed, level->GetStatus());
    EXPECT_FALSE(level->IsDone());
    // Whether or not it has already run, it cannot complete ahead of the held one.
    EXPECT_FALSE(after->IsDone());
    EXPECT_EQ(Thread::kBelowNormalPriority, Manager().GetLoadingPriority());
    EXPECT_TRUE(Manager().HasWork());

    level->SetAllowSceneActivation(true);
    {
        HangGuard guard("DrainAll after allowing activation");
        EXPECT_TRUE(Manager().DrainAll());
    }
    EXPECT_TRUE(level->IsDone());
    EXPECT_TRUE(after->IsDone());
    EXPECT_LT(level->finishSequence.load(), after->finishSequence.load());
    // The successful drain adds no message.
    EXPECT_EQ(1, log.Count(kMessage));
}

TEST_F(PreloadManagerTest, DemandBehindAHeldOperationDoesNotHangTheFrame)
{
    ManualClock clock;
    ScopedClock installed(&clock);
    TestOperation* level = Make();
    level->allowSceneActivation = false;
    TestOperation* demanding = Make();
    demanding->demandsCompletion = true;
    Manager().Enqueue(level);
    Manager().Enqueue(demanding);

    CapturedLog log;
    {
        HangGuard guard("Tick with a demand behind a held operation");
        // From here on the demand is known to the manager but cannot be met, because the held
        // operation is ahead of it.
        ASSERT_TRUE(TickUntil(Manager(), [&] { return demanding->runCount.load() == 1; }));
        // Each of these frames finds the demand still open and must return without completing
        // anything.
        for (int frame = 0; frame < 5; ++frame)
            Manager().Tick();
    }
    EXPECT_FALSE(level->IsDone());
    EXPECT_FALSE(demanding->IsDone());
    EXPECT_EQ(1, log.Count("holds the queue"));

    level->SetAllowSceneActivation(true);
    Manager().Tick(); // the demand drains both in this frame
    EXPECT_TRUE(level->IsDone());
    EXPECT_TRUE(demanding->IsDone());
}

// --- Stop -------------------------------------------------------------------------------------

TEST_F(PreloadManagerTest, StopFinishesWhatTheThreadTookAndDropsTheRest)
{
    // The highest priority makes sure that the thread takes this one and not one of the two
    // others.
    TestOperation* taken = Make(9);
    taken->allowSceneActivation = false; // finished regardless while stopping
    // The run lasts until the manager is stopping, so the thread cannot reach the waiting
    // operations before the stop.
    taken->runUntilStopOf = &Manager();
    TestOperation* waiting1 = Make();
    TestOperation* waiting2 = Make();
    WaiterRecord takenRecord, record1, record2;
    AttachRecordingWaiter(taken, takenRecord);
    AttachRecordingWaiter(waiting1, record1);
    AttachRecordingWaiter(waiting2, record2);
    Manager().Enqueue(taken);
    Manager().Enqueue(waiting1);
    Manager().Enqueue(waiting2);

    Manager().Tick();
    // The stop must come after the thread took the operation, or it would be dropped like the
    // others.
    ASSERT_TRUE(WaitUntil([&] { return taken->runStarted.load(); }));
    {
        HangGuard guard("Stop");
        Manager().Stop();
    }

    EXPECT_FALSE(Manager().IsLoadingThreadRunning());
    EXPECT_FALSE(Manager().HasWork());
    EXPECT_TRUE(taken->IsDone());
    EXPECT_EQ(1, taken->finishCount.load());
    // The callback runs even during a stop, because the operation really was completed.
    EXPECT_EQ(1, takenRecord.callbackCount);
    EXPECT_EQ(1, takenRecord.cleanupCount);
    EXPECT_EQ(1, taken->GetRefCount());
    for (TestOperation* dropped : { waiting1, waiting2 })
    {
        EXPECT_EQ(0, dropped->runCount.load());
        EXPECT_EQ(0, dropped->finishCount.load());
        EXPECT_EQ(PreloadManagerOperation::kStatusQueued, dropped->GetStatus());
        EXPECT_EQ(1, dropped->GetRefCount()); // the manager's reference is gone
    }
    // A dropped operation never completed, so its waiter gets the cleanup without the callback.
    EXPECT_EQ(0, record1.callbackCount);
    EXPECT_EQ(1, record1.cleanupCount);
    EXPECT_EQ(0, record2.callbackCount);
    EXPECT_EQ(1, record2.cleanupCount);

    // The manager can be used again: a new thread starts.
    TestOperation* again = Make();
    Manager().Enqueue(again);
    ASSERT_TRUE(TickUntil(Manager(), [&] { return again->IsDone(); }));
    EXPECT_EQ(1, again->runCount.load());
    // One attach for the thread that was stopped and one for its replacement.
    EXPECT_EQ(2, m_Scripting.attachCount.load());
}

TEST_F(PreloadManagerTest, StopReleasesTheThreadWaitingForAnUnfinishedOperation)
{
    TestOperation* unload = Make();
    // After such a run the thread does not take more work but waits for the main thread to finish
    // the operation. Stop has to get it out of that wait too, or the thread could not end.
    unload->loadsAhead = false;
    unload->runUntilStopOf = &Manager();
    TestOperation* next = Make();
    Manager().Enqueue(unload);
    Manager().Enqueue(next);

    Manager().Tick();
    ASSERT_TRUE(WaitUntil([&] { return unload->runStarted.load(); }));
    {
        HangGuard guard("Stop with the thread waiting for integration");
        Manager().Stop();
    }
    EXPECT_TRUE(unload->IsDone());
    EXPECT_FALSE(Manager().IsLoadingThreadRunning());
    // The released thread must leave its loop and not use the wake-up to take the next operation.
    EXPECT_EQ(0, next->runCount.load());
    EXPECT_EQ(1, next->GetRefCount());
}

TEST_F(PreloadManagerTest, StopBeforeTheThreadEverRanDropsTheQueue)
{
    TestOperation* first = Make();
    TestOperation* second = Make();
    WaiterRecord record1, record2;
    AttachRecordingWaiter(first, record1);
    AttachRecordingWaiter(second, record2);
    Manager().Enqueue(first);
    Manager().Enqueue(second);
    {
        HangGuard guard("Stop without a thread");
        // Without a Tick no thread was started, so Stop must drop the queue by itself and not wait
        // for a thread to answer.
        Manager().Stop();
    }
    EXPECT_FALSE(Manager().HasWork());
    EXPECT_EQ(1, record1.cleanupCount);
    EXPECT_EQ(0, record1.callbackCount);
    EXPECT_EQ(1, record2.cleanupCount);
    EXPECT_EQ(1, first->GetRefCount());
    EXPECT_EQ(1, second->GetRefCount());
    // No thread was started just to be stopped.
    EXPECT_EQ(0, m_Scripting.attachCount.load());

    // Pending signals were dropped with the queue: an empty step starts nothing.
    Manager().Tick();
    EXPECT_FALSE(Manager().IsLoadingThreadRunning());
}

TEST_F(PreloadManagerTest, StopTwiceAndDestructionAfterStopAreHarmless)
{
    TestOperation* operation = Make();
    Manager().Enqueue(operation);
    ASSERT_TRUE(TickUntil(Manager(), [&] { return operation->IsDone(); }));
    // Covers both calls. It goes out of scope with the test body, and TearDown sets its own guard
    // for the destruction.
    HangGuard guard("repeated Stop");
    Manager().Stop();
    Manager().Stop();
    // The second Stop finds no thread and must not detach again.
    EXPECT_EQ(1, m_Scripting.detachCount.load());
    EXPECT_EQ(1, operation->GetRefCount());
}

// --- Waiting for the loading thread -----------------------------------------------

// Clears an operation's hold from another thread once its run has begun,
// after a pause that lets the main thread reach its wait.
class RunReleaser
{
public:
    // The thread starts with the object, so it has to be created before the call that will block
    // the main thread.
    explicit RunReleaser(TestOperation* operation)
        : m_Thread([operation] {
              WaitUntil([operation] { return operation->runStarted.load(); });
              // The pause only makes it likely that the main thread is already asleep. If it is
              // late, the test proves less but still passes.
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
              operation->holdRun = false;
          })
    {
    }
    // Destroying a std::thread that was not joined ends the process. The join also keeps the
    // lambda from touching the operation after the scope has ended.
    ~RunReleaser() { m_Thread.join(); }

private:
    std::thread m_Thread;
};

// DrainAll sleeps while the thread takes and performs the operation and is
// woken by each of those steps: it makes one integration step per step of
// the thread, not one per pause. A lost wake-up leaves it waiting for good.
TEST_F(PreloadManagerTest, DrainAllSleepsUntilTheThreadHasPerformedTheHead)
{
    TestOperation* operation = Make();
    // Set before Enqueue, so the thread cannot run past the hold before it is in place.
    operation->holdRun = true;
    Manager().Enqueue(operation);
    {
        // The main thread is about to sleep inside DrainAll and cannot clear the hold itself, so
        // another thread has to.
        RunReleaser releaser(operation);
        HangGuard guard("DrainAll waiting for the loading thread");
        EXPECT_TRUE(Manager().DrainAll());
    }
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1, operation->finishCount.load());
    // At most one step before the thread took the operation, one after, one after it performed it.
    EXPECT_LE(operation->integrateCalls.load(), 3);
}

// Stop waits the same way for the operation the thread took, and for the
// thread to leave its loop.
TEST_F(PreloadManagerTest, StopSleepsUntilTheThreadHasPerformedWhatItTookAndLeft)
{
    TestOperation* operation = Make();
    operation->holdRun = true;
    operation->allowSceneActivation = false; // finished regardless while stopping
    TestOperation* queued = Make();
    Manager().Enqueue(operation);
    Manager().Enqueue(queued);
    Manager().Tick();
    ASSERT_TRUE(WaitUntil([&] { return operation->runStarted.load(); })); // taken before the stop
    {
        RunReleaser releaser(operation);
        HangGuard guard("Stop waiting for the loading thread");
        // Has to sleep through two events: the end of the held run, and then the thread leaving
        // its loop.
        Manager().Stop();
    }
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(Manager().IsLoadingThreadRunning());
    EXPECT_EQ(0, queued->runCount.load());
    // One step more than in the DrainAll test is allowed, because a Tick came before the stop.
    EXPECT_LE(operation->integrateCalls.load(), 4) << "one step per step of the thread, not one per pause";
}
}
} // namespace preload_manager_tests
