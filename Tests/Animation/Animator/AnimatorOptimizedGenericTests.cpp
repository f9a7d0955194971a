// A generic character whose bones were stripped: the Animator poses the
// avatar skeleton from its curves, the transforms left follow their nodes and
// the skinned mesh takes its bones from the Animator's pose.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorParameters.h"
#include "Runtime/Animation/Animator/AnimatorSkinning.h"
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Avatars/AvatarBuilder.h"
#include "Runtime/Animation/Avatars/HierarchyOptimizer.h"
#include "Runtime/Animation/Clips/AnimationBinding.h"
#include "Runtime/Animation/Clips/GenericBindingCache.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Managers/Interfaces/IAnimationBinding.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/Skinning/SkinningKernels.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Clips/ClipTestSupport.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Scene/Lifecycle/LifecycleTestSupport.h"
#include "Tests/Scene/SceneTestSupport.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace animator_optimized_generic_tests
{
using namespace clip_test_support;

uint32_t Hash(const char* path) { return ComputeCRC32(path, std::strlen(path)); }

GenericBinding PositionOf(const char* path)
{
    GenericBinding b;
    b.path = Hash(path);
    b.attribute = kBindTransformPosition;
    b.classID = ClassID_Transform;
    return b;
}

// Object-reference curves of this custom type reach RecordingBinding.
const int kRecordedReference = 15;

// Remembers the objects whose reference it was asked to read or write.
class RecordingBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void BoundValuesChanged(const BoundCurve&) const override {}
    int GetObjectReferenceValue(const BoundCurve& bind) const override
    {
        read.push_back(bind.targetObject);
        return 0;
    }
    void SetObjectReferenceValue(const BoundCurve& bind, int) const override { written.push_back(bind.targetObject); }
    bool GenerateBinding(const char*, bool, BoundCurve&) const override { return true; }
    int GetValueType(const BoundCurve&) const override { return 0; }
    mutable std::vector<Object*> read, written;
};

// A clip holding each binding at its values.
AnimationClip* HoldValuesClip(const char* name, const std::vector<std::pair<GenericBinding, std::vector<float> > >& holds)
{
    AnimationClip* clip = MakeClip(name);
    trovel::ClipMuscleConstant* blob = MakeBlob(*clip, {}, 0);
    std::vector<float> values;
    for (const auto& hold : holds)
    {
        values.insert(values.end(), hold.second.begin(), hold.second.end());
        clip->GetBindingConstant().genericBindings.push_back(hold.first);
    }
    float* data = static_cast<float*>(clip->GetBlobAllocator().Allocate(values.size() * sizeof(float), 4));
    std::memcpy(data, values.data(), values.size() * sizeof(float));
    blob->m_Clip->m_ConstantClip.data.Set(data);
    blob->m_Clip->m_ConstantClip.dataSize = static_cast<uint32_t>(values.size());
    clip->SetMuscleClip(blob, static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(blob)));
    return clip;
}

// A clip holding each path's position where it says.
AnimationClip* HoldClip(const char* name, const std::vector<std::pair<const char*, Vector3f> >& holds)
{
    std::vector<std::pair<GenericBinding, std::vector<float> > > values;
    for (const auto& hold : holds)
        values.push_back({PositionOf(hold.first), {hold.second.x, hold.second.y, hold.second.z}});
    return HoldValuesClip(name, values);
}

// "Hide" switches the hand's object off and sets the reference of its
// renderer that kRecordedReference binds.
AnimationClip* HideClip()
{
    GenericBinding active;
    active.path = Hash("hips/spine/hand");
    active.attribute = Hash("m_IsActive");
    active.classID = ClassID_GameObject;
    GenericBinding reference;
    reference.path = Hash("hips/spine/hand");
    reference.attribute = 1;
    reference.classID = ClassID_MeshRenderer;
    reference.customType = kRecordedReference;
    reference.isPPtrCurve = 1;
    AnimationClip* clip =
        HoldValuesClip("Hide", {{PositionOf("hips/spine/hand"), {0.7f, 0, 0}}, {active, {0.0f}}, {reference, {0.0f}}});
    clip->GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>()); // the reference curve's key 0: none
    return clip;
}

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

