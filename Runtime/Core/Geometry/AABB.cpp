/*
 * Converts, grows, transforms and compares axis-aligned boxes, held either as centre with half
 * size or as min with max. Growing works on min and max, so AABB::Encapsulate goes out to that
 * form and back, while the matrix and rotation transforms work on centre and half size through
 * TransformExtent. Both point distance functions share ClampOffsetToBox. The empty MinMaxAABB,
 * with min at +infinity and max at -infinity, is the start value for gathering points.
 */
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include <cmath>
#include <limits>

const AABB AABB::zero(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

namespace
{
// Bounds of the empty box: a finite point is below +infinity and above -infinity, so the first one
// replaces both.
const float kInfinity = std::numeric_limits<float>::infinity();

// Extent rule shared by the transforms: |M(i,0) ex| + |M(i,1) ey| + |M(i,2) ez|.
Vector3f TransformExtent(const Matrix3x3f& m, const Vector3f& e)
{
    Vector3f result;
    // Absolute values pick, for each output axis, the corner that reaches farthest along it. A 90
    // degree turn about z takes extent (1, 2, 3) to (2, 1, 3).
    for (int i = 0; i < 3; ++i)
        result[i] = std::fabs(m.Get(i, 0) * e.x) + std::fabs(m.Get(i, 1) * e.y) + std::fabs(m.Get(i, 2) * e.z);
    return result;
}

// On one axis, min 1 and max 5 give centre 3 and extent 2. The empty box must not come here, since
// +infinity plus -infinity makes the centre NaN.
void MinMaxToCenterExtent(const Vector3f& min, const Vector3f& max, AABB& box)
{
    box.m_Center = (min + max) * 0.5f;
    box.m_Extent = (max - min) * 0.5f;
}
}

AABB::AABB(const MinMaxAABB& box)
{
    FromMinMax(box.m_Min, box.m_Max);
}

void AABB::FromMinMax(const Vector3f& min, const Vector3f& max)
{
    MinMaxToCenterExtent(min, max, *this);
}

void AABB::GetCorners(Vector3f corners[8]) const
{
    // Corner 5 (binary 101) is +x, -y, +z. The order is not that of MinMaxAABB::GetCorners, whose
    // corner 2 is (+,+) in x, y where this one is (-,+).
    for (int i = 0; i < 8; ++i)
    {
        corners[i].x = (i & 1) ? m_Center.x + m_Extent.x : m_Center.x - m_Extent.x;
        corners[i].y = (i & 2) ? m_Center.y + m_Extent.y : m_Center.y - m_Extent.y;
        corners[i].z = (i & 4) ? m_Center.z + m_Extent.z : m_Center.z - m_Extent.z;
    }
}

bool AABB::IsInside(const Vector3f& point) const
{
    for (int i = 0; i < 3; ++i)
    {
        if (point[i] < m_Center[i] - m_Extent[i])
            return false;
        if (point[i] > m_Center[i] + m_Extent[i])
            return false;
    }
    return true;
}

void AABB::Encapsulate(const Vector3f& point)
{
    // On one axis, a box from -1 to 1 that takes point 3 becomes -1 to 3, so centre and extent
    // both change to 1 and 2.
    Vector3f min = GetMin();
    Vector3f max = GetMax();
    for (int i = 0; i < 3; ++i)
    {
        if (point[i] < min[i])
            min[i] = point[i];
        if (point[i] > max[i])
            max[i] = point[i];
    }
    FromMinMax(min, max);
}

void MinMaxAABB::Init()
{
    m_Min = Vector3f(kInfinity, kInfinity, kInfinity);
    m_Max = Vector3f(-kInfinity, -kInfinity, -kInfinity);
}

bool MinMaxAABB::IsValid() const
{
    if (m_Min == Vector3f(kInfinity, kInfinity, kInfinity))
        return false;
    if (m_Max == Vector3f(-kInfinity, -kInfinity, -kInfinity))
        return false;
    return true;
}

void MinMaxAABB::Encapsulate(const Vector3f& point)
{
    // The two tests are separate, not an else-if, because the first point put in an empty box has
    // to set both min and max.
    for (int i = 0; i < 3; ++i)
    {
        if (point[i] < m_Min[i])
            m_Min[i] = point[i];
        if (point[i] > m_Max[i])
            m_Max[i] = point[i];
    }
}

void MinMaxAABB::GetCorners(Vector3f corners[8]) const
{
    corners[0] = Vector3f(m_Min.x, m_Min.y, m_Min.z);
    corners[1] = Vector3f(m_Max.x, m_Min.y, m_Min.z);
    corners[2] = Vector3f(m_Max.x, m_Max.y, m_Min.z);
    corners[3] = Vector3f(m_Min.x, m_Max.y, m_Min.z);
    corners[4] = Vector3f(m_Min.x, m_Min.y, m_Max.z);
    corners[5] = Vector3f(m_Max.x, m_Min.y, m_Max.z);
    corners[6] = Vector3f(m_Max.x, m_Max.y, m_Max.z);
    corners[7] = Vector3f(m_Min.x, m_Max.y, m_Max.z);
}

MinMaxAABB MinMaxAABB::Combine(const MinMaxAABB& a, const MinMaxAABB& b)
{
    // The result starts empty, so an invalid a adds nothing and two invalid inputs return the
    // empty box.
    MinMaxAABB result;
    if (a.IsValid())
        result = a;
    if (!b.IsValid())
        return result;
    // Both corners of b are tested against both bounds, so b counts in full even where its min and
    // max are swapped on an axis.
    for (int i = 0; i < 3; ++i)
    {
        if (b.m_Max[i] < result.m_Min[i])
            result.m_Min[i] = b.m_Max[i];
        if (b.m_Min[i] < result.m_Min[i])
            result.m_Min[i] = b.m_Min[i];
        if (b.m_Max[i] > result.m_Max[i])
            result.m_Max[i] = b.m_Max[i];
        if (b.m_Min[i] > result.m_Max[i])
            result.m_Max[i] = b.m_Min[i];
    }
    return result;
}

namespace
{
// Clamps the offset from the centre onto the box and sums the squared overshoot.
float ClampOffsetToBox(Vector3f& offset, const Vector3f& extent)
{
    float sqrDistance = 0.0f;
    // With extent 1 on all axes, offset (3, 0.5, -2) is clamped to (1, 0.5, -1) and the sum is 4 +
    // 0 + 1 = 5. An offset inside the box stays as it is and gives 0.
    for (int i = 0; i < 3; ++i)
    {
        float e = extent[i];
        if (offset[i] < -e)
        {
            float delta = offset[i] + e;
            sqrDistance += delta * delta;
            offset[i] = -e;
        }
        else if (offset[i] > e)
        {
            float delta = offset[i] - e;
            sqrDistance += delta * delta;
            offset[i] = e;
        }
    }
    return sqrDistance;
}
}

float SqrDistancePointAABB(const Vector3f& point, const AABB& box)
{
    Vector3f offset = point - box.m_Center;
    return ClampOffsetToBox(offset, box.m_Extent);
}

void CalculateClosestPointOnAABB(const Vector3f& point, const AABB& box, Vector3f& closest, float& sqrDistance)
{
    Vector3f offset = point - box.m_Center;
    sqrDistance = ClampOffsetToBox(offset, box.m_Extent);
    // Inside: return the point itself rather than centre + offset, which may round.
    if (sqrDistance == 0.0f)
        closest = point;
    else
        closest = box.m_Center + offset;
}

void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& result)
{
    // The 3x3 part alone shapes the extent; translation only moves the centre.
    Matrix3x3f m(matrix);
    // The extent is worked out before result is written, so result may be the same object as box.
    // Keep this order in the two rotation variants as well.
    Vector3f extent = TransformExtent(m, box.m_Extent);
    result.m_Center = matrix.MultiplyPoint3(box.m_Center);
    result.m_Extent = extent;
}

