/*
 * Exercises GUIState by itself, without a manager: which event type a control gets to see, how
 * control IDs stay stable between events, and how keyboard focus moves and is named. A test
 * brackets its GetControlID calls with BeginEvent and EndEvent, which imitate one object's OnGUI.
 * The IDs handed out are kept in an IDList that lives across those events, and that memory is what
 * most ID and focus tests rely on.
 */
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IDList.h"
#include "Runtime/Scene/Input/InputEvent.h"

namespace
{
// The hints only need to differ from each other; controls of one kind share a hint and are told
// apart by their order.
const int kHintButton = 1000;
const int kHintToggle = 2000;
const int kFocusPassive = 2;
const int kFocusKeyboard = 1;

// One object's OnGUI in one event, on a state of its own.
class GUIStateTest : public ::testing::Test
{
protected:
    void BeginEvent(int type, const Vector2f& mouse = Vector2f(5.0f, 5.0f))
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = mouse;
        // The event has to be in the state before the two Begin calls, since the clip state works
        // on the state's own event. Every BeginEvent needs its EndEvent, which closes the two in
        // reverse order.
        state.SetEvent(event);
        state.BeginOnGUI(&ids);
        state.m_ClipState.BeginOnGUI(state.GetEvent());
    }

    void EndEvent()
    {
        state.m_ClipState.EndOnGUI(state.GetEvent());
        state.EndOnGUI();
    }

    // The hot control sits behind a pointer, apart from the other members, and is set to 0 at both
    // ends so that no test starts with one or leaves one behind.
    void SetUp() override { state.m_Eternal->hotControl = 0; }
    void TearDown() override { state.m_Eternal->hotControl = 0; }

    GUIState state;
    IDList ids;
};
}

TEST_F(GUIStateTest, DisabledGUIReadsInputAsIgnoreButKeepsRepaintLayoutAndUsed)
{
    const int kept[] = {kGUIRepaint, kGUILayout, kGUIUsed};
    const int ignored[] = {kGUIMouseDown, kGUIMouseUp, kGUIKeyDown, kGUIScrollWheel, kGUIMouseDrag};
    for (int type : kept)
    {
        BeginEvent(type);
        // Has to come after BeginEvent, because BeginOnGUI turns enabled back on.
        state.m_OnGUIState.enabled = false;
        EXPECT_EQ(type, GetEventTypeForCurrentControl(state, state.GetEvent()));
        EXPECT_EQ(type, GetEventTypeForControl(state, state.GetEvent(), 3));
        EndEvent();
    }
    for (int type : ignored)
    {
        BeginEvent(type);
        state.m_OnGUIState.enabled = false;
        EXPECT_EQ(kGUIIgnore, GetEventTypeForCurrentControl(state, state.GetEvent())) << "type " << type;
        EndEvent();
    }
}

TEST_F(GUIStateTest, MouseOutsideTheClipIgnoresClicksButNotKeys)
{
    struct Case
    {
        int type;
        int seen;
    };
    // The mouse is at x = 200 and the clip ends at 100. Clicks and drag-and-drop are hidden from
    // the control, but a mouse drag, a key and a repaint pass through.
    const Case cases[] = {{kGUIMouseDown, kGUIIgnore},     {kGUIMouseUp, kGUIIgnore},
                          {kGUIDragUpdated, kGUIIgnore},   {kGUIDragPerform, kGUIIgnore},
                          {kGUIPlatformMouse, kGUIIgnore}, {kGUIKeyDown, kGUIKeyDown},
                          {kGUIMouseDrag, kGUIMouseDrag},  {kGUIRepaint, kGUIRepaint}};
    for (const Case& c : cases)
    {
        BeginEvent(c.type, Vector2f(200.0f, 5.0f));
        state.m_ClipState.Push(state.GetEvent(), Rectf(0.0f, 0.0f, 100.0f, 100.0f), Vector2f(), Vector2f(), false);
        EXPECT_EQ(c.seen, GetEventTypeForCurrentControl(state, state.GetEvent())) << "type " << c.type;
        state.m_ClipState.Pop(state.GetEvent());
        EndEvent();
    }
}

TEST_F(GUIStateTest, HotControlKeepsTheMouseOutsideItsClip)
{
    // Three roles are compared: 7 is the hot control, 8 is an ordinary one and 9 has the keyboard.
    // For a key down 7 and 9 see the event and 8 does not; for a drag or mouse up only 7 does.
    state.m_KeyboardControl = 9;
    for (int type : {kGUIMouseDrag, kGUIMouseUp, kGUIKeyDown})
    {
        BeginEvent(type, Vector2f(200.0f, 5.0f));
        state.m_ClipState.Push(state.GetEvent(), Rectf(0.0f, 0.0f, 100.0f, 100.0f), Vector2f(), Vector2f(), false);
        state.m_Eternal->hotControl = 7;
        EXPECT_EQ(type, GetEventTypeForControl(state, state.GetEvent(), 7));
        EXPECT_EQ(kGUIIgnore, GetEventTypeForControl(state, state.GetEvent(), 8));
        // Keys also reach the keyboard control; the mouse does not.
        EXPECT_EQ(type == kGUIKeyDown ? type : kGUIIgnore, GetEventTypeForControl(state, state.GetEvent(), 9));
        // Being disabled outranks being hot, so even control 7 now sees kGUIIgnore.
        state.m_OnGUIState.enabled = false;
        EXPECT_EQ(kGUIIgnore, GetEventTypeForControl(state, state.GetEvent(), 7));
        state.m_Eternal->hotControl = 0;
        state.m_ClipState.Pop(state.GetEvent());
        EndEvent();
    }
}