Vector3f At(const trovel::xform& x) { return Vector3f(x.t.x, x.t.y, x.t.z); }

// "unit" (Animator) / "hips" (0, 1, 0) / "spine" / "hand", and "body", a
// skinned mesh rooted at the hips whose two bones are the hips and the hand.
class AnimatorOptimizedGenericTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimationTest::EnsureAnimationClassesReady();
        m_Unit = SceneTest::MakeGameObject("unit");
        Orvix::GameObject* hips = Make("hips", m_Unit, Vector3f(0, 1, 0));
        Orvix::GameObject* spine = Make("spine", hips, Vector3f(0, 0.5f, 0));
        Make("hand", spine, Vector3f(0.4f, 0, 0));
        Orvix::GameObject* body = Make("body", m_Unit, Vector3f::zero);
        AddComponentsByName(*body, "SkinnedMeshRenderer", nullptr);
        m_Skin = static_cast<SkinnedMeshRenderer*>(body->QueryComponentByType(SkinnedMeshRenderer::kClassID));
        m_Skin->SetRootBone(PPtr<Transform>(&hips->GetTransform()));
        m_Skin->SetBones({PPtr<Transform>(&hips->GetTransform()), PPtr<Transform>(m_Unit->GetTransform().Find("hips/spine/hand"))});
        m_Skin->SetMesh(&MakeMesh({Hash("hips"), Hash("hips/spine/hand")}));
        m_Skin->SetQuality(1);

        m_Avatar = NewObjectWithLabel<Avatar>(kMemAnimation);
        Object::AssignNewInstanceID(m_Avatar);
        m_Avatar->SetName("Rig");
        ASSERT_EQ("", BuildGenericAvatar(*m_Avatar, *m_Unit, ""));

        // "Reach" holds the spine at (0, 0.8, 0) and the hand at (0.7, 0, 0); at
        // rest they stand at (0, 0.5, 0) and (0.4, 0, 0). "Wave" holds the hand
        // alone, at (0.9, 0, 0).
        m_Clips = {HoldClip("Reach", {{"hips/spine", Vector3f(0, 0.8f, 0)}, {"hips/spine/hand", Vector3f(0.7f, 0, 0)}}),
                   HoldClip("Wave", {{"hips/spine/hand", Vector3f(0.9f, 0, 0)}}), HideClip()};
        m_Controller = NewObjectWithLabel<AnimatorController>(kMemAnimation);
        Object::AssignNewInstanceID(m_Controller);
        ControllerDescription d;
        ControllerDescription::Layer layer;
        layer.name = "Base";
        for (int motion = 0; motion < 3; ++motion)
        {
            ControllerDescription::State state;
            state.name = m_Clips[motion]->GetName();
            state.motion = motion;
            layer.states.push_back(state);
        }
        d.layers.push_back(layer);
        std::map<uint32_t, EngineString> paths;
        std::string error;
        trovel::ControllerConstant* blob = BuildControllerConstant(d, m_Controller->GetBlobAllocator(), paths, error);
        ASSERT_NE(nullptr, blob) << error;
        ASSERT_TRUE(m_Controller->SetControllerConstant(blob, 0));
        m_Controller->SetTOS(paths);
        AnimationClipVector clips(kMemAnimation);
        for (AnimationClip* clip : m_Clips)
            clips.push_back(PPtr<AnimationClip>(clip));
        m_Controller->SetAnimationClips(clips);

        AddComponentsByName(*m_Unit, "Animator", nullptr);
        m_Animator = static_cast<Animator*>(m_Unit->QueryComponentByType(Animator::kClassID));
        m_Animator->SetAvatar(m_Avatar);
        m_Animator->SetRuntimeAnimatorController(m_Controller);
        ASSERT_TRUE(m_Animator->IsBound());
    }

    void TearDown() override
    {
        SceneTest::DeleteHierarchyNow(m_Unit);
        m_Controller->MainThreadCleanup();
        DeleteObject(m_Controller);
        for (AnimationClip* clip : m_Clips)
            DeleteObject(clip);
        DeleteObject(m_Avatar);
        for (Mesh* mesh : m_Meshes)
            DeleteObject(mesh);
    }

    static Orvix::GameObject* Make(const char* name, Orvix::GameObject* parent, const Vector3f& position)
    {
        Orvix::GameObject* go = SceneTest::MakeGameObject(name, &parent->GetTransform());
        go->GetTransform().SetLocalPosition(position);
        return go;
    }

    // Two vertices, the first on bone 0, the second on bone 1; identity bind poses.
    Mesh& MakeMesh(const std::vector<uint32_t>& boneHashes)
    {
        Mesh* mesh = Mesh::Create();
        m_Meshes.push_back(mesh);
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        EXPECT_TRUE(mesh->SetVertices(positions, 3));
        const uint32_t indices[3] = {0, 1, 2};
        EXPECT_TRUE(mesh->SetIndicesFromInts(0, indices, 3, kMeshTopologyTriangles));
        BoneInfluence skin[3] = {};
        for (int v = 0; v < 3; ++v)
        {
            skin[v].weight[0] = 1.0f;
            skin[v].boneIndex[0] = v == 1 ? 1 : 0;
        }
        EXPECT_TRUE(mesh->SetBoneWeights(skin, 3));
        Matrix4x4f bindPoses[2];
        mesh->SetBindposes(bindPoses, static_cast<int>(boneHashes.size()));
        mesh->SetBoneNameHashes(boneHashes);
        mesh->SetRootBoneNameHash(Hash("hips"));
        return *mesh;
    }

    int32_t Node(const char* path) const
    {
        return trovel::SkeletonFindNode(m_Avatar->GetAsset()->m_AvatarSkeleton.Get(), Hash(path));
    }
    Transform* Find(const char* path) { return m_Unit->GetTransform().Find(path); }

    Orvix::GameObject* m_Unit = nullptr;
    SkinnedMeshRenderer* m_Skin = nullptr;
    Avatar* m_Avatar = nullptr;
    std::vector<AnimationClip*> m_Clips;
    AnimatorController* m_Controller = nullptr;
    Animator* m_Animator = nullptr;
    std::vector<Mesh*> m_Meshes;
};

