// Fuzz target "navmeshtile": a baked navigation tile as stored in navigation
// data, attached to a tiled mesh and then queried: nearest polygons, a path
// search with its straight path, a ray, a surface slide, the neighbourhood,
// wall segments and the distance to the nearest wall. A second copy of the
// tile one cell over (mode bit 1) makes the mesh link the two across their
// border. Tiles from a machine of the other byte order (mode bit 0) are
// converted first, as the navigation data's reader does.
//
// Input: a mode byte, then the tile bytes.
//
// Checked: a tile that attaches is detached with the same block, and the
// mesh then holds no tile.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMesh/NavMeshQuery.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const int kNavFuzzMaxTileBytes = 1 << 20;
const int kNavFuzzQueryNodes = 256;
const int kNavFuzzMaxPath = 64;

// Tile blocks must be 4-byte aligned, as the navigation data keeps them.
struct NavFuzzBlock
{
    std::vector<uint32_t> words;
    int size = 0;

    void Assign(const uint8_t* data, int byteCount)
    {
        words.assign((byteCount + 3) / 4, 0u);
        memcpy(words.data(), data, byteCount);
        size = byteCount;
    }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
};

Vector3f NavFuzzCorner(const TileHeader& header, bool upper)
{
    const float* corner = upper ? header.bmax : header.bmin;
    return Vector3f(corner[0], corner[1], corner[2]);
}

void RunNavFuzzQueries(const dtNavMesh& mesh, const TileHeader& header)
{
    dtNavMeshQuery* query = dtNavMeshQuery::Create(&mesh, kNavFuzzQueryNodes);
    if (query == nullptr)
        return;
    const dtQueryFilter filter;
    const Vector3f low = NavFuzzCorner(header, false);
    const Vector3f high = NavFuzzCorner(header, true);
    const Vector3f extents(2.0f, 4.0f, 2.0f);
    PolyRef startRef = 0;
    PolyRef endRef = 0;
    Vector3f startPos = low;
    Vector3f endPos = high;
    static_cast<void>(query->findNearestPoly(low, extents, filter, &startRef, &startPos));
    static_cast<void>(query->findNearestPoly(high, extents, filter, &endRef, &endPos));
    static_cast<void>(mesh.findNearestPoly((low + high) * 0.5f, extents, nullptr));
    if (startRef == 0)
    {
        dtNavMeshQuery::Destroy(query);
        return;
    }

    PolyRef path[kNavFuzzMaxPath];
    int pathCount = 0;
    if (endRef != 0 && !NavStatusFailed(query->beginPathSearch(startRef, endRef, startPos, endPos, &filter)))
    {
        int done = 0;
        static_cast<void>(query->continuePathSearch(4096, &done));
        if (NavStatusSucceeded(query->endPathSearch(pathCount)))
            static_cast<void>(query->copySearchPath(path, pathCount, kNavFuzzMaxPath));
        else
            pathCount = 0;
        Vector3f points[kNavFuzzMaxPath];
        uint8_t flags[kNavFuzzMaxPath];
        PolyRef refs[kNavFuzzMaxPath];
        int pointCount = 0;
        if (pathCount > 0)
            static_cast<void>(query->buildStraightPath(startPos, endPos, path, pathCount, points, flags, refs, pointCount,
                                                       kNavFuzzMaxPath));
    }

    RayHit hit;
    int rayCount = 0;
    static_cast<void>(query->castRay(startRef, startPos, endPos, filter, hit, path, &rayCount, kNavFuzzMaxPath));
    Vector3f slid;
    int visited = 0;
    static_cast<void>(query->slideAlongSurface(startRef, startPos, endPos, filter, slid, path, visited, kNavFuzzMaxPath));
    PolyRef parents[kNavFuzzMaxPath];
    int neighbourhood = 0;
    static_cast<void>(query->collectNeighbourhood(startRef, startPos, 2.0f, filter, path, parents, neighbourhood,
                                                  kNavFuzzMaxPath));
    float segments[kNavFuzzMaxPath * 6];
    int segmentCount = 0;
    static_cast<void>(query->wallSegments(startRef, filter, segments, path, segmentCount, kNavFuzzMaxPath));
    float wallDistance = 0.0f;
    Vector3f wallPos;
    Vector3f wallNormal;
    static_cast<void>(query->distanceToWall(startRef, startPos, filter, wallDistance, wallPos, wallNormal, nullptr));
    float height = 0.0f;
    static_cast<void>(query->polyHeight(startRef, startPos, height));
    dtNavMeshQuery::Destroy(query);
}

// Detaches the tile attached at `base`; it must hand back the same block.
void DetachNavFuzzTile(dtNavMesh& mesh, PolyRef base, NavFuzzBlock& block)
{
    uint8_t* data = nullptr;
    int size = 0;
    if (!NavStatusSucceeded(mesh.detachTile(base, &data, &size)) || data != block.Bytes() || size != block.size)
        abort();
}
}

void InitializeNavMeshTileFuzzTarget()
{
    SilenceFuzzConsole();
}

void RunNavMeshTileFuzzTarget(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    if (input.RestSize() < sizeof(TileHeader) || input.RestSize() > static_cast<size_t>(kNavFuzzMaxTileBytes))
        return;
    NavFuzzBlock block;
    block.Assign(input.Rest(), static_cast<int>(input.RestSize()));
    if ((mode & 1) != 0 && (!dtNavMeshHeaderSwapEndian(block.Bytes(), block.size) ||
                            !dtNavMeshDataSwapEndian(block.Bytes(), block.size)))
        return;

    dtNavMesh* mesh = dtNavMesh::Create();
    if (mesh == nullptr)
        abort();
    NavMeshParams params;
    params.tileSize = 4.0f;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.5f;
    params.cellSize = 0.1f;
    if (!NavStatusSucceeded(mesh->init(params)))
        abort();

    PolyRef base = 0;
    if (NavStatusSucceeded(mesh->attachTile(block.Bytes(), block.size, 0, 0, &base)))
    {
        const TileHeader header = *reinterpret_cast<const TileHeader*>(block.Bytes());
        NavFuzzBlock neighbour;
        PolyRef neighbourBase = 0;
        if ((mode & 2) != 0 && header.x < INT32_MAX)
        {
            neighbour.Assign(block.Bytes(), block.size);
            reinterpret_cast<TileHeader*>(neighbour.Bytes())->x += 1;
            if (!NavStatusSucceeded(mesh->attachTile(neighbour.Bytes(), neighbour.size, 0, 0, &neighbourBase)))
                neighbourBase = 0;
        }
        RunNavFuzzQueries(*mesh, header);
        if (neighbourBase != 0)
            DetachNavFuzzTile(*mesh, neighbourBase, neighbour);
        DetachNavFuzzTile(*mesh, base, block);
        if (mesh->TileCount() != 0)
            abort();
    }
    dtNavMesh::Destroy(mesh);
}
