// Scroll views in a script's OnGUI: the control IDs they take in every
// event and the scroll wheel. The managed side is GUIScrollProbe
// (Tests/Mono/Scripts/GUIDrawChecks.cs).
#include <gtest/gtest.h>

#include <string>

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Scene/Input/InputEventQueue.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace gui_scroll_tests
{
using namespace MonoTest;

class GUIScrollTest : public PlayerScriptTest
{
protected:
    void SetUp() override
    {
        PlayerScriptTest::SetUp();
        Orvix::GameObject* go = NewGameObject("scroll");
        ASSERT_NE(nullptr, go);
        ASSERT_NE(nullptr, Add(*go, "GUIScrollProbe"));
    }
    static std::string Report() { return CallStringProbe("GUIScrollProbe", "Report"); }
};

TEST_F(GUIScrollTest, EveryEventTakesTheSameSevenIDsAndTheWheelScrollsTwentyPerUnit)
{
    GetGUIManager().Repaint();
    // The scroll view's own ID and the six of its two scrollbars, whether
    // the bars run (repaint) or are only counted (layout).
    EXPECT_EQ("Layout:7:0,0;Repaint:7:0,0;", Report()) << console.Text();

    InputEvent wheel;
    wheel.type = kGUIScrollWheel;
    wheel.mousePosition = Vector2f(20.0f, 20.0f);
    wheel.delta = Vector2f(0.0f, 1.5f);
    GetGUIManager().DoGUIEvent(wheel, true);
    EXPECT_EQ(kGUIUsed, wheel.type) << "the wheel over the view is used";
    Report();
    GetGUIManager().Repaint();
    EXPECT_EQ("Layout:7:0,30;Repaint:7:0,30;", Report());

    // Outside the view the wheel passes by.
    wheel.type = kGUIScrollWheel;
    wheel.mousePosition = Vector2f(60.0f, 60.0f);
    GetGUIManager().DoGUIEvent(wheel, true);
    EXPECT_EQ(kGUIScrollWheel, wheel.type);
}
}