// Stripped, the character still plays: the exposed hand goes where its bone
// went with the hierarchy, and follows the unit when it moves and turns.
TEST_F(AnimatorOptimizedGenericTest, TheExposedTransformsFollowTheAnimatedSkeleton)
{
    m_Animator->Update(0.1f);
    const Vector3f hand = Find("hips/spine/hand")->GetPosition();
    ExpectNear(Vector3f(0.7f, 1.8f, 0.0f), hand);
    EXPECT_EQ(nullptr, m_Animator->GetGlobalSkeletonPose()) << "the transforms hold the pose";

    OptimizeTransformHierarchy(*m_Unit, {"hips/spine/hand"});
    ASSERT_FALSE(m_Animator->GetHasTransformHierarchy());
    EXPECT_EQ(nullptr, Find("hips"));
    EXPECT_EQ(nullptr, Find("spine"));
    Transform* exposed = Find("hand");
    ASSERT_NE(nullptr, exposed);
    exposed->SetPosition(Vector3f(5, 5, 5));
    m_Animator->Update(0.1f);
    ExpectNear(hand, exposed->GetPosition());
    const trovel::SkeletonPose* pose = m_Animator->GetGlobalSkeletonPose();
    ASSERT_NE(nullptr, pose);
    ExpectNear(hand, At(pose->m_X[Node("hips/spine/hand")]));
    // The skinned mesh's object stands on its root bone.
    ExpectNear(Vector3f(0, 1, 0), m_Skin->GetGameObject().GetTransform().GetPosition());

    // The skeleton's root is the unit: moved and turned a quarter about y, x becomes -z.
    m_Unit->GetTransform().SetPositionAndRotation(Vector3f(2, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI / 2));
    m_Animator->Update(0.1f);
    ExpectNear(Vector3f(2.0f, 1.8f, -0.7f), exposed->GetPosition());
}

