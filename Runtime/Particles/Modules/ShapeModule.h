#pragma once
#include <cstdint>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Scene/GameObject/ListenerList.h"

class ParticleStorage;
struct ParticleSystemMainState;
struct ParticleSystemRuntimeState;

enum ShapeType
{
    kShapeSphere = 0,
    kShapeSphereShell = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereShell = 3,
    kShapeConeBase = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeBaseRim = 7,
    kShapeConeVolume = 8,
    kShapeConeSurface = 9,
    kShapeCircle = 10,
    kShapeCircleEdge = 11,
    kShapeLine = 12,
    kShapeTypeCount
};

enum MeshPlacement
{
    kMeshPlacementVertex = 0,
    kMeshPlacementEdge = 1,
    kMeshPlacementTriangle = 2
};

struct ShapeVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
};

struct ShapeTriangle
{
    float area;
    uint16_t index0, index1, index2;
};

// A mesh reference as stored ("PPtr<Mesh>"); the shape module resolves it
// through the mesh service only.
struct ShapeMeshReference
{
    int32_t instanceID;
    ShapeMeshReference() : instanceID(0) {}
    static const char* GetTypeString() { return "PPtr<Mesh>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(instanceID); }
};

// Where new particles start and which way they fly: thirteen shapes in
// shape space (the cone opens along +z), scaled by the emitter's scale and
// placed by the emission matrix. Owns its own generator, so a seed gives
// one shape sequence.
class ShapeModule : public ParticleSystemModule
{
public:
    // `owner` receives the mesh's change messages (the system).
    explicit ShapeModule(Object* owner = nullptr);
    DECLARE_PARTICLE_MODULE(ShapeModule)

    void Validate();
    void SeedRandom(const ParticleSystemMainState& mainState);
    // Offsets and directions of the particles [first, count); the velocity
    // keeps its length and takes the shape's direction.
    void Start(const ParticleSystemRuntimeState& state, ParticleStorage& storage, const Matrix4x4f& emissionMatrix, size_t first);
    // The box particles can reach, replacing `box`.
    void GetBounds(MinMaxAABB& box, const Vector3f& emitterScale, float nearDistance, float farDistance) const;

    // Joins the user list of m_Mesh (leaving the previous one's), so that
    // its changes reach the owner, and builds the tables (main thread).
    void AttachMesh();
    // Leaves the mesh's user list; the tables stay.
    void DetachMesh() { m_MeshUser.Clear(); }
    // Reads m_Mesh through the mesh service into the tables (main thread):
    // positions and the first submesh's triangles (a list, or a strip
    // turned into one), normals and colours (zero and white when the mesh
    // has none).
    void BuildMeshCache();
    // The mesh tables: vertices, and triangles sorted by decreasing area.
    // `indices` is a triangle list; triangles naming a missing vertex are dropped.
    void BuildMeshTables(const ShapeVertex* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                         const AABB& meshBounds);
    void ClearMesh();
    bool HasMesh() const { return m_HasMesh; }
    const dynamic_array<ShapeTriangle>& GetTriangles() const { return m_Triangles; }
    float GetTotalArea() const { return m_TotalArea; }

    int type;          // ShapeType
    float radius;
    float angle;       // degrees
    float length;
    float boxX, boxY, boxZ;
    float arc;         // degrees
    int placementMode; // MeshPlacement
    ShapeMeshReference m_Mesh;
    bool randomDirection;
    ParticleRandom generator; // not serialized

private:
    void ApplySample(const ParticleSystemRuntimeState& state, ParticleStorage& storage, const Matrix4x4f& emissionMatrix, size_t i,
                     Vector3f p, Vector3f d, bool randomize);
    void StartMesh(const ParticleSystemRuntimeState& state, ParticleStorage& storage, const Matrix4x4f& emissionMatrix, size_t first);

    ListenerListNode m_MeshUser;
    bool m_HasMesh;
    AABB m_MeshBounds;
    dynamic_array<ShapeVertex> m_Vertices;
    dynamic_array<ShapeTriangle> m_Triangles;
    float m_TotalArea;
};
