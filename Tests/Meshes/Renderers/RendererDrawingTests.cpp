/*
 * Draws real mesh renderers against a recording graphics device and a recording culling scene,
 * then compares what each was asked to do. A test makes game objects through the fixture, gives
 * the filter a mesh, and calls Render or RenderMultiple as the render loop would; the device keeps
 * the draws with their index ranges. Scene membership takes a second path: an enabled renderer
 * waits in a queue, RunPreRenderUpdates hands it to the installed scene, and its handle is the
 * index of its node there. Both recorders accumulate, so tests clear them or count on from the
 * earlier total.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/Core/Services/RendererSceneServices.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Lifecycle/BatchDelete.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"

namespace renderer_drawing_tests
{
using Orvix::GameObject;

// A culling scene that records what renderers ask of it.
class RecordingScene : public RendererSceneServices
{
public:
    // Handles are indices into the node list, given out in order from 0; a refusal returns -1 and
    // adds no node, so it uses up no handle.
    int AddRenderer(BaseRenderer& renderer) override
    {
        if (refuse)
            return -1;
        nodes.push_back(&renderer);
        return static_cast<int>(nodes.size()) - 1;
    }
    // The slot is emptied but not erased, so the handles of the other renderers stay valid and a
    // renderer that joins again gets a new, higher one. The handle must be one that AddRenderer
    // returned.
    BaseRenderer* RemoveRenderer(int handle) override
    {
        removed.push_back(handle);
        BaseRenderer* was = nodes[handle];
        nodes[handle] = nullptr;
        return was;
    }
    void SetRendererBoundsDirty(int handle) override { dirty.push_back(handle); }
    // Handles are logged for each refresh, but bounds and layer are overwritten, so a test can
    // look at the latest refresh only.
    void UpdateRendererNode(int handle, const AABB& worldBounds, int layer, bool) override
    {
        refreshed.push_back(handle);
        lastBounds = worldBounds;
        lastLayer = layer;
    }
    void SetRendererLOD(int handle, int groupIndex, uint32_t lodMask) override
    {
        lod.push_back({handle, groupIndex, lodMask});
    }

    bool refuse = false;
    std::vector<BaseRenderer*> nodes;
    std::vector<int> removed;
    std::vector<int> dirty;
    std::vector<int> refreshed;
    AABB lastBounds;
    int lastLayer = -1;
    struct LODCall
    {
        int handle;
        int groupIndex;
        uint32_t mask;
    };
    std::vector<LODCall> lod;
};

// Joins the recording device and the recording scene for one test and owns the objects and meshes
// made through its helpers. Those are kept as raw pointers and destroyed in TearDown, so a test
// that deletes an object or mesh itself has to create it without the helpers.
class RendererDrawingTest : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        RecordingDeviceTest::SetUp();
        ASSERT_TRUE(GetRendererSceneServicesSlot().Install(&scene));
        // Renderers left queued by other tests join this scene too; start from none.
        RunPreRenderUpdates();
        // Emptying the node list makes the first renderer of the test get handle 0, which several
        // tests rely on.
        scene.nodes.clear();
        scene.refreshed.clear();
    }
    void TearDown() override
    {
        // Objects go first, while the scene is still installed, because a renderer that is in the
        // scene removes itself through it when destroyed. The meshes follow once no renderer of
        // the test uses them.
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        for (Mesh* mesh : m_Meshes)
            DestroyObjectWithChecks(mesh);
        GetRendererSceneServicesSlot().Uninstall(&scene);
        RecordingDeviceTest::TearDown();
    }

    // The component names end at the first null, so leaving out the second name simply ends the
    // list one step earlier.
    GameObject& MakeObject(const char* first, const char* second = nullptr)
    {
        GameObject* go = CreateGameObjectWithComponents("Drawn", true, 0, "Transform", first, second, nullptr);
        m_Objects.push_back(go);
        return *go;
    }
    // The object must have been made with a MeshFilter; the result of the lookup is dereferenced
    // unchecked. RendererOf asks the same for its MeshRenderer.
    static MeshFilter& FilterOf(GameObject& go)
    {
        return *static_cast<MeshFilter*>(go.QueryComponentExactClassID(ClassID_MeshFilter));
    }
    static MeshRenderer& RendererOf(GameObject& go)
    {
        return *static_cast<MeshRenderer*>(go.QueryComponentExactClassID(ClassID_MeshRenderer));
    }
    // `submeshes` triangles side by side along x, one submesh each: submesh
    // s spans x in [2s, 2s + 1] and y in [0, 1 + s].
    Mesh& MakeMesh(int submeshes)
    {
        Mesh* mesh = Mesh::Create();
        mesh->SetName("Strip of triangles");
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions;
        for (int s = 0; s < submeshes; ++s)
        {
            positions.push_back(Vector3f(2.0f * s, 0, 0));
            positions.push_back(Vector3f(2.0f * s + 1, 0, 0));
            positions.push_back(Vector3f(2.0f * s, 1.0f + s, 0));
        }
        // Vertices and the submesh count are set before the indices, which refer to both. Submesh
        // s uses vertices 3s to 3s + 2, so submesh 1 has indices 3, 4, 5 and spans x 2 to 3, y 0
        // to 2.
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        mesh->SetSubMeshCount(submeshes, false);
        for (int s = 0; s < submeshes; ++s)
        {
            const uint32_t triangle[3] = {uint32_t(3 * s), uint32_t(3 * s + 1), uint32_t(3 * s + 2)};
            EXPECT_TRUE(mesh->SetIndicesFromInts(s, triangle, 3, kMeshTopologyTriangles));
        }
        return *mesh;
    }
    // Positions are the one vertex input these tests look at, so nothing else is bound.
    static VertexInputBindings PositionBindings()
    {
        VertexInputBindings bindings;
        bindings.Bind(kShaderChannelVertex, kVertexInputVertex);
        return bindings;
    }
    // What the render loop does: one Render per material, with its subset.
    static void DrawAllMaterials(MeshRenderer& renderer)
    {
        // The material index and the submesh are separate numbers: GetSubsetIndex translates the
        // first into the second, and that is the value Render takes.
        for (int i = 0; i < renderer.GetMaterialCount(); ++i)
            renderer.Render(renderer.GetSubsetIndex(i), PositionBindings());
    }
    // Identifies the submesh of each draw by where its indices begin. Indices take two bytes and a
    // submesh of MakeMesh has three, so submesh 0 starts at byte 0 and submesh 1 at byte 6.
    std::vector<uint32_t> DrawnFirstBytes() const
    {
        std::vector<uint32_t> firstBytes;
        for (const RecordingGfxDevice::RecordedDraw& draw : device.GetDraws())
            firstBytes.push_back(draw.ranges.at(0).firstIndexByte);
        return firstBytes;
    }

    RecordingScene scene;

private:
    std::vector<GameObject*> m_Objects;
    std::vector<Mesh*> m_Meshes;
};

TEST_F(RendererDrawingTest, EachMaterialDrawsItsSubmeshAndExtraMaterialsTheLastAgain)
{
    GameObject& go = MakeObject("MeshFilter", "MeshRenderer");
    FilterOf(go).SetSharedMesh(PPtr<Mesh>(&MakeMesh(2)));
    MeshRenderer& renderer = RendererOf(go);
    renderer.SetMaterialCount(3);
    DrawAllMaterials(renderer);
    EXPECT_EQ((std::vector<uint32_t>{0, 6, 6}), DrawnFirstBytes()) << "the third material draws submesh 1 again";
    for (const RecordingGfxDevice::RecordedDraw& draw : device.GetDraws())
        EXPECT_EQ(3u, draw.ranges.at(0).indexCount);

    device.ClearRecords();
    // The first two materials swap submeshes. The third has no index of its own set and still ends
    // up on the last submesh, byte 6.
    renderer.SetSubsetIndex(0, 1);
    renderer.SetSubsetIndex(1, 0);
    DrawAllMaterials(renderer);
    EXPECT_EQ((std::vector<uint32_t>{6, 0, 6}), DrawnFirstBytes()) << "subset indices choose the submesh";
}

TEST_F(RendererDrawingTest, ARendererAddedAfterItsFilterDrawsTheFiltersMesh)
{
    GameObject& go = MakeObject("MeshFilter");
    Mesh& mesh = MakeMesh(1);
    // The mesh is set while there is no renderer to be told about it, so the renderer has to fetch
    // it from the filter when it is added.
    FilterOf(go).SetSharedMesh(PPtr<Mesh>(&mesh));
    EngineString error;
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(go, ClassID_MeshRenderer, &error));
    ASSERT_NE(nullptr, renderer) << error.c_str();
    DrawAllMaterials(*renderer);
    ASSERT_EQ(1u, device.GetDraws().size());
    EXPECT_EQ(3u, device.GetDraws()[0].ranges.at(0).indexCount);
    EXPECT_EQ(1.0f, VertexFloat(device.GetDraws()[0], 1, 0)) << "the filter's vertices: (1, 0, 0) is the second";
}

TEST_F(RendererDrawingTest, NothingIsDrawnWithoutAMeshOrAfterItsDeletion)
{
    GameObject& go = MakeObject("MeshRenderer");
    // A new renderer has one material, so Render really is called here and has to cope with having
    // no filter and no mesh.
    DrawAllMaterials(RendererOf(go));
    EXPECT_TRUE(device.GetDraws().empty());

    GameObject& other = MakeObject("MeshFilter", "MeshRenderer");
    // Created directly instead of through MakeMesh, because TearDown would destroy it a second
    // time.
    Mesh* gone = Mesh::Create();
    FilterOf(other).SetSharedMesh(PPtr<Mesh>(gone));
    // The filter is not told to let go of the mesh; its reference simply no longer leads to a
    // living object, and the renderer has to notice that.
    DestroyObjectWithChecks(gone);
    DrawAllMaterials(RendererOf(other));
    EXPECT_TRUE(device.GetDraws().empty());
    EXPECT_EQ(Vector3f::zero, RendererOf(other).GetWorldBounds().GetExtent()) << "no mesh: zero bounds";
}

TEST_F(RendererDrawingTest, ThePropertyBlockGoesWithEachDrawUntilCleared)
{
    GameObject& go = MakeObject("MeshFilter", "MeshRenderer");
    FilterOf(go).SetSharedMesh(PPtr<Mesh>(&MakeMesh(1)));
    MeshRenderer& renderer = RendererOf(go);
    DrawAllMaterials(renderer);
    EXPECT_EQ(0, device.GetShaderPropertyCalls()) << "no block, the material alone";

    MaterialPropertyBlock block;
    block.AddFloat(7, 0.25f);
    renderer.SetPropertyBlock(block);
    // Added after the block was handed over, so a count of 1 in the copy read back shows that the
    // renderer does not share the caller's block.
    block.AddFloat(8, 1.0f);
    MaterialPropertyBlock copy;
    renderer.GetPropertyBlock(copy);
    ASSERT_EQ(1, copy.GetPropertyCount()) << "the renderer keeps its own copy";
    EXPECT_EQ(0.25f, copy.GetFloats(copy.GetProperty(0))[0]);
    DrawAllMaterials(renderer);
    EXPECT_EQ(1, device.GetShaderPropertyCalls());

    renderer.ClearPropertyBlock();
    EXPECT_EQ(nullptr, renderer.GetCustomProperties());
    renderer.GetPropertyBlock(copy);
    EXPECT_TRUE(copy.IsEmpty());
    DrawAllMaterials(renderer);
    // The device's count runs on through the test: still 1 means that the draw after clearing
    // added no property call.
    EXPECT_EQ(1, device.GetShaderPropertyCalls());
}

TEST_F(RendererDrawingTest, WorldBoundsFollowTheTransformAndTheMesh)
{
    GameObject& go = MakeObject("MeshFilter", "MeshRenderer");
    Mesh& mesh = MakeMesh(1); // x 0..1, y 0..1
    FilterOf(go).SetSharedMesh(PPtr<Mesh>(&mesh));
    MeshRenderer& renderer = RendererOf(go);
    EXPECT_EQ(Vector3f(0.5f, 0.5f, 0), renderer.GetWorldBounds().GetCenter());
    // Asking for the world bounds recomputed them and cleared both dirty flags, which lets the
    // checks below tell a new change from an old one.
    EXPECT_FALSE(renderer.IsTransformDirty());
    EXPECT_FALSE(renderer.AreBoundsDirty());

    Transform& transform = go.GetTransform();
    transform.SetPosition(Vector3f(10, 0, 0));
    transform.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_TRUE(renderer.IsTransformDirty()) << "the transform's message reached the renderer";
    // The mesh's box has centre and extent 0.5 in x and y. Scaled by 2 and moved by 10, the centre
    // becomes (0.5 x 2 + 10, 0.5 x 2) = (11, 1) and the extent 1.
    EXPECT_EQ(Vector3f(11, 1, 0), renderer.GetWorldBounds().GetCenter());
    EXPECT_EQ(Vector3f(1, 1, 0), renderer.GetWorldBounds().GetExtent());
    EXPECT_EQ(Vector3f(0.5f, 0.5f, 0), renderer.GetLocalBounds().GetCenter());

    const Vector3f bigger[3] = {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 1, 0)};
    mesh.SetVertices(bigger, 3);
    EXPECT_TRUE(renderer.AreBoundsDirty()) << "the mesh's edit reached the renderer";
    // This read also clears the bounds flag again, so the next check can only pass because
    // RecalculateBounds sent its own notice.
    EXPECT_EQ(Vector3f(11, 1, 0), renderer.GetWorldBounds().GetCenter()) << "the same count keeps the mesh's bounds";
    mesh.RecalculateBounds();
    EXPECT_TRUE(renderer.AreBoundsDirty()) << "new bounds reached the renderer";
    // The new vertices reach x = 4, so the local centre is 2 and the world centre 2 x 2 + 10 = 14;
    // y is still 0 to 1.
    EXPECT_EQ(Vector3f(14, 1, 0), renderer.GetWorldBounds().GetCenter());
}

TEST_F(RendererDrawingTest, StaticBatchedRenderersBoundOnlyTheirSubmeshesWithoutTheirTransform)
{
    GameObject& go = MakeObject("MeshFilter", "MeshRenderer");
    FilterOf(go).SetSharedMesh(PPtr<Mesh>(&MakeMesh(6)));
    go.GetTransform().SetPosition(Vector3f(100, 0, 0));
    MeshRenderer& renderer = RendererOf(go);
    renderer.SetMaterialCount(2);
    renderer.SetSubsetIndex(0, 3);
    renderer.SetSubsetIndex(1, 5);
    // Submesh 3: x 6..7, y 0..4; submesh 5: x 10..11, y 0..6. No batch root: identity.
    const AABB& bounds = renderer.GetWorldBounds();
    // The two boxes together span x 6 to 11 and y 0 to 6: centre (8.5, 3), extent (2.5, 3). The
    // transform's 100 must not appear anywhere in the result.
    EXPECT_EQ(Vector3f(8.5f, 3, 0), bounds.GetCenter());
    EXPECT_EQ(Vector3f(2.5f, 3, 0), bounds.GetExtent());
    EXPECT_EQ(renderer.GetCachedMesh()->GetInstanceID(), renderer.GetStaticBatchIndex());

    // With one material left, submesh 3 alone counts: x 6 to 7 and y 0 to 4, centre (6.5, 2).
    renderer.SetMaterialCount(1);
    EXPECT_EQ(Vector3f(6.5f, 2, 0), renderer.GetWorldBounds().GetCenter()) << "one material: its submesh alone";
    // An index of 40 falls back to submesh 5, the last of six, which spans x 10 to 11 and y 0 to
    // 6.
    renderer.SetSubsetIndex(0, 40);
    EXPECT_EQ(Vector3f(10.5f, 3, 0), renderer.GetWorldBounds().GetCenter()) << "past the end: the last submesh";
}

// What the device's drawing and command buffers ask of renderers and meshes.
TEST_F(RendererDrawingTest, TheEngineReachesRenderersAndMeshesThroughTheRendererServices)
{
    GameObject& go = MakeObject("MeshFilter", "MeshRenderer");
    Mesh& mesh = MakeMesh(2);
    FilterOf(go).SetSharedMesh(PPtr<Mesh>(&mesh));
    go.GetTransform().SetPosition(Vector3f(3, 0, 0));
    MeshRenderer& renderer = RendererOf(go);
    RendererServices& services = GetRendererServices();
    ASSERT_TRUE(GetRendererServicesSlot().IsInstalled());

    EXPECT_EQ(&renderer, services.FindRendererByInstanceID(renderer.GetInstanceID()));
    EXPECT_EQ(nullptr, services.FindRendererByInstanceID(mesh.GetInstanceID())) << "a mesh is no renderer";
    // Both outputs start with values that would be wrong as answers, so the 0 and the null below
    // prove that the call wrote them.
    int staticBatch = -1;
    Object* additional = &mesh;
    EXPECT_EQ(&mesh, services.GetRendererMesh(renderer, staticBatch, additional));
    EXPECT_EQ(0, staticBatch);
    EXPECT_EQ(nullptr, additional);
    Matrix4x4f world;
    int transformType = -1;
    ASSERT_TRUE(services.GetRendererTransform(renderer, world, transformType));
    // Element 12 is the x translation of the column-major matrix.
    EXPECT_EQ(3.0f, world.GetPtr()[12]);
    EXPECT_EQ(nullptr, services.GetRendererCustomProperties(renderer));
    renderer.GetOrCreatePropertyBlock();
    EXPECT_EQ(renderer.GetCustomProperties(), services.GetRendererCustomProperties(renderer));

    MeshDrawBuffers buffers;
    // The mask asks for positions alone, which this mesh serves from a single vertex stream.
    ASSERT_TRUE(services.GetMeshDrawBuffers(mesh, 1u << kShaderChannelVertex, nullptr, buffers));
    EXPECT_EQ(1, buffers.streamCount);
    EXPECT_NE(nullptr, buffers.indexBuffer);
    // The call accepts any object, so it has to check the type itself and refuse a renderer.
    EXPECT_FALSE(services.GetMeshDrawBuffers(renderer, 1u << kShaderChannelVertex, nullptr, buffers)) << "no mesh";
    services.DrawRendererSubmesh(renderer, 1, PositionBindings());
    EXPECT_EQ(std::vector<uint32_t>{6}, DrawnFirstBytes());
}

TEST_F(RendererDrawingTest, TheRendererServicesGiveTheRenderersBoundsInItsGameObjectsSpace)
{
    RendererServices& services = GetRendererServices();
    GameObject& plain = MakeObject("MeshFilter", "MeshRenderer");
    FilterOf(plain).SetSharedMesh(PPtr<Mesh>(&MakeMesh(1))); // x 0..1, y 0..1
    Transform& transform = plain.GetTransform();
    transform.SetPosition(Vector3f(3, 0, 0));
    transform.SetLocalScale(Vector3f(2, 2, 2));
    // A quarter turn about z: sine and cosine of 45 degrees. With the move and the scale this
    // makes the local box differ from the world one; its rounding is why the checks allow a
    // tolerance.
    transform.SetRotation(Quaternionf(0.0f, 0.0f, 0.70710678f, 0.70710678f));
    AABB bounds;
    ASSERT_TRUE(services.GetRendererLocalBounds(plain, bounds));
    EXPECT_NEAR(0.5f, bounds.GetCenter().x, 1e-5f) << "the mesh's own box, whatever the transform";
    EXPECT_NEAR(0.5f, bounds.GetCenter().y, 1e-5f);
    EXPECT_NEAR(0.5f, bounds.GetExtent().x, 1e-5f);
    EXPECT_NEAR(0.5f, bounds.GetExtent().y, 1e-5f);
    EXPECT_NEAR(0.0f, bounds.GetExtent().z, 1e-5f);

    // Drawn under the identity, not its Transform: the box as the game object sees it.
    GameObject& batched = MakeObject("MeshFilter", "MeshRenderer");
    FilterOf(batched).SetSharedMesh(PPtr<Mesh>(&MakeMesh(6)));
    batched.GetTransform().SetPosition(Vector3f(100, 0, 0));
    RendererOf(batched).SetMaterialCount(2);
    RendererOf(batched).SetSubsetIndex(0, 3);
    RendererOf(batched).SetSubsetIndex(1, 5);
    ASSERT_TRUE(services.GetRendererLocalBounds(batched, bounds));
    // The world box has its centre at x = 8.5, as the submeshes lie in the mesh. The game object
    // sits at 100, so seen from there the centre is 8.5 - 100 = -91.5; y is untouched.
    EXPECT_EQ(Vector3f(-91.5f, 3, 0), bounds.GetCenter());
    EXPECT_EQ(Vector3f(2.5f, 3, 0), bounds.GetExtent());

    GameObject& empty = MakeObject("MeshFilter", "MeshRenderer");
    // Filled with ones first, so the zeros below show that the call resets the box even when it
    // returns false.
    bounds = AABB(Vector3f::one, Vector3f::one);
    EXPECT_FALSE(services.GetRendererLocalBounds(empty, bounds)) << "no mesh: empty bounds";
    EXPECT_EQ(Vector3f::zero, bounds.GetCenter());
    EXPECT_EQ(Vector3f::zero, bounds.GetExtent());
    GameObject& unrendered = MakeObject("MeshFilter");
    EXPECT_FALSE(services.GetRendererLocalBounds(unrendered, bounds));
}

// The run the render loop hands to the first renderer: two renderers of one
// small mesh, side by side.
TEST_F(RendererDrawingTest, ARunOfMeshRenderersIsMergedOnlyWhenDynamicBatchingIsAllowed)
{
    Mesh& mesh = MakeMesh(1);
    GameObject& left = MakeObject("MeshFilter", "MeshRenderer");
    GameObject& right = MakeObject("MeshFilter", "MeshRenderer");
    FilterOf(left).SetSharedMesh(PPtr<Mesh>(&mesh));
    FilterOf(right).SetSharedMesh(PPtr<Mesh>(&mesh));
    right.GetTransform().SetPosition(Vector3f(10, 0, 0));
    MeshRenderer& first = RendererOf(left);
    // Nodes carry their own copy of the matrix, submesh and transform type, as a run is drawn by
    // its first renderer on behalf of the others.
    RenderNode nodes[2];
    for (int i = 0; i < 2; ++i)
    {
        MeshRenderer& renderer = RendererOf(i == 0 ? left : right);
        nodes[i].worldMatrix = renderer.GetWorldMatrix();
        nodes[i].renderer = &renderer;
        nodes[i].subMeshIndex = 0;
        nodes[i].transformType = renderer.GetTransformType();
    }
    EXPECT_TRUE(first.CanBatch());
    EXPECT_TRUE(first.CanDynamicBatch());

    first.RenderMultiple(nodes, 2, true, PositionBindings());
    ASSERT_EQ(1u, device.GetDraws().size()) << "one merged draw";
    // Two triangles of three indices each end up in one range.
    EXPECT_EQ(6u, device.GetDraws()[0].ranges.at(0).indexCount);
    // Vertices 0 to 2 belong to the left triangle, so vertex 4 is the second corner of the right
    // one: x = 1, moved by 10 to 11.
    EXPECT_EQ(11.0f, VertexFloat(device.GetDraws()[0], 4, 0)) << "the second triangle moved by its own matrix";

    device.ClearRecords();
    first.RenderMultiple(nodes, 2, false, PositionBindings());
    EXPECT_EQ(2u, device.GetDraws().size()) << "batching not allowed: one draw each";

    device.ClearRecords();
    // Set on the first renderer only, and that is enough to stop the merging although the caller
    // still allows it. CanBatch stays true, so the renderer may still be gathered into a run.
    first.SetTreeProperties(true);
    EXPECT_FALSE(first.CanDynamicBatch());
    EXPECT_TRUE(first.CanBatch());
    first.RenderMultiple(nodes, 2, true, PositionBindings());
    EXPECT_EQ(2u, device.GetDraws().size()) << "tree properties keep their own draw";
}

// Stored quad indices are not the triangles the device draws, so quads are
// never merged from them.
TEST_F(RendererDrawingTest, QuadMeshesAreDrawnOneByOneInARun)
{
    Mesh* quad = Mesh::Create();
    const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    quad->SetVertices(corners, 4);
    const uint32_t indices[4] = {0, 1, 2, 3};
    // A new mesh already has submesh 0, so no submesh count has to be set before its indices.
    ASSERT_TRUE(quad->SetIndicesFromInts(0, indices, 4, kMeshTopologyQuads));
    RenderNode nodes[2];
    MeshRenderer* first = nullptr;
    for (int i = 0; i < 2; ++i)
    {
        GameObject& go = MakeObject("MeshFilter", "MeshRenderer");
        FilterOf(go).SetSharedMesh(PPtr<Mesh>(quad));
        if (first == nullptr)
            first = &RendererOf(go);
        nodes[i].worldMatrix = RendererOf(go).GetWorldMatrix();
        nodes[i].renderer = &RendererOf(go);
        nodes[i].subMeshIndex = 0;
        nodes[i].transformType = 0;
    }
    // Dynamic batching is allowed here, so it is the quad topology that keeps the two draws apart.
    first->RenderMultiple(nodes, 2, true, PositionBindings());
    ASSERT_EQ(2u, device.GetDraws().size());
    for (const RecordingGfxDevice::RecordedDraw& draw : device.GetDraws())
        EXPECT_EQ(6u, draw.ranges.at(0).indexCount) << "each quad as its two uploaded triangles";
    DestroyObjectWithChecks(quad);
}

TEST_F(RendererDrawingTest, StaticallyBatchedRenderersAreNotGatheredIntoRuns)
{
    GameObject& go = MakeObject("MeshFilter", "MeshRenderer");
    FilterOf(go).SetSharedMesh(PPtr<Mesh>(&MakeMesh(2)));
    MeshRenderer& renderer = RendererOf(go);
    // Choosing a submesh by hand is what marks a renderer as statically batched. Clearing the
    // subset indices undoes it, and the renderer can join runs again.
    renderer.SetSubsetIndex(0, 1);
    EXPECT_NE(0, renderer.GetStaticBatchIndex());
    EXPECT_FALSE(renderer.CanBatch());
    renderer.ClearSubsetIndices();
    EXPECT_TRUE(renderer.CanBatch());
}

TEST_F(RendererDrawingTest, TheMeshHandleNamesTheDrawnMeshWhileItLives)
{
    GameObject& go = MakeObject("MeshFilter", "MeshRenderer");
    MeshRenderer& renderer = RendererOf(go);
    // Handle 0 stands for no mesh, which is why living meshes are checked to have another value.
    EXPECT_EQ(0u, renderer.GetMeshHandle()) << "no mesh";

    Mesh& kept = MakeMesh(1);
    Mesh* gone = Mesh::Create();
    ASSERT_NE(0u, kept.GetMeshHandle());
    ASSERT_NE(0u, gone->GetMeshHandle());
    EXPECT_NE(kept.GetMeshHandle(), gone->GetMeshHandle());
    FilterOf(go).SetSharedMesh(PPtr<Mesh>(&kept));
    EXPECT_EQ(kept.GetMeshHandle(), renderer.GetMeshHandle());

    FilterOf(go).SetSharedMesh(PPtr<Mesh>(gone));
    // Saved while the mesh is alive, since it cannot be asked after its deletion.
    const uint32_t freed = gone->GetMeshHandle();
    EXPECT_EQ(freed, renderer.GetMeshHandle());
    DestroyObjectWithChecks(gone);
    // The filter still refers to the deleted mesh, yet the renderer answers 0 and not the old
    // number.
    EXPECT_EQ(0u, renderer.GetMeshHandle()) << "a deleted mesh";
    EXPECT_EQ(0, renderer.GetStaticBatchIndex());
    DrawAllMaterials(renderer);
    EXPECT_TRUE(device.GetDraws().empty());

    Mesh& next = MakeMesh(1);
    // A handle identifies a mesh only during that mesh's lifetime: kept any longer, the same
    // number can name a different one.
    EXPECT_EQ(freed, next.GetMeshHandle()) << "the deleted mesh's number is used again";
}

// Adding is deferred to the pre-render step, removing is immediate.
TEST_F(RendererDrawingTest, EnabledRenderersJoinTheSceneAtThePreRenderStepAndLeaveAtOnce)
{
    GameObject& go = MakeObject("MeshFilter", "MeshRenderer");
    FilterOf(go).SetSharedMesh(PPtr<Mesh>(&MakeMesh(1)));
    MeshRenderer& renderer = RendererOf(go);
    // A handle of -1 means outside the scene. Creating the active object has only put the renderer
    // in the queue.
    EXPECT_EQ(-1, renderer.GetSceneHandle());
    EXPECT_TRUE(renderer.IsQueuedForSceneUpdate());
    RunPreRenderUpdates();
    ASSERT_EQ(0, renderer.GetSceneHandle());
    EXPECT_FALSE(renderer.IsQueuedForSceneUpdate());
    EXPECT_EQ(&renderer, scene.nodes[0]);
    // Joining comes with one refresh, which gives the new node its bounds without waiting for a
    // change.
    EXPECT_EQ(std::vector<int>{0}, scene.refreshed);
    EXPECT_EQ(Vector3f(0.5f, 0.5f, 0), scene.lastBounds.GetCenter());

    go.GetTransform().SetPosition(Vector3f(1, 0, 0));
    go.GetTransform().SetPosition(Vector3f(2, 0, 0));
    // Two moves were made, but the number of marks is left open; what counts is that the
    // renderer's node was marked at all.
    ASSERT_FALSE(scene.dirty.empty()) << "a moved renderer's node is marked for a bounds refresh";
    EXPECT_EQ(0, scene.dirty.back());

    // Visibility is set by hand, as the recording scene does no culling; without it the check for
    // invisibility below would prove nothing.
    renderer.RendererBecameVisible();
    renderer.SetEnabled(false);
    EXPECT_EQ(-1, renderer.GetSceneHandle()) << "disabling leaves at once";
    EXPECT_EQ(std::vector<int>{0}, scene.removed);
    EXPECT_FALSE(renderer.IsVisibleInScene()) << "leaving while visible reports invisibility";
    EXPECT_FALSE(renderer.IsQueuedForSceneUpdate());

    renderer.SetEnabled(true);
    EXPECT_EQ(-1, renderer.GetSceneHandle()) << "enabling again waits for the next pass";
    RunPreRenderUpdates();
    // The handle is 1, not 0, because the recording scene leaves the slot of a removed renderer
    // empty instead of reusing it.
    EXPECT_EQ(1, renderer.GetSceneHandle());

    go.SetActive(false);
    EXPECT_EQ(-1, renderer.GetSceneHandle()) << "deactivation leaves too";
    EXPECT_EQ((std::vector<int>{0, 1}), scene.removed);
}

// The user data must be the vector of ints passed to AddEvent; each event appends its kind, so
// order and repetition can be checked.
void RecordEvent(void* userData, Object*, int kind)
{
    static_cast<std::vector<int>*>(userData)->push_back(kind);
}

// Visibility changes reach the renderer's event listeners; leaving the scene
// by being disabled tells them too, seen or not.
TEST_F(RendererDrawingTest, VisibilityChangesFireTheRenderersObjectEvents)
{
    GameObject& go = MakeObject("MeshRenderer");
    MeshRenderer& renderer = RendererOf(go);
    std::vector<int> events;
    ASSERT_TRUE(GetEventManager().AddEvent(&renderer, &RecordEvent, &events));
    // The renderer has to be in the scene before the visibility calls, because the later checks
    // are about leaving it.
    RunPreRenderUpdates();

    renderer.RendererBecameVisible();
    EXPECT_EQ(std::vector<int>{kEventBecameVisible}, events);
    renderer.RendererBecameInvisible();
    EXPECT_EQ((std::vector<int>{kEventBecameVisible, kEventBecameInvisible}), events);

    events.clear();
    // The renderer was already invisible at this point, so the event comes from leaving the scene
    // and not from a change of state.
    renderer.SetEnabled(false);
    EXPECT_EQ(std::vector<int>{kEventBecameInvisible}, events) << "unseen, disabled";
    renderer.SetEnabled(true);
    RunPreRenderUpdates();
    renderer.RendererBecameVisible();
    // Drops the event of becoming visible, so that the comparison below sees the deactivation
    // alone and would catch a doubled report.
    events.clear();
    go.SetActive(false);
    EXPECT_EQ(std::vector<int>{kEventBecameInvisible}, events) << "deactivated while seen: the invisible report";
    EXPECT_FALSE(renderer.IsVisibleInScene());
    // TearDown destroys the renderer after this vector is gone, so the listener is taken off
    // first; an event during destruction would otherwise write into a dead vector. Function and
    // user data are the same pair that was added.
    GetEventManager().RemoveEvent(&renderer, &RecordEvent, &events);
}

TEST_F(RendererDrawingTest, TheLODFieldsGoToTheNodeWithEveryRefresh)
{
    GameObject& go = MakeObject("MeshRenderer");
    MeshRenderer& renderer = RendererOf(go);
    // Outside the scene there is no node to receive the values, so the renderer stores them and
    // passes them on when it joins.
    renderer.SetLODGroupInfo(4, 0x6);
    EXPECT_TRUE(scene.lod.empty()) << "not in the scene yet";
    RunPreRenderUpdates();
    ASSERT_EQ(1u, scene.lod.size());
    EXPECT_EQ(renderer.GetSceneHandle(), scene.lod[0].handle);
    EXPECT_EQ(4, scene.lod[0].groupIndex);
    EXPECT_EQ(0x6u, scene.lod[0].mask);

    renderer.SetLODGroupInfo(0, 0);
    // No pre-render step runs in between: once the renderer has a node, a change goes straight to
    // it, and zeros are sent like other values.
    ASSERT_EQ(2u, scene.lod.size()) << "in the scene: at once";
    EXPECT_EQ(0, scene.lod[1].groupIndex);
    EXPECT_EQ(0u, scene.lod[1].mask);
}

// The batch delete thread destroys renderers the main thread has taken off
// the pending list while the main thread queues others.
TEST_F(RendererDrawingTest, RenderersDestroyedOnTheBatchDeleteThreadLeaveThePendingListAlone)
{
    // Remembered so that a thread that was already running before the test is left running after
    // it.
    const bool wasRunning = IsBatchDeleteThreadRunning();
    StartBatchDeleteThread();
    const size_t kRounds = 20;
    for (size_t i = 0; i < kRounds; ++i)
    {
        // Created without the fixture, because it is destroyed right below and TearDown must not
        // see it again.
        GameObject* gone = CreateGameObjectWithComponents("Gone", true, 0, "Transform", "MeshRenderer", nullptr);
        EXPECT_TRUE(RendererOf(*gone).IsQueuedForSceneUpdate());
        DestroyGameObjectHierarchy(*gone);
        // This renderer is queued while the thread may still be busy with the previous one, which
        // is the overlap the test is after; the loop repeats it to give a clash more chances to
        // show.
        EXPECT_TRUE(RendererOf(MakeObject("MeshRenderer")).IsQueuedForSceneUpdate());
    }
    if (!wasRunning)
        StopBatchDeleteThread();
    RunPreRenderUpdates();
    // Forty renderers were queued and twenty of them destroyed, so twenty nodes remain. The scene
    // itself would accept a dead one, so a leftover would show up in the count.
    EXPECT_EQ(kRounds, scene.nodes.size()) << "only the living renderers were still queued";
}

TEST_F(RendererDrawingTest, ARefusedRendererStaysOutUntilItsMembershipIsUpdatedAgain)
{
    scene.refuse = true;
    GameObject& go = MakeObject("MeshRenderer");
    MeshRenderer& renderer = RendererOf(go);
    RunPreRenderUpdates();
    EXPECT_EQ(-1, renderer.GetSceneHandle());
    // A refusal takes the renderer off the queue like a success does, so it is not offered again
    // with each pre-render step.
    EXPECT_FALSE(renderer.IsQueuedForSceneUpdate());
    scene.refuse = false;
    RunPreRenderUpdates();
    EXPECT_EQ(-1, renderer.GetSceneHandle()) << "not queued any more";
    // Setting the visibility updates the membership, which queues the renderer again, and this
    // time the scene accepts it.
    renderer.SetVisible(true);
    RunPreRenderUpdates();
    // The refused attempt added no node, so the first handle is still free.
    EXPECT_EQ(0, renderer.GetSceneHandle());
}

TEST_F(RendererDrawingTest, ADestroyedRendererLeavesTheSceneAndTheQueue)
{
    GameObject* go = CreateGameObjectWithComponents("Short-lived", true, 0, "Transform", "MeshRenderer", nullptr);
    RunPreRenderUpdates();
    ASSERT_EQ(1u, scene.nodes.size());
    DestroyGameObjectHierarchy(*go);
    // Destruction removes the node at once, without waiting for a pre-render step, so the scene is
    // not left with a pointer to a dead renderer.
    EXPECT_EQ(std::vector<int>{0}, scene.removed);
    EXPECT_EQ(nullptr, scene.nodes[0]);

    GameObject* queued = CreateGameObjectWithComponents("Queued", true, 0, "Transform", "MeshRenderer", nullptr);
    // Destroyed before any pre-render step has run, so this renderer has no handle and the queue
    // is the one place it has to leave.
    DestroyGameObjectHierarchy(*queued);
    RunPreRenderUpdates(); // would walk a freed renderer if it stayed queued
    // The single slot is the emptied one of the first renderer; the queued one was not added.
    EXPECT_EQ(1u, scene.nodes.size());
}
} // namespace renderer_drawing_tests
