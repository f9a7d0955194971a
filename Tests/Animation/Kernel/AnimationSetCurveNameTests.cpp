/*
 * Checks a fixed table of curve names that is searched by the CRC32 of a name and read back by
 * index. Selected names pin the numbering, near misses and out-of-range indices must find nothing,
 * and a sweep over the full table proves that the two directions agree.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>

#include "Runtime/Animation/Kernel/Clips/AnimationSetCurveNames.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"

namespace animation_set_curve_name_tests
{
// Hashes the characters without the terminating zero; including it would give another ID.
uint32_t IDOf(const char* name)
{
    return ComputeCRC32(name, std::strlen(name));
}

TEST(AnimationSetCurveNames, NamesFindTheirIndices)
{
    const struct
    {
        const char* name;
        int32_t index;
    } cases[] = {{"MotionT.x", 0},
                 {"MotionQ.w", 6},
                 {"RootT.x", 7},
                 {"RootQ.w", 13},
                 {"LeftFootT.x", 14},
                 {"RightFootQ.x", 24},
                 {"LeftHandQ.w", 34},
                 {"RightHandT.y", 36},
                 {"Spine Front-Back", 42},
                 {"Jaw Close", 58},
                 {"Right Hand In-Out", 93},
                 {"LeftHand.Thumb.1 Stretched", 94},
                 {"LeftHand.Thumb.Spread", 95},
                 {"LeftHand.Index.3 Stretched", 101},
                 {"RightHand.Thumb.1 Stretched", 114},
                 {"RightHand.Little.3 Stretched", 133}};
    // The first 42 slots form blocks of seven, so LeftHandQ.w is 4 * 7 + 6 = 34. The left-hand
    // fingers start at 94 and the right-hand ones 20 later, at 114.
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.index, trovel::FindAnimationSetCurveIndex(IDOf(c.name))) << c.name;
        EXPECT_STREQ(c.name, trovel::GetAnimationSetCurveName(c.index));
    }
}

TEST(AnimationSetCurveNames, OtherNamesFindNothing)
{
    for (const char* name : {"", "RootT.w", "Jaw", "LeftHand.Thumb.1 stretched", "Left Thumb 1 Stretched", "MotionT"})
        EXPECT_EQ(-1, trovel::FindAnimationSetCurveIndex(IDOf(name))) << name;
    // Indices outside 0 to 133 give an empty string and not null, so the result can be used as
    // text directly.
    EXPECT_STREQ("", trovel::GetAnimationSetCurveName(-1));
    EXPECT_STREQ("", trovel::GetAnimationSetCurveName(134));
}

TEST(AnimationSetCurveNames, EveryIndexIsNamedOnceAndFoundByItsName)
{
    std::set<std::string> seen;
    for (int32_t i = 0; i < trovel::kAnimationSetCurveCount; ++i)
    {
        const char* name = trovel::GetAnimationSetCurveName(i);
        ASSERT_GT(std::strlen(name), 0u) << i;
        EXPECT_TRUE(seen.insert(name).second) << name;
        // Since lookup goes by hash alone, two names sharing a CRC32 would make one of them return
        // the other's index and fail here.
        EXPECT_EQ(i, trovel::FindAnimationSetCurveIndex(IDOf(name))) << name;
    }
}
}
