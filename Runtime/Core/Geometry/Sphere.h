/*
 * Stores a sphere as a plain value type; the size check stops compilation if an added field or
 * padding breaks the four-float layout.
 */
#pragma once
#include "Runtime/Core/Math/Vector3.h"

// Sphere as centre then radius (16 bytes).
struct Sphere
{
    Vector3f m_Center;
    float m_Radius;

    constexpr Sphere() : m_Center(), m_Radius(0.0f) {}
    constexpr Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}

    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }
};
static_assert(sizeof(Sphere) == 16, "Sphere is centre then radius");
