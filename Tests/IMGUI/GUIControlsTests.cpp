/*
 * Drives the button, toggle and label controls with single events and checks their results and
 * what they leave in the GUI state. Each event is one pass: Begin installs it and opens the state
 * and the clip stack, the control runs, and End closes them in reverse. A click spans two passes,
 * tied together by hotControl, which a press sets to the control's id and a release clears. The id
 * list lives as long as the fixture, so the button keeps its id from one pass to the next.
 */
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IDList.h"
#include "Runtime/Scene/Input/InputEvent.h"
#include "Tests/IMGUI/Utf16TextChecks.h"

namespace
{
// Covers x from 10 to 110 and y from 10 to 30. Both test points have y = 20, so x alone decides
// whether the mouse is inside.
const Rectf kButtonRect(10.0f, 10.0f, 100.0f, 20.0f);
const Vector2f kInsideButton(50.0f, 20.0f);
const Vector2f kOutsideButton(150.0f, 20.0f);

// One object drawing one control per event, on a state of its own.
class GUIControlsTest : public ::testing::Test
{
protected:
    // Cleared before and after, so that no test starts or ends with a control still hot.
    void SetUp() override { state.m_Eternal->hotControl = 0; }
    void TearDown() override { state.m_Eternal->hotControl = 0; }

    void Begin(int type, const Vector2f& mouse, uint16_t character = 0)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = mouse;
        event.character = character;
        // The event goes in first, because the clip stack opened below works on the state's own
        // copy, reached through GetEvent.
        state.SetEvent(event);
        state.BeginOnGUI(&ids);
        state.m_ClipState.BeginOnGUI(state.GetEvent());
    }

    void End()
    {
        // The clip stack closes first, while the state's pass is still open.
        state.m_ClipState.EndOnGUI(state.GetEvent());
        state.EndOnGUI();
    }

    // The button in one event: whether it clicked, and the event's type after.
    bool Button(int type, const Vector2f& mouse, int* typeAfter = nullptr, uint16_t character = 0)
    {
        Begin(type, mouse, character);
        const bool clicked = DoButton(state, kButtonRect, GUIContentRecord(), nullptr);
        // Read before End, while the pass that handled the event is still open.
        if (typeAfter != nullptr)
            *typeAfter = state.GetEvent().type;
        End();
        return clicked;
    }

    int ButtonID()
    {
        // A layout pass makes the button request its id, which puts the first entry in the list.
        // Without that pass, at(0) would throw.
        Button(kGUILayout, kInsideButton);
        return ids.GetEntries().at(0).id;
    }

    GUIState state;
    IDList ids;
};
}

TEST_F(GUIControlsTest, PressInsideReleaseOutsideIsNoClick)
{
    const int id = ButtonID();
    int type = 0;
    EXPECT_FALSE(Button(kGUIMouseDown, kInsideButton, &type));
    EXPECT_EQ(kGUIUsed, type);
    EXPECT_EQ(id, state.m_Eternal->hotControl);
    // The mouse has left the button, but the press made it hot, so it still receives and uses the
    // drag.
    EXPECT_FALSE(Button(kGUIMouseDrag, kOutsideButton, &type));
    EXPECT_EQ(kGUIUsed, type) << "the hot button owns drags outside it";
    EXPECT_FALSE(Button(kGUIMouseUp, kOutsideButton, &type));
    EXPECT_EQ(kGUIUsed, type);
    // The release ends the press even where it does not count as a click; otherwise the button
    // would keep taking the mouse.
    EXPECT_EQ(0, state.m_Eternal->hotControl);
}

TEST_F(GUIControlsTest, PressAndReleaseInsideIsOneClick)
{
    ButtonID();
    EXPECT_FALSE(Button(kGUIMouseDown, kInsideButton));
    // Uses Begin and End directly because the changed flag has to be read inside the pass.
    Begin(kGUIMouseUp, kInsideButton);
    EXPECT_TRUE(DoButton(state, kButtonRect, GUIContentRecord(), nullptr));
    EXPECT_TRUE(state.m_OnGUIState.changed);
    End();
    EXPECT_FALSE(Button(kGUIMouseUp, kInsideButton)) << "a second release is no click";
}

