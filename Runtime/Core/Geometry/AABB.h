#pragma once
#include "Runtime/Core/Math/Vector3.h"

struct Matrix4x4f;
struct Quaternionf;
struct MinMaxAABB;

// Axis-aligned box as centre and half size (24 bytes, serialized as m_Center then
// m_Extent). Extents are expected to be non-negative.
struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    constexpr AABB() : m_Center(), m_Extent() {}
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    explicit AABB(const MinMaxAABB& box);

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent) { m_Center = center; m_Extent = extent; }
    // centre = (min + max) * 0.5, extent = (max - min) * 0.5.
    void FromMinMax(const Vector3f& min, const Vector3f& max);

    // Corner i takes +extent on x, y, z where bits 0, 1, 2 of i are set.
    void GetCorners(Vector3f corners[8]) const;
    // Inclusive: points on a face are inside.
    bool IsInside(const Vector3f& point) const;
    // Grows the box to hold the point; always rewrites the box through min and max.
    void Encapsulate(const Vector3f& point);

    bool operator==(const AABB& o) const { return m_Center == o.m_Center && m_Extent == o.m_Extent; }
    bool operator!=(const AABB& o) const { return !(*this == o); }

    // Centre and extent (0, 0, 0); constant-initialised, so valid before any start-up code.
    static const AABB zero;
};
static_assert(sizeof(AABB) == 24, "AABB is centre then extent");

// Axis-aligned box as two corners. The empty box has min +infinity and max -infinity.
struct MinMaxAABB
{
    Vector3f m_Min;
    Vector3f m_Max;

    // Starts empty (invalid), ready to take points.
    MinMaxAABB() { Init(); }
    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Init();
    // Invalid when min is +infinity on all axes or max is -infinity on all axes.
    bool IsValid() const;
    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return (m_Max + m_Min) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
    // A bound moves only when the point lies strictly beyond it.
    void Encapsulate(const Vector3f& point);
    // Ring order: near ring (min z) then far ring, each (-,-), (+,-), (+,+), (-,+) in x, y.
    void GetCorners(Vector3f corners[8]) const;

    // Union that ignores invalid inputs.
    static MinMaxAABB Combine(const MinMaxAABB& a, const MinMaxAABB& b);
};
static_assert(sizeof(MinMaxAABB) == 24, "MinMaxAABB is min then max");

float SqrDistancePointAABB(const Vector3f& point, const AABB& box);
// The point itself (bit for bit) when it is inside or on the box.
void CalculateClosestPointOnAABB(const Vector3f& point, const AABB& box, Vector3f& closest, float& sqrDistance);

// Affine transforms of a box; extents stay non-negative. Exact for rotation and
// scale, conservative for shear.
void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& result);
void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result);
void InverseTransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result);
// Through the eight transformed corners.
void TransformAABBByCorners(const AABB& box, const Matrix4x4f& matrix, AABB& result);

// Equal faces count as contained.
bool IsContainedInAABB(const AABB& inner, const AABB& outer);
// Strict overlap: boxes that only touch do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Touching boxes intersect.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Inclusive overlap; writes the intersection to out (when not null) on success only.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB* out);
