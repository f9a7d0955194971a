// Renderers queued for one frame: what they store, how they draw, and the
// lists that hold them until their camera or the frame is done.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/TransformType.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Tests/Camera/CameraTestSupport.h"

namespace intermediate_renderer_tests
{
using namespace CameraTest;

Matrix4x4f Translation(const Vector3f& position)
{
    Matrix4x4f m;
    m.SetTranslate(position);
    return m;
}

// Runs the renderers against a recording device, so a test can read back what was drawn as index
// counts instead of pixels. Renderers returned by AddMeshIntermediateRenderer belong to the
// intermediate lists; tests use the pointers but never free them, and must not touch them after
// their list is cleared.
class IntermediateRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesReady();
        SetGfxDevice(&device);
    }
    // Clearing leaves the lists of live cameras alone, so it runs a second time once the cameras
    // are gone. Meshes are destroyed after that, when the renderers queued for the scene have been
    // dropped, and the device is uninstalled last, before the member it points to dies.
    void TearDown() override
    {
        ClearFrameIntermediateRenderers();
        cameras.DestroyAll();
        ClearFrameIntermediateRenderers();
        for (Mesh* mesh : meshes)
            DestroySingleObject(mesh);
        SetGfxDevice(nullptr);
    }

    // Four vertices; submesh 0 one triangle, submesh 1 two.
    Mesh& MakeTwoSubmeshMesh()
    {
        // The fixture keeps the pointer and destroys the mesh in TearDown. The submeshes differ in
        // index count, 3 against 6, so a recorded draw tells which of them was used.
        Mesh* mesh = Mesh::Create();
        meshes.push_back(mesh);
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
        EXPECT_TRUE(mesh->SetVertices(positions, 4));
        mesh->SetSubMeshCount(2, false);
        const uint32_t first[3] = {0, 1, 2};
        const uint32_t second[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetIndicesFromInts(0, first, 3, kMeshTopologyTriangles));
        EXPECT_TRUE(mesh->SetIndicesFromInts(1, second, 6, kMeshTopologyTriangles));
        return *mesh;
    }

    // The index count of every range drawn since the last call.
    std::vector<uint32_t> DrawnIndexCounts()
    {
        // Starts at the draw where the previous call stopped and then moves the mark to the end,
        // so each call reports only new draws. Rendering submesh 0, calling this, then rendering
        // submesh 1 and calling again gives {3} and then {6}. A draw with several ranges adds one
        // entry per range.
        std::vector<uint32_t> counts;
        for (size_t i = m_SeenDraws; i < device.GetDraws().size(); ++i)
            for (const DrawBuffersRange& range : device.GetDraws()[i].ranges)
                counts.push_back(range.indexCount);
        m_SeenDraws = device.GetDraws().size();
        return counts;
    }

    RecordingGfxDevice device;
    VertexInputBindings bindings;
    CameraObjects cameras;
    // TearDown destroys whatever is listed here, so a test that destroys a mesh itself has to take
    // it out first.
    std::vector<Mesh*> meshes;
    size_t m_SeenDraws = 0;
};

TEST_F(IntermediateRendererTest, SubmeshIndicesOutsideTheMeshDrawSubmeshZero)
{
    Mesh& mesh = MakeTwoSubmeshMesh();
    struct Case
    {
        int given;
        int stored;
        uint32_t drawnIndices;
    };
    // The mesh has two submeshes, so 2 is the first index past the end and 1 the last valid one.
    // Anything outside falls back to submesh 0 with 3 indices, while 1 is kept and draws 6.
    const Case cases[] = {{5, 0, 3}, {2, 0, 3}, {-1, 0, 3}, {1, 1, 6}, {0, 0, 3}};
    for (const Case& c : cases)
    {
        MeshIntermediateRenderer* renderer =
            AddMeshIntermediateRenderer(Matrix4x4f(), &mesh, PPtr<Orvix::Material>(), 0, 1, true, c.given, nullptr);
        ASSERT_NE(nullptr, renderer);
        EXPECT_EQ(c.stored, renderer->GetSubMeshIndex()) << "given " << c.given;
        EXPECT_EQ(c.stored, renderer->GetSubsetIndex(3)) << "every material index draws the stored submesh";
        renderer->Render(1, bindings);
        EXPECT_EQ(std::vector<uint32_t>{c.drawnIndices}, DrawnIndexCounts()) << "given " << c.given;
    }
}

