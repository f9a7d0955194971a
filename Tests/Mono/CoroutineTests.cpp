#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>
#include <thread>

#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Mono/Behaviours/Coroutine.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Scene/Managers/DelayedCallManager.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Lifecycle/GarbageCollectSharedAssets.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/Scene/Player/PlayerStartup.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace coroutine_tests
{
using namespace MonoTest;

// An operation the test completes by hand.
class ManualOperation : public AsyncOperation
{
public:
    bool done = false;
    bool IsDone() const override { return done; }
    float GetProgress() const override { return done ? 1.0f : 0.0f; }
};

class CoroutineTest : public PlayerScriptTest
{
protected:
    std::string Probe(const char* method, ScriptingObjectPtr host, ScriptingObjectPtr a = nullptr, ScriptingObjectPtr b = nullptr)
    {
        ScriptingInvocation invocation;
        invocation.AddObject(host);
        if (a != nullptr)
            invocation.AddObject(a);
        if (b != nullptr)
            invocation.AddObject(b);
        return ToText(CallProbe("CoroutineProbes", method, invocation));
    }
    // A managed AsyncOperation over the native one.
    static ScriptingObjectPtr Wrap(AsyncOperation* operation)
    {
        ScriptingObjectPtr managed = ScriptingObjectNew(EngineClass("AsyncOperation"));
        ScriptingFieldPtr pointerField =
            managed != nullptr ? ScriptingClassGetField(ScriptingObjectGetClass(managed), "m_NativeOperation") : nullptr;
        if (pointerField == nullptr)
            return nullptr;
        void* address = operation;
        memcpy(reinterpret_cast<char*>(managed) + ScriptingFieldGetOffset(pointerField), &address, sizeof(address));
        return managed;
    }
    static ScriptingObjectPtr Str(const char* text)
    {
        return reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(text));
    }
    static ScriptingObjectPtr BoxInt(int value)
    {
        return ScriptingValueBox(ScriptingClassFromName("mscorlib.dll", "System", "Int32"), &value);
    }
    // The wait CoroutineTiming yields and where it starts its coroutine;
    // clears the recorded events.
    static void SetTiming(const char* wait, bool fromStart)
    {
        ClearRecordedEvents();
        ScriptingInvocation set;
        set.AddString(wait);
        CallProbe("CoroutineProbes", "SetTimingWait", set);
        ScriptingInvocation start;
        start.AddString(fromStart ? "yes" : "no");
        CallProbe("CoroutineProbes", "SetTimingFromStart", start);
    }
    // Runs a CoroutineTiming (beside an OtherUpdater) for `frames` frames with
    // the given wait, its coroutine started from Update of the first frame or
    // from Start; gives what was recorded.
    static std::string TimedWait(const char* wait, bool fromStart, int frames)
    {
        SetTiming(wait, fromStart);
        Orvix::GameObject* go = NewGameObject("T");
        EXPECT_NE(nullptr, Add(*go, "CoroutineTiming"));
        EXPECT_NE(nullptr, Add(*go, "OtherUpdater"));
        Frames(frames);
        DestroyObjectWithChecks(go);
        return WithoutFixedSteps(RecordedEvents());
    }
    MonoBehaviour* Host(const char* name = "Host")
    {
        Orvix::GameObject* go = NewGameObject(name);
        return Add(*go, "CoroutineHost");
    }
};

TEST_F(CoroutineTest, WaitsForTheNextFrameResumeAfterEveryUpdateOfThatFrame)
{
    // A NaN or negative delay is no delay; a plain value waits as null does.
    for (const char* wait : {"null", "seconds0", "other", "number", "secondsNaN", "secondsNegative"})
    {
        EXPECT_EQ("Update1,Begin1,Other,Late1,Update2,Other,Resume2,Late2", TimedWait(wait, false, 2)) << wait;
        EXPECT_EQ("Start0,Begin0,Update1,Other,Late1,Update2,Other,Resume2,Late2", TimedWait(wait, true, 2)) << wait;
    }
}

