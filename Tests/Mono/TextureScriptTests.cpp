#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/ScriptingObjects.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace texture_script_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/TextureChecks.cs; each
// returns its failed expectations, one per line.
class TextureScriptTest : public ::testing::Test
{
protected:
    std::string Run(const char* group)
    {
        if (!LaunchPlayerWithTestScripts())
            return "player did not launch";
        ScriptingInvocation invocation;
        ScriptingObjectPtr report = CallProbe("TextureChecks", group, invocation);
        return report != nullptr ? ToText(report) : "no report:\n" + console.Text();
    }

    CapturedConsole console;
};

TEST_F(TextureScriptTest, ANewTextureHasItsFormatMipsAndSettings)
{
    EXPECT_EQ("", Run("Creation")) << console.Text();
    EXPECT_TRUE(console.Contains("Texture has out of range width / height")) << console.Text();
}

TEST_F(TextureScriptTest, PixelsRoundTripAndBadArraysOrMipLevelsAreRefused)
{
    EXPECT_EQ("", Run("Pixels")) << console.Text();
    for (const char* message : {"SetPixels32 called with invalid number of pixels in the array",
                                "SetPixels32 failed: array of size 100 cannot contain 10x11 area",
                                "GetPixels32 failed: invalid miplevel, must be between 0 and 1"})
        EXPECT_TRUE(console.Contains(message)) << message << "\n" << console.Text();
}

TEST_F(TextureScriptTest, PNGRoundTripsJPEGQualityIsClampedAndGarbageLeavesThePlaceholder)
{
    EXPECT_EQ("", Run("Codecs")) << console.Text();
}

TEST_F(TextureScriptTest, AnUnreadableTextureRaisesOnPixelCalls)
{
    EXPECT_EQ("", Run("Unreadable")) << console.Text();
}
}