void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(rotation, m);
    Vector3f extent = TransformExtent(m, box.m_Extent);
    // Rotates about the origin first and then moves, so position is not itself rotated.
    result.m_Center = m.MultiplyVector3(box.m_Center) + position;
    result.m_Extent = extent;
}

void InverseTransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result)
{
    Matrix3x3f m;
    // The conjugate undoes the rotation only for a unit quaternion.
    QuaternionToMatrix3x3(Conjugate(rotation), m);
    Vector3f extent = TransformExtent(m, box.m_Extent);
    // Position is taken off before rotating, the reverse of the forward transform's order.
    result.m_Center = m.MultiplyVector3(box.m_Center - position);
    result.m_Extent = extent;
}

void TransformAABBByCorners(const AABB& box, const Matrix4x4f& matrix, AABB& result)
{
    Vector3f corners[8];
    box.GetCorners(corners);
    // Starts empty, so the first corner sets both bounds. The result is written only after all
    // corners are read.
    MinMaxAABB bounds;
    for (int i = 0; i < 8; ++i)
        bounds.Encapsulate(matrix.MultiplyPoint3(corners[i]));
    MinMaxToCenterExtent(bounds.m_Min, bounds.m_Max, result);
}

bool IsContainedInAABB(const AABB& inner, const AABB& outer)
{
    Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    bool contained = true;
    for (int i = 0; i < 3; ++i)
    {
        contained &= innerMin[i] >= outerMin[i];
        contained &= innerMax[i] <= outerMax[i];
    }
    return contained;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        // Centres 0 and 3 with extents 1 and 2 just touch: 3 < 3 fails, so there is no overlap.
        // The negated form also makes a NaN count as a miss.
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        // The same touching boxes pass here, as 3 <= 3 holds. A box with zero extent can therefore
        // still intersect.
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB* out)
{
    for (int i = 0; i < 3; ++i)
    {
        // An empty box fails against a finite one, because its +infinity min is not below the
        // other's max.
        if (!(a.m_Min[i] <= b.m_Max[i] && b.m_Min[i] <= a.m_Max[i]))
            return false;
    }
    if (out != nullptr)
    {
        for (int i = 0; i < 3; ++i)
        {
            // The larger min and the smaller max bound the shared part: 0 to 4 and 3 to 7 give 3
            // to 4. Boxes that only touch give zero thickness on that axis.
            out->m_Min[i] = a.m_Min[i] > b.m_Min[i] ? a.m_Min[i] : b.m_Min[i];
            out->m_Max[i] = a.m_Max[i] < b.m_Max[i] ? a.m_Max[i] : b.m_Max[i];
        }
    }
    return true;
}
