/*
 * Tests the stack of GUI clips: how pushing a clip or setting a matrix changes the mapping between
 * local and absolute points, the visible area and the mouse stored in the event. The fixture opens
 * a pass with BeginOnGUI, which leaves a root entry on the stack, and the tests push, pop and
 * close it with the same event. That event is shared state: the clip calls rewrite its mouse
 * position, so a test that changes the event's type, mouse or delta calls BeginOnGUI again
 * afterwards.
 */
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Scene/Input/InputEvent.h"
#include "Tests/Common/CapturedConsole.h"

namespace
{
// Must match the logged text to the last character, closing bracket included. One test expects it
// to be absent, and a wrong text here would make that test pass whatever is logged.
const char* const kPushingMore =
    "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";

class GUIClipStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The event is filled in before BeginOnGUI, which takes its absolute mouse position from
        // it.
        event.type = kGUIMouseDown;
        event.mousePosition = Vector2f(30.0f, 40.0f);
        clips.BeginOnGUI(event);
    }

    void ExpectPoint(const Vector2f& expected, const Vector2f& actual)
    {
        EXPECT_FLOAT_EQ(expected.x, actual.x);
        EXPECT_FLOAT_EQ(expected.y, actual.y);
    }

    void ExpectRect(const Rectf& expected, const Rectf& actual)
    {
        EXPECT_FLOAT_EQ(expected.x, actual.x);
        EXPECT_FLOAT_EQ(expected.y, actual.y);
        EXPECT_FLOAT_EQ(expected.width, actual.width);
        EXPECT_FLOAT_EQ(expected.height, actual.height);
    }

    InputEvent event;
    GUIClipState clips;
};
}

TEST_F(GUIClipStateTest, RootMapsPointsToThemselves)
{
    ExpectPoint(Vector2f(30.0f, 40.0f), clips.Clip(Vector2f(30.0f, 40.0f)));
    ExpectPoint(Vector2f(7.0f, 9.0f), clips.Unclip(Vector2f(7.0f, 9.0f)));
    EXPECT_TRUE(clips.GetEnabled());
}

TEST_F(GUIClipStateTest, PushedClipMovesPointsAndTheEventMouse)
{
    // The clip's origin becomes the local zero. Unclip adds (10, 10) and Clip subtracts it, so
    // (15, 20) becomes (5, 10) and the mouse goes from (30, 40) to (20, 30).
    clips.Push(event, Rectf(10.0f, 10.0f, 100.0f, 50.0f), Vector2f(), Vector2f(), false);
    ExpectPoint(Vector2f(10.0f, 10.0f), clips.Unclip(Vector2f(0.0f, 0.0f)));
    ExpectPoint(Vector2f(5.0f, 10.0f), clips.Clip(Vector2f(15.0f, 20.0f)));
    ExpectRect(Rectf(15.0f, 25.0f, 4.0f, 4.0f), clips.Unclip(Rectf(5.0f, 15.0f, 4.0f, 4.0f)));
    ExpectRect(Rectf(10.0f, 10.0f, 100.0f, 50.0f), clips.GetTopRect());
    // The event reads the mouse in the clip's space, and absolute again at the end.
    ExpectPoint(Vector2f(20.0f, 30.0f), event.mousePosition);
    clips.Pop(event);
    ExpectPoint(Vector2f(30.0f, 40.0f), event.mousePosition);
    clips.EndOnGUI(event);
    ExpectPoint(Vector2f(30.0f, 40.0f), event.mousePosition);
    // Closing the pass removes the root as well, so a balanced pass ends with an empty stack.
    EXPECT_EQ(0u, clips.GetCount());
}

TEST_F(GUIClipStateTest, ChildIsCutToItsParentAndKeepsItsScroll)
{
    clips.Push(event, Rectf(0.0f, 0.0f, 50.0f, 50.0f), Vector2f(), Vector2f(), false);
    // The child covers -20 to 80 and is cut to the parent's 0 to 50. Cutting changes the visible
    // rectangle but not the origin, so local zero still maps to -20 and content does not slide.
    clips.Push(event, Rectf(-20.0f, 0.0f, 100.0f, 100.0f), Vector2f(), Vector2f(), false);
    ExpectRect(Rectf(0.0f, 0.0f, 50.0f, 50.0f), clips.GetTopmostRect());
    ExpectPoint(Vector2f(-20.0f, 0.0f), clips.Unclip(Vector2f(0.0f, 0.0f)));
    // The visible part starts 20 pixels into the child's content.
    ExpectRect(Rectf(20.0f, 0.0f, 50.0f, 50.0f), clips.GetVisibleRect());
}

TEST_F(GUIClipStateTest, ChildRightOfItsParentHasNoWidthAndTakesNoMouse)
{
    clips.Push(event, Rectf(0.0f, 0.0f, 50.0f, 50.0f), Vector2f(), Vector2f(), false);
    // The child begins at 60, beyond the parent's right edge at 50. The cut width would be
    // negative and must come out as 0.
    clips.Push(event, Rectf(60.0f, 0.0f, 20.0f, 20.0f), Vector2f(), Vector2f(), false);
    EXPECT_FLOAT_EQ(0.0f, clips.GetTopmostRect().width);
    EXPECT_FALSE(clips.GetEnabled());
}

