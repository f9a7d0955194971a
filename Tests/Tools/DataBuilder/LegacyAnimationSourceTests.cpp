// Legacy clips ("legacy": true) and the Animation components that play them,
// built from sources and played back after the player's loader read them
// (the first level is stored in "mainData").
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Animation/Animator/AnimatorTestSupport.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace legacy_animation_source_tests
{
using namespace data_builder_test_support;

const char kSettings[] = R"({"levels": ["Scenes/Main.scene.json"]})";
// The clip is named twice, as the component's default and in its list; the list alone has one
// entry, which is the clip count checked later.
const char kScene[] = R"({"gameObjects": [{"name": "Walker",
  "components": [{"class": "Animation", "fields": {"m_Animation": {"asset": "Walk.asset.json"},
                                                   "m_Animations": [{"asset": "Walk.asset.json"}], "m_WrapMode": 0}}],
  "children": [{"name": "hip"}]}]})";
// A key is a time, a value and two slopes. The x curve rises from 0 to 2 in one second with slope
// 2 at both ends, so it is a straight line; a curve with a single key is constant. An empty path
// means the object that holds the Animation itself.
const char kClip[] = R"({"objects": [{"class": "AnimationClip", "name": "Walk", "clip": {
  "legacy": true, "sampleRate": 30, "loop": true,
  "curves": [
    {"path": "hip", "property": "m_LocalPosition.x", "keys": [[0, 0, 2, 2], [1, 2, 2, 2]]},
    {"path": "hip", "property": "m_LocalPosition.z", "keys": [[0, 5, 0, 0]]},
    {"path": "hip", "property": "m_LocalRotation.w", "keys": [[0, 1, 0, 0]]},
    {"path": "", "property": "GameObject.m_IsActive", "keys": [[0, 1, 0, 0]]}
  ],
  "events": [{"time": 0.5, "function": "Step"}]}}]})";

template<class T>
T* ReadFirst(DataView& view, const char* file, int classID)
{
    // Stops at the first object with the class ID, even if the cast to T then fails, so null means
    // either no such object or one of another type.
    for (const std::pair<int64_t, int>& entry : view.List(file))
        if (entry.second == classID)
            return dynamic_cast<T*>(view.Read(file, entry.first));
    return nullptr;
}

// An Animation on `go` holding `clip`.
Animation* AddAnimation(Orvix::GameObject& go, AnimationClip* clip)
{
    // The component is made by hand, given an instance ID and only then attached. The clip is held
    // through a PPtr, a reference and not a copy, so it has to stay loaded while the Animation
    // plays it.
    Animation* animation = NewObjectWithLabel<Animation>(kMemBaseObject);
    Object::AssignNewInstanceID(animation);
    go.AddComponentInternal(animation);
    animation->GetClips().push_back(PPtr<AnimationClip>(clip));
    return animation;
}

TEST(LegacyAnimationSources, LegacyClipKeepsCurvesTheAnimationComponentPlays)
{
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene}, {"Walk.asset.json", kClip}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    // The clip lies outside any resource folder and gets into the build because the scene refers
    // to it, so it is stored with the level's shared assets.
    AnimationClip* clip = ReadFirst<AnimationClip>(view, "sharedassets0.assets", ClassID_AnimationClip);
    ASSERT_NE(nullptr, clip);
    EXPECT_TRUE(clip->IsLegacy());
    // "loop": true in the source is stored as wrap mode 2.
    EXPECT_EQ(2, clip->GetWrapMode());
    EXPECT_EQ(30.0f, clip->GetSampleRate());
    // The separate x and z curves are gathered into one position curve for the path "hip", hence
    // one and not two. The lone w curve likewise becomes a whole rotation curve.
    ASSERT_EQ(1u, clip->GetPositionCurves().size());
    EXPECT_STREQ("hip", clip->GetPositionCurves()[0].path.c_str());
    ASSERT_EQ(1u, clip->GetRotationCurves().size());
    EXPECT_FLOAT_EQ(1.0f, clip->GetRotationCurves()[0].curve.GetKey(0).value.w);
    ASSERT_EQ(1u, clip->GetFloatCurves().size());
    // "GameObject.m_IsActive" is split at the dot: the first part becomes the class ID, the rest
    // the attribute.
    EXPECT_STREQ("m_IsActive", clip->GetFloatCurves()[0].attribute.c_str());
    EXPECT_EQ(ClassID_GameObject, clip->GetFloatCurves()[0].classID);
    ASSERT_EQ(1u, clip->GetEvents().size());
    // The range ends at the last key, at 1 second, which is also the length of the loop used
    // below.
    EXPECT_FLOAT_EQ(1.0f, clip->GetRange().second);

    Animation* stored = ReadFirst<Animation>(view, "mainData", ClassID_Animation);
    ASSERT_NE(nullptr, stored);
    ASSERT_EQ(1, stored->GetClipCount());
    // A nonzero instance ID shows that the reference to the clip, stored in another file, was
    // resolved on load.
    EXPECT_NE(0, stored->GetClips()[0].GetInstanceID());

    // Played by an Animation made here on a rig of the same shape.
    Orvix::GameObject* rig = CreateGameObjectWithComponents("rig", true, 0, "Transform", nullptr);
    Orvix::GameObject* hip = CreateGameObjectWithComponents("hip", true, 0, "Transform", nullptr);
    // Curve paths are relative to the object with the Animation, so "hip" must be a direct child
    // of the rig.
    hip->GetTransform().SetParent(&rig->GetTransform());
    Animation* animation = AddAnimation(*rig, clip);
    AnimationState* state = animation->GetState("Walk");
    ASSERT_NE(nullptr, state);
    // AddAnimation sets no wrap mode on the component, so the state's value has to come from the
    // clip.
    EXPECT_EQ(2, state->GetWrapMode()) << "the clip's loop";
    // The state is enabled, given full weight and put at a fixed time by hand, so Sample poses the
    // rig with no frame time involved.
    state->SetEnabled(true);
    state->SetWeight(1.0f);
    state->SetTime(1.25);
    animation->Sample();
    // Time 1.25 wraps to 0.25 in the one-second loop, and 0.25 * 2 = 0.5. Held at the last key
    // instead, x would be 2.
    EXPECT_NEAR(0.5f, hip->GetTransform().GetLocalPosition().x, 1e-5f);
    EXPECT_FLOAT_EQ(5.0f, hip->GetTransform().GetLocalPosition().z);
    DestroyObjectWithChecks(rig);
}

