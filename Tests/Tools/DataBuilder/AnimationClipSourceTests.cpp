// AnimationClips made from "clip" sources: written with their muscle clip,
// read back by the player's loader and played on a generic rig; malformed
// sources fail the build naming the curve or event.
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationSetBindings.h"
#include "Runtime/Animation/Clips/GenericBindingCache.h"
#include "Runtime/Animation/Kernel/Clips/AnimationSetCurveNames.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Renderers/RendererAnimationBinding.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace animation_clip_source_tests
{
using namespace data_builder_test_support;

// The paths here must match those the tests pass to Write: the level is Scenes/Main.scene.json,
// and an asset placed under Resources is looked for afterwards in "resources.assets", the file
// ReadClip opens. Changing the folder or the level name means changing the project of each test as
// well.
const char kSettings[] = R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"]})";
// The settings name a level, so each project carries this smallest scene; no test reads it back.
const char kScene[] = R"({"gameObjects": [{"name": "A"}]})";

// Splices `clip` into the asset text unquoted and unescaped, so it must be a JSON value by itself.
// It need not be an object: one malformed case passes an array to reach the builder's own check.
std::string ClipAsset(const std::string& clip)
{
    return R"({"objects": [{"class": "AnimationClip", "name": "Walk", "clip": )" + clip + "}]}";
}

// Keys begin with time and value; the other two numbers are zero throughout. The clip mixes a
// moving curve, a single-key curve and a curve with two equal keys, so both ways of storing values
// are used. Its events are listed out of time order on purpose, since the test expects them
// sorted.
const char kRigClip[] = R"({
  "sampleRate": 30, "loop": true,
  "curves": [
    {"path": "hip/knee", "property": "m_LocalPosition.x", "keys": [[0, 0, 0, 0], [1, 1, 0, 0]]},
    {"path": "hip", "property": "m_LocalScale.y", "keys": [[0, 2, 0, 0]]},
    {"path": "", "property": "Animator.Speed", "keys": [[0, 0.5, 0, 0], [1, 0.5, 0, 0]]}
  ],
  "events": [{"time": 0.75, "function": "Step", "float": 0.5, "int": 3, "string": "left"},
             {"time": 0.25, "function": "Start"}]
})";

// Takes the first AnimationClip in the file, which is enough because each project that is read
// back holds a single clip. Callers check the result for null before using it.
AnimationClip* ReadClip(DataView& view)
{
    return ObjectCast<AnimationClip>(view.ReadFirst("resources.assets", ClassID_AnimationClip));
}

