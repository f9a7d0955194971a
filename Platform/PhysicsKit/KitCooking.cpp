// Cooking: the kit's cooked form of triangle meshes and convex hulls
// (PxCooking.h describes the bytes), written and read back.
#include <cstring>

#include <LinearMath/btConvexHullComputer.h>

#include "Platform/PhysicsKit/PxKitInternal.h"

namespace physx
{
namespace
{
// The two tags differ so that a triangle mesh stream handed to the convex reader, or the reverse,
// fails on its first word.
const PxU32 kCookedTriangleMeshTag = 0x4D54584F; // "OXTM" read as a little-endian word
const PxU32 kCookedConvexMeshTag = 0x4D43584F;   // "OXCM"
// Readers compare this for equality, so a change to the layout needs a new number or older streams
// will be misread.
const PxU32 kCookedVersion = 1;
// Counts beyond these are taken for corrupt data rather than allocated.
const PxU32 kCookedMaxVertices = 1u << 24;
const PxU32 kCookedMaxTriangles = 1u << 24;

// Little-endian words, whatever the host.
bool CookWriteU32(PxOutputStream& stream, PxU32 value)
{
    // Shifting instead of copying the word keeps the order fixed: 0x01020304 goes out as 04 03 02
    // 01.
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return stream.write(bytes, 4) == 4;
}

bool CookWriteFloat(PxOutputStream& stream, PxReal value)
{
    PxU32 bits;
    // Copying the bits keeps the value exact and avoids aliasing a float through an integer
    // pointer; 1.0f becomes 0x3F800000.
    memcpy(&bits, &value, 4);
    return CookWriteU32(stream, bits);
}

bool CookReadU32(PxInputStream& stream, PxU32& value)
{
    unsigned char bytes[4];
    // A short read counts as failure and leaves value untouched.
    if (stream.read(bytes, 4) != 4)
        return false;
    value = static_cast<PxU32>(bytes[0]) | (static_cast<PxU32>(bytes[1]) << 8) | (static_cast<PxU32>(bytes[2]) << 16) |
            (static_cast<PxU32>(bytes[3]) << 24);
    return true;
}

bool CookReadFloat(PxInputStream& stream, PxReal& value)
{
    PxU32 bits;
    if (!CookReadU32(stream, bits))
        return false;
    memcpy(&value, &bits, 4);
    return true;
}

// Writes no count, so the caller must have put one in the stream first.
bool CookWriteVertices(PxOutputStream& stream, const std::vector<PxVec3>& vertices)
{
    for (const PxVec3& v : vertices)
    {
        if (!CookWriteFloat(stream, v.x) || !CookWriteFloat(stream, v.y) || !CookWriteFloat(stream, v.z))
            return false;
    }
    return true;
}

bool CookReadVertices(PxInputStream& stream, PxU32 count, std::vector<PxVec3>& vertices)
{
    // Allocates before a single vertex is read, so count must already be bounded, as
    // CookReadHeader does. On failure the vector keeps its full size with only part of it filled.
    vertices.resize(count);
    for (PxVec3& v : vertices)
    {
        if (!CookReadFloat(stream, v.x) || !CookReadFloat(stream, v.y) || !CookReadFloat(stream, v.z) || !v.isFinite())
            return false;
    }
    return true;
}

// Reads tag, version and vertex count, stopping at the first mismatch. A count of zero passes, so
// callers needing a minimum test it themselves.
bool CookReadHeader(PxInputStream& stream, PxU32 tag, PxU32& vertexCount)
{
    PxU32 readTag, version;
    return CookReadU32(stream, readTag) && readTag == tag && CookReadU32(stream, version) && version == kCookedVersion &&
           CookReadU32(stream, vertexCount) && vertexCount <= kCookedMaxVertices;
}

bool CookGatherPoints(const PxBoundedData& points, std::vector<PxVec3>& out)
{
    out.resize(points.count);
    const unsigned char* base = static_cast<const unsigned char*>(points.data);
    for (PxU32 i = 0; i < points.count; ++i)
    {
        // The stride lets points sit inside larger records: with a stride of 32, point 3 starts at
        // byte 96. The cast to size_t keeps the offset from wrapping at 32 bits, and memcpy allows
        // unaligned data.
        memcpy(&out[i], base + static_cast<size_t>(i) * points.stride, sizeof(PxVec3));
        if (!out[i].isFinite())
            return false;
    }
    return true;
}

class KitCooking : public PxCooking
{
public:
    explicit KitCooking(const PxCookingParams& params) : mParams(params) {}
    // Pairs with the KitNew in PxCreateCooking; the object must not be used afterwards.
    void release() override { KitDelete(this); }
    void setParams(const PxCookingParams& params) override { mParams = params; }
    const PxCookingParams& getParams() const override { return mParams; }
    bool cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) override;
    bool cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream) override;

private:
    PxCookingParams mParams;
};

