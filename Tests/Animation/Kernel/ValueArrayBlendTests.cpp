/*
 * Runs the value array blend functions on small hand-filled arrays and checks the results against
 * numbers worked out by hand. One constant describes seven values, and the four arrays and two
 * masks are created from it, so a slot index means the same value in each of them. Tests write
 * inputs straight into the typed parts, call a function with the full mask or a thinned one, and
 * mostly read the output from V(1). Layer blends also carry state from call to call in the pending
 * mask: a set flag means the slot has no result yet, so the layer mixes with the default instead
 * of the output. The last test steps the damper by itself.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Animation/Kernel/Clips/ValueArrayBlend.h"
#include "Tests/Animation/AnimationTestSupport.h"

namespace value_array_blend_tests
{
using namespace trovel;
using AnimationTest::ExpectNear4;
using AnimationTest::HeapAllocator;

// One position, quaternion and scale, two floats, one int and one bool,
// with `count` value arrays, a full mask and a pending mask of them.
class BlendFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An index counts within its own type, so the two floats take 0 and 1 while the other
        // types start again at 0.
        const uint32_t types[] = {kPositionType, kQuaternionType, kScaleType, kFloatType, kFloatType, kIntType, kBoolType};
        const uint32_t indices[] = {0, 0, 0, 0, 1, 0, 0};
        // The entries are retyped before any array is created, because the arrays and masks take
        // the size of their parts from them.
        m_Constant = CreateValueArrayConstant(kFloatType, 7, HeapAllocator());
        for (uint32_t i = 0; i < 7; ++i)
        {
            m_Constant->m_ValueArray[i].m_Type = types[i];
            m_Constant->m_ValueArray[i].m_Index = indices[i];
            m_Constant->m_ValueArray[i].m_ID = 10 + i;
        }
        for (int k = 0; k < 4; ++k)
            m_Values.push_back(CreateValueArray(m_Constant, HeapAllocator()));
        m_Mask = CreateValueArrayMask(m_Constant, HeapAllocator());
        // A created mask starts with its flags at 0, which would keep the blends from writing
        // anything.
        ValueArrayMaskFill(m_Mask, true);
        m_Pending = CreateValueArrayMask(m_Constant, HeapAllocator());
        ValueArrayMaskFill(m_Pending, true);
    }
    void TearDown() override
    {
        for (ValueArray* v : m_Values)
            DestroyValueArray(v, HeapAllocator());
        DestroyValueArrayMask(m_Mask, HeapAllocator());
        DestroyValueArrayMask(m_Pending, HeapAllocator());
        DestroyValueArrayConstant(m_Constant, HeapAllocator());
    }
    ValueArray& V(int k) { return *m_Values[size_t(k)]; }

    ValueArrayConstant* m_Constant = nullptr;
    std::vector<ValueArray*> m_Values; // 0 defaults, 1 output, 2 and 3 inputs
    ValueArrayMask* m_Mask = nullptr;
    ValueArrayMask* m_Pending = nullptr;
};

// Unit quaternion for a turn of `angle` radians about y. The half angle goes in: 1.0 gives (0, sin
// 0.5, 0, cos 0.5).
float4 RotationY(float angle)
{
    return float4(0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f));
}

TEST_F(BlendFixture, WeightedBlendFillsFromDefaultsBelowFullWeight)
{
    V(0).m_FloatValues[0] = 10.0f;
    V(0).m_PositionValues[0] = float4(1, 1, 1, 0);
    V(0).m_IntValues[0] = 99;
    V(2).m_FloatValues[0] = 20.0f;
    V(3).m_FloatValues[0] = 40.0f;
    V(2).m_PositionValues[0] = float4(2, 0, 0, 0);
    V(3).m_PositionValues[0] = float4(0, 4, 0, 0);
    V(2).m_IntValues[0] = 7;
    V(3).m_IntValues[0] = 8;
    V(1).m_BoolValues[0] = 1;
    const ValueArray* inputs[] = {&V(2), &V(3)};

    const float floatWeights[] = {0.25f, 0.5f};
    // The weights add up to 0.75 and the default takes the missing 0.25: 0.25 x 20 + 0.5 x 40 +
    // 0.25 x 10 = 27.5. The default int 99 must not win, since ints are picked by input weight and
    // not mixed.
    ValueArrayBlend(&V(0), &V(1), inputs, floatWeights, 2, m_Mask);
    EXPECT_FLOAT_EQ(27.5f, V(1).m_FloatValues[0]);
    EXPECT_EQ(8, V(1).m_IntValues[0]); // the larger weight
    EXPECT_EQ(1, V(1).m_BoolValues[0]); // bools are never blended
    // Without defaults the sum stays as it is: 5 + 20 = 25, not divided by 0.75.
    ValueArrayBlend(nullptr, &V(1), inputs, floatWeights, 2, m_Mask);
    EXPECT_FLOAT_EQ(25.0f, V(1).m_FloatValues[0]);

    const float equalWeights[] = {0.4f, 0.4f};
    // Here 0.2 is left for the default (1, 1, 1): x = 0.4 x 2 + 0.2, y = 0.4 x 4 + 0.2, z = 0.2.
    ValueArrayBlend(&V(0), &V(1), inputs, equalWeights, 2, m_Mask);
    ExpectNear4(float4(1.0f, 1.8f, 0.2f, 0.0f), V(1).m_PositionValues[0], 1e-6f);
    EXPECT_EQ(7, V(1).m_IntValues[0]); // the first on ties
}

TEST_F(BlendFixture, QuaternionsBlendSignAlignedAndNormalised)
{
    const float4 q = RotationY(1.0f);
    V(2).m_QuaternionValues[0] = q;
    // q and -q are the same rotation, but added with equal weights as they stand they would cancel
    // to zero.
    V(3).m_QuaternionValues[0] = -q;
    const ValueArray* inputs[] = {&V(2), &V(3)};
    const float weights[] = {0.5f, 0.5f};
    ValueArrayBlend(nullptr, &V(1), inputs, weights, 2, m_Mask);
    AnimationTest::ExpectSameRotation(q, V(1).m_QuaternionValues[0], 1e-6f);

    // Half a quarter turn and the identity default: the half-way rotation.
    V(0).m_QuaternionValues[0] = QuatIdentity();
    V(2).m_QuaternionValues[0] = RotationY(1.0f);
    const float half[] = {0.5f};
    // The single weight of 0.5 leaves 0.5 for the identity default, and equal shares of two unit
    // quaternions point half way between them.
    ValueArrayBlend(&V(0), &V(1), inputs, half, 1, m_Mask);
    AnimationTest::ExpectSameRotation(RotationY(0.5f), V(1).m_QuaternionValues[0], 1e-3f);

    // No weight and no defaults: no direction to normalise, so no rotation.
    const float none[] = {0.0f, 0.0f};
    ValueArrayBlend(nullptr, &V(1), inputs, none, 2, m_Mask);
    ExpectNear4(QuatIdentity(), V(1).m_QuaternionValues[0], 0.0f);
}

// The same output goes through four masked operations in a row, so a write outside the mask by one
// of them shows in the checks at the end.
TEST_F(BlendFixture, ValuesOutsideTheMaskStayAsTheyWere)
{
    V(1).m_FloatValues[1] = -3.0f;
    V(1).m_ScaleValues[0] = float4(5, 5, 5, 1);
    V(2).m_FloatValues[1] = 8.0f;
    m_Mask->m_FloatValues[1] = 0;
    m_Mask->m_ScaleValues[0] = 0;
    const ValueArray* inputs[] = {&V(2)};
    const float weights[] = {1.0f};
    ValueArrayBlend(nullptr, &V(1), inputs, weights, 1, m_Mask);
    ValueArrayLayerBlend(&V(0), &V(2), m_Mask, 1.0f, false, &V(1), m_Pending);
    ValueArraySubtract(&V(2), &V(1), m_Mask);
    ValueArrayAddWeightedDelta(&V(2), &V(0), &V(1), 1.0f, m_Mask);
    EXPECT_EQ(-3.0f, V(1).m_FloatValues[1]);
    ExpectNear4(float4(5, 5, 5, 1), V(1).m_ScaleValues[0], 0.0f);
    EXPECT_EQ(1, m_Pending->m_FloatValues[1]); // never written, still pending
    EXPECT_EQ(0, m_Pending->m_FloatValues[0]);
}

TEST_F(BlendFixture, OverrideLayersMixWithWhatIsBelow)
{
    V(0).m_PositionValues[0] = float4(1, 2, 3, 0);
    V(2).m_PositionValues[0] = float4(4, 4, 4, 0);
    V(1).m_PositionValues[0] = float4(100, 100, 100, 0); // stale: the pending default stands in
    // A pending slot starts from the default: half of (1, 2, 3) plus half of (4, 4, 4). The call
    // then clears its pending flag.
    ValueArrayLayerBlend(&V(0), &V(2), m_Mask, 0.5f, false, &V(1), m_Pending);
    ExpectNear4(float4(2.5f, 3.0f, 3.5f, 0.0f), V(1).m_PositionValues[0], 1e-6f);
    EXPECT_EQ(0, m_Pending->m_PositionValues[0]);

    V(3).m_PositionValues[0] = float4(0.5f, 1.0f, 1.5f, 0);
    // The flag is clear now, so this layer mixes with the result above: half of (2.5, 3, 3.5) plus
    // half of (0.5, 1, 1.5).
    ValueArrayLayerBlend(&V(0), &V(3), m_Mask, 0.5f, false, &V(1), m_Pending);
    ExpectNear4(float4(1.5f, 2.0f, 2.5f, 0.0f), V(1).m_PositionValues[0], 1e-6f);
    // At full weight nothing of the layer below remains, hence the zero tolerance.
    ValueArrayLayerBlend(&V(0), &V(2), m_Mask, 1.0f, false, &V(1), m_Pending);
    ExpectNear4(float4(4, 4, 4, 0), V(1).m_PositionValues[0], 0.0f);

    // Rotations: half way from the identity default towards a layer given with the opposite sign.
    ValueArrayMaskFill(m_Pending, true);
    V(0).m_QuaternionValues[0] = QuatIdentity();
    V(2).m_QuaternionValues[0] = -RotationY(1.0f);
    ValueArrayLayerBlend(&V(0), &V(2), m_Mask, 0.5f, false, &V(1), m_Pending);
    AnimationTest::ExpectSameRotation(RotationY(0.5f), V(1).m_QuaternionValues[0], 1e-3f);
    // The layer came in with a negative w, so a positive one shows that it was turned to the sign
    // of the base.
    EXPECT_GT(V(1).m_QuaternionValues[0].w, 0.0f);
}

TEST_F(BlendFixture, AdditiveLayersAddAndCompose)
{
    V(0).m_FloatValues[0] = 10.0f;
    V(0).m_IntValues[0] = 5;
    V(0).m_QuaternionValues[0] = RotationY(0.25f);
    V(2).m_FloatValues[0] = 20.0f;
    V(2).m_IntValues[0] = 9;
    V(2).m_QuaternionValues[0] = RotationY(1.0f);
    // Pending slots take the default as their base: 10 + 0.5 x 20 = 20. An int cannot be added in
    // part, so it keeps its base 5 at weight 0.5 and takes the layer's 9 at 0.75 below.
    ValueArrayLayerBlend(&V(0), &V(2), m_Mask, 0.5f, true, &V(1), m_Pending);
    EXPECT_FLOAT_EQ(20.0f, V(1).m_FloatValues[0]);
    EXPECT_EQ(5, V(1).m_IntValues[0]);
    EXPECT_EQ(0, m_Pending->m_IntValues[0]); // cleared though the int kept its base
    const float4 q = RotationY(1.0f);
    // A rotation is weighted by scaling x, y and z, keeping w and normalising again; the result is
    // then composed with the base.
    const float4 weighted = QuatNormalize(float4(q.x * 0.5f, q.y * 0.5f, q.z * 0.5f, q.w));
    ExpectNear4(AnimationTest::Multiply(RotationY(0.25f), weighted), V(1).m_QuaternionValues[0], 1e-6f);

    ValueArrayLayerBlend(&V(0), &V(2), m_Mask, 0.75f, true, &V(1), m_Pending);
    EXPECT_EQ(9, V(1).m_IntValues[0]);
    EXPECT_FLOAT_EQ(35.0f, V(1).m_FloatValues[0]); // now against the written 20
}

TEST_F(BlendFixture, SubtractAndWeightedDeltaAreInverse)
{
    V(0).m_ScaleValues[0] = float4(2, 2, 2, 1);
    V(1).m_ScaleValues[0] = float4(3, 3, 3, 1);
    V(0).m_QuaternionValues[0] = RotationY(0.5f);
    V(1).m_QuaternionValues[0] = RotationY(1.25f);
    V(0).m_FloatValues[0] = 1.0f;
    V(1).m_FloatValues[0] = 4.0f;
    // The second array is both minuend and output: V(1) becomes V(1) - V(0), so 4 - 1 = 3 and the
    // turn is 1.25 - 0.5 = 0.75.
    ValueArraySubtract(&V(0), &V(1), m_Mask);
    ExpectNear4(float4(1, 1, 1, 0), V(1).m_ScaleValues[0], 0.0f);
    EXPECT_FLOAT_EQ(3.0f, V(1).m_FloatValues[0]);
    AnimationTest::ExpectSameRotation(RotationY(0.75f), V(1).m_QuaternionValues[0], 1e-6f);

    // output += weight x (a - b)
    V(2).m_FloatValues[0] = 6.0f;
    V(3).m_FloatValues[0] = 2.0f;
    V(2).m_QuaternionValues[0] = RotationY(1.0f);
    V(3).m_QuaternionValues[0] = RotationY(0.5f);
    // The float goes on from the 3 left by the subtraction: 3 + 0.5 x (6 - 2) = 5. The rotation
    // difference, 1.0 - 0.5, is weighted through its x, y and z.
    ValueArrayAddWeightedDelta(&V(2), &V(3), &V(1), 0.5f, m_Mask);
    EXPECT_FLOAT_EQ(5.0f, V(1).m_FloatValues[0]);
    const float4 d = RotationY(0.5f);
    ExpectNear4(AnimationTest::Multiply(RotationY(0.75f), QuatNormalize(float4(d.x * 0.5f, d.y * 0.5f, d.z * 0.5f, d.w))),
                V(1).m_QuaternionValues[0], 1e-6f);
}

TEST(AnimationDamper, StepsTowardsTheTarget)
{
    // The expected values follow value + (target - value) x dt / (dampTime + dt) with dt taken as
    // positive: the last row gives 2 - 4 x 0.1 / 0.4 = 1. A damp time of zero or less jumps to the
    // target, and a step of no time leaves the value alone.
    const struct
    {
        float dampTime, value, target, deltaTime, expected;
    } cases[] = {{0.1f, 0.0f, 1.0f, 0.1f, 0.5f},
                 {0.1f, 0.0f, 1.0f, -0.1f, 0.5f},
                 {0.0f, 0.0f, 1.0f, 0.1f, 1.0f},
                 {-1.0f, 0.0f, 1.0f, 0.1f, 1.0f},
                 {0.1f, 0.0f, 1.0f, 0.0f, 0.0f},
                 {0.3f, 2.0f, -2.0f, 0.1f, 1.0f}};
    for (const auto& c : cases)
    {
        Damper damper = {c.dampTime, c.value};
        DamperStep(&damper, c.target, c.deltaTime);
        EXPECT_FLOAT_EQ(c.expected, damper.m_Value) << c.dampTime << " " << c.deltaTime;
    }
}
}
