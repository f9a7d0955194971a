#include <gtest/gtest.h>

#include "Runtime/Animation/Kernel/Shared/KernelMath.h"

namespace kernel_math_tests
{
using namespace trovel;

TEST(AnimationKernelMath, EachLaneIndexNamesItsLane)
{
    float4 v(1.0f, 2.0f, 3.0f, 4.0f);
    const float4& constant = v;
    float* const lanes[4] = {&v.x, &v.y, &v.z, &v.w};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(lanes[i], &v[i]) << i;
        EXPECT_EQ(float(i + 1), constant[i]) << i;
        v[i] = -float(i + 1);
    }
    EXPECT_EQ(-1.0f, v.x);
    EXPECT_EQ(-2.0f, v.y);
    EXPECT_EQ(-3.0f, v.z);
    EXPECT_EQ(-4.0f, v.w);
}

// An index outside the lanes is a caller's bug; it must not reach the next value.
TEST(AnimationKernelMath, LaneIndicesOutsideTheRangeStayInsideTheValue)
{
    float4 pair[2] = {float4(1.0f, 2.0f, 3.0f, 4.0f), float4(5.0f, 6.0f, 7.0f, 8.0f)};
    for (int index : {-1, 4, 5, 1000})
        EXPECT_EQ(&pair[0].w, &pair[0][index]) << index;
    pair[0][4] = 9.0f;
    EXPECT_EQ(9.0f, pair[0].w);
    EXPECT_EQ(5.0f, pair[1].x);
}

// Opposite directions turn half way round a fixed perpendicular of the first;
// the rotation still takes one onto the other and is never NaN.
TEST(AnimationKernelMath, ShortestArcBetweenOppositeDirectionsIsAHalfTurn)
{
    const struct
    {
        float4 u, v, axis;
    } cases[] = {
        {float4(0, 2, 0, 0), float4(0, -1, 0, 0), float4(0, 0, -1, 0)}, // u x (1, 0, 0)
        {float4(3, 0, 0, 0), float4(-1, 0, 0, 0), float4(0, 0, 1, 0)},  // along x: u x (0, 1, 0)
        {float4(0, 0, 1, 0), float4(0, 0, -5, 0), float4(0, 1, 0, 0)},
    };
    for (const auto& c : cases)
    {
        const float4 q = QuatArc(c.u, c.v);
        SCOPED_TRACE(testing::Message() << c.u.x << " " << c.u.y << " " << c.u.z);
        EXPECT_NEAR(c.axis.x, q.x, 1e-6f);
        EXPECT_NEAR(c.axis.y, q.y, 1e-6f);
        EXPECT_NEAR(c.axis.z, q.z, 1e-6f);
        EXPECT_NEAR(0.0f, q.w, 1e-6f);
        const float4 turned = Normalize3(QuatRotate(q, c.u));
        const float4 target = Normalize3(c.v);
        EXPECT_NEAR(target.x, turned.x, 1e-5f);
        EXPECT_NEAR(target.y, turned.y, 1e-5f);
        EXPECT_NEAR(target.z, turned.z, 1e-5f);
    }
    // Other pairs keep the closed form: a quarter turn about z.
    const float4 quarter = QuatArc(float4(1, 0, 0, 0), float4(0, 1, 0, 0));
    EXPECT_NEAR(0.7071068f, quarter.z, 1e-6f);
    EXPECT_NEAR(0.7071068f, quarter.w, 1e-6f);
    EXPECT_EQ(1.0f, QuatArc(float4(0, 0, 0, 0), float4(1, 0, 0, 0)).w);
}
} // namespace kernel_math_tests
