/*
 * Launches the player with the test scripts and calls managed terrain and tree checks by class and
 * method name. A check answers with the text of its failed expectations, so an empty string means
 * success. The parameterised test runs whole groups, while the plain tests also look at native
 * state or console output that a report does not carry. The launch has to come before a probe is
 * called or an engine object is made.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/Tree.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace terrain_binding_tests
{
using namespace MonoTest;

// Each group of managed checks (Tests/Mono/Scripts/TerrainChecks.cs) returns
// its failed expectations, one per line.
class TerrainBindingTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(TerrainBindingTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("TerrainChecks", GetParam(), invocation);
    // A null report leaves no text to compare, so the test ends here with the console output as
    // its explanation.
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report)) << console.Text();
}

// Each value is both the probe method called and the suffix of the test's name, as in
// Groups/TerrainBindingTest.ChecksHold/Settings. Values must therefore be unique and hold only
// characters gtest accepts in names.
INSTANTIATE_TEST_SUITE_P(Groups, TerrainBindingTest, ::testing::Values("Settings", "Sampling"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(TerrainBindingLogs, ALightmapIndexPastSixteenBitsIsReported)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ASSERT_NE(nullptr, CallProbe("TerrainChecks", "Settings", invocation));
    // The Settings group runs again here for its log alone: the report's text is ignored, and the
    // message must appear exactly once.
    EXPECT_EQ(1, console.Count("Lightmap index must be less than 65535")) << console.Text();
}
// Flush drops the renderers every camera had for the terrain.
TEST(TerrainBindingFlush, FlushDropsTheRenderersOfEveryCamera)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation make;
    Terrain* terrain = ObjectCast<Terrain>(ScriptingObjectToObject(CallProbe("TerrainChecks", "MakeTerrain", make)));
    ASSERT_NE(nullptr, terrain) << console.Text();
    Orvix::GameObject* eye = NewGameObject("eye");
    AddComponentsByName(*eye, "Camera", nullptr);
    Camera* camera = static_cast<Camera*>(eye->QueryComponentExactClassID(ClassID_Camera));
    ASSERT_NE(nullptr, camera);
    // The renderers must exist before Flush runs, otherwise the null from FindRenderers below
    // would prove nothing.
    ASSERT_NE(nullptr, terrain->GetOrCreateRenderers(*camera));
    EXPECT_EQ("", CallStringProbe("TerrainChecks", "Flush", ObjectToScriptingObject(terrain))) << console.Text();
    EXPECT_EQ(nullptr, terrain->FindRenderers(*camera));
    DestroyGameObjectHierarchy(*eye);
    DestroyGameObjectHierarchy(terrain->GetGameObject());
}

// A tree component and its wind parameters asset reach scripts as their own classes.
TEST(TerrainBindingTrees, ATreeTellsWhetherItHasWindParameters)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    Object* asset = Object::CreateByClassID(ClassID_SpeedTreeWindAsset, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, asset);
    Orvix::GameObject* go = NewGameObject("windy tree");
    AddComponentsByName(*go, "Tree", nullptr);
    Tree* tree = static_cast<Tree*>(go->QueryComponentExactClassID(ClassID_Tree));
    ASSERT_NE(nullptr, tree);
    // The reference is set by instance ID on the native side, so the script check sees a tree
    // whose wind asset is already assigned.
    tree->m_SpeedTreeWindAsset = PPtr<Object>(asset->GetInstanceID());
    EXPECT_EQ("", CallStringProbe("TerrainChecks", "Trees", ObjectToScriptingObject(tree))) << console.Text();
    EXPECT_EQ("", CallStringProbe("TerrainChecks", "WindAsset", ObjectToScriptingObject(asset))) << console.Text();
    DestroyGameObjectHierarchy(*go);
    // The asset belongs to no game object, so destroying the tree's hierarchy does not cover it.
    DestroySingleObject(asset);
}
} // namespace terrain_binding_tests
