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
}
