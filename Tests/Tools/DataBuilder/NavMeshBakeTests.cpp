// Navigation baked with Recast into the runtime's tile format: the tiles are
// accepted and linked by the runtime mesh, paths use them, bakes repeat
// byte for byte, and unusable sources fail naming the object and field.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/Navigation/NavMeshBake.h"

namespace nav_mesh_bake_tests
{
using namespace data_builder_test_support;

// An axis-aligned box's twelve triangles, outward faces.
NavMeshBakeSource Box(const char* name, const Vector3f& lo, const Vector3f& hi)
{
    NavMeshBakeSource box;
    box.name = name;
    Vector3f corners[8];
    // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is (hi.x,
    // lo.y, hi.z). AppendBoxTriangles gets its corners in this order, so the loop must not be
    // rearranged.
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
    AppendBoxTriangles(corners, box);
    return box;
}

// The suite's scene: a 40 x 40 floor and a 2 m wall along z = 20 with a 4 m gap at x 18 to 22.
std::vector<NavMeshBakeSource> FloorWithWall()
{
    NavMeshBakeSource floor;
    floor.name = "Floor";
    floor.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 40), Vector3f(40, 0, 40), Vector3f(40, 0, 0)};
    // Both triangles are wound so that their normal points up: (0,0,40) cross (40,0,40) gives +y.
    floor.indices = {0, 1, 2, 0, 2, 3};
    // The order matters to the tests below, which change sources by index: 0 is the floor, 1 the
    // left wall, 2 the right wall. The walls are 1 m thick, centred on z = 20.
    return {floor, Box("Wall left", Vector3f(0, 0, 19.5f), Vector3f(18, 2, 20.5f)),
            Box("Wall right", Vector3f(22, 0, 19.5f), Vector3f(40, 2, 20.5f))};
}

class NavMeshBakeTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureBuilderReady(); }
    void TearDown() override
    {
        // The manager is emptied first, because it has loaded data that the loop then destroys.
        manager.Cleanup();
        for (NavMeshData* d : made)
            DestroySingleObject(d);
    }

    // Creates an asset and records it for TearDown. A failed creation returns null and is not
    // recorded.
    NavMeshData* NewData()
    {
        NavMeshData* data = ObjectCast<NavMeshData>(
            Object::CreateByClassID(ClassID_NavMeshData, 0, kMemBaseObject, kCreateObjectDefault));
        if (data != nullptr)
            made.push_back(data);
        return data;
    }

    NavMeshBakeSettings settings;
    NavMeshManager manager;
    std::vector<NavMeshData*> made;
};