// One set of curves built twice, as a legacy clip and as an Animator clip.
std::string PairClip(const char* name, bool legacy)
{
    // Only the name and the legacy flag differ between the two results. The x curve has different
    // slopes on the two sides of its middle key, so the sides must not be mixed up. The rotation
    // goes from none to a quarter turn about y, component by component, so it is not of unit
    // length in between: halfway, y is about 0.354 and w about 0.854, a length of about 0.924.
    return std::string(R"({"class": "AnimationClip", "name": ")") + name + R"(", "clip": {"legacy": )" +
           (legacy ? "true" : "false") + R"(, "sampleRate": 30,
  "curves": [
    {"path": "hip", "property": "m_LocalPosition.x", "keys": [[0, 0, 0, 3], [0.5, 1, -1, 2], [1, 0.5, 0, 0]]},
    {"path": "hip", "property": "m_LocalPosition.y", "keys": [[0, 1, 0, 0], [1, 2, 0, 0]]},
    {"path": "hip", "property": "m_LocalPosition.z", "keys": [[0, 0, 0, 0]]},
    {"path": "hip", "property": "m_LocalRotation.x", "keys": [[0, 0, 0, 0]]},
    {"path": "hip", "property": "m_LocalRotation.y", "keys": [[0, 0, 0, 0], [1, 0.7071068, 0, 0]]},
    {"path": "hip", "property": "m_LocalRotation.z", "keys": [[0, 0, 0, 0]]},
    {"path": "hip", "property": "m_LocalRotation.w", "keys": [[0, 1, 0, 0], [1, 0.7071068, 0, 0]]},
    {"path": "hip/knee", "property": "m_LocalScale.x", "keys": [[0, 1, 0, 0], [1, 3, 0, 0]]},
    {"path": "hip/knee", "property": "m_LocalScale.y", "keys": [[0, 1, 0, 0]]},
    {"path": "hip/knee", "property": "m_LocalScale.z", "keys": [[0, 1, 0, 0]]}
  ]}})";
}

// rig / hip / knee.
Orvix::GameObject* MakeRig(const char* name)
{
    // The child names must match the curve paths "hip" and "hip/knee". Only the root is returned;
    // callers reach the others with Find.
    Orvix::GameObject* rig = CreateGameObjectWithComponents(name, true, 0, "Transform", nullptr);
    Orvix::GameObject* hip = CreateGameObjectWithComponents("hip", true, 0, "Transform", nullptr);
    Orvix::GameObject* knee = CreateGameObjectWithComponents("knee", true, 0, "Transform", nullptr);
    hip->GetTransform().SetParent(&rig->GetTransform());
    knee->GetTransform().SetParent(&hip->GetTransform());
    return rig;
}

