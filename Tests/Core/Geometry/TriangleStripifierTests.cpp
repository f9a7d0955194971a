#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <vector>
#include "Runtime/Core/Geometry/TriStripper.h"

namespace triangle_stripifier_tests
{
namespace
{
typedef std::array<uint32_t, 3> Triangle;

// The triangle turned so its smallest index comes first; the winding stays.
Triangle Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    if (b < a && b < c)
        return Triangle{b, c, a};
    if (c < a && c < b)
        return Triangle{c, a, b};
    return Triangle{a, b, c};
}

std::vector<Triangle> SortedTriangles(const std::vector<uint32_t>& list)
{
    std::vector<Triangle> triangles;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        triangles.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// The strips' triangles as a list, each keeping the first triangle's winding.
std::vector<uint32_t> ExpandStrips(const TriangleStripifier::Result& result)
{
    std::vector<uint32_t> list;
    size_t start = 0;
    for (size_t s = 0; s < result.lengths.size(); ++s)
    {
        std::vector<uint16_t> strip(result.indices.begin() + start, result.indices.begin() + start + result.lengths[s]);
        dynamic_array<uint32_t> triangles;
        StripToTriangles32(strip.data(), static_cast<int>(strip.size()), triangles);
        list.insert(list.end(), triangles.begin(), triangles.end());
        start += result.lengths[s];
    }
    return list;
}

// A grid of `cells` x `cells` quads, two clockwise triangles each.
std::vector<uint32_t> Grid(uint32_t cells)
{
    std::vector<uint32_t> list;
    const uint32_t row = cells + 1;
    for (uint32_t y = 0; y < cells; ++y)
    {
        for (uint32_t x = 0; x < cells; ++x)
        {
            const uint32_t v = y * row + x;
            const uint32_t quad[6] = {v, v + row, v + 1, v + 1, v + row, v + row + 1};
            list.insert(list.end(), quad, quad + 6);
        }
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
    const uint32_t quad[6] = {0, 1, 2, 2, 1, 3};
    dynamic_array<uint32_t> strip;
    strip.push_back(99u);
    ASSERT_TRUE(TrianglesToSingleStrip(quad, 6, strip));
    EXPECT_EQ(4u, strip.size());
    TriangleStripifier::Result result;
    result.lengths.push_back(static_cast<uint32_t>(strip.size()));
    result.indices.assign(strip.begin(), strip.end());
    EXPECT_EQ(SortedTriangles(std::vector<uint32_t>(quad, quad + 6)), SortedTriangles(ExpandStrips(result)));
}

TEST(TrianglesToSingleStrip, TrianglesThatShareNoEdgeGiveNoStrip)
{
    const uint32_t apart[6] = {0, 1, 2, 3, 4, 5};
    dynamic_array<uint32_t> strip;
    strip.push_back(7u);
    EXPECT_FALSE(TrianglesToSingleStrip(apart, 6, strip));
    EXPECT_TRUE(strip.empty());
    EXPECT_FALSE(TrianglesToSingleStrip(apart, 0, strip));
    EXPECT_TRUE(strip.empty());
}
}
