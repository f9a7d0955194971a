// Immediate-mode GUI drawing on the OpenGL ES device: a script's OnGUI
// draws a button, a label and a grouped button in the repaint, and the
// pixels read back show them where the rects put them, cut by the group.
// The managed side is GUIDrawProbe (Tests/Mono/Scripts/GUIDrawChecks.cs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Interop/InternalCalls.h"
#include "Runtime/Scene/Input/InputEventQueue.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Mono/PlayerDeviceTestSupport.h"

namespace gui_draw_pixel_tests
{
using namespace MonoTest;

const int kSize = 64;

// The test board lacks the GUI shaders and the default font: its copy gets
// the game's.
class GUIDrawPixelTest : public BoardCopyDeviceTest
{
protected:
    GUIDrawPixelTest()
        : BoardCopyDeviceTest({"Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader",
                               "Internal-GUITextureBlit.shader", "Internal-GUITexture.shader", "Font.shader",
                               "Arial.asset.json"},
                              kSize)
    {
    }
    void SetUp() override
    {
        BoardCopyDeviceTest::SetUp();
        GetInputEventQueue().Clear();
    }
    void TearDown() override
    {
        GetInputEventQueue().Clear();
        BoardCopyDeviceTest::TearDown();
    }

    // Clears to black, repaints the GUI and reads the screen back; rows from
    // the top, as GUI coordinates count them.
    void Repaint()
    {
        GfxDevice& device = GetGfxDevice();
        device.BeginFrame();
        device.SetViewport(RectInt(0, 0, kSize, kSize));
        const float black[4] = {0, 0, 0, 1};
        device.Clear(kGfxClearColor | kGfxClearDepthStencil, black, 1.0f, 0);
        GetGUIManager().Repaint();
        std::vector<uint8_t> bottomUp(size_t(kSize) * kSize * 4);
        ASSERT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, bottomUp.data()));
        device.EndFrame();
        pixels.assign(bottomUp.size(), 0);
        for (int row = 0; row < kSize; ++row)
            std::copy_n(bottomUp.data() + size_t(kSize - 1 - row) * kSize * 4, kSize * 4,
                        pixels.data() + size_t(row) * kSize * 4);
    }
    const uint8_t* At(int x, int y) const { return pixels.data() + (size_t(y) * kSize + size_t(x)) * 4; }
    std::vector<int> Rgb(int x, int y) const { return {At(x, y)[0], At(x, y)[1], At(x, y)[2]}; }
    // Pixels of the GUI rect (x, y, w, h) for which the test holds.
    template<class Test>
    int Count(int x, int y, int w, int h, Test test) const
    {
        int n = 0;
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column)
                n += test(At(column, row)) ? 1 : 0;
        return n;
    }

    CapturedConsole console;
    std::vector<uint8_t> pixels;
};

const std::vector<int> kBlack{0, 0, 0};
const std::vector<int> kRed{255, 0, 0};
const std::vector<int> kBlue{0, 0, 255};

TEST_F(GUIDrawPixelTest, AButtonALabelAndAGroupedButtonLandWhereTheirRectsSay)
{
    Orvix::GameObject* go = NewGameObject("gui");
    ASSERT_NE(nullptr, go);
    ASSERT_NE(nullptr, AddScript(*go, "GUIDrawProbe"));
    Repaint();

    // The button (4, 4, 40, 20): its red background fills the rect, with
    // white text in the middle and nothing outside it.
    EXPECT_EQ(kRed, Rgb(5, 5));
    EXPECT_EQ(kRed, Rgb(43, 23));
    EXPECT_EQ(kBlack, Rgb(3, 4));
    EXPECT_EQ(kBlack, Rgb(44, 10));
    EXPECT_EQ(kBlack, Rgb(10, 24));
    EXPECT_EQ(0, Count(4, 4, 40, 20, [](const uint8_t* p) { return p[0] < 200; }))
        << "every pixel of the button is red or white";
    EXPECT_LT(5, Count(4, 4, 40, 20, [](const uint8_t* p) { return p[1] > 200 && p[2] > 200; }))
        << "the white text shows on the button";
    EXPECT_EQ(0, Count(4, 4, 8, 20, [](const uint8_t* p) { return p[1] > 100; }))
        << "the centred text keeps off the button's left end";
    EXPECT_EQ(0, Count(36, 4, 8, 20, [](const uint8_t* p) { return p[1] > 100; }))
        << "and off its right end";

    // The label (2, 26, 40, 16): green text, no background.
    EXPECT_LT(10, Count(2, 26, 40, 16, [](const uint8_t* p) { return p[1] > 128 && p[0] < 64 && p[2] < 64; }));
    EXPECT_EQ(0, Count(0, 26, 64, 16, [](const uint8_t* p) { return p[0] > 64 || p[2] > 64; }));

    // The blue button spans (34, 34) to (74, 74) but its group (44, 44, 16,
    // 16) cuts it.
    EXPECT_EQ(kBlue, Rgb(44, 44));
    EXPECT_EQ(kBlue, Rgb(59, 59));
    EXPECT_EQ(kBlack, Rgb(43, 50));
    EXPECT_EQ(kBlack, Rgb(50, 43));
    EXPECT_EQ(256, Count(0, 0, kSize, kSize, [](const uint8_t* p) { return p[2] > 200 && p[1] < 50; }));
}

