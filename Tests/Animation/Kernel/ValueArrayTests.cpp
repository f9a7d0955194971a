/*
 * Checks how value arrays and their masks are created, searched, copied, combined and validated. A
 * constant gives each value a type, an index into the storage part of that type and an id, and
 * creating an array or a mask from it sizes those parts. Each test that needs arrays therefore
 * builds the constant first, changes its entries before creating anything that depends on them,
 * and destroys what it made with the same kind of allocator. Masks hold one byte per value, and
 * the copy functions differ in whether they follow a mask, its complement or an index map.
 */
#include <gtest/gtest.h>
#include <cstring>

#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Common/CapturedConsole.h"

namespace value_array_tests
{
using namespace trovel;
using AnimationTest::HeapAllocator;

// Reflected CRC-32 (polynomial 0xEDB88320), bit by bit.
uint32_t ReferenceCrc32(const char* text)
{
    // Starting from all ones and inverting at the end are part of the standard CRC-32. Computing
    // it here gives the ids below a check that does not lean on the tested function.
    uint32_t crc = 0xFFFFFFFFu;
    for (const char* p = text; *p; ++p)
    {
        crc ^= uint8_t(*p);
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // goes in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// 3 floats, 1 int, 2 bools (codes 4 and 9), 1 quaternion, and a type-2 value stored nowhere.
ValueArrayConstant* MakeMixedConstant()
{
    // Codes 4 and 9 share one bool part, so their indices run on from 0 to 1. The ids are 1000
    // plus the entry number, so the type-2 entry still holds a place and the last float is entry 7
    // with index 2. The caller owns the returned constant.
    const uint32_t types[] = {kFloatType, kIntType, kBoolType, kFloatType, kTriggerType, kQuaternionType, 2, kFloatType};
    const uint32_t indices[] = {0, 0, 0, 1, 1, 0, 0, 2};
    ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, 8, HeapAllocator());
    for (uint32_t i = 0; i < 8; ++i)
    {
        constant->m_ValueArray[i].m_Type = types[i];
        constant->m_ValueArray[i].m_Index = indices[i];
        constant->m_ValueArray[i].m_ID = 1000 + i;
    }
    return constant;
}

TEST(AnimationValueArray, CreatedArrayCountsPartsAndHoldsDefaults)
{
    ValueArrayConstant* constant = MakeMixedConstant();
    ValueArray* values = CreateValueArray(constant, HeapAllocator());
    EXPECT_EQ(2u, values->m_BoolCount);
    EXPECT_EQ(1u, values->m_IntCount);
    EXPECT_EQ(3u, values->m_FloatCount);
    EXPECT_EQ(0u, values->m_PositionCount);
    EXPECT_EQ(1u, values->m_QuaternionCount);
    EXPECT_EQ(0u, values->m_ScaleCount);
    // A part without values has a null pointer.
    EXPECT_TRUE(values->m_PositionValues.IsNull());
    // Quaternions start as the identity; the bools and the mask flags checked below start at 0.
    AnimationTest::ExpectNear4(float4(0, 0, 0, 1), values->m_QuaternionValues[0], 0.0f);
    // Aligned SIMD loads of four floats need an address that is a multiple of 16.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(values->m_QuaternionValues.Get()) % 16);
    EXPECT_EQ(0, values->m_BoolValues[1]);
    // The type-2 entry belongs to no part and does not make the constant invalid.
    EXPECT_TRUE(ValueArrayConstantIsValid(constant, values));

    ValueArrayMask* mask = CreateValueArrayMask(constant, HeapAllocator());
    // Unlike the value array, a created mask has no bool part, even though the constant lists two
    // bools.
    EXPECT_EQ(0u, mask->m_BoolCount);
    EXPECT_EQ(1u, mask->m_IntCount);
    EXPECT_EQ(3u, mask->m_FloatCount);
    EXPECT_EQ(1u, mask->m_QuaternionCount);
    EXPECT_EQ(0, mask->m_FloatValues[2]);

    DestroyValueArrayMask(mask, HeapAllocator());
    DestroyValueArray(values, HeapAllocator());
    DestroyValueArrayConstant(constant, HeapAllocator());
}

TEST(AnimationValueArray, InitAndCopyConstant)
{
    // A new constant gives each entry the type asked for and its own position as index, so an
    // array of one type needs no further set-up.
    ValueArrayConstant* constant = CreateValueArrayConstant(kScaleType, 3, HeapAllocator());
    EXPECT_EQ(3u, constant->m_Count);
    EXPECT_EQ(kScaleType, int(constant->m_ValueArray[2].m_Type));
    EXPECT_EQ(2u, constant->m_ValueArray[2].m_Index);
    constant->m_ValueArray[1].m_ID = 77;
    // The copy takes the first two of the three entries, including the id changed above.
    ValueArrayConstant* copy = CopyValueArrayConstant(constant, 2, HeapAllocator());
    EXPECT_EQ(2u, copy->m_Count);
    EXPECT_EQ(77u, copy->m_ValueArray[1].m_ID);
    // A count of zero gives a constant with no entry array, which the destroy call below must
    // accept.
    ValueArrayConstant* empty = CopyValueArrayConstant(constant, 0, HeapAllocator());
    EXPECT_TRUE(empty->m_ValueArray.IsNull());
    EXPECT_EQ(ValueConstant().m_Type, uint32_t(kLastType));
    DestroyValueArrayConstant(empty, HeapAllocator());
    DestroyValueArrayConstant(copy, HeapAllocator());
    DestroyValueArrayConstant(constant, HeapAllocator());
    // Destroying null is allowed for constants and for arrays.
    DestroyValueArrayConstant(nullptr, HeapAllocator());
    DestroyValueArray(nullptr, HeapAllocator());
}

TEST(AnimationValueArray, FindValueIndexTakesTheFirstMatch)
{
    ValueArrayConstant* constant = MakeMixedConstant();
    // The id 1003 now stands at entries 3 and 6; the search goes from the front and answers 3.
    constant->m_ValueArray[6].m_ID = 1003; // duplicate of entry 3
    EXPECT_EQ(3, FindValueIndex(constant, 1003));
    EXPECT_EQ(0, FindValueIndex(constant, 1000));
    EXPECT_EQ(-1, FindValueIndex(constant, 5));
    // A null constant is treated like an id that is not found.
    EXPECT_EQ(-1, FindValueIndex(nullptr, 1000));
    DestroyValueArrayConstant(constant, HeapAllocator());
}

TEST(AnimationValueArray, WellKnownIdsAreCrcsOfTheNames)
{
    // The rows pick from the start, middle and end of the list; 102 is the last valid index, and
    // an index on either side of the range gives id 0.
    const struct
    {
        int index;
        const char* name;
    } cases[] = {{0, "T"}, {43, "GravityWeight"}, {67, "LeftFoot.WeightT"}, {92, "PositionX"}, {102, "DynamicCurve"}};
    for (const auto& c : cases)
    {
        const uint32_t expected = ReferenceCrc32(c.name);
        EXPECT_EQ(expected, GetWellKnownValueID(c.index)) << c.name;
        EXPECT_STREQ(c.name, GetWellKnownValueName(c.index));
    }
    EXPECT_EQ(0u, GetWellKnownValueID(103));
    EXPECT_EQ(0u, GetWellKnownValueID(-1));
}

TEST(AnimationValueArray, CopiesTakeTheSmallerCountAndHonourMasks)
{
    ValueArrayConstant* three = CreateValueArrayConstant(kFloatType, 3, HeapAllocator());
    ValueArrayConstant* five = CreateValueArrayConstant(kFloatType, 5, HeapAllocator());
    ValueArray* small = CreateValueArray(three, HeapAllocator());
    ValueArray* large = CreateValueArray(five, HeapAllocator());
    for (uint32_t i = 0; i < 5; ++i)
        large->m_FloatValues[i] = float(i + 1);
    // The source comes first. Five values go into an array of three, so the copy stops after the
    // third.
    ValueArrayCopy(large, small);
    EXPECT_EQ(3.0f, small->m_FloatValues[2]);
    for (uint32_t i = 0; i < 3; ++i)
        small->m_FloatValues[i] = -1.0f;
    // The other way round the first three are overwritten and the fourth keeps its 4.
    ValueArrayCopy(small, large);
    EXPECT_EQ(-1.0f, large->m_FloatValues[2]);
    EXPECT_EQ(4.0f, large->m_FloatValues[3]);

    ValueArrayMask* mask = CreateValueArrayMask(five, HeapAllocator());
    mask->m_FloatValues[1] = 1;
    mask->m_FloatValues[4] = 1;
    ValueArray* target = CreateValueArray(five, HeapAllocator());
    // Flags 1 and 4 are set, so slots 1 and 4 are copied and slot 0 keeps the 0 it was created
    // with.
    ValueArrayCopyMasked(large, target, mask);
    EXPECT_EQ(0.0f, target->m_FloatValues[0]);
    EXPECT_EQ(-1.0f, target->m_FloatValues[1]);
    EXPECT_EQ(5.0f, target->m_FloatValues[4]);
    // This one copies where the flag is 0, which is slots 0, 2 and 3, so the two calls together
    // fill the whole target.
    ValueArrayCopyUnmasked(large, target, mask);
    EXPECT_EQ(-1.0f, target->m_FloatValues[0]);
    EXPECT_EQ(4.0f, target->m_FloatValues[3]);

    DestroyValueArray(target, HeapAllocator());
    DestroyValueArrayMask(mask, HeapAllocator());
    DestroyValueArray(small, HeapAllocator());
    DestroyValueArray(large, HeapAllocator());
    DestroyValueArrayConstant(three, HeapAllocator());
    DestroyValueArrayConstant(five, HeapAllocator());
}

TEST(AnimationValueArray, BoolsFollowOnlyAMaskThatHasBoolFlags)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(kBoolType, 2, HeapAllocator());
    ValueArray* source = CreateValueArray(constant, HeapAllocator());
    ValueArray* destination = CreateValueArray(constant, HeapAllocator());
    source->m_BoolValues[0] = 1;
    source->m_BoolValues[1] = 1;

    ValueArrayMask* mask = CreateValueArrayMask(constant, HeapAllocator()); // no bool part
    ValueArrayMaskFill(mask, true);
    ValueArrayCopyMasked(source, destination, mask);
    // A mask without bool flags stops both copies from touching bools: missing flags do not count
    // as unmasked.
    ValueArrayCopyUnmasked(source, destination, mask);
    EXPECT_EQ(0, destination->m_BoolValues[0]);
    EXPECT_EQ(0, destination->m_BoolValues[1]);

    // These flags live on the stack and are only lent to the mask. They are taken out again below,
    // before the mask is destroyed, so that the destroy call cannot reach stack memory.
    uint8_t flags[2] = {1, 0};
    mask->m_BoolCount = 2;
    mask->m_BoolValues.Set(flags);
    ValueArrayCopyMasked(source, destination, mask);
    EXPECT_EQ(1, destination->m_BoolValues[0]);
    EXPECT_EQ(0, destination->m_BoolValues[1]);
    // Flag 1 is 0, so the complement copy brings over the bool that the masked copy left out.
    ValueArrayCopyUnmasked(source, destination, mask);
    EXPECT_EQ(1, destination->m_BoolValues[1]);
    mask->m_BoolCount = 0;
    mask->m_BoolValues.Set(nullptr);

    DestroyValueArrayMask(mask, HeapAllocator());
    DestroyValueArray(source, HeapAllocator());
    DestroyValueArray(destination, HeapAllocator());
    DestroyValueArrayConstant(constant, HeapAllocator());
}

TEST(AnimationValueArray, MaskOperationsPerFlag)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(kIntType, 4, HeapAllocator());
    ValueArrayMask* a = CreateValueArrayMask(constant, HeapAllocator());
    ValueArrayMask* b = CreateValueArrayMask(constant, HeapAllocator());
    // Read in columns, the two rows cover the four pairs of flag values: 0 0, 1 0, 0 1 and 1 1.
    const uint8_t flagsA[4] = {0, 1, 0, 1};
    const uint8_t flagsB[4] = {0, 0, 1, 1};
    std::memcpy(a->m_IntValues.Get(), flagsA, 4);
    std::memcpy(b->m_IntValues.Get(), flagsB, 4);

