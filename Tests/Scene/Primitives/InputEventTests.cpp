/*
 * Checks that an InputEvent behaves as a value that owns its command name: a copy or an assignment
 * gives equal fields but a separate string. MakeFilled supplies an event with no field at its
 * fresh value, and ExpectSameFields compares everything except the name, which the tests check by
 * text and by pointer. The assignment test also compares heap totals to show that replaced names
 * are released.
 */
#include <gtest/gtest.h>
#include <cstring>

#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Scene/Input/InputEvent.h"

namespace input_event_tests
{
namespace
{
InputEvent MakeFilled(const char* command)
{
    InputEvent e;
    e.type = 4;
    e.mousePosition = Vector2f(12.5f, -3.0f);
    e.delta = Vector2f(0.25f, 8.0f);
    e.button = 2;
    e.modifiers = 0x5;
    e.pressure = 0.75f;
    e.clickCount = 3;
    e.character = 0x263A;
    e.keyCode = 323;
    e.SetCommandName(command);
    return e;
}

// Leaves out the command name: its pointer has to differ between two equal events, so callers
// compare it themselves.
void ExpectSameFields(const InputEvent& a, const InputEvent& b)
{
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.mousePosition.x, b.mousePosition.x);
    EXPECT_EQ(a.mousePosition.y, b.mousePosition.y);
    EXPECT_EQ(a.delta.x, b.delta.x);
    EXPECT_EQ(a.delta.y, b.delta.y);
    EXPECT_EQ(a.button, b.button);
    EXPECT_EQ(a.modifiers, b.modifiers);
    EXPECT_EQ(a.pressure, b.pressure);
    EXPECT_EQ(a.clickCount, b.clickCount);
    EXPECT_EQ(a.character, b.character);
    EXPECT_EQ(a.keyCode, b.keyCode);
}

TEST(InputEventTest, AFreshRecordIsTypeElevenAndOtherwiseEmpty)
{
    InputEvent e;
    EXPECT_EQ(e.type, 11);
    EXPECT_EQ(e.mousePosition.x, 0.0f);
    EXPECT_EQ(e.mousePosition.y, 0.0f);
    EXPECT_EQ(e.delta.x, 0.0f);
    EXPECT_EQ(e.delta.y, 0.0f);
    EXPECT_EQ(e.button, 0);
    EXPECT_EQ(e.modifiers, 0);
    EXPECT_EQ(e.pressure, 0.0f);
    EXPECT_EQ(e.clickCount, 0);
    EXPECT_EQ(e.character, 0);
    EXPECT_EQ(e.keyCode, 0);
    EXPECT_EQ(e.GetCommandName(), nullptr);
    e.Use();
    EXPECT_EQ(e.type, 12);
}

TEST(InputEventTest, ACopyHasEveryFieldAndItsOwnCommandName)
{
    InputEvent original = MakeFilled("Copy");
    InputEvent copy(original);
    ExpectSameFields(copy, original);
    ASSERT_NE(copy.GetCommandName(), nullptr);
    EXPECT_STREQ(copy.GetCommandName(), "Copy");
    EXPECT_NE(copy.GetCommandName(), original.GetCommandName());

    // If the copy shared the string, this replacement would change or free the text that the next
    // check reads.
    original.SetCommandName("Paste");
    EXPECT_STREQ(copy.GetCommandName(), "Copy");
    {
        InputEvent temporary(copy);
    } // its destruction frees only its own name
    EXPECT_STREQ(copy.GetCommandName(), "Copy");
}

TEST(InputEventTest, AssignmentReplacesAndFreesTheOldCommandName)
{
    // Read before the inner scope opens and compared after its events are destroyed, so a name
    // that was not freed would leave the total higher.
    const size_t before = GetHeapManager().GetTotalAllocatedMemory();
    {
        InputEvent target = MakeFilled("SelectAll");
        const InputEvent source = MakeFilled("Duplicate");
        const InputEvent empty;
        target = source;
        ExpectSameFields(target, source);
        EXPECT_STREQ(target.GetCommandName(), "Duplicate");
        EXPECT_NE(target.GetCommandName(), source.GetCommandName());

        target = empty; // no command name: the old one goes
        EXPECT_EQ(target.GetCommandName(), nullptr);
        EXPECT_EQ(target.type, 11);

        target = source;
        target = target; // self-assignment keeps the name
        EXPECT_STREQ(target.GetCommandName(), "Duplicate");
        // The argument is the very string being replaced, so a setter that freed it first would
        // then copy from released memory.
        target.SetCommandName(target.GetCommandName());
        EXPECT_STREQ(target.GetCommandName(), "Duplicate");
    }
    EXPECT_EQ(GetHeapManager().GetTotalAllocatedMemory(), before);
}
}
} // namespace input_event_tests
