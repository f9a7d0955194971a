#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/Animator/AnimatorParameters.h"
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Avatars/AvatarBuilder.h"
#include "Runtime/Animation/Avatars/HierarchyOptimizer.h"
#include "Runtime/Animation/Clips/AnimationBinding.h"
#include "Runtime/Animation/Clips/AnimationEvent.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/AnimatorOverrideController.h"
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Clips/AnimationSetCurveNames.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Avatar/RootMotion.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Messages/AnimatorMoveRecord.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Animator/AnimatorTestSupport.h"
#include "Tests/Animation/Clips/ClipTestSupport.h"
#include "Tests/Scene/SceneTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace animator_blend_tests
{
using namespace clip_test_support;

GenericBinding BonePosition()
{
    GenericBinding b;
    b.path = ComputeCRC32("bone", 4);
    b.attribute = kBindTransformPosition;
    b.classID = ClassID_Transform;
    return b;
}

// A one-second clip holding "bone" at x.
AnimationClip* HoldClip(const char* name, float x)
{
    AnimationClip* clip = MakeClip(name);
    trovel::ClipMuscleConstant* blob = MakeBlob(*clip, {}, 0);
    const float values[3] = {x, 0.0f, 0.0f};
    float* data = static_cast<float*>(clip->GetBlobAllocator().Allocate(sizeof(values), 4));
    std::memcpy(data, values, sizeof(values));
    blob->m_Clip->m_ConstantClip.data.Set(data);
    blob->m_Clip->m_ConstantClip.dataSize = 3;
    clip->SetMuscleClip(blob, static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(blob)));
    clip->GetBindingConstant().genericBindings.push_back(BonePosition());
    return clip;
}

// A one-second clip moving "bone" along x from 1 to 3 with zero slopes
// (1 + 2 h(t), h = -2t^3 + 3t^2); its first frame is x 1. `loopBlend` makes
// it a looping clip whose ends are blended together.
AnimationClip* RiseClip(const char* name, bool loopBlend = false)
{
    AnimationClip* clip = MakeClip(name);
    std::vector<uint32_t> stream = {Word(0.0f), 3u};
    for (uint32_t curve = 0; curve < 3; ++curve)
    {
        const float a = curve == 0 ? -4.0f : 0.0f, b = curve == 0 ? 6.0f : 0.0f, d = curve == 0 ? 1.0f : 0.0f;
        for (uint32_t w : {curve, Word(a), Word(b), Word(0.0f), Word(d)})
            stream.push_back(w);
    }
    stream.insert(stream.end(), {Word(1.0f), 1u, 0u, Word(0), Word(0), Word(0), Word(3.0f)});
    stream.insert(stream.end(), {Word(std::numeric_limits<float>::infinity()), 1u, 0u, Word(0), Word(0), Word(0), Word(3.0f)});
    trovel::ClipMuscleConstant* blob = MakeBlob(*clip, stream, 3);
    trovel::ValueDelta* deltas = static_cast<trovel::ValueDelta*>(clip->GetBlobAllocator().Allocate(3 * sizeof(trovel::ValueDelta), 4));
    deltas[0] = {1.0f, 3.0f};
    deltas[1] = deltas[2] = {0.0f, 0.0f};
    blob->m_ValueArrayDelta.Set(deltas);
    blob->m_ValueArrayDeltaCount = 3;
    blob->m_LoopTime = blob->m_LoopBlend = loopBlend;
    clip->SetMuscleClip(blob, static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(blob)));
    clip->GetBindingConstant().genericBindings.push_back(BonePosition());
    return clip;
}

// A one-second clip whose motion curve (the first muscle slot, motion x)
// runs at `speed` units per second; with `gravity` not negative, a second
// curve holds the gravity weight at that value.
// Travels `speed` units a second along x through the animation set's curve
// `slot` (0 MotionT.x, 7 RootT.x).
AnimationClip* WalkClip(const char* name, float speed, float gravity = -1.0f, int slot = 0)
{
    AnimationClip* clip = MakeClip(name);
    const uint32_t curves = gravity < 0.0f ? 1u : 2u;
    std::vector<uint32_t> stream = {Word(0.0f), curves, 0u, Word(0.0f), Word(0.0f), Word(speed), Word(0.0f)};
    if (gravity >= 0.0f)
        stream.insert(stream.end(), {1u, Word(0), Word(0), Word(0), Word(gravity)});
    for (float time : {1.0f, std::numeric_limits<float>::infinity()})
    {
        stream.insert(stream.end(), {Word(time), curves, 0u, Word(0), Word(0), Word(0), Word(speed)});
        if (gravity >= 0.0f)
            stream.insert(stream.end(), {1u, Word(0), Word(0), Word(0), Word(gravity)});
    }
    trovel::ClipMuscleConstant* blob = MakeBlob(*clip, stream, curves);
    trovel::ValueDelta* deltas =
        static_cast<trovel::ValueDelta*>(clip->GetBlobAllocator().Allocate(curves * sizeof(trovel::ValueDelta), 4));
    deltas[0] = {0.0f, speed};
    if (gravity >= 0.0f)
        deltas[1] = {gravity, gravity};
    blob->m_ValueArrayDelta.Set(deltas);
    blob->m_ValueArrayDeltaCount = curves;
    blob->m_IndexArray[slot] = 0;
    clip->SetMuscleClip(blob, static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(blob)));
    const char* curve = trovel::GetAnimationSetCurveName(slot);
    clip->GetBindingConstant().genericBindings.push_back(AnimatorBinding(ComputeCRC32(curve, std::strlen(curve))));
    if (gravity >= 0.0f)
        clip->GetBindingConstant().genericBindings.push_back(AnimatorBinding(ComputeCRC32("GravityWeight", 13)));
    return clip;
}

// Stands for a body on the unit (a rigid body or character controller): keeps
// the root-motion records the Animator hands it and takes them over.
class BodyStandIn : public Orvix::Component
{
public:
    explicit BodyStandIn(MemLabelIdentifier label) : Orvix::Component(label) {}
    int GetClassIDVirtual() const override { return ClassID_MonoBehaviour; }
    std::vector<AnimatorMoveRecord> heard;
};

void HearBuiltinMove(Object* receiver, int, MessageData& data)
{
    BodyStandIn* body = dynamic_cast<BodyStandIn*>(receiver);
    if (body == nullptr || data.GetRecord() == nullptr)
        return;
    AnimatorMoveRecord& record = *static_cast<AnimatorMoveRecord*>(data.GetRecord());
    body->heard.push_back(record);
    record.applied = true;
}

void RegisterBodyStandInHandlers()
{
    RegisterMessageHandler(ClassID_MonoBehaviour, kOnAnimatorMoveBuiltin, &HearBuiltinMove, kMessageParameterAnimatorMove);
}
const bool kBodyStandInHandlersAdded =
    (AnimationTest::MessageHandlerRegistrars().push_back(&RegisterBodyStandInHandlers), true);

// A one-second clip carrying "bone" along x at `speed` units per second,
// with the motion curve that extraction made of it (curve 3, motion x).
AnimationClip* CarryClip(const char* name, float speed)
{
    AnimationClip* clip = MakeClip(name);
    std::vector<uint32_t> stream = {Word(0.0f), 4u};
    for (uint32_t curve = 0; curve < 4; ++curve)
    {
        const float slope = curve == 0 || curve == 3 ? speed : 0.0f;
        for (uint32_t w : {curve, Word(0.0f), Word(0.0f), Word(slope), Word(0.0f)})
            stream.push_back(w);
    }
    for (float time : {1.0f, std::numeric_limits<float>::infinity()})
    {
        stream.insert(stream.end(), {Word(time), 4u});
        for (uint32_t curve = 0; curve < 4; ++curve)
        {
            const float end = curve == 0 || curve == 3 ? speed : 0.0f;
            stream.insert(stream.end(), {curve, Word(0), Word(0), Word(0), Word(end)});
        }
    }
    trovel::ClipMuscleConstant* blob = MakeBlob(*clip, stream, 4);
    trovel::ValueDelta* deltas = static_cast<trovel::ValueDelta*>(clip->GetBlobAllocator().Allocate(4 * sizeof(trovel::ValueDelta), 4));
    deltas[0] = deltas[3] = {0.0f, speed};
    deltas[1] = deltas[2] = {0.0f, 0.0f};
    blob->m_ValueArrayDelta.Set(deltas);
    blob->m_ValueArrayDeltaCount = 4;
    blob->m_IndexArray[0] = 3;
    clip->SetMuscleClip(blob, static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(blob)));
    clip->GetBindingConstant().genericBindings.push_back(BonePosition());
    clip->GetBindingConstant().genericBindings.push_back(AnimatorBinding(ComputeCRC32("MotionT.x", 9)));
    return clip;
}

float Rise(float t)
{
    const float h = -2.0f * t * t * t + 3.0f * t * t;
    return 1.0f + 2.0f * h;
}

ControllerDescription::State State(const char* name, int motion)
{
    ControllerDescription::State s;
    s.name = name;
    s.motion = motion;
    return s;
}

// A layer of two states and a 0.5 (normalized) fade from the first to the second.
ControllerDescription::Layer FadeLayer(const ControllerDescription::State& from, const ControllerDescription::State& to)
{
    ControllerDescription::Layer layer;
    layer.name = "Base";
    layer.states = {from, to};
    ControllerDescription::Transition fade;
    fade.from = 0;
    fade.to = 1;
    fade.duration = 0.5f;
    layer.transitions.push_back(fade);
    return layer;
}

// That fade on the bool "go".
ControllerDescription FadeOnGo(const ControllerDescription::State& from, const ControllerDescription::State& to)
{
    ControllerDescription d;
    ControllerDescription::Parameter go;
    go.name = "go";
    go.type = trovel::kBoolType;
    d.parameters.push_back(go);
    ControllerDescription::Layer layer = FadeLayer(from, to);
    ControllerDescription::Condition when;
    when.parameter = "go";
    layer.transitions[0].conditions.push_back(when);
    d.layers.push_back(layer);
    return d;
}

// One layer of one state playing `motion`.
ControllerDescription OneState(const char* name, int motion)
{
    ControllerDescription d;
    ControllerDescription::Layer layer;
    layer.name = "Base";
    layer.states.push_back(State(name, motion));
    d.layers.push_back(layer);
    return d;
}

