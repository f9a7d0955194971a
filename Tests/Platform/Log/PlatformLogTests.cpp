/*
 * Checks the path of log lines from the platform layers: through an installed handler to the
 * engine's logger, or to standard error when the handler is null. The handler is shared by the
 * whole process, so a test that swaps it must restore it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Log/PlatformLog.h"
#include "Platform/TLSF/tlsf.h"
#include "Tests/Common/CapturedConsole.h"

namespace
{
// The platform layers cannot call the engine's logger; their lines must still
// reach it once the runtime has started (the test program starts it first).
TEST(PlatformLog, TheAllocatorsRefusalsReachTheEngineLogger)
{
    alignas(16) static unsigned char memory[64 * 1024];
    struct Case
    {
        void* mem;
        size_t bytes;
        const char* expected;
    };
    // The first case is misaligned by one byte, its size cut by 16 so the range stays inside the
    // buffer. The second is aligned, leaving its size as the reason for refusal.
    const Case cases[] = {
        {memory + 1, sizeof(memory) - 16, "tlsf_create: memory must be 8-byte aligned"},
        {memory, 16, "tlsf_create: Pool size must be between"},
    };
    for (const Case& c : cases)
    {
        CapturedConsole console;
        EXPECT_EQ(nullptr, tlsf_create(c.mem, c.bytes)) << c.expected;
        EXPECT_TRUE(console.Contains(c.expected)) << console.Text();
    }
}

TEST(PlatformLog, ErrorsAreReportedInTheLoggersErrorForm)
{
    CapturedConsole console;
    PlatformErrorString("a platform layer failed");
    EXPECT_EQ(1, console.Count("a platform layer failed")) << console.Text();
}

TEST(PlatformLog, WithoutAHandlerLinesGoToStandardError)
{
    const PlatformLogHandler installed = PlatformLogHandlerSlot().load();
    ASSERT_NE(nullptr, installed) << "the runtime's start-up installs the engine's handler";
    SetPlatformLogHandler(nullptr);
    std::string printed;
    {
        CapturedConsole console;
        testing::internal::CaptureStderr();
        PlatformErrorString("before the engine starts");
        printed = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(console.Contains("before the engine starts"));
    }
    // Restored ahead of the final check, so later tests find the engine's handler even if that
    // check fails.
    SetPlatformLogHandler(installed);
    EXPECT_EQ("before the engine starts\n", printed);
}
}
