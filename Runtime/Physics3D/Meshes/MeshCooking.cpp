/*
 * Turns a mesh, read through the renderer service, into vertex and triangle arrays, and hands
 * those to the cooking library as a convex hull or a triangle mesh. CookMesh runs the extraction
 * first and stops if it fails; the cooked bytes go to the caller's stream. Extraction and
 * GetMeshTriangle share the same two triangle helpers, which is what keeps a triangle's number in
 * the cooked input equal to the number used to look up its source corners. Change how triangles
 * are counted or ordered in one place and the other must follow.
 */
#include "Runtime/Physics3D/Meshes/MeshCooking.h"

#include "Platform/PhysicsKit/PxCooking.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"

namespace
{
// Compared directly with a submesh's topology number, so the values must stay equal to what the
// renderer service fills in.
enum MeshTopology
{
    kTopologyTriangles = 0,
    kTopologyTriangleStrip = 1,
    kTopologyQuads = 2,
    kTopologyLines = 3,
    kTopologyLineStrip = 4,
    kTopologyPoints = 5
};

const int kFlipTrianglesFlag = 4; // the transform mirrors

// A list of 7 indices gives 2 triangles, the leftover index being dropped; a strip of 5 gives 3.
// The length test keeps a short strip from going below zero.
uint32_t TrianglesOf(const MeshCollisionSubmesh& submesh)
{
    if (submesh.topology == kTopologyTriangles)
        return submesh.indexCount / 3;
    if (submesh.topology == kTopologyTriangleStrip)
        return submesh.indexCount >= 3 ? submesh.indexCount - 2 : 0;
    return 0;
}

// Corner k of triangle t of a submesh; strips alternate their winding.
void SubmeshTriangle(const MeshCollisionSubmesh& submesh, uint32_t t, uint32_t corners[3])
{
    if (submesh.topology == kTopologyTriangles)
    {
        for (int k = 0; k < 3; ++k)
            corners[k] = submesh.indices[t * 3 + k];
        return;
    }
    // For a strip a b c d, triangle 0 is a b c and triangle 1 is c b d: swapping the first two
    // corners keeps both facing the same way.
    const bool odd = (t & 1) != 0;
    corners[0] = submesh.indices[odd ? t + 1 : t];
    corners[1] = submesh.indices[odd ? t : t + 1];
    corners[2] = submesh.indices[t + 2];
}
}

// Counts every topology, not just triangles, so a result above 0 does not mean that the mesh can
// be extracted. Quads count as two each and incomplete ones are dropped: 10 indices give 10 / 4 *
// 2 = 4.
uint32_t CountMeshPrimitives(const MeshCollisionView& view)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < view.submeshCount; ++i)
    {
        const MeshCollisionSubmesh& s = view.submeshes[i];
        switch (s.topology)
        {
            case kTopologyTriangles: count += s.indexCount / 3; break;
            case kTopologyTriangleStrip: count += s.indexCount >= 2 ? s.indexCount - 2 : 0; break;
            case kTopologyQuads: count += s.indexCount / 4 * 2; break;
            case kTopologyLines: count += s.indexCount / 2; break;
            case kTopologyLineStrip: count += s.indexCount >= 1 ? s.indexCount - 1 : 0; break;
            case kTopologyPoints: count += s.indexCount; break;
            default: break;
        }
    }
    return count;
}

// With submeshes of 10 and 4 triangles, number 12 becomes triangle 2 of the second, and 14 runs
// off the end and returns false. A corner outside the vertex array also returns false, although
// corners has been written by then.
bool GetMeshTriangle(const MeshCollisionView& view, uint32_t triangle, uint32_t corners[3])
{
    for (uint32_t i = 0; i < view.submeshCount; ++i)
    {
        const MeshCollisionSubmesh& submesh = view.submeshes[i];
        const uint32_t count = submesh.indices != nullptr ? TrianglesOf(submesh) : 0;
        if (triangle < count)
        {
            SubmeshTriangle(submesh, triangle, corners);
            return corners[0] < view.vertexCount && corners[1] < view.vertexCount && corners[2] < view.vertexCount;
        }
        triangle -= count;
    }
    return false;
}

