#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Navigation/Carving/CarvedTile.h"
#include "Runtime/Navigation/Carving/NavMeshCarving.h"
#include "Runtime/Navigation/Carving/DetailSurface.h"
#include "Runtime/Navigation/Carving/ObstacleShapeGeometry.h"
#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Tests/Navigation/NavComponentTestSupport.h"

namespace carved_tile_tests
{
using NavMeshTest::TileBlob;

// An upright box obstacle of the given half size standing on the floor at (x, z).
CarveShape BoxShape(float x, float z, float half)
{
    CarveShape s = CarveShape();
    s.kind = kObstacleShapeBox;
    s.position = Vector3f(x, half, z);
    s.extents = Vector3f(half, half, half);
    s.xAxis = Vector3f(1, 0, 0);
    s.yAxis = Vector3f(0, 1, 0);
    s.zAxis = Vector3f(0, 0, 1);
    s.boundsMin = s.position - s.extents;
    s.boundsMax = s.position + s.extents;
    return s;
}

class CarvedTileTest : public ::testing::Test
{
protected:
    // The 8 x 8 floor tile of unit cells, baked as the builder's tests make it.
    TileBlob Floor() const { return NavMeshTest::MakeGridTile(0, 0, 8.0f, 8); }

    int Carve(const TileBlob& baked, const std::vector<CarveShape>& shapes)
    {
        NavFree(data);
        data = nullptr;
        return BuildCarvedTile(data, size, baked.data(), baked.size(), static_cast<int>(shapes.size()), shapes.data(), 2.0f,
                               0.5f, 8.0f);
    }

    void TearDown() override { NavFree(data); }

    uint8_t* data = nullptr;
    int size = 0;
};

TEST_F(CarvedTileTest, StatusesForNoShapesBadHeadersAndWholeCover)
{
    const TileBlob floor = Floor();
    EXPECT_EQ(kCarvedTileUnchanged, Carve(floor, {}));
    EXPECT_EQ(nullptr, data);
    TileBlob bad = Floor();
    bad.header().version = 15;
    EXPECT_EQ(kCarvedTileFailed, Carve(bad, {BoxShape(4, 4, 1)}));
    TileBlob foreign = Floor();
    foreign.header().magic = 0x12345678u;
    EXPECT_EQ(kCarvedTileFailed, Carve(foreign, {BoxShape(4, 4, 1)}));
    // A hull over the whole tile leaves nothing.
    EXPECT_EQ(kCarvedTileRebuilt, Carve(floor, {BoxShape(4, 4, 5)}));
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(0, size);
    // An obstacle beside the tile whose hull reaches its border only along the edge cuts nothing.
    EXPECT_EQ(kCarvedTileUnchanged, Carve(floor, {BoxShape(9.5f, 4, 1)}));
    EXPECT_EQ(kCarvedTileUnchanged, Carve(floor, {BoxShape(20, 20, 1)}));
}

TEST_F(CarvedTileTest, SquareHoleLeavesConvexPiecesAroundItThatTheMeshAccepts)
{
    const TileBlob floor = Floor();
    ASSERT_EQ(kCarvedTileRebuilt, Carve(floor, {BoxShape(4, 4, 1)}));
    ASSERT_NE(nullptr, data);
    CarveTileView view;
    ASSERT_TRUE(view.Parse(data, size));
    const TileHeader& h = *view.header;
    ASSERT_GT(h.polyCount, 0);
    EXPECT_EQ(0, h.bvNodeCount);
    int portals[4] = {0, 0, 0, 0};
    for (int p = 0; p < h.polyCount; ++p)
    {
        const TilePoly& poly = view.polys[p];
        ASSERT_GE(poly.vertCount, 3);
        ASSERT_LE(poly.vertCount, 6);
        Vector3f centroid = Vector3f::zero;
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const Vector3f& a = view.verts[poly.verts[k]];
            const Vector3f& b = view.verts[poly.verts[(k + 1) % poly.vertCount]];
            const Vector3f& c = view.verts[poly.verts[(k + 2) % poly.vertCount]];
            EXPECT_GT(CarveTurn(a, b, c), 0.01f) << "polygon " << p;
            centroid += a;
            // Edges on the tile's border carry the portal of their side.
            const uint16_t nei = poly.neis[k];
            int side = -1;
            if (a.x == 8.0f && b.x == 8.0f)
                side = 0;
            else if (a.z == 8.0f && b.z == 8.0f)
                side = 1;
            else if (a.x == 0.0f && b.x == 0.0f)
                side = 2;
            else if (a.z == 0.0f && b.z == 0.0f)
                side = 3;
            if (side >= 0)
            {
                EXPECT_EQ(0x8000 | (2 * side), nei) << "polygon " << p << " edge " << k;
                ++portals[side];
            }
            else
            {
                EXPECT_EQ(0, nei & 0x8000) << "an inner edge is no portal";
            }
        }
        centroid = centroid / static_cast<float>(poly.vertCount);
        // Nothing is left inside the obstacle's footprint (the box, 3 to 5).
        EXPECT_FALSE(centroid.x > 3.0f && centroid.x < 5.0f && centroid.z > 3.0f && centroid.z < 5.0f) << "polygon " << p;
        EXPECT_GT(view.detailMeshes[p].triCount, 0);
    }
    for (int side = 0; side < 4; ++side)
        EXPECT_GT(portals[side], 0) << side;

