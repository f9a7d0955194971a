#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Mono/PlayerDeviceTestSupport.h"

namespace graphics_blit_script_tests
{
using namespace MonoTest;

// The managed scripts are Tests/Mono/Scripts/BlitChecks.cs; each leaves its
// render texture as the current target, whose pixels the test reads.
class GraphicsBlitScriptTest : public PlayerDeviceTest
{
protected:
    void SetUp() override
    {
        PlayerDeviceTest::SetUp();
        // The built-in shaders loaded with the player, before the device
        // started here: set them up again for it, as after a lost context.
        GetShaderServices().ReloadAllShaders();
    }
    std::string Run(const char* group, ScriptingInvocation& invocation)
    {
        ScriptingObjectPtr report = CallProbe("BlitChecks", group, invocation);
        return report != nullptr ? ToText(report) : "no report:\n" + console.Text();
    }
    std::string Run(const char* group)
    {
        ScriptingInvocation invocation;
        return Run(group, invocation);
    }
    std::vector<int> ReadPixel(int x, int y)
    {
        uint8_t pixel[4] = {};
        EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(x, y, 1, 1, pixel));
        return std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]};
    }
    CapturedConsole console;
};

TEST_F(GraphicsBlitScriptTest, ARedTextureBlitIntoARenderTextureReadsRed)
{
    EXPECT_EQ("", Run("RedIntoRenderTexture"));
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), ReadPixel(0, 0)) << console.Text();
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), ReadPixel(15, 15));
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), ReadPixel(8, 3));
}

TEST_F(GraphicsBlitScriptTest, TheSourceIsTheMaterialsMainTexture)
{
    EXPECT_EQ("", Run("Sample"));
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), ReadPixel(8, 8)) << console.Text();
}

TEST_F(GraphicsBlitScriptTest, ABlitWithAMaterialAndPassDrawsThatPass)
{
    struct Case
    {
        int pass;
        std::vector<int> color;
    };
    const Case cases[] = {{0, {0, 255, 0, 255}}, {1, {0, 0, 255, 255}}};
    for (const Case& c : cases)
    {
        ScriptingInvocation invocation;
        invocation.AddInt(c.pass);
        EXPECT_EQ("", Run("WithPass", invocation));
        EXPECT_EQ(c.color, ReadPixel(8, 8)) << c.pass << console.Text();
    }
}

TEST_F(GraphicsBlitScriptTest, APassOutOfRangeIsReportedWithTheMaterial)
{
    ScriptingInvocation invocation;
    invocation.AddInt(2);
    EXPECT_EQ("", Run("WithPass", invocation));
    EXPECT_TRUE(console.Contains("Invalid pass number (2) for Graphics.Blit. Material=Test/TwoPasses, npasses=2"))
        << console.Text();
}

TEST_F(GraphicsBlitScriptTest, PassMinusOneDrawsEveryPassInOrder)
{
    EXPECT_EQ("", Run("EveryPass"));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), ReadPixel(8, 8)) << console.Text();
}

TEST_F(GraphicsBlitScriptTest, MissingMaterialsAndOffsetsAreReportedAndDrawNothing)
{
    EXPECT_EQ("", Run("Refusals"));
    for (const char* message :
         {"Graphics.Blit: material is null", "Graphics.BlitMultiTap: material is null", "Graphics.BlitMultiTap: offsets is null"})
        EXPECT_EQ(1, console.Count(message)) << message << "\n" << console.Text();
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), ReadPixel(8, 8));
}

TEST_F(GraphicsBlitScriptTest, ACommandBufferExecutedAtOnceClearsTheCurrentTarget)
{
    EXPECT_EQ("", Run("ExecuteClear"));
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), ReadPixel(8, 8)) << console.Text();
}
}