// Runs in two halves: first the stored clip is inspected, then it is evaluated by hand and written
// to real transforms. The second half follows a chain in which each step needs the one before:
// clip, animation set, generic bindings, value array, evaluated output, transforms.
TEST(AnimationClipSources, BuiltClipDrivesAThreeBoneGenericRig)
{
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                   {"Resources/Walk.asset.json", ClipAsset(kRigClip)}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    AnimationClip* clip = ReadClip(view);
    ASSERT_NE(nullptr, clip);
    const trovel::ClipMuscleConstant* muscle = clip->GetRuntimeMuscleClip();
    ASSERT_NE(nullptr, muscle);
    // The size stored with the clip must agree with the size worked out from the muscle data
    // itself.
    EXPECT_EQ(static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(muscle)), clip->GetMuscleClipSize());
    EXPECT_TRUE(clip->IsLooping());
    EXPECT_EQ(30.0f, clip->GetSampleRate());
    EXPECT_FLOAT_EQ(1.0f, clip->GetLength());
    // The knee's position is animated (streamed), the hip's scale and the speed hold one value.
    const trovel::Clip* curves = muscle->m_Clip.Get();
    // A curve for one component brings in its whole vector. Only x of the knee is in the source,
    // yet x, y and z are streamed, giving 3. The constant part holds the hip's three scale
    // components plus the speed, giving 4, so the clip has 7 values in all.
    EXPECT_EQ(3u, curves->m_StreamedClip.curveCount);
    EXPECT_EQ(4u, curves->m_ConstantClip.dataSize);
    // Bindings are counted per property, not per component: position, scale and speed make 3
    // bindings for 7 values. The path is kept as a hash of the full "hip/knee" text, whose length
    // is the 8 passed here.
    ASSERT_EQ(3u, clip->GetBindingConstant().genericBindings.size());
    EXPECT_EQ(ComputeCRC32("hip/knee", 8), clip->GetBindingConstant().genericBindings[0].path);
    // "Start" at 0.25 comes out before "Step" at 0.75 although the source lists it second, so
    // index 1 is the event that carries the int and the string.
    ASSERT_EQ(2u, clip->GetEvents().size());
    EXPECT_STREQ("Start", clip->GetEvents()[0].functionName.c_str());
    EXPECT_EQ(3, clip->GetEvents()[1].intParameter);
    EXPECT_STREQ("left", clip->GetEvents()[1].data.c_str());

    // The rig: rig / hip / knee, bound through the set the Animator would build.
    Orvix::GameObject* rig = CreateGameObjectWithComponents("rig", true, 0, "Transform", nullptr);
    Orvix::GameObject* hip = CreateGameObjectWithComponents("hip", true, 0, "Transform", nullptr);
    Orvix::GameObject* knee = CreateGameObjectWithComponents("knee", true, 0, "Transform", nullptr);
    // The names and nesting must spell the paths used by the clip, "hip" and "hip/knee", counted
    // from below the rig; the rig's own name is not part of a path.
    hip->GetTransform().SetParent(&rig->GetTransform());
    knee->GetTransform().SetParent(&hip->GetTransform());
    trovel::memory::TrovelAllocator allocator(kMemAnimation);
    AnimationClip* clips[] = {clip};
    // One layer without masks, and below it one clip, so set->clips[0] is the entry for this clip.
    AnimationSetLayerMask layer = {0, nullptr, nullptr};
    AnimationSetBuildInput input = {clips, 1, &layer, 1, nullptr};
    AnimationSetBindings* set = BuildAnimationSet(input, allocator);
    ASSERT_NE(nullptr, set);
    // The clip writes to both hip and knee, but the expected count is 1; of the two, the knee is
    // the one whose value changes over time.
    EXPECT_EQ(1u, set->animatedTransformCount);
    AnimatorGenericBindings* bindings = CreateGenericBindings(*set, rig->GetTransform(), false, allocator);
    ASSERT_NE(nullptr, bindings);
    trovel::ValueArray* values = trovel::CreateValueArray(set->dynamicValues, allocator);

    // The memory and the output are both sized by the full curve count, streamed and constant
    // together, because the evaluated values land in one flat float array.
    const uint32_t count = trovel::GetClipCurveCount(curves);
    trovel::ClipMemory* memory = trovel::CreateClipMemory(curves, static_cast<int32_t>(count), allocator);
    trovel::ClipOutput* output = trovel::CreateClipOutput(count, allocator);
    // A quarter of the way through the one-second clip, chosen off the keys so that the result
    // depends on interpolation.
    trovel::ClipInput at = {0.25f};
    trovel::EvaluateClip(curves, &at, memory, output);
    const AnimationSetClip& entry = set->clips[0];
    for (uint32_t i = 0; i < values->m_PositionCount; ++i)
    {
        // The binding index gives where this position's x sits in the flat output; y and z follow
        // directly after it. This copy stands between evaluation and the transform write, which
        // reads from the value array and not from the clip output.
        const float* v = output->m_Values.Get() + entry.bindingIndices[kSetPositionValues][i];
        values->m_PositionValues[i] = trovel::float4(v[0], v[1], v[2], 0);
    }
    for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
    {
        const float* v = output->m_Values.Get() + entry.bindingIndices[kSetScaleValues][i];
        values->m_ScaleValues[i] = trovel::float4(v[0], v[1], v[2], 1);
    }
    // Both value arrays must be filled before this call, as it takes its positions and scales from
    // them. The pending changes are then sent for each bone before the transforms are read.
    WriteGenericTransforms(*bindings, *values);
    knee->GetTransform().SendPendingChanges();
    hip->GetTransform().SendPendingChanges();
    // With flat ends, the cubic from 0 to 1 gives 3t² - 2t³; at t = 0.25 that is 0.1875 - 0.03125
    // = 0.15625. A linear blend would give 0.25, so the check also tells the two apart.
    EXPECT_FLOAT_EQ(0.15625f, knee->GetTransform().GetLocalPosition().x);
    EXPECT_FLOAT_EQ(0.0f, knee->GetTransform().GetLocalPosition().y);
    EXPECT_FLOAT_EQ(2.0f, hip->GetTransform().GetLocalScale().y);
    EXPECT_FLOAT_EQ(1.0f, hip->GetTransform().GetLocalScale().x); // left-out components keep their defaults
    // The Animator's float curve drives a float dynamic value.
    ASSERT_EQ(1u, set->floatBindingCount);
    // Floats that are not part of a transform are looked up in the same output through their own
    // index list, and need no entry in the position or scale arrays.
    EXPECT_FLOAT_EQ(0.5f, output->m_Values[entry.bindingIndices[kSetFloatValues][0]]);

    // Released with the allocator that created them, the bindings before the set they were built
    // from. The rig comes last, after the bindings made for its transform are gone.
    trovel::DestroyClipOutput(output, allocator);
    trovel::DestroyClipMemory(memory, allocator);
    trovel::DestroyValueArray(values, allocator);
    DestroyGenericBindings(bindings, allocator);
    DestroyAnimationSetBindings(set, allocator);
    DestroyObjectWithChecks(rig);
}

