/*
 * Turns world-space triangles into navigation tiles, one block of bytes per tile. BakeNavMesh
 * checks the settings and sources, sorts triangles into walkable and steep, and lays a tile grid
 * over the bounds of all vertices. For each grid cell, BakeTile takes the triangles through
 * Recast's stages, and WriteTile packs the polygons, detail triangles and a box tree into the
 * tile's block. Area numbers are translated on the way into Recast and back in WriteTile. Finished
 * tiles gather in a local list that reaches the asset in the last step, so a failed bake changes
 * nothing there.
 */
#include "Tools/DataBuilder/Navigation/NavMeshBake.h"

#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Navigation/NavMesh/NavMeshTypes.h"
#include "Runtime/Navigation/NavMeshData.h"

namespace
{
// Recast's area 0 means "nothing": our area 0 travels as Recast's walkable id.
const unsigned char kRecastWalkable = RC_WALKABLE_AREA; // 63
// Triangles of this area are still rasterized as solid, but no polygon grows on them.
const int kNotWalkableArea = 1;
// WriteTile stores a neighbour as its index plus 1, and bit 0x8000 marks a border edge. With 32767
// polygons the largest stored value is 0x7FFF, just below that bit.
const int kMaxTilePolys = 0x7FFF;

unsigned char ToRecastArea(int area)
{
    // Area 0 becomes 63, area 1 becomes 0 (nothing) and area 5 stays 5. CheckSource stops at 31,
    // so no other area collides with 63.
    if (area == 0)
        return kRecastWalkable;
    return area == kNotWalkableArea ? RC_NULL_AREA : static_cast<unsigned char>(area);
}

int FromRecastArea(unsigned char area)
{
    // Undoes ToRecastArea for finished polygons: 63 gives 0 and 5 gives 5. Area 1 does not come
    // back, as Recast builds no polygons from its null area.
    return area == kRecastWalkable ? 0 : area;
}

// Recast's border directions (x-, z+, x+, z-) as the tile format's sides.
uint16_t PortalCode(uint16_t recastNeighbour)
{
    // Indexed by Recast's direction: a border edge 0x8002 has direction 2 (x+) and becomes side 0,
    // while 0x8000 (x-) becomes side 4.
    static const uint16_t kSides[4] = {4, 2, 0, 6};
    return static_cast<uint16_t>(kNavMeshExternalLink | kSides[recastNeighbour & 3]);
}

// A polygon's quantised box while the tree is built.
struct BVItem
{
    // In steps of one cell size on all three axes, y included, counted from the header's bmin.
    uint16_t bmin[3];
    uint16_t bmax[3];
    // Index into the tile's polygons. It travels with the box because sorting moves the items
    // while the polygons stay in place.
    int poly;
};

// Median splits along the longest axis, depth first: a leaf per polygon and
// 2n - 1 nodes, an inner node holding minus the size of its subtree.
void SubdivideBV(std::vector<BVItem>& items, int first, int end, std::vector<TileBVNode>& nodes)
{
    // The slot is taken before the children are added, so a parent precedes its subtree. The node
    // is filled in a local and stored by index at the end, because a push_back in the recursion
    // may move the vector's memory.
    const int self = static_cast<int>(nodes.size());
    nodes.push_back(TileBVNode());
    TileBVNode node;
    memset(&node, 0, sizeof(node));
    // The range must hold at least one item; an empty one would never reach this leaf case.
    if (end - first == 1)
    {
        memcpy(node.bmin, items[first].bmin, sizeof(node.bmin));
        memcpy(node.bmax, items[first].bmax, sizeof(node.bmax));
        // Leaves hold a polygon index of 0 or more and inner nodes a negative number, so the sign
        // tells them apart.
        node.i = items[first].poly;
        nodes[self] = node;
        return;
    }
    memcpy(node.bmin, items[first].bmin, sizeof(node.bmin));
    memcpy(node.bmax, items[first].bmax, sizeof(node.bmax));
    for (int k = first + 1; k < end; ++k)
        for (int a = 0; a < 3; ++a)
        {
            node.bmin[a] = std::min(node.bmin[a], items[k].bmin[a]);
            node.bmax[a] = std::max(node.bmax[a], items[k].bmax[a]);
        }
    // The comparison is strict, so a tie keeps the earlier axis: extents of 10, 4 and 10 split
    // along x.
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (node.bmax[a] - node.bmin[a] > node.bmax[axis] - node.bmin[axis])
            axis = a;
    // Boxes are ordered by their low edge. The stable sort keeps equal ones in their previous
    // order, so the same input gives the same tree.
    std::stable_sort(items.begin() + first, items.begin() + end,
                     [axis](const BVItem& x, const BVItem& y) { return x.bmin[axis] < y.bmin[axis]; });
    // Five items split into 2 and 3. From two items up both halves are non-empty, which ends the
    // recursion.
    const int split = first + (end - first) / 2;
    SubdivideBV(items, first, split, nodes);
    SubdivideBV(items, split, end, nodes);
    // Both subtrees are in place now, so the difference counts this node and everything below it.
    // A root over 3 polygons holds -5, and a search that misses a node's box can jump ahead by
    // that count.
    node.i = -(static_cast<int>(nodes.size()) - self);
    nodes[self] = node;
}

// Owns Recast's intermediate results for one tile, so each return from BakeTile frees whatever was
// built so far. Stages not reached leave null pointers, which Recast's free functions accept. A
// copy would free the same pointers twice.
struct RecastTile
{
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* mesh = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~RecastTile()
    {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(mesh);
        rcFreePolyMeshDetail(detail);
    }
};

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool CheckSettings(const NavMeshBakeSettings& s, std::string& error)
{
    struct Positive
    {
        const char* field;
        float value;
    } positives[] = {{"agentRadius", s.agentRadius}, {"agentHeight", s.agentHeight}, {"cellSize", s.cellSize},
                     {"tileSize", s.tileSize}};
    // The negated comparison also refuses NaN, for which every ordering test is false; infinity
    // needs the separate test.
    for (const Positive& p : positives)
        if (!(p.value > 0.0f) || !std::isfinite(p.value))
        {
            error = Format("navigation bake setting \"%s\" must be greater than 0", p.field);
            return false;
        }
    if (!(s.agentClimb >= 0.0f) || !(s.agentSlope >= 0.0f && s.agentSlope < 90.0f))
    {
        error = "navigation bake settings \"agentClimb\" must be 0 or more and \"agentSlope\" below 90 degrees";
        return false;
    }
    // A whole number of cells puts tile borders on cell borders, so the grids of neighbouring
    // tiles line up. 20 / 0.25 gives 80 and passes; 20 / 0.3 gives about 66.67 and is refused.
    const float cells = s.tileSize / s.cellSize;
    if (std::fabs(cells - std::round(cells)) > 1e-4f || cells < 8.0f || cells > 4096.0f)
    {
        error = "navigation bake setting \"tileSize\" must be a whole number (8 to 4096) of \"cellSize\"";
        return false;
    }
    return true;
}

// The checks the later steps rely on: Recast reads vertices through these indices unchecked. A
// source without triangles passes and is skipped when the tiles are built.
bool CheckSource(const NavMeshBakeSource& source, std::string& error)
{
    if (source.indices.size() % 3 != 0)
    {
        error = Format("object \"%s\": field \"mesh\": the geometry is not made of triangles", source.name.c_str());
        return false;
    }
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    for (int index : source.indices)
        if (index < 0 || static_cast<size_t>(index) >= source.vertices.size())
        {
            error = Format("object \"%s\": field \"mesh\": a triangle index is out of range", source.name.c_str());
            return false;
        }
    // The tile range comes from the vertices' bounds through a cast to int, which has no defined
    // result for NaN or infinity.
    for (const Vector3f& v : source.vertices)
        if (!Finite(v))
        {
            error = Format("object \"%s\": field \"mesh\": a vertex is not a number", source.name.c_str());
            return false;
        }
    // WriteTile shifts a bit by the area number, so it has to fit a 32-bit mask.
    if (source.area < 0 || source.area >= kNavMeshAreaCount)
    {
        error = Format("object \"%s\": field \"area\": must be 0 to 31", source.name.c_str());
        return false;
    }
    return true;
}

// Writes Recast's polygons and detail meshes as one tile block. The detail
// submeshes repeat their polygon's vertices first; the tile keeps only the rest.
void WriteTile(const rcPolyMesh& mesh, const rcPolyMeshDetail& detail, int tileX, int tileY,
               dynamic_array<uint8_t>& out)
{
    // Recast keeps 2 * nvp numbers per polygon: first its vertex indices, padded with
    // RC_MESH_NULL_IDX, then one neighbour per edge. The mesh must have at least one polygon, as
    // the node count and the tree below depend on it.
    const int nvp = mesh.nvp;
    TileHeader h;
    memset(&h, 0, sizeof(h));
    h.magic = kNavMeshMagic;
    h.version = kNavMeshVersion;
    h.x = tileX;
    h.y = tileY;
    h.polyCount = mesh.npolys;
    h.vertCount = mesh.nverts;
    h.detailMeshCount = mesh.npolys;
    // Counted ahead of the copying because the header must be complete before the block's size can
    // be computed from it. A polygon of 5 vertices with a detail mesh of 7 adds 2.
    int extraVerts = 0;
    for (int i = 0; i < mesh.npolys; ++i)
    {
        const unsigned short* p = &mesh.polys[i * 2 * nvp];
        int nv = 0;
        while (nv < nvp && p[nv] != RC_MESH_NULL_IDX)
            ++nv;
        extraVerts += static_cast<int>(detail.meshes[i * 4 + 1]) - nv;
    }
    h.detailVertCount = extraVerts;
    h.detailTriCount = detail.ntris;
    // A leaf per polygon and one node fewer to join them: 4 polygons take 7 nodes. This must equal
    // what SubdivideBV appends, or the tree would not fit its place in the block.
    h.bvNodeCount = 2 * mesh.npolys - 1;
    const float cs = mesh.cs, ch = mesh.ch;
    float lo[3] = {mesh.bmin[0], mesh.bmin[1], mesh.bmin[2]};
    float hi[3] = {mesh.bmax[0], mesh.bmax[1], mesh.bmax[2]};
    // Detail vertices can lie above or below the coarse polygons. The bounds have to take them in,
    // since the tree's boxes are unsigned offsets from bmin.
    for (int i = 0; i < detail.nverts; ++i)
        for (int a = 0; a < 3; ++a)
        {
            lo[a] = std::min(lo[a], detail.verts[i * 3 + a]);
            hi[a] = std::max(hi[a], detail.verts[i * 3 + a]);
        }
    for (int a = 0; a < 3; ++a)
    {
        h.bmin[a] = lo[a];
        h.bmax[a] = hi[a];
    }
    h.bvQuantFactor = 1.0f / cs;

    // Sized once, before the cursor is taken, since a later resize could move the memory under it.
    // The parts follow in a fixed order: header, vertices, polygons, detail meshes, detail
    // vertices, detail triangles, tree nodes.
    out.resize_initialized(static_cast<size_t>(ComputeTileDataSize(h)), 0);
    uint8_t* cursor = out.data();
    memcpy(cursor, &h, sizeof(h));
    cursor += sizeof(h);
    std::vector<Vector3f> verts(static_cast<size_t>(mesh.nverts));
    for (int i = 0; i < mesh.nverts; ++i)
    {
        const unsigned short* v = &mesh.verts[i * 3];
        // Recast's vertices are whole cells from the mesh's own bmin, not from the header's, which
        // may have been lowered. With cells of 0.25 and a height step of 0.125, (12, 3, 20) lies
        // 3, 0.375 and 5 units from it.
        verts[i] = Vector3f(mesh.bmin[0] + v[0] * cs, mesh.bmin[1] + v[1] * ch, mesh.bmin[2] + v[2] * cs);
    }
    memcpy(cursor, verts.data(), verts.size() * sizeof(Vector3f));
    cursor += verts.size() * sizeof(Vector3f);

    std::vector<TilePoly> polys(static_cast<size_t>(mesh.npolys));
    std::vector<TileDetailMesh> meshes(static_cast<size_t>(mesh.npolys));
    std::vector<Vector3f> detailVerts;
    std::vector<BVItem> items(static_cast<size_t>(mesh.npolys));
    for (int i = 0; i < mesh.npolys; ++i)
    {
        const unsigned short* p = &mesh.polys[i * 2 * nvp];
        TilePoly& poly = polys[i];
        memset(&poly, 0, sizeof(poly));
        int nv = 0;
        float plo[3] = {1e30f, 1e30f, 1e30f}, phi[3] = {-1e30f, -1e30f, -1e30f};
        for (; nv < nvp && p[nv] != RC_MESH_NULL_IDX; ++nv)
        {
            poly.verts[nv] = p[nv];
            const uint16_t nei = p[nvp + nv];
            // Neighbour codes: 0 for a closed edge, the index plus 1 inside the tile (polygon 6 is
            // stored as 7), and the external mark with a side for an edge on the tile's border.
            if (nei == RC_MESH_NULL_IDX)
                poly.neis[nv] = 0;
            else if (nei & 0x8000)
                poly.neis[nv] = (nei & 0xF) == 0xF ? 0 : PortalCode(nei);
            else
                poly.neis[nv] = static_cast<uint16_t>(nei + 1);
            for (int a = 0; a < 3; ++a)
            {
                plo[a] = std::min(plo[a], verts[p[nv]][a]);
                phi[a] = std::max(phi[a], verts[p[nv]][a]);
            }
        }
        const int area = FromRecastArea(mesh.areas[i]);
        poly.vertCount = static_cast<uint8_t>(nv);
        poly.area = static_cast<uint8_t>(area);
        // One bit per area, so area 3 gives 8.
        poly.flags = 1u << area;

        // Recast keeps four numbers per detail mesh: first vertex, vertex count, first triangle,
        // triangle count.
        const unsigned int vb = detail.meshes[i * 4 + 0], ndv = detail.meshes[i * 4 + 1];
        TileDetailMesh& dm = meshes[i];
        // Counts in the shortened list, so Recast's own base would not fit here. Triangle corners
        // need no change: numbers below the polygon's vertex count mean its own vertices, and the
        // rest continue from this base.
        dm.vertBase = static_cast<uint32_t>(detailVerts.size());
        dm.vertCount = static_cast<uint16_t>(ndv - nv);
        dm.triBase = detail.meshes[i * 4 + 2];
        dm.triCount = static_cast<uint16_t>(detail.meshes[i * 4 + 3]);
        for (unsigned int k = static_cast<unsigned int>(nv); k < ndv; ++k)
        {
            const float* v = &detail.verts[(vb + k) * 3];
            detailVerts.push_back(Vector3f(v[0], v[1], v[2]));
            for (int a = 0; a < 3; ++a)
            {
                plo[a] = std::min(plo[a], v[a]);
                phi[a] = std::max(phi[a], v[a]);
            }
        }
        BVItem& item = items[i];
        for (int a = 0; a < 3; ++a)
        {
            // Low edges round down and high edges up, so a box never cuts into its polygon. At 4
            // steps per unit, 1.1 to 2.3 becomes 4 to 10.
            item.bmin[a] = static_cast<uint16_t>(std::floor((plo[a] - h.bmin[a]) * h.bvQuantFactor));
            item.bmax[a] = static_cast<uint16_t>(std::ceil((phi[a] - h.bmin[a]) * h.bvQuantFactor));
        }
        item.poly = i;
    }
    std::vector<TileBVNode> nodes;
    nodes.reserve(static_cast<size_t>(h.bvNodeCount));
    SubdivideBV(items, 0, mesh.npolys, nodes);

    memcpy(cursor, polys.data(), polys.size() * sizeof(TilePoly));
    cursor += polys.size() * sizeof(TilePoly);
    memcpy(cursor, meshes.data(), meshes.size() * sizeof(TileDetailMesh));
    cursor += meshes.size() * sizeof(TileDetailMesh);
    // An empty vector may return a null pointer, which memcpy must not be given even for 0 bytes.
    if (!detailVerts.empty())
        memcpy(cursor, detailVerts.data(), detailVerts.size() * sizeof(Vector3f));
    cursor += detailVerts.size() * sizeof(Vector3f);
    // Recast holds three corner numbers and the edge flags as bytes; the tile stores each in 16
    // bits, so a triangle takes 8 bytes.
    for (int t = 0; t < detail.ntris; ++t, cursor += 8)
    {
        const uint16_t tri[4] = {detail.tris[t * 4 + 0], detail.tris[t * 4 + 1], detail.tris[t * 4 + 2],
                                 detail.tris[t * 4 + 3]};
        memcpy(cursor, tri, sizeof(tri));
    }
    memcpy(cursor, nodes.data(), nodes.size() * sizeof(TileBVNode));
}

// One tile through Recast's pipeline; false with `error` when Recast fails.
// A tile without walkable polygons leaves `out` empty.
bool BakeTile(const NavMeshBakeSettings& s, const std::vector<NavMeshBakeSource>& sources,
              const std::vector<std::vector<unsigned char>>& areas, int tileX, int tileY, float minY, float maxY,
              dynamic_array<uint8_t>& out, std::string& error, RecastTileObserver observer, void* observerUser)
{
    rcContext ctx(false);
    rcConfig cfg;
    memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellSize * 0.5f;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Height and radius round up and climb rounds down, so rounding never lets an agent through
    // where it does not fit. The defaults give 16 height steps, 3 climb steps and 2 cells of
    // radius.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both areas count cells: separate regions under 64 cells are dropped and those under 400 are
    // merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = kNavMeshMaxVertsPerPoly;
    cfg.tileSize = static_cast<int>(std::round(s.tileSize / s.cellSize));
    // The margin lets a tile see geometry beyond its edge. Erosion also eats inwards from the edge
    // of the grid, and the margin keeps that outside the tile. The defaults give a border of 5
    // cells and a grid 90 cells wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.height = cfg.tileSize + 2 * cfg.borderSize;
    cfg.detailSampleDist = 6.0f * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    // Tile 1 covers x from 20 to 40; with a border of 5 cells of 0.25 its grid runs from 18.75 to
    // 41.25.
    cfg.bmin[0] = tileX * s.tileSize - cfg.borderSize * cfg.cs;
    cfg.bmin[1] = minY;
    cfg.bmin[2] = tileY * s.tileSize - cfg.borderSize * cfg.cs;
    cfg.bmax[0] = (tileX + 1) * s.tileSize + cfg.borderSize * cfg.cs;
    cfg.bmax[1] = maxY;
    cfg.bmax[2] = (tileY + 1) * s.tileSize + cfg.borderSize * cfg.cs;

    RecastTile t;
    // Names the first stage that failed. Later stages run only while it is null, since each needs
    // the results of those before it.
    const char* failed = nullptr;
    t.solid = rcAllocHeightfield();
    if (t.solid == nullptr || !rcCreateHeightfield(&ctx, *t.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        failed = "heightfield";
    for (size_t i = 0; failed == nullptr && i < sources.size(); ++i)
    {
        const NavMeshBakeSource& src = sources[i];
        // Also keeps vertices[0] from being read in an empty list; CheckSource ensures that a
        // source with indices has vertices.
        if (src.indices.empty())
            continue;
        if (!rcRasterizeTriangles(&ctx, &src.vertices[0].x, static_cast<int>(src.vertices.size()), src.indices.data(),
                                  areas[i].data(), static_cast<int>(src.indices.size() / 3), *t.solid, cfg.walkableClimb))
            failed = "rasterization";
    }
    if (failed == nullptr)
    {
        // These filters change which solid spans are walkable, so they must run before the compact
        // heightfield is built from the spans.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *t.solid);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *t.solid);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *t.solid);
        t.compact = rcAllocCompactHeightfield();
        if (t.compact == nullptr ||
            !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *t.solid, *t.compact))
            failed = "compact heightfield";
    }
    // Shrinks the walkable area by the agent's radius, so that the agent's centre may stand
    // anywhere on the resulting polygons.
    if (failed == nullptr && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *t.compact))
        failed = "erosion";
    // rcBuildRegions grows its regions from these distances, so they have to exist first.
    if (failed == nullptr && !rcBuildDistanceField(&ctx, *t.compact))
        failed = "distance field";
    // Given the border size, Recast keeps the margin out of the regions, so the polygons end at
    // the tile's own edge.
    if (failed == nullptr && !rcBuildRegions(&ctx, *t.compact, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        failed = "regions";
    if (failed == nullptr)
    {
        t.contours = rcAllocContourSet();
        if (t.contours == nullptr ||
            !rcBuildContours(&ctx, *t.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *t.contours))
            failed = "contours";
    }
    if (failed == nullptr)
    {
        t.mesh = rcAllocPolyMesh();
        if (t.mesh == nullptr || !rcBuildPolyMesh(&ctx, *t.contours, cfg.maxVertsPerPoly, *t.mesh))
            failed = "polygons";
    }
    if (failed == nullptr)
    {
        t.detail = rcAllocPolyMeshDetail();
        // Heights are sampled from the compact heightfield, which therefore has to live until this
        // stage.
        if (t.detail == nullptr || !rcBuildPolyMeshDetail(&ctx, *t.mesh, *t.compact, cfg.detailSampleDist,
                                                          cfg.detailSampleMaxError, *t.detail))
            failed = "detail meshes";
    }
    if (failed != nullptr)
    {
        error = Format("navigation tile (%d, %d): building its %s failed", tileX, tileY, failed);
        return false;
    }
    if (t.mesh->npolys > kMaxTilePolys)
    {
        error = Format("navigation tile (%d, %d): %d polygons are more than a tile holds (32767)", tileX, tileY,
                       t.mesh->npolys);
        return false;
    }
    // The meshes are freed when this function returns, so an observer must copy what it wants to
    // keep. Tiles without polygons are not reported.
    if (t.mesh->npolys > 0 && observer != nullptr)
        observer(observerUser, tileX, tileY, *t.mesh, *t.detail);
    if (t.mesh->npolys > 0)
        WriteTile(*t.mesh, *t.detail, tileX, tileY, out);
    return true;
}
}

void AppendBoxTriangles(const Vector3f corners[8], NavMeshBakeSource& out)
{
    static const int kFaces[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                   2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    // Taken before the corners are added, so a source may already hold other shapes: after 24
    // vertices, corner 3 becomes index 27.
    const int base = static_cast<int>(out.vertices.size());
    out.vertices.insert(out.vertices.end(), corners, corners + 8);
    for (int index : kFaces)
        out.indices.push_back(base + index);
}

bool BakeNavMesh(const NavMeshBakeSettings& settings, const std::vector<NavMeshBakeSource>& sources, NavMeshData& out,
                 std::string& error, RecastTileObserver observer, void* observerUser)
{
    if (!CheckSettings(settings, error))
        return false;
    // Starts inside out, so without a single vertex lo stays above hi and no tile is baked. That
    // still succeeds and leaves the asset with no tiles.
    Vector3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    std::vector<std::vector<unsigned char>> areas(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const NavMeshBakeSource& src = sources[i];
        if (!CheckSource(src, error))
            return false;
        for (const Vector3f& v : src.vertices)
        {
            lo = Min(lo, v);
            hi = Max(hi, v);
        }
        // Steep triangles stay solid but not walkable.
        const int triangles = static_cast<int>(src.indices.size() / 3);
        // Recast marks just the triangles that are flat enough and leaves the others as they are,
        // so all must start at 0 (nothing).
        areas[i].assign(static_cast<size_t>(triangles), 0);
        if (triangles > 0)
        {
            rcContext ctx(false);
            rcMarkWalkableTriangles(&ctx, settings.agentSlope, &src.vertices[0].x, static_cast<int>(src.vertices.size()),
                                    src.indices.data(), triangles, areas[i].data());
        }
        // For area 5, a flat triangle goes from 63 to 5 and a steep one stays 0; for area 1 all
        // end up 0.
        for (unsigned char& a : areas[i])
            a = a == RC_NULL_AREA ? RC_NULL_AREA : ToRecastArea(src.area);
    }
    std::vector<NavMeshTileData> tiles;
    if (lo.x <= hi.x)
    {
        // Rounding down matters below zero, where a plain cast would put -3 into tile 0. With
        // tiles of 20, x from -3 to 45 gives tiles -1 to 2.
        const int x0 = static_cast<int>(std::floor(lo.x / settings.tileSize));
        const int x1 = static_cast<int>(std::floor(hi.x / settings.tileSize));
        const int z0 = static_cast<int>(std::floor(lo.z / settings.tileSize));
        const int z1 = static_cast<int>(std::floor(hi.z / settings.tileSize));
        // All tiles share one vertical range, so their height steps start at the same level and
        // agree along common borders.
        const float minY = lo.y - settings.agentHeight, maxY = hi.y + settings.agentHeight;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
            {
                NavMeshTileData tile;
                if (!BakeTile(settings, sources, areas, x, z, minY, maxY, tile.m_MeshData, error, observer, observerUser))
                    return false;
                // Tiles without polygons are left out, so a place in the list says nothing about
                // the position; the x and y in the tile's header do.
                if (!tile.m_MeshData.empty())
                    tiles.push_back(tile);
            }
    }
    NavMeshParams params;
    params.tileSize = settings.tileSize;
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentClimb;
    params.cellSize = settings.cellSize;
    // First change to the asset, after everything that can fail. The swap hands over the new
    // tiles, and the old ones go away with the local list.
    out.SetNavMeshParams(params);
    out.GetNavMeshTiles().swap(tiles);
    return true;
}