// Gathers the points, filters the triangles and writes only once everything has been checked, so a
// bad description leaves the stream untouched.
bool KitCooking::cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream)
{
    std::vector<PxVec3> vertices;
    if (!desc.isValid() || !CookGatherPoints(desc.points, vertices))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCooking::cookTriangleMesh: the mesh description is invalid");
        return false;
    }
    const bool sixteen = (desc.flags & PxMeshFlag::e16_BIT_INDICES) != 0;
    const bool flip = (desc.flags & PxMeshFlag::eFLIPNORMALS) != 0;
    const unsigned char* base = static_cast<const unsigned char*>(desc.triangles.data);
    std::vector<PxU32> indices;
    std::vector<PxU32> remap;
    for (PxU32 t = 0; t < desc.triangles.count; ++t)
    {
        const unsigned char* record = base + static_cast<size_t>(t) * desc.triangles.stride;
        PxU32 tri[3];
        for (int k = 0; k < 3; ++k)
        {
            if (sixteen)
            {
                // With a stride of 6, index 1 of triangle 2 is read from byte 2 * 6 + 1 * 2 = 14.
                PxU16 index;
                memcpy(&index, record + k * 2, 2);
                tri[k] = index;
            }
            else
            {
                memcpy(&tri[k], record + k * 4, 4);
            }
            // Must come before the normal below, which uses these indices to look up vertices.
            if (tri[k] >= vertices.size())
            {
                PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCooking::cookTriangleMesh: triangle %u refers to vertex %u of %u",
                             t, tri[k], static_cast<PxU32>(vertices.size()));
                return false;
            }
        }
        // Swapping two corners reverses the winding and so turns the normal round: (0, 1, 2)
        // becomes (0, 2, 1).
        if (flip)
        {
            const PxU32 s = tri[1];
            tri[1] = tri[2];
            tri[2] = s;
        }
        // Triangles without area collide with nothing; their source index stays in the remap of the others.
        const PxVec3 normal = (vertices[tri[1]] - vertices[tri[0]]).cross(vertices[tri[2]] - vertices[tri[0]]);
        if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2] || normal.magnitudeSquared() == 0.0f)
            continue;
        indices.insert(indices.end(), tri, tri + 3);
        // Records where each kept triangle came from: if triangle 1 of three is dropped, remap
        // holds 0 and 2. Vertices are never dropped, so the kept indices need no renumbering.
        remap.push_back(t);
    }
    if (remap.empty())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCooking::cookTriangleMesh: the mesh has no triangle with an area");
        return false;
    }
    // ReadCookedTriangleMesh depends on this order: tag, version, both counts, vertices, indices,
    // remap. Four vertices and two triangles take 16 + 48 + 24 + 8 = 96 bytes. A failure midway
    // leaves the earlier words in the stream.
    bool written = CookWriteU32(stream, kCookedTriangleMeshTag) && CookWriteU32(stream, kCookedVersion) &&
                   CookWriteU32(stream, static_cast<PxU32>(vertices.size())) &&
                   CookWriteU32(stream, static_cast<PxU32>(remap.size())) && CookWriteVertices(stream, vertices);
    for (size_t i = 0; written && i < indices.size(); ++i)
        written = CookWriteU32(stream, indices[i]);
    for (size_t i = 0; written && i < remap.size(); ++i)
        written = CookWriteU32(stream, remap[i]);
    if (!written)
        PX_KIT_ERROR(PxErrorCode::eINTERNAL_ERROR, "PxCooking::cookTriangleMesh: the stream took fewer bytes than written");
    return written;
}