// Stripped, the exposed bones are still bones; the unit itself is not one.
TEST_F(AnimatorOptimizedGenericTest, ExposedBonesStayBoneTransforms)
{
    m_Animator->Update(0.1f);
    Transform* hand = Find("hips/spine/hand");
    ASSERT_NE(nullptr, hand);
    EXPECT_TRUE(m_Animator->IsBoneTransform(hand)) << "with the hierarchy";
    EXPECT_FALSE(m_Animator->IsBoneTransform(nullptr));

    OptimizeTransformHierarchy(*m_Unit, {"hips/spine/hand"});
    ASSERT_TRUE(m_Animator->EnsureBound());
    Transform* exposed = Find("hand");
    ASSERT_NE(nullptr, exposed);
    EXPECT_TRUE(m_Animator->IsBoneTransform(exposed));
    EXPECT_FALSE(m_Animator->IsBoneTransform(&m_Unit->GetTransform()));
}

// Before the first write-back of a bind there is no pose of this frame: a
// caller that takes a temporary gets the avatar's rest pose where the unit stands.
TEST_F(AnimatorOptimizedGenericTest, BeforeTheFirstPoseTheRestPoseStandsInForIt)
{
    m_Unit->GetTransform().SetPosition(Vector3f(0, 0, 3));
    m_Animator->Update(0.1f);
    trovel::SkeletonPose* temporary = nullptr;
    EXPECT_EQ(nullptr, m_Animator->GetGlobalSkeletonPose(&temporary)) << "with a hierarchy there is none";
    EXPECT_EQ(nullptr, temporary);

    OptimizeTransformHierarchy(*m_Unit, {"hips/spine/hand"});
    ASSERT_TRUE(m_Animator->EnsureBound());
    EXPECT_EQ(nullptr, m_Animator->GetGlobalSkeletonPose()) << "nothing without a temporary";
    const trovel::SkeletonPose* rest = m_Animator->GetGlobalSkeletonPose(&temporary);
    ASSERT_NE(nullptr, rest);
    EXPECT_EQ(rest, temporary);
    ExpectNear(Vector3f(0.4f, 1.5f, 3.0f), At(rest->m_X[Node("hips/spine/hand")]));
    Animator::ReleaseGlobalSkeletonPose(temporary);

    m_Animator->Update(0.1f);
    const trovel::SkeletonPose* pose = m_Animator->GetGlobalSkeletonPose(&temporary);
    ASSERT_NE(nullptr, pose);
    EXPECT_EQ(nullptr, temporary) << "this frame's pose is the Animator's own";
    ExpectNear(Vector3f(0.7f, 1.8f, 3.0f), At(pose->m_X[Node("hips/spine/hand")]));
}