TEST_F(GUIDrawPixelTest, ATapOnTheButtonClicksItOnceAndItKeepsItsLook)
{
    Orvix::GameObject* go = NewGameObject("gui");
    ASSERT_NE(nullptr, go);
    MonoBehaviour* probe = ObjectCast<MonoBehaviour>(AddScript(*go, "GUIDrawProbe"));
    ASSERT_NE(nullptr, probe);
    InputEvent tap;
    tap.mousePosition = Vector2f(10.0f, 10.0f);
    for (int type : {kGUIMouseDown, kGUIMouseUp})
    {
        tap.type = type;
        GetInputEventQueue().Add(tap);
    }
    GetGUIManager().ProcessInputEvents();
    Repaint();
    EXPECT_EQ(kRed, Rgb(5, 5));
    ScriptingInvocation invocation;
    EXPECT_EQ("1", ToText(CallProbe("GUIDrawProbe", "Clicks", invocation)));
}

// Within two of the expected grey level on every channel.
bool GreyNear(const uint8_t* p, int level)
{
    for (int c = 0; c < 3; ++c)
        if (p[c] < level - 2 || p[c] > level + 2)
            return false;
    return true;
}

TEST_F(GUIDrawPixelTest, TheShortFormsDrawWithTheBuiltinSkin)
{
    Orvix::GameObject* go = NewGameObject("gui");
    ASSERT_NE(nullptr, go);
    ASSERT_NE(nullptr, AddScript(*go, "GUISkinDrawProbe"));
    Repaint();
    EXPECT_EQ("GameSkin:20:True:button", CallStringProbe("GUISkinDrawProbe", "Report")) << console.Text();

    // The button's image: a one-pixel dark edge (corners clear) around a
    // 0.3 grey, nine-sliced over (4, 4, 40, 20).
    EXPECT_TRUE(GreyNear(At(8, 6), 77)) << Rgb(8, 6)[0];
    EXPECT_TRUE(GreyNear(At(40, 22), 77));
    EXPECT_TRUE(GreyNear(At(20, 4), 13)) << "the top edge " << Rgb(20, 4)[0];
    EXPECT_EQ(kBlack, Rgb(4, 4)) << "a clear corner";
    EXPECT_LT(5, Count(4, 4, 40, 20, [](const uint8_t* p) { return p[0] > 200; })) << "the light text";
    // The "on" toggle: its 14-pixel box at the left end holds a light check.
    EXPECT_TRUE(GreyNear(At(11, 37), 255));
    EXPECT_TRUE(GreyNear(At(6, 32), 77));
    // The panel: a translucent dark box over black.
    EXPECT_EQ(0, Count(4, 48, 56, 12, [](const uint8_t* p) { return p[0] > 40; }));
    EXPECT_LT(400, Count(4, 48, 56, 12, [](const uint8_t* p) { return p[0] > 0; }));
}

TEST_F(GUIDrawPixelTest, AScrollViewShowsBothBarsAndCutsItsContent)
{
    Orvix::GameObject* go = NewGameObject("gui");
    ASSERT_NE(nullptr, go);
    ASSERT_NE(nullptr, AddScript(*go, "GUIScrollProbe"));
    Repaint();
    // The view (4, 4, 40, 40) over 100 x 200: each bar 15 wide after a
    // 4-pixel margin leaves a 21 x 21 window; the thumbs start at the top
    // left of their troughs.
    EXPECT_TRUE(GreyNear(At(36, 8), 115)) << "the vertical thumb " << Rgb(36, 8)[0];
    EXPECT_TRUE(GreyNear(At(36, 23), 31)) << "its trough " << Rgb(36, 23)[0];
    EXPECT_TRUE(GreyNear(At(8, 36), 115)) << "the horizontal thumb " << Rgb(8, 36)[0];
    EXPECT_LT(3, Count(4, 4, 21, 21, [](const uint8_t* p) { return p[0] > 150; })) << "the label shows";
    EXPECT_EQ(0, Count(25, 4, 4, 21, [](const uint8_t* p) { return p[0] > 0; })) << "and is cut at the window";
    EXPECT_EQ(0, Count(44, 0, 20, 64, [](const uint8_t* p) { return p[0] > 0; }));
}