TEST_F(CoroutineTest, AnEndlessWaitNeverResumesAndLeavesOtherWaitsOnTime)
{
    EXPECT_EQ("Update1,Begin1,Other,Late1,Update2,Other,Late2,Update3,Other,Late3",
              TimedWait("secondsInfinity", false, 3));
    // A NaN wait scheduled before others must not upset their order.
    SetTiming("secondsNaN", false);
    Orvix::GameObject* go = NewGameObject("T");
    ASSERT_NE(nullptr, Add(*go, "CoroutineTiming"));
    MonoBehaviour* host = Host();
    Frames(1);
    EXPECT_EQ("handle", Probe("StartOneFrame", host->GetInstance()));
    Frames(2);
    const std::string events = RecordedEvents();
    EXPECT_NE(std::string::npos, events.find("Resume2")) << events;
    EXPECT_NE(std::string::npos, events.find("OneFrame:done")) << events;
    DestroyObjectWithChecks(go);
}

TEST_F(CoroutineTest, WaitForFixedUpdateResumesRightAfterAFixedUpdate)
{
    Orvix::GameObject* go = NewGameObject("F");
    MonoBehaviour* waiter = Add(*go, "FixedWaiter");
    ASSERT_NE(nullptr, waiter);
    Frames(1);
    ClearRecordedEvents();
    EXPECT_EQ("handle", Probe("StartFixed", waiter->GetInstance()));
    std::string events;
    for (int i = 0; i < 200 && events.find("ResumeFixed") == std::string::npos; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Frames(1);
        events = RecordedEvents();
    }
    const size_t resumed = events.find("ResumeFixed");
    ASSERT_NE(std::string::npos, resumed) << events;
    EXPECT_EQ(0u, events.find("FixedUpdate,")) << events;
    EXPECT_EQ(resumed - strlen("FixedUpdate,"), events.rfind("FixedUpdate,", resumed)) << events;
}

TEST_F(CoroutineTest, AnAssetOnlyARunningCoroutineHoldsSurvivesTheUnusedAssetCollection)
{
    MonoBehaviour* host = Host();
    ASSERT_NE(nullptr, host);
    EXPECT_EQ("handle", Probe("StartHoldingAsset", host->GetInstance()));
    Frames(1);
    ClearRecordedEvents();
    CollectUnusedAssets(0);
    Frames(1);
    EXPECT_EQ("Held:True", RecordedEvents());
}

// Headless frames do not render, and only rendering frames have an end-of-frame pass.
TEST_F(CoroutineTest, WaitForEndOfFrameNeverResumesInHeadlessFrames)
{
    MonoBehaviour* host = Host();
    ASSERT_NE(nullptr, host);
    EXPECT_EQ("handle", Probe("StartEndOfFrame", host->GetInstance()));
    Frames(3);
    EXPECT_EQ("", RecordedEvents());
    EXPECT_EQ(1u, host->GetCoroutineCount());
}

TEST_F(CoroutineTest, ACoroutineThatNeverYieldsRunsInsideTheStartAndGivesNoHandle)
{
    MonoBehaviour* host = Host();
    ASSERT_NE(nullptr, host);
    EXPECT_EQ("null", Probe("StartImmediate", host->GetInstance()));
    EXPECT_EQ("Immediate", RecordedEvents());
    EXPECT_EQ(0u, host->GetCoroutineCount());
}

// The step's exception is logged once, with the iterator's frame naming the script's file and line,
// and ends the coroutine; both the first step and a later, scheduled one.
TEST_F(CoroutineTest, AThrowingStepIsLoggedWithItsTraceAndEndsTheCoroutine)
{
    int logged = 0;
    for (const bool atOnce : {true, false})
    {
        ++logged; // the console keeps the earlier case's lines
        ClearRecordedEvents();
        MonoBehaviour* host = Host();
        ASSERT_NE(nullptr, host);
        ScriptingInvocation start;
        start.AddObject(host->GetInstance());
        start.AddBoolean(atOnce);
        EXPECT_EQ(atOnce ? "null" : "handle", ToText(CallProbe("CoroutineProbes", "StartThrowing", start))) << atOnce;
        Frames(2);
        EXPECT_EQ(atOnce ? "" : "Throwing:resumed", RecordedEvents()) << atOnce;
        EXPECT_EQ(logged, console.Count("InvalidOperationException: thrown by the coroutine\n")) << console.Text();
        EXPECT_EQ(logged, console.Count("Throwing>")) << console.Text();
        EXPECT_EQ(logged, console.Count(":MoveNext () (at Tests/Mono/Scripts/Coroutines.cs:")) << console.Text();
        EXPECT_EQ(logged, console.Count("(Filename: Tests/Mono/Scripts/Coroutines.cs Line: ")) << console.Text();
        EXPECT_EQ(0u, host->GetCoroutineCount()) << atOnce;
    }
}

