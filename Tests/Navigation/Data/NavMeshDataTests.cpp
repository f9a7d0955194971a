/*
 * Checks that NavMeshData survives being written and read back, and that its tiles can then be
 * attached to a dtNavMesh. Fill builds one object with every kind of content, and ExpectSame
 * compares a copy with it after each transfer. Further tests fix the streamed byte layout, the
 * conversion of baked links, and what happens to tiles with a bad header or a stream that is cut
 * short. Tile bytes are held as plain data, so a bad tile is refused when it is attached and not
 * when it is read.
 */
#include <cstring>

#include "Runtime/Navigation/NavMeshData.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Navigation/NavMeshTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace nav_mesh_data_tests
{
using namespace NavMeshTest;
using namespace SceneTransferTest;

// Makes a copy, so the blob may be a temporary, as it is in Fill.
dynamic_array<uint8_t> BytesOf(const TileBlob& blob)
{
    dynamic_array<uint8_t> bytes(kMemAI);
    bytes.assign(blob.data(), blob.data() + blob.size());
    return bytes;
}

class NavMeshDataTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureClassesRegistered(); }
    void TearDown() override
    {
        for (Object* o : made)
            DestroySingleObject(o);
    }

    NavMeshData* Make()
    {
        // A failed creation returns null and is not recorded, so TearDown has no null to destroy.
        NavMeshData* data = ObjectCast<NavMeshData>(Object::CreateByClassID(ClassID_NavMeshData, 0, kMemBaseObject, kCreateObjectDefault));
        if (data)
            made.push_back(data);
        return data;
    }

    // Two tiles, a height map, a height mesh and two links.
    void Fill(NavMeshData& data)
    {
        data.SetName("Arena NavMesh");
        data.SetNavMeshParams(DefaultParams(4.0f));
        NavMeshTileData first, second;
        first.m_MeshData = BytesOf(MakeGridTile(0, 0, 4.0f, 2));
        // Built with other arguments than the first tile, so tiles that came back in the wrong
        // order would fail the byte comparison.
        second.m_MeshData = BytesOf(MakeGridTile(1, 0, 4.0f, 1, {}, 0.5f));
        data.GetNavMeshTiles().push_back(first);
        data.GetNavMeshTiles().push_back(second);
        HeightmapData heightmap;
        heightmap.position = Vector3f(1, 2, 3);
        heightmap.terrainData = PPtr<Object>(0);
        data.GetHeightmaps().push_back(heightmap);
        HeightMeshData heightMesh;
        heightMesh.m_Vertices.push_back(Vector3f(0, 1, 0));
        heightMesh.m_Vertices.push_back(Vector3f(1, 1, 0));
        heightMesh.m_Vertices.push_back(Vector3f(0, 1, 1));
        for (int i = 0; i < 3; ++i)
            heightMesh.m_Indices.push_back(i);
        // A leaf for triangle 0 with a count of one. Its box spans the three vertices above.
        HeightMeshBVNode node = {Vector3f(0, 1, 0), Vector3f(1, 1, 1), 0, 1};
        heightMesh.m_Nodes.push_back(node);
        // Centre and half-size: 0.5 plus and minus 0.5 gives 0..1 in x and z, and the height stays
        // flat at 1.
        heightMesh.m_Bounds = AABB(Vector3f(0.5f, 1, 0.5f), Vector3f(0.5f, 0, 0.5f));
        data.GetHeightMeshes().push_back(heightMesh);
        AutoOffMeshLinkData link = {Vector3f(1, 0, 1), Vector3f(5, 0.5f, 1), 0.4f, 3, 2, 1};
        data.GetOffMeshLinks().push_back(link);
        // The second link reuses the first and changes only the area and direction. 35 does not
        // fit a 32-bit area mask, yet has to be stored unchanged.
        link.m_Area = 35;
        link.m_LinkDirection = 0;
        data.GetOffMeshLinks().push_back(link);
    }

    void ExpectSame(NavMeshData& a, NavMeshData& b, const char* label)
    {
        EXPECT_STREQ(a.GetName(), b.GetName()) << label;
        EXPECT_EQ(0, memcmp(&a.GetNavMeshParams(), &b.GetNavMeshParams(), sizeof(NavMeshParams))) << label;
        // A failed ASSERT leaves only this helper, and the calling test goes on. The sizes are
        // checked first because the loop below indexes both lists.
        ASSERT_EQ(a.GetNavMeshTiles().size(), b.GetNavMeshTiles().size()) << label;
        for (size_t i = 0; i < a.GetNavMeshTiles().size(); ++i)
        {
            const dynamic_array<uint8_t>& x = a.GetNavMeshTiles()[i].m_MeshData;
            const dynamic_array<uint8_t>& y = b.GetNavMeshTiles()[i].m_MeshData;
            ASSERT_EQ(x.size(), y.size()) << label;
            EXPECT_EQ(0, memcmp(x.data(), y.data(), x.size())) << label << ": tile " << i;
        }
        // From here on most values are compared with the literals from Fill, so this helper works
        // only for data that Fill produced.
        ASSERT_EQ(1u, b.GetHeightmaps().size()) << label;
        EXPECT_EQ(Vector3f(1, 2, 3), b.GetHeightmaps()[0].position) << label;
        ASSERT_EQ(1u, b.GetHeightMeshes().size()) << label;
        const HeightMeshData& mesh = b.GetHeightMeshes()[0];
        ASSERT_EQ(3u, mesh.m_Vertices.size()) << label;
        EXPECT_EQ(Vector3f(1, 1, 0), mesh.m_Vertices[1]) << label;
        ASSERT_EQ(3u, mesh.m_Indices.size()) << label;
        EXPECT_EQ(2, mesh.m_Indices[2]) << label;
        ASSERT_EQ(1u, mesh.m_Nodes.size()) << label;
        EXPECT_EQ(Vector3f(1, 1, 1), mesh.m_Nodes[0].max) << label;
        EXPECT_EQ(1, mesh.m_Nodes[0].n) << label;
        EXPECT_EQ(Vector3f(0.5f, 0, 0.5f), mesh.m_Bounds.m_Extent) << label;
        ASSERT_EQ(2u, b.GetOffMeshLinks().size()) << label;
        // Compares both links as one block of bytes, which relies on the list storing them side by
        // side.
        EXPECT_EQ(0, memcmp(&a.GetOffMeshLinks()[0], &b.GetOffMeshLinks()[0], 2 * sizeof(AutoOffMeshLinkData))) << label;
    }

    std::vector<Object*> made;
};

