// The UI input field editing through the shell's on-screen keyboard, with
// the user played by the test.
#include <gtest/gtest.h>

#include "Classes/UI/Keyboard.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace input_field_keyboard_tests
{
using namespace ShellTest;

TEST(InputFieldKeyboard, TypedTextIsFilteredAndACancelRestoresTheTextAndStillEndsTheEdit)
{
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ("False|True|True", MonoTest::CallStringProbe("InputFieldChecks", "OpenForEditing"))
        << "activation waits for the field's update, which opens the keyboard";
    NSRunLoop::Main().RunOnce();
    KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    ASSERT_NE(nullptr, keyboard);
    UITextField* field = keyboard->GetTextField();
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(4, field->keyboardType) << "secret digits open the number pad";
    EXPECT_TRUE(field->secureTextEntry);

    field->Type("3x4");
    EXPECT_EQ("1234|True|False|", MonoTest::CallStringProbe("InputFieldChecks", "Update"))
        << "letters are dropped on the way in";

    NSRunLoop::Main().RunOnce();
    ASSERT_TRUE(KeyboardDelegate::Instance()->GetToolbar()->TapItem(UIBarButtonItem::kCancel));
    EXPECT_EQ("12|False|True|12", MonoTest::CallStringProbe("InputFieldChecks", "Update"))
        << "the text at the start comes back and the edit still ends, reporting it";
}
}  // namespace input_field_keyboard_tests
