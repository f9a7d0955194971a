/*
 * Runs DrawNodesBatched against a recording device and checks which nodes share a draw call. A
 * fake renderer service answers the batching code's questions about renderers and meshes from
 * plain structs, which travel as opaque object pointers. MakeMesh builds a mesh with real device
 * buffers, Node wraps it in a render node with its own fake renderer, and the tests then read the
 * recorded draws and the frame statistics. Both accumulate on the device, so a test that draws
 * more than once has to clear them in between.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"

namespace batching_tests
{
// A mesh of the fake mesh subsystem: interleaved floats in one stream and
// one submesh over all its indices.
struct FakeMesh
{
    // The layout describes the bytes in vertices; the batching code gets both when it merges
    // meshes itself, while buffers holds the device copy used when a mesh is drawn directly.
    ChannelLayout layout;
    uint32_t stride;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    int topology;
    int vertexCount;
    MeshDrawBuffers buffers;
};

struct FakeRenderer
{
    FakeMesh* mesh;
    // 0 means the renderer belongs to no static batch; another number names the batch it shares
    // with other renderers.
    int staticBatch;
};

// Renderers and meshes are the fakes above, handed around as opaque objects.
class FakeMeshes : public RendererServices
{
public:
    Object* GetRendererMesh(Object& renderer, int& outStaticBatch, Object*& outAdditional) override
    {
        // The cast is sound because Node stores FakeRenderer pointers in its nodes, and the same
        // holds for the FakeMesh casts in the methods below.
        const FakeRenderer& fake = reinterpret_cast<FakeRenderer&>(renderer);
        outStaticBatch = fake.staticBatch;
        outAdditional = nullptr;
        return reinterpret_cast<Object*>(fake.mesh);
    }
    bool GetMeshDrawBuffers(Object& mesh, uint32_t, Object*, MeshDrawBuffers& out) override
    {
        // The channel mask is ignored: the buffers come with a declaration for the whole mesh
        // layout, whatever the pass reads.
        out = reinterpret_cast<FakeMesh&>(mesh).buffers;
        return true;
    }
    int GetSubmeshCount(Object&) override { return 1; }
    bool GetSubmeshDrawRange(Object& mesh, int, bool, DrawBuffersRange& out) override
    {
        const FakeMesh& fake = reinterpret_cast<FakeMesh&>(mesh);
        // The range covers all indices from 0 and all vertices from 0, so a mesh drawn alone is
        // recorded with its full vertex count. Tests use that count to tell which mesh was drawn.
        out = {fake.topology, 0, static_cast<uint32_t>(fake.indices.size()), 0, 0, static_cast<uint32_t>(fake.vertexCount)};
        return true;
    }
    bool GetMeshBatchSource(Object& mesh, int, BatchVertexSource& out, const uint16_t*& outIndices) override
    {
        FakeMesh& fake = reinterpret_cast<FakeMesh&>(mesh);
        memset(&out, 0, sizeof(out));
        // These pointers lead into the mesh's own vectors, which must not be resized while a batch
        // is being built from them.
        out.streams[0] = fake.vertices.data();
        out.strides[0] = fake.stride;
        out.layout = fake.layout;
        outIndices = fake.indices.data();
        return true;
    }
};

class BatchingTest : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        // From here until TearDown, code that asks the renderer service slot is answered by the
        // fake meshes.
        override.reset(new ScopedServiceOverride<RendererServices>(GetRendererServicesSlot(), meshes));
        // The pass reads position, normal and one texture coordinate.
        bindings.Bind(kShaderChannelVertex, kVertexInputVertex);
        bindings.Bind(kShaderChannelNormal, kVertexInputNormal);
        bindings.Bind(kShaderChannelTexCoord0, kVertexInputTexCoord0);
    }

    void TearDown() override
    {
        // The buffers were created by the device, so they are deleted before the base TearDown
        // runs, and the service override is taken out before it too.
        for (auto& mesh : fakeMeshes)
        {
            device.DeleteVertexBuffer(mesh->buffers.streams[0].buffer);
            device.DeleteIndexBuffer(mesh->buffers.indexBuffer);
        }
        override.reset();
        RecordingDeviceTest::TearDown();
    }

    // A mesh of position, normal and texture coordinate (and colour when
    // asked), vertex i at (i, 0, 0), indices 0, 1, 2, 0, 2, 3, ... wrapping.
    FakeMesh* MakeMesh(int vertexCount, int indexCount, int topology = kPrimitiveTriangles, bool withColor = false)
    {
        std::unique_ptr<FakeMesh> mesh(new FakeMesh());
        // Channels left at zero count as absent, so a mesh made without colour has three channels.
        memset(&mesh->layout, 0, sizeof(mesh->layout));
        mesh->layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        mesh->layout.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
        mesh->layout.channels[kShaderChannelTexCoord0] = {0, 24, kChannelFormatFloat, 2};
        mesh->stride = 32;
        if (withColor)
        {
            // Colour follows the 32 bytes of the other channels as four bytes, which makes the
            // stride 36.
            mesh->layout.channels[kShaderChannelColor] = {0, 32, kChannelFormatByte, 4};
            mesh->stride = 36;
        }
        mesh->vertexCount = vertexCount;
        mesh->topology = topology;
        // Texture coordinates and colour keep these zero bytes; only position and normal are
        // written below.
        mesh->vertices.assign(size_t(vertexCount) * mesh->stride, 0);
        for (int v = 0; v < vertexCount; ++v)
        {
            // The x coordinate equals the vertex number, so a value read back from a batch shows
            // both which vertex it was and how far its node moved it.
            const float position[3] = {static_cast<float>(v), 0.0f, 0.0f};
            const float normal[3] = {0.0f, 1.0f, 0.0f};
            memcpy(mesh->vertices.data() + size_t(v) * mesh->stride, position, 12);
            memcpy(mesh->vertices.data() + size_t(v) * mesh->stride + 12, normal, 12);
        }
        // Index i is i modulo the vertex count. With 24 vertices and 36 indices the list runs from
        // 0 to 23 and then from 0 to 11, which makes 12 triangles.
        for (int i = 0; i < indexCount; ++i)
            mesh->indices.push_back(static_cast<uint16_t>(i % vertexCount));
        memset(&mesh->buffers, 0, sizeof(mesh->buffers));
        mesh->buffers.indexBuffer = device.CreateIndexBuffer();
        device.UpdateIndexBuffer(mesh->buffers.indexBuffer, 0, 0, mesh->indices.size() * 2, mesh->indices.data(), 0);
        VertexBuffer* vertices = device.CreateVertexBuffer();
        device.UpdateVertexBuffer(vertices, 0, 0, mesh->vertices.size(), mesh->vertices.data(), 0);
        mesh->buffers.streams[0] = {vertices, mesh->stride};
        mesh->buffers.streamCount = 1;
        mesh->buffers.declaration = device.GetVertexDeclaration(mesh->layout);
        fakeMeshes.push_back(std::move(mesh));
        // The pointer stays valid as more meshes are added, because the vector holds owning
        // pointers and growth does not move the meshes themselves.
        return fakeMeshes.back().get();
    }

    RenderNode Node(FakeMesh* mesh, float x, int transformType = 0, int staticBatch = 0)
    {
        // Every node gets a renderer of its own, so two nodes can share a mesh and still differ in
        // static batch. The fixture owns the renderer, and the node merely points at it.
        fakeRenderers.push_back(std::unique_ptr<FakeRenderer>(new FakeRenderer{mesh, staticBatch}));
        RenderNode node;
        node.worldMatrix.SetTranslate(Vector3f(x, 0.0f, 0.0f));
        node.renderer = reinterpret_cast<Object*>(fakeRenderers.back().get());
        node.subMeshIndex = 0;
        node.transformType = transformType;
        return node;
    }

    const GfxDeviceStats::DrawStats& Stats() const { return device.GetFrameStats().GetDrawStats(); }

    FakeMeshes meshes;
    std::unique_ptr<ScopedServiceOverride<RendererServices>> override;
    std::vector<std::unique_ptr<FakeMesh>> fakeMeshes;
    std::vector<std::unique_ptr<FakeRenderer>> fakeRenderers;
    VertexInputBindings bindings;
};

// Two cubes of 24 vertices and 36 indices become one draw of 48 vertices and 72 indices, or 24
// triangles. Vertex 5 of the second cube stood at x = 5 and is found at 105, so the node's
// translation has been baked into the vertices.
TEST_F(BatchingTest, TwoSmallCubesAreTransformedIntoOneDraw)
{
    FakeMesh* cube = MakeMesh(24, 36);
    const RenderNode nodes[2] = {Node(cube, 0.0f), Node(cube, 100.0f)};
    DrawNodesBatched(nodes, 2, true, bindings);
    ASSERT_EQ(1u, device.GetDraws().size());
    const RecordingGfxDevice::RecordedDraw& draw = device.GetDraws()[0];
    EXPECT_EQ(72u, draw.ranges[0].indexCount);
    EXPECT_EQ(48u, draw.ranges[0].vertexCount);
    EXPECT_EQ(1, Stats().dynamicBatches);
    EXPECT_EQ(2, Stats().dynamicBatchedObjects);
    EXPECT_EQ(24, Stats().dynamicBatchedPrimitives);
    // Stride 32 (position, normal, coordinate); the second cube moved by its node.
    EXPECT_EQ(32u, draw.stride);
    EXPECT_EQ(5.0f, VertexFloat(draw, 5, 0));
    EXPECT_EQ(105.0f, VertexFloat(draw, 24 + 5, 0));
    // Its indices are rebased past the first cube's vertices.
    EXPECT_EQ(24u, draw.indices[36]);
    // The batch is drawn with an identity world matrix.
    EXPECT_TRUE(draw.world.IsIdentity());
}

TEST_F(BatchingTest, MeshesBeyondTheLimitsAreDrawnAlone)
{
    struct LimitCase
    {
        int vertexCount;
        bool withColor; // a fourth channel the pass reads
    };
    // The first mesh has 301 vertices with 3 channels read, 903 in all. The second has fewer
    // vertices, but 4 channels make it 1000, so the channels the pass reads count as well as the
    // vertices.
    const LimitCase cases[] = {{301, false}, {250, true}};
    for (const LimitCase& limit : cases)
    {
        // The device is shared by both cases, so its draws and counters start afresh for each.
        device.ClearRecords();
        device.GetFrameStats().ResetFrameStats();
        // A copy for each case keeps the extra colour binding out of the fixture's own bindings.
        VertexInputBindings pass = bindings;
        if (limit.withColor)
            pass.Bind(kShaderChannelColor, kVertexInputColor);
        FakeMesh* big = MakeMesh(limit.vertexCount, 300, kPrimitiveTriangles, limit.withColor);
        const RenderNode nodes[2] = {Node(big, 0.0f), Node(big, 1.0f)};
        DrawNodesBatched(nodes, 2, true, pass);
        EXPECT_EQ(2u, device.GetDraws().size()) << limit.vertexCount;
        EXPECT_EQ(0, Stats().dynamicBatches) << limit.vertexCount;
        EXPECT_EQ(uint32_t(limit.vertexCount), device.GetDraws()[0].ranges[0].vertexCount);
    }
}

// Transform type 4 marks the middle node as mirrored. Nodes 0 and 1 form one batch, node 2 is
// drawn alone, and nodes 3 and 4 form another: three draws, two batches and four batched objects.
// Order is kept, so the runs on either side of the mirrored node are not merged.
TEST_F(BatchingTest, AMirroredNodeEndsARunAndIsDrawnWithMirroredWinding)
{
    FakeMesh* cube = MakeMesh(24, 36);
    const RenderNode nodes[5] = {Node(cube, 0.0f), Node(cube, 1.0f), Node(cube, 2.0f, 4), Node(cube, 3.0f), Node(cube, 4.0f)};
    DrawNodesBatched(nodes, 5, true, bindings);
    ASSERT_EQ(3u, device.GetDraws().size());
    EXPECT_EQ(2, Stats().dynamicBatches);
    EXPECT_EQ(4, Stats().dynamicBatchedObjects);
    // The mirrored node alone, from the mesh's own buffers at its own matrix.
    EXPECT_EQ(24u, device.GetDraws()[1].ranges[0].vertexCount);
    EXPECT_EQ(2.0f, device.GetDraws()[1].world.GetPosition().x);
    EXPECT_FALSE(device.GetDraws()[0].mirrored);
    EXPECT_TRUE(device.GetDraws()[1].mirrored);
    EXPECT_FALSE(device.GetDraws()[2].mirrored);
}

// A line strip has no equivalent of a degenerate triangle: joining two strips would draw a visible
// line between the meshes.
TEST_F(BatchingTest, LineStripsAreNeverDynamicallyBatched)
{
    FakeMesh* lines = MakeMesh(8, 8, kPrimitiveLineStrip);
    const RenderNode nodes[3] = {Node(lines, 0.0f), Node(lines, 1.0f), Node(lines, 2.0f)};
    DrawNodesBatched(nodes, 3, true, bindings);
    EXPECT_EQ(3u, device.GetDraws().size());
    EXPECT_EQ(0, Stats().dynamicBatches);
}

// Winding alternates along a strip, so each mesh must begin at an even position to keep its
// facing. The first strip's 5 indices are padded to 6 and the join adds 2, which puts the second
// strip's first index at position 8. Without the padding it would begin at 7 and its triangles
// would be flipped.
TEST_F(BatchingTest, StripsAreJoinedByDegenerateTrianglesAndKeepTheirWinding)
{
    FakeMesh* odd = MakeMesh(5, 5, kPrimitiveTriangleStrip); // indices 0-4
    const RenderNode nodes[2] = {Node(odd, 0.0f), Node(odd, 10.0f)};
    DrawNodesBatched(nodes, 2, true, bindings);
    ASSERT_EQ(1u, device.GetDraws().size());
    const std::vector<uint16_t>& indices = device.GetDraws()[0].indices;
    // First strip, padded to an even length; the join; the second strip rebased by 5, padded.
    const std::vector<uint16_t> expected = {0, 1, 2, 3, 4, 4, 4, 5, 5, 6, 7, 8, 9, 9};
    ASSERT_EQ(expected.size(), device.GetDraws()[0].ranges[0].indexCount);
    EXPECT_EQ(expected, std::vector<uint16_t>(indices.begin(), indices.begin() + expected.size()));
}

// Batches 7, 7, 8, 7 give three draws with 2, 1 and 1 ranges. The last node does not rejoin the
// first draw, since that would move it ahead of batch 8. A draw with a single range still counts
// as a static batch, and the joining happens with dynamic batching turned off.
TEST_F(BatchingTest, NodesOfOneStaticBatchDrawWithOneCallUntilAnotherBatchIntervenes)
{
    FakeMesh* combined = MakeMesh(24, 36);
    FakeMesh* other = MakeMesh(24, 36);
    const RenderNode nodes[4] = {Node(combined, 0.0f, 0, 7), Node(combined, 0.0f, 0, 7), Node(other, 0.0f, 0, 8),
                                 Node(combined, 0.0f, 0, 7)};
    DrawNodesBatched(nodes, 4, false, bindings);
    ASSERT_EQ(3u, device.GetDraws().size());
    EXPECT_EQ(2u, device.GetDraws()[0].ranges.size());
    EXPECT_EQ(1u, device.GetDraws()[2].ranges.size());
    EXPECT_EQ(3, Stats().staticBatches);
    EXPECT_EQ(4, Stats().staticBatchedSubmeshes);
    EXPECT_EQ(12 * 4, Stats().staticBatchedPrimitives);
}

// With no static batch and no dynamic batching nothing is merged, so the node's translation stays
// in the world matrix and is not written into vertices.
TEST_F(BatchingTest, WithoutDynamicBatchingEveryNodeIsDrawnAtItsOwnMatrix)
{
    FakeMesh* cube = MakeMesh(24, 36);
    const RenderNode nodes[2] = {Node(cube, 3.0f), Node(cube, 6.0f)};
    DrawNodesBatched(nodes, 2, false, bindings);
    ASSERT_EQ(2u, device.GetDraws().size());
    EXPECT_EQ(3.0f, device.GetDraws()[0].world.GetPosition().x);
    EXPECT_EQ(6.0f, device.GetDraws()[1].world.GetPosition().x);
}

// A node that carries its renderer's mesh (as the loops' view records hold
// it) draws with what it carries, not with what the renderer answers now;
// one carrying no mesh is left out and the nodes after it still draw.
TEST_F(BatchingTest, NodesCarryingTheirMeshDrawWithItAndOneCarryingNoneIsLeftOut)
{
    FakeMesh* cube = MakeMesh(24, 36);
    FakeMesh* quad = MakeMesh(4, 6);
    FakeMesh* big = MakeMesh(301, 300); // too big to batch, were the renderer asked
    // Fills in what a node can carry: the mesh, its static batch and no additional object. A null
    // mesh still sets the flag, which makes it differ from a node that carries nothing.
    const auto carry = [](RenderNode& node, FakeMesh* mesh, int staticBatch) {
        node.hasDrawInfo = true;
        node.drawInfo = NodeDrawInfo{reinterpret_cast<Object*>(mesh), staticBatch, nullptr};
    };

    // One by one: the carried quad, nothing for the node carrying no mesh,
    // then a node that carries nothing asks its renderer (the cube).
    RenderNode apart[3] = {Node(cube, 0.0f), Node(cube, 1.0f), Node(cube, 2.0f)};
    carry(apart[0], quad, 0);
    carry(apart[1], nullptr, 0);
    DrawNodesBatched(apart, 3, false, bindings);
    ASSERT_EQ(2u, device.GetDraws().size());
    EXPECT_EQ(4u, device.GetDraws()[0].ranges[0].vertexCount);
    EXPECT_EQ(0.0f, device.GetDraws()[0].world.GetPosition().x);
    EXPECT_EQ(24u, device.GetDraws()[1].ranges[0].vertexCount);
    EXPECT_EQ(2.0f, device.GetDraws()[1].world.GetPosition().x);

    // Merged: renderers of a mesh too big to batch carrying the quad.
    device.ClearRecords();
    device.GetFrameStats().ResetFrameStats();
    RenderNode merged[2] = {Node(big, 0.0f), Node(big, 10.0f)};
    carry(merged[0], quad, 0);
    carry(merged[1], quad, 0);
    DrawNodesBatched(merged, 2, true, bindings);
    ASSERT_EQ(1u, device.GetDraws().size());
    // Two quads of 4 vertices give 8; had the renderers been asked, their 301-vertex mesh would
    // have led to two separate draws.
    EXPECT_EQ(8u, device.GetDraws()[0].ranges[0].vertexCount);
    EXPECT_EQ(1, Stats().dynamicBatches);

    // A static batch the records name, where the renderers name none.
    device.ClearRecords();
    device.GetFrameStats().ResetFrameStats();
    RenderNode combined[2] = {Node(cube, 0.0f), Node(cube, 0.0f)};
    carry(combined[0], cube, 7);
    carry(combined[1], cube, 7);
    DrawNodesBatched(combined, 2, false, bindings);
    ASSERT_EQ(1u, device.GetDraws().size());
    EXPECT_EQ(2u, device.GetDraws()[0].ranges.size());
    EXPECT_EQ(1, Stats().staticBatches);
}

// A long run of small meshes, drawn again, takes nothing from the heap
// for the run's own records, temporary or not.
TEST_F(BatchingTest, AWarmLongRunTakesNothingFromTheHeap)
{
    FakeMesh* quad = MakeMesh(4, 6);
    std::vector<RenderNode> nodes;
    for (int i = 0; i < 4000; ++i)
        nodes.push_back(Node(quad, float(i)));
    // The first run lets buffers grow to the size the run needs. Only the second, with 4000 quads
    // or 16000 vertices again, is measured.
    DrawNodesBatched(nodes.data(), int(nodes.size()), true, bindings);
    device.ClearRecords();
    device.GetFrameStats().ResetFrameStats();
    SetAllocationCounting(true);
    DrawNodesBatched(nodes.data(), int(nodes.size()), true, bindings);
    // The counts are read before counting is switched off, and the checks come after, so the
    // test's own work stays out of them.
    const uint32_t temporary = GetAllocationCount(kMemTempAlloc) + GetAllocationCount(kMemTempOverflow);
    SetAllocationCounting(false);
    EXPECT_EQ(0u, temporary);
    EXPECT_EQ(1, Stats().dynamicBatches);
    EXPECT_EQ(4000, Stats().dynamicBatchedObjects);
}

// Each index becomes source - 10 + base, so 10, 11, 12 turn into 0, 1, 2 with base 0 and into 20,
// 21, 22 with base 20. A base of 0 marks the first mesh, which needs no join. The returned count
// includes the join, and the odd count of 3 is not padded here.
TEST(BatchIndices, CopyIndicesRebasedJoinsStripsOnlyAfterTheFirstMesh)
{
    const uint16_t source[3] = {10, 11, 12};
    // The 99 plays the last index of a previous strip. A join reads the element just before the
    // destination, so the calls write from out + 1 and a caller must have a valid index there.
    uint16_t out[8] = {99, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(3u, CopyIndicesRebased(out + 1, source, 3, 10, 0, true));
    EXPECT_EQ(0, out[1]);
    EXPECT_EQ(2, out[3]);
    // With a base the previous last index and the first new one come first.
    EXPECT_EQ(5u, CopyIndicesRebased(out + 1, source, 3, 10, 20, true));
    EXPECT_EQ((std::vector<uint16_t>{99, 99, 20, 20, 21, 22}), std::vector<uint16_t>(out, out + 6));
}
}
