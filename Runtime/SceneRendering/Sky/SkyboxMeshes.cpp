/*
 * Supplies the sky's geometry, a six-faced cube and a refined sphere, along with the scale and
 * projection values for drawing it around the camera. Each vertex buffer is uploaded on first
 * request and cached in a static until ReleaseSkyboxMeshBuffers drops it. The sphere starts as an
 * octahedron, is subdivided evenly, then gets extra triangles near the horizon. Its vertex count
 * is known only after its buffer has been made, so ask for the buffer first.
 */
#include "Runtime/SceneRendering/Sky/SkyboxMeshes.h"

#include <cmath>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"

namespace
{
struct Triangle
{
    Vector3f a, b, c;
};

#define SKY_WHITE {255, 255, 255, 255}
// Face i is drawn by pass i: +z, -z, +x, -x, +y, -y.
const SkyboxCubeVertex kCubeVertices[kSkyboxCubeVertexCount] = {
    {-1, 1, 1, SKY_WHITE, 0, 1}, {1, 1, 1, SKY_WHITE, 1, 1}, {1, -1, 1, SKY_WHITE, 1, 0},
    {-1, 1, 1, SKY_WHITE, 0, 1}, {1, -1, 1, SKY_WHITE, 1, 0}, {-1, -1, 1, SKY_WHITE, 0, 0},
    {1, 1, -1, SKY_WHITE, 0, 1}, {-1, 1, -1, SKY_WHITE, 1, 1}, {-1, -1, -1, SKY_WHITE, 1, 0},
    {1, 1, -1, SKY_WHITE, 0, 1}, {-1, -1, -1, SKY_WHITE, 1, 0}, {1, -1, -1, SKY_WHITE, 0, 0},
    {1, 1, 1, SKY_WHITE, 0, 1}, {1, 1, -1, SKY_WHITE, 1, 1}, {1, -1, -1, SKY_WHITE, 1, 0},
    {1, 1, 1, SKY_WHITE, 0, 1}, {1, -1, -1, SKY_WHITE, 1, 0}, {1, -1, 1, SKY_WHITE, 0, 0},
    {-1, 1, -1, SKY_WHITE, 0, 1}, {-1, 1, 1, SKY_WHITE, 1, 1}, {-1, -1, 1, SKY_WHITE, 1, 0},
    {-1, 1, -1, SKY_WHITE, 0, 1}, {-1, -1, 1, SKY_WHITE, 1, 0}, {-1, -1, -1, SKY_WHITE, 0, 0},
    {-1, 1, -1, SKY_WHITE, 0, 1}, {1, 1, -1, SKY_WHITE, 1, 1}, {1, 1, 1, SKY_WHITE, 1, 0},
    {-1, 1, -1, SKY_WHITE, 0, 1}, {1, 1, 1, SKY_WHITE, 1, 0}, {-1, 1, 1, SKY_WHITE, 0, 0},
    {-1, -1, 1, SKY_WHITE, 0, 1}, {1, -1, 1, SKY_WHITE, 1, 1}, {1, -1, -1, SKY_WHITE, 1, 0},
    {-1, -1, 1, SKY_WHITE, 0, 1}, {1, -1, -1, SKY_WHITE, 1, 0}, {-1, -1, -1, SKY_WHITE, 0, 0},
};
#undef SKY_WHITE

VertexBuffer* s_CubeBuffer = nullptr;
VertexBuffer* s_SphereBuffer = nullptr;
int s_SphereVertexCount = 0;

// Static draw data, uploaded whole.
const int kBufferUsageStatic = 0;
const int kBufferModeWhole = 0;

// Pushes the midpoint out to the unit sphere: (0, 1, 0) and (1, 0, 0) give (0.707, 0.707, 0).
// Opposite points would have a midpoint of zero length; the octahedron's edges join perpendicular
// axes, so they do not occur.
Vector3f NormalizedMidpoint(const Vector3f& a, const Vector3f& b)
{
    const Vector3f m = a * 0.5f + b * 0.5f;
    return m / std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
}

void Subdivide(std::vector<Triangle>& triangles)
{
    std::vector<Triangle> out;
    out.reserve(triangles.size() * 4);
    for (const Triangle& t : triangles)
    {
        const Vector3f ab = NormalizedMidpoint(t.a, t.b);
        const Vector3f bc = NormalizedMidpoint(t.b, t.c);
        const Vector3f ca = NormalizedMidpoint(t.a, t.c);
        // Three corner triangles and the middle one, each keeping the winding of the triangle it
        // came from.
        out.push_back({t.a, ab, ca});
        out.push_back({ab, t.b, bc});
        out.push_back({bc, ca, ab});
        out.push_back({t.c, ca, bc});
    }
    triangles.swap(out);
}

// Splits triangles that lie within |y| <= threshold once more, across the
// edge whose ends differ most in height.
void RefineNearHorizon(std::vector<Triangle>& triangles, float threshold)
{
    std::vector<Triangle> out;
    out.reserve(triangles.size() * 2);
    for (const Triangle& t : triangles)
    {
        // The farthest vertex decides, so a triangle reaching out of the band stays whole.
        const float highest = std::fmax(std::fabs(t.a.y), std::fmax(std::fabs(t.b.y), std::fabs(t.c.y)));
        if (highest > threshold)
        {
            out.push_back(t);
            continue;
        }
        const float dAB = std::fabs(t.b.y - t.a.y);
        const float dBC = std::fabs(t.b.y - t.c.y);
        const float dCA = std::fabs(t.c.y - t.a.y);
        Vector3f p, q, r;
        // The strictly flattest edge stays uncut as q-r, with p opposite; on a tie for flattest,
        // the last branch keeps edge c-a. With heights 0, 0 and 0.2 for a, b and c, edge a-b is
        // kept and p is c. The original winding is p, r, q, which the triangles pushed below
        // preserve.
        if (dAB < dBC && dAB < dCA)
            p = t.c, q = t.b, r = t.a;
        else if (dBC < dAB && dBC < dCA)
            p = t.a, q = t.c, r = t.b;
        else
            p = t.b, q = t.a, r = t.c;
        const Vector3f m1 = NormalizedMidpoint(p, r);
        const Vector3f m2 = NormalizedMidpoint(p, q);
        out.push_back({p, m1, m2});
        // The quadrilateral left splits along its shorter diagonal.
        if (SqrMagnitude(m2 - r) <= SqrMagnitude(m1 - q))
        {
            out.push_back({m2, m1, r});
            out.push_back({m2, r, q});
        }
        else
        {
            out.push_back({m1, r, q});
            out.push_back({m2, m1, q});
        }
    }
    triangles.swap(out);
}

// Null without a device or when it makes no buffer; the getters then try again on their next call.
VertexBuffer* UploadVertices(const void* data, size_t size)
{
    if (!IsGfxDevicePresent())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    VertexBuffer* buffer = device.CreateVertexBuffer();
    if (buffer != nullptr)
        device.UpdateVertexBuffer(buffer, kBufferUsageStatic, kBufferModeWhole, size, data, 0);
    return buffer;
}
}

