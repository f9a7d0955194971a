/*
 * Plays the legacy Animation component on a small hierarchy and checks the poses, states, queue,
 * events, culling, network records and stored form that result. The fixture replaces the engine's
 * clock with a variable, so each update lands on a chosen time: the time manager moves first, then
 * the component advances its states and writes the bones. Tests that need no time to pass set
 * weights directly and call Sample. Event handlers and their records are plain functions and
 * globals reached through process-wide hooks, so a test that installs a hook clears it or puts the
 * old one back at its end.
 */
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/Clips/AnimationBinding.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"
#include "Runtime/Core/Managers/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Clips/ClipTestSupport.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Scene/SceneTestSupport.h"
#include "Tests/Serialization/TransferTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace legacy_animation_tests
{
using namespace clip_test_support;
using Orvix::GameObject;

TEST(LegacyWrapTime, FoldsByWrapMode)
{
    struct Case
    {
        double time;
        int mode;
        double expected;
    };
    // The range is 0 to 2. Loop folds -0.5 up to 1.5; ping-pong runs back after 2, so 3 gives 1
    // and 4 gives 0. Once and clamp-forever stop at the ends, while the default mode and the
    // unlisted mode 3 leave the time as it is.
    const Case cases[] = {
        {3.5, kWrapLoop, 1.5},       {-0.5, kWrapLoop, 1.5},      {3.0, kWrapPingPong, 1.0},
        {4.0, kWrapPingPong, 0.0},   {5.0, kWrapPingPong, 1.0},   {2.5, kWrapOnce, 2.0},
        {-1.0, kWrapClampForever, 0.0}, {7.0, kWrapDefault, 7.0}, {7.0, 3, 7.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.expected, AnimationState::WrapTime(c.time, 0.0f, 2.0f, c.mode)) << c.time << " " << c.mode;
}

// Global because the clock hook takes a plain function. SetUp puts it back to 50 for each test.
double s_ClockNow = 0.0;
double TestClock() { return s_ClockNow; }

// A root with two children, an Animation on the root, and legacy clips that
// move "bone" along x from `from` to `to` over `length` seconds. A time
// manager on a test clock gives the states their global time.
struct LegacyAnimationTest : ::testing::Test
{
    TimeManager* time = nullptr;
    // Test clock at the end of SetUp; `t0` is the legacy global time at that same moment.
    double clockStart = 0.0;
    GameObject* root = nullptr;
    GameObject* bone = nullptr;
    GameObject* other = nullptr;
    Animation* animation = nullptr;
    // Owns the clips. The component refers to them through PPtr, so a clip has to stay here for as
    // long as it should play.
    std::vector<ClipPtr> clips;
    double t0 = 0.0;

    void SetUp() override
    {
        AnimationTest::EnsureAnimationClassesReady();
        s_ClockNow = 50.0;
        ReplaceHook(GetTimeManagerClockHook(), &TestClock);
        time = ObjectCast<TimeManager>(CreateManagerFromCode(ClassID_TimeManager));
        ASSERT_NE(nullptr, time);
        SetManagerInContext(kTimeManagerIndex, time);
        // Tests jump several seconds in one update, which the maximum delta time would otherwise
        // cut short.
        time->SetMaximumDeltaTime(100.0f);
        time->ResetTime(true);
        // The first frames after a reset are not measured: settle before taking the start.
        for (int i = 0; i < 3; ++i)
        {
            s_ClockNow += 1.0;
            time->Update();
        }
        clockStart = s_ClockNow;
        root = SceneTest::MakeGameObject("root");
        bone = SceneTest::MakeGameObject("bone", &root->GetTransform());
        other = SceneTest::MakeGameObject("other", &root->GetTransform());
        animation = NewObjectWithLabel<Animation>(kMemBaseObject);
        // The component is created directly, so it gets its instance ID by hand before it joins
        // the game object.
        Object::AssignNewInstanceID(animation);
        root->AddComponentInternal(animation);
        t0 = GetLegacyGlobalTime();
    }
    void TearDown() override
    {
        // The hierarchy goes first, while the clips and the time manager that its component uses
        // still exist. The manager leaves the context before it is deleted, so nothing can look up
        // a dead one, and its clock hook goes last.
        SceneTest::DeleteHierarchyNow(root);
        clips.clear();
        SetManagerInContext(kTimeManagerIndex, nullptr);
        DeleteObjectLocked(time);
        ReplaceHook(GetTimeManagerClockHook(), nullptr);
    }

    AnimationClip* AddLinearClip(const char* name, float from, float to, float length = 1.0f, const char* path = "bone")
    {
        ClipPtr clip(MakeClip(name));
        clip->SetLegacy(true);
        Vector3Curve curve;
        curve.path = path;
        Vector3Keyframe a(0.0f, Vector3f(from, 0, 0)), b(length, Vector3f(to, 0, 0));
        // With both slopes equal to the slope of the chord the segment is a straight line, so
        // positions can be read off directly: 2 to 4 over one second has slope 2 and stands at 3
        // after 0.5 s.
        a.outSlope = b.inSlope = Vector3f((to - from) / length, 0, 0);
        curve.curve.AddKey(a);
        curve.curve.AddKey(b);
        clip->GetPositionCurves().push_back(curve);
        // The curves were edited through a reference, which tells nobody; this call makes the clip
        // and its users take the new curves into account.
        clip->NotifyClipChanged(true);
        // Only the clip list changes here. The state is made when states are next built, which the
        // first lookup does.
        animation->GetClips().push_back(PPtr<AnimationClip>(clip.get()));
        clips.push_back(std::move(clip));
        return clips.back().get();
    }
    float BoneX() const { return bone->GetTransform().GetLocalPosition().x; }
    // Builds the states if needed. The name must exist, since the lookup result is dereferenced
    // without a check.
    AnimationState& State(const char* name) { return *animation->GetState(name); }
    // Game time moves to `seconds` after the start, then one frame of the component.
    void Update(double seconds)
    {
        // `seconds` counts from the start of the test and is not a step: Update(0.5) followed by
        // Update(1.1) advances 0.6 s.
        s_ClockNow = clockStart + seconds;
        time->Update();
        // Confirms that the manager took the whole jump; a shortened step would make the expected
        // poses below meaningless.
        ASSERT_NEAR(t0 + seconds, GetLegacyGlobalTime(), 1e-4);
        animation->UpdateAnimation(GetLegacyGlobalTime());
    }
    // Sets the weight at once, without a fade, so that Sample can be checked with no time passing.
    void Weigh(const char* name, float weight)
    {
        State(name).SetEnabled(true);
        State(name).SetWeight(weight);
    }
};

TEST_F(LegacyAnimationTest, StatesAreBuiltLazilyForLegacyClipsOnly)
{
    AddLinearClip("walk", 0, 1);
    ClipPtr generic(MakeClip("generic"));
    animation->GetClips().push_back(PPtr<AnimationClip>(generic.get()));
    animation->GetClips().push_back(PPtr<AnimationClip>());
    CapturedConsole console;
    // Three entries give one state: the clip not marked as legacy is reported and the empty
    // reference passes without a message.
    EXPECT_EQ(1, animation->GetStateCount());
    EXPECT_EQ(1, console.Count("The AnimationClip 'generic' used by the Animation component 'root' must be marked as Legacy."));
    EXPECT_EQ(nullptr, animation->GetStateAtIndex(-1));
    EXPECT_EQ(nullptr, animation->GetStateAtIndex(1));
    // The clip list itself keeps the entries that got no state.
    EXPECT_EQ(3, animation->GetClipCount());
}

TEST_F(LegacyAnimationTest, OneStateAtLowWeightWritesFullValues)
{
    AddLinearClip("walk", 2, 4);
    animation->Blend("walk", 0.3f, 0.0f);
    EXPECT_EQ(0.0f, State("walk").GetWeight()) << "a fade moves with time only";
    // A fade of length zero reaches its target in the first update after the call.
    Update(0.5);
    EXPECT_NEAR(0.3f, State("walk").GetWeight(), 1e-6f);
    // A state that is alone on a bone is not mixed with the rest pose: at 0.5 s the clip stands at
    // 2 + 0.5 x 2 = 3 and the bone gets 3, not 0.3 of it.
    EXPECT_NEAR(3.0f, BoneX(), 1e-5f);
}

// A float curve on "blendShape." and a channel name drives that channel's
// weight on the renderer; names match by their exact bytes.
TEST_F(LegacyAnimationTest, BlendShapeCurvesDriveTheChannelWeightsOfTheRenderer)
{
    Mesh* mesh = MakeFrownSmileMesh();
    AddComponentsByName(*bone, "SkinnedMeshRenderer", nullptr);
    SkinnedMeshRenderer* renderer = ObjectCast<SkinnedMeshRenderer>(bone->QueryComponentByType(ClassID_SkinnedMeshRenderer));
    ASSERT_NE(nullptr, renderer);
    renderer->SetMesh(mesh);

    struct BindCase
    {
        const char* attribute;
        bool binds;
        int channel;
    };
    // The mesh has Frown as channel 0 and Smile as channel 1. A binding needs the exact prefix, a
    // channel name after it and the same letter case.
    const BindCase cases[] = {{"blendShape.Smile", true, 1}, {"blendShape.Frown", true, 0}, {"blendShape.smile", false, 0},
                              {"Smile", false, 0},           {"blendShape.", false, 0},      {"blendShapes.Smile", false, 0}};
    for (const BindCase& c : cases)
    {
        CurveID id;
        id.path = "bone";
        id.classID = ClassID_SkinnedMeshRenderer;
        id.attribute = c.attribute;
        BoundCurve bound;
        EXPECT_EQ(c.binds, BindCurve(id, root->GetTransform(), bound)) << c.attribute;
        if (!c.binds)
            continue;
        EXPECT_EQ(kCurveBlendShape, GetCurveBindKind(bound)) << c.attribute;
        // The channel number sits above the low four bits of the bind type. The cast to unsigned
        // keeps the shift from carrying a sign down.
        EXPECT_EQ(c.channel, static_cast<int>(static_cast<uint32_t>(bound.bindType) >> 4)) << c.attribute;
        EXPECT_EQ(renderer, bound.targetObject);
    }

    ClipPtr clip(MakeClip("smile"));
    clip->SetLegacy(true);
    // The lower-case name binds to nothing, so its 20 must not show up in either channel.
    const std::pair<const char*, float> curves[] = {{"blendShape.Smile", 75.0f}, {"blendShape.smile", 20.0f}, {"blendShape.Frown", 25.0f}};
    for (const auto& entry : curves)
    {
        FloatCurve curve;
        curve.path = "bone";
        curve.attribute = entry.first;
        curve.classID = ClassID_SkinnedMeshRenderer;
        // Two equal keys hold the value over the whole second, so the time of the update does not
        // matter.
        curve.curve.AddKey(Keyframe(0.0f, entry.second));
        curve.curve.AddKey(Keyframe(1.0f, entry.second));
        clip->GetFloatCurves().push_back(curve);
    }
    clip->NotifyClipChanged(true);
    animation->GetClips().push_back(PPtr<AnimationClip>(clip.get()));
    clips.push_back(std::move(clip));
    Weigh("smile", 1.0f);
    Update(0.5);
    EXPECT_FLOAT_EQ(75.0f, renderer->GetBlendShapeWeight(1));
    EXPECT_FLOAT_EQ(25.0f, renderer->GetBlendShapeWeight(0));
    // The test made the mesh, so the renderer lets go of it before it is deleted.
    renderer->SetMesh(nullptr);
    DeleteObject(mesh);
}

TEST_F(LegacyAnimationTest, HigherLayersTakeWeightFirst)
{
    AddLinearClip("low", 10, 10);
    AddLinearClip("high", 20, 20);
    State("high").SetLayer(1);
    Weigh("low", 1.0f);
    Weigh("high", 0.6f);
    animation->Sample();
    // The top layer takes its 0.6 first and the lower layer gets the 0.4 that remains: 12 + 4 =
    // 16.
    EXPECT_NEAR(0.6f * 20 + 0.4f * 10, BoneX(), 1e-4f);
    // The state list is ordered by layer, highest first.
    EXPECT_EQ("high", animation->GetStateAtIndex(0)->GetName());

    // Two states of the top layer at weight 1 each share it; the lower layer gets nothing.
    AddLinearClip("high2", 40, 40);
    animation->Stop();
    // The helper only appended the clip to the list, and the states exist already. The entry is
    // taken out and added through AddClip, which also makes its state.
    animation->GetClips().pop_back();
    animation->AddClip(clips.back().get(), "high2", INT_MIN, INT_MAX, false);
    State("high2").SetLayer(1);
    Weigh("low", 1.0f);
    Weigh("high", 1.0f);
    Weigh("high2", 1.0f);
    animation->Sample();
    // The lower layer would have pulled the mean of 20 and 40 down towards 10 if it had kept any
    // share.
    EXPECT_NEAR(30.0f, BoneX(), 1e-4f);
}

// `count` states at weight 0.5 holding x = 0, 1, ... count - 1: the mean.
struct ManyStatesTest : LegacyAnimationTest, ::testing::WithParamInterface<int>
{
};

TEST_P(ManyStatesTest, MoreThanThirtyTwoStatesBlendLikeTheFastPath)
{
    // Up to 32 states go through the per-binding masks; more weigh every binding over all states.
    const int count = GetParam();
    // The weights add up to count / 2, which is 16.5 for 33 states, so the blend has to divide by
    // the sum to give the mean, here 16.
    for (int i = 0; i < count; ++i)
        AddLinearClip(("c" + std::to_string(100 + i)).c_str(), static_cast<float>(i), static_cast<float>(i));
    for (int i = 0; i < count; ++i)
        Weigh(("c" + std::to_string(100 + i)).c_str(), 0.5f);
    animation->Sample();
    EXPECT_NEAR((count - 1) / 2.0f, BoneX(), 1e-4f);
}
// 32 and 33 stand on the two sides of the switch between the blend paths.
INSTANTIATE_TEST_SUITE_P(FastAndGeneral, ManyStatesTest, ::testing::Values(1, 32, 33, 40));

// Bindings driven by different sets of states take different weights, also
// when one binding between them is driven by none: "top" (layer 1, 0.6) moves
// only "other", the `count` lower states all move "bone" to their index and
// the even ones also "other", and a disabled state alone drives "third".
// 10 states take the per-binding masks, 35 the general path. The first lower
// state to drive "other" follows one of its layer that does not.
struct MixedDriversTest : LegacyAnimationTest, ::testing::WithParamInterface<int>
{
};

TEST_P(MixedDriversTest, EachBindingIsWeighedOverTheStatesThatDriveIt)
{
    const int count = GetParam();
    // Adds a further position curve to a clip that was already announced, so the clip has to be
    // announced again.
    auto addCurve = [](AnimationClip* clip, const char* path, float x) {
        Vector3Curve curve;
        curve.path = path;
        curve.curve.AddKey(Vector3Keyframe(0.0f, Vector3f(x, 0, 0)));
        curve.curve.AddKey(Vector3Keyframe(1.0f, Vector3f(x, 0, 0)));
        clip->GetPositionCurves().push_back(curve);
        clip->NotifyClipChanged(true);
    };
    GameObject* third = SceneTest::MakeGameObject("third", &root->GetTransform());
    AddLinearClip("top", 100, 100, 1.0f, "other");
    // This state is never enabled. Its binding still exists, which puts a binding without a driver
    // among the others.
    AddLinearClip("idle", 5, 5, 1.0f, "third");
    float evenSum = 0.0f;
    int evenCount = 0;
    for (int i = 0; i < count; ++i)
    {
        AnimationClip* clip = AddLinearClip(("c" + std::to_string(100 + i)).c_str(), float(i), float(i));
        if (i % 2 == 0)
        {
            addCurve(clip, "other", float(i));
            evenSum += float(i);
            ++evenCount;
        }
    }
    ASSERT_EQ(count + 2, animation->GetStateCount());
    State("top").SetLayer(1);
    Weigh("top", 0.6f);
    for (int i = 0; i < count; ++i)
        Weigh(("c" + std::to_string(100 + i)).c_str(), 1.0f);
    animation->Sample();
    // "top" does not drive this bone and so takes nothing from it: the lower states share the full
    // weight, giving 3.5 for 8 of them.
    EXPECT_NEAR((count - 1) / 2.0f, BoneX(), 1e-4f);
    // Here "top" takes 0.6 and the even states share 0.4. For 8 lower states these are 0, 2, 4 and
    // 6 with mean 3, so x = 60 + 1.2 = 61.2.
    EXPECT_NEAR(0.6f * 100.0f + 0.4f * evenSum / float(evenCount), other->GetTransform().GetLocalPosition().x, 1e-4f);
    // A binding that no enabled state drives is not written, so the bone keeps 0 and does not take
    // the clip's 5.
    EXPECT_EQ(0.0f, third->GetTransform().GetLocalPosition().x);
}
INSTANTIATE_TEST_SUITE_P(FastAndGeneral, MixedDriversTest, ::testing::Values(8, 33));

TEST_F(LegacyAnimationTest, OppositeQuaternionsBlendAsOneRotation)
{
    ClipPtr a(MakeClip("a")), b(MakeClip("b"));
    // sin and cos of 22.5 degrees, so a turn of 45 degrees about y.
    const Quaternionf q = Normalize(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.9238795f));
    AnimationClip* pair[] = {a.get(), b.get()};
    for (int i = 0; i < 2; ++i)
    {
        pair[i]->SetLegacy(true);
        QuaternionCurve curve;
        curve.path = "bone";
        // The second clip holds the negated quaternion, which is the same rotation. Summed without
        // matching signs, the two would cancel at equal weights.
        curve.curve.AddKey(QuaternionKeyframe(0, i == 0 ? q : q * -1.0f));
        curve.curve.AddKey(QuaternionKeyframe(1, i == 0 ? q : q * -1.0f));
        pair[i]->GetRotationCurves().push_back(curve);
        pair[i]->NotifyClipChanged(true);
        animation->GetClips().push_back(PPtr<AnimationClip>(pair[i]));
    }
    Weigh("a", 1.0f);
    Weigh("b", 1.0f);
    animation->Sample();
    const Quaternionf r = bone->GetTransform().GetLocalRotation();
    // The absolute value accepts either sign of the result, since both mean the same rotation.
    EXPECT_NEAR(1.0f, std::fabs(Dot(r, q)), 1e-5f);
    // The clips are locals that go before TearDown runs, so the component is deleted while they
    // still exist. A new root gives TearDown something to delete.
    SceneTest::DeleteHierarchyNow(root);
    root = SceneTest::MakeGameObject("root");
}

TEST_F(LegacyAnimationTest, CrossFadeOfLengthZeroStopsTheLayerAndItsQueue)
{
    AddLinearClip("walk", 0, 1);
    AddLinearClip("run", 5, 6);
    AddLinearClip("wave", 9, 9);
    State("wave").SetLayer(1);
    animation->Play("walk", kPlayModeLayer);
    // Layer mode stops other states of the same layer only, so "walk" and "wave" now play side by
    // side.
    animation->Play("wave", kPlayModeLayer);
    // Queued play works on a clone of the state with a name of its own, so the queued run does not
    // disturb the "walk" that is playing.
    AnimationState* queued = animation->PlayQueued("walk", kQueueAfterOthers, kPlayModeLayer);
    ASSERT_NE(nullptr, queued);
    EXPECT_EQ("walk - Queued Clone", queued->GetName());
    EXPECT_EQ(1u, animation->GetQueue().size());
    // With no length the switch is complete when the call returns: the weights below are checked
    // without an update. It also empties the queue of its layer but leaves "wave" on layer 1
    // alone.
    animation->CrossFade("run", 0.0f, kPlayModeLayer);
    EXPECT_TRUE(State("run").GetEnabled());
    EXPECT_EQ(1.0f, State("run").GetWeight());
    EXPECT_FALSE(State("walk").GetEnabled());
    EXPECT_EQ(0.0f, State("walk").GetWeight());
    EXPECT_TRUE(State("wave").GetEnabled());
    EXPECT_TRUE(animation->GetQueue().empty());
    // The clone is only marked here and goes in the next update, so `queued` must not be used
    // after it.
    EXPECT_TRUE(queued->IsCleanupRequested());
    Update(0.1);
    EXPECT_EQ(nullptr, animation->GetState("walk - Queued Clone"));

    // With every layer, the other layers stop too; a fade of 0.0005 counts as none.
    animation->CrossFade("walk", 0.0005f, kPlayModeAll);
    EXPECT_FALSE(State("wave").GetEnabled());
    EXPECT_EQ(1.0f, State("walk").GetWeight());
}

TEST_F(LegacyAnimationTest, UnknownNamesAreReportedAndPlayStillAnswersTrue)
{
    AddLinearClip("walk", 0, 1);
    CapturedConsole console;
    // Play answers true even for an unknown name, so its result does not tell whether anything
    // started.
    EXPECT_TRUE(animation->Play("jump", kPlayModeLayer));
    // The queued call does tell: an unknown name gives no clone.
    EXPECT_EQ(nullptr, animation->CrossFadeQueued("jump", 0.3f, kQueueAfterOthers, kPlayModeLayer));
    animation->Blend("jump", 1.0f, 0.3f);
    EXPECT_EQ(3, console.Count("The animation state jump could not be played because it couldn't be found!\nPlease attach "
                               "an animation clip with the name 'jump' or call this function only for existing animations."));
    EXPECT_FALSE(animation->IsPlaying());
    // No default clip: false without a message; a default clip without a state: false with one.
    const size_t logged = console.Text().size();
    // The log length is compared to show that a component without a default clip stays silent.
    EXPECT_FALSE(animation->PlayDefaultAnimation(kPlayModeLayer));
    EXPECT_EQ(logged, console.Text().size());
    ClipPtr lone(MakeClip("lone"));
    // The clip is set as default but was never added to the clip list, so no state carries it.
    animation->SetClip(lone.get());
    EXPECT_FALSE(animation->PlayDefaultAnimation(kPlayModeLayer));
    EXPECT_EQ(1, console.Count("Default clip could not be found in attached animations list."));
}

TEST_F(LegacyAnimationTest, QueuedPlayStartsWhenTheLayerEnds)
{
    AddLinearClip("walk", 0, 1);
    AddLinearClip("run", 5, 6);
    animation->Play("walk", kPlayModeLayer);
    // The queued play mode sends Play down the queue path, which makes a clone as PlayQueued does.
    EXPECT_TRUE(animation->Play("run", kPlayModeQueued));
    AnimationState* clone = animation->GetState("run - Queued Clone");
    ASSERT_NE(nullptr, clone);
    EXPECT_FALSE(clone->GetEnabled());
    Update(0.5);
    EXPECT_FALSE(clone->GetEnabled());
    EXPECT_NEAR(0.5f, BoneX(), 1e-5f);
    // "walk" ended at 1.0, between the two updates, so the waiting clone starts in this one.
    Update(1.1);
    EXPECT_TRUE(clone->GetEnabled());
    // IsPlaying also counts the clone under the name of the state it was made from, although "run"
    // itself stays disabled.
    EXPECT_TRUE(animation->IsPlaying("run"));
    EXPECT_FALSE(State("run").GetEnabled());
    // The clone counts from its start at 1.1, so it is 0.5 s in and the bone stands half way from
    // 5 to 6.
    Update(1.6);
    EXPECT_NEAR(5.5f, BoneX(), 1e-5f);
    // Once it ends, the clone is removed.
    Update(2.2);
    // The clone runs from 1.1 to 2.1: the update at 2.2 passes its end, and by this one it is
    // gone.
    Update(2.3);
    EXPECT_EQ(nullptr, animation->GetState("run - Queued Clone"));
}

TEST_F(LegacyAnimationTest, QueueWaitsBehindALoopUntilItIsStopped)
{
    AddLinearClip("idle", 0, 1);
    AddLinearClip("run", 5, 6);
    State("idle").SetWrapMode(kWrapLoop);
    animation->Play("idle", kPlayModeLayer);
    animation->PlayQueued("run", kQueueAfterOthers, kPlayModeLayer);
    // Five passes of the loop go by, but a loop has no end, so the entry stays queued.
    Update(5.0);
    EXPECT_EQ(1u, animation->GetQueue().size());
    // Once the looping state is stopped, the next update finds the layer free and starts the
    // queued clone.
    animation->Stop("idle");
    Update(5.1);
    EXPECT_TRUE(animation->GetQueue().empty());
    EXPECT_TRUE(animation->IsPlaying("run"));
    animation->Stop("run");
    EXPECT_FALSE(animation->IsPlaying("run"));
}

TEST_F(LegacyAnimationTest, AStateThatRunsOutShowsItsLastPose)
{
    AddLinearClip("once", 0, 4, 2.0f);
    State("once").SetWrapMode(kWrapOnce);
    animation->Play("once", kPlayModeLayer);
    Update(1.0);
    EXPECT_NEAR(2.0f, BoneX(), 1e-5f);
    // The step from 1.0 to 2.5 jumps over the end at 2.0. The state is switched off and rewound to
    // 0, yet the bone gets the value at the end, 4, and not the one at time 0.
    Update(2.5);
    EXPECT_FALSE(State("once").GetEnabled());
    EXPECT_EQ(0.0, State("once").GetTime());
    EXPECT_NEAR(4.0f, BoneX(), 1e-5f);
}

TEST_F(LegacyAnimationTest, FadesRunOverTheirLengthAndKeepTheFasterFade)
{
    AddLinearClip("walk", 0, 1);
    AnimationState& s = State("walk");
    s.SetWrapMode(kWrapLoop);
    animation->Play("walk", kPlayModeLayer);
    // From weight 1 to 0 in one second is a speed of -1.
    s.FadeTo(0.0f, 1.0f, false);
    EXPECT_FLOAT_EQ(-1.0f, s.GetFadeSpeed());
    // Four seconds would mean -0.25, which is slower than the fade already running, so that one
    // stays.
    s.FadeTo(0.0f, 4.0f, false);
    EXPECT_FLOAT_EQ(-1.0f, s.GetFadeSpeed());
    Update(0.25);
    EXPECT_NEAR(0.75f, s.GetWeight(), 1e-5f);
    // A weight set from a script: the fade goes on from there.
    s.SetWeight(0.5f);
    Update(0.5);
    EXPECT_NEAR(0.25f, s.GetWeight(), 1e-5f);
    s.FadeTo(1.0f, 0.001f, false);
    // 0.75 remains to be covered. The expected speed is that distance over 0.00001 s, so the
    // length of 0.001 s is not used as given.
    EXPECT_FLOAT_EQ(75000.0f, s.GetFadeSpeed());
    Update(0.51);
    EXPECT_FALSE(s.IsFading());
    EXPECT_EQ(1.0f, s.GetWeight());
}

TEST_F(LegacyAnimationTest, StopTimeFollowsTheDirection)
{
    AddLinearClip("walk", 0, 1, 2.0f);
    AnimationState& s = State("walk");
    s.SetWrapMode(kWrapOnce);
    EXPECT_EQ(2.0f, s.GetStopTime());
    s.SetSpeed(-1.0f);
    EXPECT_EQ(0.0f, s.GetStopTime());
    // Through normalizedSpeed as well.
    s.SetNormalizedSpeed(0.5f);
    EXPECT_EQ(1.0f, s.GetSpeed());
    EXPECT_EQ(2.0f, s.GetStopTime());
    s.SetNormalizedSpeed(-0.5f);
    EXPECT_EQ(0.0f, s.GetStopTime());
    // These modes have no end of their own, so a state in them is never stopped by time.
    for (int mode : {kWrapLoop, kWrapPingPong, kWrapClampForever})
    {
        s.SetWrapMode(mode);
        EXPECT_TRUE(std::isinf(s.GetStopTime()));
    }
}

TEST_F(LegacyAnimationTest, EnablingAStateAdvancesNoTimeInItsFirstUpdate)
{
    AddLinearClip("walk", 0, 1);
    AnimationState& s = State("walk");
    Update(1.0);
    // The state's clock starts at the global time of this call, 1.0. The next update therefore
    // adds 0.5 s and not the 1.5 s since the start of the test.
    s.SetEnabled(true);
    Update(1.5);
    EXPECT_NEAR(0.5, s.GetTime(), 1e-4);
}

TEST_F(LegacyAnimationTest, SynchronisedLayersShareTheirNormalisedTime)
{
    AddLinearClip("short", 0, 1, 1.0f);
    AddLinearClip("long", 0, 1, 2.0f);
    State("short").SetWrapMode(kWrapLoop);
    State("long").SetWrapMode(kWrapLoop);
    Weigh("short", 1.0f);
    Weigh("long", 1.0f);
    animation->SyncLayer(0);
    // Asking twice keeps the layer synchronised; the call does not toggle.
    animation->SyncLayer(0);
    Update(0.4);
    Update(0.8);
    EXPECT_NEAR(State("short").GetNormalizedTime(), State("long").GetNormalizedTime(), 1e-5f);
    // Normalised speeds 1 and 0.5 average to 0.75, scaled back by each length.
    EXPECT_NEAR(0.75f, State("short").GetEffectiveSpeed(), 1e-5f);
    EXPECT_NEAR(1.5f, State("long").GetEffectiveSpeed(), 1e-5f);
}

// A clip of no length (a one-key pose) has no normalised time: in a
// synchronised layer it neither takes part nor spoils the others' time.
TEST_F(LegacyAnimationTest, AClipOfNoLengthStaysOutOfItsLayersSynchronisation)
{
    AddLinearClip("walk", 0, 1, 1.0f);
    ClipPtr pose(MakeClip("pose"));
    pose->SetLegacy(true);
    Vector3Curve curve;
    curve.path = "other";
    // A single key at 0 gives a clip of length 0, and dividing a time or a speed by that has no
    // usable result.
    curve.curve.AddKey(Vector3Keyframe(0.0f, Vector3f(3, 0, 0)));
    pose->GetPositionCurves().push_back(curve);
    pose->NotifyClipChanged(true);
    animation->GetClips().push_back(PPtr<AnimationClip>(pose.get()));
    clips.push_back(std::move(pose));
    State("walk").SetWrapMode(kWrapLoop);
    Weigh("walk", 1.0f);
    Weigh("pose", 1.0f);
    animation->SyncLayer(0);
    Update(0.4);
    Update(0.5);
    EXPECT_NEAR(0.5, State("walk").GetTime(), 1e-5);
    // "walk" keeps its own speed of 1, because the pose is left out of the average.
    EXPECT_NEAR(1.0f, State("walk").GetEffectiveSpeed(), 1e-5f);
    EXPECT_NEAR(0.5f, BoneX(), 1e-4f);
    // Leaving the pose out of the timing does not stop it from being blended: it still places its
    // bone.
    EXPECT_NEAR(3.0f, other->GetTransform().GetLocalPosition().x, 1e-4f);
}

TEST_F(LegacyAnimationTest, AdditiveStatesAddTheirChangeFromTheFirstKey)
{
    AddLinearClip("base", 3, 3);
    AddLinearClip("lean", 10, 12);
    State("lean").SetBlendMode(kBlendAdditive);
    Weigh("base", 1.0f);
    Weigh("lean", 0.5f);
    State("lean").SetTime(0.5);
    animation->Sample();
    // At 0.5 s "lean" stands at 11, which is 1 above its first key. Half of that is added to 3,
    // giving 3.5. The additive state takes no weight away from "base".
    EXPECT_NEAR(3.0f + 0.5f * 1.0f, BoneX(), 1e-5f);
}

TEST_F(LegacyAnimationTest, MixingTransformsLimitWhatAStateDrives)
{
    AddLinearClip("walk", 7, 7);
    AnimationState& s = State("walk");
    // The clip moves "bone", which is not under "other", so the state has nothing left to drive
    // and the bone keeps 0.
    s.AddMixingTransform(&other->GetTransform(), true);
    animation->Play("walk", kPlayModeLayer);
    animation->Sample();
    EXPECT_EQ(0.0f, BoneX());
    EXPECT_TRUE(s.RemoveMixingTransform(&other->GetTransform()));
    CapturedConsole console;
    EXPECT_FALSE(s.RemoveMixingTransform(&other->GetTransform()));
    EXPECT_EQ(1, console.Count("RemoveMixingTransform couldn't find transform 'other' in a list of mixing transforms."));
    // With true the children are included, so naming the root brings "bone" back in.
    s.AddMixingTransform(&root->GetTransform(), true);
    animation->Sample();
    EXPECT_EQ(7.0f, BoneX());
}

TEST_F(LegacyAnimationTest, DestroyedTargetsRebuildTheBindings)
{
    AddLinearClip("walk", 7, 7, 1.0f, "other");
    animation->Play("walk", kPlayModeLayer);
    animation->Sample();
    EXPECT_EQ(7.0f, other->GetTransform().GetLocalPosition().x);
    ASSERT_EQ(1u, animation->GetBoundCurves().size());
    SceneTest::DeleteHierarchyNow(other);
    // The object is gone, so the fixture's pointer is cleared to keep it from being used.
    other = nullptr;
    animation->Sample();
    ASSERT_EQ(1u, animation->GetBoundCurves().size());
    // The curve keeps its entry in the list, but its path leads nowhere now and it is bound as
    // kind 0.
    EXPECT_EQ(0, GetCurveBindKind(animation->GetBoundCurves()[0]));
}

TEST_F(LegacyAnimationTest, CullingTypesAboveOneAreStoredAsOne)
{
    animation->SetCullingType(3);
    EXPECT_EQ(kAnimateWhenVisible, animation->GetCullingType());
    animation->SetCullingType(2);
    EXPECT_EQ(kAnimateWhenVisible, animation->GetCullingType());
}

// The name is copied, so it can be read after the event is gone. The state pointer is only
// compared and does not keep the state alive.
struct RecordedEvent
{
    std::string name;
    AnimationState* state;
};
// Shared by the tests that record events, so each of them clears it before it plays.
std::vector<RecordedEvent>& Fired()
{
    static std::vector<RecordedEvent> fired;
    return fired;
}
void RecordEvent(AnimationEvent& event, Orvix::Component&, const AnimatorStateInfo*, const AnimatorClipInfo*)
{
    Fired().push_back({event.functionName.c_str(), event.eventState});
}

TEST_F(LegacyAnimationTest, LoopWithEventsAtBothEndsFiresEndThenStart)
{
    AnimationClip* clip = AddLinearClip("loop", 0, 1, 2.0f);
    AnimationEvent start, end;
    start.functionName = "Start";
    end.functionName = "End";
    end.time = 2.0f;
    clip->AddEvent(start);
    clip->AddEvent(end);
    ReplaceHook(GetAnimationEventDispatchHook(), &RecordEvent);
    Fired().clear();
    AnimationState& s = State("loop");
    s.SetWrapMode(kWrapLoop);
    animation->Play("loop", kPlayModeLayer);
    // The first step includes its own starting point: the event at time 0 fires although nothing
    // was crossed to reach it.
    Update(0.5);
    ASSERT_EQ(1u, Fired().size());
    EXPECT_EQ("Start", Fired()[0].name);
    EXPECT_EQ(&s, Fired()[0].state);
    Fired().clear();
    Update(1.9);
    EXPECT_TRUE(Fired().empty());
    // From 1.9 to 2.1 the step passes the end of one pass and the start of the next, so the event
    // at 2.0 fires before the one at 0. The remaining 0.1 s becomes the wrapped time.
    Update(2.1);
    ASSERT_EQ(2u, Fired().size());
    EXPECT_EQ("End", Fired()[0].name);
    EXPECT_EQ("Start", Fired()[1].name);
    EXPECT_NEAR(0.1f, s.GetWrappedTime(), 1e-5f);
    // Sampling fires nothing.
    Fired().clear();
    animation->Sample();
    EXPECT_TRUE(Fired().empty());
    ReplaceHook(GetAnimationEventDispatchHook(), nullptr);
}

// A handler that turns its state around, on the events named "Turn".
void TurnOnEvent(AnimationEvent& event, Orvix::Component& player, const AnimatorStateInfo* info,
                 const AnimatorClipInfo* clipInfo)
{
    // Recorded before the speed changes, so the list also counts an event that fires again because
    // of the turn.
    RecordEvent(event, player, info, clipInfo);
    if (event.eventState != nullptr && std::strcmp(event.functionName.c_str(), "Turn") == 0)
        event.eventState->SetSpeed(-event.eventState->GetSpeed());
}

// A 2-second clip with one event that reverses the state, crossed in a step
// that also crosses the end of a loop or a ping-pong pass: the state stands on
// the event in the pass that reached it, then plays back the way it came.
struct TurnOnEventCase
{
    int wrapMode;
    float eventTime;
    double start;               // set before a step of 0.2 s that crosses the event
    double standTime, nextTime; // unwrapped time after it, and 0.1 s later
    float standWrapped, nextWrapped;
};
struct TurnAcrossAnEndTest : LegacyAnimationTest, ::testing::WithParamInterface<TurnOnEventCase>
{
};

TEST_P(TurnAcrossAnEndTest, AHandlerThatReversesTheStateLeavesItOnTheEventInItsPass)
{
    const TurnOnEventCase& c = GetParam();
    AnimationClip* clip = AddLinearClip("turn", 0, 1, 2.0f);
    AnimationEvent turn;
    turn.functionName = "Turn";
    turn.time = c.eventTime;
    clip->AddEvent(turn);
    ReplaceHook(GetAnimationEventDispatchHook(), &TurnOnEvent);
    Fired().clear();
    AnimationState& s = State("turn");
    s.SetWrapMode(c.wrapMode);
    animation->Play("turn", kPlayModeLayer);
    s.SetTime(c.start);
    Update(0.2);
    ASSERT_EQ(1u, Fired().size());
    // The step had 0.15 s left when it reached the event. That rest is neither played forwards nor
    // backwards: the state stands exactly on the event.
    EXPECT_NEAR(c.standTime, s.GetTime(), 1e-5);
    EXPECT_NEAR(c.standWrapped, s.GetWrappedTime(), 1e-5f);
    Update(0.3);
    EXPECT_NEAR(c.nextTime, s.GetTime(), 1e-5);
    EXPECT_NEAR(c.nextWrapped, s.GetWrappedTime(), 1e-5f);
    // Playing away from the event does not fire it a second time.
    EXPECT_EQ(1u, Fired().size());
    ReplaceHook(GetAnimationEventDispatchHook(), nullptr);
}
// The last row starts at 3.9, in the returning pass where the wrapped time falls: 4 - 3.9 = 0.1.
// It meets the event at 0.05 when the unwrapped time is 3.95. Turned around, 0.1 s later it is at
// 3.85, which wraps to 0.15.
INSTANTIATE_TEST_SUITE_P(LoopAndPingPong, TurnAcrossAnEndTest,
                         ::testing::Values(TurnOnEventCase{kWrapLoop, 1.95f, 1.9, 1.95, 1.85, 1.95f, 1.85f},
                                           TurnOnEventCase{kWrapPingPong, 1.95f, 1.9, 1.95, 1.85, 1.95f, 1.85f},
                                           TurnOnEventCase{kWrapPingPong, 0.05f, 3.9, 3.95, 3.85, 0.05f, 0.15f}));

// Handlers that take clips away from the component that plays them.
Animation* s_Player = nullptr;
bool s_InHandler = false;
// One entry for each released state handle, telling whether the release came while the handler was
// still running.
std::vector<bool> s_ReleasedInHandler;
void ReleaseStateHandle(uint32_t) { s_ReleasedInHandler.push_back(s_InHandler); }
// The event's function name selects the action: remove by name, remove by clip, or add the same
// clip under the same name, which replaces the state.
void RemoveOwnClipOnEvent(AnimationEvent& event, Orvix::Component&, const AnimatorStateInfo*, const AnimatorClipInfo*)
{
    s_InHandler = true;
    if (std::strcmp(event.functionName.c_str(), "RemoveByName") == 0)
        s_Player->RemoveClip(event.eventState->GetName().c_str());
    else if (std::strcmp(event.functionName.c_str(), "RemoveClip") == 0)
        s_Player->RemoveClip(event.eventState->GetClip());
    else
        s_Player->AddClip(event.eventState->GetClip(), event.eventState->GetName().c_str(), INT_MIN, INT_MAX, false);
    s_InHandler = false;
}

// A handler may remove or replace the clip whose event it handles: its state
// goes once its update is over, not under the handler's feet.
struct HandlerRemovesItsStateTest : LegacyAnimationTest, ::testing::WithParamInterface<const char*>
{
};

TEST_P(HandlerRemovesItsStateTest, TheStateIsDestroyedAfterItsUpdate)
{
    // Kept so that the hook found here can go back at the end, where clearing it would lose it.
    const AnimationStateScriptRelease foundRelease = GetAnimationStateScriptReleaseHook().Get();
    ReplaceHook(GetAnimationStateScriptReleaseHook(), &ReleaseStateHandle);
    ReplaceHook(GetAnimationEventDispatchHook(), &RemoveOwnClipOnEvent);
    s_Player = animation;
    AnimationClip* first = AddLinearClip("first", 0, 1);
    AnimationEvent event;
    event.functionName = GetParam();
    event.time = 0.5f;
    first->AddEvent(event);
    AddLinearClip("second", 2, 3, 1.0f, "other");
    // The handle gives the state something to release, and the release hook is how the test sees
    // the state being destroyed.
    State("first").SetScriptHandle(1);
    animation->Play("first", kPlayModeLayer);
    animation->Blend("second", 1.0f, 0.0f);
    s_ReleasedInHandler.clear();
    // The step passes the event at 0.5, and the handler asks for the removal of the very state
    // being updated.
    Update(0.6);
    ASSERT_EQ(1u, s_ReleasedInHandler.size());
    // False means that the state was released after the handler had returned. A release during the
    // handler would leave the running update with a dead state.
    EXPECT_FALSE(s_ReleasedInHandler[0]);
    Update(0.7);
    EXPECT_EQ(1u, s_ReleasedInHandler.size());
    EXPECT_TRUE(State("second").GetEnabled());
    // Replacing leaves a new "first" beside "second"; the two kinds of removal leave "second"
    // alone.
    EXPECT_EQ(std::strcmp(GetParam(), "Replace") == 0 ? 2 : 1, animation->GetStateCount());
    s_Player = nullptr;
    ReplaceHook(GetAnimationEventDispatchHook(), nullptr);
    ReplaceHook(GetAnimationStateScriptReleaseHook(), foundRelease);
}
INSTANTIATE_TEST_SUITE_P(RemoveOrReplace, HandlerRemovesItsStateTest,
                         ::testing::Values("RemoveByName", "RemoveClip", "Replace"));

// A handler that destroys the clip whose event it handles, while the step
// also crosses the end of a loop or a ping-pong pass: the state forgets the
// clip, fires nothing more and drives nothing.
ClipPtr* s_ClipToDestroy = nullptr;
void DestroyClipOnEvent(AnimationEvent& event, Orvix::Component& player, const AnimatorStateInfo* info,
                        const AnimatorClipInfo* clipInfo)
{
    // The event is recorded first, because the next line destroys the clip it comes from.
    RecordEvent(event, player, info, clipInfo);
    s_ClipToDestroy->reset();
}
struct DestroyedClipCase
{
    int wrapMode;
    float speed;
    double start; // set before a step of 0.2 s that crosses an event and the end
};
struct HandlerDestroysItsClipTest : LegacyAnimationTest, ::testing::WithParamInterface<DestroyedClipCase>
{
};

TEST_P(HandlerDestroysItsClipTest, TheStateForgetsTheClip)
{
    AnimationClip* clip = AddLinearClip("doomed", 0, 1, 2.0f);
    AnimationEvent event;
    event.functionName = "Destroy";
    event.time = 1.95f;
    clip->AddEvent(event);
    event.time = 0.05f;
    clip->AddEvent(event);
    // Points at the element inside the vector, so no clip may be added from here on: growing the
    // vector would move it.
    s_ClipToDestroy = &clips.back();
    ReplaceHook(GetAnimationEventDispatchHook(), &DestroyClipOnEvent);
    Fired().clear();
    AnimationState& s = State("doomed");
    s.SetWrapMode(GetParam().wrapMode);
    animation->Play("doomed", kPlayModeLayer);
    s.SetSpeed(GetParam().speed);
    s.SetTime(GetParam().start);
    Update(0.2);
    // Two events lie on the way, but the clip goes with the first, so the second must not fire.
    EXPECT_EQ(1u, Fired().size());
    // The state has to drop its clip pointer, or the next update would read freed memory.
    EXPECT_EQ(nullptr, s.GetClip());
    Update(0.3);
    EXPECT_EQ(1u, Fired().size());
    s_ClipToDestroy = nullptr;
    ReplaceHook(GetAnimationEventDispatchHook(), nullptr);
}
// Forwards from 1.9 the step meets 1.95, the end at 2.0 and then 0.05. Backwards from 0.1 it meets
// 0.05, the start and then 1.95. In the ping-pong row the event at 1.95 comes up again on the way
// back.
INSTANTIATE_TEST_SUITE_P(LoopAndPingPong, HandlerDestroysItsClipTest,
                         ::testing::Values(DestroyedClipCase{kWrapLoop, 1.0f, 1.9}, DestroyedClipCase{kWrapLoop, -1.0f, 0.1},
                                           DestroyedClipCase{kWrapPingPong, 1.0f, 1.9}));

TEST_F(LegacyAnimationTest, ClipChangesReachTheStatesThatPlayIt)
{
    // The animation module's start installs the hook.
    ASSERT_EQ(&OnAnimationClipChanged, GetAnimationClipChangedHook().Get());
    AnimationClip* clip = AddLinearClip("walk", 0, 1, 2.0f);
    AnimationState& s = State("walk");
    // Taking the mask also clears it, so the check further down sees only what adding the event
    // marked.
    s.TakeDirtyMask();
    EXPECT_EQ(0, s.GetFlags() & AnimationState::kHasEvents);
    AnimationEvent event;
    event.time = 3.0f;
    // No explicit notification is needed here: adding an event tells the states by itself.
    clip->AddEvent(event);
    EXPECT_NE(0, s.GetFlags() & AnimationState::kHasEvents);
    // An event later than the last key lengthens the clip from 2 to 3, and removing the events
    // brings it back to 2.
    EXPECT_EQ(3.0f, s.GetLength());
    EXPECT_EQ(AnimationState::kDirtyBindings, s.TakeDirtyMask());
    clip->SetEvents(nullptr, 0);
    EXPECT_EQ(0, s.GetFlags() & AnimationState::kHasEvents);
    EXPECT_EQ(2.0f, s.GetLength());
}

// A clip that changes length after its state was made: a state that plays it
// once, forwards or backwards, ends at the clip's new end.
TEST_F(LegacyAnimationTest, AClipThatChangesLengthMovesTheEndOfItsStates)
{
    ASSERT_EQ(&OnAnimationClipChanged, GetAnimationClipChangedHook().Get());
    AnimationClip* clip = AddLinearClip("walk", 0, 1, 1.0f);
    // The state is made while the clip is 1 s long. What follows shows that it does not hold on to
    // that length.
    AnimationState& s = State("walk");
    s.SetWrapMode(kWrapOnce);
    clip->GetPositionCurves()[0].curve.AddKey(Vector3Keyframe(2.0f, Vector3f(2, 0, 0)));
    clip->NotifyClipChanged(true);
    EXPECT_EQ(2.0f, s.GetStopTime());
    animation->Play("walk", kPlayModeLayer);
    Update(1.5);
    // With the old end at 1.0 the state would have been switched off by now.
    EXPECT_TRUE(s.GetEnabled());
    EXPECT_NEAR(1.5f, BoneX(), 1e-4f);
    Update(2.1);
    EXPECT_FALSE(s.GetEnabled());
    EXPECT_NEAR(2.0f, BoneX(), 1e-4f);
    // Backwards the end is the range start.
    s.SetSpeed(-1.0f);
    AnimationCurveVec3& curve = clip->GetPositionCurves()[0].curve;
    // The curve is replaced by one that starts at 0.5, so the range no longer begins at 0. A state
    // playing backwards has to stop at that new start.
    curve = AnimationCurveVec3();
    curve.AddKey(Vector3Keyframe(0.5f, Vector3f(0, 0, 0)));
    curve.AddKey(Vector3Keyframe(2.0f, Vector3f(2, 0, 0)));
    clip->NotifyClipChanged(true);
    EXPECT_EQ(0.5f, s.GetStopTime());
}

TEST_F(LegacyAnimationTest, AddClipCopiesCutsAndReplaces)
{
    // The clip runs from 0 to 30 in one second and has 30 frames a second, so the frame number
    // equals the x value at that frame.
    AnimationClip* source = AddLinearClip("walk", 0, 30, 1.0f);
    source->SetSampleRate(30.0f);
    animation->GetStateCount();
    // The name is the same and the range is open, so the source is used as it is: no copy and no
    // second list entry.
    animation->AddClip(source, "walk", INT_MIN, INT_MAX, false);
    EXPECT_EQ(1, animation->GetClipCount());
    EXPECT_EQ(source, animation->GetState("walk")->GetClip());

    // Frames 6 to 15 make a new clip of 0.3 s. The last argument adds a closing frame that repeats
    // the first value.
    animation->AddClip(source, "part", 6, 15, true);
    ASSERT_EQ(2, animation->GetClipCount());
    AnimationState* part = animation->GetState("part");
    ASSERT_NE(nullptr, part);
    AnimationClip* cut = part->GetClip();
    ASSERT_NE(source, cut);
    EXPECT_STREQ("part", cut->GetName());
    ASSERT_EQ(1u, cut->GetPositionCurves().size());
    const AnimationCurveVec3& curve = cut->GetPositionCurves()[0].curve;
    ASSERT_EQ(3, curve.GetKeyCount());
    EXPECT_NEAR(6.0f, curve.GetKey(0).value.x, 1e-4f);
    // The third key stands one frame after the cut: 9 / 30 + 1 / 30 s, with the starting value 6,
    // so that the clip loops without a jump.
    EXPECT_NEAR(0.3f + 1.0f / 30.0f, curve.GetKey(2).time, 1e-5f);
    EXPECT_NEAR(6.0f, curve.GetKey(2).value.x, 1e-4f);

    // The same name again replaces the entry and its state.
    animation->AddClip(source, "part", INT_MIN, INT_MAX, false);
    EXPECT_EQ(2, animation->GetClipCount());
    AnimationClip* renamed = animation->GetState("part")->GetClip();
    // An open range under another name still makes a new clip, since the source has to keep its
    // own name.
    ASSERT_NE(cut, renamed);
    EXPECT_EQ(2, renamed->GetPositionCurves()[0].curve.GetKeyCount()) << "only the name differs: every curve kept";
    EXPECT_EQ(2, animation->GetStateCount());
    animation->RemoveClip("part");
    EXPECT_EQ(1, animation->GetClipCount());
    EXPECT_EQ(nullptr, animation->GetState("part"));
    // Neither replacing nor removing an entry destroys the clip that AddClip made, so the test
    // does it.
    DestroySingleObject(cut);
    DestroySingleObject(renamed);
}

TEST_F(LegacyAnimationTest, ManagerUpdatesEachComponentInItsOwnStep)
{
    LegacyAnimationManager* manager = GetLegacyAnimationManagerPtr();
    ASSERT_NE(nullptr, manager);
    AddLinearClip("walk", 0, 1);
    animation->GetStateCount();
    EXPECT_TRUE(manager->IsInFrameList(*animation));
    animation->Play("walk", kPlayModeLayer);
    // The second argument marks the physics step, which passes over a component listed for frames.
    manager->Update(t0 + 0.25, true);
    EXPECT_EQ(0.0, State("walk").GetTime());
    manager->Update(t0 + 0.5, false);
    // The skipped call cost no time: the component goes straight to the 0.5 s that have passed
    // since Play.
    EXPECT_NEAR(0.5, State("walk").GetTime(), 1e-6);
    animation->SetAnimatePhysics(true);
    EXPECT_TRUE(manager->IsInPhysicsList(*animation));
    EXPECT_FALSE(manager->IsInFrameList(*animation));
    manager->Update(t0 + 0.75, true);
    EXPECT_NEAR(0.75, State("walk").GetTime(), 1e-6);
    // Hidden components with AnimateWhenVisible cost nothing until visible.
    animation->SetCullingType(kAnimateWhenVisible);
    // The hierarchy has no renderer to become visible, so the component leaves the list as soon as
    // the type is set.
    EXPECT_FALSE(manager->IsInPhysicsList(*animation));
    animation->SetCullingType(kAnimateAlways);
    EXPECT_TRUE(manager->IsInPhysicsList(*animation));
}

// AnimateWhenVisible: listed while one renderer of the hierarchy is seen.
TEST_F(LegacyAnimationTest, AnimateWhenVisibleFollowsItsRenderers)
{
    LegacyAnimationManager* manager = GetLegacyAnimationManagerPtr();
    ASSERT_NE(nullptr, manager);
    AddComponentsByName(*bone, "SkinnedMeshRenderer", nullptr);
    AddComponentsByName(*other, "SkinnedMeshRenderer", nullptr);
    Renderer* boneRenderer = ObjectCast<Renderer>(bone->QueryComponentByType(ClassID_Renderer));
    Renderer* otherRenderer = ObjectCast<Renderer>(other->QueryComponentByType(ClassID_Renderer));
    ASSERT_NE(nullptr, boneRenderer);
    ASSERT_NE(nullptr, otherRenderer);
    AddLinearClip("walk", 2, 4);
    ASSERT_EQ(1, animation->GetStateCount());
    animation->Play("walk", kPlayModeLayer);
    animation->SetCullingType(kAnimateWhenVisible);
    // Neither renderer has reported that it is visible yet.
    EXPECT_FALSE(animation->IsVisible());
    EXPECT_FALSE(manager->IsInFrameList(*animation));

    boneRenderer->RendererBecameVisible();
    EXPECT_TRUE(animation->IsVisible());
    EXPECT_TRUE(manager->IsInFrameList(*animation));
    // No update has run since Play. The value at time 0 is written by the visibility change
    // itself, so that the first visible frame does not show an old pose.
    EXPECT_FLOAT_EQ(2.0f, BoneX()) << "posed at once when it comes into view";
    otherRenderer->RendererBecameVisible();
    // The order matters: the second renderer is seen before the first one goes, so visibility is
    // never lost in between.
    boneRenderer->RendererBecameInvisible();
    EXPECT_TRUE(manager->IsInFrameList(*animation)) << "the other renderer is still seen";
    otherRenderer->RendererBecameInvisible();
    EXPECT_FALSE(animation->IsVisible());
    EXPECT_FALSE(manager->IsInFrameList(*animation));

    otherRenderer->RendererBecameVisible();
    ASSERT_TRUE(manager->IsInFrameList(*animation));
    // The renderer is destroyed while it still counts as seen, without a call that it became
    // invisible. Its share must go with it, or the component would stay listed for good.
    SceneTest::DeleteHierarchyNow(other);
    other = nullptr;
    EXPECT_FALSE(animation->IsVisible()) << "a destroyed renderer no longer counts";
    EXPECT_FALSE(manager->IsInFrameList(*animation));
    boneRenderer->RendererBecameVisible();
    EXPECT_TRUE(manager->IsInFrameList(*animation));

    animation->SetCullingType(kAnimateAlways);
    // The same call would have taken the component off the list under the other culling type.
    boneRenderer->RendererBecameInvisible();
    EXPECT_TRUE(manager->IsInFrameList(*animation)) << "AnimateAlways no longer listens";
}

// States built after the culling type was set take the renderers' visibility.
TEST_F(LegacyAnimationTest, StatesBuiltWhenVisibleListTheComponent)
{
    LegacyAnimationManager* manager = GetLegacyAnimationManagerPtr();
    ASSERT_NE(nullptr, manager);
    AddComponentsByName(*bone, "SkinnedMeshRenderer", nullptr);
    Renderer* renderer = ObjectCast<Renderer>(bone->QueryComponentByType(ClassID_Renderer));
    ASSERT_NE(nullptr, renderer);
    // Seen before the culling type is set and before there are states, so no later change of
    // visibility can tell the component: it has to ask the renderers when it builds its states.
    renderer->RendererBecameVisible();
    animation->SetCullingType(kAnimateWhenVisible);
    AddLinearClip("walk", 0, 1);
    ASSERT_EQ(1, animation->GetStateCount());
    EXPECT_TRUE(animation->IsVisible());
    EXPECT_TRUE(manager->IsInFrameList(*animation));
    // Shows that the component also listens to its renderers from then on.
    renderer->RendererBecameInvisible();
    EXPECT_FALSE(manager->IsInFrameList(*animation));
}

TEST_F(LegacyAnimationTest, NetworkProviderClampsTheCountToTheStates)
{
    AddLinearClip("a", 0, 1);
    AddLinearClip("b", 0, 1);
    AddLinearClip("c", 0, 1);
    IAnimationStateNetworkProvider& provider = GetAnimationStateNetworkProviderSlot().Get();
    EXPECT_EQ(3, provider.GetStateCount(*animation));
    // A game object is not an Animation component, so it answers 0 instead of failing.
    EXPECT_EQ(0, provider.GetStateCount(*root));
    // Moves the global time away from the start, so that a state enabled with an old clock would
    // jump and be noticed below.
    Update(1.0);
    AnimationStateNetworkRecord records[5] = {};
    for (AnimationStateNetworkRecord& r : records)
    {
        r.enabled = 1;
        r.weight = 0.5f;
        r.time = 0.25f;
    }
    // Five records are offered to three states: three are applied and the return value says so.
    EXPECT_EQ(3, provider.SetStates(*animation, records, 5));
    AnimationState& b = *animation->GetStateAtIndex(1);
    EXPECT_TRUE(b.GetEnabled());
    EXPECT_EQ(0.5f, b.GetWeight());
    EXPECT_EQ(0.25, b.GetTime());
    // The enabled state's clock starts now: no jump on its next update.
    Update(1.5);
    // The written time 0.25 plus the 0.5 s since the records were set. With a clock that had not
    // been restarted it would be further on.
    EXPECT_NEAR(0.75, b.GetTime(), 1e-4);
    AnimationStateNetworkRecord out[5] = {};
    EXPECT_EQ(3, provider.GetStates(*animation, out, 5));
    // The result stops at the number of states, so the fourth record keeps the zero it was
    // initialised with.
    EXPECT_EQ(0, out[3].enabled);
    EXPECT_NEAR(0.75f, out[2].time, 1e-4f);
    // A negative count applies nothing and does not reach the records.
    EXPECT_EQ(0, provider.SetStates(*animation, records, -2));
}
}