TEST_F(GUIStateTest, EveryOnGUIStartsWhiteEnabledAtDepthOneAndEndsWithoutTooltips)
{
    BeginEvent(kGUIRepaint);
    state.m_OnGUIState.color = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    state.m_OnGUIState.enabled = false;
    state.m_OnGUIState.depth = -4;
    state.SetMouseTooltip(Utf16Text("tip"));
    EndEvent();
    // The depth survives the end of OnGUI and can still be read by the caller, whereas the tooltip
    // is dropped and the ID list detached.
    EXPECT_EQ(-4, state.m_OnGUIState.depth);
    EXPECT_TRUE(state.m_OnGUIState.mouseTooltip.IsEmpty());
    EXPECT_EQ(nullptr, state.m_ObjectGUIState);

    BeginEvent(kGUIRepaint);
    EXPECT_EQ(1, state.m_OnGUIState.depth);
    EXPECT_TRUE(state.m_OnGUIState.enabled);
    EXPECT_EQ(1.0f, state.m_OnGUIState.color.g);
    // This counts open OnGUI calls, 1 inside and 0 after the end; it is not the drawing depth
    // checked above.
    EXPECT_EQ(1, state.m_OnGUIDepth);
    EndEvent();
    EXPECT_EQ(0, state.m_OnGUIDepth);
}

TEST_F(GUIStateTest, SameHintsGetTheSameIDsInEveryEvent)
{
    int first[3];
    BeginEvent(kGUILayout);
    // Three equal hints must give three IDs, so the list tells them apart by the order of the
    // requests.
    for (int& id : first)
        id = state.GetControlID(kHintButton, kFocusPassive);
    EndEvent();
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[1], first[2]);
    EXPECT_NE(first[0], first[2]);

    BeginEvent(kGUIRepaint);
    for (int id : first)
        EXPECT_EQ(id, state.GetControlID(kHintButton, kFocusPassive));
    EndEvent();
}

TEST_F(GUIStateTest, AControlDrawnOnlySometimesDoesNotShiftTheOthers)
{
    BeginEvent(kGUILayout);
    const int a = state.GetControlID(kHintButton, kFocusPassive);
    const int toggle = state.GetControlID(kHintToggle, kFocusPassive);
    const int b = state.GetControlID(kHintButton, kFocusPassive);
    EndEvent();

    BeginEvent(kGUILayout);
    EXPECT_EQ(a, state.GetControlID(kHintButton, kFocusPassive));
    // The list holds button, toggle, button. With the toggle not asked for, the second button
    // request must skip that entry and find b, instead of taking a new ID.
    EXPECT_EQ(b, state.GetControlID(kHintButton, kFocusPassive));
    EndEvent();

    BeginEvent(kGUILayout);
    EXPECT_EQ(a, state.GetControlID(kHintButton, kFocusPassive));
    // The skipped entry was kept, so the toggle returns with its old ID.
    EXPECT_EQ(toggle, state.GetControlID(kHintToggle, kFocusPassive));
    EXPECT_EQ(b, state.GetControlID(kHintButton, kFocusPassive));
    EndEvent();
}

TEST_F(GUIStateTest, UsedEventsGiveNoIDAndOutsideOnGUITheCounterAnswers)
{
    BeginEvent(kGUIUsed);
    EXPECT_EQ(-1, state.GetControlID(kHintButton, kFocusPassive));
    EndEvent();

    // Outside OnGUI no list remembers the hint, so the same hint gets a new number at each call:
    // n, then n + 1, and n + 2 from GetPermanentControlID.
    const int outside = state.GetControlID(kHintButton, kFocusPassive);
    EXPECT_EQ(outside + 1, state.GetControlID(kHintButton, kFocusPassive));
    EXPECT_EQ(outside + 2, GetPermanentControlID());
    // New IDs inside OnGUI come from the same counter.
    BeginEvent(kGUILayout);
    // The used event added nothing to the list, so this hint is unknown there and takes the next
    // number, n + 3.
    EXPECT_EQ(outside + 3, state.GetControlID(kHintToggle, kFocusPassive));
    EndEvent();
}

