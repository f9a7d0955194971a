// Touches on the running shell: delivered to the controller's engine view,
// settled by the display link's frame and read by scripts, with the emulated
// mouse's buttons in the input manager.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/InputEventFile.h"
#include "Classes/UI/OrvixView.h"
#include "Platform/UIKit/Application/UITouch.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace shell_touch_tests
{
using namespace ShellTest;

const int kMouseButton0Key = 323;

// One display-link frame (the display link fires every second refresh at 30 frames a second).
void OneFrame()
{
    NSRunLoop::Main().StepRefreshes(2);
}

class ShellTouchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PrepareShellData());
        run.reset(new ShellRun());
        ASSERT_TRUE(run->Start());
        ASSERT_NE(nullptr, run->controller.GetOrvixView());
    }
    void Touch(const UITouchRef& touch)
    {
        UIEvent event;
        if (touch->GetPhase() != UITouchPhaseEnded)
            event.allTouches.push_back(touch);
        DeliverTouchEvent(*run->controller.GetOrvixView(), UITouchSet(1, touch), event);
    }

    std::unique_ptr<ShellRun> run;
};

TEST_F(ShellTouchTest, ScriptsReadTheFramesTouchesAndAskingPastThemRaises)
{
    // The headless screen: 640 x 480 pixels, the view 640 x 480 points.
    UITouchRef touch = std::make_shared<UITouch>(run->controller.GetOrvixView(), CGPoint{0.0f, 0.0f}, 1.0);
    touch->SetTapCount(2);
    Touch(touch);
    OneFrame();
    EXPECT_EQ("0:0/480:0:0:0:2:Began|ArgumentException:Index out of bounds.",
              MonoTest::CallStringProbe("InputScreenProbes", "Touches"));
    EXPECT_TRUE(GetInputManager().GetKey(kMouseButton0Key));
    EXPECT_EQ(Vector2f(0.0f, 480.0f), GetInputManager().GetMousePosition());

    touch->MoveTo(CGPoint{64.0f, 0.0f}, 1.5);
    Touch(touch);
    OneFrame();
    EXPECT_EQ("0:64/480:0:64:0.5:2:Moved|ArgumentException:Index out of bounds.",
              MonoTest::CallStringProbe("InputScreenProbes", "Touches"));

    touch->End(1.6);
    Touch(touch);
    OneFrame();
    EXPECT_FALSE(GetInputManager().GetKey(kMouseButton0Key));
    OneFrame();
    EXPECT_EQ("ArgumentException:Index out of bounds.", MonoTest::CallStringProbe("InputScreenProbes", "Touches"));
}

TEST_F(ShellTouchTest, WithoutSimulatingTheMouseTheMouseKeysAreLeftAlone)
{
    GetInputManager().SetSimulateMouseWithTouches(false);
    GetInputManager().SetKeyState(kMouseButton0Key, 1);
    UITouchRef touch = std::make_shared<UITouch>(run->controller.GetOrvixView(), CGPoint{10.0f, 10.0f}, 1.0);
    Touch(touch);
    OneFrame();
    touch->End(1.1);
    Touch(touch);
    OneFrame();
    EXPECT_TRUE(GetInputManager().GetKey(kMouseButton0Key)) << "the lifted finger released nothing";
    EXPECT_EQ(Vector2f(10.0f, 470.0f), GetInputManager().GetMousePosition()) << "the position still follows";
}

// Touches played from an input file under a fixed frame step count their
// time in steps, whatever the host took between the frames: a move two
// frames after the finger went down took two steps.
TEST_F(ShellTouchTest, UnderAFixedFrameStepPlayedTouchesTakeWholeSteps)
{
    ASSERT_TRUE(SetFixedFrameStep(0.25f));
    struct StepOff
    {
        ~StepOff() { (void)SetFixedFrameStep(0.0f); }
    } stepOff;
    const int down = run->controller.GetPresentedFrameCount() + 1;
    const std::string text = std::to_string(down) + " touch down 0 0 0\n" + std::to_string(down + 2) + " touch move 0 64 0\n";
    std::vector<InputFileEvent> events;
    ASSERT_TRUE(ParseInputEvents(text.c_str(), events));
    std::unique_ptr<InputEventPlayer> player(new InputEventPlayer());
    player->SetEvents(events);
    run->controller.setInputEvents(std::move(player));
    for (int frame = 0; frame < 6; ++frame)
        OneFrame();
    EXPECT_EQ("0:64/480:0:0:0.5:1:Stationary|ArgumentException:Index out of bounds.",
              MonoTest::CallStringProbe("InputScreenProbes", "Touches"));
}
}