bool KitCooking::cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream)
{
    std::vector<PxVec3> points;
    if (!desc.isValid() || !CookGatherPoints(desc.points, points))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCooking::cookConvexMesh: the convex description is invalid");
        return false;
    }
    btConvexHullComputer hull;
    // Passes the points as packed floats with a stride; isValid has ensured there is a first one.
    // The two zeros ask for no shrinking of the hull.
    hull.compute(&points[0].x, sizeof(PxVec3), static_cast<int>(points.size()), 0.0f, 0.0f);
    // The smallest solid is a tetrahedron, with four corners and four faces; flat or collinear
    // points fall short of it.
    if (hull.vertices.size() < 4 || hull.faces.size() < 4)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCooking::cookConvexMesh: the points span no volume");
        return false;
    }
    std::vector<PxVec3> vertices;
    for (int i = 0; i < hull.vertices.size(); ++i)
        vertices.push_back(ToPx(hull.vertices[i]));
    // Only the hull's corners are stored, so interior points vanish here. Faces and planes are
    // rebuilt by KitConvexMesh::Finish on loading.
    const bool written = CookWriteU32(stream, kCookedConvexMeshTag) && CookWriteU32(stream, kCookedVersion) &&
                         CookWriteU32(stream, static_cast<PxU32>(vertices.size())) && CookWriteVertices(stream, vertices);
    if (!written)
        PX_KIT_ERROR(PxErrorCode::eINTERNAL_ERROR, "PxCooking::cookConvexMesh: the stream took fewer bytes than written");
    return written;
}
}

bool PxTriangleMeshDesc::isValid() const
{
    // A triangle record needs at least 6 bytes with 16-bit indices and 12 with 32-bit ones.
    const PxU32 indexSize = (flags & PxMeshFlag::e16_BIT_INDICES) ? 2u : 4u;
    return points.data != nullptr && points.count > 0 && points.stride >= sizeof(PxVec3) && triangles.data != nullptr &&
           triangles.count > 0 && triangles.stride >= 3 * indexSize;
}

bool PxConvexMeshDesc::isValid() const
{
    return points.data != nullptr && points.count >= 4 && points.stride >= sizeof(PxVec3) && vertexLimit >= 4;
}

PxCooking* PxCreateCooking(PxU32 version, PxFoundation& foundation, const PxCookingParams& params)
{
    // The foundation is compared by address, so it has to be the one currently alive.
    if (version != PX_PHYSICS_VERSION || &foundation != PxGetFoundationPtr())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCreateCooking: wrong version or foundation");
        return nullptr;
    }
    return KitNew<KitCooking>(params);
}

KitTriangleMesh* ReadCookedTriangleMesh(PxInputStream& stream)
{
    PxU32 vertexCount = 0, triangleCount = 0;
    KitTriangleMesh* mesh = KitNew<KitTriangleMesh>();
    // The null test comes first because the last step reads into the mesh. The triangle count is
    // bounded before it sizes the arrays.
    bool ok = mesh != nullptr && CookReadHeader(stream, kCookedTriangleMeshTag, vertexCount) &&
              CookReadU32(stream, triangleCount) && triangleCount > 0 && triangleCount <= kCookedMaxTriangles &&
              CookReadVertices(stream, vertexCount, mesh->vertices);
    if (ok)
    {
        mesh->indices.resize(static_cast<size_t>(triangleCount) * 3);
        // Each index must name a vertex that was read. This also rejects a stream with no
        // vertices, since no index is below zero.
        for (size_t i = 0; ok && i < mesh->indices.size(); ++i)
            ok = CookReadU32(stream, mesh->indices[i]) && mesh->indices[i] < vertexCount;
        mesh->remap.resize(triangleCount);
        // Not compared with triangleCount, because these numbers refer to the source mesh, which
        // may have had more triangles.
        for (size_t i = 0; ok && i < mesh->remap.size(); ++i)
            ok = CookReadU32(stream, mesh->remap[i]);
    }
    // Finish runs only on completely read data, and the short circuit keeps a null mesh from being
    // dereferenced.
    if (!ok || !mesh->Finish())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxPhysics::createTriangleMesh: the data is not a complete cooked triangle mesh");
        KitDelete(mesh);
        return nullptr;
    }
    return mesh;
}

