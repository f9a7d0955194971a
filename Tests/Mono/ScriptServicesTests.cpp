/*
 * Checks the bridge between native engine objects and managed scripts from both sides: native
 * state is asserted directly, while managed behaviour comes back as short strings from probes in
 * the Services script class. The fixture launches the player and clears the recorded events before
 * a test body runs, so the event strings compared later hold just what that test caused. Later
 * tests turn to the services beneath the scripts: the table of attached threads, the queue that
 * carries releases to the main thread, and the managed heap. The last test runs in a process of
 * its own, because it ends that process while a thread is still queueing.
 */
#include <gtest/gtest.h>
#include <mono/metadata/mono-gc.h>
#include <sched.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace script_services_tests
{
using namespace MonoTest;

class ScriptServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the body, so no test goes on
        // without a running player.
        ASSERT_TRUE(LaunchPlayerWithTestScripts());
        // Launching may record events of its own; dropping them here lets the tests compare the
        // whole event string.
        ClearRecordedEvents();
    }
    static std::string Service(const char* method, ScriptingObjectPtr argument = nullptr)
    {
        return CallStringProbe("Services", method, argument);
    }
    // A fixture member exists before SetUp runs, so the counts asserted in the tests also take in
    // what is logged during the launch.
    CapturedConsole console;
};

TEST_F(ScriptServicesTest, ANativeObjectHasOneManagedObject)
{
    Orvix::GameObject* go = NewGameObject("Once");
    Transform* transform = go->GetTransformComponent();
    ScriptingObjectPtr first = ObjectToScriptingObject(transform);
    ASSERT_NE(nullptr, first);
    // Asking twice must give the same pointer; the two checks after it follow the link in both
    // directions, by instance ID and by pointer.
    EXPECT_EQ(first, ObjectToScriptingObject(transform));
    EXPECT_EQ(transform->GetInstanceID(), GetInstanceIDFromScriptingObject(first));
    EXPECT_EQ(transform, ScriptingObjectToObject(first));
    EXPECT_EQ(nullptr, ObjectToScriptingObject(nullptr));
    // A second managed object offered later is dropped for the bound one.
    ScriptingObjectPtr other = ScriptingObjectNew(EngineClass("Transform"));
    EXPECT_EQ(first, BindScriptingObject(other, transform));
    // An ID of 0 shows that the refused object was left unbound rather than tied to the same
    // transform as the first.
    EXPECT_EQ(0, GetInstanceIDFromScriptingObject(other));

    // A script component without an instance has no managed object.
    MonoBehaviour* bare = NewObjectWithLabel<MonoBehaviour>(kMemBaseObject);
    // The component is made directly and not through AddScript, so nothing gives it a managed
    // instance, and its instance ID has to be assigned by hand before it joins the GameObject.
    Object::AssignNewInstanceID(bare);
    go->AddComponentInternal(bare);
    EXPECT_EQ(nullptr, ObjectToScriptingObject(bare));
}

TEST_F(ScriptServicesTest, ScriptableObjectsAreCreatedAwakeAndDestroyedWithTheirCalls)
{
    // A position of 0 means the reply begins with "made:"; a missing prefix gives npos and fails.
    // The rest of the reply is left open here, while the creation by name below compares it whole.
    EXPECT_EQ(0u, Service("CreateAssetByType").find("made:"));
    EXPECT_EQ("Asset.Awake,Asset.OnEnable", RecordedEvents());
    // By name: through the script asset registered for the class.
    ASSERT_NE(nullptr, CreateMonoScriptForClass(TestClass("TestAsset")));
    EXPECT_EQ("made:TestAsset", CallStringProbe("Services", "CreateAssetByName",
                                                reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("TestAsset"))));
    // Both creation calls so far went through the supported route, so the complaint that the next
    // probe provokes must not have appeared yet.
    EXPECT_EQ(0, console.Count("must be instantiated"));

    ClearRecordedEvents();
    // Creating with new is reported but still gives a working object, which gets the same Awake
    // and OnEnable calls as the others.
    EXPECT_EQ("usable:True", Service("CreateAssetWithNew"));
    EXPECT_EQ(1, console.Count("TestScripts.TestAsset must be instantiated using the ScriptableObject.CreateInstance method "
                               "instead of new TestAsset."))
        << console.Text();
    EXPECT_EQ("Asset.Awake,Asset.OnEnable", RecordedEvents());

    ClearRecordedEvents();
    ScriptingArrayPtr assets = FindAllObjectsOfType(ScriptingClassToSystemType(TestClass("TestAsset")), kFindSceneObjects);
    // One asset from each route above: by type, by name and with new. All are of the same class,
    // so it does not matter which of them comes first in the array and is destroyed below.
    ASSERT_EQ(3u, GetScriptingArrayLength(assets)) << "free-standing scriptable objects count as scene objects";
    Object* asset = ScriptingObjectToObject(ScriptingArrayGetObject(assets, 0));
    DestroyObjectWithChecks(asset);
    EXPECT_EQ("Asset.OnDisable,Asset.OnDestroy", RecordedEvents());
}

