// UI graphics drawn by the player's canvases on the headless OpenGL ES
// device: masked pixels read back, and raycasts, which need the depths that
// drawing assigns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/UI/UICanvasManager.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Mono/PlayerDeviceTestSupport.h"

namespace ui_drawn_tests
{
using namespace MonoTest;

// A centred mask of 16 pixels on this 32 pixel screen leaves (32 - 16) / 2 = 8 pixels on each
// side, hence the inside range 8..23 that the mask test expects.
class SquareScreen : public ScreenServices
{
public:
    int GetWidth() override { return 32; }
    int GetHeight() override { return 32; }
};

class UIDrawnTest : public BoardCopyDeviceTest
{
protected:
    UIDrawnTest() : BoardCopyDeviceTest("UI-Default.shader") {}
    static std::string Probe(const char* method) { return CallStringProbe("UIBaseChecks", method); }
    static void DrawOverlays()
    {
        const float black[4] = {0, 0, 0, 1};
        // Gives the pixels that no graphic covers a known value: black with alpha 1 reads back as
        // 0, 0, 0, 255.
        GetGfxDevice().Clear(kGfxClearColor | kGfxClearDepthStencil, black, 1.0f, 0);
        UI::GetUICanvasManagerPtr()->RunRectPass();
        UI::GetUICanvasManagerPtr()->RunOverlayPass();
    }

    SquareScreen screen;
    // Declared after screen because members are destroyed in reverse order: the override goes away
    // while the object it was given still exists.
    ScopedServiceOverride<ScreenServices> installed{GetScreenServicesSlot(), screen};
    CapturedConsole console;
};

TEST_F(UIDrawnTest, AMaskedChildIsClippedToTheMasksRect)
{
    ASSERT_EQ("", Probe("MaskedScene")) << console.Text();
    DrawOverlays();
    const std::vector<int> red{255, 0, 0, 255};
    const std::vector<int> black{0, 0, 0, 255};
    // The mask covers pixels 8..23 on both axes; its own blue is hidden.
    for (int p : {8, 12, 16, 23})
        EXPECT_EQ(red, ReadTargetPixel(p, p)) << "inside at " << p << "\n" << console.Text();
    // 7 and 24 are the first pixels past the mask's edges, so a mask shifted by one pixel fails
    // here or at 8 and 23 above.
    for (int p : {0, 4, 7, 24, 31})
        EXPECT_EQ(black, ReadTargetPixel(p, p)) << "outside at " << p;
    // The points above leave the mask on both axes at once. Here x 16 lies within 8..23 and only y
    // 2 does not, so clipping along y is tested alone.
    EXPECT_EQ(black, ReadTargetPixel(16, 2)) << "below the mask";
}

TEST_F(UIDrawnTest, TheGraphicRaycasterAppendsTheFrontGraphicFirst)
{
    ASSERT_EQ("", Probe("RaycastScene")) << console.Text();
    DrawOverlays();
    EXPECT_EQ("", Probe("Raycasts")) << console.Text();
}
}
