/*
 * Checks how meshes, billboards and blend shapes are described in a type tree, written to bytes
 * and read back. Current data goes out through the object writer and returns into a second object,
 * and the two are compared by bytes and through accessors. Old layouts are small structs whose
 * Transfer lists the old fields: that one function yields both the tree and the bytes, and the
 * guided read uses the tree to map them onto today's types. Damaged input is a valid mesh written
 * out with one byte patched. Targets are often filled beforehand, so that data left over from
 * before the read shows up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Meshes/Billboards/BillboardAsset.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Meshes/Mesh/MeshObjectsFixture.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace mesh_transfer_tests
{
class MeshTransferTest : public MeshObjectsTest
{
protected:
    // Two submeshes, normals, UVs, colours, a skin and bind poses.
    Mesh& MakeFullMesh()
    {
        // The per-vertex arrays below have four entries each, in step with the four positions.
        // Tests that read into this mesh rely on its being full: anything a read should have
        // replaced or cleared is visible afterwards.
        Mesh& mesh = MakeMesh("Full");
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0.5f)};
        mesh.SetVertices(positions, 4);
        const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(1, 0, 0)};
        mesh.SetNormals(normals, 4);
        const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(0.5f, 0.25f)};
        mesh.SetUV(0, uvs, 4);
        const ColorRGBA32 colors[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
        mesh.SetColors32(colors, 4);
        // The second submesh has to exist before indices are set for it below.
        mesh.SetSubMeshCount(2, false);
        const uint32_t first[3] = {0, 1, 2};
        // Four strip indices and the three above make 7, or 14 bytes at two bytes each. That is no
        // multiple of four, so the padding after the index array matters in the written bytes.
        const uint32_t second[4] = {1, 3, 2, 0};
        mesh.SetIndicesFromInts(0, first, 3, kMeshTopologyTriangles);
        mesh.SetIndicesFromInts(1, second, 4, kMeshTopologyTriangleStrip);
        // The empty initialiser zeroes the three unused weights and bone indices. The loop then
        // gives the vertices bones 0, 1, 0, 1 with full weight, both below the bind-pose count of
        // two.
        BoneInfluence skin[4] = {};
        for (int v = 0; v < 4; ++v)
        {
            skin[v].weight[0] = 1.0f;
            skin[v].boneIndex[0] = v % 2;
        }
        mesh.SetBoneWeights(skin, 4);
        Matrix4x4f poses[2];
        poses[0].SetIdentity();
        poses[1].SetIdentity();
        // Row 0, column 3 is the x translation. It is the one element in which the two poses
        // differ, and the round trip looks it up to see that pose 1 came back in its own place.
        poses[1].Get(0, 3) = 2.5f;
        mesh.SetBindposes(poses, 2);
        return mesh;
    }
};

// Fields 2 on take flag 1, the float vectors of bounds and blend shapes 0x200000,
// and the byte arrays pad after their "Array" node rather than the field.
TEST_F(MeshTransferTest, TheTypeTreeCarriesTheFieldFlags)
{
    TypeTree tree;
    GenerateTypeTree(MakeFullMesh(), tree, 0);
    const uint32_t hide = kMetaFlagHideInEditor, vector = 0x200000, align = kMetaFlagAlignBytes;
    // A case gives a node's path, the flags it must carry and the flags it must not. The blend
    // shape "index" sits beside "vertex" and "tangent" in the same record and must lack the vector
    // flag, which shows that the flag belongs to the vectors and not to the whole record.
    const SceneTransferTest::NodeFlagsCase cases[] = {
        {"m_LocalAABB.m_Center", vector | hide, 0},
        {"m_LocalAABB.m_Extent.z", vector | hide, 0},
        {"m_SubMeshes.Array.data.localAABB.m_Extent", vector | hide, 0},
        {"m_Shapes.vertices.Array.data.vertex", vector | hide, 0},
        {"m_Shapes.vertices.Array.data.tangent", vector | hide, 0},
        {"m_Shapes.vertices.Array.data.index", hide, vector},
        {"m_IndexBuffer", hide, align},
        {"m_IndexBuffer.Array", hide | align, 0},
        {"m_Skin", hide, 0},
        {"m_VertexData", hide | align, 0},
        {"m_CompressedMesh", hide, 0},
        {"m_BakedConvexCollisionMesh", hide, align},
        {"m_BakedConvexCollisionMesh.Array", hide | align, 0},
        {"m_BakedTriangleCollisionMesh.Array", hide | align, 0},
    };
    SceneTransferTest::ExpectNodeFlags(tree, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST_F(MeshTransferTest, TheBillboardTypeTreeMarksItsVectorsAndAlignsRotatedTwice)
{
    // This asset is created here directly and not by a fixture helper, so the test destroys it
    // itself. That can happen as soon as the tree is generated, since the checks read only the
    // tree.
    BillboardAsset* asset = NewObjectWithLabel<BillboardAsset>(kMemDefault);
    TypeTree tree;
    GenerateTypeTree(*asset, tree, 0);
    DestroyObjectWithChecks(asset);
    const uint32_t vector = 0x200000, align = kMetaFlagAlignBytes;
    // "rotated" asks for alignment on the field and again on its "Array" node. The second request
    // adds no bytes, because the position is already a multiple of four, but the flags are part of
    // the tree and so both are checked. "imageTexCoords" must not align at all.
    const SceneTransferTest::NodeFlagsCase cases[] = {
        {"imageTexCoords", 0, align}, {"imageTexCoords.Array.data", vector, 0}, {"vertices.Array.data.y", vector, 0},
        {"rotated", align, 0},        {"rotated.Array", align, 0},           {"indices", align, 0},
    };
    SceneTransferTest::ExpectNodeFlags(tree, cases, sizeof(cases) / sizeof(cases[0]));
}

// Fills a copy by each of the listed round-trip routes, then writes source and copy again and
// compares the bytes. The byte comparison covers written fields that no single check names; the
// accessor checks after it show that the copy is also usable as a mesh.
TEST_F(MeshTransferTest, WriteThenReadIsByteIdentical)
{
    Mesh& source = MakeFullMesh();
    size_t count = 0;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        const SceneTransferTest::RoundTripCase& c = cases[i];
        Mesh& copy = MakeMesh("Copy");
        SceneTransferTest::CopyThrough(source, copy, c);
        dynamic_array<uint8_t> first, second;
        // Both objects are written with the same flags, because byte order changes the output even
        // for equal meshes.
        ASSERT_TRUE(WriteObjectToVector(source, first, SceneTransferTest::FlagsOf(c)));
        ASSERT_TRUE(WriteObjectToVector(copy, second, SceneTransferTest::FlagsOf(c)));
        EXPECT_EQ(ToVector(first), ToVector(second)) << c.label;
        EXPECT_EQ(4, copy.GetVertexCount()) << c.label;
        EXPECT_EQ(kMeshTopologyTriangleStrip, copy.GetSubMesh(1).topology) << c.label;
        EXPECT_EQ(2.5f, copy.GetSharedMeshData().m_BindPose[1].Get(0, 3)) << c.label;
        Vector3f positions[4];
        copy.ExtractVertices(positions);
        EXPECT_EQ(Vector3f(1, 1, 0.5f), positions[3]) << c.label;
    }
}

TEST_F(MeshTransferTest, BigEndianIndexBytesAreSwapped)
{
    Mesh& source = MakeMesh("Wide");
    // 300 vertices keep index 0x0102, which is 258, inside the mesh. That index has two different
    // bytes, so a missing swap would show as 0x0201.
    std::vector<Vector3f> positions(300);
    source.SetVertices(positions.data(), 300);
    const uint32_t tri[3] = {0x0102, 0, 1};
    source.SetIndicesFromInts(0, tri, 3, kMeshTopologyTriangles);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(source, bytes, kSwapEndianess));
    // The array length 6 as a big-endian 32-bit number, then the indices 258, 0 and 1 as
    // big-endian 16-bit numbers. Searching for the whole run keeps the test independent of where
    // the index data sits in the stream.
    const uint8_t stored[] = {0, 0, 0, 6, 0x01, 0x02, 0, 0, 0, 1};
    EXPECT_NE(bytes.end(), std::search(bytes.begin(), bytes.end(), stored, stored + sizeof(stored)));

    Mesh& back = MakeMesh("Back");
    // The same flag on the way in turns the bytes round again, so the indices must come back as
    // they were set.
    ASSERT_TRUE(ReadObjectFromVector(back, bytes, kSwapEndianess));
    std::vector<uint32_t> indices;
    back.GetIndices(0, indices);
    EXPECT_EQ((std::vector<uint32_t>{0x0102, 0, 1}), indices);
}

// A submesh as version 1 stored it: isTriStrip in place of the topology.
struct OldSubMesh
{
    uint32_t firstByte = 0, indexCount = 3, firstVertex = 0, vertexCount = 3;
    Vector3f center, extent;
    uint32_t isTriStrip = 0;
    // When false, "isTriStrip" is left out of the tree as well as the bytes. It must be set before
    // both are made and not changed between them, or the tree would no longer describe the bytes.
    bool withFlag = true;

    // The old record goes by the type name "SubMesh", so the tree describes it as an earlier form
    // of that type and not as a type of its own.
    static const char* GetTypeString() { return "SubMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version goes with the layout, and it is how a reader tells these fields from the
        // current ones.
        transfer.SetVersion(1);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(center, "m_Center");
        transfer.Transfer(extent, "m_Extent");
        if (withFlag)
            transfer.Transfer(isTriStrip, "isTriStrip");
    }
};

// Reads the old strip flag into the present topology: non-zero gives a strip, while zero or a
// missing field gives triangles.
TEST(MeshTransferOld, VersionOneSubMeshTopology)
{
    struct Case
    {
        uint32_t isTriStrip;
        bool withFlag;
        int topology;
    };
    // The flag value 7 shows that a set flag need not be exactly 1.
    const Case cases[] = {{7, true, kMeshTopologyTriangleStrip}, {0, true, kMeshTopologyTriangles},
                          {0, false, kMeshTopologyTriangles}};
    for (const Case& c : cases)
    {
        OldSubMesh old;
        old.isTriStrip = c.isTriStrip;
        old.withFlag = c.withFlag;
        TypeTree tree;
        GenerateValueTree(old, tree);
        const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
        SubMesh read;
        // Points is not an expected result in any case, so the check passes only if the read
        // itself assigns a topology, even where the flag is absent from the data.
        read.topology = kMeshTopologyPoints;
        ReadGuided(read, tree, bytes, 0);
        EXPECT_EQ(c.topology, read.topology) << c.isTriStrip << " " << c.withFlag;
        EXPECT_EQ(3u, read.indexCount);
    }
}

// A mesh as version 5 stored it: one array per vertex channel, no m_VertexData.
struct VersionFiveMesh
{
    EngineString name = "Old";
    std::vector<SubMesh> subMeshes = std::vector<SubMesh>(1);
    // The indices 0, 1 and 2 as little-endian 16-bit numbers. They are held as plain bytes, so
    // writing this struct with swapped byte order leaves them as they are.
    std::vector<uint8_t> indexBuffer = {0, 0, 1, 0, 2, 0};
    // The arrays are separate and may differ in length, which is how a test can store fewer
    // normals than positions.
    std::vector<Vector3f> vertices, normals;
    std::vector<Vector2f> uv;
    std::vector<ColorRGBA32> colors;

    static const char* GetTypeString() { return "Mesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(5);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(subMeshes, "m_SubMeshes");
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        transfer.Transfer(vertices, "m_Vertices");
        transfer.Transfer(uv, "m_UV");
        transfer.Transfer(normals, "m_Normals");
        transfer.Transfer(colors, "m_Colors");
    }
};

// Reads old per-channel arrays into three meshes: one that already has the file's shape, one with
// other channels and another count, and one whose vertex block has been freed. All three must end
// with the file's count, channels and indices.
TEST_F(MeshTransferTest, VersionFiveVertexArraysFillTheirChannels)
{
    VersionFiveMesh old;
    // Matches the three indices in the default index buffer; the submesh has to claim them for
    // GetIndices to return them.
    old.subMeshes[0].indexCount = 3;
    old.vertices = {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)};
    // Two normals for three vertices: the file says nothing about the third, so what it becomes
    // depends on the mesh being read into.
    old.normals = {Vector3f(0, 1, 0), Vector3f(1, 0, 0)};
    TypeTree tree;
    GenerateValueTree(old, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);

    // Same count and channels as the file: the third normal is not written by the read.
    Mesh& same = MakeMesh("Same");
    const Vector3f before[3] = {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    // These differ from both normals in the file, so a kept value can be told from a read one.
    const Vector3f beforeNormals[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    same.SetVertices(before, 3);
    same.SetNormals(beforeNormals, 3);
    // Another shape: reshaped to the file's count and channels.
    Mesh& other = MakeFullMesh();
    // The same shape with its data freed after an upload: nothing to keep.
    Mesh& freed = MakeMesh("Freed");
    freed.SetVertices(before, 3);
    freed.SetNormals(beforeNormals, 3);
    // Takes a reference to the mesh's record, given back at the end of the test. Freeing the block
    // through it leaves a mesh that still reports three vertices with positions and normals but
    // has no bytes behind them.
    SharedMeshData& uploaded = freed.AcquireSharedMeshData();
    uploaded.m_VertexData.FreeData();
    for (Mesh* mesh : {&same, &other, &freed})
    {
        CapturedMessages messages;
        SceneTransferTest::ReadObjectGuided(*mesh, tree, bytes, 0);
        EXPECT_EQ(0u, messages.Count()) << mesh->GetName();
        ASSERT_EQ(3, mesh->GetVertexCount()) << mesh->GetName();
        // The mask must match exactly. For the full mesh this means that its UVs and colours are
        // gone, not merely that positions and normals are there.
        EXPECT_EQ((1u << VertexChannel::Position) | (1u << VertexChannel::Normal), mesh->GetChannelMask()) << mesh->GetName();
        std::vector<Vector3f> positions(3), normals(3);
        mesh->ExtractVertices(positions.data());
        mesh->ExtractNormals(normals.data());
        EXPECT_EQ(old.vertices, positions) << mesh->GetName();
        // Only the two stored normals are compared for all three meshes. The third is checked
        // after the loop, for the one mesh that had a value to keep.
        EXPECT_EQ(old.normals[0], normals[0]) << mesh->GetName();
        EXPECT_EQ(old.normals[1], normals[1]) << mesh->GetName();
        std::vector<uint32_t> indices;
        mesh->GetIndices(0, indices);
        EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), indices) << mesh->GetName();
    }
    std::vector<Vector3f> normals(3);
    same.ExtractNormals(normals.data());
    // The existing block was reused, so the normal that the file does not cover still has the
    // value set before the read.
    EXPECT_EQ(Vector3f(0, 0, 1), normals[2]);
    uploaded.Release();
}

TEST_F(MeshTransferTest, VersionFiveColoursAndUVsKeepTheirValues)
{
    VersionFiveMesh old;
    // With two vertices, index 2 of the default triangle would lie beyond the last one, so the old
    // mesh is stored without indices.
    old.indexBuffer.clear();
    old.vertices = {Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    old.uv = {Vector2f(0.25f, 0.5f), Vector2f(1, 0)};
    // The eight colour bytes all differ, so components exchanged within a colour, or colours
    // exchanged between vertices, would show in either byte order.
    old.colors = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(250, 251, 252, 253)};
    TypeTree tree;
    GenerateValueTree(old, tree);
    for (const bool bigEndian : {false, true})
    {
        const uint32_t flags = bigEndian ? static_cast<uint32_t>(kSwapEndianess) : 0u;
        const dynamic_array<uint8_t> bytes = WriteSequential(old, flags);
        Mesh& mesh = MakeMesh("Read");
        SceneTransferTest::ReadObjectGuided(mesh, tree, bytes, flags);
        ASSERT_EQ(2, mesh.GetVertexCount()) << bigEndian;
        EXPECT_EQ((1u << VertexChannel::Position) | (1u << VertexChannel::Color) | (1u << VertexChannel::UV0),
                  mesh.GetChannelMask()) << bigEndian;
        std::vector<Vector3f> positions(2);
        std::vector<Vector2f> uv(2);
        std::vector<ColorRGBA32> colors(2);
        mesh.ExtractVertices(positions.data());
        mesh.ExtractUV(0, &uv[0].x, 2);
        mesh.ExtractColors32(colors.data());
        EXPECT_EQ(old.vertices, positions) << bigEndian;
        EXPECT_EQ(old.uv, uv) << bigEndian;
        // Eight bytes are two colours of four one-byte components.
        EXPECT_EQ(0, memcmp(old.colors.data(), colors.data(), 8)) << bigEndian;
    }
}

// A compressed mesh whose file has no packed record: its raw fields are empty.
struct CompressedMeshWithoutRecord
{
    EngineString name = "Packed";
    // A non-zero setting marks the mesh as compressed, while the Transfer below lists no
    // "m_CompressedMesh". The reader therefore meets the setting without the data it refers to.
    uint8_t compression = 1;
    std::vector<uint8_t> indexBuffer;
    std::vector<BoneInfluence> skin;
    VertexData vertexData;

    static const char* GetTypeString() { return "Mesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(8);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(compression, "m_MeshCompression");
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        transfer.Transfer(skin, "m_Skin");
        transfer.Transfer(vertexData, "m_VertexData");
    }
};

// The file's raw arrays are empty, and reading them must not wipe the mesh: its 4 vertices, 7
// indices, 4 skin entries and 2 bind poses all have to survive, without a message being logged.
TEST_F(MeshTransferTest, ACompressedFileWithoutItsPackedRecordKeepsTheMeshData)
{
    CompressedMeshWithoutRecord stored;
    TypeTree tree;
    GenerateValueTree(stored, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(stored, 0);
    Mesh& mesh = MakeFullMesh();
    // Taken before the read, since afterwards the same call returns the value under test.
    const uint32_t indexCount = mesh.GetTotalIndexCount();
    CapturedMessages messages;
    SceneTransferTest::ReadObjectGuided(mesh, tree, bytes, 0);
    EXPECT_EQ(0u, messages.Count());
    EXPECT_EQ(4, mesh.GetVertexCount());
    EXPECT_EQ(indexCount, mesh.GetTotalIndexCount());
    EXPECT_EQ(4u, mesh.GetSharedMeshData().m_Skin.size());
    EXPECT_EQ(2u, mesh.GetSharedMeshData().m_BindPose.size());
    std::vector<Vector3f> positions(4);
    mesh.ExtractVertices(positions.data());
    EXPECT_EQ(Vector3f(1, 1, 0.5f), positions[3]);
}

// Float number i holds the value i, so a matrix element tells which stored position it came from.
// Stored row by row, element (r, c) is number 4 * r + c: (0, 3) gives 3 and (1, 0) gives 4. Stored
// column by column, the two would be 12 and 1.
TEST(MeshTransferOld, StoredBindPoseElementRowThenColumn)
{
    float stored[16];
    for (int i = 0; i < 16; ++i)
        stored[i] = float(i);
    std::vector<uint8_t> bytes(sizeof(stored));
    memcpy(bytes.data(), stored, sizeof(stored));
    Matrix4x4f pose;
    ReadSequential(pose, ToBytes(bytes), 0);
    EXPECT_EQ(3.0f, pose.Get(0, 3)); // e03: translation x
    EXPECT_EQ(4.0f, pose.Get(1, 0)); // e10
}

// Patches a 4-byte little-endian value that follows `pattern` at `skip` bytes.
void Patch(dynamic_array<uint8_t>& bytes, const std::vector<uint8_t>& pattern, size_t at, uint8_t value)
{
    // Takes the first match, so a pattern has to be long enough to find the intended record and
    // nothing before it. Exactly one byte changes, `at` places from the start of the match. If
    // there is no match, the assertion returns before the write.
    auto found = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    ASSERT_NE(bytes.end(), found);
    *(found + at) = value;
}

TEST_F(MeshTransferTest, StoredDataThatDoesNotFitIsRefusedWhole)
{
    // Three positions (data size 36), one triangle {0, 1, 2}.
    const std::vector<uint8_t> submesh = {1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
    // A byte length of 6, then the indices 0, 1 and 2. Byte 0 set to 5 makes the length odd, and
    // byte 8 set to 3 turns the last index into 3, one past the last of three vertices.
    const std::vector<uint8_t> indices = {6, 0, 0, 0, 0, 0, 1, 0, 2, 0};
    // Channel mask 1, vertex count 3, eight channel records, then the first record, whose last
    // byte is its dimension. A count of 2 needs 24 bytes and a dimension of 4 needs 48, and
    // neither equals the stored 36.
    const std::vector<uint8_t> vertices = {1, 0, 0, 0, 3, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 3};
    struct Case
    {
        const char* what;
        const std::vector<uint8_t>* pattern;
        size_t at;
        uint8_t value;
        const char* reason;
    };
    const Case cases[] = {
        {"data size other than stride x count", &vertices, 4, 2, "vertex data size does not match"},
        {"a stream beyond the block", &vertices, 15, 4, "vertex data size does not match"},
        // 0x40000003 x 12 bytes wraps 32 bits to the stored 36.
        {"a vertex count whose size wraps", &vertices, 7, 0x40, "vertex data size does not match"},
        {"odd-length index data", &indices, 0, 5, "odd number of bytes"},
        {"a submesh range past the index data", &submesh, 8, 4, "submesh range lies outside"},
        {"an index at the vertex count", &indices, 8, 3, "beyond the vertex count"},
    };
    for (const Case& c : cases)
    {
        Mesh& source = MakeMesh("Stored");
        const Vector3f positions[3] = {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)};
        source.SetVertices(positions, 3);
        const uint32_t tri[3] = {0, 1, 2};
        source.SetIndicesFromInts(0, tri, 3, kMeshTopologyTriangles);
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(WriteObjectToVector(source, bytes, 0));
        Patch(bytes, *c.pattern, c.at, c.value);

        // Starting from a full mesh shows that a refused read empties the target. Had the read
        // merely stopped, the old vertices, indices and skin would still be there.
        Mesh& target = MakeFullMesh();
        CapturedMessages messages;
        // Damaged data: the message is what each case looks at.
        (void)ReadObjectFromVector(target, bytes, 0);
        // The target was created as "Full". The message gives the name from the file, so the name
        // has been read by the time the data is refused.
        EXPECT_TRUE(messages.Contains("Mesh 'Stored'")) << c.what;
        EXPECT_TRUE(messages.Contains(c.reason)) << c.what;
        EXPECT_EQ(0, target.GetVertexCount()) << c.what;
        EXPECT_EQ(0u, target.GetTotalIndexCount()) << c.what;
        // One submesh remains, with no indices; the count does not drop to zero.
        EXPECT_EQ(1u, target.GetSubMeshCount()) << c.what;
        EXPECT_EQ(0u, target.GetSubMesh(0).indexCount) << c.what;
        EXPECT_TRUE(target.GetSharedMeshData().m_Skin.empty()) << c.what;
    }
}

// A submesh's vertex range can be worked out again from its indices, so a bad one does not cause a
// refusal. The read succeeds and the range is rebuilt: indices {1, 2, 3} give first vertex 1 and
// count 3.
TEST_F(MeshTransferTest, AStoredVertexRangePastTheVerticesIsTakenFromTheIndices)
{
    // Two submeshes over four positions: {0, 1, 2} and {1, 2, 3}; the stored
    // record of the second is first vertex 1, 3 vertices.
    const std::vector<uint8_t> second = {6, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0};
    // The pattern holds five 32-bit numbers: first byte 6, index count 3, topology 0, first vertex
    // 1, vertex count 3. The patches give a count of 4, which ends at 5 of 4 vertices, a first
    // vertex of 0x40000001, and a count of 0xFF000003.
    const struct
    {
        const char* what;
        size_t at;
        uint8_t value;
    } cases[] = {
        {"a vertex count past the last vertex", 16, 4},
        {"a first vertex far past the vertices", 15, 0x40},
        {"a huge vertex count", 19, 0xFF},
    };
    for (const auto& c : cases)
    {
        Mesh& source = MakeMesh("Ranges");
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
        source.SetVertices(positions, 4);
        source.SetSubMeshCount(2, false);
        const uint32_t first[3] = {0, 1, 2};
        const uint32_t last[3] = {1, 2, 3};
        source.SetIndicesFromInts(0, first, 3, kMeshTopologyTriangles);
        source.SetIndicesFromInts(1, last, 3, kMeshTopologyTriangles);
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(WriteObjectToVector(source, bytes, 0));
        Patch(bytes, second, c.at, c.value);

        // This mesh's own second submesh spans vertices 0 to 3, so a range left over from before
        // the read would fail the checks below.
        Mesh& target = MakeFullMesh();
        ASSERT_TRUE(ReadObjectFromVector(target, bytes, 0)) << c.what;
        ASSERT_EQ(4, target.GetVertexCount()) << c.what;
        ASSERT_EQ(2u, target.GetSubMeshCount()) << c.what;
        EXPECT_EQ(0u, target.GetSubMesh(0).firstVertex) << c.what;
        EXPECT_EQ(3u, target.GetSubMesh(0).vertexCount) << c.what;
        EXPECT_EQ(1u, target.GetSubMesh(1).firstVertex) << c.what;
        EXPECT_EQ(3u, target.GetSubMesh(1).vertexCount) << c.what;
    }
}

// While someone else holds the mesh's record, a read has to give the mesh a record of its own. The
// holder still sees four vertices and the mesh reports the one it has read.
TEST_F(MeshTransferTest, ReadingDoesNotChangeAnotherHoldersData)
{
    Mesh& source = MakeMesh("Source");
    const Vector3f one[1] = {Vector3f(5, 5, 5)};
    source.SetVertices(one, 1);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(source, bytes, 0));

    Mesh& target = MakeFullMesh();
    SharedMeshData& held = target.AcquireSharedMeshData();
    ASSERT_TRUE(ReadObjectFromVector(target, bytes, 0));
    EXPECT_EQ(1, target.GetVertexCount());
    EXPECT_EQ(4u, held.m_VertexData.GetVertexCount());
    held.Release();
}
}

namespace mesh_transfer_tests
{
TEST(BlendShapeRecords, FramesKeepTheirFlagsAndTwelveBytes)
{
    BlendShapeData shapes;
    // The two flags differ, so reading them in the wrong order would show. The frame claims 5
    // vertices although only one is stored: the transfer carries the numbers as they are and does
    // not compare them.
    shapes.shapes.push_back(MeshBlendShape{2, 5, false, true});
    BlendShapeVertex delta = {Vector3f(1, 2, 3), Vector3f(0, 1, 0), Vector3f(1, 0, 0), 7};
    shapes.vertices.push_back(delta);
    MeshBlendShapeChannel channel;
    // Five letters are padded to eight bytes after the four-byte length, which is the (4 + 8) in
    // the size sum below.
    channel.name.assign("Smile", kMemString);
    channel.nameHash = 0x1234;
    channel.frameIndex = 0;
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    // Byte order changes how the numbers are stored but not how much room they take, so one
    // expected size serves both passes.
    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        const dynamic_array<uint8_t> bytes = WriteSequential(shapes, flags);
        // vertices 4 + 40, shapes 4 + 12, channels 4 + (4 + 8) + 12, weights 4 + 4.
        EXPECT_EQ(96u, bytes.size());
        BlendShapeData back;
        ReadSequential(back, bytes, flags);
        ASSERT_EQ(1u, back.shapes.size());
        EXPECT_FALSE(back.shapes[0].hasNormals);
        EXPECT_TRUE(back.shapes[0].hasTangents);
        EXPECT_EQ(5u, back.shapes[0].vertexCount);
        ASSERT_EQ(1u, back.vertices.size());
        EXPECT_EQ(7u, back.vertices[0].index);
        ASSERT_EQ(1u, back.channels.size());
        EXPECT_STREQ("Smile", back.channels[0].name.c_str());
        EXPECT_EQ(100.0f, back.fullWeights[0]);
    }
}
}
