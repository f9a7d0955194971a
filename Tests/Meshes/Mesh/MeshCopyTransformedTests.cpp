// A mesh made a transformed copy of another: what is transformed, what is
// copied as it is, and what stays the destination's own.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Skinning/SkinningKernels.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Meshes/Skinning/BlendShapeFixtures.h"

namespace mesh_copy_transformed_tests
{
// Compares by component with a small tolerance, because the expected and the computed values both
// go through square roots and divisions that round.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

// Gives each test a source that has every kind of data the copy deals with, and an empty target. A
// test that needs old data in the target adds it itself.
class MeshCopyTransformedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before Mesh::Create, which needs the classes to be ready.
        EnsureClassesAndMessagesReady();
        m_Source = Mesh::Create();
        m_Target = Mesh::Create();
        // Two vertices; the second one's normal is zero.
        const Vector3f positions[2] = {Vector3f(1, 2, 3), Vector3f(-1, 0, 0)};
        // About 0.7071, which makes (s, s, 0) a unit vector. It lies between the stretched axis
        // and an unstretched one, so a non-uniform scale turns it; a vector along an axis would
        // keep its direction.
        const float s = std::sqrt(0.5f);
        const Vector3f normals[2] = {Vector3f(s, s, 0), Vector3f(0, 0, 0)};
        const Vector4f tangents[2] = {Vector4f(s, s, 0, -1), Vector4f(0, 0, 1, 1)};
        const ColorRGBA32 colors[2] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8)};
        // Two vertices of three floats each. The third component is what a copy that assumed
        // two-component UVs would lose.
        const float uv1[6] = {0.5f, 0.25f, 0.125f, 1, 2, 3};
        ASSERT_TRUE(m_Source->SetVertices(positions, 2));
        m_Source->SetNormals(normals, 2);
        m_Source->SetTangents(tangents, 2);
        m_Source->SetColors32(colors, 2);
        m_Source->SetUVWithDimension(1, uv1, 3, 2);
        m_Source->SetSubMeshCount(2, false);
        const uint16_t lines[2] = {0, 1};
        const uint16_t points[1] = {1};
        ASSERT_TRUE(m_Source->SetIndicesFromShorts(0, lines, 2, kMeshTopologyLines));
        ASSERT_TRUE(m_Source->SetIndicesFromShorts(1, points, 1, kMeshTopologyPoints));
        // Zeroed first, so the unused influences have weight 0. Vertex 0 follows bone 0 and vertex
        // 1 follows bone 3, the last one the four bind poses below allow.
        BoneInfluence skin[2] = {};
        skin[0].weight[0] = skin[1].weight[0] = 1.0f;
        skin[1].boneIndex[0] = 3;
        ASSERT_TRUE(m_Source->SetBoneWeights(skin, 2));
        Matrix4x4f poses[4];
        m_Source->SetBindposes(poses, 4);
        // A box that does not fit the positions, so a test can tell a copied box from a
        // recalculated one.
        m_Source->SetBounds(AABB(Vector3f(7, 7, 7), Vector3f(1, 1, 1)));
    }
    void TearDown() override
    {
        DestroyObjectWithChecks(m_Source);
        DestroyObjectWithChecks(m_Target);
    }

    // Scale (2, 1, 1), then a move by (10, 0, 0).
    static Matrix4x4f Stretch()
    {
        Matrix4x4f move, scale;
        move.SetTranslate(Vector3f(10, 0, 0));
        scale.SetScale(Vector3f(2, 1, 1));
        // The right-hand matrix acts first: x = 1 is scaled to 2, then moved to 12. The other
        // order would move it to 11 and scale that to 22.
        return move * scale;
    }

    // Both meshes are made in SetUp and destroyed in TearDown, so the tests must not destroy them.
    Mesh* m_Source = nullptr;
    Mesh* m_Target = nullptr;
};

