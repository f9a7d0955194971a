#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/UI/UICanvasManager.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Mono/PlayerDeviceTestSupport.h"

namespace image_pixel_tests
{
using namespace MonoTest;

// A sliced image on an overlay canvas of a 64 x 64 screen, drawn by the
// OpenGL ES device with the default UI material and read back. The test
// board has no UI shader among its built-in resources: a copy of the board
// in the test's own folder gets the game's. The managed side is
// ImageChecks.SlicedOnOverlay (Tests/Mono/Scripts/ImageChecks.cs).
class ImagePixelTest : public ::testing::Test
{
protected:
    // The headless player has no screen of its own here: the overlay is laid
    // out on this one.
    class SquareScreen : public ScreenServices
    {
    public:
        int GetWidth() override { return 64; }
        int GetHeight() override { return 64; }
    };

    void SetUp() override
    {
        namespace fs = std::filesystem;
        folder = MakeTestTempFolder("orvix_imagepixels");
        ASSERT_FALSE(folder.empty());
        const fs::path assets = folder / "Assets";
        fs::copy(ORVIX_TEST_ASSETS, assets, fs::copy_options::recursive);
        fs::copy_file(fs::path(ORVIX_GAME_ASSETS) / "DefaultResources" / "UI-Default.shader",
                      assets / "DefaultResources" / "UI-Default.shader");
        setenv("LP_NUM_THREADS", "0", 1);
        SetHeadlessDisplaySize(64, 64);
        ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
        ASSERT_TRUE(LaunchPlayer(WithTestScripts({"--assets", assets.string()}))) << console.Text();
        ASSERT_TRUE(screenInstalled = GetScreenServicesSlot().Install(&screen));
    }
    void TearDown() override
    {
        if (screenInstalled)
            GetScreenServicesSlot().Uninstall(&screen);
        DestroyGfxDevice();
        DestroyMainGLESContext();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    void DrawOverlays()
    {
        const float black[4] = {0, 0, 0, 1};
        GetGfxDevice().Clear(kGfxClearColor | kGfxClearDepthStencil, black, 1.0f, 0);
        UI::GetUICanvasManagerPtr()->RunRectPass();
        UI::GetUICanvasManagerPtr()->RunOverlayPass();
    }

    CapturedConsole console;
    std::filesystem::path folder;
    SquareScreen screen;
    bool screenInstalled = false;
};

const std::vector<int> kBlack{0, 0, 0, 255};
const std::vector<int> kRed{255, 0, 0, 255};
const std::vector<int> kGreen{0, 255, 0, 255};

TEST_F(ImagePixelTest, ASlicedImageKeepsItsBorderCellsAtTheirPixelSize)
{
    // A 16 x 16 sprite, red in its 4-pixel border and green inside, sliced
    // over 48 x 32 pixels at the screen's centre: x 8 to 56, y 16 to 48.
    ASSERT_EQ("", CallStringProbe("ImageChecks", "SlicedOnOverlay")) << console.Text();
    DrawOverlays();
    struct Case
    {
        int x, y;
        const std::vector<int>& colour;
        const char* what;
    };
    const Case cases[] = {
        {9, 32, kRed, "left border"},
        {54, 32, kRed, "right border"},
        {32, 17, kRed, "bottom border"},
        {32, 46, kRed, "top border"},
        {9, 17, kRed, "a corner"},
        {32, 32, kGreen, "centre"},
        // Four pixels in, a stretched sprite would still show its border (3 pixels a texel).
        {14, 32, kGreen, "just inside the left border"},
        {32, 22, kGreen, "just inside the bottom border"},
        {4, 32, kBlack, "left of the image"},
        {32, 52, kBlack, "above the image"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.colour, ReadTargetPixel(c.x, c.y)) << c.what << " at (" << c.x << ", " << c.y << ")\n" << console.Text();
}
} // namespace image_pixel_tests