// "unit" with an Animator and its child "bone"; clips A (x 0), B (x 2),
// C (x 4) and R (rising from 1 to 3) in that order in every controller.
class AnimatorBlendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimationTest::EnsureAnimationClassesReady();
        m_Clips = {HoldClip("A", 0.0f), HoldClip("B", 2.0f), HoldClip("C", 4.0f), RiseClip("R")};
        m_Unit = SceneTest::MakeGameObject("unit");
        m_Bone = SceneTest::MakeGameObject("bone", &m_Unit->GetTransform());
        AddComponentsByName(*m_Unit, "Animator", nullptr);
        m_Animator = static_cast<Animator*>(m_Unit->QueryComponentExactClassID(ClassID_Animator));
        ASSERT_NE(nullptr, m_Animator);
    }
    void TearDown() override
    {
        if (m_Unit != nullptr)
            SceneTest::DeleteHierarchyNow(m_Unit);
        if (m_Override != nullptr)
        {
            m_Override->MainThreadCleanup();
            DeleteObject(m_Override);
        }
        if (m_Controller != nullptr)
        {
            m_Controller->MainThreadCleanup();
            DeleteObject(m_Controller);
        }
        for (AnimationClip* clip : m_Clips)
            DeleteObject(clip);
    }
    // The controller of `description` playing the fixture's clips.
    trovel::ControllerConstant* Build(const ControllerDescription& description)
    {
        m_Controller = NewObjectWithLabel<AnimatorController>(kMemAnimation);
        Object::AssignNewInstanceID(m_Controller);
        std::map<uint32_t, EngineString> paths;
        std::string error;
        trovel::ControllerConstant* blob = BuildControllerConstant(description, m_Controller->GetBlobAllocator(), paths, error);
        EXPECT_NE(nullptr, blob) << error;
        if (blob == nullptr)
            return nullptr;
        EXPECT_TRUE(m_Controller->SetControllerConstant(blob, 0));
        m_Controller->SetTOS(paths);
        AnimationClipVector clips(kMemAnimation);
        for (AnimationClip* clip : m_Clips)
            clips.push_back(PPtr<AnimationClip>(clip));
        m_Controller->SetAnimationClips(clips);
        return blob;
    }
    void Play(RuntimeAnimatorController* controller)
    {
        m_Animator->SetRuntimeAnimatorController(controller);
        ASSERT_TRUE(m_Animator->IsBound());
    }
    // A base layer playing `base` and a second one playing `top`.
    trovel::LayerConstant* TwoLayers(int base, int top, float topWeight)
    {
        ControllerDescription d;
        ControllerDescription::Layer layer0, layer1;
        layer0.name = "Base";
        layer0.states.push_back(State("Base", base));
        layer1.name = "Top";
        layer1.states.push_back(State("Top", top));
        layer1.defaultWeight = topWeight;
        d.layers = {layer0, layer1};
        trovel::ControllerConstant* blob = Build(d);
        return blob != nullptr ? trovel::GetLink(blob->m_LayerArray, blob->m_LayerCount, 1) : nullptr;
    }
    float BoneX() const { return m_Bone->GetTransform().GetLocalPosition().x; }
    // `count` units of one bone each playing the controller.
    void MakeUnits(int count, std::vector<Orvix::GameObject*>& units, std::vector<Animator*>& animators)
    {
        for (int i = 0; i < count; ++i)
        {
            Orvix::GameObject* unit = SceneTest::MakeGameObject("unit");
            SceneTest::MakeGameObject("bone", &unit->GetTransform());
            units.push_back(unit);
            animators.push_back(AnimatorTest::AddAnimatorPlaying(*unit, m_Controller));
            ASSERT_NE(nullptr, animators.back());
        }
    }
    // Plays "Carry" (2 units/s) with root motion through a generic avatar
    // whose root-motion bone is "bone"; null when it could not be set up.
    Avatar* PlayCarryWithRootMotionBone()
    {
        m_Clips.push_back(CarryClip("Carry", 2.0f));
        if (Build(OneState("Carry", 4)) == nullptr)
            return nullptr;
        Avatar* avatar = NewObjectWithLabel<Avatar>(kMemAnimation);
        Object::AssignNewInstanceID(avatar);
        EXPECT_EQ("", BuildGenericAvatar(*avatar, *m_Unit, "bone"));
        m_Animator->SetAvatar(avatar);
        m_Animator->SetRuntimeAnimatorController(m_Controller);
        m_Animator->SetApplyRootMotion(true);
        return avatar;
    }
    // The unit goes before the avatar its Animator listens to.
    void DeleteUnitThen(Avatar* avatar)
    {
        SceneTest::DeleteHierarchyNow(m_Unit);
        m_Unit = nullptr;
        DeleteObject(avatar);
    }
    float StateTime(int layer)
    {
        AnimatorStateInfoRecord info;
        EXPECT_TRUE(m_Animator->GetAnimatorStateInfo(layer, Animator::kCurrentState, info));
        return info.m_NormalizedTime;
    }

    std::vector<AnimationClip*> m_Clips;
    AnimatorController* m_Controller = nullptr;
    AnimatorOverrideController* m_Override = nullptr;
    Orvix::GameObject* m_Unit = nullptr;
    Orvix::GameObject* m_Bone = nullptr;
    Animator* m_Animator = nullptr;
};

TEST_F(AnimatorBlendTest, CrossFadeMixesBothStatesByTheTransitionsProgress)
{
    ASSERT_NE(nullptr, Build(FadeOnGo(State("A", 0), State("B", 1))));
    Play(m_Controller);

    m_Animator->Update(0.1f);
    EXPECT_FLOAT_EQ(0.0f, BoneX()) << "A alone";
    SetParameterBool(m_Animator->GetParameterView(), StringToHash("go"), true);
    m_Animator->Update(0.1f);
    ASSERT_TRUE(m_Animator->IsInTransition(0));
    AnimatorTransitionInfoRecord first;
    ASSERT_TRUE(m_Animator->GetAnimatorTransitionInfo(0, first));
    EXPECT_NEAR(2.0f * first.m_NormalizedTime, BoneX(), 1e-5f);

    m_Animator->Update(0.2f);
    AnimatorTransitionInfoRecord second;
    ASSERT_TRUE(m_Animator->GetAnimatorTransitionInfo(0, second));
    EXPECT_NEAR(0.4f, second.m_NormalizedTime - first.m_NormalizedTime, 1e-5f) << "0.2 s of a 0.5 s fade";
    EXPECT_GT(second.m_NormalizedTime, 0.0f);
    EXPECT_LT(second.m_NormalizedTime, 1.0f);
    EXPECT_NEAR(2.0f * second.m_NormalizedTime, BoneX(), 1e-5f) << "A x (1 - t) + B x t";

    m_Animator->Update(0.5f);
    EXPECT_FALSE(m_Animator->IsInTransition(0));
    EXPECT_FLOAT_EQ(2.0f, BoneX()) << "B alone";
}

// A cross-fade that a script asked for belongs to no transition of the
// controller: its information names none, comes from any state and has type 0,
// also after a transition of the controller has fired.
TEST_F(AnimatorBlendTest, ACrossFadeReportsNoTransitionOfTheController)
{
    ASSERT_NE(nullptr, Build(FadeOnGo(State("A", 0), State("B", 1))));
    Play(m_Controller);
    for (bool afterFiredTransition : {false, true})
    {
        SCOPED_TRACE(afterFiredTransition);
        if (afterFiredTransition)
        {
            SetParameterBool(m_Animator->GetParameterView(), StringToHash("go"), true);
            m_Animator->Update(0.1f);
            ASSERT_TRUE(m_Animator->IsInTransition(0));
            AnimatorTransitionInfoRecord fired;
            ASSERT_TRUE(m_Animator->GetAnimatorTransitionInfo(0, fired));
            EXPECT_FALSE(fired.m_AnyState);
            EXPECT_NE(0, fired.m_TransitionType) << "a fired transition has its type";
            m_Animator->Update(1.0f);
            SetParameterBool(m_Animator->GetParameterView(), StringToHash("go"), false);
        }
        m_Animator->Update(0.1f);
        m_Animator->GotoState(0, StringToHash("A"), 0.0f, 0.5f);
        m_Animator->Update(0.1f);
        ASSERT_TRUE(m_Animator->IsInTransition(0));
        AnimatorTransitionInfoRecord fade;
        ASSERT_TRUE(m_Animator->GetAnimatorTransitionInfo(0, fade));
        EXPECT_EQ(0, fade.m_FullPathID);
        EXPECT_EQ(0, fade.m_UserID);
        EXPECT_EQ(0, fade.m_ID);
        EXPECT_TRUE(fade.m_AnyState);
        EXPECT_EQ(0, fade.m_TransitionType);
        EXPECT_GT(fade.m_NormalizedTime, 0.0f);
        m_Animator->Update(1.0f);
        ASSERT_FALSE(m_Animator->IsInTransition(0));
    }
}

// Clip information follows the transition: both states by its progress while it
// runs, and on the step it completes the state it entered, in both queries.
// The parameter is the transition's duration: 0 completes it in the step it fires.
class AnimatorClipInfoTest : public AnimatorBlendTest, public ::testing::WithParamInterface<float>
{
};

TEST_P(AnimatorClipInfoTest, NamesTheEnteredStateOnTheStepATransitionCompletes)
{
    const float duration = GetParam();
    ControllerDescription d = FadeOnGo(State("A", 0), State("B", 1));
    d.layers[0].transitions[0].duration = duration;
    ASSERT_NE(nullptr, Build(d));
    Play(m_Controller);
    m_Animator->Update(0.1f);
    SetParameterBool(m_Animator->GetParameterView(), StringToHash("go"), true);
    dynamic_array<AnimatorClipInfoRecord> current(kMemTempAlloc), next(kMemTempAlloc);
    if (duration > 0.0f)
    {
        m_Animator->Update(0.1f);
        ASSERT_TRUE(m_Animator->IsInTransition(0));
        AnimatorTransitionInfoRecord fade;
        ASSERT_TRUE(m_Animator->GetAnimatorTransitionInfo(0, fade));
        m_Animator->GetAnimatorClipInfo(0, Animator::kCurrentState, current);
        m_Animator->GetAnimatorClipInfo(0, Animator::kNextState, next);
        ASSERT_EQ(1u, current.size());
        ASSERT_EQ(1u, next.size());
        EXPECT_EQ(m_Clips[0]->GetInstanceID(), current[0].m_ClipInstanceID);
        EXPECT_NEAR(1.0f - fade.m_NormalizedTime, current[0].m_Weight, 1e-6f);
        EXPECT_EQ(m_Clips[1]->GetInstanceID(), next[0].m_ClipInstanceID);
        EXPECT_NEAR(fade.m_NormalizedTime, next[0].m_Weight, 1e-6f);
    }

    m_Animator->Update(duration + 0.1f);
    ASSERT_FALSE(m_Animator->IsInTransition(0)) << "duration " << duration;
    m_Animator->GetAnimatorClipInfo(0, Animator::kCurrentState, current);
    m_Animator->GetAnimatorClipInfo(0, Animator::kNextState, next);
    ASSERT_EQ(1u, current.size()) << "duration " << duration;
    EXPECT_EQ(m_Clips[1]->GetInstanceID(), current[0].m_ClipInstanceID) << "B, not the state just left";
    EXPECT_EQ(1.0f, current[0].m_Weight);
    ASSERT_EQ(1u, next.size()) << "the completing step still reports its destination";
    EXPECT_EQ(m_Clips[1]->GetInstanceID(), next[0].m_ClipInstanceID);

    m_Animator->Update(0.1f);
    m_Animator->GetAnimatorClipInfo(0, Animator::kCurrentState, current);
    m_Animator->GetAnimatorClipInfo(0, Animator::kNextState, next);
    ASSERT_EQ(1u, current.size());
    EXPECT_EQ(m_Clips[1]->GetInstanceID(), current[0].m_ClipInstanceID);
    EXPECT_EQ(1.0f, current[0].m_Weight);
    EXPECT_TRUE(next.empty()) << "no next state after the transition";
}

