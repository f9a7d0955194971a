/*
 * Turns triangle lists into strips and back, then compares the two sets of triangles. ExpandStrips
 * undoes the stripping, and SortedTriangles removes differences in triangle order and starting
 * corner while keeping the winding. A stripifier has to pass Init before Stripify is called.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <vector>
#include "Runtime/Core/Geometry/TriStripper.h"
#include "Tests/Core/Geometry/StripTestSupport.h"

namespace triangle_stripifier_tests
{
namespace
{
using namespace strip_test_support;

// The strips' triangles as a list, each keeping the first triangle's winding.
std::vector<uint32_t> ExpandStrips(const TriangleStripifier::Result& result)
{
    std::vector<uint32_t> list;
    // The strips are stored back to back, so each one starts where the lengths before it end.
    size_t start = 0;
    for (size_t s = 0; s < result.lengths.size(); ++s)
    {
        // The indices are narrowed to 16 bits, which is enough for these meshes; Grid(4) has only
        // 25 vertices.
        std::vector<uint16_t> strip(result.indices.begin() + start, result.indices.begin() + start + result.lengths[s]);
        dynamic_array<uint32_t> triangles;
        StripToTriangles32(strip.data(), static_cast<int>(strip.size()), triangles);
        list.insert(list.end(), triangles.begin(), triangles.end());
        start += result.lengths[s];
    }
    return list;
}
}

TEST(TriangleStripifier, EveryTriangleAppearsOnceWithItsWinding)
{
    const std::vector<uint32_t> list = Grid(4);
    TriangleStripifier stripifier;
    ASSERT_TRUE(stripifier.Init(list.size() / 3, list.data()));
    TriangleStripifier::Result result;
    ASSERT_TRUE(stripifier.Stripify(result));
    EXPECT_GE(result.GetStripCount(), 1u);
    EXPECT_EQ(SortedTriangles(list), SortedTriangles(ExpandStrips(result)));
    stripifier.Destroy();
}

TEST(TriangleStripifier, NoTrianglesIsRefused)
{
    TriangleStripifier stripifier;
    const uint32_t none[1] = {0};
    EXPECT_FALSE(stripifier.Init(0, none));
    EXPECT_FALSE(stripifier.Init(3, nullptr));
}

TEST(TrianglesToSingleStrip, AQuadBecomesOneStrip)
{
    // The triangles share edge 1-2 and run along it in opposite directions, so one strip of four
    // indices can hold both.
    const uint32_t quad[6] = {0, 1, 2, 2, 1, 3};
    dynamic_array<uint32_t> strip;
    // The output is replaced, not appended to: with this entry kept the size would be 5.
    strip.push_back(99u);
    ASSERT_TRUE(TrianglesToSingleStrip(quad, 6, strip));
    EXPECT_EQ(4u, strip.size());
    TriangleStripifier::Result result;
    // The single strip is wrapped as a Result so that ExpandStrips can read it.
    result.lengths.push_back(static_cast<uint32_t>(strip.size()));
    result.indices.assign(strip.begin(), strip.end());
    EXPECT_EQ(SortedTriangles(std::vector<uint32_t>(quad, quad + 6)), SortedTriangles(ExpandStrips(result)));
}

TEST(TrianglesToSingleStrip, TrianglesThatShareNoEdgeGiveNoStrip)
{
    const uint32_t apart[6] = {0, 1, 2, 3, 4, 5};
    dynamic_array<uint32_t> strip;
    strip.push_back(7u);
    // Failure also empties the output, so no stale indices remain for the caller.
    EXPECT_FALSE(TrianglesToSingleStrip(apart, 6, strip));
    EXPECT_TRUE(strip.empty());
    EXPECT_FALSE(TrianglesToSingleStrip(apart, 0, strip));
    EXPECT_TRUE(strip.empty());
}
}
