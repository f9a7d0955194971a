/*
 * Checks what a mesh does when code edits it: setting vertices, indices, channels, submeshes, skin
 * weights and bounds, with both the accepted and the refused calls. A fixture creates one mesh
 * before a test and destroys it afterwards. Tests usually fill it through SetGrid, because indices
 * and channel arrays are checked against the current vertex count, then edit it and read the
 * result back through the getters. Refusals are judged by three things together: the return value,
 * the captured message, and state that has not moved. The index range test stands apart and calls
 * a free function on plain arrays.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace mesh_editing_tests
{
// A mesh made from code, destroyed with the test.
class MeshEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before Mesh::Create, which needs the classes to be ready.
        EnsureClassesAndMessagesReady();
        m_Mesh = Mesh::Create();
        m_Mesh->SetName("Edited");
    }
    void TearDown() override { DestroyObjectWithChecks(m_Mesh); }

    Mesh& mesh() { return *m_Mesh; }
    // Vertex i lies at (i, i % 7, 0), so expected bounds can be worked out by hand: three vertices
    // span (0, 0, 0) to (2, 2, 0). Setting a grid on a filled mesh resizes it and keeps its other
    // channels. The ASSERT leaves only this helper, so a test carries on after a failure here.
    void SetGrid(uint32_t count)
    {
        std::vector<Vector3f> positions(count);
        for (uint32_t i = 0; i < count; ++i)
            positions[i] = Vector3f(float(i), float(i % 7), 0.0f);
        ASSERT_TRUE(mesh().SetVertices(positions.data(), count));
    }
    // Reads a submesh back as 32-bit values, whichever setter stored them.
    std::vector<uint32_t> Indices(size_t submesh)
    {
        std::vector<uint32_t> out;
        mesh().GetIndices(submesh, out);
        return out;
    }

private:
    Mesh* m_Mesh = nullptr;
};

TEST_F(MeshEditingTest, VertexCountLimit)
{
    SetGrid(65535);
    EXPECT_EQ(65535, mesh().GetVertexCount());

    // One vertex more than the count just accepted, so both sides of the limit are covered; the
    // refused call must leave the 65535 vertices in place.
    std::vector<Vector3f> tooMany(65536);
    CapturedMessages messages;
    EXPECT_FALSE(mesh().SetVertices(tooMany.data(), 65536));
    EXPECT_TRUE(messages.Contains("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
    EXPECT_EQ(65535, mesh().GetVertexCount());
}

TEST_F(MeshEditingTest, ShrinkingBelowAnUsedIndexIsRefused)
{
    SetGrid(4);
    // Index 3 is the last of the four vertices, so cutting to three would leave the triangle
    // pointing past the end.
    const uint16_t tri[3] = {0, 1, 3};
    ASSERT_TRUE(mesh().SetIndicesFromShorts(0, tri, 3, kMeshTopologyTriangles));
    std::vector<Vector3f> three(3);
    CapturedMessages messages;
    EXPECT_FALSE(mesh().SetVertices(three.data(), 3));
    EXPECT_TRUE(messages.Contains("Mesh.vertices is too small."));
    EXPECT_EQ(4, mesh().GetVertexCount());
}

// Appended vertices get the channel defaults, also when the mesh was empty,
// so nothing uninitialised reaches the device or scripts.
TEST_F(MeshEditingTest, GrownVerticesGetWhiteColoursAndZeroNormals)
{
    // Declares the colour and normal channels while there are no vertices. The first pass then
    // grows the mesh from empty to 2 and the second from 2 to 5, which are separate cases for
    // filling in defaults.
    mesh().SetVertexCountAndChannels(0, (1u << VertexChannel::Color) | (1u << VertexChannel::Normal));
    for (uint32_t count : {2u, 5u})
    {
        SetGrid(count);
        std::vector<ColorRGBA32> colors(count);
        mesh().ExtractColors32(colors.data());
        std::vector<Vector3f> normals(count);
        mesh().ExtractNormals(normals.data());
        for (uint32_t v = 0; v < count; ++v)
        {
            // Compares raw bytes, so alpha must be 255 as well as the three colour components.
            EXPECT_EQ(0, memcmp("\xFF\xFF\xFF\xFF", &colors[v], 4)) << "vertex " << v << " of " << count;
            EXPECT_EQ(Vector3f(0, 0, 0), normals[v]);
        }
    }
}

// Replacing positions without changing their number leaves the local bounds stale, so a caller who
// moves vertices has to recalculate them. Here the centre stays at (1, 1, 0) although all three
// vertices moved to (10, 10, 10). A fourth vertex at (20, 10, 10) changes the count, and the
// centre becomes (10 + 20) / 2 = 15 in x.
TEST_F(MeshEditingTest, SameCountKeepsBoundsOtherCountRecomputes)
{
    SetGrid(3);
    const AABB first = mesh().GetLocalAABB();
    EXPECT_EQ(Vector3f(1.0f, 1.0f, 0.0f), first.GetCenter());
    std::vector<Vector3f> moved(3, Vector3f(10, 10, 10));
    mesh().SetVertices(moved.data(), 3);
    EXPECT_EQ(first, mesh().GetLocalAABB());
    moved.push_back(Vector3f(20, 10, 10));
    mesh().SetVertices(moved.data(), 4);
    EXPECT_EQ(Vector3f(15, 10, 10), mesh().GetLocalAABB().GetCenter());
}

TEST_F(MeshEditingTest, SetIndicesChecks)
{
    // Six vertices make 5 the largest valid index, so the 6 used below is the first one out of
    // range.
    SetGrid(6);
    struct Case
    {
        std::vector<uint32_t> indices;
        int topology;
        size_t submesh;
        const char* message; // null: accepted
    };
    // The order matters: the accepted lines come second, so the refusals after them have stored
    // indices that they could damage. Five indices fail as triangles but pass as lines, which
    // shows that an odd count is not refused there. Submesh 1 is out of bounds because the mesh
    // still has a single submesh. The topologies -1 and one past points test both ends of the
    // known range.
    const Case cases[] = {
        {{0, 1, 2, 3, 4}, kMeshTopologyTriangles, 0,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {{0, 1, 2, 3, 4}, kMeshTopologyLines, 0, nullptr},
        {{0, 1, 2}, kMeshTopologyTriangles, 1, "Failed setting triangles. Submesh index is out of bounds."},
        {{0, 1, 6}, kMeshTopologyTriangles, 0,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 6"},
        {{0, 1, 2}, 42, 0,
         "Failed setting indices. Unknown mesh topology 42 (known: 0 triangles to 5 points); the submesh is left as it was."},
        {{0, 1, 2}, -1, 0,
         "Failed setting indices. Unknown mesh topology -1 (known: 0 triangles to 5 points); the submesh is left as it was."},
        {{0, 1, 2}, kMeshTopologyPoints + 1, 0, "Unknown mesh topology 6"},
    };
    for (const Case& c : cases)
    {
        CapturedMessages messages;
        const bool ok = mesh().SetIndicesFromInts(c.submesh, c.indices.data(), uint32_t(c.indices.size()), c.topology);
        EXPECT_EQ(c.message == nullptr, ok);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(messages.Contains(c.message)) << c.message;
        }
    }
    // The refused calls left the lines the one accepted call stored.
    EXPECT_EQ(kMeshTopologyLines, mesh().GetSubMesh(0).topology);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4}), Indices(0));
    CapturedMessages messages;
    // A null array with a count of 3 is refused with a message instead of being read.
    EXPECT_FALSE(mesh().SetIndices(0, nullptr, 3, kMeshTopologyTriangles, 0));
    EXPECT_TRUE(messages.Contains("failed setting triangles. triangles is NULL"));
}

TEST_F(MeshEditingTest, ReplacingIndicesMovesLaterSubmeshes)
{
    SetGrid(6);
    mesh().SetSubMeshCount(2, false);
    const uint32_t six[6] = {0, 1, 2, 2, 1, 3};
    const uint32_t other[3] = {3, 4, 5};
    ASSERT_TRUE(mesh().SetIndicesFromInts(0, six, 6, kMeshTopologyTriangles));
    ASSERT_TRUE(mesh().SetIndicesFromInts(1, other, 3, kMeshTopologyTriangles));
    // Indices take two bytes each in one shared buffer, so submesh 1 starts after 6 * 2 = 12
    // bytes.
    EXPECT_EQ(12u, mesh().GetSubMesh(1).firstByte);

    // Halving submesh 0 pulls submesh 1 forward to byte 6. Its index values must survive the move,
    // and the total becomes 3 + 3 = 6.
    ASSERT_TRUE(mesh().SetIndicesFromInts(0, six, 3, kMeshTopologyTriangles));
    EXPECT_EQ(6u, mesh().GetSubMesh(1).firstByte);
    EXPECT_EQ((std::vector<uint32_t>{3, 4, 5}), Indices(1));
    EXPECT_EQ(6u, mesh().GetTotalIndexCount());
    // The vertex range follows from the indices: 3, 4, 5 start at vertex 3 and cover three
    // vertices.
    EXPECT_EQ(3u, mesh().GetSubMesh(1).firstVertex);
    EXPECT_EQ(3u, mesh().GetSubMesh(1).vertexCount);

    // Growing inserts after the submesh's own indices.
    ASSERT_TRUE(mesh().SetIndicesFromInts(0, six, 6, kMeshTopologyTriangles));
    EXPECT_EQ(12u, mesh().GetSubMesh(1).firstByte);
    EXPECT_EQ((std::vector<uint32_t>{3, 4, 5}), Indices(1));
}

TEST_F(MeshEditingTest, TrianglesOfEachTopology)
{
    SetGrid(6);
    struct Case
    {
        std::vector<uint32_t> indices;
        int topology;
        std::vector<uint32_t> triangles;
    };
    // The strip gives (0, 1, 2), then (1, 2, 3) with its first two swapped to keep the winding,
    // hence 2, 1, 3. The windows (2, 3, 3) and (3, 3, 4) repeat an index and are dropped. Five
    // quad indices make one whole quad, split into 0, 1, 2 and 0, 2, 3, and the leftover index is
    // ignored.
    const Case cases[] = {
        {{0, 1, 2, 3, 3, 4}, kMeshTopologyTriangleStrip, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 2, 3, 4}, kMeshTopologyQuads, {0, 1, 2, 0, 2, 3}},
        {{0, 1, 2}, kMeshTopologyTriangles, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(mesh().SetIndicesFromInts(0, c.indices.data(), uint32_t(c.indices.size()), c.topology));
        std::vector<uint32_t> triangles;
        mesh().GetTriangles(triangles);
        EXPECT_EQ(c.triangles, triangles) << "topology " << c.topology;
    }
}

TEST_F(MeshEditingTest, PointSubmeshesAddNoTrianglesButOthersDo)
{
    SetGrid(4);
    mesh().SetSubMeshCount(2, false);
    const uint32_t tri[3] = {0, 1, 2};
    const uint32_t points[2] = {3, 0};
    mesh().SetIndicesFromInts(0, tri, 3, kMeshTopologyTriangles);
    mesh().SetIndicesFromInts(1, points, 2, kMeshTopologyPoints);
    CapturedMessages messages;
    std::vector<uint32_t> triangles;
    mesh().GetTriangles(triangles);
    // The point submesh is reported, yet the triangles of submesh 0 are still returned, so the
    // message does not mean an empty result.
    EXPECT_TRUE(messages.Contains("Failed getting triangles. Submesh topology is lines or points."));
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), triangles);
    uint32_t one[3];
    EXPECT_TRUE(mesh().GetTriangle(0, one));
    // Only one triangle exists, so number 1 is already past the end; the point submesh adds
    // nothing to the numbering.
    EXPECT_FALSE(mesh().GetTriangle(1, one));
}

TEST_F(MeshEditingTest, SubMeshCountCutsAndAppends)
{
    SetGrid(3);
    mesh().SetSubMeshCount(3, false);
    const uint32_t tri[3] = {0, 1, 2};
    for (size_t i = 0; i < 3; ++i)
        mesh().SetIndicesFromInts(i, tri, 3, kMeshTopologyTriangles);
    // Cutting from three submeshes to one also removes the indices of the dropped ones, leaving 3
    // of 9.
    mesh().SetSubMeshCount(1, false);
    EXPECT_EQ(3u, mesh().GetTotalIndexCount());
    mesh().SetSubMeshCount(2, false);
    // The appended submesh is empty and starts where the remaining data ends, 3 indices * 2 bytes
    // = 6.
    EXPECT_EQ(6u, mesh().GetSubMesh(1).firstByte);
    EXPECT_EQ(0u, mesh().GetSubMesh(1).indexCount);
    mesh().SetSubMeshCount(0, false);
    EXPECT_EQ(0u, mesh().GetSubMeshCount());
    EXPECT_EQ(0u, mesh().GetTotalIndexCount());
}

TEST_F(MeshEditingTest, RecalculateNormalsOfOneTriangle)
{
    // Seen from +z the corners run counter-clockwise: (1, 0, 0) cross (0, 1, 0) is (0, 0, 1).
    // Reversing the index order would flip the expected normal.
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh().SetVertices(positions, 3);
    const uint32_t tri[3] = {0, 1, 2};
    mesh().SetIndicesFromInts(0, tri, 3, kMeshTopologyTriangles);
    mesh().RecalculateNormals();
    Vector3f normals[3];
    mesh().ExtractNormals(normals);
    for (const Vector3f& n : normals)
        EXPECT_EQ(Vector3f(0, 0, 1), n);
}

TEST_F(MeshEditingTest, ArraysOfTheWrongSizeNameTheirProperty)
{
    SetGrid(3);
    // Two entries against three vertices, so the arrays are one short.
    const Vector2f uvs[2] = {};
    const Vector3f normals[2] = {};
    struct Case
    {
        int set; // -1: normals
        const char* name;
    };
    // Only UV set 1 is reported as uv2; set 2 is reported under the plain uv name.
    const Case cases[] = {{-1, "Mesh.normals is out of bounds."}, {0, "Mesh.uv is out of bounds."},
                          {1, "Mesh.uv2 is out of bounds."}, {2, "Mesh.uv is out of bounds."}};
    for (const Case& c : cases)
    {
        CapturedMessages messages;
        if (c.set < 0)
            mesh().SetNormals(normals, 2);
        else
            mesh().SetUV(c.set, uvs, 2);
        EXPECT_TRUE(messages.Contains(c.name)) << c.name;
    }
    // Refused arrays must not leave an empty channel behind, so positions are still the only one.
    EXPECT_EQ(1u << VertexChannel::Position, mesh().GetChannelMask());
}

TEST_F(MeshEditingTest, ChannelsRoundTripAndNullRemoves)
{
    SetGrid(2);
    const Vector2f uvs[2] = {Vector2f(0.25f, 0.5f), Vector2f(1, 2)};
    mesh().SetUV(0, uvs, 2);
    float out[4];
    mesh().ExtractUV(0, out, 2);
    // The output is packed by vertex: out[0] is the first vertex's x and out[3] the second
    // vertex's y.
    EXPECT_EQ(0.25f, out[0]);
    EXPECT_EQ(2.0f, out[3]);
    const ColorRGBAf colors[2] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0.5f, 0, 1)};
    mesh().SetColors(colors, 2);
    // Float colours are stored as floats and converted only when read as bytes: 0.5 * 255 = 127.5
    // comes out as 128.
    EXPECT_EQ(VertexComponentFormat::Float32, mesh().GetVertexData().GetChannel(VertexChannel::Color).format);
    ColorRGBA32 bytes[2];
    mesh().ExtractColors32(bytes);
    const uint8_t expected[8] = {255, 0, 0, 255, 0, 128, 0, 255};
    EXPECT_EQ(0, memcmp(expected, bytes, 8));
    // A null array with a count of zero removes the channel instead of being refused for its size.
    mesh().SetUV(0, nullptr, 0);
    EXPECT_FALSE(mesh().GetVertexData().HasChannel(VertexChannel::UV0));
}

TEST_F(MeshEditingTest, ClearKeepsOrDropsTheLayout)
{
    // The second pass reuses the mesh cleared by the first, so it also shows that a cleared mesh
    // can be filled again.
    for (bool keep : {true, false})
    {
        SetGrid(3);
        const Vector3f normals[3] = {};
        mesh().SetNormals(normals, 3);
        const uint32_t tri[3] = {0, 1, 2};
        mesh().SetIndicesFromInts(0, tri, 3, kMeshTopologyTriangles);
        const AABB bounds = mesh().GetLocalAABB();
        mesh().Clear(keep);
        EXPECT_EQ(0, mesh().GetVertexCount());
        // The two low bits are the position and normal channels set above. Either way one empty
        // submesh remains.
        EXPECT_EQ(keep ? 3u : 0u, mesh().GetChannelMask());
        EXPECT_EQ(1u, mesh().GetSubMeshCount());
        EXPECT_EQ(0u, mesh().GetTotalIndexCount());
        // Clearing does not touch the bounds; they describe the old vertices until they are
        // recalculated or the vertex count changes.
        EXPECT_EQ(bounds, mesh().GetLocalAABB());
    }
}

TEST_F(MeshEditingTest, SkinMovesChannelsIntoTheSkinnedStreams)
{
    SetGrid(3);
    const Vector2f uvs[3] = {};
    mesh().SetUV(0, uvs, 3);
    EXPECT_EQ(0u, mesh().GetVertexData().GetStream(1).channelMask);
    BoneInfluence influences[3] = {};
    CapturedMessages messages;
    // Two weights for three vertices are refused, so the mesh is still unskinned when the right
    // number is set.
    EXPECT_FALSE(mesh().SetBoneWeights(influences, 2));
    EXPECT_TRUE(messages.Contains("Mesh.boneWeights is out of bounds."));
    ASSERT_TRUE(mesh().SetBoneWeights(influences, 3));
    // Positions stay in stream 0 while the UVs, which shared it before, move to stream 1. Code
    // that holds a channel's offset or stream must fetch it again after adding a skin.
    EXPECT_EQ(1u << VertexChannel::Position, mesh().GetVertexData().GetStream(0).channelMask);
    EXPECT_EQ(1u << VertexChannel::UV0, mesh().GetVertexData().GetStream(1).channelMask);
    // Growing a skinned mesh appends zero skin records.
    SetGrid(5);
    EXPECT_EQ(5u, mesh().GetSharedMeshData().m_Skin.size());
}

TEST_F(MeshEditingTest, SameCountAndChannelsIsNoChange)
{
    SetGrid(3);
    // SetGrid has already marked the vertices dirty, so without this reset the check for no change
    // would fail.
    mesh().ClearDirtyFlags();
    EXPECT_FALSE(mesh().SetVertexCountAndChannels(3, 1u << VertexChannel::Position));
    EXPECT_FALSE(mesh().AreVerticesDirty());
    EXPECT_TRUE(mesh().SetVertexCountAndChannels(4, 1u << VertexChannel::Position));
    EXPECT_TRUE(mesh().AreVerticesDirty());
}

TEST_F(MeshEditingTest, CopyOnWriteKeepsTheOtherHoldersBytes)
{
    SetGrid(3);
    // Takes a second reference, so the data is shared by the mesh and the test.
    SharedMeshData& held = mesh().AcquireSharedMeshData();
    EXPECT_EQ(2, held.GetRefCount());
    const Vector3f moved[3] = {Vector3f(9, 9, 9), Vector3f(9, 9, 9), Vector3f(9, 9, 9)};
    // Writing while the data is shared makes the mesh move to its own copy and give up its
    // reference, which leaves the test as the sole holder.
    mesh().SetVertices(moved, 3);
    EXPECT_EQ(1, held.GetRefCount());
    EXPECT_NE(&held, &mesh().GetSharedMeshData());
    Vector3f first;
    // Vertex 1 of the held data must still be the grid's (1, 1, 0), not the new position.
    memcpy(&first, held.m_VertexData.GetChannelIterator(VertexChannel::Position).At(1), sizeof(first));
    EXPECT_EQ(Vector3f(1, 1, 0), first);
    Vector3f now[3];
    mesh().ExtractVertices(now);
    EXPECT_EQ(Vector3f(9, 9, 9), now[1]);
    // Gives back the reference taken above, the last one; held must not be used after this.
    held.Release();
}

TEST_F(MeshEditingTest, PrimitiveCounts)
{
    SetGrid(8);
    mesh().SetSubMeshCount(3, false);
    const uint32_t indices[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    mesh().SetIndicesFromInts(0, indices, 6, kMeshTopologyTriangles);  // 2
    mesh().SetIndicesFromInts(1, indices, 5, kMeshTopologyTriangleStrip); // 3
    mesh().SetIndicesFromInts(2, indices, 8, kMeshTopologyQuads);      // 4
    // A strip of 5 gives 5 - 2 = 3, and 8 quad indices give two quads counted as two triangles
    // each, so the sum is 2 + 3 + 4 = 9.
    EXPECT_EQ(9u, mesh().GetPrimitiveCount());
}
}

namespace mesh_editing_tests
{
TEST_F(MeshEditingTest, BoundsOfEmptyMeshesAndSubmeshesAreZero)
{
    SetGrid(3);
    mesh().SetSubMeshCount(2, false);
    const uint32_t tri[3] = {0, 1, 2};
    mesh().SetIndicesFromInts(0, tri, 3, kMeshTopologyTriangles);
    mesh().RecalculateBounds();
    EXPECT_NE(AABB::zero, mesh().GetSubMesh(0).localAABB);
    EXPECT_EQ(AABB::zero, mesh().GetSubMesh(1).localAABB);
    mesh().Clear(true);
    // Needed because Clear keeps the old bounds; only recalculating on the empty mesh brings them
    // to zero.
    mesh().RecalculateBounds();
    EXPECT_EQ(AABB::zero, mesh().GetLocalAABB());
}

TEST_F(MeshEditingTest, KnownSubmeshBoundsAreTakenAsGivenAndAMissingSubmeshIsRefused)
{
    SetGrid(3);
    mesh().SetSubMeshCount(2, false);
    const AABB given(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    EXPECT_TRUE(mesh().SetSubMeshBounds(1, given));
    EXPECT_EQ(given, mesh().GetSubMesh(1).localAABB);
    EXPECT_EQ(AABB::zero, mesh().GetSubMesh(0).localAABB) << "the other submesh keeps its own";
    CapturedConsole console;
    // With two submeshes, index 2 is the first one missing. The refusal must be logged exactly
    // once.
    EXPECT_FALSE(mesh().SetSubMeshBounds(2, given));
    EXPECT_EQ(1, console.Count("Submesh index out of bounds.")) << console.Text();
}
}

namespace mesh_editing_tests
{
struct IndexRangeCase
{
    std::vector<uint16_t> indices;
    uint32_t lowest, highest;
};

// Lengths around the eight-wide blocks, and values either side of 0x8000
// (where signed and unsigned order part).
TEST(IndexRange, SmallestAndLargestOfAnyLength)
{
    // The lengths are 1, 7, 8, 9, 17 and 10: below a block, exactly one, and blocks with a
    // remainder. In the cases of 9 and 17 an extreme sits in the last element, so skipping the
    // remainder would miss it. Read as signed, 0x8000 would be -32768 and wrongly come out as the
    // lowest in the second case.
    const IndexRangeCase cases[] = {
        {{5}, 5, 5},
        {{3, 0x8000, 0x7FFF, 9, 1, 2, 4}, 1, 0x8000},
        {{0xFFFF, 0, 1, 2, 3, 4, 5, 6}, 0, 0xFFFF},
        {{10, 11, 12, 13, 14, 15, 16, 17, 0xFFFE}, 10, 0xFFFE},
        {{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 2}, 2, 9},
        {{0x8001, 0x8002, 0x8003, 0x8004, 0x8005, 0x8006, 0x8007, 0x8008, 0x8009, 0x800A}, 0x8001, 0x800A},
    };
    for (const IndexRangeCase& c : cases)
    {
        uint32_t lowest = 0, highest = 0;
        GetIndexRange(c.indices.data(), static_cast<uint32_t>(c.indices.size()), lowest, highest);
        EXPECT_EQ(c.lowest, lowest) << c.indices.size() << " indices";
        EXPECT_EQ(c.highest, highest) << c.indices.size() << " indices";
    }
    // The extremes in every lane of the eight-wide blocks.
    for (size_t lane = 0; lane < 16; ++lane)
    {
        std::vector<uint16_t> indices(16, 100);
        indices[lane] = 3;
        // The two positions add up to 15, an odd number, so they never coincide and neither
        // extreme overwrites the other.
        indices[15 - lane] = 60000;
        uint32_t lowest = 0, highest = 0;
        GetIndexRange(indices.data(), 16, lowest, highest);
        EXPECT_EQ(3u, lowest) << lane;
        EXPECT_EQ(60000u, highest) << lane;
    }
}

// The bounds of the mesh and of a submesh over odd and even counts equal
// the plain minimum and maximum of what they cover.
TEST_F(MeshEditingTest, BoundsCoverEveryVertexAndEveryIndexedVertex)
{
    // The counts must rise: indices from the previous pass are still stored, and SetVertices
    // refuses to shrink below a used index.
    for (uint32_t count : {1u, 2u, 7u, 33u})
    {
        SCOPED_TRACE(count);
        std::vector<Vector3f> positions(count);
        for (uint32_t i = 0; i < count; ++i)
            positions[i] = Vector3f(float((i * 7) % 11) - 5.0f, float((i * 3) % 5), -float(i));
        ASSERT_TRUE(mesh().SetVertices(positions.data(), count));
        mesh().RecalculateBounds();
        Vector3f low = positions[0], high = positions[0];
        for (const Vector3f& p : positions)
        {
            low = Vector3f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = Vector3f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
        AABB whole;
        whole.FromMinMax(low, high);
        EXPECT_EQ(whole, mesh().GetLocalAABB());

        // A triangle list naming every other vertex, the last one first.
        std::vector<uint32_t> indices;
        // Counting down with an unsigned index works because the test happens before the
        // decrement. For 7 vertices this gives 6, 4, 2, 0.
        for (uint32_t i = count; i-- > 0;)
            if (i % 2 == 0)
                indices.push_back(i);
        // Pads to whole triangles by repeating the last index, which is always 0. The repeats add
        // no new vertex, so the bounds are unaffected: 6, 4, 2, 0 becomes 6, 4, 2, 0, 0, 0.
        while (indices.size() % 3 != 0)
            indices.push_back(indices.back());
        mesh().SetSubMeshCount(1, false);
        ASSERT_TRUE(mesh().SetIndicesFromInts(0, indices.data(), static_cast<uint32_t>(indices.size()), kMeshTopologyTriangles));
        low = high = positions[indices[0]];
        for (uint32_t index : indices)
        {
            const Vector3f& p = positions[index];
            low = Vector3f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = Vector3f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
        AABB covered;
        covered.FromMinMax(low, high);
        EXPECT_EQ(covered, mesh().GetSubMesh(0).localAABB);
        EXPECT_EQ(0u, mesh().GetSubMesh(0).firstVertex);
        // The range runs from vertex 0 and includes the unused odd vertices: for 7 vertices the
        // largest index is 6, giving 7. For 2 vertices only index 0 is used, giving 1.
        EXPECT_EQ(indices[0] + 1, mesh().GetSubMesh(0).vertexCount) << "up to the largest index";
    }
}

// Stored indices past the vertices (damaged data) are left out of the
// submesh's bounds instead of being read.
TEST_F(MeshEditingTest, SubmeshBoundsSkipIndicesPastTheVertices)
{
    SetGrid(4);
    const uint32_t tri[3] = {1, 2, 3};
    ASSERT_TRUE(mesh().SetIndicesFromInts(0, tri, 3, kMeshTopologyTriangles));
    // Writes to the stored bytes directly, since SetIndicesFromInts would refuse an index out of
    // range.
    std::vector<uint8_t>& stored = mesh().UnshareMeshData().m_IndexBuffer;
    const uint16_t past = 4000;
    // Four bytes past the submesh's start is its third 16-bit index, so 1, 2, 3 becomes 1, 2, 4000
    // and only vertices 1 and 2 count towards the bounds.
    memcpy(stored.data() + mesh().GetSubMesh(0).firstByte + 4, &past, 2);
    mesh().RecalculateBounds();
    AABB expected;
    expected.FromMinMax(Vector3f(1, 1, 0), Vector3f(2, 2, 0));
    EXPECT_EQ(expected, mesh().GetSubMesh(0).localAABB);
}
}
