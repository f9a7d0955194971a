/*
 * Checks that the LOD group and mask set on a mesh renderer component arrive in its culling scene
 * node, both while the node exists and when the renderer was disabled at the time of the call.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Tests/Camera/CameraTestSupport.h"

namespace renderer_scene_nodes_tests
{
class RendererSceneNodesTest : public CameraTest::CameraDeviceTest
{
protected:
    void SetUp() override
    {
        CameraTest::CameraDeviceTest::SetUp();
        CreateRendererScene();
    }
};

// A component renderer's LOD fields reach its node in the culling scene and
// follow it when it leaves and joins again.
TEST_F(RendererSceneNodesTest, TheRenderersLODFieldsReachItsNode)
{
    Orvix::GameObject* go = CreateGameObjectWithComponents("lod", true, 0, "Transform", "MeshRenderer", nullptr);
    ASSERT_NE(nullptr, go);
    Renderer& renderer = *static_cast<Renderer*>(go->QueryComponentByType(ClassID_Renderer));
    // The handle is checked only after the pre-render updates have run, here and again after the
    // renderer is enabled once more.
    RunPreRenderUpdates();
    ASSERT_NE(-1, renderer.GetSceneHandle());
    const RendererScene& scene = GetRendererScene();
    EXPECT_EQ(0u, scene.GetNode(renderer.GetSceneHandle()).lodMask) << "no LOD group";

    // Mask 0x5 has bits 0 and 2 set. A renderer already in the scene must update its node at once,
    // with no further pre-render update.
    renderer.SetLODGroupInfo(3, 0x5);
    EXPECT_EQ(3, scene.GetNode(renderer.GetSceneHandle()).lodGroupIndex);
    EXPECT_EQ(0x5u, scene.GetNode(renderer.GetSceneHandle()).lodMask);

    renderer.SetEnabled(false);
    // The renderer has left the scene, so it must keep these values itself and hand them to the
    // node it gets on return.
    renderer.SetLODGroupInfo(2, 0x1);
    renderer.SetEnabled(true);
    RunPreRenderUpdates();
    ASSERT_NE(-1, renderer.GetSceneHandle());
    EXPECT_EQ(2, scene.GetNode(renderer.GetSceneHandle()).lodGroupIndex) << "set while out of the scene";
    EXPECT_EQ(0x1u, scene.GetNode(renderer.GetSceneHandle()).lodMask);

    renderer.SetLODGroupInfo(0, 0);
    EXPECT_EQ(0, scene.GetNode(renderer.GetSceneHandle()).lodGroupIndex);
    EXPECT_EQ(0u, scene.GetNode(renderer.GetSceneHandle()).lodMask);
    DestroyGameObjectHierarchy(*go);
}
} // namespace renderer_scene_nodes_tests
