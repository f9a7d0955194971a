/*
 * Runs object light culling on hand-built lights and nodes, then checks which lights each node
 * receives and, where rank matters, in what order. The fixture describes each light twice, as a
 * real component and as a record, and the record's position in the active list is the light index
 * the tests expect. Tests add lights first, then nodes, adjust records if needed, and cull.
 * Culling fills the shared result lists, from which one node's run is read back. Lights and nodes
 * persist between culls within a test, so a second cull shows the effect of a single change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/TransformType.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Culling/ObjectLightCulling.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Tests/Common/ClassesReady.h"

namespace object_light_culling_tests
{
class ObjectLightCullingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        // The manager is created when none exists yet and stays in place afterwards; teardown
        // destroys just the objects the test made.
        if (GetLightManagerPtr() == nullptr)
            CreateLightManager();
    }
    void TearDown() override
    {
        for (Orvix::GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
    }

    // A light at `position` looking along +z, as the camera's culling would list it.
    Light& AddLight(int type, const Vector3f& position, float intensity = 1.0f, int renderMode = 0)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("light", true, 0, "Transform", "Light", nullptr);
        m_Objects.push_back(go);
        Light& light = *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
        light.SetType(type);
        light.SetIntensity(intensity);
        light.SetRange(5.0f);
        light.SetSpotAngle(30.0f);
        go->GetTransformComponent()->SetLocalPosition(position);
        light.OnTransformChanged();
        // The record holds copies of the values, so a test can change its mask or lightmap kind
        // without touching the component. Its place in the list is the index reported later.
        ActiveLight record = ActiveLight();
        record.light = &light;
        record.type = type;
        record.renderMode = renderMode;
        record.cullingMask = 0xFFFFFFFFu;
        record.position = position;
        record.range = 5.0f;
        record.luminance = intensity;
        record.fade = 1.0f;
        const float r = 5.0f;
        // A spot looks along +z, so its box starts at the light and ends at its range: for a light
        // at z = 0 it spans z 0 to 5. A point light's box extends 5 both ways on each axis.
        record.bounds = type == kLightTypeSpot ? AABB(position + Vector3f(0, 0, r * 0.5f), Vector3f(r, r, r * 0.5f))
                                               : AABB(position, Vector3f(r, r, r));
        active.lights.push_back(record);
        return light;
    }
    void AddNode(const Vector3f& centre, int layer = 0)
    {
        nodes.push_back(VisibleRenderNode{nullptr, AABB(centre, Vector3f(0.5f, 0.5f, 0.5f)), layer, 0.0f});
    }
    std::vector<int> LightsOf(int node) const
    {
        std::vector<int> out;
        // A node's run ends where the next one starts, which is why the offsets need one entry
        // more than there are nodes. Equal neighbouring offsets mean an empty run.
        for (int i = lists.objectLightOffsets[node]; i < lists.objectLightOffsets[node + 1]; ++i)
            out.push_back(lists.objectLights[i].lightIndex);
        return out;
    }
    void Cull(const ObjectLightNodeInfo* info = nullptr)
    {
        JobFence fence;
        ScheduleObjectLightCulling(fence, nodes.data(), info, static_cast<int>(nodes.size()), active, lists);
        // The jobs work on the fixture's own arrays, so the lists may be read, and nodes or lights
        // changed, only once this wait returns.
        SyncFence(fence);
    }

    ActiveLights active;
    std::vector<VisibleRenderNode> nodes;
    ObjectLightLists lists;
    std::vector<Orvix::GameObject*> m_Objects;
};

TEST_F(ObjectLightCullingTest, EachNodeGetsTheLightsThatReachItMostImportantFirst)
{
    AddLight(kLightTypeDirectional, Vector3f(0, 0, 0), 0.2f);
    AddLight(kLightTypePoint, Vector3f(0, 0, 0), 1.0f); // 0.5 at the first node
    AddLight(kLightTypeSpot, Vector3f(10, 0, 0), 4.0f); // 0.4 at the second
    AddNode(Vector3f(0, 1, 0));    // near the point light
    AddNode(Vector3f(10, 0, 3));   // in front of the spot
    AddNode(Vector3f(10, 0, -3));  // behind the spot
    AddNode(Vector3f(0, 1, 0), 4); // on a layer the point light leaves out
    // This node sits exactly where the first one does, so the cleared bit 4 alone explains why it
    // loses the point light. The sun's mask stays full and still reaches it.
    active.lights[1].cullingMask = ~(1u << 4);
    Cull();
    ASSERT_EQ(5u, lists.objectLightOffsets.size()) << "one run per node, plus the end";
    EXPECT_EQ((std::vector<int>{1, 0}), LightsOf(0)) << "the near point light outranks the dim sun";
    EXPECT_EQ((std::vector<int>{2, 0}), LightsOf(1));
    // The node's box spans z -3.5 to -2.5, outside the spot's 0 to 5, and lies 9.5 units in x from
    // the point light of range 5. That leaves the sun.
    EXPECT_EQ((std::vector<int>{0}), LightsOf(2));
    EXPECT_EQ((std::vector<int>{0}), LightsOf(3));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(1, lists.hasLights[i]);

    // A sun with shadows counts sixteen times.
    active.lights[0].light->SetShadows(1);
    Cull();
    // The sun now weighs 0.2 * 16 = 3.2, ahead of the point light's 0.5.
    EXPECT_EQ((std::vector<int>{0, 1}), LightsOf(0));
}

// A node on a layer of 32 or more is in no light's mask, even one that
// takes every layer; layer 40 is not layer 8.
TEST_F(ObjectLightCullingTest, ANodePastTheMaskLayersGetsNoLight)
{
    AddLight(kLightTypeDirectional, Vector3f(0, 0, 0), 1.0f);
    AddNode(Vector3f(0, 1, 0), 8);
    // With 32 mask bits, a layer number wrapped at 32 would turn 40 into 8 and 32 into 0, and the
    // full mask would accept both. The layer 8 node proves the light does reach this spot.
    AddNode(Vector3f(0, 1, 0), 40);
    AddNode(Vector3f(0, 1, 0), 32);
    Cull();
    EXPECT_EQ((std::vector<int>{0}), LightsOf(0));
    EXPECT_TRUE(LightsOf(1).empty());
    EXPECT_TRUE(LightsOf(2).empty());
}

TEST_F(ObjectLightCullingTest, RenderModesBiasAndBakedLightsAreLeftToLightmaps)
{
    // Intensities run against the render modes: the brightest light has mode 2 and must come last,
    // the faintest has mode 1 and must come first. Sorting by brightness alone would give 1, 0, 2.
    AddLight(kLightTypePoint, Vector3f(0, 0, 0), 0.1f);
    AddLight(kLightTypePoint, Vector3f(0, 0, 0), 8.0f, 2);
    AddLight(kLightTypePoint, Vector3f(0, 0, 0), 0.01f, 1);
    AddNode(Vector3f(0, 0, 0));
    AddNode(Vector3f(0, 0, 0));
    Cull();
    EXPECT_EQ((std::vector<int>{2, 0, 1}), LightsOf(0)) << "important first, not important last";
    // The third entry of the first run is light 1. The node is centred on it, so its full
    // intensity of 8 counts, less 1000 for mode 2, giving -992.
    EXPECT_NEAR(8.0f - 1000.0f, lists.objectLights[lists.objectLightOffsets[0] + 2].importance, 0.01f);

    active.lights[0].lightmapKind = 1;
    // Entries pair with nodes by index, so the array needs one for each node.
    ObjectLightNodeInfo info[2];
    info[0].skipBaked = true;
    info[1].needsLights = false;
    Cull(info);
    EXPECT_EQ((std::vector<int>{2, 1}), LightsOf(0)) << "a lightmapped node skips baked lights";
    EXPECT_TRUE(LightsOf(1).empty()) << "a node the loop lights itself gets none";
    // The node keeps its place in the offsets with an empty run, and its flag must drop to 0 as
    // well.
    EXPECT_EQ(0, lists.hasLights[1]);
}

// A thin plank turned 45 degrees about y runs along x = -z; its world box
// also holds the far corners around x = z, which no light there reaches.
TEST_F(ObjectLightCullingTest, SpotAndPointLightsTestTheNodesOwnTurnedBox)
{
    AddLight(kLightTypePoint, Vector3f(5.5f, 0, 5.5f));  // 2.7 from the world box, 7.8 from the plank
    // At x = 3.2 the plank lies at z = -3.2, behind this light at z = -1, and the cone opens
    // towards +z, away from it.
    AddLight(kLightTypeSpot, Vector3f(3.2f, 0, -1.0f));  // its cone crosses only the world box
    AddLight(kLightTypePoint, Vector3f(2.5f, 0, -6.0f)); // 2.5 from the plank's end
    AddLight(kLightTypeSpot, Vector3f(2.0f, 0, -4.0f));  // aimed at the plank at (2, 0, -2)
    struct Case
    {
        const char* name;
        Vector3f localExtent;
        Vector3f scale;
        int transformType;
    };
    // Each case gives the same plank in the world, half length 5 (5 * 1, 2.5 * 2, 1 * 5) and half
    // thickness 0.05, so one expected result serves all three transform types.
    const Case cases[] = {
        {"turned", Vector3f(5.0f, 0.05f, 0.05f), Vector3f(1, 1, 1), kNoScaleTransform},
        {"turned and scaled", Vector3f(2.5f, 0.025f, 0.025f), Vector3f(2, 2, 2), kUniformScaleTransform},
        {"turned and stretched", Vector3f(1.0f, 0.05f, 0.05f), Vector3f(5, 1, 1), kNonUniformScaleTransform},
    };
    for (const Case& c : cases)
    {
        ObjectLightNodeInfo info;
        info.hasTransform = true;
        info.transformType = c.transformType;
        info.localBounds = AABB(Vector3f(0, 0, 0), c.localExtent);
        info.worldMatrix.SetTRS(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f / 4.0f),
                                c.scale);
        AABB world;
        // Turned by 45 degrees, the box's half size in x and z is about (5 + 0.05) * 0.707 = 3.57.
        TransformAABB(info.localBounds, info.worldMatrix, world);
        nodes.assign(1, VisibleRenderNode{nullptr, world, 0, 0.0f});
        // Without node info the world box is what gets tested. This control shows that the two
        // lights missing later are dropped by the finer test, not by being out of reach of the
        // box.
        Cull();
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), [&] {
            std::vector<int> all = LightsOf(0);
            // Sorted because this test is about which lights reach the plank, not their rank.
            std::sort(all.begin(), all.end());
            return all;
        }()) << c.name << ": the world box meets all four";
        Cull(&info);
        std::vector<int> reaching = LightsOf(0);
        std::sort(reaching.begin(), reaching.end());
        EXPECT_EQ((std::vector<int>{2, 3}), reaching) << c.name;
    }
}

TEST_F(ObjectLightCullingTest, JobsGiveTheSameListsAsOneThread)
{
    for (int l = 0; l < 6; ++l)
        AddLight(kLightTypePoint, Vector3f(float(l) * 3.0f, 0, 0), 1.0f + l);
    // Nodes form a grid 20 wide with rows 0.5 apart: node 45 is at x = 5, y = 1. From y = 6 up, a
    // box's lower edge is at least 5.5, beyond the range of 5, so the run lengths include zero.
    for (int n = 0; n < 400; ++n)
        AddNode(Vector3f(float(n % 20), float(n / 20) * 0.5f, 0));
    Cull();
    // Copied because the second cull writes into the same lists.
    const dynamic_array<int> offsets = lists.objectLightOffsets;
    std::vector<int> single;
    for (const ObjectLight& light : lists.objectLights)
        single.push_back(light.lightIndex);
    // A scheduler that already exists is used and left alone; only one created here is destroyed,
    // after the cull has waited for its jobs.
    const bool own = GetJobScheduler() == nullptr;
    if (own)
    {
        ASSERT_TRUE(CreateJobScheduler(3));
    }
    Cull();
    if (own)
        DestroyJobScheduler();
    std::vector<int> parallel;
    for (const ObjectLight& light : lists.objectLights)
        parallel.push_back(light.lightIndex);
    EXPECT_EQ(single, parallel);
    // The flat index list cannot show where runs split: {0}, {1} and {0, 1}, {} both read 0, 1,
    // but their offsets are 0, 1, 2 and 0, 2, 2.
    EXPECT_TRUE(std::equal(offsets.begin(), offsets.end(), lists.objectLightOffsets.begin()));
}
}
