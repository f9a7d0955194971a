#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UICanvasManager.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace canvas_script_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/CanvasChecks.cs; each returns
// its failed expectations, one per line.
class CanvasScriptTest : public ::testing::Test
{
protected:
    std::string Run(const char* group)
    {
        if (!LaunchPlayerWithTestScripts())
            return "player did not launch";
        return Call(group);
    }

    // A check of the launched player.
    std::string Call(const char* group)
    {
        ScriptingInvocation invocation;
        ScriptingObjectPtr report = CallProbe("CanvasChecks", group, invocation);
        return report != nullptr ? ToText(report) : "no report";
    }

    CapturedConsole console;
};

TEST_F(CanvasScriptTest, CanvasAndGroupPropertiesGoToTheRootAndDestroyedObjectsRaise)
{
    EXPECT_EQ("", Run("CanvasProperties")) << console.Text();
}

TEST_F(CanvasScriptTest, RendererVerticesAreGuardedAndDestroyedRenderersRaise)
{
    EXPECT_EQ("", Run("RendererVerticesAndDepths")) << console.Text();
    EXPECT_EQ(2, console.Count("A canvas renderer takes at most 65535 vertices; it is left empty."));
}

// An array of 100 vertices with a size past the limit, past the array and within it.
TEST_F(CanvasScriptTest, AnArraySizeKeepsWhatTheArrayHolds)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    const struct
    {
        int size;
        int kept;
    } cases[] = {{70000, 0}, {150, 100}, {40, 40}};
    for (const auto& c : cases)
    {
        ScriptingInvocation invocation;
        invocation.AddInt(c.size);
        ScriptingObjectPtr managed = CallProbe("CanvasChecks", "ArrayOfHundred", invocation);
        UI::CanvasRenderer* renderer = ObjectCast<UI::CanvasRenderer>(ScriptingObjectToObject(managed));
        ASSERT_NE(nullptr, renderer) << c.size;
        EXPECT_EQ(c.kept, renderer->GetVertexCount()) << c.size;
        DestroyGameObjectHierarchy(renderer->GetGameObject());
    }
}

// The will-render pass runs the scripts' handlers: one added twice runs twice.
TEST_F(CanvasScriptTest, TheWillRenderPassRunsTheScriptsHandlers)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ASSERT_EQ("", Call("AddWillRenderHandler"));
    ASSERT_EQ("", Call("AddWillRenderHandler"));
    UI::UICanvasManager* manager = UI::GetUICanvasManagerPtr();
    ASSERT_NE(nullptr, manager);
    manager->RunWillRenderPass();
    EXPECT_EQ("2", Call("WillRenderCalls"));
    ASSERT_EQ("", Call("RemoveWillRenderHandler"));
    manager->RunWillRenderPass();
    EXPECT_EQ("3", Call("WillRenderCalls"));
}

// A canvas disabled or destroyed by a handler during a pass is left out of
// the rest of that pass.
TEST_F(CanvasScriptTest, ACanvasTakenOutDuringAPassIsNotLaidOutInIt)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    UI::UICanvasManager* manager = UI::GetUICanvasManagerPtr();
    ASSERT_NE(nullptr, manager);
    const struct
    {
        bool destroy;
        const char* seen;
    } cases[] = {{false, "5 5"}, {true, "destroyed"}};
    for (const auto& c : cases)
    {
        ScriptingInvocation invocation;
        invocation.AddBoolean(c.destroy);
        ASSERT_EQ("", ToText(CallProbe("CanvasChecks", "ArmRemovalInTheRectPass", invocation))) << c.destroy;
        manager->RunRectPass();
        EXPECT_EQ(c.seen, Call("RemovedCanvasAfterThePass")) << c.destroy << console.Text();
    }
}

TEST_F(CanvasScriptTest, ScreenPointsRaysAndLayoutFlips)
{
    EXPECT_EQ("", Run("ScreenPoints")) << console.Text();
}
}