// The renderer, without bone transforms, skins from the Animator's pose:
// each bone seen from the mesh's root bone.
TEST_F(AnimatorOptimizedGenericTest, TheSkinnedMeshTakesItsBonesFromTheAnimator)
{
    OptimizeTransformHierarchy(*m_Unit, {});
    ASSERT_TRUE(m_Skin->GetBones().empty());
    m_Unit->GetTransform().SetPosition(Vector3f(4, 0, 0));
    m_Animator->Update(0.1f);
    SkinMeshInfo* info = m_Skin->PrepareSkin(kSkinLeaveVertexBuffer, nullptr);
    ASSERT_NE(nullptr, info);
    ASSERT_EQ(2, info->boneCount);
    ExpectNear(Vector3f(0, 0, 0), info->cachedPose[0].GetPosition());
    ExpectNear(Vector3f(0.7f, 0.8f, 0), info->cachedPose[1].GetPosition());
    FreeSkinMeshInfo(info);
    ExpectNear(Vector3f(4, 1, 0), m_Skin->GetGameObject().GetTransform().GetPosition());
    // Bounds and scripts see the same bones in the world.
    Matrix4x4f bones[2];
    ASSERT_TRUE(m_Skin->GetBoneMatrices(2, bones));
    ExpectNear(Vector3f(4, 1, 0), bones[0].GetPosition());
    ExpectNear(Vector3f(4.7f, 1.8f, 0), bones[1].GetPosition());
    EXPECT_FALSE(m_Skin->GetBoneMatrices(3, bones)) << "the mesh has two bones";

    // A new pose reaches the next skin.
    m_Animator->SetRuntimeAnimatorController(nullptr);
    m_Animator->SetRuntimeAnimatorController(m_Controller);
    m_Animator->Update(0.1f);
    info = m_Skin->PrepareSkin(kSkinLeaveVertexBuffer, nullptr);
    ASSERT_NE(nullptr, info);
    ExpectNear(Vector3f(0.7f, 0.8f, 0), info->cachedPose[1].GetPosition());
    FreeSkinMeshInfo(info);
}

// Bone mapping: refused with a hierarchy; a bone the avatar lacks ends the
// mapping there and is reported naming the avatar.
TEST_F(AnimatorOptimizedGenericTest, BonesMapToSkeletonNodesUntilOneIsMissing)
{
    const uint32_t hashes[3] = {Hash("hips/spine"), Hash("nope"), Hash("hips")};
    uint16_t nodes[3] = {7, 7, 7};
    {
        CapturedConsole console;
        EXPECT_FALSE(MapBonesToAvatarSkeleton(*m_Animator, hashes, 3, nodes));
        EXPECT_EQ(7, nodes[0]);
        EXPECT_EQ("", console.Text());
    }
    OptimizeTransformHierarchy(*m_Unit, {});
    EXPECT_TRUE(MapBonesToAvatarSkeleton(*m_Animator, hashes, 0, nodes));
    Lifecycle::ReportCapture capture;
    EXPECT_FALSE(MapBonesToAvatarSkeleton(*m_Animator, hashes, 3, nodes));
    EXPECT_EQ(Node("hips/spine"), nodes[0]);
    EXPECT_EQ(0xFFFF, nodes[1]);
    EXPECT_EQ(7, nodes[2]);
    ASSERT_NE(nullptr, capture.Single());
    EXPECT_EQ(0u, capture.Single()->text.find("The input bones do not match the skeleton of the Avatar(Rig).\n"));
    EXPECT_EQ(45, capture.Single()->line);
    EXPECT_EQ(kLogModeError, capture.Single()->mode);
    EXPECT_EQ(m_Avatar->GetInstanceID(), capture.Single()->context);
}

// A renderer mapped to the Animator's skeleton forgets it when the Animator
// goes: its next skin has no bones rather than a freed Animator's.
TEST_F(AnimatorOptimizedGenericTest, TheRendererForgetsAnAnimatorThatGoes)
{
    OptimizeTransformHierarchy(*m_Unit, {});
    m_Animator->Update(0.1f);
    SkinMeshInfo* info = m_Skin->PrepareSkin(kSkinLeaveVertexBuffer, nullptr);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(2, info->boneCount);
    FreeSkinMeshInfo(info);

    DestroyObjectWithChecks(m_Animator);
    m_Animator = nullptr;
    info = m_Skin->PrepareSkin(kSkinLeaveVertexBuffer, nullptr);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(0, info->boneCount);
    FreeSkinMeshInfo(info);
}

