// What a mesh derives from its skin: the forms for one, two and four bones,
// their device buffers, the per-bone boxes and the bone index check, and when
// each is built again.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"
#include "Tests/Meshes/Skinning/BlendShapeFixtures.h"

namespace mesh_skin_cache_tests
{
const char kBadIndexMessage[] = "Bone influences index is not within the number of bones.";

BoneInfluence Influence(float w0, float w1, float w2, float w3, int b0, int b1, int b2, int b3)
{
    BoneInfluence influence;
    const float weights[4] = {w0, w1, w2, w3};
    const int32_t bones[4] = {b0, b1, b2, b3};
    memcpy(influence.weight, weights, sizeof(weights));
    memcpy(influence.boneIndex, bones, sizeof(bones));
    return influence;
}

// Three vertices along x, one triangle, two bind poses (bone 1 posed at x = -10).
class MeshSkinCacheTest : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        RecordingDeviceTest::SetUp();
        m_Mesh = Mesh::Create();
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)};
        ASSERT_TRUE(m_Mesh->SetVertices(positions, 3));
        const uint16_t triangle[3] = {0, 1, 2};
        ASSERT_TRUE(m_Mesh->SetIndicesFromShorts(0, triangle, 3, kMeshTopologyTriangles));
        Matrix4x4f poses[2];
        poses[1].SetTranslate(Vector3f(-10, 0, 0));
        m_Mesh->SetBindposes(poses, 2);
    }
    void TearDown() override
    {
        DestroyObjectWithChecks(m_Mesh);
        RecordingDeviceTest::TearDown();
    }

    Mesh& mesh() { return *m_Mesh; }
    // Vertex 0 on bone 0, vertices 1 and 2 on bone `second`; weights 0.3/0.1 on two bones for vertex 1.
    void SetSkin(int second = 1)
    {
        const BoneInfluence skin[3] = {Influence(1, 0, 0, 0, 0, 0, 0, 0), Influence(0.3f, 0.1f, 0.6f, 0, second, 0, 1, 0),
                                       Influence(1, 0, 0, 0, second, 0, 0, 0)};
        ASSERT_TRUE(mesh().SetBoneWeights(skin, 3));
    }
    const BoneInfluence2* Skin2() { return static_cast<const BoneInfluence2*>(mesh().GetSkinForBoneCount(2)); }
    const int32_t* Skin1() { return static_cast<const int32_t*>(mesh().GetSkinForBoneCount(1)); }

private:
    Mesh* m_Mesh = nullptr;
};

TEST_F(MeshSkinCacheTest, TheSkinComesInForOneTwoAndFourBones)
{
    EXPECT_EQ(nullptr, mesh().GetSkinForBoneCount(4)) << "no skin";
    EXPECT_EQ(nullptr, mesh().GetSkinForBoneCount(2));
    SetSkin();
    EXPECT_EQ(mesh().GetSharedMeshData().m_Skin.data(), mesh().GetSkinForBoneCount(4));
    const BoneInfluence2* two = Skin2();
    ASSERT_NE(nullptr, two);
    EXPECT_FLOAT_EQ(0.75f, two[1].weight[0]);
    EXPECT_FLOAT_EQ(0.25f, two[1].weight[1]);
    EXPECT_EQ(1, two[1].boneIndex[0]);
    EXPECT_EQ(0, two[1].boneIndex[1]);
    EXPECT_FLOAT_EQ(1.0f, two[2].weight[0]);
    const int32_t* one = Skin1();
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(0, one[0]);
    EXPECT_EQ(1, one[1]);
    // Built once, kept in the shared record.
    EXPECT_EQ(two, Skin2());
    EXPECT_EQ(3u, mesh().GetSharedMeshData().m_Skin2.size());
    EXPECT_EQ(nullptr, mesh().GetSkinForBoneCount(3));
}