// A project whose one asset is the clip `source`, built and its clip read back.
struct BuiltClip
{
    // Declared before `view` so that it is destroyed after it: members go in reverse order, and
    // the view is made from this project's data.
    SourceProject project;
    std::unique_ptr<DataView> view;
    AnimationClip* clip = nullptr;

    explicit BuiltClip(const std::string& source)
    {
        project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                       {"Resources/Walk.asset.json", ClipAsset(source)}});
        EngineString error;
        if (!project.Build(error))
        {
            // A gtest ASSERT cannot be used in a constructor, so the failure is recorded by hand.
            // `clip` then stays null, Muscle() returns null, and the calling test stops at its own
            // null check.
            ADD_FAILURE() << error.c_str();
            return;
        }
        view.reset(new DataView(project.Data()));
        clip = ReadClip(*view);
    }
    const trovel::ClipMuscleConstant* Muscle() const { return clip != nullptr ? clip->GetRuntimeMuscleClip() : nullptr; }
};

// The clip's ends table holds `count` curves, curve `curve` going from `start` to `stop`.
void ExpectCurveEnds(const trovel::ClipMuscleConstant& m, uint32_t count, uint32_t curve, float start, float stop)
{
    // The count is asserted first because it guards the indexing below. A fatal failure leaves
    // just this helper, so a caller that goes on to index the table wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(count, m.m_ValueArrayDeltaCount);
    EXPECT_FLOAT_EQ(start, m.m_ValueArrayDelta[curve].m_Start);
    EXPECT_FLOAT_EQ(stop, m.m_ValueArrayDelta[curve].m_Stop);
}