// A node that the playing clip leaves alone rests in its own pose, not at
// the origin: "Wave" moves the hand only, the spine stands where it was built.
TEST_F(AnimatorOptimizedGenericTest, ANodeNoClipDrivesRestsInItsOwnPose)
{
    OptimizeTransformHierarchy(*m_Unit, {"hips/spine/hand"});
    Transform* exposed = Find("hand");
    ASSERT_NE(nullptr, exposed);
    m_Animator->Update(0.1f);
    ExpectNear(Vector3f(0.7f, 1.8f, 0.0f), exposed->GetPosition());
    m_Animator->GotoState(0, StringToHash("Wave"), 0.0f, 0.0f);
    m_Animator->Update(0.1f);
    m_Animator->Update(0.1f);
    ExpectNear(Vector3f(0.9f, 1.5f, 0.0f), exposed->GetPosition());
}

// Stripped, the curves of other properties still find their objects: the
// hand's flag and its renderer's reference bind through the skeleton node of
// their path to the exposed hand, which no longer lives at that path.
TEST_F(AnimatorOptimizedGenericTest, OtherCurvesBindThroughTheSkeletonToTheExposedTransform)
{
    RecordingBinding recorder;
    RegisterAnimationBinding(ClassID_MeshRenderer, kRecordedReference, &recorder);
    AddComponentsByName(*Find("hips/spine/hand")->GetGameObjectPtr(), "MeshRenderer", nullptr);
    OptimizeTransformHierarchy(*m_Unit, {"hips/spine/hand"});
    Transform* exposed = Find("hand");
    ASSERT_NE(nullptr, exposed);
    Object* renderer = exposed->GetGameObject().QueryComponentByType(ClassID_MeshRenderer);
    ASSERT_NE(nullptr, renderer);
    ASSERT_TRUE(m_Animator->EnsureBound());
    ASSERT_FALSE(recorder.read.empty());
    EXPECT_EQ(renderer, recorder.read.back()) << "its value at bind time is read from it";

    m_Animator->GotoState(0, StringToHash("Hide"), 0.0f, 0.0f);
    m_Animator->Update(0.1f);
    m_Animator->Update(0.1f);
    EXPECT_FALSE(exposed->GetGameObject().IsActive());
    ASSERT_FALSE(recorder.written.empty());
    EXPECT_EQ(renderer, recorder.written.back());

    m_Animator->GotoState(0, StringToHash("Reach"), 0.0f, 0.0f);
    m_Animator->Update(0.1f);
    EXPECT_TRUE(exposed->GetGameObject().IsActive()) << "the flag returns to its value at bind time";
    RegisterAnimationBinding(ClassID_MeshRenderer, kRecordedReference, nullptr);
}

// A job that holds the Animator's fence until the test lets it go.
struct GateJob
{
    std::atomic<bool> open{false};
    static void Run(void* data)
    {
        while (!static_cast<GateJob*>(data)->open.load())
            std::this_thread::yield();
    }
};

// Job workers for one test; every fence is synced before they go.
struct Workers
{
    Workers() { created = CreateJobScheduler(2); }
    ~Workers()
    {
        if (created)
            DestroyJobScheduler();
    }
    bool created;
};

