/*
 * Packs small meshes into CompressedMesh bit streams, unpacks them again and compares both the
 * stored codes and the decoded values. Compress fills the streams from a Mesh using the bit widths
 * of a compression level, and Decompress writes them into another Mesh. Tests of decoding alone
 * skip Compress and pack the streams by hand, which gives exact control over counts, signs and
 * ranges. Vertex positions are packed in those tests too, since the other streams are measured
 * against the vertex count they give. The last test takes the whole path through serialization,
 * and compares it with an object copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Meshes/Mesh/CompressedMesh.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Tests/Meshes/Mesh/MeshObjectsFixture.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace compressed_mesh_tests
{
namespace
{
class CompressedMeshTest : public MeshObjectsTest
{
protected:
    // Three vertices with positions in [0, 10], normals, tangents, UVs, colours.
    Mesh& MakeTriangle(const char* name)
    {
        Mesh& mesh = MakeMesh(name);
        // The smallest component is 0 and the largest 10, which fixes the packed start at 0 and
        // the range at 10. Changing a position moves the codes and tolerances the tests below
        // expect.
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(10, 5, 0), Vector3f(5, 10, 10)};
        mesh.SetVertices(positions, 3);
        // All three have length 1, so z can be rebuilt from x and y: for the second, sqrt(1 -
        // 0.36) = 0.8, and only the stored sign makes it -0.8.
        const Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(0, 0.6f, -0.8f), Vector3f(1, 0, 0)};
        mesh.SetNormals(normals, 3);
        // Both z and w take both signs here, and each needs a sign bit of its own, hence two
        // tangent signs per vertex.
        const Vector4f tangents[3] = {Vector4f(1, 0, 0, 1), Vector4f(0, 0.8f, 0.6f, -1), Vector4f(0, 0, -1, 1)};
        mesh.SetTangents(tangents, 3);
        const Vector2f uvs[3] = {Vector2f(0, 0), Vector2f(4, 1), Vector2f(2, 3)};
        mesh.SetUV(0, uvs, 3);
        const ColorRGBA32 colors[3] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}};
        mesh.SetColors32(colors, 3);
        const uint32_t tri[3] = {0, 1, 2};
        mesh.SetIndicesFromInts(0, tri, 3, kMeshTopologyTriangles);
        return mesh;
    }
};

// Samples one column from each level's row. Level 7 lies outside the table and has to give -1,
// which no real bit width can be mistaken for.
TEST(MeshCompressionLevels, RowsOfTheThreeLevels)
{
    EXPECT_EQ(20, GetMeshCompressionSettings(1).vertexBits);
    EXPECT_EQ(10, GetMeshCompressionSettings(2).uvBits);
    EXPECT_EQ(4, GetMeshCompressionSettings(3).colorBits);
    EXPECT_EQ(-1, GetMeshCompressionSettings(7).vertexBits) << "no row above 3";
}

TEST_F(CompressedMeshTest, PositionsAndUVsTakeTheLevelsBitWidths)
{
    Mesh& mesh = MakeTriangle("Packed");
    CompressedMesh level2;
    level2.Compress(mesh, GetMeshCompressionSettings(2));
    EXPECT_EQ(16, level2.m_Vertices.m_BitSize);
    // Items are single floats, not vertices: 3 vertices of 3 components. One start and one range
    // serve all nine, rather than a pair per axis.
    EXPECT_EQ(9u, level2.m_Vertices.m_NumItems);
    EXPECT_EQ(0.0f, level2.m_Vertices.m_Start);
    EXPECT_EQ(10.0f, level2.m_Vertices.m_Range);
    // Vertex 2's x (item 6) is 5: code truncate(0.5 x 65535 + 0.5) = 32768.
    const uint8_t* bits = level2.m_Vertices.m_Data.data();
    // At 16 bits an item fills two bytes, so item 6 begins at byte 12, with its low byte first.
    EXPECT_EQ(32768u, uint32_t(bits[12]) | uint32_t(bits[13]) << 8);
    float decoded[9];
    level2.m_Vertices.UnpackFloats(decoded, 3, 12);
    // The code 32768 decodes to 32768 / 65535 x 10 = 5.000076, slightly above the 5 that went in,
    // because 0.5 lies halfway between two codes.
    EXPECT_NEAR(5.00008f, decoded[6], 1e-5f);

    CompressedMesh level1;
    level1.Compress(mesh, GetMeshCompressionSettings(1));
    EXPECT_EQ(18, level1.m_UV.m_BitSize) << "16 bits widened by a range of 4";
    // Each UV channel has four bits of info: 4 says the channel is present and the low two bits
    // hold its dimension minus one. Channel 0 with two components gives 4 + 1 = 5.
    EXPECT_EQ(0x4u | 1u, level1.m_UVInfo);
    EXPECT_EQ(3u, level1.m_Triangles.m_NumItems);
    // The largest index is 2, and two bits are enough for it.
    EXPECT_EQ(2, level1.m_Triangles.m_BitSize);
    // Only x and y are stored for each normal, 3 x 2 = 6 items; z survives as one sign per vertex.
    EXPECT_EQ(6u, level1.m_Normals.m_NumItems);
    EXPECT_EQ(3u, level1.m_NormalSigns.m_NumItems);
    EXPECT_EQ(6u, level1.m_TangentSigns.m_NumItems);
    EXPECT_EQ(12u, level1.m_FloatColors.m_NumItems);
}

// One vertex's weights before packing, the integers expected in the weight stream, the number of
// bone indices stored beside them, and the weights expected after decoding.
struct SkinCase
{
    float weights[4];
    std::vector<uint32_t> stored;
    size_t boneIndices;
    float decoded[4];
};

// A vertex's weights are whole numbers that add up to 31, and its run in the stream ends as soon
// as that sum is reached. If three weights leave the sum short, the fourth is not stored but taken
// as the rest: 0.25 x 31 = 7.75 becomes 7, three times, leaving 31 - 21 = 10. Four bone indices
// are still needed then, against three weights. A vertex with no weight at all is stored as 31, so
// it decodes as fully bound to its first bone.
TEST_F(CompressedMeshTest, SkinWeightsAreStoredInThirtyFirsts)
{
    const SkinCase cases[] = {
        {{1, 0, 0, 0}, {31}, 1, {1, 0, 0, 0}},
        {{0.5f, 0.5f, 0, 0}, {15, 16}, 2, {15 / 31.0f, 16 / 31.0f, 0, 0}},
        {{0.25f, 0.25f, 0.25f, 0.25f}, {7, 7, 7}, 4, {7 / 31.0f, 7 / 31.0f, 7 / 31.0f, 10 / 31.0f}},
        {{0, 0, 0, 0}, {31}, 1, {1, 0, 0, 0}},
    };
    for (const SkinCase& c : cases)
    {
        Mesh& mesh = MakeMesh("Skinned");
        const Vector3f position[1] = {Vector3f(1, 2, 3)};
        mesh.SetVertices(position, 1);
        BoneInfluence influence = {{c.weights[0], c.weights[1], c.weights[2], c.weights[3]}, {3, 1, 2, 0}};
        ASSERT_TRUE(mesh.SetBoneWeights(&influence, 1));
        CompressedMesh compressed;
        compressed.Compress(mesh, GetMeshCompressionSettings(1));
        std::vector<uint32_t> stored(compressed.m_Weights.m_NumItems);
        compressed.m_Weights.UnpackInts(stored.data());
        EXPECT_EQ(c.stored, stored) << c.weights[0];
        EXPECT_EQ(c.boneIndices, compressed.m_BoneIndices.m_NumItems) << c.weights[0];

        Mesh& back = MakeMesh("Back");
        ASSERT_TRUE(compressed.Decompress(back));
        ASSERT_EQ(1u, back.GetSharedMeshData().m_Skin.size());
        const BoneInfluence& decoded = back.GetSharedMeshData().m_Skin[0];
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(c.decoded[k], decoded.weight[k]) << c.weights[0] << " slot " << k;
        EXPECT_EQ(3, decoded.boneIndex[0]);
    }
}

// Decoding computes z as sqrt(1 - x² - y²) and negates it when the sign item is 0. Quantised x and
// y can exceed length 1, as (1, 1) does with a squared length of 2; they are then scaled down and
// z is zero.
TEST_F(CompressedMeshTest, DecodedDirectionsRebuildZFromTheSign)
{
    CompressedMesh compressed;
    const float positions[6] = {0, 0, 0, 1, 1, 1};
    compressed.m_Vertices.PackFloats(positions, 3, 12, 2, 16, false);
    // (0.6, 0) with sign 0 gives z = -0.8; (1, 1) is scaled to length 1 and z = -0.
    const float xy[4] = {0.6f, 0.0f, 1.0f, 1.0f};
    // The full 32 bits keep quantisation error below the 1e-6 tolerance, so the checks see only
    // the rebuilding of z.
    compressed.m_Normals.PackFloats(xy, 2, 8, 2, 32, false);
    const uint32_t signs[2] = {0, 0};
    compressed.m_NormalSigns.PackInts(signs, 2);
    Mesh& mesh = MakeMesh("Directions");
    ASSERT_TRUE(compressed.Decompress(mesh));
    std::vector<Vector3f> normals(2);
    mesh.ExtractNormals(normals.data());
    EXPECT_NEAR(-0.8f, normals[0].z, 1e-6f);
    EXPECT_NEAR(std::sqrt(0.5f), normals[1].x, 1e-6f);
    EXPECT_EQ(0.0f, normals[1].z);
    // Needs its own check because -0.0f compares equal to 0.0f, so the line above passes for
    // either sign.
    EXPECT_TRUE(std::signbit(normals[1].z));
}

// Reading uvInfo four bits at a time, 0x55 is channels 0 and 1 with two components each, and 0x700
// is channel 2 alone with 7 = 4 + 3, so four components. An info of 0 leaves the item count to
// decide: 8 floats for 2 vertices make two sets of two components, 4 floats make one.
TEST_F(CompressedMeshTest, UVInfoDescribesTheChannels)
{
    const uint32_t n = 2;
    struct Case
    {
        uint32_t uvInfo;
        uint32_t items;
        uint32_t mask;
        int dimension;
    };
    const Case cases[] = {
        {0x55, 4 * n, (1u << VertexChannel::UV0) | (1u << VertexChannel::UV1), 2},
        {0x700, 4 * n, 1u << VertexChannel::UV2, 4},
        {0, 4 * n, (1u << VertexChannel::UV0) | (1u << VertexChannel::UV1), 2}, // older layout
        {0, 2 * n, 1u << VertexChannel::UV0, 2},
    };
    for (const Case& c : cases)
    {
        CompressedMesh compressed;
        const float positions[6] = {0, 0, 0, 1, 1, 1};
        compressed.m_Vertices.PackFloats(positions, 3, 12, 2, 16, false);
        std::vector<float> uv(c.items);
        for (size_t i = 0; i < uv.size(); ++i)
            uv[i] = float(i);
        compressed.m_UV.PackFloats(uv.data(), int(uv.size()), int(uv.size() * 4), 1, 16, false);
        compressed.m_UVInfo = c.uvInfo;
        Mesh& mesh = MakeMesh("UV");
        ASSERT_TRUE(compressed.Decompress(mesh));
        // Bit 0 is the position channel, present in each case because the vertices were packed.
        EXPECT_EQ(c.mask | 1u, mesh.GetChannelMask()) << c.uvInfo;
        const int set = c.uvInfo == 0x700 ? 2 : 0;
        EXPECT_EQ(c.dimension, mesh.GetVertexData().GetChannel(VertexChannel::UV0 + set).dimension);
        std::vector<float> back(static_cast<size_t>(c.dimension) * n);
        mesh.ExtractUV(set, back.data(), c.dimension);
        // Each channel's values lie together as one run, and every float equals its place in the
        // stream. Vertex 1 of the first run therefore starts at the dimension: 2 for 0x55. Had the
        // two channels been interleaved per vertex, it would read 4.
        EXPECT_NEAR(float(c.dimension), back[c.dimension], 1e-3f) << c.uvInfo << ": vertex 1 of the first run";
    }
}

// A colour stream whose start is below 0 cannot be held in unsigned bytes, so the channel becomes
// Float32; one that stays within 0 to 1 becomes UNorm8. The blue of 1.0 is the top of the range
// and reads back as 255 from both formats.
TEST_F(CompressedMeshTest, ColourRangeChoosesTheFormat)
{
    for (float start : {-0.1f, 0.0f})
    {
        CompressedMesh compressed;
        const float positions[3] = {1, 2, 3};
        compressed.m_Vertices.PackFloats(positions, 3, 12, 1, 16, false);
        const float colors[4] = {start, 0.5f, 1.0f, 0.25f};
        compressed.m_FloatColors.PackFloats(colors, 4, 16, 1, 16, false);
        Mesh& mesh = MakeMesh("Colors");
        ASSERT_TRUE(compressed.Decompress(mesh));
        const int format = mesh.GetVertexData().GetChannel(VertexChannel::Color).format;
        EXPECT_EQ(start < 0 ? VertexComponentFormat::Float32 : VertexComponentFormat::UNorm8, format);
        ColorRGBA32 color[1];
        mesh.ExtractColors32(color);
        EXPECT_EQ(255, color[0].b);
    }
}

// Counts from a file that do not fit: every one is refused before anything
// is decoded, with the message, and the mesh keeps what it had.
TEST_F(CompressedMeshTest, CorruptRecordsLeaveTheMeshUnchanged)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*spoil)(CompressedMesh&);
    };
    // Each entry breaks one rule against a triangle packed at level 1. Ten positions do not divide
    // by 3, and 16 colour floats are four vertices instead of three. 1000 indices of 2 bits need
    // 250 bytes where three indices fill one. The triangle has no skin, so 4000 bone indices of 4
    // bits claim 2000 bytes that are not there.
    const Case cases[] = {
        {"positions of 10 items", [](CompressedMesh& c) { c.m_Vertices.m_NumItems = 10; }},
        {"bit size 33", [](CompressedMesh& c) { c.m_Vertices.m_BitSize = 33; }},
        {"data shorter than the items", [](CompressedMesh& c) { c.m_Triangles.m_NumItems = 1000; }},
        {"normal signs short", [](CompressedMesh& c) { c.m_NormalSigns.m_NumItems = 1; }},
        {"tangent signs short", [](CompressedMesh& c) { c.m_TangentSigns.m_NumItems = 3; }},
        {"colours for more vertices", [](CompressedMesh& c) { c.m_FloatColors.m_NumItems = 16; }},
        {"bone-index bits missing", [](CompressedMesh& c) {
             c.m_BoneIndices.m_NumItems = 4000;
             c.m_BoneIndices.m_BitSize = 4;
         }},
    };
    for (const Case& c : cases)
    {
        Mesh& source = MakeTriangle("Source");
        CompressedMesh compressed;
        compressed.Compress(source, GetMeshCompressionSettings(1));
        c.spoil(compressed);
        EXPECT_FALSE(compressed.IsConsistent()) << c.what;

        Mesh& target = MakeTriangle("Target");
        // Positions that differ from the source's make a partial decode visible: the first x would
        // turn from 7 into 0.
        const Vector3f marker[3] = {Vector3f(7, 7, 7), Vector3f(8, 8, 8), Vector3f(9, 9, 9)};
        target.SetVertices(marker, 3);
        CapturedMessages messages;
        EXPECT_FALSE(compressed.Decompress(target)) << c.what;
        EXPECT_TRUE(messages.Contains("Corrupt compressed mesh")) << c.what;
        std::vector<Vector3f> positions(3);
        target.ExtractVertices(positions.data());
        EXPECT_EQ(7.0f, positions[0].x) << c.what;
        EXPECT_EQ(3u, target.GetTotalIndexCount()) << c.what;
    }
}

// Weight streams that describe more or fewer vertices than there are, and
// bone indices that run out: nothing is written past the skin, nothing read
// past the indices, and unreached vertices keep weights 0.
TEST_F(CompressedMeshTest, SkinStreamsThatDoNotFitStayInside)
{
    struct Case
    {
        std::vector<uint32_t> weights;
        std::vector<uint32_t> bones;
        float lastVertexWeight0;
        int firstVertexBone1;
    };
    // In the last row 15 + 16 completes vertex 0 and each 31 completes one more, so all three
    // vertices get weights. They ask for four bone indices and only one exists, so the second slot
    // of vertex 0 keeps bone 0.
    const Case cases[] = {
        {{31, 31, 31, 31, 31}, {1, 1, 1, 1, 1}, 1.0f, 0},  // five vertices' weights for three
        {{31}, {2}, 0.0f, 0},                              // one vertex reached of three
        {{15, 16, 31, 31}, {4}, 1.0f, 0},                  // bone indices run out
    };
    for (const Case& c : cases)
    {
        CompressedMesh compressed;
        const float positions[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
        compressed.m_Vertices.PackFloats(positions, 3, 12, 3, 16, false);
        compressed.m_Weights.PackInts(c.weights.data(), uint32_t(c.weights.size()));
        compressed.m_BoneIndices.PackInts(c.bones.data(), uint32_t(c.bones.size()));
        Mesh& mesh = MakeMesh("Skin");
        ASSERT_TRUE(compressed.Decompress(mesh));
        const std::vector<BoneInfluence>& skin = mesh.GetSharedMeshData().m_Skin;
        ASSERT_EQ(3u, skin.size());
        EXPECT_EQ(c.lastVertexWeight0, skin[2].weight[0]) << c.weights.size();
        EXPECT_EQ(c.firstVertexBone1, skin[0].boneIndex[1]) << c.weights.size();
    }
}

TEST_F(CompressedMeshTest, WrittenPackedReadBackQuantisedAndClonedExactly)
{
    Mesh& source = MakeTriangle("Level3");
    source.SetMeshCompression(3);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(source, bytes, 0));
    dynamic_array<uint8_t> raw;
    // Level 0 writes the same mesh unpacked for the size comparison. The level has to go back to 3
    // afterwards, or the copy at the end would not be tried on a mesh marked for compression.
    source.SetMeshCompression(0);
    ASSERT_TRUE(WriteObjectToVector(source, raw, 0));
    EXPECT_LT(bytes.size(), raw.size()) << "the packed form is smaller";
    source.SetMeshCompression(3);

    Mesh& back = MakeMesh("Back");
    ASSERT_TRUE(ReadObjectFromVector(back, bytes, 0));
    EXPECT_EQ(3, back.GetMeshCompression());
    ASSERT_EQ(3, back.GetVertexCount());
    std::vector<Vector3f> before(3), after(3);
    source.ExtractVertices(before.data());
    back.ExtractVertices(after.data());
    for (int v = 0; v < 3; ++v)
    {
        // Level 3 stores positions in 10 bits, so over a range of 10 one step is 10 / 1023, about
        // 0.0098. The small extra allows for float rounding.
        EXPECT_NEAR(before[v].x, after[v].x, 10.0f / 1023 + 1e-5f);
        EXPECT_NEAR(before[v].z, after[v].z, 10.0f / 1023 + 1e-5f);
    }
    EXPECT_EQ(3u, back.GetTotalIndexCount());

    Mesh& clone = MakeMesh("Clone");
    // An object copy must not go through the lossy packing even though the level is 3, so the
    // vertex bytes have to match exactly and not just within a step.
    ASSERT_TRUE(CopySerialized(source, clone));
    ASSERT_EQ(source.GetVertexData().GetDataSize(), clone.GetVertexData().GetDataSize());
    EXPECT_EQ(0, memcmp(source.GetVertexData().GetDataPtr(), clone.GetVertexData().GetDataPtr(),
                        source.GetVertexData().GetDataSize()));
}
}
} // namespace compressed_mesh_tests