TEST_F(MeshCopyTransformedTest, PositionsNormalsAndTangentsAreTransformed)
{
    m_Target->CopyTransformed(*m_Source, Stretch());
    ASSERT_EQ(2, m_Target->GetVertexCount());
    Vector3f positions[2], normals[2];
    Vector4f tangents[2];
    m_Target->ExtractVertices(positions);
    m_Target->ExtractNormals(normals);
    m_Target->ExtractTangents(tangents);
    // Points take the translation too: 1 * 2 + 10 = 12 and -1 * 2 + 10 = 8, with y and z
    // unchanged.
    ExpectNear(Vector3f(12, 2, 3), positions[0], "position as a point");
    ExpectNear(Vector3f(8, 0, 0), positions[1], "position as a point");
    // The inverse transpose halves x; (0.5, 1, 0) normalised. A plain scale would give (2, 1, 0).
    const float n = 1.0f / std::sqrt(1.25f);
    ExpectNear(Vector3f(0.5f * n, n, 0), normals[0], "normal");
    // Normalising must cope with length 0; a plain division would give NaN, which fails the
    // comparison.
    ExpectNear(Vector3f(0, 0, 0), normals[1], "a zero normal stays zero");
    // Tangents follow the matrix itself: (2, 1, 0) normalised; w kept.
    const float t = 1.0f / std::sqrt(5.0f);
    ExpectNear(Vector3f(2 * t, t, 0), Vector3f(tangents[0].x, tangents[0].y, tangents[0].z), "tangent");
    // Compared exactly, because w is carried over and never computed with. The two vertices have
    // opposite signs, so a constant would not pass.
    EXPECT_EQ(-1.0f, tangents[0].w);
    EXPECT_EQ(1.0f, tangents[1].w);
}

TEST_F(MeshCopyTransformedTest, TheRestIsCopiedAsItIs)
{
    // The target's own data (here three vertices with UV0) goes, except its bind poses.
    const Vector3f old[3] = {};
    // One vertex more than the source has, so anything left over from the old data shows in the
    // counts.
    ASSERT_TRUE(m_Target->SetVertices(old, 3));
    const Vector2f uv0[3] = {};
    // The source has no UV0. Equal channel masks after the copy therefore prove that this set is
    // gone.
    m_Target->SetUV(0, uv0, 3);
    Matrix4x4f targetPose;
    targetPose.SetTranslate(Vector3f(0, 5, 0));
    m_Target->SetBindposes(&targetPose, 1);
    // With the flags cleared here, the dirty checks at the end can pass only if the copy itself
    // sets them.
    m_Target->ClearDirtyFlags();

    m_Target->CopyTransformed(*m_Source, Stretch());
    EXPECT_EQ(m_Source->GetChannelMask(), m_Target->GetChannelMask());
    const ChannelInfo& uv1 = m_Target->GetVertexData().GetChannel(VertexChannel::UV1);
    EXPECT_EQ(3, uv1.dimension);
    float uvs[6];
    m_Target->ExtractUV(1, uvs, 3);
    // Elements 2 and 5 are the third components of the two vertices, 0.125 and 3, which a
    // two-component copy would not have.
    EXPECT_EQ(0.125f, uvs[2]);
    EXPECT_EQ(3.0f, uvs[5]);
    ColorRGBA32 colors[2];
    m_Target->ExtractColors32(colors);
    EXPECT_EQ(ColorRGBA32(5, 6, 7, 8), colors[1]);

    ASSERT_EQ(2u, m_Target->GetSubMeshCount());
    EXPECT_EQ(kMeshTopologyPoints, m_Target->GetSubMesh(1).topology);
    std::vector<uint32_t> indices;
    m_Target->GetIndices(0, indices);
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), indices);
    const SharedMeshData& data = m_Target->GetSharedMeshData();
    ASSERT_EQ(2u, data.m_Skin.size());
    EXPECT_EQ(3, data.m_Skin[1].boneIndex[0]);
    // The source has four poses and the target one, so the size tells whose they are. Row 1,
    // column 3 is the y translation of 5 set above.
    ASSERT_EQ(1u, data.m_BindPose.size()) << "bind poses stay the target's";
    EXPECT_EQ(5.0f, data.m_BindPose[0].Get(1, 3));
    // The caller transforms the bounds.
    EXPECT_EQ(AABB(Vector3f(7, 7, 7), Vector3f(1, 1, 1)), m_Target->GetLocalAABB());
    EXPECT_TRUE(m_Target->AreVerticesDirty());
    EXPECT_TRUE(m_Target->AreIndicesDirty());
}

