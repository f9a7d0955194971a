#pragma once
#include "Platform/PhysicsKit/PxPhysics.h"

// Cooking: meshes turned into the kit's cooked form, written to and read
// from byte streams.
//
// The cooked form is the kit's own, little-endian with explicit widths:
//   triangle mesh: "OXTM", version 1, vertex count, triangle count, then the
//                  vertices (3 floats each), the triangles (3 uint32 each)
//                  and the remap table (uint32 each: the source triangle);
//   convex mesh:   "OXCM", version 1, vertex count, then the hull's vertices.
// Acceleration structures are built when a mesh is made from the bytes.
namespace physx
{
class PxOutputStream
{
public:
    virtual ~PxOutputStream() {}
    // Returns the bytes written.
    virtual PxU32 write(const void* src, PxU32 count) = 0;
};

class PxInputStream
{
public:
    virtual ~PxInputStream() {}
    // Returns the bytes read: fewer than asked at the end of the data.
    virtual PxU32 read(void* dest, PxU32 count) = 0;
};

struct PxBoundedData
{
    PxBoundedData() : data(nullptr), stride(0), count(0) {}

    const void* data;
    PxU32 stride;
    PxU32 count;
};

struct PxMeshFlag
{
    enum Enum
    {
        eFLIPNORMALS = 1,
        e16_BIT_INDICES = 2
    };
};
typedef PxU16 PxMeshFlags;

struct PxTriangleMeshDesc
{
    PxTriangleMeshDesc() : flags(0), convexEdgeThreshold(0.001f) {}
    bool isValid() const;

    PxBoundedData points;    // PxVec3 each
    PxBoundedData triangles; // three indices each, 16 or 32 bits
    PxMeshFlags flags;
    PxReal convexEdgeThreshold;
};

struct PxConvexFlag
{
    enum Enum
    {
        e16_BIT_INDICES = 1,
        eCOMPUTE_CONVEX = 4
    };
};
typedef PxU16 PxConvexFlags;

struct PxConvexMeshDesc
{
    PxConvexMeshDesc() : flags(0), vertexLimit(256) {}
    bool isValid() const;

    PxBoundedData points; // PxVec3 each; the hull is computed from them
    PxConvexFlags flags;
    PxU16 vertexLimit;
};

struct PxPlatform
{
    enum Enum
    {
        ePC = 0,
        eXENON = 1,
        ePLAYSTATION3 = 2,
        eARM = 3
    };
};

struct PxCookingParams
{
    explicit PxCookingParams(const PxTolerancesScale& sc)
        : targetPlatform(PxPlatform::ePC), skinWidth(0.025f * sc.length), areaTestEpsilon(0.06f * sc.length * sc.length),
          meshSizePerformanceTradeOff(0.55f), scale(sc) {}

    PxPlatform::Enum targetPlatform; // the cooked form is the same for every platform
    PxReal skinWidth;
    PxReal areaTestEpsilon; // triangles of smaller area are dropped
    PxReal meshSizePerformanceTradeOff;
    PxTolerancesScale scale;
};

class PxCooking
{
public:
    virtual void release() = 0;
    virtual void setParams(const PxCookingParams& params) = 0;
    virtual const PxCookingParams& getParams() const = 0;
    // False (reported) for an invalid description or one without a triangle left.
    virtual bool cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) = 0;
    // False (reported) for fewer than four points not all in one plane.
    virtual bool cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream) = 0;

protected:
    virtual ~PxCooking() {}
};

PxCooking* PxCreateCooking(PxU32 version, PxFoundation& foundation, const PxCookingParams& params);
}