TEST_F(NavMeshBakeTest, FloorBakesIntoLinkedTilesWithDetail)
{
    NavMeshData* data = NewData();
    ASSERT_NE(nullptr, data);
    std::string error;
    ASSERT_TRUE(BakeNavMesh(settings, FloorWithWall(), *data, error)) << error;
    ASSERT_EQ(4u, data->GetNavMeshTiles().size());
    int borderEdges = 0;
    for (const NavMeshTileData& tile : data->GetNavMeshTiles())
    {
        const TileHeader& h = *reinterpret_cast<const TileHeader*>(tile.m_MeshData.data());
        // A tile is one block of bytes starting with its header. The size worked out from the
        // header is checked before the pointers below are derived from its counts.
        ASSERT_EQ(ComputeTileDataSize(h), static_cast<int64_t>(tile.m_MeshData.size()));
        ASSERT_GT(h.polyCount, 0);
        // The vertices follow the header at 12 bytes each, three floats, so with 10 vertices the
        // polygons start 120 bytes after it. The detail entries, one per polygon, come right after
        // the polygons.
        const TilePoly* polys = reinterpret_cast<const TilePoly*>(tile.m_MeshData.data() + sizeof(TileHeader) + 12 * h.vertCount);
        const TileDetailMesh* detail = reinterpret_cast<const TileDetailMesh*>(polys + h.polyCount);
        for (int p = 0; p < h.polyCount; ++p)
        {
            EXPECT_LE(polys[p].vertCount, 6);
            EXPECT_GE(polys[p].vertCount, 3);
            EXPECT_EQ(0, polys[p].area);
            // The flag is the bit of the area: area 0 gives 1 << 0, which is 1.
            EXPECT_EQ(1u, polys[p].flags);
            EXPECT_GT(detail[p].triCount, 0) << "polygon " << p;
            for (int e = 0; e < polys[p].vertCount; ++e)
                if (polys[p].neis[e] & kNavMeshExternalLink)
                {
                    // For an edge on the tile border the low byte holds the side. Only the four
                    // even values are accepted here; an odd one fails.
                    const uint16_t side = polys[p].neis[e] & 0xFF;
                    EXPECT_TRUE(side == 0 || side == 2 || side == 4 || side == 6) << side;
                    ++borderEdges;
                }
        }
    }
    // Without border edges the tiles would have nothing to link by, and the path below crosses
    // from one corner of the floor to the opposite one.
    EXPECT_GT(borderEdges, 0);

    ASSERT_NE(0, manager.LoadData(*data));
    dtQueryFilter filter;
    NavMeshPath path;
    ASSERT_GT(manager.CalculatePath(path, Vector3f(2, 0, 2), Vector3f(38, 0, 38), filter), 0);
    EXPECT_EQ(kPathComplete, path.status);
    Vector3f corners[32];
    const int count = manager.CalculateCorners(corners, 32, path);
    // Start, end and at least one corner between them. The loop below then looks for a corner in
    // the gap, x 18 to 22 and within 1.5 m of z = 20.
    ASSERT_GE(count, 3);
    bool throughGap = false;
    for (int i = 0; i < count; ++i)
        throughGap |= corners[i].x >= 18.0f && corners[i].x <= 22.0f && std::fabs(corners[i].z - 20.0f) < 1.5f;
    EXPECT_TRUE(throughGap);
    EXPECT_NEAR(38.0f, corners[count - 1].x, 1e-3f);
    EXPECT_NEAR(38.0f, corners[count - 1].z, 1e-3f);
    // The wall itself is not walkable.
    NavMeshHit hit;
    // The point lies on the top face of the left wall, 2 m above the floor, so a search of 0.4 m
    // cannot reach the floor and must find nothing.
    EXPECT_FALSE(manager.SamplePosition(hit, Vector3f(10, 2, 20), filter, 0.4f));
}

TEST_F(NavMeshBakeTest, SecondBakeGivesTheSameBytes)
{
    NavMeshData* a = NewData();
    NavMeshData* b = NewData();
    std::string error;
    ASSERT_TRUE(BakeNavMesh(settings, FloorWithWall(), *a, error)) << error;
    ASSERT_TRUE(BakeNavMesh(settings, FloorWithWall(), *b, error)) << error;
    // Equal counts are asserted first, because the loop indexes both lists with one counter.
    ASSERT_EQ(a->GetNavMeshTiles().size(), b->GetNavMeshTiles().size());
    for (size_t i = 0; i < a->GetNavMeshTiles().size(); ++i)
    {
        const dynamic_array<uint8_t>& x = a->GetNavMeshTiles()[i].m_MeshData;
        const dynamic_array<uint8_t>& y = b->GetNavMeshTiles()[i].m_MeshData;
        ASSERT_EQ(x.size(), y.size());
        // All bytes are compared, padding included, so an uninitialised byte in a tile would show
        // up here.
        EXPECT_EQ(0, memcmp(x.data(), y.data(), x.size())) << "tile " << i;
    }
}

