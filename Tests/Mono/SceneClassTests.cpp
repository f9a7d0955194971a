/*
 * Calls managed probes in a launched player to check scene objects, debug logging, calls by name
 * and rect transforms. RunChecks folds launch, call and failure into one string in which empty
 * means success. The debug output tests watch two channels: a pre-hook that copies logger reports
 * into g_Logged, and the captured console text. Their fixture launches the player, clears the
 * record and then installs the hook, and it removes the hook afterwards so that later tests do not
 * write into the record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssertHooks.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Scene/Transform/Transform.h"

#include "Tests/Mono/MonoTestSupport.h"

namespace scene_class_tests
{
using namespace MonoTest;

// The managed game objects, components and transforms, driven from scripts
// (Tests/Mono/Scripts/SceneChecks.cs); each group returns its failures.
std::string RunChecks(const char* className, const char* group, CapturedConsole& console)
{
    // A googletest ASSERT cannot be used in a function that returns a value, so a failed start
    // comes back as text and fails the caller's comparison with the empty string.
    if (!LaunchPlayerWithTestScripts())
        return "the player did not start";
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe(className, group, invocation);
    // Checked before the conversion so that an exception in the checks cannot pass for an empty,
    // successful report.
    if (report == nullptr)
        return "the checks threw:\n" + console.Text();
    return ToText(report);
}

TEST(SceneClasses, GameObjectsAndComponents)
{
    CapturedConsole console;
    // Must come before the counts below, which look for messages that these checks provoke.
    EXPECT_EQ("", RunChecks("SceneChecks", "GameObjects", console));
    // Both refused layers logged the range message; nothing else was an error.
    EXPECT_EQ(2, console.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"))
        << console.Text();
    EXPECT_EQ(1, console.Count("AddComponent asking for \"String\" which is not a Orvix engine type.")) << console.Text();
}

TEST(SceneClasses, Transforms)
{
    CapturedConsole console;
    EXPECT_EQ("", RunChecks("SceneChecks", "Transforms", console));
}
} // namespace scene_class_tests

namespace scene_class_tests
{
// What reached the central logger, in order.
struct LoggedMessage
{
    std::string text;
    std::string file;
    int line;
    int mode;
    // The instance ID of the object passed along with the message, or 0 when there was none.
    int context;
};
// Global because the hook is a plain function without a user pointer. Messages pile up across
// calls, so a test clears it before it counts.
std::vector<LoggedMessage> g_Logged;

void RecordReport(const EngineString& message, EngineString&, EngineString&, int, EngineString& file, int& line, int mode,
                  int context)
{
    // The text and file are copied into strings of the record's own, so they stay valid after the
    // logger's call has returned.
    g_Logged.push_back(LoggedMessage{message.c_str(), file.c_str(), line, mode, context});
}

class DebugOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LaunchPlayerWithTestScripts());
        g_Logged.clear();
        // Installed last, so that messages logged while the player starts do not count as the
        // test's own.
        SetReportMessagePreHook(RecordReport);
    }
    // googletest also runs this when SetUp failed, so the hook does not outlive the test.
    void TearDown() override { SetReportMessagePreHook(nullptr); }

    static ScriptingObjectPtr Call(const char* method, ScriptingObjectPtr argument = nullptr)
    {
        ScriptingInvocation invocation;
        // Probes without parameters must be invoked with no argument at all, so a null argument is
        // left out instead of being passed on as null.
        if (argument != nullptr)
            invocation.AddObject(argument);
        return CallProbe("DebugProbes", method, invocation);
    }
    CapturedConsole console;
};

TEST_F(DebugOutputTest, MessagesCarryTheirLevelsContextAndTheBindingsLocation)
{
    struct Case
    {
        const char* probe;
        bool withContext;
        const char* text;
        int mode;
    };
    const Case cases[] = {
        {"LogFive", false, "5", 0x4400},
        {"LogNull", false, "Null", 0x4400},
        {"WarnWith", true, "careful", 0x4200},
        {"FormatTwo", false, "3 and four", 0x4400},
    };
    Orvix::GameObject* go = NewGameObject("Context");
    // The context is the transform, so the logged ID has to be the component's own and not that of
    // its game object.
    Transform* transform = go->GetTransformComponent();
    for (const Case& c : cases)
    {
        // Cleared for each case, so that the size of one and index 0 refer to this probe's
        // message.
        g_Logged.clear();
        Call(c.probe, c.withContext ? ObjectToScriptingObject(transform) : nullptr);
        ASSERT_EQ(1u, g_Logged.size()) << c.probe;
        EXPECT_EQ(c.text, g_Logged[0].text) << c.probe;
        EXPECT_EQ(c.mode, g_Logged[0].mode) << c.probe;
        EXPECT_EQ("artifacts/generated/common/runtime/OrvixEngineDebug", g_Logged[0].file) << c.probe;
        // The file and line are the same for all four probes because the location is that of the
        // generated binding they go through, not of the probe script. If that call moves within
        // the generated file, this number has to follow.
        EXPECT_EQ(56, g_Logged[0].line) << c.probe;
        EXPECT_EQ(c.withContext ? transform->GetInstanceID() : 0, g_Logged[0].context) << c.probe;
    }
}

// A builder's text is logged without its string: the logger sees the same
// message, mode, location and context as for the string.
TEST_F(DebugOutputTest, ABuilderMessageReachesTheLoggerAsItsStringDoes)
{
    Orvix::GameObject* go = NewGameObject("Context");
    Transform* transform = go->GetTransformComponent();
    // Logs twelve messages: three levels, each as a string and then as a builder, first without
    // and then with the context.
    Call("EachLevelAsStringThenBuilder", ObjectToScriptingObject(transform));
    const int modes[] = {0x4400, 0x4200, 0x4100};
    // A fatal check, because the loop reads entries in pairs and an odd count would make i + 1 run
    // past the end.
    ASSERT_EQ(12u, g_Logged.size());
    for (size_t i = 0; i < g_Logged.size(); i += 2)
    {
        const LoggedMessage& asString = g_Logged[i];
        const LoggedMessage& asBuilder = g_Logged[i + 1];
        EXPECT_EQ("unit 7 at (1.5, 0.0, -2.0)", asString.text) << i;
        // Half of i is the pair and its remainder by 3 the level. For i = 8 that is pair 4 and
        // level 1, so mode 0x4200, and as 8 is not below 6 the context is the transform.
        EXPECT_EQ(modes[(i / 2) % 3], asString.mode) << i;
        EXPECT_EQ(i < 6 ? 0 : transform->GetInstanceID(), asString.context) << i;
        EXPECT_EQ(asString.text, asBuilder.text) << i;
        EXPECT_EQ(asString.mode, asBuilder.mode) << i;
        EXPECT_EQ(asString.file, asBuilder.file) << i;
        EXPECT_EQ(asString.line, asBuilder.line) << i;
        EXPECT_EQ(asString.context, asBuilder.context) << i;
    }
}

TEST_F(DebugOutputTest, AnErrorOfNullWithAContextRaisesAndLogsNothing)
{
    Orvix::GameObject* go = NewGameObject("Context");
    // The exception arrives as the probe's returned text, so the call itself ends normally.
    EXPECT_EQ("NullReferenceException", ToText(Call("LogErrorOfNull", ObjectToScriptingObject(go->GetTransformComponent()))));
    EXPECT_TRUE(g_Logged.empty());
}

TEST_F(DebugOutputTest, DeveloperAidsDoNothingButThePlainLineAndTheConsoleFileError)
{
    // The console reads false right after it was set; the build flag is the stored one.
    const std::string debugBuild = GetBuildSettings().isDebugBuild ? "True" : "False";
    EXPECT_EQ("False," + debugBuild, ToText(Call("Aids")));
    EXPECT_TRUE(g_Logged.empty());
    // The line reaches the console although g_Logged is still empty, so plain output does not pass
    // through the report hook.
    EXPECT_EQ(1, console.Count("a plain line\n"));
    Call("OpenConsole");
    ASSERT_EQ(1u, g_Logged.size());
    EXPECT_EQ("Opening Console File is not supported on this platform.", g_Logged[0].text);
}

TEST_F(DebugOutputTest, ALoggedExceptionNamesTheScriptFileAndLineOfEachFrame)
{
    Orvix::GameObject* go = NewGameObject("Context");
    Transform* transform = go->GetTransformComponent();
    Call("LogCaught", ObjectToScriptingObject(transform));
    EXPECT_EQ(1, console.Count("InvalidOperationException: boom")) << console.Text();
    // Once for the throwing frame of the exception's trace, once for the
    // frame that logged it, which follows.
    EXPECT_EQ(2, console.Count("TestScripts.DebugProbes:LogCaught (Component) (at Tests/Mono/Scripts/SceneChecks.cs:"))
        << console.Text();
}

TEST(ScriptServices, AttributeQueriesAndCallsByName)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    // A required script is added through its script record.
    ASSERT_NE(nullptr, CreateMonoScriptForClass(TestClass("BoxColliderStandIn")));
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("ScriptServiceChecks", "Run", invocation);
    // Stops here on null, so that the text comparison below has a report to convert.
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
    // The attribute classes the engine looks up by name are declared.
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    EXPECT_NE(nullptr, common.imageEffectOpaque);
    EXPECT_NE(nullptr, common.imageEffectTransformsToLDR);
}
} // namespace scene_class_tests

namespace scene_class_tests
{
TEST(RectTransformScripts, LayoutValuesOffsetsCornersAndEdges)
{
    CapturedConsole console;
    // The refused arrays must not make the report fail: the errors are expected and are counted
    // separately below.
    EXPECT_EQ("", RunChecks("RectTransformChecks", "Run", console));
    // The two refused corner arrays were logged as errors.
    EXPECT_EQ(1, console.Count("GetLocalCorners needs an array of at least four Vector3 elements.")) << console.Text();
    EXPECT_EQ(1, console.Count("GetWorldCorners needs an array of at least four Vector3 elements.")) << console.Text();
}

TEST(RectTransformScripts, TheParentPropertyWarnsButSetParentDoesNot)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    // The returned report is ignored, since the console count is the check. Exactly one warning in
    // total shows that re-parenting through SetParent added none of its own.
    CallProbe("RectTransformChecks", "ParentProperty", invocation);
    EXPECT_EQ(1, console.Count("A RectTransform was re-parented through the parent property")) << console.Text();
}
} // namespace scene_class_tests
