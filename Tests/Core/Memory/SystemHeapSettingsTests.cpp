#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace system_heap_settings_tests
{
// A frame's worth of blocks, as a driver renews them: allocated, filled and
// freed in reverse order.
struct RenewedBlocks
{
    const char* what;
    size_t size;
    size_t alignment; // 0 for plain malloc
    int count;
};

std::vector<void*> Allocate(const RenewedBlocks& blocks)
{
    std::vector<void*> memory;
    for (int i = 0; i < blocks.count; ++i)
    {
        void* p = nullptr;
        if (blocks.alignment != 0)
        {
            if (posix_memalign(&p, blocks.alignment, blocks.size) != 0)
                p = nullptr;
        }
        else
            p = malloc(blocks.size);
        if (p != nullptr)
            memset(p, 0x5a, blocks.size);
        memory.push_back(p);
    }
    return memory;
}

void Free(std::vector<void*>& memory)
{
    for (auto it = memory.rbegin(); it != memory.rend(); ++it)
        free(*it);
    memory.clear();
}

// Start-up fixed the thresholds (the test program starts the engine's
// runtime): blocks a driver renews every few frames come from the heap and
// stay there when freed, where the sliding thresholds give each its own
// mapping, or trim the heap's top, and every renewal faults its pages in again.
TEST(SystemHeapSettings, BlocksRenewedEveryFrameStayInTheHeap)
{
    const RenewedBlocks cases[] = {
        {"the driver's page-aligned upload buffer", (1u << 20) + 48, 4096, 1},
        {"blocks at the heap's top, more than the sliding trim threshold keeps", 3u << 19, 0, 3},
    };
    for (const RenewedBlocks& blocks : cases)
    {
        SCOPED_TRACE(blocks.what);
        for (int frame = 0; frame < 3; ++frame)
        {
            const struct mallinfo2 before = mallinfo2();
            std::vector<void*> memory = Allocate(blocks);
            for (void* p : memory)
                ASSERT_NE(p, nullptr);
            const struct mallinfo2 held = mallinfo2();
            EXPECT_EQ(held.hblks, before.hblks) << "blocks given mappings of their own";
            Free(memory);
            const struct mallinfo2 after = mallinfo2();
            // Another thread's allocations may move the heap a little; a trim gives back megabytes.
            EXPECT_GE(after.arena + (1u << 20), held.arena) << "the heap's top went back to the system";
        }
    }
}
}