// Every edit that changes the skin (or its length) gives forms of the new skin.
TEST_F(MeshSkinCacheTest, EditsOfTheSkinRebuildTheForms)
{
    SetSkin();
    ASSERT_EQ(1, Skin1()[2]);
    ASSERT_EQ(1, Skin2()[2].boneIndex[0]);
    SetSkin(0);
    EXPECT_EQ(0, Skin1()[2]) << "after SetBoneWeights";
    EXPECT_EQ(0, Skin2()[2].boneIndex[0]);

    // A resize appends zero records to the skin; the forms follow it.
    ASSERT_TRUE(mesh().SetVertexCountAndChannels(5, mesh().GetChannelMask()));
    ASSERT_NE(nullptr, Skin2());
    ASSERT_NE(nullptr, Skin1());
    EXPECT_EQ(5u, mesh().GetSharedMeshData().m_Skin2.size());
    EXPECT_EQ(5u, mesh().GetSharedMeshData().m_Skin1.size());

    mesh().Clear(false);
    EXPECT_EQ(nullptr, mesh().GetSkinForBoneCount(2)) << "after Clear";
    EXPECT_TRUE(mesh().GetSharedMeshData().m_Skin2.empty());
}

// A job holding the record keeps reading the forms it was given, through an
// upload (which drops the mesh's caches) and through new weights.
TEST_F(MeshSkinCacheTest, AHeldRecordKeepsItsForms)
{
    SetSkin();
    const BoneInfluence2* two = Skin2();
    SharedMeshData& held = mesh().AcquireSharedMeshData();
    mesh().UploadMeshData(false);
    ASSERT_EQ(3u, held.m_Skin2.size());
    EXPECT_EQ(two, held.m_Skin2.data());
    SetSkin(0);
    EXPECT_NE(&held, &mesh().GetSharedMeshData());
    ASSERT_EQ(3u, held.m_Skin2.size());
    EXPECT_EQ(two, held.m_Skin2.data());
    EXPECT_EQ(1, held.m_Skin2[2].boneIndex[0]);
    EXPECT_EQ(0, Skin2()[2].boneIndex[0]);
    held.Release();
}

TEST_F(MeshSkinCacheTest, BonesBoundsAreInEachBonesSpace)
{
    SetSkin();
    const std::vector<MinMaxAABB>& boxes = mesh().GetCachedBonesBounds();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(Vector3f(0, 0, 0), boxes[0].m_Min);
    EXPECT_EQ(Vector3f(1, 0, 0), boxes[0].m_Max) << "vertex 1 weighs 0.1 on bone 0";
    EXPECT_EQ(Vector3f(-9, 0, 0), boxes[1].m_Min);
    EXPECT_EQ(Vector3f(-8, 0, 0), boxes[1].m_Max);
}

