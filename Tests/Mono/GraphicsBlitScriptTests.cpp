/*
 * Runs managed check scripts on the player's graphics device and compares the pixels they leave
 * behind with exact colours. Scripts hand back text, and the tests take an empty string as
 * success; native code then reads the current target, the captured console or the global shader
 * properties. The first fixture puts the game's shaders in place before a script runs and destroys
 * them afterwards. The second builds on it with render textures made natively, which are passed to
 * scripts as arguments and read back one at a time by making them current.
 */
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Mono/PlayerDeviceTestSupport.h"

namespace graphics_blit_script_tests
{
using namespace MonoTest;

// One of the game's built-in shaders, made from its text.
Shader* GameShader(const char* name)
{
    // Binary mode keeps the bytes as they are on disk. A file that can't be opened raises no error
    // here and leaves the text empty, so callers test the returned shader.
    std::ifstream in(std::string(ORVIX_GAME_ASSETS) + "/DefaultResources/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return Shader::CreateFromText(EngineString(text.str().c_str()));
}

// The managed scripts are Tests/Mono/Scripts/BlitChecks.cs; each leaves its
// render texture as the current target, whose pixels the test reads.
class GraphicsBlitScriptTest : public PlayerDeviceTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and the base tear-down last, so the shaders live wholly
        // within the device fixture's lifetime.
        PlayerDeviceTest::SetUp();
        // The test board has no copy shader among its built-in resources:
        // the game's stands in.
        copy = GameShader("Internal-BlitCopy.shader");
        ASSERT_NE(nullptr, copy);
        UseAsBlitCopyShader(*copy);
    }
    void TearDown() override
    {
        // gtest calls TearDown even when SetUp stopped at its assertion, so copy may be null here.
        // The clear shader is null unless the test asked for it.
        if (copy != nullptr)
            DestroyObjectWithChecks(copy);
        if (clear != nullptr)
            DestroyObjectWithChecks(clear);
        PlayerDeviceTest::TearDown();
    }
    // Clears of part of a target draw with the game's clear shader.
    void UseGameClearShader()
    {
        // Call this once per test at most: a second call would overwrite the pointer that TearDown
        // destroys.
        clear = GameShader("Internal-Clear.shader");
        ASSERT_NE(nullptr, clear);
        UseAsClearShader(*clear);
    }
    Shader* copy = nullptr;
    Shader* clear = nullptr;
    std::string Run(const char* group, ScriptingInvocation& invocation)
    {
        // Arguments reach the script in the order they were added to the invocation. The console
        // goes along as well, the same one the tests search for messages.
        return RunCheckScript("BlitChecks", group, invocation, console);
    }
    std::string Run(const char* group)
    {
        ScriptingInvocation invocation;
        return Run(group, invocation);
    }
    // Reads whichever target is current, as red, green, blue and alpha from 0 to 255, so it
    // belongs after the script or after a SetActive call.
    std::vector<int> ReadPixel(int x, int y) { return ReadTargetPixel(x, y); }
    CapturedConsole console;
};

TEST_F(GraphicsBlitScriptTest, ARedTextureBlitIntoARenderTextureReadsRed)
{
    EXPECT_EQ("", Run("RedIntoRenderTexture"));
    // Spread points, one of them off the diagonal, catch a blit that fills just part of the
    // target.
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
        // A new invocation for each pass: AddInt appends, so a reused one would still carry the
        // earlier pass number.
        ScriptingInvocation invocation;
        invocation.AddInt(c.pass);
        EXPECT_EQ("", Run("WithPass", invocation));
        EXPECT_EQ(c.color, ReadPixel(8, 8)) << c.pass << console.Text();
    }
}

TEST_F(GraphicsBlitScriptTest, APassOutOfRangeIsReportedWithTheMaterial)
{
    ScriptingInvocation invocation;
    // Passes count from 0, so with two passes 2 is the first number out of range. The refusal goes
    // to the console and the script still returns an empty string.
    invocation.AddInt(2);
    EXPECT_EQ("", Run("WithPass", invocation));
    EXPECT_TRUE(console.Contains("Invalid pass number (2) for Graphics.Blit. Material=Test/TwoPasses, npasses=2"))
        << console.Text();
}

