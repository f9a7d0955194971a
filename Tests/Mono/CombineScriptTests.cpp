#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Meshes/Renderers/LineRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/TrailRenderer.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace combine_script_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/CombineChecks.cs; each
// returns its failed expectations, one per line.
class CombineScriptTest : public ::testing::Test
{
protected:
    std::string Run(const char* group)
    {
        if (!LaunchPlayerWithTestScripts())
            return "player did not launch";
        ScriptingInvocation invocation;
        ScriptingObjectPtr report = CallProbe("CombineChecks", group, invocation);
        return report != nullptr ? ToText(report) : "no report:\n" + console.Text();
    }

    template<class T>
    T* Probe(const char* group)
    {
        if (!LaunchPlayerWithTestScripts())
            return nullptr;
        ScriptingInvocation invocation;
        return ObjectCast<T>(ScriptingObjectToObject(CallProbe("CombineChecks", group, invocation)));
    }

    CapturedConsole console;
};

TEST_F(CombineScriptTest, CombineMeshesMergesAndReversesMirroredInstances)
{
    EXPECT_EQ("", Run("CombineMeshes")) << console.Text();
}

TEST_F(CombineScriptTest, AnEmptyBatchIsAnEmptyMeshOfThatName)
{
    EXPECT_EQ("", Run("EmptyBatch")) << console.Text();
}

TEST_F(CombineScriptTest, StaticBatchingCombinesOnceIntoAnUnreadableMesh)
{
    EXPECT_EQ("", Run("StaticBatch")) << console.Text();
}

TEST_F(CombineScriptTest, AMirroredSubmeshIsCombinedReversedAndTheMeshLocked)
{
    Mesh* mesh = Probe<Mesh>("MirroredSubmesh");
    ASSERT_NE(nullptr, mesh) << console.Text();
    EXPECT_FALSE(mesh->GetIsReadable());
    EXPECT_STREQ("Pair", mesh->GetName());
    ASSERT_EQ(2u, mesh->GetSubMeshCount());
    // The indices stay in memory for the batch draws.
    std::vector<uint32_t> first, second;
    mesh->GetIndices(0, first);
    mesh->GetIndices(1, second);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 2, 3}), first);
    EXPECT_EQ((std::vector<uint32_t>{7, 6, 4, 6, 5, 4}), second);
}

TEST_F(CombineScriptTest, SurplusMaterialsAreDroppedWithAWarning)
{
    EXPECT_EQ("", Run("ExtraMaterials")) << console.Text();
    EXPECT_TRUE(console.Contains("has 3 materials but its mesh has only 2 submeshes")) << console.Text();
}

TEST_F(CombineScriptTest, LineCallsReachTheRenderer)
{
    LineRenderer* line = Probe<LineRenderer>("ColouredLine");
    ASSERT_NE(nullptr, line) << console.Text();
    const LineParameters& parameters = line->GetParameters();
    EXPECT_EQ(255, parameters.m_StartColor.r);
    EXPECT_EQ(0, parameters.m_StartColor.g);
    EXPECT_EQ(128, parameters.m_StartColor.b);
    EXPECT_EQ(255, parameters.m_EndColor.a);
    EXPECT_FLOAT_EQ(0.1f, parameters.startWidth);
    EXPECT_FLOAT_EQ(0.5f, parameters.endWidth);
    ASSERT_EQ(3, line->GetVertexCount());
    EXPECT_EQ(Vector3f(1, 2, 3), line->GetPositions()[2]);
    EXPECT_FALSE(line->GetUseWorldSpace());
    EXPECT_TRUE(console.Contains("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!"));
    EXPECT_TRUE(console.Contains("LineRenderer.SetPosition index out of bounds!"));
}

TEST_F(CombineScriptTest, TrailPropertiesAreStoredAsGiven)
{
    TrailRenderer* trail = Probe<TrailRenderer>("Trail");
    ASSERT_NE(nullptr, trail) << console.Text();
    EXPECT_EQ(1.25f, trail->GetTime());
    EXPECT_EQ(2.0f, trail->GetStartWidth());
    EXPECT_EQ(0.0f, trail->GetEndWidth());
    EXPECT_TRUE(trail->GetAutodestruct());
}
}