TEST(LegacyAnimationSources, TheSameCurvesPlaceTurnAndScaleARigAlikeThroughAnimationAndTheAnimator)
{
    SourceProject project;
    project.Write({{"ProjectSettings.json", R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"]})"},
                   {"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A"}]})"},
                   {"Resources/Pair.asset.json",
                    "{\"objects\": [" + PairClip("Legacy", true) + ", " + PairClip("Animator", false) + "]}"}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    AnimationClip* legacy = nullptr;
    AnimationClip* animatorClip = nullptr;
    // The clips are told apart by their legacy flag, so the order in which the file lists them
    // does not matter.
    for (const std::pair<int64_t, int>& entry : view.List("resources.assets"))
        if (entry.second == ClassID_AnimationClip)
        {
            AnimationClip* clip = ObjectCast<AnimationClip>(view.Read("resources.assets", entry.first));
            ASSERT_NE(nullptr, clip);
            (clip->IsLegacy() ? legacy : animatorClip) = clip;
        }
    ASSERT_NE(nullptr, legacy);
    ASSERT_NE(nullptr, animatorClip);
    // The Animator clip must carry its runtime form before a controller is built around it.
    ASSERT_NE(nullptr, animatorClip->GetRuntimeMuscleClip());

    Orvix::GameObject* played = MakeRig("played");
    Animation* animation = AddAnimation(*played, legacy);
    AnimationState* state = animation->GetState("Legacy");
    ASSERT_NE(nullptr, state);
    state->SetEnabled(true);
    state->SetWeight(1.0f);

    AnimatorController* controller = AnimatorTest::NewSingleClipController(animatorClip);
    ASSERT_NE(nullptr, controller);
    Orvix::GameObject* driven = MakeRig("driven");
    Animator* animator = AnimatorTest::AddAnimatorPlaying(*driven, controller);
    ASSERT_NE(nullptr, animator);

    Transform& playedHip = *played->GetTransform().Find("hip");
    Transform& drivenHip = *driven->GetTransform().Find("hip");
    Transform& playedKnee = *played->GetTransform().Find("hip/knee");
    Transform& drivenKnee = *driven->GetTransform().Find("hip/knee");
    // The steps fall at 0.2, 0.4, 0.6 and 0.8 seconds, inside the one-second clips, so looping or
    // holding at the end plays no part.
    for (int step = 1; step <= 4; ++step)
    {
        const float t = 0.2f * float(step);
        SCOPED_TRACE(t);
        // The Animator moves on by a time difference while the state takes an absolute time.
        // Exactly one Update of 0.2 per step keeps both at t; a further Update would put them out
        // of step.
        animator->Update(0.2f);
        state->SetTime(t);
        animation->Sample();
        const Vector3f a = playedHip.GetLocalPosition(), b = drivenHip.GetLocalPosition();
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
        // Guards against two rigs that agree because neither moved. At t = 0.2 the flat-ended
        // curve has covered 3 * 0.04 - 2 * 0.008 = 0.104 of its way, so y is already 1.104.
        EXPECT_GT(a.y, 1.0f) << "the curves moved the hip";
        // The same orientation; the Animator writes the sampled components as
        // they are, the legacy blend normalises them.
        const Quaternionf p = playedHip.GetLocalRotation(), q = drivenHip.GetLocalRotation();
        // Dividing by both lengths turns the dot product into a cosine that ignores scale. The
        // absolute value is taken because q and -q are the same orientation.
        const float lengths = std::sqrt((p.x * p.x + p.y * p.y + p.z * p.z + p.w * p.w) * (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w));
        EXPECT_NEAR(1.0f, std::fabs(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w) / lengths, 1e-6f);
        EXPECT_GT(std::fabs(p.y), 0.05f) << "the curves turned the hip";
        EXPECT_NEAR(playedKnee.GetLocalScale().x, drivenKnee.GetLocalScale().x, 1e-4f);
        // The same 0.104 of the way from 1 to 3 gives about 1.208 at the first step, so the bound
        // holds from the start.
        EXPECT_GT(playedKnee.GetLocalScale().x, 1.0f);
    }
    DestroyObjectWithChecks(driven);
    DestroyObjectWithChecks(played);
    // The controller is released last, after the rig whose Animator plays it is gone.
    AnimatorTest::ReleaseController(controller);
}

TEST(LegacyAnimationSources, AnimatorFloatsHaveNoPlaceInALegacyClip)
{
    SourceProject project;
    project.Write({{"ProjectSettings.json", R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"]})"},
                   {"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A"}]})"},
                   {"Resources/Walk.asset.json", R"({"objects": [{"class": "AnimationClip", "name": "Walk", "clip": {"legacy": true,
                      "curves": [{"path": "", "property": "Animator.Speed", "keys": [[0, 1, 0, 0]]}]}}]})"}});
    EngineString error;
    EXPECT_FALSE(project.Build(error));
    // The message has to name both the property and the asset file, so that the curve can be found
    // in the sources.
    EXPECT_NE(std::string::npos, std::string(error.c_str()).find("Animator.Speed")) << error.c_str();
    EXPECT_NE(std::string::npos, std::string(error.c_str()).find("Walk.asset.json")) << error.c_str();

    // Writes over the same asset and builds the project again. The clip has no curves now, so the
    // number 1 given for "legacy" is what must be refused; it does not count as true.
    project.Write("Resources/Walk.asset.json", R"({"objects": [{"class": "AnimationClip", "name": "Walk", "clip": {"legacy": 1}}]})");
    EXPECT_FALSE(project.Build(error));
    EXPECT_NE(std::string::npos, std::string(error.c_str()).find("\"legacy\" expects true or false")) << error.c_str();
}
}
