/*
 * Expands a polyline into a triangle strip that faces the camera, writing two vertices per point
 * into memory the caller provides. BuildLineStrip moves the points to camera space, offsets each
 * one sideways by half the width, and takes its colour from the five-key table or, without one,
 * from a blend of the two end colours.
 */
#include "Runtime/Meshes/Renderers/LineBuilder.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Vector3.h"

namespace
{
ColorRGBA32 LerpColor(const ColorRGBA32& start, const ColorRGBA32& end, float t)
{
    const float s = 1.0f - t;
    const ColorRGBAf mixed((start.r / 255.0f) * s + (end.r / 255.0f) * t, (start.g / 255.0f) * s + (end.g / 255.0f) * t,
                           (start.b / 255.0f) * s + (end.b / 255.0f) * t, (start.a / 255.0f) * s + (end.a / 255.0f) * t);
    return ColorRGBA32::FromColor(mixed);
}

// Fills 12 + 4 + 8 = 24 bytes, which must stay equal to kLineStripVertexStride and match the
// layout used for drawing.
void WriteStripVertex(uint8_t* out, float x, float y, float z, const ColorRGBA32& color, float u, float v)
{
    const float position[3] = {x, y, z};
    memcpy(out, position, 12);
    memcpy(out + 12, &color, 4);
    const float uv[2] = {u, v};
    memcpy(out + 16, uv, 8);
}
}

ColorRGBA32 InterpolateColorTable(const ColorRGBA32* table, float t)
{
    // Needs t from 0 to 1. The scale stops one short of 4 * 65536, so t = 1 gives k = 3 and f =
    // 255, and table[k + 1] stays within the five keys.
    const uint32_t u = static_cast<uint32_t>(t * 262143.0f);
    const uint32_t k = u / 65536;
    const uint32_t f = (u / 256) % 256;
    const ColorRGBA32& a = table[k];
    const ColorRGBA32& b = table[k + 1];
    return ColorRGBA32(static_cast<uint8_t>((a.r * (256 - f) + b.r * f) / 256),
                       static_cast<uint8_t>((a.g * (256 - f) + b.g * f) / 256),
                       static_cast<uint8_t>((a.b * (256 - f) + b.b * f) / 256),
                       static_cast<uint8_t>((a.a * (256 - f) + b.a * f) / 256));
}

void BuildLineStrip(LineStripRecord& record, const Vector3f* points, int count)
{
    const Matrix4x4f& m = record.worldToCamera;
    uint8_t* out = record.outVertices;
    Vector3f direction(0, 0, 0);
    Vector3f current = m.MultiplyPoint3(points[0]);
    for (int i = 0; i < count; ++i)
    {
        // A count of 1 would divide by zero here, hence the minimum of two points.
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        const Vector3f p = current;
        if (i + 1 < count)
        {
            current = m.MultiplyPoint3(points[i + 1]);
            // The last point has no next one and keeps the direction of the segment before it.
            direction = p - current;
        }
        // The x and y of the cross product of p and the direction, which is perpendicular to the
        // view ray and the segment. For p = (0, 0, -5) and a next point (1, 0, -5) the direction
        // is (-1, 0, 0) and the side (0, 5), normalized to (0, 1); width 1 then puts the vertices
        // at y = -0.5 and 0.5.
        float sx = p.y * direction.z - p.z * direction.y;
        float sy = p.z * direction.x - p.x * direction.z;
        const float length = std::sqrt(sx * sx + sy * sy);
        // Zero when points repeat or the segment runs along the view ray; both vertices then fall
        // on the point itself.
        if (length > 0.0f)
        {
            sx /= length;
            sy /= length;
        }
        else
            sx = sy = 0.0f;
        const float h = 0.5f * ((1.0f - t) * record.startWidth + t * record.endWidth);
        const ColorRGBA32 color = record.colorTable != nullptr ? InterpolateColorTable(record.colorTable, t)
                                                               : LerpColor(record.m_StartColor, record.m_EndColor, t);
        WriteStripVertex(out, p.x - h * sx, p.y - h * sy, p.z, color, t, 1.0f);
        WriteStripVertex(out + kLineStripVertexStride, p.x + h * sx, p.y + h * sy, p.z, color, t, 0.0f);
        out += 2 * kLineStripVertexStride;
        if (record.bounds != nullptr)
            record.bounds->Encapsulate(points[i]);
    }
    if (record.bounds != nullptr)
        record.bounds->Encapsulate(points[count - 1]);
}
