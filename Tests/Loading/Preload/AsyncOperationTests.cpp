/*
 * Checks single operations with no manager involved: who deletes a counted object, what becomes of
 * an attached waiter, what a fresh operation answers, how a negative priority is stored and how a
 * time slice reads its clock. Operations are driven by hand on the test thread, and only the two
 * concurrency tests start further threads. The creator holds the first reference, so every new is
 * paired with a final Release. Deletions and waiter calls are counted in objects on the test's
 * stack, which must outlast the operation reporting to them.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/Object.h"
#include "Tests/Loading/Preload/PreloadTestSupport.h"

namespace async_operation_tests
{
using namespace preloadtest;

namespace
{
// Assigns an instance ID before returning the object, because an operation reports its waiting
// behaviour by that ID. The caller has to delete the object.
EditorExtension* NewBehaviour()
{
    return static_cast<EditorExtension*>(
        Object::AssignNewInstanceID(NewObjectWithLabel<EditorExtension>(kMemBaseObject)));
}

// --- Reference counting ----------------------------------------------------------

TEST(AsyncOperationReferences, CreatorHoldsOneAndTheLastReleaseDeletes)
{
    DeletionCounter counter;
    TestOperation* operation = new TestOperation(&counter);
    EXPECT_EQ(1, operation->GetRefCount());
    operation->Retain();
    operation->Retain();
    EXPECT_EQ(3, operation->GetRefCount());
    // Two releases bring the count from 3 back to 1, so nothing may be deleted yet.
    operation->Release();
    operation->Release();
    EXPECT_EQ(0, counter.deleted.load());
    EXPECT_EQ(1, operation->GetRefCount());
    // The pointer dangles from here on. Only the counter, which lives outside the operation, can
    // still be read.
    operation->Release();
    EXPECT_EQ(1, counter.deleted.load());
}

TEST(AsyncOperationReferences, ConcurrentRetainAndReleaseDeleteExactlyOnceAtZero)
{
    // Many threads race their pairs against each other; the creator's reference
    // keeps the count above zero until every thread is done.
    for (int round = 0; round < 20; ++round)
    {
        DeletionCounter counter;
        TestOperation* operation = new TestOperation(&counter);
        const int kThreads = 8;
        const int kPairs = 5000;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back([operation] {
                for (int i = 0; i < kPairs; ++i)
                {
                    operation->Retain();
                    operation->Release();
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        // After the joins, 8 x 5000 balanced pairs must leave just the creator's reference. A lost
        // increment or decrement shows up as another count or as an early deletion.
        ASSERT_EQ(0, counter.deleted.load());
        ASSERT_EQ(1, operation->GetRefCount());
        operation->Release();
        ASSERT_EQ(1, counter.deleted.load());
    }
}

TEST(AsyncOperationReferences, LastOfManyConcurrentReleasesDeletes)
{
    // Every holder releases at the same moment: exactly one of them must see
    // zero, whichever it is.
    for (int round = 0; round < 50; ++round)
    {
        DeletionCounter counter;
        TestOperation* operation = new TestOperation(&counter);
        const int kHolders = 8;
        // Starts at 1 because the creator's reference is one of the eight: seven Retains bring the
        // count to 8, one for each thread to release.
        for (int i = 1; i < kHolders; ++i)
            operation->Retain();
        // The threads spin on this flag so that their releases overlap. Without it the first
        // thread could be finished before the last one is created.
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kHolders; ++t)
        {
            threads.emplace_back([operation, &go] {
                while (!go.load())
                    std::this_thread::yield();
                operation->Release();
            });
        }
        go = true;
        for (std::thread& thread : threads)
            thread.join();
        // The operation is gone, so only the counter can tell: 0 means no thread saw zero, 2 means
        // two of them did.
        ASSERT_EQ(1, counter.deleted.load());
    }
}

// --- Waiters ---------------------------------------------------------------------

TEST(AsyncOperationWaiter, NotifyCallsCallbackWithTheLiveBehaviourThenCleanupOnce)
{
    EditorExtension* behaviour = NewBehaviour();
    TestOperation* operation = new TestOperation();
    WaiterRecord record;
    operation->AttachWaiter(&RecordCallback, behaviour, &record, &RecordCleanup);
    EXPECT_TRUE(operation->HasWaiter());
    EXPECT_EQ(behaviour->GetInstanceID(), operation->GetWaitingBehaviourInstanceID());

    operation->NotifyWaiter();
    EXPECT_EQ(1, record.callbackCount);
    EXPECT_EQ(1, record.cleanupCount);
    EXPECT_EQ(behaviour, record.behaviourSeen);
    // The cleanup is the waiter's last call and ends the use of its data, so the callback has to
    // come first.
    EXPECT_LT(record.callbackSequence, record.cleanupSequence);
    EXPECT_FALSE(operation->HasWaiter());

    // The first notification cleared the waiter, so a second one must leave both counts at 1.
    operation->NotifyWaiter();
    EXPECT_EQ(1, record.callbackCount);
    EXPECT_EQ(1, record.cleanupCount);

    operation->Release();
    DeleteObject(behaviour);
}

TEST(AsyncOperationWaiter, DestroyedBehaviourSkipsTheCallbackButRunsTheCleanup)
{
    EditorExtension* behaviour = NewBehaviour();
    TestOperation* operation = new TestOperation();
    WaiterRecord record;
    operation->AttachWaiter(&RecordCallback, behaviour, &record, &RecordCleanup);
    // The behaviour is destroyed while its waiter is still attached, so the notification has no
    // live object to pass to the callback. The cleanup must run all the same, or the waiter's data
    // would never be given back.
    DeleteObject(behaviour);

    operation->NotifyWaiter();
    EXPECT_EQ(0, record.callbackCount);
    EXPECT_EQ(1, record.cleanupCount);
    EXPECT_FALSE(operation->HasWaiter());
    operation->Release();
}

TEST(AsyncOperationWaiter, DropRunsOnlyTheCleanup)
{
    EditorExtension* behaviour = NewBehaviour();
    TestOperation* operation = new TestOperation();
    WaiterRecord record;
    operation->AttachWaiter(&RecordCallback, behaviour, &record, &RecordCleanup);

    operation->DropWaiter();
    EXPECT_EQ(0, record.callbackCount);
    EXPECT_EQ(1, record.cleanupCount);
    // Once dropped, the waiter is out of reach of a second drop and of a later notification.
    operation->DropWaiter();
    operation->NotifyWaiter();
    EXPECT_EQ(0, record.callbackCount);
    EXPECT_EQ(1, record.cleanupCount);

    operation->Release();
    DeleteObject(behaviour);
}

TEST(AsyncOperationWaiter, DetachingWithNullsLeavesNothingToCall)
{
    EditorExtension* behaviour = NewBehaviour();
    TestOperation* operation = new TestOperation();
    WaiterRecord record;
    operation->AttachWaiter(&RecordCallback, behaviour, &record, &RecordCleanup);
    // Replacing a waiter with nulls runs no cleanup for the old one, so whoever detaches stays
    // responsible for the waiter's data.
    operation->AttachWaiter(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(operation->HasWaiter());
    EXPECT_EQ(0, operation->GetWaitingBehaviourInstanceID());

    operation->NotifyWaiter();
    operation->DropWaiter();
    EXPECT_EQ(0, record.callbackCount);
    EXPECT_EQ(0, record.cleanupCount);

    operation->Release();
    DeleteObject(behaviour);
}

// --- Defaults and the script-facing priority ----------------------------------------

TEST(PreloadManagerOperationDefaults, FreshOperationIsQueuedWithNothingDone)
{
    TestOperation* operation = new TestOperation();
    EXPECT_EQ(PreloadManagerOperation::kStatusQueued, operation->GetStatus());
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(0.0f, operation->GetProgress());
    EXPECT_EQ(0, operation->GetPriority());
    EXPECT_FALSE(operation->HasWaiter());

    // Complete only at status 2.
    operation->ForceStatus(PreloadManagerOperation::kStatusPerformed);
    EXPECT_FALSE(operation->IsDone());
    operation->ForceStatus(PreloadManagerOperation::kStatusComplete);
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}

// Only the manager's base-class defaults: nothing overridden.
class PlainOperation : public PreloadManagerOperation
{
public:
    // Left empty so that the answers tested below come from the base class alone.
    void RunOnLoadingThread() override {}
};

TEST(PreloadManagerOperationDefaults, BaseAnswersOfTheOptionalQueries)
{
    PlainOperation* operation = new PlainOperation();
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    operation->SetAllowSceneActivation(false); // ignored by default
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    EXPECT_TRUE(operation->IntegrateStep(4));
    EXPECT_FALSE(operation->DemandsImmediateCompletion());
    EXPECT_TRUE(operation->AllowsLoadingAhead());
    operation->Release();
}

TEST(AsyncOperationScriptPriority, NegativeValueIsReportedAndBecomesZero)
{
    struct Case
    {
        int requested;
        int stored;
        bool reported;
    };
    // The last case is the smallest 32-bit int, written as a subtraction because 2147483648 does
    // not fit an int literal.
    const Case cases[] = { { 3, 3, false }, { 0, 0, false }, { -1, 0, true }, { -2147483647 - 1, 0, true } };
    for (const Case& c : cases)
    {
        // Starts at 7, a value no case asks for, so a stored 0 proves that the call wrote it.
        TestOperation* operation = new TestOperation(nullptr, 7);
        CapturedLog log;
        SetAsyncOperationPriorityChecked(*operation, c.requested);
        EXPECT_EQ(c.stored, operation->GetPriority()) << c.requested;
        EXPECT_EQ(c.reported ? 1 : 0, log.Count("Priority can't be set to negative value")) << c.requested;
        operation->Release();
    }
}

// --- Time slices -------------------------------------------------------------------

TEST(IntegrationTimeSlice, CountsWholeMillisecondsOfTheInstalledClock)
{
    ManualClock clock;
    // The clock is installed before the slice is made, since the slice has to count from this
    // clock's time.
    ScopedClock installed(&clock);
    IntegrationTimeSlice slice(10);
    EXPECT_EQ(0u, slice.GetElapsedMilliseconds());
    clock.Advance(9999999); // 9.999999 ms counts as 9
    EXPECT_EQ(9u, slice.GetElapsedMilliseconds());
    EXPECT_FALSE(slice.IsUsedUp());
    // One more nanosecond makes 10000000, and a slice is used up on reaching its budget, not only
    // after passing it.
    clock.Advance(1);
    EXPECT_EQ(10u, slice.GetElapsedMilliseconds());
    EXPECT_TRUE(slice.IsUsedUp());
}

TEST(IntegrationTimeSlice, EmptyBudgetIsUsedUpAtOnce)
{
    ManualClock clock;
    ScopedClock installed(&clock);
    EXPECT_TRUE(IntegrationTimeSlice(0).IsUsedUp());
    // A negative budget must count as spent at once and not turn into a huge one through an
    // unsigned comparison.
    EXPECT_TRUE(IntegrationTimeSlice(-5).IsUsedUp());
    EXPECT_FALSE(IntegrationTimeSlice(1).IsUsedUp());
}

TEST(IntegrationTimeSlice, DefaultClockRunsForward)
{
    LoadingClock& clock = GetLoadingClock();
    uint64_t first = clock.GetNanoseconds();
    clock.Sleep(0.002);
    // 0.002 seconds are 2000000 ns. Only the lower bound is checked because a sleep may overrun.
    EXPECT_GE(clock.GetNanoseconds() - first, 2000000u);
}
}
} // namespace async_operation_tests
