// A billboard renderer stands its asset's quad on its object's position:
// the bounds follow the asset, the matrix only places and scales, and the
// turn about the vertical axis is kept for the shader.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Meshes/BillboardAsset.h"
#include "Runtime/Meshes/BillboardBatchManager.h"
#include "Runtime/Meshes/BillboardRenderer.h"
#include "Runtime/Scene/DestroyObject.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/GameObjectCreation.h"
#include "Runtime/Scene/Transform.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

namespace billboard_renderer_tests
{
TEST(BillboardRenderer, TheQuadStandsOnThePivotScaledAndTurnedAboutTheVertical)
{
    EnsureClassesRegistered();
    BillboardAsset* asset = static_cast<BillboardAsset*>(
        Object::CreateByClassID(ClassID_BillboardAsset, 0, kMemBaseObject, kCreateObjectDefault));
    asset->GetData().width = 4.0f;
    asset->GetData().height = 6.0f;
    asset->GetData().bottom = -1.0f;
    Orvix::GameObject* go =
        CreateGameObjectWithComponents("billboard", true, 0, "Transform", "BillboardRenderer", nullptr);
    ASSERT_NE(nullptr, go);
    BillboardRenderer& renderer =
        *static_cast<BillboardRenderer*>(go->QueryComponentExactClassID(ClassID_BillboardRenderer));
    EXPECT_EQ(1, renderer.GetMaterialCount());
    EXPECT_EQ(0, renderer.GetMaterial(0).GetInstanceID()) << "no batch material before it is registered";
    renderer.SetBillboard(PPtr<BillboardAsset>(asset));

    Transform& t = go->GetTransform();
    t.SetPosition(Vector3f(10, 2, -3));
    t.SetRotation(Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f)); // 90 degrees about y
    t.SetLocalScale(Vector3f(2, 3, 5));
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
    EXPECT_EQ(Vector3f(0, 2, 0), local.m_Center);
    EXPECT_EQ(Vector3f(2, 3, 3), local.m_Extent);

    // Turns past a full circle come back into [0, 2 pi).
    t.SetRotation(Quaternionf(0.0f, -0.7071068f, 0.0f, 0.7071068f)); // -90 degrees
    renderer.TransformChanged();
    renderer.GetWorldMatrix();
    EXPECT_NEAR(3.0f * 3.14159265f / 2.0f, renderer.GetBillboardRotation(), 1e-4f);

    DestroyGameObjectHierarchy(*go);
    DestroySingleObject(asset);
    DestroyBillboardBatchManager();
}
}
