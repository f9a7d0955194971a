/*
 * Builds shaders from text or from the game's asset files, draws with them on an OpenGL ES device
 * and checks the pixels, passes, queues and programs that result. Make creates a shader and
 * records it for TearDown, and DrawWith applies its first pass and draws a full-screen quad, after
 * which a test reads a pixel back. Property values reach a draw through a PropertySheet and
 * keywords through a GlobalShaderState, so a test can vary either without rebuilding the shader.
 * Other tests look at when variants get their device programs, and at fixed-function stages, whose
 * fixture adds shader services and identity matrices.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/Program.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/ShaderModuleServices.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace shader_draw_tests
{
// One "!!GLES3" program in the vertex slot holds both stages; the device
// reads that slot only.
std::string ColorShaderText(const char* keywordsBlock, const char* colorExpression)
{
    // Both arguments are pasted in as they are: keywordsBlock is shader syntax placed before the
    // program string, and colorExpression is GLSL, such as "_Color" or a vec4. The #version
    // directive follows the "!!GLES3" marker on the same line because GLSL ES wants it ahead of
    // all other code. The VERTEX and FRAGMENT sections let one text serve both stages.
    return std::string("Shader \"Test/Color\" {\n"
                       " Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
                       " SubShader { Pass { Cull Off ZTest Always\n"
                       "  Program \"vp\" {\n"
                       "   SubProgram \"gles3\" { ") +
           keywordsBlock +
           " \"!!GLES3#version 300 es\n"
           "#ifdef VERTEX\n"
           "in vec4 _glesVertex;\n"
           "void main() { gl_Position = _glesVertex; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "uniform vec4 _Color;\n"
           "out vec4 fragColor;\n"
           "void main() { fragColor = " +
           colorExpression +
           "; }\n"
           "#endif\n\" }\n"
           "  }\n"
           " } }\n"
           "}\n";
}

// Blue with no keyword, green in its FOG_LINEAR variant.
const char* const kFogShaderText =
    "Shader \"Test/Fog\" { SubShader { Pass { Cull Off ZTest Always\n"
    " Program \"vp\" {\n"
    "  SubProgram \"gles3\" { \"!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n"
    "void main() { gl_Position = _glesVertex; }\n#endif\n#ifdef FRAGMENT\nout vec4 c;\n"
    "void main() { c = vec4(0.0, 0.0, 1.0, 1.0); }\n#endif\n\" }\n"
    "  SubProgram \"gles3\" { Keywords { \"FOG_LINEAR\" } \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\nin vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nout vec4 c;\nvoid main() { c = vec4(0.0, 1.0, 0.0, 1.0); }\n#endif\n\" }\n"
    " } } } }\n";

// Owns the shaders a test makes and ties their lifetime to the device: they are created after the
// device is set up and destroyed before it is torn down.
class ShaderDrawTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        EnsureClassesAndMessagesReady();
    }
    void TearDown() override
    {
        // Runs while the device still exists. Destroying the shaders here also keeps them from
        // being counted by a later test that looks at all loaded shaders.
        for (Shader* shader : made)
            DestroyObjectWithChecks(shader);
        CleanupShaders();
        GLESDeviceTest::TearDown();
    }

    // The returned reference stays good until TearDown, which destroys the shader, so callers must
    // not delete it. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    Shader& Make(const std::string& text)
    {
        Shader* shader = Shader::CreateFromText(EngineString(text.c_str()));
        EXPECT_NE(nullptr, shader);
        made.push_back(shader);
        return *shader;
    }

    // Draws the quad with pass 0 of the shader's active subshader.
    void DrawWith(Shader& shader, const Glintor::PropertySheet* sheet, const Glintor::GlobalShaderState& globals)
    {
        // ApplyPass returns the vertex inputs of the program it set, and the quad has to be drawn
        // with those. If the assertion below fails it leaves just this helper; the calling test
        // goes on to read its pixel.
        const VertexInputBindings* bindings = shader.ApplyPass(shader.ChosenSubShaderIndex(), 0, 0, sheet, globals);
        ASSERT_NE(nullptr, bindings);
        DrawFullScreenQuad(*bindings);
    }

    std::vector<Shader*> made;
};

// A pass without any program must still draw, through a program the device side generates for it.
// The red comes from the pass's Color command, over a target cleared to black.
TEST_F(ShaderDrawTest, TheDeviceDrawsProgramLessPasses)
{
    EXPECT_TRUE(GetGraphicsCaps().hasFixedFunction);
    CapturedConsole console;
    Shader& shader = Make("Shader \"Test/Fixed\" { SubShader { Pass { Cull Off ZTest Always Color (1, 0, 0, 1) } } }");
    ASSERT_TRUE(shader.IsSupported()) << console.Text();
    ASSERT_EQ(1, shader.GetPassCount(0)) << "the pass is kept, not stripped";
    // The generated program transforms the quad: with identity matrices it covers the target.
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetWorldMatrix(identity);
    device->SetViewMatrix(identity);
    device->SetProjectionMatrix(identity);
    ClearToBlack();
    DrawWith(shader, nullptr, Glintor::GetGlobalShaderState());
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), ReadPixel(32, 32)) << console.Text();
}

TEST_F(ShaderDrawTest, AParsedShaderDrawsItsMaterialColourExactly)
{
    CapturedConsole console;
    Shader& shader = Make(ColorShaderText("", "_Color"));
    ASSERT_TRUE(shader.IsSupported()) << console.Text();
    Glintor::PropertySheet* sheet = shader.CreateMaterialSheet();
    ASSERT_NE(nullptr, sheet);
    sheet->SetVector(FastPropertyName::Intern("_Color"), Vector4f(51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1.0f));
    ClearToBlack();
    DrawWith(shader, sheet, Glintor::GetGlobalShaderState());
    EXPECT_EQ((std::vector<int>{51, 102, 153, 255}), ReadPixel(32, 32)) << console.Text();

    // The default sheet's value when the material sets none.
    Glintor::PropertySheet* defaults = shader.CreateMaterialSheet();
    // Nothing was set on this sheet, so it still holds the declared default (1, 1, 1, 1), which
    // reads back as white. Both sheets belong to the test, which deletes them.
    DrawWith(shader, defaults, Glintor::GetGlobalShaderState());
    EXPECT_EQ((std::vector<int>{255, 255, 255, 255}), ReadPixel(32, 32));
    delete sheet;
    delete defaults;
}

TEST_F(ShaderDrawTest, TheFogVariantDrawsOnlyWhileItsKeywordIsOn)
{
    CapturedConsole console;
    Shader& shader = Make(kFogShaderText);
    ASSERT_TRUE(shader.IsSupported()) << console.Text();
    // A local state is used, so the keyword never reaches the global one. The third draw, after
    // Clear, shows that the variant is chosen anew and does not stick.
    Glintor::GlobalShaderState globals;
    DrawWith(shader, nullptr, globals);
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), ReadPixel(32, 32)) << console.Text();
    globals.m_Keywords.Set(GetOrCreateShaderKeyword("FOG_LINEAR"));
    DrawWith(shader, nullptr, globals);
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), ReadPixel(32, 32)) << console.Text();
    globals.m_Keywords.Clear();
    DrawWith(shader, nullptr, globals);
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), ReadPixel(32, 32));
}

// A shader whose text cannot be parsed is still an object that can be drawn. It reports itself as
// unsupported, warns once while it is made, and draws with the registered error shader, which is
// why that one is built and registered first.
TEST_F(ShaderDrawTest, TextThatDoesNotParseDrawsMagentaWithTheErrorShader)
{
    CapturedConsole console;
    Shader& error = Make(ColorShaderText("", "vec4(1.0, 0.0, 1.0, 1.0)"));
    ASSERT_TRUE(error.IsSupported());
    UseAsErrorShader(error);
    Shader& broken = Make("Shader { SubShader { Pass {");
    EXPECT_FALSE(broken.IsSupported());
    EXPECT_EQ(1, console.Count("WARNING: Shader Unsupported: '' - Setting to default shader.\n")) << console.Text();
    ClearToBlack();
    DrawWith(broken, nullptr, Glintor::GetGlobalShaderState());
    EXPECT_EQ((std::vector<int>{255, 0, 255, 255}), ReadPixel(32, 32));
}

// The shaders the game's data builds from Assets/.
std::string GameShaderText(const char* path)
{
    // Binary mode keeps the file's bytes as they are. A file that cannot be opened gives empty
    // text and no message here, so the failure shows up later, when the test checks the shader;
    // the path is worth a look then.
    std::ifstream in(std::string(ORVIX_GAME_ASSETS) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ShaderDrawTest, TheBuiltInErrorShaderDrawsMagentaThroughItsProgram)
{
    CapturedConsole console;
    Shader& error = Make(GameShaderText("DefaultResources/Internal-ErrorShader.shader"));
    ASSERT_TRUE(error.IsSupported()) << console.Text();
    EXPECT_EQ(0, error.ChosenSubShaderIndex()) << "the program subshader runs here";
    Matrix4x4f identity;
    device->SetWorldMatrix(identity);
    device->SetViewMatrix(identity);
    device->SetProjectionMatrix(identity);
    // Its pass tests depth as a scene draw does.
    const float black[4] = {0, 0, 0, 1};
    // Depth is cleared to 1, the far end, so that depth left by earlier drawing cannot reject the
    // quad.
    device->Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
    DrawWith(error, nullptr, Glintor::GetGlobalShaderState());
    EXPECT_EQ((std::vector<int>{255, 0, 255, 255}), ReadPixel(32, 32)) << console.Text();
}

// Pass n clears what the clear flags n name: 1 colour, 2 depth, 4 stencil.
TEST_F(ShaderDrawTest, TheClearShaderHasAPassForEachCombinationOfFlags)
{
    CapturedConsole console;
    Shader& clear = Make(GameShaderText("DefaultResources/Internal-Clear.shader"));
    ASSERT_TRUE(clear.IsSupported()) << console.Text();
    ASSERT_EQ(8, clear.GetPassCount(0));
    const Glintor::SubShader& sub = clear.GetRuntimeShader()->GetSubShader(0);
    // The pass index is itself the set of flags. Pass 3 must write colour and depth, giving mask
    // 15 (all four channel bits) and ZWrite 1; pass 4 names neither, so both values are 0.
    for (int flags = 0; flags < 8; ++flags)
    {
        const Glintor::PassState& state = sub.m_Passes[flags]->m_State;
        EXPECT_EQ((flags & 1) ? 15.0f : 0.0f, state.m_ColorMask.val) << flags;
        EXPECT_EQ((flags & 2) ? 1.0f : 0.0f, state.m_ZWrite.val) << flags;
    }
}

TEST_F(ShaderDrawTest, StandardRunsHereWithItsLightingAndShadowPasses)
{
    CapturedConsole console;
    Shader& standard = Make(GameShaderText("Shaders/Standard.shader"));
    ASSERT_TRUE(standard.IsSupported()) << console.Text();
    EXPECT_STREQ("Standard", standard.GetName());
    EXPECT_EQ(2000, standard.GetRenderQueue());
    // Its deferred pass is dropped: no device here keeps such passes. The
    // meta pass comes before the shadow caster.
    ASSERT_EQ(8, standard.GetPassCount(0)) << console.Text();
    // Filled in by the call below; 7 is the last of the eight passes, counted from 0.
    int index = -1;
    EXPECT_NE(nullptr, standard.GetShadowCasterPass(0, index));
    EXPECT_EQ(7, index);
    EXPECT_TRUE(standard.GetRuntimeShader()->GetSubShader(0).m_HasForwardAddPass);
    // The light pre-pass path finds its passes in the same subshader; the
    // deferred one finds none.
    EXPECT_EQ(0, standard.GetRuntimeShader()->m_PathSubShader[3]);
    // The table gives a subshader index for each rendering path, with -1 where no subshader serves
    // the path.
    EXPECT_EQ(-1, standard.GetRuntimeShader()->m_PathSubShader[4]);
    Glintor::PropertySheet* sheet = standard.CreateMaterialSheet();
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(1u, sheet->m_Vectors.count(FastPropertyName::Intern("_Color")));
    delete sheet;
    EXPECT_EQ("", console.Text());

    // A device that keeps deferred passes gets all nine.
    GetGraphicsCaps().hasDeferredPasses = true;
    Shader& kept = Make(GameShaderText("Shaders/Standard.shader"));
    // The capability matters while the shader is being built, so it is put back straight after
    // Make. The nine passes stay, and later tests see the device as it was.
    GetGraphicsCaps().hasDeferredPasses = false;
    EXPECT_EQ(9, kept.GetPassCount(0));
    EXPECT_EQ(0, kept.GetRuntimeShader()->m_PathSubShader[4]);
}

// The built-in terrain shaders, by the names a terrain's materials ask for:
// each builds and draws here, the splat passes before other opaque geometry.
// (The first pass finds its add pass and base map through the player's
// script mapper: the player suite's terrain test sees that.)
TEST_F(ShaderDrawTest, TheTerrainShadersRunHere)
{
    // A case that leaves out the last value gets one pass from the default member initializer. The
    // queues encode drawing order: a first pass at 1900 comes before its add pass at 1901, and
    // both come before ordinary geometry at 2000.
    struct Case
    {
        const char* file;
        const char* name;
        int queue;
        int passes = 1; // the base-map shaders add realtime GI's Meta pass
    } cases[] = {
        {"Shaders/Diffuse.shader", "Diffuse", 2000, 2},
        {"Shaders/Terrain-Standard-AddPass.shader", "Hidden/TerrainEngine/Splatmap/Standard-AddPass", 1901},
        {"Shaders/Terrain-Standard-FirstPass.shader", "Nature/Terrain/Standard", 1900},
        {"Shaders/Terrain-Diffuse-AddPass.shader", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", 1901},
        {"Shaders/Terrain-Diffuse-FirstPass.shader", "Nature/Terrain/Diffuse", 1900},
        {"Shaders/Terrain-Specular-AddPass.shader", "Hidden/TerrainEngine/Splatmap/Specular-AddPass", 1901},
        {"Shaders/Terrain-Specular-FirstPass.shader", "Nature/Terrain/Specular", 1900},
        {"Shaders/Terrain-Specular-Base.shader", "Hidden/TerrainEngine/Splatmap/Specular-Base", 2000, 2},
        {"Shaders/Terrain-Details-BillboardWaving.shader", "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
         2200},
        {"Shaders/Terrain-Details-Waving.shader", "Hidden/TerrainEngine/Details/WavingDoublePass", 2200},
        {"Shaders/Terrain-Details-Vertexlit.shader", "Hidden/TerrainEngine/Details/Vertexlit", 2000},
        {"Shaders/Terrain-BillboardTree.shader", "Hidden/TerrainEngine/BillboardTree", 2450},
    };
    for (const Case& c : cases)
    {
        CapturedConsole console;
        std::ifstream in(std::string(ORVIX_GAME_ASSETS) + "/" + c.file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        Shader& shader = Make(text.str());
        ASSERT_TRUE(shader.IsSupported()) << c.file << console.Text();
        EXPECT_STREQ(c.name, shader.GetName());
        EXPECT_EQ(c.queue, shader.GetRenderQueue()) << c.file;
        EXPECT_EQ(c.passes, shader.GetPassCount(0)) << c.file;
        // Drawing links its program on the device.
        Matrix4x4f identity;
        device->SetWorldMatrix(identity);
        device->SetViewMatrix(identity);
        device->SetProjectionMatrix(identity);
        Glintor::PropertySheet* sheet = shader.CreateMaterialSheet();
        DrawWith(shader, sheet, Glintor::GetGlobalShaderState());
        delete sheet;
        // Matches both "Error" and "error". It has to come after the draw, because a failure to
        // compile or link would be logged there.
        EXPECT_EQ(std::string::npos, console.Text().find("rror")) << c.file << console.Text();
    }
}

// Every variant is made on the device by the warm-up, the global keywords
// come back as they were, and the log counts shaders and combinations: the
// fog shader's two variants and the program-less pass's one draw.
TEST_F(ShaderDrawTest, WarmingUpMakesEveryVariantAndCountsTheCombinations)
{
    CapturedConsole console;
    Shader& warm = Make(kFogShaderText);
    Make("Shader \"Test/WarmFixed\" { SubShader { Pass { Color (1, 0, 0, 1) } } }");
    dynamic_array<Object*> loaded(kMemTempAlloc);
    // The warm-up takes in all loaded shaders, so a leftover from another test would change the
    // counts expected in its log line.
    ASSERT_EQ(2, Object::FindAllDerivedObjectPointers(ClassID_Shader, &loaded, false)) << "only the two shaders are loaded";
    Glintor::Program* program = warm.GetRuntimeShader()->GetSubShader(0).m_Passes[0]->m_State.GetProgram(Glintor::kProgramStageVertex);
    ASSERT_NE(nullptr, program);
    ASSERT_EQ(2, program->GetVariantCount());
    EXPECT_EQ(nullptr, program->GetVariant(1)->GetGpuProgram()) << "variants are made on first use";
    Glintor::GlobalShaderState& globals = Glintor::GetGlobalShaderState();
    // Taken by value, since globals refers to the live state that the warm-up works on; memcmp
    // then compares the masks byte for byte.
    const KeywordMask before = globals.m_Keywords;

    Shader::WarmupAllShaders();

    EXPECT_NE(nullptr, program->GetVariant(0)->GetGpuProgram());
    EXPECT_NE(nullptr, program->GetVariant(1)->GetGpuProgram());
    EXPECT_EQ(0, memcmp(&before, &globals.m_Keywords, sizeof(before)));
    // Two fog variants and one draw for the pass without a program make the 3 combinations. The
    // text after the count is left out of the comparison.
    EXPECT_TRUE(console.Contains("Shader warmup: 2 shaders 3 combinations ")) << console.Text();
}

// A collection makes the programs of the variants it lists.
TEST_F(ShaderDrawTest, ACollectionMakesTheProgramsOfItsVariants)
{
    CapturedConsole console;
    Shader& fog = Make(kFogShaderText);
    Glintor::Program* program = fog.GetRuntimeShader()->GetSubShader(0).m_Passes[0]->m_State.GetProgram(Glintor::kProgramStageVertex);
    ASSERT_NE(nullptr, program);
    ASSERT_EQ(2, program->GetVariantCount());
    // Not made through Make, so TearDown does not know it and the test destroys it itself at the
    // end.
    ShaderVariantCollection* collection = NewObjectWithLabel<ShaderVariantCollection>(kMemBaseObject);
    Object::AssignNewInstanceID(collection);
    ASSERT_TRUE(collection->Add(&fog, Glintor::kLightModeAlways, KeywordMaskFromNames({"FOG_LINEAR"})));
    // Variant 1 is the second SubProgram in the text, the one with FOG_LINEAR. Adding it to the
    // collection just records it; its program appears with WarmUp.
    ASSERT_EQ(nullptr, program->GetVariant(1)->GetGpuProgram()) << "variants are made on first use";

    collection->WarmUp();

    EXPECT_NE(nullptr, program->GetVariant(1)->GetGpuProgram()) << console.Text();
    EXPECT_TRUE(collection->IsWarmedUp());
    DestroyObjectWithChecks(collection);
}

// The OpenGL ES device runs no compute programs: dispatches only report it.
TEST_F(ShaderDrawTest, TheDeviceReportsNoComputeAndDispatchesSaySo)
{
    EXPECT_FALSE(GetGraphicsCaps().hasComputeShaders);
    ComputeShader* shader = NewObjectWithLabel<ComputeShader>(kMemBaseObject);
    Object::AssignNewInstanceID(shader);
    shader->OnCreatedOrLoaded(kAwakeInstantiated);
    CapturedConsole console;
    // Called twice because each dispatch must report the problem, not just the first one.
    shader->Dispatch(0, 1, 1, 1);
    shader->Dispatch(0, 1, 1, 1);
    EXPECT_EQ(2, console.Count("Platform does not support compute shaders"));
    DestroyObjectWithChecks(shader);
}

// Fixed-function stages draw through the generated programs with the
// texture and constant colour of the sheet.
class FixedFunctionStageDrawTest : public ShaderDrawTest
{
protected:
    void SetUp() override
    {
        ShaderDrawTest::SetUp();
        // The override lasts as long as this object does, so it is held by the fixture and not by
        // a local variable, which would end with SetUp.
        services.reset(new ScopedServiceOverride<ShaderServices>(GetShaderServicesSlot(), GetShaderModuleServices()));
        Matrix4x4f identity;
        identity.SetIdentity();
        gfx->SetWorldMatrix(identity);
        gfx->SetViewMatrix(identity);
        gfx->SetProjectionMatrix(identity);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the services slot is restored first, then the base fixture
        // destroys the shaders and the device.
        services.reset();
        ShaderDrawTest::TearDown();
    }

    // Wraps the two fragments in a complete shader, draws it and returns the centre pixel's RGBA.
    // Each call makes a new shader, kept until TearDown. The sheet is read during the draw and
    // stays the caller's.
    std::vector<int> DrawStage(const char* properties, const char* stage, const Glintor::PropertySheet* sheet)
    {
        const std::string text = std::string("Shader \"Test/Stage\" { Properties { ") + properties +
                                 " } SubShader { Pass { Cull Off ZTest Always SetTexture [_MainTex] { " + stage +
                                 " } } } }";
        Shader& shader = Make(text);
        EXPECT_TRUE(shader.IsSupported());
        ClearToBlack();
        DrawWith(shader, sheet, Glintor::GetGlobalShaderState());
        return ReadPixel(32, 32);
    }

    std::unique_ptr<ScopedServiceOverride<ShaderServices>> services;
};
TEST_F(FixedFunctionStageDrawTest, AStageSamplesTheTextureItsPropertyNames)
{
    CapturedConsole console;
    const uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    const TextureID texture = gfx->CreateTextureID();
    gfx->UploadTexture2D(texture, kTexDim2D, red, sizeof(red), 2, 2, Orvix::kTexFormatRGBA32, 1, 0, 0, 0);
    Glintor::PropertySheet sheet;
    // The property's declared default is "black", so a red pixel can only come from the texture
    // set on this sheet.
    sheet.SetTextureByID(FastPropertyName::Intern("_MainTex"), texture, 2, 2, Vector2f(0.5f, 0.5f), Vector2f(1.0f, 1.0f));
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}),
              DrawStage("_MainTex (\"Base\", 2D) = \"black\" {}", "combine texture", &sheet))
        << console.Text();
    // Deleted after DrawStage has drawn and read back, since the sheet refers to the texture by
    // its ID.
    gfx->DeleteTexture(texture);
}

TEST_F(FixedFunctionStageDrawTest, AStageCombinesItsConstantColourFromTheMaterial)
{
    const int tint = FastPropertyName::Intern("_Tint");
    const int green = FastPropertyName::Intern("_Green");
    struct Case
    {
        const char* stage;
        std::vector<int> expected;
    };
    // The sheet's values differ from the declared defaults, white and 1, so a draw that ignored
    // the sheet would show. In the second case the literals 1, 0 and 1 stay and _Green supplies
    // 204 / 255, giving 255, 204, 0, 255. The last case names no property and must not be affected
    // by the sheet.
    const Case cases[] = {
        {"constantColor [_Tint] combine constant", {51, 102, 153, 255}},
        // Each component on its own: a literal, or its own float property.
        {"constantColor (1, [_Green], 0, 1) combine constant", {255, 204, 0, 255}},
        {"constantColor (0, 0, 1, 1) combine constant", {0, 0, 255, 255}},
    };
    for (const Case& c : cases)
    {
        CapturedConsole console;
        Glintor::PropertySheet sheet;
        sheet.SetVector(tint, Vector4f(51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1.0f));
        sheet.SetFloat(green, 204 / 255.0f);
        EXPECT_EQ(c.expected, DrawStage("_Tint (\"Tint\", Color) = (1, 1, 1, 1) _Green (\"G\", Float) = 1",
                                        c.stage, &sheet))
            << c.stage << "\n" << console.Text();
    }
}
}
