/*
 * Checks the draws built on the random state: unit floats, ranges, rotations and points. Each test
 * owns its state and seeds or sets it by hand, so the results repeat exactly. Besides the values,
 * the tests fix how far a draw advances the state, since an extra or missing step would change
 * every later value of a seeded sequence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Managers/RandomState.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

namespace random_draw_tests
{
// Comparing bits makes the check exact, with no tolerance for a different rounding.
uint32_t FloatBits(float f)
{
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// A state whose next step yields exactly `next` (x = y = z = 0, w chosen).
RandomState StateYielding(uint32_t next)
{
    // With x = 0 the step is w ^ (w >> 19); for w below 2^19 that is w itself.
    RandomState state = {0, 0, 0, next};
    // The argument has to be below 2^19. For 0x80000 the shift gives 1, and the step would yield
    // 0x80001 instead.
    return state;
}

TEST(RandomDraws, SeedZeroStateAndTheFirstValue)
{
    RandomState state;
    InitializeRandomState(state, 0);
    EXPECT_EQ(0u, state.x);
    EXPECT_EQ(1u, state.y);
    EXPECT_EQ(1812433254u, state.z);
    EXPECT_EQ(1900727103u, state.w);
    // The first step yields 1900725526, whose low 23 bits are 4900118. Divided by 8388607 that is
    // about 0.5841, the float with these bits.
    EXPECT_EQ(0x3f158a2du, FloatBits(RandomUnitFloat(state)));
    EXPECT_EQ(1u, state.x);
}

TEST(RandomDraws, UnitFloatReachesBothEnds)
{
    RandomState zero = StateYielding(0);
    EXPECT_EQ(0.0f, RandomUnitFloat(zero));
    // A state whose step has the 23 masked bits all set gives exactly 1.
    bool found = false;
    // In this span w >> 19 is 15, so the step flips the low four bits. The search ends at
    // 0x7FFFF0, which steps to 0x7FFFFF.
    for (uint32_t w = 0x7FFF00u; w <= 0x7FFFFFu && !found; ++w)
    {
        RandomState candidate = {0, 0, 0, w};
        // Testing the step changes the state, so it is done on a copy and the draw below starts
        // from the untouched one.
        RandomState copy = candidate;
        if ((RandomStateNext(copy) & 0x7FFFFFu) == 0x7FFFFFu)
        {
            EXPECT_EQ(1.0f, RandomUnitFloat(candidate));
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST(RandomDraws, FloatRangeNeedsNoOrderAndAlwaysDraws)
{
    RandomState state;
    InitializeRandomState(state, 99);
    for (int i = 0; i < 1000; ++i)
    {
        const float f = RandomRangeFloat(state, 2.0f, 1.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 2.0f);
    }
    RandomState before = state;
    EXPECT_EQ(1.0f, RandomRangeFloat(state, 1.0f, 1.0f));
    // The step is part of the contract: code that draws from an empty float range still moves the
    // sequence on, unlike the integer version below.
    EXPECT_NE(before.w, state.w) << "an empty float range still takes a step";
}

TEST(RandomDraws, IntegerRangeRules)
{
    struct Row
    {
        int32_t min, max, low, high;
    };
    // The first bound can be drawn and the second cannot, whichever is larger: 0 to 10 gives 0..9,
    // but 10 to 0 gives 1..10.
    const Row kRows[] = {
        {0, 10, 0, 9},
        {10, 0, 1, 10},
        {-5, 5, -5, 4},
        {5, -5, -4, 5},
    };
    for (const Row& row : kRows)
    {
        RandomState state;
        InitializeRandomState(state, 3);
        int32_t low = INT32_MAX;
        int32_t high = INT32_MIN;
        // With ten possible values, 4000 draws from a fixed seed are plenty to meet both ends, so
        // the extremes can be compared exactly.
        for (int i = 0; i < 4000; ++i)
        {
            const int32_t r = RandomRangeInt(state, row.min, row.max);
            low = r < low ? r : low;
            high = r > high ? r : high;
        }
        EXPECT_EQ(row.low, low) << row.min << ".." << row.max;
        EXPECT_EQ(row.high, high) << row.min << ".." << row.max;
    }
    // The full span wraps without overflow.
    RandomState wide;
    // The span is 4294967295, which fits an unsigned 32-bit value but not a signed one. The
    // results are dropped because any integer would be valid.
    InitializeRandomState(wide, 8);
    for (int i = 0; i < 100; ++i)
        (void)RandomRangeInt(wide, INT32_MIN, INT32_MAX);
    RandomState state;
    InitializeRandomState(state, 11);
    const RandomState before = state;
    EXPECT_EQ(5, RandomRangeInt(state, 5, 5));
    EXPECT_EQ(0, memcmp(&before, &state, sizeof(state))) << "an empty integer range takes no step";
}

TEST(RandomDraws, RotationsPointsAndTheirShapes)
{
    // A state of zeros steps to 0 each time: every component is (1 - 0) * 1.
    RandomState zeros = {0, 0, 0, 0};
    const Quaternionf q = RandomRotation(zeros);
    // Four components of 1 have length 2, so normalising makes each of them 0.5.
    EXPECT_FLOAT_EQ(0.5f, q.x);
    EXPECT_FLOAT_EQ(0.5f, q.w);
    RandomState state;
    InitializeRandomState(state, 5);
    for (int i = 0; i < 500; ++i)
    {
        // A quaternion and its negative describe the same rotation; the draws settle on the one
        // whose w is not negative.
        EXPECT_GE(RandomRotation(state).w, 0.0f);
        EXPECT_GE(RandomRotationUniform(state).w, 0.0f);
        const Vector3f on = RandomOnUnitSphere(state);
        EXPECT_NEAR(1.0f, on.x * on.x + on.y * on.y + on.z * on.z, 1e-4f);
        const Vector2f c = RandomInsideUnitCircle(state);
        // Squared lengths avoid a square root, and the small excess over 1 allows for float
        // rounding.
        EXPECT_LE(c.x * c.x + c.y * c.y, 1.0001f);
        const Vector3f in = RandomInsideUnitSphere(state);
        EXPECT_LE(in.x * in.x + in.y * in.y + in.z * in.z, 1.0001f);
    }
}
}
