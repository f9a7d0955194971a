// The on-screen keyboard through the engine's keyboard calls: the session's
// states, the text it returns, the controls above the keyboard and the area
// it covers, with the platform keyboard and the user played by the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OrvixView.h"
#include "Platform/UIKit/Foundation/NSRunLoop.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace keyboard_tests
{
enum
{
    kNumberPad = 4
};

// The engine view fills the headless 640 x 480 point screen; the keyboard
// comes up 216 points tall at its bottom.
class KeyboardTest : public ::testing::Test
{
protected:
    KeyboardTest() : view(CGRect{0.0f, 0.0f, 640.0f, 480.0f}), screenInstalled(GetScreenServicesSlot(), screen)
    {
        NSRunLoop::Main().Reset();
        UpdateScreenSizeAndOrientation(640, 480, 3);
    }
    ~KeyboardTest() override
    {
        KeyboardDelegate::Destroy();
        NSRunLoop::Main().Reset();
    }

    // Shows the keyboard and runs the run-loop turn that focuses its control.
    KeyboardDelegate& Show(int type, bool multiline, const char* text)
    {
        KeyboardDelegate::Initialize();
        KeyboardShow(type, false, multiline, false, false, text, "name");
        NSRunLoop::Main().RunOnce();
        return *KeyboardDelegate::Instance();
    }
    static bool SameRect(const CGRect& a, const CGRect& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }

    OrvixView view;
    ScreenManagerIPhone screen;
    ScopedServiceOverride<ScreenServices> screenInstalled;
};

TEST_F(KeyboardTest, WithoutADelegateEveryQueryAnswersNothing)
{
    KeyboardHide();
    KeyboardShow(0, true, false, false, false, "x", "");
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardWasCanceled());
    EXPECT_EQ("", KeyboardGetText());
    float rect[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    KeyboardGetRect(rect[0], rect[1], rect[2], rect[3]);
    for (float value : rect)
        EXPECT_EQ(0.0f, value);
}

TEST_F(KeyboardTest, CancelEndsTheSessionWithTheTextGivenAtShowTime)
{
    KeyboardDelegate& keyboard = Show(0, false, "start");
    EXPECT_TRUE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardIsDone());
    ASSERT_TRUE(keyboard.GetTextField()->IsFirstResponder());
    EXPECT_EQ("name", keyboard.GetTextField()->placeholder);
    keyboard.GetTextField()->Type(" typed");
    EXPECT_EQ("start typed", KeyboardGetText());

    ASSERT_TRUE(keyboard.GetToolbar()->TapItem(UIBarButtonItem::kCancel));
    EXPECT_TRUE(KeyboardIsDone());
    EXPECT_TRUE(KeyboardWasCanceled());
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_EQ("start", KeyboardGetText());
    EXPECT_FALSE(UIKeyboard::IsShown());
    EXPECT_EQ(nullptr, keyboard.GetToolbar()->GetSuperview());
}

TEST_F(KeyboardTest, DoneAndReturnEndTheSessionWithTheTypedText)
{
    const bool byReturn[] = {false, true};
    for (bool returnKey : byReturn)
    {
        KeyboardDelegate& keyboard = Show(0, false, nullptr);
        EXPECT_EQ("", KeyboardGetText()) << "no text given: empty";
        keyboard.GetTextField()->Type("hello");
        if (returnKey)
            keyboard.GetTextField()->TapReturn();
        else
            ASSERT_TRUE(keyboard.GetToolbar()->TapItem(UIBarButtonItem::kDone));
        EXPECT_TRUE(KeyboardIsDone()) << returnKey;
        EXPECT_FALSE(KeyboardWasCanceled()) << returnKey;
        EXPECT_FALSE(KeyboardIsActive()) << returnKey;
        EXPECT_EQ("hello", KeyboardGetText()) << returnKey;
        KeyboardSetText("set");
        EXPECT_EQ("set", KeyboardGetText());
    }
}

TEST_F(KeyboardTest, TheAreaCoversKeyboardAndToolbarInRenderingPixelsAndIsZeroAfterHiding)
{
    KeyboardDelegate& keyboard = Show(0, false, "");
    EXPECT_TRUE(SameRect(CGRect{0.0f, 216.0f, 640.0f, 264.0f}, keyboard.queryArea())) << "with the toolbar above it";
    EXPECT_EQ(640.0f - 54.0f - 100.0f, keyboard.GetTextField()->GetFrame().width);

    float x = -1.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    KeyboardGetRect(x, y, w, h);
    EXPECT_EQ(0.0f, x);
    EXPECT_EQ(216.0f, y);
    EXPECT_EQ(640.0f, w);
    EXPECT_EQ(264.0f, h);

    // Rendering at half the view's size halves the area.
    SetScreenSize(320, 240);
    KeyboardGetRect(x, y, w, h);
    EXPECT_EQ(108.0f, y);
    EXPECT_EQ(320.0f, w);
    EXPECT_EQ(132.0f, h);

    KeyboardHide();
    KeyboardGetRect(x, y, w, h);
    EXPECT_EQ(0.0f, y + w + h);
    EXPECT_TRUE(KeyboardIsDone());
}

