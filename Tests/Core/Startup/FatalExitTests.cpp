#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include "Runtime/Core/Startup/EngineRuntime.h"

namespace
{
// A process entry's handler: ends with the code it is given, plus 40 so the
// test sees the handler ran and not some other exit.
void ExitThroughEntry(int exitCode)
{
    _exit(exitCode + 40);
}

// A faulty handler that returns.
void ReturnAtOnce(int)
{
}

using FatalExitDeathTest = ::testing::Test;

TEST(FatalExitDeathTest, TheProcessEntrysHandlerEndsTheProcessWithTheCode)
{
    EXPECT_EXIT(
        {
            SetFatalExitHandler(&ExitThroughEntry);
            ExitAfterFatalError(1);
        },
        ::testing::ExitedWithCode(41), "");
}

TEST(FatalExitDeathTest, WithoutAHandlerOrWhenItReturnsTheProcessStillEnds)
{
    EXPECT_EXIT(
        {
            SetFatalExitHandler(nullptr);
            ExitAfterFatalError(1);
        },
        ::testing::KilledBySignal(SIGABRT), "");
    EXPECT_EXIT(
        {
            SetFatalExitHandler(&ReturnAtOnce);
            ExitAfterFatalError(1);
        },
        ::testing::KilledBySignal(SIGABRT), "");
}
}
