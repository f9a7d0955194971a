#pragma once
// The detail surface of a tile being carved: every polygon's detail triangles
// with a small bounding-volume tree over the larger ones, queried by ground
// box; and the height a new vertex takes from it. Coordinates are relative to
// the tile centre. Used inside one carving job.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

struct TileHeader;
struct TilePoly;
struct TileDetailMesh;
class DynamicMesh;

// The sections of a tile block, checked against its size.
struct CarveTileView
{
    const TileHeader* header;
    const Vector3f* verts;
    const TilePoly* polys;
    const TileDetailMesh* detailMeshes;
    const Vector3f* detailVerts;
    const uint16_t* detailTris; // 4 per triangle
    // False when the block is too short, not a tile, or its detail records point outside it.
    [[nodiscard]] bool Parse(const uint8_t* data, int size);
};

struct DetailBVNode
{
    Vector3f min;
    Vector3f max;
    int32_t i; // leaf: triangle index relative to triBase; inner: minus its descendant count
};

struct DetailMesh
{
    struct Poly
    {
        int32_t vertBase, vertCount, triBase, triCount, bvBase, bvCount;
    };
    DetailMesh() : vertices(kMemAI), triangles(kMemAI), polys(kMemAI), nodes(kMemAI) {}
    // Polygon vertices then detail vertices of every polygon, minus the centre.
    void Build(const CarveTileView& tile, const Vector3f& centre);

    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> triangles;
    dynamic_array<Poly> polys;
    dynamic_array<DetailBVNode> nodes;
};

struct DetailBVItem
{
    Vector3f min;
    Vector3f max;
    int k;
};
void BuildDetailBVTree(dynamic_array<DetailBVNode>& nodes, std::vector<DetailBVItem>& items, int first, int end);

class QueryDetailBVTreeCallback
{
public:
    virtual void Process(const DetailMesh& mesh, const DetailMesh::Poly& poly, const int* triangles, int count) = 0;

protected:
    ~QueryDetailBVTreeCallback() {}
};
// Passes the polygon's triangles whose ground bounds meet [qmin, qmax], in batches of 32.
void QueryDetailBVTree(const DetailMesh& mesh, const DetailMesh::Poly& poly, const Vector3f& qmin, const Vector3f& qmax,
                       QueryDetailBVTreeCallback& callback);

// -1: all inside (unchanged), 1: all outside (nothing left), 0: clipped into out.
int ClipPolygonByPlane(std::vector<Vector3f>& out, const std::vector<Vector3f>& polygon, const Plane& plane);
// Clips by every plane in turn; empties the polygon at the first that leaves nothing.
void ClipPolygonByPlanes(std::vector<Vector3f>& polygon, const dynamic_array<Plane>& planes);

// Gives every vertex of a carved piece the height of its source polygon's detail surface.
void PickDetailPolyHeight(DynamicMesh& mesh, const DetailMesh& detail);
