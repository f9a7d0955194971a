/*
 * Checks the fixed tables and the body-level maths of the humanoid rig against hand-written
 * numbers. The first tests cover pure lookups between bones, muscles, names, limits and masses,
 * which need no rig. Later ones build a human, either through CreateHuman or as a plain value
 * after ResetHuman, and feed it hand-placed node positions to check muscle folding, root rotation,
 * root translation and goals. What ties the tests together is the numbering: body bones come
 * before 24, left finger bones start at 24 and right ones at 39, while finger muscles start at 52
 * and 72.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Tests/Animation/AnimationTestSupport.h"

namespace human_body_tests
{
using namespace trovel;
using AnimationTest::HeapAllocator;

TEST(AnimationHumanBody, MuscleAndBoneLookups)
{
    // A muscle of -1 means no such pairing: an axis the bone does not use, a bone outside 0 to 53,
    // or an axis beyond 2. Finger rows add a hand offset, so bone 24 + 4 is finger bone 4, whose
    // stretch is hand muscle 6, giving 52 + 6 = 58.
    const struct
    {
        int bone;
        int dof;
        int muscle;
    } cases[] = {{kLeftLowerLeg, 1, -1}, {kLeftLowerLeg, 2, 21}, {kLeftLowerLeg, 0, 22}, {24, 2, 52}, {39, 2, 72},
                 {54, 2, -1}, {kHips, 0, -1}, {kSpine, 2, 0}, {kRightHand, 1, 51}, {24, 0, -1}, {24, 1, 53},
                 {24 + 4, 2, 52 + 6}, {53, 2, 91}, {-1, 0, -1}, {kSpine, 3, -1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.muscle, MuscleFromBone(c.bone, c.dof)) << c.bone << "/" << c.dof;
        // Only real muscles can be mapped back; -1 stands for many bone and axis pairs and has no
        // inverse.
        if (c.muscle >= 0)
        {
            EXPECT_EQ(c.bone, BoneFromMuscle(c.muscle)) << c.muscle;
        }
    }
    // Muscle 52 is the first finger muscle, just past the body range, and 92 is just past the last
    // right-hand muscle, 91.
    EXPECT_EQ(-1, BodyBoneFromMuscle(52));
    EXPECT_EQ(-1, BoneFromMuscle(92));
    // Each finger has four muscles on three bones, so its first bone appears twice, for stretch
    // and spread. Hand muscle 5 is entry 1 of finger 1 and gives bone 3; muscle 6 gives bone 4.
    const int fingerBones[kHandMuscleCount] = {0, 0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12, 13, 14};
    for (int m = 0; m < kHandMuscleCount; ++m)
        EXPECT_EQ(fingerBones[m], FingerBoneFromMuscle(m));
    EXPECT_EQ(-1, FingerBoneFromMuscle(20));
    // Every body muscle belongs to exactly the bone whose row names it.
    for (int m = 0; m < kBodyMuscleCount; ++m)
    {
        const int bone = BodyBoneFromMuscle(m);
        // Fatal on failure, because the bone is used as a lookup argument right below.
        ASSERT_GE(bone, 0);
        int hits = 0;
        for (int dof = 0; dof < 3; ++dof)
            hits += BodyMuscleFromBone(bone, dof) == m;
        EXPECT_EQ(1, hits) << m;
    }
}

TEST(AnimationHumanBody, NamesAndDefaultLimits)
{
    EXPECT_STREQ("Hips", GetHumanBoneName(0));
    EXPECT_STREQ("Left Thumb Proximal", GetHumanBoneName(24));
    EXPECT_STREQ("Right Little Distal", GetHumanBoneName(53));
    // An index past the end gives an empty string, not a null pointer; EXPECT_STREQ tells the two
    // apart.
    EXPECT_STREQ("", GetHumanBoneName(54));
    EXPECT_STREQ("Left Upper Leg Front-Back", GetHumanMuscleName(18));
    EXPECT_STREQ("Left Thumb 1 Stretched", GetHumanMuscleName(52));
    // 72 is the start of the right hand and 7 the last of the index finger's muscles 4 to 7, hence
    // its third stretch.
    EXPECT_STREQ("Right Index 3 Stretched", GetHumanMuscleName(72 + 7));
    EXPECT_STREQ("Spread", GetFingerMuscleName(1));
    EXPECT_STREQ("", GetBodyMuscleName(52));

    // The offsets pick the muscle kind inside a finger: 9 is 4 * 2 + 1, a spread with the narrow
    // range, and 4 is 4 * 1 + 0, a stretch. Muscle 92 does not exist and gets an empty range of 0
    // to 0.
    const struct
    {
        int muscle;
        float min, max;
    } limits[] = {{18, -90, 50}, {48, -80, 80}, {52 + 9, -7.5f, 7.5f}, {72 + 4, -50, 50}, {0, -40, 40}, {92, 0, 0}};
    for (const auto& c : limits)
    {
        EXPECT_EQ(c.min, GetMuscleDefaultMin(c.muscle)) << c.muscle;
        EXPECT_EQ(c.max, GetMuscleDefaultMax(c.muscle)) << c.muscle;
    }
}

TEST(AnimationHumanBody, RequiredBonesAndMasses)
{
    uint32_t required = 0;
    for (int bone = 0; bone < kLastBodyBone; ++bone)
        if (IsRequiredBodyBone(bone))
            required |= 1u << bone;
    // Bits 0 to 7, 10 and 13 to 18, fifteen bones in all. Chest, neck, shoulders, toes, eyes and
    // jaw stay optional.
    EXPECT_EQ(0x7E4FFu, required);
    EXPECT_FALSE(IsRequiredBodyBone(24));
    EXPECT_FALSE(IsRequiredHumanBone(30));

    double sum = 0;
    for (int bone = 0; bone < kLastBodyBone; ++bone)
        sum += GetDefaultBodyBoneMass(bone);
    // The masses are fractions of the whole body, so a weighted sum of bone centres needs no
    // further division while they add up to 1.
    EXPECT_NEAR(1.0, sum, 1e-6);
    EXPECT_FLOAT_EQ(12.0f / 82.5f, GetDefaultBodyBoneMass(kHips));
    EXPECT_EQ(0.0f, GetDefaultBodyBoneMass(kLeftEye));
    EXPECT_EQ(0.0f, GetDefaultBodyBoneMass(kJaw));
}

TEST(AnimationHumanBody, CreatedHumanHoldsDefaults)
{
    Skeleton* skeleton = AnimationTest::MakeSkeleton({-1});
    SkeletonPose* pose = SkeletonPoseCreate(skeleton, HeapAllocator());
    Human* human = CreateHuman(skeleton, pose, 2, 1, HeapAllocator());
    ASSERT_NE(nullptr, human);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(human) % 16);
    // The human refers to the very skeleton and pose passed in, which is why both are destroyed
    // separately at the end.
    EXPECT_EQ(skeleton, human->m_Skeleton.Get());
    EXPECT_EQ(pose, human->m_SkeletonPose.Get());
    EXPECT_EQ(2u, human->m_HandlesCount);
    // An all-ones ID and an index of -1 are the unset values; zero would be a valid bone or
    // collider index.
    EXPECT_EQ(0xFFFFFFFFu, human->m_Handles[1].m_ID);
    EXPECT_EQ(1u, human->m_ColliderArray[0].m_Type);
    EXPECT_EQ(-1, human->m_HumanBoneIndex[kJaw]);
    EXPECT_EQ(-1, human->m_ColliderIndex[0]);
    EXPECT_EQ(0.5f, human->m_ForeArmTwist);
    EXPECT_EQ(0.05f, human->m_LegStretch);
    EXPECT_EQ(1.0f, human->m_Scale);
    EXPECT_FALSE(human->m_HasLeftHand);
    EXPECT_TRUE(human->m_LeftHand.IsNull());
    // Without feet there is no foot height to read.
    EXPECT_EQ(0.0f, GetFootHeight(human, true));
    EXPECT_EQ(0.0f, GetFootHeight(human, false));

    Hand* hand = CreateHand(HeapAllocator());
    EXPECT_EQ(-1, hand->m_HandBoneIndex[14]);
    // Attached before the human is destroyed, and the test makes no separate call to destroy the
    // hand.
    human->m_LeftHand.Set(hand);
    DestroyHuman(human, HeapAllocator());
    SkeletonPoseDestroy(pose, HeapAllocator());
    SkeletonDestroy(skeleton, HeapAllocator());
}

TEST(AnimationHumanBody, FoldingMovesMusclesOfAbsentBones)
{
    Human human;
    ResetHuman(&human);
    for (int bone = 0; bone < kLastBodyBone; ++bone)
        human.m_HumanBoneIndex[bone] = bone;
    // All body bones were mapped first, so these two are the only gaps and any other muscle that
    // changes is an error.
    human.m_HumanBoneIndex[kChest] = -1;
    human.m_HumanBoneIndex[kLeftShoulder] = -1;
    HumanPose pose;
    for (int m = 0; m < kBodyMuscleCount; ++m)
        pose.m_DoFArray[m] = float(m + 1);
    // Muscle m holds m + 1, so each result shows where its parts came from. The chest's muscles 3
    // to 5 go unscaled onto the spine's 0 to 2: muscle 0 becomes 1 + 4 = 5.
    FoldMissingBoneMuscles(&human, &pose);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(0.0f, pose.m_DoFArray[3 + i]);
        EXPECT_EQ(float(i + 1) + float(4 + i), pose.m_DoFArray[i]);
    }
    EXPECT_EQ(0.0f, pose.m_DoFArray[34]);
    // The shoulder's muscles go to the upper arm scaled, not whole: 37 + 0.15 * 35 = 42.25 here
    // and 38 + 0.28125 * 36 = 48.125 on the next axis.
    EXPECT_FLOAT_EQ(37.0f + 0.15f * 35.0f, pose.m_DoFArray[36]);
    EXPECT_FLOAT_EQ(38.0f + 0.28125f * 36.0f, pose.m_DoFArray[37]);
    EXPECT_EQ(44.0f, pose.m_DoFArray[43]); // the right shoulder is there
    EXPECT_EQ(7.0f, pose.m_DoFArray[6]);   // so is the neck
}

// One skeleton node per body bone, every node a child of the root; only global positions matter.
struct HumanTestBody
{
    Skeleton* skeleton;
    SkeletonPose* global;
    // Held by value and set up with ResetHuman, so the destructor frees only the skeleton and the
    // pose.
    Human human;

    HumanTestBody()
    {
        // Node index equals bone index throughout, which lets Place write straight to the bone's
        // slot.
        std::vector<int> parents(kLastBodyBone, 0);
        parents[0] = -1;
        skeleton = AnimationTest::MakeSkeleton(parents);
        global = SkeletonPoseCreate(skeleton, HeapAllocator());
        ResetHuman(&human);
        for (int bone = 0; bone < kLastBodyBone; ++bone)
            human.m_HumanBoneIndex[bone] = bone;
    }
    ~HumanTestBody()
    {
        SkeletonPoseDestroy(global, HeapAllocator());
        SkeletonDestroy(skeleton, HeapAllocator());
    }
    void Place(int bone, float x, float y, float z) { global->m_X[bone].t = float4(x, y, z, 0); }
    // Legs at height 0 and arms at height 2, left and right along `right`.
    void PlaceLimbs(const float4& right)
    {
        // The four points give the body frame: left to right from each pair, and up from the legs
        // to the arms. Only x and z of `right` are used, so the body stays upright.
        Place(kLeftUpperLeg, -right.x, 0, -right.z);
        Place(kRightUpperLeg, right.x, 0, right.z);
        Place(kLeftUpperArm, -right.x, 2, -right.z);
        Place(kRightUpperArm, right.x, 2, right.z);
    }
};

TEST(AnimationHumanBody, RootRotationFollowsTheBodyFrame)
{
    // Facing turns about y. With right along +z the x axis has to land on z, a turn of -90
    // degrees, so y is sin(-45°) = -0.7071.
    const struct
    {
        float4 right;
        float4 expected;
    } cases[] = {{float4(1, 0, 0, 0), float4(0, 0, 0, 1)},
                 {float4(-1, 0, 0, 0), float4(0, 1, 0, 0)},
                 {float4(0, 0, 1, 0), float4(0, -0.70710678f, 0, 0.70710678f)}};
    for (const auto& c : cases)
    {
        HumanTestBody body;
        body.PlaceLimbs(c.right);
        AnimationTest::ExpectSameRotation(c.expected, ComputeHumanRootRotation(&body.human, body.global), 1e-6f);
        // A stored root rotation is taken out of the measured one, by multiplying with its
        // conjugate on the right.
        body.human.m_RootX.q = AnimationTest::AxisAngle(0.3, 1, -0.2, 0.7);
        AnimationTest::ExpectSameRotation(AnimationTest::Multiply(c.expected, QuatConj(body.human.m_RootX.q)),
                                          ComputeHumanRootRotation(&body.human, body.global), 1e-5f);
    }
}

TEST(AnimationHumanBody, RootTranslationIsTheMassCentre)
{
    HumanTestBody body;
    // A body symmetric about x = 0: the centre lies on that plane.
    const float side[kLastBodyBone] = {0, -1, 1, -1, 1, -1, 1, 0, 0, 0, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, 0};
    for (int bone = 0; bone < kLastBodyBone; ++bone)
        body.Place(bone, 0.3f * side[bone], float(bone % 7), 0.1f * float(bone % 3 + (side[bone] != 0 ? 0 : 1)));
    // Mirror pairs must share height and depth.
    for (int bone = 0; bone < kLastBodyBone; ++bone)
        if (side[bone] > 0)
        {
            // A right-side bone directly follows its left twin in the numbering, so bone - 1 is
            // the partner.
            body.global->m_X[bone].t.y = body.global->m_X[bone - 1].t.y;
            body.global->m_X[bone].t.z = body.global->m_X[bone - 1].t.z;
        }
    const xform at = ComputeHumanRootX(&body.human, body.global);
    EXPECT_NEAR(0.0f, at.t.x, 1e-6f);

    // Every bone moved by d moves the centre by d.
    const float4 d(2, -1, 0.5f, 0);
    for (int bone = 0; bone < kLastBodyBone; ++bone)
        body.global->m_X[bone].t = body.global->m_X[bone].t + d;
    const xform moved = ComputeHumanRootX(&body.human, body.global);
    AnimationTest::ExpectNear3(at.t + d, moved.t, 1e-5f);
    AnimationTest::ExpectNear4(float4(1, 1, 1, 1), moved.s, 0.0f);

    // A body whose only weight sits in the hips: the centre is the hips' own centre.
    for (int bone = 0; bone < kLastBodyBone; ++bone)
        body.human.m_HumanBoneMass[bone] = bone == kHips ? 1.0f : 0.0f;
    const xform hips = ComputeHumanRootX(&body.human, body.global);
    // The hips' mass is placed at the mean of the two upper legs and the spine, not at the hips
    // node itself.
    const float4 expected = (body.global->m_X[kLeftUpperLeg].t + body.global->m_X[kRightUpperLeg].t + body.global->m_X[kSpine].t) * (1.0f / 3.0f);
    AnimationTest::ExpectNear3(expected, hips.t, 1e-5f);
}

TEST(AnimationHumanBody, GoalTables)
{
    EXPECT_EQ(kLeftLowerLeg, GetGoalBone(kLeftFootGoal, 2));
    EXPECT_EQ(kRightUpperArm, GetGoalBone(kRightHandGoal, 1));
    // With w = 0 this is a half turn, about the diagonal between x and z.
    AnimationTest::ExpectNear4(float4(0.70710677f, 0, 0.70710677f, 0), GetGoalRotationOffset(kLeftHandGoal), 0.0f);
    HumanTestBody body;
    body.Place(kRightLowerArm, 1, 2, 3);
    // The hint for a hand goal is the position of the lower arm's node on the same side.
    AnimationTest::ExpectNear3(float4(1, 2, 3, 0), GetGoalHintPosition(&body.human, body.global, kRightHandGoal), 0.0f);

    Axes axes;
    // A value unlike the default, so the check below proves the call overwrites the axes even when
    // the bone has none.
    axes.m_Length = 9.0f;
    GetHumanBoneAxes(axes, &body.human, kJaw); // the jaw's node has no joint frame: defaults
    EXPECT_EQ(1.0f, axes.m_Length);
    EXPECT_EQ(3u, axes.m_Type);
}
}
