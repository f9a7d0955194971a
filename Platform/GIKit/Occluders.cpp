/*
 * Tests whether triangles stand between two points, and reads those triangles from a system's
 * visibility data. Load checks the table and copies it into one flat float array; Blocks walks
 * that array nine floats at a time, handing each triangle to SegmentCrossesTriangle until one is
 * hit. Load replaces the whole set, so a refused or unmarked table leaves it empty.
 */
#include "Platform/GIKit/Occluders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Enlighten
{
namespace occluder_geometry
{
void Subtract(const float* a, const float* b, float* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] - b[k];
}

void Cross(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
}

namespace geo = occluder_geometry;

bool SegmentCrossesTriangle(const float* from, const float* to, const float* a, const float* b, const float* c,
                            float margin)
{
    float d[3], e1[3], e2[3], p[3], o[3], q[3];
    geo::Subtract(to, from, d);
    geo::Subtract(b, a, e1);
    geo::Subtract(c, a, e2);
    geo::Cross(d, e2, p);
    const float det = geo::Dot(e1, p);
    // A determinant near zero means the segment runs along the triangle's plane or the triangle
    // has almost no area; the divisions below would blow up.
    if (std::fabs(det) < 1e-8f)
        return false;
    geo::Subtract(from, a, o);
    const float u = geo::Dot(o, p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    geo::Cross(o, e1, q);
    const float v = geo::Dot(d, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    // Since d is not normalised, hit is a fraction of the segment: from z = 1 to z = -1, a
    // triangle at z = 0 gives 0.5.
    const float hit = geo::Dot(e2, q) / det;
    return hit > margin && hit < 1.0f - margin;
}

bool OccluderSet::Load(const void* data, size_t length)
{
    m_Triangles.clear();
    std::fill(m_Minimum, m_Minimum + 3, 0.0f);
    std::fill(m_Maximum, m_Maximum + 3, 0.0f);
    float minimum[3] = {0, 0, 0};
    float maximum[3] = {0, 0, 0};
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t mark = 0;
    if (bytes == nullptr || length < 4)
        return true;
    memcpy(&mark, bytes, 4);
    if (mark != kOccluderTableMark)
        return true;
    uint32_t count = 0;
    if (length < 8)
        return false;
    memcpy(&count, bytes + 4, 4);
    // 36 bytes are nine floats; the product is taken in 64 bits so that a huge count cannot wrap
    // round to a matching length.
    if (static_cast<uint64_t>(count) * 36 != length - 8)
        return false;
    std::vector<float> triangles(static_cast<size_t>(count) * 9);
    if (!triangles.empty())
        memcpy(triangles.data(), bytes + 8, triangles.size() * sizeof(float));
    for (size_t i = 0; i < triangles.size(); ++i)
    {
        if (!std::isfinite(triangles[i]))
            return false;
        const int k = static_cast<int>(i % 3);
        // The first corner seeds the bounds; starting from the zeros would pull the origin into
        // them.
        minimum[k] = i < 3 ? triangles[i] : std::min(minimum[k], triangles[i]);
        maximum[k] = i < 3 ? triangles[i] : std::max(maximum[k], triangles[i]);
    }
    m_Triangles.swap(triangles);
    std::copy(minimum, minimum + 3, m_Minimum);
    std::copy(maximum, maximum + 3, m_Maximum);
    return true;
}

bool OccluderSet::Blocks(const float* from, const float* to, float margin) const
{
    for (size_t t = 0; t < m_Triangles.size(); t += 9)
    {
        if (SegmentCrossesTriangle(from, to, &m_Triangles[t], &m_Triangles[t + 3], &m_Triangles[t + 6], margin))
            return true;
    }
    return false;
}
}
