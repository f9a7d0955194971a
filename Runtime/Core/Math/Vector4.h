/*
 * Supplies the four-float counterpart of Vector3f, with component-wise operators and a dot product
 * over all four components. It is a plain value whose layout the asserts pin, because raw floats
 * are shared with other code.
 */
#pragma once
#include <cstddef>

#include "Runtime/Core/Math/ComponentIndex.h"
#include "Runtime/Core/Math/Vector3.h"

// Four floats, 16 bytes; shared with serialized data and the managed Vector4.
struct Vector4f
{
    float x, y, z, w;

    constexpr Vector4f() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    // Extends a Vector3f by a w of the caller's choice; xyz() is the way back.
    constexpr Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}

    // x, y, z, w for 0 to 3; any other index gets w (see ComponentIndex.h).
    float& operator[](int i) { return PickComponent(i, x, y, z, w); }
    // Reuses the overload above through a cast; nothing is written and the result is const again.
    const float& operator[](int i) const { return const_cast<Vector4f&>(*this)[i]; }
    // Points at x, with y, z and w following it as the asserts below require.
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    void Set(float inX, float inY, float inZ, float inW) { x = inX; y = inY; z = inZ; w = inW; }
    // Drops w without dividing by it.
    Vector3f xyz() const { return Vector3f(x, y, z); }

    Vector4f& operator+=(const Vector4f& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    Vector4f& operator-=(const Vector4f& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    Vector4f& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }

    // Exact comparison: a NaN in one component makes the vectors unequal, while 0 and -0 match.
    bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4f& v) const { return !(*this == v); }
};
static_assert(sizeof(Vector4f) == 16, "Vector4f is four packed floats");
static_assert(offsetof(Vector4f, y) == 4 && offsetof(Vector4f, z) == 8 && offsetof(Vector4f, w) == 12,
              "x, y, z, w in that order");

inline Vector4f operator+(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Vector4f operator-(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Vector4f operator-(const Vector4f& a) { return Vector4f(-a.x, -a.y, -a.z, -a.w); }
inline Vector4f operator*(const Vector4f& a, float s) { return Vector4f(a.x * s, a.y * s, a.z * s, a.w * s); }
inline Vector4f operator*(float s, const Vector4f& a) { return Vector4f(a.x * s, a.y * s, a.z * s, a.w * s); }
// w takes part, so this differs from the Vector3f dot product of the xyz parts unless a w is zero.
inline float Dot(const Vector4f& a, const Vector4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
