/*
 * Runs managed probe groups of DynamicGIChecks and checks what they did to the native lightmap
 * settings and the realtime GI runtime. The fixture starts a player, takes scoped lightmap
 * settings and keeps a raw pointer into them. A test first brings the runtime and the scene
 * mapping into the state it needs, then calls a group by name. The group answers with text, mostly
 * an empty string for success, and the test goes on to read the native side.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Tests/GI/ScopedLightmapSettings.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace dynamic_gi_script_tests
{
using namespace MonoTest;

class DynamicGIScriptTest : public PlayerScriptTest
{
protected:
    void SetUp() override
    {
        PlayerScriptTest::SetUp();
        scoped.reset(new ScopedLightmapSettings());
        settings = scoped->Get();
        ASSERT_NE(nullptr, settings);
    }
    void TearDown() override
    {
        // One test destroys the runtime, so it is created again before the scoped settings are
        // given back.
        if (!HasGIRuntime())
            CreateGIRuntime();
        scoped.reset();
    }
    std::string Run(const char* group)
    {
        ScriptingInvocation invocation;
        ScriptingObjectPtr report = CallProbe("DynamicGIChecks", group, invocation);
        EXPECT_NE(nullptr, report) << console.Text();
        // The substitute text differs from the empty success answer, and atoi turns it into 0, so
        // callers stop on it too.
        return report != nullptr ? ToText(report) : std::string("no report");
    }

    std::unique_ptr<ScopedLightmapSettings> scoped;
    LightmapSettings* settings = nullptr;
};

TEST_F(DynamicGIScriptTest, WithoutRealtimeGIOnlyTheSettingsWork)
{
    DestroyGIRuntime();
    EXPECT_EQ("", Run("WithoutRuntime"));
    EXPECT_EQ(2.5f, settings->GetGISettings().m_IndirectOutputScale);
    EXPECT_EQ(0.5f, settings->GetGISettings().m_TemporalCoherenceThreshold);
}

TEST_F(DynamicGIScriptTest, WithRealtimeGITheRequestsReachIt)
{
    ASSERT_TRUE(HasGIRuntime());
    EXPECT_EQ("", Run("WithRuntime"));
}

// A terrain of 2 x 2 chunk systems: its whole alphamap in texels asks for
// all four, its lower-left quarter for the first; a destroyed terrain is
// refused in the managed code.
TEST_F(DynamicGIScriptTest, TerrainRectanglesQueueTheChunksUnderThem)
{
    ASSERT_TRUE(HasGIRuntime());
    const int terrain = std::atoi(Run("MakeTerrain").c_str());
    ASSERT_NE(0, terrain);
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    EnlightenRendererInformation renderer;
    renderer.renderer.SetInstanceID(terrain);
    mapping.m_Renderers.push_back(renderer);
    for (int i = 0; i < 4; ++i)
    {
        EnlightenSystemInformation system;
        // Hashes start at 1, so chunk 0 has hash 1, the value expected for the lower-left quarter.
        system.inputSystemHash.hashData.u32[0] = static_cast<uint32_t>(i + 1);
        mapping.m_Systems.push_back(system);
    }
    EnlightenTerrainChunksInformation chunks;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 2;
    mapping.m_TerrainChunks.push_back(chunks);
    mapping.BuildRendererLookup();
    EnlightenRuntimeManager& runtime = *GetGIRuntime();

    EXPECT_EQ("", Run("TerrainRectangles"));
    EXPECT_EQ(4u, runtime.GetMaterialUpdateList().size());
    // Without this the four entries would still be there when the quarter is counted.
    runtime.Reset(); // empties the list
    EXPECT_EQ("", Run("TerrainQuarter"));
    ASSERT_EQ(1u, runtime.GetMaterialUpdateList().size());
    EXPECT_EQ(1u, runtime.GetMaterialUpdateList()[0].hashData.u32[0]);
    runtime.Reset();
}

TEST_F(DynamicGIScriptTest, TheDebugViewStateIsScriptable)
{
    EXPECT_EQ("", Run("DebugView"));
}
}
