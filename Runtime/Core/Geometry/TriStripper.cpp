#include "Runtime/Core/Geometry/TriStripper.h"

int CountStripTriangles(const uint16_t* strip, int count)
{
    int triangles = 0;
    for (int i = 0; i + 2 < count; i++)
    {
        uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a != b && a != c && b != c)
            triangles++;
    }
    return triangles;
}

template<class IndexT>
static void StripToTriangles(const uint16_t* strip, int count, dynamic_array<IndexT>& triangles)
{
    int triangleCount = CountStripTriangles(strip, count);
    if (triangleCount == 0)
        return;
    size_t start = triangles.size();
    triangles.resize_uninitialized(start + 3 * (size_t)triangleCount);
    IndexT* out = triangles.data() + start;
    for (int i = 0; i + 2 < count; i++)
    {
        uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || a == c || b == c)
            continue;
        if ((i & 1) == 0)
        {
            *out++ = a;
            *out++ = b;
        }
        else
        {
            *out++ = b;
            *out++ = a;
        }
        *out++ = c;
    }
}

void StripToTriangles16(const uint16_t* strip, int count, dynamic_array<uint16_t>& triangles)
{
    StripToTriangles(strip, count, triangles);
}

void StripToTriangles32(const uint16_t* strip, int count, dynamic_array<uint32_t>& triangles)
{
    StripToTriangles(strip, count, triangles);
}
