/*
 * Checks the camera texture as scripts see it, first with no camera and then with two configured
 * ones, through managed probes and the messages they leave on the console.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Runtime/Textures/Video/WebCamTexture.h"

#include "Tests/Mono/MonoTestSupport.h"

namespace webcam_script_tests
{
using namespace MonoTest;

TEST(WebCamScriptTest, WithoutCamerasTheTextureNamesNoneAndReadsZeros)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("WebCamChecks", "WithoutCameras")) << console.Text();
    // The texture measures 16 by 16 here, so 256 colours are needed and the array of 5 is refused.
    EXPECT_EQ(1, console.Count("Input color array length needs to match width * height, but 5 != 16 * 16"))
        << console.Text();
    EXPECT_TRUE(console.Contains("Cannot get pixels when webcam is not running"));
    EXPECT_TRUE(console.Contains("Cannot find webcam device no camera available.."));
}

// Two cameras of one name from the run's settings, the camera granted: a
// script opens the second, and after a player frame reads its picture.
TEST(WebCamScriptTest, AConfiguredCameraDeliversFramesToScripts)
{
    setenv("ORVIX_CAMERAS", "Desk:front;Desk:back", 1);
    setenv("ORVIX_CAPTURE_GRANTED", "camera", 1);
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("WebCamChecks", "StartCamera")) << console.Text();
    // Starting and reading are separate probes so that this native update can run between them and
    // bring in the picture.
    UpdateVideoTextures();
    EXPECT_EQ("", CallStringProbe("WebCamChecks", "ReadCamera")) << console.Text();
    // The count spans both probes, so at most one read may come too early.
    EXPECT_EQ(1, console.Count("Cannot get pixels when webcam is not running")) << console.Text();
    unsetenv("ORVIX_CAMERAS");
    unsetenv("ORVIX_CAPTURE_GRANTED");
}
}