// The boxes are kept, and built again once what they are made of changes.
TEST_F(MeshSkinCacheTest, BonesBoundsFollowEveryInputTheyAreMadeOf)
{
    struct Case
    {
        const char* edit;
        void (*apply)(Mesh&);
        Vector3f bone1Max;
    };
    const Case cases[] = {
        {"bone weights", [](Mesh& m) {
             const BoneInfluence skin[3] = {Influence(1, 0, 0, 0, 1, 0, 0, 0), Influence(1, 0, 0, 0, 1, 0, 0, 0),
                                            Influence(1, 0, 0, 0, 0, 0, 0, 0)};
             m.SetBoneWeights(skin, 3);
         }, Vector3f(-9, 0, 0)},
        {"positions", [](Mesh& m) {
             const Vector3f moved[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(4, 0, 0)};
             m.SetVertices(moved, 3);
         }, Vector3f(-6, 0, 0)},
        {"bind poses", [](Mesh& m) {
             Matrix4x4f poses[2];
             poses[1].SetTranslate(Vector3f(-20, 0, 0));
             m.SetBindposes(poses, 2);
         }, Vector3f(-18, 0, 0)},
        {"blend shapes", [](Mesh& m) {
             m.SetBlendShapeData(SingleFrameChannel(
                 "Stretch", {BlendShapeVertex{Vector3f(3, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 2}}));
         }, Vector3f(-5, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SetSkin();
        ASSERT_EQ(Vector3f(-8, 0, 0), mesh().GetCachedBonesBounds()[1].m_Max) << c.edit;
        c.apply(mesh());
        const std::vector<MinMaxAABB>& boxes = mesh().GetCachedBonesBounds();
        ASSERT_EQ(2u, boxes.size()) << c.edit;
        EXPECT_EQ(c.bone1Max, boxes[1].m_Max) << c.edit;
        mesh().SetBlendShapeData(BlendShapeData());
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)};
        mesh().SetVertices(positions, 3);
        Matrix4x4f poses[2];
        poses[1].SetTranslate(Vector3f(-10, 0, 0));
        mesh().SetBindposes(poses, 2);
    }
}

// The largest bone index must be below the bind-pose count; a negative one never passes.
TEST_F(MeshSkinCacheTest, ABoneIndexOutsideTheBindPosesGivesNoBoxes)
{
    for (int bad : {2, -1})
    {
        SetSkin(bad);
        EXPECT_FALSE(mesh().ValidateBoneIndices()) << bad;
        CapturedConsole console;
        EXPECT_TRUE(mesh().GetCachedBonesBounds().empty()) << bad;
        EXPECT_EQ(1, console.Count(kBadIndexMessage)) << bad;
    }
    // Index 2 equals the count of two bind poses; a third pose makes it valid.
    SetSkin(2);
    Matrix4x4f poses[3];
    mesh().SetBindposes(poses, 3);
    EXPECT_TRUE(mesh().ValidateBoneIndices());
    CapturedConsole console;
    EXPECT_EQ(3u, mesh().GetCachedBonesBounds().size());
    EXPECT_EQ(0, console.Count(kBadIndexMessage));
}

TEST_F(MeshSkinCacheTest, SkinBuffersHoldTheSkinForTheirBoneCount)
{
    EXPECT_EQ(nullptr, mesh().GetSkinBuffer(4)) << "no skin";
    SetSkin();
    const struct
    {
        int bones;
        size_t bytesPerVertex;
    } cases[] = {{1, 4}, {2, 16}, {4, 32}};
    for (const auto& c : cases)
    {
        VertexBuffer* buffer = mesh().GetSkinBuffer(c.bones);
        ASSERT_NE(nullptr, buffer) << c.bones;
        EXPECT_EQ(3 * c.bytesPerVertex, buffer->GetBufferSize()) << c.bones;
        EXPECT_EQ(kGfxBufferUsageStatic, buffer->GetUsage()) << c.bones;
        const void* bytes = device.BeginVertexBufferWrite(buffer, 0, 0);
        ASSERT_NE(nullptr, bytes);
        EXPECT_EQ(0, memcmp(mesh().GetSkinForBoneCount(c.bones), bytes, 3 * c.bytesPerVertex)) << c.bones;
        EXPECT_EQ(buffer, mesh().GetSkinBuffer(c.bones)) << "made once";
    }
    // New weights: a buffer of the new skin.
    SetSkin(0);
    VertexBuffer* buffer = mesh().GetSkinBuffer(1);
    ASSERT_NE(nullptr, buffer);
    const int32_t* bytes = static_cast<const int32_t*>(device.BeginVertexBufferWrite(buffer, 0, 0));
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(0, bytes[2]);
}

TEST_F(MeshSkinCacheTest, NoSkinBufferWithoutIndices)
{
    SetSkin();
    mesh().SetIndicesFromShorts(0, nullptr, 0, kMeshTopologyTriangles);
    EXPECT_EQ(nullptr, mesh().GetSkinBuffer(2));
}
}
