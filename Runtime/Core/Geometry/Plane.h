#pragma once
#include "Runtime/Core/Math/Vector3.h"

// Plane as normal then distance (16 bytes): the signed distance of p is
// dot(normal, p) + distance, and p is in front (inside a plane set) when it is >= 0.
struct Plane
{
    Vector3f normal;
    float distance;

    constexpr Plane() : normal(), distance(0.0f) {}
    constexpr Plane(const Vector3f& n, float d) : normal(n), distance(d) {}
    constexpr Plane(float a, float b, float c, float d) : normal(a, b, c), distance(d) {}

    const Vector3f& GetNormal() const { return normal; }
    float GetDistance() const { return distance; }
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
    void Set(const Vector3f& n, float d) { normal = n; distance = d; }
    // Plane through point with the given (unit) normal.
    void SetNormalAndPosition(const Vector3f& n, const Vector3f& point) { normal = n; distance = -Dot(n, point); }
};
static_assert(sizeof(Plane) == 16, "Plane is normal then distance");