TEST_F(CoroutineTest, AnInactiveGameObjectCannotStartACoroutine)
{
    Orvix::GameObject* go = NewGameObject("Sleeper");
    MonoBehaviour* host = Add(*go, "CoroutineHost");
    ASSERT_NE(nullptr, host);
    go->SetActive(false);
    EXPECT_EQ("null", Probe("StartImmediate", host->GetInstance()));
    EXPECT_EQ("", RecordedEvents());
    EXPECT_EQ(1, console.Count("Coroutine couldn't be started because the the game object 'Sleeper' is inactive!"));
    EXPECT_EQ("null", Probe("StartByName", host->GetInstance(), Str("Named"), BoxInt(1)));
    EXPECT_EQ(1, console.Count("Coroutine 'Named' couldn't be started because the the game object 'Sleeper' is inactive!"));
}

TEST_F(CoroutineTest, StartingWithoutARoutineRaisesBeforeAnyOtherCheck)
{
    Orvix::GameObject* go = NewGameObject("Sleeper");
    MonoBehaviour* host = Add(*go, "CoroutineHost");
    ASSERT_NE(nullptr, host);
    for (bool active : {true, false})
    {
        go->SetActive(active);
        EXPECT_EQ("NullReferenceException:(null)|NullReferenceException:(null)|NullReferenceException:(null)",
                  Probe("StartWithoutRoutine", host->GetInstance()))
            << active;
    }
    EXPECT_EQ(0, console.Count("couldn't be started")) << console.Text();
    EXPECT_EQ(0u, host->GetCoroutineCount());
}

// A behaviour stops only its own coroutines: another's handle leaves that
// coroutine running.
TEST_F(CoroutineTest, StoppingAnotherBehavioursHandleLeavesItsCoroutineRunning)
{
    Orvix::GameObject* go = NewGameObject("Pair");
    MonoBehaviour* owner = Add(*go, "CoroutineHost");
    MonoBehaviour* other = Add(*go, "CoroutineHost");
    ASSERT_NE(nullptr, owner);
    ASSERT_NE(nullptr, other);
    EXPECT_EQ("ok", Probe("StopThroughOther", owner->GetInstance(), other->GetInstance()));
    ClearRecordedEvents();
    Frames(2);
    EXPECT_EQ("Tick,Tick", RecordedEvents());
    EXPECT_EQ(1u, owner->GetCoroutineCount());
    EXPECT_EQ(0, console.Count("Coroutine continue failure")) << console.Text();
}

TEST_F(CoroutineTest, YieldingTheHandleOfAFinishedCoroutineContinuesAtOnce)
{
    MonoBehaviour* host = Host();
    ASSERT_NE(nullptr, host);
    ASSERT_EQ("handle", Probe("StartOneFrame", host->GetInstance()));
    Frames(1);
    EXPECT_EQ("OneFrame:done", RecordedEvents());
    EXPECT_EQ("null", Probe("WaitForShared", host->GetInstance()));
    EXPECT_EQ("OneFrame:done,C:waiting,C:resumed", RecordedEvents());
}