TEST_F(NavMeshBakeTest, AreasTravelAsFlagsAndAreaOneIsNotWalkable)
{
    std::vector<NavMeshBakeSource> sources = FloorWithWall();
    // Source 0 is the floor, so its polygons must carry area 3 and the flag 1 << 3, which is 8.
    sources[0].area = 3;
    NavMeshData* data = NewData();
    std::string error;
    ASSERT_TRUE(BakeNavMesh(settings, sources, *data, error)) << error;
    const NavMeshTileData& tile = data->GetNavMeshTiles()[0];
    const TileHeader& h = *reinterpret_cast<const TileHeader*>(tile.m_MeshData.data());
    const TilePoly* polys = reinterpret_cast<const TilePoly*>(tile.m_MeshData.data() + sizeof(TileHeader) + 12 * h.vertCount);
    EXPECT_EQ(3, polys[0].area);
    EXPECT_EQ(1u << 3, polys[0].flags);
    sources[0].area = 1;
    NavMeshData* none = NewData();
    // A floor of area 1 is not an error: the bake succeeds and leaves no tiles, and the walls add
    // none either.
    ASSERT_TRUE(BakeNavMesh(settings, sources, *none, error)) << error;
    EXPECT_TRUE(none->GetNavMeshTiles().empty());
}

TEST_F(NavMeshBakeTest, UnusableInputFailsNamingTheObjectAndLeavesTheAssetAlone)
{
    // Each case spoils one value of a valid input. One extra index makes 37 on a wall of 36, which
    // is no multiple of 3, and index 9 points past the floor's four vertices. The functions
    // capture nothing, so a plain function pointer holds them.
    struct Case
    {
        const char* label;
        void (*spoil)(NavMeshBakeSettings&, std::vector<NavMeshBakeSource>&);
        const char* message;
    } cases[] = {
        {"two indices", [](NavMeshBakeSettings&, std::vector<NavMeshBakeSource>& s) { s[1].indices.push_back(0); },
         "object \"Wall left\": field \"mesh\": the geometry is not made of triangles"},
        {"NaN vertex", [](NavMeshBakeSettings&, std::vector<NavMeshBakeSource>& s) { s[0].vertices[2].y = NAN; },
         "object \"Floor\": field \"mesh\": a vertex is not a number"},
        {"index out of range", [](NavMeshBakeSettings&, std::vector<NavMeshBakeSource>& s) { s[0].indices[0] = 9; },
         "object \"Floor\": field \"mesh\": a triangle index is out of range"},
        {"area 32", [](NavMeshBakeSettings&, std::vector<NavMeshBakeSource>& s) { s[2].area = 32; },
         "object \"Wall right\": field \"area\""},
        {"radius 0", [](NavMeshBakeSettings& b, std::vector<NavMeshBakeSource>&) { b.agentRadius = 0.0f; },
         "\"agentRadius\" must be greater than 0"},
        {"negative cell", [](NavMeshBakeSettings& b, std::vector<NavMeshBakeSource>&) { b.cellSize = -0.25f; },
         "\"cellSize\" must be greater than 0"},
        {"uneven tile", [](NavMeshBakeSettings& b, std::vector<NavMeshBakeSource>&) { b.tileSize = 20.1f; },
         "\"tileSize\" must be a whole number"},
    };
    for (const Case& c : cases)
    {
        // Settings and sources are built anew for each case, so one spoiled value does not carry
        // over into the next.
        NavMeshBakeSettings bake;
        std::vector<NavMeshBakeSource> sources = FloorWithWall();
        c.spoil(bake, sources);
        NavMeshData* data = NewData();
        // A copy, taken before the bake, to show below that a failed bake has not touched the
        // parameters.
        NavMeshParams before = data->GetNavMeshParams();
        std::string error;
        EXPECT_FALSE(BakeNavMesh(bake, sources, *data, error)) << c.label;
        // Searched for as a part of the error, so the error may say more than the table does.
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.label << ": " << error;
        EXPECT_TRUE(data->GetNavMeshTiles().empty()) << c.label;
        EXPECT_EQ(0, memcmp(&before, &data->GetNavMeshParams(), sizeof(before))) << c.label;
    }
}
}