    dtNavMesh* mesh = dtNavMesh::Create();
    ASSERT_NE(nullptr, mesh);
    ASSERT_FALSE(NavStatusFailed(mesh->init(NavMeshTest::DefaultParams(8.0f))));
    EXPECT_FALSE(NavStatusFailed(mesh->attachTile(data, size, 0, 1, nullptr)));
    dtNavMesh::Destroy(mesh);
}

// An upright box of the given half size at (x, z), turned 45 degrees about the vertical.
CarveShape TurnedBoxShape(float x, float z, float half)
{
    CarveShape s = BoxShape(x, z, half);
    const float c = std::sqrt(0.5f);
    s.xAxis = Vector3f(c, 0, c);
    s.zAxis = Vector3f(-c, 0, c);
    const Vector3f reach(2.0f * c * half, half, 2.0f * c * half);
    s.boundsMin = s.position - reach;
    s.boundsMax = s.position + reach;
    return s;
}

// Strictly inside a convex polygon of the tile (ground plane).
bool InsidePolygon(const CarveTileView& view, const TilePoly& poly, const Vector3f& p)
{
    for (int k = 0; k < poly.vertCount; ++k)
    {
        const Vector3f& a = view.verts[poly.verts[k]];
        const Vector3f& b = view.verts[poly.verts[(k + 1) % poly.vertCount]];
        if (CarveTurn(a, b, p) <= 1e-7f)
            return false;
    }
    return true;
}

// An inner edge without a neighbour must face the hole: just past its middle
// lies no other polygon, or the link between the two was lost.
void ExpectOpenEdgesFaceTheHole(const CarveTileView& view, const std::string& where)
{
    for (int p = 0; p < view.header->polyCount; ++p)
    {
        const TilePoly& poly = view.polys[p];
        for (int k = 0; k < poly.vertCount; ++k)
        {
            if (poly.neis[k] != 0)
                continue;
            const Vector3f& a = view.verts[poly.verts[k]];
            const Vector3f& b = view.verts[poly.verts[(k + 1) % poly.vertCount]];
            const Vector3f d = b - a;
            const float length = std::sqrt(d.x * d.x + d.z * d.z);
            if (length < 1e-3f)
                continue;
            // Polygons wind with the inside to the edge's left in turn's sense: outward is the other side.
            Vector3f out(d.z / length, 0.0f, -d.x / length);
            if (CarveTurn(a, b, a + out) > 0.0f)
                out = -out;
            const Vector3f probe = (a + b) * 0.5f + out * 1e-3f;
            for (int q = 0; q < view.header->polyCount; ++q)
                if (q != p && InsidePolygon(view, view.polys[q], probe))
                    ADD_FAILURE() << where << ": polygon " << p << " edge " << k << " is open onto polygon " << q;
        }
    }
}