INSTANTIATE_TEST_SUITE_P(Durations, AnimatorClipInfoTest, ::testing::Values(0.0f, 0.5f));

TEST_F(AnimatorBlendTest, OverrideLayerMixesTowardsItsValueByItsWeight)
{
    ASSERT_NE(nullptr, TwoLayers(0, 2, 0.25f));
    Play(m_Controller);
    m_Animator->Update(0.1f);
    EXPECT_FLOAT_EQ(1.0f, BoneX()) << "0 + (4 - 0) x 0.25";
    const float cases[][2] = {{1.0f, 4.0f}, {0.0f, 0.0f}, {0.5f, 2.0f}};
    for (const auto& c : cases)
    {
        m_Animator->SetLayerWeight(1, c[0]);
        m_Animator->Update(0.1f);
        EXPECT_FLOAT_EQ(c[1], BoneX()) << "weight " << c[0];
    }
}

TEST_F(AnimatorBlendTest, AdditiveLayerAddsItsChangeSinceItsFirstFrame)
{
    trovel::LayerConstant* top = TwoLayers(1, 3, 0.5f);
    ASSERT_NE(nullptr, top);
    top->m_LayerBlendingMode = trovel::kLayerBlendingAdditive;
    Play(m_Controller);
    for (int step = 0; step < 3; ++step)
    {
        m_Animator->Update(0.2f);
        const float t = StateTime(1);
        // B's 2, plus half of R's rise over its first frame.
        EXPECT_NEAR(2.0f + 0.5f * (Rise(t) - 1.0f), BoneX(), 1e-5f) << "t " << t;
    }
    EXPECT_GT(StateTime(1), 0.5f);
}

// The clip rises from 1 to 3; blended at its ends it loses (3 - 1) x u at
// clip position u, so its last frame meets its first and the cycle closes.
TEST_F(AnimatorBlendTest, LoopBlendedClipMeetsItsFirstFrameAtTheEnd)
{
    m_Clips.push_back(RiseClip("Loop", true));
    ASSERT_NE(nullptr, Build(OneState("Loop", 4)));
    Play(m_Controller);
    float previous = 0.0f;
    for (int step = 0; step < 6; ++step)
    {
        m_Animator->Update(0.3f);
        const float t = StateTime(0);
        const float u = t - std::floor(t);
        EXPECT_NEAR(Rise(u) - 2.0f * u, BoneX(), 1e-4f) << "t " << t;
        previous = t;
    }
    EXPECT_GT(previous, 1.0f) << "the state went round the loop";
    // Near the seam both sides stand at the first frame's value.
    m_Animator->GotoState(0, StringToHash("Loop"), 0.99f, 0.0f);
    m_Animator->Update(0.005f);
    ASSERT_NEAR(0.99f, StateTime(0), 1e-4f) << "the jump takes the step";
    EXPECT_NEAR(Rise(0.99f) - 2.0f * 0.99f, BoneX(), 1e-4f);
    EXPECT_LT(BoneX(), 1.05f) << "without the blend it would stand near 3";
}

// A synchronized layer walks the base layer's states with motions of its own:
// C (x 4) while the base plays A, the rise while it plays B.
TEST_F(AnimatorBlendTest, SynchronizedLayerFollowsTheBaseLayersStatesWithItsOwnMotions)
{
    ControllerDescription d;
    ControllerDescription::Parameter go;
    go.name = "go";
    go.type = trovel::kBoolType;
    d.parameters.push_back(go);
    ControllerDescription::Layer base = FadeLayer(State("A", 0), State("B", 1));
    base.transitions[0].duration = 0.0f;
    ControllerDescription::Condition when;
    when.parameter = "go";
    base.transitions[0].conditions.push_back(when);
    ControllerDescription::Layer synced;
    synced.name = "Synced";
    synced.syncedLayer = 0;
    synced.syncedMotions = {2, 3};
    synced.defaultWeight = 1.0f;
    d.layers = {base, synced};
    trovel::ControllerConstant* blob = Build(d);
    ASSERT_NE(nullptr, blob);
    ASSERT_EQ(1u, blob->m_StateMachineCount) << "one machine for both layers";
    const trovel::LayerConstant* second = trovel::GetLink(blob->m_LayerArray, blob->m_LayerCount, 1);
    EXPECT_EQ(0u, second->m_StateMachineIndex);
    EXPECT_EQ(1u, second->m_StateMachineMotionSetIndex);
    Play(m_Controller);

    m_Animator->Update(0.1f);
    EXPECT_FLOAT_EQ(4.0f, BoneX()) << "the synced layer's motion for A overrides the base";
    AnimatorStateInfoRecord baseInfo, syncedInfo;
    ASSERT_TRUE(m_Animator->GetAnimatorStateInfo(0, Animator::kCurrentState, baseInfo));
    ASSERT_TRUE(m_Animator->GetAnimatorStateInfo(1, Animator::kCurrentState, syncedInfo));
    EXPECT_EQ(static_cast<int32_t>(StringToHash("A")), syncedInfo.m_NameID);
    EXPECT_EQ(baseInfo.m_NormalizedTime, syncedInfo.m_NormalizedTime);
    // Each layer's clips are those of its own motions.
    dynamic_array<AnimatorClipInfoRecord> clips(kMemTempAlloc);
    for (int layer : {0, 1})
    {
        m_Animator->GetAnimatorClipInfo(layer, Animator::kCurrentState, clips);
        ASSERT_EQ(1u, clips.size()) << "layer " << layer;
        EXPECT_EQ(m_Clips[layer == 0 ? 0 : 2]->GetInstanceID(), clips[0].m_ClipInstanceID) << "layer " << layer;
        EXPECT_EQ(1.0f, clips[0].m_Weight);
    }

    SetParameterBool(m_Animator->GetParameterView(), StringToHash("go"), true);
    for (int step = 0; step < 3; ++step)
    {
        m_Animator->Update(0.2f);
        ASSERT_TRUE(m_Animator->GetAnimatorStateInfo(1, Animator::kCurrentState, syncedInfo));
        EXPECT_EQ(static_cast<int32_t>(StringToHash("B")), syncedInfo.m_NameID);
        EXPECT_NEAR(Rise(StateTime(0)), BoneX(), 1e-5f) << "the synced layer's motion for B";
    }

    m_Animator->SetLayerWeight(1, 0.5f);
    m_Animator->Update(0.1f);
    EXPECT_NEAR(2.0f + 0.5f * (Rise(StateTime(0)) - 2.0f), BoneX(), 1e-5f) << "B's 2 half way to the rise";

    // A layer may follow only a layer that owns its machine.
    ControllerDescription broken = d;
    broken.layers[1].syncedLayer = 2;
    AnimatorController* other = NewObjectWithLabel<AnimatorController>(kMemAnimation);
    std::map<uint32_t, EngineString> paths;
    std::string error;
    EXPECT_EQ(nullptr, BuildControllerConstant(broken, other->GetBlobAllocator(), paths, error));
    EXPECT_NE(std::string::npos, error.find("\"Synced\" is synchronized with a missing")) << error;
    DeleteObject(other);
}

// A 1D tree over A (x 0), B (x 2) and C (x 4) by the Float "speed", the
// leaves playing clips 0 to 2 in node order.
ControllerDescription OneDimensionalTree()
{
    ControllerDescription d;
    ControllerDescription::Parameter speed;
    speed.name = "speed";
    d.parameters.push_back(speed);
    ControllerDescription::State state = State("Move", -1);
    state.tree.resize(4);
    state.tree[0].parameter = "speed";
    state.tree[0].children = {1, 2, 3};
    for (int k = 0; k < 3; ++k)
    {
        state.tree[size_t(k + 1)].motion = k;
        state.tree[size_t(k + 1)].threshold = float(k);
    }
    d.layers.push_back(ControllerDescription::Layer());
    d.layers[0].name = "Base";
    d.layers[0].states.push_back(state);
    return d;
}

TEST_F(AnimatorBlendTest, BlendTreeStateMixesItsLeavesByTheParameter)
{
    ASSERT_NE(nullptr, Build(OneDimensionalTree()));
    Play(m_Controller);
    for (float speed : {0.0f, 0.5f, 1.5f, 2.0f, 7.0f})
    {
        SetParameterFloat(m_Animator->GetParameterView(), StringToHash("speed"), speed);
        m_Animator->Update(0.1f);
        EXPECT_NEAR(2.0f * std::min(speed, 2.0f), BoneX(), 1e-5f) << "speed " << speed;
    }
}

TEST(ControllerBuilderTrees, TreesTheRuntimeCannotReadAreRefused)
{
    const struct
    {
        const char* label;
        void (*spoil)(std::vector<ControllerDescription::BlendNode>&);
        const char* error;
    } cases[] = {
        {"leaves apart in the clip list", [](std::vector<ControllerDescription::BlendNode>& t) { t[2].motion = 3; },
         "the leaves of state \"Move\" of layer \"Base\" do not play consecutive entries"},
        {"a child before its parent", [](std::vector<ControllerDescription::BlendNode>& t) { t[0].children[1] = 0; },
         "node 0 of state \"Move\" of layer \"Base\" has a child that is not a later node"},
        {"a child past the nodes", [](std::vector<ControllerDescription::BlendNode>& t) { t[0].children[1] = 9; },
         "has a child that is not a later node"},
        {"thresholds out of order", [](std::vector<ControllerDescription::BlendNode>& t) { t[1].threshold = 5.0f; },
         "the thresholds of node 0 of state \"Move\" of layer \"Base\" are not in ascending order"},
        {"a leaf at time scale 0", [](std::vector<ControllerDescription::BlendNode>& t) { t[3].timeScale = 0.0f; },
         "a leaf of state \"Move\" of layer \"Base\" has the time scale 0"},
        {"an unknown blend type", [](std::vector<ControllerDescription::BlendNode>& t) { t[0].type = 4; },
         "node 0 of state \"Move\" of layer \"Base\" has the blend type 4, which is none of the 1D and 2D kinds"},
    };
    AnimatorController* controller = NewObjectWithLabel<AnimatorController>(kMemAnimation);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        ControllerDescription d = OneDimensionalTree();
        c.spoil(d.layers[0].states[0].tree);
        std::map<uint32_t, EngineString> paths;
        std::string error;
        EXPECT_EQ(nullptr, BuildControllerConstant(d, controller->GetBlobAllocator(), paths, error));
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    }
    DeleteObject(controller);
}

