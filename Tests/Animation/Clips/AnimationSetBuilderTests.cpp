/*
 * Builds small clips in memory, passes them to BuildAnimationSet and checks how the resulting set
 * orders bindings, numbers curves, shares constants and masks layers. In a clip from ClipWith,
 * bindings take their curves in list order, streamed curves before constants. A test first fills
 * m_Clips, then calls Build; the fixture owns both the clips and the set. An entry of m_Clips may
 * be null, and its position there is its index in the set's clips.
 */
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "Runtime/Animation/Clips/AnimationSetBindings.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Clips/ClipTestSupport.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace animation_set_builder_tests
{
using namespace clip_test_support;
namespace
{
GenericBinding TransformBinding(uint32_t path, uint32_t attribute)
{
    GenericBinding b;
    b.path = path;
    b.attribute = attribute;
    b.classID = ClassID_Transform;
    return b;
}

// A clip whose first `animated` curves are streamed (one frame and the
// sentinel each) and whose `constants` follow as constant curves.
AnimationClip* ClipWith(const char* name, uint32_t animated, const std::vector<float>& constants,
                        const std::vector<GenericBinding>& bindings)
{
    AnimationClip* clip = MakeClip(name);
    std::vector<uint32_t> stream;
    // Each streamed curve gets a frame of its own, all at time 0, so the first frame keys curve 0
    // alone.
    for (uint32_t i = 0; i < animated; ++i)
        AppendFrame(stream, 0.0f, i, 1.0f);
    // The closing frame at infinity is left out when nothing is streamed; the stream is then empty
    // and MakeBlob leaves its data unset.
    if (animated != 0)
        AppendFrame(stream, std::numeric_limits<float>::infinity(), 0, 1.0f);
    trovel::ClipMuscleConstant* blob = MakeBlob(*clip, stream, animated);
    trovel::Clip* c = blob->m_Clip.Get();
    if (!constants.empty())
    {
        float* data = static_cast<float*>(clip->GetBlobAllocator().Allocate(constants.size() * 4, 4));
        std::memcpy(data, constants.data(), constants.size() * 4);
        c->m_ConstantClip.data.Set(data);
        c->m_ConstantClip.dataSize = static_cast<uint32_t>(constants.size());
    }
    // MakeBlob measured the blob before the constants were attached, so the clip is given the blob
    // again with its new size.
    clip->SetMuscleClip(blob, static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(blob)));
    for (const GenericBinding& b : bindings)
        clip->GetBindingConstant().genericBindings.push_back(b);
    return clip;
}

// Owns the clips and the set of one test. Build overwrites m_Set without destroying an earlier
// set, so a test calls it once.
class AnimationSetBuilderTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The set goes first, while the clips that its entries point to still exist.
        DestroyAnimationSetBindings(m_Set, AnimationTest::HeapAllocator());
        for (AnimationClip* clip : m_Clips)
        {
            if (clip != nullptr)
                DeleteObject(clip);
        }
    }
    AnimationSetBindings* Build(std::vector<AnimationSetLayerMask> layers = {AnimationSetLayerMask{0, nullptr, nullptr}},
                                const trovel::ValueArrayConstant* parameters = nullptr)
    {
        // The input only borrows these arrays. The layers vector ends with this call, so its
        // pointer is good only while BuildAnimationSet runs.
        AnimationSetBuildInput input = {m_Clips.data(), static_cast<uint32_t>(m_Clips.size()), layers.data(),
                                        static_cast<uint32_t>(layers.size()), parameters};
        m_Set = BuildAnimationSet(input, AnimationTest::HeapAllocator());
        return m_Set;
    }
    std::vector<AnimationClip*> m_Clips;
    AnimationSetBindings* m_Set = nullptr;
};
}