// Ground-plane area of a clipped polygon.
float GroundArea(const std::vector<Vector3f>& polygon)
{
    float twice = 0.0f;
    for (size_t k = 0; k < polygon.size(); ++k)
    {
        const Vector3f& a = polygon[k];
        const Vector3f& b = polygon[(k + 1) % polygon.size()];
        twice += a.x * b.z - b.x * a.z;
    }
    return std::fabs(twice) * 0.5f;
}

// The outline a hull cuts with lies past the shape; every cell it cuts into
// is among the hull's polygons, also one the shape itself does not reach.
TEST_F(CarvedTileTest, AHullTakesEveryCellItsOutlineCutsInto)
{
    const TileBlob floor = Floor();
    CarveTileView tile;
    ASSERT_TRUE(tile.Parse(floor.data(), floor.size()));
    const TileHeader& h = *tile.header;
    const Vector3f centre((h.bmin[0] + h.bmax[0]) * 0.5f, (h.bmin[1] + h.bmax[1]) * 0.5f, (h.bmin[2] + h.bmax[2]) * 0.5f);
    DetailMesh detail;
    detail.Build(tile, centre);
    int beyondTheShape = 0;
    for (int step = 0; step <= 400; ++step)
    {
        const CarveShape shape = TurnedBoxShape(3.0f + 0.0025f * static_cast<float>(step), 4.5f, 0.25f);
        std::vector<Plane> planes;
        ASSERT_EQ(1, BuildBoxHullPlanes(2.0f, 0.5f, planes, shape, centre));
        dynamic_array<Plane> shapePlanes(kMemTempAlloc);
        shapePlanes.assign(planes.data(), planes.data() + planes.size());
        std::vector<DynamicMesh::DetailHull> hulls;
        BuildDetailHulls(hulls, tile, detail, shapePlanes, shape, centre, 2.0f, 0.5f);
        for (const DynamicMesh::DetailHull& hull : hulls)
        {
            if (hull.planes.empty())
                continue;
            for (int p = 0; p < h.polyCount; ++p)
            {
                std::vector<Vector3f> cell;
                for (int k = 0; k < tile.polys[p].vertCount; ++k)
                    cell.push_back(tile.verts[tile.polys[p].verts[k]] - centre);
                std::vector<Vector3f> byShape = cell;
                ClipPolygonByPlanes(cell, hull.planes);
                if (GroundArea(cell) < 1e-6f)
                    continue;
                ClipPolygonByPlanes(byShape, shapePlanes);
                beyondTheShape += byShape.empty() ? 1 : 0;
                EXPECT_NE(std::find(hull.polys.begin(), hull.polys.end(), p), hull.polys.end())
                    << "step " << step << ": cell " << p << " is cut by the outline";
            }
        }
        if (HasFailure())
            return;
    }
    EXPECT_GT(beyondTheShape, 0) << "some outline reaches a cell the shape misses";
}

// A turned box slid across the floor so that its corner passes cell edges:
// where its outline, grown past the shape, crosses an edge into the next
// cell, or only touches the edge at its corner, the cell on the other side
// must end at the same points as its cut neighbour, or their link is lost.
TEST_F(CarvedTileTest, CellsTheGrownOutlineReachesStayLinkedToTheirCutNeighbours)
{
    const TileBlob floor = Floor();
    const struct
    {
        float z;
        float half;
    } rows[] = {{4.5f, 0.25f}, {4.01f, 0.35f}};
    for (const auto& row : rows)
    {
        int carved = 0;
        for (int step = 0; step <= 400; ++step)
        {
            const float x = 3.0f + 0.0025f * static_cast<float>(step);
            if (Carve(floor, {TurnedBoxShape(x, row.z, row.half)}) != kCarvedTileRebuilt || data == nullptr)
                continue;
            ++carved;
            CarveTileView view;
            ASSERT_TRUE(view.Parse(data, size)) << x;
            ExpectOpenEdgesFaceTheHole(view, "box at x " + std::to_string(x) + " z " + std::to_string(row.z));
            if (HasFailure())
                return;
        }
        EXPECT_GT(carved, 300) << row.z;
    }
}

