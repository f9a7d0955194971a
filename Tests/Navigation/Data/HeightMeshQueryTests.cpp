#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "Runtime/Core/Managers/Interfaces/ITerrainManager.h"
#include "Runtime/Navigation/HeightMeshQuery.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace height_mesh_query_tests
{
// A square floor from (x0, z0) to (x1, z1) at height y as two triangles.
void AddFloor(HeightMeshData& mesh, float x0, float z0, float x1, float z1, float y)
{
    const int base = static_cast<int>(mesh.m_Vertices.size());
    mesh.m_Vertices.push_back(Vector3f(x0, y, z0));
    mesh.m_Vertices.push_back(Vector3f(x1, y, z0));
    mesh.m_Vertices.push_back(Vector3f(x1, y, z1));
    mesh.m_Vertices.push_back(Vector3f(x0, y, z1));
    const int tris[] = {0, 1, 2, 0, 2, 3};
    for (int i : tris)
        mesh.m_Indices.push_back(base + i);
}

void FitBounds(HeightMeshData& mesh)
{
    MinMaxAABB box;
    for (const Vector3f& v : mesh.m_Vertices)
        box.Encapsulate(v);
    mesh.m_Bounds = AABB(box);
}

// One leaf per triangle under a root that covers them all.
void BuildTree(HeightMeshData& mesh)
{
    mesh.m_Nodes.clear();
    const int triangles = static_cast<int>(mesh.m_Indices.size() / 3);
    HeightMeshBVNode root = {mesh.m_Bounds.GetMin(), mesh.m_Bounds.GetMax(), -(triangles + 1), 0};
    mesh.m_Nodes.push_back(root);
    for (int t = 0; t < triangles; ++t)
    {
        MinMaxAABB box;
        for (int k = 0; k < 3; ++k)
            box.Encapsulate(mesh.m_Vertices[mesh.m_Indices[3 * t + k]]);
        HeightMeshBVNode leaf = {box.GetMin(), box.GetMax(), t, 1};
        mesh.m_Nodes.push_back(leaf);
    }
}

class HeightMeshQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        query.SetTolerances(1.05f, 0.1f);
        meshes.resize(1);
    }
    void Use()
    {
        for (HeightMeshData& m : meshes)
            FitBounds(m);
        query.AddHeightData(7, &meshes, nullptr);
    }
    float HeightAt(float x, float y, float z, bool* found = nullptr)
    {
        Vector3f p(x, y, z);
        const bool ok = query.SetHeight(p);
        if (found)
            *found = ok;
        return p.y;
    }
    HeightMeshQuery query;
    std::vector<HeightMeshData> meshes;
};

TEST_F(HeightMeshQueryTest, WithoutDataNothingChanges)
{
    Vector3f p(1, 2, 3);
    EXPECT_FALSE(query.SetHeight(p));
    EXPECT_EQ(2.0f, p.y);
    std::vector<HeightMeshData> none;
    dynamic_array<HeightmapData> noMaps(kMemAI);
    query.AddHeightData(1, &none, &noMaps);
    EXPECT_FALSE(query.HasData());
    AddFloor(meshes[0], 0, 0, 4, 4, 0.0f);
    Use();
    EXPECT_TRUE(query.HasData());
    query.RemoveHeightData(7);
    EXPECT_FALSE(query.HasData());
    // The horizontal tolerance never drops below a millimetre.
    query.SetTolerances(0.5f, 0.0f);
    EXPECT_FLOAT_EQ(0.001f, query.m_HorizontalTolerance);
    EXPECT_FLOAT_EQ(0.5f, query.m_VerticalTolerance);
}

TEST_F(HeightMeshQueryTest, FloorIsFoundWithinTheVerticalTolerance)
{
    AddFloor(meshes[0], 0, 0, 4, 4, 0.0f);
    Use();
    struct Case
    {
        float y;
        bool found;
        float height;
    };
    const Case cases[] = {{2.0f, true, 0.0f}, {-0.5f, true, 0.0f}, {-1.1f, false, -1.1f}, {-0.04f, true, 0.0f}};
    for (const Case& c : cases)
    {
        bool found = false;
        EXPECT_FLOAT_EQ(c.height, HeightAt(2, c.y, 2, &found)) << c.y;
        EXPECT_EQ(c.found, found) << c.y;
    }
    bool found = true;
    HeightAt(6, 0, 6, &found); // beside the floor
    EXPECT_FALSE(found);
}