TEST_F(GraphicsBlitScriptTest, PassMinusOneDrawsEveryPassInOrder)
{
    EXPECT_EQ("", Run("EveryPass"));
    // Blue is what pass 1 draws in the test above, green what pass 0 draws; blue at the end means
    // that pass 1 came last.
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), ReadPixel(8, 8)) << console.Text();
}

TEST_F(GraphicsBlitScriptTest, ABufferClearWithinAPartialViewportKeepsWhatLiesOutside)
{
    // Has to come before the script runs, since the clear inside it draws with this shader.
    UseGameClearShader();
    EXPECT_EQ("", Run("ClearInsideViewport"));
    // Columns 0 and 1 pin the viewport's left edge: 0 keeps its red while 1 is already cleared to
    // green.
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), ReadPixel(0, 8)) << console.Text();
    for (int x : {1, 8, 15})
        EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), ReadPixel(x, 8)) << x;
}

TEST_F(GraphicsBlitScriptTest, EachTapSamplesTheSourceMovedByItsOffsetInTexels)
{
    // The expected values follow from source texels of 0, 64, 128 and 192 in red and green. At x =
    // 0 red comes from texel 1 (64) and green from texel 3 (192); at x = 3 red wraps to texel 0
    // (0) and green is 128. Adding 3 rather than subtracting 1 keeps the remainder from going
    // negative.
    EXPECT_EQ("", Run("MultiTapOffsets"));
    // Red from one texel right, green from one texel left, wrapping round.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ((std::vector<int>{64 * ((x + 1) % 4), 64 * ((x + 3) % 4), 0, 255}), ReadPixel(x, 0))
            << x << "\n"
            << console.Text();
}

// The material gets "_BlurOffsets": the first offset and the source's bottom row (0: not flipped).
TEST_F(GraphicsBlitScriptTest, AMultiTapBlitHandsItsMaterialTheFirstOffset)
{
    EXPECT_EQ("", Run("MultiTapBlurOffsets")) << console.Text();
    // The colour is the same in all four columns because it shows a material value, not a texel
    // that changes with x.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ((std::vector<int>{64, 128, 0, 0}), ReadPixel(x, 0)) << x << "\n" << console.Text();
}

TEST_F(GraphicsBlitScriptTest, MissingMaterialsAndOffsetsAreReportedAndDrawNothing)
{
    EXPECT_EQ("", Run("Refusals"));
    for (const char* message :
         {"Graphics.Blit: material is null", "Graphics.BlitMultiTap: material is null", "Graphics.BlitMultiTap: offsets is null"})
        EXPECT_EQ(1, console.Count(message)) << message << "\n" << console.Text();
    // The red that was there before the refused calls is still in place, so none of them drew.
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), ReadPixel(8, 8));
}

TEST_F(GraphicsBlitScriptTest, IdentifiersOfANameAndItsIDAgreeAndDestroyedTexturesNameNone)
{
    EXPECT_EQ("", Run("Identifiers")) << console.Text();
}

TEST_F(GraphicsBlitScriptTest, AFullSetupTakesTheBuffersActionsAndRefusesMismatchedLists)
{
    EXPECT_EQ("", Run("FullSetup"));
    // Each mismatch is reported once on the console, while the script itself still succeeds.
    EXPECT_EQ(1, console.Count("Color LoadAction and Color Buffer count do not match")) << console.Text();
    EXPECT_EQ(1, console.Count("Invalid color buffer count for SetRenderTarget")) << console.Text();
}

TEST_F(GraphicsBlitScriptTest, ACommandBufferExecutedAtOnceClearsTheCurrentTarget)
{
    EXPECT_EQ("", Run("ExecuteClear"));
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), ReadPixel(8, 8)) << console.Text();
}
}

