/*
 * Exercises the input manager from raw key, mouse and joystick state through to named axes and
 * buttons. The fixture creates a fresh manager for each test; tests write device state with the
 * setters, turn it into axis values with ProcessInput and close the frame with EndFrame, which
 * drops per-frame data such as key-down flags and mouse deltas. Key and button queries answer
 * right after SetKeyState, whereas axis values wait for ProcessInput. Further tests cover the
 * upgrade of older axis lists, the quit and key-eating flags, and the time step taken from the
 * time manager.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Runtime/Core/Services/GUIServices.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace input_manager_tests
{
namespace
{
// With a sensitivity or gravity of 3, one such frame moves a button axis by 0.02 * 3 = 0.06, the
// step behind the ramp values expected below.
const float kFrame = 0.02f;

// Owns one manager per test and remembers what the "Horizontal" axis read during the latest Frame
// call. Tests that need another axis, or several steps inside one frame, call ProcessInput and
// EndFrame themselves.
class InputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is created by class ID, so the classes have to be registered before the next
        // line.
        EnsureClassesRegistered();
        input = ObjectCast<InputManager>(CreateManagerFromCode(ClassID_InputManager));
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use input
        // without checking it again.
        ASSERT_NE(nullptr, input);
    }

    void TearDown() override { DeleteObjectLocked(input); }

    // One player-loop frame of `dt` seconds: axes advance, then the frame ends.
    void Frame(float dt = kFrame)
    {
        input->ProcessInput(dt);
        // Both values are sampled before EndFrame, at the point in the frame where a caller would
        // read them after the axes have advanced.
        lastAxis = input->GetAxis("Horizontal");
        lastRaw = input->GetAxisRaw("Horizontal");
        input->EndFrame();
    }

    // Refers to the manager's own axis rather than a copy, so it shows stored values directly.
    // GetAxis, by contrast, looks up a name and may choose between several axes that share it.
    const InputAxis& Axis(size_t index) const { return input->GetAxes()[index]; }

    InputManager* input = nullptr;
    float lastAxis = 0.0f;
    float lastRaw = 0.0f;
};

TEST_F(InputManagerTest, CreatedFromCodeWithTheDefaultAxes)
{
    EXPECT_EQ(ClassID_InputManager, input->GetClassID());
    EXPECT_STREQ("InputManager", input->GetName());
    // Type 0 rows are driven by keys and buttons, type 1 rows by mouse deltas and type 2 rows by
    // joystick positions. For mouse rows the last column picks the source: 0 is horizontal
    // movement, 1 vertical movement and 2 the scroll wheel.
    struct Row { const char* name; int type; const char* pos; const char* neg; const char* altPos;
                 const char* altNeg; float gravity; float dead; float sensitivity; bool snap; bool invert; int axis; };
    // The order is part of the expectation: other tests reach axes by index, such as 1 for the
    // "Vertical" keys, 9 and 10 for the two joystick axes and 7 for "Mouse Y". Names repeat on
    // purpose, since a lookup by name considers each axis that carries it.
    const Row rows[] = {
        {"Horizontal", 0, "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0},
        {"Vertical", 0, "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0},
        {"Fire1", 0, "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire2", 0, "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire3", 0, "left cmd", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0},
        {"Jump", 0, "space", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Mouse X", 1, "", "", "", "", 0, 0, 0.1f, false, false, 0},
        {"Mouse Y", 1, "", "", "", "", 0, 0, 0.1f, false, false, 1},
        {"Mouse ScrollWheel", 1, "", "", "", "", 0, 0, 0.1f, false, false, 2},
        {"Horizontal", 2, "", "", "", "", 0, 0.19f, 1, false, false, 0},
        {"Vertical", 2, "", "", "", "", 0, 0.19f, 1, false, true, 1},
        {"Fire1", 0, "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire2", 0, "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire3", 0, "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Jump", 0, "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Submit", 0, "return", "", "joystick button 0", "", 1000, 0.001f, 1000, false, false, 0},
        {"Submit", 0, "enter", "", "space", "", 1000, 0.001f, 1000, false, false, 0},
        {"Cancel", 0, "escape", "", "joystick button 1", "", 1000, 0.001f, 1000, false, false, 0},
    };
    // Must be fatal: the loop runs to the manager's axis count and would read past the end of rows
    // if that count were larger.
    ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), input->GetAxes().size());
    for (size_t i = 0; i < input->GetAxes().size(); ++i)
    {
        const InputAxis& a = Axis(i);
        const Row& r = rows[i];
        EXPECT_EQ(r.name, a.m_Name) << i;
        EXPECT_EQ(r.type, a.m_Type) << i;
        // Axes hold key codes, so they are turned back into names for comparison. Code 0, an
        // unassigned button, yields an empty name and so matches the blank entries in the table.
        EXPECT_EQ(r.pos, KeyToString(a.m_PositiveButton)) << i;
        EXPECT_EQ(r.neg, KeyToString(a.m_NegativeButton)) << i;
        EXPECT_EQ(r.altPos, KeyToString(a.m_AltPositiveButton)) << i;
        EXPECT_EQ(r.altNeg, KeyToString(a.m_AltNegativeButton)) << i;
        EXPECT_EQ(r.gravity, a.m_Gravity) << i;
        EXPECT_EQ(r.dead, a.m_Dead) << i;
        EXPECT_EQ(r.sensitivity, a.m_Sensitivity) << i;
        EXPECT_EQ(r.snap, a.m_Snap) << i;
        EXPECT_EQ(r.invert, a.m_Invert) << i;
        EXPECT_EQ(r.axis, a.m_Axis) << i;
        // Joystick number 0 reads the combined row, so the default axes react to whichever
        // joystick is moved furthest.
        EXPECT_EQ(0, a.m_JoyNum) << i;
        EXPECT_TRUE(a.m_DescriptiveName.empty() && a.m_DescriptiveNegativeName.empty()) << i;
    }
    EXPECT_TRUE(input->GetEatKeyPressOnTextFieldFocus());
    EXPECT_TRUE(input->GetSimulateMouseWithTouches());
    EXPECT_FALSE(input->ShouldQuit());
}

TEST_F(InputManagerTest, HoldingRightRampsUpAndStaysAtOne)
{
    input->SetKeyState(StringToKey("right"), 1);
    Frame();
    // The raw value skips the ramp and is already 1 in the first frame, when the smoothed value is
    // only 0.06.
    EXPECT_EQ(1.0f, lastRaw);
    for (int i = 1; i < 5; ++i)
        Frame();
    EXPECT_NEAR(0.3f, lastAxis, 1e-6f); // 0.1 s at sensitivity 3
    // Eleven more frames make 16 in total: 16 * 0.06 = 0.96, still below 1. The 17th would reach
    // 1.02 and is capped, which is why the comparison after it can be exact.
    for (int i = 5; i < 16; ++i)
        Frame();
    EXPECT_LT(lastAxis, 1.0f); // 0.32 s
    Frame();
    EXPECT_EQ(1.0f, lastAxis); // past a third of a second
    Frame();
    EXPECT_EQ(1.0f, lastAxis);
    EXPECT_EQ(1.0f, lastRaw);
}

TEST_F(InputManagerTest, ReleasingFallsByGravityToExactlyZero)
{
    input->SetKeyState(StringToKey("right"), 1);
    // Twenty frames are more than the 17 needed to reach the cap, so the fall starts from exactly
    // 1.
    for (int i = 0; i < 20; ++i)
        Frame();
    ASSERT_EQ(1.0f, lastAxis);
    input->SetKeyState(StringToKey("right"), 0);
    float previous = lastAxis;
    // Sixteen frames of gravity take off 0.96 and leave about 0.04. The next step of 0.06 would
    // overshoot to -0.02, so the axis has to stop at 0 instead of swinging to the other side.
    for (int i = 0; i < 16; ++i)
    {
        Frame();
        EXPECT_NEAR(previous - 3.0f * kFrame, lastAxis, 1e-5f) << i;
        EXPECT_EQ(0.0f, lastRaw);
        previous = lastAxis;
    }
    Frame();
    EXPECT_EQ(0.0f, lastAxis); // would have gone below 0
    Frame();
    EXPECT_EQ(0.0f, lastAxis);
}

TEST_F(InputManagerTest, OppositeDirectionSnapsToZeroFirst)
{
    // "d" is the alternative positive key and "left" the main negative one, so the test also shows
    // that both pairs feed the same axis.
    input->SetKeyState(StringToKey("d"), 1);
    // Eight frames bring the axis to about 0.48, far enough from 0 that a plain step of 0.06 could
    // not produce the zero expected after the switch.
    for (int i = 0; i < 8; ++i)
        Frame();
    ASSERT_GT(lastAxis, 0.0f);
    input->SetKeyState(StringToKey("d"), 0);
    input->SetKeyState(StringToKey("left"), 1);
    Frame();
    // Snapping uses up the whole first frame: the smoothed value is 0 while the raw value already
    // reads -1. Movement to the negative side starts one frame later, with -0.06.
    EXPECT_EQ(0.0f, lastAxis);
    EXPECT_EQ(-1.0f, lastRaw);
    Frame();
    EXPECT_NEAR(-3.0f * kFrame, lastAxis, 1e-6f);
}

TEST_F(InputManagerTest, BothDirectionsLeaveTheValueWhereItWas)
{
    input->SetKeyState(StringToKey("right"), 1);
    for (int i = 0; i < 3; ++i)
        Frame();
    const float held = lastAxis;
    // "a" opposes "right", so the two cancel in the raw value. The smoothed value stays at about
    // 0.18 because gravity pulls it back only when neither direction is held.
    input->SetKeyState(StringToKey("a"), 1);
    Frame();
    EXPECT_EQ(held, lastAxis);
    EXPECT_EQ(0.0f, lastRaw);
}

// Joystick reading of the default "Horizontal" joystick axis (dead 0.19).
class JoystickDeadZone : public InputManagerTest, public ::testing::WithParamInterface<std::pair<float, float> >
{
};

TEST_P(JoystickDeadZone, ScalesOutsideTheDeadZone)
{
    // Written to joystick 2, while the axis listens to joystick number 0; the value gets there
    // through the combined row that ProcessInput builds.
    input->SetJoystickPosition(2, 0, GetParam().first);
    input->ProcessInput(kFrame);
    // Outside the dead zone the rest of the travel is stretched to the full range: 0.595 gives
    // (0.595 - 0.19) / (1 - 0.19) = 0.405 / 0.81 = 0.5. A reading of 1.2 would give more than 1
    // and is capped.
    EXPECT_NEAR(GetParam().second, Axis(9).m_Value, 1e-6f);
    // m_RawValue keeps the reading as it came, with neither dead zone nor cap, so 1.2 stays 1.2.
    // GetAxisRaw returns the processed value for a joystick axis, not this field.
    EXPECT_EQ(GetParam().first, Axis(9).m_RawValue);
    EXPECT_NEAR(GetParam().second, input->GetAxisRaw("Horizontal"), 1e-6f);
}

// The pairs are reading and expected value: two inside the dead zone, two halfway, two beyond full
// travel on either side, and full travel itself.
INSTANTIATE_TEST_SUITE_P(Values, JoystickDeadZone,
                         ::testing::Values(std::make_pair(0.1f, 0.0f), std::make_pair(-0.18f, 0.0f),
                                           std::make_pair(0.595f, 0.5f), std::make_pair(-0.595f, -0.5f),
                                           std::make_pair(1.2f, 1.0f), std::make_pair(-3.0f, -1.0f),
                                           std::make_pair(1.0f, 1.0f)));

TEST_F(InputManagerTest, InvertedVerticalJoystickAxis)
{
    input->SetJoystickPosition(1, 1, 0.6f);
    input->ProcessInput(kFrame);
    // (0.6 - 0.19) / 0.81 is about 0.506, and the default "Vertical" joystick axis has its invert
    // flag set, which turns it negative. The unprocessed value is inverted as well.
    EXPECT_NEAR(-0.506f, input->GetAxis("Vertical"), 0.0005f);
    EXPECT_FLOAT_EQ(-(0.6f - 0.19f) / 0.81f, input->GetAxis("Vertical"));
    EXPECT_FLOAT_EQ(-0.6f, Axis(10).m_RawValue);
    // Recomputed each frame from the joystick: the inversion does not flip back.
    input->ProcessInput(kFrame);
    EXPECT_FLOAT_EQ(-(0.6f - 0.19f) / 0.81f, input->GetAxis("Vertical"));
}

TEST_F(InputManagerTest, InvertedButtonAxisKeepsItsValueBetweenFrames)
{
    InputAxis& vertical = input->GetAxes()[1];
    // The default "Vertical" key axis is not inverted, so the flag is set on the manager's own
    // axis through the reference.
    vertical.m_Invert = true;
    input->SetKeyState(StringToKey("up"), 1);
    Frame();
    EXPECT_NEAR(-0.06f, Axis(1).m_Value, 1e-6f);
    EXPECT_EQ(-1.0f, Axis(1).m_RawValue);
    Frame();
    // The stored value already carries the inverted sign and is also the start of the next step,
    // so it must go on from -0.06 to -0.12. Inverting the stored value afresh each frame would
    // make it flip or stall.
    EXPECT_NEAR(-0.12f, Axis(1).m_Value, 1e-6f);
}

TEST_F(InputManagerTest, AxisOfLargestMagnitudeWins)
{
    input->SetKeyState(StringToKey("right"), 1);
    for (int i = 0; i < 5; ++i)
        input->ProcessInput(kFrame);
    // Picked so that the scaled result is -0.8: the reading is -0.838, and (0.838 - 0.19) / 0.81 =
    // 0.8.
    input->SetJoystickPosition(3, 0, -0.8f * 0.81f - 0.19f);
    // A zero time step picks up the joystick without moving the key axis, which stays at the 0.3
    // reached in five frames. The lookup then compares magnitudes, so -0.8 beats 0.3 and keeps its
    // sign.
    input->ProcessInput(0.0f);
    EXPECT_NEAR(0.3f, Axis(0).m_Value, 1e-6f);
    EXPECT_NEAR(-0.8f, input->GetAxis("Horizontal"), 1e-6f);
    // A name that matches no axis reads as 0 and is not an error.
    EXPECT_EQ(0.0f, input->GetAxis("No such axis"));
    EXPECT_EQ(0.0f, input->GetAxisRaw("No such axis"));
}

TEST_F(InputManagerTest, JoystickRowZeroTakesTheLargestMagnitude)
{
    // Joysticks 1, 7 and 11 all move axis 4. Row 0 takes the reading furthest from 0 with its
    // sign, hence -0.7 and not 0.6.
    input->SetJoystickPosition(1, 4, 0.3f);
    input->SetJoystickPosition(7, 4, -0.7f);
    input->SetJoystickPosition(11, 4, 0.6f);
    input->SetJoystickPosition(0, 5, 0.9f); // row 0 is rebuilt every frame
    input->ProcessInput(kFrame);
    EXPECT_EQ(-0.7f, input->GetJoystickPosition(0, 4));
    EXPECT_EQ(0.0f, input->GetJoystickPosition(0, 5));
    // Outside the rows and axes: not written, read as 0.
    input->SetJoystickPosition(12, 0, 1.0f);
    // Rows run up to 11 and axis indices stop below 20, so row 12 and axis 20 are the first values
    // past each end.
    input->SetJoystickPosition(1, 20, 1.0f);
    input->SetJoystickPosition(-1, 0, 1.0f);
    EXPECT_EQ(0.0f, input->GetJoystickPosition(12, 0));
    EXPECT_EQ(0.0f, input->GetJoystickPosition(1, 20));
    EXPECT_EQ(0.0f, input->GetJoystickPosition(1, -1));
}

TEST_F(InputManagerTest, MouseAxesScaleTheDeltas)
{
    input->SetMouseDelta(Vector2f(10.0f, -4.0f));
    input->SetMouseScrollDelta(Vector2f(2.0f, 3.0f));
    input->ProcessInput(kFrame);
    // Mouse axes are delta times sensitivity, 10 * 0.1 = 1. The time step plays no part, because a
    // delta already is the movement of one frame.
    EXPECT_FLOAT_EQ(1.0f, input->GetAxis("Mouse X"));
    EXPECT_FLOAT_EQ(-0.4f, input->GetAxis("Mouse Y"));
    // The scroll axis reads the vertical part of the wheel delta, 3 * 0.1 = 0.3; the horizontal 2
    // does not show up here.
    EXPECT_FLOAT_EQ(0.3f, input->GetAxis("Mouse ScrollWheel"));
    EXPECT_FLOAT_EQ(1.0f, input->GetAxisRaw("Mouse X")); // the value, for mouse axes
    EXPECT_EQ(-4.0f, Axis(7).m_RawValue);
    input->EndFrame();
    // EndFrame has cleared the deltas, so this pass computes 0. Without that, one mouse movement
    // would repeat in each later frame.
    input->ProcessInput(kFrame);
    EXPECT_EQ(0.0f, input->GetAxis("Mouse X"));
}

TEST_F(InputManagerTest, ButtonDownOnlyInTheFrameItWentDown)
{
    const int mouse0 = StringToKey("mouse 0");
    // "mouse 0" is the alternative button of "Fire1". No ProcessInput call is needed, since
    // buttons are read from key state and not from axis values.
    input->SetKeyState(mouse0, 1);
    EXPECT_TRUE(input->GetButtonDown("Fire1"));
    EXPECT_TRUE(input->GetButton("Fire1"));
    EXPECT_TRUE(input->GetAnyKeyDown());
    input->EndFrame();
    EXPECT_FALSE(input->GetButtonDown("Fire1"));
    EXPECT_TRUE(input->GetButton("Fire1"));
    EXPECT_TRUE(input->GetAnyKey());
    EXPECT_FALSE(input->GetAnyKeyDown());
    input->SetKeyState(mouse0, 1); // repeated down while held: not a new press
    EXPECT_FALSE(input->GetButtonDown("Fire1"));
    input->SetKeyState(mouse0, 0);
    EXPECT_TRUE(input->GetButtonUp("Fire1"));
    EXPECT_FALSE(input->GetButton("Fire1"));
    input->EndFrame();
    EXPECT_FALSE(input->GetButtonUp("Fire1"));
    EXPECT_FALSE(input->GetAnyKey());
}

TEST_F(InputManagerTest, ButtonDownAndUpConsiderButtonAxesOnly)
{
    // A mouse axis that also has a key assigned tells the queries apart: GetButton looks at the
    // keys of an axis of this type too, while GetButtonDown and GetButtonUp pass over it.
    InputAxis mouseAxis("Wheel");
    mouseAxis.m_Type = kAxisMouseMovement;
    mouseAxis.m_PositiveButton = StringToKey("q");
    input->GetAxes().push_back(mouseAxis);
    input->SetKeyState(StringToKey("q"), 1);
    EXPECT_TRUE(input->GetButton("Wheel"));
    EXPECT_FALSE(input->GetButtonDown("Wheel"));
    input->SetKeyState(StringToKey("q"), 0);
    EXPECT_FALSE(input->GetButtonUp("Wheel"));
}

TEST_F(InputManagerTest, PressAndReleaseWithinOneFrame)
{
    const int space = StringToKey("space");
    input->SetKeyState(space, 1);
    // Released before the frame ends. The key still counts as held until EndFrame, so a quick tap
    // cannot slip through between two frames unnoticed.
    input->SetKeyState(space, 0);
    EXPECT_TRUE(input->GetKey(space));
    EXPECT_TRUE(input->GetKeyDown(space));
    EXPECT_TRUE(input->GetKeyUp(space));
    EXPECT_TRUE(input->GetButton("Jump"));
    input->EndFrame();
    EXPECT_FALSE(input->GetKey(space));
    EXPECT_FALSE(input->GetKeyUp(space));
}

TEST_F(InputManagerTest, CodesOutsideTheRangeAreIgnored)
{
    // Takes in both ends of the range: 0 and kKeyCodeCount are just outside. Code 0 matters most,
    // because empty button slots hold it; if it could be pressed, buttons with an empty slot would
    // read as held.
    for (int code : {0, -1, int(kKeyCodeCount), 100000})
    {
        input->SetKeyState(code, 1);
        EXPECT_FALSE(input->GetKey(code)) << code;
        EXPECT_FALSE(input->GetKeyDown(code)) << code;
    }
    EXPECT_FALSE(input->GetAnyKey());
    // Unassigned buttons (code 0) never read as pressed.
    EXPECT_FALSE(input->GetButton("Jump"));
    // The code of the last button on joystick 11 lies inside the range and is accepted.
    input->SetKeyState(569, 1);
    EXPECT_TRUE(input->GetKey(569));
}

TEST_F(InputManagerTest, EndFrameAndResetInputAxesClearTheirState)
{
    input->SetKeyState(StringToKey("right"), 1);
    input->SetJoystickPosition(1, 0, 0.5f);
    input->SetMouseDelta(Vector2f(1.0f, 2.0f));
    input->SetMouseScrollDelta(Vector2f(3.0f, 4.0f));
    input->SetInputString("ab");
    input->ProcessInput(kFrame);

    // Ends only what belongs to the frame: deltas, typed text and the down flag go, while the held
    // key and the axis value carry over to the next frame.
    input->EndFrame();
    EXPECT_TRUE(input->GetKey(StringToKey("right")));
    EXPECT_FALSE(input->GetKeyDown(StringToKey("right")));
    EXPECT_EQ(Vector2f(), input->GetMouseDelta());
    EXPECT_EQ(Vector2f(), input->GetMouseScrollDelta());
    EXPECT_TRUE(input->GetInputString().empty());
    EXPECT_NE(0.0f, input->GetAxis("Horizontal"));

    input->CheckConsistency(); // resets the axes
    // CheckConsistency goes further than EndFrame and also forgets held keys and joystick
    // positions. Otherwise the next ProcessInput would move the axes away from 0 again.
    EXPECT_FALSE(input->GetAnyKey());
    EXPECT_EQ(0.0f, input->GetJoystickPosition(1, 0));
    for (const InputAxis& axis : input->GetAxes())
        EXPECT_TRUE(axis.m_Value == 0.0f && axis.m_RawValue == 0.0f) << axis.m_Name.c_str();
}

TEST_F(InputManagerTest, ResetRestoresTheDefaultAxes)
{
    // Replaces the whole list, so a Reset that merely appended the defaults would show up as 19
    // axes with "Custom" in front.
    input->GetAxes().clear();
    input->GetAxes().push_back(InputAxis("Custom"));
    input->SetCompositionString("ka");
    input->Reset();
    EXPECT_EQ(18u, input->GetAxes().size());
    EXPECT_EQ("Horizontal", input->GetAxes()[0].m_Name);
    EXPECT_TRUE(input->GetCompositionString().empty());
}

// Lists from before version 2 get two "Submit" axes and one "Cancel" axis appended behind the
// existing ones, whose order stays as it was. A list already at version 2 is left alone, so the
// additions are not made twice.
TEST(InputAxesUpgrade, VersionOneGainsSubmitAndCancel)
{
    InputAxes axes;
    axes.push_back(InputAxis("Horizontal"));
    axes.push_back(InputAxis("Jump"));
    UpgradeInputAxes(axes, 1);
    ASSERT_EQ(5u, axes.size());
    EXPECT_EQ("Horizontal", axes[0].m_Name);
    EXPECT_EQ("Jump", axes[1].m_Name);
    EXPECT_EQ("Submit", axes[2].m_Name);
    EXPECT_EQ("Submit", axes[3].m_Name);
    EXPECT_EQ("Cancel", axes[4].m_Name);
    EXPECT_EQ(StringToKey("return"), axes[2].m_PositiveButton);
    EXPECT_EQ(StringToKey("joystick button 0"), axes[2].m_AltPositiveButton);
    EXPECT_EQ(StringToKey("enter"), axes[3].m_PositiveButton);
    EXPECT_EQ(StringToKey("space"), axes[3].m_AltPositiveButton);
    EXPECT_EQ(StringToKey("escape"), axes[4].m_PositiveButton);
    EXPECT_EQ(StringToKey("joystick button 1"), axes[4].m_AltPositiveButton);
    EXPECT_EQ(1000.0f, axes[4].m_Gravity);
    EXPECT_EQ(1000.0f, axes[4].m_Sensitivity);

    InputAxes current(2, InputAxis("Fire1"));
    UpgradeInputAxes(current, 2);
    EXPECT_EQ(2u, current.size());
    // An empty list from version 0 receives the same three axes and nothing else.
    InputAxes oldest;
    UpgradeInputAxes(oldest, 0);
    EXPECT_EQ(3u, oldest.size());
}

bool s_ModalWindow = false;
class ModalWindowGUI : public GUIServices
{
public:
    bool HasModalWindow() override { return s_ModalWindow; }
};

TEST_F(InputManagerTest, EatKeyPressFollowsItsFlagOrAModalWindow)
{
    // With the flag off, a true result can come only from the modal window.
    input->SetEatKeyPressOnTextFieldFocus(false);
    EXPECT_FALSE(input->GetEatKeyPressOnTextFieldFocus());
    ModalWindowGUI gui;
    // Declared after gui, so it is destroyed first and the slot no longer refers to gui when gui
    // goes away.
    ScopedServiceOverride<GUIServices> install(GetGUIServicesSlot(), gui);
    s_ModalWindow = true;
    EXPECT_TRUE(input->GetEatKeyPressOnTextFieldFocus());
    s_ModalWindow = false;
    EXPECT_FALSE(input->GetEatKeyPressOnTextFieldFocus());
}

TEST_F(InputManagerTest, QuitRequestCanBeCancelled)
{
    input->QuitApplication();
    EXPECT_TRUE(input->ShouldQuit());
    input->CancelQuitApplication();
    EXPECT_FALSE(input->ShouldQuit());
}

// Stays at 0 throughout, which keeps the result independent of real time.
double s_Now = 0.0;
double FakeClock() { return s_Now; }

TEST_F(InputManagerTest, ProcessInputAdvancesByTheTimeManagersDelta)
{
    // Suites later in the process run on the managers this test displaces.
    GameManager* previousTime = GetManagerFromContext(kTimeManagerIndex);
    GameManager* previousInput = GetManagerFromContext(kInputManagerIndex);
    // Installed before the time manager is created, so that it does not read the real clock.
    ReplaceHook(GetTimeManagerClockHook(), &FakeClock);
    TimeManager* time = ObjectCast<TimeManager>(CreateManagerFromCode(ClassID_TimeManager));
    ASSERT_NE(nullptr, time);
    SetManagerInContext(kTimeManagerIndex, time);
    SetManagerInContext(kInputManagerIndex, input);
    EXPECT_EQ(input, GetInputManagerPtr());
    time->Update();
    time->Update(); // first frame: delta 0.02
    input->SetKeyState(StringToKey("right"), 1);
    input->ProcessInput();
    // One step of the manager's own delta: 0.02 * 3 = 0.06. The call without an argument must
    // therefore take its time from the manager in the context.
    EXPECT_NEAR(0.06f, input->GetAxis("Horizontal"), 1e-6f);
    DeleteObjectLocked(time);
    ReplaceHook(GetTimeManagerClockHook(), nullptr);
    SetManagerInContext(kTimeManagerIndex, previousTime);
    // The fixture deletes input in TearDown, so the context has to point back to the earlier
    // manager before then.
    SetManagerInContext(kInputManagerIndex, previousInput);
}
}
} // namespace input_manager_tests