// The carving pipeline with obstacle components on the process's manager.
class CarvingPipelineTest : public NavComponentTest::NavComponentFixture
{
protected:
    NavMeshObstacle* MakeCarver(const Vector3f& at)
    {
        NavMeshObstacle* obstacle = Add<NavMeshObstacle>(*Make("carver", at));
        if (obstacle != nullptr)
        {
            obstacle->SetCarving(true);
            obstacle->SetCarveOnlyStationary(false);
        }
        return obstacle;
    }

    const dtMeshTile* Tile() const { return manager->GetNavMesh()->tileAt(0, 0, 1); }

    // The tile's bytes after the obstacles at `where`, registered in that order, carved it.
    std::vector<uint8_t> CarveWith(const std::vector<Vector3f>& where)
    {
        manager->Cleanup();
        LoadFloor();
        std::vector<NavMeshObstacle*> obstacles;
        for (const Vector3f& at : where)
            obstacles.push_back(MakeCarver(at));
        manager->UpdateObstacles();
        manager->GetCarving()->ApplyResults();
        std::vector<uint8_t> bytes;
        if (const dtMeshTile* tile = Tile())
            bytes.assign(tile->data, tile->data + tile->dataSize);
        for (NavMeshObstacle* o : obstacles)
            o->SetEnabled(false);
        return bytes;
    }
};

TEST_F(CarvingPipelineTest, TwoObstaclesGiveTheSameTileInEitherOrderAndWithAnyWorkers)
{
    const std::vector<Vector3f> order = {Vector3f(2.0f, 0.0f, 2.0f), Vector3f(5.5f, 0.0f, 5.0f)};
    const std::vector<Vector3f> reversed = {order[1], order[0]};
    const std::vector<uint8_t> reference = CarveWith(order);
    ASSERT_FALSE(reference.empty());
    ASSERT_NE(0, memcmp(reference.data(), data[0]->GetNavMeshTiles()[0].m_MeshData.data(),
                        std::min(reference.size(), data[0]->GetNavMeshTiles()[0].m_MeshData.size())))
        << "the tile was carved";
    std::vector<uint8_t> other = CarveWith(reversed);
    ASSERT_EQ(reference.size(), other.size());
    EXPECT_EQ(0, memcmp(reference.data(), other.data(), other.size()));
    if (GetJobScheduler() != nullptr)
        return; // the process runs workers of its own: their count is not ours to choose
    for (int workers : {1, 3})
    {
        ASSERT_TRUE(CreateJobScheduler(workers));
        other = CarveWith(workers == 1 ? order : reversed);
        DestroyJobScheduler();
        ASSERT_EQ(reference.size(), other.size()) << workers;
        EXPECT_EQ(0, memcmp(reference.data(), other.data(), other.size())) << workers;
    }
}

TEST_F(CarvingPipelineTest, ATileTheObstacleLeftGetsTheAssetsBytesBack)
{
    NavMeshData* asset = LoadFloor();
    NavMeshObstacle* obstacle = MakeCarver(Vector3f(4.0f, 0.0f, 4.0f));
    manager->UpdateObstacles();
    manager->GetCarving()->ApplyResults();
    ASSERT_NE(nullptr, Tile());
    EXPECT_NE(asset->GetNavMeshTiles()[0].m_MeshData.data(), Tile()->data) << "carved";
    // Moving the obstacle off the tile: its old bounds are dirty, the baked bytes return.
    obstacle->GetTransformPtr()->SetPosition(Vector3f(40.0f, 0.0f, 40.0f));
    manager->UpdateObstacles();
    manager->GetCarving()->ApplyResults();
    ASSERT_NE(nullptr, Tile());
    EXPECT_EQ(asset->GetNavMeshTiles()[0].m_MeshData.data(), Tile()->data);
    // Carved again, then unloaded while nothing was applied: the results are dropped, nothing leaks or crashes.
    obstacle->GetTransformPtr()->SetPosition(Vector3f(4.0f, 0.0f, 4.0f));
    manager->UpdateObstacles();
    manager->Cleanup();
    EXPECT_EQ(nullptr, manager->GetNavMesh());
    EXPECT_EQ(0, manager->GetCarving()->JobCount());
}
}