TEST_F(GUIDrawPixelTest, AStyleSnapsItsRectToPixelsAndADisabledGUIDrawsAtHalfAlpha)
{
    Orvix::GameObject* go = NewGameObject("gui");
    ASSERT_NE(nullptr, go);
    ASSERT_NE(nullptr, AddScript(*go, "GUIStyleDrawProbe"));
    Repaint();
    // (10.4, 20.6, 30.2, 10.0) covers columns 10 to 40 and rows 21 to 30.
    const auto green = [](const uint8_t* p) { return p[1] > 200 && p[0] == 0 && p[2] == 0; };
    EXPECT_EQ(31 * 10, Count(10, 21, 31, 10, green));
    EXPECT_EQ(31 * 10, Count(0, 0, kSize, kSize, green)) << "and nothing else";
    // Disabled: hover, press and focus are ignored, the on-normal look shows
    // at half alpha over black.
    const uint8_t* p = At(15, 45);
    EXPECT_NEAR(127, p[0], 2);
    EXPECT_EQ(0, p[1]);
    EXPECT_EQ(0, p[2]);
}
}


namespace gui_draw_pixel_tests
{
// A 4 x 2 image, red on the left half and green on the right, in the square
// (0, 0, 64, 64).
TEST_F(GUIDrawPixelTest, AnImageIsFittedOrCroppedToItsRect)
{
    Orvix::GameObject* go = NewGameObject("gui");
    ASSERT_NE(nullptr, go);
    ASSERT_NE(nullptr, AddScript(*go, "GUIImageProbe"));
    const auto red = [](const uint8_t* p) { return p[0] > 200 && p[1] < 50 && p[2] < 50; };
    const auto green = [](const uint8_t* p) { return p[1] > 200 && p[0] < 50 && p[2] < 50; };
    const auto black = [](const uint8_t* p) { return p[0] < 20 && p[1] < 20 && p[2] < 20; };

    ScriptingInvocation fit;
    fit.AddInt(2);
    CallProbe("GUIImageProbe", "UseMode", fit);
    Repaint();
    // Fit: 64 x 32, 16 from the top; black bands above and below.
    EXPECT_EQ(64 * 16, Count(0, 0, 64, 16, black));
    EXPECT_EQ(64 * 16, Count(0, 48, 64, 16, black));
    EXPECT_EQ(30 * 30, Count(1, 17, 30, 30, red));
    EXPECT_EQ(30 * 30, Count(33, 17, 30, 30, green));

    ScriptingInvocation crop;
    crop.AddInt(1);
    CallProbe("GUIImageProbe", "UseMode", crop);
    Repaint();
    // Crop: the middle half of the image over the whole square, one texel
    // of each colour.
    EXPECT_EQ(30 * 64, Count(0, 0, 30, 64, red));
    EXPECT_EQ(30 * 64, Count(34, 0, 30, 64, green));
    EXPECT_FALSE(console.Contains("texture is null")) << console.Text();
}
}

namespace gui_draw_pixel_tests
{
TEST_F(GUIDrawPixelTest, AGroupWithAStyleDrawsItUnderItsContents)
{
    Orvix::GameObject* go = NewGameObject("gui");
    ASSERT_NE(nullptr, go);
    ASSERT_NE(nullptr, AddScript(*go, "GUIGroupStyleProbe"));
    Repaint();
    const auto blue = [](const uint8_t* p) { return p[2] > 200 && p[0] < 50 && p[1] < 50; };
    EXPECT_EQ(16 * 16, Count(8, 8, 16, 16, blue));
    EXPECT_EQ(16 * 16, Count(0, 0, kSize, kSize, blue)) << "and nothing else";
}

// Clip textures alive, by name.
int CountClipTextures()
{
    dynamic_array<int> ids;
    Object::FindAllDerivedObjects(ClassID_Texture2D, &ids, false);
    int count = 0;
    for (int id : ids)
    {
        const Object* object = Object::IDToPointer(id);
        count += object != nullptr && strcmp(object->GetName(), "OrvixGUIClip") == 0 ? 1 : 0;
    }
    return count;
}

TEST_F(GUIDrawPixelTest, TheScriptSideInitialisationMakesTheClipTextureOnce)
{
    void (*initialize)() = nullptr;
    for (const InternalCallEntry& entry : GetRegisteredInternalCalls())
    {
        if (strcmp(entry.name, "OrvixEngine.GUI::InitializeGUIClipTexture") == 0)
            initialize = reinterpret_cast<void (*)()>(entry.body);
    }
    ASSERT_NE(nullptr, initialize);
    const int before = CountClipTextures();
    initialize();
    const int after = CountClipTextures();
    EXPECT_EQ(0, before);
    EXPECT_EQ(1, after);
    initialize();
    EXPECT_EQ(1, CountClipTextures());
    Texture2D* texture = GetGUIClipTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_STREQ("OrvixGUIClip", texture->GetName());
}
}
