#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

#include "Platform/UIKit/OrvixGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Tests/Mono/MonoTestSupport.h"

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

// A script can put any address into a RenderBuffer; only the surfaces of
// the texture it names, or the screen's, are ever written through.
TEST(RenderTextureScripts, ABufferActsOnlyOnItsOwnTexturesSurfaces)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    setenv("LP_NUM_THREADS", "1", 1);
    SetHeadlessDisplaySize(32, 32);
    ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
    EXPECT_EQ("", RunChecks("ForgedBuffers", console));
    DestroyGfxDevice();
    DestroyMainGLESContext();
}
}
