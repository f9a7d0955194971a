#pragma once
// The player with the headless OpenGL ES device on a 32 x 32 screen, for
// script checks that render or bind targets.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/UIKit/OrvixGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Mono/MonoTestSupport.h"

class PlayerDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MonoTest::LaunchPlayerWithTestScripts());
        setenv("LP_NUM_THREADS", "1", 1);
        SetHeadlessDisplaySize(32, 32);
        ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
    }
    void TearDown() override
    {
        DestroyGfxDevice();
        DestroyMainGLESContext();
    }
};

// The player with the headless device on a copy of the test board in the
// test's own folder, with one of the game's built-in resources added, which
// the board lacks.
class BoardCopyDeviceTest : public ::testing::Test
{
protected:
    explicit BoardCopyDeviceTest(const char* resource) : m_Resource(resource) {}
    void SetUp() override
    {
        namespace fs = std::filesystem;
        folder = MakeTestTempFolder("orvix_boardcopy");
        ASSERT_FALSE(folder.empty());
        const fs::path assets = folder / "Assets";
        fs::copy(ORVIX_TEST_ASSETS, assets, fs::copy_options::recursive);
        fs::copy_file(fs::path(ORVIX_GAME_ASSETS) / "DefaultResources" / m_Resource,
                      assets / "DefaultResources" / m_Resource);
        setenv("LP_NUM_THREADS", "1", 1);
        SetHeadlessDisplaySize(32, 32);
        ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
        ASSERT_TRUE(MonoTest::LaunchPlayer(MonoTest::WithTestScripts({"--assets", assets.string()})));
    }
    void TearDown() override
    {
        DestroyGfxDevice();
        DestroyMainGLESContext();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;

private:
    const char* m_Resource;
};

// One pixel (r, g, b, a) of the current target, origin at the bottom left.
inline std::vector<int> ReadTargetPixel(int x, int y)
{
    uint8_t pixel[4] = {};
    EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(x, y, 1, 1, pixel));
    return std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]};
}

// A check script's report; the console when the script answered nothing.
inline std::string RunCheckScript(const char* className, const char* group, ScriptingInvocation& invocation,
                                  const CapturedConsole& console)
{
    ScriptingObjectPtr report = MonoTest::CallProbe(className, group, invocation);
    return report != nullptr ? MonoTest::ToText(report) : "no report:\n" + console.Text();
}
