/*
 * Launches the whole player on the test scripts and checks a run from the outside: the messages
 * scripts receive, the console text, the libraries mapped into the process and the state after
 * shutdown. Each test launches its own player, steps a fixed number of frames with
 * PlayerRunFrameLoop and compares what was recorded so far. Tests that read the console create
 * their CapturedConsole before the launch, so lines logged during start-up are captured too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/Scene/Player/PlayerStartup.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace player_run_tests
{
using namespace MonoTest;

// Finds the object by its path from the scene root and returns its script component. The result is
// null when nothing lies at the path, so callers assert on it before using it.
MonoBehaviour* ScriptOn(const char* path)
{
    Transform* transform = Transform::FindFromRoot(path);
    if (transform == nullptr)
        return nullptr;
    return ObjectCast<MonoBehaviour>(transform->GetGameObject().QueryComponentByType(ClassID_MonoBehaviour));
}

// The media libraries (and the hundred-odd libraries they load) come in
// with the first video opened, not with the process.
TEST(PlayerRun, ThePlayerStartsWithoutTheMediaLibraries)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    PlayerRunFrameLoop(true, 1);
    // Linux lists every file mapped into the process here, so a loaded shared library shows up by
    // its path.
    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps.good());
    // Files under /proc report no usable size, so the text is read through iterators up to the
    // end.
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string::npos, mapped.find("libavformat"));
    EXPECT_EQ(std::string::npos, mapped.find("libavcodec"));
}

// A script component the data builder placed in the first level runs in the
// player: Update every frame, logging through Debug.
TEST(PlayerRun, AScriptInTheBuiltLevelUpdatesEveryFrameAndLogs)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts({"--script", "Board=TestScripts.LogsEveryFrame@TestScripts.dll"}));
    MonoBehaviour* script = ScriptOn("Board");
    ASSERT_NE(nullptr, script);
    EXPECT_STREQ("LogsEveryFrame", script->GetScriptClassName().c_str());
    EXPECT_EQ(TestClass("LogsEveryFrame"), ScriptingObjectGetClass(script->GetInstance()));
    EXPECT_EQ(1u, GetMonoManager().GetScriptCount());
    PlayerRunFrameLoop(true, 3);
    for (int frame = 1; frame <= 3; ++frame)
    {
        // The whole logged block is compared, trailer included: frame 2 must give "frame 2 of
        // Board", a line holding one space, then the file name line. A count of 1 also rules out a
        // second Update in the same frame.
        const std::string line = "frame " + std::to_string(frame) +
                                 " of Board\n \n(Filename: artifacts/generated/common/runtime/OrvixEngineDebug Line: 56)\n";
        EXPECT_EQ(1, console.Count(line.c_str())) << console.Text();
    }
    EXPECT_EQ(0, console.Count("frame 4"));
    // The missing first letter lets one search match both "Error" and "error".
    EXPECT_EQ(0, console.Count("rror")) << console.Text();
}

TEST(PlayerRun, ADisabledScriptIsAwakeButEnabledOnlyWhenSwitchedOn)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts({"--disabled-script", "Scoreboard=TestScripts.LifeCycle@TestScripts.dll"}));
    MonoBehaviour* script = ScriptOn("Scoreboard");
    ASSERT_NE(nullptr, script);
    EXPECT_FALSE(script->GetEnabled());
    // Awake has already come from the launch, before any frame has run, and without an OnEnable.
    EXPECT_EQ("Awake:Scoreboard", RecordedEvents());
    PlayerRunFrameLoop(true, 1);
    EXPECT_EQ("Awake:Scoreboard", RecordedEvents());
    script->SetEnabled(true);
    PlayerRunFrameLoop(true, 1);
    std::string events = RecordedEvents();
    // Position 0 means the list begins with exactly this sequence. What follows is left open,
    // since the same frame goes on to record Update.
    EXPECT_EQ(0u, events.find("Awake:Scoreboard,OnEnable:Scoreboard,Start:Scoreboard,")) << events;
    EXPECT_NE(std::string::npos, events.find("Update:Scoreboard")) << events;
}

TEST(PlayerRun, StartUpMethodsReachTheirScriptsInListOrder)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager();
    ASSERT_NE(nullptr, manager);
    // The lists are filled by hand on top of what the launch loaded, in place of data from a built
    // game.
    manager->m_AssemblyNames.push_back(EngineString("TestScripts.dll"));
    manager->m_NamespaceNames.push_back(EngineString("TestScripts"));
    const char* classes[] = {"Boot", "NoSuchClass"};
    for (const char* name : classes)
    {
        RuntimeInitializeClassInfo info;
        info.m_ClassName = name;
        manager->m_ClassInfos.push_back(info);
    }
    struct Method
    {
        int klass;
        const char* name;
    };
    // Each row pairs an index into classes with a method name, so {1, "Anything"} belongs to
    // NoSuchClass. A row's own position is the number the two order lists refer to.
    const Method methods[] = {{0, "First"}, {0, "Second"}, {1, "Anything"}, {0, "Fails"}, {0, "TakesOne"}};
    for (const Method& m : methods)
    {
        RuntimeInitializeClassMethodInfo info;
        info.m_ClassIndex = m.klass;
        info.m_MethodName = m.name;
        manager->m_ClassMethodInfos.push_back(info);
    }
    // The game's list runs after the engine's, whatever the order numbers.
    for (int index : {0, 2, 3, 4, 0})
        manager->m_MethodExecutionOrders.push_back(index);
    // Index 1 is Second, which therefore runs first. The other list then gives First (0), the
    // missing class (2), Fails (3), TakesOne (4) and First again (0), so only Second, First, First
    // are recorded.
    manager->m_OrvixMethodExecutionOrders.push_back(1);
    ClearRecordedEvents();
    RunAfterFirstLevelLoadedMethods();
    EXPECT_EQ("Second,First,First", RecordedEvents()) << "a missing class is skipped quietly; the walk goes on";
    // Fails throws in the middle of the walk. The exception is logged once, and the closing First
    // shows that the later entries still ran.
    EXPECT_EQ(1, console.Count("InvalidOperationException: boot failed")) << console.Text();
    EXPECT_EQ(0, console.Count("NoSuchClass"));
    EXPECT_EQ(std::string::npos, RecordedEvents().find("TakesOne")) << "a method with a parameter is not called";
}

// Start, and a coroutine begun in it, run in the first frame after a level
// is handed over (after that frame's time update), never during the
// hand-over; the coroutine's "yield return null" resumes a frame later.
TEST(PlayerRun, StartAndItsCoroutineRunInTheFirstFrameAfterEachLevelLoad)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts({"--script", "Scoreboard=TestScripts.FirstFrameProbe@TestScripts.dll"}));
    // The launch hands the level over without running Start, so nothing is recorded yet.
    EXPECT_EQ("", RecordedEvents());
    PlayerRunFrameLoop(true, 2);
    // The digits are frame numbers. Frame 1 runs Start, the coroutine up to its yield, then
    // Update; in frame 2 the coroutine resumes after Update.
    EXPECT_EQ("Start1,Begin1,Update1,Update2,Resume2", RecordedEvents()) << console.Text();

    ClearRecordedEvents();
    ScriptingInvocation load;
    CallProbe("FirstFrameProbe", "LoadFirstLevel", load);
    PlayerRunFrameLoop(true, 2);
    // The numbering carries on across the load, so the two frames run here are 3 and 4.
    EXPECT_EQ("Start3,Begin3,Update3,Update4,Resume4", RecordedEvents()) << console.Text();
}

// The player's shutdown ends the runtime: no scripts, no runtime helpers after it.
TEST(PlayerRun, CleanupShutsTheManagedRuntimeDown)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts({"--script", "Board=TestScripts.LifeCycle@TestScripts.dll"}));
    PlayerRunFrameLoop(true, 1);
    // Checked before the cleanup, so that the false answers below are the work of CleanupPlayer
    // and not of a launch that never started the runtime.
    ASSERT_TRUE(IsScriptingRuntimeInitialized());
    ASSERT_TRUE(CleanupPlayer(true));
    EXPECT_FALSE(IsScriptingRuntimeInitialized());
    EXPECT_FALSE(IsScriptingRuntimeInstalled());
    EXPECT_EQ(nullptr, ScriptingStringNew("after")) << "the helpers answer as without a runtime";
    EXPECT_EQ(0u, Object::GetLoadedObjectCount());
    EXPECT_FALSE(GetScriptingServices().StartManagedRuntime(ManagedFolder().c_str())) << "a runtime is started once";
}
} // namespace player_run_tests
