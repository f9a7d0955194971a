#pragma once
#include <cstddef>
#include <vector>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class Object;

// A 2D polygon of several paths (the shape a 2D polygon collider keeps). A
// new polygon holds one path: (-1, -1), (-1, 1), (1, 1), (1, -1).
class Polygon2D
{
public:
    typedef dynamic_array<Vector2f> Path;

    Polygon2D();

    // The polygon becomes exactly one path with these points.
    void SetOnePath(const Vector2f* points, size_t count);
    // Grows with empty paths or drops paths from the end.
    void SetPathCount(size_t count);
    // Replaces path `index`; on a polygon without paths index 0 makes one.
    // Another index outside the paths reports
    // "Failed setting path. Index is out of bounds." and changes nothing.
    void SetPath(int index, const Vector2f* points, size_t count);
    // Replaces all paths with the sprite's outline, moved by the offset.
    void GenerateFromSprite(Object& sprite, const Vector2f& offset, float detail, unsigned char alphaTolerance,
                            bool holeDetection);
    // Appends a path (the sprite outline fills the polygon through it).
    Path& AddPath();

    size_t GetPathCount() const { return m_Paths.size(); }
    const Path& GetPath(size_t index) const { return m_Paths[index]; }

private:
    std::vector<Path> m_Paths; // each path has its own memory label
};

// Barycentric coordinates (u, v, w) of a point in a 3D triangle, computed in
// the coordinate plane that drops the axis of the normal's largest component.
Vector3f TriangleBarycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& point);
// The point of the segment closest to `point`; the start for a degenerate segment.
Vector2f ClosestPointOnSegment(const Vector2f& point, const Vector2f& start, const Vector2f& end);
