#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Classes/PlayerConsole.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace player_console_tests
{
// A loading or audio thread's line lands in whichever frame its timing gives,
// so only the main thread's lines carry the frame number: repeated runs then
// log the same text.
TEST(PlayerConsole, OnlyTheMainThreadsLinesCarryTheFrameNumber)
{
    testing::internal::CaptureStdout();
    InstallPlayerConsole();
    SetConsoleFrameNumber(7);
    PrintConsoleLog("from the main thread\n");
    std::thread([]() { PrintConsoleLog("from a loading thread\n"); }).join();
    SetConsoleFrameNumber(0);
    PrintConsoleLog("in the first frame\n");
    SetConsoleFrameNumber(kNoConsoleFrame);
    PrintConsoleLog("outside the frames\n");
    UninstallPlayerConsole();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("[frame 7] from the main thread\n")) << out;
    EXPECT_NE(std::string::npos, out.find("\nfrom a loading thread\n")) << out;
    EXPECT_EQ(std::string::npos, out.find("] from a loading thread")) << out;
    // Frames count from 0: the first one's lines carry its number too.
    EXPECT_NE(std::string::npos, out.find("\n[frame 0] in the first frame\n")) << out;
    EXPECT_NE(std::string::npos, out.find("\noutside the frames\n")) << out;
}

// What the console prints for each message, by default and under -verbose.
std::string PrintedFor(bool verbose, void (*log)())
{
    const bool wasVerbose = IsVerboseLogging();
    SetVerboseLogging(verbose);
    testing::internal::CaptureStdout();
    InstallPlayerConsole();
    log();
    UninstallPlayerConsole();
    SetVerboseLogging(wasVerbose);
    return testing::internal::GetCapturedStdout();
}

// A script's log line is its text alone (the logger's form holds an empty
// stack trace and the binding's file); an error keeps its file and line on
// its own line; -verbose prints the logger's whole form.
TEST(PlayerConsole, AMessageIsItsTextOnOneLineAndVerboseKeepsTheLoggersForm)
{
    struct MessageCase
    {
        const char* label;
        void (*log)();
        const char* quiet;
        const char* verbose;
    };
    const MessageCase cases[] = {
        {"a script's log with an empty stack trace",
         []() { LogMessageCore("Units deployed", "", "", 0, "Debug.cs", 56, kLogModeScriptingLog, 0, 0, 0); },
         "Units deployed\n", "Units deployed\n \n(Filename: Debug.cs Line: 56)\n\n"},
        {"a warning without a stack trace",
         []() { LogMessageCore("Low memory", nullptr, nullptr, 0, "Mem.cpp", 9, kLogModeWarning, 0, 0, 0); },
         "Low memory\n", "Low memory (Filename: Mem.cpp Line: 9)\n"},
        {"an error with a stack trace",
         []() { LogMessageCore("Bad value", "", "at Game.Unit.Move ()", 0, "Unit.cs", 12, kLogModeScriptingError, 0, 0, 0); },
         "Bad value\nat Game.Unit.Move ()\n(Filename: Unit.cs Line: 12)\n",
         "Bad value\nat Game.Unit.Move () \n(Filename: Unit.cs Line: 12)\n\n"},
        {"an error with its number",
         []() { LogMessageCore("Cannot open", nullptr, nullptr, 5, "File.cpp", 3, kLogModeError, 0, 0, 0); },
         "Cannot open (Error: 5 Filename: File.cpp Line: 3)\n", "Cannot open (Error: 5 Filename: File.cpp Line: 3)\n"},
        {"the script runtime's note on a system assembly",
         []() { PrintConsoleLog("Non platform assembly: %s (this message is harmless)\n", "/usr/lib/mono/System.dll"); },
         "", "Non platform assembly: /usr/lib/mono/System.dll (this message is harmless)\n"},
    };
    for (const MessageCase& c : cases)
    {
        EXPECT_EQ(c.quiet, PrintedFor(false, c.log)) << c.label;
        EXPECT_EQ(c.verbose, PrintedFor(true, c.log)) << c.label;
    }
}
}
