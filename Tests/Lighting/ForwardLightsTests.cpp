/*
 * Checks how an object's list of lights is turned into a packed block of pixel lights, vertex
 * lights and a spherical harmonics probe. Light components are created for real, but their
 * ActiveLight records are filled in by hand, so no cull runs and a test can change single fields.
 * ComputeForwardLightsForObject appends its block to a byte buffer shared by the fixture, and the
 * tests read it back in place. Compute empties that buffer first, so a block has to be examined
 * before the next call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Common/ClassesReady.h"

namespace forward_lights_tests
{
class ForwardLightsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        // Created once and not destroyed in TearDown, so later tests find the manager already
        // there.
        if (GetLightManagerPtr() == nullptr)
            CreateLightManager();
        ambient.SetZero();
        // 0.25 is exact in binary, so tests can use EXPECT_EQ to tell the ambient (0.25) from no
        // ambient (0).
        ambient.sh[0] = 0.25f;
        object.layer = 0;
        object.hasLights = true;
        object.worldBounds = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        object.flags = 0;
        object.pixelLightCount = 2;
        object.deviceLightLimit = 8;
        object.ambient = &ambient;
    }
    void TearDown() override
    {
        for (Orvix::GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
    }

    // An active light of a new light of that type at x on the +x axis.
    void AddActive(int type, float x, int renderMode = 0)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("light", true, 0, "Transform", "Light", nullptr);
        m_Objects.push_back(go);
        Light& light = *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
        light.SetType(type);
        light.SetRange(10.0f);
        go->GetTransformComponent()->SetLocalPosition(Vector3f(x, 0.0f, 0.0f));
        light.OnTransformChanged();
        // Filled by hand as a fully visible, unfaded light. The mask has every bit set, so the
        // light reaches an object on any layer until a test narrows it.
        ActiveLight record = ActiveLight();
        record.light = &light;
        record.type = type;
        record.renderMode = renderMode;
        record.cullingMask = 0xFFFFFFFFu;
        record.visibleOnScreen = true;
        record.fade = 1.0f;
        // Read before push_back, so the index is the record's own slot: the third light added gets
        // 2. The ObjectLight entries in the tests use the same numbers.
        record.lightIndex = static_cast<int>(active.lights.size());
        active.lights.push_back(record);
        if (type == kLightTypeDirectional)
            active.numDirectionalLights++;
    }

    // Runs the selection with `object` as the only block in the buffer and returns a reference
    // into `blocks`. The next call clears and refills that storage, so the reference must not be
    // used after it.
    const ForwardLightsBlock& Compute(const std::vector<ObjectLight>& list)
    {
        blocks.clear();
        const size_t offset = ComputeForwardLightsForObject(blocks, list.data(), static_cast<int>(list.size()), active, object);
        EXPECT_EQ(0u, offset);
        const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(blocks.data());
        EXPECT_EQ(block.GetSize(), blocks.size());
        return block;
    }
    static std::vector<int> LightsOf(const ForwardLightsBlock& block)
    {
        // Pixel light indices come first and vertex light indices follow directly, so one range
        // covers both. The main light is not among them, and a light that fades between the two
        // groups appears twice.
        return std::vector<int>(block.GetLights(), block.GetLights() + block.numPixelLights + block.numVertexLights);
    }
    static std::vector<ObjectLight> Falling(int count)
    {
        std::vector<ObjectLight> list;
        // Falling(3) gives {0, 3}, {1, 2}, {2, 1}: the values fall as the indices rise.
        for (int i = 0; i < count; ++i)
            list.push_back(ObjectLight{i, float(count - i)});
        return list;
    }

    ActiveLights active;
    ForwardLightsObject object;
    SphericalHarmonicsL2 ambient;
    dynamic_array<uint8_t> blocks;
    std::vector<Orvix::GameObject*> m_Objects;
};

TEST_F(ForwardLightsTest, TheLastPixelLightFadesIntoTheFirstVertexLight)
{
    for (int i = 0; i < 3; ++i)
        AddActive(kLightTypePoint, 2.0f + i);
    const std::vector<ObjectLight> list = {{0, 5.0f}, {1, 4.0f}, {2, 3.0f}};
    const ForwardLightsBlock& block = Compute(list);
    EXPECT_EQ(-1, block.mainLight);
    EXPECT_EQ(2, block.numPixelLights);
    EXPECT_EQ(2, block.numVertexLights);
    EXPECT_EQ((std::vector<int>{0, 1, 1, 2}), LightsOf(block));
    // The expected fade lies 0.00025 below one half, so a tolerance of 1e-5 still tells it from an
    // even split.
    EXPECT_NEAR(0.49975f, block.lastPixelLightFade, 1e-5f);
    EXPECT_NEAR(0.50025f, 1.0f - block.lastPixelLightFade, 1e-5f) << "the vertex copy's share";
    EXPECT_EQ(1.0f, block.lastVertexLightFade);
    EXPECT_EQ(0.25f, block.sh.sh[0]) << "the ambient probe";
}

TEST_F(ForwardLightsTest, EightLightsSplitIntoPixelVertexAndProbeLights)
{
    for (int i = 0; i < 8; ++i)
        AddActive(kLightTypePoint, 2.0f + i);
    const ForwardLightsBlock& block = Compute(Falling(8));
    EXPECT_EQ(2, block.numPixelLights);
    EXPECT_EQ(4, block.numVertexLights);
    EXPECT_EQ((std::vector<int>{0, 1, 1, 2, 3, 4}), LightsOf(block)) << "entry 5 falls out for the faded copy";
    EXPECT_GT(block.sh.sh[0], 0.25f) << "entries 6 and 7 light through the probe";

    // Without pixel lights an important light still gets a pass.
    object.pixelLightCount = 0;
    // Render mode 1 gets light 3 a pixel pass despite the budget of zero, and puts it ahead of
    // lights 0 to 2, whose values are larger.
    active.lights[3].renderMode = 1;
    const ForwardLightsBlock& none = Compute(Falling(8));
    EXPECT_EQ(1, none.numPixelLights);
    EXPECT_EQ(3, none.GetLights()[0]);
    EXPECT_EQ(4, none.numVertexLights);
    object.flags = kForwardLightsNoPixelLights;
    EXPECT_EQ(0, Compute(Falling(8)).numPixelLights) << "unless the pass takes none";
}

TEST_F(ForwardLightsTest, MainLightAndLightmappedObjects)
{
    AddActive(kLightTypeDirectional, 0.0f);
    // AddActive counts a directional light but declares no main light, so the test does. The main
    // light takes nothing from the pixel budget: lights 1 and 2 still fill both places.
    active.hasMainLight = true;
    for (int i = 0; i < 4; ++i)
        AddActive(kLightTypePoint, 2.0f + i);
    const ForwardLightsBlock& lit = Compute(Falling(5));
    EXPECT_EQ(0, lit.mainLight);
    EXPECT_EQ((std::vector<int>{1, 2, 2, 3, 4}), LightsOf(lit)) << "the main light is not listed again";

    object.flags = kForwardLightsLightmapped;
    active.lights[1].lightmapKind = 1;
    const ForwardLightsBlock& baked = Compute(Falling(5));
    EXPECT_EQ(0, baked.mainLight);
    EXPECT_EQ(0, baked.numVertexLights) << "a lightmapped object drops its other lights";
    EXPECT_EQ(2, baked.numPixelLights);

    // A main light on another layer is neither listed for the object nor leads.
    active.lights[0].cullingMask = 2;
    object.flags = 0;
    std::vector<ObjectLight> list = Falling(5);
    // The entry for slot 0 goes while hasMainLight stays true. Mask 2 lacks the bit of layer 0 (1
    // << 0), so mainLight has to come out as -1.
    list.erase(list.begin());
    const ForwardLightsBlock& other = Compute(list);
    EXPECT_EQ(-1, other.mainLight);
    EXPECT_EQ((std::vector<int>{1, 2, 2, 3, 4}), LightsOf(other));
}

TEST_F(ForwardLightsTest, AProbeUserTakesNoAmbientEvenWithoutAProbe)
{
    AddActive(kLightTypePoint, 2.0f, 1);
    const std::vector<ObjectLight> list = Falling(1);
    object.usesProbes = true;
    EXPECT_EQ(0.0f, Compute(list).sh.sh[0]) << "no probe found: the ambient is still left out";

    SphericalHarmonicsL2 probe;
    probe.SetZero();
    probe.sh[0] = 0.5f;
    object.probe = &probe;
    EXPECT_EQ(0.5f, Compute(list).sh.sh[0]) << "the probe alone";

    object.usesProbes = false;
    // The probe is a local variable and the fixture outlives it, so the pointer is cleared before
    // the test ends.
    object.probe = nullptr;
    EXPECT_EQ(0.25f, Compute(list).sh.sh[0]) << "the ambient for other renderers";
}

TEST_F(ForwardLightsTest, OffscreenLightsNeverLightAnObject)
{
    for (int i = 0; i < 3; ++i)
        AddActive(kLightTypePoint, 2.0f + i);
    active.lights[0].isOffscreen = true;
    const ForwardLightsBlock& block = Compute(Falling(3));
    EXPECT_EQ((std::vector<int>{1, 2}), LightsOf(block));
    // Light 0 is still marked offscreen, yet it is expected first here: the vertex-lit list is
    // simply the first deviceLightLimit entries, 2 of 3. The probe is expected to be zero although
    // the ambient is 0.25.
    object.flags = kForwardLightsVertexLit;
    object.deviceLightLimit = 2;
    const ForwardLightsBlock& vertexLit = Compute(Falling(3));
    EXPECT_EQ(0, vertexLit.numPixelLights);
    EXPECT_EQ((std::vector<int>{0, 1}), LightsOf(vertexLit)) << "vertex-lit objects take the first lights the device holds";
    EXPECT_EQ(0.0f, vertexLit.sh.sh[0]);
}

TEST_F(ForwardLightsTest, BlocksFollowEachOtherWithTheirIndices)
{
    for (int i = 0; i < 3; ++i)
        AddActive(kLightTypePoint, 2.0f + i);
    const std::vector<ObjectLight> list = Falling(3);
    blocks.clear();
    ComputeForwardLightsForObject(blocks, list.data(), 3, active, object);
    // The first block carries four indices (0, 1, 1, 2), hence the 4 in the expected offset.
    // Offsets are kept rather than pointers because appending may move the buffer.
    const size_t second = ComputeForwardLightsForObject(blocks, list.data(), 1, active, object);
    EXPECT_EQ(sizeof(ForwardLightsBlock) + 4 * sizeof(int32_t), second);
    EXPECT_EQ(0u, second % 4) << "indices and the next block stay 4-aligned";
    const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(blocks.data() + second);
    EXPECT_EQ(1, block.numPixelLights);
    EXPECT_EQ(0, block.GetLights()[0]);
}

// Every drawn object takes this path: once warm, eight pixel lights and
// four vertex lights take no heap room, and the block is the first one's.
TEST_F(ForwardLightsTest, AWarmObjectWithManyLightsAllocatesNothing)
{
    // The eight lights in render mode 1 all become pixel lights, past the pixelLightCount of 2.
    for (int i = 0; i < 12; ++i)
        AddActive(kLightTypePoint, 2.0f + i, i < 8 ? 1 : 0);
    const std::vector<ObjectLight> list = Falling(12);
    const std::vector<int> first = LightsOf(Compute(list));
    ASSERT_EQ(12u, first.size());
    // Room is made before counting starts, so growth of the buffer does not show up as an
    // allocation of the measured call.
    blocks.reserve(blocks.size() * 2);

    SetAllocationCounting(true);
    blocks.clear();
    ComputeForwardLightsForObject(blocks, list.data(), 12, active, object);
    SetAllocationCounting(false);
    uint32_t allocations = 0;
    for (int label = 0; label < kMemLabelCount; ++label)
        allocations += GetAllocationCount(label);
    EXPECT_EQ(0u, allocations);
    const ForwardLightsBlock& warm = *reinterpret_cast<const ForwardLightsBlock*>(blocks.data());
    EXPECT_EQ(8, warm.numPixelLights);
    EXPECT_EQ(first, LightsOf(warm));
}
}