TEST_F(HeightMeshQueryTest, StackedFloorsAnswerFromWhereThePointIs)
{
    AddFloor(meshes[0], 0, 0, 4, 4, 0.0f);
    AddFloor(meshes[0], 0, 0, 4, 4, 3.0f); // a bridge over the floor
    for (bool tree : {false, true})
    {
        query.RemoveHeightData(7);
        FitBounds(meshes[0]);
        if (tree)
            BuildTree(meshes[0]);
        Use();
        EXPECT_FLOAT_EQ(0.0f, HeightAt(2, 1.0f, 2)) << tree;  // the bridge is more than 1.05 above
        EXPECT_FLOAT_EQ(3.0f, HeightAt(2, 2.5f, 2)) << tree;  // within the tolerance of the bridge
        EXPECT_FLOAT_EQ(3.0f, HeightAt(2, 10.0f, 2)) << tree; // from above
    }
}

TEST_F(HeightMeshQueryTest, SlopeGivesItsHighestPointInsideTheSquare)
{
    float h = 0.0f;
    // y = x: at q.x = 1 with a half-size of 0.1 the highest point is 1.1.
    EXPECT_TRUE(HeightMeshQuery::TriangleHeight(Vector3f(1, 5, 1), 0.1f, Vector3f(0, 0, 0), Vector3f(4, 4, 0),
                                                Vector3f(0, 0, 4), h));
    EXPECT_NEAR(1.1f, h, 1e-5f);
    // A triangle that only touches the square's corner region from outside misses it.
    EXPECT_FALSE(HeightMeshQuery::TriangleHeight(Vector3f(5, 5, 5), 0.1f, Vector3f(0, 0, 0), Vector3f(4, 4, 0),
                                                 Vector3f(0, 0, 4), h));
}

TEST_F(HeightMeshQueryTest, TreeSkipsSubtreesThatMissTheColumn)
{
    AddFloor(meshes[0], 0, 0, 4, 4, 0.0f);
    AddFloor(meshes[0], 10, 10, 14, 14, 1.0f);
    FitBounds(meshes[0]);
    // Root, then an inner node over the far floor whose subtree is skipped, then the near floor's leaf.
    meshes[0].m_Nodes.clear();
    meshes[0].m_Nodes.push_back({Vector3f(0, 0, 0), Vector3f(14, 1, 14), -5, 0});
    meshes[0].m_Nodes.push_back({Vector3f(10, 1, 10), Vector3f(14, 1, 14), -2, 0});
    meshes[0].m_Nodes.push_back({Vector3f(10, 1, 10), Vector3f(14, 1, 14), 2, 2});
    meshes[0].m_Nodes.push_back({Vector3f(0, 0, 0), Vector3f(4, 0, 4), 0, 2});
    query.AddHeightData(7, &meshes, nullptr);
    EXPECT_FLOAT_EQ(0.0f, HeightAt(2, 0.5f, 2));
    EXPECT_FLOAT_EQ(1.0f, HeightAt(12, 1.5f, 12));
}

TEST_F(HeightMeshQueryTest, CorruptMeshesAreReadSafely)
{
    AddFloor(meshes[0], 0, 0, 4, 4, 0.0f);
    meshes[0].m_Indices.push_back(0);
    meshes[0].m_Indices.push_back(1);
    meshes[0].m_Indices.push_back(999); // a vertex that does not exist
    meshes[0].m_Indices.push_back(-3);
    FitBounds(meshes[0]);
    query.AddHeightData(7, &meshes, nullptr);
    EXPECT_FLOAT_EQ(0.0f, HeightAt(2, 0.5f, 2));
    // Leaves past the triangles and escapes past the node list.
    meshes[0].m_Nodes.push_back({Vector3f(0, 0, 0), Vector3f(4, 0, 4), 0, 1000});
    meshes[0].m_Nodes.push_back({Vector3f(50, 0, 50), Vector3f(60, 0, 60), -2147483647 - 1, 0});
    meshes[0].m_Nodes.push_back({Vector3f(0, 0, 0), Vector3f(4, 0, 4), 2147483647, 5});
    EXPECT_FLOAT_EQ(0.0f, HeightAt(2, 0.5f, 2));
}

