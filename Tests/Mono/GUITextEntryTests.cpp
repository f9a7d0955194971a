// Text entry in a script's OnGUI: a touch opens the on-screen keyboard
// (played here by the test), every repaint reads its text back, and the
// touch gives the mouse back when it ends. The managed side is
// GUITextEntryProbe (Tests/Mono/Scripts/GUIDrawChecks.cs).
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Scene/Input/InputEventQueue.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace gui_text_entry_tests
{
using namespace MonoTest;

// The user's keyboard: shows what it is given, types what the test says.
class FakeKeyboard : public PlatformInputServices
{
public:
    void KeyboardShow(int, bool, bool, bool isSecure, bool, const char* initial, const char*) override
    {
        text = initial != nullptr ? initial : "";
        shown = true;
        secure = isSecure;
        isDone = false;
    }
    void KeyboardHide() override { shown = false; }
    EngineString KeyboardGetText() override { return EngineString(text.c_str()); }
    void KeyboardSetText(const char* value) override { text = value != nullptr ? value : ""; }
    bool KeyboardIsActive() override { return shown; }
    bool KeyboardIsDone() override { return isDone; }

    std::string text;
    bool shown = false;
    bool secure = false;
    bool isDone = false;
};

class GUITextEntryTest : public PlayerScriptTest
{
protected:
    void SetUp() override
    {
        PlayerScriptTest::SetUp();
        ASSERT_TRUE(installed = GetPlatformInputServicesSlot().Install(&keyboard));
        GetInputEventQueue().Clear();
        Orvix::GameObject* go = NewGameObject("entries");
        ASSERT_NE(nullptr, go);
        ASSERT_NE(nullptr, Add(*go, "GUITextEntryProbe"));
    }
    void TearDown() override
    {
        GetInputEventQueue().Clear();
        if (installed)
            GetPlatformInputServicesSlot().Uninstall(&keyboard);
    }
    static void Tap(const Vector2f& at)
    {
        QueueTap(at);
        GetGUIManager().ProcessInputEvents();
        GetInputEventQueue().Clear();
    }
    static std::string State() { return CallStringProbe("GUITextEntryProbe", "State"); }

    FakeKeyboard keyboard;
    bool installed = false;
};

TEST_F(GUITextEntryTest, ATextLongerThanTheMaximumComesBackCutAndTheMaskHidesEachCharacter)
{
    GetGUIManager().Repaint();
    EXPECT_EQ("hello|***|pin|0|False", State()) << console.Text();
}

TEST_F(GUITextEntryTest, ATapOpensTheKeyboardWithTheTextAndGivesTheMouseBack)
{
    GetGUIManager().Repaint();
    Tap(Vector2f(10.0f, 10.0f));
    EXPECT_TRUE(keyboard.shown);
    EXPECT_FALSE(keyboard.secure);
    EXPECT_EQ("hello", keyboard.text);
    // Held after the touch, the hot control would keep every other control
    // from taking the mouse.
    EXPECT_EQ("hello|***|pin|0|True", State()) << console.Text();

    keyboard.text = "typed far too much";
    GetGUIManager().Repaint();
    EXPECT_EQ("typed|***|pin|0|True", State());
    keyboard.isDone = true;
    GetGUIManager().Repaint();
    EXPECT_EQ("typed|***|pin|0|False", State()) << "done: the entry stops reading the keyboard";
    keyboard.text = "later";
    GetGUIManager().Repaint();
    EXPECT_EQ("typed|***|pin|0|False", State());
}

TEST_F(GUITextEntryTest, AFocusedEntryRescrollsAChangedTextOutsideTheLayoutEvent)
{
    GetGUIManager().Repaint();
    Tap(Vector2f(10.0f, 10.0f));
    ASSERT_EQ("", CallStringProbe("GUITextEntryProbe", "MarkTextHeightChanged"));
    GetGUIManager().Repaint();
    // The layout pass leaves the change pending; the repaint rescrolls.
    EXPECT_EQ("Layout:True;Repaint:False;", CallStringProbe("GUITextEntryProbe", "ScrollSteps")) << console.Text();
}

TEST_F(GUITextEntryTest, AMaskedEntryOpensASecureKeyboardWithTheRealText)
{
    GetGUIManager().Repaint();
    Tap(Vector2f(10.0f, 36.0f));
    EXPECT_TRUE(keyboard.secure);
    EXPECT_EQ("pin", keyboard.text);
    keyboard.text = "1234";
    keyboard.isDone = true;
    GetGUIManager().Repaint();
    GetGUIManager().Repaint();
    EXPECT_EQ("hello|****|1234|0|False", State()) << console.Text();
}
}
