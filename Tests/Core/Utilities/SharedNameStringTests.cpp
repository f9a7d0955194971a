/*
 * Checks how names share memory, by comparing text pointers, the header word of a block and the
 * allocation count of the string label. Text from the common table points into one fixed buffer
 * and costs nothing, while other text lives in one block that its holders count. Tests note the
 * allocator's count first, work in an inner scope, and expect the same count once the names are
 * gone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/Core/Utilities/Strings/SharedNameString.h"

namespace shared_name_string_tests
{
namespace
{
const MemLabelIdentifier kLabel = kMemString;

// Gives the allocator behind kLabel. Tests call it before taking their first count, so that
// building the table does not show up as an allocation of the name under test.
BaseAllocator& LabelAllocator()
{
    // The lookup table is built once, before the first name (at start-up in
    // the engine); build it before counting allocations.
    FindCommonString("float");
    BaseAllocator* allocator = GetHeapManager().GetAllocator(kLabel);
    EXPECT_NE(nullptr, allocator);
    return *allocator;
}

TEST(SharedNameString, CommonTextPointsIntoTheBufferAndAllocatesNothing)
{
    BaseAllocator& allocator = LabelAllocator();
    int before = allocator.GetNumberOfAllocations();
    {
        SharedNameString name("m_Name", kLabel);
        EXPECT_TRUE(name.IsCommonString());
        EXPECT_EQ(CommonString(m_Name), name.c_str());
        // Common text has no block and so no count; its header reads as 0.
        EXPECT_EQ(0u, name.GetHeaderForTesting());
        SharedNameString copy(name);
        EXPECT_EQ(name.c_str(), copy.c_str());
        EXPECT_EQ(before, allocator.GetNumberOfAllocations());
    }
    EXPECT_EQ(before, allocator.GetNumberOfAllocations());
}

TEST(SharedNameString, OtherTextIsOneCountedBlockFreedOnce)
{
    BaseAllocator& allocator = LabelAllocator();
    int before = allocator.GetNumberOfAllocations();
    size_t bytesBefore = allocator.GetAllocatedMemorySize();
    {
        SharedNameString first("Player", kLabel);
        EXPECT_FALSE(first.IsCommonString());
        EXPECT_STREQ("Player", first.c_str());
        EXPECT_EQ(before + 1, allocator.GetNumberOfAllocations());
        EXPECT_GE(allocator.GetAllocatedMemorySize() - bytesBefore, 11u); // header 4, text 6, NUL 1
        // The header holds the label in its upper 16 bits and the number of holders in the lower
        // 16.
        EXPECT_EQ((static_cast<uint32_t>(kLabel) << 16) | 1u, first.GetHeaderForTesting());
        {
            SharedNameString second;
            second = first;
            // Assignment shares the block: same pointer, count 2, and no new allocation.
            EXPECT_EQ(first.c_str(), second.c_str());
            EXPECT_EQ((static_cast<uint32_t>(kLabel) << 16) | 2u, first.GetHeaderForTesting());
            EXPECT_EQ(before + 1, allocator.GetNumberOfAllocations());
        }
        EXPECT_EQ((static_cast<uint32_t>(kLabel) << 16) | 1u, first.GetHeaderForTesting());
        EXPECT_EQ(before + 1, allocator.GetNumberOfAllocations());
    }
    EXPECT_EQ(before, allocator.GetNumberOfAllocations());
}

TEST(SharedNameString, EmptyAndNullTextGiveTheEmptyCommonString)
{
    SharedNameString name("Player", kLabel);
    name.SetEmpty();
    // The empty text has its own fixed place in the common buffer, so emptying a name needs no
    // memory. Null text ends at the same place.
    EXPECT_EQ(kCommonStringBuffer + 1042, name.c_str());
    EXPECT_TRUE(name.IsCommonString());
    name.assign(nullptr, kLabel);
    EXPECT_EQ(kCommonStringBuffer + 1042, name.c_str());
    name.Release();
    // A released name can still be read, as empty text.
    EXPECT_STREQ("", name.c_str());
}

TEST(SharedNameString, AssigningSelfOrSameBlockKeepsTheCount)
{
    SharedNameString name("Enemy", kLabel);
    SharedNameString& alias = name;
    // With a count of 1, dropping the old text before taking the new one would free the block
    // being assigned.
    name = alias;
    EXPECT_STREQ("Enemy", name.c_str());
    EXPECT_EQ(1u, name.GetHeaderForTesting() & 0xFFFFu);
    SharedNameString copy(name);
    copy = name;
    // The copy already holds this block, so the count stays at 2: one is added and one given up.
    EXPECT_EQ(2u, name.GetHeaderForTesting() & 0xFFFFu);
}

// A 16-bit count would wrap to 0 at the 65536th holder and free a name still
// in use; the extra holder copies the text instead.
TEST(SharedNameString, FullCountCopiesTheTextInsteadOfWrapping)
{
    BaseAllocator& allocator = LabelAllocator();
    int before = allocator.GetNumberOfAllocations();
    {
        SharedNameString original("Crowd", kLabel);
        // One less than the limit, because the original is a holder too; together they fill the
        // count exactly.
        std::vector<SharedNameString> holders(SharedNameString::kMaxReferenceCount - 1);
        for (SharedNameString& holder : holders)
            holder = original;
        EXPECT_EQ(SharedNameString::kMaxReferenceCount, original.GetHeaderForTesting() & 0xFFFFu);

        SharedNameString extra(original);
        EXPECT_NE(original.c_str(), extra.c_str());
        EXPECT_STREQ("Crowd", extra.c_str());
        EXPECT_EQ((static_cast<uint32_t>(kLabel) << 16) | 1u, extra.GetHeaderForTesting());
        EXPECT_EQ(SharedNameString::kMaxReferenceCount, original.GetHeaderForTesting() & 0xFFFFu);
        // Two blocks now exist, the shared one and the extra name's own copy. The vector's storage
        // does not come from this allocator.
        EXPECT_EQ(before + 2, allocator.GetNumberOfAllocations());

        holders.clear();
        // The extra name never joined this block, so clearing the holders leaves the original
        // alone.
        EXPECT_EQ(1u, original.GetHeaderForTesting() & 0xFFFFu);
        EXPECT_STREQ("Crowd", original.c_str());
    }
    EXPECT_EQ(before, allocator.GetNumberOfAllocations());
}
}
} // namespace shared_name_string_tests
