#pragma once
// Bakes navigation tiles from scene geometry with Recast: polygons of at most
// 6 vertices and detail triangles per tile, written in the runtime's tile
// format. Only the data builder links Recast.
#include <string>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"

class NavMeshData;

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

// Fills the asset's bake settings and tiles (tile order: rows of z, then x).
// False, with `error` naming the object and the field, when a setting or a
// source is unusable or a tile cannot be written; the asset is then untouched.
[[nodiscard]] bool BakeNavMesh(const NavMeshBakeSettings& settings, const std::vector<NavMeshBakeSource>& sources,
                               NavMeshData& out, std::string& error);