namespace graphics_blit_script_tests
{
// Command buffers from scripts, run at once.
class CommandBufferScriptTest : public GraphicsBlitScriptTest
{
protected:
    void TearDown() override
    {
        // The textures go before the base tear-down, which takes down the shaders and then the
        // device.
        for (RenderTexture* texture : made)
            DestroyObjectWithChecks(texture);
        GraphicsBlitScriptTest::TearDown();
    }
    RenderTexture* MakeTarget()
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(ClassID_RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        // Reset precedes the setters so it can't undo them, and Create follows them because it
        // builds the surface from the size and depth set by then.
        texture->Reset();
        texture->SetWidth(16);
        texture->SetHeight(16);
        texture->SetDepthFormat(0);
        // EXPECT rather than ASSERT, which can't be used in a function that returns a value. A
        // texture that fails to create is still recorded and destroyed.
        EXPECT_TRUE(texture->Create());
        made.push_back(texture);
        return texture;
    }
    std::vector<int> PixelOf(RenderTexture* texture)
    {
        // The texture stays the current target afterwards, so a later ReadPixel reads from it too.
        RenderTexture::SetActive(texture, 0, -1, 0);
        return ReadPixel(8, 8);
    }
    // The fixture owns these; tests must not destroy them themselves.
    std::vector<RenderTexture*> made;
};

TEST_F(CommandBufferScriptTest, BlitsThroughATemporaryTextureAndClearsAnotherTarget)
{
    RenderTexture* blue = MakeTarget();
    RenderTexture* green = MakeTarget();
    ScriptingInvocation invocation;
    // The order matters: the script tells the two targets apart by position, blue first and green
    // second.
    invocation.AddObject(ObjectToScriptingObject(blue));
    invocation.AddObject(ObjectToScriptingObject(green));
    EXPECT_EQ("", Run("BufferBlitsThroughATemporary", invocation));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), PixelOf(blue)) << console.Text();
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), PixelOf(green));
    EXPECT_EQ(2, console.Count("Invalid color buffer count for SetRenderTarget")) << "nine targets, then none\n"
                                                                                  << console.Text();
}

TEST_F(CommandBufferScriptTest, ABlitWithoutAMaterialCopiesTheTexture)
{
    RenderTexture* target = MakeTarget();
    ScriptingInvocation invocation;
    invocation.AddObject(ObjectToScriptingObject(target));
    EXPECT_EQ("", Run("BufferCopiesWithoutAMaterial", invocation));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), PixelOf(target)) << console.Text();
}

TEST_F(CommandBufferScriptTest, GlobalValuesReachTheGlobalProperties)
{
    EXPECT_EQ("", Run("GlobalValues"));
    Glintor::PropertySheet* globals = GetShaderServices().GetGlobalProperties();
    ASSERT_NE(nullptr, globals);
    const auto tint = globals->m_Vectors.find(FastPropertyName::Intern("_Tint"));
    // Stops the test before the iterator is dereferenced, which would be undefined at end().
    ASSERT_NE(globals->m_Vectors.end(), tint);
    // 0.25, 0.5 and 0.75 are exact in binary floating point, so no tolerance is needed.
    EXPECT_EQ(0.25f, tint->second.x);
    EXPECT_EQ(0.75f, tint->second.z);
    const auto amount = globals->m_Floats.find(FastPropertyName::Intern("_Amount"));
    ASSERT_NE(globals->m_Floats.end(), amount);
    EXPECT_EQ(0.5f, amount->second);
}

TEST_F(CommandBufferScriptTest, ABlitWithoutASourceCopiesTheCurrentTarget)
{
    RenderTexture* current = MakeTarget();
    // This local hides the fixture's shader of the same name; within this test it is the
    // destination texture.
    RenderTexture* copy = MakeTarget();
    ScriptingInvocation quadrants;
    quadrants.AddObject(ObjectToScriptingObject(current));
    EXPECT_EQ("", Run("Quadrants", quadrants));
    ScriptingInvocation invocation;
    invocation.AddObject(ObjectToScriptingObject(current));
    invocation.AddObject(ObjectToScriptingObject(copy));
    EXPECT_EQ("", Run("CopyCurrent", invocation));
    struct Case
    {
        int x, y;
        std::vector<int> colour;
    };
    // One point in each 8 x 8 quarter of the 16 x 16 target, each of a different colour, so a
    // flipped copy shows: upside down, (3, 3) would read green instead of red.
    const Case cases[] = {{3, 3, {255, 0, 0, 255}},
                          {12, 3, {0, 0, 255, 255}},
                          {3, 12, {0, 255, 0, 255}},
                          {12, 12, {255, 255, 255, 255}}};
    // The source is checked along with the copy, which tells a bad copy from quadrants that were
    // drawn wrongly or changed by the blit.
    for (RenderTexture* texture : {current, copy})
    {
        RenderTexture::SetActive(texture, 0, -1, 0);
        for (const Case& c : cases)
            EXPECT_EQ(c.colour, ReadPixel(c.x, c.y)) << (texture == copy ? "copy " : "source ") << c.x << ", " << c.y
                                                      << "\n"
                                                      << console.Text();
    }
}
}
