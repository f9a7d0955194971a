/*
 * Drives the dynamic vertex buffer through its cycle: GetChunk hands out write pointers,
 * ReleaseChunk says how much was used, and DrawChunk draws the chunk released last. The results
 * are read from the device's recorded draws or from the size of the vertex buffer. Quad and empty
 * chunks go through the buffer the device owns, while the sizing modes are tested on a
 * GenericDynamicVBO built with an explicit mode.
 */
#include <gtest/gtest.h>
#include <cstring>

#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"

namespace dynamic_vbo_tests
{
typedef RecordingDeviceTest DynamicVBOTest;

// Takes and releases a chunk of `vertexCount` triangle vertices, no indices.
bool FillTriangleChunk(DynamicVBO& vbo, int stride, int vertexCount)
{
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    if (!vbo.GetChunk(stride, vertexCount, 0, kPrimitiveTriangles, &vertices, &indices))
        return false;
    // Reached only after GetChunk succeeded; a refused chunk is not released. The vertices stay
    // unwritten, since callers look at sizes and positions only.
    vbo.ReleaseChunk(vertexCount, 0);
    return true;
}

TEST_F(DynamicVBOTest, QuadChunksAreDrawnAsIndexedTriangles)
{
    DynamicVBO& vbo = device.AcquireDynamicVBO();
    ChannelLayout layout;
    memset(&layout, 0, sizeof(layout));
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    VertexInputBindings bindings;
    void* vertices = nullptr;
    uint16_t* indices = nullptr;

    // Without indices: quads 0-3 and 4-7 from the chunk's first vertex.
    ASSERT_TRUE(vbo.GetChunk(12, 8, 0, kPrimitiveQuads, &vertices, &indices));
    vbo.ReleaseChunk(8, 0);
    vbo.DrawChunk(bindings, declaration);
    ASSERT_EQ(1u, device.GetDraws().size());
    EXPECT_EQ(kPrimitiveTriangles, device.GetDraws()[0].ranges[0].topology);
    // Each quad a, b, c, d becomes the triangles a, b, c and a, c, d, so 8 vertices give 12
    // indices. Only the first 12 are compared, because the recorded list may be longer.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}),
              std::vector<uint16_t>(device.GetDraws()[0].indices.begin(), device.GetDraws()[0].indices.begin() + 12));

    // With indices: ten entries make two quads; the last two are ignored.
    ASSERT_TRUE(vbo.GetChunk(12, 8, 10, kPrimitiveQuads, &vertices, &indices));
    // Values from 10 upwards show that the caller's own indices are rearranged and not replaced by
    // a generated sequence. Entries 18 and 19 belong to no full quad and must not appear.
    for (uint16_t i = 0; i < 10; ++i)
        indices[i] = static_cast<uint16_t>(10 + i);
    vbo.ReleaseChunk(8, 10);
    vbo.DrawChunk(bindings, declaration);
    ASSERT_EQ(2u, device.GetDraws().size());
    EXPECT_EQ(12u, device.GetDraws()[1].ranges[0].indexCount);
    EXPECT_EQ((std::vector<uint16_t>{10, 11, 12, 10, 12, 13, 14, 15, 16, 14, 16, 17}),
              std::vector<uint16_t>(device.GetDraws()[1].indices.begin(), device.GetDraws()[1].indices.begin() + 12));

    // Three entries make no quad: nothing is drawn.
    ASSERT_TRUE(vbo.GetChunk(12, 8, 3, kPrimitiveQuads, &vertices, &indices));
    vbo.ReleaseChunk(8, 3);
    vbo.DrawChunk(bindings, declaration);
    // The count is still that of the two earlier draws.
    EXPECT_EQ(2u, device.GetDraws().size());
}

TEST_F(DynamicVBOTest, EmptyChunksAreRefusedOrDrawNothing)
{
    DynamicVBO& vbo = device.AcquireDynamicVBO();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    // Zero vertices are refused even though indices are requested.
    EXPECT_FALSE(vbo.GetChunk(12, 0, 6, kPrimitiveTriangles, &vertices, &indices));
    ASSERT_TRUE(vbo.GetChunk(12, 3, 6, kPrimitiveTriangles, &vertices, &indices));
    // The chunk was requested with 6 indices but released with none. It has to draw nothing, and
    // must not turn into a draw of its 3 vertices without indices.
    vbo.ReleaseChunk(3, 0);
    ChannelLayout layout;
    memset(&layout, 0, sizeof(layout));
    vbo.DrawChunk(VertexInputBindings(), device.GetVertexDeclaration(layout));
    EXPECT_TRUE(device.GetDraws().empty());
}

TEST_F(DynamicVBOTest, OpenGLESModeSizesTheBuffersExactlyToEachChunk)
{
    // Mode 1 takes no fixed buffer sizes, so both are zero. The buffer follows each chunk, 20 * 10
    // = 200 bytes and then 20 * 4 = 80, which means that it also shrinks.
    GenericDynamicVBO vbo(device, 1, 0, 0);
    ASSERT_TRUE(FillTriangleChunk(vbo, 20, 10));
    EXPECT_EQ(200u, vbo.GetVertexBuffer()->GetBufferSize());
    ASSERT_TRUE(FillTriangleChunk(vbo, 20, 4));
    EXPECT_EQ(80u, vbo.GetVertexBuffer()->GetBufferSize());
}

TEST_F(DynamicVBOTest, RingModeAlignsChunksToTheirStride)
{
    // The two chunks need 144 bytes with the padding, well within the 1024 of the ring, so the
    // second one follows the first without wrapping around.
    GenericDynamicVBO vbo(device, 2, 1024, 256);
    ASSERT_TRUE(FillTriangleChunk(vbo, 20, 3));
    ASSERT_TRUE(FillTriangleChunk(vbo, 24, 3));
    ChannelLayout layout;
    memset(&layout, 0, sizeof(layout));
    vbo.DrawChunk(VertexInputBindings(), device.GetVertexDeclaration(layout));
    ASSERT_EQ(1u, device.GetDraws().size());
    // 60 bytes rounded up to 72 = 3 vertices of 24 bytes.
    EXPECT_EQ(3u, device.GetDraws()[0].ranges[0].firstVertex);
}
}