TEST_F(CoroutineTest, AScriptableObjectCannotStartACoroutine)
{
    MonoBehaviour* host = Host();
    ASSERT_NE(nullptr, host);
    ScriptingInvocation make(host->GetClass(), "Immediate");
    make.object = host->GetInstance();
    ScriptingObjectPtr enumerator = make.Invoke();
    ASSERT_NE(nullptr, enumerator);
    MonoBehaviour* asset = ObjectCast<MonoBehaviour>(ScriptingObjectToObject(CreateScriptableObject(ScriptingClassToSystemType(TestClass("TestAsset")))));
    ASSERT_NE(nullptr, asset);
    asset->SetName("Asset");
    EXPECT_EQ(nullptr, asset->StartCoroutineFromEnumerator(enumerator));
    EXPECT_EQ(1, console.Count("Coroutine couldn't be started because the the game object 'Asset' is inactive!"));
    EXPECT_EQ(std::string::npos, RecordedEvents().find("Immediate"));
}

TEST_F(CoroutineTest, OnlyOneCoroutineMayWaitForAnother)
{
    MonoBehaviour* host = Host();
    ASSERT_NE(nullptr, host);
    EXPECT_EQ("handle", Probe("StartForever", host->GetInstance()));
    EXPECT_EQ("handle,null", Probe("TwoWaiters", host->GetInstance()));
    EXPECT_EQ(1, console.Count(kCoroutineAlreadyWaitedForMessage));
    EXPECT_EQ(2u, host->GetCoroutineCount()) << "the second waiter ended at once";
    Frames(2);
    EXPECT_EQ(std::string::npos, RecordedEvents().find("B:resumed"));
}

TEST_F(CoroutineTest, StoppingTheAwaitedCoroutineEndsItsWaiterWithoutResumingIt)
{
    MonoBehaviour* host = Host();
    ASSERT_NE(nullptr, host);
    ASSERT_EQ("handle", Probe("StartForever", host->GetInstance()));
    ClearRecordedEvents();
    EXPECT_EQ("handle,null", Probe("TwoWaiters", host->GetInstance()));
    ASSERT_EQ(2u, host->GetCoroutineCount());
    Probe("StopShared", host->GetInstance());
    EXPECT_EQ(0u, host->GetCoroutineCount());
    Frames(2);
    EXPECT_EQ("A:waiting,B:waiting", RecordedEvents());
}

TEST_F(CoroutineTest, AnOperationYieldedTwiceIsReportedAndTheSecondWaitsAFrame)
{
    MonoBehaviour* host = Host();
    ASSERT_NE(nullptr, host);
    ManualOperation* operation = new ManualOperation();
    ScriptingObjectPtr managed = Wrap(operation);
    ASSERT_NE(nullptr, managed);

    EXPECT_EQ("handle,handle", Probe("WaitTwiceOn", host->GetInstance(), managed));
    EXPECT_EQ(1, console.Count(kAsyncOperationYieldedTwiceMessage));
    EXPECT_EQ(2, operation->GetRefCount()) << "the waiting coroutine retains it";
    Frames(1);
    EXPECT_EQ("B:resumed", RecordedEvents());
    operation->done = true;
    operation->NotifyWaiter();
    EXPECT_EQ("B:resumed,A:resumed", RecordedEvents());
    EXPECT_EQ(1, operation->GetRefCount());
    EXPECT_EQ(0u, host->GetCoroutineCount());
    operation->Release();
}

// Resumed by its operation, the coroutine awaits it no longer: stopping itself then or a
// frame later ends it once, and its record is not handed out twice. Started natively, no
// script handle keeps the record.
TEST_F(CoroutineTest, ACoroutineThatStopsItselfAfterAnOperationEndsOnce)
{
    for (const char* method : {"StopAllRightAfter", "StopAllAFrameAfter"})
    {
        SCOPED_TRACE(method);
        MonoBehaviour* host = Host();
        ASSERT_NE(nullptr, host);
        ManualOperation* operation = new ManualOperation();
        ScriptingObjectPtr managed = Wrap(operation);
        ASSERT_NE(nullptr, managed);
        ClearRecordedEvents();
        ScriptingMethod start = host->FindMessageMethod(method);
        ASSERT_NE(nullptr, start.method);
        ASSERT_NE(nullptr, host->CallMethodMaybeCoroutine(start, managed));
        operation->done = true;
        operation->NotifyWaiter();
        Frames(3);
        EXPECT_EQ("S:resumed", RecordedEvents());
        EXPECT_EQ(0u, host->GetCoroutineCount());
        EXPECT_EQ(1, operation->GetRefCount());
        Coroutine* first = Coroutine::Create();
        Coroutine* second = Coroutine::Create();
        EXPECT_NE(first, second);
        for (Coroutine* record : {first, second})
        {
            record->refCount = 1;
            Coroutine::Release(record);
        }
        operation->Release();
    }
}