TEST_F(NavMeshDataTest, RoundTripsUnderEveryTransferKind)
{
    size_t count = 0;
    const RoundTripCase* cases = AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        NavMeshData* source = Make();
        NavMeshData* destination = Make();
        ASSERT_NE(nullptr, source);
        Fill(*source);
        CapturedConsole console;
        CopyThrough(*source, *destination, cases[i]);
        // A silent transfer also shows that no tile was reported as having an unknown byte order.
        EXPECT_EQ("", console.Text()) << cases[i].label;
        ExpectSame(*source, *destination, cases[i].label);
        // The tiles read back load into a mesh in native byte order.
        dtNavMesh* mesh = dtNavMesh::Create();
        // Uses the parameters that were read back, so they are tested along with the tiles.
        ASSERT_EQ(kNavStatusSuccess, mesh->init(destination->GetNavMeshParams()));
        for (NavMeshTileData& tile : destination->GetNavMeshTiles())
            EXPECT_EQ(kNavStatusSuccess, mesh->attachTile(tile.m_MeshData.data(), static_cast<int>(tile.m_MeshData.size()), 0, 1, nullptr))
                << cases[i].label;
        // The mesh goes before TearDown destroys the object whose tile bytes it was given.
        dtNavMesh::Destroy(mesh);
    }
}

TEST_F(NavMeshDataTest, StreamedLayoutPadsTileBytesToFourAndKeepsThemAsBaked)
{
    NavMeshData* data = Make();
    data->SetName("N");
    NavMeshTileData odd;
    // Not a real tile. Five bytes are enough, as this test never attaches it, and the odd length
    // forces padding.
    const uint8_t five[] = {1, 2, 3, 4, 5};
    odd.m_MeshData.assign(five, five + 5);
    data->GetNavMeshTiles().push_back(odd);
    NavMeshParams params = DefaultParams(7.0f);
    data->SetNavMeshParams(params);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*data, bytes, 0));
    // Name: length 1, "N" and 3 padding bytes; one tile of 5 bytes and 3 padding bytes.
    EXPECT_EQ(1, IntAt(bytes, 0));
    EXPECT_EQ(1, IntAt(bytes, 8));
    EXPECT_EQ(5, IntAt(bytes, 12));
    EXPECT_EQ(0, memcmp(five, bytes.data() + 16, 5));
    // The tile bytes start at 16 and take 5 + 3 bytes, so the parameters begin at 24 with the tile
    // size.
    EXPECT_FLOAT_EQ(7.0f, FloatAt(bytes, 24));
    // Params, then three empty lists.
    EXPECT_EQ(24u + 20u + 12u, bytes.size());
}