TEST_F(GUIClipStateTest, MouseInsideIncludesLeftEdgeExcludesRightEdge)
{
    struct Case
    {
        float mouseX;
        bool inside;
    };
    // The clip covers 10 to 110. Leaving out the right edge means that two clips side by side
    // never both take the mouse.
    const Case cases[] = {{9.9f, false}, {10.0f, true}, {109.9f, true}, {110.0f, false}};
    for (const Case& c : cases)
    {
        event.mousePosition = Vector2f(c.mouseX, 20.0f);
        // Restarts from the root for each case, which also discards the clip that the previous
        // round left pushed.
        clips.BeginOnGUI(event);
        clips.Push(event, Rectf(10.0f, 10.0f, 100.0f, 50.0f), Vector2f(), Vector2f(), false);
        EXPECT_EQ(c.inside, clips.GetEnabled()) << "mouse x " << c.mouseX;
    }
}

// For a wheel event the delta is an amount of scrolling and not a distance on screen, so it must
// not be converted to the clip's space.
TEST_F(GUIClipStateTest, ScrollWheelKeepsItsDeltaThroughPushAndPop)
{
    event.type = kGUIScrollWheel;
    event.delta = Vector2f(0.0f, 3.0f);
    clips.BeginOnGUI(event);
    clips.Push(event, Rectf(10.0f, 10.0f, 100.0f, 50.0f), Vector2f(), Vector2f(), false);
    ExpectPoint(Vector2f(0.0f, 3.0f), event.delta);
    clips.Pop(event);
    ExpectPoint(Vector2f(0.0f, 3.0f), event.delta);
}

TEST_F(GUIClipStateTest, MouseDeltaIsMeasuredInTheClipsSpace)
{
    event.delta = Vector2f(4.0f, 2.0f);
    clips.BeginOnGUI(event);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2.0f, 2.0f, 1.0f));
    // A scale of 2 halves what the event reports: the mouse (30, 40) becomes (15, 20) and the
    // delta (4, 2) becomes (2, 1). Unclip doubles it again.
    clips.SetMatrix(event, scale);
    ExpectPoint(Vector2f(15.0f, 20.0f), event.mousePosition);
    ExpectPoint(Vector2f(2.0f, 1.0f), event.delta);
    ExpectPoint(Vector2f(30.0f, 40.0f), clips.Unclip(Vector2f(15.0f, 20.0f)));
}

TEST_F(GUIClipStateTest, MisuseIsLoggedAndLeavesTheStackUsable)
{
    CapturedConsole console;
    // The root is the sole entry here. Popping it is refused with a message and the count stays at
    // 1.
    clips.Pop(event);
    EXPECT_TRUE(console.Contains("Invalid GUIClip stack popping"));
    EXPECT_EQ(1u, clips.GetCount());

    Matrix4x4f flat;
    // Zero on the Z axis makes the matrix impossible to invert, so it is rejected and the identity
    // stays in force.
    flat.SetScale(Vector3f(2.0f, 2.0f, 0.0f));
    clips.SetMatrix(event, flat);
    EXPECT_EQ(1, console.Count("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be "
                               "invertible. Did you scale by 0 on Z-axis?"));
    EXPECT_TRUE(clips.GetMatrix().IsIdentity());

    clips.Push(event, Rectf(0.0f, 0.0f, 10.0f, 10.0f), Vector2f(), Vector2f(), false);
    clips.Push(event, Rectf(0.0f, 0.0f, 10.0f, 10.0f), Vector2f(), Vector2f(), false);
    clips.Pop(event);
    // Root plus two pushes less one pop leaves two entries, one too many. The error is logged once
    // and one entry is removed.
    clips.EndOnGUI(event);
    EXPECT_EQ(1, console.Count(kPushingMore));
    // Only the top went; the next OnGUI starts from the root alone anyway.
    EXPECT_EQ(1u, clips.GetCount());
    clips.BeginOnGUI(event);
    EXPECT_EQ(1u, clips.GetCount());

    clips.Clear();
    // After Clear there is no root to push onto, so the call logs and adds nothing.
    clips.Push(event, Rectf(0.0f, 0.0f, 10.0f, 10.0f), Vector2f(), Vector2f(), false);
    EXPECT_TRUE(console.Contains("GUIClip pushing empty stack not allowed."));
    EXPECT_EQ(0u, clips.GetCount());
}

TEST_F(GUIClipStateTest, UnbalancedClipsInUsedOrIgnoredEventsAreNotReported)
{
    CapturedConsole console;
    // Both types stand for events whose pass may be cut short, so a leftover clip is accepted
    // silently.
    for (int type : {kGUIUsed, kGUIIgnore})
    {
        event.type = type;
        clips.BeginOnGUI(event);
        clips.Push(event, Rectf(0.0f, 0.0f, 10.0f, 10.0f), Vector2f(), Vector2f(), false);
        clips.EndOnGUI(event);
    }
    EXPECT_FALSE(console.Contains(kPushingMore));
}

TEST_F(GUIClipStateTest, LeavingThroughAnExceptionEmptiesTheStackAndGivesBackTheAbsoluteMouse)
{
    clips.Push(event, Rectf(10.0f, 10.0f, 100.0f, 50.0f), Vector2f(), Vector2f(), false);
    clips.Push(event, Rectf(5.0f, 5.0f, 50.0f, 20.0f), Vector2f(), Vector2f(), false);
    // Nested origins add up: 30 - 10 - 5 = 15 and 40 - 10 - 5 = 25.
    ExpectPoint(Vector2f(15.0f, 25.0f), event.mousePosition);
    // Takes the place of the missing pops and of EndOnGUI: it drops both clips and the root in one
    // step.
    clips.ExitOnGUI(event);
    EXPECT_EQ(0u, clips.GetCount());
    // The next object's pass must not start from this one's local space.
    ExpectPoint(Vector2f(30.0f, 40.0f), event.mousePosition);
}