// A humanoid clip: the body rising, the left foot striding, one muscle moving, the right foot still.
TEST(AnimationClipSources, AHumanoidClipKeepsItsStartAndTheDeltaBackToIt)
{
    // Curve names are found by offset from the start of their group. Root + 1 is the body's y
    // position. Each goal takes 7 values, three for position and four for rotation, so goal + 7 +
    // 2 skips the left foot and lands on the right foot's z. Muscle + 3 is degree of freedom 3.
    const std::string root = std::string("Animator.") + trovel::GetAnimationSetCurveName(trovel::kFirstRootCurve + 1);
    const std::string foot = std::string("Animator.") + trovel::GetAnimationSetCurveName(trovel::kFirstGoalCurve);
    const std::string rightFoot =
        std::string("Animator.") + trovel::GetAnimationSetCurveName(trovel::kFirstGoalCurve + 7 + 2);
    const std::string muscle = std::string("Animator.") + trovel::GetAnimationSetCurveName(trovel::kFirstBodyMuscleCurve + 3);
    const std::string source = R"({"curves": [
        {"path": "", "property": ")" + root + R"(", "keys": [[0, 0.9, 0, 0], [2, 1.1, 0, 0]]},
        {"path": "", "property": ")" + foot + R"(", "keys": [[0.5, 0.1, 0, 0], [1, 0.3, 0, 0]]},
        {"path": "", "property": ")" + rightFoot + R"(", "keys": [[0, -0.2, 0, 0]]},
        {"path": "", "property": ")" + muscle + R"(", "keys": [[0, 0.2, 0, 0], [2, 0.5, 0, 0]]}]})";
    BuiltClip built(source);
    const trovel::ClipMuscleConstant* m = built.Muscle();
    ASSERT_NE(nullptr, m);
    // Every curve's ends; a curve that starts late holds its first key until then.
    ASSERT_NO_FATAL_FAILURE(ExpectCurveEnds(*m, 4, 1, 0.1f, 0.3f));
    // The right foot is third in the source but last in the table, at 3 and not 2: it is the one
    // curve that does not move.
    EXPECT_FLOAT_EQ(-0.2f, m->m_ValueArrayDelta[3].m_Stop);

    // The start pose is assembled from the curves' first values; parts without a curve keep the
    // identity, hence a rotation w of 1. The left foot's first key is at 0.5, so its start of 0.1
    // is the held value.
    EXPECT_FLOAT_EQ(0.9f, m->m_StartX.t.y);
    EXPECT_FLOAT_EQ(1.0f, m->m_StartX.q.w);
    EXPECT_FLOAT_EQ(0.1f, m->m_LeftFootStartX.t.x);
    EXPECT_FLOAT_EQ(-0.2f, m->m_RightFootStartX.t.z);
    // From the stop back to the start.
    EXPECT_NEAR(-0.2f, m->m_DeltaPose.m_RootX.t.y, 1e-6f);
    // The delta is start minus stop, here 0.1 - 0.3 = -0.2; likewise the body gives 0.9 - 1.1 and
    // the muscle 0.2 - 0.5. The results are compared with a tolerance because these decimals are
    // not exact in float. A muscle without a curve stays exactly 0.
    EXPECT_NEAR(-0.2f, m->m_DeltaPose.m_GoalArray[0].m_X.t.x, 1e-6f);
    EXPECT_NEAR(0.0f, m->m_DeltaPose.m_GoalArray[1].m_X.t.z, 1e-6f);
    EXPECT_NEAR(-0.3f, m->m_DeltaPose.m_DoFArray[3], 1e-6f);
    EXPECT_EQ(0.0f, m->m_DeltaPose.m_DoFArray[4]);
}

// A generic clip has no body: its start stays the identity.
TEST(AnimationClipSources, AGenericClipKeepsItsCurvesEndsOnly)
{
    BuiltClip built(kRigClip);
    const trovel::ClipMuscleConstant* m = built.Muscle();
    ASSERT_NE(nullptr, m);
    // The 7 entries are the knee's three position values, the hip's three scale values and the
    // speed; entry 0 is the knee's x, going from 0 to 1.
    ExpectCurveEnds(*m, 7, 0, 0.0f, 1.0f);
    EXPECT_EQ(0.0f, m->m_StartX.t.y);
    EXPECT_EQ(1.0f, m->m_StartX.q.w);
}

struct BadClipCase
{
    const char* clip;
    // A piece of the expected error text, searched for as a substring, so the rest of the wording
    // may change.
    const char* message;
};

TEST(AnimationClipSources, BlendShapeCurveBindsItsChannelByTheNamesHash)
{
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                   {"Resources/Walk.asset.json",
                    ClipAsset(R"({"curves": [{"path": "face", "property": "SkinnedMeshRenderer.blendShape.Smile",
                                              "keys": [[0, 0, 0, 0], [1, 100, 0, 0]]}]})")}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    AnimationClip* clip = ReadClip(view);
    ASSERT_NE(nullptr, clip);
    ASSERT_EQ(1u, clip->GetBindingConstant().genericBindings.size());
    const GenericBinding& binding = clip->GetBindingConstant().genericBindings[0];
    EXPECT_EQ(ClassID_SkinnedMeshRenderer, binding.classID);
    EXPECT_EQ(kBindBlendShape, binding.customType);
    // The hash covers the channel name alone, 5 letters, without the "blendShape." prefix.
    EXPECT_EQ(ComputeCRC32("Smile", 5), binding.attribute);
}

