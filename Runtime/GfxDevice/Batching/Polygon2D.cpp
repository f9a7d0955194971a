/*
 * Keeps a 2D polygon as a vector of point paths and answers two separate geometry queries. Paths
 * are created through AddPath, which gives them their memory label, and are filled afterwards. The
 * barycentric and segment functions use none of the polygon's state.
 */
#include "Runtime/GfxDevice/Batching/Polygon2D.h"

#include <cmath>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/TextureServices.h"

Polygon2D::Polygon2D()
{
    const Vector2f square[4] = {Vector2f(-1.0f, -1.0f), Vector2f(-1.0f, 1.0f), Vector2f(1.0f, 1.0f), Vector2f(1.0f, -1.0f)};
    SetOnePath(square, 4);
}

void Polygon2D::SetOnePath(const Vector2f* points, size_t count)
{
    m_Paths.clear();
    Path& path = AddPath();
    path.assign(points, points + count);
}

void Polygon2D::SetPathCount(size_t count)
{
    while (m_Paths.size() > count)
        m_Paths.pop_back();
    while (m_Paths.size() < count)
        AddPath();
}

void Polygon2D::SetPath(int index, const Vector2f* points, size_t count)
{
    // Comes before the range check, which would otherwise reject index 0 on an empty polygon.
    if (m_Paths.empty() && index == 0)
        AddPath();
    if (index < 0 || static_cast<size_t>(index) >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    Path& path = m_Paths[index];
    // Setting a path to itself changes nothing.
    if (points == path.data())
        return;
    path.assign(points, points + count);
}

Polygon2D::Path& Polygon2D::AddPath()
{
    m_Paths.emplace_back(kMemPhysics2D);
    // The reference holds only until the vector changes size; another AddPath may move the paths.
    return m_Paths.back();
}

void Polygon2D::GenerateFromSprite(Object& sprite, const Vector2f& offset, float detail, unsigned char alphaTolerance,
                                   bool holeDetection)
{
    m_Paths.clear();
    GetTextureServices().GenerateSpriteOutline(sprite, detail, alphaTolerance, holeDetection, *this);
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    for (Path& path : m_Paths)
    {
        for (Vector2f& point : path)
        {
            point.x += offset.x;
            point.y += offset.y;
        }
    }
}

namespace
{
// Twice the signed area of the triangle (a, b, c) in a coordinate plane.
float SignedArea2D(float ax, float ay, float bx, float by, float cx, float cy)
{
    return (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
}
}

Vector3f TriangleBarycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& point)
{
    // Each component of the normal is, up to sign, twice the triangle's area seen along that axis.
    // Dropping the largest therefore gives the largest divisor below.
    const Vector3f normal = Cross(b - a, c - a);
    const float nx = std::fabs(normal.x);
    const float ny = std::fabs(normal.y);
    const float nz = std::fabs(normal.z);
    // Drop the axis of the largest component; ties prefer x, then y.
    int u = 1;
    int v = 2;
    if (nx >= ny && nx >= nz)
    {
        u = 1;
        v = 2;
    }
    else if (ny >= nz)
    {
        u = 0;
        v = 2;
    }
    else
    {
        u = 0;
        v = 1;
    }
    const float total = SignedArea2D(a[u], a[v], b[u], b[v], c[u], c[v]);
    // Each weight belongs to the corner that the point replaces. For a = (0, 0, 0), b = (1, 0, 0),
    // c = (0, 1, 0) and point (0.25, 0.25, 0), total is 1, areaU 0.5 and areaV 0.25, which leaves
    // 0.25 for c.
    const float areaU = SignedArea2D(point[u], point[v], b[u], b[v], c[u], c[v]);
    const float areaV = SignedArea2D(a[u], a[v], point[u], point[v], c[u], c[v]);
    const float baryU = areaU / total;
    const float baryV = areaV / total;
    return Vector3f(baryU, baryV, 1.0f - baryU - baryV);
}

Vector2f ClosestPointOnSegment(const Vector2f& point, const Vector2f& start, const Vector2f& end)
{
    const Vector2f delta(end.x - start.x, end.y - start.y);
    const float length = Magnitude(delta);
    // A tiny delta is not normalized, which avoids dividing by zero; the clamps below then keep
    // the result at the start.
    const Vector2f direction = length > 1.0e-5f ? Vector2f(delta.x / length, delta.y / length) : delta;
    float along = Dot(Vector2f(point.x - start.x, point.y - start.y), direction);
    if (along < 0.0f)
        along = 0.0f;
    // For start (0, 0), end (4, 0) and point (6, 3), along drops from 6 to 4, giving the end.
    if (along > length)
        along = length;
    return Vector2f(start.x + direction.x * along, start.y + direction.y * along);
}