TEST_F(MeshCopyTransformedTest, TheTargetsSkinFormsAreBuiltFromTheCopiedSkin)
{
    BoneInfluence skin[3] = {};
    const Vector3f three[3] = {};
    ASSERT_TRUE(m_Target->SetVertices(three, 3));
    ASSERT_TRUE(m_Target->SetBoneWeights(skin, 3));
    // Asking for the one-bone form here builds it for three vertices, so the copy meets derived
    // data that is already out of date.
    ASSERT_NE(nullptr, m_Target->GetSkinForBoneCount(1));
    Matrix4x4f poses[4];
    // Only the first of the four matrices is handed over. There is one box per bind pose, hence
    // the size of 1 below.
    m_Target->SetBindposes(poses, 1);
    EXPECT_EQ(1u, m_Target->GetCachedBonesBounds().size());

    m_Target->CopyTransformed(*m_Source, Stretch());
    // The one-bone form is read as one int32 bone index per vertex, so element 1 belongs to vertex
    // 1, which follows bone 3. A form kept from before the copy would have three entries, all 0.
    const int32_t* one = static_cast<const int32_t*>(m_Target->GetSkinForBoneCount(1));
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(2u, m_Target->GetSharedMeshData().m_Skin1.size());
    EXPECT_EQ(3, one[1]);
    // Index 3 is past the target's single bind pose.
    EXPECT_FALSE(m_Target->ValidateBoneIndices());
}

TEST_F(MeshCopyTransformedTest, AMeshCopiedOntoItselfIsTransformedInPlace)
{
    // Source and destination share one record here. If the copy emptied the destination before it
    // had read the source, the positions, submeshes and skin would all be lost.
    m_Source->CopyTransformed(*m_Source, Stretch());
    Vector3f positions[2];
    m_Source->ExtractVertices(positions);
    ExpectNear(Vector3f(12, 2, 3), positions[0], "in place");
    EXPECT_EQ(2u, m_Source->GetSubMeshCount());
    EXPECT_EQ(2u, m_Source->GetSharedMeshData().m_Skin.size());
    EXPECT_EQ(4u, m_Source->GetSharedMeshData().m_BindPose.size());
}

