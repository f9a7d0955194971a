#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Platform/PhysicsKit/PxKitInternal.h"

namespace touch_order_tests
{
using physx::KitTouch;
using physx::PxU32;

// Every path of the ordering (few touches, the radix passes, keys too wide
// for them) gives the stable key order: the merge with the last step's
// touches and the first-of-a-pair rule rely on both.
TEST(KitOrderTouches, GivesTheStableKeyOrderOnEveryPath)
{
    struct Case
    {
        const char* name;
        size_t count;
        uint32_t serialMask0;
        uint32_t serialMask1;
        int shift1; // spreads serial1's few values over more bits
    };
    const Case cases[] = {
        {"insertion", 40, 0x7, 0x7, 0},
        {"radix", 5000, 0x3F, 0x7F, 0}, // two passes of the digits
        {"wide keys", 300, 0x80000003u, 0x3, 12},
    };
    std::mt19937 random(106);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<KitTouch> touches(c.count);
        for (size_t i = 0; i < c.count; ++i)
        {
            // Few distinct keys, so many touches share one; wide keys keep serial0's top bit.
            const uint32_t s0 = static_cast<uint32_t>(random()) & c.serialMask0;
            const uint32_t s1 = (static_cast<uint32_t>(random()) & c.serialMask1) << c.shift1;
            touches[i] = KitTouch();
            touches[i].key = (uint64_t(s0 | (c.serialMask0 & 0x80000000u)) << 32) | s1;
            touches[i].firstPoint = static_cast<PxU32>(i);
        }
        std::vector<PxU32> expected(c.count);
        for (size_t i = 0; i < c.count; ++i)
            expected[i] = static_cast<PxU32>(i);
        std::stable_sort(expected.begin(), expected.end(),
                         [&touches](PxU32 a, PxU32 b) { return touches[a].key < touches[b].key; });
        std::vector<PxU32> order;
        std::vector<uint64_t> items, scratch;
        physx::KitOrderTouches(touches, order, items, scratch);
        EXPECT_EQ(expected, order);
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(static_cast<PxU32>(i), touches[i].firstPoint) << "the touches stay where they were";
    }
}
}
