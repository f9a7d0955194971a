/*
 * Runs managed LODGroup checks inside a launched player and compares their reports, their logged
 * warnings and the native group they build with expected values. The parameterised suite passes a
 * probe method's name and wants an empty string back, while the single test turns a returned
 * managed object into its native LODGroup and reads the levels directly. Console capture starts
 * before the launch, so its text can explain a failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/SceneRendering/Culling/LODGroup.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace lod_group_script_tests
{
using namespace MonoTest;

// Each group of managed checks (Tests/Mono/Scripts/LODGroupChecks.cs) runs in
// the player and returns its failed expectations, one per line.
class LODGroupScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(LODGroupScriptTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("LODGroupChecks", GetParam())) << console.Text();
    // Wrapping the parameter in std::string compares text, where == on two const char pointers
    // would compare addresses. The counts must be exactly one, so a warning logged twice fails as
    // well as a missing one.
    if (std::string(GetParam()) == "Levels")
    {
        EXPECT_EQ(1, console.Count("SetLODs: Attempting to set more then the maximum number of LODS (8) clamping"));
        EXPECT_EQ(1, console.Count("SetLODs: Attempting to set LOD where the screen relative size is greater then or "
                                   "equal to a higher detail LOD level."));
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, LODGroupScriptTest, ::testing::Values("Properties", "Levels"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Heights are clamped to 0..1, null renderers stored as 0, and the bounds
// recomputed from the one renderer (a unit cube 2 above the group).
TEST(LODGroupScript, SetLODSClampsHeightsAndRecomputesTheBounds)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    LODGroup* group = ObjectCast<LODGroup>(ScriptingObjectToObject(CallProbe("LODGroupChecks", "ClampedHeights", invocation)));
    ASSERT_NE(nullptr, group) << console.Text();
    ASSERT_EQ(3, group->GetLODCount());
    EXPECT_EQ(1.0f, group->GetLOD(0).screenRelativeHeight);
    EXPECT_EQ(0.5f, group->GetLOD(1).screenRelativeHeight);
    EXPECT_EQ(0.0f, group->GetLOD(2).screenRelativeHeight);
    // A null renderer keeps its slot: the first level has two entries, and the second carries
    // instance ID 0.
    ASSERT_EQ(2u, group->GetLOD(0).renderers.size());
    EXPECT_NE(0, group->GetLOD(0).renderers[0].renderer.GetInstanceID());
    EXPECT_EQ(0, group->GetLOD(0).renderers[1].renderer.GetInstanceID());
    EXPECT_TRUE(group->GetLOD(2).renderers.empty());
    EXPECT_NEAR(2.0f, group->GetLocalReferencePoint().y, 1e-5f);
    EXPECT_NEAR(1.0f, group->GetSize(), 1e-5f);
    EXPECT_EQ(1u, group->GetCachedRenderers().size()) << "the cube is linked";
}
}