std::vector<std::string>& FiredEvents()
{
    static std::vector<std::string> fired;
    return fired;
}

void RecordFiredEvent(AnimationEvent& event, Orvix::Component&, const AnimatorStateInfo*, const AnimatorClipInfo*)
{
    FiredEvents().push_back(event.functionName.c_str());
}

// "Halfway" at 0.5 s.
void AddHalfwayEvent(AnimationClip& clip)
{
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "Halfway";
    clip.AddEvent(event);
}

// An event added while an Animator plays the clip fires on its next steps.
TEST_F(AnimatorBlendTest, EventAddedWhilePlayingFires)
{
    ASSERT_NE(nullptr, Build(OneState("Hold", 0)));
    Play(m_Controller);
    ReplaceHook(GetAnimationEventDispatchHook(), &RecordFiredEvent);
    FiredEvents().clear();
    m_Animator->Update(0.1f);
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "Halfway";
    m_Clips[0]->AddEvent(event);
    m_Animator->Update(0.2f);
    EXPECT_TRUE(FiredEvents().empty());
    m_Animator->Update(0.3f);
    ReplaceHook(GetAnimationEventDispatchHook(), nullptr);
    EXPECT_EQ(std::vector<std::string>{"Halfway"}, FiredEvents());
}

// Events of the clip a transition leaves name that state, also on the step
// the transition completes and the state has become the exiting one.
std::vector<AnimatorStateInfoRecord>& FiredStates()
{
    static std::vector<AnimatorStateInfoRecord> fired;
    return fired;
}

void RecordFiredState(AnimationEvent&, Orvix::Component&, const AnimatorStateInfo* state, const AnimatorClipInfo*)
{
    AnimatorStateInfoRecord record;
    std::memcpy(&record, state, sizeof(record));
    FiredStates().push_back(record);
}

TEST_F(AnimatorBlendTest, EventsOfTheStateATransitionLeavesNameThatState)
{
    ControllerDescription d = FadeOnGo(State("A", 0), State("B", 1));
    d.layers[0].transitions[0].duration = 0.25f;
    ASSERT_NE(nullptr, Build(d));
    for (int i = 1; i < 10; ++i)
    {
        AnimationEvent event;
        event.time = 0.1f * static_cast<float>(i) + 0.05f;
        event.functionName = "Tick";
        m_Clips[0]->AddEvent(event);
    }
    Play(m_Controller);
    ReplaceHook(GetAnimationEventDispatchHook(), &RecordFiredState);
    FiredStates().clear();
    m_Animator->Update(0.1f);
    SetParameterBool(m_Animator->GetParameterView(), StringToHash("go"), true);
    bool sawCompletion = false;
    for (int step = 0; step < 6; ++step)
    {
        const bool wasInTransition = m_Animator->IsInTransition(0);
        const size_t before = FiredStates().size();
        m_Animator->Update(0.1f);
        if (wasInTransition && !m_Animator->IsInTransition(0))
            sawCompletion = sawCompletion || FiredStates().size() > before;
    }
    ReplaceHook(GetAnimationEventDispatchHook(), nullptr);
    ASSERT_TRUE(sawCompletion) << "an event of A fires on the completing step";
    const uint32_t a = StringToHash("Base.A");
    for (size_t i = 0; i < FiredStates().size(); ++i)
    {
        const AnimatorStateInfoRecord& state = FiredStates()[i];
        EXPECT_EQ(a, static_cast<uint32_t>(state.m_FullPathID)) << "event " << i;
        EXPECT_EQ(StringToHash("A"), state.m_NameID) << "event " << i;
        EXPECT_FLOAT_EQ(1.0f, state.m_Length) << "event " << i;
    }
}

// A pass fires the events of each Animator of its list that fires them,
// first or last, and of no other.
TEST_F(AnimatorBlendTest, PassFiresTheEventsOfTheAnimatorsThatFireThem)
{
    ASSERT_NE(nullptr, Build(OneState("Hold", 0)));
    AddHalfwayEvent(*m_Clips[0]);
    Play(m_Controller);
    m_Animator->SetFireEvents(false);
    Orvix::GameObject* other = SceneTest::MakeGameObject("other");
    SceneTest::MakeGameObject("bone", &other->GetTransform());
    Animator* firing = AnimatorTest::AddAnimatorPlaying(*other, m_Controller);
    ASSERT_NE(nullptr, firing);
    ReplaceHook(GetAnimationEventDispatchHook(), &RecordFiredEvent);
    for (bool firingFirst : {false, true})
    {
        Animator* animators[] = {firingFirst ? firing : m_Animator, firingFirst ? m_Animator : firing};
        for (Animator* animator : animators)
            animator->GotoState(0, StringToHash("Hold"), 0.0f, 0.0f);
        FiredEvents().clear();
        for (int step = 0; step < 3; ++step)
            AnimatorManager::UpdateAnimators(animators, 2, 0.3f, true, true, 0.0f);
        EXPECT_EQ(std::vector<std::string>{"Halfway"}, FiredEvents()) << (firingFirst ? "first" : "last") << " of two";
    }
    ReplaceHook(GetAnimationEventDispatchHook(), nullptr);
    SceneTest::DeleteHierarchyNow(other);
}

TEST_F(AnimatorBlendTest, LayerWithoutMotionLeavesTheBaseLayersValues)
{
    ASSERT_NE(nullptr, TwoLayers(1, -1, 1.0f));
    Play(m_Controller);
    m_Animator->Update(0.1f);
    EXPECT_FLOAT_EQ(2.0f, BoneX());
}

// A recording keeps each layer's last result: an empty state that holds it
// plays back the value it held when the frame was recorded.
TEST_F(AnimatorBlendTest, PlaybackRestoresTheResultAnEmptyStateHolds)
{
    ControllerDescription d = OneState("A", 0);
    d.layers[0].states.push_back(State("B", 1));
    d.layers[0].states.push_back(State("Empty", -1));
    trovel::ControllerConstant* blob = Build(d);
    ASSERT_NE(nullptr, blob);
    const trovel::StateMachineConstant* machine = trovel::GetLink(blob->m_StateMachineArray, blob->m_StateMachineCount, 0);
    const_cast<trovel::StateConstant*>(trovel::GetLink(machine->m_StateConstantArray, machine->m_StateConstantCount, 2))
        ->m_WriteDefaultValues = false;
    Play(m_Controller);
    const auto playFor = [this](const char* state) {
        m_Animator->GotoState(0, StringToHash(state), 0.0f, 0.0f);
        m_Animator->Update(0.1f);
    };
    playFor("B");
    playFor("Empty");
    ASSERT_FLOAT_EQ(2.0f, BoneX()) << "the empty state holds B's value";
    m_Animator->StartRecording(0);
    m_Animator->Update(0.1f);
    playFor("A");
    playFor("Empty");
    ASSERT_FLOAT_EQ(0.0f, BoneX()) << "and now A's";
    m_Animator->StopRecording();
    m_Animator->StartPlayback();
    m_Animator->SetPlaybackTime(0.0f);
    m_Animator->Update(0.1f);
    EXPECT_FLOAT_EQ(2.0f, BoneX());
}

TEST_F(AnimatorBlendTest, ReplacedClipsReachABoundAnimator)
{
    ASSERT_NE(nullptr, Build(OneState("Hold", 0)));

    m_Override = NewObjectWithLabel<AnimatorOverrideController>(kMemAnimation);
    Object::AssignNewInstanceID(m_Override);
    ASSERT_TRUE(m_Override->SetSourceController(m_Controller));
    Play(m_Override);
    m_Animator->Update(0.1f);
    EXPECT_FLOAT_EQ(0.0f, BoneX()) << "A";

    m_Override->SetClipByName("A", m_Clips[2]);
    EXPECT_FALSE(m_Animator->IsBound()) << "the change reached the Animator";
    m_Animator->Update(0.1f);
    EXPECT_FLOAT_EQ(4.0f, BoneX()) << "C replaces A";

    m_Override->SetClipByName("A", nullptr);
    m_Animator->Update(0.1f);
    EXPECT_FLOAT_EQ(0.0f, BoneX()) << "the original again";

    // The source's own clip list changing reaches it through the override.
    AnimationClipVector clips(kMemAnimation);
    clips.push_back(PPtr<AnimationClip>(m_Clips[1]));
    m_Controller->SetAnimationClips(clips);
    m_Animator->Update(0.1f);
    EXPECT_FLOAT_EQ(2.0f, BoneX());
}

// Without renderers an Animator that culls is never seen: mode 1 still
// evaluates but writes nothing, mode 2 evaluates once (its first
// evaluation) and then stands still.
// The bone's change reaches what hangs below it whether the write job
// settles it (a leaf) or leaves it to the root's walk (a bone with a child):
// nothing stays pending and the world poses follow.
TEST_F(AnimatorBlendTest, WrittenBonesEndTheUpdateWithTheirChangesSent)
{
    ASSERT_NE(nullptr, Build(OneState("HoldB", 1)));
    Play(m_Controller);
    Transform& bone = m_Bone->GetTransform();
    m_Animator->Update(0.1f);
    EXPECT_EQ(0, bone.GetPendingChangeMask());
    EXPECT_FLOAT_EQ(2.0f, bone.GetPosition().x) << "a leaf bone";

    Orvix::GameObject* tip = SceneTest::MakeGameObject("tip", &bone);
    tip->GetTransform().SetLocalPosition(Vector3f(0.5f, 0.0f, 0.0f));
    bone.SetLocalPosition(Vector3f(-5.0f, 0.0f, 0.0f));
    Matrix4x4f m;
    tip->GetTransform().CalculateLocalToWorldMatrix(m);
    tip->GetTransform().SetHasChanged(false);
    m_Animator->Update(0.1f);
    EXPECT_EQ(0, bone.GetPendingChangeMask());
    EXPECT_TRUE(tip->GetTransform().GetHasChanged());
    EXPECT_FLOAT_EQ(2.5f, tip->GetTransform().GetPosition().x) << "below a bone with a child";
}

