/*
 * Tests the renderer scene and its culling: which nodes are visible, what their renderers are
 * told, and how nodes move when one is removed. Counting clients are added to the process-wide
 * scene, CullScene runs over a list of bounds and nodes, and the tests compare its indices, node
 * results and callback counts. A handle is an index into a packed array, so removing a node can
 * change the handle of the last one. Visibility spans frames, and NotifyBecameInvisible marks the
 * start of each, so its order relative to the culls matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/SceneRendering/Culling/LODGroupManager.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Tests/Common/CapturedConsole.h"

namespace renderer_scene_tests
{
// A renderer as the scene sees it, counting what it hears.
class CountingRenderer : public SceneNodeClient
{
public:
    explicit CountingRenderer(const AABB& bounds) : bounds(bounds) {}
    AABB GetSceneWorldBounds() override { return bounds; }
    // The scene calls this when a removal moves the node to another slot; without it the handle
    // would point at the wrong node.
    void SetSceneHandle(int h) override { handle = h; }
    void OnSceneBecameVisible() override
    {
        ++becameVisible;
        if (onVisible)
            onVisible(*this);
    }
    void OnSceneBecameInvisible() override { ++becameInvisible; }
    void OnSceneWillRender() override
    {
        ++willRender;
        if (onWillRender)
            onWillRender(*this);
    }

    // The scene works from its own copy of the bounds, so a change here counts only after
    // SetBoundsDirty and UpdateDirtyBounds.
    AABB bounds;
    int handle = -1;
    int becameVisible = 0;
    int becameInvisible = 0;
    int willRender = 0;
    std::function<void(CountingRenderer&)> onVisible;
    std::function<void(CountingRenderer&)> onWillRender;
};

class RendererSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Remembers whether the scene existed before this test, so TearDown destroys only a scene
        // that this fixture made.
        m_OwnScene = GetRendererScenePtr() == nullptr;
        CreateRendererScene();
        // The tests compare handles and counts with fixed numbers, which holds only if the scene
        // starts empty.
        ASSERT_EQ(0, GetRendererScene().GetNodeCount());
    }
    void TearDown() override
    {
        RendererScene& scene = GetRendererScene();
        // Taking the last node each time means no other node has to move. The fixture's renderers
        // are still alive here, since members are destroyed after TearDown.
        while (scene.GetNodeCount() > 0)
            scene.RemoveRenderer(scene.GetNodeCount() - 1);
        if (m_OwnScene)
            DestroyRendererScene();
    }
    CountingRenderer& Add(const AABB& bounds, int layer = 0)
    {
        // Each renderer has its own allocation, so the references held by the scene and the tests
        // stay valid when the vector grows.
        m_Renderers.push_back(std::unique_ptr<CountingRenderer>(new CountingRenderer(bounds)));
        CountingRenderer& r = *m_Renderers.back();
        r.handle = GetRendererScene().AddRenderer(r, layer);
        return r;
    }
    // A frustum-like box: x, y and z within -10..10.
    static SceneCullingParameters BoxParameters()
    {
        SceneCullingParameters p;
        // A point is inside where normal · p + distance >= 0: {1, 0, 0, 10} keeps x >= -10 and
        // {-1, 0, 0, 10} keeps x <= 10.
        const CameraPlane planes[6] = {{1, 0, 0, 10}, {-1, 0, 0, 10}, {0, 1, 0, 10}, {0, -1, 0, 10}, {0, 0, 1, 10}, {0, 0, -1, 10}};
        for (int i = 0; i < 6; ++i)
            p.planes[i] = planes[i];
        p.planeCount = 6;
        // The list carries a node count taken now, so the parameters must be built after the nodes
        // are added or removed. Results for list 1 come back in visible[1].
        p.lists[1] = GetRendererScene().GetDynamicList();
        return p;
    }

    bool m_OwnScene = false;
    std::vector<std::unique_ptr<CountingRenderer> > m_Renderers;
};

TEST_F(RendererSceneTest, RandomBoxesCullAsABruteForceReferenceWithAnyWorkerCount)
{
    // The fixed seed makes a failure repeatable. The distributions may give other numbers with
    // another standard library, so the visible count is checked below only against a range.
    std::mt19937 random(45);
    std::uniform_real_distribution<float> position(-30.0f, 30.0f), size(0.1f, 3.0f);
    std::uniform_int_distribution<int> layer(0, 31), lod(0, 3);
    const int kCount = 10000;
    const int kGroups = 64;
    for (int i = 0; i < kCount; ++i)
    {
        const AABB box(Vector3f(position(random), position(random), position(random)),
                       Vector3f(size(random), size(random), size(random)));
        CountingRenderer& r = Add(box, layer(random));
        // Every third node gets a group and a single level; the rest keep mask 0, which means no
        // LOD test.
        if (i % 3 == 0)
            GetRendererScene().SetLOD(r.handle, i % kGroups, 1u << lod(random));
    }
    uint8_t lodMasks[kGroups];
    float lodFades[kGroups];
    for (int g = 0; g < kGroups; ++g)
    {
        // The masks run through all sixteen values of four levels: group 1 shows 7 (levels 0 to
        // 2), group 2 shows 14 (levels 1 to 3), and groups 0, 16, 32 and 48 show nothing.
        lodMasks[g] = static_cast<uint8_t>(g * 7 % 16);
        lodFades[g] = g / 64.0f;
    }
    SceneCullingParameters p = BoxParameters();
    // Layers 0-7, 12-15, 20-23 and 28-31 pass; 8-11, 16-19 and 24-27 are culled.
    p.cullingMask = 0xF0F0F0FFu;
    const SceneLODArray arrays[1] = {{lodMasks, lodFades, kGroups}};
    p.lodArrays = arrays;
    p.lodArrayCount = 1;
    p.layerCullMode = 2;
    // Zero means no distance limit, which every fourth layer gets; layer 5, for example, is cut at
    // 8 + 5 = 13.
    for (int l = 0; l < kSceneLayerCount; ++l)
        p.layerCullDistances[l] = l % 4 == 0 ? 0.0f : 8.0f + l;
    p.cameraPosition = Vector3f(1.0f, 2.0f, 3.0f);

    // The reference: every test on every node, in node order.
    std::vector<int> expected;
    const SceneRendererList list = GetRendererScene().GetDynamicList();
    for (int i = 0; i < list.count; ++i)
    {
        const SceneNode& node = list.nodes[i];
        const AABB& box = list.bounds[i];
        const bool layerOk = (p.cullingMask >> node.layer) & 1;
        const bool lodOk = node.lodMask == 0 || (lodMasks[node.lodGroupIndex] & node.lodMask) != 0;
        const Vector3f c = box.GetCenter(), e = box.GetExtent();
        // A box that only touches a plane still counts as inside, hence >= and <=.
        const bool inside = c.x + e.x >= -10 && c.x - e.x <= 10 && c.y + e.y >= -10 && c.y - e.y <= 10 &&
                            c.z + e.z >= -10 && c.z - e.z <= 10;
        const float r = p.layerCullDistances[node.layer];
        // Distance is measured from the camera to the box centre, not to its nearest point, and
        // compared squared.
        const bool near = r == 0.0f || SqrMagnitude(c - p.cameraPosition) <= r * r;
        if (layerOk && lodOk && inside && near)
            expected.push_back(i);
    }
    // Between 100 and 2500 nodes must remain, so a filter that passes nearly everything or nothing
    // cannot make the comparison meaningless.
    ASSERT_GT(expected.size(), 100u);
    ASSERT_LT(expected.size(), size_t(kCount / 4));

    ASSERT_EQ(nullptr, GetJobScheduler()) << "this suite makes its own schedulers";
    for (int workers : {0, 1, 3, 7})
    {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        ASSERT_TRUE(CreateJobScheduler(workers));
        SceneCullingResults results;
        CullScene(p, results);
        // The scheduler goes away before the results are read, so CullScene must have finished all
        // its jobs by the time it returns.
        DestroyJobScheduler();
        // Comparing whole vectors also checks the order: indices must come out in node order
        // however the jobs were split.
        EXPECT_EQ(expected, std::vector<int>(results.visible[1].begin(), results.visible[1].end()));
        // Must stop the test on a mismatch, because the loop below indexes results.nodes by the
        // expected count.
        ASSERT_EQ(expected.size(), results.nodes.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const SceneNode& node = list.nodes[expected[i]];
            EXPECT_EQ(node.renderer, results.nodes[i].renderer);
            EXPECT_EQ(node.lodMask != 0 ? CalculateLODFade(node.lodGroupIndex, node.lodMask, lodMasks, lodFades) : 0.0f,
                      results.nodes[i].lodFade);
        }
    }
    // Without a scheduler the one job runs on the calling thread.
    SceneCullingResults results;
    CullScene(p, results);
    EXPECT_EQ(expected, std::vector<int>(results.visible[1].begin(), results.visible[1].end()));
}

// The terrain's list (4) of nodes the scene does not hold: each LOD node is
// judged by the LOD array it names, a node naming an array or group that
// is not there stays out, and a hidden node stays out whatever its level.
TEST_F(RendererSceneTest, TerrainNodesReadTheLODArrayTheyNameAndHiddenOnesStayOut)
{
    // Array 0: group 1 shows level 0 (fade 0.25); array 1: group 1 shows
    // level 1 (fade 0.75), group 2 nothing. A lone level draws with minus its fade.
    const uint8_t masks0[2] = {0, 1};
    const float fades0[2] = {0.0f, 0.25f};
    const uint8_t masks1[3] = {0, 2, 0};
    const float fades1[3] = {0.0f, 0.75f, 0.0f};
    const SceneLODArray arrays[2] = {{masks0, fades0, 2}, {masks1, fades1, 3}};
    // Mask 1 is level 0 and mask 2 is level 1. Array 1 has groups 0 to 2, so group 3 is the first
    // one past its end; likewise array 2 is the first past the two arrays in the list.
    struct Case
    {
        const char* what;
        uint16_t array, group;
        uint32_t mask;
        uint8_t hidden;
        bool visible;
        float fade;
    } cases[] = {
        {"not under a group", 0, 0, 0u, 0, true, 0.0f},
        {"level 0 of array 0's group 1", 0, 1, 1u, 0, true, -0.25f},
        {"level 0 of array 1's group 1", 1, 1, 1u, 0, false, 0.0f},
        {"level 1 of array 1's group 1", 1, 1, 2u, 0, true, -0.75f},
        {"array 1's group 2 shows nothing", 1, 2, 2u, 0, false, 0.0f},
        {"a group past the array", 1, 3, 2u, 0, false, 0.0f},
        {"an array past the list", 2, 1, 2u, 0, false, 0.0f},
        {"hidden, not under a group", 0, 0, 0u, 1, false, 0.0f},
        {"hidden at a shown level", 1, 1, 2u, 1, false, 0.0f},
    };
    const int count = static_cast<int>(sizeof(cases) / sizeof(cases[0]));
    std::vector<std::unique_ptr<CountingRenderer> > renderers;
    std::vector<SceneNode> nodes(static_cast<size_t>(count));
    std::vector<AABB> bounds(static_cast<size_t>(count), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    for (int i = 0; i < count; ++i)
    {
        renderers.push_back(std::unique_ptr<CountingRenderer>(new CountingRenderer(bounds[static_cast<size_t>(i)])));
        SceneNode& node = nodes[static_cast<size_t>(i)];
        node = SceneNode();
        node.renderer = renderers.back().get();
        node.occlusionIndex = -1;
        node.lodArrayIndex = cases[i].array;
        node.lodGroupIndex = cases[i].group;
        node.lodMask = cases[i].mask;
        node.hidden = cases[i].hidden;
    }
    SceneCullingParameters p = BoxParameters();
    p.lodArrays = arrays;
    p.lodArrayCount = 2;
    // The scene itself is empty, so list 1 adds nothing and results.nodes holds only entries from
    // this list.
    p.lists[4] = SceneRendererList{bounds.data(), nodes.data(), count};
    SceneCullingResults results;
    CullScene(p, results);
    // results.nodes holds just the visible nodes, packed in list order, so it needs an index of
    // its own that advances only on a visible case.
    size_t seen = 0;
    for (int i = 0; i < count; ++i)
    {
        const bool visible = std::find(results.visible[4].begin(), results.visible[4].end(), i) != results.visible[4].end();
        EXPECT_EQ(cases[i].visible, visible) << cases[i].what;
        if (!visible)
            continue;
        ASSERT_LT(seen, results.nodes.size());
        EXPECT_EQ(renderers[static_cast<size_t>(i)].get(), results.nodes[seen].renderer) << cases[i].what;
        EXPECT_EQ(cases[i].fade, results.nodes[seen].lodFade) << cases[i].what;
        ++seen;
    }
    EXPECT_EQ(seen, results.nodes.size());
}

TEST_F(RendererSceneTest, ABadHandleIsReportedAndChangesNothing)
{
    Add(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    // With one node only handle 0 is valid: -1 is the value for no handle, 1 is just past the end
    // and 7 is far past it.
    for (int handle : {-1, 1, 7})
    {
        // A new console for each handle makes the expected count 1 each time.
        CapturedConsole console;
        EXPECT_EQ(nullptr, GetRendererScene().RemoveRenderer(handle));
        EXPECT_EQ(1, console.Count("Invalid SceneHandle")) << handle;
        EXPECT_EQ(1, GetRendererScene().GetNodeCount());
    }
}

TEST_F(RendererSceneTest, RemovalMovesTheLastNodeWithItsVisibility)
{
    RendererScene& scene = GetRendererScene();
    CountingRenderer& a = Add(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    CountingRenderer& c = Add(AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)));
    SceneCullingResults results;
    CullScene(BoxParameters(), results); // frame F: both seen
    EXPECT_EQ(1, c.becameVisible);
    scene.NotifyBecameInvisible();       // frame F+1 starts
    scene.RemoveRenderer(a.handle);      // c moves into slot 0
    EXPECT_EQ(0, c.handle);
    EXPECT_EQ(kVisibleLastFrame, scene.GetVisibility(0)) << "the byte moves as it was";
    // A camera that does not see c: c hears nothing now...
    SceneCullingParameters blind = BoxParameters();
    // Nodes added without a layer are on layer 0, so an empty mask hides them even though their
    // boxes are inside.
    blind.cullingMask = 0;
    CullScene(blind, results);
    EXPECT_EQ(1, c.becameVisible) << "no second OnBecameVisible for a moved node";
    // ...and that it went out of sight when frame F+2 starts.
    scene.NotifyBecameInvisible();
    EXPECT_EQ(1, c.becameInvisible);

    // Removing the last node moves nothing.
    CountingRenderer& d = Add(AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1)));
    // d took slot 1, the last one, so c must keep handle 0.
    scene.RemoveRenderer(d.handle);
    EXPECT_EQ(1, scene.GetNodeCount());
    EXPECT_EQ(0, c.handle);
}

TEST_F(RendererSceneTest, VisibilityIsAnnouncedOnceAndFadesTwoFramesLater)
{
    CountingRenderer& r = Add(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    RendererScene& scene = GetRendererScene();
    SceneCullingResults first, second;
    // Frame F: two cameras see it.
    scene.NotifyBecameInvisible();
    CullScene(BoxParameters(), first);
    CullScene(BoxParameters(), second);
    EXPECT_EQ(1, r.becameVisible);
    // Frame F+1: nobody sees it; the start of the frame only shifts the bits.
    scene.NotifyBecameInvisible();
    EXPECT_EQ(0, r.becameInvisible);
    // Frame F+2 starts: now it hears it.
    scene.NotifyBecameInvisible();
    EXPECT_EQ(1, r.becameInvisible);
    // The node was already reported as out of sight, so further frame starts must stay silent.
    scene.NotifyBecameInvisible();
    EXPECT_EQ(1, r.becameInvisible);
    // Seen in consecutive frames: still once.
    CullScene(BoxParameters(), first);
    scene.NotifyBecameInvisible();
    CullScene(BoxParameters(), first);
    // One call from frame F and one from the new stretch; the second cull of that stretch adds
    // none, as the node was seen the frame before.
    EXPECT_EQ(2, r.becameVisible);
}

TEST_F(RendererSceneTest, CallbacksCannotChangeTheSceneUnderTheCull)
{
    RendererScene& scene = GetRendererScene();
    CountingRenderer& disabled = Add(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    CountingRenderer& other = Add(AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)));
    // OnSceneWillRender goes only to nodes with this flag; other is left without it as the
    // control.
    scene.SetNeedsCullCallback(disabled.handle, true);
    CountingRenderer late(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    // Starts at 0, so the -1 below can come only from the refused AddRenderer.
    int lateHandle = 0;
    disabled.onWillRender = [&](CountingRenderer& self) {
        // During the cull this only marks the node as removed; taking it out at once would move
        // other into its slot while the lists are in use.
        scene.RemoveRenderer(self.handle);
        lateHandle = scene.AddRenderer(late, 0);
    };
    SceneCullingResults results;
    CullScene(BoxParameters(), results);
    EXPECT_EQ(1, disabled.willRender);
    EXPECT_EQ(0, other.willRender) << "only nodes that ask for it";
    EXPECT_EQ(-1, lateHandle) << "additions are refused while locked";
    EXPECT_EQ(2, scene.GetNodeCount()) << "the removal waits";
    EXPECT_EQ(1, scene.GetNode(disabled.handle).removed);
    // The lambda captures locals by reference while the renderer lives on in the fixture, so it is
    // cleared before those locals go out of scope.
    disabled.onWillRender = nullptr;
    CullScene(BoxParameters(), results);
    EXPECT_EQ(1u, results.nodes.size()) << "a removed node is skipped";
    // Now the marked node really leaves, and other moves from slot 1 to slot 0.
    scene.ApplyPendingRemovals();
    EXPECT_EQ(1, scene.GetNodeCount());
    EXPECT_EQ(0, other.handle);
}

TEST_F(RendererSceneTest, DirtyBoundsFollowAMovedNode)
{
    RendererScene& scene = GetRendererScene();
    CountingRenderer& a = Add(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    CountingRenderer& b = Add(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    b.bounds = AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1));
    // b is marked dirty at slot 1 and then moves to slot 0 when a leaves. The pending update must
    // follow it, or the new bounds would be lost or written to a slot that is gone.
    scene.SetBoundsDirty(b.handle);
    scene.RemoveRenderer(a.handle);
    scene.UpdateDirtyBounds();
    EXPECT_EQ(0, b.handle);
    EXPECT_EQ(5.0f, scene.GetBounds(0).GetCenter().x);
    // The flag must be cleared once the bounds are read.
    EXPECT_EQ(0, scene.GetNode(0).boundsDirty);
}
}
