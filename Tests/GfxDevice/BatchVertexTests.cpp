/*
 * Checks how batching packs vertices. A source description says where each channel lies in the
 * input, BuildBatchChannelLayout turns it and a channel mask into a packed output layout, and
 * TransformBatchVertices writes a range of vertices through a matrix into that layout. The layout
 * has to be built first, because its stride sizes the output and its offsets locate the values
 * read back.
 */
#include <gtest/gtest.h>
#include <cstring>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"

namespace batch_vertex_tests
{
// Source vertices: position, normal, texture coordinate 0, tangent (48 bytes).
struct SourceVertex
{
    float position[3];
    float normal[3];
    float uv[2];
    float tangent[4];
};

BatchVertexSource MakeSource(const SourceVertex* vertices)
{
    BatchVertexSource source;
    // Channels not set below keep a component count of 0. Colour stays that way, and the first
    // test relies on it counting as absent from the source.
    memset(&source, 0, sizeof(source));
    // The source holds a pointer into the caller's array, so the vertices must outlive it.
    source.streams[0] = reinterpret_cast<const uint8_t*>(vertices);
    source.strides[0] = sizeof(SourceVertex);
    // An entry is stream, byte offset, format and component count. The offsets follow
    // SourceVertex, so a change to its members has to be made here too.
    source.layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    source.layout.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    source.layout.channels[kShaderChannelTexCoord0] = {0, 24, kChannelFormatFloat, 2};
    source.layout.channels[kShaderChannelTangent] = {0, 32, kChannelFormatFloat, 4};
    return source;
}

TEST(BatchVertices, EachChannelIsTransformedCopiedOrAddedIntoThePackedLayout)
{
    const SourceVertex vertices[2] = {{{1, 0, 0}, {0, 1, 0}, {0.25f, 0.75f}, {1, 0, 0, -1}},
                                      {{0, 1, 0}, {1, 0, 0}, {0.5f, 0.5f}, {0, 0, 1, 1}}};
    const BatchVertexSource source = MakeSource(vertices);
    const uint32_t mask = (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) |
                          (1u << kShaderChannelTangent);
    ChannelLayout layout;
    // Position is not in the mask and still gets its 12 bytes; colour gets 4 although the source
    // has none.
    const uint32_t stride = BuildBatchChannelLayout(source.layout, mask, true, layout);
    // Position 12, normal 12, colour 4, uv 8, tangent 16.
    ASSERT_EQ(52u, stride);

    // Scale 2 in x, then move by (10, 20, 30).
    Matrix4x4f matrix;
    // Elements 12 to 14 hold the translation. Vertex 1 at (0, 1, 0) lands on (0 * 2 + 10, 1 + 20,
    // 0 + 30) = (10, 21, 30).
    matrix.GetPtr()[0] = 2.0f;
    matrix.GetPtr()[12] = 10.0f;
    matrix.GetPtr()[13] = 20.0f;
    matrix.GetPtr()[14] = 30.0f;
    uint8_t out[2 * 52];
    memset(out, 0, sizeof(out));
    // From the second vertex only.
    EXPECT_EQ(1u, TransformBatchVertices(out, matrix, source, 1, 1, layout, 1));
    float position[3];
    memcpy(position, out + layout.channels[kShaderChannelVertex].offset, 12);
    EXPECT_FLOAT_EQ(10.0f, position[0]);
    EXPECT_FLOAT_EQ(21.0f, position[1]);
    EXPECT_FLOAT_EQ(30.0f, position[2]);
    float normal[3];
    memcpy(normal, out + layout.channels[kShaderChannelNormal].offset, 12);
    // The result is not renormalised, so the scale of 2 shows in the normal (1, 0, 0).
    EXPECT_FLOAT_EQ(2.0f, normal[0]);
    uint32_t color = 0;
    memcpy(&color, out + layout.channels[kShaderChannelColor].offset, 4);
    // A colour the source lacks is filled with opaque white.
    EXPECT_EQ(0xFFFFFFFFu, color);
    float uv[2];
    memcpy(uv, out + layout.channels[kShaderChannelTexCoord0].offset, 8);
    EXPECT_FLOAT_EQ(0.5f, uv[0]);
    EXPECT_FLOAT_EQ(0.5f, uv[1]);
    float tangent[4];
    memcpy(tangent, out + layout.channels[kShaderChannelTangent].offset, 16);
    // Translation leaves a tangent alone, or x would be 10 here; w is carried over unchanged.
    EXPECT_FLOAT_EQ(0.0f, tangent[0]);
    EXPECT_FLOAT_EQ(1.0f, tangent[2]);
    EXPECT_FLOAT_EQ(1.0f, tangent[3]);

    // With flag bit 1 normals take the inverse transpose: x is halved.
    EXPECT_EQ(2u, TransformBatchVertices(out, matrix, source, 0, 2, layout, 2));
    memcpy(normal, out + stride + layout.channels[kShaderChannelNormal].offset, 12);
    EXPECT_FLOAT_EQ(0.5f, normal[0]);
    memcpy(position, out + layout.channels[kShaderChannelVertex].offset, 12);
    EXPECT_FLOAT_EQ(12.0f, position[0]);
}

TEST(BatchVertices, PositionsOnlyKeepTheirOwnStride)
{
    const float positions[2][3] = {{1, 2, 3}, {4, 5, 6}};
    BatchVertexSource source;
    memset(&source, 0, sizeof(source));
    source.streams[0] = reinterpret_cast<const uint8_t*>(positions);
    source.strides[0] = 12;
    source.layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    ChannelLayout layout;
    // Fatal on purpose: the output below has room for exactly two vertices of 12 bytes.
    ASSERT_EQ(12u, BuildBatchChannelLayout(source.layout, 0, false, layout));
    float out[6] = {};
    Matrix4x4f identity;
    EXPECT_EQ(2u, TransformBatchVertices(reinterpret_cast<uint8_t*>(out), identity, source, 0, 2, layout, 0));
    EXPECT_FLOAT_EQ(4.0f, out[3]);
    EXPECT_FLOAT_EQ(6.0f, out[5]);
}
}