// With job workers the passes step a long list in ranges, one job each:
// every Animator is evaluated and written exactly once per pass.
TEST_F(AnimatorBlendTest, JobWorkersStepEveryAnimatorOfALongListOnce)
{
    ASSERT_NE(nullptr, Build(OneState("Rise", 3)));
    const int kUnits = 150; // three ranges with two workers
    std::vector<Orvix::GameObject*> units;
    std::vector<Animator*> animators;
    MakeUnits(kUnits, units, animators);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(CreateJobScheduler(2));
    for (int step = 0; step < 2; ++step)
        AnimatorManager::UpdateAnimators(animators.data(), animators.size(), 0.1f, true, true, 0.0f);
    DestroyJobScheduler();
    for (int i = 0; i < kUnits; ++i)
    {
        AnimatorStateInfoRecord info;
        ASSERT_TRUE(animators[i]->GetAnimatorStateInfo(0, Animator::kCurrentState, info));
        EXPECT_NEAR(0.2f, info.m_NormalizedTime, 1e-6f) << "Animator " << i;
        EXPECT_NEAR(Rise(0.2f), units[i]->GetTransform().GetChild(0).GetLocalPosition().x, 1e-5f) << "Animator " << i;
    }
    for (Orvix::GameObject* unit : units)
        SceneTest::DeleteHierarchyNow(unit);
}

// A pass over one range steps each Animator's input, state machines and
// evaluation back to back; over several ranges on job workers it runs them
// as passes of their own. Both give every Animator the same steps, bit for
// bit, with parameters set and states asked for between steps, whether the
// state machines step on the main thread or in the evaluation job. Every
// other unit's bone has a child, whose change the write cannot settle: that
// Animator finishes after every write, the others right after their own.
class AnimatorRangeTest : public AnimatorBlendTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(AnimatorRangeTest, OneRangeAndJobRangesStepAlike)
{
    m_Clips.push_back(CarryClip("Carry", 2.0f));
    ASSERT_NE(nullptr, Build(FadeOnGo(State("R", 3), State("Carry", 4))));
    m_Controller->SetMultiThreadedStateMachine(GetParam());
    const int kUnits = 150; // three ranges with two workers
    // Per step and Animator: the bone's x and the current state's time.
    const auto run = [this](bool workers) {
        std::vector<Orvix::GameObject*> units;
        std::vector<Animator*> animators;
        MakeUnits(kUnits, units, animators);
        std::vector<float> seen;
        if (HasFatalFailure())
            return seen;
        for (int i = 0; i < kUnits; i += 2)
            SceneTest::MakeGameObject("tip", &units[i]->GetTransform().GetChild(0))->GetTransform().SetLocalPosition(Vector3f(0.5f, 0.0f, 0.0f));
        // Those that fade to Carry move by its root motion.
        for (int i = 0; i < kUnits; i += 4)
            animators[i]->SetApplyRootMotion(true);
        if (workers)
        {
            EXPECT_TRUE(CreateJobScheduler(2));
        }
        for (int step = 0; step < 8; ++step)
        {
            for (int i = 0; i < kUnits; ++i)
            {
                if (step == 2 && i % 3 == 0)
                    SetParameterBool(animators[i]->GetParameterView(), StringToHash("go"), true);
                if (step == 5 && i % 5 == 0)
                    animators[i]->GotoState(0, StringToHash("R"), 0.25f, 0.0f);
            }
            AnimatorManager::UpdateAnimators(animators.data(), animators.size(), 0.13f, true, true, 0.0f);
            for (int i = 0; i < kUnits; ++i)
            {
                AnimatorStateInfoRecord info;
                animators[i]->GetAnimatorStateInfo(0, Animator::kCurrentState, info);
                Transform& bone = units[i]->GetTransform().GetChild(0);
                seen.push_back(bone.GetLocalPosition().x);
                seen.push_back(info.m_NormalizedTime);
                seen.push_back(bone.GetChildrenCount() != 0 ? bone.GetChild(0).GetPosition().x : -1.0f);
                seen.push_back(bone.GetHasChanged() ? 1.0f : 0.0f);
                bone.SetHasChanged(false);
                seen.push_back(units[i]->GetTransform().GetPosition().x);
            }
        }
        if (workers)
            DestroyJobScheduler();
        for (Orvix::GameObject* unit : units)
            SceneTest::DeleteHierarchyNow(unit);
        return seen;
    };
    const std::vector<float> alone = run(false), ranged = run(true);
    ASSERT_EQ(5u * 8 * kUnits, alone.size());
    ASSERT_EQ(alone.size(), ranged.size());
    EXPECT_EQ(0, std::memcmp(alone.data(), ranged.data(), alone.size() * sizeof(float)));
    // Per step 5 values per unit: the first unit's at steps 2 and 7, and its position at step 4.
    const size_t step2 = 2 * 5 * kUnits, step4 = 4 * 5 * kUnits, step7 = 7 * 5 * kUnits;
    EXPECT_NE(alone[step2], alone[step7]) << "the first Animator faded and was sent back";
    EXPECT_NEAR(alone[step7 + 4] + alone[step7] + 0.5f, alone[step7 + 2], 1e-5f) << "the tip follows its bone";
    EXPECT_GT(alone[step4 + 4], 0.0f) << "carried by root motion";
    EXPECT_EQ(0.0f, alone[step4 + 5 + 4]) << "the second unit does not apply root motion";
}

INSTANTIATE_TEST_SUITE_P(StateMachineThread, AnimatorRangeTest, ::testing::Bool());

// The passes ask for the lines of the Animators ahead through their records
// (the state machines', the bindings, the write targets, the transforms).
// Units whose bone went away, their target forgotten, lie among the others;
// lists of different lengths split into ranges at different points; each
// steps as over one range, bit for bit.
TEST_F(AnimatorBlendTest, UnitsThatLostTheirBoneAmongOthersStepAsOverOneRange)
{
    ASSERT_NE(nullptr, Build(OneState("Rise", 3)));
    const int kSteps = 3;
    for (int count : {7, 130, 200, 260}) // 1, 3, 4 and 5 ranges with two workers
    {
        SCOPED_TRACE(count);
        // Per step and unit: its bone's x, -1 once it has none.
        const auto run = [this, count](bool workers) {
            std::vector<Orvix::GameObject*> units;
            std::vector<Animator*> animators;
            MakeUnits(count, units, animators);
            std::vector<float> seen;
            if (HasFatalFailure())
                return seen;
            if (workers)
            {
                EXPECT_TRUE(CreateJobScheduler(2));
            }
            for (int step = 0; step < kSteps; ++step)
            {
                if (step == 1)
                    for (int i = 1; i < count; i += 3)
                        SceneTest::DeleteHierarchyNow(units[i]->GetTransform().GetChild(0).GetGameObjectPtr());
                AnimatorManager::UpdateAnimators(animators.data(), animators.size(), 0.1f, true, true, 0.0f);
                for (Orvix::GameObject* unit : units)
                {
                    Transform& root = unit->GetTransform();
                    seen.push_back(root.GetChildrenCount() != 0 ? root.GetChild(0).GetLocalPosition().x : -1.0f);
                }
            }
            if (workers)
                DestroyJobScheduler();
            for (Orvix::GameObject* unit : units)
                SceneTest::DeleteHierarchyNow(unit);
            return seen;
        };
        const std::vector<float> alone = run(false), ranged = run(true);
        ASSERT_EQ(static_cast<size_t>(kSteps * count), alone.size());
        ASSERT_EQ(alone.size(), ranged.size());
        EXPECT_EQ(0, std::memcmp(alone.data(), ranged.data(), alone.size() * sizeof(float)));
        const size_t last = static_cast<size_t>((kSteps - 1) * count);
        for (int i = 0; i < count; ++i)
        {
            if (i % 3 == 1)
            {
                EXPECT_EQ(-1.0f, alone[last + static_cast<size_t>(i)]) << "unit " << i << " lost its bone";
            }
            else
            {
                EXPECT_NEAR(Rise(0.3f), alone[last + static_cast<size_t>(i)], 1e-5f) << "unit " << i << " plays on";
            }
        }
    }
}

