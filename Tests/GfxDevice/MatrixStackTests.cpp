/*
 * Covers the stack of saved view, world and projection matrices, the editable paths of a 2D
 * polygon, and two geometry functions. GLPushMatrix and GLPopMatrix are free functions that save
 * from and restore to the current device, so their test runs on the recording device; the other
 * tests need none.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "Runtime/GfxDevice/Batching/Polygon2D.h"
#include "Runtime/GfxDevice/Immediate/MatrixStack.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"

namespace matrix_stack_tests
{
class GLMatrixStackTest : public RecordingDeviceTest
{
protected:
    // The stacks live outside the device, so levels left by one test would reach the next. They
    // are reset while the device is still current, before the base class clears it.
    void TearDown() override
    {
        ResetGLMatrixStacks();
        RecordingDeviceTest::TearDown();
    }

    static Matrix4x4f Translation(float x)
    {
        Matrix4x4f m;
        m.SetTranslate(Vector3f(x, 0.0f, 0.0f));
        return m;
    }
};

TEST_F(GLMatrixStackTest, FifteenPushesSucceedAndThePopsRestoreTheFirstMatrices)
{
    device.SetViewMatrix(Translation(-1.0f));
    device.SetWorldMatrix(Translation(1.0f));
    device.SetProjectionMatrix(Translation(2.0f));
    CapturedConsole console;
    // New matrices are set after each push, so the levels differ and only the first one holds -1,
    // 1 and 2.
    for (int i = 0; i < 15; ++i)
    {
        GLPushMatrix();
        device.SetViewMatrix(Translation(100.0f + i));
        device.SetWorldMatrix(Translation(200.0f + i));
        device.SetProjectionMatrix(Translation(300.0f + i));
    }
    EXPECT_EQ("", console.Text());
    // The sixteenth push adds no level. If it did, the 15 pops below would stop one short of the
    // first matrices.
    GLPushMatrix();
    EXPECT_TRUE(console.Contains("Matrix stack full depth reached"));

    for (int i = 0; i < 15; ++i)
        GLPopMatrix();
    Matrix4x4f m;
    device.GetViewMatrix(m);
    EXPECT_EQ(-1.0f, m.GetPosition().x);
    device.GetWorldMatrix(m);
    EXPECT_EQ(1.0f, m.GetPosition().x);
    device.GetProjectionMatrix(m);
    EXPECT_EQ(2.0f, m.GetPosition().x);
    EXPECT_FALSE(console.Contains("Matrix stack empty"));
    // One pop too many is reported and leaves the current matrices alone.
    GLPopMatrix();
    EXPECT_TRUE(console.Contains("Matrix stack empty"));
    device.GetWorldMatrix(m);
    EXPECT_EQ(1.0f, m.GetPosition().x);
}

TEST(Polygon2D, ANewPolygonIsTheUnitSquareAndPathsCanBeRebuilt)
{
    Polygon2D polygon;
    ASSERT_EQ(1u, polygon.GetPathCount());
    ASSERT_EQ(4u, polygon.GetPath(0).size());
    EXPECT_EQ(Vector2f(-1.0f, 1.0f), polygon.GetPath(0)[1]);

    polygon.SetPathCount(0);
    const Vector2f triangle[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    // An index equal to the path count appends a path. One beyond it is refused, as index 2 is
    // below with a single path.
    polygon.SetPath(0, triangle, 3);
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_EQ(3u, polygon.GetPath(0).size());

    CapturedConsole console;
    polygon.SetPath(2, triangle, 3);
    EXPECT_TRUE(console.Contains("Failed setting path. Index is out of bounds."));
    EXPECT_EQ(1u, polygon.GetPathCount());
    // Growing the count adds empty paths.
    polygon.SetPathCount(3);
    EXPECT_EQ(0u, polygon.GetPath(2).size());
}

TEST(GeometryFunctions, BarycentricCoordinatesAndClosestSegmentPoints)
{
    const Vector3f a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    // The result holds the weights of a, b and c: 0.25 * 4 = 1 in x from b, the same in y from c,
    // and the remaining 0.5 for a.
    const Vector3f inside = TriangleBarycentric(a, b, c, Vector3f(1, 1, 0));
    EXPECT_FLOAT_EQ(0.5f, inside.x);
    EXPECT_FLOAT_EQ(0.25f, inside.y);
    EXPECT_FLOAT_EQ(0.25f, inside.z);
    // A triangle facing x: the y-z plane is used.
    const Vector3f side = TriangleBarycentric(Vector3f(5, 0, 0), Vector3f(5, 2, 0), Vector3f(5, 0, 2), Vector3f(5, 0, 0));
    // The point is the first corner, so its weight is 1. Seen in the x-y plane this triangle has
    // no area to divide by.
    EXPECT_FLOAT_EQ(1.0f, side.x);

    // The projection falls at x = 2, inside the segment. 9 and -3 fall outside and clamp to the
    // ends.
    EXPECT_EQ(Vector2f(2, 0), ClosestPointOnSegment(Vector2f(2, 5), Vector2f(0, 0), Vector2f(4, 0)));
    EXPECT_EQ(Vector2f(4, 0), ClosestPointOnSegment(Vector2f(9, 1), Vector2f(0, 0), Vector2f(4, 0)));
    EXPECT_EQ(Vector2f(0, 0), ClosestPointOnSegment(Vector2f(-3, 1), Vector2f(0, 0), Vector2f(4, 0)));
    // A degenerate segment answers its start.
    EXPECT_EQ(Vector2f(1, 1), ClosestPointOnSegment(Vector2f(7, 7), Vector2f(1, 1), Vector2f(1, 1)));
}
}
