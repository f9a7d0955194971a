/*
 * Checks what a camera cull takes from the renderer scene and which callbacks it makes on the way.
 * The fixture creates the scene and empties it after each test; a test adds scripted clients
 * straight to the scene, or a game object whose renderer enters at the pre-render step.
 * Camera::Cull then fills a CameraCullingResults, and the tests read the visible nodes from its
 * scene output. The handle AddRenderer returns ties a client to its node for later layer and
 * callback changes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/SceneRendering/RendererScene/RendererSceneNodes.h"
#include "Tests/Camera/CameraTestSupport.h"
#include "Tests/Common/CapturedConsole.h"

namespace camera_scene_culling_tests
{
using namespace CameraTest;

// A renderer as the scene sees it; the test says what it does when told it will render.
class ScriptedRenderer : public SceneNodeClient
{
public:
    explicit ScriptedRenderer(const Vector3f& centre) : bounds(centre, Vector3f(0.5f, 0.5f, 0.5f)) {}
    AABB GetSceneWorldBounds() override { return bounds; }
    void SetSceneHandle(int h) override { handle = h; }
    void OnSceneBecameVisible() override { ++becameVisible; }
    void OnSceneBecameInvisible() override {}
    void OnSceneWillRender() override
    {
        if (onWillRender)
            onWillRender();
    }

    AABB bounds;
    // -1 until the client is in the scene; the tests store AddRenderer's result here, and the
    // scene can change it through SetSceneHandle.
    int handle = -1;
    int becameVisible = 0;
    std::function<void()> onWillRender;
};

class CameraSceneCullingTest : public CameraDeviceTest
{
protected:
    void SetUp() override
    {
        CameraDeviceTest::SetUp();
        CreateRendererScene();
    }
    void TearDown() override
    {
        RendererScene& scene = GetRendererScene();
        scene.ApplyPendingRemovals();
        // Takes the highest index each time, so count - 1 is valid however many nodes a test left.
        // The loop ends because each removal lowers the count at once.
        while (scene.GetNodeCount() > 0)
            scene.RemoveRenderer(scene.GetNodeCount() - 1);
        CameraDeviceTest::TearDown();
    }
    Camera& MakeCamera(const char* name)
    {
        Camera& camera = cameras.Make(name);
        PlaceAtOrigin(camera);
        return camera;
    }
};

TEST_F(CameraSceneCullingTest, ACameraCullKeepsTheVisibleRenderersInItsResults)
{
    Camera& camera = MakeCamera("camera");
    ScriptedRenderer ahead(Vector3f(0.0f, 0.0f, 5.0f)), behind(Vector3f(0.0f, 0.0f, -5.0f));
    ahead.handle = GetRendererScene().AddRenderer(ahead, 0);
    behind.handle = GetRendererScene().AddRenderer(behind, 0);
    CameraCullingResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    ASSERT_NE(nullptr, results.sceneOutput);
    ASSERT_EQ(1u, results.sceneOutput->scene.nodes.size());
    EXPECT_EQ(&ahead, results.sceneOutput->scene.nodes[0].renderer);
    // The offsets hold one entry more than there are nodes, so one visible node has two: the start
    // and end of its light run.
    EXPECT_EQ(1u, results.sceneOutput->objectLights.objectLightOffsets.size() - 1) << "a light run per visible node";

    // Layers the camera leaves out are not seen.
    GetRendererScene().SetLayer(ahead.handle, 3);
    // Clears bit 3 alone. The renderer is still in front of the camera, so only its layer can drop
    // it, and the reused results must lose the node of the first cull.
    camera.SetCullingMask(~(1u << 3));
    camera.Cull(results);
    EXPECT_TRUE(results.sceneOutput->scene.nodes.empty());
}

TEST_F(CameraSceneCullingTest, TwoCamerasInAFrameAnnounceVisibilityOnce)
{
    Camera& first = MakeCamera("first");
    Camera& second = MakeCamera("second");
    ScriptedRenderer renderer(Vector3f(0.0f, 0.0f, 5.0f));
    renderer.handle = GetRendererScene().AddRenderer(renderer, 0);
    // Called once before both culls and not between them, so the second camera finds the renderer
    // already announced and the count stays at 1.
    GetRendererScene().NotifyBecameInvisible();
    CameraCullingResults a, b;
    first.Cull(a);
    second.Cull(b);
    EXPECT_EQ(1, renderer.becameVisible);
}

TEST_F(CameraSceneCullingTest, RenderingTheSameCameraFromOnWillRenderObjectIsRefused)
{
    Camera& camera = MakeCamera("camera");
    ScriptedRenderer renderer(Vector3f(0.0f, 0.0f, 5.0f));
    renderer.handle = GetRendererScene().AddRenderer(renderer, 0);
    GetRendererScene().SetNeedsCullCallback(renderer.handle, true);
    bool inner = false;
    renderer.onWillRender = [&]() {
        // The nested cull gets results of its own, so refusing it leaves the outer cull's results
        // untouched.
        CameraCullingResults nested;
        camera.Cull(nested);
        inner = nested.isValid;
    };
    CapturedConsole console;
    CameraCullingResults results;
    camera.Cull(results);
    EXPECT_TRUE(results.isValid);
    EXPECT_FALSE(inner);
    // The message proves the callback ran: inner starts false and would also stay false if the
    // nested cull had never been tried.
    EXPECT_EQ(1, console.Count("Recursive culling with the same camera is not possible."));
}
}

namespace camera_scene_culling_tests
{
TEST_F(CameraSceneCullingTest, ComponentRenderersEnterWhileEnabledOnActiveGameObjects)
{
    Camera& camera = MakeCamera("camera");
    // Later counts are compared with this baseline, not with fixed numbers.
    const int before = GetRendererSceneNodeCount();
    Orvix::GameObject* go = CreateGameObjectWithComponents("box", true, 0, "Transform", "MeshRenderer", nullptr);
    ASSERT_NE(nullptr, go);
    go->GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
    // Asks by the base type, which finds the MeshRenderer.
    Renderer* renderer = static_cast<Renderer*>(go->QueryComponentByType(ClassID_Renderer));
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(before, GetRendererSceneNodeCount()) << "adding waits for the pre-render step";
    RunPreRenderUpdates();
    EXPECT_EQ(before + 1, GetRendererSceneNodeCount());

    CameraCullingResults results;
    camera.Cull(results);
    ASSERT_EQ(1u, results.sceneOutput->scene.nodes.size()) << "seen at its new position";

    renderer->SetEnabled(false);
    // Leaving takes effect at once, with no pre-render step in between, while entering waits for
    // RunPreRenderUpdates.
    EXPECT_EQ(before, GetRendererSceneNodeCount());
    camera.Cull(results);
    EXPECT_TRUE(results.sceneOutput->scene.nodes.empty());
    renderer->SetEnabled(true);
    RunPreRenderUpdates();
    go->SetActive(false);
    EXPECT_EQ(before, GetRendererSceneNodeCount()) << "an inactive game object's renderer leaves";
    go->SetActive(true);
    RunPreRenderUpdates();
    EXPECT_EQ(before + 1, GetRendererSceneNodeCount());
    DestroyGameObjectHierarchy(*go);
    EXPECT_EQ(before, GetRendererSceneNodeCount());
}
}
