/*
 * Checks how UTF-8 is decoded into UTF-16 code units and who owns the resulting buffer. Units
 * turns each result into a std::u16string that can be compared and printed. The ownership tests
 * compare LiveUtf16Blocks with a count taken at their start, so blocks that already exist under
 * the label do not matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/IMGUI/Utf16Text.h"
#include "Tests/IMGUI/Utf16TextChecks.h"

namespace
{
TEST(Utf16Text, ConvertsUtf8IntoOwnedCodeUnits)
{
    const struct
    {
        const char* utf8;
        std::u16string expected;
    } cases[] = {
        {"abc", u"abc"},
        {"caf\xC3\xA9", u"caf\u00E9"},                       // two-byte form
        {"\xE2\x82\xAC 5", u"\u20AC 5"},                     // three-byte form
        {"a\xF0\x9F\x98\x80z", {u'a', 0xD83D, 0xDE00, u'z'}}, // past U+FFFF: a surrogate pair
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},              // the last code point
        {"\xED\xA0\x80!", u"\uFFFD!"},                       // an encoded surrogate is replaced
        {"\xF4\x90\x80\x80", u"\uFFFD"},                     // past U+10FFFF is replaced
        {"ab\xE2\x82", u"ab"},                               // a sequence cut off by the end is dropped
    };
    for (const auto& c : cases)
    {
        const Utf16Text text(c.utf8);
        EXPECT_EQ(c.expected, Units(text)) << c.utf8;
        // The length counts code units, so a surrogate pair adds two.
        EXPECT_EQ(static_cast<int>(c.expected.size()), text.GetLength()) << c.utf8;
        EXPECT_TRUE(text.IsOwned()) << c.utf8;
    }
}

TEST(Utf16Text, EmptyAndIllegalUtf8GiveTheEmptyTextWithoutABuffer)
{
    // One illegal sequence discards the whole text, including a valid start such as "ok". Literals
    // are split where a hex digit follows an escape, which would otherwise absorb it.
    const char* const texts[] = {
        "",
        "\x80" "abc",             // a stray continuation byte
        "ok\xC3" "A tail",        // a lead without its continuation
        "\xC0\xAF" "x",           // overlong two-byte form
        "\xE0\x80\xAF" "x",       // overlong three-byte form
        "\xF0\x80\x80\xAF" "x",   // overlong four-byte form
        "\xF8\x88\x80\x80\x80" "x", // five-byte lead
        "\xE2\x82",               // nothing but a cut-off sequence
    };
    for (const char* utf8 : texts)
    {
        const Utf16Text text(utf8);
        EXPECT_EQ(nullptr, text.GetChars()) << utf8;
        EXPECT_EQ(0, text.GetLength()) << utf8;
        EXPECT_FALSE(text.IsOwned()) << utf8;
    }
    const Utf16Text none(nullptr);
    EXPECT_EQ(nullptr, none.GetChars());
    // A null pointer wins over a nonzero length, so the units are not read.
    const Utf16Text noUnits(nullptr, 3);
    EXPECT_EQ(nullptr, noUnits.GetChars());
    const uint16_t unit = 'a';
    const Utf16Text zeroLength(&unit, 0);
    EXPECT_EQ(nullptr, zeroLength.GetChars());
    EXPECT_FALSE(zeroLength.IsOwned());
}

// The bytes after the given count would complete the sequence; the
// conversion must neither read them nor write past byteCount units.
TEST(Utf16Text, ConversionStaysInsideItsByteCountAndBuffer)
{
    const struct
    {
        const char* bytes;
        size_t byteCount;
        std::u16string expected;
    } cases[] = {
        {"\xE2\x82\xAC", 2, u""},
        {"x\xF0\x9F\x98\x80", 4, u"x"},
        {"\xF0\x9F\x98\x80", 4, {0xD83D, 0xDE00}},
        {"\xC3\xA9\xC3\xA9", 3, u"\u00E9"},
    };
    const uint16_t kSentinel = 0xBEEF;
    for (const auto& c : cases)
    {
        // No UTF-8 sequence gives more units than it has bytes (four bytes give two), so byteCount
        // units are enough; the extra one holds the sentinel.
        std::vector<uint16_t> buffer(c.byteCount + 1, kSentinel);
        // Starts at -1 so that a count the conversion fails to set is noticed.
        int count = -1;
        EXPECT_TRUE(ConvertUTF8ToUTF16(c.bytes, c.byteCount, buffer.data(), count)) << c.bytes;
        EXPECT_EQ(c.expected, Units(buffer.data(), count)) << c.bytes;
        EXPECT_EQ(kSentinel, buffer[c.byteCount]) << c.bytes;
        EXPECT_EQ(c.expected, Units(Utf16Text(c.bytes, c.byteCount))) << c.bytes;
    }
    uint16_t buffer[8];
    int count = -1;
    // 0xFF never occurs in UTF-8. On failure the count is 0 even though the leading "a" was
    // convertible.
    EXPECT_FALSE(ConvertUTF8ToUTF16("a\xFF" "bcdefg", 8, buffer, count));
    EXPECT_EQ(0, count);
}

// Live blocks of the allocator behind the UTF-16 string label.
int LiveUtf16Blocks()
{
    BaseAllocator* allocator = GetHeapManager().GetAllocator(kMemUTF16String);
    // Returns -1 when the label has no allocator, which stops the copy test at its first
    // assertion.
    return allocator != nullptr ? allocator->GetNumberOfAllocations() : -1;
}

TEST(Utf16Text, CopiesOwnTheirUnitsUnderTheLabelAndFreeThem)
{
    const int before = LiveUtf16Blocks();
    ASSERT_GE(before, 0);
    SetAllocationCounting(true);
    {
        Utf16Text original("tooltip");
        Utf16Text copy(original);
        EXPECT_EQ(before + 2, LiveUtf16Blocks());
        EXPECT_NE(original.GetChars(), copy.GetChars());
        EXPECT_EQ(u"tooltip", Units(copy));
        EXPECT_TRUE(copy.IsOwned());

        // Assigning frees the old buffer first.
        copy = Utf16Text("other");
        // Still two blocks: the old "tooltip" copy is gone and the temporary has left nothing
        // behind.
        EXPECT_EQ(before + 2, LiveUtf16Blocks());
        EXPECT_EQ(u"other", Units(copy));
        copy = Utf16Text();
        EXPECT_EQ(before + 1, LiveUtf16Blocks());
        EXPECT_FALSE(copy.IsOwned());

        const uint16_t units[] = {0xD83D, 0xDE00, 'k'};
        const Utf16Text fromUnits(units, 3);
        EXPECT_NE(units, fromUnits.GetChars());
        EXPECT_EQ(Units(units, 3), Units(fromUnits));
        // The live blocks are now those of original and fromUnits, as copy was emptied.
        EXPECT_EQ(before + 2, LiveUtf16Blocks());

        // A move hands over the buffer, so the number of blocks stays the same and the source is
        // left null.
        Utf16Text moved(std::move(original));
        EXPECT_EQ(nullptr, original.GetChars());
        EXPECT_EQ(u"tooltip", Units(moved));
        EXPECT_EQ(before + 2, LiveUtf16Blocks());
        moved.Release();
        EXPECT_EQ(before + 1, LiveUtf16Blocks());
        EXPECT_TRUE(moved.IsEmpty());
    }
    // The four are original, copy, "other" and fromUnits. A copy made while assigning a temporary,
    // or by the move above, would raise the count.
    EXPECT_EQ(4u, GetAllocationCount(kMemUTF16String));
    SetAllocationCounting(false);
    // Checked after the scope ends, so the destructors must have freed what was still owned.
    EXPECT_EQ(before, LiveUtf16Blocks());
}

TEST(Utf16Text, ABorrowedViewOwnsNothingAndItsCopiesOwnTheirs)
{
    const int before = LiveUtf16Blocks();
    const std::u16string managed = u"b\u00F6rrowed";
    const uint16_t* chars = reinterpret_cast<const uint16_t*>(managed.data());

    // Starts with an owned buffer so that Borrow has something to free.
    Utf16Text view("owned first");
    view.Borrow(chars, static_cast<int>(managed.size()));
    EXPECT_EQ(before, LiveUtf16Blocks()); // the owned buffer went
    EXPECT_EQ(chars, view.GetChars());
    EXPECT_FALSE(view.IsOwned());

    Utf16Text copy;
    // Copying a view duplicates the units, so the copy does not depend on the borrowed memory.
    copy = view;
    EXPECT_NE(chars, copy.GetChars());
    EXPECT_TRUE(copy.IsOwned());
    EXPECT_EQ(managed, Units(copy));
    EXPECT_EQ(before + 1, LiveUtf16Blocks());

    // Borrowing zero units gives the null empty text even from a valid pointer.
    view.Borrow(chars, 0);
    EXPECT_EQ(nullptr, view.GetChars());
    view.Release(); // nothing of its own to free
    EXPECT_EQ(managed, Units(copy));
    copy.Release();
    EXPECT_EQ(before, LiveUtf16Blocks());
}
}
