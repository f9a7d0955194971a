// The skinned renderer against the recording device: bone poses from
// transforms reach the drawn vertices through the skin jobs, baking, the
// refused inputs and their messages.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"
#include "Tests/Meshes/Skinning/BlendShapeFixtures.h"

namespace skinned_mesh_renderer_tests
{
using Orvix::GameObject;

class SkinnedMeshRendererTest : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        RecordingDeviceTest::SetUp();
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        for (Mesh* mesh : m_Meshes)
            DestroyObjectWithChecks(mesh);
        RecordingDeviceTest::TearDown();
    }

    GameObject& MakeObject(const char* name, const Vector3f& position, const char* component = nullptr)
    {
        GameObject* go = CreateGameObjectWithComponents(name, true, 0, "Transform", component, nullptr);
        go->GetTransform().SetPosition(position);
        m_Objects.push_back(go);
        return *go;
    }

    // A bar of two quads' worth of vertices: the two at y = 0 follow bone 0
    // (bind pose at the origin), the two at y = 2 bone 1 (bind pose at y = 2).
    // Normals +z, tangents +x with w -1, UVs along u.
    Mesh& MakeBar(int badBoneIndex = -2)
    {
        Mesh* mesh = Mesh::Create();
        mesh->SetName("Bar");
        m_Meshes.push_back(mesh);
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 2, 0), Vector3f(1, 2, 0)};
        const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
        const Vector4f tangents[4] = {Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, -1),
                                      Vector4f(1, 0, 0, -1)};
        EXPECT_TRUE(mesh->SetVertices(positions, 4));
        mesh->SetNormals(normals, 4);
        mesh->SetTangents(tangents, 4);
        // Kept apart from the skinned stream.
        const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(0.25f, 0), Vector2f(0.5f, 1), Vector2f(0.75f, 1)};
        mesh->SetUV(0, uvs, 4);
        const uint32_t indices[6] = {0, 2, 1, 1, 2, 3};
        EXPECT_TRUE(mesh->SetIndicesFromInts(0, indices, 6, kMeshTopologyTriangles));
        BoneInfluence skin[4] = {};
        for (int v = 0; v < 4; ++v)
        {
            skin[v].weight[0] = 1.0f;
            skin[v].boneIndex[0] = v < 2 ? 0 : 1;
        }
        if (badBoneIndex != -2)
            skin[3].boneIndex[0] = badBoneIndex;
        EXPECT_TRUE(mesh->SetBoneWeights(skin, 4));
        Matrix4x4f bindPoses[2];
        bindPoses[1].SetTranslate(Vector3f(0, -2, 0));
        mesh->SetBindposes(bindPoses, 2);
        mesh->SetBoneNameHashes(std::vector<uint32_t>{11u, 22u});
        return *mesh;
    }

    // The renderer at `position` with two bone objects (at the origin and at
    // y = 2, both in world space) and the bar mesh.
    SkinnedMeshRenderer& MakeSkinned(Mesh& mesh, const Vector3f& position = Vector3f::zero)
    {
        GameObject& go = MakeObject("Skinned", position, "SkinnedMeshRenderer");
        SkinnedMeshRenderer& renderer =
            *static_cast<SkinnedMeshRenderer*>(go.QueryComponentExactClassID(ClassID_SkinnedMeshRenderer));
        m_Bone0 = &MakeObject("Bone0", Vector3f(0, 0, 0)).GetTransform();
        m_Bone1 = &MakeObject("Bone1", Vector3f(0, 2, 0)).GetTransform();
        renderer.SetBones({PPtr<Transform>(m_Bone0), PPtr<Transform>(m_Bone1)});
        renderer.SetMesh(&mesh);
        renderer.SetQuality(1);
        return renderer;
    }

    static VertexInputBindings Bindings()
    {
        VertexInputBindings bindings;
        bindings.Bind(kShaderChannelVertex, kVertexInputVertex);
        bindings.Bind(kShaderChannelNormal, kVertexInputNormal);
        return bindings;
    }

    // Position of vertex `v` in the last draw (stream 0 starts with positions).
    // The mesh becomes a copy of its own four vertices laid out in two streams
    // (channel masks), as a transformed copy of an unskinned source leaves it.
    static void CopyInStreams(Mesh& mesh, uint32_t stream0, uint32_t stream1)
    {
        Mesh* source = Mesh::Create();
        source->CopyTransformed(mesh, Matrix4x4f());
        const uint32_t split[kVertexStreamCount] = {stream0, stream1, 0, 0};
        source->UnshareMeshData().m_VertexData.Resize(4, 0, 0, split, kDefaultChannelFormats);
        source->SetBoneWeights(nullptr, 0);
        mesh.CopyTransformed(*source, Matrix4x4f());
        DestroyObjectWithChecks(source);
    }

    Vector3f DrawnPosition(size_t v) const
    {
        const RecordingGfxDevice::RecordedDraw& draw = device.GetDraws().back();
        return Vector3f(VertexFloat(draw, v, 0), VertexFloat(draw, v, 1), VertexFloat(draw, v, 2));
    }

    Transform* m_Bone0 = nullptr;
    Transform* m_Bone1 = nullptr;

