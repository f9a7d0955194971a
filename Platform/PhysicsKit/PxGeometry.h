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

// One height-field sample: a height and two triangle material indices
// (the top bit of the first is the tessellation flag, which the kit ignores).
struct PxHeightFieldSample
{
    PxI16 height;
    PxU8 materialIndex0;
    PxU8 materialIndex1;
};

struct PxHeightFieldFormat
{
    enum Enum
    {
        eS16_TM = 1
    };
};

struct PxStridedData
{
    PxStridedData() : data(nullptr), stride(0) {}
    const void* data;
    PxU32 stride;
};

// Rows run along x, columns along z; sample (row, column) sits at index
// row * nbColumns + column. The thickness is ignored by the kit.
class PxHeightFieldDesc
{
public:
    PxHeightFieldDesc()
        : nbRows(0), nbColumns(0), format(PxHeightFieldFormat::eS16_TM), thickness(-1.0f), convexEdgeThreshold(0.0f), flags(0) {}
    bool isValid() const;

    PxU32 nbRows;
    PxU32 nbColumns;
    PxHeightFieldFormat::Enum format;
    PxStridedData samples;
    PxReal thickness;
    PxReal convexEdgeThreshold;
    PxU16 flags;
};

// A grid of heights the kit owns. Reference counted: every shape using it holds one.
class PxHeightField
{
public:
    virtual void release() = 0;
    virtual PxU32 getNbRows() const = 0;
    virtual PxU32 getNbColumns() const = 0;
    // Copies the description's samples over the block starting at
    // (startRow, startCol); false (nothing changed) when it does not fit.
    virtual bool modifySamples(PxI32 startCol, PxI32 startRow, const PxHeightFieldDesc& desc, bool shrinkBounds = false) = 0;
    // The stored sample height at (row, column), 0 outside the grid.
    virtual PxI16 getSampleHeight(PxU32 row, PxU32 column) const = 0;
    virtual PxU32 getReferenceCount() const = 0;

protected:
    virtual ~PxHeightField() {}
};

// A height field placed with its first sample at the shape's origin: the
// heights scaled by heightScale, rows spaced rowScale along x, columns
// columnScale along z.
class PxHeightFieldGeometry : public PxGeometry
{
public:
    PxHeightFieldGeometry()
        : PxGeometry(PxGeometryType::eHEIGHTFIELD), heightField(nullptr), heightScale(1.0f), rowScale(1.0f), columnScale(1.0f), heightFieldFlags(0) {}
    PxHeightFieldGeometry(PxHeightField* field, PxU8 flags, PxReal heightScale_, PxReal rowScale_, PxReal columnScale_)
        : PxGeometry(PxGeometryType::eHEIGHTFIELD), heightField(field), heightScale(heightScale_), rowScale(rowScale_),
          columnScale(columnScale_), heightFieldFlags(flags) {}
    bool isValid() const
    {
        return heightField != nullptr && std::isfinite(heightScale) && std::isfinite(rowScale) && std::isfinite(columnScale) &&
               heightScale > 0.0f && rowScale > 0.0f && columnScale > 0.0f;
    }

    PxHeightField* heightField;
    PxReal heightScale;
    PxReal rowScale;
    PxReal columnScale;
    PxU8 heightFieldFlags;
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
    const PxHeightFieldGeometry& heightField() const { return mStorage.heightField; }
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
        PxHeightFieldGeometry heightField;
    } mStorage;
};
}
