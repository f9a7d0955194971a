// A billboard renderer stands its asset's quad on its object's position:
// the bounds follow the asset, the matrix only places and scales, and the
// turn about the vertical axis is kept for the shader.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Meshes/Billboards/BillboardAsset.h"
#include "Runtime/Meshes/Billboards/BillboardBatchManager.h"
#include "Runtime/Meshes/Billboards/BillboardRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

namespace billboard_renderer_tests
{
// The test has no fixture, so it makes and destroys its own objects. It reads the renderer twice,
// after a quarter turn each way.
TEST(BillboardRenderer, TheQuadStandsOnThePivotScaledAndTurnedAboutTheVertical)
{
    EnsureClassesRegistered();
    BillboardAsset* asset = static_cast<BillboardAsset*>(
        Object::CreateByClassID(ClassID_BillboardAsset, 0, kMemBaseObject, kCreateObjectDefault));
    asset->GetData().width = 4.0f;
    asset->GetData().height = 6.0f;
    asset->GetData().bottom = -1.0f;
    // The list of component names ends with the null pointer.
    Orvix::GameObject* go =
        CreateGameObjectWithComponents("billboard", true, 0, "Transform", "BillboardRenderer", nullptr);
    ASSERT_NE(nullptr, go);
    BillboardRenderer& renderer =
        *static_cast<BillboardRenderer*>(go->QueryComponentExactClassID(ClassID_BillboardRenderer));
    // The renderer has its one material place from the start, even with no billboard set.
    EXPECT_EQ(1, renderer.GetMaterialCount());
    EXPECT_EQ(0, renderer.GetMaterial(0).GetInstanceID()) << "no batch material before it is registered";
    renderer.SetBillboard(PPtr<BillboardAsset>(asset));

    Transform& t = go->GetTransform();
    t.SetPosition(Vector3f(10, 2, -3));
    t.SetRotation(Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f)); // 90 degrees about y
    // The z scale of 5 shows up nowhere below: the matrix takes 2, 3 and 2.
    t.SetLocalScale(Vector3f(2, 3, 5));
    // The renderer is told of the change by hand, and the matrix is asked for before the scales
    // and the turn are read.
    renderer.TransformChanged();
    const Matrix4x4f& world = renderer.GetWorldMatrix();
    EXPECT_NEAR(2.0f, renderer.GetBillboardScaleX(), 1e-5f);
    EXPECT_NEAR(3.0f, renderer.GetBillboardScaleY(), 1e-5f);
    EXPECT_NEAR(3.14159265f / 2.0f, renderer.GetBillboardRotation(), 1e-4f);
    // No rotation in the matrix; z takes the x scale.
    EXPECT_NEAR(2.0f, world.Get(0, 0), 1e-5f);
    EXPECT_NEAR(3.0f, world.Get(1, 1), 1e-5f);
    EXPECT_NEAR(2.0f, world.Get(2, 2), 1e-5f);
    EXPECT_NEAR(0.0f, world.Get(0, 2), 1e-5f);
    EXPECT_EQ(Vector3f(10, 2, -3), world.GetPosition());
    // Local bounds: centred over the pivot, half the height deep.
    const AABB& local = renderer.GetLocalBounds();
    // With a bottom of -1 and a height of 6 the centre lies at -1 + 3 = 2. The extents are half of
    // 4, half of 6 and again half of 6. The object's scale and position do not enter.
    EXPECT_EQ(Vector3f(0, 2, 0), local.m_Center);
    EXPECT_EQ(Vector3f(2, 3, 3), local.m_Extent);

    // Turns past a full circle come back into [0, 2 pi).
    t.SetRotation(Quaternionf(0.0f, -0.7071068f, 0.0f, 0.7071068f)); // -90 degrees
    renderer.TransformChanged();
    // The result is dropped; the call keeps the order used above, matrix first and then the turn.
    renderer.GetWorldMatrix();
    // -pi/2 + 2 pi = 3 pi/2.
    EXPECT_NEAR(3.0f * 3.14159265f / 2.0f, renderer.GetBillboardRotation(), 1e-4f);

    // The object goes first, while the asset its renderer refers to still exists, and the manager
    // goes last.
    DestroyGameObjectHierarchy(*go);
    DestroySingleObject(asset);
    DestroyBillboardBatchManager();
}
}

