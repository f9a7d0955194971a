/*
 * Packs integer, float and quaternion lists into bits, unpacks them and compares the results. The
 * tests read m_Data, m_BitSize and the other fields directly, so they fix the stored layout as
 * well as the round trip. Several tests reuse one vector, so a new pack has to replace what the
 * previous one left. The last test sends all three kinds through WriteSequential and back through
 * both ReadSequential and the tree-guided ReadGuided.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "Runtime/Serialization/Transfer/PackedBitVector.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace packed_bit_vector_tests
{
TEST(PackedBitVector, IntegersTakeTheBitLengthOfTheLargest)
{
    PackedIntVector v;
    // The largest value, 3, needs two bits, so three items take 6 bits and fit in one byte: 1 + 8
    // + 48 = 57.
    const uint32_t values[3] = {1, 2, 3};
    v.PackInts(values, 3);
    EXPECT_EQ(2, v.m_BitSize);
    ASSERT_EQ(1u, v.m_Data.size());
    EXPECT_EQ(1 | (2 << 2) | (3 << 4), v.m_Data[0]); // least significant bits first
    uint32_t back[3] = {};
    v.UnpackInts(back);
    EXPECT_EQ(3u, back[2]);

    const uint32_t wide[2] = {0x80000000u, 7};
    v.PackInts(wide, 2);
    EXPECT_EQ(32, v.m_BitSize);
    EXPECT_EQ(8u, v.m_Data.size());
    uint16_t narrow[2];
    v.UnpackInts(narrow);
    EXPECT_EQ(0u, narrow[0]); // the low bits of a wider value
    EXPECT_EQ(7u, narrow[1]);

    // Zero needs no bits at all, so four items leave the data empty and HoldsItems still has to
    // accept them.
    const uint32_t zeros[4] = {};
    v.PackInts(zeros, 4);
    EXPECT_EQ(0, v.m_BitSize);
    EXPECT_TRUE(v.m_Data.empty());
    EXPECT_TRUE(v.HoldsItems());
}

TEST(PackedBitVector, FloatsQuantiseOverTheirRange)
{
    PackedFloatVector v;
    // The NaN must not disturb the range, which comes from the other values: start 2, range 3 - 2
    // = 1.
    const float values[5] = {2.0f, 2.5f, 3.0f, NAN, 2.25f};
    v.PackFloats(values, 1, sizeof(float), 5, 8, false);
    EXPECT_EQ(5u, v.m_NumItems);
    EXPECT_EQ(2.0f, v.m_Start);
    EXPECT_EQ(1.0f, v.m_Range);
    EXPECT_EQ(8, v.m_BitSize);
    EXPECT_EQ(0, v.m_Data[0]);
    EXPECT_EQ(128, v.m_Data[1]); // truncate(0.5 * 255 + 0.5)
    EXPECT_EQ(255, v.m_Data[2]);
    EXPECT_EQ(0, v.m_Data[3]);   // NaN
    float back[5];
    v.UnpackFloats(back, 1, sizeof(float));
    EXPECT_FLOAT_EQ(2.0f + 128.0f / 255.0f, back[1]);
    EXPECT_FLOAT_EQ(3.0f, back[2]);
    // 0.25 * 255 + 0.5 truncates to 64, and 64 / 255 is about 0.251, within half a step of the
    // input.
    EXPECT_NEAR(2.25f, back[4], 0.5f / 255.0f);

    // Widening adds ceil(log2(range)) bits; a constant list stores none.
    const float spread[2] = {0.0f, 10.0f};
    // A range of 10 gives ceil(log2(10)) = 4 extra bits, hence 8 + 4 = 12.
    v.PackFloats(spread, 2, 8, 1, 8, true);
    EXPECT_EQ(12, v.m_BitSize);
    const float same[3] = {4.0f, 4.0f, 4.0f};
    v.PackFloats(same, 1, 4, 3, 8, false);
    EXPECT_EQ(0, v.m_BitSize);
    // With zero bits per item, each value comes back as the start of the range.
    v.UnpackFloats(back, 1, 4);
    EXPECT_EQ(4.0f, back[2]);
}

TEST(PackedBitVector, QuaternionsDropTheLargestComponent)
{
    PackedQuatVector v;
    const float q[8] = {0, 0, 0, 1, 0.5f, -0.5f, 0.5f, -0.5f};
    v.PackQuats(q, 2);
    // Each quaternion takes 32 bits, so the second one starts at byte 4.
    EXPECT_EQ(8u, v.m_Data.size());
    // The low two bits of the code give the dropped component's index and the third its sign, so w
    // is 3 when positive and 3 + 4 = 7 when negative.
    EXPECT_EQ(3u, v.m_Data[0] & 7u); // w dropped, positive
    float back[8];
    v.UnpackQuats(back);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(q[i], back[i], 0.02f) << i; // truncated 9- and 10-bit components
    // Ties keep the earlier component: x (0.5) is dropped, positive.
    EXPECT_EQ(0u, (v.m_Data[4]) & 7u);

    // A negative dropped component sets the sign bit: w = -1 packs as code 7
    // and comes back negative.
    const float negative[4] = {0, 0, 0, -1};
    v.PackQuats(negative, 1);
    EXPECT_EQ(7u, v.m_Data[0] & 7u);
    v.UnpackQuats(back);
    EXPECT_NEAR(-1.0f, back[3], 1e-3f);
}

TEST(PackedBitVector, ShortDataIsDetectedAndNeverOverrun)
{
    PackedIntVector v;
    // 100 items of 7 bits need 88 bytes. The three bytes present hold three whole items, so the
    // first unpacks as 127 and the last stays 0.
    v.m_NumItems = 100;
    v.m_BitSize = 7;
    v.m_Data.resize_initialized(3, 0xFF);
    EXPECT_FALSE(v.HoldsItems());
    std::vector<uint32_t> out(100);
    v.UnpackInts(out.data());
    EXPECT_EQ(127u, out[0]);
    EXPECT_EQ(0u, out[99]);

    PackedQuatVector q;
    // Three quaternions need 12 bytes, and four are given.
    q.m_NumItems = 3;
    q.m_Data.resize_initialized(4, 0);
    EXPECT_FALSE(q.HoldsItems());
}

struct PackedHolder
{
    PackedFloatVector f;
    PackedIntVector i;
    PackedQuatVector q;
    static const char* GetTypeString() { return "PackedHolder"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(f, "f");
        t.Transfer(i, "i");
        t.Transfer(q, "q");
    }
};

TEST(PackedBitVector, TransfersInEveryByteOrderAndThroughItsTree)
{
    PackedHolder source;
    const float floats[3] = {1, 5, 3};
    // Three items of 5 bits make 15 bits, so m_Data takes two bytes. The integers below need 4
    // bits each for the 9, which is 12 bits and again two bytes.
    source.f.PackFloats(floats, 1, 4, 3, 5, false);
    const uint32_t ints[3] = {9, 0, 4};
    source.i.PackInts(ints, 3);
    const float quats[4] = {0.6f, 0, 0, 0.8f};
    source.q.PackQuats(quats, 1);

    TypeTree tree;
    GenerateValueTree(source, tree);
    EXPECT_STREQ("PackedBitVector", tree.Root().FindByPath("f").Type());
    EXPECT_STREQ("m_BitSize", tree.Root().FindByPath("i").Children().Last().Name());
    EXPECT_STREQ("m_Data", tree.Root().FindByPath("q").Children().Last().Name());

    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        dynamic_array<uint8_t> bytes = WriteSequential(source, flags);
        // f: 4 + 4 + 4 + (4 + 2 bytes, aligned to 8) + 1 aligned to 4; i: 4 + (4 + 2 -> 8) + 4; q: 4 + 4 + 4.
        EXPECT_EQ(24u + 16u + 12u, bytes.size());
        PackedHolder sequential, guided;
        ReadSequential(sequential, bytes, flags);
        ReadGuided(guided, tree, bytes, flags);
        for (const PackedHolder* read : {&sequential, &guided})
        {
            EXPECT_EQ(source.f.m_Start, read->f.m_Start);
            EXPECT_EQ(source.f.m_Range, read->f.m_Range);
            EXPECT_EQ(source.f.m_BitSize, read->f.m_BitSize);
            ASSERT_EQ(source.f.m_Data.size(), read->f.m_Data.size());
            EXPECT_EQ(source.f.m_Data[1], read->f.m_Data[1]);
            EXPECT_EQ(3u, read->i.m_NumItems);
            uint32_t back[3];
            read->i.UnpackInts(back);
            EXPECT_EQ(9u, back[0]);
            EXPECT_EQ(4u, back[2]);
            float q[4];
            read->q.UnpackQuats(q);
            // w is the largest component and is not stored, so this value has to be rebuilt from
            // the other three.
            EXPECT_NEAR(0.8f, q[3], 3e-3f);
        }
    }
}
}
