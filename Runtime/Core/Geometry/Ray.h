#pragma once
#include "Runtime/Core/Math/Vector3.h"

// Ray as origin then direction (24 bytes). The direction need not be unit length;
// distances along the ray are in units of its length.
struct Ray
{
    Vector3f m_Origin;
    Vector3f m_Direction;

    constexpr Ray() : m_Origin(), m_Direction() {}
    constexpr Ray(const Vector3f& origin, const Vector3f& direction) : m_Origin(origin), m_Direction(direction) {}

    const Vector3f& GetOrigin() const { return m_Origin; }
    const Vector3f& GetDirection() const { return m_Direction; }
    Vector3f GetPoint(float t) const { return m_Origin + m_Direction * t; }
};
static_assert(sizeof(Ray) == 24, "Ray is origin then direction");
