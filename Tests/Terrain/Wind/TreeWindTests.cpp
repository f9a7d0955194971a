// The Tree component puts the scene's wind into its renderer's own
// properties when the renderer is about to be drawn, and the mesh trees a
// terrain draws carry their wind, scale, colour and squash.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Wind/WindZone.h"
#include "Runtime/Terrain/Tree.h"
#include "Tests/Camera/CameraTestSupport.h"

namespace tree_wind_tests
{
class TreeWindTest : public ::testing::Test
{
protected:
    void SetUp() override { CameraTest::EnsureClassesReady(); }
    void TearDown() override
    {
        for (Orvix::GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
    }
    Orvix::GameObject& Make(const char* name, const char* a, const char* b = nullptr, const char* c = nullptr)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents(name, true, 0, "Transform", a, b, c, nullptr);
        m_Objects.push_back(go);
        return *go;
    }
    static const float* WindOf(Orvix::GameObject& go)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(go.QueryComponentExactClassID(ClassID_MeshRenderer));
        return renderer->GetCustomProperties() != nullptr
                   ? renderer->GetCustomProperties()->GetVector(FastPropertyName::Intern("_Wind"))
                   : nullptr;
    }
    std::vector<Orvix::GameObject*> m_Objects;
};

TEST_F(TreeWindTest, ATreeTakesTheWindInItsOwnSpaceWhenItsRendererIsAboutToDraw)
{
    Orvix::GameObject& tree = Make("tree", "MeshFilter", "MeshRenderer", "Tree");
    ASSERT_NE(nullptr, tree.QueryComponentExactClassID(ClassID_Tree));
    EXPECT_NE(0u, tree.GetSupportedMessages() & 16u) << "the renderer is asked to deliver OnWillRenderObject";

    // Without wind zones the wind is zero, and set all the same.
    tree.SendMessage(kOnWillRenderObject);
    const float* calm = WindOf(tree);
    ASSERT_NE(nullptr, calm);
    EXPECT_EQ(0.0f, calm[0]);
    EXPECT_EQ(0.0f, calm[3]);

    // A zone blowing along world +X onto a tree turned so that its forward
    // is world +X: in the tree's space the wind blows along its +Z; the
    // turbulence passes as is.
    Orvix::GameObject& zoneObject = Make("wind", "WindZone");
    zoneObject.GetTransform().SetRotation(Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f));
    WindZone& zone = *static_cast<WindZone*>(zoneObject.QueryComponentExactClassID(ClassID_WindZone));
    zone.m_WindPulseMagnitude = 0.0f;
    zone.m_WindMain = 2.0f;
    zone.m_WindTurbulence = 0.5f;
    tree.GetTransform().SetRotation(Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f));
    tree.SendMessage(kOnWillRenderObject);
    const float* wind = WindOf(tree);
    ASSERT_NE(nullptr, wind);
    EXPECT_NEAR(0.0f, wind[0], 1e-5f);
    EXPECT_NEAR(0.0f, wind[1], 1e-5f);
    EXPECT_NEAR(2.0f, wind[2], 1e-5f);
    EXPECT_NEAR(0.5f, wind[3], 1e-6f);
}

// A tree's game object on its way out takes the wind back off its renderer.
TEST_F(TreeWindTest, ATreeBeingDestroyedClearsItsRenderersWind)
{
    Orvix::GameObject& tree = Make("tree", "MeshFilter", "MeshRenderer", "Tree");
    MeshRenderer* renderer = static_cast<MeshRenderer*>(tree.QueryComponentExactClassID(ClassID_MeshRenderer));
    tree.SendMessage(kOnWillRenderObject);
    ASSERT_NE(nullptr, renderer->GetCustomProperties());
    renderer->SetTreeProperties(true);
    tree.WillDestroyGameObject();
    EXPECT_EQ(nullptr, renderer->GetCustomProperties());
    EXPECT_FALSE(renderer->HasTreeProperties());
}

TEST_F(TreeWindTest, ATreeWithoutARendererIsLeftAlone)
{
    Orvix::GameObject& bare = Make("bare", "Tree");
    Tree& tree = *static_cast<Tree*>(bare.QueryComponentExactClassID(ClassID_Tree));
    tree.UpdateWind(); // nothing to write into, nothing happens
    EXPECT_EQ(nullptr, bare.QueryComponentByType(ClassID_Renderer));
}
}
