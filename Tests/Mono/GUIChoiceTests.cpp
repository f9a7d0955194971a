// Choice grids in a script's OnGUI: a press on a choice and a release over
// a gap pick the nearest choice, the lower one on a tie, and use the
// release (the report names the event type after it). The managed side is
// GUIChoiceProbe (Tests/Mono/Scripts/GUIDrawChecks.cs).
#include <gtest/gtest.h>

#include <string>

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace gui_choice_tests
{
using namespace MonoTest;

class GUIChoiceTest : public PlayerScriptTest
{
protected:
    void SetUp() override
    {
        PlayerScriptTest::SetUp();
        Orvix::GameObject* go = NewGameObject("choices");
        ASSERT_NE(nullptr, go);
        ASSERT_NE(nullptr, Add(*go, "GUIChoiceProbe"));
    }
    // A press at (10, 10), on the first choice, and a release at x.
    static std::string PressAndReleaseAt(float x)
    {
        InputEvent event;
        event.mousePosition = Vector2f(10.0f, 10.0f);
        event.type = kGUIMouseDown;
        GetGUIManager().DoGUIEvent(event, true);
        event.mousePosition = Vector2f(x, 10.0f);
        event.type = kGUIMouseUp;
        GetGUIManager().DoGUIEvent(event, true);
        return CallStringProbe("GUIChoiceProbe", "Report");
    }
};

struct GapCase
{
    float x;
    const char* report;
};

TEST_F(GUIChoiceTest, AReleaseOverAGapPicksTheNearestChoice)
{
    const GapCase cases[] = {
        {33.0f, "Used:0;"}, // two from each neighbour: the lower index
        {34.0f, "Used:1;"}, // one from the second
        {67.5f, "Used:2;"}, // nearer the third than the second
        {50.0f, "Used:1;"}, // on the second
    };
    for (const GapCase& c : cases)
        EXPECT_EQ(c.report, PressAndReleaseAt(c.x)) << "at " << c.x << "\n" << console.Text();
}
}