private:
    std::vector<GameObject*> m_Objects;
    std::vector<Mesh*> m_Meshes;
};

void ExpectNear(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

TEST_F(SkinnedMeshRendererTest, TheClassIsRegisteredAsARenderer)
{
    const ClassRecord* record = Object::GetClassRecord(ClassID_SkinnedMeshRenderer);
    ASSERT_NE(nullptr, record);
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID_SkinnedMeshRenderer, ClassID_Renderer));
}

TEST_F(SkinnedMeshRendererTest, ADrawShowsTheVerticesWhereTheBoneTransformsPutThem)
{
    SkinnedMeshRenderer& renderer = MakeSkinned(MakeBar());
    m_Bone1->SetPosition(Vector3f(3, 2, 0));
    renderer.Render(0, Bindings());
    ASSERT_EQ(1u, device.GetDraws().size());
    ExpectNear(Vector3f(0, 0, 0), DrawnPosition(0));
    ExpectNear(Vector3f(1, 0, 0), DrawnPosition(1));
    ExpectNear(Vector3f(3, 2, 0), DrawnPosition(2));
    ExpectNear(Vector3f(4, 2, 0), DrawnPosition(3));
    // The draw released the job: nothing is left bound.
    EXPECT_EQ(0, renderer.GetSkinBinding());
}

TEST_F(SkinnedMeshRendererTest, TheVerticesLiveInTheRootsSpaceWithoutItsScale)
{
    SkinnedMeshRenderer& renderer = MakeSkinned(MakeBar(), Vector3f(10, 0, 0));
    renderer.GetGameObject().GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    m_Bone0->SetPosition(Vector3f(10, 0, 0));
    m_Bone1->SetPosition(Vector3f(10, 2, 0));
    renderer.Render(0, Bindings());
    ASSERT_EQ(1u, device.GetDraws().size());
    ExpectNear(Vector3f(0, 2, 0), DrawnPosition(2));
    // The world matrix carries the root's translation and rotation only.
    ExpectNear(Vector3f(10, 0, 0), renderer.GetWorldMatrix().GetPosition());
    EXPECT_NEAR(1.0f, Magnitude(renderer.GetWorldMatrix().GetAxisX()), 1e-6f);
}