TEST_F(AnimatorBlendTest, CullingModesWithoutRenderers)
{
    ASSERT_NE(nullptr, Build(OneState("Rise", 3)));
    Play(m_Controller);
    const struct
    {
        int mode;
        bool written;
        bool advances;
    } cases[] = {{Animator::kCullAlwaysAnimate, true, true},
                 {Animator::kCullUpdateTransforms, false, true},
                 {Animator::kCullCompletely, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        m_Animator->SetCullingMode(c.mode);
        m_Animator->Rebind();
        m_Bone->GetTransform().SetLocalPosition(Vector3f(-5.0f, 0.0f, 0.0f));
        EXPECT_EQ(c.mode == Animator::kCullAlwaysAnimate, m_Animator->IsVisibleForCulling());
        m_Animator->Update(0.1f);
        const float first = StateTime(0);
        m_Animator->Update(0.2f);
        EXPECT_EQ(c.advances, StateTime(0) > first) << first << " then " << StateTime(0);
        EXPECT_EQ(c.written, BoneX() != -5.0f) << BoneX();
        if (c.written)
        {
            EXPECT_NEAR(Rise(StateTime(0)), BoneX(), 1e-5f);
        }
    }
}

// A renderer added to a culled unit after its Animator decides its visibility
// from then on: once seen, the unit is animated and written again.
TEST_F(AnimatorBlendTest, ARendererAddedLaterIsWatchedForCulling)
{
    ASSERT_NE(nullptr, Build(OneState("Rise", 3)));
    Play(m_Controller);
    m_Animator->SetCullingMode(Animator::kCullCompletely);
    ASSERT_FALSE(m_Animator->IsVisibleForCulling()) << "no renderer yet";
    AddComponentsByName(*m_Unit, "MeshRenderer", nullptr);
    Renderer* renderer = static_cast<Renderer*>(m_Unit->QueryComponentByType(ClassID_Renderer));
    ASSERT_NE(nullptr, renderer);
    renderer->RendererBecameVisible();
    EXPECT_TRUE(m_Animator->IsVisibleForCulling());
    m_Bone->GetTransform().SetLocalPosition(Vector3f(-5.0f, 0.0f, 0.0f));
    m_Animator->Update(0.2f);
    EXPECT_NEAR(Rise(StateTime(0)), BoneX(), 1e-5f) << "written while seen";
    renderer->RendererBecameInvisible();
    EXPECT_FALSE(m_Animator->IsVisibleForCulling());
}

TEST_F(AnimatorBlendTest, RootMotionOfACrossFadeMixesBothStatesSpeeds)
{
    m_Clips.push_back(WalkClip("Walk", 1.0f));
    m_Clips.push_back(WalkClip("Run", 3.0f));
    ControllerDescription d;
    ControllerDescription::Layer layer = FadeLayer(State("Walk", 4), State("Run", 5));
    layer.transitions[0].hasExitTime = true;
    layer.transitions[0].exitTime = 0.2f;
    d.layers.push_back(layer);
    ASSERT_NE(nullptr, Build(d));
    Play(m_Controller);
    m_Animator->SetApplyRootMotion(true);

    m_Animator->Update(0.1f);
    EXPECT_NEAR(0.1f, m_Animator->GetDeltaPosition().x, 1e-5f) << "Walk alone: 1 unit/s";
    EXPECT_NEAR(1.0f, m_Animator->GetVelocity().x, 1e-4f);
    EXPECT_NEAR(0.1f, m_Unit->GetTransform().GetPosition().x, 1e-5f) << "applied to the unit";
    float x = m_Unit->GetTransform().GetPosition().x;
    int fadingSteps = 0;
    for (int step = 0; step < 4; ++step)
    {
        m_Animator->Update(0.1f);
        AnimatorTransitionInfoRecord fading;
        const float bf = m_Animator->GetAnimatorTransitionInfo(0, fading) ? fading.m_NormalizedTime : 0.0f;
        const float velocity = m_Animator->GetVelocity().x;
        // Walk at 1 x (1 - bf), Run at 3 x bf; before and after the fade one of them alone.
        if (bf > 0.0f)
        {
            ++fadingSteps;
            EXPECT_NEAR(1.0f + 2.0f * bf, velocity, 1e-3f) << "bf " << bf;
        }
        EXPECT_NEAR(x + m_Animator->GetDeltaPosition().x, m_Unit->GetTransform().GetPosition().x, 1e-5f);
        x = m_Unit->GetTransform().GetPosition().x;
    }
    EXPECT_GE(fadingSteps, 2);
    EXPECT_TRUE(m_Animator->IsInTransition(0));
}

// A generic clip moves its unit by its root curves (RootT, RootQ) as it
// does by motion curves, without an avatar.
TEST_F(AnimatorBlendTest, RootCurvesMoveAGenericUnitWithoutMotionCurves)
{
    m_Clips.push_back(WalkClip("Walk", 2.0f, -1.0f, 7));
    ASSERT_NE(nullptr, Build(OneState("Walk", 4)));
    Play(m_Controller);
    m_Animator->SetApplyRootMotion(true);
    m_Animator->Update(0.1f);
    EXPECT_NEAR(0.2f, m_Animator->GetDeltaPosition().x, 1e-5f) << "2 units/s for 0.1 s";
    EXPECT_NEAR(0.2f, m_Unit->GetTransform().GetPosition().x, 1e-5f) << "applied to the unit";
    m_Animator->Update(0.1f);
    EXPECT_NEAR(0.4f, m_Unit->GetTransform().GetPosition().x, 1e-5f);
}

// The statistics sum the curves of every clip of the controller.
TEST_F(AnimatorBlendTest, StatsSumTheCurvesOfEveryClip)
{
    ASSERT_NE(nullptr, Build(OneState("A", 0)));
    Play(m_Controller);
    // A, B and C hold "bone" in three constant curves each, R moves it in three streamed ones.
    EXPECT_EQ("Clip Count: 4\n"
              "Curves Pos: 4 Rot: 0 Scale: 0 Muscles: 0 Generic: 0 PPtr: 0\n"
              "Curves Count: 12 Constant: 9 (75.0%) Dense: 0 (0.0%) Stream: 3 (25.0%)\n",
              m_Animator->GetStats());
}

// A body under root motion keeps the share of gravity that the clips give.
// A scaled unit covers its clip's travel in its own scale, whether it was
// scaled before it bound or while it plays.
TEST_F(AnimatorBlendTest, RootMotionOfAScaledUnitTravelsInItsScale)
{
    m_Clips.push_back(WalkClip("Walk", 1.0f));
    ASSERT_NE(nullptr, Build(OneState("Walk", 4)));
    m_Unit->GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    Play(m_Controller);
    m_Animator->SetApplyRootMotion(true);
    m_Unit->GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f::yAxis, 1.0f));
    const Vector3f forward = RotateVectorByQuat(m_Unit->GetTransform().GetRotation(), Vector3f::xAxis);

    m_Animator->Update(0.1f);
    EXPECT_NEAR(0.2f, Magnitude(m_Animator->GetDeltaPosition()), 1e-5f) << "1 unit/s at scale 2";
    EXPECT_NEAR(0.0f, Magnitude(m_Animator->GetDeltaPosition() - forward * 0.2f), 1e-5f) << "along the unit's x";
    EXPECT_NEAR(2.0f, Magnitude(m_Animator->GetVelocity()), 1e-4f);
    EXPECT_NEAR(0.2f, Magnitude(m_Unit->GetTransform().GetPosition()), 1e-5f) << "applied to the unit";

    m_Unit->GetTransform().SetLocalScale(Vector3f(0.5f, 0.5f, 0.5f));
    m_Animator->Update(0.1f);
    EXPECT_NEAR(0.05f, Magnitude(m_Animator->GetDeltaPosition()), 1e-5f) << "the new scale once it changed";
    EXPECT_NEAR(0.25f, Magnitude(m_Unit->GetTransform().GetPosition()), 1e-5f);
}

TEST_F(AnimatorBlendTest, RootMotionHandsTheClipsGravityWeightToTheBody)
{
    for (float gravity : {1.0f, 0.25f})
    {
        SCOPED_TRACE(gravity);
        m_Clips.push_back(WalkClip("Fall", 2.0f, gravity));
        ASSERT_NE(nullptr, Build(OneState("Fall", static_cast<int>(m_Clips.size()) - 1)));
        BodyStandIn* body = NewObjectWithLabel<BodyStandIn>(kMemBaseObject);
        Object::AssignNewInstanceID(body);
        m_Unit->AddComponentInternal(body);
        Play(m_Controller);
        m_Animator->SetApplyRootMotion(true);
        m_Unit->GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f::yAxis, 1.0f));

        m_Animator->Update(0.1f);
        ASSERT_EQ(1u, body->heard.size());
        EXPECT_NEAR(gravity, m_Animator->GetGravityWeight(), 1e-6f);
        EXPECT_NEAR(gravity, body->heard[0].gravityWeight, 1e-6f);
        EXPECT_NEAR(0.2f, Magnitude(body->heard[0].deltaPosition), 1e-5f);
        EXPECT_NEAR(1.0f, Magnitude(body->heard[0].targetRotation), 1e-6f);
        EXPECT_NEAR(0.0f, m_Unit->GetTransform().GetPosition().x, 1e-6f) << "the body took the motion over";

        m_Animator->SetRuntimeAnimatorController(nullptr);
        m_Unit->RemoveComponentAtIndex(static_cast<size_t>(m_Unit->GetComponentIndex(body)));
        DeleteObject(body);
        m_Controller->MainThreadCleanup();
        DeleteObject(m_Controller);
        m_Controller = nullptr;
    }
}

// A generic avatar whose root-motion bone is "bone": the motion the clip
// extracted moves the unit, and the bone keeps only what is left of its curve.
TEST_F(AnimatorBlendTest, RootMotionBoneGivesItsTravelToTheRoot)
{
    Avatar* avatar = PlayCarryWithRootMotionBone();
    ASSERT_NE(nullptr, avatar);
    ASSERT_TRUE(m_Animator->IsBound());
    for (int step = 0; step < 3; ++step)
        m_Animator->Update(0.1f);
    EXPECT_NEAR(0.6f, m_Unit->GetTransform().GetPosition().x, 1e-4f) << "2 units/s for 0.3 s";
    EXPECT_NEAR(0.0f, BoneX(), 1e-5f) << "the bone does not travel a second time";

    // Without the avatar the bone's curve plays as it is (from the state's start: it binds anew).
    m_Animator->SetAvatar(nullptr);
    m_Animator->Update(0.1f);
    EXPECT_NEAR(0.2f, BoneX(), 1e-5f);
    DeleteUnitThen(avatar);
}

// Bone i of a rig of many: "b<i>" below the unit.
std::string RigBoneName(int i) { return "b" + std::to_string(i); }

GenericBinding RigBinding(int bone, uint32_t attribute)
{
    const std::string name = RigBoneName(bone);
    GenericBinding b;
    b.path = ComputeCRC32(name.data(), name.size());
    b.attribute = attribute;
    b.classID = ClassID_Transform;
    return b;
}

// A one-second clip over `bones` bones with every kind of curve: positions
// as streamed cubic keys (a new key halfway), rotations as dense samples at
// 10 frames a second, scales as constants. Curves follow the bindings:
// the positions, then the rotations, then the scales.
AnimationClip* MixedClip(const char* name, int bones)
{
    AnimationClip* clip = MakeClip(name);
    const uint32_t streamed = 3 * bones;
    std::vector<uint32_t> stream;
    for (float start : {0.0f, 0.5f, std::numeric_limits<float>::infinity()})
    {
        stream.insert(stream.end(), {Word(start), streamed});
        for (uint32_t c = 0; c < streamed; ++c)
        {
            const float k = 0.25f + 0.125f * float(c % 7) + (start > 0.0f ? 1.0f : 0.0f);
            for (uint32_t w : {c, Word(-1.5f * k), Word(0.75f * k), Word(k), Word(float(c) * 0.1f + k)})
                stream.push_back(w);
        }
    }
    trovel::ClipMuscleConstant* blob = MakeBlob(*clip, stream, streamed);
    trovel::memory::ChainedAllocator& alloc = clip->GetBlobAllocator();
    trovel::DenseClip& dense = blob->m_Clip->m_DenseClip;
    const int frames = 11;
    dense.m_FrameCount = frames;
    dense.m_CurveCount = 4 * bones;
    dense.m_SampleRate = 10.0f;
    dense.m_BeginTime = 0.0f;
    dense.m_SampleArraySize = frames * dense.m_CurveCount;
    float* samples = static_cast<float*>(alloc.Allocate(dense.m_SampleArraySize * sizeof(float), 4));
    for (uint32_t i = 0; i < dense.m_SampleArraySize; ++i)
        samples[i] = 0.3f + 0.01f * float(i % 37) + 0.07f * float(i / dense.m_CurveCount);
    dense.m_SampleArray.Set(samples);
    trovel::ConstantClip& constants = blob->m_Clip->m_ConstantClip;
    constants.dataSize = 3 * bones;
    float* values = static_cast<float*>(alloc.Allocate(constants.dataSize * sizeof(float), 4));
    for (uint32_t i = 0; i < constants.dataSize; ++i)
        values[i] = 1.5f + 0.25f * float(i % 5);
    constants.data.Set(values);
    clip->SetMuscleClip(blob, static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(blob)));
    auto& bindings = clip->GetBindingConstant().genericBindings;
    for (uint32_t attribute : {kBindTransformPosition, kBindTransformRotation, kBindTransformScale})
        for (int b = 0; b < bones; ++b)
            bindings.push_back(RigBinding(b, attribute));
    return clip;
}

