/*
 * Binds small animation clips to live scene objects and checks what reaches transforms, renderers,
 * materials, sprites and blend shapes, and what must be left alone. The cache tests share one
 * fixture: a clip is built and bound to a three-object rig, its values are sampled or set by hand
 * in a value array, and a write call pushes that array into the scene, where the result is read
 * back. Binding has to come first, because sampling and writing both work on what it creates. The
 * remaining tests use the named-curve path instead, covering attribute parsing, curve hashes, time
 * wrapping, direct sampling of a clip and the binding of curve lists.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Clips/AnimationBinding.h"
#include "Runtime/Animation/Clips/AnimationSetBindings.h"
#include "Runtime/Animation/Clips/ClipSampling.h"
#include "Runtime/Animation/Clips/GenericBindingCache.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Meshes/Renderers/RendererAnimationBinding.h"
#include "Runtime/Core/Managers/Interfaces/IAnimationBinding.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/Renderers/SpriteRenderer.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Clips/ClipTestSupport.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace generic_binding_cache_tests
{
using namespace clip_test_support;
using Orvix::GameObject;
namespace
{
// Paths are matched by hash, so the string must be spelled as the binder builds it: names from
// below the rig joined with '/', as in "hip/knee", and "" for the rig itself. The terminating zero
// is not hashed.
uint32_t PathID(const char* path)
{
    return ComputeCRC32(path, std::strlen(path));
}

// Leaves isPPtrCurve at its default, so a test that wants an object reference curve sets that flag
// itself afterwards. The class ID is narrowed to 16 bits to fit the record.
GenericBinding Binding(const char* path, int classID, uint32_t attribute, uint8_t customType = 0)
{
    GenericBinding b;
    b.path = PathID(path);
    b.attribute = attribute;
    b.classID = static_cast<uint16_t>(classID);
    b.customType = customType;
    return b;
}

// Uses the same hash as PathID but over a field or channel name, so letter case matters: "Smile"
// and "smile" give different attributes.
uint32_t AttributeID(const char* attribute)
{
    return ComputeCRC32(attribute, std::strlen(attribute));
}

// A rig: "rig" (the Animator's object) / "hip" / "knee".
class GenericBindingTest : public ::testing::Test
{
protected:
    // The classes must be ready before the first object is made. The rig comes first because each
    // later object needs its parent's transform.
    void SetUp() override
    {
        AnimationTest::EnsureAnimationClassesReady();
        m_Rig = SceneTest::MakeGameObject("rig");
        m_Hip = SceneTest::MakeGameObject("hip", &m_Rig->GetTransform());
        m_Knee = SceneTest::MakeGameObject("knee", &m_Hip->GetTransform());
    }
    void TearDown() override
    {
        // Bindings and set go before the objects they refer to: the bindings point at transforms
        // and components in the hierarchy, and the set points at the clip's constant data. That is
        // why the hierarchy and then the clip are deleted last. Deleting the rig takes along
        // whatever still hangs below it.
        DestroyGenericBindings(m_Bindings, AnimationTest::HeapAllocator());
        DestroyAnimationSetBindings(m_Set, AnimationTest::HeapAllocator());
        trovel::DestroyValueArray(m_Values, AnimationTest::HeapAllocator());
        SceneTest::DeleteHierarchyNow(m_Rig);
        if (m_Clip != nullptr)
            DeleteObject(m_Clip);
    }
    // One clip of `curves` streamed curves with the given stream and bindings.
    void Bind(const std::vector<uint32_t>& stream, uint32_t curves, const std::vector<GenericBinding>& bindings,
              const std::vector<float>& constants = {}, bool optimize = false)
    {
        // Meant to run once per test. The results overwrite the members, and TearDown frees just
        // what those members hold at the end.
        m_Clip = MakeClip("clip");
        trovel::ClipMuscleConstant* blob = MakeBlob(*m_Clip, stream, curves);
        if (!constants.empty())
        {
            // The array comes from the clip's own blob allocator, so it lives as long as the clip
            // and is not freed separately. Allocate takes bytes (four per float), while dataSize
            // below counts floats: six constants take 24 bytes and give a dataSize of 6.
            float* data = static_cast<float*>(m_Clip->GetBlobAllocator().Allocate(constants.size() * 4, 4));
            std::memcpy(data, constants.data(), constants.size() * 4);
            blob->m_Clip->m_ConstantClip.data.Set(data);
            blob->m_Clip->m_ConstantClip.dataSize = static_cast<uint32_t>(constants.size());
        }
        // The size is measured from the blob, so this comes after the constants have been attached
        // to it.
        m_Clip->SetMuscleClip(blob, static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(blob)));
        for (const GenericBinding& b : bindings)
            m_Clip->GetBindingConstant().genericBindings.push_back(b);
        // Reference curves key into the clip's object table; key 0 is none.
        if (std::any_of(bindings.begin(), bindings.end(), [](const GenericBinding& b) { return b.isPPtrCurve != 0; }))
            m_Clip->GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>());
        // One clip in one layer is the smallest input that yields a set, and it is why Sample can
        // use clips[0] without searching.
        AnimationClip* clips[] = {m_Clip};
        AnimationSetLayerMask layer = {0, nullptr, nullptr};
        AnimationSetBuildInput input = {clips, 1, &layer, 1, nullptr};
        m_Set = BuildAnimationSet(input, AnimationTest::HeapAllocator());
        ASSERT_NE(nullptr, m_Set);
        // The set has to exist first, since both the bindings and the value array are laid out
        // from it. With optimize on, constant curves that match the scene can lose their target,
        // as the trimming test shows.
        m_Bindings = CreateGenericBindings(*m_Set, m_Rig->GetTransform(), optimize, AnimationTest::HeapAllocator());
        ASSERT_NE(nullptr, m_Bindings);
        m_Values = trovel::CreateValueArray(m_Set->dynamicValues, AnimationTest::HeapAllocator());
    }
    // Samples the clip at t into the dynamic values, the way the layer pass does.
    void Sample(float t)
    {
        const trovel::Clip* clip = m_Set->clips[0].clip->m_Clip.Get();
        trovel::memory::Allocator& a = AnimationTest::HeapAllocator();
        // Memory and output are sized by the clip's full curve count and made anew for each call,
        // so no playback state carries over and a test may sample times in whatever order it
        // likes.
        const uint32_t count = trovel::GetClipCurveCount(clip);
        trovel::ClipMemory* memory = trovel::CreateClipMemory(clip, static_cast<int32_t>(count), a);
        trovel::ClipOutput* output = trovel::CreateClipOutput(count, a);
        trovel::ClipInput input = {t};
        trovel::EvaluateClip(clip, &input, memory, output);
        const float* out = output->m_Values.Get();
        const AnimationSetClip& entry = m_Set->clips[0];
        // A negative index means the clip has no curve for that value, which then keeps what it
        // held. Otherwise the index is that of the x curve, with y and z in the next two outputs.
        // Rotations and integer values are not copied here, so tests of reference curves fill
        // m_IntValues by hand.
        for (uint32_t i = 0; i < m_Values->m_PositionCount; ++i)
            if (entry.bindingIndices[kSetPositionValues][i] >= 0)
            {
                const float* v = out + entry.bindingIndices[kSetPositionValues][i];
                m_Values->m_PositionValues[i] = trovel::float4(v[0], v[1], v[2], 0);
            }
        for (uint32_t i = 0; i < m_Values->m_ScaleCount; ++i)
            if (entry.bindingIndices[kSetScaleValues][i] >= 0)
            {
                const float* v = out + entry.bindingIndices[kSetScaleValues][i];
                // Scale takes 1 as its fourth component where position takes 0.
                m_Values->m_ScaleValues[i] = trovel::float4(v[0], v[1], v[2], 1);
            }
        // A float value takes a single curve, so the index is used directly with no neighbours
        // read.
        for (uint32_t i = 0; i < m_Values->m_FloatCount; ++i)
            if (entry.bindingIndices[kSetFloatValues][i] >= 0)
                m_Values->m_FloatValues[i] = out[entry.bindingIndices[kSetFloatValues][i]];
        trovel::DestroyClipOutput(output, a);
        trovel::DestroyClipMemory(memory, a);
    }

    // The hip and knee are owned through the hierarchy below this object. Their pointers are not
    // cleared when a test deletes one of them early.
    GameObject* m_Rig = nullptr;
    GameObject* m_Hip = nullptr;
    GameObject* m_Knee = nullptr;
    AnimationClip* m_Clip = nullptr;
    AnimationSetBindings* m_Set = nullptr;
    // Slot k of a binding list, of its default values and of m_Values stand for the same curve.
    // The set decides the order, so tests with several float or reference bindings search for
    // their slot instead of assuming the order they passed in.
    AnimatorGenericBindings* m_Bindings = nullptr;
    trovel::ValueArray* m_Values = nullptr;
};
}

TEST_F(GenericBindingTest, HermiteCurveDrivesTheKneeOfAThreeBoneRig)
{
    // x through (0, 0) and (1, 1) with zero slopes: -2 d^3 + 3 d^2 from 0, then
    // 1 from time 1; y and z hold 0. One frame per key time, then the sentinel.
    std::vector<uint32_t> frame = {Word(0.0f), 3u};
    // Each key is five words: the curve index, then the cubic, square, linear and constant
    // coefficients. The 3 in the frame header is the number of keys that follow.
    for (uint32_t curve = 0; curve < 3; ++curve)
    {
        const float a = curve == 0 ? -2.0f : 0.0f, b = curve == 0 ? 3.0f : 0.0f;
        for (uint32_t w : {curve, Word(a), Word(b), Word(0.0f), Word(0.0f)})
            frame.push_back(w);
    }
    // This frame holds one key, for curve 0, so y and z carry on with their constant 0 from the
    // first frame. The last frame sits at infinite time, so a sample at time 2 still falls in the
    // segment that starts at 1 and holds the value 1.
    frame.insert(frame.end(), {Word(1.0f), 1u, 0u, Word(0), Word(0), Word(0), Word(1.0f)});
    frame.insert(frame.end(), {Word(std::numeric_limits<float>::infinity()), 1u, 0u, Word(0), Word(0), Word(0), Word(1.0f)});
    Bind(frame, 3, {Binding("hip/knee", ClassID_Transform, kBindTransformPosition)});
    ASSERT_EQ(1u, m_Bindings->transformBindingCount);
    EXPECT_EQ(&m_Knee->GetTransform(), m_Bindings->transformBindings[0].targetObject);
    // No binding has the empty path, so no position slot is set aside for the root.
    EXPECT_EQ(-1, m_Bindings->rootPositionIndex);

    Sample(0.25f);
    WriteGenericTransforms(*m_Bindings, *m_Values);
    m_Knee->GetTransform().SendPendingChanges();
    // At d = 0.25 the curve gives -2 * 0.015625 + 3 * 0.0625 = -0.03125 + 0.1875 = 0.15625.
    EXPECT_FLOAT_EQ(0.15625f, m_Knee->GetTransform().GetLocalPosition().x);
    EXPECT_FLOAT_EQ(0.0f, m_Knee->GetTransform().GetLocalPosition().y);
    Sample(2.0f);
    WriteGenericTransforms(*m_Bindings, *m_Values);
    EXPECT_FLOAT_EQ(1.0f, m_Knee->GetTransform().GetLocalPosition().x);
}

// The knee, a leaf nothing listens to, is settled by the write itself; the
// hip has a child and leaves its change to the root's walk, which the write
// then asks for.
TEST_F(GenericBindingTest, WritesSettleQuietLeavesAndAskForTheWalkOtherwise)
{
    // No streamed curves, so the six constants are the whole clip: (1, 2, 3) for the hip and (4,
    // 5, 6) for the knee.
    Bind({}, 0, {Binding("hip", ClassID_Transform, kBindTransformPosition),
                 Binding("hip/knee", ClassID_Transform, kBindTransformPosition)},
         {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(2u, m_Bindings->transformBindingCount);
    Sample(0.0f);
    Transform& hip = m_Hip->GetTransform();
    Transform& knee = m_Knee->GetTransform();
    // False tells the caller that some change is still pending and SendPendingChanges must be run
    // from the root. The two masks below show which object caused it: the hip keeps its bit, the
    // knee has none left.
    EXPECT_FALSE(WriteGenericTransforms(*m_Bindings, *m_Values));
    EXPECT_EQ(kPositionChanged, hip.GetPendingChangeMask());
    EXPECT_EQ(0, knee.GetPendingChangeMask());
    EXPECT_TRUE(knee.GetHasChanged());
    EXPECT_FLOAT_EQ(5.0f, knee.GetLocalPosition().y);
    m_Rig->GetTransform().SendPendingChanges();
    EXPECT_EQ(0, hip.GetPendingChangeMask());
    // The knee's world height adds up the chain: 2 from the hip plus 5 of its own, with the rig at
    // height 0.
    EXPECT_FLOAT_EQ(2.0f + 5.0f, knee.GetPosition().y);
}

TEST_F(GenericBindingTest, WritesOfQuietLeavesOnlyNeedNoWalk)
{
    Bind({}, 0, {Binding("hip/knee", ClassID_Transform, kBindTransformPosition)}, {0, 9, 0});
    Sample(0.0f);
    Transform& knee = m_Knee->GetTransform();
    Matrix4x4f m;
    // Fills the knee's cached matrix before the write. Without this the later check that no valid
    // matrix is cached would prove nothing, as there might never have been one.
    knee.CalculateLocalToWorldMatrix(m);
    EXPECT_TRUE(WriteGenericTransforms(*m_Bindings, *m_Values));
    EXPECT_EQ(0, knee.GetPendingChangeMask());
    EXPECT_FALSE(knee.HasValidCachedMatrix());
    // A stale matrix would still give the old height here. The difference to the hip is the knee's
    // local y of 9.
    EXPECT_FLOAT_EQ(9.0f, knee.GetPosition().y - m_Hip->GetTransform().GetPosition().y);
}

TEST_F(GenericBindingTest, RootBindingIsWrittenOnlyByTheRootPass)
{
    std::vector<uint32_t> stream;
    for (uint32_t w : {Word(0.0f), 3u})
        stream.push_back(w);
    // Three flat curves: the first three coefficients are 0 and the constant is 5, so x, y and z
    // are 5 at whatever time is sampled.
    for (uint32_t curve = 0; curve < 3; ++curve)
        for (uint32_t w : {curve, Word(0), Word(0), Word(0), Word(5.0f)})
            stream.push_back(w);
    AppendFrame(stream, std::numeric_limits<float>::infinity(), 0, 5.0f);
    Bind(stream, 3, {Binding("", ClassID_Transform, kBindTransformPosition)});
    // The empty path makes this the root's position, and its slot is remembered so the general
    // write can pass over it.
    EXPECT_EQ(0, m_Bindings->rootPositionIndex);
    Sample(0.5f);
    WriteGenericTransforms(*m_Bindings, *m_Values);
    // Still 0 although the value array already holds 5, which shows the general pass skipped the
    // slot.
    EXPECT_EQ(0.0f, m_Rig->GetTransform().GetLocalPosition().x);
    EXPECT_TRUE(HasRootBindings(*m_Bindings, false));
    EXPECT_FALSE(HasRootBindings(*m_Bindings, true));
    // The flag has to agree with what HasRootBindings reported. With true there is nothing to
    // write for this clip and the position stays 0; with false the 5 arrives.
    WriteRootTransform(*m_Bindings, *m_Values, true);
    EXPECT_EQ(0.0f, m_Rig->GetTransform().GetLocalPosition().x);
    WriteRootTransform(*m_Bindings, *m_Values, false);
    EXPECT_EQ(5.0f, m_Rig->GetTransform().GetLocalPosition().x);
}

TEST_F(GenericBindingTest, ConstantScaleEqualToTheSceneIsTrimmed)
{
    // Must happen before Bind, which reads the scene to fill the defaults and to decide which
    // constants can be dropped.
    m_Knee->GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    // Hip scale constant (1, 1, 1) equals the scene; knee scale constant 3 differs.
    Bind({}, 0,
         {Binding("hip", ClassID_Transform, kBindTransformScale), Binding("hip/knee", ClassID_Transform, kBindTransformScale)},
         {1, 1, 1, 3, 3, 3}, true);
    ASSERT_EQ(2u, m_Bindings->transformBindingCount);
    EXPECT_TRUE(m_Bindings->constantsTrimmed);
    // A trimmed binding keeps its slot and loses just its target. The count stays 2 and the knee's
    // values remain at index 1.
    EXPECT_EQ(nullptr, m_Bindings->transformBindings[0].targetObject);
    EXPECT_EQ(&m_Knee->GetTransform(), m_Bindings->transformBindings[1].targetObject);
    // 11 is 1 | 2 | 8, although this clip holds scale curves alone.
    EXPECT_EQ(11u, m_Bindings->transformChangeMask);
    // The scene's values at bind time are the defaults.
    EXPECT_EQ(2.0f, m_Bindings->defaultValues->m_ScaleValues[1].x);
    m_Values->m_ScaleValues[1] = trovel::float4(3, 3, 3, 1);
    // The 9 goes into the trimmed slot and must not reach the hip, whose scale is checked to be 1
    // still.
    m_Values->m_ScaleValues[0] = trovel::float4(9, 9, 9, 1);
    WriteGenericTransforms(*m_Bindings, *m_Values);
    EXPECT_EQ(3.0f, m_Knee->GetTransform().GetLocalScale().x);
    EXPECT_EQ(1.0f, m_Hip->GetTransform().GetLocalScale().x);
}

TEST_F(GenericBindingTest, ActiveFlagBindsBelowTheRootOnlyAndFieldsFollowTheirTypeTree)
{
    AddComponentsByName(*m_Knee, "MeshRenderer", nullptr);
    Renderer* renderer = ObjectCast<Renderer>(m_Knee->QueryComponentByType(ClassID_Renderer));
    ASSERT_NE(nullptr, renderer);
    // Set before Bind so that the default captured for this field is 1, which cannot be mistaken
    // for an unset value.
    renderer->SetReceiveShadows(true);
    Bind({}, 0,
         {Binding("", ClassID_GameObject, AttributeID("m_IsActive")), Binding("hip", ClassID_GameObject, AttributeID("m_IsActive")),
          Binding("hip/knee", ClassID_MeshRenderer, AttributeID("m_ReceiveShadows")),
          Binding("hip/knee", ClassID_MeshRenderer, AttributeID("m_LightmapTilingOffset.x")),
          Binding("hip/knee", ClassID_MeshRenderer, AttributeID("m_NoSuchField"))},
         {0, 0, 0, 0, 0});
    // Curves that find no target still take up a slot, so all five are counted here while two of
    // them bind.
    ASSERT_EQ(5u, m_Bindings->floatBindingCount);
    int active = 0, shadows = 0, bound = 0;
    // The slots are found by kind because the set chooses the order.
    for (uint32_t k = 0; k < m_Bindings->floatBindingCount; ++k)
    {
        const BoundGenericValue& b = m_Bindings->floatBindings[k];
        bound += b.targetObject != nullptr ? 1 : 0;
        if (b.kind == kBoundGameObjectActive)
            active = static_cast<int>(k);
        if (b.kind == kBoundBool)
            shadows = static_cast<int>(k);
    }
    // The root's flag never binds; a field marked not animatable and a missing one do not either.
    EXPECT_EQ(2, bound);
    EXPECT_EQ(1.0f, m_Bindings->defaultValues->m_FloatValues[shadows]);
    // A flag is judged by the size of the value, not by its sign or by being nonzero: 0.0005
    // counts as off, while -0.5 counts as on. The second round swaps the two roles, so both fields
    // are seen in both states.
    m_Values->m_FloatValues[active] = 0.0005f;
    m_Values->m_FloatValues[shadows] = -0.5f;
    WriteFloatBindings(*m_Bindings, *m_Values);
    EXPECT_FALSE(m_Hip->IsActive());
    EXPECT_TRUE(renderer->GetReceiveShadows());
    m_Values->m_FloatValues[shadows] = 0.0005f;
    m_Values->m_FloatValues[active] = 1.0f;
    WriteFloatBindings(*m_Bindings, *m_Values);
    EXPECT_TRUE(m_Hip->IsActive());
    EXPECT_FALSE(renderer->GetReceiveShadows());
}

// A mesh renderer on the hip with one shared material that saves
// _Color (1, 1, 1, 1) and _Shininess 0.6.
Renderer& MakeHipRenderer(GameObject& hip, Orvix::Material*& shared)
{
    // The renderer belongs to the hip and goes with it. The material passed back through `shared`
    // does not, so the calling test has to delete it.
    AddComponentsByName(hip, "MeshRenderer", nullptr);
    Renderer* renderer = ObjectCast<Renderer>(hip.QueryComponentByType(ClassID_Renderer));
    // An ASSERT macro returns without a value and would not compile in a function that returns a
    // reference, so a failed check is recorded here and the code runs on.
    EXPECT_NE(nullptr, renderer);
    shared = Orvix::Material::Create();
    shared->GetWritableSavedProperties().m_Colors[FastPropertyName::Intern("_Color")] = ColorRGBAf(1, 1, 1, 1);
    shared->GetWritableSavedProperties().m_Floats[FastPropertyName::Intern("_Shininess")] = 0.6f;
    shared->SetFloat(FastPropertyName::Intern("_Shininess"), 0.6f);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Orvix::Material>(shared), 0);
    return *renderer;
}

// Turns a property name into the attribute word a binding record carries. Reference curves, which
// replace a whole material, go through a different generator from curves that animate one number.
// On failure the test is marked with the name, and whatever the word holds is returned.
uint32_t MaterialAttribute(const char* name, bool referenceCurve = false)
{
    uint32_t attribute = 0;
    const bool generated = referenceCurve ? GenerateMaterialReferenceAttribute(name, true, attribute)
                                          : GenerateMaterialPropertyAttribute(name, false, attribute);
    EXPECT_TRUE(generated) << name;
    return attribute;
}

TEST_F(GenericBindingTest, MaterialCurvesWriteTheRenderersPropertyBlockAndLeaveItsMaterial)
{
    Orvix::Material* shared = nullptr;
    Renderer& renderer = MakeHipRenderer(*m_Hip, shared);
    const int color = FastPropertyName::Intern("_Color");
    const int unsaved = FastPropertyName::Intern("_NotSaved");
    // A property the material does not save binds all the same.
    Bind({}, 0,
         {Binding("hip", ClassID_Renderer, MaterialAttribute("material._Color.a"), kRendererMaterialPropertyBinding),
          Binding("hip", ClassID_Renderer, MaterialAttribute("material._NotSaved"), kRendererMaterialPropertyBinding)},
         {0, 0});
    ASSERT_EQ(2u, m_Bindings->floatBindingCount);
    for (uint32_t k = 0; k < 2; ++k)
    {
        const BoundGenericValue& bound = m_Bindings->floatBindings[k];
        EXPECT_EQ(kBoundCustom, bound.kind);
        EXPECT_EQ(&renderer, bound.targetObject);
        // The value index packs the property's kind, its name index and its component into one
        // word. For "material._Color.a" it unpacks to color, the index of _Color and component 3.
        // The kind tells which of the two curves landed in this slot.
        const bool isColor = GetMaterialPropertyKind(bound.valueIndex) == kMaterialPropertyColor;
        EXPECT_EQ(isColor ? color : unsaved, GetMaterialPropertyIndex(bound.valueIndex));
        EXPECT_EQ(isColor ? 3 : 0, GetMaterialPropertyComponent(bound.valueIndex));
        m_Values->m_FloatValues[k] = isColor ? 0.25f : 0.75f;
    }
    WriteFloatBindings(*m_Bindings, *m_Values);
    EXPECT_EQ(shared, renderer.GetMaterial(0).Dereference()) << "no copy of the material is made";
    // The curve wrote alpha 0.25, yet the shared material keeps 1. Animating the material itself
    // would change every renderer that uses it.
    EXPECT_EQ(1.0f, shared->GetSavedProperties().m_Colors.at(color).a);
    const MaterialPropertyBlock* block = renderer.GetCustomProperties();
    ASSERT_NE(nullptr, block);
    float written[4];
    ASSERT_TRUE(block->GetColor(color, written));
    EXPECT_EQ(0.25f, written[3]);
    ASSERT_NE(nullptr, block->GetFloat(unsaved));
    EXPECT_EQ(0.75f, *block->GetFloat(unsaved));
    // TearDown knows nothing of materials made by the tests, so they are deleted here.
    DeleteObject(shared);
}

TEST_F(GenericBindingTest, MaterialValuesReadTheBlockFirstThenTheMaterials)
{
    Orvix::Material* shared = nullptr;
    Renderer& renderer = MakeHipRenderer(*m_Hip, shared);
    Bind({}, 0,
         {Binding("hip", ClassID_Renderer, MaterialAttribute("material._Shininess"), kRendererMaterialPropertyBinding)},
         {0});
    ASSERT_EQ(1u, m_Bindings->floatBindingCount);
    EXPECT_FLOAT_EQ(0.6f, m_Bindings->defaultValues->m_FloatValues[0]) << "the material's value at bind time";
    // Binding and reading the default must not create a block. It appears with the first write.
    EXPECT_EQ(nullptr, renderer.GetCustomProperties());
    const IAnimationBinding* binding = GetAnimationBinding(kRendererMaterialPropertyBinding);
    ASSERT_NE(nullptr, binding);
    // Built by hand from the same target and packed word as the bound slot, so the read goes
    // through the binding's own getter.
    BoundCurve curve;
    curve.targetObject = &renderer;
    curve.valueWord = m_Bindings->floatBindings[0].valueIndex;
    m_Values->m_FloatValues[0] = 0.2f;
    WriteFloatBindings(*m_Bindings, *m_Values);
    // Block and material now disagree, 0.2 against 0.6, so this result shows which one is read
    // first.
    EXPECT_EQ(0.2f, binding->GetFloatValue(curve));
    EXPECT_FLOAT_EQ(0.6f, shared->GetFloat(FastPropertyName::Intern("_Shininess")));
    DeleteObject(shared);
}

TEST_F(GenericBindingTest, MaterialReferenceCurvesSetTheMaterialTheyIndex)
{
    Orvix::Material* first = nullptr;
    Renderer& renderer = MakeHipRenderer(*m_Hip, first);
    Orvix::Material* second = Orvix::Material::Create();
    Orvix::Material* animated = Orvix::Material::Create();
    // The renderer has two slots, 0 and 1. The curve on data[2] is therefore one past the end on
    // purpose.
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(PPtr<Orvix::Material>(second), 1);
    std::vector<GenericBinding> bindings = {
        Binding("hip", ClassID_Renderer, MaterialAttribute("m_Materials.Array.data[1]", true),
                kRendererMaterialReferenceBinding),
        Binding("hip", ClassID_Renderer, MaterialAttribute("m_Materials.Array.data[2]", true),
                kRendererMaterialReferenceBinding)};
    for (GenericBinding& b : bindings)
        b.isPPtrCurve = 1;
    Bind({}, 0, bindings, {0, 0});
    ASSERT_EQ(2u, m_Bindings->pptrBindingCount);
    for (uint32_t k = 0; k < 2; ++k)
    {
        const BoundGenericValue& bound = m_Bindings->pptrBindings[k];
        EXPECT_EQ(kBoundCustom, bound.kind);
        // For these curves the value index is the material slot. Slot 1 reports the material it
        // holds, and slot 2, which does not exist, reports instance ID 0 but still binds.
        EXPECT_EQ(bound.valueIndex == 1 ? second->GetInstanceID() : 0, m_Bindings->defaultValues->m_IntValues[k])
            << "slot " << bound.valueIndex;
        // Both slots get the same material, so if the write past the end had an effect, it would
        // show up in the count or in slot 0.
        m_Values->m_IntValues[k] = animated->GetInstanceID();
    }
    WriteObjectReferenceBindings(*m_Bindings, *m_Values);
    ASSERT_EQ(2, renderer.GetMaterialCount()) << "a slot past the materials changes nothing";
    EXPECT_EQ(first, renderer.GetMaterial(0).Dereference());
    EXPECT_EQ(animated, renderer.GetMaterial(1).Dereference());
    DeleteObject(animated);
    DeleteObject(second);
    DeleteObject(first);
}

TEST_F(GenericBindingTest, SpriteReferenceCurvesSetTheSprite)
{
    AddComponentsByName(*m_Hip, "SpriteRenderer", nullptr);
    SpriteRenderer* renderer = ObjectCast<SpriteRenderer>(m_Hip->QueryComponentByType(ClassID_SpriteRenderer));
    ASSERT_NE(nullptr, renderer);
    const IAnimationBinding* binding = GetAnimationBinding(kSpriteRendererBinding);
    ASSERT_NE(nullptr, binding);
    BoundCurve generated;
    // The binding accepts one combination: the name m_Sprite on a reference curve. The same name
    // on a float curve, or another field on a reference curve, is refused.
    EXPECT_TRUE(binding->GenerateBinding("m_Sprite", true, generated));
    EXPECT_FALSE(binding->GenerateBinding("m_Sprite", false, generated));
    EXPECT_FALSE(binding->GenerateBinding("m_Color", true, generated));
    Object* sprite = Object::CreateByClassID(ClassID_Sprite, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, sprite);
    // The attribute is 0 and the curve still binds, so for this custom type the class and the type
    // select the target.
    GenericBinding reference = Binding("hip", ClassID_SpriteRenderer, 0, kSpriteRendererBinding);
    reference.isPPtrCurve = 1;
    Bind({}, 0, {reference}, {0});
    ASSERT_EQ(1u, m_Bindings->pptrBindingCount);
    EXPECT_EQ(kBoundCustom, m_Bindings->pptrBindings[0].kind);
    EXPECT_EQ(0, m_Bindings->defaultValues->m_IntValues[0]) << "no sprite at bind time";
    m_Values->m_IntValues[0] = sprite->GetInstanceID();
    WriteObjectReferenceBindings(*m_Bindings, *m_Values);
    EXPECT_EQ(sprite->GetInstanceID(), renderer->GetSprite().GetInstanceID());
    // Clears the reference before the sprite is deleted, so that the renderer, which lives until
    // TearDown, does not keep pointing at it.
    renderer->SetSprite(PPtr<Sprite>());
    DeleteObject(sprite);
}

// Channels "Frown" and "Smile"; the curve names its channel by the CRC-32 of
// the name, so a curve on "smile" matches nothing.
TEST_F(GenericBindingTest, BlendShapeCurveSetsTheWeightOfTheChannelItNames)
{
    Mesh* mesh = MakeFrownSmileMesh();
    AddComponentsByName(*m_Hip, "SkinnedMeshRenderer", nullptr);
    SkinnedMeshRenderer* renderer =
        ObjectCast<SkinnedMeshRenderer>(m_Hip->QueryComponentByType(ClassID_SkinnedMeshRenderer));
    ASSERT_NE(nullptr, renderer);
    renderer->SetMesh(mesh);
    // Gives the bind-time default a value other than 0 and other than the 75 the curve writes, so
    // the three cannot be confused.
    renderer->SetBlendShapeWeight(1, 10.0f);
    Bind({}, 0,
         {Binding("hip", ClassID_SkinnedMeshRenderer, AttributeID("Smile"), kBindBlendShape),
          Binding("hip", ClassID_SkinnedMeshRenderer, AttributeID("smile"), kBindBlendShape),
          Binding("knee", ClassID_SkinnedMeshRenderer, AttributeID("Smile"), kBindBlendShape)},
         {75, 75, 75});
    ASSERT_EQ(3u, m_Bindings->floatBindingCount);
    // Only the curve on "Smile" at the hip binds; the set orders its bindings.
    int boundAt = -1;
    for (uint32_t k = 0; k < 3; ++k)
        if (m_Bindings->floatBindings[k].targetObject != nullptr)
        {
            // The -1 doubles as "none found yet", so a second bound slot fails here and no bound
            // slot at all fails after the loop.
            EXPECT_EQ(-1, boundAt) << "names match by exact bytes, and the knee has no renderer";
            boundAt = static_cast<int>(k);
        }
    ASSERT_NE(-1, boundAt);
    EXPECT_EQ(kBoundBlendShapeWeight, m_Bindings->floatBindings[boundAt].kind);
    // The value index is the channel's position in the mesh: Frown is 0 and Smile is 1.
    EXPECT_EQ(1u, m_Bindings->floatBindings[boundAt].valueIndex);
    EXPECT_EQ(10.0f, m_Bindings->defaultValues->m_FloatValues[boundAt]) << "the weight at bind time";
    Sample(0.0f);
    WriteFloatBindings(*m_Bindings, *m_Values);
    EXPECT_EQ(75.0f, renderer->GetBlendShapeWeight(1));
    EXPECT_EQ(0.0f, renderer->GetBlendShapeWeight(0));
    // The bindings are destroyed while the mesh still exists, and the pointer is cleared so that
    // TearDown does not destroy them a second time. The mesh is then taken off the renderer before
    // it is deleted.
    DestroyGenericBindings(m_Bindings, AnimationTest::HeapAllocator());
    m_Bindings = nullptr;
    renderer->SetMesh(nullptr);
    DeleteObject(mesh);
}

TEST_F(GenericBindingTest, DestroyedTargetIsForgottenBeforeTheNextWrite)
{
    Bind({}, 0, {Binding("hip/knee", ClassID_Transform, kBindTransformScale)}, {4, 4, 4});
    ASSERT_EQ(&m_Knee->GetTransform(), m_Bindings->transformBindings[0].targetObject);
    // Deleting the object clears the pointers at once, with no write needed in between. The two
    // lists checked below are separate, and a pointer left in either would make the next write
    // touch freed memory.
    SceneTest::DeleteHierarchyNow(m_Knee);
    EXPECT_EQ(nullptr, m_Bindings->transformBindings[0].targetObject);
    EXPECT_EQ(nullptr, m_Bindings->transformTargets[0].transform) << "the write-back's own list";
    WriteGenericTransforms(*m_Bindings, *m_Values); // nothing left to write, nothing touched
}

// When `binds` is false the last three fields are not compared, and the cases fill them with 0.
struct MaterialAttributeCase
{
    const char* attribute;
    bool binds;
    int materialIndex, kind, component;
};

TEST(CurveBinding, MaterialAttributesAndHashes)
{
    // A leading "[1]" chooses the material, and without it the index is 0. The suffix must be an
    // exact component: ".r" gives 0 and ".a" gives 3, but ".red" and ".q" are refused. For a scale
    // and offset pair, "sx" is component 0 and "oy" is 3. A name with no suffix is a plain float.
    const MaterialAttributeCase cases[] = {
        {"[1]._Color.a", true, 1, kCurveMaterialColor, 3}, {"_Color.r", true, 0, kCurveMaterialColor, 0},
        {"_Color.red", false, 0, 0, 0},                     {"_Glossiness", true, 0, kCurveMaterialFloat, 0},
        {"_MainTex_ST.sx", true, 0, kCurveMaterialScaleOffset, 0}, {"_MainTex_ST.oy", true, 0, kCurveMaterialScaleOffset, 3},
        {"_Color.q", false, 0, 0, 0},                       {"[x]._Color.a", false, 0, 0, 0},
    };
    for (const MaterialAttributeCase& c : cases)
    {
        // Started at -1, which no case expects, so an output the parser forgets to set is caught.
        // The name index is not compared.
        int index = -1, kind = -1, name = -1, component = -1;
        const bool binds = ParseMaterialAttribute(c.attribute, index, kind, name, component);
        EXPECT_EQ(c.binds, binds) << c.attribute;
        if (!binds || !c.binds)
            continue;
        EXPECT_EQ(c.materialIndex, index) << c.attribute;
        EXPECT_EQ(c.kind, kind) << c.attribute;
        EXPECT_EQ(c.component, component) << c.attribute;
    }
    // The attribute takes part in the hash, so two curves on the same path stay apart, and equal
    // input gives an equal hash.
    EXPECT_NE(ComputeCurveIDHash("a", "m_LocalPosition"), ComputeCurveIDHash("a", "m_LocalScale"));
    EXPECT_EQ(ComputeCurveIDHash("a", "b"), ComputeCurveIDHash("a", "b"));
    // A hash that comes out as 0 or 1 is raised to 2: "" and "" give 0 ^ 0 ^ 4 = 4.
    EXPECT_EQ(4, ComputeCurveIDHash("", ""));

    float field = 0.0f;
    uint8_t flag = 1;
    BoundCurve floatCurve;
    // These two curves write straight through a pointer, and the bind type tells SetBoundFloat how
    // wide the target is: a float for one, a single byte for the other.
    floatCurve.targetPointer = &field;
    floatCurve.bindType = kCurveFloat;
    EXPECT_TRUE(SetBoundFloat(floatCurve, 0.75f));
    EXPECT_EQ(0.75f, field);
    BoundCurve boolCurve;
    boolCurve.targetPointer = &flag;
    boolCurve.bindType = kCurveBool;
    // The flag starts at 1, so the near-zero value has to change it, and the negative value then
    // has to change it back.
    EXPECT_TRUE(SetBoundFloat(boolCurve, 0.0005f));
    EXPECT_EQ(0, flag);
    EXPECT_TRUE(SetBoundFloat(boolCurve, -0.5f));
    EXPECT_EQ(1, flag);
}
}

namespace clip_sampling_tests
{
using namespace clip_test_support;

// A time, the range it is mapped into, the wrap mode as a plain number and the time that must come
// out.
struct WrapCase
{
    float time, start, stop;
    int mode;
    float expected;
};

TEST(ClipSampling, WrapModesMapTimeIntoTheRange)
{
    // Mode 2 repeats the range: 5 in [0, 2] is 5 - 2 * 2 = 1, and 2.5 in [1, 2] is 1 + 0.5 = 1.5,
    // so the start is taken off before wrapping and added back. Modes 1 and 8 hold the nearer end,
    // giving 0 for -1 and 2 for 7. Mode 0 returns the time unchanged, even outside the range.
    const WrapCase cases[] = {
        {5, 0, 2, 2, 1},   {3, 0, 2, 4, 1},  {5, 0, 2, 4, 1}, {-1, 0, 2, 1, 0}, {7, 0, 2, 1, 2}, {7, 0, 2, 8, 2},
        {-1, 0, 2, 8, 0},  {7, 0, 2, 0, 7},  {1, 0, 2, 4, 1}, {2.5f, 1, 2, 2, 1.5f},
        // A range of no length samples its start; looping must not divide by its length.
        {5, 1, 1, 2, 1},   {5, 1, 1, 4, 1},  {-3, 1, 1, 2, 1},
    };
    for (const WrapCase& c : cases)
    {
        const float t = WrapClipTime(c.time, c.start, c.stop, c.mode);
        EXPECT_FLOAT_EQ(c.expected, t) << c.time << " in [" << c.start << ", " << c.stop << "] mode " << c.mode;
    }
}

TEST(ClipSampling, CurvesAreWrittenIntoTheHierarchy)
{
    AnimationTest::EnsureAnimationClassesReady();
    Orvix::GameObject* root = SceneTest::MakeGameObject("root");
    Orvix::GameObject* arm = SceneTest::MakeGameObject("arm", &root->GetTransform());
    AddComponentsByName(*arm, "MeshRenderer", nullptr);
    Renderer* renderer = ObjectCast<Renderer>(arm->QueryComponentByType(ClassID_Renderer));
    ASSERT_NE(nullptr, renderer);
    AnimationClip* clip = MakeClip("pose");

    Vector3Curve position;
    position.path = "arm";
    position.curve.AddKey(Vector3Keyframe(0.0f, Vector3f(0, 0, 0)));
    position.curve.AddKey(Vector3Keyframe(2.0f, Vector3f(4, 0, 0)));
    clip->GetPositionCurves().push_back(position);
    // A copy of the arm's curve for an object that does not exist. It goes in front of the good
    // one, so a sampler that stopped at an unknown path would leave the arm unmoved.
    Vector3Curve missing = position;
    missing.path = "leg";
    clip->GetPositionCurves().insert(clip->GetPositionCurves().begin(), missing);
    QuaternionCurve rotation;
    rotation.path = "arm";
    // A quaternion of all zeros has no length and cannot be normalized, so it needs a result of
    // its own.
    rotation.curve.AddKey(QuaternionKeyframe(0.0f, Quaternionf(0, 0, 0, 0)));
    clip->GetRotationCurves().push_back(rotation);
    FloatCurve shadows;
    shadows.path = "arm";
    shadows.classID = ClassID_MeshRenderer;
    shadows.attribute = "m_ReceiveShadows";
    // 0.002 has to count as on, while the 0.0005 set further down counts as off, so the threshold
    // lies between them.
    shadows.curve.AddKey(Keyframe(0.0f, 0.002f));
    clip->GetFloatCurves().push_back(shadows);
    renderer->SetReceiveShadows(false);
    // Both the flag and the rotation start away from the expected result, so the checks below
    // cannot pass without a write.
    arm->GetTransform().SetLocalRotation(Quaternionf(0, 1, 0, 0));
    // The curves were added straight to the clip's lists, so the clip is told about the change
    // before it is sampled.
    clip->NotifyClipChanged(false);

    SampleAnimation(*root, *clip, 5.0f, 2); // range [0, 2] loops: 5 samples at 1
    // Time 1 is halfway between the keys at 0 and 2, so x is halfway from 0 to 4.
    EXPECT_FLOAT_EQ(2.0f, arm->GetTransform().GetLocalPosition().x);
    EXPECT_EQ(1.0f, arm->GetTransform().GetLocalRotation().w); // the zero quaternion writes the identity
    EXPECT_TRUE(renderer->GetReceiveShadows());
    // The key is changed in place behind the curve's back, so the cached evaluation is dropped by
    // hand before the next sample.
    clip->GetFloatCurves()[0].curve.GetKey(0).value = 0.0005f;
    clip->GetFloatCurves()[0].curve.InvalidateCache();
    SampleAnimation(*root, *clip, 0.0f, 0);
    EXPECT_FALSE(renderer->GetReceiveShadows());
    EXPECT_FLOAT_EQ(0.0f, arm->GetTransform().GetLocalPosition().x);

    DeleteObject(clip);
    SceneTest::DeleteHierarchyNow(root);
}
}

namespace curve_binder_tests
{
using namespace clip_test_support;

TEST(CurveBinder, ClipCurvesGetOneIndexEachAndBindBelowTheRoot)
{
    AnimationTest::EnsureAnimationClassesReady();
    Orvix::GameObject* root = SceneTest::MakeGameObject("root");
    Orvix::GameObject* arm = SceneTest::MakeGameObject("arm", &root->GetTransform());
    Orvix::GameObject* hand = SceneTest::MakeGameObject("hand", &arm->GetTransform());
    Orvix::GameObject* leg = SceneTest::MakeGameObject("leg", &root->GetTransform());
    AnimationClip* clip = MakeClip("wave");
    // The curves in this test have no keys. Indexing and binding need just the path, class and
    // attribute.
    Vector3Curve position;
    position.path = "arm";
    clip->GetPositionCurves().push_back(position);
    Vector3Curve scale;
    scale.path = "arm";
    clip->GetScaleCurves().push_back(scale);
    QuaternionCurve rotation;
    rotation.path = "arm/hand";
    clip->GetRotationCurves().push_back(rotation);
    FloatCurve active;
    active.path = "leg";
    active.classID = ClassID_GameObject;
    active.attribute = "m_IsActive";
    clip->GetFloatCurves().push_back(active);
    FloatCurve missing = active;
    // A path that tries to climb above the root, to show that the lookup does not follow it.
    missing.path = "../outside";
    clip->GetFloatCurves().push_back(missing);

    CurveIDSet set;
    AddClipCurveIDs(set, *clip);
    // The set recognises curves it already holds, so several clips that animate the same field
    // could share one index.
    AddClipCurveIDs(set, *clip); // the same IDs again: no new indices
    ASSERT_EQ(5u, set.size());
    EXPECT_NE(set.GetID(0).hash, set.GetID(1).hash);
    // A computed hash is 2 or more, so a nonzero field shows that the hash was stored.
    EXPECT_NE(0, clip->GetPositionCurves()[0].hash); // kept in the record

    std::vector<BoundCurve> bound;
    std::vector<Transform*> affected;
    int changeMask = 0;
    BindCurves(set, root->GetTransform(), bound, affected, changeMask);
    ASSERT_EQ(5u, bound.size());
    // Indices follow the kind of curve and not the order in which the test added them: rotation
    // first, then position, scale and the float curves. The bound list runs parallel to the set,
    // so bound[i] belongs to the curve with index i.
    EXPECT_EQ(kCurveTransformRotation, GetCurveBindKind(bound[0]));
    EXPECT_EQ(kCurveTransformPosition, GetCurveBindKind(bound[1]));
    EXPECT_EQ(kCurveTransformScale, GetCurveBindKind(bound[2]));
    EXPECT_EQ(kCurveGameObjectActive, GetCurveBindKind(bound[3]));
    EXPECT_EQ(leg, bound[3].targetObject);
    EXPECT_EQ(kCurveUnbound, GetCurveBindKind(bound[4])); // paths never leave the root
    EXPECT_EQ(nullptr, bound[4].targetObject);
    // These bits come from the three transform curves. The active flag on the leg adds nothing to
    // them.
    EXPECT_EQ(1 | 2 | 8, changeMask);
    // The hand lies below the animated arm: only the arm is listed.
    ASSERT_EQ(1u, affected.size());
    // The leg is missing from the list as well, because its curve switches the object on and off
    // and does not move its transform.
    EXPECT_EQ(&arm->GetTransform(), affected[0]);
    // Writing through the bound curve reaches the object itself, with no further lookup by path.
    EXPECT_TRUE(SetBoundFloat(bound[3], 0.0f));
    EXPECT_FALSE(leg->IsActive());
    (void)hand;

    DeleteObject(clip);
    SceneTest::DeleteHierarchyNow(root);
}
}
