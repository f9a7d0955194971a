#pragma once
// Rebuilds one baked tile with obstacle shapes cut out of it: where each
// obstacle meets the detail surface (BuildDetailHulls), the polygons cut
// around those hulls, and the detail triangles each cut polygon keeps
// (ClipDetailMeshes). Runs inside a carving job; touches no shared state.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Carving/DetailSurface.h"
#include "Runtime/Navigation/Carving/DynamicMesh.h"

struct CarveShape;
struct MinMaxAABB;

// Strict overlap of two boxes (centre and extent, as the carving compares them); an empty box overlaps nothing.
bool CarveBoundsOverlap(const MinMaxAABB& a, const MinMaxAABB& b);

// The statuses of a rebuild.
enum CarvedTileStatus
{
    kCarvedTileRebuilt = 0,   // data (may be null: nothing left) replaces the tile
    kCarvedTileUnchanged = 1, // the baked tile stands
    kCarvedTileFailed = 2     // no usable baked tile: the key goes without a tile
};

// Appends the hulls where one obstacle (its hull planes already built, relative
// to the tile centre) meets the tile's detail surface, one per connected group
// of the polygons it may cut.
void BuildDetailHulls(std::vector<DynamicMesh::DetailHull>& hulls, const CarveTileView& tile, const DetailMesh& detail,
                      const dynamic_array<Plane>& shapePlanes, const CarveShape& shape, const Vector3f& centre,
                      float walkableHeight, float walkableRadius);

// The source polygon's detail triangles clipped to one carved polygon, in world coordinates.
struct ClippedDetailMesh
{
    ClippedDetailMesh() : poly(-1), vertices(kMemAI), indices(kMemAI) {}
    int32_t poly;
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> indices; // 3 per triangle
};

// One entry per final polygon of the mesh, empty (poly -1) where the polygon keeps a fan or its baked detail.
void ClipDetailMeshes(std::vector<ClippedDetailMesh>& out, const DynamicMesh& mesh, const DetailMesh& detail,
                      const Vector3f& centre, float eps);

// New tile bytes (from the navigation allocator, owned by the caller) for the
// baked tile with the shapes cut out; see CarvedTileStatus.
int BuildCarvedTile(uint8_t*& data, int& size, const uint8_t* baked, int bakedSize, int shapeCount, const CarveShape* shapes,
                    float walkableHeight, float walkableRadius, float tileSize);