TEST_F(IntermediateRendererTest, LayersOutsideZeroToThirtyOneLandInLayerZero)
{
    // 31 and 32 sit on either side of the upper limit. A layer out of range becomes 0; it is not
    // clamped to 31 or wrapped, as wrapping 40 by 32 would give 8.
    const int cases[][2] = {{40, 0}, {32, 0}, {-3, 0}, {31, 31}, {7, 7}};
    IntermediateRenderers& list = GetSceneIntermediateRenderers();
    for (const auto& c : cases)
    {
        MeshIntermediateRenderer* renderer =
            AddMeshIntermediateRenderer(Matrix4x4f(), nullptr, PPtr<Orvix::Material>(), c[0], 1, true, 0, nullptr);
        EXPECT_EQ(c[1], renderer->GetLayer()) << "layer " << c[0];
        // The list grows with each case, so the node just added is the last one.
        EXPECT_EQ(c[1], list.GetSceneNodes()[list.GetCount() - 1].layer) << "the scene node takes the layer";
        EXPECT_EQ(-1, list.GetSceneNodes()[list.GetCount() - 1].occlusionIndex);
    }
}

TEST_F(IntermediateRendererTest, TransformTypeFollowsTheAxisLengths)
{
    struct Case
    {
        Vector3f scale;
        int type;
    };
    // Type 0 is unit length on all axes, 1 is one common scale, 2 is everything else. The second
    // case is off by about 1e-6, inside the 1e-5 tolerance, and so still counts as unscaled. A
    // zero axis gives 2 even when all three are equal, so a fully collapsed matrix is not treated
    // as uniform.
    const Case cases[] = {{Vector3f(1, 1, 1), 0},
                          {Vector3f(1.000001f, 0.999999f, 1), 0},
                          {Vector3f(2, 2, 2), 1},
                          {Vector3f(1, 2, 1), 2},
                          {Vector3f(1, 0, 1), 2},
                          {Vector3f(0, 0, 0), 2}};
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetScale(c.scale);
        EXPECT_EQ(c.type, ComputeTransformType(m, 1e-5f)) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST_F(IntermediateRendererTest, AMirroringMatrixFlipsTheWinding)
{
    struct Case
    {
        Vector3f scale;
        bool mirrored;
    };
    // The sign of the product of the three scales decides: -1 and -2 mirror, while two negative
    // axes cancel out to +1 and leave the winding alone.
    const Case cases[] = {{Vector3f(-1, 1, 1), true}, {Vector3f(-1, -1, 1), false}, {Vector3f(1, 1, -2), true},
                          {Vector3f(2, 2, 2), false}};
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetScale(c.scale);
        MeshIntermediateRenderer* renderer =
            AddMeshIntermediateRenderer(m, nullptr, PPtr<Orvix::Material>(), 0, 1, true, 0, nullptr);
        // Only the mirror flag is masked out, because the transform type also carries the kind of
        // scale, which differs between these cases.
        EXPECT_EQ(c.mirrored, (renderer->GetTransformType() & kOddNegativeScaleTransform) != 0)
            << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

// With no mesh there are no bounds to transform, so the renderer becomes a point at the matrix's
// position: centre (3, 4, 5), extent zero. It still counts as visible, and only its drawing is
// skipped. There is no submesh count to check 9 against either.
TEST_F(IntermediateRendererTest, WithoutAMeshTheRendererCullsAtItsPositionAndDrawsNothing)
{
    MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
        Translation(Vector3f(3, 4, 5)), nullptr, PPtr<Orvix::Material>(), 0, 1, true, 9, nullptr);
    const AABB& bounds = renderer->GetWorldBounds();
    EXPECT_EQ(Vector3f(3, 4, 5), bounds.GetCenter());
    EXPECT_EQ(Vector3f(0, 0, 0), bounds.GetExtent());
    EXPECT_EQ(9, renderer->GetSubMeshIndex()) << "without a mesh the index is kept as given";
    EXPECT_TRUE(renderer->IsVisibleInScene());
    renderer->Render(0, bindings);
    EXPECT_TRUE(DrawnIndexCounts().empty());
}

TEST_F(IntermediateRendererTest, AMeshDestroyedBeforeRenderingLeavesARendererThatDrawsNothing)
{
    Mesh& mesh = MakeTwoSubmeshMesh();
    MeshIntermediateRenderer* renderer =
        AddMeshIntermediateRenderer(Matrix4x4f(), &mesh, PPtr<Orvix::Material>(), 0, 1, true, 0, nullptr);
    EXPECT_EQ(&mesh, renderer->GetMesh());
    // Emptied first, or TearDown would destroy the same mesh a second time.
    meshes.clear();
    DestroySingleObject(&mesh);
    // The renderer notices that its mesh has gone and reports null and handle 0 instead of a stale
    // pointer, so a script may destroy a mesh between queueing and drawing.
    EXPECT_EQ(nullptr, renderer->GetMesh());
    EXPECT_EQ(0u, renderer->GetMeshHandle());
    renderer->Render(0, bindings);
    EXPECT_TRUE(DrawnIndexCounts().empty());
}

TEST_F(IntermediateRendererTest, WorldBoundsAreTheMeshBoundsMovedByTheMatrix)
{
    Mesh& mesh = MakeTwoSubmeshMesh();
    Matrix4x4f m;
    m.SetTRS(Vector3f(10, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    MeshIntermediateRenderer* renderer =
        AddMeshIntermediateRenderer(m, &mesh, PPtr<Orvix::Material>(), 0, 1, true, 0, nullptr);
    EXPECT_EQ(1, renderer->GetTransformType());
    const AABB& bounds = renderer->GetWorldBounds();
    // The mesh spans 0 to 1 in x, so its centre and half size are both 0.5. Scaling by 2 makes
    // each 1, and the move by 10 shifts only the centre, to 11.
    EXPECT_FLOAT_EQ(11.0f, bounds.GetCenter().x);
    EXPECT_FLOAT_EQ(1.0f, bounds.GetExtent().x);
    const IntermediateRenderers& list = GetSceneIntermediateRenderers();
    ASSERT_EQ(1, list.GetCount());
    // The list keeps bounds and scene nodes in parallel arrays, so entry 0 of both describes this
    // renderer.
    EXPECT_FLOAT_EQ(11.0f, list.GetBoundingBoxes()[0].GetCenter().x);
    EXPECT_EQ(static_cast<SceneNodeClient*>(renderer), list.GetSceneNodes()[0].renderer);
}

TEST_F(IntermediateRendererTest, PropertiesAreACopyOfTheScriptsBlock)
{
    Mesh& mesh = MakeTwoSubmeshMesh();
    MaterialPropertyBlock block;
    block.SetFloat(7, 0.25f);
    MeshIntermediateRenderer* renderer =
        AddMeshIntermediateRenderer(Matrix4x4f(), &mesh, PPtr<Orvix::Material>(), 0, 1, true, 0, nullptr);
    // Without a block the getter gives null, not an empty block, so callers have to check.
    EXPECT_EQ(nullptr, renderer->GetCustomProperties());
    renderer->SetPropertyBlock(block);
    // Changed after handing it over: if the renderer shared the block, it would now read 0.75
    // instead of 0.25.
    block.SetFloat(7, 0.75f);
    ASSERT_NE(nullptr, renderer->GetCustomProperties());
    EXPECT_EQ(0.25f, *renderer->GetCustomProperties()->GetFloat(7)) << "a copy, not the script's block";
    EXPECT_NE(MaterialPropertyBlock::GetEmptyHash(), renderer->GetCustomProperties()->GetHash());
}

TEST_F(IntermediateRendererTest, ACamerasRenderersStayWithItUntilItRendered)
{
    Camera& first = cameras.Make("first");
    Camera& second = cameras.Make("second");
    AddMeshIntermediateRenderer(Matrix4x4f(), nullptr, PPtr<Orvix::Material>(), 0, 1, true, 0, &first);
    AddMeshIntermediateRenderer(Matrix4x4f(), nullptr, PPtr<Orvix::Material>(), 0, 1, true, 0, &first);
    ASSERT_NE(nullptr, GetCameraIntermediateRenderers(first));
    EXPECT_EQ(2, GetCameraIntermediateRenderers(first)->GetCount());
    // A camera that was never given a renderer has no list at all, so the getter returns null.
    // Once a list exists it stays after being emptied, with a count of 0, as the last check shows.
    EXPECT_EQ(nullptr, GetCameraIntermediateRenderers(second));
    EXPECT_EQ(0, GetSceneIntermediateRenderers().GetCount());

    ClearFrameIntermediateRenderers();
    EXPECT_EQ(2, GetCameraIntermediateRenderers(first)->GetCount()) << "the end of the frame leaves live cameras' lists";
    // Raises by hand the event that releases a camera's list, so no actual frame is needed.
    RunCameraEventCallbacks(kCameraEventReleaseIntermediateRenderers, first);
    EXPECT_EQ(0, GetCameraIntermediateRenderers(first)->GetCount()) << "emptied once the camera rendered";
}

TEST_F(IntermediateRendererTest, TheFrameEndEmptiesTheScenesList)
{
    AddMeshIntermediateRenderer(Matrix4x4f(), nullptr, PPtr<Orvix::Material>(), 0, 1, true, 0, nullptr);
    EXPECT_EQ(1, GetSceneIntermediateRenderers().GetCount());
    ClearFrameIntermediateRenderers();
    EXPECT_EQ(0, GetSceneIntermediateRenderers().GetCount());
}

// Both cameras stand at the origin with the same view, so what they see can differ only through
// the lists. The renderers have no mesh and are culled as points: z = 5 is in view, and z = -5 is
// behind and must be missing from the result.
TEST_F(IntermediateRendererTest, ACameraCullsTheScenesListAndItsOwnButNotAnothersOwn)
{
    CreateRendererScene();
    Camera& first = cameras.Make("first");
    Camera& second = cameras.Make("second");
    for (Camera* camera : {&first, &second})
        PlaceAtOrigin(*camera);
    const Matrix4x4f ahead = Translation(Vector3f(0, 0, 5));
    const Matrix4x4f behind = Translation(Vector3f(0, 0, -5));
    MeshIntermediateRenderer* shared =
        AddMeshIntermediateRenderer(ahead, nullptr, PPtr<Orvix::Material>(), 0, 1, true, 0, nullptr);
    AddMeshIntermediateRenderer(behind, nullptr, PPtr<Orvix::Material>(), 0, 1, true, 0, nullptr);
    MeshIntermediateRenderer* own =
        AddMeshIntermediateRenderer(ahead, nullptr, PPtr<Orvix::Material>(), 0, 1, true, 0, &first);
    // Expected to be seen, despite its name: layer 40 is stored as 0, and mask 1 has just the bit
    // for layer 0 set. A layer kept at 40 would not pass that mask.
    MeshIntermediateRenderer* masked =
        AddMeshIntermediateRenderer(ahead, nullptr, PPtr<Orvix::Material>(), 40, 1, true, 0, &first);
    first.SetCullingMask(1u); // layer 40 became layer 0, which the mask keeps

    CameraSceneCullOutput* output = CullCameraScene(first, 0, nullptr);
    ASSERT_NE(nullptr, output);
    std::vector<SceneNodeClient*> seen;
    for (const VisibleRenderNode& node : output->scene.nodes)
        seen.push_back(node.renderer);
    EXPECT_EQ((std::vector<SceneNodeClient*>{shared, own, masked}), seen) << "scene list, then the camera's";
    EXPECT_EQ(static_cast<BaseRenderer*>(own), output->scene.nodes[1].renderer->GetSceneRenderer());

    // Passes the first camera's output back in to be filled again. A count of 1 therefore also
    // shows that its three earlier nodes were replaced, not added to.
    CullCameraScene(second, 0, output);
    ASSERT_EQ(1u, output->scene.nodes.size()) << "another camera's own renderers are not drawn";
    EXPECT_EQ(static_cast<SceneNodeClient*>(shared), output->scene.nodes[0].renderer);
    // The output is released while the renderer scene it was culled from still exists.
    ReleaseCameraSceneCull(output);
    DestroyRendererScene();
}
}
