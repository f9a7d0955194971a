/*
 * Runs NavMeshManager on small generated grid floors: loading and unloading surfaces, paths and
 * position queries, off-mesh connections, tile replacement and crowd steps. The fixture builds
 * assets, a test loads them into a manager, and the results are compared with positions that
 * follow from the grid. A loaded mesh uses the tile bytes inside its asset, so assets have to
 * outlive the surfaces made from them. The last test works on the global manager instead of the
 * fixture's own.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Navigation/NavMeshTestSupport.h"

namespace nav_mesh_manager_tests
{
using NavMeshTest::MakeGridTile;
using NavMeshTest::TileBlob;

// Copies the bytes, so the asset's tile does not depend on how long the blob lives.
dynamic_array<uint8_t> TileBytes(const TileBlob& blob)
{
    dynamic_array<uint8_t> bytes(kMemAI);
    bytes.assign(blob.data(), blob.data() + blob.size());
    return bytes;
}

class NavMeshManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureClassesRegistered(); }
    void TearDown() override
    {
        // The mesh reads tile bytes that belong to the assets, so the surfaces must go before the
        // assets are destroyed.
        manager.Cleanup();
        for (Object* o : made)
            DestroySingleObject(o);
    }
    // An asset with the given tiles, baked with the default settings.
    NavMeshData* MakeData(const std::vector<TileBlob>& tiles, float climb = 0.5f)
    {
        NavMeshData* data = ObjectCast<NavMeshData>(
            Object::CreateByClassID(ClassID_NavMeshData, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_NE(nullptr, data);
        // ASSERT macros work only in functions returning void, so a failed creation is recorded
        // with EXPECT and handled by an explicit return.
        if (data == nullptr)
            return nullptr;
        // Registered for destruction in TearDown. A test that destroys an asset itself has to take
        // it out of this list first.
        made.push_back(data);
        NavMeshParams params = NavMeshTest::DefaultParams(8.0f);
        // The climb can be varied so that a test can produce two assets whose bake settings
        // differ.
        params.walkableClimb = climb;
        data->SetNavMeshParams(params);
        for (const TileBlob& blob : tiles)
        {
            NavMeshTileData tile;
            tile.m_MeshData = TileBytes(blob);
            data->GetNavMeshTiles().push_back(tile);
        }
        return data;
    }
    // One tile of 8 by 8 cells, each 1 unit wide, starting at x = tileX * 8. A hole is given as
    // column + row * 8, so 20 removes the cell at column 4, row 2, and each hole leaves one
    // polygon fewer than 64.
    NavMeshData* MakeFloor(int tileX = 0, std::set<int> holes = {}, float climb = 0.5f)
    {
        return MakeData({MakeGridTile(tileX, 0, 8.0f, 8, holes)}, climb);
    }
    NavMeshManager manager;
    dtQueryFilter filter;
    std::vector<Object*> made;
};

TEST_F(NavMeshManagerTest, AssetWithoutTilesLoadsNothingSilently)
{
    CapturedConsole console;
    // An asset without tiles is not treated as an error: the result is 0, the value for no
    // surface, and nothing is logged.
    EXPECT_EQ(0, manager.LoadData(*MakeData({})));
    EXPECT_EQ(nullptr, manager.GetNavMesh());
    EXPECT_EQ(nullptr, manager.GetNavMeshQuery());
    EXPECT_TRUE(console.Text().empty()) << console.Text();
}

TEST_F(NavMeshManagerTest, FirstAssetCreatesTheMeshAndTheCrowd)
{
    NavMeshData* data = MakeFloor();
    EXPECT_EQ(1, manager.LoadData(*data));
    ASSERT_NE(nullptr, manager.GetNavMesh());
    EXPECT_NE(nullptr, manager.GetNavMeshQuery());
    EXPECT_NE(nullptr, manager.GetHeightMeshQuery());
    ASSERT_NE(nullptr, manager.GetCrowdManager());
    EXPECT_EQ(Vector3f(0.5f, 2.0f, 0.5f), manager.GetQueryExtents());
    // Sets 1-4 differ from set 0 only in their sampling bytes.
    const uint8_t expected[5][3] = {{7, 3, 3}, {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 5; ++i)
    {
        const AvoidanceSamplingParams* p = manager.GetCrowdManager()->AvoidanceParams(i);
        EXPECT_EQ(expected[i][0], p->sampleDivisions) << i;
        EXPECT_EQ(expected[i][1], p->sampleRings) << i;
        EXPECT_EQ(expected[i][2], p->sampleLevels) << i;
        EXPECT_FLOAT_EQ(0.7f, p->desiredVelocityBias) << i;
    }
    // Loaded assets are reported by instance ID, not by surface ID.
    std::set<int> ids;
    manager.CollectLoadedData(ids);
    EXPECT_EQ(std::set<int>{data->GetInstanceID()}, ids);
}

TEST_F(NavMeshManagerTest, AdditionalAssetsMustShareTheBakeSettings)
{
    ASSERT_EQ(1, manager.LoadData(*MakeFloor(0)));
    {
        CapturedConsole console;
        // A climb that differs by only 0.00002 is enough for a refusal. The tile itself would fit,
        // as it lies at x 8-16 beside the first.
        EXPECT_EQ(0, manager.LoadData(*MakeFloor(1, {}, 0.5f + 2e-5f)));
        EXPECT_TRUE(console.Contains("Loading additional NavMesh failed. NavMeshes must be baked using identical bake settings."));
    }
    EXPECT_EQ(1, manager.GetSurfaceCount());
    NavMeshData* other = MakeFloor(1);
    NavMeshParams params = other->GetNavMeshParams();
    params.cellSize = 0.3f; // not compared
    other->SetNavMeshParams(params);
    EXPECT_EQ(2, manager.LoadData(*other)); // a refused asset takes no surface ID
    EXPECT_EQ(2, manager.GetSurfaceCount());
}

TEST_F(NavMeshManagerTest, UnloadingTheLastSurfaceFreesTheMeshAndResetsTheSettings)
{
    NavMeshData* data = MakeFloor();
    const int id = manager.LoadData(*data);
    ASSERT_NE(0, id);
    // Both values differ from the 2.0 and 100 expected after the unload, so the later checks can
    // tell a reset from a value that was never changed. The setters also reach the crowd that
    // already exists.
    manager.SetAvoidancePredictionTime(5.0f);
    manager.SetPathfindingIterationsPerFrame(7);
    EXPECT_FLOAT_EQ(5.0f, manager.GetCrowdManager()->m_AvoidancePredictionTime);
    EXPECT_EQ(7, manager.GetCrowdManager()->m_PathfindingIterationsPerFrame);
    int agent = -1;
    CrowdAgentSettings s = {};
    s.radius = 0.4f;
    s.height = 2.0f;
    s.speed = 1.0f;
    s.walkableMask = ~0u;
    // The agent stands on the floor that is about to be unloaded, so it is bound to polygons that
    // will disappear.
    ASSERT_TRUE(manager.GetCrowdManager()->AddAgent(agent, Vector3f(1.5f, 0, 1.5f), s));
    manager.UnloadData(*data);
    EXPECT_EQ(nullptr, manager.GetNavMesh());
    EXPECT_EQ(0, manager.GetSurfaceCount());
    EXPECT_FLOAT_EQ(2.0f, manager.GetAvoidancePredictionTime());
    EXPECT_EQ(100, manager.GetPathfindingIterationsPerFrame());
    // The crowd stays, without agents bound to the freed mesh.
    ASSERT_NE(nullptr, manager.GetCrowdManager());
    EXPECT_EQ(nullptr, manager.GetCrowdManager()->Agent(agent));
    // Loading again starts numbering afresh.
    EXPECT_EQ(1, manager.LoadData(*data));
}

TEST_F(NavMeshManagerTest, NegativeSettingsAreStoredAsZero)
{
    manager.SetAvoidancePredictionTime(-1.0f);
    EXPECT_EQ(0.0f, manager.GetAvoidancePredictionTime());
    manager.SetPathfindingIterationsPerFrame(-5);
    EXPECT_EQ(0, manager.GetPathfindingIterationsPerFrame());
    // NaN compares false with everything, so a plain test for less than zero would let it through.
    // It has to end up as 0 like the negative values.
    manager.SetAvoidancePredictionTime(NAN);
    EXPECT_EQ(0.0f, manager.GetAvoidancePredictionTime());
}

TEST_F(NavMeshManagerTest, BrokenTilesAreReportedAndLeaveNothingBehind)
{
    TileBlob bad = MakeGridTile(1, 0, 8.0f, 2);
    // Changing the magic number makes the mesh refuse this tile as the wrong format, while the
    // rest of the blob stays intact.
    bad.header().magic = 0x12345678u;
    // The same broken asset is loaded into an empty manager and then on top of a working surface.
    // In the first case no mesh may remain; in the second the earlier surface must stay exactly as
    // it was.
    for (bool first : {true, false})
    {
        NavMeshManager m;
        if (!first)
        {
            // Tile 3 covers x 24-32, clear of tiles 0 and 1 in the broken asset, so no slot is
            // contested. The single tile counted at the end is this one.
            ASSERT_EQ(1, m.LoadData(*MakeFloor(3)));
        }
        CapturedConsole console;
        // A good tile then a bad one: the good one must not stay behind the refused asset.
        EXPECT_EQ(0, m.LoadData(*MakeData({MakeGridTile(0, 0, 8.0f, 2), bad})));
        EXPECT_TRUE(console.Contains("Loading NavMesh failed - wrong format. Please rebake the NavMesh.")) << first;
        if (first)
        {
            EXPECT_EQ(nullptr, m.GetNavMesh());
        }
        else
        {
            ASSERT_NE(nullptr, m.GetNavMesh());
            EXPECT_EQ(1, m.GetSurfaceCount());
            EXPECT_EQ(1, m.GetNavMesh()->TileCount());
        }
    }
}

TEST_F(NavMeshManagerTest, PathsCompletePartialOrNotAtAll)
{
    // Two islands: x 0-8 and a tile at x 16-24 that touches nothing.
    ASSERT_NE(0, manager.LoadData(*MakeData({MakeGridTile(0, 0, 8.0f, 8), MakeGridTile(2, 0, 8.0f, 8)})));
    NavMeshPath path;
    EXPECT_EQ(kPathInvalid, path.status);
    // A positive result means success and 0 means failure. Callers must check it, because a failed
    // call leaves the previous path in place.
    ASSERT_GT(manager.CalculatePath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(7.5f, 0, 7.5f), filter), 0);
    EXPECT_EQ(kPathComplete, path.status);
    // The path keeps the value the mesh's off-mesh change counter had when it was calculated.
    EXPECT_EQ(manager.GetNavMesh()->OffMeshChangeCounter(), path.stamp);
    Vector3f corners[8];
    // The diagonal crosses open floor, so the corners are just the start and the end. A buffer
    // with room for one gives 0, not a shortened list.
    EXPECT_EQ(2, manager.CalculateCorners(corners, 8, path));
    EXPECT_EQ(0, manager.CalculateCorners(corners, 1, path));

    // A target far from any polygon: nothing changes.
    const NavMeshPath before = path;
    // x = 12 lies 4 units from both islands, which end at 8 and begin at 16. That is far outside
    // the query extent of 0.5, so no target polygon is found.
    EXPECT_EQ(0, manager.CalculatePath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(12.0f, 0, 4.0f), filter));
    EXPECT_EQ(before.polygons.size(), path.polygons.size());
    EXPECT_EQ(before.targetPosition, path.targetPosition);
    // A NaN start is refused before it can touch the path, whose status is still the one from the
    // first call.
    EXPECT_EQ(0, manager.CalculatePath(path, Vector3f(NAN, 0, 0.5f), Vector3f(1, 0, 1), filter));
    EXPECT_EQ(kPathComplete, path.status);

    // The other island: partial, ending on the nearest reachable polygon.
    const int n = manager.CalculatePath(path, Vector3f(0.5f, 0, 4.5f), Vector3f(20.5f, 0, 4.5f), filter);
    ASSERT_GT(n, 0);
    EXPECT_EQ(kPathPartial, path.status);
    // The first island ends at x = 8 and its last column of cells begins at 7, so the end of a
    // partial path must lie between the two.
    EXPECT_LE(path.targetPosition.x, 8.0f);
    EXPECT_GT(path.targetPosition.x, 7.0f);
}

TEST_F(NavMeshManagerTest, AreaCostsOfTheTableSteerPaths)
{
    // Without a NavMeshAreas table the caller's costs stay; the search still completes.
    ASSERT_NE(0, manager.LoadData(*MakeFloor()));
    NavMeshPath path;
    dtQueryFilter walkOnly;
    // The mask has one bit per area. Value 1 admits area 0, the area of the grid cells, so this
    // search succeeds.
    walkOnly.areaMask = 1u;
    EXPECT_GT(manager.CalculatePath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(6.5f, 0, 0.5f), walkOnly), 0);
    walkOnly.areaMask = 2u; // no polygon of area 1
    EXPECT_EQ(0, manager.CalculatePath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(6.5f, 0, 0.5f), walkOnly));
}

TEST_F(NavMeshManagerTest, SamplePositionReachesExactlyMaxDistance)
{
    ASSERT_NE(0, manager.LoadData(*MakeFloor()));
    NavMeshHit hit;
    // The point is 1.0 above the floor and the limit is 1.0: a distance equal to the limit still
    // counts. At 1.01 the same query misses.
    EXPECT_TRUE(manager.SamplePosition(hit, Vector3f(2.5f, 1.0f, 2.5f), filter, 1.0f));
    EXPECT_TRUE(hit.hit);
    EXPECT_FLOAT_EQ(1.0f, hit.distance);
    EXPECT_EQ(Vector3f(2.5f, 0, 2.5f), hit.position);
    EXPECT_EQ(1, hit.mask);
    // A miss overwrites the hit from the previous call with infinite position and distance and a
    // zero mask, so no stale result can be mistaken for a new one.
    EXPECT_FALSE(manager.SamplePosition(hit, Vector3f(2.5f, 1.01f, 2.5f), filter, 1.0f));
    EXPECT_FALSE(hit.hit);
    EXPECT_TRUE(std::isinf(hit.position.x));
    EXPECT_TRUE(std::isinf(hit.distance));
    EXPECT_EQ(0, hit.mask);
    // Bad input fails cleanly.
    EXPECT_FALSE(manager.SamplePosition(hit, Vector3f(2.5f, 0.5f, 2.5f), filter, -1.0f));
    EXPECT_FALSE(manager.SamplePosition(hit, Vector3f(2.5f, 0.5f, 2.5f), filter, INFINITY));
    EXPECT_FALSE(manager.SamplePosition(hit, Vector3f(NAN, 0.5f, 2.5f), filter, 1.0f));
    EXPECT_FALSE(manager.Raycast(hit, Vector3f(2.5f, 0, 2.5f), Vector3f(INFINITY, 0, 2.5f), filter));
    EXPECT_TRUE(std::isinf(hit.distance));
    EXPECT_FALSE(manager.FindClosestEdge(hit, Vector3f(2.5f, NAN, 2.5f), filter));
    EXPECT_FALSE(hit.hit);
}

TEST_F(NavMeshManagerTest, RaycastReportsEndOrWall)
{
    // 4 + 2 * 8 = 20 removes the cell covering x 4-5 and z 2-3.
    ASSERT_NE(0, manager.LoadData(*MakeFloor(0, {4 + 2 * 8})));
    NavMeshHit hit;
    // Open ground: no hit, but the end and its distance are reported.
    EXPECT_FALSE(manager.Raycast(hit, Vector3f(0.5f, 0, 0.5f), Vector3f(6.5f, 0, 0.5f), filter));
    EXPECT_FALSE(hit.hit);
    EXPECT_NEAR(6.5f, hit.position.x, 1e-5f);
    EXPECT_NEAR(6.0f, hit.distance, 1e-5f);
    // Into the hole at cell (4, 2): stops at x = 4 with a normal towards -x.
    EXPECT_TRUE(manager.Raycast(hit, Vector3f(0.5f, 0, 2.5f), Vector3f(6.5f, 0, 2.5f), filter));
    EXPECT_NEAR(4.0f, hit.position.x, 1e-4f);
    EXPECT_NEAR(-1.0f, hit.normal.x, 1e-5f);
    EXPECT_EQ(0.0f, hit.normal.y);
    EXPECT_EQ(0, hit.mask);
    // Off the mesh: failure output.
    EXPECT_FALSE(manager.Raycast(hit, Vector3f(50, 0, 50), Vector3f(51, 0, 50), filter));
    EXPECT_TRUE(std::isinf(hit.distance));
    // The closest edge from the middle of row 2 is the hole's side.
    EXPECT_TRUE(manager.FindClosestEdge(hit, Vector3f(3.5f, 0, 2.5f), filter));
    EXPECT_NEAR(0.5f, hit.distance, 1e-4f);
    EXPECT_NEAR(4.0f, hit.position.x, 1e-4f);
}

TEST_F(NavMeshManagerTest, OffMeshConnectionsOfAnAreaBeyondTheTableStayOff)
{
    ASSERT_NE(0, manager.LoadData(*MakeFloor()));
    // The last argument is the area. For area 40 the connection is still added and gets a valid
    // reference, but its flags stay 0, and activating it does not change that.
    const PolyRef far = manager.AddOffMeshConnection(Vector3f(1.5f, 0, 1.5f), Vector3f(5.5f, 0, 5.5f), 77, 1, 40);
    ASSERT_NE(0u, far);
    EXPECT_EQ(0u, manager.GetNavMesh()->offMeshLinkByRef(far)->flags);
    manager.SetOffMeshConnectionActive(far, true);
    EXPECT_EQ(0u, manager.GetNavMesh()->offMeshLinkByRef(far)->flags);

    const PolyRef link = manager.AddOffMeshConnection(Vector3f(1.5f, 0, 1.5f), Vector3f(5.5f, 0, 5.5f), 78, 1, 3);
    ASSERT_NE(0u, link);
    // The flags hold the bit of the area: area 3 gives 1 << 3 = 8. This is the bit that an area
    // mask is tested against.
    EXPECT_EQ(8u, manager.GetNavMesh()->offMeshLinkByRef(link)->flags);
    const int stamp = manager.GetNavMesh()->OffMeshChangeCounter();
    manager.SetOffMeshConnectionActive(link, true); // unchanged: the stamp stays
    EXPECT_EQ(stamp, manager.GetNavMesh()->OffMeshChangeCounter());
    // Switching off clears the flags but keeps the link and its area, which is how switching it on
    // again can bring back the same 8.
    manager.SetOffMeshConnectionActive(link, false);
    EXPECT_EQ(0u, manager.GetNavMesh()->offMeshLinkByRef(link)->flags);
    manager.SetOffMeshConnectionActive(link, true);
    EXPECT_EQ(8u, manager.GetNavMesh()->offMeshLinkByRef(link)->flags);
    Vector3f start, end;
    float width = 0.0f;
    EXPECT_TRUE(manager.GetOffMeshConnectionEndPoints(link, start, end, width));
    EXPECT_FLOAT_EQ(0.5f, width);
    EXPECT_EQ(Vector3f(5.5f, 0, 5.5f), end);
    EXPECT_FALSE(manager.IsOffMeshConnectionOccupied(link));
    manager.RemoveOffMeshConnection(link);
    // After the removal the old reference no longer resolves, and the lookup fails instead of
    // returning the former end points.
    EXPECT_FALSE(manager.GetOffMeshConnectionEndPoints(link, start, end, width));
}

TEST_F(NavMeshManagerTest, TriangulationKeepsTheRemainingSurface)
{
    // The last argument of MakeGridTile is the number of cells per side, so this tile has 2 * 2 =
    // 4 polygons and the next one has 1.
    const int first = manager.LoadData(*MakeData({MakeGridTile(0, 0, 8.0f, 2)}));
    const int second = manager.LoadData(*MakeData({MakeGridTile(1, 0, 8.0f, 1)}));
    ASSERT_NE(0, first);
    ASSERT_NE(0, second);
    NavMeshTriangulation t;
    manager.Triangulate(t);
    // Vertices are not shared between polygons: 5 quads give 20 vertices. Each quad becomes two
    // triangles, hence 30 indices and 10 areas, one per triangle.
    EXPECT_EQ(5u * 4u, t.vertices.size());
    EXPECT_EQ(5u * 2u * 3u, t.indices.size());
    EXPECT_EQ(10u, t.areas.size());
    manager.RemoveSurface(first);
    // The same output object is passed again without being cleared. Triangulate replaces its
    // contents; if it appended, 24 vertices would be found here.
    manager.Triangulate(t);
    ASSERT_EQ(4u, t.vertices.size());
    EXPECT_EQ(6u, t.indices.size());
    // The remaining tile covers x 8-16, so a vertex left of 8 would belong to the removed surface.
    for (const Vector3f& v : t.vertices)
        EXPECT_GE(v.x, 8.0f);
    manager.RemoveSurface(second);
    manager.Triangulate(t);
    EXPECT_TRUE(t.vertices.empty());
}

TEST_F(NavMeshManagerTest, CarvingSwapsTilesAndRestoresTheBakedOne)
{
    const int id = manager.LoadData(*MakeFloor());
    ASSERT_NE(0, id);
    std::vector<NavMeshTileRecord> tiles;
    manager.CollectTiles(tiles);
    ASSERT_EQ(1u, tiles.size());
    EXPECT_EQ(id, tiles[0].surfaceID);
    EXPECT_EQ(0, tiles[0].x);
    EXPECT_FLOAT_EQ(8.0f, tiles[0].boundsMax.x);
    const NavMeshTileData* baked = manager.FindBakedTile(id, 0, 0);
    ASSERT_NE(nullptr, baked);
    // The lookup needs both the tile position and the surface ID to match; a wrong value in either
    // gives null.
    EXPECT_EQ(nullptr, manager.FindBakedTile(id, 1, 0));
    EXPECT_EQ(nullptr, manager.FindBakedTile(id + 1, 0, 0));

    // A carved replacement owned by the mesh.
    const TileBlob carved = MakeGridTile(0, 0, 8.0f, 8, {0});
    // The buffer comes from NavAlloc because AddCarvedTile takes it over, whether the tile is
    // accepted or refused. The test must therefore not free it in either case.
    uint8_t* bytes = static_cast<uint8_t*>(NavAlloc(static_cast<size_t>(carved.size())));
    memcpy(bytes, carved.data(), static_cast<size_t>(carved.size()));
    // The slot is emptied before the carved tile goes in. RestoreBakedTile needs no such step, as
    // it replaces whatever tile is there.
    manager.RemoveTileAt(id, 0, 0);
    EXPECT_EQ(nullptr, manager.GetNavMesh()->tileAt(0, 0, id));
    EXPECT_TRUE(manager.AddCarvedTile(bytes, carved.size(), id));
    ASSERT_NE(nullptr, manager.GetNavMesh()->tileAt(0, 0, id));
    // The carved tile lacks cell 0, so it has 64 - 1 = 63 polygons. The count tells the two
    // versions of the tile apart.
    EXPECT_EQ(63, manager.GetNavMesh()->tileAt(0, 0, id)->header->polyCount);
    EXPECT_TRUE(manager.RestoreBakedTile(id, 0, 0));
    // Comparing pointers shows that the mesh uses the asset's bytes in place. Replacing or
    // resizing that array while the surface is loaded would leave the mesh with a dangling
    // pointer.
    EXPECT_EQ(baked->m_MeshData.data(), manager.GetNavMesh()->tileAt(0, 0, id)->data);
    EXPECT_EQ(64, manager.GetNavMesh()->tileAt(0, 0, id)->header->polyCount);
    // Restoring the baked tile again changes nothing.
    EXPECT_TRUE(manager.RestoreBakedTile(id, 0, 0));
    EXPECT_EQ(1, manager.GetNavMesh()->TileCount());
    // Bytes the mesh refuses are released, not leaked, and the refusal is reported once.
    uint8_t* junk = static_cast<uint8_t*>(NavAlloc(16));
    // Sixteen zero bytes hold no valid tile header, so the mesh has to turn them down.
    memset(junk, 0, 16);
    {
        CapturedConsole console;
        EXPECT_FALSE(manager.AddCarvedTile(junk, 16, id));
        EXPECT_EQ(1, console.Count("Adding a carved NavMesh tile failed. Error code: 80000008")) << console.Text();
    }
    EXPECT_EQ(1, manager.GetNavMesh()->TileCount());
}

// Off-mesh link costs: a known link takes the cost; a stale reference or a
// missing mesh is a failure the caller sees and the log names, never a success.
TEST_F(NavMeshManagerTest, OffMeshLinkCostReportsStaleLinksAndMissingMeshes)
{
    {
        CapturedConsole console;
        // Without a mesh the reference value does not matter, and the log has its own message for
        // this case.
        EXPECT_FALSE(manager.SetOffMeshConnectionCostModifier(1, 2.0f));
        EXPECT_TRUE(console.Contains("Setting the off-mesh link cost failed: no NavMesh is loaded.")) << console.Text();
    }
    ASSERT_NE(0, manager.LoadData(*MakeFloor()));
    const PolyRef link = manager.AddOffMeshConnection(Vector3f(0.5f, 0, 0.5f), Vector3f(6.5f, 0, 6.5f), 7, 1, 0);
    ASSERT_NE(0u, link);
    {
        CapturedConsole console;
        EXPECT_TRUE(manager.SetOffMeshConnectionCostModifier(link, 3.0f));
        EXPECT_TRUE(console.Text().empty()) << console.Text();
    }
    EXPECT_EQ(3.0f, manager.GetNavMesh()->offMeshLinkByRef(link)->costModifier);
    manager.RemoveOffMeshConnection(link);
    {
        CapturedConsole console;
        // The reference was valid until the removal just above. Using it again must fail with one
        // log entry and not reach another link.
        EXPECT_FALSE(manager.SetOffMeshConnectionCostModifier(link, 4.0f));
        EXPECT_EQ(1, console.Count("Setting the off-mesh link cost failed. Error code: 80000008")) << console.Text();
    }
}

TEST_F(NavMeshManagerTest, CrowdStepsOnlyWithTime)
{
    ASSERT_NE(0, manager.LoadData(*MakeFloor()));
    CrowdManager* crowd = manager.GetCrowdManager();
    CrowdAgentSettings s = {};
    s.radius = 0.4f;
    s.height = 2.0f;
    s.speed = 2.0f;
    s.acceleration = 8.0f;
    s.walkableMask = ~0u;
    s.behaviourFlags = 0x0F;
    s.obstacleAvoidanceType = 4;
    int agent = -1;
    ASSERT_TRUE(crowd->AddAgent(agent, Vector3f(0.5f, 0, 0.5f), s));
    ASSERT_TRUE(crowd->SetDestination(agent, Vector3f(6.5f, 0, 0.5f)));
    // A step of zero time must leave the position untouched, which is why the comparison is exact.
    manager.UpdateCrowd(0.0f);
    EXPECT_EQ(0.5f, crowd->Agent(agent)->position.x);
    // 60 steps of 0.1 make 6 seconds. The way is 6 units at speed 2, so about 3 seconds plus 0.25
    // to accelerate at 8, which leaves time to arrive and settle.
    for (int i = 0; i < 60; ++i)
        manager.UpdateCrowd(0.1f);
    EXPECT_NEAR(6.5f, crowd->Agent(agent)->position.x, 1e-3f);
}

TEST_F(NavMeshManagerTest, DestroyingAnAssetUnloadsItsSurface)
{
    // The global manager is created only if the process has none, and then also destroyed here.
    // One that already existed is left in place.
    const bool ownManager = GetNavMeshManager() == nullptr;
    if (ownManager)
        CreateNavMeshManager();
    NavMeshManager* global = GetNavMeshManager();
    ASSERT_NE(nullptr, global);
    NavMeshData* data = MakeFloor();
    // A manager that already existed may hold surfaces, so the checks are relative to this count.
    const int before = global->GetSurfaceCount();
    ASSERT_NE(0, global->LoadData(*data));
    EXPECT_EQ(before + 1, global->GetSurfaceCount());
    // Taken off the list first, or TearDown would destroy the same object a second time.
    made.erase(std::find(made.begin(), made.end(), data));
    DestroySingleObject(data);
    // UnloadData was not called: destroying the asset is enough to remove its surface from the
    // global manager.
    EXPECT_EQ(before, global->GetSurfaceCount());
    if (ownManager)
    {
        DestroyNavMeshManager();
        EXPECT_EQ(nullptr, GetNavMeshManager());
    }
}
}
