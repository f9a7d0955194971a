#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Avatars/HierarchyOptimizer.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Skeleton/AxesConversion.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Clips/AnimationBinding.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Animation/Animator/AnimatorTestSupport.h"
#include "Tests/Animation/Clips/ClipTestSupport.h"
#include "Tests/Animation/Controllers/HumanoidSceneRig.h"

namespace animator_humanoid_tests
{
using namespace trovel;
using clip_test_support::MakeBlob;
using clip_test_support::MakeClip;
using HumanoidScene::Proportions;
using HumanoidScene::SceneHuman;

// First curve slots of a muscle clip: the body root's translation, then the body muscles.
const int kRootTranslationSlot = 7;
const int kBodyMuscleSlot = 42;
// The feet goals' groups (translation, then rotation).
const int kLeftFootSlot = 14;
const int kRightFootSlot = 21;

typedef std::vector<std::pair<int, float> > MuscleValues;

// Muscles on the bones a 15-bone human has.
MuscleValues ClipMuscles()
{
    return {{0, 0.3f}, {1, -0.2f}, {2, 0.25f}, {9, -0.4f}, {11, 0.2f}, {18, 0.5f}, {19, -0.3f}, {20, 0.2f},
            {21, -0.6f}, {22, 0.1f}, {23, 0.4f}, {24, -0.2f}, {26, -0.35f}, {29, -0.5f}, {36, 0.5f}, {37, -0.3f},
            {38, 0.3f}, {39, -0.45f}, {40, 0.2f}, {41, 0.3f}, {42, -0.25f}, {45, -0.2f}, {48, 0.6f}, {50, -0.3f}};
}

// Gives the clip's blob its constant curves and its start body (at 0.95, as an import records it).
void FinishHumanoidClip(AnimationClip& clip, ClipMuscleConstant* blob, const std::vector<float>& constants)
{
    float* data = static_cast<float*>(clip.GetBlobAllocator().Allocate(constants.size() * sizeof(float), 4));
    std::memcpy(data, constants.data(), constants.size() * sizeof(float));
    blob->m_Clip->m_ConstantClip.data.Set(data);
    blob->m_Clip->m_ConstantClip.dataSize = static_cast<uint32_t>(constants.size());
    blob->m_StartX.t = float4(0.0f, 0.95f, 0.0f, 0.0f);
    clip.SetMuscleClip(blob, static_cast<uint32_t>(GetClipMuscleConstantSize(blob)));
}

// A one-second humanoid clip holding the body at 0.95 and `muscles`, one
// constant curve each; with `armatureY`, its first curves also hold the
// transform at `path` (no human bone) at that height.
AnimationClip* HumanoidClip(const char* name, const MuscleValues& muscles, const float* armatureY = nullptr,
                            const char* path = "Armature")
{
    AnimationClip* clip = MakeClip(name);
    ClipMuscleConstant* blob = MakeBlob(*clip, {}, 0);
    std::vector<float> values;
    if (armatureY != nullptr)
    {
        values = {0.0f, *armatureY, 0.0f};
        GenericBinding position;
        position.path = ComputeCRC32(path, std::strlen(path));
        position.attribute = kBindTransformPosition;
        position.classID = ClassID_Transform;
        clip->GetBindingConstant().genericBindings.push_back(position);
    }
    for (float body : {0.0f, 0.95f, 0.0f})
    {
        blob->m_IndexArray[kRootTranslationSlot + (values.size() % 3)] = static_cast<int32_t>(values.size());
        values.push_back(body);
    }
    for (const std::pair<int, float>& m : muscles)
    {
        blob->m_IndexArray[kBodyMuscleSlot + m.first] = static_cast<int32_t>(values.size());
        values.push_back(m.second);
    }
    FinishHumanoidClip(*clip, blob, values);
    return clip;
}

// One streamed curve: from `start` at `slope` a second for one second, then held.
std::vector<uint32_t> LinearStream(float start, float slope)
{
    std::vector<uint32_t> stream;
    using clip_test_support::Word;
    for (float time : {0.0f, 1.0f, std::numeric_limits<float>::infinity()})
    {
        const bool first = time == 0.0f;
        stream.insert(stream.end(), {Word(time), 1u, 0u, Word(0.0f), Word(0.0f), Word(first ? slope : 0.0f),
                                     Word(first ? start : start + slope)});
    }
    return stream;
}

// A one-second humanoid clip standing the body at 0.95 with the feet below
// the hips, the left foot striding forward along x at 0.5 a second (its one
// streamed curve).
AnimationClip* StridingClip(const char* name)
{
    AnimationClip* clip = MakeClip(name);
    ClipMuscleConstant* blob = MakeBlob(*clip, LinearStream(-0.1f, 0.5f), 1);
    blob->m_IndexArray[kLeftFootSlot] = 0;
    // Constant curves follow the streamed one: the body, the rest of the left foot, the right foot.
    const std::pair<int, float> constants[] = {{kRootTranslationSlot, 0.0f}, {kRootTranslationSlot + 1, 0.95f},
                                               {kRootTranslationSlot + 2, 0.0f}, {kLeftFootSlot + 1, -0.9f},
                                               {kLeftFootSlot + 2, 0.0f}, {kRightFootSlot, 0.1f},
                                               {kRightFootSlot + 1, -0.9f}, {kRightFootSlot + 2, 0.0f}};
    std::vector<float> values;
    for (const std::pair<int, float>& c : constants)
    {
        blob->m_IndexArray[c.first] = static_cast<int32_t>(1 + values.size());
        values.push_back(c.second);
    }
    FinishHumanoidClip(*clip, blob, values);
    return clip;
}

// A one-second humanoid clip whose body travels along x at 1 a second (its
// one streamed curve), standing at 0.95.
AnimationClip* TravellingClip(const char* name)
{
    AnimationClip* clip = MakeClip(name);
    ClipMuscleConstant* blob = MakeBlob(*clip, LinearStream(0.0f, 1.0f), 1);
    blob->m_IndexArray[kRootTranslationSlot] = 0;
    blob->m_IndexArray[kRootTranslationSlot + 1] = 1;
    blob->m_IndexArray[kRootTranslationSlot + 2] = 2;
    blob->m_IndexArray[kBodyMuscleSlot] = 3;
    FinishHumanoidClip(*clip, blob, {0.95f, 0.0f, 0.3f});
    return clip;
}

// Stands for a script with OnAnimatorIK: while armed, asks for the left hand at `target`.
class IKListener : public Orvix::Component
{
public:
    explicit IKListener(MemLabelIdentifier label) : Orvix::Component(label) {}
    int GetClassIDVirtual() const override { return ClassID_MonoBehaviour; }
    uint32_t GetMessageBits() const override { return 0x80; }