TEST_F(SkinnedMeshRendererTest, TheFramesSkinningRunsForVisibleRenderersAndTheDrawUsesItsResult)
{
    SkinnedMeshRenderer& renderer = MakeSkinned(MakeBar());
    const int before = SkinnedMeshRenderer::GetVisibleCount();
    renderer.RendererBecameVisible();
    EXPECT_EQ(before + 1, SkinnedMeshRenderer::GetVisibleCount());
    m_Bone1->SetPosition(Vector3f(0, 5, 0));
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    EXPECT_NE(0, renderer.GetSkinBinding());
    // Moved after the frame's skinning: the draw shows the pose it was skinned with.
    m_Bone1->SetPosition(Vector3f(0, 9, 0));
    renderer.Render(0, Bindings());
    ASSERT_EQ(1u, device.GetDraws().size());
    ExpectNear(Vector3f(1, 5, 0), DrawnPosition(3));
    renderer.RendererBecameInvisible();
    EXPECT_EQ(before, SkinnedMeshRenderer::GetVisibleCount());
}

TEST_F(SkinnedMeshRendererTest, ManyRenderersAreSkinnedInOneFrame)
{
    // More than one group of jobs and more than the records kept on the stack.
    std::vector<SkinnedMeshRenderer*> renderers;
    Mesh& mesh = MakeBar();
    for (int i = 0; i < 130; ++i)
    {
        SkinnedMeshRenderer& renderer = MakeSkinned(mesh);
        m_Bone1->SetPosition(Vector3f(static_cast<float>(i), 2, 0));
        renderer.RendererBecameVisible();
        renderers.push_back(&renderer);
    }
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    for (int i = 0; i < 130; ++i)
    {
        renderers[i]->Render(0, Bindings());
        ExpectNear(Vector3f(static_cast<float>(i), 2, 0), DrawnPosition(2));
        renderers[i]->RendererBecameInvisible();
    }
}

TEST_F(SkinnedMeshRendererTest, NormalsTurnWithTheBoneAndTangentWIsKeptUnderAMirroringBone)
{
    SkinnedMeshRenderer& renderer = MakeSkinned(MakeBar());
    m_Bone1->SetLocalScale(Vector3f(-1, 1, 1));
    renderer.Render(0, Bindings());
    ASSERT_EQ(1u, device.GetDraws().size());
    const RecordingGfxDevice::RecordedDraw& draw = device.GetDraws().back();
    // Stream 0: position, normal, tangent.
    EXPECT_NEAR(-1.0f, VertexFloat(draw, 3, 6), 1e-6f); // tangent x mirrored
    EXPECT_NEAR(-1.0f, VertexFloat(draw, 3, 9), 1e-6f); // tangent w as stored
    EXPECT_NEAR(1.0f, VertexFloat(draw, 3, 5), 1e-6f);  // normal z unchanged
    ExpectNear(Vector3f(-1, 2, 0), DrawnPosition(3));
}

TEST_F(SkinnedMeshRendererTest, BakeMeshWritesTheShapeInTheRenderersOwnSpaceAndKeepsTheRootBone)
{
    Mesh& bar = MakeBar();
    SkinnedMeshRenderer& renderer = MakeSkinned(bar, Vector3f(10, 0, 0));
    renderer.GetGameObject().GetTransform().SetLocalScale(Vector3f(3, 3, 3));
    // A root elsewhere must not move the baked vertices.
    Transform& root = MakeObject("Root", Vector3f(-50, 7, 0)).GetTransform();
    renderer.SetRootBone(PPtr<Transform>(&root));
    m_Bone0->SetPosition(Vector3f(10, 0, 0));
    m_Bone1->SetPosition(Vector3f(13, 2, 0));

    Mesh& target = *Mesh::Create();
    std::vector<Vector3f> baked(4);
    renderer.BakeMesh(target);
    ASSERT_EQ(4, target.GetVertexCount());
    target.ExtractVertices(baked.data());
    ExpectNear(Vector3f(0, 0, 0), baked[0]);
    ExpectNear(Vector3f(3, 2, 0), baked[2]);
    ExpectNear(Vector3f(4, 2, 0), baked[3]);
    EXPECT_EQ(root.GetInstanceID(), renderer.GetRootBone().GetInstanceID());
    EXPECT_TRUE(target.GetSharedMeshData().m_Skin.empty());
    std::vector<float> uvs(8);
    target.ExtractUV(0, uvs.data(), 2);
    EXPECT_EQ((std::vector<float>{0, 0, 0.25f, 0, 0.5f, 1, 0.75f, 1}), uvs);
    std::vector<uint32_t> triangles;
    target.GetTriangles(triangles);
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 1, 1, 2, 3}), triangles);
    // Bounds of the baked shape, from the bones' boxes.
    ExpectNear(Vector3f(0, 0, 0), target.GetLocalAABB().GetMin());
    ExpectNear(Vector3f(4, 2, 0), target.GetLocalAABB().GetMax());
    // The source is untouched.
    std::vector<Vector3f> source(4);
    bar.ExtractVertices(source.data());
    ExpectNear(Vector3f(1, 2, 0), source[3]);
    DestroyObjectWithChecks(&target);
}

