/*
 * Keeps one navigation mesh, one query and one crowd in file-level pointers that the functions
 * below share. DetourPeerInit allocates the mesh and query, and each DetourPeerAddTile adds a tile
 * and binds the query to the mesh, so paths can be asked for once a tile is in. A crowd is created
 * on that same mesh, stepped by updates and freed before it.
 */
#include "bench/Detour/DetourPeer.h"

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <cstring>
#include <vector>

namespace
{
dtNavMesh* s_Mesh = nullptr;
dtNavMeshQuery* s_Query = nullptr;
dtCrowd* s_Crowd = nullptr;
// Half sizes of the search box: a point finds polygons up to 0.5 away sideways and 2 up or down.
const float kExtents[3] = {0.5f, 2.0f, 0.5f};
const int kMaxPath = 1024;
}

bool DetourPeerInit(float tileSize, int maxTiles)
{
    s_Mesh = dtAllocNavMesh();
    s_Query = dtAllocNavMeshQuery();
    dtNavMeshParams params;
    // Also puts the origin of the tile grid at zero.
    memset(&params, 0, sizeof(params));
    params.tileWidth = params.tileHeight = tileSize;
    params.maxTiles = maxTiles;
    // 16384 polygons take 14 bits of a polygon reference. With 32-bit references Detour wants at
    // least 10 bits for the salt, which leaves 8 for tiles: init fails above 256 of them.
    params.maxPolys = 1 << 14;
    return s_Mesh != nullptr && s_Query != nullptr && !dtStatusFailed(s_Mesh->init(&params));
}

bool DetourPeerAddTile(int tileX, int tileY, const rcPolyMesh& mesh, const rcPolyMeshDetail& detail, float agentHeight,
                       float agentRadius, float agentClimb)
{
    // The default query filter passes a polygon only if it shares a flag bit with the filter's
    // mask, so a polygon with flags 0 could never be found.
    std::vector<unsigned short> flags(static_cast<size_t>(mesh.npolys), 1);
    std::vector<unsigned char> areas(mesh.areas, mesh.areas + mesh.npolys);
    // Recast's walkable id becomes Detour area 0; other ids pass through unchanged.
    for (unsigned char& a : areas)
        a = a == RC_WALKABLE_AREA ? 0 : a;
    dtNavMeshCreateParams p;
    // Leaves the off-mesh connections empty and the tile on layer 0.
    memset(&p, 0, sizeof(p));
    p.verts = mesh.verts;
    p.vertCount = mesh.nverts;
    p.polys = mesh.polys;
    p.polyAreas = areas.data();
    p.polyFlags = flags.data();
    p.polyCount = mesh.npolys;
    p.nvp = mesh.nvp;
    p.detailMeshes = detail.meshes;
    p.detailVerts = detail.verts;
    p.detailVertsCount = detail.nverts;
    p.detailTris = detail.tris;
    p.detailTriCount = detail.ntris;
    p.walkableHeight = agentHeight;
    p.walkableRadius = agentRadius;
    p.walkableClimb = agentClimb;
    p.tileX = tileX;
    p.tileY = tileY;
    rcVcopy(p.bmin, mesh.bmin);
    rcVcopy(p.bmax, mesh.bmax);
    p.cs = mesh.cs;
    p.ch = mesh.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    // Also false for a tile without vertices or polygons.
    if (!dtCreateNavMeshData(&p, &data, &size))
        return false;
    // With this flag the mesh owns the data once addTile succeeds and frees it with the tile. On
    // failure ownership stays here, hence the dtFree.
    if (dtStatusFailed(s_Mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr)))
    {
        dtFree(data);
        return false;
    }
    // The 4096 search nodes bound how far one path search can spread.
    return !dtStatusFailed(s_Query->init(s_Mesh, 4096));
}

int DetourPeerFindPath(const float* from, const float* to)
{
    dtQueryFilter filter;
    dtPolyRef start = 0, end = 0;
    float a[3], b[3];
    s_Query->findNearestPoly(from, kExtents, &filter, &start, a);
    s_Query->findNearestPoly(to, kExtents, &filter, &end, b);
    dtPolyRef path[kMaxPath];
    int count = 0;
    // A missing end leaves its reference 0, and the test stops before a or b is read. A partial
    // path is not a failure in Detour, so the count can be that of a path that stops short, at
    // most kMaxPath.
    if (start == 0 || end == 0 || dtStatusFailed(s_Query->findPath(start, end, a, b, &filter, path, &count, kMaxPath)))
        return 0;
    return count;
}

int DetourPeerCreateCrowd(int count, const float* starts, const float* goals, float radius, float speed)
{
    s_Crowd = dtAllocCrowd();
    if (s_Crowd == nullptr || !s_Crowd->init(count, radius, s_Mesh))
        return 0;
    // The quality of the runtime's avoidance set 3: 7 divisions, 2 rings, 3 levels.
    dtObstacleAvoidanceParams avoidance = *s_Crowd->getObstacleAvoidanceParams(0);
    // Only these three change; the other values stay those of Detour's set 0.
    avoidance.adaptiveDivs = 7;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 3;
    // Slot 3 is the one the agents select through obstacleAvoidanceType below.
    s_Crowd->setObstacleAvoidanceParams(3, &avoidance);
    dtCrowdAgentParams p;
    memset(&p, 0, sizeof(p));
    p.radius = radius;
    p.height = 2.0f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = speed;
    // Ranges grow with the agent: a radius of 0.5 gives 6 here and 15 for path optimization.
    p.collisionQueryRange = radius * 12.0f;
    p.pathOptimizationRange = radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS |
                    DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 3;
    p.separationWeight = 2.0f;
    int added = 0;
    for (int i = 0; i < count; ++i)
    {
        const int index = s_Crowd->addAgent(starts + 3 * i, &p);
        // No free slot in the crowd: the agent is neither counted nor given a goal.
        if (index < 0)
            continue;
        ++added;
        dtPolyRef ref = 0;
        float nearest[3];
        // Filter 0 is the one the agents use too, as the memset left their filter type at 0.
        s_Crowd->getNavMeshQuery()->findNearestPoly(goals + 3 * i, kExtents, s_Crowd->getFilter(0), &ref, nearest);
        s_Crowd->requestMoveTarget(index, ref, nearest);
    }
    return added;
}

void DetourPeerUpdateCrowd(float dt)
{
    if (s_Crowd != nullptr)
        s_Crowd->update(dt, nullptr);
}

void DetourPeerDestroyCrowd()
{
    // dtFreeCrowd accepts null, and clearing the pointer makes a repeated call harmless.
    dtFreeCrowd(s_Crowd);
    s_Crowd = nullptr;
}

void DetourPeerShutdown()
{
    // The crowd and the query point into the mesh, so they go before it.
    DetourPeerDestroyCrowd();
    dtFreeNavMeshQuery(s_Query);
    dtFreeNavMesh(s_Mesh);
    s_Query = nullptr;
    s_Mesh = nullptr;
}