    Animator* animator = nullptr;
    bool armed = false;
    Vector3f target;
    int heard = 0;
    bool inPass = false;
    Vector3f animatedHand;
    std::vector<Quaternionf> rotationsRead; // each goal's after setting it
    trovel::float4 lookAtWeight;
};

void HearAnimatorIK(Object* receiver, int, MessageData&)
{
    IKListener* listener = static_cast<IKListener*>(receiver);
    ++listener->heard;
    listener->inPass = listener->animator->CheckIfInIKPass();
    listener->animatedHand = listener->animator->GetIKPosition(kLeftHandGoal);
    if (!listener->armed)
        return;
    Animator& animator = *listener->animator;
    animator.SetIKPosition(kLeftHandGoal, listener->target);
    animator.SetIKPositionWeight(kLeftHandGoal, 1.0f);
    listener->rotationsRead.clear();
    for (int goal = 0; goal < 4; ++goal)
    {
        const Quaternionf before = animator.GetIKRotation(goal);
        animator.SetIKRotation(goal, Quaternionf(0.0f, 0.0f, 2.0f, 2.0f));
        listener->rotationsRead.push_back(animator.GetIKRotation(goal));
        animator.SetIKRotation(goal, before);
    }
    animator.SetLookAtWeight(0.5f, 1.0f, 0.8f, 0.4f, 0.3f);
    listener->lookAtWeight = animator.GetHumanPose()->m_LookAtWeight;
    animator.SetLookAtWeight(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

void RegisterIKListenerHandlers() { RegisterMessageHandler(ClassID_MonoBehaviour, kOnAnimatorIK, &HearAnimatorIK, 0); }
const bool kIKHandlersAdded = (AnimationTest::MessageHandlerRegistrars().push_back(&RegisterIKListenerHandlers), true);

// A human of the given proportions with an avatar built from it, and an
// Animator playing one humanoid clip on it.
struct PlayingHuman
{
    std::unique_ptr<SceneHuman> owned; // goes first, with the Animator
    SceneHuman& scene;
    Avatar* avatar = nullptr;
    AnimationClip* clip = nullptr;
    AnimatorController* controller = nullptr;
    Animator* animator = nullptr;
    IKListener* listener = nullptr;
    AnimationClip* upperClip = nullptr;

    // `played` (the pose clip when null) is taken over; IK on the feet only when asked.
    // With `upperMask`, an override layer of weight 1 plays the pose clip on that mask.
    explicit PlayingHuman(const Proportions& proportions, AnimationClip* played = nullptr, bool feetIK = false,
                          const HumanPoseMask* upperMask = nullptr)
        : owned(new SceneHuman(proportions)), scene(*owned)
    {
        // Twist stays on the bone that has it, so each bone reads back the clip's own muscles.
        HumanDescription& description = scene.description;
        description.armTwist = description.foreArmTwist = description.upperLegTwist = description.legTwist = 1.0f;
        avatar = HumanoidScene::NewAvatar();
        EXPECT_EQ("", BuildHumanAvatar(*avatar, *scene.unit, scene.description));
        clip = played != nullptr ? played : HumanoidClip("Pose", ClipMuscles());
        ControllerDescription d = AnimatorTest::SingleStateDescription();
        d.layers[0].states[0].motion = 0;
        if (upperMask != nullptr)
        {
            ControllerDescription::Layer upper;
            upper.name = "Upper";
            ControllerDescription::State wave;
            wave.name = "Wave";
            wave.motion = 1;
            upper.states.push_back(wave);
            upper.defaultWeight = 1.0f;
            d.layers.push_back(upper);
        }
        controller = AnimatorTest::NewBuiltController(d);
        // The pose clip has no foot goals for IK on the feet to reach for.
        const ControllerConstant* constant = controller->GetControllerConstant();
        const StateMachineConstant* machine = GetLink(constant->m_StateMachineArray, constant->m_StateMachineCount, 0);
        const_cast<StateConstant*>(GetLink(machine->m_StateConstantArray, machine->m_StateConstantCount, 0))->m_IKOnFeet = feetIK;
        AnimationClipVector clips(kMemAnimation);
        clips.push_back(PPtr<AnimationClip>(clip));
        if (upperMask != nullptr)
        {
            const_cast<LayerConstant*>(GetLink(constant->m_LayerArray, constant->m_LayerCount, 1))->m_BodyMask = *upperMask;
            upperClip = HumanoidClip("Pose", ClipMuscles());
            clips.push_back(PPtr<AnimationClip>(upperClip));
        }
        controller->SetAnimationClips(clips);
        listener = NewObjectWithLabel<IKListener>(kMemBaseObject);
        Object::AssignNewInstanceID(listener);
        scene.unit->AddComponentInternal(listener);
        AddComponentsByName(*scene.unit, "Animator", nullptr);
        animator = static_cast<Animator*>(scene.unit->QueryComponentExactClassID(ClassID_Animator));
        animator->SetAvatar(avatar);
        animator->SetRuntimeAnimatorController(controller);
        listener->animator = animator;
    }

    ~PlayingHuman()
    {
        owned.reset();
        AnimatorTest::ReleaseController(controller);
        DeleteObject(clip);
        if (upperClip != nullptr)
            DeleteObject(upperClip);
        DeleteObject(avatar);
    }

    Transform& Bone(int bone) { return scene.bones[bone]->GetTransform(); }

    // The muscle values a bone's transform holds, through the avatar's joint frames.
    float4 BoneMuscles(int bone)
    {
        const Human& human = *avatar->GetAsset()->m_Human;
        const Skeleton& skeleton = *human.m_Skeleton;
        const Axes& axes = skeleton.m_AxesArray[skeleton.m_Node[human.m_HumanBoneIndex[bone]].m_AxesId];
        const Quaternionf q = Bone(bone).GetLocalRotation();
        return AxesToMuscles(axes, float4(q.x, q.y, q.z, q.w));
    }

    // A body muscle's value as its bone's transform holds it.
    float Muscle(int muscle)
    {
        const int bone = BodyBoneFromMuscle(muscle);
        int dof = 0;
        while (dof < 2 && BodyMuscleFromBone(bone, dof) != muscle)
            ++dof;
        return BoneMuscles(bone)[dof];
    }
};

// Muscles read back from each scene's transforms; the conversions' fast trigonometry costs a few
// 1e-4 on the way there and back, the same on every skeleton.
TEST(HumanoidAnimator, AClipGivesTheSameMusclesOnDifferentlyProportionedSkeletons)
{
    std::vector<std::vector<float> > read;
    for (const Proportions& proportions : {Proportions(), HumanoidScene::TallProportions()})
    {
        SCOPED_TRACE(proportions.legs);
        PlayingHuman rig(proportions);
        ASSERT_TRUE(rig.animator->IsBound());
        EXPECT_TRUE(rig.animator->IsHuman());
        rig.animator->Update(0.1f);
        std::vector<float> muscles(kBodyMuscleCount, 0.0f);
        for (const std::pair<int, float>& m : ClipMuscles())
        {
            muscles[m.first] = rig.Muscle(m.first);
            EXPECT_NEAR(m.second, muscles[m.first], 5e-4f) << GetHumanMuscleName(m.first);
        }
        read.push_back(muscles);
    }
    for (int muscle = 0; muscle < kBodyMuscleCount; ++muscle)
        EXPECT_NEAR(read[0][muscle], read[1][muscle], 1e-4f) << GetHumanMuscleName(muscle);
}

TEST(HumanoidAnimator, AScriptsHandGoalInReachIsMet)
{
    PlayingHuman rig{Proportions()};
    rig.animator->Update(0.1f);
    ASSERT_EQ(1, rig.listener->heard);
    EXPECT_TRUE(rig.listener->inPass);
    EXPECT_FALSE(rig.animator->CheckIfInIKPass());
    // The goal scripts read is the animated hand, in the world.
    const Vector3f hand = rig.Bone(kLeftHand).GetPosition();
    EXPECT_NEAR(0.0f, Magnitude(rig.listener->animatedHand - hand), 1e-4f);

    const Vector3f shoulder = rig.Bone(kLeftUpperArm).GetPosition();
    rig.listener->target = shoulder + (hand - shoulder) * 0.8f + Vector3f(0.0f, 0.05f, 0.05f);
    rig.listener->armed = true;
    rig.animator->Update(0.1f);
    EXPECT_LT(Magnitude(rig.listener->target - rig.Bone(kLeftHand).GetPosition()), 1e-3f);

    // Rotations go through each goal's frame and come back as set, normalized.
    ASSERT_EQ(4u, rig.listener->rotationsRead.size());
    for (const Quaternionf& q : rig.listener->rotationsRead)
        AnimationTest::ExpectSameRotation(float4(0.0f, 0.0f, 0.70710677f, 0.70710677f), float4(q.x, q.y, q.z, q.w), 1e-6f);
    AnimationTest::ExpectNear4(float4(0.3f, 0.5f, 0.4f, 0.2f), rig.listener->lookAtWeight, 1e-7f);
    // Weights last for the pass that set them.
    EXPECT_EQ(0.0f, rig.animator->GetHumanPose()->m_GoalArray[kLeftHandGoal].m_WeightT);
}

TEST(HumanoidAnimator, GoalsOutsideTheIKPassAreNeitherReadNorWritten)
{
    PlayingHuman rig{Proportions()};
    rig.animator->Update(0.1f);
    rig.animator->SetIKPositionWeight(kLeftHandGoal, 1.0f);
    rig.animator->SetIKPosition(kLeftHandGoal, Vector3f(5.0f, 5.0f, 5.0f));
    EXPECT_EQ(0.0f, rig.animator->GetIKPositionWeight(kLeftHandGoal));
    EXPECT_EQ(Vector3f::zero, rig.animator->GetIKPosition(kLeftHandGoal));
    // The body needs no IK pass: it is the pose's, placed in the world.
    EXPECT_NE(Vector3f::zero, rig.animator->GetBodyPosition());
}

TEST(HumanoidAnimator, EvaluationSettingsLiveWithTheBinding)
{
    PlayingHuman rig{Proportions()};
    Animator& animator = *rig.animator;
    EXPECT_EQ(1.0f, animator.GetFeetPivotActive());
    animator.SetFeetPivotActive(0.25f);
    animator.SetStabilizeFeet(true);
    EXPECT_EQ(0.25f, animator.GetFeetPivotActive());
    EXPECT_TRUE(animator.GetStabilizeFeet());
    animator.Update(0.1f);
    EXPECT_EQ(0.5f, animator.GetPivotWeight());
    // The foot's length down to its sole, from the avatar's joint frames.
    const Human& human = *rig.avatar->GetAsset()->m_Human;
    const Skeleton& skeleton = *human.m_Skeleton;
    const float left = skeleton.m_AxesArray[skeleton.m_Node[human.m_HumanBoneIndex[kLeftFoot]].m_AxesId].m_Length;
    EXPECT_GT(left, 0.0f);
    EXPECT_EQ(left, animator.GetFeetBottomHeight(true));

    // Generic: a fresh binding, no feet, an identity body.
    animator.SetAvatar(nullptr);
    ASSERT_TRUE(animator.IsBound());
    EXPECT_FALSE(animator.IsHuman());
    EXPECT_FALSE(animator.IsOptimizable()) << "no avatar";
    EXPECT_EQ(1.0f, animator.GetFeetPivotActive());
    EXPECT_FALSE(animator.GetStabilizeFeet());
    EXPECT_EQ(0.0f, animator.GetFeetBottomHeight(true));
    animator.Update(0.1f);
    EXPECT_EQ(Quaternionf::identity(), animator.GetBodyRotation());

    // Unbound: settings read 0 and writes are dropped.
    animator.SetRuntimeAnimatorController(nullptr);
    ASSERT_FALSE(animator.IsBound());
    animator.SetFeetPivotActive(0.75f);
    EXPECT_EQ(0.0f, animator.GetFeetPivotActive());
    EXPECT_EQ(0.0f, animator.GetPivotWeight());
}

// Stabilized feet may go as fast as the clips move them: a striding foot is
// not held back.
TEST(HumanoidAnimator, StabilizedFeetFollowTheirClipsPace)
{
    std::vector<float> strides;
    for (bool stabilize : {false, true})
    {
        PlayingHuman rig(Proportions(), StridingClip("Stride"), true);
        rig.animator->SetStabilizeFeet(stabilize);
        rig.animator->Update(0.1f);
        const float start = rig.Bone(kLeftFoot).GetPosition().x;
        const Vector3f right = rig.Bone(kRightFoot).GetPosition();
        rig.animator->Update(0.1f);
        rig.animator->Update(0.1f);
        strides.push_back(rig.Bone(kLeftFoot).GetPosition().x - start);
        EXPECT_LT(Magnitude(right - rig.Bone(kRightFoot).GetPosition()), 1e-5f) << "the right foot stands";
    }
    // 0.5 a second for 0.2 s, in the human's proportions.
    EXPECT_GT(strides[0], 0.09f);
    EXPECT_NEAR(strides[0], strides[1], 1e-3f);
}

TEST(HumanoidAnimator, TheFeetPivotMovesOntoTheStandingFoot)
{
    PlayingHuman rig(Proportions(), StridingClip("Stride"));
    rig.animator->SetApplyRootMotion(true);
    rig.animator->Update(0.1f);
    rig.animator->Update(0.1f);
    EXPECT_EQ(1.0f, rig.animator->GetPivotWeight()) << "only the left foot moves";
    EXPECT_LT(Magnitude(rig.scene.unit->GetTransform().GetPosition()), 1e-5f) << "the standing foot holds the body";
    // A step without time moves no foot: the pivot goes back to the middle.
    rig.animator->Update(0.0f);
    EXPECT_EQ(0.5f, rig.animator->GetPivotWeight());
}

TEST(HumanoidAnimator, CurvesOnTransformsHaveTheLastWordOverTheAvatarsPose)
{
    const float height = 0.3f;
    PlayingHuman rig(Proportions(), HumanoidClip("PoseAndArmature", ClipMuscles(), &height));
    rig.animator->Update(0.1f);
    Transform& armature = rig.scene.unit->GetTransform().GetChild(0);
    ASSERT_STREQ("Armature", armature.GetName());
    EXPECT_EQ(height, armature.GetLocalPosition().y);
    // The human bones still take the clip's muscles.
    EXPECT_NEAR(0.3f, rig.Muscle(0), 5e-4f) << GetHumanMuscleName(0);
}

TEST(HumanoidAnimator, HumanBonesNameTheirTransforms)
{
    PlayingHuman rig{Proportions()};
    Animator& animator = *rig.animator;
    EXPECT_EQ(&rig.Bone(kLeftHand), animator.GetBoneTransform(kLeftHand));
    EXPECT_EQ(&rig.Bone(kHips), animator.GetBoneTransform(kHips));
    const int absent[] = {kChest, -1, 54}; // no chest in this rig; outside the bones
    for (int bone : absent)
        EXPECT_EQ(nullptr, animator.GetBoneTransform(bone)) << bone;
    EXPECT_TRUE(animator.IsBoneTransform(&rig.Bone(kLeftHand)));
    EXPECT_TRUE(animator.IsBoneTransform(&rig.scene.unit->GetTransform().GetChild(0))) << "the armature is a node";
    EXPECT_FALSE(animator.IsBoneTransform(&rig.scene.world->GetTransform()));
    EXPECT_FALSE(animator.IsBoneTransform(nullptr));
}

// The bindings read the avatar's blob: a rebuilt avatar drops them before its old blob goes.
TEST(HumanoidAnimator, ARebuiltAvatarUnbindsTheAnimator)
{
    PlayingHuman rig{Proportions()};
    rig.animator->Update(0.1f);
    ASSERT_TRUE(rig.animator->IsBound());
    ASSERT_EQ("", BuildHumanAvatar(*rig.avatar, *rig.scene.unit, rig.scene.description));
    EXPECT_FALSE(rig.animator->IsBound());
    rig.animator->Update(0.1f);
    EXPECT_TRUE(rig.animator->IsHuman());
    EXPECT_NEAR(0.3f, rig.Muscle(0), 5e-4f) << GetHumanMuscleName(0);
}

// The one-second pose clip does not travel: only the match moves the root.
// Also on a scaled unit, whose root motion travels in its scale.
TEST(HumanoidAnimator, AMatchedRootReachesItsTargetByTheWindowsEnd)
{
    for (float unitScale : {1.0f, 2.0f})
    {
    SCOPED_TRACE(unitScale);
    PlayingHuman rig{Proportions()};
    Animator& animator = *rig.animator;
    animator.SetApplyRootMotion(true);
    rig.scene.unit->GetTransform().SetLocalScale(Vector3f(unitScale, unitScale, unitScale));
    animator.Update(0.1f);
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.5707964f);
    // Height is not matched: the root stays on the ground.
    animator.MatchTarget(Vector3f(1.0f, 0.5f, 2.0f), turned, 0, Vector3f(1.0f, 0.0f, 1.0f), 1.0f, 0.0f, 0.5f);
    ASSERT_TRUE(animator.IsMatchingTarget());
    EXPECT_NEAR(0.1f, animator.GetMatchStartTime(), 1e-5f);
    Transform& root = rig.scene.unit->GetTransform();
    // At 0.2 of a window ending at 0.5 the step takes a third of the way.
    animator.Update(0.1f);
    EXPECT_TRUE(animator.IsMatchingTarget());
    EXPECT_LT(Magnitude(root.GetPosition() - Vector3f(1.0f / 3.0f, 0.0f, 2.0f / 3.0f)), 1e-3f);
    animator.Update(0.1f);
    animator.Update(0.1f);
    EXPECT_FALSE(animator.IsMatchingTarget()) << "the last step of the window ends the match";
    EXPECT_LT(Magnitude(root.GetPosition() - Vector3f(1.0f, 0.0f, 2.0f)), 1e-3f);
    EXPECT_GT(std::fabs(Dot(root.GetRotation(), turned)), 0.9999f);
    // The root then stays there.
    animator.Update(0.1f);
    EXPECT_LT(Magnitude(root.GetPosition() - Vector3f(1.0f, 0.0f, 2.0f)), 1e-3f);
    }
}

TEST(HumanoidAnimator, ACompletedMatchPutsTheBodyOnItsTargetAtOnce)
{
    PlayingHuman rig{Proportions()};
    Animator& animator = *rig.animator;
    animator.SetApplyRootMotion(true);
    animator.Update(0.1f);
    const Vector3f wanted(-1.0f, 2.0f, 0.5f);
    animator.MatchTarget(wanted, Quaternionf::identity(), 1, Vector3f(1.0f, 1.0f, 1.0f), 0.0f, 0.0f, 0.9f);
    animator.Update(0.1f);
    const Vector3f halfway = animator.GetTargetPosition();
    EXPECT_GT(Magnitude(halfway - wanted), 0.1f) << "one step of eight moves an eighth of the way";
    animator.InterruptMatchTarget(true);
    EXPECT_TRUE(animator.IsMatchingTarget()) << "completing waits for the evaluation";
    animator.Update(0.1f);
    EXPECT_FALSE(animator.IsMatchingTarget());
    EXPECT_LT(Magnitude(animator.GetTargetPosition() - wanted), 1e-3f);
    EXPECT_LT(Magnitude(animator.GetTargetPosition() - animator.GetBodyPosition()), 1e-3f) << "the body is the target";
}

TEST(HumanoidAnimator, AnInterruptedMatchMovesNothing)
{
    PlayingHuman rig{Proportions()};
    Animator& animator = *rig.animator;
    animator.SetApplyRootMotion(true);
    animator.Update(0.1f);
    animator.MatchTarget(Vector3f(3.0f, 0.0f, 0.0f), Quaternionf::identity(), 0, Vector3f(1.0f, 1.0f, 1.0f), 0.0f, 0.0f, 0.9f);
    animator.InterruptMatchTarget(false);
    EXPECT_FALSE(animator.IsMatchingTarget());
    animator.Update(0.1f);
    EXPECT_LT(Magnitude(rig.scene.unit->GetTransform().GetPosition()), 1e-5f) << "an interrupted match moves nothing";
}

// The pose clip holds the body upright without goals: a goal's target turns
// only by the goal's frame, as its IK rotation does.
TEST(HumanoidAnimator, AGoalsTargetRotationIsShownInItsBonesFrame)
{
    const struct
    {
        int target;
        float4 rotation;
    } cases[] = {{1, float4(0, 0, 0, 1)},
                 {2, float4(0.5f, -0.5f, 0.5f, 0.5f)},
                 {5, float4(0, 0.70710677f, 0, 0.70710677f)}};
    for (const auto& c : cases)
    {
        PlayingHuman rig{Proportions()};
        Animator& animator = *rig.animator;
        animator.Update(0.1f);
        animator.MatchTarget(Vector3f::zero, Quaternionf::identity(), c.target, Vector3f::zero, 0.0f, 0.0f, 0.9f);
        animator.Update(0.1f);
        ASSERT_TRUE(animator.IsMatchingTarget()) << c.target;
        const Quaternionf q = animator.GetTargetRotation();
        AnimationTest::ExpectSameRotation(c.rotation, float4(q.x, q.y, q.z, q.w), 1e-5f);
    }
}

// Played back, a human's frame puts the root where root motion had taken it when recorded.
TEST(HumanoidAnimator, PlaybackPutsTheRootWhereTheRecordingHadIt)
{
    PlayingHuman rig(Proportions(), TravellingClip("Travel"));
    Animator& animator = *rig.animator;
    animator.SetApplyRootMotion(true);
    Transform& root = rig.scene.unit->GetTransform();
    animator.Update(0.1f);
    animator.StartRecording(0);
    std::vector<Vector3f> recorded;
    for (int i = 0; i < 4; ++i)
    {
        animator.Update(0.1f);
        recorded.push_back(root.GetPosition());
    }
    ASSERT_GT(recorded[3].x - recorded[0].x, 0.2f) << "the body travels";
    animator.StopRecording();
    animator.StartPlayback();
    animator.SetPlaybackTime(0.1f);
    EXPECT_NEAR(0.1f, animator.GetPlaybackTime(), 1e-6f);
    EXPECT_NEAR(0.0f, animator.GetPendingPlaybackStep(), 1e-6f);
    animator.Update(0.1f);
    EXPECT_LT(Magnitude(root.GetPosition() - recorded[1]), 1e-4f);
    // The pose is written as well.
    EXPECT_NEAR(0.3f, rig.Muscle(0), 5e-4f) << GetHumanMuscleName(0);
    // Later updates without a new time stay on that frame.
    animator.Update(0.1f);
    EXPECT_LT(Magnitude(root.GetPosition() - recorded[1]), 1e-4f);
    animator.SetPlaybackTime(0.3f);
    animator.Update(0.1f);
    EXPECT_LT(Magnitude(root.GetPosition() - recorded[3]), 1e-4f);
}

// Without its bone transforms a human is evaluated on its skeleton alone: the
// pose in the world is the one the transforms had, and an exposed hand goes
// where its bone would be.
TEST(HumanoidAnimator, AnOptimisedHumanPosesItsSkeletonAndItsExposedHand)
{
    PlayingHuman rig{Proportions()};
    Animator& animator = *rig.animator;
    EXPECT_TRUE(animator.IsOptimizable());
    animator.Update(0.1f);
    const Vector3f hand = rig.Bone(kLeftHand).GetPosition();
    const Vector3f head = rig.Bone(kHead).GetPosition();
    EXPECT_EQ(nullptr, animator.GetGlobalSkeletonPose()) << "the transforms hold the pose";

    OptimizeTransformHierarchy(*rig.scene.unit, {"Armature/Hips/Spine/LeftUpperArm/LeftLowerArm/LeftHand"});
    ASSERT_FALSE(animator.GetHasTransformHierarchy());
    Transform& unit = rig.scene.unit->GetTransform();
    Transform* exposed = unit.Find("LeftHand");
    ASSERT_NE(nullptr, exposed);
    EXPECT_EQ(nullptr, unit.Find("Head")) << "stripped";
    exposed->SetPosition(Vector3f(5.0f, 5.0f, 5.0f));

    animator.Update(0.1f);
    ASSERT_TRUE(animator.IsHuman());
    EXPECT_LT(Magnitude(exposed->GetPosition() - hand), 1e-4f);
    EXPECT_EQ(exposed, animator.GetBoneTransform(kLeftHand));
    EXPECT_EQ(nullptr, animator.GetBoneTransform(kHead));
    EXPECT_TRUE(animator.IsBoneTransform(exposed));
    const SkeletonPose* pose = animator.GetGlobalSkeletonPose();
    ASSERT_NE(nullptr, pose);
    const AvatarConstant& constant = *rig.avatar->GetAsset();
    const Human& human = *constant.m_Human;
    const int32_t headNode = constant.m_HumanSkeletonIndexArray[human.m_HumanBoneIndex[kHead]];
    ASSERT_GE(headNode, 0);
    const float4 t = pose->m_X[headNode].t;
    EXPECT_LT(Magnitude(Vector3f(t.x, t.y, t.z) - head), 1e-4f);
}

// Curves on a node outside the human pose it in the skeleton as they would its transform.
TEST(HumanoidAnimator, AnOptimisedHumanTakesItsOtherNodesFromTheirCurves)
{
    const float height = 0.3f;
    PlayingHuman rig(Proportions(), HumanoidClip("PoseAndProp", ClipMuscles(), &height, "Armature/Prop"));
    Orvix::GameObject* prop = SceneTest::MakeGameObject("Prop", &rig.scene.unit->GetTransform().GetChild(0));
    rig.scene.description.skeleton.push_back(SkeletonBoneDescription{"Prop", float4(), float4(0, 0, 0, 1), float4(1, 1, 1, 1)});
    ASSERT_EQ("", BuildHumanAvatar(*rig.avatar, *rig.scene.unit, rig.scene.description));
    Animator& animator = *rig.animator;
    animator.Update(0.1f);
    const Vector3f placed = prop->GetTransform().GetPosition();
    EXPECT_FLOAT_EQ(height, placed.y);

    OptimizeTransformHierarchy(*rig.scene.unit, {"Prop"});
    Transform* exposed = rig.scene.unit->GetTransform().Find("Prop");
    ASSERT_NE(nullptr, exposed);
    exposed->SetPosition(Vector3f::zero);
    animator.Update(0.1f);
    EXPECT_LT(Magnitude(exposed->GetPosition() - placed), 1e-5f);
    const AvatarConstant& constant = *rig.avatar->GetAsset();
    const int32_t node = SkeletonFindNode(constant.m_AvatarSkeleton.Get(), ComputeCRC32("unit/Armature/Prop", 18));
    ASSERT_GT(node, 0);
    const SkeletonPose* pose = animator.GetGlobalSkeletonPose();
    ASSERT_NE(nullptr, pose);
    EXPECT_FLOAT_EQ(height, pose->m_X[node].t.y);
}

// How far root motion carries the unit over three steps after the first,
// with an upper layer on the mask when given.
float Travelled(const HumanPoseMask* upperMask)
{
    PlayingHuman rig(Proportions(), TravellingClip("Travel"), false, upperMask);
    rig.animator->SetApplyRootMotion(true);
    rig.animator->Update(0.1f);
    const float start = rig.scene.unit->GetTransform().GetPosition().x;
    for (int i = 0; i < 3; ++i)
        rig.animator->Update(0.1f);
    return rig.scene.unit->GetTransform().GetPosition().x - start;
}

// A layer whose mask leaves out the root leaves the base layer's root motion;
// one that holds the root takes it over.
TEST(AnimatorHumanoid, AnUpperLayerWithoutTheRootKeepsTheBaseLayersRootMotion)
{
    const float alone = Travelled(nullptr);
    const HumanPoseMask allButRoot(0xFFFFFFFEu, 0x07FFFFFFu), musclesOnly(0xFFFFFFFEu, 0x001FFFFFu),
        full = HumanPoseMask::Full();
    EXPECT_GT(alone, 0.2f);
    EXPECT_NEAR(alone, Travelled(&allButRoot), 1e-4f);
    EXPECT_NEAR(alone, Travelled(&musclesOnly), 1e-4f);
    EXPECT_LT(Travelled(&full), 1e-4f);
}

// A state's mirror flag mirrors its humanoid clip as the clip's own flag does.
TEST(AnimatorHumanoid, AMirroredStatePlaysItsClipMirrored)
{
    struct Case
    {
        bool stateMirror, clipMirror;
        float spineLeftRight, leftUpperLeg, rightUpperLeg;
    };
    const Case cases[] = {{false, false, -0.2f, 0.5f, -0.35f}, {true, false, 0.2f, -0.35f, 0.5f},
                          {false, true, 0.2f, -0.35f, 0.5f}};
    for (const Case& c : cases)
    {
        PlayingHuman rig{Proportions()};
        const ControllerConstant* constant = rig.controller->GetControllerConstant();
        const StateMachineConstant* machine = GetLink(constant->m_StateMachineArray, constant->m_StateMachineCount, 0);
        const_cast<StateConstant*>(GetLink(machine->m_StateConstantArray, machine->m_StateConstantCount, 0))->m_Mirror =
            c.stateMirror;
        if (c.clipMirror)
            const_cast<ClipMuscleConstant*>(rig.clip->GetRuntimeMuscleClip())->m_Mirror = true;
        rig.animator->Update(0.1f);
        EXPECT_NEAR(c.spineLeftRight, rig.Muscle(1), 1e-3f) << c.stateMirror << c.clipMirror;
        EXPECT_NEAR(c.leftUpperLeg, rig.Muscle(18), 1e-3f) << c.stateMirror << c.clipMirror;
        EXPECT_NEAR(c.rightUpperLeg, rig.Muscle(26), 1e-3f) << c.stateMirror << c.clipMirror;
    }
}
}