TEST_F(SkinnedMeshRendererTest, ABoneIndexPastTheBindPosesIsReportedAndNothingIsDrawn)
{
    for (int bad : {2, -1})
    {
        SkinnedMeshRenderer& renderer = MakeSkinned(MakeBar(bad));
        device.ClearRecords();
        CapturedConsole console;
        renderer.Render(0, Bindings());
        EXPECT_EQ(1, console.Count("Bone influences do not match bones.")) << bad;
        EXPECT_TRUE(device.GetDraws().empty()) << bad;
    }
}

TEST_F(SkinnedMeshRendererTest, BoneHashesThatDoNotMatchTheBindPosesAreReportedWhenBindingToASkeleton)
{
    Mesh& mesh = MakeBar();
    SkinnedMeshRenderer& renderer = MakeSkinned(mesh);
    renderer.SetBones({});
    {
        // Matching hashes and no Animator above: no message, the stored shape is drawn.
        CapturedConsole console;
        renderer.Render(0, Bindings());
        EXPECT_EQ(0, console.Count("Bones do not match bindpose."));
        ASSERT_EQ(1u, device.GetDraws().size());
        ExpectNear(Vector3f(1, 2, 0), DrawnPosition(3));
    }
    mesh.SetBoneNameHashes(std::vector<uint32_t>{11u});
    CapturedConsole console;
    renderer.BindToAnimator();
    EXPECT_EQ(1, console.Count("Bones do not match bindpose."));
}

TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsOutsideTheChannelsAreRefusedWithTheirIndex)
{
    SkinnedMeshRenderer& renderer = MakeSkinned(MakeBar());
    CapturedConsole console;
    renderer.SetBlendShapeWeight(3, 50.0f);
    renderer.SetBlendShapeWeight(-1, 50.0f);
    EXPECT_EQ(1, console.Count("Array index (3) is out of bounds (size=0)"));
    EXPECT_EQ(1, console.Count("Array index (-1) is out of bounds (size=0)"));
    EXPECT_TRUE(renderer.GetBlendShapeWeights().empty());
    EXPECT_EQ(0.0f, renderer.GetBlendShapeWeight(3));
}

TEST_F(SkinnedMeshRendererTest, FewerBoneTransformsThanBindPosesSkinNothing)
{
    SkinnedMeshRenderer& renderer = MakeSkinned(MakeBar());
    renderer.SetBones({PPtr<Transform>(m_Bone0)});
    CapturedConsole console;
    renderer.Render(0, Bindings());
    EXPECT_TRUE(device.GetDraws().empty());
    EXPECT_EQ(0, console.Count("Bone"));
}