namespace legacy_animation_tests
{
TEST_F(LegacyAnimationTest, StoredFormRoundTripsAndReadsCullingAboveOneAsOne)
{
    AnimationClip* walk = AddLinearClip("walk", 0, 1);
    AddLinearClip("run", 0, 1);
    animation->SetClip(walk);
    animation->SetWrapMode(kWrapPingPong);
    animation->SetPlayAutomatically(false);
    animation->SetAnimatePhysics(true);
    animation->SetCullingType(kAnimateWhenVisible);
    dynamic_array<uint8_t> bytes = WriteSequential(*animation, 0);

    Animation* read = NewObjectWithLabel<Animation>(kMemBaseObject);
    Object::AssignNewInstanceID(read);
    // The reader must use exactly as many bytes as were written; a field missing on one side would
    // show here.
    EXPECT_EQ(bytes.size(), ReadSequential(*read, bytes, 0));
    EXPECT_EQ(walk, read->GetClip());
    ASSERT_EQ(2, read->GetClipCount());
    // Clip references are stored by identity, so the instance IDs are compared and not the
    // contents.
    EXPECT_EQ(clips[1]->GetInstanceID(), read->GetClips()[1].GetInstanceID());
    EXPECT_EQ(kWrapPingPong, read->GetWrapMode());
    EXPECT_FALSE(read->GetPlayAutomatically());
    EXPECT_TRUE(read->GetAnimatePhysics());
    EXPECT_EQ(kAnimateWhenVisible, read->GetCullingType());

    // The culling type is the last field: a stored 3 reads as 1.
    ASSERT_GE(bytes.size(), 4u);
    const int32_t three = 3;
    // Overwrites the stored culling type in place, which keeps the size of the data unchanged.
    std::memcpy(bytes.data() + bytes.size() - 4, &three, 4);
    EXPECT_EQ(bytes.size(), ReadSequential(*read, bytes, 0));
    EXPECT_EQ(kAnimateWhenVisible, read->GetCullingType());
    DestroySingleObject(read);
}
}