TEST_F(ScriptServicesTest, CreatingByAnUnknownNameIsReported)
{
    EXPECT_EQ("none", CallStringProbe("Services", "CreateAssetByName",
                                      reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("NoSuchAsset"))));
    EXPECT_EQ(1, console.Count("Instance of NoSuchAsset couldn't be created because there is no script with that name."));
}

TEST_F(ScriptServicesTest, InvokeTakesOnlyUsableRepeatRatesAndExactNames)
{
    Orvix::GameObject* go = NewGameObject("Invoker");
    Orvix::Component* invoker = AddScript(*go, "Invoker");
    ASSERT_NE(nullptr, invoker);
    const std::string refused = "Invoke repeat rate has to be larger than 0.00001F)";
    // Six rates are tried in one probe and answered in order: the first three are refused, the
    // next two scheduled and the last refused. A refusal comes back as the message itself, so the
    // text is checked along with the decision.
    EXPECT_EQ(refused + ";" + refused + ";" + refused + ";scheduled;scheduled;" + refused,
              Service("TryInvokeRates", ObjectToScriptingObject(invoker)));
    EXPECT_EQ("True,False,True;True;False,False", Service("InvokeNames", ObjectToScriptingObject(invoker)));

    CallStringProbe("Services", "InvokeSoon", ObjectToScriptingObject(invoker));
    // Scheduling alone must run nothing; the call happens only inside the single frame that
    // follows.
    EXPECT_EQ("", RecordedEvents());
    PlayerRunFrameLoop(true, 1);
    EXPECT_EQ("Tick", RecordedEvents()) << "due at the frame's delayed-call point";
}

TEST_F(ScriptServicesTest, BehaviourAndComponentBodies)
{
    Orvix::GameObject* go = NewGameObject("Body");
    Orvix::Component* script = AddScript(*go, "LifeCycle");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("True,True;False,False;True,True", Service("EnabledStates", ObjectToScriptingObject(script)));
    EXPECT_EQ("True,False", Service("GUILayoutFlag", ObjectToScriptingObject(script)));
    // The probe's last answer was False, and reading the flag natively shows that the script's
    // write reached the component itself.
    EXPECT_FALSE(static_cast<MonoBehaviour*>(script)->GetUseGUILayout());
    EXPECT_EQ("Body,Body,True", Service("ComponentLinks", ObjectToScriptingObject(script)));
    EXPECT_EQ("Tag: NoSuchTag is not defined.", Service("CompareUnknownTag", ObjectToScriptingObject(script)));
}

TEST_F(ScriptServicesTest, TheConsoleWriterPrintsPlainText)
{
    EXPECT_EQ("written", Service("LogWriter"));
    // The line break is part of the searched text, so "abcd" has to end its line with nothing
    // printed in between.
    EXPECT_NE(std::string::npos, console.Text().find("abcd\n")) << console.Text();
}

TEST_F(ScriptServicesTest, BoundListenersAllRunWhenOneThrows)
{
    // Both listeners report their argument although an exception was thrown in the same
    // invocation; the failure shows up once in the console instead of stopping the rest.
    EXPECT_EQ("First:x,Second:x", Service("InvokeListeners"));
    EXPECT_EQ(1, console.Count("Error Invoking OrvixEvent: InvalidOperationException: listener failed")) << console.Text();
    EXPECT_EQ("True,True,True,1-b,plain", Service("EventIds"));
}

