/*
 * Checks the two box forms, centre with half-size and minimum with maximum corner, and the
 * functions that convert, grow, transform and compare them. Most expected values are exact, with
 * numbers chosen so the arithmetic has no rounding, or so the rounding itself is what is tested.
 * ExpectVectorNear is used where a rotation makes exact equality unrealistic. Several transforms
 * are also checked against a second route to the same box, so a change to one route shows up as a
 * disagreement.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/MathConstants.h"

namespace bounds_tests
{
namespace
{
const float kInf = std::numeric_limits<float>::infinity();

void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Compares the bytes, which is stricter than comparing values: 0 and -0 are equal as floats but
// differ here.
bool SameBits(const Vector3f& a, const Vector3f& b)
{
    return std::memcmp(&a, &b, sizeof(Vector3f)) == 0;
}
}

TEST(AABB, ZeroBoxIsAllZero)
{
    EXPECT_EQ(Vector3f(0, 0, 0), AABB::zero.m_Center);
    EXPECT_EQ(Vector3f(0, 0, 0), AABB::zero.m_Extent);
}

TEST(AABB, CornerOrders)
{
    AABB box(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));
    // The index works as three bits, x in bit 0, y in bit 1 and z in bit 2, with a set bit
    // choosing the maximum. Index 5 is x and z at maximum: (1.5, 1, 5).
    Vector3f bitOrder[8];
    box.GetCorners(bitOrder);
    const Vector3f expectedBits[8] = {
        Vector3f(0.5f, 1, 1), Vector3f(1.5f, 1, 1), Vector3f(0.5f, 3, 1), Vector3f(1.5f, 3, 1),
        Vector3f(0.5f, 1, 5), Vector3f(1.5f, 1, 5), Vector3f(0.5f, 3, 5), Vector3f(1.5f, 3, 5),
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expectedBits[i], bitOrder[i]) << i;

    MinMaxAABB minMax(box);
    // This overload walks around the lower z face and then the upper one, so neighbours share an
    // edge. Against the bit order, 2 and 3 swap places, as do 6 and 7; code that indexes corners
    // must know which form it has.
    Vector3f ring[8];
    minMax.GetCorners(ring);
    const Vector3f expectedRing[8] = {
        Vector3f(0.5f, 1, 1), Vector3f(1.5f, 1, 1), Vector3f(1.5f, 3, 1), Vector3f(0.5f, 3, 1),
        Vector3f(0.5f, 1, 5), Vector3f(1.5f, 1, 5), Vector3f(1.5f, 3, 5), Vector3f(0.5f, 3, 5),
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expectedRing[i], ring[i]) << i;
}

TEST(AABB, PointOnFaceIsInsideAtZeroDistance)
{
    AABB box(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));
    // One point each on a face, an edge parallel to z's end corner and the top: the limits belong
    // to the box.
    const Vector3f onSurface[] = { Vector3f(1.5f, 2.25f, 3), Vector3f(0.5f, 1, 1), Vector3f(1, 3, 5) };
    for (const Vector3f& p : onSurface)
    {
        EXPECT_TRUE(box.IsInside(p));
        EXPECT_EQ(0.0f, SqrDistancePointAABB(p, box));
        // Starting values that no right answer here equals, so an output left unwritten is
        // noticed.
        Vector3f closest(9, 9, 9);
        float sqrDistance = -1.0f;
        CalculateClosestPointOnAABB(p, box, closest, sqrDistance);
        EXPECT_EQ(0.0f, sqrDistance);
        EXPECT_TRUE(SameBits(p, closest));
    }
    // The literal is the next float above 1.5, so the face test has no tolerance at all.
    EXPECT_FALSE(box.IsInside(Vector3f(1.5000001f, 2, 3)));
    EXPECT_FALSE(box.IsInside(Vector3f(1, 2, 0.99f)));
}

TEST(AABB, ClosestPointInsideIsTheInputBitForBit)
{
    // centre + (point - centre) rounds to 0 here; the point itself must come back.
    AABB box(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 1, 1));
    // Floats near 0.1 are about 7.5e-9 apart, so offsets this small vanish when the centre is
    // subtracted.
    Vector3f p(1e-9f, 2e-9f, -3e-9f);
    Vector3f closest;
    float sqrDistance = -1.0f;
    CalculateClosestPointOnAABB(p, box, closest, sqrDistance);
    EXPECT_EQ(0.0f, sqrDistance);
    EXPECT_TRUE(SameBits(p, closest));
}

TEST(AABB, DistanceAndClosestPointOutside)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    // x is 2 past its face and y is 1 past, giving 4 + 1; z lies within the box and adds nothing.
    EXPECT_FLOAT_EQ(4.0f + 1.0f, SqrDistancePointAABB(Vector3f(3, -3, 1), box));
    Vector3f closest;
    float sqrDistance;
    CalculateClosestPointOnAABB(Vector3f(3, -3, 1), box, closest, sqrDistance);
    EXPECT_FLOAT_EQ(5.0f, sqrDistance);
    EXPECT_EQ(Vector3f(1, -2, 1), closest);
}

TEST(AABB, EncapsulateGrowsToHoldThePoint)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The corners grow from (-1, -1, -1), (1, 1, 1) to (-1, -2, -1), (3, 1, 1), so the centre
    // moves as well as the extent.
    box.Encapsulate(Vector3f(3, -2, 0));
    EXPECT_EQ(Vector3f(1, -0.5f, 0), box.m_Center);
    EXPECT_EQ(Vector3f(2, 1.5f, 1), box.m_Extent);
    AABB before = box;
    // A point already inside must leave the box exactly as it was.
    box.Encapsulate(Vector3f(0, 0, 0));
    EXPECT_EQ(before, box);
    EXPECT_TRUE(box.IsInside(Vector3f(3, -2, 0)));
}

TEST(MinMaxAABB, CombineIgnoresInvalidBoxes)
{
    MinMaxAABB invalid;
    EXPECT_FALSE(invalid.IsValid());
    MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    MinMaxAABB b(Vector3f(-1, 0.5f, 2), Vector3f(0.5f, 3, 4));

    // Two invalid boxes combine to an invalid one; with a single invalid box the other comes back
    // unchanged.
    MinMaxAABB r = MinMaxAABB::Combine(invalid, invalid);
    EXPECT_FALSE(r.IsValid());
    r = MinMaxAABB::Combine(invalid, b);
    EXPECT_EQ(b.m_Min, r.m_Min);
    EXPECT_EQ(b.m_Max, r.m_Max);
    r = MinMaxAABB::Combine(a, invalid);
    EXPECT_EQ(a.m_Min, r.m_Min);
    EXPECT_EQ(a.m_Max, r.m_Max);
    r = MinMaxAABB::Combine(a, b);
    EXPECT_EQ(Vector3f(-1, 0, 0), r.m_Min);
    EXPECT_EQ(Vector3f(1, 3, 4), r.m_Max);

    // Only one corner at infinity is enough to be invalid.
    MinMaxAABB halfInvalid(Vector3f(kInf, kInf, kInf), Vector3f(5, 5, 5));
    EXPECT_FALSE(halfInvalid.IsValid());
    // The finite corner (5, 5, 5) of the invalid box must not leak into the result.
    r = MinMaxAABB::Combine(a, halfInvalid);
    EXPECT_EQ(a.m_Max, r.m_Max);
    // Infinity on one axis alone does not mark a box as invalid; the whole corner has to be
    // infinite.
    MinMaxAABB partlyInfinite(Vector3f(kInf, 0, 0), Vector3f(5, 5, 5));
    EXPECT_TRUE(partlyInfinite.IsValid());
}

TEST(AABB, ConversionsUseSumAndDifferenceTimesHalf)
{
    // Values such as 0.1 and 0.7 are inexact, so the exact comparison pins the order of
    // operations: add or subtract first, then halve.
    MinMaxAABB mm(Vector3f(-1, 2, 0.1f), Vector3f(3, 2.5f, 0.7f));
    AABB box(mm);
    EXPECT_EQ((mm.m_Min + mm.m_Max) * 0.5f, box.m_Center);
    EXPECT_EQ((mm.m_Max - mm.m_Min) * 0.5f, box.m_Extent);
}

TEST(AABB, TransformKeepsExtentsNonNegative)
{
    AABB box(Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    Matrix4x4f m;
    // A negative scale mirrors the centre, 1 * -2 + 10 = 8, but its size alone goes into the
    // extent, 1 * 2 = 2. A negative extent would break the inside and overlap tests.
    m.SetTRS(Vector3f(10, 0, 0), Quaternionf::identity(), Vector3f(-2, 1, -1));
    AABB result;
    TransformAABB(box, m, result);
    EXPECT_EQ(Vector3f(8, 2, -3), result.m_Center);
    EXPECT_EQ(Vector3f(2, 2, 3), result.m_Extent);

    // A quarter turn about z swaps the x and y extents, and the centre (1, 2, 3) goes to (-2, 1,
    // 3).
    m.SetTR(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), kHalfPI));
    TransformAABB(box, m, result);
    ExpectVectorNear(Vector3f(2, 1, 3), result.m_Extent);
    ExpectVectorNear(Vector3f(-2, 1, 3), result.m_Center);
}

TEST(AABB, TransformMatchesCornerMethod)
{
    AABB box(Vector3f(0.5f, -1, 2), Vector3f(1, 0.25f, 3));
    Matrix4x4f m;
    m.SetTRS(Vector3f(4, 5, -6), Normalize(Quaternionf(0.3f, -0.2f, 0.6f, 0.7f)), Vector3f(2, -0.5f, 1.5f));
    // Shear makes the matrix more than rotation and scale, so a shortcut that assumes
    // perpendicular axes would disagree with the corner method.
    m.Get(0, 1) += 0.7f; // shear
    AABB byExtent, byCorners;
    TransformAABB(box, m, byExtent);
    TransformAABBByCorners(box, m, byCorners);
    ExpectVectorNear(byCorners.m_Center, byExtent.m_Center);
    ExpectVectorNear(byCorners.m_Extent, byExtent.m_Extent);
    // Guards against both methods agreeing on an empty box.
    EXPECT_GT(byCorners.m_Extent.x, 0.0f);
}

TEST(AABB, PositionRotationTransformAndInverse)
{
    AABB box(Vector3f(1, -2, 0.5f), Vector3f(0.5f, 1, 2));
    Vector3f position(3, 4, 5);
    Quaternionf rotation = Normalize(Quaternionf(0.1f, 0.7f, -0.3f, 0.6f));
    AABB viaPR, viaMatrix;
    TransformAABBByPositionRotation(box, position, rotation, viaPR);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    TransformAABB(box, m, viaMatrix);
    ExpectVectorNear(viaMatrix.m_Center, viaPR.m_Center);
    ExpectVectorNear(viaMatrix.m_Extent, viaPR.m_Extent);

    // Undoes the centre exactly and the extent for axis-aligned turns.
    Quaternionf quarter = AxisAngleToQuaternion(Vector3f(0, 1, 0), kHalfPI);
    AABB turned, back;
    TransformAABBByPositionRotation(box, position, quarter, turned);
    InverseTransformAABBByPositionRotation(turned, position, quarter, back);
    ExpectVectorNear(box.m_Center, back.m_Center);
    ExpectVectorNear(box.m_Extent, back.m_Extent);
    // Only the centre is compared: after a general rotation the box around the turned box is
    // larger, and turning it back enlarges it again.
    InverseTransformAABBByPositionRotation(viaPR, position, rotation, back);
    ExpectVectorNear(box.m_Center, back.m_Center);
}

TEST(AABB, ContainmentAndOverlap)
{
    AABB outer(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    EXPECT_TRUE(IsContainedInAABB(AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)), outer)); // shares faces
    EXPECT_TRUE(IsContainedInAABB(outer, outer));
    // The inner box reaches z = 1.5 + 1 = 2.5, beyond the outer limit of 2.
    EXPECT_FALSE(IsContainedInAABB(AABB(Vector3f(1, 1, 1.5f), Vector3f(1, 1, 1)), outer));

    // The strict result needs overlap with some thickness on each axis; the inclusive one also
    // accepts shared faces. With half-sizes of 1, centres 2 apart only touch and 2.5 apart miss.
    struct Case { AABB a, b; bool strict, inclusive; };
    const Case cases[] = {
        { AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), false, true },  // touching x faces
        { AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(1.5f, 0.5f, 0), Vector3f(1, 1, 1)), true, true },
        { AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, 2.5f), Vector3f(1, 1, 1)), false, false },
        { AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, -2, 0), Vector3f(1, 1, 1)), false, true },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.strict, IntersectAABBAABB(c.a, c.b));
        EXPECT_EQ(c.inclusive, IntersectAABBAABBInclusive(c.a, c.b));
        // The output box is optional; null asks for the yes or no answer only.
        EXPECT_EQ(c.inclusive, IntersectMinMaxAABB(MinMaxAABB(c.a), MinMaxAABB(c.b), nullptr));
    }
}

TEST(MinMaxAABB, IntersectionBoxOfTouchingBoxesIsFlat)
{
    MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    MinMaxAABB b(Vector3f(2, 1, -1), Vector3f(4, 5, 1));
    MinMaxAABB out;
    // The result runs from the larger minimum to the smaller maximum on each axis. On x both are
    // 2, so the box has no thickness but still counts as an intersection.
    ASSERT_TRUE(IntersectMinMaxAABB(a, b, &out));
    EXPECT_EQ(Vector3f(2, 1, 0), out.m_Min);
    EXPECT_EQ(Vector3f(2, 2, 1), out.m_Max);

    MinMaxAABB marker(Vector3f(7, 7, 7), Vector3f(8, 8, 8));
    // A miss must leave the output alone, so it is filled with known corners first.
    out = marker;
    EXPECT_FALSE(IntersectMinMaxAABB(a, MinMaxAABB(Vector3f(2.5f, 0, 0), Vector3f(3, 1, 1)), &out));
    EXPECT_EQ(marker.m_Min, out.m_Min);
    EXPECT_EQ(marker.m_Max, out.m_Max);
}
} // namespace bounds_tests