namespace legacy_animation_tests
{
// An Animation as version 2 stored it: culling was the flag
// m_AnimateOnlyIfVisible after m_WrapMode, and m_CullingType did not exist.
struct StoredVersion2Animation
{
    Animation* animation;
    bool onlyIfVisible;

    static const char* GetTypeString() { return "Animation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        animation->Behaviour::Transfer(transfer);
        PPtr<AnimationClip> clip;
        // These locals stand in for the stored fields. The values written are an empty clip, no
        // clips, loop and two flags off, which the test looks for after reading.
        std::vector<PPtr<AnimationClip> > clips;
        int32_t wrapMode = kWrapLoop;
        bool playAutomatically = false, animatePhysics = false;
        transfer.Transfer(clip, "m_Animation");
        transfer.Transfer(clips, "m_Animations");
        transfer.Transfer(wrapMode, "m_WrapMode");
        // The old flag keeps its place between the wrap mode and the two play flags, since the
        // stored fields have an order.
        transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
        transfer.Transfer(playAutomatically, "m_PlayAutomatically");
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        transfer.Align();
    }
};

// Passes the transfer on to an existing component, so that it can be read and written through a
// pointer.
struct AnimationField
{
    Animation* animation;
    static const char* GetTypeString() { return "Animation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { animation->Transfer(transfer); }
};

TEST_F(LegacyAnimationTest, Version2FilesTakeCullingFromTheVisibilityFlag)
{
    for (bool onlyIfVisible : {true, false})
    {
        StoredVersion2Animation old = {animation, onlyIfVisible};
        Animation* read = NewObjectWithLabel<Animation>(kMemBaseObject);
        Object::AssignNewInstanceID(read);
        // Set to the opposite of what is expected, so the result can come only from the stored
        // flag.
        read->SetCullingType(onlyIfVisible ? kAnimateAlways : kAnimateWhenVisible);
        AnimationField field = {read};
        ReadStoredForm(old, field);
        EXPECT_EQ(onlyIfVisible ? kAnimateWhenVisible : kAnimateAlways, read->GetCullingType()) << onlyIfVisible;
        EXPECT_EQ(kWrapLoop, read->GetWrapMode());
        EXPECT_FALSE(read->GetPlayAutomatically());
        DestroySingleObject(read);
    }
}

TEST_F(LegacyAnimationTest, AStoredCullingTypeWinsOverTheOldFlag)
{
    // A version 2 tree that also holds m_CullingType: the later field is read last.
    animation->SetCullingType(kAnimateWhenVisible);
    AnimationField source = {animation};
    Animation* read = NewObjectWithLabel<Animation>(kMemBaseObject);
    Object::AssignNewInstanceID(read);
    // Starts from the other type, so that a reader which ignored the stored field would fail.
    read->SetCullingType(kAnimateAlways);
    AnimationField field = {read};
    // The last argument stores the current fields under version 2. The conversion for old data
    // then runs, and it must not overwrite the culling type that is present.
    ReadStoredForm(source, field, 2);
    EXPECT_EQ(kAnimateWhenVisible, read->GetCullingType()) << "the flag is absent, the stored type is read after it";
    DestroySingleObject(read);
}
}