// Threads attach one after another and hold on until every entry is taken
// (the loading thread may hold one already); the next one is refused.
TEST_F(ScriptServicesTest, FourThreadsMayCallIntoScriptsAndTheNextIsRefused)
{
    ScriptingDomainPtr domain = GetScriptingRootDomain();
    std::atomic<bool> release(false);
    std::atomic<int> stillAttachedAfterOneDetach(0);
    std::vector<std::thread> holders;
    int attached = 0;
    bool refused = false;
    // One try more than the table has entries, ending at the first refusal. With a table of 4 and
    // no entry taken, tries 0 to 3 attach and try 4 is refused; with one entry already held, three
    // attach and the fourth try is refused.
    for (int i = 0; i <= kScriptingThreadTableSize && !refused; ++i)
    {
        // The thread refers to this variable of one loop pass. That works because the loop waits
        // for a nonzero value before the pass ends, and the thread does not touch it after storing
        // one.
        std::atomic<int> outcome(0); // 1 attached, 2 refused
        holders.emplace_back([&]() {
            if (AttachScriptingThread(domain) == nullptr)
            {
                outcome = 2;
                return;
            }
            AttachScriptingThread(domain); // the same thread again: one entry, count 2
            outcome = 1;
            // Holding the entry until all tries are over is what fills the table; a thread that
            // detached early would make room for the next one.
            while (!release.load())
                std::this_thread::yield();
            // Two attaches need two detaches: the first lowers the count from 2 to 1 and must
            // leave the thread attached, the second gives the entry back.
            DetachScriptingThread();
            if (GetCurrentScriptingThread() != nullptr)
                ++stillAttachedAfterOneDetach;
            DetachScriptingThread();
        });
        // Waiting for each thread's outcome makes them attach strictly one at a time, and leaves
        // both plain counters to this thread alone.
        while (outcome.load() == 0)
            std::this_thread::yield();
        if (outcome.load() == 1)
            ++attached;
        else
            refused = true;
    }
    // Must come before the joins, since the holders spin until they see it and joining them first
    // would never return.
    release = true;
    for (std::thread& t : holders)
        t.join();
    EXPECT_TRUE(refused);
    EXPECT_GE(attached, kScriptingThreadTableSize - 1) << "at most the loading thread holds an entry besides";
    EXPECT_LE(attached, kScriptingThreadTableSize);
    EXPECT_EQ(attached, stillAttachedAfterOneDetach.load());

    bool attachedLater = false;
    // A plain bool is enough for the result, because the join orders the thread's write before the
    // read here.
    std::thread later([&]() {
        ScopedScriptingThreadAttach scope(domain);
        attachedLater = scope.IsAttached() && GetCurrentScriptingThread() != nullptr;
    });
    later.join();
    EXPECT_TRUE(attachedLater) << "the entries were given back";
    EXPECT_FALSE(DetachScriptingThread()) << "the main thread holds no entry";
}

TEST_F(ScriptServicesTest, ReleasesQueuedOnOtherThreadsRunOnTheMainThreadAtTheNextFrame)
{
    // Static, so that the lambdas can use it without a capture and still convert to plain function
    // pointers. It is set to 0 again below because a static keeps its value if the test is
    // repeated in one process.
    static std::atomic<int> releasedOnMain(0);
    releasedOnMain = 0;
    std::thread finalizer([]() {
        // A release on the main thread adds 1 and one on another thread adds 100, so the final 2
        // proves both the number of calls and their thread; a single stray call would give 101.
        QueueMainThreadRelease([](void*) { releasedOnMain += CurrentThreadIsMainThread() ? 1 : 100; }, nullptr);
        QueueMainThreadRelease([](void*) { releasedOnMain += CurrentThreadIsMainThread() ? 1 : 100; }, nullptr);
    });
    finalizer.join();
    EXPECT_EQ(0, releasedOnMain.load());
    PlayerRunFrameLoop(true, 1);
    EXPECT_EQ(2, releasedOnMain.load());
    // Nothing is left to drain, so the frame emptied the queue and did not merely run part of it.
    EXPECT_EQ(0u, DrainMainThreadReleases());
}

// Steady releasing reuses the queue's room: once warm, queueing and draining
// a few releases a frame allocates nothing on the heap.
TEST_F(ScriptServicesTest, SteadyReleasesAllocateNothingOnceWarm)
{
    static int released = 0;
    released = 0;
    auto frame = []() {
        for (int i = 0; i < 5; ++i)
            QueueMainThreadRelease([](void*) { ++released; }, nullptr);
        return DrainMainThreadReleases();
    };
    // Two uncounted frames let the queue grow to the room that five releases need before counting
    // begins.
    frame();
    frame();

    SetAllocationCounting(true);
    size_t drained = 0;
    for (int i = 0; i < 4; ++i)
        drained += frame();
    SetAllocationCounting(false);

    // Four counted frames of five releases drain 20; with the two warm-up frames, 6 times 5 gives
    // the 30 calls below. The checks stand after counting is switched off, so that their own
    // allocations are not counted.
    EXPECT_EQ(20u, drained);
    EXPECT_EQ(30, released);
    EXPECT_EQ(0u, GetAllocationCount(kMemNewDelete));
}