// A terrain module that answers for one terrain data object with a flat height.
class FlatTerrain : public ITerrainManager
{
public:
    bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& position, const Vector3f& point,
                               float& height) const override
    {
        if (terrainData != data || point.x < position.x || point.x > position.x + 10.0f)
            return false;
        height = position.y + flatHeight;
        return true;
    }
    const Object* data = nullptr;
    float flatHeight = 0.0f;
};

// A terrain data object (any engine object will do) answered for by a flat terrain module.
class HeightMeshQueryTerrainTest : public HeightMeshQueryTest
{
protected:
    void SetUp() override
    {
        HeightMeshQueryTest::SetUp();
        EnsureClassesRegistered();
        terrainData = Object::CreateByClassID(ClassID_NavMeshData, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(nullptr, terrainData);
        terrain.data = terrainData;
        GetTerrainManagerModuleSlot().Install(&terrain);
    }
    void TearDown() override
    {
        UninstallService(GetTerrainManagerModuleSlot());
        DestroySingleObject(terrainData);
    }
    Object* terrainData = nullptr;
    FlatTerrain terrain;
};

TEST_F(HeightMeshQueryTerrainTest, TerrainAndMeshCompeteByDistanceToTheRaisedPoint)
{

    AddFloor(meshes[0], 0, 0, 4, 4, 0.5f);
    FitBounds(meshes[0]);
    dynamic_array<HeightmapData> maps(kMemAI);
    HeightmapData gone;
    gone.position = Vector3f(0, 0.9f, 0);
    gone.terrainData = PPtr<Object>();
    gone.terrainData.SetInstanceID(terrainData->GetInstanceID() + 2000000); // no such object
    maps.push_back(gone);
    HeightmapData map;
    map.position = Vector3f(0, 0.2f, 0);
    map.terrainData = PPtr<Object>(terrainData);
    maps.push_back(map);
    query.AddHeightData(3, &meshes, &maps);

    // Mesh at 0.5, terrain at 0.2: the point raised to 1.05 is closer to the mesh.
    EXPECT_FLOAT_EQ(0.5f, HeightAt(2, 0.0f, 2));
    // Beyond the mesh only the terrain answers.
    EXPECT_FLOAT_EQ(0.2f, HeightAt(8, 0.0f, 2));
    // A terrain raised above the mesh is closer now.
    terrain.flatHeight = 0.6f;
    EXPECT_FLOAT_EQ(0.8f, HeightAt(2, 0.0f, 2));
    // But never above the raised point.
    terrain.flatHeight = 2.0f;
    EXPECT_FLOAT_EQ(0.5f, HeightAt(2, 0.0f, 2));
    // Without the terrain module the heightmaps give nothing.
    UninstallService(GetTerrainManagerModuleSlot());
    bool found = true;
    HeightAt(8, 0.0f, 2, &found);
    EXPECT_FALSE(found);
}
}

namespace height_mesh_query_tests
{
TEST_F(HeightMeshQueryTerrainTest, ResolvedHeightmapsAreReadWithoutTheObjectMapUntilReleased)
{
    terrain.flatHeight = 0.25f;

    dynamic_array<HeightmapData> maps(kMemAI);
    HeightmapData map;
    map.position = Vector3f(0, 0, 0);
    map.terrainData = PPtr<Object>(terrainData);
    maps.push_back(map);
    query.AddHeightData(3, nullptr, &maps);
    query.ResolveHeightmaps();

    // Retarget the reference at an object that does not exist: while resolved,
    // queries keep the pointer taken on the main thread.
    const int realID = terrainData->GetInstanceID();
    maps[0].terrainData.SetInstanceID(realID + 2000000);
    EXPECT_FLOAT_EQ(0.25f, HeightAt(5, 0.0f, 5));

    // Released, the reference is looked up again and now finds nothing.
    query.ReleaseHeightmaps();
    bool found = true;
    HeightAt(5, 0.0f, 5, &found);
    EXPECT_FALSE(found);

    // Data added or removed drops what was resolved, so no stale pointer survives a change.
    maps[0].terrainData.SetInstanceID(realID);
    query.ResolveHeightmaps();
    query.RemoveHeightData(3);
    found = true;
    HeightAt(5, 0.0f, 5, &found);
    EXPECT_FALSE(found);
}
}