TEST_F(SkinnedMeshRendererTest, LocalBoundsCoverTheBonesInTheRootsSpaceOnceComputed)
{
    SkinnedMeshRenderer& renderer = MakeSkinned(MakeBar());
    m_Bone1->SetPosition(Vector3f(0, 4, 0));
    EXPECT_TRUE(renderer.IsAABBDirty());
    const AABB bounds = renderer.GetLocalBounds();
    EXPECT_FALSE(renderer.IsAABBDirty());
    ExpectNear(Vector3f(0, 0, 0), bounds.GetMin());
    ExpectNear(Vector3f(1, 4, 0), bounds.GetMax());
    // Not following the bones: kept until set again.
    m_Bone1->SetPosition(Vector3f(0, 8, 0));
    ExpectNear(Vector3f(1, 4, 0), renderer.GetLocalBounds().GetMax());
    renderer.SetLocalBounds(AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2)));
    ExpectNear(Vector3f(3, 3, 3), renderer.GetLocalBounds().GetMax());
}

TEST_F(SkinnedMeshRendererTest, ABoneIndexPastTheBindPosesLeavesZeroBoundsAndLogs)
{
    for (int bad : {2, -1})
    {
        SkinnedMeshRenderer& renderer = MakeSkinned(MakeBar(bad));
        CapturedConsole console;
        const AABB bounds = renderer.GetLocalBounds();
        EXPECT_EQ(1, console.Count("Bone influences index is not within the number of bones.")) << bad;
        ExpectNear(Vector3f::zero, bounds.GetCenter());
        ExpectNear(Vector3f::zero, bounds.GetExtent());
        EXPECT_TRUE(renderer.IsAABBDirty()) << bad;
    }
}