    // The result goes into the first mask, so its flags are loaded again before the next
    // operation.
    ValueArrayMaskOr(a, b);
    // The expected bytes contain zeros, so they are compared by length and not as a string.
    EXPECT_EQ(0, std::memcmp(a->m_IntValues.Get(), "\0\1\1\1", 4));
    std::memcpy(a->m_IntValues.Get(), flagsA, 4);
    ValueArrayMaskAnd(a, b);
    EXPECT_EQ(0, std::memcmp(a->m_IntValues.Get(), "\0\0\0\1", 4));
    ValueArrayMaskInvert(a);
    EXPECT_EQ(0, std::memcmp(a->m_IntValues.Get(), "\1\1\1\0", 4));
    // The destination comes first here, the reverse of ValueArrayCopy.
    ValueArrayMaskCopy(a, b);
    EXPECT_EQ(0, std::memcmp(a->m_IntValues.Get(), flagsB, 4));
    ValueArrayMaskFill(a, true);
    EXPECT_EQ(0, std::memcmp(a->m_IntValues.Get(), "\1\1\1\1", 4));

    DestroyValueArrayMask(a, HeapAllocator());
    DestroyValueArrayMask(b, HeapAllocator());
    DestroyValueArrayConstant(constant, HeapAllocator());
}

