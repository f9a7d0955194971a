/*
 * Checks the sky's two meshes, the vertex buffers made from them and the projection maths the sky
 * is drawn with. Geometry is read straight from the vertex arrays and needs no device. The buffers
 * do need one, so their test installs a recording device, counts what it holds and unsets it
 * before it goes out of scope. The last test works on plain numbers and one matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/SceneRendering/Sky/SkyboxMeshes.h"

namespace skybox_mesh_tests
{
Vector3f PositionOf(const SkyboxSphereVertex& v)
{
    return Vector3f(v.x, v.y, v.z);
}

TEST(SkyboxMeshes, TheSphereIsUnitWithDirectionsAsTextureCoordinates)
{
    std::vector<SkyboxSphereVertex> vertices;
    BuildSkyboxSphere(vertices);
    ASSERT_EQ(5040u, vertices.size());
    int above = 0;
    for (const SkyboxSphereVertex& v : vertices)
    {
        EXPECT_NEAR(1.0f, Magnitude(PositionOf(v)), 1e-6f);
        EXPECT_EQ(v.x, v.u);
        EXPECT_EQ(v.y, v.v);
        EXPECT_EQ(v.z, v.w);
        EXPECT_EQ(0, memcmp(v.color, "\xff\xff\xff\xff", 4));
    }
    // Every triangle faces the centre, as the octahedron it grew from.
    for (size_t i = 0; i < vertices.size(); i += 3)
    {
        const Vector3f a = PositionOf(vertices[i]), b = PositionOf(vertices[i + 1]), c = PositionOf(vertices[i + 2]);
        const Vector3f normal = Cross(b - a, c - a);
        // The sum a + b + c is three times the triangle's centroid and so points outward; a
        // negative dot product means the normal points back towards the origin.
        EXPECT_LT(Dot(normal, a + b + c), 0.0f) << "triangle " << i / 3;
        if (std::fabs(a.y) > 0.5f || std::fabs(b.y) > 0.5f || std::fabs(c.y) > 0.5f)
            ++above;
    }
    // The first triangle of the subdivided octahedron starts at the north pole
    // and is high enough to be kept as it is.
    EXPECT_EQ(Vector3f(0, 1, 0), PositionOf(vertices[0]));
    EXPECT_GT(above, 0);
    // Refinement makes the horizon denser than the poles.
    int nearHorizon = 0, nearPole = 0;
    for (const SkyboxSphereVertex& v : vertices)
    {
        nearHorizon += std::fabs(v.y) < 0.25f ? 1 : 0;
        nearPole += std::fabs(v.y) > 0.75f ? 1 : 0;
    }
    EXPECT_GT(nearHorizon, 2 * nearPole);
}

TEST(SkyboxMeshes, TheCubeHasSixInwardFacesOfSixVertices)
{
    const SkyboxCubeVertex* cube = GetSkyboxCubeVertices();
    const Vector3f axes[kSkyboxCubeFaceCount] = {Vector3f(0, 0, 1), Vector3f(0, 0, -1), Vector3f(1, 0, 0),
                                                 Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0)};
    for (int face = 0; face < kSkyboxCubeFaceCount; ++face)
    {
        for (int t = 0; t < 2; ++t)
        {
            const SkyboxCubeVertex* v = cube + face * kSkyboxCubeVerticesPerFace + t * 3;
            const Vector3f a(v[0].x, v[0].y, v[0].z), b(v[1].x, v[1].y, v[1].z), c(v[2].x, v[2].y, v[2].z);
            EXPECT_LT(Dot(Cross(b - a, c - a), axes[face]), 0.0f) << "face " << face << " winds inward";
            // On face 0 a corner must have z = 1, on face 1 z = -1, so the faces lie one unit from
            // the origin in the order of the axes table.
            for (const Vector3f& p : {a, b, c})
                EXPECT_EQ(1.0f, Dot(p, axes[face])) << "face " << face << " lies on its side";
        }
    }
    EXPECT_EQ(kSkyboxCubeVertexCount, kSkyboxCubeFaceCount * kSkyboxCubeVerticesPerFace);
}

TEST(SkyboxMeshes, BuffersAreMadeOnceAndReleasedWithTheDevice)
{
    ReleaseSkyboxMeshBuffers(); // no device: nothing happens
    EXPECT_EQ(nullptr, GetSkyboxCubeVertexBuffer()) << "no device, no buffer";
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    VertexBuffer* cube = GetSkyboxCubeVertexBuffer();
    ASSERT_NE(nullptr, cube);
    // The second call must return the same pointer, and the count of 2 below covers one cube and
    // one sphere buffer.
    EXPECT_EQ(cube, GetSkyboxCubeVertexBuffer());
    ASSERT_NE(nullptr, GetSkyboxSphereVertexBuffer());
    EXPECT_EQ(5040, GetSkyboxSphereVertexCount());
    EXPECT_EQ(2, device.CountVertexBuffers());
    ReleaseSkyboxMeshBuffers();
    EXPECT_EQ(0, device.CountVertexBuffers());
    EXPECT_EQ(5040, GetSkyboxSphereVertexCount()) << "the count stays";
    SetGfxDevice(nullptr);
}

TEST(SkyboxMeshes, TheSkyIsDrawnWithANearerNearPlaneAndAnInfiniteFarPlane)
{
    EXPECT_FLOAT_EQ(0.003f, GetSkyboxNearPlane(0.3f));
    EXPECT_EQ(10000.0f, GetSkyboxScale(1000.0f, false));
    // 571.5768 times the square root of 3 is 990, so in stereo even a cube corner at (1, 1, 1)
    // stays within the far distance of 1000.
    EXPECT_NEAR(571.5768f, GetSkyboxScale(1000.0f, true), 1e-3f);
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, GetSkyboxNearPlane(0.3f), 1000.0f);
    MakeSkyboxProjectionInfinite(projection, 0.3f);
    uint32_t bits = 0;
    memcpy(&bits, &projection[10], 4);
    // These are the bits of -0.999999f, a hair short of -1.
    EXPECT_EQ(0xBF7FFFEFu, bits);
    EXPECT_EQ(-1.0f, projection[11]);
    EXPECT_FLOAT_EQ(-1.999999f * 0.003f, projection[14]);
    // Any distance along the view stays just inside the far limit.
    for (float distance : {0.01f, 10.0f, 1e6f})
    {
        Vector3f clip;
        projection.PerspectiveMultiplyPoint3(Vector3f(0.0f, 0.0f, -distance), clip);
        // Depth after the divide is 0.999999 - 0.006 / distance: about 0.4 at 0.01 and about
        // 0.999999 at a million, never reaching 1.
        EXPECT_LT(clip.z, 1.0f) << distance;
    }
}
}