TEST_F(SkinnedMeshRendererTest, BoneBoundsCoverBlendShapeDeltas)
{
    // Vertex 3 (bone 1, at y = 2) rises to 3 at full weight and dips to 1.5
    // in a second shape; the bounds hold both whatever the weights are.
    Mesh& mesh = MakeBar();
    BlendShapeData shapes;
    shapes.shapes.push_back(MeshBlendShape{0, 2, false, false});
    shapes.vertices.push_back(BlendShapeVertex{Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 3});
    shapes.vertices.push_back(BlendShapeVertex{Vector3f(0.5f, -0.5f, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 3});
    shapes.fullWeights.push_back(100.0f);
    shapes.AddChannel("Raise", 0);
    mesh.SetBlendShapeData(shapes);
    for (bool offscreen : {false, true})
    {
        SkinnedMeshRenderer& renderer = MakeSkinned(mesh);
        renderer.SetUpdateWhenOffscreen(offscreen);
        const AABB bounds = renderer.GetLocalBounds();
        ExpectNear(Vector3f(0, 0, 0), bounds.GetMin());
        ExpectNear(Vector3f(1.5f, 3, 0), bounds.GetMax());
    }
    const std::vector<MinMaxAABB>& boxes = mesh.GetCachedBonesBounds();
    ASSERT_EQ(2u, boxes.size());
    ExpectNear(Vector3f(0, -0.5f, 0), boxes[1].m_Min);
    ExpectNear(Vector3f(1.5f, 1, 0), boxes[1].m_Max);
}

// The bones' boxes are kept by the mesh between frames and built again when
// what they are made of changes.
TEST_F(SkinnedMeshRendererTest, BoundsOfTheBonesTakeNewBindPoses)
{
    Mesh& mesh = MakeBar();
    ExpectNear(Vector3f(1, 2, 0), MakeSkinned(mesh).GetLocalBounds().GetMax());
    // The upper vertices now sit one unit below bone 1.
    Matrix4x4f bindPoses[2];
    bindPoses[1].SetTranslate(Vector3f(0, -3, 0));
    mesh.SetBindposes(bindPoses, 2);
    SkinnedMeshRenderer& renderer = MakeSkinned(mesh);
    m_Bone1->SetPosition(Vector3f(0, 4, 0));
    ExpectNear(Vector3f(1, 3, 0), renderer.GetLocalBounds().GetMax());
}

// A resize without a change message (as generators do before writing the
// channels) grows the skin by weightless records; the skin read for the
// next frame has the new length.
TEST_F(SkinnedMeshRendererTest, AMeshResizedInPlaceSkinsEveryNewVertex)
{
    Mesh& mesh = MakeBar();
    SkinnedMeshRenderer& renderer = MakeSkinned(mesh);
    renderer.SetQuality(2);
    m_Bone1->SetPosition(Vector3f(3, 2, 0));
    renderer.Render(0, Bindings());
    ASSERT_EQ(1u, device.GetDraws().size());
    const uint32_t count = 40;
    ASSERT_TRUE(mesh.SetVertexCountAndChannels(count, mesh.GetChannelMask()));
    const VertexChannelIterator positions = mesh.GetChannelIterator(VertexChannel::Position, VertexComponentFormat::Float32, 3);
    ASSERT_NE(nullptr, positions.pointer);
    for (uint32_t v = 4; v < count; ++v)
    {
        const Vector3f p(float(v), 1, 0);
        memcpy(positions.At(v), &p, sizeof(p));
    }
    renderer.RendererBecameVisible(); // skins again before the draw
    renderer.Render(0, Bindings());
    renderer.RendererBecameInvisible();
    ASSERT_EQ(2u, device.GetDraws().size());
    ASSERT_EQ(size_t(count) * device.GetDraws().back().stride, device.GetDraws().back().vertices.size());
    ExpectNear(Vector3f(4, 2, 0), DrawnPosition(3));
    // No weight: the blended matrix is zero.
    for (uint32_t v = 4; v < count; ++v)
        ExpectNear(Vector3f(0, 0, 0), DrawnPosition(v));
}

TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsMoveTheVerticesBeforeTheBonesAndGrowWithZeros)
{
    Mesh& mesh = MakeBar();
    // Two channels; "Raise" moves vertex 3 up by 1 at full weight 100.
    BlendShapeData shapes;
    shapes.shapes.push_back(MeshBlendShape{0, 1, false, false});
    shapes.vertices.push_back(BlendShapeVertex{Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 3});
    shapes.fullWeights.push_back(100.0f);
    shapes.AddChannel("Other", 0);
    shapes.AddChannel("Raise", 1);
    mesh.SetBlendShapeData(shapes);
    SkinnedMeshRenderer& renderer = MakeSkinned(mesh);
    EXPECT_EQ(0.0f, renderer.GetBlendShapeWeight(1));
    renderer.SetBlendShapeWeight(1, 50.0f);
    EXPECT_EQ((std::vector<float>{0.0f, 50.0f}), renderer.GetBlendShapeWeights());
    m_Bone1->SetPosition(Vector3f(2, 2, 0));
    renderer.Render(0, Bindings());
    ASSERT_EQ(1u, device.GetDraws().size());
    ExpectNear(Vector3f(3, 2.5f, 0), DrawnPosition(3));
    ExpectNear(Vector3f(2, 2, 0), DrawnPosition(2));
}

// A transformed copy takes its source's layout, which may keep the normals
// and tangents outside the stream that blend shapes are added to: those
// deltas are left out rather than added at the other stream's offsets.
TEST_F(SkinnedMeshRendererTest, NormalDeltasOfAChannelOutsideTheSkinnedStreamMoveNoPosition)
{
    Mesh& mesh = MakeBar();
    mesh.SetBlendShapeData(
        SingleFrameChannel("Bend", {BlendShapeVertex{Vector3f(0, 0, 0), Vector3f(5, 0, 0), Vector3f(7, 0, 0), 3}}, true, true));
    SkinnedMeshRenderer& renderer = MakeSkinned(mesh);
    renderer.SetBlendShapeWeight(0, 100.0f);

    // The bar's own channels, with normal, UV0 and tangent in stream 1.
    CopyInStreams(mesh, 0x01, 0x8A);
    ASSERT_EQ(1, mesh.GetVertexData().GetChannel(VertexChannel::Normal).stream);

    renderer.Render(0, Bindings());
    ASSERT_EQ(1u, device.GetDraws().size());
    ExpectNear(Vector3f(1, 2, 0), DrawnPosition(3));
    ExpectNear(Vector3f(0, 2, 0), DrawnPosition(2));
}