TEST_F(GUIStateTest, FocusableControlsRecordTheirRectsOutsideLayout)
{
    BeginEvent(kGUIRepaint);
    state.GetControlID(kHintButton, kFocusKeyboard, Rectf(1.0f, 2.0f, 3.0f, 4.0f));
    state.GetControlID(kHintButton, kFocusPassive, Rectf(5.0f, 6.0f, 7.0f, 8.0f));
    EndEvent();
    ASSERT_EQ(2u, ids.GetEntries().size());
    EXPECT_EQ(Rectf(1.0f, 2.0f, 3.0f, 4.0f), ids.GetEntries()[0].rect);
    // A rect was passed for the passive control too, but it is not recorded and the entry keeps
    // its -1 values.
    EXPECT_EQ(Rectf(-1.0f, -1.0f, -1.0f, -1.0f), ids.GetEntries()[1].rect);
}

TEST_F(GUIStateTest, TabWrapsWithinTheOnlyList)
{
    BeginEvent(kGUILayout);
    int id[3];
    for (int& i : id)
        i = state.GetControlID(kHintButton, kFocusKeyboard);
    EndEvent();

    struct Case
    {
        int focused;
        bool forward;
        int expected;
    };
    // With nothing focused, shown as 0, forward enters at the first control and back at the last.
    const Case cases[] = {{id[2], true, id[0]}, {id[0], true, id[1]}, {id[0], false, id[2]}, {id[2], false, id[1]},
                          {0, true, id[0]},     {0, false, id[2]}};
    for (const Case& c : cases)
    {
        // Focus is set before the pass is replayed, so the list has seen the focused control by
        // the time the focus is cycled.
        state.m_KeyboardControl = c.focused;
        BeginEvent(kGUIKeyDown);
        for (int i = 0; i < 3; ++i)
            state.GetControlID(kHintButton, kFocusKeyboard);
        EndEvent();
        const IDList* lists[] = {&ids};
        state.CycleKeyboardFocus(lists, 1, c.forward);
        EXPECT_EQ(c.expected, state.m_KeyboardControl) << "from " << c.focused << (c.forward ? " forward" : " back");
    }
}

TEST_F(GUIStateTest, TabMovesOnToTheNextListWithAFocusableControl)
{
    IDList other;
    IDList empty;
    BeginEvent(kGUIKeyDown);
    const int first = state.GetControlID(kHintButton, kFocusKeyboard);
    // Set only after the ID was handed out, so this pass ran without knowing the focus; that is
    // why it is repeated further down.
    state.m_KeyboardControl = first;
    EndEvent();
    // A list with no focusable control is passed over.
    state.BeginOnGUI(&empty);
    state.GetControlID(kHintButton, kFocusPassive);
    state.EndOnGUI();
    state.BeginOnGUI(&other);
    const int second = state.GetControlID(kHintButton, kFocusKeyboard);
    state.EndOnGUI();
    // The same pass again, now that the focused control is known.
    state.m_KeyboardControl = first;
    BeginEvent(kGUIKeyDown);
    state.GetControlID(kHintButton, kFocusKeyboard);
    EndEvent();
    // The array order is the order of travel. From the only control in ids the search passes
    // empty, which holds just a passive entry, and ends at the control in other.
    const IDList* lists[] = {&ids, &empty, &other};
    state.CycleKeyboardFocus(lists, 3, true);
    EXPECT_EQ(second, state.m_KeyboardControl);
}

TEST_F(GUIStateTest, NamesGoToTheNextNonPassiveControl)
{
    BeginEvent(kGUILayout);
    // The name waits until a control that can take the keyboard asks for an ID, so the passive
    // request in between does not use it up.
    state.SetNameOfNextKeyboardControl("field");
    const int passive = state.GetControlID(kHintButton, kFocusPassive);
    const int field = state.GetControlID(kHintToggle, kFocusKeyboard);
    EndEvent();
    EXPECT_NE(passive, field);

    state.FocusKeyboardControl("field");
    EXPECT_EQ(field, state.m_KeyboardControl);
    EXPECT_EQ("field", state.GetNameOfFocusedControl());

    // A second name for the same control replaces the first.
    BeginEvent(kGUILayout);
    state.GetControlID(kHintButton, kFocusPassive);
    state.SetNameOfNextKeyboardControl("renamed");
    state.GetControlID(kHintToggle, kFocusKeyboard);
    EndEvent();
    // The focus has not moved since the first lookup, yet the reported name is already the new
    // one.
    EXPECT_EQ("renamed", state.GetNameOfFocusedControl());
    state.FocusKeyboardControl("field");
    // Asking for a name that no control has does not keep the old focus; it clears it.
    EXPECT_EQ(0, state.m_KeyboardControl);
    EXPECT_EQ("", state.GetNameOfFocusedControl());

    state.FocusKeyboardControl("renamed");
    EXPECT_EQ(field, state.m_KeyboardControl);
    state.FocusKeyboardControl("unknown");
    EXPECT_EQ(0, state.m_KeyboardControl);
}
