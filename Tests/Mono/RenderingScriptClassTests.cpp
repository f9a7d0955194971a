// Script classes of baked lighting, projectors and frustum geometry, checked
// by managed probes (Tests/Mono/Scripts) run inside the player.
#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace light_probes_script_tests
{
using namespace MonoTest;

// Each group of managed checks (Tests/Mono/Scripts/LightProbesChecks.cs)
// runs in the player and returns its failed expectations, one per line.
class LightProbesScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    // Built with the fixture, so it is already capturing when the test body launches the player.
    CapturedConsole console;
};

TEST_P(LightProbesScriptTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    // An empty string means that the group held. On failure the comparison prints the returned
    // expectations, and the console text is added for messages the checks did not report.
    EXPECT_EQ("", CallStringProbe("LightProbesChecks", GetParam())) << console.Text();
}

// A group runs once it is listed here. Its name is passed on as the managed method's name and also
// becomes the test's suffix, which googletest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Groups, LightProbesScriptTest, ::testing::Values("Harmonics", "Settings"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
}

namespace projector_script_tests
{
using namespace MonoTest;

TEST(ProjectorScript, PropertiesReadBackAsWritten)
{
    // Declared before the launch so that messages logged while the player starts are captured too.
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("ProjectorChecks", "Properties")) << console.Text();
}
}

namespace geometry_utility_script_tests
{
using namespace MonoTest;

TEST(GeometryUtilityScript, FrustumPlanesAndTheBoxTest)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("GeometryUtilityChecks", "Planes")) << console.Text();
}
}

namespace reflection_probe_script_tests
{
using namespace MonoTest;

TEST(ReflectionProbeScript, PropertiesBoundsAndCaptures)
{
    CapturedConsole console;
    // The assertion ends the test if the start fails, because the probe call below needs the
    // loaded test scripts.
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("ReflectionProbeChecks", "Properties")) << console.Text();
}

TEST(ReflectionProbeScript, ClosestProbesOfARenderer)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("ReflectionProbeChecks", "ClosestProbes")) << console.Text();
}

TEST(LensFlareScript, FlareAreaAndPortalProperties)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("LensFlareChecks", "Properties")) << console.Text();
}
}
