/*
 * Checks how a mesh gets from its CPU data to a draw: upload, choice of vertex layout, and the
 * declaration handed to the device. Most tests build a mesh through the fixture, ask for its draw
 * buffers or upload it, then inspect the mesh, the returned buffers or what the recording device
 * noted. The layout tests work on the layout cache alone, combining channel masks and up to two
 * layouts. Device abilities are shared global state, so small guard objects change them and put
 * them back; the upload or layout call under test has to run while its guard is alive.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Mesh/VertexData.h"
#include "Runtime/Meshes/Mesh/VertexLayout.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"

namespace mesh_drawing_tests
{
// Owns the meshes its tests make, and ties their lifetime to that of the recording device.
class MeshDrawingTest : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        RecordingDeviceTest::SetUp();
    }
    void TearDown() override
    {
        // The meshes go first, while the device still exists, because an uploaded mesh holds
        // buffers made by that device.
        for (Mesh* mesh : m_Meshes)
            DestroyObjectWithChecks(mesh);
        RecordingDeviceTest::TearDown();
    }
    // Returns a mesh with vertexCount vertices spaced one unit apart along x, and no indices. The
    // fixture keeps the pointer and destroys the mesh, so callers get a reference and must not
    // delete it.
    Mesh& MakeMesh(uint32_t vertexCount)
    {
        Mesh* mesh = Mesh::Create();
        mesh->SetName("Drawn");
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions(vertexCount);
        for (uint32_t i = 0; i < vertexCount; ++i)
            positions[i] = Vector3f(float(i), 0, 0);
        mesh->SetVertices(positions.data(), vertexCount);
        return *mesh;
    }
    // Binds the position and nothing else, so a recorded draw has a stride of 12 bytes: three
    // floats per vertex.
    static VertexInputBindings PositionBindings()
    {
        VertexInputBindings bindings;
        bindings.Bind(kShaderChannelVertex, kVertexInputVertex);
        return bindings;
    }

private:
    std::vector<Mesh*> m_Meshes;
};

TEST_F(MeshDrawingTest, QuadSubmeshUploadsBothFormsAndDrawsTheTriangles)
{
    Mesh& mesh = MakeMesh(8);
    const uint32_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(mesh.SetIndicesFromInts(0, quads, 8, kMeshTopologyQuads));
    ASSERT_TRUE(DrawMeshSubmesh(PositionBindings(), mesh, 0, nullptr));
    ASSERT_EQ(1u, device.GetDraws().size());
    const RecordingGfxDevice::RecordedDraw& draw = device.GetDraws()[0];
    // The index buffer holds the 8 quad indices followed by 12 triangle indices, six for each of
    // the two quads.
    EXPECT_EQ(20u, draw.indices.size());
    // Each quad a, b, c, d is split along its first diagonal into a, b, c and a, c, d: 4, 5, 6, 7
    // becomes 4, 5, 6 and 4, 6, 7.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}),
              std::vector<uint16_t>(draw.indices.begin() + 8, draw.indices.end()));
    ASSERT_EQ(1u, draw.ranges.size());
    EXPECT_EQ(kPrimitiveTriangles, draw.ranges[0].topology);
    // The triangles start behind the quads: 8 indices of 2 bytes each make 16 bytes.
    EXPECT_EQ(16u, draw.ranges[0].firstIndexByte);
    EXPECT_EQ(12u, draw.ranges[0].indexCount);
    EXPECT_EQ(12u, draw.stride);
    // 8 vertices of 12 bytes each.
    EXPECT_EQ(96u, draw.vertices.size());
}

TEST_F(MeshDrawingTest, UploadHappensOnlyWhenDirtyAndReleasesItsReference)
{
    Mesh& mesh = MakeMesh(3);
    const uint32_t tri[3] = {0, 1, 2};
    mesh.SetIndicesFromInts(0, tri, 3, kMeshTopologyTriangles);
    MeshDrawBuffers buffers;
    mesh.GetDrawBuffers(buffers, 1, nullptr);
    EXPECT_FALSE(mesh.AreVerticesDirty());
    EXPECT_FALSE(mesh.AreIndicesDirty());
    // The upload holds its own reference to the shared record while it works. Were it not given
    // back, the count would stay above 1 and the next edit would see a record in use elsewhere.
    EXPECT_EQ(1, mesh.GetSharedMeshData().GetRefCount());
    EXPECT_NE(nullptr, buffers.indexBuffer);
    EXPECT_EQ(1, buffers.streamCount);
    EXPECT_NE(nullptr, buffers.declaration);

    // Index data under two bytes releases the index buffer.
    mesh.SetIndicesFromInts(0, tri, 0, kMeshTopologyTriangles);
    mesh.GetDrawBuffers(buffers, 1, nullptr);
    EXPECT_EQ(nullptr, buffers.indexBuffer);
}

TEST_F(MeshDrawingTest, IdenticalLayoutsShareOneVertexLayout)
{
    // The vertex counts differ on purpose: a layout describes the channels, not how many vertices
    // there are.
    Mesh& first = MakeMesh(3);
    Mesh& second = MakeMesh(5);
    MeshDrawBuffers buffers;
    first.GetDrawBuffers(buffers, 1, nullptr);
    second.GetDrawBuffers(buffers, 1, nullptr);
    ASSERT_NE(nullptr, first.GetVertexLayout());
    EXPECT_EQ(first.GetVertexLayout()->GetId(), second.GetVertexLayout()->GetId());
    const Vector3f normals[5] = {};
    second.SetNormals(normals, 5);
    // The buffers are fetched again before the ids are compared, so the second mesh has been
    // through an upload with its new normals.
    second.GetDrawBuffers(buffers, 1, nullptr);
    EXPECT_NE(first.GetVertexLayout()->GetId(), second.GetVertexLayout()->GetId());
}

ChannelInfo Info(const ChannelLayout& layout, int channel) { return layout.channels[channel]; }

TEST(VertexLayoutDeclaration, MissingTextureSetsAliasOrDrop)
{
    const uint32_t pos = 1u << VertexChannel::Position, normal = 1u << VertexChannel::Normal;
    const uint32_t uv0 = 1u << VertexChannel::UV0, uv1 = 1u << VertexChannel::UV1;
    const uint32_t uv2 = 1u << VertexChannel::UV2, uv3 = 1u << VertexChannel::UV3;
    // Layouts come from a shared cache, which is why these tests never free the ones they get.
    VertexLayout* withUV0 = GetVertexLayoutCache().GetLayoutForChannels(pos | uv0);
    // UV1 is missing from this layout. It must take UV0's place in the data whether or not the
    // caller asked for UV0 as well.
    for (uint32_t requested : {pos | uv0 | uv1, pos | uv1})
    {
        const ChannelLayout out = withUV0->BuildDeclarationLayout(withUV0->RestrictRequestedChannels(requested), nullptr);
        // The whole channel record is compared, so UV1 has to read the same stream, offset, format
        // and dimension as UV0.
        EXPECT_TRUE(Info(out, VertexChannel::UV1) == Info(withUV0->GetChannels(), VertexChannel::UV0)) << requested;
    }
    VertexLayout* withUV3 = GetVertexLayoutCache().GetLayoutForChannels(pos | uv3);
    // There is no UV0 here to stand in for UV2, so UV2 is dropped from the request. UV3 is present
    // but does not serve as a substitute.
    EXPECT_EQ(pos | uv3, withUV3->RestrictRequestedChannels(pos | uv2 | uv3));
    // Absent normals are not asked for; absent positions keep their bit and stay zero.
    VertexLayout* onlyUV = GetVertexLayoutCache().GetLayoutForChannels(uv0);
    EXPECT_EQ(pos | uv0, onlyUV->RestrictRequestedChannels(pos | normal | uv0));
    const ChannelLayout out = onlyUV->BuildDeclarationLayout(pos | uv0, nullptr);
    // A dimension of 0 marks a channel with no data behind it.
    EXPECT_EQ(0, Info(out, VertexChannel::Position).dimension);
}

TEST(VertexLayoutDeclaration, SecondLayoutChannelsFollowTheFirstStreams)
{
    const uint32_t pos = 1u << VertexChannel::Position, uv1 = 1u << VertexChannel::UV1;
    VertexLayout* first = GetVertexLayoutCache().GetLayoutForChannels(pos);
    VertexLayout* second = GetVertexLayoutCache().GetLayoutForChannels(uv1);
    const ChannelLayout out = first->BuildDeclarationLayout(pos | uv1, second);
    // The first layout uses stream 0 alone, so the second layout's stream 0 becomes stream 1 in
    // the combined declaration.
    EXPECT_EQ(1, Info(out, VertexChannel::UV1).stream);
    EXPECT_EQ(2, Info(out, VertexChannel::UV1).dimension);
    // Combining works on the returned copy. The cached first layout must keep its single stream,
    // as other meshes may share it.
    EXPECT_EQ(1, first->GetStreamCount());
}
}

namespace mesh_drawing_tests
{
TEST_F(MeshDrawingTest, NonReadableMeshesFreeTheirDataAfterUploadUnlessSkinned)
{
    struct Case
    {
        bool skinned;
        bool stayReadable;
        bool vertexDataKept;
    };
    // The data goes only in the first row, where the mesh is neither skinned nor kept readable.
    // Skinning still needs the CPU vertices, so the third row keeps them although the mesh is not
    // readable.
    const Case cases[] = {{false, false, false}, {false, true, true}, {true, false, true}};
    for (const Case& c : cases)
    {
        Mesh& mesh = MakeMesh(3);
        const uint32_t tri[3] = {0, 1, 2};
        mesh.SetIndicesFromInts(0, tri, 3, kMeshTopologyTriangles);
        if (c.skinned)
        {
            BoneInfluence skin[3] = {};
            mesh.SetBoneWeights(skin, 3);
        }
        // The argument means "no longer readable", the opposite of the table's column, hence the
        // negation.
        mesh.UploadMeshData(!c.stayReadable);
        EXPECT_EQ(c.vertexDataKept, mesh.GetVertexData().GetDataPtr() != nullptr) << c.skinned << c.stayReadable;
        // The index data shares the fate of the vertex data, so the total index count drops to 0
        // when it is freed.
        EXPECT_EQ(c.vertexDataKept, mesh.GetTotalIndexCount() != 0) << c.skinned << c.stayReadable;
        // The vertex count outlives the vertex bytes, and the buffers fetched below show that the
        // mesh can still be drawn from its uploaded copy.
        EXPECT_EQ(3, mesh.GetVertexCount());
        MeshDrawBuffers buffers;
        mesh.GetDrawBuffers(buffers, 1, nullptr);
        EXPECT_EQ(1, buffers.streamCount);
        EXPECT_NE(nullptr, buffers.indexBuffer);
    }
}

// Sets two capability flags for the test's length.
class VertexFormatCaps
{
public:
    // The old flags are saved in the initialiser list, before the body overwrites them.
    VertexFormatCaps(bool halfFloats, bool signedBytes)
        : m_Caps(GetGraphicsCaps()), m_Half(m_Caps.has16BitFloatVertex), m_Signed(m_Caps.hasSignedByteVertex)
    {
        m_Caps.has16BitFloatVertex = halfFloats;
        m_Caps.hasSignedByteVertex = signedBytes;
    }
    ~VertexFormatCaps()
    {
        m_Caps.has16BitFloatVertex = m_Half;
        m_Caps.hasSignedByteVertex = m_Signed;
    }

private:
    // Declared ahead of the saved flags, because members are initialised in declaration order and
    // the flags are read through this reference.
    GpuCapabilities& m_Caps;
    bool m_Half;
    bool m_Signed;
};

// Writes -1, 0 or 1 as component i of a Float16 or SNorm8 vertex value.
void StoreUnitComponent(uint8_t* value, int i, int format, float unit)
{
    // Signed bytes map 1 to 127 and -1 to -127, so -128 is never written.
    if (format == VertexComponentFormat::SNorm8)
    {
        reinterpret_cast<int8_t*>(value)[i] = static_cast<int8_t>(unit * 127.0f);
        return;
    }
    // 0x3C00 and 0xBC00 are exactly 1 and -1 as 16-bit floats. No general conversion is needed,
    // since the callers pass only -1, 0 and 1.
    const uint16_t half = unit > 0.0f ? 0x3C00 : unit < 0.0f ? 0xBC00 : 0;
    // Component i lies 2 * i bytes in. Copying the bytes avoids a cast to a 16-bit pointer on raw
    // byte data.
    std::memcpy(value + i * 2, &half, 2);
}

TEST_F(MeshDrawingTest, ChannelsTheDeviceCannotReadBecomeFloatsBeforeUpload)
{
    struct Case
    {
        const char* what;
        bool halfFloats;
        bool signedBytes;
        int storedFormat;
        int normalFormat;
        int normalDimension;
        int tangentFormat;
    };
    const int kHalf = VertexComponentFormat::Float16;
    const int kSigned = VertexComponentFormat::SNorm8;
    const int kFloat = VertexComponentFormat::Float32;
    // A format is converted only when its own support is missing: in the last row the device lacks
    // half floats, yet the signed-byte channels stay as they are. A converted normal shrinks from
    // 4 components to 3, while a tangent keeps 4 because its w matters.
    const Case cases[] = {
        {"half normal, no half support", false, true, kHalf, kFloat, 3, kFloat},
        {"half normal, half support", true, true, kHalf, kHalf, 4, kHalf},
        {"signed-byte normal, no signed-byte support", true, false, kSigned, kFloat, 3, kFloat},
        {"signed-byte normal, signed-byte support", true, true, kSigned, kSigned, 4, kSigned},
        {"signed-byte normal, only half floats missing", false, true, kSigned, kSigned, 4, kSigned},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made inside the loop, so each row's flags are restored before the next row sets its own.
        VertexFormatCaps caps(c.halfFloats, c.signedBytes);
        Mesh& mesh = MakeMesh(3);
        const Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(-1, 0, 0)};
        const Vector4f tangents[3] = {Vector4f(1, 0, 0, -1), Vector4f(0, 0, 1, 1), Vector4f(0, -1, 0, 1)};
        ChannelFormat formats[VertexChannel::Count];
        // Starts from the mesh's present formats, so only the normal and tangent entries change
        // and the position stays Float32.
        mesh.GetVertexData().GetChannelFormats(formats);
        formats[VertexChannel::Normal] = ChannelFormat{static_cast<uint8_t>(c.storedFormat), 4};
        formats[VertexChannel::Tangent] = ChannelFormat{static_cast<uint8_t>(c.storedFormat), 4};
        const uint32_t added = (1u << VertexChannel::Normal) | (1u << VertexChannel::Tangent);
        ASSERT_TRUE(mesh.SetVertexCountAndChannelFormats(3, mesh.GetChannelMask() | added, added, formats));
        // The iterators are fetched after the layout change, as they point into the newly laid out
        // vertex data.
        const VertexChannelIterator normalOut = mesh.GetChannelIterator(VertexChannel::Normal, c.storedFormat, 4);
        const VertexChannelIterator tangentOut = mesh.GetChannelIterator(VertexChannel::Tangent, c.storedFormat, 4);
        ASSERT_NE(nullptr, normalOut.pointer);
        ASSERT_NE(nullptr, tangentOut.pointer);
        for (uint32_t v = 0; v < 3; ++v)
        {
            for (int i = 0; i < 4; ++i)
            {
                // The stored normal has four components but only three mean something, so the
                // fourth is filled with 0.
                StoreUnitComponent(normalOut.At(v), i, c.storedFormat, i < 3 ? normals[v][i] : 0.0f);
                StoreUnitComponent(tangentOut.At(v), i, c.storedFormat, tangents[v][i]);
            }
        }

        // Passing false keeps the mesh readable, so its converted CPU data can still be inspected
        // below.
        mesh.UploadMeshData(false);
        const VertexData& data = mesh.GetVertexData();
        EXPECT_EQ(c.normalFormat, data.GetChannel(VertexChannel::Normal).format);
        EXPECT_EQ(c.normalDimension, data.GetChannel(VertexChannel::Normal).dimension);
        EXPECT_EQ(c.tangentFormat, data.GetChannel(VertexChannel::Tangent).format);
        EXPECT_EQ(4, data.GetChannel(VertexChannel::Tangent).dimension);
        EXPECT_EQ(kFloat, data.GetChannel(VertexChannel::Position).format);
        Vector3f normalsBack[3];
        Vector4f tangentsBack[3];
        // Reading the values back shows that the bytes were converted and not merely relabelled
        // with a new format.
        mesh.ExtractNormals(normalsBack);
        mesh.ExtractTangents(tangentsBack);
        for (int v = 0; v < 3; ++v)
        {
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(normals[v][i], normalsBack[v][i], 0.01f) << v;
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(tangents[v][i], tangentsBack[v][i], 0.01f) << v;
        }
    }
}

TEST_F(MeshDrawingTest, SetBoneWeightsAppliesTheDeviceFormats)
{
    VertexFormatCaps caps(false, false);
    Mesh& mesh = MakeMesh(3);
    ChannelFormat formats[VertexChannel::Count];
    mesh.GetVertexData().GetChannelFormats(formats);
    formats[VertexChannel::Normal] = ChannelFormat{VertexComponentFormat::Float16, 4};
    const uint32_t normal = 1u << VertexChannel::Normal;
    ASSERT_TRUE(mesh.SetVertexCountAndChannelFormats(3, mesh.GetChannelMask() | normal, normal, formats));
    // Makes sure that setting the formats alone converts nothing. The change to Float32 seen below
    // is then the work of SetBoneWeights.
    ASSERT_EQ(VertexComponentFormat::Float16, mesh.GetVertexData().GetChannel(VertexChannel::Normal).format);
    const BoneInfluence skin[3] = {};
    ASSERT_TRUE(mesh.SetBoneWeights(skin, 3));
    EXPECT_EQ(VertexComponentFormat::Float32, mesh.GetVertexData().GetChannel(VertexChannel::Normal).format);
    EXPECT_EQ(3, mesh.GetVertexData().GetChannel(VertexChannel::Normal).dimension);
}

// An upload of a mesh already laid out for the device keeps its data as it
// is: no new record beside the one a skinning job still reads, no new version,
// nothing to upload again.
TEST_F(MeshDrawingTest, UploadingAnUnchangedMeshAgainKeepsItsRecord)
{
    for (const bool skinned : {true, false})
    {
        Mesh& mesh = MakeMesh(3);
        if (skinned)
        {
            const BoneInfluence skin[3] = {};
            ASSERT_TRUE(mesh.SetBoneWeights(skin, 3));
        }
        // The first upload does whatever conversion and copying is due, leaving a settled mesh for
        // the second one to leave alone.
        mesh.UploadMeshData(false);
        ASSERT_FALSE(mesh.AreVerticesDirty()) << skinned;
        // Stands in for the skinning job: with this extra reference held, a write to the mesh
        // would have to go to a new record, and the address comparison below would catch it.
        SharedMeshData& held = mesh.AcquireSharedMeshData();
        const uint64_t version = mesh.GetDataVersion();

        mesh.UploadMeshData(false);
        EXPECT_EQ(&held, &mesh.GetSharedMeshData()) << skinned;
        EXPECT_EQ(version, mesh.GetDataVersion()) << skinned;
        EXPECT_FALSE(mesh.AreVerticesDirty()) << skinned;
        // Gives back the reference taken above, so the fixture's teardown finds the record held by
        // the mesh alone.
        held.Release();
    }
}

// Sets the device's always-required channel mask for the test's length.
class RequiredChannelsCaps
{
public:
    explicit RequiredChannelsCaps(int mask) : m_Caps(GetGraphicsCaps()), m_Saved(m_Caps.requiredChannelMask)
    {
        // Replaces the whole mask and does not add to it, so a test sees exactly the required
        // channels it names.
        m_Caps.requiredChannelMask = mask;
    }
    ~RequiredChannelsCaps() { m_Caps.requiredChannelMask = m_Saved; }

private:
    GpuCapabilities& m_Caps;
    int m_Saved;
};

TEST_F(MeshDrawingTest, AMeshWithoutColoursGetsTheDefaultColourStreamWhenTheDeviceRequiresIt)
{
    const uint32_t pos = 1u << VertexChannel::Position, color = 1u << VertexChannel::Color;
    struct Case
    {
        const char* what;
        int requiredMask;
        uint32_t requested;
        bool meshHasColors;
        bool whiteStream;
    };
    // The extra stream appears only when three things hold together: the device requires colours,
    // the caller asks for them and the mesh has none. Each later row breaks one of these. The
    // required mask is written in shader channel bits, the request in vertex channel bits.
    const Case cases[] = {
        {"required, requested, no colours", 1 << kShaderChannelColor, pos | color, false, true},
        {"not required", 0, pos | color, false, false},
        {"colours not requested", 1 << kShaderChannelColor, pos, false, false},
        {"mesh has colours", 1 << kShaderChannelColor, pos | color, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RequiredChannelsCaps caps(c.requiredMask);
        Mesh& mesh = MakeMesh(5);
        const uint32_t tri[3] = {0, 1, 2};
        ASSERT_TRUE(mesh.SetIndicesFromInts(0, tri, 3, kMeshTopologyTriangles));
        if (c.meshHasColors)
        {
            const ColorRGBA32 red[5] = {};
            mesh.SetColors32(red, 5);
        }
        MeshDrawBuffers out;
        mesh.GetDrawBuffers(out, c.requested, nullptr);
        const int ownStreams = mesh.GetVertexLayout()->GetStreamCount();
        // The default colour comes as one stream more than the mesh's own, so the mesh's streams
        // keep their numbers.
        ASSERT_EQ(ownStreams + (c.whiteStream ? 1 : 0), out.streamCount);
        // Built while the guard is still alive, because the result depends on the device's
        // required mask.
        ChannelLayout expected = mesh.GetVertexLayout()->BuildDeclarationLayout(c.requested, nullptr);
        if (c.whiteStream)
        {
            // Streams count from 0, so the added one sits at index ownStreams.
            const VertexStreamSource& white = out.streams[ownStreams];
            EXPECT_EQ(4u, white.stride);
            ASSERT_NE(nullptr, white.buffer);
            // One 4-byte colour for each of the 5 vertices needs 20 bytes. The check allows a
            // larger buffer.
            EXPECT_GE(white.buffer->GetBufferSize(), 5u * 4);
            EXPECT_TRUE((Info(expected, VertexChannel::Color) ==
                         ChannelInfo{static_cast<uint8_t>(ownStreams), 0, VertexComponentFormat::UNorm8, 4}));
        }
        else if (!c.meshHasColors)
        {
            // With no colours in the mesh and no default stream, the channel stays in the layout
            // as absent.
            EXPECT_EQ(0, Info(expected, VertexChannel::Color).dimension);
        }
        // Comparing pointers works because the device hands back the same declaration for an equal
        // layout.
        EXPECT_EQ(device.GetVertexDeclaration(expected), out.declaration);
    }
}

TEST(VertexLayoutDeclaration, TheDefaultColourRecordFollowsTheSecondLayoutsStreams)
{
    RequiredChannelsCaps caps(1 << kShaderChannelColor);
    const uint32_t pos = 1u << VertexChannel::Position, uv1 = 1u << VertexChannel::UV1;
    const uint32_t color = 1u << VertexChannel::Color;
    VertexLayout* first = GetVertexLayoutCache().GetLayoutForChannels(pos);
    VertexLayout* second = GetVertexLayoutCache().GetLayoutForChannels(uv1);
    const ChannelLayout out = first->BuildDeclarationLayout(pos | color | uv1, second);
    // The position uses stream 0 and the second layout's UV1 stream 1, so the default colour gets
    // stream 2. Counting only the first layout's streams would put it on stream 1, on top of UV1.
    EXPECT_EQ(2, Info(out, VertexChannel::Color).stream);
    EXPECT_EQ(VertexComponentFormat::UNorm8, Info(out, VertexChannel::Color).format);
    EXPECT_EQ(4, Info(out, VertexChannel::Color).dimension);
}

// A plain TEST without the recording device, so this upload has nowhere to send the vertices.
TEST(MeshUploadWithoutDevice, NonReadableMeshKeepsItsDataUntilUploaded)
{
    EnsureClassesAndMessagesReady();
    Mesh* mesh = Mesh::Create();
    const Vector3f positions[3] = {};
    mesh->SetVertices(positions, 3);
    mesh->UploadMeshData(true);
    // The readable flag changes at once, while the data stays: freeing it now would lose the only
    // copy of the vertices.
    EXPECT_FALSE(mesh->GetIsReadable());
    EXPECT_NE(nullptr, mesh->GetVertexData().GetDataPtr());
    // No fixture owns this mesh, so the test destroys it itself.
    DestroyObjectWithChecks(mesh);
}
}