// The skinning kernels read and write positions at the start of stream 0;
// a mesh whose positions live in another stream is not skinned at all.
TEST_F(SkinnedMeshRendererTest, AMeshWithItsPositionsOutsideTheFirstStreamIsNotSkinned)
{
    Mesh& mesh = MakeBar();
    SkinnedMeshRenderer& renderer = MakeSkinned(mesh);
    m_Bone1->SetPosition(Vector3f(3, 2, 0));
    CopyInStreams(mesh, 0x8A, 0x01);
    ASSERT_EQ(1, mesh.GetVertexData().GetChannel(VertexChannel::Position).stream);

    renderer.Render(0, Bindings());
    EXPECT_TRUE(device.GetDraws().empty());
    EXPECT_EQ(0, renderer.GetSkinBinding());
}

TEST_F(SkinnedMeshRendererTest, EditedBoneWeightsReachTheNextSkin)
{
    Mesh& mesh = MakeBar();
    SkinnedMeshRenderer& renderer = MakeSkinned(mesh);
    m_Bone1->SetPosition(Vector3f(3, 2, 0));
    renderer.Render(0, Bindings());
    ASSERT_EQ(1u, device.GetDraws().size());
    ExpectNear(Vector3f(4, 2, 0), DrawnPosition(3));

    // The same vertices, now every one on bone 0: the mesh keeps its shared
    // record, and the renderer must not go on with the influences it built.
    BoneInfluence skin[4] = {};
    for (BoneInfluence& influence : skin)
        influence.weight[0] = 1.0f;
    ASSERT_TRUE(mesh.SetBoneWeights(skin, 4));
    renderer.RendererBecameVisible();
    renderer.RendererBecameVisible(); // skins again before the draw
    renderer.Render(0, Bindings());
    renderer.RendererBecameInvisible();
    ASSERT_EQ(2u, device.GetDraws().size());
    ExpectNear(Vector3f(1, 2, 0), DrawnPosition(3));

    // More vertices: the influences grow with them.
    const Vector3f positions[6] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 2, 0),
                                   Vector3f(1, 2, 0), Vector3f(0, 4, 0), Vector3f(1, 4, 0)};
    ASSERT_TRUE(mesh.SetVertices(positions, 6));
    BoneInfluence grown[6] = {};
    for (int v = 0; v < 6; ++v)
    {
        grown[v].weight[0] = 1.0f;
        grown[v].boneIndex[0] = v < 4 ? 0 : 1;
    }
    ASSERT_TRUE(mesh.SetBoneWeights(grown, 6));
    renderer.RendererBecameVisible();
    renderer.Render(0, Bindings());
    ASSERT_EQ(3u, device.GetDraws().size());
    ExpectNear(Vector3f(1, 2, 0), DrawnPosition(3));
    ExpectNear(Vector3f(4, 4, 0), DrawnPosition(5));
}

TEST_F(SkinnedMeshRendererTest, TheStoredFieldsComeBackFromTheirBytes)
{
    SkinnedMeshRenderer& source = MakeSkinned(MakeBar());
    source.SetQuality(2);
    source.SetUpdateWhenOffscreen(true);
    source.SetRootBone(PPtr<Transform>(m_Bone1));
    const int rootID = m_Bone1->GetInstanceID();
    source.SetLocalBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(source, bytes, 0));

    SkinnedMeshRenderer& copy = MakeSkinned(MakeBar());
    ASSERT_TRUE(ReadObjectFromVector(copy, bytes, 0));
    EXPECT_EQ(2, copy.GetQuality());
    EXPECT_TRUE(copy.GetUpdateWhenOffscreen());
    EXPECT_EQ(source.GetMesh(), copy.GetMesh());
    ASSERT_EQ(2u, copy.GetBones().size());
    EXPECT_EQ(source.GetBones()[1].GetInstanceID(), copy.GetBones()[1].GetInstanceID());
    EXPECT_EQ(rootID, copy.GetRootBone().GetInstanceID());
    EXPECT_FALSE(copy.IsAABBDirty());
    dynamic_array<uint8_t> again;
    ASSERT_TRUE(WriteObjectToVector(copy, again, 0));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), std::vector<uint8_t>(again.begin(), again.end()));
}

