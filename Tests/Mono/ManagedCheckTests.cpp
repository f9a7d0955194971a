/*
 * Runs managed checks for many classes through one parameterised test, so that a new group needs a
 * managed method and an entry in the list but no new C++ test. For each entry a player is
 * launched, the method named by the group is called on the check class, and the text it returns is
 * the result. An empty text means that the group reported no failed expectation; otherwise the
 * failure message shows the lines that came back.
 */
#include <gtest/gtest.h>

#include <string>

#include "Tests/Common/ManagedCheckGroup.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace managed_check_tests
{
// Groups of managed checks (Tests/Mono/Scripts/*Checks.cs) for classes that
// are managed code alone: each runs in the player and returns its failed
// expectations, one per line.
using CheckGroup = ManagedCheckGroup;

// Holds no state: the console and the invocation are locals of the test body, so nothing passes
// from one group to the next through the fixture.
class ManagedCheckTest : public ::testing::TestWithParam<ManagedCheckGroup>
{
};

TEST_P(ManagedCheckTest, ChecksHold)
{
    // Declared before the launch, so that messages logged while the player starts are captured too
    // and appear when the report is missing.
    CapturedConsole console;
    ASSERT_TRUE(MonoTest::LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = MonoTest::CallProbe(GetParam().checkClass, GetParam().group, invocation);
    // A null report is not the same as an empty one: it means that the call gave no result, so the
    // test stops here with the console text before ToText is applied to it.
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", MonoTest::ToText(report));
}

// Class and method are given as strings, so the compiler cannot notice a misspelled entry; it
// shows only when the test runs. GoogleTest needs a distinct name for each instance of a suite,
// and some group names occur under more than one class, such as Escaping in UrlCodecChecks and
// WWWChecks, or Values in PhysicMaterialChecks and DeviceChecks. The group alone would therefore
// not do as the test's name.
INSTANTIATE_TEST_SUITE_P(Groups, ManagedCheckTest,
                         ::testing::Values(CheckGroup{"UrlCodecChecks", "Escaping"}, CheckGroup{"UrlCodecChecks", "Unescaping"},
                                           CheckGroup{"UrlCodecChecks", "Printable"},
                                           CheckGroup{"InvokableCallChecks", "ArgumentChecks"},
                                           CheckGroup{"InvokableCallChecks", "CallKinds"},
                                           CheckGroup{"InvokableCallChecks", "Finding"}, CheckGroup{"EventChecks", "Order"},
                                           CheckGroup{"EventChecks", "FixedArguments"},
                                           CheckGroup{"EventChecks", "ObjectArguments"}, CheckGroup{"EventChecks", "States"},
                                           CheckGroup{"EventChecks", "Removal"}, CheckGroup{"EventChecks", "Failures"},
                                           CheckGroup{"EventChecks", "FailedBuild"},
                                           CheckGroup{"EventChecks", "Reentry"}, CheckGroup{"SurrogateChecks", "Selection"},
                                           CheckGroup{"SurrogateChecks", "Lists"}, CheckGroup{"SurrogateChecks", "Dictionaries"},
                                           CheckGroup{"SmallClassChecks", "Attributes"},
                                           CheckGroup{"MessageChecks", "Directions"}, CheckGroup{"WebFormChecks", "TextFields"},
                                           CheckGroup{"WebFormChecks", "Multipart"}, CheckGroup{"CachingChecks", "Figures"},
                                           CheckGroup{"SmallClassChecks", "NativeReferences"}, CheckGroup{"SmallClassChecks", "SocketPolicy"},
                                           CheckGroup{"LightChecks", "Properties"}, CheckGroup{"LightChecks", "Lookup"},
                                           CheckGroup{"RenderingSettingsChecks", "RenderSettingsValues"},
                                           CheckGroup{"RenderingSettingsChecks", "QualityLevels"},
                                           CheckGroup{"PhysicMaterialChecks", "Values"},
                                           CheckGroup{"PhysicMaterialChecks", "ColliderMaterials"},
                                           CheckGroup{"NativeValueChecks", "Curves"}, CheckGroup{"NativeValueChecks", "Gradients"},
                                           CheckGroup{"NativeValueChecks", "Offsets"}, CheckGroup{"NativeValueChecks", "Styles"},
                                           CheckGroup{"WWWChecks", "Headers"}, CheckGroup{"WWWChecks", "Escaping"},
                                           CheckGroup{"WWWChecks", "Disposal"}, CheckGroup{"SocialChecks", "Records"},
                                           CheckGroup{"SocialChecks", "DataClasses"}, CheckGroup{"SocialChecks", "Answers"},
                                           CheckGroup{"DeviceChecks", "Values"}, CheckGroup{"DeviceChecks", "Defaults"},
                                           CheckGroup{"LocalSocialChecks", "BeforeAuthentication"},
                                           CheckGroup{"LocalSocialChecks", "SampleData"},
                                           CheckGroup{"LocalSocialChecks", "Achievements"},
                                           CheckGroup{"LocalSocialChecks", "Scores"},
                                           CheckGroup{"SmallClassChecks", "TextSettings"},
                                           CheckGroup{"SmallClassChecks", "TypeLookup"},
                                           CheckGroup{"SmallClassChecks", "StateMachines"},
                                           CheckGroup{"SmallClassChecks", "GUIStepStatics"},
                                           CheckGroup{"SmallClassChecks", "ToolAttributes"}),
                         ManagedCheckGroupName);
}
