#pragma once
// Four float lanes for the loops over strided vertex channels: SSE2 where
// the compiler has it, plain floats otherwise. Each operation is the scalar
// expression per lane, so results match the scalar code bit for bit (the
// build keeps multiplies and adds unfused).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Core/Geometry/AABB.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)
typedef __m128 Float4;

inline Float4 Float4Splat(float v) { return _mm_set1_ps(v); }
inline Float4 Float4Load(const float* p) { return _mm_loadu_ps(p); }
inline Float4 Float4LoadSplat(const float* p) { return _mm_load1_ps(p); }
inline void Float4Store(float* p, Float4 v) { _mm_storeu_ps(p, v); }
// Reads and writes exactly three floats (lane 3 reads as 0): a channel may
// end its buffer.
inline Float4 Float4LoadXYZ(const void* p)
{
    const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(static_cast<const __m128i*>(p)));
    const __m128 z = _mm_load_ss(static_cast<const float*>(p) + 2);
    return _mm_movelh_ps(xy, z);
}
inline void Float4StoreXYZ(void* p, Float4 v)
{
    _mm_storel_epi64(static_cast<__m128i*>(p), _mm_castps_si128(v));
    _mm_store_ss(static_cast<float*>(p) + 2, _mm_movehl_ps(v, v));
}
inline Float4 Float4Add(Float4 a, Float4 b) { return _mm_add_ps(a, b); }
inline Float4 Float4Mul(Float4 a, Float4 b) { return _mm_mul_ps(a, b); }
// a < b ? a : b and a > b ? a : b per lane, as minps and maxps are.
inline Float4 Float4Min(Float4 a, Float4 b) { return _mm_min_ps(a, b); }
inline Float4 Float4Max(Float4 a, Float4 b) { return _mm_max_ps(a, b); }
#else
struct Float4
{
    float v[4];
};

inline Float4 Float4Splat(float v) { return Float4{{v, v, v, v}}; }
inline Float4 Float4Load(const float* p) { return Float4{{p[0], p[1], p[2], p[3]}}; }
inline Float4 Float4LoadSplat(const float* p) { return Float4Splat(*p); }
inline void Float4Store(float* p, Float4 v) { std::memcpy(p, v.v, sizeof(v.v)); }
inline Float4 Float4LoadXYZ(const void* p)
{
    Float4 out = {{0, 0, 0, 0}};
    std::memcpy(out.v, p, 3 * sizeof(float));
    return out;
}
inline void Float4StoreXYZ(void* p, Float4 v) { std::memcpy(p, v.v, 3 * sizeof(float)); }
inline Float4 Float4Add(Float4 a, Float4 b)
{
    return Float4{{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}
inline Float4 Float4Mul(Float4 a, Float4 b)
{
    return Float4{{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
}
inline Float4 Float4Min(Float4 a, Float4 b)
{
    Float4 out;
    for (int i = 0; i < 4; ++i)
        out.v[i] = a.v[i] < b.v[i] ? a.v[i] : b.v[i];
    return out;
}
inline Float4 Float4Max(Float4 a, Float4 b)
{
    Float4 out;
    for (int i = 0; i < 4; ++i)
        out.v[i] = a.v[i] > b.v[i] ? a.v[i] : b.v[i];
    return out;
}
#endif

// Columns c0..c2 times the three floats at p: the same sums, in the same
// order, as Matrix4x4f::MultiplyVector3 and Matrix3x3f::MultiplyVector3.
inline Float4 Float4TransformDirection(const Float4* columns, const void* p)
{
    const float* v = static_cast<const float*>(p);
    const Float4 xy = Float4Add(Float4Mul(columns[0], Float4LoadSplat(v)), Float4Mul(columns[1], Float4LoadSplat(v + 1)));
    return Float4Add(xy, Float4Mul(columns[2], Float4LoadSplat(v + 2)));
}

// Plus the translation column c3, as Matrix4x4f::MultiplyPoint3.
inline Float4 Float4TransformPoint(const Float4* columns, const void* p)
{
    return Float4Add(Float4TransformDirection(columns, p), columns[3]);
}

// Grows [low, high] over points in lanes 0-2 by the scalar rule: a
// coordinate replaces a bound only when strictly beyond it, so NaNs never
// enter. `any` is the caller's: set it once a point counted.
struct Float4Bounds
{
    Float4 low = Float4Splat(INFINITY), high = Float4Splat(-INFINITY);
    bool any = false;

    void Add(Float4 p)
    {
        low = Float4Min(p, low);
        high = Float4Max(p, high);
    }
    void Merge(const Float4Bounds& other)
    {
        low = Float4Min(other.low, low);
        high = Float4Max(other.high, high);
        any = any || other.any;
    }
    // Points 0 .. count - 1 of a strided array, or those `indices` name
    // (every one in range); `any` once count is not 0. Four accumulators
    // split the chains of dependent min and max.
    void AddPoints(const void* first, size_t stride, const uint16_t* indices, uint32_t count)
    {
        const uint8_t* base = static_cast<const uint8_t*>(first);
        Float4Bounds more[3];
        uint32_t i = 0;
        if (indices != nullptr)
        {
            for (; i + 4 <= count; i += 4)
            {
                Add(Float4LoadXYZ(base + indices[i] * stride));
                more[0].Add(Float4LoadXYZ(base + indices[i + 1] * stride));
                more[1].Add(Float4LoadXYZ(base + indices[i + 2] * stride));
                more[2].Add(Float4LoadXYZ(base + indices[i + 3] * stride));
            }
            for (; i < count; ++i)
                Add(Float4LoadXYZ(base + indices[i] * stride));
        }
        else
        {
            for (; i + 4 <= count; i += 4)
            {
                Add(Float4LoadXYZ(base + i * stride));
                more[0].Add(Float4LoadXYZ(base + (i + 1) * stride));
                more[1].Add(Float4LoadXYZ(base + (i + 2) * stride));
                more[2].Add(Float4LoadXYZ(base + (i + 3) * stride));
            }
            for (; i < count; ++i)
                Add(Float4LoadXYZ(base + i * stride));
        }
        for (const Float4Bounds& other : more)
            Merge(other);
        any = any || count != 0;
    }
    // The empty box when nothing counted.
    AABB Box() const
    {
        AABB box;
        if (any)
        {
            float l[4], h[4];
            Float4Store(l, low);
            Float4Store(h, high);
            box.FromMinMax(Vector3f(l[0], l[1], l[2]), Vector3f(h[0], h[1], h[2]));
        }
        return box;
    }
};
