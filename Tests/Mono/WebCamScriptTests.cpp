#include <gtest/gtest.h>

#include <string>

#include "Tests/Mono/MonoTestSupport.h"

namespace webcam_script_tests
{
using namespace MonoTest;

TEST(WebCamScriptTest, WithoutCamerasTheTextureNamesNoneAndReadsZeros)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("WebCamChecks", "WithoutCameras")) << console.Text();
    EXPECT_EQ(1, console.Count("Input color array length needs to match width * height, but 5 != 16 * 16"))
        << console.Text();
    EXPECT_TRUE(console.Contains("Cannot get pixels when webcam is not running"));
    EXPECT_TRUE(console.Contains("Cannot find webcam device no camera available.."));
}
}
