/*
 * Supplies the three-float vector and its arithmetic. The operators work component by component,
 * while the length functions build on each other: Normalize and NormalizeSafe use Magnitude, which
 * uses SqrMagnitude, which uses Dot. Everything is a plain value without shared state, apart from
 * the read-only constants defined in Vector3.cpp.
 */
#pragma once
#include <cmath>
#include <cstddef>

// Three floats, 12 bytes; shared with serialized data and the managed Vector3.
struct Vector3f
{
    float x, y, z;

    constexpr Vector3f() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}

    // x, y, z for 0, 1, 2. Three named members are not an array, so an index
    // picks a member by name; any other index is a caller's bug and gets z
    // rather than memory outside the vector.
    float& operator[](int i)
    {
        switch (i)
        {
            case 0: return x;
            case 1: return y;
            default: return z;
        }
    }
    // The cast only borrows the switch of the overload above; nothing is written, and the result
    // leaves as const again.
    const float& operator[](int i) const { return const_cast<Vector3f&>(*this)[i]; }
    // Points at x; the asserts below keep y and z directly behind it, in that order.
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    void Set(float inX, float inY, float inZ) { x = inX; y = inY; z = inZ; }

    Vector3f& operator+=(const Vector3f& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3f& operator-=(const Vector3f& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3f& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

    // Exact comparison: 0 equals -0, and a vector holding a NaN does not equal itself.
    // CompareApproximately allows a tolerance.
    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    // Shared tolerance of the vector, look and from-to operations.
    static constexpr float epsilon = 0.00001f;
    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
    static const Vector3f infinityVec;
};
static_assert(sizeof(Vector3f) == 12, "Vector3f is three packed floats");
static_assert(offsetof(Vector3f, y) == 4 && offsetof(Vector3f, z) == 8, "x, y, z in that order");

inline Vector3f operator+(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3f operator-(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3f operator-(const Vector3f& a) { return Vector3f(-a.x, -a.y, -a.z); }
inline Vector3f operator*(const Vector3f& a, float s) { return Vector3f(a.x * s, a.y * s, a.z * s); }
inline Vector3f operator*(float s, const Vector3f& a) { return Vector3f(a.x * s, a.y * s, a.z * s); }
inline Vector3f operator/(const Vector3f& a, float s) { return Vector3f(a.x / s, a.y / s, a.z / s); }

inline float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The x axis crossed with the y axis gives (0, 0, 1); swapping the arguments flips the sign, and
// parallel vectors give zero.
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
inline float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(SqrMagnitude(v)); }
// Needs a vector of non-zero length, since 0 / 0 would give NaN components; NormalizeSafe handles
// short vectors.
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
// Returns the fallback for vectors not longer than epsilon instead of dividing by ~0.
inline Vector3f NormalizeSafe(const Vector3f& v, const Vector3f& fallback = Vector3f::zero)
{
    float m = Magnitude(v);
    // A NaN length fails this comparison too, so it also yields the fallback.
    return m > Vector3f::epsilon ? v / m : fallback;
}
inline Vector3f Abs(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
inline Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    // If either component is a NaN the comparison is false and b's component is taken.
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}
// t is not clamped: from 2 to 4, t = 1.5 gives 5.
inline Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t) { return a + (b - a) * t; }
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float tolerance = Vector3f::epsilon)
{
    // Compares squares to save the root, so the tolerance is a radius around b, not a limit per
    // component.
    return SqrMagnitude(a - b) <= tolerance * tolerance;
}