TEST(SkinningJobRecordLayout, TheDevicesJobRecordHoldsTwoPointersIn32Bytes)
{
    EXPECT_EQ(32u, sizeof(SkinningJobRecord));
}

// The physics side of the cloth exchange: records each hand-over and, when
// asked to write back, puts its own vertex 0 into the buffer.
class RecordingClothPhysics : public IPhysics
{
public:
    void SetClothSkinnedData(Object& cloth, Vector3f* positions, Vector3f* normals, void*, int stride, bool writeBack) override
    {
        Call call;
        call.clothID = cloth.GetInstanceID();
        call.stride = stride;
        call.writeBack = writeBack;
        call.hasNormals = normals != nullptr;
        for (int v = 0; v < 4; ++v)
            call.positions.push_back(*reinterpret_cast<const Vector3f*>(reinterpret_cast<const char*>(positions) + v * stride));
        calls.push_back(call);
        if (writeBack)
            *positions = Vector3f(7, 7, 7);
    }

    struct Call
    {
        int clothID;
        int stride;
        bool writeBack;
        bool hasNormals;
        std::vector<Vector3f> positions;
    };
    std::vector<Call> calls;
};

// A new mesh under a renderer with a cloth is skinned at once and handed to
// the cloth with the write-back flag, whose result lands in the cloth
// vertices; the same mesh again, or a renderer without a cloth, hands nothing.
TEST_F(SkinnedMeshRendererTest, ANewMeshUnderAClothIsReskinnedAndHandedToTheClothAtOnce)
{
    RecordingClothPhysics physics;
    ScopedServiceOverride<IPhysics> scoped(GetPhysicsModuleSlot(), physics);
    Mesh& bar = MakeBar();
    SkinnedMeshRenderer& renderer = MakeSkinned(bar);
    Mesh& tall = MakeBar();
    const Vector3f tallPositions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 4, 0), Vector3f(1, 4, 0)};
    ASSERT_TRUE(tall.SetVertices(tallPositions, 4));
    m_Bone1->SetPosition(Vector3f(3, 2, 0));

    renderer.SetMesh(&tall);
    EXPECT_TRUE(physics.calls.empty()) << "no cloth attached";
    renderer.SetMesh(&bar);
    physics.calls.clear();

    Object& cloth = renderer.GetGameObject();
    renderer.SetCloth(&cloth);
    renderer.SetMesh(&bar);
    EXPECT_TRUE(physics.calls.empty()) << "the same mesh again";

    renderer.SetMesh(&tall);
    ASSERT_EQ(1u, physics.calls.size());
    const RecordingClothPhysics::Call& call = physics.calls[0];
    EXPECT_EQ(cloth.GetInstanceID(), call.clothID);
    EXPECT_TRUE(call.writeBack);
    EXPECT_TRUE(call.hasNormals);
    EXPECT_EQ(int(tall.GetSharedMeshData().m_VertexData.GetStream(0).stride), call.stride);
    // The new mesh's vertices under the current bones.
    ExpectNear(Vector3f(1, 0, 0), call.positions[1]);
    ExpectNear(Vector3f(3, 4, 0), call.positions[2]);
    ExpectNear(Vector3f(4, 4, 0), call.positions[3]);
    // What the cloth wrote back is what the renderer keeps for its upload.
    ASSERT_EQ(size_t(call.stride) * 4, renderer.GetClothVertices().size());
    ExpectNear(Vector3f(7, 7, 7), *reinterpret_cast<const Vector3f*>(renderer.GetClothVertices().data()));
    renderer.SetCloth(nullptr);
}
}
