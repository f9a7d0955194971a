#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Utilities/EngineString.h"

namespace engine_string_tests
{
namespace
{
static_assert(std::is_same<EngineString::allocator_type, stl_allocator<char, kMemString, 16> >::value,
              "engine strings allocate under String");
static_assert(std::is_same<TempString::allocator_type, stl_allocator<char, kMemTempAlloc, 16> >::value,
              "temporary strings allocate on the thread's stack");

bool HoldsTextInline(const EngineString& s)
{
    const char* text = s.data();
    const char* object = reinterpret_cast<const char*>(&s);
    return text >= object && text < object + sizeof(s);
}

// The standard library here keeps 15 characters inside a 64-bit string object;
// longer texts take one block of length + 1 bytes from the String label's allocator.
TEST(EngineString, ShortTextsAllocateNothingLongerOnesAllocateUnderString)
{
    BaseAllocator* allocator = GetHeapManager().GetAllocator(kMemString);
    ASSERT_NE(nullptr, allocator);

    struct Case
    {
        size_t length;
        bool inlineText;
    };
    const Case cases[] = {{0, true}, {10, true}, {11, true}, {15, true}, {16, false}, {40, false}};
    for (const Case& c : cases)
    {
        int before = allocator->GetNumberOfAllocations();
        size_t bytesBefore = allocator->GetAllocatedMemorySize();
        {
            EngineString s(c.length, 'a');
            EXPECT_EQ(c.inlineText, HoldsTextInline(s)) << c.length;
            EXPECT_EQ(c.inlineText ? 0 : 1, allocator->GetNumberOfAllocations() - before) << c.length;
            if (!c.inlineText)
            {
                EXPECT_GE(allocator->GetAllocatedMemorySize() - bytesBefore, c.length + 1) << c.length;
            }
        }
        EXPECT_EQ(before, allocator->GetNumberOfAllocations()) << "freed under its label: " << c.length;
    }
}

TEST(EngineString, GrowingPastInlineRoomMovesTextToTheHeap)
{
    EngineString s("0123456789abcde");
    EXPECT_TRUE(HoldsTextInline(s));
    s += 'f';
    EXPECT_FALSE(HoldsTextInline(s));
    EXPECT_EQ("0123456789abcdef", std::string(s.c_str()));
    EXPECT_GE(s.capacity(), 16u);
}
}
} // namespace engine_string_tests
