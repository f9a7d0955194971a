/*
 * Drives a DelayedCallManager through simulated player-loop frames and checks which entries run,
 * in what order and pass, and when their cleanups run. The fixture installs a fake clock and puts
 * its own TimeManager and DelayedCallManager into the manager context; RunFrame advances the clock
 * and issues the update passes. Callbacks are plain functions, so they record into file-level
 * vectors that SetUp clears. SetUp also runs two frames, so a test's first frame is number 3 and
 * game time starts at 0.02, and the expected values depend on both.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <limits>
#include <vector>

#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Scene/Managers/DelayedCallManager.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace delayed_call_manager_tests
{
namespace
{
double s_Now = 0.0;
double FakeClock() { return s_Now; }

int s_TargetsDestroyed = 0;

class Target : public Object
{
public:
    explicit Target(MemLabelIdentifier label) : Object(label) {}
    ~Target() override { ++s_TargetsDestroyed; }
};

// What ran: the tag of the entry (its user data), the frame and the pass.
struct Call
{
    // RecordOther stores the tag negated, so a call through it can't be mistaken for one through
    // Record.
    int tag;
    int frame;
    int pass;
    bool operator==(const Call& o) const { return tag == o.tag && frame == o.frame && pass == o.pass; }
};

std::vector<Call> s_Calls;
std::vector<int> s_Cleanups;
int s_Frame = 0;
int s_Pass = 0; // 4, 1, 2 (after Update), 3 (the second mask-2 pass, after LateUpdate), 0x20

// The integer is widened to pointer size before the cast and TagOf reverses it; the result is
// never dereferenced.
void* Tag(int tag) { return reinterpret_cast<void*>(static_cast<intptr_t>(tag)); }
int TagOf(void* userData) { return static_cast<int>(reinterpret_cast<intptr_t>(userData)); }

void Record(Object*, void* userData) { s_Calls.push_back(Call{TagOf(userData), s_Frame, s_Pass}); }
void RecordOther(Object*, void* userData) { s_Calls.push_back(Call{-TagOf(userData), s_Frame, s_Pass}); }
void RecordCleanup(void* userData) { s_Cleanups.push_back(TagOf(userData)); }
bool SameTag(void* callUserData, void* cancelUserData) { return callUserData == cancelUserData; }

std::vector<int> CalledTags()
{
    std::vector<int> tags;
    for (const Call& c : s_Calls)
        tags.push_back(c.tag);
    return tags;
}

class DelayedCalls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesRegistered();
        s_Now = 10.0;
        s_Frame = 0;
        s_Pass = 0;
        s_Calls.clear();
        s_Cleanups.clear();
        s_TargetsDestroyed = 0;
        ReplaceHook(GetTimeManagerClockHook(), &FakeClock);
        // Suites later in the process run on the managers this one displaces.
        previousTime = GetManagerFromContext(kTimeManagerIndex);
        previousCalls = GetManagerFromContext(kDelayedCallManagerIndex);
        time = ObjectCast<TimeManager>(CreateManagerFromCode(ClassID_TimeManager));
        calls = ObjectCast<DelayedCallManager>(CreateManagerFromCode(ClassID_DelayedCallManager));
        // A fatal failure here skips the test body but TearDown still runs; target is then null,
        // which targetID() answers with 0.
        ASSERT_NE(nullptr, time);
        ASSERT_NE(nullptr, calls);
        SetManagerInContext(kTimeManagerIndex, time);
        SetManagerInContext(kDelayedCallManagerIndex, calls);
        target = NewTarget();
        // Leave the reset's skipped frame and first frame behind: game time 0.02.
        RunFrame(0.0);
        RunFrame(0.0);
        s_Calls.clear();
    }

    void TearDown() override
    {
        // Deleting the delayed call manager leaves its context slot empty, as the ClearAll test
        // checks, so the displaced managers go back only after the deletions.
        DeleteObjectLocked(calls);
        DeleteObjectLocked(time);
        DestroyObjectByInstanceID(targetID());
        ReplaceHook(GetTimeManagerClockHook(), nullptr);
        SetManagerInContext(kTimeManagerIndex, previousTime);
        SetManagerInContext(kDelayedCallManagerIndex, previousCalls);
    }

    static Target* NewTarget()
    {
        return static_cast<Target*>(Object::AssignNewInstanceID(NewObjectWithLabel<Target>(kMemBaseObject)));
    }

    int targetID() const { return target ? target->GetInstanceID() : 0; }

    // The delayed-call passes of one player-loop frame.
    void RunFrame(double seconds)
    {
        // The clock moves first and the TimeManager reads it before any pass, so all passes of the
        // frame see the new time. s_Pass is set ahead of each Update because the callbacks copy
        // it.
        s_Now += seconds;
        time->Update();
        ++s_Frame;
        s_Pass = 4;
        calls->Update(4);
        s_Pass = 1;
        while (time->StepFixedTime())
            calls->Update(1);
        s_Pass = 2;
        calls->Update(2);
        // Only the label changes: this pass still uses mask 2, and 3 tells it apart in the
        // records.
        s_Pass = 3;
        calls->Update(2);
        s_Pass = 0x20;
        calls->Update(0x20);
        s_Pass = 0;
    }

    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
    GameManager* previousTime = nullptr;
    GameManager* previousCalls = nullptr;
    Target* target = nullptr;
};

TEST_F(DelayedCalls, RegisteredAsTheManagerClass)
{
    EXPECT_EQ(ClassID_DelayedCallManager, calls->GetClassID());
    EXPECT_STREQ("DelayedCallManager", calls->GetName());
    EXPECT_EQ(calls, GetDelayedCallManagerPtr());
}

// The five equal delays are added out of numeric order, so sorting by tag can't pass for insertion
// order. Game time reaches 0.32, 0.62 and 0.92, so tag 9 runs in the first frame, the five in the
// second and tag 8 in the third.
TEST_F(DelayedCalls, EqualDueTimesRunFirstInFirstOut)
{
    const int order[] = {5, 1, 4, 2, 3};
    for (int tag : order)
        calls->ScheduleDelayedCall(Record, target, 0.5f, Tag(tag), 0.0f, RecordCleanup, 3);
    calls->ScheduleDelayedCall(Record, target, 0.25f, Tag(9), 0.0f, RecordCleanup, 3);
    calls->ScheduleDelayedCall(Record, target, 0.75f, Tag(8), 0.0f, RecordCleanup, 3);
    for (int i = 0; i < 5; ++i)
        RunFrame(0.3);
    EXPECT_EQ((std::vector<int>{9, 5, 1, 4, 2, 3, 8}), CalledTags());
    EXPECT_EQ((std::vector<int>{9, 5, 1, 4, 2, 3, 8}), s_Cleanups); // after each call
    EXPECT_EQ(0u, calls->GetEntryCount());
}

// The queue's tree nodes fit the shared pool's blocks: once the pool holds
// a page, entries scheduled and run take nothing from the heap.
TEST_F(DelayedCalls, EntriesTakeTheirNodesFromTheWarmPool)
{
    auto scheduleAndRun = [&]() {
        for (int tag = 1; tag <= 8; ++tag)
            calls->ScheduleDelayedCall(Record, target, 0.0f, Tag(tag), 0.0f, nullptr, 3);
        RunFrame(0.01);
    };
    // The first round may take heap memory to fill the pool, so counting starts after it.
    scheduleAndRun();
    SetAllocationCounting(true);
    scheduleAndRun();
    SetAllocationCounting(false);
    EXPECT_EQ(16u, s_Calls.size());
    EXPECT_EQ(0u, GetAllocationCount(kMemPoolAlloc));
}

// A pass takes an entry whose mode shares a bit with its mask. Mode 7 contains 4, so tag 4 runs in
// the start-up pass and, not repeating, is gone before the later ones.
TEST_F(DelayedCalls, PhaseMaskSelectsEntries)
{
    calls->ScheduleDelayedCall(Record, target, 0.0f, Tag(1), 0.0f, nullptr, kRunStartupFrame);
    calls->ScheduleDelayedCall(Record, target, 0.0f, Tag(2), 0.0f, nullptr, kEndOfFrame);
    calls->ScheduleDelayedCall(Record, target, 0.0f, Tag(3), 0.0f, nullptr, kRunDynamicFrameRate);
    calls->ScheduleDelayedCall(Record, target, -10.0f, Tag(4), 0.0f, nullptr, 7); // deferred start
    RunFrame(0.01);
    // The deferred start is due earliest (delay -10), so it runs first.
    EXPECT_EQ((std::vector<Call>{{4, 3, 4}, {1, 3, 4}, {3, 3, 2}, {2, 3, 0x20}}), s_Calls);
}

// The running entry's tag doubles as the mode of the new one: tag 3 schedules mode 3 with tag 103,
// tag 10 schedules mode 10 with tag 110.
void ScheduleFromCallback(Object* object, void* userData)
{
    Record(object, userData);
    GetDelayedCallManager().ScheduleDelayedCall(Record, object, 0.0f, Tag(TagOf(userData) + 100), 0.0f, nullptr,
                                                TagOf(userData));
}

// The new entry is due as soon as it is scheduled, yet the running pass must leave it alone.
// Otherwise a callback that reschedules itself without delay could keep one update going forever.
TEST_F(DelayedCalls, EntryScheduledInAnUpdateWaitsForTheNextUpdate)
{
    // Scheduled with mode 3 during the first mask-2 pass: runs in the second.
    calls->ScheduleDelayedCall(ScheduleFromCallback, target, 0.0f, Tag(3), 0.0f, nullptr, kRunDynamicFrameRate);
    RunFrame(0.01);
    EXPECT_EQ((std::vector<Call>{{3, 3, 2}, {103, 3, 3}}), s_Calls);
}

// Mode 10 shares no bit with mask 1, so the fixed steps of frame 4 pass the entry by. Both mask-2
// passes of frame 3 do match it and must still leave it queued.
TEST_F(DelayedCalls, NextFrameEntryRunsInTheFirstFrameClockPassOfTheNextFrame)
{
    // Scheduled with mode 10 and delay 0 at the start of frame 3: due at once,
    // but not before frame 4, and then only in a mask-2 pass.
    calls->ScheduleDelayedCall(ScheduleFromCallback, target, 0.0f, Tag(10), 0.0f, nullptr, kRunStartupFrame);
    RunFrame(0.01);
    ASSERT_EQ((std::vector<Call>{{10, 3, 4}}), s_Calls);
    RunFrame(0.05); // fixed steps run in this frame too
    RunFrame(0.05);
    EXPECT_EQ((std::vector<Call>{{10, 3, 4}, {110, 4, 2}}), s_Calls);
}

// Frames alternate between 0.1 and 0.0 seconds, so the entry must also run while game time stands
// still. The second mask-2 pass of a frame, recorded as pass 3, must not run it again.
TEST_F(DelayedCalls, NegativeRepeatRateRunsOncePerFrame)
{
    calls->ScheduleDelayedCall(Record, target, 0.0f, Tag(7), -1.0f, RecordCleanup, 10);
    for (int i = 0; i < 5; ++i)
        RunFrame(i % 2 ? 0.0 : 0.1);
    EXPECT_EQ((std::vector<Call>{{7, 3, 2}, {7, 4, 2}, {7, 5, 2}, {7, 6, 2}, {7, 7, 2}}), s_Calls);
    EXPECT_TRUE(s_Cleanups.empty());
    EXPECT_EQ(1u, calls->GetEntryCount());
    // The null matcher leaves user data out of the comparison. Ending the repetition is what
    // triggers the cleanup, not the five runs.
    calls->CancelDelayedCall(target, Record, nullptr, nullptr);
    EXPECT_EQ((std::vector<int>{7}), s_Cleanups);
    EXPECT_EQ(0u, calls->GetEntryCount());
}

// The expected order corresponds to due times 0.02, 0.05, 0.12, 0.13 and 0.22. After the run at
// 0.22 nothing else is ahead, so the copy due at 0.32 stays queued.
TEST_F(DelayedCalls, RepeatingEntryRunsAgainWhenItsNewPlaceIsStillAhead)
{
    // A repeats every 0.1 from 0.02; B is due at 0.05, C at 0.13; game time
    // reaches 0.34 in one update. A's copy keeps its timestamp, so the update
    // visits it again whenever it lands before the entry visited next.
    calls->ScheduleDelayedCall(Record, target, 0.0f, Tag(1), 0.1f, nullptr, kRunDynamicFrameRate);
    calls->ScheduleDelayedCall(Record, target, 0.03f, Tag(2), 0.0f, nullptr, kRunDynamicFrameRate);
    calls->ScheduleDelayedCall(Record, target, 0.11f, Tag(3), 0.0f, nullptr, kRunDynamicFrameRate);
    // Time is stepped by hand because RunFrame would issue two mask-2 passes, and the checks need
    // exactly one.
    s_Now += 0.32;
    time->Update();
    calls->Update(2);
    EXPECT_EQ((std::vector<int>{1, 2, 1, 3, 1}), CalledTags());
    EXPECT_EQ(1u, calls->GetEntryCount());
    calls->Update(2); // its copy due at 0.32 runs in the next update
    EXPECT_EQ((std::vector<int>{1, 2, 1, 3, 1, 1}), CalledTags());
}

// Adding 1e-30 to a due time near 0.02 is lost in rounding, so a copy is due at the same moment as
// the entry just run. Each update must still end after one run of both.
TEST_F(DelayedCalls, RepeatRateTooSmallToMoveTheDueTimeRunsOncePerUpdate)
{
    // Two such entries would otherwise overtake each other forever.
    calls->ScheduleDelayedCall(Record, target, 0.0f, Tag(1), 1e-30f, nullptr, kRunDynamicFrameRate);
    calls->ScheduleDelayedCall(Record, target, 0.0f, Tag(2), 1e-30f, nullptr, kRunDynamicFrameRate);
    calls->Update(2);
    calls->Update(2);
    EXPECT_EQ((std::vector<int>{1, 2, 1, 2}), CalledTags());
}

// Callbacks carry no captures, so they get the manager and target from here. The pointers outlive
// the test that set them; a test must assign the ones its callbacks use.
DelayedCallManager* s_Manager = nullptr;
Object* s_CancelTarget = nullptr;
void CancelTagTwo(Object* object, void* userData)
{
    Record(object, userData);
    s_Manager->CancelDelayedCall(s_CancelTarget, Record, SameTag, Tag(2));
}

// Tag 2 directly follows the running entry, so the update must cope with its successor vanishing
// during the callback. Cleanup 2 precedes cleanup 1 because cancelling cleans up at once, while
// tag 1's own cleanup waits for its callback to return.
TEST_F(DelayedCalls, CancellingTheNextEntryFromACallbackSkipsNothing)
{
    s_Manager = calls;
    s_CancelTarget = target;
    calls->ScheduleDelayedCall(CancelTagTwo, target, 0.1f, Tag(1), 0.0f, RecordCleanup, 3);
    for (int tag = 2; tag <= 4; ++tag)
        calls->ScheduleDelayedCall(Record, target, 0.1f, Tag(tag), 0.0f, RecordCleanup, 3);
    RunFrame(0.2);
    EXPECT_EQ((std::vector<int>{1, 3, 4}), CalledTags());
    EXPECT_EQ((std::vector<int>{2, 1, 3, 4}), s_Cleanups); // the cancelled entry's cleanup ran once
    EXPECT_EQ(0u, calls->GetEntryCount());
}

void CancelItself(Object* object, void* userData)
{
    Record(object, userData);
    s_Manager->CancelDelayedCall(object, CancelItself, nullptr, nullptr);
}

// With a repeat rate of 0.01, tag 1 would run again in the second frame if the cancel did not end
// the repetition. Its cleanup must run once, and tag 2 shows that the update carries on.
TEST_F(DelayedCalls, RepeatingEntryMayCancelItselfFromItsCallback)
{
    s_Manager = calls;
    calls->ScheduleDelayedCall(CancelItself, target, 0.0f, Tag(1), 0.01f, RecordCleanup, kRunDynamicFrameRate);
    calls->ScheduleDelayedCall(Record, target, 0.0f, Tag(2), 0.0f, nullptr, kRunDynamicFrameRate);
    RunFrame(0.1);
    RunFrame(0.1);
    EXPECT_EQ((std::vector<int>{1, 2}), CalledTags());
    EXPECT_EQ((std::vector<int>{1}), s_Cleanups);
}

// Game time reaches 0.17, then 0.42. Tag 1 is due near 0.12, tag 3 near 0.22 and tag 2 near 0.32,
// hence the cleanup order 1, 3, 2. Tag 2 has a repeat rate but is not queued again once its object
// is gone.
TEST_F(DelayedCalls, EntriesOfADestroyedObjectOnlyCleanUp)
{
    Target* doomed = NewTarget();
    calls->ScheduleDelayedCall(Record, doomed, 0.1f, Tag(1), 0.0f, RecordCleanup, 3);
    calls->ScheduleDelayedCall(Record, doomed, 0.3f, Tag(2), 0.5f, RecordCleanup, 3);
    calls->ScheduleDelayedCall(Record, target, 0.2f, Tag(3), 0.0f, RecordCleanup, 3);
    DestroySingleObject(doomed);
    RunFrame(0.15);
    EXPECT_EQ((std::vector<int>{1}), s_Cleanups); // removed at its due time, not before
    EXPECT_EQ(2u, calls->GetEntryCount());
    RunFrame(0.25);
    EXPECT_EQ((std::vector<int>{3}), CalledTags());
    EXPECT_EQ((std::vector<int>{1, 3, 2}), s_Cleanups);
    EXPECT_EQ(0u, calls->GetEntryCount());
}

// Compared with tag 1, the others change the user data, the callback and the object in turn, so a
// match that ignored one of these would show up.
TEST_F(DelayedCalls, CancelMatchesObjectCallbackAndUserData)
{
    Target* other = NewTarget();
    calls->ScheduleDelayedCall(Record, target, 1.0f, Tag(1), 0.0f, RecordCleanup, 3);
    calls->ScheduleDelayedCall(Record, target, 1.0f, Tag(2), 0.0f, RecordCleanup, 3);
    calls->ScheduleDelayedCall(RecordOther, target, 1.0f, Tag(3), 0.0f, RecordCleanup, 3);
    calls->ScheduleDelayedCall(Record, other, 1.0f, Tag(4), 0.0f, RecordCleanup, 3);

    EXPECT_TRUE(calls->HasDelayedCall(target, Record, SameTag, Tag(2)));
    EXPECT_FALSE(calls->HasDelayedCall(target, Record, SameTag, Tag(3)));
    EXPECT_TRUE(calls->HasDelayedCall(target, RecordOther, nullptr, nullptr));
    EXPECT_FALSE(calls->HasDelayedCall(nullptr, Record, nullptr, nullptr));

    calls->CancelDelayedCall(target, Record, SameTag, Tag(2));
    EXPECT_EQ((std::vector<int>{2}), s_Cleanups);
    EXPECT_FALSE(calls->HasDelayedCall(target, Record, SameTag, Tag(2)));
    EXPECT_TRUE(calls->HasDelayedCall(target, Record, SameTag, Tag(1)));

    calls->CancelDelayedCallPair(target, Record, RecordOther);
    EXPECT_EQ((std::vector<int>{2, 1, 3}), s_Cleanups);
    EXPECT_EQ(1u, calls->GetEntryCount());
    EXPECT_TRUE(calls->HasDelayedCall(other, Record, nullptr, nullptr));
    DestroySingleObject(other);
}

// The entry is due at 0.52: game time 0.32 leaves the object alive and 0.62 destroys it. The ID is
// saved first because doomed can't be read afterwards.
TEST_F(DelayedCalls, DestroyObjectDelayedDestroysAtItsTime)
{
    Target* doomed = NewTarget();
    const int id = doomed->GetInstanceID();
    DestroyObjectDelayed(doomed, 0.5f);
    DestroyObjectDelayed(nullptr, 0.1f);
    RunFrame(0.3);
    EXPECT_NE(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(1u, calls->GetEntryCount()); // the null object's entry was dropped
    RunFrame(0.3);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(1, s_TargetsDestroyed);
    EXPECT_EQ(0u, calls->GetEntryCount());
}

// None of the entries is near its due time, so only the clearing can run them. The kRunOnClearAll
// bit gives tag 2 its call as well as its cleanup.
TEST_F(DelayedCalls, ClearAllDestroysDelayedObjectsAndOnlyCleansUpTheRest)
{
    Target* doomed = NewTarget();
    const int id = doomed->GetInstanceID();
    DestroyObjectDelayed(doomed, 100.0f);
    calls->ScheduleDelayedCall(Record, target, 50.0f, Tag(1), 0.0f, RecordCleanup, 3);
    calls->ScheduleDelayedCall(Record, target, 60.0f, Tag(2), 0.0f, RecordCleanup, 3 | kRunOnClearAll);
    DeleteObjectLocked(calls); // its main-thread cleanup clears the entries
    // TearDown passes calls to DeleteObjectLocked, so it must not keep the deleted manager's
    // address.
    calls = nullptr;
    EXPECT_EQ(nullptr, GetDelayedCallManagerPtr());
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(1, s_TargetsDestroyed);
    EXPECT_EQ((std::vector<int>{2}), CalledTags());
    EXPECT_EQ((std::vector<int>{1, 2}), s_Cleanups);
}

TEST_F(DelayedCalls, DueTimeCountsFromTheModesClock)
{
    // Game time 0.02 + 0.05; fixed time stays at 0.06 after the frame's steps.
    RunFrame(0.05);
    // The test depends on this gap. A mode with the fixed bit counts from fixed time, so tag 1 is
    // due at 0.065, before game time 0.07; tag 2 is due at 0.075.
    ASSERT_LT(time->GetFixedTime(), time->GetDynamicTime());
    // Fixed clock: due at fixed time + 0.005 < game time, so the mask-2 pass runs it now.
    calls->ScheduleDelayedCall(Record, target, 0.005f, Tag(1), 0.0f, nullptr, kRunFixedFrameRate | kRunDynamicFrameRate);
    // Frame clock: due at game time + 0.005, so not yet.
    calls->ScheduleDelayedCall(Record, target, 0.005f, Tag(2), 0.0f, nullptr, kRunDynamicFrameRate);
    calls->Update(2);
    EXPECT_EQ((std::vector<int>{1}), CalledTags());
}

// NaN compares false with every number, so as a due time it would also upset the sorting; entries
// are therefore added both before and after it. Taken as no delay, tag 9 runs first.
TEST_F(DelayedCalls, NaNDelayCountsAsNoDelayAndKeepsTheOrder)
{
    // A NaN delay would otherwise be a wait that never ends.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    calls->ScheduleDelayedCall(Record, target, 0.2f, Tag(2), 0.0f, RecordCleanup, 3);
    calls->ScheduleDelayedCall(Record, target, nan, Tag(9), 0.0f, RecordCleanup, 3);
    calls->ScheduleDelayedCall(Record, target, 0.1f, Tag(1), 0.0f, RecordCleanup, 3);
    calls->ScheduleDelayedCall(Record, target, 0.3f, Tag(3), 0.0f, RecordCleanup, 3);
    for (int i = 0; i < 3; ++i)
        RunFrame(0.2);
    EXPECT_EQ((std::vector<int>{9, 1, 2, 3}), CalledTags());
    EXPECT_EQ(0u, calls->GetEntryCount());
    EXPECT_EQ((std::vector<int>{9, 1, 2, 3}), s_Cleanups);
}

// Only the context slot is emptied. The fixture's manager stays alive, so the last check can show
// that no entry reached it, and the target survives despite the zero delay.
TEST_F(DelayedCalls, DestroyObjectDelayedWithoutAManagerIsReported)
{
    SetManagerInContext(kDelayedCallManagerIndex, nullptr);
    CapturedConsole console;
    DestroyObjectDelayed(target, 0.0f);
    EXPECT_TRUE(console.Contains("the delayed call manager is not loaded"));
    EXPECT_NE(nullptr, Object::IDToPointer(targetID()));
    EXPECT_EQ(0u, calls->GetEntryCount());
}
}
} // namespace delayed_call_manager_tests
