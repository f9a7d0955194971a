/*
 * Follows fixed-function state from the device to the pixels. The first group fills a state mirror
 * by hand and checks the key built from it, with no device involved. The second draws a quad with
 * no GLSL program set, so the device must build a key, find or generate a program in its cache and
 * feed it its uniforms; pixels and cache counts are then checked. The draw fixture opens a frame
 * in SetUp and closes it in TearDown, so a test that ends the frame itself must open another.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDeviceGLES/FixedFunctionGLES.h"
#include "Runtime/GfxDeviceGLES/FixedFunctionGLSL.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/SkinningGLES.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace fixed_function_tests
{
// Packs a two-argument combiner: scale in the top byte, then operand 0 and source 0, the
// operation, operand 1 and source 1. The values are not masked and must fit their fields.
uint32_t CombinerWord(int operation, int source0, int operand0, int source1, int operand1, int scale = 1)
{
    return (uint32_t(scale) << 24) | (uint32_t(operand0) << 18) | (uint32_t(source0) << 16) | (uint32_t(operation) << 8) |
           (uint32_t(operand1) << 2) | uint32_t(source1);
}

// --- Keys from device state ---------------------------------------------------------------

class FixedFunctionKeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The starting point for each key test: lighting off, no lights enabled, every light
        // directional (type 1) and vertex colours present. A test then changes only what it is
        // about.
        memset(&state.units, 0, sizeof(state.units));
        for (int i = 0; i < 8; ++i)
            state.lightTypes[i] = 1;
        state.enabledLights = 0;
        state.lighting = 0;
        state.separateSpecular = 0;
        state.colorMaterial = 0;
        state.vertexColorsPresent = 1;
        inputs.stageCount = 0;
        inputs.fogMode = 0;
        inputs.alphaTest = kFuncDisabled;
        inputs.hasAlphaTestQCOM = false;
    }
    FixedFunctionKey Key() { return BuildFixedFunctionKeyGLES(state, inputs); }

    GLStateMirror state;
    FixedFunctionInputsGLES inputs;
};

TEST_F(FixedFunctionKeyTest, LightingWithoutLightsKeepsTheTypesAndCountsAsAllDirectional)
{
    state.lighting = 1;
    const FixedFunctionKey key = Key();
    // With no lights enabled the types in the state are ignored and each entry stays F. The
    // all-directional flag is still set, since no light contradicts it.
    EXPECT_EQ(0xFFFFFFFFu, key.lightTypes);
    EXPECT_EQ(0, key.lightCount);
    EXPECT_EQ(kFFLighting | kFFAllLightsDirectional, key.flags);
}

TEST_F(FixedFunctionKeyTest, ASpotLightAmongDirectionalOnesClearsTheAllDirectionalFlag)
{
    state.lighting = 1;
    state.separateSpecular = 1;
    // This is a count and not a mask: 3 enables lights 0 to 2. Their types 1, 0 and 1, packed from
    // the lowest four bits up, give 0x101, with F in the five entries above.
    state.enabledLights = 3;
    state.lightTypes[1] = 0;
    const FixedFunctionKey key = Key();
    EXPECT_EQ(0xFFFFF101u, key.lightTypes);
    EXPECT_EQ(3, key.lightCount);
    EXPECT_EQ(kFFLighting | kFFSeparateSpecular, key.flags);
}

TEST_F(FixedFunctionKeyTest, ColourMaterialModesAndMissingVertexColours)
{
    state.lighting = 1;
    state.colorMaterial = 1;
    EXPECT_TRUE(Key().flags & kFFColorDrivesEmission);
    state.colorMaterial = 2;
    EXPECT_TRUE(Key().flags & kFFColorDrivesAmbientDiffuse);
    // A mode outside the two supported ones sets neither flag and is reported on the console.
    state.colorMaterial = 3;
    {
        CapturedConsole console;
        EXPECT_EQ(0, Key().flags & (kFFColorDrivesEmission | kFFColorDrivesAmbientDiffuse));
        EXPECT_TRUE(console.Contains("Unsupported color material mode"));
    }
    // The unsupported mode is still set here. Comparing the flags for equality shows that colour
    // material has no effect once lighting is off.
    state.lighting = 0;
    state.vertexColorsPresent = 0;
    const FixedFunctionKey unlit = Key();
    EXPECT_EQ(kFFUseConstantColor, unlit.flags);
    EXPECT_EQ(0, unlit.lightCount);
}

TEST_F(FixedFunctionKeyTest, StagesAreCappedAtFourAndCubeMapsMarked)
{
    // One stage more than the key can hold. Each word carries its stage number, so 0x103 in the
    // last slot shows that the order is kept and the fifth stage is left out.
    inputs.stageCount = 5;
    for (int i = 0; i < 5; ++i)
    {
        state.units[i].combinerWords[0] = 0x100 + i;
        state.units[i].combinerWords[1] = 0x200 + i;
        state.units[i].dimension = kTexDim2D;
    }
    state.units[2].dimension = kTexDimCUBE;
    const FixedFunctionKey key = Key();
    EXPECT_EQ(4, key.stageCount);
    // The cube stages form a mask, so stage 2 alone gives 1 << 2 = 4.
    EXPECT_EQ(4, key.cubeStages);
    EXPECT_EQ(0x103u, key.colorCombiners[3]);
    EXPECT_EQ(0x203u, key.alphaCombiners[3]);
}

TEST_F(FixedFunctionKeyTest, AlphaTestAndFogModeValues)
{
    struct Case { int function; bool qcom; int expected; };
    // A key holds a function only if the shader has to do the test. It becomes 0 when the QCOM
    // extension does the test in GL, when everything passes, and for disabled or out-of-range
    // values. Never must stay, since it rejects every pixel.
    const Case cases[] = {{kFuncGreater, false, kFuncGreater}, {kFuncGreater, true, 0}, {kFuncAlways, false, 0},
                          {kFuncDisabled, false, 0}, {255, false, 0}, {kFuncNever, false, kFuncNever}};
    for (const Case& c : cases)
    {
        inputs.alphaTest = c.function;
        inputs.hasAlphaTestQCOM = c.qcom;
        EXPECT_EQ(c.expected, Key().alphaTest) << c.function;
    }
    // A negative mode counts as no fog.
    inputs.fogMode = -1;
    EXPECT_EQ(0, Key().fogMode);
    inputs.fogMode = 3;
    EXPECT_EQ(3, Key().fogMode);
}

// --- Drawing through the generated programs on Mesa ------------------------------------------

class FixedFunctionDrawTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        // The base class makes the device, so it has to run before the frame is prepared.
        GLESDeviceTest::SetUp();
        positionsOnly.Bind(kShaderChannelVertex, kVertexInputVertex);
        PrepareFrame();
    }
    // Kept apart from SetUp because the test that recreates the device has to bring the new one
    // into the same state. The identity matrices make the quad's positions clip coordinates, so it
    // fills the target unless a test changes a matrix.
    void PrepareFrame()
    {
        // No GLSL program: the device draws through the generated ones.
        GpuProgram* none[kShaderTypeCount] = {};
        const GpuParameterSet* noParams[kShaderTypeCount] = {};
        const uint8_t* noValues[kShaderTypeCount] = {};
        gfx->SetShadersThreadable(none, noParams, noValues);
        gfx->SetBlendState(gfx->CreateBlendState(MakeDefaultBlendState()), 0.0f);
        Matrix4x4f identity;
        identity.SetIdentity();
        gfx->SetWorldMatrix(identity);
        gfx->SetViewMatrix(identity);
        gfx->SetProjectionMatrix(identity);
        gfx->BeginFrame();
        ClearToBlack();
    }
    void TearDown() override
    {
        // Closes the frame PrepareFrame opened. The combiners are deleted while their device still
        // exists, before the base class destroys it.
        gfx->EndFrame();
        if (combiners != nullptr)
            gfx->DeleteTextureCombiners(combiners);
        GLESDeviceTest::TearDown();
    }

    void SetConstantColor(float r, float g, float b, float a)
    {
        const float color[4] = {r, g, b, a};
        gfx->SetColor(color);
    }

    // One combiner stage with its constant colour; no texture bound.
    void SetOneStage(uint32_t word, const Vector4f& constant)
    {
        // Colour and alpha share one word, so both channels are combined alike. Call this once per
        // test, because TearDown deletes only the combiners held last.
        stage.colorCombiner = stage.alphaCombiner = word;
        combiners = gfx->CreateTextureCombiners(1, &stage, nullptr, 0);
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_NE(nullptr, combiners);
        const Vector4f scaleOffset(1, 1, 0, 0);
        gfx->SetTextureCombinersThreadable(combiners, nullptr, &scaleOffset, &constant);
    }

    VertexInputBindings positionsOnly;
    TextureCombinerDesc stage;
    TextureCombiners* combiners = nullptr;
};

// Fixed-function drawing through the threaded client and without its thread.
class FixedFunctionDrawModesTest : public FixedFunctionDrawTest, public ::testing::WithParamInterface<int>
{
protected:
    int Mode() const override { return GetParam(); }
};
ORVIX_GLES_DEVICE_MODES(FixedFunctionDrawModesTest);

TEST_F(FixedFunctionDrawTest, WithoutVertexColoursTheConstantColourIsDrawn)
{
    SetConstantColor(0.25f, 0.5f, 0.75f, 1.0f);
    DrawFullScreenQuad(positionsOnly);
    // 0.25, 0.5 and 0.75 of 255 are 63.75, 127.5 and 191.25, which round to these values.
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {64, 128, 191, 255}));
    EXPECT_EQ(1u, GetGLESDevice().GetFixedFunctionCache().GetProgramCount());
}

TEST_F(FixedFunctionDrawTest, ARecreatedDeviceStartsWithEmptyProgramCaches)
{
    SetConstantColor(1, 1, 1, 1);
    DrawFullScreenQuad(positionsOnly);
    ASSERT_EQ(1u, device->GetFixedFunctionCache().GetProgramCount());
    // The old device is wound down in order: its frame is closed, the quad's buffer is deleted by
    // the device that made it, and then the device and its context go. The pointer is cleared so
    // that the new device is not handed a buffer of the old one.
    device->EndFrame();
    device->DeleteVertexBuffer(quad);
    quad = nullptr;
    DestroyGfxDevice();
    DestroyMainGLESContext();
    {
        CapturedConsole quiet;
        ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
    }
    // Both fixture pointers still refer to the destroyed device and must be set again before
    // anything, TearDown included, uses them.
    device = &GetGLESDevice();
    gfx = device;
    EXPECT_EQ(0u, device->GetFixedFunctionCache().GetProgramCount());
    EXPECT_EQ(0u, device->GetFixedFunctionCache().GetVertexShaderCount());
    EXPECT_EQ(0u, device->GetFixedFunctionCache().GetFragmentShaderCount());
    EXPECT_EQ(0u, device->GetSkinningCache().GetProgramCount());

    // The new device makes its own program in its own context and draws with it.
    PrepareFrame();
    SetConstantColor(0.25f, 0.5f, 0.75f, 1.0f);
    DrawFullScreenQuad(positionsOnly);
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {64, 128, 191, 255}));
    EXPECT_EQ(1u, device->GetFixedFunctionCache().GetProgramCount());
}

TEST_F(FixedFunctionDrawTest, TheWorldMatrixReachesTheGeneratedProgram)
{
    Matrix4x4f half;
    half.SetIdentity();
    // At half size the quad spans -0.5 to 0.5 in clip space. It still covers the middle pixel but
    // no longer the one near the corner, which keeps the clear colour.
    half.Get(0, 0) = half.Get(1, 1) = 0.5f;
    device->SetWorldMatrix(half);
    SetConstantColor(1, 1, 1, 1);
    DrawFullScreenQuad(positionsOnly);
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {255, 255, 255, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(4, 4), {0, 0, 0, 255}));
}

TEST_P(FixedFunctionDrawModesTest, ACombinerStageModulatesTheConstantsWithItsScale)
{
    SetConstantColor(0.25f, 0.5f, 0.125f, 1.0f);
    // constant colour of the stage x previous (the vertex colour), doubled.
    SetOneStage(CombinerWord(kCombinerModulate, kCombinerSourceConstant, 0, kCombinerSourcePrevious, 0, 2),
                Vector4f(1.0f, 0.5f, 2.0f, 0.5f));
    DrawFullScreenQuad(positionsOnly);
    // Red is 0.25 * 1 * 2, green 0.5 * 0.5 * 2 and blue 0.125 * 2 * 2, each 0.5; alpha is 1 * 0.5
    // * 2 = 1. Blue would come out at half that if the constant 2.0 were cut to 1 on its way to
    // the shader.
    EXPECT_TRUE(PixelNear(ReadPixel(10, 50), {128, 128, 128, 255}));
}

TEST_P(FixedFunctionDrawModesTest, LightingWithoutLightsShowsTheEmission)
{
    gfx->SetFixedFunctionLighting(true, false, 0);
    gfx->DisableLights(0);
    // Ambient, diffuse and specular are black, so only the emission can show: 0.2, 0.4 and 0.6 of
    // 255 are 51, 102 and 153.
    const float ambient[4] = {0, 0, 0, 1};
    const float diffuse[4] = {0, 0, 0, 1};
    const float specular[4] = {0, 0, 0, 1};
    const float emission[4] = {0.2f, 0.4f, 0.6f, 1};
    gfx->SetMaterial(ambient, diffuse, specular, emission, 0.5f);
    DrawFullScreenQuad(positionsOnly);
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {51, 102, 153, 255}));
}

TEST_F(FixedFunctionDrawTest, TheAlphaTestRejectsInTheProgram)
{
    GfxBlendState blend = MakeDefaultBlendState();
    blend.alphaTest = kFuncGreater;
    // Alpha must exceed 0.5. The first quad at 0.25 is discarded and leaves the cleared black with
    // its alpha of 255; the second at 0.75 is written, alpha included, as 191.
    device->SetBlendState(device->CreateBlendState(blend), 0.5f);
    SetConstantColor(1.0f, 1.0f, 1.0f, 0.25f);
    DrawFullScreenQuad(positionsOnly);
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {0, 0, 0, 255}));
    SetConstantColor(1.0f, 1.0f, 1.0f, 0.75f);
    DrawFullScreenQuad(positionsOnly);
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {255, 255, 255, 191}));
}

TEST_F(FixedFunctionDrawTest, FogColourSharesAProgramAndFogModesDoNot)
{
    SetConstantColor(1, 1, 1, 1);
    GfxFogParams fog = {1, {1, 0, 0, 1}, 0.0f, 10.0f, 0.5f};
    device->SetFog(fog);
    DrawFullScreenQuad(positionsOnly);
    // The colour is only a uniform and not part of the key, so the second draw finds the first
    // program again. The mode is part of the key and changes the generated text, so it costs a new
    // vertex and a new fragment shader.
    fog.color[1] = 1.0f;
    device->SetFog(fog);
    DrawFullScreenQuad(positionsOnly);
    EXPECT_EQ(1u, GetGLESDevice().GetFixedFunctionCache().GetProgramCount());
    fog.mode = 2;
    device->SetFog(fog);
    DrawFullScreenQuad(positionsOnly);
    EXPECT_EQ(2u, GetGLESDevice().GetFixedFunctionCache().GetProgramCount());
    EXPECT_EQ(2u, GetGLESDevice().GetFixedFunctionCache().GetVertexShaderCount());
    EXPECT_EQ(2u, GetGLESDevice().GetFixedFunctionCache().GetFragmentShaderCount());
}

TEST_F(FixedFunctionDrawTest, FogParametersForLinearAndDegenerateRanges)
{
    SetConstantColor(1, 1, 1, 1);
    GfxFogParams fog = {1, {0, 0, 0, 1}, 2.0f, 6.0f, 0.5f};
    device->SetFog(fog);
    DrawFullScreenQuad(positionsOnly);
    const Vector4f linear = device->GetBuiltinParamValues().GetVector(kShaderVecFFFogParams);
    EXPECT_FLOAT_EQ(0.5f * 1.2011224f, linear.x);
    EXPECT_FLOAT_EQ(0.5f * 1.442695f, linear.y);
    // Linear fog from 2 to 6 has the slope -1 / (6 - 2) = -0.25 and the offset 6 / (6 - 2) = 1.5.
    // The factor is then 1 at depth 2, 0.5 at depth 4 and 0 at depth 6.
    EXPECT_FLOAT_EQ(-0.25f, linear.z);
    EXPECT_FLOAT_EQ(1.5f, linear.w);
    // Equal start and end would divide by zero; slope and offset must both come out as 0 instead.
    fog.start = fog.end = 4.0f;
    device->SetFog(fog);
    DrawFullScreenQuad(positionsOnly);
    const Vector4f degenerate = device->GetBuiltinParamValues().GetVector(kShaderVecFFFogParams);
    EXPECT_EQ(0.0f, degenerate.z);
    EXPECT_EQ(0.0f, degenerate.w);
}

TEST_F(FixedFunctionDrawTest, AlphaTestedAndUntestedPassesShareOneProgramWithTheGLTest)
{
    // Mesa has no QCOM alpha test, so the programs differ here; with it the
    // key drops the function and both passes share one.
    ASSERT_FALSE(GetGraphicsCaps().gles.hasAlphaTestQCOM);
    GLStateMirror& state = device->GetState();
    // The extension flag is passed in by hand, so the key is built as on a driver that has the
    // QCOM test. Both keys then carry alpha test 0 and are equal, and the cache returns the same
    // program for both.
    FixedFunctionInputsGLES inputs = {0, 0, kFuncGreater, true};
    const FixedFunctionKey tested = BuildFixedFunctionKeyGLES(state, inputs);
    inputs.alphaTest = kFuncDisabled;
    const FixedFunctionKey untested = BuildFixedFunctionKeyGLES(state, inputs);
    EXPECT_EQ(GetGLESDevice().GetFixedFunctionCache().Find(tested), GetGLESDevice().GetFixedFunctionCache().Find(untested));
    EXPECT_EQ(1u, GetGLESDevice().GetFixedFunctionCache().GetProgramCount());
}

// The cache remembers its last answer: repeated and alternating keys get their
// own programs, and a cleared cache never hands out what it deleted.
TEST_F(FixedFunctionDrawTest, RepeatedKeysGetTheirProgramsAndAClearForgetsTheLastOne)
{
    FixedFunctionKey plain, fogged;
    // The whole key is cleared before any field is set, so the two keys differ in nothing but the
    // fog mode.
    memset(&plain, 0, sizeof(plain));
    plain.lightTypes = 0xFFFFFFFFu;
    fogged = plain;
    fogged.fogMode = 1;
    FixedFunctionCacheGLES& cache = GetGLESDevice().GetFixedFunctionCache();
    FFProgramGLES* first = cache.Find(plain);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, cache.Find(plain));
    FFProgramGLES* second = cache.Find(fogged);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    // Asking for the plain key again after the fogged one shows that the remembered answer is used
    // only when its key matches. It also makes the plain key the last one asked for before the
    // clear.
    EXPECT_EQ(first, cache.Find(plain));
    EXPECT_EQ(2u, cache.GetProgramCount());

    // The programs found so far are gone after this, so first and second must not be used again.
    // The new pointer is not compared with the old one, because the allocator may hand out the
    // same address.
    cache.Clear(true);
    EXPECT_EQ(0u, cache.GetProgramCount());
    FFProgramGLES* remade = cache.Find(plain);
    ASSERT_NE(nullptr, remade);
    EXPECT_EQ(1u, cache.GetProgramCount());
    EXPECT_NE(0u, remade->program);
}

// Every generated pair compiles and links on a real driver, at both levels.
TEST_F(FixedFunctionDrawTest, GeneratedProgramsCompileAndLink)
{
    // Key 0 stays plain; the others spread the features out: three light types with squared fog, a
    // cube stage with split combiners and an alpha test, a constant colour with linear fog and a
    // test that never passes, and a directional light with a multiply-add stage.
    FixedFunctionKey keys[5];
    memset(keys, 0, sizeof(keys));
    for (FixedFunctionKey& key : keys)
        key.lightTypes = 0xFFFFFFFFu;
    keys[1].flags = kFFLighting | kFFSeparateSpecular | kFFColorDrivesAmbientDiffuse;
    keys[1].lightCount = 3;
    keys[1].lightTypes = 0xFFFFF012u;
    keys[1].fogMode = 3;
    keys[2].stageCount = 2;
    keys[2].cubeStages = 2;
    keys[2].colorCombiners[0] = CombinerWord(kCombinerSubtract, 1, 2, 0, 0);
    keys[2].alphaCombiners[0] = CombinerWord(kCombinerReplace, 0, 1, 0, 0);
    // An interpolation between source 1 (previous) and source 0 (texture), weighted by the alpha
    // of source 2 (the constant). The operand bits are zero, which decodes to operand 1.
    keys[2].colorCombiners[1] = keys[2].alphaCombiners[1] = 0x01000000u | 0x8000u | (2u << 8) | (1u << 16);
    keys[2].alphaTest = kFuncLEqual;
    keys[3].flags = kFFUseConstantColor;
    keys[3].fogMode = 1;
    keys[3].alphaTest = kFuncNever;
    keys[4].flags = kFFLighting | kFFAllLightsDirectional | kFFColorDrivesEmission;
    keys[4].lightCount = 1;
    keys[4].lightTypes = 0xFFFFFFF1u;
    keys[4].stageCount = 1;
    keys[4].colorCombiners[0] = keys[4].alphaCombiners[0] = 0x01000000u | 0x8000u | 0x2000u | (3u << 8) | (1u << 16) | 3u;
    GLFunctions& gl = GL();
    for (int version : {200, 300})
    {
        for (const FixedFunctionKey& key : keys)
        {
            // Uniform blocks do not exist in the shading language of OpenGL ES 2.0, so only
            // version 300 may ask for one, and only when the device uses them.
            const bool block = version == 300 && GetGraphicsCaps().gles.useUniformBuffers;
            const EngineString vertexText = GenerateFFVertexProgram(key, version, block);
            const EngineString fragmentText = GenerateFFFragmentProgram(key, version);
            const GLuint vertex = gl.glCreateShader(GL_VERTEX_SHADER);
            const GLuint fragment = gl.glCreateShader(GL_FRAGMENT_SHADER);
            // A new capture for each pair, so the text shown on a link failure belongs to that
            // pair alone.
            CapturedConsole console;
            EXPECT_TRUE(GlslGpuProgramGLES::CompileShader(vertex, 1, vertexText.c_str())) << vertexText.c_str();
            EXPECT_TRUE(GlslGpuProgramGLES::CompileShader(fragment, 2, fragmentText.c_str())) << fragmentText.c_str();
            const GLuint program = gl.glCreateProgram();
            // Attribute locations take effect when a program is linked, so the names must be bound
            // before the link below.
            GlslGpuProgramGLES::BindAllAttributeNames(program);
            EXPECT_TRUE(GlslGpuProgramGLES::LinkProgram(program, vertex, fragment)) << console.Text();
            gl.glDeleteProgram(program);
            gl.glDeleteShader(vertex);
            gl.glDeleteShader(fragment);
        }
    }
}
}
