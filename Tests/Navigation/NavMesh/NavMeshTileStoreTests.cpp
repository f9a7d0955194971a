/*
 * Exercises the tile store of the navigation mesh: attaching, looking up, detaching and
 * byte-swapping tile blocks, refusing bad ones, and box and nearest-polygon lookups. Tiles come
 * from MakeGridTile or TileBuilder and usually enter the mesh through the fixture's Add, which
 * keeps the block alive and returns a base reference; OR-ing a polygon index into that base names
 * one polygon. Tests that check raw status codes, or reuse one block many times, call attachTile
 * themselves. The closing test damages blocks at random and runs the path queries over those that
 * still load.
 */
#include <functional>
#include <string>

#include "Tests/Common/CapturedConsole.h"
#include "Tests/Navigation/NavMeshTestSupport.h"

namespace nav_mesh_tile_store_tests
{
using namespace NavMeshTest;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class NavMeshTileStoreTest : public NavMeshFixture
{
};

// Records what collectPolys delivers. The counters are not reset, so each query in a test gets a
// fresh instance.
class CountingCallback : public dtQueryCallback
{
public:
    // One call is one batch, so calls counts batches while collected joins their references in
    // delivery order.
    void processPolys(const dtMeshTile*, const PolyRef* refs, const TilePoly* const*, int count) override
    {
        ++calls;
        maxBatch = count > maxBatch ? count : maxBatch;
        for (int i = 0; i < count; ++i)
            collected.push_back(refs[i]);
    }
    int calls = 0;
    int maxBatch = 0;
    std::vector<PolyRef> collected;
};

TEST_F(NavMeshTileStoreTest, ReferencesResolveToTheirPolygonsAndFailAfterRemoval)
{
    // A 2 x 2 grid gives polygons 0 to 3 in the order x + z * 2, so base | 3 is the last valid
    // reference and base | 4 is the first one past the end.
    const PolyRef base = Add(MakeGridTile(0, 0, 4.0f, 2));
    ASSERT_NE(0u, base);
    EXPECT_EQ(1, mesh->TileCount());
    EXPECT_EQ(base, mesh->tileRefAt(0, 0, 0));
    const dtMeshTile* tile;
    const TilePoly* poly;
    ASSERT_EQ(kNavStatusSuccess, mesh->resolveRef(base | 3, &tile, &poly));
    EXPECT_EQ(&tile->polys[3], poly);
    EXPECT_EQ(kNavStatusFailure | kNavStatusInvalidParam, mesh->resolveRef(base | 4, &tile, &poly));
    // The null reference fails without the invalid-parameter bit that an out-of-range index
    // carries.
    EXPECT_EQ(kNavStatusFailure, mesh->resolveRef(0, &tile, &poly));
    // The builder sets flags to 1 << area, and area 0 gives 1.
    EXPECT_EQ(1u, mesh->polyFlags(base | 1));

    uint8_t* data = nullptr;
    int size = 0;
    // Detaching hands back the caller's own pointer and size: the mesh worked on the block in
    // place and did not copy it.
    ASSERT_EQ(kNavStatusSuccess, mesh->detachTile(base, &data, &size));
    EXPECT_EQ(blobs[0].data(), data);
    EXPECT_EQ(blobs[0].size(), size);
    // From here on the old base is stale: lookups through it report nothing, and a second detach
    // is an error, not a silent success.
    EXPECT_FALSE(mesh->isRefValid(base | 1));
    EXPECT_EQ(0u, mesh->polyFlags(base | 1));
    EXPECT_EQ(nullptr, mesh->tileByRef(base));
    EXPECT_EQ(kNavStatusFailure | kNavStatusInvalidParam, mesh->detachTile(base, nullptr, nullptr));

    // The slot is reused with a higher salt.
    const PolyRef again = Add(MakeGridTile(0, 0, 4.0f, 2));
    EXPECT_EQ(PolyRefTileIndex(base), PolyRefTileIndex(again));
    // The tile index repeats, so the salt is the part that tells a reference to the removed tile
    // from one to its successor.
    EXPECT_EQ(PolyRefSalt(base) + 1, PolyRefSalt(again));
}

TEST_F(NavMeshTileStoreTest, SaltWrapsFromFFFFToOne)
{
    // One block serves every round. Add would store another block in the fixture each time, 65535
    // in all.
    TileBlob blob = MakeGridTile(0, 0, 4.0f, 1);
    PolyRef base = 0;
    for (int i = 0; i < 0xFFFF; ++i)
    {
        ASSERT_EQ(kNavStatusSuccess, mesh->attachTile(blob.data(), blob.size(), 0, 0, &base));
        // Salts start at 1, so the round with i = 0xFFFE is the 65535th attach and carries salt
        // 0xFFFF. Detaching it moves the slot on to the next salt.
        if (i == 0xFFFE)
        {
            EXPECT_EQ(0xFFFFu, PolyRefSalt(base));
        }
        ASSERT_EQ(kNavStatusSuccess, mesh->detachTile(base, nullptr, nullptr));
    }
    ASSERT_EQ(kNavStatusSuccess, mesh->attachTile(blob.data(), blob.size(), 0, 0, &base));
    // The salt after 0xFFFF is 1; the value 0 is skipped.
    EXPECT_EQ(1u, PolyRefSalt(base));
    ASSERT_EQ(kNavStatusSuccess, mesh->detachTile(base, nullptr, nullptr));
}

TEST_F(NavMeshTileStoreTest, DuplicateTileIsRefusedOnlyOnTheSameSurface)
{
    NavStatus status = 0;
    ASSERT_NE(0u, Add(MakeGridTile(0, 0, 4.0f, 1), 1));
    // Same grid position and same surface 1: refused with a plain failure, and the first tile
    // stays.
    EXPECT_EQ(0u, Add(MakeGridTile(0, 0, 4.0f, 1), 1, &status));
    EXPECT_EQ(kNavStatusFailure, status);
    const PolyRef other = Add(MakeGridTile(0, 0, 4.0f, 1), 2, &status);
    ASSERT_NE(0u, other);
    const dtMeshTile* found[4];
    // Both surfaces share grid cell (0, 0), so tilesAt returns two tiles, while tileRefAt needs
    // the surface ID to pick one.
    EXPECT_EQ(2, mesh->tilesAt(0, 0, found, 4));
    EXPECT_EQ(other, mesh->tileRefAt(0, 0, 2));
    // A one-cell tile has no inner neighbours, so a link here could only lead to the tile of the
    // other surface.
    EXPECT_TRUE(LinksOf(other).empty());
}

TEST_F(NavMeshTileStoreTest, TileInTheOtherByteOrderLoadsOnlyAfterBothSwaps)
{
    TileBlob blob = MakeGridTile(0, 0, 4.0f, 2);
    // Copy to compare with at the end: two swaps must restore the block byte for byte.
    const TileBlob original = blob;
    // To the other byte order: data first, then header.
    ASSERT_TRUE(dtNavMeshDataSwapEndian(blob.data(), blob.size()));
    // The data swap needs the header's counts in native order to find the sections. That is why
    // the header goes last on the way out and first on the way back.
    ASSERT_TRUE(dtNavMeshHeaderSwapEndian(blob.data(), blob.size()));
    EXPECT_EQ(0, memcmp("DNAV", blob.data(), 4));
    // A swapped block is recognised by its magic and refused; attachTile does not convert it.
    EXPECT_EQ(kNavStatusFailure | kNavStatusWrongMagic, mesh->attachTile(blob.data(), blob.size(), 0, 0, nullptr));
    // Back: header first, then data.
    ASSERT_TRUE(dtNavMeshHeaderSwapEndian(blob.data(), blob.size()));
    ASSERT_TRUE(dtNavMeshDataSwapEndian(blob.data(), blob.size()));
    EXPECT_EQ(0, memcmp(original.data(), blob.data(), blob.size()));
    EXPECT_NE(0u, Add(blob));
}

TEST_F(NavMeshTileStoreTest, SwapFunctionsRefuseForeignOrShortBlocks)
{
    TileBlob blob = MakeGridTile(0, 0, 4.0f, 2);
    // This magic matches in neither byte order, so both swap functions must turn the block down.
    blob.header().magic = 0x12345678u;
    EXPECT_FALSE(dtNavMeshHeaderSwapEndian(blob.data(), blob.size()));
    EXPECT_FALSE(dtNavMeshDataSwapEndian(blob.data(), blob.size()));
    TileBlob versioned = MakeGridTile(0, 0, 4.0f, 2);
    versioned.header().version = 15;
    EXPECT_FALSE(dtNavMeshHeaderSwapEndian(versioned.data(), versioned.size()));
    EXPECT_EQ(kNavStatusFailure | kNavStatusWrongVersion, mesh->attachTile(versioned.data(), versioned.size(), 0, 0, nullptr));
    TileBlob shortBlock = MakeGridTile(0, 0, 4.0f, 2);
    // Only the length passed in is short; the storage behind it is whole.
    EXPECT_FALSE(dtNavMeshHeaderSwapEndian(shortBlock.data(), 40));
    // The counts claim more than the block holds: nothing past it is touched.
    EXPECT_FALSE(dtNavMeshDataSwapEndian(shortBlock.data(), shortBlock.size() - 8));
}

// Corrupt blocks are refused with a reason; nothing is read out of bounds.
TEST_F(NavMeshTileStoreTest, CorruptTileDataIsRefusedWithAClearError)
{
    // Each case damages a fresh 2 x 2 tile (4 polygons, 9 shared vertices, 8 detail triangles, 5
    // tree nodes) in one place. Thus vertex 500, triangle base 1000 and polygon 99 are out of
    // range, and so is detail corner 9 on a polygon with 4 corners and no extra detail vertices. A
    // null message means that only the status is checked.
    struct Case
    {
        const char* name;
        std::function<void(TileBlob&)> corrupt;
        NavStatus expected;
        const char* message;
    } cases[] = {
        {"short block", [](TileBlob& b) { b.Truncate(40); }, kNavStatusFailure | kNavStatusInvalidParam, nullptr},
        {"size mismatch", [](TileBlob& b) { b.Truncate(b.size() - 4); }, kNavStatusFailure, nullptr},
        {"negative count", [](TileBlob& b) { b.header().bvNodeCount = -5; }, kNavStatusFailure, nullptr},
        {"vertex index", [](TileBlob& b) { b.polys()[1].verts[2] = 500; }, kNavStatusFailure | kNavStatusInvalidParam, "names vertex 500"},
        {"neighbour index", [](TileBlob& b) { b.polys()[0].neis[0] = 0x7000; }, kNavStatusFailure | kNavStatusInvalidParam, "neighbour code"},
        {"vertex count", [](TileBlob& b) { b.polys()[0].vertCount = 7; }, kNavStatusFailure | kNavStatusInvalidParam, "has 7 vertices"},
        {"area", [](TileBlob& b) { b.polys()[0].area = 40; }, kNavStatusFailure | kNavStatusInvalidParam, "area 40"},
        {"detail mesh", [](TileBlob& b) { b.detailMeshes()[2].triBase = 1000; }, kNavStatusFailure | kNavStatusInvalidParam, "detail mesh 2"},
        {"detail triangle", [](TileBlob& b) { b.detailTris()[1] = 9; }, kNavStatusFailure | kNavStatusInvalidParam, "detail triangle"},
        {"tree leaf", [](TileBlob& b) { b.bvTree()[1].i = 99; }, kNavStatusFailure | kNavStatusInvalidParam, "names polygon 99"},
    };
    for (const Case& c : cases)
    {
        TileBlob blob = MakeGridTile(0, 0, 4.0f, 2);
        c.corrupt(blob);
        // Created per case, so that a message from an earlier case cannot satisfy this one.
        CapturedConsole console;
        NavStatus status = 0;
        EXPECT_EQ(0u, Add(blob, 0, &status)) << c.name;
        EXPECT_EQ(c.expected, status) << c.name;
        if (c.message)
        {
            EXPECT_TRUE(console.Contains(c.message)) << c.name << ": " << console.Text();
        }
        // A refused block must leave no half-added tile behind; the next case uses the same grid
        // position.
        EXPECT_EQ(0, mesh->TileCount()) << c.name;
    }
    // The store is still sound: a good tile loads where the bad ones were refused.
    EXPECT_NE(0u, Add(MakeGridTile(0, 0, 4.0f, 2)));
}

TEST_F(NavMeshTileStoreTest, CollectPolysUsesTheTreeAndBatchesOf32)
{
    const PolyRef base = Add(MakeGridTile(0, 0, 8.0f, 8));
    ASSERT_NE(0u, base);
    CountingCallback all;
    // The box spans -6 to 14 in x and z and so covers the whole 8 x 8 tile. Its 64 polygons arrive
    // as two full batches of 32.
    EXPECT_EQ(kNavStatusSuccess, mesh->collectPolys(Vector3f(4, 0, 4), Vector3f(10, 1, 10), all));
    EXPECT_EQ(64u, all.collected.size());
    EXPECT_EQ(2, all.calls);
    EXPECT_EQ(32, all.maxBatch);

    CountingCallback one;
    EXPECT_EQ(kNavStatusSuccess, mesh->collectPolys(Vector3f(0.5f, 0, 0.5f), Vector3f(0.2f, 1, 0.2f), one));
    ASSERT_FALSE(one.collected.empty());
    // The box from 0.3 to 0.7 lies inside cell 0. The limit of 4 leaves room for neighbours that
    // coarse tree bounds might let in.
    EXPECT_LE(one.collected.size(), 4u);
    EXPECT_EQ(base | 0, one.collected[0]);

    CountingCallback outside;
    EXPECT_EQ(kNavStatusSuccess, mesh->collectPolys(Vector3f(40, 0, 40), Vector3f(1, 1, 1), outside));
    // Finding nothing is still a success, and the callback is not called with an empty batch.
    EXPECT_EQ(0, outside.calls);
}

TEST_F(NavMeshTileStoreTest, CollectPolysWithoutTreeUsesPolygonBounds)
{
    TileBuilder builder(0, 0, 4.0f);
    builder.AddSquare(0, 0, 1, 1);
    builder.AddSquare(2, 2, 3, 3);
    // Leaves the node count at 0, so the lookup has to test the polygons themselves.
    builder.WithoutTree();
    const PolyRef base = Add(builder.Build());
    CountingCallback hits;
    // The box from 2.4 to 2.6 falls inside the second square only, which is polygon 1.
    EXPECT_EQ(kNavStatusSuccess, mesh->collectPolys(Vector3f(2.5f, 0, 2.5f), Vector3f(0.1f, 1, 0.1f), hits));
    ASSERT_EQ(1u, hits.collected.size());
    EXPECT_EQ(base | 1, hits.collected[0]);
}

TEST_F(NavMeshTileStoreTest, FindNearestPolyOfTheMeshIgnoresFilters)
{
    TileBuilder builder(0, 0, 4.0f);
    builder.AddSquare(0, 0, 1, 1);
    const int raised = builder.AddSquare(2, 0, 3, 1, 1.0f);
    // With no flags at all the polygon gives a flag filter nothing to match. The mesh's own lookup
    // takes no filter and must still find it.
    builder.SetPolyFlags(raised, 0);
    const PolyRef base = Add(builder.Build());
    Vector3f nearest;
    EXPECT_EQ(base | 1, mesh->findNearestPoly(Vector3f(2.5f, 1.2f, 0.5f), Vector3f(1, 1, 1), &nearest));
    // The result is the point on the raised square at height 1, not the query height 1.2.
    EXPECT_NEAR(1.0f, nearest.y, 1e-5f);
    EXPECT_EQ(0u, mesh->findNearestPoly(Vector3f(30, 0, 30), Vector3f(1, 1, 1), &nearest));
}

// Blocks with random bytes changed either are refused or load and answer
// every query; neither path reads outside the block.
TEST_F(NavMeshTileStoreTest, RandomlyDamagedTilesAreRefusedOrQueriedSafely)
{
    // A fixed seed makes each run damage the same bytes, so a failing round can be repeated by its
    // number.
    uint32_t seed = 12345u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles (the lowest just alternates),
        // so they are dropped.
        return seed >> 8;
    };
    int loaded = 0;
    for (int round = 0; round < 400; ++round)
    {
        // Leaving out cell 4, the centre of the 3 x 3 grid, gives 8 polygons in a ring, so paths
        // have to bend round the hole.
        TileBlob blob = MakeGridTile(0, 0, 4.0f, 3, {4});
        const int flips = 1 + static_cast<int>(next() % 6);
        for (int f = 0; f < flips; ++f)
        {
            // Keep magic and version so the damage reaches the contents.
            const int at = 8 + static_cast<int>(next() % static_cast<uint32_t>(blob.size() - 8));
            blob.data()[at] = static_cast<uint8_t>(next());
        }
        CapturedConsole console;
        NavStatus status = 0;
        const PolyRef base = Add(blob, 0, &status);
        if (base == 0)
        {
            EXPECT_TRUE(NavStatusFailed(status)) << round;
            continue;
        }
        ++loaded;
        // Read back from the loaded tile, because the damage can also hit the header's counts.
        const int polyCount = mesh->tileByRef(base)->header->polyCount;
        const PolyRef a = base | 0;
        const PolyRef b = base | static_cast<PolyRef>(polyCount > 0 ? polyCount - 1 : 0);
        const Vector3f from(0.5f, 0, 0.5f), to(3.5f, 0, 3.5f);
        if (polyCount > 0)
        {
            std::vector<PolyRef> corridor = FindPath(a, b, from, to);
            Vector3f points[16];
            int count = 0;
            if (!corridor.empty())
                (void)query->buildStraightPath(from, to, corridor.data(), static_cast<int>(corridor.size()), points, nullptr,
                                               nullptr, count, 16);
            RayHit hit;
            PolyRef path[16];
            (void)query->castRay(a, from, to, filter, hit, path, &count, 16);
            float segments[32 * 6];
            (void)query->wallSegments(a, filter, segments, path, count, 32);
            float distance;
            Vector3f hitPos, normal;
            (void)query->distanceToWall(a, from, filter, distance, hitPos, normal, nullptr);
            Vector3f result;
            (void)query->slideAlongSurface(a, from, to, filter, result, path, count, 16);
            (void)query->collectNeighbourhood(a, from, 2.0f, filter, path, nullptr, count, 16);
        }
        // Needs no start polygon, so it runs even for a tile that loaded with none.
        PolyRef nearest = 0;
        (void)query->findNearestPoly(from, Vector3f(2, 2, 2), filter, &nearest, nullptr);
        // Empties the store for the next round; otherwise its tile would be refused as a duplicate
        // and not for its damage.
        ASSERT_EQ(kNavStatusSuccess, mesh->detachTile(base, nullptr, nullptr)) << round;
    }
    // Damage to heights and flags leaves tiles loadable: both paths were taken.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 400);
}
}
