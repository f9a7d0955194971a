/*
 * Checks the text of the generated fixed-function shaders without a device or a GL context. A test
 * fills in a key, has the vertex or fragment program generated from it and searches the result for
 * exact pieces of source, spacing included, so a change in the generator's formatting also shows
 * up here. The combiner decoder is tested by itself first, since the fragment tests build their
 * stages from the same packed words.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDeviceGLES/FixedFunctionGLSL.h"
#include "Tests/Common/CapturedConsole.h"

namespace fixed_function_glsl_tests
{
// Combiner words: operation in bits 8-15, source 0 in 16-17, operand 0 in
// 18-23, source 1 in 0-1, operand 1 in 2-7, scale in 24-31.
uint32_t CombinerWord(int operation, int source0, int operand0, int source1, int operand1, int scale = 1)
{
    // The fields are not masked, so a source must fit in two bits and an operand in six, or it
    // spills into its neighbour. Source 0 = 1, operand 1 = 1 and scale 2 give 0x02010004 plus the
    // operation in its own byte.
    return (uint32_t(scale) << 24) | (uint32_t(operand0) << 18) | (uint32_t(source0) << 16) | (uint32_t(operation) << 8) |
           (uint32_t(operand1) << 2) | uint32_t(source1);
}

// A key with no lights, stages, fog or alpha test. Light types take four bits each, light 0
// lowest, and F marks an entry that no light uses.
FixedFunctionKey EmptyKey()
{
    FixedFunctionKey key;
    memset(&key, 0, sizeof(key));
    key.lightTypes = 0xFFFFFFFFu;
    return key;
}

std::string Vertex(const FixedFunctionKey& key, int version, bool block = false)
{
    return GenerateFFVertexProgram(key, version, block).c_str();
}

std::string Fragment(const FixedFunctionKey& key, int version)
{
    return GenerateFFFragmentProgram(key, version).c_str();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The length is compared first because subtracting a longer tail from a shorter text would
    // wrap around.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(TextureCombinerDecoding, TwoArgumentAndThreeArgumentWords)
{
    const DecodedTextureCombiner modulate = DecodeTextureCombiner(CombinerWord(kCombinerModulate, 1, 0, 0, 1, 2));
    EXPECT_EQ(kCombinerModulate, modulate.operation);
    EXPECT_EQ(1, modulate.sources[0]);
    EXPECT_EQ(0, modulate.operands[0]);
    EXPECT_EQ(0, modulate.sources[1]);
    EXPECT_EQ(1, modulate.operands[1]);
    // A word with two arguments leaves the third source and operand at zero.
    EXPECT_EQ(0, modulate.sources[2]);
    EXPECT_EQ(0, modulate.operands[2]);
    EXPECT_EQ(2, modulate.scale);

    // Bit 15: the third argument in bits 8-12 (operand's low bit cleared, plus one).
    const uint32_t lerpWord = 0x01000000u | 0x8000u | (3u << 10) | (2u << 8) | (1u << 16) | 3u;
    // Bit 15 changes how the operation byte is read: here it is 0x8E, with source 2 in its lowest
    // two bits and operand 3 above them. Clearing the operand's low bit gives 2, and adding one
    // gives 3 again.
    const DecodedTextureCombiner lerp = DecodeTextureCombiner(lerpWord);
    EXPECT_EQ(kCombinerLerp, lerp.operation);
    EXPECT_EQ(2, lerp.sources[2]);
    EXPECT_EQ(3, lerp.operands[2]);
    EXPECT_EQ(1, lerp.sources[0]);
    EXPECT_EQ(3, lerp.sources[1]);

    // Either of the bits 13 and 14 turns the interpolation into a multiply-add; the arguments stay
    // where they are.
    EXPECT_EQ(kCombinerMultiplyAdd, DecodeTextureCombiner(lerpWord | 0x2000u).operation);
    EXPECT_EQ(kCombinerMultiplyAdd, DecodeTextureCombiner(lerpWord | 0x4000u).operation);
}

TEST(FixedFunctionGLSL, UnlitKeyAtVersion200IsTheMinimalProgramPair)
{
    const FixedFunctionKey key = EmptyKey();
    const std::string vertex = Vertex(key, 200);
    EXPECT_FALSE(Contains(vertex, "#version"));
    // Position 0 means the program has to begin with exactly these declarations in this order, not
    // merely contain them.
    EXPECT_EQ(0u, vertex.find("    uniform highp mat4 glstate_matrix_mvp;\n"
                              "attribute highp vec4 _glesVertex;\n"
                              "attribute mediump vec3 _glesNormal;\n"
                              "attribute lowp vec4 _glesColor;\n"
                              "varying lowp vec4 v_color;\n"));
    // Without lights nothing needs the eye position, so the modelview matrix is not declared.
    EXPECT_FALSE(Contains(vertex, "glstate_matrix_modelview0"));
    EXPECT_TRUE(EndsWith(vertex, "    v_color = vertexColor;\n}\n"));

    const std::string fragment = Fragment(key, 200);
    EXPECT_FALSE(Contains(fragment, "#version"));
    EXPECT_TRUE(Contains(fragment, "    gl_FragColor = color;\n"));
    EXPECT_FALSE(Contains(fragment, "discard"));
}

TEST(FixedFunctionGLSL, Version300UsesTheNewKeywordsAndItsOwnOutput)
{
    const FixedFunctionKey key = EmptyKey();
    const std::string vertex = Vertex(key, 300);
    // GLSL ES accepts the version directive only at the very start of the source, so finding it
    // anywhere else would not do.
    EXPECT_EQ(0u, vertex.find("#version 300 es\n"));
    EXPECT_TRUE(Contains(vertex, "in highp vec4 _glesVertex;\n"));
    EXPECT_TRUE(Contains(vertex, "out lowp vec4 v_color;\n"));

    const std::string fragment = Fragment(key, 300);
    EXPECT_EQ(0u, fragment.find("#version 300 es\nin lowp vec4 v_color;\n"));
    EXPECT_TRUE(Contains(fragment, "out lowp vec4 _glesFragColor;\n"));
    EXPECT_TRUE(Contains(fragment, "    _glesFragColor = color;\n"));
}

TEST(FixedFunctionGLSL, MatricesGoInTheTransformBlockWhenAsked)
{
    FixedFunctionKey key = EmptyKey();
    key.flags = kFFLighting;
    key.lightCount = 1;
    key.lightTypes = 0xFFFFFFF2u; // a point light needs the eye position
    const std::string vertex = Vertex(key, 300, true);
    EXPECT_TRUE(Contains(vertex, "uniform _ffTransform {\n     highp mat4 glstate_matrix_mvp;\n"
                                 "     highp mat4 glstate_matrix_modelview0;\n};\n"));
}

TEST(FixedFunctionGLSL, EachLightTypeGetsItsOwnFunctionAndAllEightAreDeclared)
{
    FixedFunctionKey key = EmptyKey();
    key.flags = kFFLighting;
    key.lightCount = 3;
    key.lightTypes = 0xFFFFF012u; // light0 point (2), light1 directional, light2 spot
    const std::string vertex = Vertex(key, 200);
    // The point and spot lights need the position in eye space; the directional light's call takes
    // only the normal.
    EXPECT_TRUE(Contains(vertex, "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n"));
    EXPECT_TRUE(Contains(vertex, "    color += computePointLight(light0, eyePosition, eyeNormal, vertexColor);\n"));
    EXPECT_TRUE(Contains(vertex, "    color += computeDirLight(light1, eyeNormal, vertexColor);\n"));
    EXPECT_TRUE(Contains(vertex, "    color += computeSpotLight(light2, eyePosition, eyeNormal, vertexColor);\n"));
    // The uniforms are declared for all eight lights whatever the count is, but a light structure
    // is filled in only for lights in use. With three lights there is an orvix_LightAtten7 and no
    // light3.
    EXPECT_TRUE(Contains(vertex, "uniform vec4 orvix_LightAtten7;\n"));
    EXPECT_TRUE(Contains(vertex, "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"));
    EXPECT_FALSE(Contains(vertex, "LightSourceParameters light3;"));
}

TEST(FixedFunctionGLSL, AllDirectionalLightsNeedNoEyePosition)
{
    FixedFunctionKey key = EmptyKey();
    key.flags = kFFLighting | kFFAllLightsDirectional;
    key.lightCount = 1;
    key.lightTypes = 0xFFFFFFF1u;
    const std::string vertex = Vertex(key, 200);
    // The two spaces before the equals sign match the declaration the generator writes when it
    // does need the position.
    EXPECT_FALSE(Contains(vertex, "eyePosition  ="));
    EXPECT_FALSE(Contains(vertex, "glstate_matrix_modelview0"));
}

TEST(FixedFunctionGLSL, OnlyTheFirstEightOfMoreLightsAreEmitted)
{
    FixedFunctionKey key = EmptyKey();
    key.flags = kFFLighting | kFFAllLightsDirectional;
    // The types fill 32 bits at four bits a light, so there is room for eight; the lights beyond
    // that are dropped without disturbing the first eight.
    key.lightCount = 12;
    key.lightTypes = 0x11111111u;
    const std::string vertex = Vertex(key, 200);
    EXPECT_TRUE(Contains(vertex, "LightSourceParameters light7;"));
    EXPECT_FALSE(Contains(vertex, "LightSourceParameters light8;"));
}

TEST(FixedFunctionGLSL, MaterialTermsComeFromTheVertexColourWhenTheFlagsSaySo)
{
    FixedFunctionKey key = EmptyKey();
    key.flags = kFFLighting | kFFColorDrivesEmission;
    // With this flag the vertex colour takes the place of the material's emission. With the
    // ambient and diffuse flag it replaces those two terms instead, and the alpha comes from it as
    // well.
    EXPECT_TRUE(Contains(Vertex(key, 200), "    vec3 color        = vertexColor.rgb + _glesFrontMaterial.ambient.rgb"));
    key.flags = kFFLighting | kFFColorDrivesAmbientDiffuse | kFFUseConstantColor;
    const std::string vertex = Vertex(key, 200);
    EXPECT_TRUE(Contains(vertex, "_glesFrontMaterial.emission.rgb + vertexColor.rgb * _glesLightModel.ambient.rgb;\n"));
    EXPECT_TRUE(Contains(vertex, "    float alpha = vertexColor.a;\n"));
    EXPECT_TRUE(Contains(vertex, "    vec4 vertexColor = _glesFFColor;\n"));
    EXPECT_TRUE(Contains(vertex, "uniform lowp vec4 _glesFFColor;\n"));
    // The constant colour replaces the vertex attribute entirely, so the attribute must not be
    // declared. The searched text does not match _glesFFColor, where other letters stand before
    // the word Color.
    EXPECT_FALSE(Contains(vertex, "_glesColor;"));
}

TEST(FixedFunctionGLSL, ACubeStageUsesThreeComponentCoordinatesAndACubeSampler)
{
    FixedFunctionKey key = EmptyKey();
    key.stageCount = 2;
    // A bit mask with one bit per stage: 2 sets bit 1, so stage 1 samples a cube map and stage 0
    // stays two-dimensional.
    key.cubeStages = 2;
    key.colorCombiners[0] = key.alphaCombiners[0] = CombinerWord(kCombinerModulate, 1, 0, 0, 0);
    key.colorCombiners[1] = key.alphaCombiners[1] = CombinerWord(kCombinerModulate, 1, 0, 0, 0);
    const std::string vertex = Vertex(key, 200);
    EXPECT_TRUE(Contains(vertex, "varying highp vec3 v_texCoord1;\n"));
    // The cube stage passes its direction through unchanged, while the 2D stage applies its scale
    // and offset.
    EXPECT_TRUE(Contains(vertex, "    v_texCoord1 = _glesMultiTexCoord1.xyz;\n"));
    EXPECT_TRUE(Contains(vertex, "    v_texCoord0 = _glesMultiTexCoord0.xy * _glesTextureST0.xy + _glesTextureST0.zw;\n"));
    const std::string fragment = Fragment(key, 200);
    EXPECT_TRUE(Contains(fragment, "uniform samplerCube u_sampler1;\n"));
    EXPECT_TRUE(Contains(fragment, "        lowp vec4 texture = textureCube(u_sampler1, v_texCoord1);\n"));
    EXPECT_TRUE(Contains(fragment, "        lowp vec4 texture = texture2D(u_sampler0, v_texCoord0);\n"));
    EXPECT_TRUE(Contains(fragment, "        lowp vec4 prev = color;\n"));
}

// One stage's pair of words and the line expected for it. Equal words give a single rgba
// assignment; different ones give separate assignments for rgb and alpha.
struct CombinerCase
{
    uint32_t colorWord;
    uint32_t alphaWord;
    const char* expected;
};

TEST(FixedFunctionGLSL, CombinerLinesFollowTheDecodedWord)
{
    const uint32_t lerp = 0x01000000u | 0x8000u | (1u << 10) | (2u << 8) | (1u << 16) | 0u; // mix(prev, texture, constant.a)
    // Sources 0 to 3 appear as prev, texture, the stage's constant colour and v_color. Operands 0
    // to 3 appear as the colour, its alpha, one minus the colour and one minus the alpha. The add
    // case therefore reads source 2 with operand 1 as the constant's aaaa, and source 3 with
    // operand 3 as one minus the vertex alpha. A scale of 1 writes no factor. In the interpolation
    // source 1 is the first argument of mix, so it is what a weight of 0 shows.
    const CombinerCase cases[] = {
        {CombinerWord(kCombinerReplace, 1, 0, 0, 0), CombinerWord(kCombinerReplace, 1, 0, 0, 0),
         "        color = (texture).rgba;\n"},
        {CombinerWord(kCombinerModulate, 1, 0, 0, 0, 2), CombinerWord(kCombinerModulate, 1, 0, 0, 0, 2),
         "        color = (texture).rgba * (prev).rgba * float(2.0);\n"},
        {CombinerWord(kCombinerAdd, 2, 1, 3, 3), CombinerWord(kCombinerAdd, 2, 1, 3, 3),
         "        color = ((_glesTextureEnvColor0).aaaa + (vec4(1.0) - v_color).aaaa);\n"},
        {CombinerWord(kCombinerSubtract, 1, 2, 0, 0), CombinerWord(kCombinerReplace, 0, 1, 0, 0),
         "        color.rgb = ((vec4(1.0) - texture).rgb - (prev).rgb);\n        color.a = (prev).a;\n"},
        {lerp, lerp, "        color = mix((prev).rgba, (texture).rgba, (_glesTextureEnvColor0).a);\n"},
        {lerp | 0x2000u, lerp | 0x2000u, "        color = ((texture).rgba * (_glesTextureEnvColor0).aaaa + (prev).rgba);\n"},
    };
    for (const CombinerCase& c : cases)
    {
        FixedFunctionKey key = EmptyKey();
        key.stageCount = 1;
        key.colorCombiners[0] = c.colorWord;
        key.alphaCombiners[0] = c.alphaWord;
        EXPECT_TRUE(Contains(Fragment(key, 300), c.expected)) << c.expected << "\n" << Fragment(key, 300);
    }
}

TEST(FixedFunctionGLSL, AnUnknownOperationIsReportedAndNeutral)
{
    FixedFunctionKey key = EmptyKey();
    key.stageCount = 1;
    // No combiner has operation 6. The alpha word is valid and different, so the two are written
    // separately and only rgb falls back to white, the value that leaves a product unchanged.
    key.colorCombiners[0] = CombinerWord(6, 1, 0, 0, 0);
    key.alphaCombiners[0] = CombinerWord(kCombinerReplace, 1, 0, 0, 0);
    CapturedConsole console;
    const std::string fragment = Fragment(key, 200);
    EXPECT_TRUE(Contains(fragment, "        color.rgb = vec3(1.0);\n"));
    EXPECT_TRUE(console.Contains("Error: Unknown combiner operation 6"));
}

struct AlphaTestCase
{
    int function;
    const char* expected;
};

TEST(FixedFunctionGLSL, TheAlphaTestDiscardsWhatFailsIt)
{
    // The shader tests the opposite of the function, because it discards what fails. Function 5
    // keeps alpha above the reference: with a reference of 0.5, an alpha of 0.5 is discarded and
    // 0.75 is kept.
    const AlphaTestCase cases[] = {
        {2, "    if (color.a >=_glesAlphaTestReference)\n        discard;\n"},
        {3, "    if (color.a !=_glesAlphaTestReference)\n        discard;\n"},
        {4, "    if (color.a >_glesAlphaTestReference)\n        discard;\n"},
        {5, "    if (color.a <=_glesAlphaTestReference)\n        discard;\n"},
        {6, "    if (color.a ==_glesAlphaTestReference)\n        discard;\n"},
        {7, "    if (color.a <_glesAlphaTestReference)\n        discard;\n"},
    };
    for (const AlphaTestCase& c : cases)
    {
        FixedFunctionKey key = EmptyKey();
        key.alphaTest = static_cast<uint8_t>(c.function);
        const std::string fragment = Fragment(key, 200);
        EXPECT_TRUE(Contains(fragment, c.expected)) << c.function;
        EXPECT_TRUE(Contains(fragment, "uniform lowp float _glesAlphaTestReference;\n"));
    }
    // Function 1 passes nothing, so the discard has no condition, and function 8 passes
    // everything, so there is no discard at all. Neither needs a comparison.
    FixedFunctionKey never = EmptyKey();
    never.alphaTest = 1;
    const std::string fragment = Fragment(never, 200);
    EXPECT_TRUE(EndsWith(fragment, "    gl_FragColor = color;\n        discard;\n}\n"));
    never.alphaTest = 8;
    EXPECT_FALSE(Contains(Fragment(never, 200), "discard"));
}

TEST(FixedFunctionGLSL, FogModesComputeTheirFactorAndBlendTheOutput)
{
    FixedFunctionKey key = EmptyKey();
    // Each mode reads its own components of the fog parameters: linear fog uses z as slope and w
    // as offset, mode 2 uses y, and mode 3 uses x and squares the product.
    key.fogMode = 1;
    EXPECT_TRUE(Contains(Vertex(key, 200), "_glesFogParams.z * gl_Position.z + _glesFogParams.w"));
    key.fogMode = 2;
    EXPECT_TRUE(Contains(Vertex(key, 200), "    float _patchFog = _glesFogParams.y * gl_Position.z;\n"));
    key.fogMode = 3;
    const std::string vertex = Vertex(key, 200);
    EXPECT_TRUE(Contains(vertex, "    float _patchFog = _glesFogParams.x * gl_Position.z;\n    _patchFog = _patchFog * _patchFog;\n"));
    // The vertex program already multiplies the fog colour by one minus the factor, so the
    // fragment program only scales its colour and adds. A factor of 1 leaves the colour alone, 0
    // gives pure fog, and 0.25 gives a quarter colour and three quarters fog.
    EXPECT_TRUE(Contains(vertex, "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n"));
    EXPECT_TRUE(Contains(Fragment(key, 300), "    _glesFragColor = color * _glesFogVar + _glesFogColorPreMul;\n"));
}
}