// The target's blend shapes stay; those naming vertices the copy no longer
// has move nothing: not the bounds, not the bone boxes, not the blended vertices.
TEST_F(MeshCopyTransformedTest, TheTargetsShapesPastTheCopiedVerticesAreLeftOut)
{
    const Vector3f eight[8] = {};
    // Eight vertices, so that index 7 in the shape below is in range when the shape is set. It
    // falls out of range only when the copy brings the count down to two.
    ASSERT_TRUE(m_Target->SetVertices(eight, 8));
    const Vector3f far(1000, 0, 0);
    m_Target->SetBlendShapeData(SingleFrameChannel("Reach",
                                                   {BlendShapeVertex{Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0},
                                                    BlendShapeVertex{far, far, Vector3f(0, 0, 0), 7}},
                                                   true));
    Matrix4x4f poses[4];
    // Four poses this time, so the copied bone index 3 is valid and four bone boxes can be built.
    m_Target->SetBindposes(poses, 4);

    m_Target->CopyTransformed(*m_Source, Matrix4x4f());
    ASSERT_EQ(2, m_Target->GetVertexCount());
    ASSERT_EQ(1, m_Target->GetBlendShapeData().GetChannelCount());

    m_Target->RecalculateBounds();
    // Vertex 0 at (1, 2, 3) plus its delta (0, 1, 0) gives (1, 3, 3). Had the delta of the missing
    // vertex 7 counted, x would reach far beyond 1.
    EXPECT_EQ(Vector3f(1, 3, 3), m_Target->GetLocalAABB().GetMax());
    const std::vector<MinMaxAABB>& boxes = m_Target->GetCachedBonesBounds();
    ASSERT_EQ(4u, boxes.size());
    EXPECT_EQ(Vector3f(1, 3, 3), boxes[0].m_Max);

    const VertexData& vertices = m_Target->GetVertexData();
    SkinMeshInfo* info = AllocateSkinMeshInfo(0, 1);
    info->vertexCount = m_Target->GetVertexCount();
    // Both the positions and the normals are read from stream 0, so its offset and stride serve
    // for both channels.
    info->inVertices = vertices.GetDataPtr() + vertices.GetStream(0).offset;
    info->inStride = vertices.GetStream(0).stride;
    // Normals are switched on because the out-of-range shape vertex has a normal delta as well,
    // and that one must be skipped too.
    info->skinNormals = true;
    info->normalOffset = vertices.GetChannel(VertexChannel::Normal).offset;
    info->blendshapes = &m_Target->GetBlendShapeData();
    // Weights are percentages: 100 applies the whole delta, which takes y of vertex 0 from 2 to 3.
    info->blendshapeWeights[0] = 100.0f;
    // Room for two vertices plus 16 guard bytes. The 0xAB fill makes a write just past the last
    // vertex visible in the loop below.
    std::vector<unsigned char> blended(static_cast<size_t>(info->inStride) * info->vertexCount + 16, 0xAB);
    ApplyBlendShapes(*info, blended.data());
    const float* first = reinterpret_cast<const float*>(blended.data());
    EXPECT_EQ(3.0f, first[1]) << "vertex 0 moved by its delta";
    for (size_t b = blended.size() - 16; b < blended.size(); ++b)
        EXPECT_EQ(0xAB, blended[b]) << "nothing written past the vertices";
    FreeSkinMeshInfo(info);
}

// A source whose CPU data was freed gives a copy of its layout whose every
// byte is defined: zeros, as extracting from it reads.
TEST_F(MeshCopyTransformedTest, ASourceWithoutVertexDataGivesZeroedChannels)
{
    // Drops the bytes but keeps the vertex count and channel layout, which the target is then
    // compared with.
    m_Source->UnshareMeshData().m_VertexData.FreeData();
    // Old positions of 5 and old red colours make the target's bytes non-zero, so memory reused
    // without clearing would be noticed.
    const Vector3f three[3] = {Vector3f(5, 5, 5), Vector3f(5, 5, 5), Vector3f(5, 5, 5)};
    ASSERT_TRUE(m_Target->SetVertices(three, 3));
    const ColorRGBA32 red[3] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)};
    m_Target->SetColors32(red, 3);

    // Without a move the transformed zeros stay zeros too.
    m_Target->CopyTransformed(*m_Source, Matrix4x4f());
    ASSERT_EQ(2, m_Target->GetVertexCount());
    ASSERT_EQ(m_Source->GetChannelMask(), m_Target->GetChannelMask());
    const VertexData& vertices = m_Target->GetVertexData();
    ASSERT_NE(nullptr, vertices.GetDataPtr());
    // Goes through the whole block byte by byte, including gaps between channels. ASSERT stops at
    // the first bad byte instead of reporting each one.
    for (uint32_t b = 0; b < vertices.GetDataSize(); ++b)
        ASSERT_EQ(0, vertices.GetDataPtr()[b]) << "byte " << b;
}
}
