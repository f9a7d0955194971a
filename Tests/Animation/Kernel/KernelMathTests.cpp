#include <gtest/gtest.h>

#include "Runtime/Animation/Kernel/KernelMath.h"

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
} // namespace kernel_math_tests
