#pragma once
// The player with the headless OpenGL ES device on a 32 x 32 screen, for
// script checks that render or bind targets.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Mono/MonoTestSupport.h"

class PlayerDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MonoTest::LaunchPlayerWithTestScripts());
        // No rasteriser worker thread: one can still be unlocking a fence the drawing thread frees.
        setenv("LP_NUM_THREADS", "0", 1);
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
// test's own folder, with some of the game's built-in resources added, which
// the board lacks; a square screen of the given size when asked.
class BoardCopyDeviceTest : public ::testing::Test
{
protected:
    explicit BoardCopyDeviceTest(const char* resource) : m_Resources{resource} {}
    BoardCopyDeviceTest(std::vector<const char*> resources, int size)
        : m_Resources(std::move(resources)), m_Size(size), m_Screen(size), m_WithScreen(true)
    {
    }
    void SetUp() override
    {
        namespace fs = std::filesystem;
        folder = MakeTestTempFolder("orvix_boardcopy");
        ASSERT_FALSE(folder.empty());
        const fs::path assets = folder / "Assets";
        fs::copy(ORVIX_TEST_ASSETS, assets, fs::copy_options::recursive);
        for (const char* resource : m_Resources)
            fs::copy_file(fs::path(ORVIX_GAME_ASSETS) / "DefaultResources" / resource,
                          assets / "DefaultResources" / resource);
        setenv("LP_NUM_THREADS", "0", 1);
        SetHeadlessDisplaySize(m_Size, m_Size);
        ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
        ASSERT_TRUE(MonoTest::LaunchPlayer(MonoTest::WithTestScripts({"--assets", assets.string()})));
        // The headless player has no screen of its own: scripts and passes
        // that read the screen's size read this one.
        if (m_WithScreen)
        {
            ASSERT_TRUE(m_ScreenInstalled = GetScreenServicesSlot().Install(&m_Screen));
        }
    }
    void TearDown() override
    {
        if (m_ScreenInstalled)
            GetScreenServicesSlot().Uninstall(&m_Screen);
        DestroyGfxDevice();
        DestroyMainGLESContext();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;

private:
    class BoardScreen : public ScreenServices
    {
    public:
        explicit BoardScreen(int size) : m_Size(size) {}
        int GetWidth() override { return m_Size; }
        int GetHeight() override { return m_Size; }

    private:
        int m_Size;
    };

    std::vector<const char*> m_Resources;
    int m_Size = 32;
    BoardScreen m_Screen{32};
    bool m_WithScreen = false;
    bool m_ScreenInstalled = false;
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
