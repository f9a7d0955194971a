// Billboard renderers hold the batch material and render mesh their asset's
// registry record hands out before each camera draws.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Meshes/Billboards/BillboardAsset.h"
#include "Runtime/Meshes/Billboards/BillboardBatchManager.h"
#include "Runtime/Meshes/Billboards/BillboardRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

namespace billboard_registry_tests
{
// An asset of two images over a quad, drawn with a material of its own.
BillboardAsset* MakeDrawnAsset(std::vector<Object*>& made)
{
    Orvix::Material* material = Orvix::Material::Create();
    BillboardAsset* asset = static_cast<BillboardAsset*>(
        Object::CreateByClassID(ClassID_BillboardAsset, 0, kMemBaseObject, kCreateObjectDefault));
    BillboardAssetData& d = asset->GetData();
    d.width = 2.0f;
    d.height = 4.0f;
    d.imageTexCoords = {Vector4f(0, 0, 0.5f, 1), Vector4f(0.5f, 0, 0.5f, 1)};
    d.rotated = {0, 0};
    d.vertices = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    d.indices = {0, 1, 2, 2, 3, 0};
    asset->SetMaterial(PPtr<Orvix::Material>(material));
    made.push_back(asset);
    made.push_back(material);
    return asset;
}

BillboardRenderer& AddRenderer(BillboardAsset* asset, std::vector<Orvix::GameObject*>& objects)
{
    Orvix::GameObject* go =
        CreateGameObjectWithComponents("billboard", true, 0, "Transform", "BillboardRenderer", nullptr);
    objects.push_back(go);
    BillboardRenderer& renderer =
        *static_cast<BillboardRenderer*>(go->QueryComponentExactClassID(ClassID_BillboardRenderer));
    renderer.SetBillboard(PPtr<BillboardAsset>(asset));
    renderer.UpdateSceneMembership();
    return renderer;
}

// Renderers keep what their asset's record last handed out: a render mesh the
// manager replaced reaches every renderer of the asset at the next refresh,
// a renderer joining a known asset starts from the record's values, and a
// record whose renderers all left is dropped.
TEST(BillboardRendererRegistry, EachAssetsRenderersFollowTheBatchAtTheRefresh)
{
    EnsureClassesRegistered();
    const bool ownScene = GetRendererScenePtr() == nullptr;
    CreateRendererScene();
    std::vector<Object*> made;
    std::vector<Orvix::GameObject*> objects;
    BillboardAsset* asset = MakeDrawnAsset(made);
    BillboardRenderer& a = AddRenderer(asset, objects);
    BillboardRenderer& b = AddRenderer(asset, objects);
    ASSERT_TRUE(a.IsRegistered());
    ASSERT_TRUE(b.IsRegistered());
    BillboardBatchManager& manager = GetBillboardBatchManager();
    BillboardRendererRegistry& registry = GetBillboardRendererRegistry();
    EXPECT_EQ(1, registry.GetRecordCount());
    Mesh* first = manager.GetRenderMesh(asset->GetInstanceID());
    ASSERT_NE(nullptr, first);
    const int firstID = first->GetInstanceID();
    EXPECT_EQ(first, a.GetRenderMesh()) << "joining the scene takes the manager's current mesh";
    registry.Refresh();
    EXPECT_EQ(manager.GetRendererMaterial(asset->GetInstanceID()), a.GetBatchMaterial());
    EXPECT_EQ(a.GetMaterial(0), b.GetMaterial(0));
    ASSERT_NE(nullptr, b.GetBatchMaterial());

    // A new outline gives the asset a new render mesh: the renderers hold the
    // gone one (read as none) until the registry hands the new one out.
    asset->GetData().vertices.push_back(Vector2f(0.5f, 1.5f));
    manager.RefreshBatches(false);
    Mesh* second = manager.GetRenderMesh(asset->GetInstanceID());
    ASSERT_NE(nullptr, second);
    ASSERT_NE(firstID, second->GetInstanceID());
    EXPECT_EQ(nullptr, a.GetRenderMesh());
    registry.Refresh();
    EXPECT_EQ(second, a.GetRenderMesh());
    EXPECT_EQ(second, b.GetRenderMesh());

    BillboardRenderer& c = AddRenderer(asset, objects);
    EXPECT_EQ(second, c.GetRenderMesh());
    EXPECT_EQ(a.GetBatchMaterial(), c.GetBatchMaterial());

    for (Orvix::GameObject* go : objects)
        DestroyGameObjectHierarchy(*go);
    EXPECT_EQ(1, registry.GetRecordCount()) << "an emptied record stays until the next refresh";
    registry.Refresh();
    EXPECT_EQ(0, registry.GetRecordCount());
    EXPECT_EQ(0, manager.GetBatchCount()) << "the last renderer gave the asset back";
    for (Object* o : made)
        DestroySingleObject(o);
    DestroyBillboardRendererRegistry();
    DestroyBillboardBatchManager();
    if (ownScene)
        DestroyRendererScene();
}
}