// Six vertices per face, so the face of pass i starts at vertex 6 * i.
const SkyboxCubeVertex* GetSkyboxCubeVertices()
{
    return kCubeVertices;
}

// Eight octahedron faces become 8 * 4 * 4 * 4 = 512 before the horizon passes. The output is an
// unindexed triangle list, and as positions lie on the unit sphere, each one is repeated as the
// vertex's last three floats.
void BuildSkyboxSphere(std::vector<SkyboxSphereVertex>& out)
{
    const Vector3f up(0, 1, 0), down(0, -1, 0), px(1, 0, 0), nx(-1, 0, 0), pz(0, 0, 1), nz(0, 0, -1);
    std::vector<Triangle> triangles = {{up, nz, px}, {up, px, pz}, {up, pz, nx}, {up, nx, nz},
                                       {down, px, nz}, {down, pz, px}, {down, nx, pz}, {down, nz, nx}};
    for (int pass = 0; pass < 3; ++pass)
        Subdivide(triangles);
    RefineNearHorizon(triangles, 0.5f);
    // Works on the result of the wider pass, so triangles within 0.25 of the horizon have been
    // split by both.
    RefineNearHorizon(triangles, 0.25f);
    out.clear();
    out.reserve(triangles.size() * 3);
    for (const Triangle& t : triangles)
        for (const Vector3f* p : {&t.a, &t.b, &t.c})
            out.push_back(SkyboxSphereVertex{p->x, p->y, p->z, {255, 255, 255, 255}, p->x, p->y, p->z});
}

VertexBuffer* GetSkyboxCubeVertexBuffer()
{
    if (s_CubeBuffer == nullptr)
        s_CubeBuffer = UploadVertices(kCubeVertices, sizeof(kCubeVertices));
    return s_CubeBuffer;
}

VertexBuffer* GetSkyboxSphereVertexBuffer()
{
    if (s_SphereBuffer == nullptr)
    {
        std::vector<SkyboxSphereVertex> vertices;
        BuildSkyboxSphere(vertices);
        s_SphereBuffer = UploadVertices(vertices.data(), vertices.size() * sizeof(SkyboxSphereVertex));
        if (s_SphereBuffer != nullptr)
            s_SphereVertexCount = static_cast<int>(vertices.size());
    }
    return s_SphereBuffer;
}

// Zero until GetSkyboxSphereVertexBuffer has succeeded once.
int GetSkyboxSphereVertexCount()
{
    return s_SphereVertexCount;
}

void ReleaseSkyboxMeshBuffers()
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    if (s_CubeBuffer != nullptr)
        device.DeleteVertexBuffer(s_CubeBuffer);
    if (s_SphereBuffer != nullptr)
        device.DeleteVertexBuffer(s_SphereBuffer);
    // Cleared so that the next request uploads afresh instead of returning a deleted buffer.
    s_CubeBuffer = nullptr;
    s_SphereBuffer = nullptr;
}

float GetSkyboxNearPlane(float cameraNear)
{
    return 0.01f * cameraNear;
}

// In stereo the cube's corners land at 99 percent of the far distance: for 1000 the scale is about
// 571.6 and a corner lies 990 away. Otherwise the sky lies well past an ordinary far plane, which
// would clip it.
float GetSkyboxScale(float cameraFar, bool stereo)
{
    // 0.57735026 = 1 / sqrt(3): a unit cube's corner is sqrt(3) from its centre.
    return stereo ? cameraFar * 0.99f * 0.57735026f : 10.0f * cameraFar;
}

void MakeSkyboxProjectionInfinite(Matrix4x4f& projection, float cameraNear)
{
    // -0.999999 as stored (bits 0xBF7FFFEF): depth stays just inside the far limit.
    projection[10] = -0.999999f;
    // Clip w becomes the view depth d, giving a depth of 0.999999 - 1.999999 * near / d: -1 at the
    // near plane and approaching 0.999999 with distance. The field of view entries are left alone.
    projection[11] = -1.0f;
    projection[14] = -1.999999f * GetSkyboxNearPlane(cameraNear);
}