namespace billboard_asset_mesh_tests
{
// One asset gives two meshes: one for the shader, with the outline only in its UVs, and one for
// previews, with real positions and a back side.
TEST(BillboardAssetMeshes, TheRenderMeshCarriesTheOutlineAndThePreviewIsTwoSided)
{
    EnsureClassesRegistered();
    BillboardAsset* asset = static_cast<BillboardAsset*>(
        Object::CreateByClassID(ClassID_BillboardAsset, 0, kMemBaseObject, kCreateObjectDefault));
    BillboardAssetData& d = asset->GetData();
    d.width = 2.0f;
    d.height = 4.0f;
    d.bottom = 1.0f;
    d.vertices = {Vector2f(0, 0), Vector2f(0.5f, 1), Vector2f(1, 0)};
    d.indices = {0, 1, 2};
    Mesh* render = Mesh::Create();
    asset->MakeRenderMesh(*render);
    ASSERT_EQ(3, render->GetVertexCount());
    std::vector<Vector3f> positions(3);
    render->ExtractVertices(positions.data());
    EXPECT_EQ(Vector3f(0, 0, 0), positions[1]) << "the shader places the vertices";
    std::vector<float> uv(6);
    // Two floats a vertex, so entries 2 and 3 are outline point 1, (0.5, 1).
    render->ExtractUV(0, uv.data(), 2);
    EXPECT_EQ(0.5f, uv[2]);
    EXPECT_EQ(1.0f, uv[3]);

    Mesh* preview = Mesh::Create();
    asset->MakePreviewMesh(*preview);
    // Three outline points for the front and the same three again for the back.
    ASSERT_EQ(6, preview->GetVertexCount());
    std::vector<Vector3f> front(6), normals(6);
    preview->ExtractVertices(front.data());
    preview->ExtractNormals(normals.data());
    EXPECT_EQ(Vector3f(0, 5, 0), front[1]) << "(2 x (0.5 - 0.5), 1 + 4 x 1)";
    // Vertex 5 is the back's copy of outline point 2, (1, 0): x = 2 x (1 - 0.5) = 1 and y = 1 + 4
    // x 0 = 1.
    EXPECT_EQ(Vector3f(1, 1, 0), front[5]);
    EXPECT_EQ(Vector3f(0, 0, 1), normals[0]);
    EXPECT_EQ(Vector3f(0, 0, -1), normals[3]);
    std::vector<uint32_t> triangles;
    preview->GetTriangles(triangles);
    // The back triangle lists its vertices from last to first, which turns its winding to match
    // the normals that point along -z.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 5, 4, 3}), triangles);
    DestroySingleObject(render);
    DestroySingleObject(preview);
    DestroySingleObject(asset);
}
}

namespace billboard_run_tests
{
// A run must stay within 16-bit indices: it ends before the billboard that
// would pass 65,535 vertices (or 32,000 indices), not after it.
TEST(BillboardRuns, ARunEndsBeforeTheBillboardThatWouldOverflowIt)
{
    // Each entry of `ends` is one past the last billboard of a run, so {2, 4} means billboards 0
    // and 1, then 2 and 3. In the first case two make 60,000 vertices and a third would make
    // 90,000; in the second, 24,000 indices would become 36,000. A single billboard of 65,535
    // vertices still fits, but not with one more vertex. Without batching each billboard is a run
    // of its own.
    struct Case
    {
        std::vector<uint32_t> vertices, indices;
        bool batching;
        std::vector<int> ends;
    } cases[] = {
        {{30000, 30000, 30000, 30000}, {6, 6, 6, 6}, true, {2, 4}},
        {{4, 4, 4}, {12000, 12000, 12000}, true, {2, 3}},
        {{65535, 1}, {6, 6}, true, {1, 2}},
        {{4, 4, 4}, {6, 6, 6}, false, {1, 2, 3}},
        {{4, 4, 4}, {6, 6, 6}, true, {3}},
        {{}, {}, true, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> ends;
        // For the empty case the data pointers may be null; the count of 0 must keep them from
        // being read.
        SplitBillboardRuns(c.vertices.data(), c.indices.data(), static_cast<int>(c.vertices.size()), c.batching, ends);
        EXPECT_EQ(c.ends, ends) << c.vertices.size() << " billboards, batching " << c.batching;
    }
}
}
