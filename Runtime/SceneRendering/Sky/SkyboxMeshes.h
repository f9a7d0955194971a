#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector3.h"

class Camera;
class VertexBuffer;
struct Matrix4x4f;

// The two fixed sky meshes: a cube of six faces (one material pass each)
// and a unit sphere, denser towards the horizon, for one-pass materials.

// 24 bytes: position, opaque white, first texture coordinate.
struct SkyboxCubeVertex
{
    float x, y, z;
    uint8_t color[4];
    float u, v;
};
static_assert(sizeof(SkyboxCubeVertex) == 24, "the cube's vertex stride");

// 28 bytes: a unit position, opaque white, and the same direction as a
// three-component texture coordinate for cube-map lookups.
struct SkyboxSphereVertex
{
    float x, y, z;
    uint8_t color[4];
    float u, v, w;
};
static_assert(sizeof(SkyboxSphereVertex) == 28, "the sphere's vertex stride");

enum
{
    kSkyboxCubeFaceCount = 6,
    kSkyboxCubeVerticesPerFace = 6,
    kSkyboxCubeVertexCount = 36
};

// The cube's 36 vertices, face i at 6i..6i+5, every triangle facing inward.
const SkyboxCubeVertex* GetSkyboxCubeVertices();
// The sphere as a plain triangle list: the octahedron subdivided three times,
// then refined twice near the horizon (|y| at most 0.5, then 0.25): 1,680 triangles.
void BuildSkyboxSphere(std::vector<SkyboxSphereVertex>& out);

// Device buffers, made on first use on the current device; null without one.
VertexBuffer* GetSkyboxCubeVertexBuffer();
VertexBuffer* GetSkyboxSphereVertexBuffer();
// 0 until the sphere's buffer was made.
int GetSkyboxSphereVertexCount();
// At clean-up, before the device goes: the buffers are deleted (made again on the next use).
void ReleaseSkyboxMeshBuffers();

// The sky's drawing matrices: its near plane is a hundredth of the camera's
// and its far plane infinite, so it never clips; the mesh is scaled to ten
// times the far distance around the camera. A stereo eye keeps its own
// projection, so there the mesh's corners stay just inside the far plane.
float GetSkyboxNearPlane(float cameraNear);
float GetSkyboxScale(float cameraFar, bool stereo);
// Makes a projection built with the sky's near plane reach infinitely far.
void MakeSkyboxProjectionInfinite(Matrix4x4f& projection, float cameraNear);
