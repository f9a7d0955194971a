// Start-up failures, a script's quit and termination end the process; each
// test runs its body in a fresh process and looks at the exit code and the
// output. The last test runs the built player program itself.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/GfxDeviceGLES/RenderingAPISelection.h"
#include "Runtime/Scene/InputManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace startup_and_quit_tests
{
using namespace ShellTest;

// Handed to PrepareShellData by the tests that watch for a quit. The script's line
// "OnApplicationQuit reached Board" is their proof that the event got as far as managed code.
const std::vector<std::string> kAppEventsOnBoard = {"--script", "Board=TestScripts.AppEvents@TestScripts.dll"};

// Text positions in order, each after the one before; npos when one is missing.
bool InOrder(const std::string& text, const std::vector<std::string>& parts)
{
    size_t at = 0;
    for (const std::string& part : parts)
    {
        // Each search starts where the last match ended, so parts may have other text between them
        // but cannot overlap: "ab" does not hold {"ab", "b"} in order.
        at = text.find(part, at);
        if (at == std::string::npos)
            return false;
        at += part.size();
    }
    return true;
}

TEST(ShellStartup, WithoutMainDataTheLaunchEndsWithCode1)
{
    // The test function is entered twice. The parent skips this branch and starts the same test
    // again in a new process, where the branch runs and its process may end at any point; the
    // parent then judges the exit code and output.
    if (InFreshTestProcess())
    {
        ASSERT_TRUE(PrepareShellData());
        // Removed after the data is built, so mainData is the one thing missing and the launch
        // gets as far as looking for it.
        std::filesystem::remove(MonoTest::DataFolder() + "/mainData");
        ShellRun run;
        // The case checks what the launch leaves behind, not its answer.
        (void)run.application.Launch();
        return;
    }
    // The text is the test's own suite and name, and has to be changed along with them, or the new
    // process would not run this test.
    const ChildResult child = RunTestInFreshProcess("ShellStartup.WithoutMainDataTheLaunchEndsWithCode1");
    EXPECT_EQ(1, child.exitCode) << child.output;
    // The code alone would not prove much, since a GoogleTest program whose checks fail also ends
    // with 1. The messages show that the launch itself gave up, and where.
    EXPECT_TRUE(InOrder(child.output, {"-> applicationDidFinishLaunching()\nMono path[0] = '",
                                       "No mainData file was found, quitting player!\n   engine intialization failed\n"}))
        << child.output;
}

// Stands in for the scripting services and refuses the start, which brings on the failure without
// harming any data.
class RuntimeThatCannotStart : public ScriptingServices
{
public:
    bool StartManagedRuntime(const char*) override { return false; }
};

TEST(ShellStartup, AManagedRuntimeThatCannotStartEndsWithCode1)
{
    if (InFreshTestProcess())
    {
        ASSERT_TRUE(PrepareShellData());
        RuntimeThatCannotStart failing;
        ScopedServiceOverride<ScriptingServices> replace(GetScriptingServicesSlot(), failing);
        ShellRun run;
        // The case checks what the launch leaves behind, not its answer.
        (void)run.application.Launch();
        return;
    }
    const ChildResult child = RunTestInFreshProcess("ShellStartup.AManagedRuntimeThatCannotStartEndsWithCode1");
    EXPECT_EQ(1, child.exitCode) << child.output;
    // The two lines are searched as one text, so nothing may be printed between the launch and the
    // failure.
    EXPECT_NE(std::string::npos, child.output.find("-> applicationDidFinishLaunching()\n   mono intialization failed\n"))
        << child.output;
    EXPECT_EQ(std::string::npos, child.output.find("Mono path")) << child.output;
}

// Only when no rendering API can be chosen does the device fail: here the
// player settings allow none (highest API 1).
TEST(ShellStartup, WhenNoRenderingAPIIsAllowedTheGraphicsEndWithCode1)
{
    if (InFreshTestProcess())
    {
        ASSERT_TRUE(PrepareShellData());
        PlayerInitNoGraphics(MonoTest::AppFolder().c_str());
        // Checked before and after the change, so the refusal below is known to come from the
        // setting and not from the machine.
        EXPECT_TRUE(IsRenderingAPIAllowed(2));
        GetPlayerSettings().targetIOSGraphics = 1;
        EXPECT_FALSE(IsRenderingAPIAllowed(2));
        EXPECT_FALSE(SelectRenderingAPI());
        EXPECT_EQ(0, OrvixSelectedRenderingAPI());
        // Empties the output buffer before the call that is expected to end the process, so that
        // messages of failed checks above are not lost with it.
        fflush(stdout);
        PlayerInitGraphics();
        return;
    }
    const ChildResult child = RunTestInFreshProcess("ShellStartup.WhenNoRenderingAPIIsAllowedTheGraphicsEndWithCode1");
    EXPECT_EQ(1, child.exitCode) << child.output;
    EXPECT_NE(std::string::npos, child.output.find("   gfx device intialization failed\n")) << child.output;
    // "Failure" is what GoogleTest prints for a failed check. As such a failure also ends with
    // code 1, its absence shows that the code came from the graphics start.
    EXPECT_EQ(std::string::npos, child.output.find("Failure")) << child.output;
}

TEST(ShellStartup, TheHighestAPISettingNarrowsTheChoice)
{
    if (InFreshTestProcess())
    {
        ASSERT_TRUE(PrepareShellData());
        PlayerInitNoGraphics(MonoTest::AppFolder().c_str());
        GetPlayerSettings().targetIOSGraphics = 2;
        ASSERT_TRUE(SelectRenderingAPI());
        printf("chosen with highest 2: %d\n", OrvixSelectedRenderingAPI());
        // With the setting at -1 the highest API no longer holds the choice down, and the system
        // version decides: 2 on 6.1 and 3 on 8.2.
        GetPlayerSettings().targetIOSGraphics = -1;
        InitPlatformVersionFlags("6.1");
        ASSERT_TRUE(SelectRenderingAPI());
        printf("chosen on 6.1: %d\n", OrvixSelectedRenderingAPI());
        InitPlatformVersionFlags("8.2");
        ASSERT_TRUE(SelectRenderingAPI());
        printf("chosen on 8.2: %d\n", OrvixSelectedRenderingAPI());
        fflush(stdout);
        return;
    }
    const ChildResult child = RunTestInFreshProcess("ShellStartup.TheHighestAPISettingNarrowsTheChoice");
    EXPECT_EQ(0, child.exitCode) << child.output;
    // Selecting again in one process is allowed but logged, so the "called twice" line is expected
    // between the first and the second choice.
    EXPECT_TRUE(InOrder(child.output, {"chosen with highest 2: 2\n", "[OrvixAppController selectRenderingApi] called twice",
                                       "chosen on 6.1: 2\n", "chosen on 8.2: 3\n"}))
        << child.output;
}

TEST(ShellStartup, AScriptQuitEndsWithCode0AfterItsFrame)
{
    if (InFreshTestProcess())
    {
        ASSERT_TRUE(PrepareShellData(kAppEventsOnBoard));
        ShellRun run;
        ASSERT_TRUE(run.Start());
        GetInputManagerPtr()->QuitApplication();
        printf("quit asked\n");
        // The quit is only a request, and the call returns, as "quit asked" shows. The process
        // ends while these refreshes run, so the line after them must not be printed.
        NSRunLoop::Main().StepRefreshes(2);
        printf("still running\n");
        return;
    }
    const ChildResult child = RunTestInFreshProcess("ShellStartup.AScriptQuitEndsWithCode0AfterItsFrame");
    EXPECT_EQ(0, child.exitCode) << child.output;
    EXPECT_TRUE(InOrder(child.output, {"quit asked\n", "OnApplicationQuit reached Board"})) << child.output;
    // A child that ran to its end would also give code 0, so this is the check that tells a real
    // quit from a request that was ignored.
    EXPECT_EQ(std::string::npos, child.output.find("still running")) << child.output;
}

TEST(ShellStartup, TerminationSendsOnApplicationQuitThroughTheLifeCycle)
{
    if (InFreshTestProcess())
    {
        ASSERT_TRUE(PrepareShellData(kAppEventsOnBoard));
        ShellRun run;
        ASSERT_TRUE(run.Start());
        // Unlike the script's quit, this returns to its caller once the event has gone out, so
        // "terminated" is expected last and the process ends by the ordinary return.
        run.application.Terminate();
        printf("terminated\n");
        return;
    }
    const ChildResult child = RunTestInFreshProcess("ShellStartup.TerminationSendsOnApplicationQuitThroughTheLifeCycle");
    EXPECT_EQ(0, child.exitCode) << child.output;
    EXPECT_TRUE(InOrder(child.output, {"-> applicationWillTerminate()\n", "OnApplicationQuit reached Board", "terminated\n"}))
        << child.output;
}

// The built program: the application object, its run loop and the display
// link drive the frames until SIGTERM ends the run through the life cycle.
TEST(ShellProgram, RunsFramesUntilTerminatedAndQuitsThroughTheLifeCycle)
{
    const std::filesystem::path player = MonoTest::BuildFolder() / "orvix-player";
    ASSERT_TRUE(std::filesystem::exists(player)) << player;
    // Two scripts share the work: the one on Board logs each frame and tells the test when to stop
    // the program, and the one on Scoreboard reports the quit.
    ASSERT_TRUE(MonoTest::BuildData(MonoTest::WithTestScripts(
        {"--script", "Board=TestScripts.LogsEveryFrame@TestScripts.dll", "--script",
         "Scoreboard=TestScripts.AppEvents@TestScripts.dll"})));
    MonoTest::InstallAssembly(MonoTest::EngineAssembly());
    MonoTest::InstallAssembly(MonoTest::TestScriptsAssembly());
    const std::string program = MonoTest::AppFolder() + "/orvix-player";
    std::filesystem::copy_file(player, program);

    int fd = -1;
    const pid_t pid = ForkWithCapturedOutput(fd);
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        // Preferences go to this test's folder, not the user's.
        setenv("XDG_CONFIG_HOME", MonoTest::AppFolder().c_str(), 1);
        // execl returns only if it failed. _exit then leaves without running the exit handlers or
        // flushing the buffers copied from the test process, and 127 fails the exit code check
        // below.
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The function looks at the output while the program runs. It answers false until frame 3 has
    // been logged, then sends SIGTERM and answers true, so the signal depends on frames drawn and
    // not on a time.
    const ChildResult run = CollectChild(pid, fd, [pid](const std::string& output) {
        if (output.find("frame 3 of Board") == std::string::npos)
            return false;
        kill(pid, SIGTERM);
        return true;
    });
    // By default SIGTERM kills a process, which would show as signalled. A normal exit with code 0
    // means the player caught it and shut down by itself.
    EXPECT_FALSE(run.signalled) << run.output;
    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_TRUE(InOrder(run.output, {"-> applicationDidFinishLaunching()\n", "Mono path[0]",
                                     "-> applicationDidBecomeActive()\n", "Creating OpenGL ES 3.0 graphics device",
                                     "frame 1 of Board", "frame 3 of Board", "-> applicationWillTerminate()\n",
                                     "OnApplicationQuit reached Scoreboard"}))
        << run.output;
}
} // namespace startup_and_quit_tests
