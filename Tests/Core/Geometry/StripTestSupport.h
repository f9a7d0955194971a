#pragma once
// Triangle lists for the strip builders' tests, and their comparison.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace strip_test_support
{
typedef std::array<uint32_t, 3> Triangle;

// The triangle turned so its smallest index comes first; the winding stays.
inline Triangle Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    if (b < a && b < c)
        return Triangle{b, c, a};
    if (c < a && c < b)
        return Triangle{c, a, b};
    return Triangle{a, b, c};
}

inline std::vector<Triangle> SortedTriangles(const std::vector<uint32_t>& list)
{
    std::vector<Triangle> triangles;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        triangles.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// A grid of `cells` x `cells` quads, two clockwise triangles each.
inline std::vector<uint32_t> Grid(uint32_t cells)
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
