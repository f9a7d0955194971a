// The scripts' TouchScreenKeyboard over the shell's on-screen keyboard in a
// running shell, with the user played by the test.
#include <gtest/gtest.h>

#include "Classes/UI/Keyboard.h"
#include "Runtime/iOSPlatform/Input/KeyboardBridge.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace keyboard_script_tests
{
using namespace ShellTest;

TEST(KeyboardScript, OpenShowsTheDefaultKeyboardAndTheStateFollowsTheUser)
{
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ("True|8", MonoTest::CallStringProbe("KeyboardChecks", "Supported"));
    EXPECT_EQ("start|True|True|False", MonoTest::CallStringProbe("KeyboardChecks", "Open"));
    NSRunLoop::Main().RunOnce();
    KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    ASSERT_NE(nullptr, keyboard);
    UITextField* field = keyboard->GetTextField();
    ASSERT_NE(nullptr, field);
    EXPECT_EQ("", std::string(field->placeholder.c_str())) << "Open(text) has an empty placeholder";

    field->Type(" more");
    EXPECT_EQ("start more|True|False|False", MonoTest::CallStringProbe("KeyboardChecks", "State"));
    EXPECT_EQ("set", MonoTest::CallStringProbe("KeyboardChecks", "SetText"));
    EXPECT_EQ("False|True", MonoTest::CallStringProbe("KeyboardChecks", "HideInput"));

    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    KeyboardGetRect(x, y, w, h);
    EXPECT_GT(h, 0.0f);
    EXPECT_EQ(std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) + "," +
                  std::to_string(static_cast<int>(w)) + "," + std::to_string(static_cast<int>(h)),
              MonoTest::CallStringProbe("KeyboardChecks", "Area"));

    // Shown again: the stored options, no initial text.
    EXPECT_EQ("False|False|True|", MonoTest::CallStringProbe("KeyboardChecks", "Reactivate"));
    NSRunLoop::Main().RunOnce();
    ASSERT_TRUE(KeyboardDelegate::Instance()->GetToolbar()->TapItem(UIBarButtonItem::kCancel));
    EXPECT_EQ("|False|True|True", MonoTest::CallStringProbe("KeyboardChecks", "State"));

    // A destroyed record answers neutrally; the one keyboard stays as it is.
    KeyboardShow(0, false, false, false, false, "native", "");
    EXPECT_EQ("[]|False|False|True", MonoTest::CallStringProbe("KeyboardChecks", "Destroyed"));
    EXPECT_TRUE(KeyboardIsActive()) << "destroying the record does not hide the keyboard";
    EXPECT_EQ("native", std::string(KeyboardGetText().c_str())) << "nor change its text";
}
}