TEST(AnimationValueArray, MappedCopiesSkipTypeMismatches)
{
    ValueArrayConstant* source = CreateValueArrayConstant(kFloatType, 2, HeapAllocator());
    ValueArrayConstant* destination = CreateValueArrayConstant(kFloatType, 2, HeapAllocator());
    // The destination is changed to one float and one int before its array is created. The int
    // restarts at index 0 because it is the first of its own part.
    destination->m_ValueArray[1].m_Type = kIntType;
    destination->m_ValueArray[1].m_Index = 0;
    ValueArray* from = CreateValueArray(source, HeapAllocator());
    ValueArray* to = CreateValueArray(destination, HeapAllocator());
    from->m_FloatValues[0] = 3.0f;
    from->m_FloatValues[1] = 4.0f;
    to->m_IntValues[0] = 42;

    // This map is indexed by destination entry and names the source entry to read: destination 0
    // takes source 1, which is 4.
    const int32_t destinationMap[2] = {1, 0}; // entry 1 is an int fed by a float: skipped
    ValueArrayCopyByDestinationMap(source, from, destination, to, destinationMap);
    EXPECT_EQ(4.0f, to->m_FloatValues[0]);
    EXPECT_EQ(42, to->m_IntValues[0]);

    to->m_FloatValues[0] = 0.0f;
    // This map is indexed by source entry and names where it goes: source 0 feeds destination 0,
    // and -1 sends source 1 nowhere.
    const int32_t sourceMap[2] = {0, -1};
    ValueArrayCopyBySourceMap(source, from, destination, to, sourceMap);
    EXPECT_EQ(3.0f, to->m_FloatValues[0]);

    DestroyValueArray(from, HeapAllocator());
    DestroyValueArray(to, HeapAllocator());
    DestroyValueArrayConstant(source, HeapAllocator());
    DestroyValueArrayConstant(destination, HeapAllocator());
}

TEST(AnimationValueArray, ValidityCheckReportsAnIndexOutsideItsPart)
{
    ValueArrayConstant* constant = MakeMixedConstant();
    ValueArray* values = CreateValueArray(constant, HeapAllocator());
    // The index is changed after the array was created, so the array still has three floats and
    // index 3 is one past the last.
    constant->m_ValueArray[7].m_Index = 3; // a fourth float where there are three
    CapturedConsole console;
    EXPECT_FALSE(ValueArrayConstantIsValid(constant, values));
    EXPECT_TRUE(console.Contains("has index 3 beyond the 3 values of its type")) << console.Text();
    EXPECT_FALSE(ValueArrayConstantIsValid(nullptr, values));
    DestroyValueArray(values, HeapAllocator());
    DestroyValueArrayConstant(constant, HeapAllocator());
}
}
