/*
 * Drives immediate-mode drawing on the recording device and checks the draws that come out: where
 * a long primitive is split into blocks, how quads turn into indexed triangles, which attributes a
 * vertex picks up and what the built-in shapes contain. A test issues Begin, Vertex and End calls,
 * or one shape call, and then reads the recorded vertices back as floats through VertexFloat. The
 * draws stay recorded until ClearRecords, so a test that draws twice must account for the earlier
 * ones.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "Tests/Common/CapturedConsole.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"

namespace immediate_mode_tests
{
class ImmediateModeTest : public RecordingDeviceTest
{
protected:
    // The x of a vertex is its own index, so a recorded position tells which submitted vertex
    // ended up there.
    void Emit(GfxPrimitiveType type, int count)
    {
        device.ImmediateBegin(type, nullptr);
        for (int i = 0; i < count; ++i)
            device.ImmediateVertex(static_cast<float>(i), 0.0f, 0.0f);
        device.ImmediateEnd();
    }
};

TEST_F(ImmediateModeTest, AStripOf769VerticesContinuesFromItsLastTwoVertices)
{
    // One vertex more than the 768 of a block, so the second block holds a single new vertex
    // behind the two repeated ones.
    Emit(kPrimitiveTriangleStrip, 769);
    const std::vector<RecordingGfxDevice::RecordedDraw>& draws = device.GetDraws();
    ASSERT_EQ(2u, draws.size());
    ASSERT_EQ(1u, draws[0].ranges.size());
    EXPECT_EQ(kPrimitiveTriangleStrip, draws[0].ranges[0].topology);
    EXPECT_EQ(768u, draws[0].ranges[0].vertexCount);
    // 22 floats of 4 bytes: position 3, normal 3, colour 4 and four coordinate sets of 3.
    EXPECT_EQ(88u, draws[0].stride);
    // The second block restarts with vertices 767 and 768 (0-based 766 and 767).
    EXPECT_EQ(3u, draws[1].ranges[0].vertexCount);
    EXPECT_EQ(766.0f, VertexFloat(draws[1], 0, 0));
    EXPECT_EQ(767.0f, VertexFloat(draws[1], 1, 0));
    EXPECT_EQ(768.0f, VertexFloat(draws[1], 2, 0));
    // No triangle is lost: 766 in the first block, 1 in the second.
    EXPECT_EQ(767, device.GetFrameStats().GetDrawStats().triangles);
}

TEST_F(ImmediateModeTest, QuadsAreDrawnAsIndexedTrianglesInBlocksOf768Vertices)
{
    // 800 vertices are 200 quads. 768 is a multiple of 4, so the split falls between two quads,
    // 192 before it and 8 after it, and no vertex is repeated.
    Emit(kPrimitiveQuads, 800);
    const std::vector<RecordingGfxDevice::RecordedDraw>& draws = device.GetDraws();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(kPrimitiveTriangles, draws[0].ranges[0].topology);
    EXPECT_EQ(192u * 6, draws[0].ranges[0].indexCount);
    EXPECT_EQ(768u, draws[0].ranges[0].vertexCount);
    EXPECT_EQ(8u * 6, draws[1].ranges[0].indexCount);
    EXPECT_EQ(32u, draws[1].ranges[0].vertexCount);
    // Quad q is 4q+1, 4q+2, 4q, 4q+2, 4q+3, 4q.
    ASSERT_EQ(1152u, draws[0].indices.size());
    const std::vector<uint16_t> firstQuads(draws[0].indices.begin(), draws[0].indices.begin() + 12);
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}), firstQuads);
}

TEST_F(ImmediateModeTest, PrimitivesOfTooFewVerticesDrawNothingButClose)
{
    Emit(kPrimitiveTriangles, 2);
    EXPECT_TRUE(device.GetDraws().empty());
    // Closed: a vertex outside a primitive is ignored, a new primitive opens.
    device.ImmediateVertex(1, 2, 3);
    Emit(kPrimitiveTriangles, 3);
    ASSERT_EQ(1u, device.GetDraws().size());
    // Exactly 3 shows that neither the two vertices of the dropped primitive nor the stray one
    // leaked into this draw.
    EXPECT_EQ(3u, device.GetDraws()[0].ranges[0].vertexCount);
}

TEST_F(ImmediateModeTest, EachVertexTakesTheCurrentAttributesAndBeginResetsThem)
{
    device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    // Sent before any attribute call, so it keeps the values Begin sets: red 1 and coordinates 0.
    device.ImmediateVertex(0, 0, 0);
    device.ImmediateColor(0.5f, 0.25f, 0.0f, 1.0f);
    device.ImmediateTexCoord(2, 7.0f, 8.0f, 9.0f);
    device.ImmediateTexCoord(4, 1.0f, 1.0f, 1.0f); // units above 3 are ignored
    device.ImmediateVertex(1, 0, 0);
    device.ImmediateVertex(2, 0, 0);
    device.ImmediateEnd();
    ASSERT_EQ(1u, device.GetDraws().size());
    const RecordingGfxDevice::RecordedDraw& draw = device.GetDraws()[0];
    // position 0-2, normal 3-5, colour 6-9, coordinates 10-21.
    EXPECT_EQ(1.0f, VertexFloat(draw, 0, 6));
    EXPECT_EQ(0.5f, VertexFloat(draw, 1, 6));
    EXPECT_EQ(0.25f, VertexFloat(draw, 1, 7));
    // Set 2 starts at float 10 + 2 * 3 = 16.
    EXPECT_EQ(7.0f, VertexFloat(draw, 1, 16));
    EXPECT_EQ(0.0f, VertexFloat(draw, 0, 16));
    // The default bindings: position to 0, colour to 1, normal to 2, coordinates to 4-7.
    EXPECT_EQ(kShaderChannelColor, draw.bindings.GetSourceChannel(kVertexInputColor));
    EXPECT_EQ(kShaderChannelTexCoord3, draw.bindings.GetSourceChannel(kVertexInputTexCoord3));
}

TEST_F(ImmediateModeTest, ShapesDrawACubeOfQuadsAndASphereOfPentagons)
{
    device.ImmediateShape(1.0f, 2.0f, 3.0f, 0.5f, 0);
    ASSERT_EQ(1u, device.GetDraws().size());
    const RecordingGfxDevice::RecordedDraw& cube = device.GetDraws()[0];
    // Six faces of 4 corners, and 6 indices for each face.
    EXPECT_EQ(24u, cube.ranges[0].vertexCount);
    EXPECT_EQ(36u, cube.ranges[0].indexCount);
    for (size_t v = 0; v < 24; ++v)
    {
        // The size is half an edge: a corner lies 0.5 from the centre on each axis.
        EXPECT_FLOAT_EQ(0.5f, std::fabs(VertexFloat(cube, v, 0) - 1.0f)) << v;
        EXPECT_FLOAT_EQ(0.5f, std::fabs(VertexFloat(cube, v, 1) - 2.0f)) << v;
        EXPECT_FLOAT_EQ(0.5f, std::fabs(VertexFloat(cube, v, 2) - 3.0f)) << v;
    }

    // Without this, GetDraws()[0] would still be the cube.
    device.ClearRecords();
    device.ImmediateShape(0.0f, 0.0f, 0.0f, 2.0f, 1);
    ASSERT_EQ(1u, device.GetDraws().size());
    const RecordingGfxDevice::RecordedDraw& sphere = device.GetDraws()[0];
    EXPECT_EQ(108u, sphere.ranges[0].vertexCount); // 12 pentagons of 3 triangles
    for (size_t v = 0; v < 108; ++v)
    {
        const float x = VertexFloat(sphere, v, 0), y = VertexFloat(sphere, v, 1), z = VertexFloat(sphere, v, 2);
        // A corner lies 1.258408 from the centre at size 1, so size 2 must give about 2.5168.
        EXPECT_NEAR(2.0f * 1.258408f, std::sqrt(x * x + y * y + z * z), 0.01f) << v;
    }
}

TEST_F(ImmediateModeTest, AnUnknownShapeIsReportedAndDrawsNothing)
{
    CapturedConsole console;
    device.ImmediateShape(0, 0, 0, 1, 2);
    EXPECT_TRUE(console.Contains("Unknown ImmediateShape"));
    EXPECT_TRUE(device.GetDraws().empty());
}
}