// Each awaited operation is let go of once it resumes the coroutine.
TEST_F(CoroutineTest, EveryAwaitedOperationIsReleasedWhenItResumes)
{
    MonoBehaviour* host = Host();
    ASSERT_NE(nullptr, host);
    ManualOperation* a = new ManualOperation();
    ManualOperation* b = new ManualOperation();
    ClearRecordedEvents();
    EXPECT_EQ("handle", Probe("WaitForBothOn", host->GetInstance(), Wrap(a), Wrap(b)));
    EXPECT_EQ(2, a->GetRefCount());
    a->done = true;
    a->NotifyWaiter();
    EXPECT_EQ(1, a->GetRefCount());
    EXPECT_EQ(2, b->GetRefCount());
    b->done = true;
    b->NotifyWaiter();
    EXPECT_EQ("W:a,W:b", RecordedEvents());
    EXPECT_EQ(1, b->GetRefCount());
    a->Release();
    b->Release();
}

TEST_F(CoroutineTest, StartByNamePassesTheArgumentAndStopByNameEndsTheOldest)
{
    MonoBehaviour* host = Host();
    ASSERT_NE(nullptr, host);
    EXPECT_EQ("handle", Probe("StartByName", host->GetInstance(), Str("Named"), BoxInt(7)));
    EXPECT_EQ("handle", Probe("StartByName", host->GetInstance(), Str("Named"), BoxInt(8)));
    EXPECT_EQ("null", Probe("StartByName", host->GetInstance(), Str("NotACoroutine"), BoxInt(9)));
    EXPECT_EQ("null", Probe("StartByName", host->GetInstance(), Str("Missing"), BoxInt(1)));
    EXPECT_EQ(1, console.Count("Coroutine 'Missing' couldn't be started!"));
    EXPECT_EQ("Named:7,Named:8,Plain:9", RecordedEvents());
    ASSERT_EQ(2u, host->GetCoroutineCount());
    // Both wait for a delayed call: the stop cancels both continuations.
    Probe("StopByName", host->GetInstance(), Str("Named"));
    EXPECT_EQ(0u, host->GetCoroutineCount());
    Frames(1);
    EXPECT_EQ("Named:7,Named:8,Plain:9", RecordedEvents());
}

TEST_F(CoroutineTest, DeactivatingTheGameObjectStopsItsCoroutinesAndDestroyingItDropsThem)
{
    MonoBehaviour* host = Host("Deact");
    ASSERT_NE(nullptr, host);
    ASSERT_EQ("handle", Probe("StartForever", host->GetInstance()));
    host->GetGameObject().SetActive(false);
    EXPECT_EQ(0u, host->GetCoroutineCount());
    EXPECT_FALSE(GetDelayedCallManager().HasDelayedCall(host, Coroutine::ContinueCallback, nullptr, nullptr));

    MonoBehaviour* other = Host("Gone");
    ASSERT_NE(nullptr, other);
    ASSERT_EQ("handle", Probe("StartForever", other->GetInstance()));
    ClearRecordedEvents();
    DestroyObjectWithChecks(&other->GetGameObject());
    Frames(2);
    EXPECT_EQ("", RecordedEvents());
    EXPECT_EQ(0, console.Count("Coroutine continue failure"));
}