// The heap starts at its initial size, and a collection marks with no more
// threads than the limit and the processors this process may use.
TEST_F(ScriptServicesTest, TheManagedHeapStartsAtItsSizeAndMarksWithFewThreads)
{
    EXPECT_EQ(static_cast<size_t>(kManagedHeapDefaultInitialSize), GetManagedHeapInitialSize());
    EXPECT_GE(static_cast<size_t>(mono_gc_get_heap_size()), GetManagedHeapInitialSize());
    cpu_set_t usable;
    // Process ID 0 asks for the calling thread's own mask, which can hold fewer processors than
    // the machine has; the marker count is compared with that number.
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(usable), &usable));
    const int markers = GetManagedHeapMarkerCount();
    EXPECT_GE(markers, 1);
    EXPECT_LE(markers, kManagedHeapMarkerLimit);
    EXPECT_LE(markers, CPU_COUNT(&usable));

    // Too late once the runtime runs: refused, and said so.
    SetManagedHeapInitialSize(1u << 20);
    EXPECT_EQ(static_cast<size_t>(kManagedHeapDefaultInitialSize), GetManagedHeapInitialSize());
    EXPECT_NE(std::string::npos, console.Text().find("before the managed runtime starts")) << console.Text();
}

namespace
{
// Made in frames of their own, so that only the handles hold them.
__attribute__((noinline)) void HoldStringsByHandles(std::vector<uint32_t>& handles, int count)
{
    for (int i = 0; i < count; ++i)
        handles.push_back(ScriptingGCHandleNew(
            reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(("held " + std::to_string(i)).c_str()))));
}

// Allocates strings that nobody keeps, so that room freed by a collection is written over. A kept
// object that had been freed by mistake would then read back as other text instead of passing by
// luck.
__attribute__((noinline)) void MakeGarbage(int count)
{
    for (int i = 0; i < count; ++i)
        ScriptingStringNew(("garbage over the freed room " + std::to_string(i)).c_str());
}
}

// What the engine keeps of managed objects (its handles, the managed
// wrappers of its objects) survives forced collections with the room of
// everything else freed and handed out again.
TEST_F(ScriptServicesTest, ManagedObjectsTheEngineKeepsSurviveCollections)
{
    std::vector<uint32_t> handles;
    HoldStringsByHandles(handles, 500);
    std::vector<Orvix::GameObject*> objects;
    for (int i = 0; i < 100; ++i)
    {
        objects.push_back(NewGameObject("Kept"));
        // The wrapper is requested now so that it exists before the collections, and the pointer
        // is not stored, leaving the engine's own hold on it as the thing under test.
        ASSERT_NE(nullptr, ObjectToScriptingObject(objects.back()->GetTransformComponent()));
    }
    const int collections = mono_gc_collection_count(0);
    for (int round = 0; round < 3; ++round)
    {
        MakeGarbage(20000);
        CollectManagedHeap();
    }
    // Garbage once more after the last collection, so that the room it freed is also reused before
    // anything is checked.
    MakeGarbage(20000);
    EXPECT_GE(mono_gc_collection_count(0), collections + 3);

    for (size_t i = 0; i < handles.size(); ++i)
    {
        // Each string was made with its index, so a handle that ended up on another string fails
        // as surely as one that lost its target.
        EXPECT_EQ("held " + std::to_string(i), ToText(ScriptingGCHandleGetTarget(handles[i])));
        ScriptingGCHandleFree(handles[i]);
    }
    for (Orvix::GameObject* go : objects)
    {
        Transform* transform = go->GetTransformComponent();
        ScriptingObjectPtr wrapper = ObjectToScriptingObject(transform);
        EXPECT_EQ(transform->GetInstanceID(), GetInstanceIDFromScriptingObject(wrapper));
        EXPECT_EQ(transform, ScriptingObjectToObject(wrapper));
    }
}

// A process that ends without an engine shutdown while another thread still
// queues releases (Mono's finalizer) exits cleanly: the queue's lock is still
// there for it. The thread checker reports a lock destroyed under the thread.
TEST(MainThreadReleases, QueuedWhileTheProcessExitsFindTheQueueIntact)
{
    // The same body runs in two processes. The parent skips this branch and starts a child on this
    // test by its full name, which must therefore match the suite and test names above; the child
    // takes the branch and exits while its thread keeps queueing.
    if (InFreshTestProcess())
        ExitWhileAThreadRuns([] {
            QueueMainThreadRelease([](void*) {}, nullptr);
            return true;
        });
    const ChildResult child = RunTestInFreshProcess("MainThreadReleases.QueuedWhileTheProcessExitsFindTheQueueIntact");
    EXPECT_EQ(0, child.exitCode) << child.output;
}
} // namespace script_services_tests
