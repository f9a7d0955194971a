#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "Classes/ShellEntry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Core/Utilities/Environment/CommandLine.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/TestTempFolder.h"

namespace entry_tests
{
// The command line is kept by pointer, so every argument vector here is static.
TEST(ShellEntry, TheEarlyStartRecordsTheSwitchesOfTheCommandLine)
{
    static const char* const mixedCase[] = {"player", "-BaTcHmOdE"};
    PlayerEarlyInit(2, mixedCase);
    EXPECT_TRUE(IsBatchmode());
    EXPECT_FALSE(IsAutomated());
    static const char* const withoutDash[] = {"player", "batchmode", "automated"};
    PlayerEarlyInit(3, withoutDash);
    EXPECT_FALSE(IsBatchmode());
    EXPECT_FALSE(IsAutomated());
    static const char* const programOnly[] = {"player"};
    PlayerEarlyInit(1, programOnly);
    EXPECT_FALSE(IsBatchmode());
    EXPECT_FALSE(IsAutomated());
    EXPECT_FALSE(IsUnitTestRun());
    SetCommandLine(0, nullptr);
}

// Engine lines stay on standard output whether it is a pipe (where they go
// to the system log as well) or a file.
TEST(ShellEntry, EngineLinesStayOnStandardOutputAfterTheEarlyPlatformStep)
{
    const ChildResult piped = RunInChild([]() {
        InitPlatformEarly();
        PrintConsoleLog("engine line %d\n", 1);
        return 0;
    });
    EXPECT_EQ(0, piped.exitCode);
    EXPECT_EQ("\nengine line 1\n", piped.output);

    const std::string file = SharedWithChild([]() {
        std::string pattern = TestTempRoot() + "/orvix_stdoutXXXXXX";
        const int fd = mkstemp(&pattern[0]);
        if (fd < 0)
            return std::string();
        close(fd);
        return pattern;
    });
    ASSERT_FALSE(file.empty());
    const ChildResult toFile = RunInChild([&file]() {
        const int fd = open(file.c_str(), O_WRONLY);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
            return 2;
        close(fd);
        InitPlatformEarly();
        PrintConsoleLog("engine line %d\n", 2);
        fflush(stdout);
        return 0;
    });
    EXPECT_EQ(0, toFile.exitCode);
    std::ifstream written(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    unlink(file.c_str());
    EXPECT_EQ("\nengine line 2\n", text);
}

// A child that starts the player early, registers an exit handler, prints a
// line that stays buffered, and then ends through `end`.
static ChildResult EndPlayerChild(void (*end)())
{
    return RunInChild([end]() {
        static const char* const programOnly[] = {"player"};
        PlayerEarlyInit(1, programOnly);
        atexit([]() { printf("exit handlers ran\n"); });
        printf("before the end\n"); // still buffered: the end must flush it
        end();
        return 0;
    });
}

// A subsystem's fatal error (the sound kit's stuck wait loop) ends the player
// the way a failed start-up step does: output flushed, exit code 1, and the
// process's exit handlers run.
TEST(ShellEntry, AFatalErrorEndsThePlayerLikeAFailedStartUpStep)
{
    const ChildResult fatal = EndPlayerChild([]() { ExitAfterFatalError(1); });
    EXPECT_FALSE(fatal.signalled);
    EXPECT_EQ(1, fatal.exitCode);
    EXPECT_NE(std::string::npos, fatal.output.find("before the end\n")) << fatal.output;
    EXPECT_NE(std::string::npos, fatal.output.find("exit handlers ran\n")) << fatal.output;
}

// The unhandled-exception path ends at once: output flushed, exit code 1,
// but no exit handler runs (one could wait on the thread that threw).
TEST(ShellEntry, AnUnhandledExceptionEndsThePlayerAtOnce)
{
    const ChildResult ended = EndPlayerChild([]() { PlayerExitAtOnce(1); });
    EXPECT_FALSE(ended.signalled);
    EXPECT_EQ(1, ended.exitCode);
    EXPECT_NE(std::string::npos, ended.output.find("before the end\n")) << ended.output;
    EXPECT_EQ(std::string::npos, ended.output.find("exit handlers ran")) << ended.output;
}
} // namespace entry_tests