// The handle's finalizer runs on the runtime's own thread; the release waits
// for the main thread.
TEST_F(CoroutineTest, AHandleReleasedFromAnotherThreadIsFreedOnTheMainThread)
{
    MonoBehaviour* host = Host();
    ASSERT_NE(nullptr, host);
    ASSERT_EQ("handle", Probe("StartForever", host->GetInstance()));
    ScriptingFieldPtr sharedField = ScriptingClassGetField(TestClass("CoroutineHost"), "shared");
    ASSERT_NE(nullptr, sharedField);
    ScriptingObjectPtr handle = nullptr;
    memcpy(&handle, reinterpret_cast<char*>(host->GetInstance()) + ScriptingFieldGetOffset(sharedField), sizeof(handle));
    Coroutine* record = static_cast<Coroutine*>(GetNativeHandleRecord(handle));
    ASSERT_NE(nullptr, record);
    host->StopAllCoroutines();
    EXPECT_EQ(1, record->finished) << "kept for its handle";
    EXPECT_EQ(1, record->hasManagedHandle);
    DrainMainThreadReleases();
    std::thread finalizer([record]() { Coroutine::ReleaseManagedHandleFromAnyThread(record); });
    finalizer.join();
    EXPECT_EQ(1u, DrainMainThreadReleases());
    // The record is gone: the handle's own finalizer must find nothing.
    memset(reinterpret_cast<char*>(handle) + ScriptingFieldGetOffset(ScriptingClassGetField(EngineClass("Coroutine"), "m_Ptr")), 0,
           sizeof(void*));
    EXPECT_EQ(0u, host->GetCoroutineCount());
}

// A freed record serves the next coroutine, cleared, without a heap
// allocation: the new coroutine is counted, held by its handle and stopped as
// a new record would be.
TEST_F(CoroutineTest, AFreedRecordServesTheNextCoroutineCleared)
{
    MonoBehaviour* host = Host();
    ASSERT_NE(nullptr, host);
    ScriptingFieldPtr sharedField = ScriptingClassGetField(TestClass("CoroutineHost"), "shared");
    ASSERT_NE(nullptr, sharedField);
    const int pointerOffset = ScriptingFieldGetOffset(ScriptingClassGetField(EngineClass("Coroutine"), "m_Ptr"));
    auto sharedHandle = [&]() {
        ScriptingObjectPtr handle = nullptr;
        memcpy(&handle, reinterpret_cast<char*>(host->GetInstance()) + ScriptingFieldGetOffset(sharedField), sizeof(handle));
        return handle;
    };

    ASSERT_EQ("handle", Probe("StartForever", host->GetInstance()));
    ScriptingObjectPtr firstHandle = sharedHandle();
    Coroutine* first = static_cast<Coroutine*>(GetNativeHandleRecord(firstHandle));
    ASSERT_NE(nullptr, first);
    host->StopAllCoroutines();
    Coroutine::ReleaseManagedHandle(first);
    // The record is freed: the handle's own finalizer must find nothing.
    memset(reinterpret_cast<char*>(firstHandle) + pointerOffset, 0, sizeof(void*));

    SetAllocationCounting(true);
    const std::string started = Probe("StartForever", host->GetInstance());
    SetAllocationCounting(false);
    ASSERT_EQ("handle", started);
    EXPECT_EQ(0u, GetAllocationCount(kMemNewDelete)) << "the start takes the freed record";
    Coroutine* second = static_cast<Coroutine*>(GetNativeHandleRecord(sharedHandle()));
    EXPECT_EQ(first, second);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(0, second->finished);
    EXPECT_EQ(1, second->hasManagedHandle);
    EXPECT_EQ(host, second->owner);
    EXPECT_EQ(nullptr, second->waiter);
    EXPECT_EQ(nullptr, second->awaited);
    EXPECT_EQ(nullptr, second->awaitedOperation);
    EXPECT_EQ(1u, host->GetCoroutineCount());
    host->StopAllCoroutines();
    EXPECT_EQ(1, second->finished);
    EXPECT_EQ(0u, host->GetCoroutineCount());
}