// The skin matrices are written by a job that waits for the one the
// Animator's fence held and then takes its place; the Animator waits for
// that job before it poses again.
TEST_F(AnimatorOptimizedGenericTest, SkinningWaitsOnTheAnimatorsEvaluationFence)
{
    OptimizeTransformHierarchy(*m_Unit, {});
    m_Animator->Update(0.1f);
    Workers workers;
    ASSERT_TRUE(workers.created);
    GateJob gate;
    ScheduleJob(GetEvaluationFence(*m_Animator), &GateJob::Run, &gate);

    SkinMeshInfo* info = m_Skin->PrepareSkin(kSkinLeaveVertexBuffer, nullptr);
    ASSERT_NE(nullptr, info);
    ASSERT_FALSE(info->fence.IsEmpty()) << "the matrices come from a job";
    EXPECT_EQ(info->fence.group, m_Animator->GetEvaluationFence().group);
    EXPECT_EQ(info->fence.tag, m_Animator->GetEvaluationFence().tag);
    // While the gate holds, the job has not run: what is written here stays.
    info->cachedPose[1].SetTranslate(Vector3f(9, 9, 9));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ExpectNear(Vector3f(9, 9, 9), info->cachedPose[1].GetPosition());
    gate.open = true;
    SyncFence(info->fence);
    ExpectNear(Vector3f(0.7f, 0.8f, 0), info->cachedPose[1].GetPosition());
    FreeSkinMeshInfo(info);

    // A second skin chains behind the first; the next update waits for it.
    info = m_Skin->PrepareSkin(kSkinLeaveVertexBuffer, nullptr);
    ASSERT_NE(nullptr, info);
    EXPECT_FALSE(m_Animator->GetEvaluationFence().IsEmpty());
    m_Animator->Update(0.1f);
    EXPECT_TRUE(m_Animator->GetEvaluationFence().IsEmpty());
    ExpectNear(Vector3f(0.7f, 0.8f, 0), info->cachedPose[1].GetPosition());
    FreeSkinMeshInfo(info);
}

struct StoredAvatar
{
    Avatar* avatar;
    static const char* GetTypeString() { return "Avatar"; }
    template<class T>
    void Transfer(T& t)
    {
        avatar->Transfer(t);
    }
};

// A controller whose clip list holds fewer clips than its states play: the
// states past the list play nothing and the character rests in its pose.
TEST_F(AnimatorOptimizedGenericTest, StatesPastAShortClipListPlayNothing)
{
    AnimationClipVector clips(kMemAnimation);
    clips.push_back(PPtr<AnimationClip>(m_Clips[0]));
    m_Controller->SetAnimationClips(clips);
    m_Animator->SetRuntimeAnimatorController(nullptr);
    m_Animator->SetRuntimeAnimatorController(m_Controller);
    ASSERT_TRUE(m_Animator->IsBound());
    m_Animator->GotoState(0, StringToHash("Hide"), 0.0f, 0.0f);
    m_Animator->Update(0.1f);
    m_Animator->Update(0.1f);
    ExpectNear(Vector3f(0.4f, 1.5f, 0.0f), Find("hips/spine/hand")->GetPosition());
}

// Read back from its stored form a generic avatar carries a default human
// whose skeleton has no nodes: it still plays as a generic avatar, with its
// hierarchy and stripped.
TEST_F(AnimatorOptimizedGenericTest, AGenericAvatarReadBackPlaysAsGeneric)
{
    StoredAvatar field = {m_Avatar};
    const dynamic_array<uint8_t> bytes = WriteSequential(field, 0);
    Avatar* loaded = NewObjectWithLabel<Avatar>(kMemAnimation);
    Object::AssignNewInstanceID(loaded);
    loaded->SetName("Rig");
    StoredAvatar back = {loaded};
    ReadSequential(back, bytes, 0);
    ASSERT_TRUE(loaded->IsValid());
    ASSERT_FALSE(loaded->GetAsset()->m_Human.IsNull());
    EXPECT_FALSE(loaded->IsHuman());

    m_Animator->SetAvatar(loaded);
    m_Animator->Update(0.1f);
    EXPECT_FALSE(m_Animator->IsHuman());
    ExpectNear(Vector3f(0.7f, 1.8f, 0.0f), Find("hips/spine/hand")->GetPosition());
    OptimizeTransformHierarchy(*m_Unit, {"hips/spine/hand"});
    m_Animator->Update(0.1f);
    Transform* exposed = Find("hand");
    ASSERT_NE(nullptr, exposed);
    ExpectNear(Vector3f(0.7f, 1.8f, 0.0f), exposed->GetPosition());
    m_Animator->SetAvatar(nullptr);
    DeleteObject(loaded);
}
}