TEST_F(AnimationSetBuilderTest, SharedConstantScaleStaysConstantAfterTheAnimatedTransforms)
{
    const GenericBinding position = TransformBinding(5, kBindTransformPosition);
    const GenericBinding scale = TransformBinding(5, kBindTransformScale);
    // The streamed curves 0-2 serve the position; the three constants become curves 3-5 and serve
    // the scale, with the value 2 in both clips.
    m_Clips.push_back(ClipWith("a", 3, {2, 2, 2}, {position, scale}));
    m_Clips.push_back(ClipWith("b", 3, {2, 2, 2}, {position, scale}));
    AnimationSetBindings* set = Build();
    ASSERT_NE(nullptr, set);
    ASSERT_EQ(2u, set->transformBindingCount);
    // Animated bindings come first, so this count is also the border: index 0 is animated, and
    // index 1, the scale, is served by the three default values.
    EXPECT_EQ(1u, set->animatedTransformCount);
    EXPECT_EQ(uint32_t(kBindTransformPosition), set->transformBindings[0].attribute);
    EXPECT_EQ(uint32_t(kBindTransformScale), set->transformBindings[1].attribute);
    ASSERT_EQ(3u, set->defaultValueCount);
    EXPECT_EQ(2.0f, set->defaultValues[0]);
    // Both clips read the position from curves 0-2 and the scale from 3-5.
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(0, set->clips[i].bindingIndices[kSetPositionValues][0]);
        EXPECT_EQ(3, set->clips[i].bindingIndices[kSetScaleValues][0]);
        EXPECT_EQ(3u, set->clips[i].usedCurveCount); // the constant scale need not be sampled
    }
    ASSERT_NE(nullptr, set->dynamicValues);
    ASSERT_EQ(2u, set->dynamicValues->m_Count);
    EXPECT_EQ(uint32_t(trovel::kScaleType), set->dynamicValues->m_ValueArray[1].m_Type);
    EXPECT_EQ(5u, set->dynamicValues->m_ValueArray[1].m_ID);
}

// The set's Animators read one clip's key states from the set when its
// first frame keys every streamed curve; ClipWith keys curve i in frame i.
TEST_F(AnimationSetBuilderTest, ClipsWhoseFirstFrameKeysEveryCurveShareTheirKeyStates)
{
    const GenericBinding position = TransformBinding(5, kBindTransformPosition);
    // One streamed curve and two constants make up the three curves of a position. The frame at
    // time 0 keys curve 0, which is the only streamed one.
    m_Clips.push_back(ClipWith("one", 1, {0, 0}, {position}));
    m_Clips.push_back(ClipWith("three", 3, {}, {position}));
    m_Clips.push_back(ClipWith("constant", 0, {1, 2, 3}, {position}));
    AnimationSetBindings* set = Build();
    ASSERT_NE(nullptr, set);
    ASSERT_NE(nullptr, set->clips[0].streamedKeys);
    EXPECT_EQ(2u, set->clips[0].streamedKeys->m_FrameCount) << "the key frame and the sentinel";
    // AppendFrame writes 0, 0, 0 and the value as a key's four coefficients, so the value 1 is
    // found in coeff[3], here for curve 0.
    EXPECT_EQ(1.0f, set->clips[0].streamedKeys->m_States[1].coeff[3][0]) << "state 1 holds the first frame's key";
    EXPECT_EQ(nullptr, set->clips[1].streamedKeys) << "curves 1 and 2 have no key in the first frame";
    EXPECT_EQ(nullptr, set->clips[2].streamedKeys) << "no streamed curves";
}

TEST_F(AnimationSetBuilderTest, DifferentConstantsMakeTheBindingAnimated)
{
    const GenericBinding scale = TransformBinding(5, kBindTransformScale);
    // Each clip is constant by itself, but 1 and 2 differ, so no single default can stand for both
    // and all three curves must be sampled.
    m_Clips.push_back(ClipWith("a", 0, {1, 1, 1}, {scale}));
    m_Clips.push_back(ClipWith("b", 0, {2, 2, 2}, {scale}));
    m_Clips.push_back(nullptr);
    AnimationSetBindings* set = Build();
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(1u, set->animatedTransformCount);
    EXPECT_EQ(0u, set->defaultValueCount);
    EXPECT_EQ(3u, set->clips[1].usedCurveCount);
    // A missing clip keeps its place and index, with nothing to sample.
    EXPECT_EQ(nullptr, set->clips[2].clip);
    EXPECT_EQ(2, set->clips[2].clipIndex);
    EXPECT_EQ(nullptr, set->clips[2].bindingIndices[kSetScaleValues]);
}