// A finished coroutine whose handle a script keeps waits for that handle; the
// runtime runs no finalizers when it shuts down, so the record is freed then.
TEST(CoroutineRecords, AFinishedCoroutineKeptByItsHandleIsFreedWhenTheRuntimeEnds)
{
    if (!InFreshTestProcess())
    {
        const ChildResult child = RunTestInFreshProcess("CoroutineRecords.AFinishedCoroutineKeptByItsHandleIsFreedWhenTheRuntimeEnds");
        const std::string folder = MarkedLines(child.output, "@@");
        if (!folder.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder.substr(0, folder.size() - 1), ignored);
        }
        EXPECT_EQ(0, child.exitCode) << child.output;
        EXPECT_EQ("running 0\nfinished 1\nafter shutdown 0\n", MarkedLines(child.output, "%%")) << child.output;
        return;
    }
    if (!LaunchPlayerWithTestScripts())
        _exit(3);
    printf("@@%s\n", AppFolder().c_str());
    Orvix::GameObject* go = NewGameObject("Host");
    MonoBehaviour* host = ObjectCast<MonoBehaviour>(AddScript(*go, "CoroutineHost"));
    if (host == nullptr)
        _exit(4);
    ScriptingInvocation start;
    start.AddObject(host->GetInstance());
    CallProbe("CoroutineProbes", "StartOneFrame", start);
    printf("%%%%running %zu\n", CountCoroutinesHeldOnlyByHandles());
    PlayerRunFrameLoop(true, 1);
    printf("%%%%finished %zu\n", CountCoroutinesHeldOnlyByHandles());
    CleanupPlayer(true);
    printf("%%%%after shutdown %zu\n", CountCoroutinesHeldOnlyByHandles());
    fflush(stdout);
    _exit(0);
}
}

namespace coroutine_tests
{
class CoroutineEdgeTest : public CoroutineTest
{
protected:
    std::string EdgeProbe(const char* method, ScriptingObjectPtr host, ScriptingObjectPtr a = nullptr)
    {
        ScriptingInvocation invocation;
        invocation.AddObject(host);
        if (a != nullptr)
            invocation.AddObject(a);
        return ToText(CallProbe("CoroutineEdgeProbes", method, invocation));
    }
};

TEST_F(CoroutineEdgeTest, ACoroutineThatDestroysItsOwnGameObjectEndsThere)
{
    for (bool atOnce : {true, false})
    {
        SCOPED_TRACE(atOnce ? "in its first step" : "a frame later");
        ClearRecordedEvents();
        Orvix::GameObject* go = NewGameObject("Edge");
        const int id = go->GetInstanceID();
        MonoBehaviour* host = Add(*go, "CoroutineEdgeHost");
        ASSERT_NE(nullptr, host);
        ScriptingInvocation invocation;
        invocation.AddObject(host->GetInstance());
        invocation.AddStruct(&atOnce);
        const std::string started = ToText(CallProbe("CoroutineEdgeProbes", "StartDestroyingOwnObject", invocation));
        EXPECT_EQ(atOnce ? "null" : "handle", started);
        Frames(3);
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
        EXPECT_EQ("Dying", RecordedEvents());
    }
}

TEST_F(CoroutineEdgeTest, AWaiterOnAnotherObjectsCoroutineEndsWhenThatObjectIsDestroyed)
{
    MonoBehaviour* owner = Host("Owner");
    MonoBehaviour* waiter = Host("Waiter");
    ASSERT_NE(nullptr, owner);
    ASSERT_NE(nullptr, waiter);
    ASSERT_EQ("handle", Probe("StartForever", owner->GetInstance()));
    ScriptingFieldPtr sharedField = ScriptingClassGetField(owner->GetClass(), "shared");
    ASSERT_NE(nullptr, sharedField);
    ScriptingObjectPtr handle = nullptr;
    memcpy(&handle, reinterpret_cast<char*>(owner->GetInstance()) + ScriptingFieldGetOffset(sharedField), sizeof(handle));
    memcpy(reinterpret_cast<char*>(waiter->GetInstance()) + ScriptingFieldGetOffset(sharedField), &handle, sizeof(handle));
    ASSERT_EQ("handle", Probe("WaitForShared", waiter->GetInstance()));
    EXPECT_EQ(1u, waiter->GetCoroutineCount());
    ClearRecordedEvents();
    EdgeProbe("DestroyObjectOf", owner->GetInstance());
    Frames(2);
    EXPECT_EQ(0u, waiter->GetCoroutineCount());
    EXPECT_EQ(std::string::npos, RecordedEvents().find("C:resumed"));
}
}