// Each curve of the clip sampled on its own at the clip time of normalized time `normalized`.
std::vector<float> SampleAlone(const AnimationClip& clip, float normalized)
{
    const trovel::ClipMuscleConstant& muscle = *clip.GetRuntimeMuscleClip();
    float wrapped = 0.0f, cycles = 0.0f;
    const float time = trovel::ComputeClipTime(normalized, muscle.m_StartTime, muscle.m_StopTime, muscle.m_CycleOffset,
                                               muscle.m_LoopTime, false, wrapped, cycles);
    const uint32_t count = trovel::ClipCurveCount(&muscle);
    trovel::memory::ChainedAllocator alloc(4096);
    trovel::ClipMemory* memory = trovel::CreateClipMemory(muscle.m_Clip.Get(), static_cast<int32_t>(count), alloc);
    trovel::ClipOutput* output = trovel::CreateClipOutput(count, alloc);
    trovel::ClipInput input = {time};
    trovel::EvaluateClip(muscle.m_Clip.Get(), &input, memory, output);
    return std::vector<float>(output->m_Values.Get(), output->m_Values.Get() + count);
}

// The pose the mixed clip gives bone b, from its curves sampled alone.
struct RigPose
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};
RigPose MixedPose(const std::vector<float>& curves, int bones, int b)
{
    const float* p = &curves[3 * b];
    const float* q = &curves[3 * bones + 4 * b];
    const float* s = &curves[7 * bones + 3 * b];
    return RigPose{Vector3f(p[0], p[1], p[2]), Quaternionf(q[0], q[1], q[2], q[3]), Vector3f(s[0], s[1], s[2])};
}

// A one-state Animator takes each curve's value unchanged, the same as
// sampling the clip alone, for clips that fit the sampler's thread buffer
// and for one past it (which samples into the evaluation's own).
TEST_F(AnimatorBlendTest, OneStatePoseEqualsItsCurvesSampledAlone)
{
    for (int bones : {3, 30})
    {
        SCOPED_TRACE(bones);
        std::vector<Transform*> rig;
        for (int b = 0; b < bones; ++b)
            rig.push_back(&SceneTest::MakeGameObject(RigBoneName(b).c_str(), &m_Unit->GetTransform())->GetTransform());
        m_Clips.push_back(MixedClip("Mixed", bones));
        ASSERT_NE(nullptr, Build(OneState("Mixed", static_cast<int>(m_Clips.size()) - 1)));
        Play(m_Controller);
        for (float step : {0.2f, 0.4f, 0.15f})
        {
            m_Animator->Update(step);
            const std::vector<float> curves = SampleAlone(*m_Clips.back(), StateTime(0));
            for (int b = 0; b < bones; ++b)
            {
                const RigPose pose = MixedPose(curves, bones, b);
                const Transform& bone = *rig[b];
                EXPECT_EQ(pose.position, bone.GetLocalPosition()) << "bone " << b;
                EXPECT_EQ(pose.rotation, bone.GetLocalRotation()) << "bone " << b;
                EXPECT_EQ(pose.scale, bone.GetLocalScale()) << "bone " << b;
            }
        }
        m_Animator->SetRuntimeAnimatorController(nullptr);
        m_Controller->MainThreadCleanup();
        DeleteObject(m_Controller);
        m_Controller = nullptr;
        for (Transform* bone : rig)
            SceneTest::DeleteHierarchyNow(bone->GetGameObjectPtr());
    }
}

// A second layer blends only the values its clip drives: the others keep
// the base layer's pose. A cross-fade mixes every value of both states.
TEST_F(AnimatorBlendTest, SecondLayerAndCrossFadeBlendTheOnePosePerValue)
{
    const int bones = 3;
    std::vector<Transform*> rig;
    for (int b = 0; b < bones; ++b)
        rig.push_back(&SceneTest::MakeGameObject(RigBoneName(b).c_str(), &m_Unit->GetTransform())->GetTransform());
    m_Clips.push_back(MixedClip("Mixed", bones));
    const int mixed = static_cast<int>(m_Clips.size()) - 1;
    // Clip B holds "bone" at x 2; "bone" has no curve of the mixed clip.
    ASSERT_NE(nullptr, TwoLayers(mixed, 1, 1.0f));
    Play(m_Controller);
    m_Animator->Update(0.3f);
    const std::vector<float> curves = SampleAlone(*m_Clips.back(), StateTime(0));
    for (int b = 0; b < bones; ++b)
    {
        EXPECT_EQ(MixedPose(curves, bones, b).position, rig[b]->GetLocalPosition()) << "bone " << b;
        EXPECT_EQ(MixedPose(curves, bones, b).rotation, rig[b]->GetLocalRotation()) << "bone " << b;
    }
    EXPECT_FLOAT_EQ(2.0f, BoneX()) << "the top layer's own value";
    m_Animator->SetRuntimeAnimatorController(nullptr);
    m_Controller->MainThreadCleanup();
    DeleteObject(m_Controller);
    m_Controller = nullptr;

    // The next controller binds the scene's values as they are now: back to 0.
    for (Transform* bone : rig)
        bone->SetLocalPosition(Vector3f::zero);
    m_Bone->GetTransform().SetLocalPosition(Vector3f::zero);
    ControllerDescription d;
    d.layers.push_back(FadeLayer(State("Mixed", mixed), State("B", 1)));
    d.layers[0].transitions[0].exitTime = 0.2f;
    d.layers[0].transitions[0].hasExitTime = true;
    ASSERT_NE(nullptr, Build(d));
    Play(m_Controller);
    m_Animator->Update(0.25f);
    m_Animator->Update(0.1f);
    ASSERT_TRUE(m_Animator->IsInTransition(0));
    AnimatorTransitionInfoRecord fade;
    ASSERT_TRUE(m_Animator->GetAnimatorTransitionInfo(0, fade));
    const float w = fade.m_NormalizedTime;
    ASSERT_GT(w, 0.0f);
    ASSERT_LT(w, 1.0f);
    const std::vector<float> fading = SampleAlone(*m_Clips.back(), StateTime(0));
    for (int b = 0; b < bones; ++b)
    {
        // B leaves the rig's bones at their scene values (0), so they fade towards them.
        const Vector3f from = MixedPose(fading, bones, b).position;
        const Vector3f at = rig[b]->GetLocalPosition();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(from[axis] * (1.0f - w), at[axis], 1e-5f) << "bone " << b << " axis " << axis;
    }
    EXPECT_NEAR(2.0f * w, BoneX(), 1e-5f) << "and the mixed clip leaves \"bone\" at 0";
}

// Optimised away, the hierarchy's root-motion bone still gives its travel to
// the root: the exposed bone stays on the unit as it travels.
TEST_F(AnimatorBlendTest, AnOptimisedRootMotionBoneGivesItsTravelToTheRoot)
{
    Avatar* avatar = PlayCarryWithRootMotionBone();
    ASSERT_NE(nullptr, avatar);
    ASSERT_TRUE(m_Animator->IsBound());
    OptimizeTransformHierarchy(*m_Unit, {"bone"});
    ASSERT_FALSE(m_Animator->GetHasTransformHierarchy());
    for (int step = 0; step < 3; ++step)
        m_Animator->Update(0.1f);
    EXPECT_NEAR(0.6f, m_Unit->GetTransform().GetPosition().x, 1e-4f) << "2 units/s for 0.3 s";
    EXPECT_NEAR(0.6f, m_Bone->GetTransform().GetPosition().x, 1e-4f) << "the bone does not travel a second time";
    DeleteUnitThen(avatar);
}

// Rigs of three bones played through the common step (one clip alone) and
// through the full layer pass (transitions, layers, root motion, events):
// every step's pose, bit for bit, against the poses the full layer pass
// gave for the same steps (FNV-1a over the bones' local TRS words, and the
// unit's position).
GenericBinding Bind(const char* path, uint32_t attribute)
{
    GenericBinding b;
    b.path = ComputeCRC32(path, std::strlen(path));
    b.attribute = attribute;
    b.classID = ClassID_Transform;
    return b;
}

// Curves of every kind: b0 position, b1 rotation and b2 scale streamed
// (cubic segments from 0 and 0.5), b2 position dense (4 frames a second),
// b1 position constant. b0's rotation is left to its default.
AnimationClip* MixedClip()
{
    AnimationClip* clip = MakeClip("Mixed");
    const uint32_t streamed = 10;
    std::vector<uint32_t> stream;
    const float starts[] = {0.0f, 0.5f, std::numeric_limits<float>::infinity()};
    for (int f = 0; f < 3; ++f)
    {
        stream.insert(stream.end(), {Word(starts[f]), streamed});
        for (uint32_t c = 0; c < streamed; ++c)
        {
            const float k = static_cast<float>(c), g = static_cast<float>(f);
            const float a = f == 2 ? 0.0f : 0.25f * (k + 1.0f) - g, b = f == 2 ? 0.0f : 0.1f * k - 0.5f;
            const float d = f == 2 ? 0.0f : 1.0f + 0.05f * k * g;
            for (uint32_t w : {c, Word(a), Word(b), Word(d), Word(0.1f * k + 0.3f * g + 0.7f)})
                stream.push_back(w);
        }
    }
    trovel::ClipMuscleConstant* blob = MakeBlob(*clip, stream, streamed);
    trovel::memory::ChainedAllocator& alloc = clip->GetBlobAllocator();
    trovel::DenseClip& dense = blob->m_Clip->m_DenseClip;
    const int32_t frames = 5;
    float* samples = static_cast<float*>(alloc.Allocate(frames * 3 * sizeof(float), 4));
    for (int32_t i = 0; i < frames * 3; ++i)
        samples[i] = 0.37f * static_cast<float>(i) - 1.1f * static_cast<float>(i % 3);
    dense.m_FrameCount = frames;
    dense.m_CurveCount = 3;
    dense.m_SampleRate = 4.0f;
    dense.m_BeginTime = 0.0f;
    dense.m_SampleArray.Set(samples);
    dense.m_SampleArraySize = frames * 3;
    const float constants[3] = {0.5f, -1.25f, 2.0f};
    float* data = static_cast<float*>(alloc.Allocate(sizeof(constants), 4));
    std::memcpy(data, constants, sizeof(constants));
    blob->m_Clip->m_ConstantClip.data.Set(data);
    blob->m_Clip->m_ConstantClip.dataSize = 3;
    blob->m_StartTime = 0.0f;
    blob->m_StopTime = 1.0f;
    blob->m_LoopTime = true;
    clip->SetMuscleClip(blob, static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(blob)));
    for (GenericBinding b : {Bind("b0", kBindTransformPosition), Bind("b1", kBindTransformRotation),
                             Bind("b2", kBindTransformScale), Bind("b2", kBindTransformPosition),
                             Bind("b1", kBindTransformPosition)})
        clip->GetBindingConstant().genericBindings.push_back(b);
    return clip;
}

