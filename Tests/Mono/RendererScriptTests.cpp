/*
 * Runs groups of managed renderer checks in a launched player, one test per group name, and
 * requires an empty report from each. Some groups provoke engine errors on purpose; for those the
 * test also counts the messages that reached the captured console.
 */
#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace renderer_script_tests
{
using namespace MonoTest;

// Each group of managed checks (Tests/Mono/Scripts/RendererChecks.cs) runs in
// the player and returns its failed expectations, one per line.
class RendererScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(RendererScriptTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("RendererChecks", GetParam(), invocation);
    // Null is not the same as an empty report: it would mean there is no text to convert, so the
    // test stops before ToText.
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report)) << console.Text();
    if (std::string(GetParam()) == "MaterialBlocks")
    {
        EXPECT_EQ(1, console.Count("Invalid argument for SetTexture()")) << console.Text();
    }
    if (std::string(GetParam()) == "MaterialKeywords")
    {
        EXPECT_EQ(1, console.Count("Trying to access pass ")) << console.Text();
        EXPECT_EQ(1, console.Count(" valid passes.")) << console.Text();
    }
    if (std::string(GetParam()) == "DrawMeshNow")
    {
        EXPECT_EQ(2, console.Count("DrawMesh requires material.SetPass before!")) << console.Text();
    }
    if (std::string(GetParam()) == "LightingState")
    {
        EXPECT_EQ(2, console.Count("Lightmap index must be less than 65535")) << console.Text();
    }
}

// Each string is both the managed method to call and, through the lambda, the test's name suffix,
// so it must be unique and a plain identifier.
INSTANTIATE_TEST_SUITE_P(Groups, RendererScriptTest,
                         ::testing::Values("Instances", "MaterialArrays", "Properties", "MaterialBlocks", "RendererBlocks", "MaterialKeywords",
                                           "ComponentState", "LightingState", "DrawMeshNow"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
}
