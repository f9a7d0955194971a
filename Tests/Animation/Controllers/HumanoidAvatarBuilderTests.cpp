/*
 * Builds human avatars from a small scene rig and its description, then checks the records that
 * come out. Each test makes a SceneHuman, may alter its description, and passes it to
 * BuildHumanAvatar, which returns an empty string on success or a message naming the fault. The
 * later checks read the built AvatarConstant directly, or go through the Avatar's own queries and
 * setters. Reading a bone means going from body bone to human skeleton node to axes, so the build
 * has to succeed first. The last tests damage a built constant in place and expect
 * FindAvatarConstantFault to name the damaged part.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Avatars/AvatarBuilder.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarConstantCheck.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Tests/Animation/Controllers/HumanoidSceneRig.h"

namespace humanoid_avatar_builder_tests
{
using namespace trovel;
using HumanoidScene::SceneHuman;

// The built human skeleton's node ids are compared with this hash, taken over the full path from
// the build root's own name down, such as "unit/Armature/Hips/Spine/Head".
uint32_t PathHash(const std::string& path) { return ComputeCRC32(path.data(), path.size()); }

// Every test gets a new avatar that stays empty until the test builds it, and the fixture deletes
// it afterwards.
class HumanoidAvatarBuilder : public ::testing::Test
{
protected:
    void SetUp() override { m_Avatar = HumanoidScene::NewAvatar(); }
    void TearDown() override { DeleteObject(m_Avatar); }

    // Follows body bone to human skeleton node to axes id to axes. The avatar must hold a built
    // human and the bone must be mapped: a missing bone has index -1, which would read outside the
    // node array.
    const Axes& BoneAxes(int bone) const
    {
        const Human& human = *m_Avatar->GetAsset()->m_Human;
        const Skeleton& skeleton = *human.m_Skeleton;
        return skeleton.m_AxesArray[skeleton.m_Node[human.m_HumanBoneIndex[bone]].m_AxesId];
    }

    Avatar* m_Avatar = nullptr;
};

// Fixes the expected layout: the unit is avatar node 0 and Armature, the hips' parent, is avatar
// node 1. The human skeleton begins at Armature, so it has one node fewer, 16 against 17.
TEST_F(HumanoidAvatarBuilder, BuildsTheHumanSkeletonFromTheHipsParentDown)
{
    SceneHuman rig;
    ASSERT_EQ("", BuildHumanAvatar(*m_Avatar, *rig.unit, rig.description));
    ASSERT_TRUE(m_Avatar->IsValid());
    EXPECT_TRUE(m_Avatar->IsHuman());
    const AvatarConstant& constant = *m_Avatar->GetAsset();
    const Skeleton& skeleton = *constant.m_AvatarSkeleton;
    const Human& human = *constant.m_Human;
    const Skeleton& humanSkeleton = *human.m_Skeleton;
    ASSERT_EQ(17u, skeleton.m_Count); // unit, Armature and the 15 bones
    ASSERT_EQ(16u, humanSkeleton.m_Count);
    EXPECT_EQ(PathHash("unit/Armature"), humanSkeleton.m_ID[0]);
    // The human skeleton's root is the hips' parent, which is no body bone. It therefore has
    // neither parent nor axes, and 16 nodes carry 15 axes.
    EXPECT_EQ(-1, humanSkeleton.m_Node[0].m_ParentId);
    EXPECT_EQ(-1, humanSkeleton.m_Node[0].m_AxesId);
    EXPECT_EQ(15u, humanSkeleton.m_AxesCount);
    EXPECT_EQ(PathHash("unit/Armature/Hips/Spine/Head"), humanSkeleton.m_ID[human.m_HumanBoneIndex[kHead]]);
    EXPECT_EQ(0, humanSkeleton.m_Node[human.m_HumanBoneIndex[kHips]].m_ParentId);
    // The lower arm is the hand's direct parent in the human skeleton as well; parents are given
    // as human node indices, not avatar ones.
    EXPECT_EQ(human.m_HumanBoneIndex[kLeftLowerArm], humanSkeleton.m_Node[human.m_HumanBoneIndex[kLeftHand]].m_ParentId);
    // The rig maps exactly the required bones, so an index of 0 or more has to coincide with being
    // required; optional bones stay at -1.
    for (int bone = 0; bone < kLastBodyBone; ++bone)
        EXPECT_EQ(IsRequiredBodyBone(bone), human.m_HumanBoneIndex[bone] >= 0) << bone;
    EXPECT_FALSE(human.m_HasLeftHand);
    EXPECT_TRUE(human.m_LeftHand.IsNull());

    // The avatar and human skeletons are tied both ways.
    ASSERT_EQ(16u, constant.m_HumanSkeletonIndexCount);
    // Human node 0 is Armature, which is avatar node 1 because the unit comes before it.
    EXPECT_EQ(1, constant.m_HumanSkeletonIndexArray[0]);
    ASSERT_EQ(17u, constant.m_HumanSkeletonReverseIndexCount);
    // A round trip: the head's human node gives its avatar node, and the reverse table has to lead
    // back to the same human node.
    EXPECT_EQ(human.m_HumanBoneIndex[kHead], constant.m_HumanSkeletonReverseIndexArray[constant.m_HumanSkeletonIndexArray[human.m_HumanBoneIndex[kHead]]]);

    // Built from the description's reference pose, not the scene's: the feet stand 0.05 high.
    EXPECT_NEAR(0.05f, BoneAxes(kLeftFoot).m_Length, 1e-5f);
    EXPECT_NEAR(0.2f, BoneAxes(kHips).m_Length, 1e-5f);
    EXPECT_GT(human.m_Scale, 0.8f);
    EXPECT_LT(human.m_Scale, 1.5f);
    EXPECT_EQ(15u, human.m_ColliderCount);
    // There is one collider for each of the 15 mapped bones, and a bone that isn't mapped, like
    // the chest, has -1.
    EXPECT_EQ(0, human.m_ColliderIndex[kHips]);
    EXPECT_EQ(-1, human.m_ColliderIndex[kChest]);
    EXPECT_NEAR(28.5f / 82.5f, human.m_HumanBoneMass[kSpine], 1e-6f);
    // The default pose is the scene's, the reference pose the description's.
    const int32_t hipsNode = constant.m_HumanSkeletonIndexArray[human.m_HumanBoneIndex[kHips]];
    // Both poses are indexed by avatar node, hence the translation of the hips' human index first.
    // The heights 1.01 and 1.0 differ on purpose, so that mixing up the two poses would show.
    EXPECT_NEAR(1.01f, constant.m_DefaultPose->m_X[hipsNode].t.y, 1e-6f);
    EXPECT_NEAR(1.0f, constant.m_AvatarSkeletonPose->m_X[hipsNode].t.y, 1e-6f);
}

// Limits are described in degrees and stored in radians, and a bone's own limits count only when
// its modified flag is set.
TEST_F(HumanoidAvatarBuilder, ModifiedLimitsReplaceTheDefaultsInRadians)
{
    SceneHuman rig;
    HumanBoneDescription* left = rig.Mapping("LeftUpperArm");
    left->modified = true;
    left->limitMin = float4(-10, -20, -30, 0);
    left->limitMax = float4(10, 20, 30, 0);
    HumanBoneDescription* right = rig.Mapping("RightUpperArm");
    right->limitMin = float4(-1, -1, -1, 0); // ignored: not modified
    rig.description.armTwist = 0.25f;
    rig.description.feetSpacing = 0.1f;
    ASSERT_EQ("", BuildHumanAvatar(*m_Avatar, *rig.unit, rig.description));
    // Radians per degree: a limit of 10 becomes about 0.1745.
    const float k = 0.017453292f;
    AnimationTest::ExpectNear4(float4(-10 * k, -20 * k, -30 * k, 0), BoneAxes(kLeftUpperArm).m_Limit.m_Min, 1e-6f);
    AnimationTest::ExpectNear4(float4(10 * k, 20 * k, 30 * k, 0), BoneAxes(kLeftUpperArm).m_Limit.m_Max, 1e-6f);
    // Still the default range of -90, -100 and -60 degrees. Had the unflagged limits been taken,
    // each would be -1 degree.
    AnimationTest::ExpectNear4(float4(-90 * k, -100 * k, -60 * k, 0), BoneAxes(kRightUpperArm).m_Limit.m_Min, 1e-6f);
    EXPECT_EQ(0.25f, m_Avatar->GetAsset()->m_Human->m_ArmTwist);
    EXPECT_EQ(0.1f, m_Avatar->GetAsset()->m_Human->m_FeetSpacing);
}

// Spoils the description in one way per case and expects the exact message. For duplicates the
// later entry is named first: the pushed 'Extra' comes before the 'Spine' that was already there.
TEST_F(HumanoidAvatarBuilder, EachFaultGivesItsMessageAndAnInvalidAvatar)
{
    const struct
    {
        const char* message;
        // Changes the rig's description before the build.
        std::function<void(SceneHuman&)> spoil;
        // Chooses the object to build on, which is also the name that opens the message.
        bool onWorld;
    } cases[] = {
        {"Required human bone 'Hips' not found", [](SceneHuman& r) { r.Mapping("Hips")->humanName = "Pelvis"; }, false},
        {"Found duplicate human bone 'Spine' with transform 'Extra' and 'Spine'",
         [](SceneHuman& r) { r.description.human.push_back(HumanBoneDescription{"Extra", "Spine", float4(), float4(), false}); }, false},
        {"Found duplicate transform 'Head' for human bone 'Neck' and 'Head'",
         [](SceneHuman& r) { r.description.human.push_back(HumanBoneDescription{"Head", "Neck", float4(), float4(), false}); }, false},
        {"Transform 'Pelvis' for human bone 'Hips' not found", [](SceneHuman& r) { r.Mapping("Hips")->boneName = "Pelvis"; }, false},
        {"Transform 'Foot.L' for human bone 'LeftFoot' not found", [](SceneHuman& r) { r.Mapping("LeftFoot")->boneName = "Foot.L"; }, false},
        {"Hips bone parent 'Armature' must be included in the HumanDescription Skeleton",
         [](SceneHuman& r) { r.description.skeleton.erase(r.description.skeleton.begin() + 1); }, false},
        {"Transform 'LeftUpperLeg' is not an ancestor of 'RightLowerLeg'",
         [](SceneHuman& r) {
             // With the two lower legs swapped, the left one's transform hangs below the right
             // upper leg, so LeftUpperLeg is no longer above it.
             r.Mapping("LeftLowerLeg")->boneName = "RightLowerLeg";
             r.Mapping("RightLowerLeg")->boneName = "LeftLowerLeg";
         }, false},
        {"Hips bone 'world' must have a parent",
         [](SceneHuman& r) {
             // The build root itself becomes the hips here, so there is no parent for the human
             // skeleton to start from. The new skeleton entry lists it like any other bone.
             r.Mapping("Hips")->boneName = "world";
             r.description.skeleton.push_back(SkeletonBoneDescription{"world", float4(), float4(0, 0, 0, 1), float4(1, 1, 1, 1)});
         }, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        // A new rig for every case keeps the faults from adding up. The avatar is shared, so each
        // failed build also has to leave it invalid.
        SceneHuman rig;
        c.spoil(rig);
        Orvix::GameObject& go = c.onWorld ? *rig.world : *rig.unit;
        EXPECT_EQ(std::string("AvatarBuilder '") + go.GetName() + "': " + c.message, BuildHumanAvatar(*m_Avatar, go, rig.description));
        EXPECT_FALSE(m_Avatar->IsValid());
        EXPECT_FALSE(m_Avatar->IsHuman());
    }
}

// Every transform named like the hips gets the hips' index and the last one is taken: when that one is
// not above the mapped bones, the walk up from them would leave the skeleton, so the build fails.
TEST_F(HumanoidAvatarBuilder, AStrayTransformNamedLikeTheHipsFailsTheBuild)
{
    SceneHuman rig;
    // Added to the unit after Armature, this child comes later than the real hips and so is the
    // one taken, though no mapped bone lies below it.
    SceneTest::MakeGameObject("Hips", &rig.unit->GetTransform());
    EXPECT_EQ("AvatarBuilder 'unit': Transform 'Hips' is not below the hips transform 'Hips'",
              BuildHumanAvatar(*m_Avatar, *rig.unit, rig.description));
    EXPECT_FALSE(m_Avatar->IsValid());
}

// The skeleton list is optional. When it is empty the scene supplies all 17 nodes, but their
// reference positions are exactly zero instead of the scene's.
TEST_F(HumanoidAvatarBuilder, WithoutSkeletonBonesEveryTransformIsCollectedAtIdentity)
{
    SceneHuman rig;
    rig.description.skeleton.clear();
    ASSERT_EQ("", BuildHumanAvatar(*m_Avatar, *rig.unit, rig.description));
    const AvatarConstant& constant = *m_Avatar->GetAsset();
    EXPECT_EQ(17u, constant.m_AvatarSkeleton->m_Count);
    for (uint32_t i = 0; i < constant.m_AvatarSkeletonPose->m_Count; ++i)
        AnimationTest::ExpectNear3(float4(), constant.m_AvatarSkeletonPose->m_X[i].t, 0.0f);
}
}

namespace humanoid_avatar_builder_tests
{
// Setters take muscle numbers and degrees, while the axes hold radians per component. Bones the
// rig lacks must be harmless to every query and setter used here.
TEST_F(HumanoidAvatarBuilder, HumanQueriesAndSettersWorkOnTheBuiltAxes)
{
    SceneHuman rig;
    ASSERT_EQ("", BuildHumanAvatar(*m_Avatar, *rig.unit, rig.description));
    m_Avatar->SetMuscleMinMax(20, -30, 30); // Left Upper Leg Twist In-Out: x
    m_Avatar->SetMuscleMinMax(18, -5, 15);  // Left Upper Leg Front-Back: z
    // 30 degrees times 0.0174533 is 0.5235988. The front-back call changes only z, so the x limits
    // set before it survive.
    EXPECT_NEAR(-0.5235988f, BoneAxes(kLeftUpperLeg).m_Limit.m_Min.x, 1e-7f);
    EXPECT_NEAR(0.5235988f, BoneAxes(kLeftUpperLeg).m_Limit.m_Max.x, 1e-7f);
    EXPECT_NEAR(15 * 0.017453292f, BoneAxes(kLeftUpperLeg).m_Limit.m_Max.z, 1e-7f);
    m_Avatar->SetMuscleMinMax(6, -1, 1); // the neck is missing: nothing happens

    const struct
    {
        int id;
        // A pointer to member lets one loop check that each id reaches its own field.
        float Human::*setting;
    } settings[] = {{0, &Human::m_ArmTwist}, {3, &Human::m_LegTwist}, {6, &Human::m_FeetSpacing}};
    for (const auto& s : settings)
    {
        m_Avatar->SetParameter(s.id, 0.375f);
        // 0.375 has an exact float value, so equality can be tested without a tolerance.
        EXPECT_EQ(0.375f, m_Avatar->GetAsset()->m_Human.Get()->*s.setting) << s.id;
    }
    // A copy of the whole record, compared byte by byte below: ids on either side of the valid
    // range, 7 and -1, must not write to any field.
    const Human before = *m_Avatar->GetAsset()->m_Human;
    m_Avatar->SetParameter(7, 9.0f);
    m_Avatar->SetParameter(-1, 9.0f);
    EXPECT_EQ(0, std::memcmp(&before, m_Avatar->GetAsset()->m_Human.Get(), sizeof(Human)));

    EXPECT_NEAR(0.05f, m_Avatar->GetAxisLength(kLeftFoot), 1e-5f);
    // A missing bone has length 0, and further down its limit sign is 1 and it has no collider.
    EXPECT_EQ(0.0f, m_Avatar->GetAxisLength(kChest));
    EXPECT_EQ(0.0f, m_Avatar->GetAxisLength(24)); // no left hand
    const Quaternionf post = m_Avatar->GetPostRotation(kHead);
    EXPECT_NEAR(1.0f, post.x * post.x + post.y * post.y + post.z * post.z + post.w * post.w, 1e-5f);
    const Vector3f sign = m_Avatar->GetLimitSign(kRightUpperArm);
    EXPECT_EQ(-1.0f, sign.x);
    EXPECT_EQ(1.0f, m_Avatar->GetLimitSign(kChest).x);
    EXPECT_TRUE(m_Avatar->HasCollider(kHips));
    EXPECT_FALSE(m_Avatar->HasCollider(kChest));
    EXPECT_FALSE(m_Avatar->HasCollider(30));
    // The built frames carry the roll of muscle values back and forth.
    const Quaternionf parent(0, 0, 0, 1);
    const Quaternionf rolled = m_Avatar->GetZYRoll(kLeftUpperArm, Vector3f(0.5f, 0, 0));
    // w is the cosine of half the angle, so a value below 0.9999 means a turn of more than about
    // 0.028 radians: the muscle value did roll the bone.
    EXPECT_LT(rolled.w, 0.9999f);
    // A bone at rest in its joint frame has no swing: what is left is the frame's pre-rotation.
    const Quaternionf pre = m_Avatar->GetPreRotation(kLeftUpperArm);
    // Pre-rotation times the inverse of the post-rotation is the local rotation at which the joint
    // frame reads as identity.
    const Quaternionf rest = pre * Conjugate(m_Avatar->GetPostRotation(kLeftUpperArm));
    const Quaternionf kept = m_Avatar->GetZYPostQ(kLeftUpperArm, parent, rest);
    // q and -q are the same rotation, so the absolute value of the dot product is compared with 1.
    EXPECT_NEAR(std::fabs(pre.x * kept.x + pre.y * kept.y + pre.z * kept.z + pre.w * kept.w), 1.0f, 1e-5f);
}

// Before any build there is no human to read, so setters do nothing and queries answer with zero
// length, identity rotation, sign 1 and no collider.
TEST_F(HumanoidAvatarBuilder, AnEmptyAvatarAnswersNeutralValues)
{
    m_Avatar->SetMuscleMinMax(20, -30, 30);
    m_Avatar->SetParameter(0, 1.0f);
    EXPECT_EQ(0.0f, m_Avatar->GetAxisLength(kLeftFoot));
    EXPECT_EQ(1.0f, m_Avatar->GetPreRotation(kHips).w);
    EXPECT_EQ(1.0f, m_Avatar->GetLimitSign(kHips).z);
    EXPECT_FALSE(m_Avatar->HasCollider(kHips));
    EXPECT_EQ(1.0f, m_Avatar->GetZYRoll(kHips, Vector3f(1, 1, 1)).w);
    // The rotation passed in is a half turn about y, yet identity comes back: the arguments are
    // not used without a human.
    EXPECT_EQ(1.0f, m_Avatar->GetZYPostQ(kHips, Quaternionf(0, 0, 0, 1), Quaternionf(0, 1, 0, 0)).w);
    EXPECT_FALSE(m_Avatar->IsValid());
}
}

namespace humanoid_avatar_builder_tests
{
// The load check on a built human's blob, spoiled one part at a time in place and put back.
TEST_F(HumanoidAvatarBuilder, HumanPartsOutOfRangeAreFaults)
{
    SceneHuman rig;
    ASSERT_EQ("", BuildHumanAvatar(*m_Avatar, *rig.unit, rig.description));
    // The field pointers in the table point into the avatar's own constant, so const is cast away
    // to edit it in place.
    AvatarConstant& constant = const_cast<AvatarConstant&>(*m_Avatar->GetAsset());
    // A clean result first, so that each fault found later can only come from the value just
    // written.
    ASSERT_EQ(nullptr, FindAvatarConstantFault(&constant));
    Human& human = *constant.m_Human;
    // Most values are the first one out of range: 15 colliders allow 0 to 14, 17 avatar nodes 0 to
    // 16, and 16 human nodes 0 to 15. Parent 5 for node 2 is within range but not before its
    // child. A mapped bone whose node has no axes is reported under the bone index.
    const struct
    {
        const char* fault;
        int32_t* field;
        int32_t value;
    } cases[] = {
        {"m_Human.m_HumanBoneIndex", &human.m_HumanBoneIndex[kHead], 99},
        {"m_Human.m_HumanBoneIndex", &human.m_HumanBoneIndex[kLeftFoot], -1}, // a required bone
        {"m_Human.m_HumanBoneIndex", &human.m_Skeleton->m_Node[human.m_HumanBoneIndex[kSpine]].m_AxesId, -1},
        {"m_Human.m_ColliderIndex", &human.m_ColliderIndex[kHips], 15},
        {"m_HumanSkeletonIndexArray", &constant.m_HumanSkeletonIndexArray[3], 17},
        {"m_HumanSkeletonReverseIndexArray", &constant.m_HumanSkeletonReverseIndexArray[4], 16},
        {"m_Human.m_Skeleton", &human.m_Skeleton->m_Node[2].m_ParentId, 5},
        {"m_Human.m_Skeleton", &human.m_Skeleton->m_Node[2].m_ParentId, -1}, // a second root
    };
    for (const auto& c : cases)
    {
        // The old value goes back after each check, otherwise the next case would still meet this
        // fault.
        const int32_t kept = *c.field;
        *c.field = c.value;
        EXPECT_STREQ(c.fault, FindAvatarConstantFault(&constant)) << c.value;
        *c.field = kept;
    }
    EXPECT_EQ(nullptr, FindAvatarConstantFault(&constant));
}

// A human's passes write the avatar skeleton's pose: one stored without it is refused.
TEST_F(HumanoidAvatarBuilder, AHumanWithoutItsAvatarSkeletonOrPoseIsAFault)
{
    SceneHuman rig;
    ASSERT_EQ("", BuildHumanAvatar(*m_Avatar, *rig.unit, rig.description));
    AvatarConstant& constant = const_cast<AvatarConstant&>(*m_Avatar->GetAsset());
    // Reset only detaches the part from the constant; the kept pointer is what allows it to be
    // attached again.
    SkeletonPose* pose = constant.m_AvatarSkeletonPose.Get();
    constant.m_AvatarSkeletonPose.Reset();
    EXPECT_STREQ("m_AvatarSkeletonPose", FindAvatarConstantFault(&constant));
    // The pose is restored before the skeleton is taken away, so that only one part is missing at
    // a time.
    constant.m_AvatarSkeletonPose = pose;
    Skeleton* skeleton = constant.m_AvatarSkeleton.Get();
    constant.m_AvatarSkeleton.Reset();
    EXPECT_STREQ("m_AvatarSkeleton", FindAvatarConstantFault(&constant));
    constant.m_AvatarSkeleton = skeleton;
    EXPECT_EQ(nullptr, FindAvatarConstantFault(&constant));
}
}
