/*
 * Runs the managed checks of the text input field, most of them as single probes that return an
 * empty report on success. One test goes through the native event queue instead: it queues events,
 * lets the field read them, and compares the field's state and the number of events left over.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Scene/Input/InputEventQueue.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace input_field_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/InputFieldChecks.cs.
class InputFieldTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text(); }
    static std::string Probe(const char* method) { return CallStringProbe("InputFieldChecks", method); }

    CapturedConsole console;
};

TEST_F(InputFieldTest, ContentTypesApplyTheirPresetsAndOtherChangesFallBackToUserDefined)
{
    EXPECT_EQ("", Probe("DefaultsAndPresets")) << console.Text();
}

TEST_F(InputFieldTest, EachCharacterFilterAdmitsAndRejectsByItsNeighbours)
{
    EXPECT_EQ("", Probe("Validation")) << console.Text();
}

TEST_F(InputFieldTest, ReplacingTheTextKeepsBothPositionsInsideItAndEditingMovesBySelectionAndWord)
{
    EXPECT_EQ("", Probe("ReplacingTheText")) << console.Text();
}

TEST_F(InputFieldTest, EachKeyMovesSelectsDeletesTypesOrEndsTheEditInAFocusedField)
{
    EXPECT_EQ("", Probe("KeyTable")) << console.Text();
}

TEST_F(InputFieldTest, CopyCutAndPasteGoThroughTheSystemClipboardExceptForAMaskedText)
{
    EXPECT_EQ("", Probe("ClipboardKeys")) << console.Text();
}

TEST_F(InputFieldTest, QueuedKeysArePoppedUntilTheEditEndsAndTheLabelShowsTheResult)
{
    // The queue is shared with the rest of the player, and a leftover event would be typed into
    // the field or upset the counts below.
    GetInputEventQueue().Clear();
    // This probe answers with the focus state and not with a list of failures, so "True" is the
    // good result.
    ASSERT_EQ("True", Probe("FocusForQueuedKeys")) << console.Text();
    struct Key
    {
        int type;
        int keyCode;
        char character;
    };
    // Traced from "ab": c gives "abc", the mouse event changes no text, key 8 erases back to "ab",
    // d gives "abd", and 13 ends the edit. The final e must not arrive.
    const Key keys[] = {
        {kGUIKeyDown, 'c', 'c'}, {kGUIMouseDown, 0, 0},   {kGUIKeyDown, 8, 0},
        {kGUIKeyDown, 'd', 'd'}, {kGUIKeyDown, 13, '\n'}, {kGUIKeyDown, 'e', 'e'},
    };
    for (const Key& key : keys)
    {
        InputEvent event;
        event.type = key.type;
        event.keyCode = static_cast<uint16_t>(key.keyCode);
        event.character = static_cast<uint16_t>(key.character);
        GetInputEventQueue().Add(event);
    }
    EXPECT_EQ("abd|abd|False|True|abd", Probe("UpdateQueued"))
        << "typed, erased and typed again; Return ends the edit and reports it" << console.Text();
    // Six events went in and five came out, the mouse event among them, so e is still queued.
    EXPECT_EQ(1u, GetInputEventQueue().GetCount()) << "popping stops at the key that ended the edit";
    // The text stays the same, but the fourth value drops from True to False: the end of the edit
    // is reported once.
    EXPECT_EQ("abd|abd|False|False|abd", Probe("UpdateQueued")) << "a field not being edited pops nothing";
    EXPECT_EQ(1u, GetInputEventQueue().GetCount());
    GetInputEventQueue().Clear();
    EXPECT_EQ("", Probe("DropQueued"));
}
}  // namespace input_field_tests
