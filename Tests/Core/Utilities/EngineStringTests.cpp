/*
 * Checks where the text of a string lives and which memory label it is charged to. Compile-time
 * asserts fix the string types, and HoldsTextInline tells text inside the object from text in a
 * separate block. The tests read allocator counts before and after each step, so that whatever is
 * taken under a label is seen to return to it. The last test does the same for raw platform
 * memory, whose kinds map to engine labels.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include "Platform/Memory/PlatformMemory.h"
#include "Platform/Memory/PlatformString.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

namespace engine_string_tests
{
namespace
{
static_assert(std::is_same<EngineString, PlatformString>::value,
              "engine strings are the platform layers' texts, allocated under String");
static_assert(std::is_same<TempString::allocator_type, stl_allocator<char, kMemTempAlloc, 16> >::value,
              "temporary strings allocate on the thread's stack");

bool HoldsTextInline(const EngineString& s)
{
    const char* text = s.data();
    const char* object = reinterpret_cast<const char*>(&s);
    // Text stored inline has an address within the bytes of the object itself; an allocated block
    // lies outside them.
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
    // Lengths 15 and 16 sit on either side of the inline limit.
    const Case cases[] = {{0, true}, {10, true}, {11, true}, {15, true}, {16, false}, {40, false}};
    for (const Case& c : cases)
    {
        // Other strings may be alive under this label, so only differences from this starting
        // count are compared.
        int before = allocator->GetNumberOfAllocations();
        size_t bytesBefore = allocator->GetAllocatedMemorySize();
        {
            EngineString s(c.length, 'a');
            EXPECT_EQ(c.inlineText, HoldsTextInline(s)) << c.length;
            EXPECT_EQ(c.inlineText ? 0 : 1, allocator->GetNumberOfAllocations() - before) << c.length;
            if (!c.inlineText)
            {
                // A lower bound, because an allocator may round the request up; the extra byte
                // holds the terminator.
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
    // The fifteen characters fill the inline room, so the terminator of a sixteenth no longer
    // fits.
    s += 'f';
    EXPECT_FALSE(HoldsTextInline(s));
    EXPECT_EQ("0123456789abcdef", std::string(s.c_str()));
    EXPECT_GE(s.capacity(), 16u);
}

// The platform layers' blocks come from the core, each kind under its label,
// and go back to it.
TEST(EngineString, PlatformMemoryKindsAllocateUnderTheirLabels)
{
    struct Case
    {
        PlatformMemoryKind kind;
        MemLabelIdentifier label;
        size_t alignment;
    };
    const Case cases[] = {{kPlatformMemoryString, kMemString, 16}, {kPlatformMemoryThread, kMemThread, 16},
                          {kPlatformMemoryThread, kMemThread, 64}};
    ASSERT_NE(nullptr, &PlatformAllocateInEngine);
    for (const Case& c : cases)
    {
        BaseAllocator* allocator = GetHeapManager().GetAllocator(c.label);
        ASSERT_NE(nullptr, allocator);
        const int before = allocator->GetNumberOfAllocations();
        void* p = PlatformAllocate(40, c.alignment, c.kind, __LINE__);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % c.alignment) << c.alignment;
        EXPECT_TRUE(allocator->Contains(p)) << c.kind;
        EXPECT_EQ(before + 1, allocator->GetNumberOfAllocations()) << c.kind;
        // The kind passed here must be the one used to allocate, since it selects the label that
        // takes the block back.
        PlatformFree(p, c.kind);
        EXPECT_EQ(before, allocator->GetNumberOfAllocations()) << c.kind;
    }
}
}
} // namespace engine_string_tests
