#include <gtest/gtest.h>
#include <string>

#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Mono/PlayerDeviceTestSupport.h"

namespace render_texture_script_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/RenderTextureChecks.cs; each
// returns its failed expectations, one per line.
std::string RunChecks(const char* group, const CapturedConsole& console)
{
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("RenderTextureChecks", group, invocation);
    return report != nullptr ? ToText(report) : "no report:\n" + console.Text();
}

TEST(RenderTextureScripts, ATemporaryTextureReleasedAndAskedForAgainIsTheSame)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", RunChecks("Temporary", console));
}

TEST(RenderTextureScripts, TheDescriptionFollowsTheConstructorAndProperties)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", RunChecks("Description", console));
    EXPECT_TRUE(console.Contains("Invalid antiAliasing value (must be 1, 2, 4 or 8)")) << console.Text();
}

class RenderTextureScriptDeviceTest : public PlayerDeviceTest
{
protected:
    CapturedConsole console;
};

// A script can put any address into a RenderBuffer; only the surfaces of
// the texture it names, or the screen's, are ever written through.
TEST_F(RenderTextureScriptDeviceTest, ABufferActsOnlyOnItsOwnTexturesSurfaces)
{
    EXPECT_EQ("", RunChecks("ForgedBuffers", console));
}

TEST_F(RenderTextureScriptDeviceTest, SetRenderTargetChecksItsBuffersAndKeepsTheTargetOnRefusal)
{
    EXPECT_EQ("", RunChecks("RenderTargets", console));
    for (const char* message : {"SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to "
                                "set depth buffer from the screen.",
                                "Graphics.SetRenderTarget called with an empty color buffer array",
                                "Graphics.SetRenderTarget was given a RenderBuffer whose surface does not exist."})
        EXPECT_EQ(1, console.Count(message)) << message << "\n" << console.Text();
}

// A mip level the target lacks never reaches the device: the framebuffer
// stays complete and the clear lands in the texture's last level.
TEST_F(RenderTextureScriptDeviceTest, ALevelATargetLacksIsClampedToItsChain)
{
    EXPECT_EQ("", RunChecks("MipLevels", console));
}

// Reads from the active target, clipped to the texture, with its refusals
// logged; outside a frame the screen cannot be read.
TEST_F(RenderTextureScriptDeviceTest, ReadPixelsCopiesTheActiveTargetIntoTheTexture)
{
    EXPECT_EQ("", RunChecks("ReadPixels", console));
    EXPECT_EQ(2, console.Count("Trying to read pixels out of bounds")) << console.Text();
    for (const char* message :
         {"Negative read pixels rectangle width|height",
          "Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf",
          "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame."})
        EXPECT_EQ(1, console.Count(message)) << message << "\n" << console.Text();
}

TEST_F(RenderTextureScriptDeviceTest, TexelOffsetQueuedFramesAndRandomWriteTargets)
{
    EXPECT_EQ("", RunChecks("DeviceState", console));
    EXPECT_EQ(1, console.Count("Can't do indirect Graphics.DrawProcedural") +
                     console.Count("Graphics.DrawProcedural with invalid buffer"))
        << console.Text();
}
}