TEST_F(AnimationSetBuilderTest, FloatsObjectReferencesParametersAndMasks)
{
    // The same hash serves as the curve's attribute and the parameter's id, which is what ties the
    // two together.
    const uint32_t speed = ComputeCRC32("Speed", 5);
    GenericBinding parameterCurve = AnimatorBinding(speed);
    GenericBinding fieldCurve = AnimatorBinding(99);
    fieldCurve.classID = ClassID_Light;
    GenericBinding reference = AnimatorBinding(42);
    reference.classID = ClassID_SpriteRenderer;
    // This flag puts the binding among the object references, whose curve is then found under the
    // integer values instead of the floats.
    reference.isPPtrCurve = 1;
    const GenericBinding rotation = TransformBinding(7, kBindTransformRotation);
    // Seven curves in binding order: the rotation takes four (0-3), the parameter 4, the light's
    // field 5 and the reference 6.
    m_Clips.push_back(ClipWith("a", 7, {}, {rotation, parameterCurve, fieldCurve, reference}));
    m_Clips[0]->GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>());

    trovel::ValueArrayConstant* parameters = trovel::CreateValueArrayConstant(trovel::kFloatType, 2, AnimationTest::HeapAllocator());
    // No binding carries this id, so the first parameter maps to -1, while the second maps to
    // float value 0.
    parameters->m_ValueArray[0].m_ID = 1234;
    parameters->m_ValueArray[1].m_ID = speed;
    const uint32_t hashes[] = {7, 8};
    const float open[] = {1.0f, 1.0f}, closed[] = {0.0f, 0.0f};
    // Layer 0 has no mask, layer 1 gives the rotation's path 7 weight 1 and layer 2 gives it
    // weight 0, so only layer 2 blocks the rotation.
    AnimationSetBindings* set = Build({AnimationSetLayerMask{0, nullptr, nullptr}, AnimationSetLayerMask{2, hashes, open},
                                       AnimationSetLayerMask{2, hashes, closed}},
                                      parameters);
    ASSERT_NE(nullptr, set);
    ASSERT_EQ(2u, set->floatBindingCount);
    EXPECT_EQ(uint32_t(ClassID_Animator), set->floatBindings[0].classID); // class 95 before class 108
    ASSERT_EQ(1u, set->pptrBindingCount);
    ASSERT_EQ(2u, set->parameterCount);
    EXPECT_EQ(-1, set->parameterToValue[0]);
    EXPECT_EQ(0, set->parameterToValue[1]);
    EXPECT_EQ(4, set->clips[0].bindingIndices[kSetFloatValues][0]);
    EXPECT_EQ(5, set->clips[0].bindingIndices[kSetFloatValues][1]);
    EXPECT_EQ(6, set->clips[0].bindingIndices[kSetIntegerValues][0]);
    EXPECT_EQ(1u, set->clips[0].pptrTableCount);
    EXPECT_EQ(4, set->integerTableStride);
    EXPECT_EQ(-1, set->gravityWeightIndex);

    ASSERT_EQ(3u, set->layerCount);
    for (uint32_t layer = 0; layer < 3; ++layer)
    {
        const trovel::ValueArrayMask* mask = set->layerMasks[layer];
        ASSERT_NE(nullptr, mask);
        EXPECT_EQ(1, mask->m_FloatValues[0]) << layer; // floats always pass
        EXPECT_EQ(layer != 2 ? 1 : 0, mask->m_QuaternionValues[0]) << layer;
    }
    trovel::DestroyValueArrayConstant(parameters, AnimationTest::HeapAllocator());
}

TEST_F(AnimationSetBuilderTest, ClipWithMoreCurvesThanAnIndexCanNameIsRefused)
{
    // One curve over the limit here, exactly the limit in the second clip. Each has a single
    // binding, so it is the curve count that decides.
    const std::vector<float> many(kMaxAnimationSetClipCurves + 1, 0.5f);
    m_Clips.push_back(ClipWith("huge", 0, many, {AnimatorBinding(1)}));
    m_Clips.push_back(ClipWith("fits", 0, std::vector<float>(kMaxAnimationSetClipCurves, 0.5f), {AnimatorBinding(1)}));
    CapturedMessages messages;
    AnimationSetBindings* set = Build();
    ASSERT_NE(nullptr, set);
    ASSERT_EQ(1u, messages.Count());
    EXPECT_TRUE(messages.Contains("'huge'"));
    // A refused clip keeps its slot with a null pointer, as a missing one does, and the build goes
    // on with the next clip.
    EXPECT_EQ(nullptr, set->clips[0].clip);
    EXPECT_NE(nullptr, set->clips[1].clip);
    EXPECT_EQ(1u, set->floatBindingCount);
}
}
