/*
 * Pins down how HandleAllocator packs, reissues and rejects handles. A handle holds its slot index
 * in the low 24 bits and the slot's version in the top 8, so the tests can compare against literal
 * values. A freed slot is reused before a new one is added, and its next handle carries a version
 * one higher, which leaves the old handle stale. Each test builds its own allocator, so numbering
 * starts again at 0x01000001.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Allocator/HandleAllocator.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

namespace handle_allocator_tests
{
TEST(HandleAllocator, HandlesCarryIndexAndVersion)
{
    HandleAllocator handles(kMemDefault);
    EXPECT_FALSE(handles.IsValid(0));
    HandleAllocator::Handle a = handles.Allocate();
    HandleAllocator::Handle b = handles.Allocate();
    EXPECT_EQ(0x01000001u, a);
    EXPECT_EQ(0x01000002u, b);
    EXPECT_TRUE(handles.IsValid(a));

    EXPECT_TRUE(handles.Free(a));
    EXPECT_FALSE(handles.IsValid(a));
    HandleAllocator::Handle c = handles.Allocate();
    EXPECT_EQ(0x02000001u, c);
    EXPECT_TRUE(handles.IsValid(c));
    EXPECT_FALSE(handles.IsValid(a));
    EXPECT_TRUE(handles.IsValid(b));
    // Slots 0, 1 and 2: index 0 is counted though no handle uses it, and reissuing slot 1 added
    // none.
    EXPECT_EQ(3u, handles.GetSlotCount());
}

TEST(HandleAllocator, HandlesOutsideTheSlotsAreInvalid)
{
    HandleAllocator handles(kMemDefault);
    handles.Allocate();
    // 0x01000002 is one past the last slot, 0x01FFFFFF has the largest index, 0x00FFFFFF has
    // version 0 as well, and 0x02000001 names live slot 1 with a version not yet issued.
    EXPECT_FALSE(handles.IsValid(0x01000002));
    EXPECT_FALSE(handles.IsValid(0x01FFFFFF));
    EXPECT_FALSE(handles.IsValid(0x00FFFFFF));
    EXPECT_FALSE(handles.IsValid(0x02000001));
}

TEST(HandleAllocator, FreeAllLeavesTheHighestSlotFirst)
{
    HandleAllocator handles(kMemDefault);
    HandleAllocator::Handle h[3] = {handles.Allocate(), handles.Allocate(), handles.Allocate()};
    handles.FreeAll();
    // The free slots are now handed out as 3, 2, 1; the fourth Allocate below finds none left and
    // opens slot 4 at version 1.
    EXPECT_EQ(3, handles.GetFirstFreeIndex());
    for (HandleAllocator::Handle handle : h)
        EXPECT_FALSE(handles.IsValid(handle));
    EXPECT_EQ(0x02000003u, handles.Allocate());
    EXPECT_EQ(0x02000002u, handles.Allocate());
    EXPECT_EQ(0x02000001u, handles.Allocate());
    EXPECT_EQ(0x01000004u, handles.Allocate());
}

TEST(HandleAllocator, DoubleFreeIsReportedAndChangesNothing)
{
    HandleAllocator handles(kMemDefault);
    HandleAllocator::Handle a = handles.Allocate();
    HandleAllocator::Handle b = handles.Allocate();
    handles.Free(a);
    {
        CapturedConsole console;
        EXPECT_FALSE(handles.Free(a));
        EXPECT_TRUE(console.Contains("HandleAllocator: handle 0x01000001 was already freed")) << console.Text();
    }
    // The chain is intact: the slot is reissued once, not twice.
    HandleAllocator::Handle c = handles.Allocate();
    HandleAllocator::Handle d = handles.Allocate();
    EXPECT_EQ(0x02000001u, c);
    EXPECT_EQ(0x01000003u, d);
    EXPECT_TRUE(handles.IsValid(b));
}

TEST(HandleAllocator, FreeingAnUnknownHandleIsReported)
{
    HandleAllocator handles(kMemDefault);
    handles.Allocate();
    const HandleAllocator::Handle bogus[] = {0, 0x00FFFFFF, 0x01000005, 0x07000001};
    for (HandleAllocator::Handle handle : bogus)
    {
        CapturedConsole console;
        EXPECT_FALSE(handles.Free(handle)) << std::hex << handle;
        EXPECT_TRUE(console.Contains("is not valid")) << console.Text();
    }
    CapturedConsole console;
    EXPECT_FALSE(handles.FreeIndex(2));
    EXPECT_FALSE(handles.FreeIndex(0));
    EXPECT_TRUE(console.Contains("HandleAllocator: slot 2 holds no handle"));
    EXPECT_TRUE(handles.FreeIndex(1));
    // Version 2 shows that the rejected frees left slot 1 at version 1; the one successful free
    // raised it.
    EXPECT_EQ(0x02000001u, handles.Allocate());
}

// Reissuing one slot walks its version from 1 to 255; the slot is then
// retired, so no earlier handle of it can look valid again.
TEST(HandleAllocator, SlotIsRetiredRatherThanWrappingItsVersion)
{
    HandleAllocator handles(kMemDefault);
    const HandleAllocator::Handle first = handles.Allocate();
    HandleAllocator::Handle last = first;
    for (int version = 1; version <= 255; ++version)
    {
        ASSERT_EQ((uint32_t(version) << 24) | 1u, last);
        ASSERT_TRUE(handles.Free(last));
        // Nothing is allocated after the 255th free, so the call below the loop is the first to
        // meet the retired slot.
        if (version < 255)
            last = handles.Allocate();
    }
    HandleAllocator::Handle next = handles.Allocate();
    EXPECT_EQ(0x01000002u, next); // a fresh slot, not version 0 or 1 of slot 1
    for (uint32_t version = 0; version <= 255; ++version)
        EXPECT_FALSE(handles.IsValid((version << 24) | 1u)) << version;
    EXPECT_FALSE(handles.IsValid(first));
    // FreeAll must not revive slot 1 either: slot 2 comes back at version 2, then slot 3 is
    // opened.
    handles.FreeAll();
    EXPECT_EQ(0x02000002u, handles.Allocate());
    EXPECT_EQ(0x01000003u, handles.Allocate());
}
} // namespace handle_allocator_tests