KitConvexMesh* ReadCookedConvexMesh(PxInputStream& stream)
{
    PxU32 vertexCount = 0;
    KitConvexMesh* mesh = KitNew<KitConvexMesh>();
    // At least four vertices are required before Finish, which takes the address of the first.
    const bool ok = mesh != nullptr && CookReadHeader(stream, kCookedConvexMeshTag, vertexCount) && vertexCount >= 4 &&
                    CookReadVertices(stream, vertexCount, mesh->vertices);
    if (!ok || !mesh->Finish())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxPhysics::createConvexMesh: the data is not a complete cooked convex mesh");
        KitDelete(mesh);
        return nullptr;
    }
    return mesh;
}

// Rebuilds vertices, bounds, planes and face triangles from the vertex list, which must not be
// empty. Returns false if no solid results.
bool KitConvexMesh::Finish()
{
    btConvexHullComputer hull;
    hull.compute(&vertices[0].x, sizeof(PxVec3), static_cast<int>(vertices.size()), 0.0f, 0.0f);
    if (hull.vertices.size() < 4 || hull.faces.size() < 4)
        return false;
    // The hull holds its own copy of the corners, so the input can be replaced. Its edges index
    // the hull's order, which is why the vertices are stored again in that order.
    vertices.clear();
    bulletPoints.clear();
    bounds = PxBounds3::empty();
    PxVec3 centroid(0.0f);
    for (int i = 0; i < hull.vertices.size(); ++i)
    {
        vertices.push_back(ToPx(hull.vertices[i]));
        bulletPoints.push_back(hull.vertices[i]);
        bounds.include(vertices.back());
        centroid += vertices.back();
    }
    // The average of the corners lies inside a convex solid, which makes it a usable reference for
    // telling outward from inward.
    centroid *= 1.0f / static_cast<PxReal>(vertices.size());
    planes.clear();
    faceTriangles.clear();
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        std::vector<PxU32> loop;
        // Each face entry is the index of one of its edges; following the next edge of the face
        // leads back to it.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* edge = first;
        do
        {
            loop.push_back(static_cast<PxU32>(edge->getTargetVertex()));
            edge = edge->getNextEdgeOfFace();
        } while (edge != first && loop.size() <= vertices.size());
        if (loop.size() < 3)
            continue;
        // Newell's normal of the loop, turned to point away from the centre.
        PxVec3 normal(0.0f);
        for (size_t i = 0; i < loop.size(); ++i)
        {
            const PxVec3& a = vertices[loop[i]];
            const PxVec3& b = vertices[loop[(i + 1) % loop.size()]];
            normal += PxVec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
        }
        // The summed vector is twice the face's area in length, so zero means a face without area,
        // which gets no plane.
        if (normal.normalize() == 0.0f)
            continue;
        const bool inward = normal.dot(vertices[loop[0]] - centroid) < 0.0f;
        if (inward)
            normal = -normal;
        KitPlane plane;
        plane.n = normal;
        // Points on the plane give n.dot(p) + d = 0 and points inside give a negative value: a
        // face at x = 1 facing +x has d = -1.
        plane.d = -normal.dot(vertices[loop[0]]);
        planes.push_back(plane);
        for (size_t i = 1; i + 1 < loop.size(); ++i)
        {
            // Splits the face into a fan around its first corner: a, b, c, d gives (a, b, c) and
            // (a, c, d). An inward loop gives (a, c, b) and (a, d, c), so the winding agrees with
            // the turned normal.
            const PxU32 tri[3] = {loop[0], loop[inward ? i + 1 : i], loop[inward ? i : i + 1]};
            faceTriangles.insert(faceTriangles.end(), tri, tri + 3);
        }
    }
    // Skipped faces can leave fewer planes than a closed solid needs.
    return planes.size() >= 4;
}
}
