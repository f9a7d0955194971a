#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "Runtime/Core/Geometry/TriStripper.h"
#include "Runtime/Core/Geometry/TriangleStripper.h"
#include "Tests/Core/Geometry/StripTestSupport.h"

namespace triangle_stripper_tests
{
using namespace strip_test_support;

// The strip's real triangles, each with the winding the strip gives it.
std::vector<Triangle> StripTriangles(const std::vector<uint32_t>& strip)
{
    std::vector<uint16_t> narrow(strip.begin(), strip.end());
    dynamic_array<uint32_t> list;
    StripToTriangles32(narrow.data(), static_cast<int>(narrow.size()), list);
    return SortedTriangles(std::vector<uint32_t>(list.begin(), list.end()));
}

std::vector<uint32_t> Strip(const std::vector<uint32_t>& list)
{
    std::vector<uint32_t> strip;
    EXPECT_TRUE(BuildJoinedTriangleStrip(list.data(), list.size(), strip));
    return strip;
}

TEST(TriangleStripper, TwoTrianglesOnAnEdgeMakeOneStripOfFour)
{
    const std::vector<uint32_t> list = {0, 1, 2, 2, 1, 3};
    const std::vector<uint32_t> strip = Strip(list);
    ASSERT_EQ(4u, strip.size());
    EXPECT_EQ(SortedTriangles(list), StripTriangles(strip));
}

// [a b c] and [d e f] join as a b c c d d d e f.
TEST(TriangleStripper, LooseTrianglesJoinThroughDegenerateTriangles)
{
    const std::vector<uint32_t> list = {0, 1, 2, 3, 4, 5};
    const std::vector<uint32_t> strip = Strip(list);
    ASSERT_EQ(9u, strip.size());
    EXPECT_EQ(strip[2], strip[3]);
    EXPECT_EQ(strip[4], strip[5]);
    EXPECT_EQ(strip[4], strip[6]);
    EXPECT_EQ(SortedTriangles(list), StripTriangles(strip));
    std::vector<uint32_t> first(strip.begin(), strip.begin() + 3);
    std::vector<uint32_t> second(strip.begin() + 6, strip.end());
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), first);
    EXPECT_EQ((std::vector<uint32_t>{3, 4, 5}), second);
}

TEST(TriangleStripper, AnEdgeOfThreeTrianglesFailsInit)
{
    const uint32_t list[] = {0, 1, 2, 2, 1, 3, 1, 2, 4};
    TriangleStripper stripper;
    EXPECT_FALSE(stripper.Init(3, list, nullptr));
    TriangleStripper::Result result;
    EXPECT_FALSE(stripper.Compute(result)) << "no adjacency after a failed Init";
    std::vector<uint32_t> strip = {7};
    EXPECT_FALSE(BuildJoinedTriangleStrip(list, 9, strip));
    EXPECT_TRUE(strip.empty());
    EXPECT_FALSE(BuildJoinedTriangleStrip(list, 0, strip));
}

// (0 1 2) and (1 2 3) both run 1 -> 2: the walk does not cross that edge.
TEST(TriangleStripper, OppositelyWoundNeighboursAreNotWalkedInto)
{
    const std::vector<uint32_t> list = {0, 1, 2, 1, 2, 3};
    const std::vector<uint32_t> strip = Strip(list);
    EXPECT_EQ(9u, strip.size()) << "two strips of three joined";
    EXPECT_EQ(SortedTriangles(list), StripTriangles(strip));
}

// Every triangle of larger meshes comes out once with its winding, from
// 32- and 16-bit input alike.
TEST(TriangleStripper, GridsKeepEveryTriangleAndItsWinding)
{
    for (uint32_t cells : {1u, 2u, 4u, 8u, 16u})
    {
        const std::vector<uint32_t> list = Grid(cells);
        const std::vector<uint32_t> strip = Strip(list);
        EXPECT_EQ(SortedTriangles(list), StripTriangles(strip)) << cells;
        EXPECT_LT(strip.size(), list.size()) << cells;

        const std::vector<uint16_t> narrow(list.begin(), list.end());
        TriangleStripper stripper;
        ASSERT_TRUE(stripper.Init(static_cast<uint32_t>(list.size() / 3), nullptr, narrow.data()));
        TriangleStripper::Result result;
        ASSERT_TRUE(stripper.Compute(result));
        EXPECT_EQ(1u, result.stripCount);
        EXPECT_EQ(strip, std::vector<uint32_t>(result.vertices, result.vertices + result.lengths[0])) << cells;
    }
}

TEST(RadixSorter, SignedAndUnsignedKeysSortAscending)
{
    const uint32_t keys[] = {1, 0xFFFFFFFFu, 0};
    RadixSorter sorter;
    const uint32_t* order = sorter.Sort(keys, 3, false);
    EXPECT_EQ((std::vector<uint32_t>{2, 0, 1}), std::vector<uint32_t>(order, order + 3));
    RadixSorter signedSorter;
    order = signedSorter.Sort(keys, 3, true);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 0}), std::vector<uint32_t>(order, order + 3));

    const uint32_t wide[] = {0x80000000u, 0x7FFFFFFFu, 0x00010000u, 0xFFFF0000u, 5};
    order = signedSorter.Sort(wide, 5, true);
    EXPECT_EQ((std::vector<uint32_t>{0, 3, 4, 2, 1}), std::vector<uint32_t>(order, order + 5));
}

// Ties keep the previous sort's order: sorting by the minor key, then by
// the major one, sorts by both. Sorting again an ordered set changes nothing.
TEST(RadixSorter, SortsChainIntoOneOrderOverSeveralKeys)
{
    const uint32_t minor[] = {2, 1, 0, 1};
    const uint32_t major[] = {1, 0, 1, 0};
    RadixSorter sorter;
    sorter.Sort(minor, 4, false);
    const uint32_t* order = sorter.Sort(major, 4, false);
    EXPECT_EQ((std::vector<uint32_t>{1, 3, 2, 0}), std::vector<uint32_t>(order, order + 4));
    const uint32_t* again = sorter.Sort(major, 4, false);
    EXPECT_EQ(order, again);
    EXPECT_EQ((std::vector<uint32_t>{1, 3, 2, 0}), std::vector<uint32_t>(again, again + 4));
}

// The kept order of a longer sort names indices past a shorter key set; a
// sort of another count starts from the plain order.
TEST(RadixSorter, AShorterSortDoesNotReadThePreviousOrder)
{
    const uint32_t five[] = {4, 3, 2, 1, 0};
    const uint32_t three[] = {7, 9, 8};
    RadixSorter sorter;
    sorter.Sort(five, 5, false);
    const uint32_t* order = sorter.Sort(three, 3, false);
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 1}), std::vector<uint32_t>(order, order + 3));
}

TEST(ChunkedIntList, CollapsesEveryChunkInOrder)
{
    ChunkedIntList list;
    EXPECT_EQ(nullptr, list.Collapse());
    // 1024 values fill the first chunk of 4096 bytes, 2048 the second.
    for (uint32_t i = 0; i < 5000; ++i)
        list.Store(i * 3);
    EXPECT_EQ(5000u, list.GetCount());
    const uint32_t* values = list.Collapse();
    ASSERT_NE(nullptr, values);
    std::vector<uint32_t> own(5000);
    EXPECT_EQ(own.data(), list.Collapse(own.data()));
    for (uint32_t i = 0; i < 5000; ++i)
    {
        ASSERT_EQ(i * 3, values[i]) << i;
        ASSERT_EQ(i * 3, own[i]) << i;
    }
}
}
