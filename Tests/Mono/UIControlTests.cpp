/*
 * Runs checks written in managed code inside a launched player and judges them by the text they
 * return, where an empty string means that the check passed. The fixture starts capturing the
 * console before SetUp launches the player; a test then calls a managed method by name and, where
 * a log message matters, counts it as well. The submit flash is polled across frames instead,
 * because it needs time to pass. The animator test builds a controller natively on top of the same
 * fixture, hands it to its managed check and destroys it in TearDown.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace ui_control_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/UIControlChecks.cs.
class UIControlTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text(); }
    static std::string Probe(const char* method) { return CallStringProbe("UIControlChecks", method); }

    // A member is constructed before SetUp runs, so messages logged during the launch are captured
    // and can be printed if it fails.
    CapturedConsole console;
};

TEST_F(UIControlTest, ColourBlockTriggerNamesAndNavigationLinksDefaults)
{
    EXPECT_EQ("", Probe("Records")) << console.Text();
}

TEST_F(UIControlTest, TheTintFollowsTheStateScaledAndDisablingClearsToPureWhite)
{
    EXPECT_EQ("", Probe("StateDisplay")) << console.Text();
}

TEST_F(UIControlTest, TheShownStateFollowsPointerAndSelectionEvents)
{
    EXPECT_EQ("", Probe("StateFromPointerEvents")) << console.Text();
}

TEST_F(UIControlTest, CanvasGroupsAboveForbidInteractionUntilOneIgnoresItsParents)
{
    EXPECT_EQ("", Probe("CanvasGroupWalk")) << console.Text();
}

TEST_F(UIControlTest, TheNavigationSearchPrefersNearAndAlignedAndKeepsTheEarlierOnATie)
{
    EXPECT_EQ("", Probe("NavigationSearch")) << console.Text();
}

TEST_F(UIControlTest, AMoveHandsTheSelectionToTheNeighbourFoundAndAnExplicitNoneKeepsIt)
{
    EXPECT_EQ("", Probe("MovesCarryTheSelection")) << console.Text();
}

TEST_F(UIControlTest, AStoredNavigationKindOutOfRangeIsRepairedWithTheObjectNamed)
{
    EXPECT_EQ("", Probe("StoredNavigationKindRepaired")) << console.Text();
    // A count of exactly 1 fails both when the repair is silent and when it is reported twice.
    EXPECT_EQ(1, console.Count("'BadNavigation': stored navigation kind 9 is out of range")) << console.Text();
}

TEST_F(UIControlTest, TheButtonClicksWithTheLeftButtonAndFlashesOnSubmit)
{
    EXPECT_EQ("", Probe("ButtonClicks")) << console.Text();
}

// Game time stands still; the flash still shows and ends, on real time.
TEST_F(UIControlTest, ASubmittedButtonFlashesPressedForItsFadeTimeInRealTime)
{
    std::string tint = Probe("StartSubmitFlash");
    EXPECT_NE("pressed", tint) << "the fade towards the pressed tint takes frames";
    // Remembers that the pressed tint was reached. Without it a first answer of "rest" would end
    // the loop before the flash had shown; the answers rest, pressed, rest end it at the third.
    bool sawPressed = false;
    // 400 rounds of at least 5 ms give the flash at least 2 seconds to show and end. After that
    // the loop gives up, and the two expectations below tell which half was missed.
    for (int i = 0; i < 400 && !(sawPressed && tint == "rest"); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        PlayerRunFrameLoop(true, 1);
        tint = Probe("FlashTint");
        sawPressed = sawPressed || tint == "pressed";
    }
    EXPECT_TRUE(sawPressed) << console.Text();
    EXPECT_EQ("rest", tint) << console.Text();
}

TEST_F(UIControlTest, TheScrollbarSnapsToItsStepsAndPlacesItsHandle)
{
    EXPECT_EQ("", Probe("ScrollbarValues")) << console.Text();
}

TEST_F(UIControlTest, TheSliderClampsRoundsToEvenAndStretchesItsFill)
{
    EXPECT_EQ("", Probe("SliderValues")) << console.Text();
}

TEST_F(UIControlTest, AToggleSetSwitchesTheOthersOffFirstAndKeepsTheLastOneOn)
{
    EXPECT_EQ("", Probe("ToggleSets")) << console.Text();
}
// A controller whose states Normal, Highlighted, Pressed and Disabled are
// entered from any state by the default trigger names of a control.
class UIAnimatorTransitionTest : public UIControlTest
{
protected:
    void SetUp() override
    {
        UIControlTest::SetUp();
        ControllerDescription description;
        ControllerDescription::Layer layer;
        layer.name = "Base Layer";
        const char* const states[] = {"Normal", "Highlighted", "Pressed", "Disabled"};
        const char* const triggers[] = {"Rest", "Highlight", "Press", "Inactive"};
        for (int i = 0; i < 4; ++i)
        {
            ControllerDescription::State state;
            state.name = states[i];
            layer.states.push_back(state);
            ControllerDescription::Parameter parameter;
            parameter.name = triggers[i];
            parameter.type = 9;
            description.parameters.push_back(parameter);
            ControllerDescription::Transition transition;
            // States are pushed in loop order, so i is also the index of the state just added:
            // trigger 2, Press, leads to state 2, Pressed.
            transition.to = i;
            transition.conditions.push_back({triggers[i], 1, 0.0f});
            layer.transitions.push_back(transition);
        }
        description.layers.push_back(layer);
        m_Controller = NewObjectWithLabel<AnimatorController>(kMemAnimation);
        Object::AssignNewInstanceID(m_Controller);
        m_Controller->SetName("ControlStates");
        std::map<uint32_t, EngineString> paths;
        std::string error;
        // The blob is built with the controller's own allocator. The same call fills paths, which
        // SetTOS takes before OnCreatedOrLoaded runs on the finished data.
        trovel::ControllerConstant* blob =
            BuildControllerConstant(description, m_Controller->GetBlobAllocator(), paths, error);
        // A failure here leaves SetUp with m_Controller already set; TearDown still runs and
        // destroys it.
        ASSERT_NE(nullptr, blob) << error;
        ASSERT_TRUE(m_Controller->SetControllerConstant(blob, 0));
        m_Controller->SetTOS(paths);
        m_Controller->OnCreatedOrLoaded(kAwakeDefault);
    }
    void TearDown() override
    {
        if (m_Controller != nullptr)
            DestroyObjectWithChecks(m_Controller);
    }

    AnimatorController* m_Controller = nullptr;
};

TEST_F(UIAnimatorTransitionTest, PointerEventsDriveTheAnimatorThroughTheStateTriggers)
{
    ScriptingInvocation invocation;
    invocation.AddObject(ObjectToScriptingObject(m_Controller));
    ScriptingObjectPtr report = CallProbe("UIControlChecks", "AnimatorTransition", invocation);
    // A null report is turned into a text that differs from the empty string, so a probe that gave
    // no answer fails here.
    EXPECT_EQ("", report != nullptr ? ToText(report) : std::string("<no answer>")) << console.Text();
    EXPECT_EQ(0, console.Count("does not exist")) << console.Text();
}

TEST_F(UIControlTest, AnAnimatorWithoutAControllerMakesTheAnimationTransitionDoNothing)
{
    EXPECT_EQ("", Probe("AnimatorTransitionWithoutController")) << console.Text();
    // Doing nothing includes logging nothing: a single message with this word fails the test.
    EXPECT_EQ(0, console.Count("Animator")) << console.Text();
}
}  // namespace ui_control_tests
