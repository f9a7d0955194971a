#include <gtest/gtest.h>
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Tests/Common/TestTempFolder.h"

// The thread that runs the runtime start-up is the main thread, as in the player.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    CreateTestTempRoot();
    EngineRuntimeStartup();
    return RUN_ALL_TESTS();
}
