#pragma once
#include "Platform/PhysicsKit/PxFoundation.h"

// Shape geometries of the kit and the cooked meshes they refer to.
namespace physx
{
struct PxGeometryType
{
    enum Enum
    {
        eSPHERE = 0,
        ePLANE = 1,
        eCAPSULE = 2,
        eBOX = 3,
        eCONVEXMESH = 4,
        eTRIANGLEMESH = 5,
        eHEIGHTFIELD = 6,
        eGEOMETRY_COUNT = 7,
        eINVALID = -1
    };
};

class PxGeometry
{
public:
    PxGeometryType::Enum getType() const { return mType; }

protected:
    explicit PxGeometry(PxGeometryType::Enum type) : mType(type) {}
    PxGeometryType::Enum mType;
};

class PxBoxGeometry : public PxGeometry
{
public:
    PxBoxGeometry() : PxGeometry(PxGeometryType::eBOX), halfExtents(0.0f) {}
    PxBoxGeometry(PxReal hx, PxReal hy, PxReal hz) : PxGeometry(PxGeometryType::eBOX), halfExtents(hx, hy, hz) {}
    explicit PxBoxGeometry(const PxVec3& h) : PxGeometry(PxGeometryType::eBOX), halfExtents(h) {}
    bool isValid() const { return halfExtents.isFinite() && halfExtents.x > 0.0f && halfExtents.y > 0.0f && halfExtents.z > 0.0f; }

    PxVec3 halfExtents;
};

class PxSphereGeometry : public PxGeometry
{
public:
    PxSphereGeometry() : PxGeometry(PxGeometryType::eSPHERE), radius(0.0f) {}
    explicit PxSphereGeometry(PxReal r) : PxGeometry(PxGeometryType::eSPHERE), radius(r) {}
    bool isValid() const { return std::isfinite(radius) && radius > 0.0f; }

    PxReal radius;
};

// A capsule along its local X axis: a segment from -halfHeight to
// +halfHeight, swept by the radius.
class PxCapsuleGeometry : public PxGeometry
{
public:
    PxCapsuleGeometry() : PxGeometry(PxGeometryType::eCAPSULE), radius(0.0f), halfHeight(0.0f) {}
    PxCapsuleGeometry(PxReal r, PxReal hh) : PxGeometry(PxGeometryType::eCAPSULE), radius(r), halfHeight(hh) {}
    bool isValid() const { return std::isfinite(radius) && std::isfinite(halfHeight) && radius > 0.0f && halfHeight >= 0.0f; }

    PxReal radius;
    PxReal halfHeight;
};

// Scale of a mesh in its own axes. The kit takes the rotation as the
// identity: the engine never gives another.
struct PxMeshScale
{
    PxMeshScale() : scale(1.0f) {}
    PxMeshScale(const PxVec3& s, const PxQuat& r) : scale(s), rotation(r) {}
    bool isIdentity() const { return scale.x == 1.0f && scale.y == 1.0f && scale.z == 1.0f; }

    PxVec3 scale;
    PxQuat rotation;
};

// A cooked convex hull. Reference counted: every shape using it holds one.
class PxConvexMesh
{
public:
    virtual void release() = 0;
    virtual PxU32 getNbVertices() const = 0;
    virtual const PxVec3* getVertices() const = 0;
    virtual PxU32 getNbPolygons() const = 0;
    virtual PxBounds3 getLocalBounds() const = 0;
    // Mass for density 1, inertia about the centre of mass, the centre of mass.
    virtual void getMassInformation(PxReal& mass, PxReal localInertia[9], PxVec3& localCenterOfMass) const = 0;
    virtual PxU32 getReferenceCount() const = 0;

protected:
    virtual ~PxConvexMesh() {}
};

// A cooked triangle mesh. Its triangles may be reordered by cooking; the
// remap table gives each one's index in the source triangles.
class PxTriangleMesh
{
public:
    virtual void release() = 0;
    virtual PxU32 getNbVertices() const = 0;
    virtual const PxVec3* getVertices() const = 0;
    virtual PxU32 getNbTriangles() const = 0;
    // Three 32-bit indices per triangle.
    virtual const PxU32* getTriangles() const = 0;
    virtual const PxU32* getTrianglesRemap() const = 0;
    virtual PxBounds3 getLocalBounds() const = 0;
    virtual PxU32 getReferenceCount() const = 0;

protected:
    virtual ~PxTriangleMesh() {}
};

class PxConvexMeshGeometry : public PxGeometry
{
public:
    PxConvexMeshGeometry() : PxGeometry(PxGeometryType::eCONVEXMESH), convexMesh(nullptr) {}
    explicit PxConvexMeshGeometry(PxConvexMesh* mesh, const PxMeshScale& s = PxMeshScale())
        : PxGeometry(PxGeometryType::eCONVEXMESH), scale(s), convexMesh(mesh) {}
    bool isValid() const { return convexMesh != nullptr && scale.scale.isFinite(); }

    PxMeshScale scale;
    PxConvexMesh* convexMesh;
};

struct PxMeshGeometryFlag
{
    enum Enum
    {
        eDOUBLE_SIDED = 2
    };
};

class PxTriangleMeshGeometry : public PxGeometry
{
public:
    PxTriangleMeshGeometry() : PxGeometry(PxGeometryType::eTRIANGLEMESH), meshFlags(0), triangleMesh(nullptr) {}
    explicit PxTriangleMeshGeometry(PxTriangleMesh* mesh, const PxMeshScale& s = PxMeshScale(), PxU8 flags = 0)
        : PxGeometry(PxGeometryType::eTRIANGLEMESH), scale(s), meshFlags(flags), triangleMesh(mesh) {}
    bool isValid() const { return triangleMesh != nullptr && scale.scale.isFinite(); }

    PxMeshScale scale;
    PxU8 meshFlags;
    PxTriangleMesh* triangleMesh;
};

// Any one geometry, by value.
class PxGeometryHolder
{
public:
    PxGeometryHolder() : mType(PxGeometryType::eBOX), mStorage() {}
    explicit PxGeometryHolder(const PxGeometry& geometry) : mType(PxGeometryType::eBOX), mStorage() { storeAny(geometry); }

    PxGeometryType::Enum getType() const { return mType; }
    const PxGeometry& any() const;
    const PxBoxGeometry& box() const { return mStorage.box; }
    const PxSphereGeometry& sphere() const { return mStorage.sphere; }
    const PxCapsuleGeometry& capsule() const { return mStorage.capsule; }
    const PxConvexMeshGeometry& convexMesh() const { return mStorage.convex; }
    const PxTriangleMeshGeometry& triangleMesh() const { return mStorage.mesh; }
    // False (the holder unchanged) for a type the kit does not build.
    bool storeAny(const PxGeometry& geometry);

private:
    PxGeometryType::Enum mType; // which member of the storage is live
    union Storage
    {
        Storage() : box() {}
        PxBoxGeometry box;
        PxSphereGeometry sphere;
        PxCapsuleGeometry capsule;
        PxConvexMeshGeometry convex;
        PxTriangleMeshGeometry mesh;
    } mStorage;
};
}
