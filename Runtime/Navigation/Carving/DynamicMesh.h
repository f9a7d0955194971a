#pragma once
// The polygon side of rebuilding a carved tile: the tile's polygons with a
// shared, welded vertex list, cut by convex obstacle hulls into convex pieces
// of at most six vertices, cleaned of slivers and linked to their neighbours.
// Coordinates are relative to the tile centre. One mesh lives inside one job.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

// Finds points within a tolerance of each other through a hash of cells ten tolerances wide.
class VertexWeldHash
{
public:
    VertexWeldHash(float tolerance, dynamic_array<Vector3f>& vertices, int bucketCount);

    int FindOrAdd(const Vector3f& p);
    int Add(const Vector3f& p);

private:
    int Bucket(int ix, int iy, int iz) const;
    void Link(int index);

    float m_Tolerance;
    dynamic_array<Vector3f>& m_Vertices;
    dynamic_array<int32_t> m_Next;
    dynamic_array<int32_t> m_Buckets;
};

// Ground-plane turn of p, q, r: positive for the corners of the tile format's polygons.
inline float CarveTurn(const Vector3f& p, const Vector3f& q, const Vector3f& r)
{
    return (q.z - p.z) * (r.x - p.x) - (q.x - p.x) * (r.z - p.z);
}

// Merges two convex polygons that share an edge (exactly equal points) into one of at
// most six points; false when they share none or the result would not be convex.
bool MergeConvexPolygons(std::vector<Vector3f>& merged, const std::vector<Vector3f>& a, const std::vector<Vector3f>& b);

class DynamicMesh
{
public:
    enum
    {
        kMaxPolyVerts = 6,
        kMaxClipVerts = 32,
        kMaxHullPlanes = 127
    };

    struct Poly
    {
        uint16_t neis[kMaxPolyVerts]; // 1-based polygon across edge k (vertex k to k + 1), 0 = none
        uint16_t verts[kMaxPolyVerts];
        uint8_t vertCount;
        uint8_t modified; // 1 for pieces made by carving
    };

    // The planes of one obstacle where it meets the surface (inside: normal . p + distance <= 0),
    // and the source polygons it may cut.
    struct DetailHull
    {
        DetailHull() : planes(kMemAI), polys(kMemAI) {}
        dynamic_array<Plane> planes;
        dynamic_array<int32_t> polys;
    };

    explicit DynamicMesh(float eps);

    int AddVertex(const Vector3f& p);
    int FindOrAddVertex(const Vector3f& p);
    void AddPolygon(const uint16_t* verts, int count, int source);
    // A carved piece: points are welded into the vertex list.
    void AddPolygon(const Vector3f* points, int count, int source);
    // 1 when any polygon was cut.
    int ClipPolys(const std::vector<DetailHull>& hulls);
    void Finalize();

    // Clips the points (with their edge codes) to the hull; empty when the hull misses them.
    void ClipPolygonByHull(std::vector<Vector3f>& points, std::vector<uint8_t>& codes,
                           const dynamic_array<Plane>& planes) const;
    // Triangles covering p outside the hull whose cut of p is q.
    void SubtractHull(std::vector<std::vector<Vector3f>>& triangles, const std::vector<Vector3f>& p,
                      const std::vector<Vector3f>& q, const std::vector<uint8_t>& codes,
                      const dynamic_array<Plane>& planes) const;
    static void MergePolygons(std::vector<std::vector<Vector3f>>& polygons);

    int PolyCount() const { return static_cast<int>(m_Polys.size()); }
    int VertexCount() const { return static_cast<int>(m_Vertices.size()); }
    const Poly& GetPoly(int i) const { return m_Polys[i]; }
    int PolySource(int i) const { return m_PolyData[i]; }
    const Vector3f& GetVertex(int i) const { return m_Vertices[i]; }
    Vector3f& MutableVertex(int i) { return m_Vertices[i]; }
    float ClipEpsilon() const { return m_ClipEpsilon; }

private:
    void RemovePolyMovingLast(int index);
    void CollapsePoly(int index);
    void RemoveDuplicateVertices();
    void SplitAtVerticesOnEdges();
    void CompactVertices();
    void BuildNeighbours();

    dynamic_array<Poly> m_Polys;
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<int32_t> m_PolyData;
    VertexWeldHash m_Weld;
    float m_ClipEpsilon;
};
