#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Core/Geometry/TriStripper.h"

namespace tri_stripper_tests
{
namespace
{
template<class T>
std::vector<unsigned> ToVector(const dynamic_array<T>& a)
{
    return std::vector<unsigned>(a.begin(), a.end());
}

struct StripCase
{
    std::vector<uint16_t> strip;
    int triangles;
    std::vector<unsigned> expected;
};

TEST(TriStripper, StripsExpandWithTheFirstTrianglesWinding)
{
    const StripCase cases[] = {
        {{0, 1, 2, 3}, 2, {0, 1, 2, 2, 1, 3}},
        // Positions 1 and 2 are degenerate; position 3, (2, 3, 4), is odd.
        {{0, 1, 2, 2, 3, 4}, 2, {0, 1, 2, 3, 2, 4}},
        {{0, 0, 1, 2}, 1, {1, 0, 2}},
        {{5, 5, 5, 5}, 0, {}},
        {{7, 8}, 0, {}},
        {{}, 0, {}},
    };
    for (const StripCase& c : cases)
    {
        const uint16_t* data = c.strip.empty() ? nullptr : c.strip.data();
        int count = (int)c.strip.size();
        EXPECT_EQ(c.triangles, CountStripTriangles(data, count));
        dynamic_array<uint16_t> out16;
        StripToTriangles16(data, count, out16);
        EXPECT_EQ(c.expected, ToVector(out16));
        dynamic_array<uint32_t> out32;
        StripToTriangles32(data, count, out32);
        EXPECT_EQ(c.expected, ToVector(out32));
    }
}

TEST(TriStripper, ExpansionAppendsAndKeepsFullIndexRange)
{
    dynamic_array<uint32_t> out;
    out.push_back(99u);
    const uint16_t strip[] = {65535, 40000, 1, 2};
    StripToTriangles32(strip, 4, out);
    const std::vector<unsigned> expected = {99u, 65535u, 40000u, 1u, 1u, 40000u, 2u};
    EXPECT_EQ(expected, ToVector(out));

    dynamic_array<uint16_t> out16;
    out16.push_back(7);
    StripToTriangles16(strip, 2, out16);
    EXPECT_EQ(std::vector<unsigned>{7u}, ToVector(out16));
}
} // namespace
} // namespace tri_stripper_tests