TEST_F(NavMeshDataTest, LinkParametersComeFromTheBakedLink)
{
    AutoOffMeshLinkData link = {Vector3f(1, 0, 1), Vector3f(5, 0, 1), 0.4f, 3, 2, 1};
    OffMeshLinkParams p = NavMeshData::MakeOffMeshLinkParams(link);
    // The flags are a mask with the bit of the area set: area 2 gives 1 << 2 = 4.
    EXPECT_EQ(4u, p.flags);
    EXPECT_EQ(1, p.linkDirection);
    EXPECT_EQ(-1.0f, p.costModifier);
    EXPECT_EQ(3, p.linkType);
    EXPECT_EQ(0u, p.userId);
    link.m_Area = 35;
    link.m_LinkDirection = 0;
    p = NavMeshData::MakeOffMeshLinkParams(link);
    // Area 35 has no bit in a 32-bit mask, so the result is 0. A shift that wrapped round would
    // give 1 << 3 = 8.
    EXPECT_EQ(0u, p.flags);
    EXPECT_EQ(0, p.linkDirection);
}

TEST_F(NavMeshDataTest, BigEndianTileOfNeitherOrderIsReportedAndLaterRefused)
{
    NavMeshData* source = Make();
    source->SetNavMeshParams(DefaultParams());
    NavMeshTileData tile;
    TileBlob blob = MakeGridTile(0, 0, 4.0f, 1);
    // Matches the expected magic neither as it stands nor with its bytes reversed, so the byte
    // order of the tile cannot be told.
    blob.header().magic = 0x01020304u;
    tile.m_MeshData = BytesOf(blob);
    source->GetNavMeshTiles().push_back(tile);
    NavMeshData* destination = Make();
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, kSwapEndianess));
    CapturedConsole console;
    // The read as a whole still succeeds. The header and the data swap each report their failure,
    // and the tile stays in the list at its full size.
    ASSERT_TRUE(ReadObjectFromVector(*destination, bytes, kSwapEndianess));
    EXPECT_TRUE(console.Contains("!dtNavMeshHeaderSwapEndian (&data[0])")) << console.Text();
    EXPECT_TRUE(console.Contains("!dtNavMeshDataSwapEndian (&data[0], data.size ())")) << console.Text();
    ASSERT_EQ(1u, destination->GetNavMeshTiles().size());
    dynamic_array<uint8_t>& kept = destination->GetNavMeshTiles()[0].m_MeshData;
    EXPECT_EQ(static_cast<size_t>(blob.size()), kept.size());
    dtNavMesh* mesh = dtNavMesh::Create();
    ASSERT_EQ(kNavStatusSuccess, mesh->init(DefaultParams()));
    // The bad tile is stopped here. The exact comparison also shows that no status bit other than
    // these two is set.
    EXPECT_EQ(kNavStatusFailure | kNavStatusWrongMagic, mesh->attachTile(kept.data(), static_cast<int>(kept.size()), 0, 1, nullptr));
    dtNavMesh::Destroy(mesh);
}

TEST_F(NavMeshDataTest, TruncatedStreamReadsWithoutCrashing)
{
    NavMeshData* source = Make();
    Fill(*source);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    // 3 cuts into the 4-byte length of the name. The padded name ends at 20 and two counts follow
    // up to 28, so 30 leaves two bytes of the first tile's data.
    for (size_t cut : {size_t(3), size_t(30), bytes.size() / 2, bytes.size() - 5})
    {
        dynamic_array<uint8_t> part(kMemDefault);
        // An array of exactly the cut length, so a read past the end leaves its contents instead
        // of finding the rest of the stream.
        part.assign(bytes.data(), bytes.data() + cut);
        NavMeshData* destination = Make();
        // Captured but not checked, since a cut stream may well report errors.
        CapturedConsole console;
        (void)ReadObjectFromVector(*destination, part, 0);
        // Whatever tiles came back are refused or loaded, never read out of bounds.
        dtNavMesh* mesh = dtNavMesh::Create();
        // Default parameters are used because those in the cut stream may not have been read.
        ASSERT_EQ(kNavStatusSuccess, mesh->init(DefaultParams()));
        for (NavMeshTileData& tile : destination->GetNavMeshTiles())
            if (!tile.m_MeshData.empty())
                (void)mesh->attachTile(tile.m_MeshData.data(), static_cast<int>(tile.m_MeshData.size()), 0, 1, nullptr);
        dtNavMesh::Destroy(mesh);
    }
}
}