TEST_F(GUIControlsTest, ReleaseOverAButtonThatIsNotHotDoesNothing)
{
    ButtonID();
    int type = 0;
    EXPECT_FALSE(Button(kGUIMouseUp, kInsideButton, &type));
    // An event that the button does not use keeps its type, so other controls can still react to
    // it.
    EXPECT_EQ(kGUIMouseUp, type);
    EXPECT_FALSE(Button(kGUIMouseDown, kOutsideButton, &type));
    EXPECT_EQ(kGUIMouseDown, type);
    EXPECT_EQ(0, state.m_Eternal->hotControl);
}

TEST_F(GUIControlsTest, SpaceClicksOnlyTheFocusedButton)
{
    const int id = ButtonID();
    // Having the mouse over the button is not enough: without keyboard focus the space character,
    // 32, does nothing.
    EXPECT_FALSE(Button(kGUIKeyDown, kInsideButton, nullptr, 32));
    state.m_KeyboardControl = id;
    int type = 0;
    EXPECT_FALSE(Button(kGUIKeyDown, kInsideButton, &type, 'a'));
    EXPECT_EQ(kGUIKeyDown, type);
    EXPECT_TRUE(Button(kGUIKeyDown, kInsideButton, &type, 32));
    EXPECT_EQ(kGUIUsed, type);
}

TEST_F(GUIControlsTest, ADisabledButtonIgnoresInput)
{
    ButtonID();
    Begin(kGUIMouseDown, kInsideButton);
    // Set after Begin and before the control runs, so it applies to this pass.
    state.m_OnGUIState.enabled = false;
    EXPECT_FALSE(DoButton(state, kButtonRect, GUIContentRecord(), nullptr));
    EXPECT_EQ(kGUIMouseDown, state.GetEvent().type);
    End();
    EXPECT_EQ(0, state.m_Eternal->hotControl);
}

TEST_F(GUIControlsTest, AToggleClickInvertsItsValue)
{
    // The toggle is given its id by the caller, so no layout pass is needed first.
    const int id = 4242;
    for (bool value : {false, true})
    {
        Begin(kGUIMouseDown, kInsideButton);
        // The press returns the value unchanged; the release returns the inverse. The toggle
        // stores nothing itself, so the caller must keep the returned value.
        EXPECT_EQ(value, DoToggle(state, kButtonRect, value, GUIContentRecord(), nullptr, id));
        End();
        Begin(kGUIMouseUp, kInsideButton);
        EXPECT_EQ(!value, DoToggle(state, kButtonRect, value, GUIContentRecord(), nullptr, id));
        End();
    }
}

TEST_F(GUIControlsTest, ALabelShowsItsTooltipOnlyUnderTheMouse)
{
    GUIContentRecord content;
    content.text = Utf16Text("label");
    content.tooltip = Utf16Text("about the label");
    Begin(kGUIRepaint, kOutsideButton);
    DoLabel(state, kButtonRect, content, nullptr);
    EXPECT_TRUE(state.m_OnGUIState.mouseTooltip.IsEmpty());
    End();
    Begin(kGUIRepaint, kInsideButton);
    DoLabel(state, kButtonRect, content, nullptr);
    EXPECT_EQ(u"about the label", Units(state.m_OnGUIState.mouseTooltip));
    // Under the mouse but cut away by the clip: no tooltip.
    state.m_OnGUIState.mouseTooltip.Release();
    // The clip starts at (0, 0), so coordinates do not shift and the mouse at x = 50 is still
    // within the label. It is beyond the clip's right edge at 30, which alone suppresses the
    // tooltip.
    state.m_ClipState.Push(state.GetEvent(), Rectf(0.0f, 0.0f, 30.0f, 30.0f), Vector2f(), Vector2f(), false);
    DoLabel(state, kButtonRect, content, nullptr);
    EXPECT_TRUE(state.m_OnGUIState.mouseTooltip.IsEmpty());
    // Balances the push before End closes the clip stack.
    state.m_ClipState.Pop(state.GetEvent());
    End();
}