// The arrays are filled while the submeshes are still being checked, so after false they may hold
// part of the mesh and must not be used.
bool ExtractCollisionMeshData(Object& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices)
{
    MeshCollisionView view = {};
    if (!GetRendererServices().GetMeshCollisionView(mesh, view) || view.vertexCount == 0)
        return false;
    if (!view.readable)
    {
        ErrorStringWithContext("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible",
                               mesh.GetInstanceID());
        return false;
    }
    if (view.vertices == nullptr)
        return false;
    vertices.assign(view.vertices, view.vertices + view.vertexCount);
    indices.clear();
    for (uint32_t i = 0; i < view.submeshCount; ++i)
    {
        const MeshCollisionSubmesh& submesh = view.submeshes[i];
        if (submesh.indices == nullptr || submesh.indexCount == 0)
        {
            ErrorString(Format("Failed getting triangles. Submesh %u has no indices.", i).c_str());
            return false;
        }
        if (submesh.topology != kTopologyTriangles && submesh.topology != kTopologyTriangleStrip)
        {
            ErrorString("Failed to extract collision data: non-triangle mesh.");
            return false;
        }
        const uint32_t count = TrianglesOf(submesh);
        // Degenerate strip triangles are kept; dropping them would shift the numbers
        // GetMeshTriangle relies on.
        for (uint32_t t = 0; t < count; ++t)
        {
            uint32_t corners[3];
            SubmeshTriangle(submesh, t, corners);
            for (uint32_t corner : corners)
                indices.push_back(static_cast<uint16_t>(corner));
        }
    }
    return true;
}

bool CookMesh(Object& mesh, bool convex, const Matrix4x4f& transform, int transformFlags, physx::PxOutputStream& stream)
{
    physx::PxCooking* cooking = GetPhysicsCooking();
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    if (cooking == nullptr || !ExtractCollisionMeshData(mesh, vertices, indices))
        return false;
    // With flags 0 the transform is ignored altogether, so the vertices stay in the mesh's own
    // space.
    if (transformFlags != 0)
    {
        for (Vector3f& v : vertices)
            v = transform.MultiplyPoint3(v);
    }
    static_assert(sizeof(Vector3f) == sizeof(physx::PxVec3), "vertices are handed over as they are");
    // The hull is computed from the points alone, so the winding does not matter and the mirror
    // flag is not looked at. The extraction above still demands triangle submeshes.
    if (convex)
    {
        physx::PxConvexMeshDesc desc;
        desc.points.data = vertices.data();
        desc.points.stride = sizeof(Vector3f);
        desc.points.count = static_cast<physx::PxU32>(vertices.size());
        desc.flags = physx::PxConvexFlag::eCOMPUTE_CONVEX;
        desc.vertexLimit = 256;
        return cooking->cookConvexMesh(desc, stream);
    }
    physx::PxTriangleMeshDesc desc;
    desc.points.data = vertices.data();
    desc.points.stride = sizeof(Vector3f);
    desc.points.count = static_cast<physx::PxU32>(vertices.size());
    desc.triangles.data = indices.data();
    desc.triangles.stride = 3 * sizeof(uint16_t);
    desc.triangles.count = static_cast<physx::PxU32>(indices.size() / 3);
    desc.flags = physx::PxMeshFlag::e16_BIT_INDICES;
    // Mirroring the vertices turns every triangle inside out; flipping the normals makes the faces
    // point outwards again.
    if (transformFlags & kFlipTrianglesFlag)
        desc.flags |= physx::PxMeshFlag::eFLIPNORMALS;
    desc.convexEdgeThreshold = 0.001f;
    return cooking->cookTriangleMesh(desc, stream);
}
