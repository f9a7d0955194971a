/*
 * Steps a debug selection through the renderers of a realtime GI mapping and checks which entry,
 * object and system each step lands on. The fixture installs scoped lightmap settings, and Scene
 * fills their mapping with one real game object per renderer entry, so instance IDs can be
 * compared with what the state reports. The state is never handed the mapping; it reaches it
 * through the current settings, so Scene has to run before any cycling.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/GI/GIDebugVisualisation.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GI/ScopedLightmapSettings.h"

namespace gi_debug_visualisation_tests
{
class GIDebugVisualisationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        scoped.reset(new ScopedLightmapSettings());
        settings = scoped->Get();
        // A fatal failure here skips the test body, so Scene can use settings unchecked; TearDown
        // still runs.
        ASSERT_NE(nullptr, settings);
    }
    void TearDown() override
    {
        // Destroys whatever is still in objects, so a test that destroys one itself must also take
        // it off the list.
        for (Orvix::GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        scoped.reset();
    }
    // Renderers r0..r(n-1); renderer i lies in system systemOf[i].
    void Scene(const std::vector<int>& systemOf)
    {
        EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
        int systems = 0;
        // The system count is the highest ID plus one: {0, 0, 1, 1, 2} gives 3 systems, an empty
        // list none.
        for (int s : systemOf)
            systems = std::max(systems, s + 1);
        for (int s = 0; s < systems; ++s)
        {
            EnlightenSystemInformation system;
            // The first hash word is 50 + s, so the hash alone tells which system is selected:
            // system 4 reads 54.
            system.inputSystemHash.hashData.u32[0] = static_cast<uint32_t>(50 + s);
            mapping.m_Systems.push_back(system);
        }
        for (int s : systemOf)
        {
            Orvix::GameObject* go = CreateGameObjectWithComponents("r", true, 0, "Transform", nullptr);
            objects.push_back(go);
            EnlightenRendererInformation renderer;
            // Objects and mapping entries are appended together, which keeps objects[i] and
            // m_Renderers[i] the same renderer.
            renderer.renderer.SetInstanceID(go->GetInstanceID());
            renderer.systemId = s;
            mapping.m_Renderers.push_back(renderer);
        }
    }

    GIDebugVisualisationState state;
    std::unique_ptr<ScopedLightmapSettings> scoped;
    LightmapSettings* settings = nullptr;
    std::vector<Orvix::GameObject*> objects;
};

TEST_F(GIDebugVisualisationTest, SkippingInstancesWrapsAround)
{
    Scene({0, 1, 2, 3, 4});
    // Steps are taken modulo the five entries: 0 - 1 wraps to 4, and the later 4 + 7 = 11 wraps to
    // 1.
    state.CycleSkipInstances(-1);
    EXPECT_EQ(4, state.GetIndex());
    EXPECT_EQ(objects[4]->GetInstanceID(), state.GetObject());
    EXPECT_EQ(54u, state.GetSystem().hashData.u32[0]);
    state.CycleSkipInstances(7);
    EXPECT_EQ(1, state.GetIndex());
    EXPECT_EQ(objects[1]->GetInstanceID(), state.GetObject());
}

TEST_F(GIDebugVisualisationTest, SkippingSystemsPassesEntriesOfTheCurrentSystem)
{
    Scene({0, 0, 1, 1, 2});
    state.CycleSkipInstances(0); // r0, system 0
    // From r0 the next entry, r1, is still in system 0 and is passed over; r2 is the first of
    // system 1.
    state.CycleSkipSystems(1);
    EXPECT_EQ(2, state.GetIndex());
    state.CycleSkipSystems(2); // r4 (system 2), then r0 (system 0)
    EXPECT_EQ(0, state.GetIndex());
    // Going back from r0 wraps to r4, whose system 2 already differs from system 0.
    state.CycleSkipSystems(-1);
    EXPECT_EQ(4, state.GetIndex());
}

TEST_F(GIDebugVisualisationTest, OneSystemOnlyLeavesTheSelection)
{
    Scene({0, 0, 0});
    state.CycleSkipInstances(1);
    // No entry has another system, so the search has to end after a round without a match and
    // leave index 1 alone.
    state.CycleSkipSystems(3);
    EXPECT_EQ(1, state.GetIndex());
    state.CycleSkipSystems(0);
    EXPECT_EQ(1, state.GetIndex());
}

TEST_F(GIDebugVisualisationTest, ChangingTheCycleModeClearsTheSelection)
{
    Scene({0, 1, 2});
    EXPECT_EQ(3, state.GetTextureKind());
    state.CycleSkipInstances(2);
    // A real change of mode drops index 2 back to 0.
    state.SetCycleMode(true);
    EXPECT_TRUE(state.GetCycleMode());
    EXPECT_EQ(0, state.GetIndex());
    EXPECT_EQ(objects[0]->GetInstanceID(), state.GetObject()); // selected afresh
    EXPECT_GT(state.GetNextStepTime(), 0.0);
    state.CycleSkipInstances(1);
    state.SetCycleMode(true); // unchanged: keeps the index
    EXPECT_EQ(1, state.GetIndex());
    // Switching off leaves no object selected, whereas switching on picked r0 at once.
    state.SetCycleMode(false);
    EXPECT_EQ(0, state.GetIndex());
    EXPECT_EQ(0, state.GetObject());
}

TEST_F(GIDebugVisualisationTest, AGoneRendererOnlyMovesTheIndex)
{
    Scene({0, 1});
    state.CycleSkipInstances(0);
    // The mapping still lists the destroyed renderer. The step therefore reaches index 1, but that
    // ID no longer leads to an object and the earlier selection stays.
    DestroyGameObjectHierarchy(*objects[1]);
    objects.pop_back();
    state.CycleSkipInstances(1);
    EXPECT_EQ(1, state.GetIndex());
    EXPECT_EQ(objects[0]->GetInstanceID(), state.GetObject());
}

TEST_F(GIDebugVisualisationTest, ATerrainIsListedOnceAtItsFirstChunk)
{
    Scene({0, 1});
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    // The first renderer is a terrain of two chunk systems (0 and 1) and a second entry.
    EnlightenRendererInformation again = mapping.m_Renderers[0];
    // This is a copy, so entry 0 keeps system 0. The entries become r0 (system 0), r1 (system 1)
    // and r0 again (system 1).
    again.systemId = 1;
    mapping.m_Renderers.push_back(again);
    mapping.m_Systems[0].rendererIndex = 0;
    mapping.m_Systems[1].rendererIndex = 2;
    EnlightenTerrainChunksInformation chunks;
    // Two by one chunks counted from system 0 cover systems 0 and 1.
    chunks.firstSystemId = 0;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 1;
    mapping.m_TerrainChunks.push_back(chunks);
    std::vector<GIDebugVisualisationState::CycleEntry> list;
    GIDebugVisualisationState::BuildCycleList(list);
    // Three entries give two list items, because the terrain's second entry is left out.
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(objects[0]->GetInstanceID(), list[0].instanceID);
    EXPECT_EQ(objects[1]->GetInstanceID(), list[1].instanceID);
}
}
