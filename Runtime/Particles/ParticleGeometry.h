#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class Camera;
class ParticleStorage;
struct ParticleRenderValues;
struct ChannelLayout;

// One corner of a particle quad, in view space. 52 bytes.
struct ParticleVertex
{
    Vector3f position;
    Vector3f normal;    // world space
    ColorRGBA32 color;
    float uv[2];        // the current sheet frame
    float tangent[4];   // the next frame's u, v, the blend between the two, 0
};
static_assert(sizeof(ParticleVertex) == 52, "the particle vertex layout");

// Position, normal, colour, texture coordinate 0 and tangent.
const uint32_t kParticleVertexChannelMask = 0x8F;
// Quads per chunk of the dynamic buffer: 4 vertices and 6 16-bit indices
// each keep a chunk below 65536 vertices and 32000 indices.
const int kMaxParticlesPerChunk = 5333;

// What a draw computes once from the camera and the renderer.
struct ParticleDrawParameters
{
    int renderMode;
    Matrix4x4f positionMatrix; // view x particle-to-world
    Matrix4x4f normalMatrix;   // affine inverse of the view: normals leave in world space
    Vector3f cameraVelocity;   // view space
    float sizeSlope;           // the size limit at view depth z is slope * z + intercept
    float sizeIntercept;       // a negative limit never applies
    int tilesX;
    int tilesY;
    bool hasSheet;             // sheet positions exist
    float cornerWeight;        // f * cos(theta) of the normal bending
    Vector3f normalBase;       // B
    Vector3f axisA;            // the view-space axes of the horizontal and vertical modes
    Vector3f axisB;
    float velocityScale;
    float lengthScale;
    float cameraVelocityScale;

    ParticleDrawParameters();
    // The mode's axes and the normal bending from the view matrix V (the
    // position and normal matrices must be set first).
    void SetupAxesAndNormals(const Matrix4x4f& view, float normalDirection);
};

void BuildParticleVertexLayout(ChannelLayout& layout);

// The size limit of the camera being drawn: a particle at view depth z is at
// most slope * z + intercept wide (a fraction of the view width at the far
// plane; orthographic cameras give a constant). Unchanged for a perspective
// camera without a far plane.
void CameraParticleSizeLimit(const Camera& camera, float maxParticleSize, float& slope, float& intercept);

// 4 vertices per particle of [first, end) from `out` on; an unknown mode writes nothing.
void WriteParticleQuads(const ParticleDrawParameters& p, const ParticleStorage& storage, const ParticleRenderValues& values, size_t first,
                        size_t end, ParticleVertex* out);

// Two triangles per quad of 4 consecutive vertices, from vertex 0.
void WriteParticleQuadIndices(uint16_t* out, size_t quadCount);

// Sort modes 1 (farthest first along row 2 of sortMatrix), 2 (youngest
// first) and 3 (oldest first); 0 leaves the order. The render values, when
// given, are permuted with the particles.
void SortParticles(int sortMode, const Matrix4x4f& sortMatrix, ParticleStorage& storage, ParticleRenderValues* values);

// The cached mesh (0..meshCount-1) a mesh particle with this seed draws;
// the same seed always picks the same mesh.
int ChooseParticleMesh(uint32_t randomSeed, int meshCount);

// A mesh batch stays below 65536 vertices and is closed at 32000 indices.
const uint32_t kMaxMeshBatchVertices = 65536;
const uint32_t kMaxMeshBatchIndices = 32000;