TEST_F(KeyboardTest, HidingTheInputLineKeepsItForNumberAndPhonePads)
{
    KeyboardSetInputHidden(true);
    EXPECT_TRUE(KeyboardIsInputHidden());
    for (int type = 0; type <= 7; ++type)
    {
        const bool keeps = type >= 4 && type <= 6;
        KeyboardDelegate& keyboard = Show(type, false, "");
        EXPECT_EQ(!keeps, keyboard.IsInputHidden()) << type;
        EXPECT_EQ(!keeps, keyboard.GetToolbar()->IsHidden()) << type;
        EXPECT_EQ(!keeps, keyboard.GetTextField()->IsHidden()) << type;
        EXPECT_EQ(keeps ? UIReturnKeyDefault : UIReturnKeyDone, keyboard.GetTextField()->returnKeyType) << type;
        KeyboardHide();
    }
    // Written while a keyboard is up, the flag applies at once.
    KeyboardDelegate& keyboard = Show(0, false, "");
    KeyboardSetInputHidden(false);
    EXPECT_FALSE(keyboard.GetToolbar()->IsHidden());
    EXPECT_EQ(UIReturnKeyDefault, keyboard.GetTextField()->returnKeyType);
}

TEST_F(KeyboardTest, AKeyboardLeavingTheScreenHidesTheControlsAndShowingAgainEndsTheSession)
{
    KeyboardDelegate& keyboard = Show(kNumberPad, true, "multi");
    ASSERT_TRUE(keyboard.GetTextView()->IsFirstResponder());
    EXPECT_EQ(&view, keyboard.GetTextView()->GetSuperview());
    EXPECT_FALSE(keyboard.GetToolbar()->IsHidden());

    UIKeyboard::ChangeFrame(CGRect{0.0f, 480.0f, 640.0f, 216.0f});
    EXPECT_TRUE(keyboard.GetToolbar()->IsHidden());
    EXPECT_TRUE(keyboard.GetTextView()->IsHidden());
    EXPECT_TRUE(KeyboardIsActive()) << "the text view still edits";

    UIKeyboard::ChangeFrame(CGRect{0.0f, 200.0f, 640.0f, 280.0f});
    EXPECT_FALSE(keyboard.GetToolbar()->IsHidden());
    EXPECT_EQ(152.0f, keyboard.GetToolbar()->GetFrame().y);

    KeyboardShow(0, false, false, false, false, "single", "");
    EXPECT_EQ(nullptr, keyboard.GetTextView()->GetSuperview()) << "the running session ended first";
    EXPECT_FALSE(KeyboardIsDone());
    NSRunLoop::Main().RunOnce();
    EXPECT_TRUE(keyboard.GetTextField()->IsFirstResponder());
    EXPECT_EQ("single", KeyboardGetText());
}

// Another text control's keyboard moving marks the keyboard active although
// no session of its own set a control up; a rotation then has nothing to
// turn but the toolbar.
TEST_F(KeyboardTest, ARotationWhileAnotherControlsKeyboardIsUpLeavesTheControlsAlone)
{
    KeyboardDelegate::Initialize();
    KeyboardDelegate& keyboard = *KeyboardDelegate::Instance();
    UIKeyboard::ChangeFrame(CGRect{0.0f, 264.0f, 640.0f, 216.0f});
    EXPECT_TRUE(KeyboardIsActive());
    KeyboardDelegate::StartReorientation();
    EXPECT_TRUE(keyboard.GetToolbar()->IsHidden());
    KeyboardDelegate::FinishReorientation();
    EXPECT_FALSE(keyboard.GetTextField()->IsFirstResponder());
    EXPECT_FALSE(keyboard.GetTextView()->IsFirstResponder());
    EXPECT_TRUE(keyboard.GetToolbar()->IsHidden()) << "no toolbar of a session appears";
    EXPECT_TRUE(SameRect(CGRect{0.0f, 264.0f, 640.0f, 216.0f}, keyboard.queryArea())) << "the other keyboard only";

    // A session shown afterwards still takes the rotation's focus round trip.
    KeyboardShow(0, false, false, false, false, "after", "");
    NSRunLoop::Main().RunOnce();
    KeyboardDelegate::StartReorientation();
    KeyboardDelegate::FinishReorientation();
    EXPECT_TRUE(keyboard.GetTextField()->IsFirstResponder());
    EXPECT_FALSE(keyboard.GetToolbar()->IsHidden());
}

TEST_F(KeyboardTest, ASecondKeyboardIsRefused)
{
    CapturedConsole console;
    KeyboardDelegate::Initialize();
    KeyboardDelegate* first = KeyboardDelegate::Instance();
    KeyboardDelegate::Initialize();
    EXPECT_EQ(first, KeyboardDelegate::Instance());
    EXPECT_EQ(1, console.Count("[KeyboardDelegate Initialize] called after creating keyboard"));
}

// The multi-line text view's height depends on the device's density, which
// is read once per process: one device per test.
float TextViewHeightOn(const char* model)
{
    setenv("ORVIX_DEVICE_MODEL", model, 1);
    KeyboardDelegate::Initialize();
    KeyboardShow(0, false, true, false, false, "", "");
    NSRunLoop::Main().RunOnce();
    return KeyboardDelegate::Instance()->GetTextView()->GetFrame().height;
}

TEST_F(KeyboardTest, TheTextViewIs75PointsTallAbove300DotsPerInch)
{
    EXPECT_EQ(75.0f, TextViewHeightOn("iPhone5,2"));
    EXPECT_EQ(264.0f - 48.0f - 75.0f, KeyboardDelegate::Instance()->GetTextView()->GetFrame().y);
}

TEST_F(KeyboardTest, TheTextViewIs100PointsTallUpTo300DotsPerInch)
{
    EXPECT_EQ(100.0f, TextViewHeightOn("iPad5,1"));
}
}
