#pragma once
// Bakes navigation tiles from scene geometry with Recast: polygons of at most
// 6 vertices and detail triangles per tile, written in the runtime's tile
// format. Only the data builder links Recast.
#include <string>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"

class NavMeshData;
struct rcPolyMesh;
struct rcPolyMeshDetail;

struct NavMeshBakeSettings
{
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f; // degrees
    float cellSize = 0.25f;   // tileSize must be a whole number of cells
    float tileSize = 20.0f;
};

// One object's world-space triangles, all of one navigation area.
struct NavMeshBakeSource
{
    std::string name; // for error messages
    std::vector<Vector3f> vertices;
    std::vector<int> indices; // three per triangle
    int area = 0;             // 0-31; area 1 is not walkable
};

// Adds a box's twelve triangles; corner i takes its x from bit 0, y from bit 1
// and z from bit 2 of i (0 the low side, 1 the high side).
void AppendBoxTriangles(const Vector3f corners[8], NavMeshBakeSource& out);

// Fills the asset's bake settings and tiles (tile order: rows of z, then x).
// False, with `error` naming the object and the field, when a setting or a
// source is unusable or a tile cannot be written; the asset is then untouched.
// `observer`, when given, sees each tile's Recast output before it is written
// (the benchmarks hand the same output to Detour).
typedef void (*RecastTileObserver)(void* user, int tileX, int tileY, const rcPolyMesh& mesh, const rcPolyMeshDetail& detail);
[[nodiscard]] bool BakeNavMesh(const NavMeshBakeSettings& settings, const std::vector<NavMeshBakeSource>& sources,
                               NavMeshData& out, std::string& error, RecastTileObserver observer = nullptr,
                               void* observerUser = nullptr);