// b0 held at (4, 5, 6), turned half way about y.
AnimationClip* OtherClip()
{
    AnimationClip* clip = MakeClip("Other");
    trovel::ClipMuscleConstant* blob = MakeBlob(*clip, {}, 0);
    const float values[7] = {4.0f, 5.0f, 6.0f, 0.0f, 0.6f, 0.0f, 0.8f};
    float* data = static_cast<float*>(clip->GetBlobAllocator().Allocate(sizeof(values), 4));
    std::memcpy(data, values, sizeof(values));
    blob->m_Clip->m_ConstantClip.data.Set(data);
    blob->m_Clip->m_ConstantClip.dataSize = 7;
    clip->SetMuscleClip(blob, static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(blob)));
    clip->GetBindingConstant().genericBindings.push_back(Bind("b0", kBindTransformPosition));
    clip->GetBindingConstant().genericBindings.push_back(Bind("b0", kBindTransformRotation));
    return clip;
}

class AnimatorStepPathTest : public AnimatorBlendTest
{
protected:
    void SetUp() override
    {
        AnimatorBlendTest::SetUp();
        for (const char* name : {"b0", "b1", "b2"})
            m_Bones.push_back(&SceneTest::MakeGameObject(name, &m_Unit->GetTransform())->GetTransform());
        m_Bones[0]->SetLocalRotation(Quaternionf(0.0f, 0.28f, 0.0f, 0.96f));
        m_Bones.push_back(&m_Bone->GetTransform());
        // Mixed 4 and Other 5 after the base fixture's clips.
        m_Clips.push_back(MixedClip());
        m_Clips.push_back(OtherClip());
    }
    // Steps of 0.13 s (the clip loops after the eighth); per step the hash
    // of the pose, `between(step)` run before each.
    template<class Between>
    std::vector<uint64_t> Run(Between between)
    {
        std::vector<uint64_t> hashes;
        for (int step = 0; step < 10; ++step)
        {
            between(step);
            m_Animator->Update(0.13f);
            uint64_t h = 1469598103934665603ull;
            const auto mix = [&h](const float* values, int count) {
                for (int i = 0; i < count; ++i)
                {
                    uint32_t w;
                    std::memcpy(&w, &values[i], 4);
                    for (int byte = 0; byte < 4; ++byte)
                        h = (h ^ ((w >> (8 * byte)) & 0xff)) * 1099511628211ull;
                }
            };
            for (Transform* bone : m_Bones)
            {
                const Vector3f p = bone->GetLocalPosition(), s = bone->GetLocalScale();
                const Quaternionf q = bone->GetLocalRotation();
                const float words[10] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z};
                mix(words, 10);
            }
            const Vector3f root = m_Unit->GetTransform().GetPosition();
            const float rootWords[3] = {root.x, root.y, root.z};
            mix(rootWords, 3);
            hashes.push_back(h);
        }
        return hashes;
    }
    std::vector<uint64_t> Run()
    {
        return Run([](int) {});
    }
    std::vector<Transform*> m_Bones;
};

std::string Hex(const std::vector<uint64_t>& hashes)
{
    std::string text;
    char word[24];
    for (uint64_t h : hashes)
    {
        std::snprintf(word, sizeof(word), "0x%016llxull, ", static_cast<unsigned long long>(h));
        text += word;
    }
    return text;
}

TEST_F(AnimatorStepPathTest, OneClipAloneGivesTheFullPassesPoses)
{
    ASSERT_NE(nullptr, Build(OneState("Mixed", 4)));
    Play(m_Controller);
    const std::vector<uint64_t> poses = Run();
    EXPECT_EQ(Vector3f(0.5f, -1.25f, 2.0f), m_Bones[1]->GetLocalPosition()) << "the constant curves";
    EXPECT_EQ(Quaternionf(0.0f, 0.28f, 0.0f, 0.96f), m_Bones[0]->GetLocalRotation()) << "the default";
    const std::vector<uint64_t> expected = {0x2e6113c201925a61ull, 0x3b6ef9f981e9102aull, 0x5a8380c6141114e3ull, 0x63924f01abd202a5ull, 0xd2241c5c2c6a831bull,
                                             0xc1945578d2fdfb9dull, 0x4bdbb52a3273c2abull, 0xda9f3b396fa2c0faull, 0xb085c438119318b9ull, 0x8a897fcd4b4c5fabull};
    EXPECT_EQ(expected, poses) << Hex(poses);
}

// Steps evaluated but not written (culled) still walk the clip; the first
// written step has the pose of an Animator written every step.
TEST_F(AnimatorStepPathTest, StepsLeftUnwrittenWhileCulledGiveTheSamePoseOnceWritten)
{
    ASSERT_NE(nullptr, Build(OneState("Mixed", 4)));
    Play(m_Controller);
    m_Animator->SetCullingMode(Animator::kCullUpdateTransforms);
    ASSERT_FALSE(m_Animator->IsVisibleForCulling()) << "no renderer sees it";
    const std::vector<uint64_t> poses = Run([this](int step) {
        if (step == 7)
            m_Animator->SetCullingMode(Animator::kCullAlwaysAnimate);
    });
    EXPECT_EQ(poses[0], poses[6]) << "nothing written while culled";
    // The last three of the steps always written (OneClipAloneGivesTheFullPassesPoses).
    const std::vector<uint64_t> expected = {0xda9f3b396fa2c0faull, 0xb085c438119318b9ull, 0x8a897fcd4b4c5fabull};
    EXPECT_EQ(expected, std::vector<uint64_t>(poses.begin() + 7, poses.end())) << Hex(poses);
}

TEST_F(AnimatorStepPathTest, TransitionGivesTheFullPassesPoses)
{
    ASSERT_NE(nullptr, Build(FadeOnGo(State("Mixed", 4), State("Other", 5))));
    Play(m_Controller);
    bool faded = false;
    const std::vector<uint64_t> poses = Run([&](int step) {
        if (step == 3)
            SetParameterBool(m_Animator->GetParameterView(), StringToHash("go"), true);
        faded |= m_Animator->IsInTransition(0);
    });
    EXPECT_TRUE(faded);
    EXPECT_EQ(Vector3f(4.0f, 5.0f, 6.0f), m_Bones[0]->GetLocalPosition()) << "Other alone at the end";
    const std::vector<uint64_t> expected = {0x2e6113c201925a61ull, 0x3b6ef9f981e9102aull, 0x5a8380c6141114e3ull, 0x0ad1a01e6e4bb394ull, 0xac6a61952607c432ull,
                                             0xc1c4f81e8b643852ull, 0x512f47116daad28bull, 0xb05051e0bc9170b3ull, 0xb05051e0bc9170b3ull, 0xb05051e0bc9170b3ull};
    EXPECT_EQ(expected, poses) << Hex(poses);
}

TEST_F(AnimatorStepPathTest, SecondLayerGivesTheFullPassesPoses)
{
    ASSERT_NE(nullptr, TwoLayers(4, 5, 0.5f));
    Play(m_Controller);
    const std::vector<uint64_t> poses = Run();
    const std::vector<uint64_t> expected = {0x5057932c514d39dbull, 0xc41f86a219ef8c91ull, 0x5ca5fcaab48cc0eaull, 0xecfab956144db30bull, 0xfbe3baca8e6379afull,
                                             0xc86a653c21ddb881ull, 0xe682d43b1addba3full, 0x7e64271ae7dc940dull, 0x4e6f7955898d07caull, 0x4b1c639b67c2bf0aull};
    EXPECT_EQ(expected, poses) << Hex(poses);
}

TEST_F(AnimatorStepPathTest, RootMotionGivesTheFullPassesPoses)
{
    m_Clips.push_back(CarryClip("Carry", 2.0f));
    ASSERT_NE(nullptr, Build(OneState("Carry", 6)));
    m_Animator->SetApplyRootMotion(true);
    Play(m_Controller);
    const std::vector<uint64_t> poses = Run();
    EXPECT_NEAR(2.0f, m_Unit->GetTransform().GetPosition().x, 1e-4f) << "carried over the clip's second";
    const std::vector<uint64_t> expected = {0x8282a49feb78395bull, 0x154f23978b9648f7ull, 0x4ffacab67a9e2ec3ull, 0xba20af17ac0df7f7ull, 0xf744e6cdf513aaa3ull,
                                             0xaa2a95cb899669c3ull, 0x4d49822c145d369bull, 0x62214baf2761737bull, 0x62214baf2761737bull, 0x62214baf2761737bull};
    EXPECT_EQ(expected, poses) << Hex(poses);
}

TEST_F(AnimatorStepPathTest, ClipWithAnEventGivesTheFullPassesPosesAndFires)
{
    ASSERT_NE(nullptr, Build(OneState("Mixed", 4)));
    AddHalfwayEvent(*m_Clips[4]);
    Play(m_Controller);
    ReplaceHook(GetAnimationEventDispatchHook(), &RecordFiredEvent);
    FiredEvents().clear();
    const std::vector<uint64_t> poses = Run();
    ReplaceHook(GetAnimationEventDispatchHook(), nullptr);
    EXPECT_EQ(std::vector<std::string>({"Halfway"}), FiredEvents());
    const std::vector<uint64_t> expected = {0x2e6113c201925a61ull, 0x3b6ef9f981e9102aull, 0x5a8380c6141114e3ull, 0x63924f01abd202a5ull, 0xd2241c5c2c6a831bull,
                                             0xc1945578d2fdfb9dull, 0x4bdbb52a3273c2abull, 0xda9f3b396fa2c0faull, 0xb085c438119318b9ull, 0x8a897fcd4b4c5fabull};
    EXPECT_EQ(expected, poses) << Hex(poses);
}
}