TEST(AnimationClipSources, MaterialCurvesBindThePropertyKindAndComponent)
{
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                   {"Resources/Walk.asset.json",
                    ClipAsset(R"({"curves": [{"path": "a", "property": "Material._Glossiness", "keys": [[0, 0, 0, 0]]},
                                             {"path": "a", "property": "Material._Color.a", "keys": [[0, 0, 0, 0]]},
                                             {"path": "a", "property": "Material._Offset.y", "keys": [[0, 0, 0, 0]]}]})")}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    AnimationClip* clip = ReadClip(view);
    ASSERT_NE(nullptr, clip);
    const auto& bindings = clip->GetBindingConstant().genericBindings;
    ASSERT_EQ(3u, bindings.size());
    // The suffix decides the kind: none means a float, "a" means component 3 of a color, "y" means
    // component 1 of a vector. The hash leaves the suffix out, so "_Color.a" is hashed as
    // "_Color".
    const uint32_t expected[3] = {
        MakeMaterialPropertyWord(kMaterialPropertyFloat, 0, FastPropertyName::NameHash("_Glossiness")),
        MakeMaterialPropertyWord(kMaterialPropertyColor, 3, FastPropertyName::NameHash("_Color")),
        MakeMaterialPropertyWord(kMaterialPropertyVector, 1, FastPropertyName::NameHash("_Offset"))};
    for (const GenericBinding& binding : bindings)
    {
        EXPECT_EQ(ClassID_Renderer, binding.classID);
        EXPECT_EQ(kRendererMaterialPropertyBinding, binding.customType);
        // Each word is looked up among the three expected ones, so the test does not depend on the
        // order in which the bindings are stored.
        EXPECT_NE(std::end(expected), std::find(std::begin(expected), std::end(expected), binding.attribute))
            << std::hex << binding.attribute;
    }
}

TEST(AnimationClipSources, MalformedSourcesFailTheBuildNamingWhatIsWrong)
{
    // Each source breaks one rule: an unknown component, keys going back in time, three numbers in
    // a key in place of four, an unknown class, an empty channel name, a two-letter suffix, a
    // repeated curve, a fractional int, an event without a time, a negative rate, a number for a
    // flag, an unknown key and an array for the clip.
    const BadClipCase cases[] = {
        {R"({"curves": [{"path": "a", "property": "m_LocalPosition.q", "keys": [[0, 0, 0, 0]]}]})", "curve 0"},
        {R"({"curves": [{"path": "a", "property": "m_LocalPosition.x", "keys": [[1, 0, 0, 0], [0, 1, 0, 0]]}]})",
         "not later"},
        {R"({"curves": [{"path": "a", "property": "m_LocalPosition.x", "keys": [[0, 0, 0]]}]})", "key 0"},
        {R"({"curves": [{"path": "a", "property": "NoSuchClass.m_Foo", "keys": [[0, 0, 0, 0]]}]})", "NoSuchClass"},
        {R"({"curves": [{"path": "a", "property": "SkinnedMeshRenderer.blendShape.", "keys": [[0, 0, 0, 0]]}]})",
         "names no channel"},
        {R"({"curves": [{"path": "a", "property": "Material._Color.rg", "keys": [[0, 0, 0, 0]]}]})", "_Color.rg"},
        {R"({"curves": [{"path": "a", "property": "m_LocalScale.x", "keys": [[0, 1, 0, 0]]},
                        {"path": "a", "property": "m_LocalScale.x", "keys": [[0, 1, 0, 0]]}]})", "given twice"},
        {R"({"events": [{"time": 1, "function": "F", "int": 1.5}]})", "event 0"},
        {R"({"events": [{"function": "F"}]})", "event 0"},
        {R"({"sampleRate": -1})", "sampleRate"},
        {R"({"loop": 1})", "loop"},
        {R"({"speed": 1})", "unknown key"},
        {R"([1, 2])", "expects an object"},
    };
    for (const BadClipCase& c : cases)
    {
        SourceProject project;
        project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                       {"Resources/Walk.asset.json", ClipAsset(c.clip)}});
        EngineString error;
        // These checks are not fatal, so one failing case does not hide the ones after it; the
        // clip text is printed to tell which case it was.
        EXPECT_FALSE(project.Build(error)) << c.clip;
        EXPECT_NE(std::string::npos, std::string(error.c_str()).find(c.message)) << error.c_str();
        EXPECT_NE(std::string::npos, std::string(error.c_str()).find("Walk.asset.json")) << error.c_str();
    }
    // "clip" on another class fails too.
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                   {"Resources/M.asset.json", R"({"objects": [{"class": "Material", "clip": {}}]})"}});
    EngineString error;
    EXPECT_FALSE(project.Build(error));
    EXPECT_NE(std::string::npos, std::string(error.c_str()).find("only for an AnimationClip")) << error.c_str();
}
}
