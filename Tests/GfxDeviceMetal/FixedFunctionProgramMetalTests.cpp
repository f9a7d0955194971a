/*
 * Pins the Metal shader text that the fixed-function generator produces for a given key. A typical
 * test starts from a zeroed key, sets the fields for one feature, generates the vertex, fragment
 * or combined text, and searches it for exact fragments, tabs and line breaks included. The texts
 * then go through the Metal check, so that a program which reads as expected but is not valid
 * Metal still fails. One test compares the uniform tables with the structs in the text, and a
 * broad sweep of keys relies on the check alone. The last test feeds the check good and broken
 * programs, because the other results are worth nothing if it lets errors through.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDeviceMetal/FixedFunctionProgramMetal.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/MetalCheck.h"

namespace fixed_function_metal_tests
{
// Combiner words: operation in bits 8-15, source 0 in 16-17, operand 0 in
// 18-23, source 1 in 0-1, operand 1 in 2-7, scale in 24-31.
uint32_t Word(int operation, int source0, int operand0, int source1, int operand1, int scale = 1)
{
    // The arguments are not masked, so one that is too wide spills into its neighbour: sources
    // must stay within 0-3, operands within 0-63, operation and scale within 0-255. For example,
    // Word(6, 1, 0, 0, 0) is 0x01010600: scale 1, source 0 = 1, operation 6.
    return (uint32_t(scale) << 24) | (uint32_t(operand0) << 18) | (uint32_t(source0) << 16) | (uint32_t(operation) << 8) |
           (uint32_t(operand1) << 2) | uint32_t(source1);
}

// The three-operand forms as the shader language writes them: lerp by a
// source's alpha, or multiply-add.
uint32_t LerpWord(int source0, int source1, int factorSource)
{
    // The factor's source is carried in the low bits of the operation, and both operands are plain
    // colour. LerpWord(1, 0, 3) has operation 0x83 and gives mix(previous, texture, vertex colour
    // alpha), so source 0 is the end reached at factor 1.
    return Word(0x80 + factorSource, source0, 0, source1, 0);
}
// The parameters follow the written order, source0 * source2 + source1, and not the order of the
// packed fields. MultiplyAddWord(1, 2, 0) therefore means texture times the constant's alpha plus
// the previous result, with operation 0xA2.
uint32_t MultiplyAddWord(int source0, int source2, int source1)
{
    return Word(0xA0 + source2, source0, 0, source1, 0);
}

FixedFunctionKey ZeroKey()
{
    FixedFunctionKey key;
    // Clears padding as well as fields, which requires the key to stay a plain, trivially copyable
    // struct. Zero means no stages, lights, fog, alpha test or flags, so a test only sets what it
    // is about.
    memset(&key, 0, sizeof(key));
    return key;
}

// Leaves stageCount alone. The caller sets it as well, or the words have no stage to belong to.
void SetStage(FixedFunctionKey& key, int stage, uint32_t color, uint32_t alpha)
{
    key.colorCombiners[stage] = color;
    key.alphaCombiners[stage] = alpha;
}

std::string Vertex(const FixedFunctionKey& key)
{
    return GenerateFixedFunctionMetalProgram(key, true, nullptr);
}

// With the default null error, a message from the generator goes to the console; a string passed
// in receives the text. The unknown operation test depends on both routes.
std::string Fragment(const FixedFunctionKey& key, std::string* error = nullptr)
{
    return GenerateFixedFunctionMetalProgram(key, false, error);
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Steps on by one character after each hit, so overlapping matches count separately.
int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The text from `from` to the end.
std::string From(const std::string& text, const std::string& from)
{
    const size_t at = text.find(from);
    // substr would throw for npos. The empty string makes the caller's comparison fail with a
    // readable difference instead.
    return at == std::string::npos ? std::string() : text.substr(at);
}

TEST(FixedFunctionMetalProgram, UnlitWithoutVertexColourTakesTheConstantColour)
{
    FixedFunctionKey key = ZeroKey();
    key.flags = kFFUseConstantColor;
    const std::string vertex = Vertex(key);
    // Position 0 and not merely present: the header has to open the text.
    EXPECT_EQ(0u, vertex.find("#include <metal_stdlib>\nusing namespace metal;\n"));
    EXPECT_NE(std::string::npos, vertex.find("struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(0)]];\n};\n"));
    // From runs to the end of the text, so this comparison also proves that nothing follows the
    // function. Searching for the return type together with the "vertex" keyword skips the struct
    // of the same name declared earlier.
    EXPECT_EQ("vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant ffpMtlVProgUniform& mtl_u [[buffer(0)]])\n"
              "{\n"
              "\tffpMtlVProgOutput mtl_o;\n"
              "\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n"
              "\tmtl_o.point_sz = 1.0f;\n"
              "\tfloat4 vertexColor = mtl_u.ff_color;\n"
              "    mtl_o.v_color = vertexColor;\n"
              "\treturn mtl_o;\n"
              "};\n",
              From(vertex, "vertex ffpMtlVProgOutput"));
    EXPECT_FALSE(Contains(vertex, "computeLighting"));

    EXPECT_EQ("fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n"
              "\tffpMtlFShaderInput mtl_i [[stage_in]],\n"
              "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n"
              ")\n"
              "{\n"
              "\tffpMtlFShaderOutput mtl_o;\n"
              "    float4 color = mtl_i.v_color;\n"
              "\tmtl_o.fragData0 = color;\n"
              "\treturn mtl_o;\n"
              "};\n",
              From(Fragment(key), "fragment ffpMtlFShaderOutput"));

    // With a vertex colour the mesh's colour is an input and the source.
    key.flags = 0;
    // Without the constant colour flag the mesh colour takes attribute 1, directly after the
    // position.
    const std::string colored = Vertex(key);
    EXPECT_TRUE(Contains(colored, "\tfloat4 color [[attribute(1)]];\n"));
    EXPECT_TRUE(Contains(colored, "\tfloat4 vertexColor = mtl_i.color;\n"));
    EXPECT_FALSE(Contains(colored, "mtl_u.ff_color;\n\t"));
}

TEST(FixedFunctionMetalProgram, OnlyStagesThatUseTheirTextureGetCoordinatesButAllAreDeclared)
{
    FixedFunctionKey key = ZeroKey();
    key.stageCount = 3;
    // Stage 0 multiplies the previous value by the vertex colour, stage 1 multiplies its texture
    // by the previous value, and stage 2 adds its constant to the previous value. Only stage 1
    // reads a texture, although all three are active.
    SetStage(key, 0, Word(kCombinerModulate, 0, 0, 3, 0), Word(kCombinerModulate, 0, 0, 3, 0));
    SetStage(key, 1, Word(kCombinerModulate, 1, 0, 0, 0), Word(kCombinerModulate, 1, 0, 0, 0));
    SetStage(key, 2, Word(kCombinerAdd, 0, 0, 2, 0), Word(kCombinerAdd, 0, 0, 2, 0));
    const std::string vertex = Vertex(key);
    // Position 0, colour 1, then the one coordinate without a gap.
    EXPECT_TRUE(Contains(vertex, "\tfloat4 color [[attribute(1)]];\n\tfloat2 texcoord1 [[attribute(2)]];\n};\n"));
    EXPECT_FALSE(Contains(vertex, "texcoord0"));
    EXPECT_FALSE(Contains(vertex, "texcoord2"));
    // The name keeps the stage number while the attribute index is packed: texcoord1 sits at
    // attribute 2. The scale is in xy and the offset in zw of that stage's own uniform.
    EXPECT_TRUE(Contains(vertex, "\tmtl_o.texcoord1 = mtl_i.texcoord1 * mtl_u.textureST1.xy + mtl_u.textureST1.zw;\n"));

    const std::string fragment = Fragment(key);
    // Texture and sampler slots equal the stage number, also for stages 0 and 2, which never
    // sample theirs.
    for (int i = 0; i < 3; ++i)
    {
        const std::string n = std::to_string(i);
        EXPECT_TRUE(Contains(fragment, "\ttexture2d<float> tex" + n + " [[texture(" + n + ")]], sampler smp" + n + " [[sampler(" + n + ")]],\n")) << i;
    }
    EXPECT_EQ(1, Count(fragment, ".sample("));
    EXPECT_TRUE(Contains(fragment, "\t\tfloat4 texture = tex1.sample(smp1, mtl_i.texcoord1);\n"));
    // Stage 0 has no earlier result, so its previous value is the interpolated vertex colour. The
    // two later stages take the running colour, hence the count of 2 on the next check.
    EXPECT_TRUE(Contains(fragment, "\t\tfloat4 prev = mtl_i.v_color;\n\t\t(void)prev;\n"));
    EXPECT_EQ(2, Count(fragment, "\t\tfloat4 prev = color;\n"));
    EXPECT_TRUE(Contains(fragment, "        color = (prev).rgba * (mtl_i.v_color).rgba;\n"));
    EXPECT_TRUE(Contains(fragment, "        color = ((prev).rgba + (mtl_u.textureEnvColor2).rgba);\n"));
    EXPECT_TRUE(CheckMetalTexts({GenerateFixedFunctionMetalLibrary(key, nullptr)}).passed);
}

TEST(FixedFunctionMetalProgram, ACubeStageIsACubeTextureSampledWithUnscaledDirections)
{
    FixedFunctionKey key = ZeroKey();
    key.stageCount = 2;
    // One bit per stage: 0x2 is bit 1, so stage 1 is the cube and stage 0 stays 2D.
    key.cubeStages = 0x2;
    SetStage(key, 0, Word(kCombinerModulate, 1, 0, 0, 0), Word(kCombinerModulate, 1, 0, 0, 0));
    SetStage(key, 1, Word(kCombinerModulate, 1, 0, 0, 0), Word(kCombinerModulate, 1, 0, 0, 0));
    const std::string vertex = Vertex(key);
    // Position, colour and texcoord0 take attributes 0 to 2, which leaves 3. The coordinate is a
    // float3 and skips the scale and offset, since it is a direction and not a position on an
    // image.
    EXPECT_TRUE(Contains(vertex, "\tfloat3 texcoord1 [[attribute(3)]];\n"));
    EXPECT_TRUE(Contains(vertex, "\tmtl_o.texcoord1 = mtl_i.texcoord1;\n"));
    EXPECT_TRUE(Contains(vertex, "\tmtl_o.texcoord0 = mtl_i.texcoord0 * mtl_u.textureST0.xy"));
    const std::string fragment = Fragment(key);
    EXPECT_TRUE(Contains(fragment, "\ttexturecube<float> tex1 [[texture(1)]]"));
    EXPECT_TRUE(Contains(fragment, "\ttexture2d<float> tex0 [[texture(0)]]"));
    EXPECT_TRUE(Contains(fragment, "\tfloat3 texcoord1;\n"));

    const std::string library = GenerateFixedFunctionMetalLibrary(key, nullptr);
    const MetalCheckResult checked = CheckMetalTexts({library});
    EXPECT_TRUE(checked.passed) << checked.messages;
    // A cube stage declared as a 2D texture cannot be sampled with its direction.
    std::string flat = library;
    // The key has one cube stage, so the first match is its declaration. If the text were missing,
    // replace would be given npos and throw.
    flat.replace(flat.find("texturecube<float>"), strlen("texturecube<float>"), "texture2d<float>");
    EXPECT_FALSE(CheckMetalTexts({flat}).passed);
}

TEST(FixedFunctionMetalProgram, CombinerLinesFollowTheDecodedWords)
{
    struct Case
    {
        // When the colour and alpha words are equal, a single line assigns all four channels; when
        // they differ, rgb and a are assigned on separate lines.
        uint32_t color, alpha;
        const char* lines;
    };
    // Sources: 0 is the previous value, 1 the texture, 2 the stage's constant, 3 the vertex
    // colour. Operands: 0 is colour, 1 alpha, 2 one minus colour, 3 one minus alpha. So
    // Word(kCombinerAdd, 2, 1, 3, 3) adds the constant's alpha to one minus the vertex colour's
    // alpha.
    const Case cases[] = {
        {Word(kCombinerReplace, 1, 0, 0, 0), Word(kCombinerReplace, 1, 0, 0, 0), "        color = (texture).rgba;\n"},
        {Word(kCombinerModulate, 1, 0, 0, 0, 2), Word(kCombinerModulate, 1, 0, 0, 0, 2),
         "        color = (texture).rgba * (prev).rgba * float(2.0);\n"},
        {Word(kCombinerModulate, 1, 0, 0, 0, 4), Word(kCombinerModulate, 1, 0, 0, 0, 4), " * float(4.0);\n"},
        {Word(kCombinerAdd, 2, 1, 3, 3), Word(kCombinerAdd, 2, 1, 3, 3),
         "        color = ((mtl_u.textureEnvColor0).aaaa + (float4(1.0) - mtl_i.v_color).aaaa);\n"},
        {Word(kCombinerSubtract, 1, 2, 0, 0), Word(kCombinerReplace, 0, 1, 1, 0),
         "        color.rgb = ((float4(1.0) - texture).rgb - (prev).rgb);\n        color.a = (prev).a;\n"},
        {LerpWord(1, 0, 2), LerpWord(1, 0, 2), "        color = mix((prev).rgba, (texture).rgba, (mtl_u.textureEnvColor0).a);\n"},
        {LerpWord(1, 0, 3), Word(kCombinerReplace, 1, 1, 0, 0),
         "        color.rgb = mix((prev).rgb, (texture).rgb, (mtl_i.v_color).a);\n        color.a = (texture).a;\n"},
        {MultiplyAddWord(1, 2, 0), MultiplyAddWord(1, 2, 0),
         "        color = ((texture).rgba * (mtl_u.textureEnvColor0).aaaa + (prev).rgba);\n"},
    };
    std::vector<std::string> libraries;
    for (const Case& c : cases)
    {
        FixedFunctionKey key = ZeroKey();
        key.stageCount = 1;
        SetStage(key, 0, c.color, c.alpha);
        const std::string fragment = Fragment(key);
        EXPECT_TRUE(Contains(fragment, c.lines)) << c.lines << "\nin\n" << fragment;
        // The libraries are collected and checked together after the loop, while the text
        // comparison above reports each case on its own.
        libraries.push_back(GenerateFixedFunctionMetalLibrary(key, nullptr));
    }
    // Scale 1 writes no factor.
    FixedFunctionKey plain = ZeroKey();
    plain.stageCount = 1;
    SetStage(plain, 0, Word(kCombinerModulate, 1, 0, 0, 0), Word(kCombinerModulate, 1, 0, 0, 0));
    // A scale is written as float(2.0) or float(4.0). The search does not hit constructors such as
    // float4(1.0), because there a digit stands before the bracket.
    EXPECT_FALSE(Contains(Fragment(plain), "float("));
    const MetalCheckResult checked = CheckMetalTexts(libraries);
    EXPECT_TRUE(checked.passed) << checked.messages;
}

TEST(FixedFunctionMetalProgram, AnUnknownOperationIsReportedAndNeutral)
{
    FixedFunctionKey key = ZeroKey();
    key.stageCount = 1;
    // Operation 6 is in the colour word only, and the alpha word is a valid replace. The message
    // is therefore expected exactly once, and the fallback shows up as an rgb line on its own.
    SetStage(key, 0, Word(6, 1, 0, 0, 0), Word(kCombinerReplace, 0, 0, 0, 0));
    std::string error;
    const std::string fragment = Fragment(key, &error);
    EXPECT_EQ("Error: Unknown combiner operation 6\n", error);
    EXPECT_TRUE(Contains(fragment, "        color.rgb = float3(1.0);\n"));
    // The unknown colour word reads no texture; the alpha word neither.
    EXPECT_FALSE(Contains(fragment, ".sample("));
    // The fallback must still be valid Metal, so that a bad word costs a neutral colour and not a
    // program that fails to build.
    EXPECT_TRUE(CheckMetalTexts({fragment}).passed);

    // Has to exist before the call whose output it is asked about. This second call passes no
    // error string, which sends the message to the console.
    CapturedConsole console;
    Fragment(key);
    EXPECT_TRUE(console.Contains("Error: Unknown combiner operation 6"));
}

TEST(FixedFunctionMetalProgram, TheAlphaTestDiscardsWhatFailsIt)
{
    struct Case
    {
        int function;
        const char* test; // nullptr: no discard at all
    };
    // The key names the comparison that keeps a fragment, while the shader writes its inverse to
    // discard. Function 2 keeps alpha below the reference, so it discards on >=: an alpha of 0.5
    // against a reference of 0.5 is dropped. Functions 0 and 8 keep everything and write no test;
    // function 1 keeps nothing, so its discard follows the colour line without a condition.
    const Case cases[] = {
        {0, nullptr},
        {8, nullptr},
        {1, "    float4 color = mtl_i.v_color;\n        discard_fragment();\n"},
        {2, "    if(color.a >= mtl_u.alphaTestReference.a)\n        discard_fragment();\n"},
        {3, "    if(color.a != mtl_u.alphaTestReference.a)\n"},
        {4, "    if(color.a > mtl_u.alphaTestReference.a)\n"},
        {5, "    if(color.a <= mtl_u.alphaTestReference.a)\n"},
        {6, "    if(color.a == mtl_u.alphaTestReference.a)\n"},
        {7, "    if(color.a < mtl_u.alphaTestReference.a)\n"},
    };
    std::vector<std::string> fragments;
    for (const Case& c : cases)
    {
        FixedFunctionKey key = ZeroKey();
        key.alphaTest = uint8_t(c.function);
        const std::string fragment = Fragment(key);
        // The null case has to be split off first, as Contains takes a std::string and none can be
        // built from a null pointer.
        if (c.test == nullptr)
            EXPECT_FALSE(Contains(fragment, "discard_fragment")) << c.function;
        else
            EXPECT_TRUE(Contains(fragment, c.test)) << c.function << "\n" << fragment;
        fragments.push_back(fragment);
    }
    EXPECT_TRUE(CheckMetalTexts(fragments).passed);
}

TEST(FixedFunctionMetalProgram, LightingWithoutColourMaterialTakesNoVertexColour)
{
    FixedFunctionKey key = ZeroKey();
    // Lighting is on, but no flag lets the vertex colour drive the material. The colour input
    // disappears and the normal moves up to attribute 1.
    key.flags = kFFLighting | kFFNormalFeedsClassicInput | kFFAllLightsDirectional;
    key.lightCount = 1;
    key.lightTypes = 0x1;
    const std::string vertex = Vertex(key);
    EXPECT_FALSE(Contains(vertex, "float4 color [[attribute"));
    EXPECT_FALSE(Contains(vertex, "vertexColor"));
    EXPECT_TRUE(Contains(vertex, "\tfloat3 normal [[attribute(1)]];\n"));
    // The sum starts with emission plus ambient times the scene's ambient light, before any light
    // is added. Alpha is taken from the diffuse material alone, so lights do not change it.
    EXPECT_TRUE(Contains(vertex, "\tfloat3 color = mtl_u.mat_emission.rgb + mtl_u.mat_ambient.rgb * mtl_u.lightmodel_ambient.rgb;\n"));
    EXPECT_TRUE(Contains(vertex, "\tmat.diffuse = mtl_u.mat_diffuse;\n"));
    EXPECT_TRUE(Contains(vertex, "    float alpha = mtl_u.mat_diffuse.a;\n    mtl_o.v_color = float4(color, alpha);\n"));

    // Mode 1: emission from the vertex colour; mode 2: ambient, diffuse and alpha.
    key.flags |= kFFColorDrivesEmission;
    const std::string emission = Vertex(key);
    // The colour input is back at attribute 1 and pushes the normal to 2.
    EXPECT_TRUE(Contains(emission, "\tfloat4 color [[attribute(1)]];\n\tfloat3 normal [[attribute(2)]];\n"));
    EXPECT_TRUE(Contains(emission, "\tfloat4 vertexColor = mtl_i.color;\n"));
    EXPECT_TRUE(Contains(emission, "\tfloat3 color = vertexColor.rgb + mtl_u.mat_ambient.rgb"));
    // The emission flag is cleared before the other is set, so the checks see emission return to
    // the material while ambient, diffuse and alpha switch over. The cast is there because the bit
    // operators widen the flags to int.
    key.flags = uint8_t((key.flags & ~kFFColorDrivesEmission) | kFFColorDrivesAmbientDiffuse);
    const std::string ambient = Vertex(key);
    EXPECT_TRUE(Contains(ambient, "\tfloat3 color = mtl_u.mat_emission.rgb + vertexColor.rgb * mtl_u.lightmodel_ambient.rgb;\n"));
    EXPECT_TRUE(Contains(ambient, "\tmat.diffuse = vertexColor;\n"));
    EXPECT_TRUE(Contains(ambient, "    float alpha = vertexColor.a;\n"));
    EXPECT_TRUE(CheckMetalTexts({vertex, emission, ambient}).passed);
}

TEST(FixedFunctionMetalProgram, LightsNeedNormalsAndEachTypeCallsItsFunction)
{
    FixedFunctionKey key = ZeroKey();
    key.flags = kFFLighting | kFFSeparateSpecular;
    key.lightCount = 3;
    // Four bits per light, with light 0 in the lowest: 0x012 reads 2, 1, 0 from light 0 upwards.
    // So 2 is a point light, 1 directional and 0 a spot light, which makes an unset entry a spot
    // light.
    key.lightTypes = 0x012; // light 0 point, 1 directional, 2 spot
    // Without a normal only emission and ambient reach the colour.
    const std::string unlit = Vertex(key);
    EXPECT_FALSE(Contains(unlit, "LightSourceParameters light0;"));
    EXPECT_FALSE(Contains(unlit, "color += compute"));

    key.flags |= kFFNormalFeedsClassicInput;
    const std::string lit = Vertex(key);
    EXPECT_TRUE(Contains(lit, "    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n"));
    // The w of 0 keeps the translation column of the 4x4 matrix out of the transformed normal.
    EXPECT_TRUE(Contains(lit, "\tfloat3 eyeNormal = normalize(mtl_u.normalMatrix * float4(mtl_i.normal, 0.0f)).xyz;\n"));
    // Light 1 is directional, yet its spot direction is filled in as well.
    EXPECT_TRUE(Contains(lit, "\tlight1.spotDirection = mtl_u.light1SpotDirection.xyz;\n"));
    EXPECT_TRUE(Contains(lit, "\tcolor += computePointLight(light0, eyePosition, eyeNormal, mat);\n"));
    EXPECT_TRUE(Contains(lit, "\tcolor += computeDirLight(light1, eyeNormal, mat);\n"));
    EXPECT_TRUE(Contains(lit, "\tcolor += computeSpotLight(light2, eyePosition, eyeNormal, mat);\n"));
    EXPECT_FALSE(Contains(lit, "LightSourceParameters light3;"));
    EXPECT_TRUE(Contains(lit, "pow(HdotN, mat.shininess)"));

    // Every light directional: no eye position.
    key.lightTypes = 0x111;
    key.flags |= kFFAllLightsDirectional;
    const std::string directional = Vertex(key);
    // The two blanks before the equals sign are part of the generated line; with a single blank
    // this check could never fail.
    EXPECT_FALSE(Contains(directional, "eyePosition  ="));
    // The lower-case "light" after the bracket matches the arguments light0 to light2, so the
    // calls are counted and not the function's definition.
    EXPECT_EQ(3, Count(directional, "computeDirLight(light"));
    const MetalCheckResult checked = CheckMetalTexts({unlit, lit, directional});
    EXPECT_TRUE(checked.passed) << checked.messages;
}

TEST(FixedFunctionMetalProgram, FogIsComputedPerVertexAndBlendedPerFragment)
{
    struct Case
    {
        int mode;
        const char* factor;
    };
    // Mode 1 is linear and uses fogParams z and w, mode 2 is exponential with y, and mode 3
    // squares the distance scaled by x. A factor of 1 means no fog and 0 means full fog.
    const Case cases[] = {
        {1, "\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + mtl_u.fogParams.w, 0.0, 1.0));\n"},
        {2, "\tfloat _patchFog = mtl_u.fogParams.y * mtl_o.screen_pos.z;\n\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n"},
        {3, "\tfloat _patchFog = mtl_u.fogParams.x * mtl_o.screen_pos.z;\n\t_patchFog = _patchFog * _patchFog;\n"},
    };
    std::vector<std::string> libraries;
    for (const Case& c : cases)
    {
        FixedFunctionKey key = ZeroKey();
        key.fogMode = uint8_t(c.mode);
        const std::string vertex = Vertex(key);
        EXPECT_TRUE(Contains(vertex, c.factor)) << c.mode;
        // Alpha is set to 1 before the fog colour is premultiplied. That makes the premultiplied
        // alpha 0, so the blend in the fragment leaves the fragment's alpha as it was; in the
        // other order fog would alter it.
        EXPECT_TRUE(Contains(vertex, "\tmtl_o.fogVar.a = 1.0;\n\tmtl_o.fogColorPreMul = mtl_u.fogColor * (float4(1.0)-mtl_o.fogVar);\n"));
        EXPECT_TRUE(Contains(vertex, "    float4 fogColorPreMul;\n    float4 fogVar;\n\tfloat\tpoint_sz"));
        const std::string fragment = Fragment(key);
        EXPECT_TRUE(Contains(fragment, "    float4 fogColorPreMul;\n    float4 fogVar;\n};\n"));
        // With a factor of 0.25, a colour of 0.8 and a fog colour of 0.4, this gives 0.8 * 0.25 +
        // 0.4 * 0.75 = 0.5. The second product arrives ready from the vertex function.
        EXPECT_TRUE(Contains(fragment, "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n\tmtl_o.fragData0 = color;\n"));
        libraries.push_back(GenerateFixedFunctionMetalLibrary(key, nullptr));
    }
    EXPECT_FALSE(Contains(Vertex(ZeroKey()), "fogVar"));
    EXPECT_TRUE(CheckMetalTexts(libraries).passed);
}

TEST(FixedFunctionMetalProgram, UniformBlocksArePackedAndWrittenFromOneTable)
{
    // Three matrices of 64 bytes and 45 further entries of 16 make 912; the fragment block is five
    // entries of 16, which makes 80.
    EXPECT_EQ(912, GetFixedFunctionMetalUniformBlockSize(true));
    EXPECT_EQ(80, GetFixedFunctionMetalUniformBlockSize(false));
    int count = 0;
    const FixedFunctionMetalUniform* vertex = GetFixedFunctionMetalUniforms(true, &count);
    // An assertion that stops the test, because the loop below indexes up to entry 47.
    ASSERT_EQ(48, count);
    struct Expected
    {
        int index;
        const char* name;
        const char* builtin;
        int offset;
    };
    // From entry 3 on, the offset is 192 + 16 * (index - 3): entry 24 lies at 192 + 336 = 528.
    // Even mat_shininess takes up a full 16 bytes. Lights are grouped by property and not by
    // light, with the eight diffuse colours first and the eight positions after them, so adding a
    // field to one group moves everything behind it.
    const Expected expected[] = {
        {0, "mvp", "glstate_matrix_mvp", 0},
        {1, "mv", "glstate_matrix_modelview0", 64},
        {2, "normalMatrix", "_glesNormalMatrix", 128},
        {3, "textureST0", "_glesTextureST0", 192},
        {7, "fogColor", "_glesFogColor", 256},
        {10, "ff_color", "_glesFFColor", 304},
        {14, "mat_shininess", "_glesFrontMaterial.shininess", 368},
        {16, "light0Diffuse", "_glesLightColor0", 400},
        {24, "light0Position", "orvix_LightPosition0", 528},
        {39, "light7SpotDirection", "orvix_SpotDirection7", 768},
        {47, "light7Atten", "orvix_LightAtten7", 896},
    };
    for (const Expected& e : expected)
    {
        EXPECT_EQ(e.name, vertex[e.index].name);
        EXPECT_EQ(e.builtin, vertex[e.index].builtin);
        EXPECT_EQ(e.offset, vertex[e.index].offset) << e.name;
    }
    // A key with no feature switched on still declares the whole block, from mvp to light7Atten.
    // The offsets in the table can therefore hold for every key.
    const std::string text = Vertex(ZeroKey());
    EXPECT_TRUE(Contains(text, "struct ffpMtlVProgUniform\n{\n\tfloat4x4\tmvp;\n\tfloat4x4\tmv;\n\tfloat4x4\tnormalMatrix;\n\tfloat4\ttextureST0;\n"));
    EXPECT_TRUE(Contains(text, "\tfloat4\tlight7Atten;\n};\n"));

    // Reuses count, which now holds the fragment table's size.
    const FixedFunctionMetalUniform* fragment = GetFixedFunctionMetalUniforms(false, &count);
    ASSERT_EQ(5, count);
    EXPECT_EQ("alphaTestReference", fragment[4].name);
    EXPECT_EQ("_glesAlphaTestReference", fragment[4].builtin);
    EXPECT_EQ(64, fragment[4].offset);
    EXPECT_TRUE(Contains(Fragment(ZeroKey()), "struct ffpMtlFShaderUniform\n{\n\tfloat4\ttextureEnvColor0;\n"));
}

TEST(FixedFunctionMetalProgram, TheLibraryHoldsBothFunctionsBetweenMarkers)
{
    FixedFunctionKey key = ZeroKey();
    const std::string library = GenerateFixedFunctionMetalLibrary(key, nullptr);
    const size_t vertexMark = library.find("\n\n/* Vertex Program */\n\n");
    const size_t fragmentMark = library.find("\n\n/* Fragment Shader */\n\n");
    ASSERT_NE(std::string::npos, vertexMark);
    ASSERT_NE(std::string::npos, fragmentMark);
    EXPECT_LT(vertexMark, library.find(kFixedFunctionMetalVertexEntry));
    EXPECT_LT(fragmentMark, library.find(kFixedFunctionMetalFragmentEntry));
    // The vertex text on its own starts with this header too; in the library one copy serves both
    // functions.
    EXPECT_EQ(1, Count(library, "#include <metal_stdlib>"));
    const MetalCheckResult checked = CheckMetalText(library);
    EXPECT_TRUE(checked.passed) << checked.messages;
}

// Keys as the device builds them: lighting with its consistent flags and
// light types, stages with words the shader language can write, fog and
// alpha test. Every generated library passes the check.
TEST(FixedFunctionMetalProgram, EveryKeyOfASweepPassesTheCheck)
{
    // The last word has an unknown operation, so the sweep also covers the neutral fallback inside
    // otherwise ordinary programs.
    const uint32_t words[] = {
        Word(kCombinerReplace, 1, 0, 0, 0),     Word(kCombinerReplace, 0, 1, 0, 0),     Word(kCombinerModulate, 1, 0, 0, 0, 2),
        Word(kCombinerModulate, 3, 2, 2, 3),    Word(kCombinerAdd, 1, 0, 2, 1, 4),      Word(kCombinerSubtract, 2, 3, 1, 2),
        LerpWord(1, 0, 3),                      LerpWord(3, 2, 1),                      MultiplyAddWord(1, 2, 0),
        MultiplyAddWord(0, 3, 2),               Word(7, 1, 0, 0, 0),
    };
    const int wordCount = int(sizeof(words) / sizeof(words[0]));
    std::vector<std::string> libraries;
    // Numbers the 30 keys from 0 to 29. The remaining fields are derived from it with different
    // divisors, so they change out of step with each other.
    int variant = 0;
    for (int stages = 0; stages <= 4; ++stages)
        for (int lighting = 0; lighting < 6; ++lighting)
        {
            FixedFunctionKey key = ZeroKey();
            key.stageCount = uint8_t(stages);
            // May set bits for stages beyond stageCount: variant 1 has no stages but marks stage 0
            // as a cube. Such keys have to generate valid programs too.
            key.cubeStages = uint8_t(variant % 16);
            key.fogMode = uint8_t(variant % 4);
            key.alphaTest = uint8_t(variant % 9);
            for (int s = 0; s < stages; ++s)
            {
                // Variant 18 with stage 2 takes colour word (18 + 6) % 11 = 2. As 2 + 18 is even,
                // its alpha starts from word 25 % 11 = 3, and the added bits turn operand 0 from 2
                // into 3, one minus alpha. Odd sums reuse the colour word unchanged, which covers
                // the single-line form.
                const uint32_t color = words[(variant + 3 * s) % wordCount];
                // Alpha words carry the alpha operand bits the shader language sets.
                const uint32_t alpha = (s + variant) % 2 ? color : words[(variant + s + 5) % wordCount] | 0x00040004u;
                SetStage(key, s, color, alpha);
            }
            if (lighting > 0)
            {
                key.flags = kFFLighting;
                // Gives 3, 6, 0, 3 and 6 lights for lighting 1 to 5, so lighting without any light
                // is included.
                key.lightCount = uint8_t((lighting * 3) % 9);
                const uint32_t types[] = {0x11111111u, 0x20120120u, 0x0u, 0x21021021u, 0x11111111u};
                key.lightTypes = types[lighting - 1];
                // The flag has to match the types, or the program would lack the eye position that
                // its point and spot lights use.
                if (key.lightTypes == 0x11111111u)
                    key.flags |= kFFAllLightsDirectional;
                if (lighting % 2)
                    key.flags |= kFFSeparateSpecular | kFFNormalFeedsClassicInput;
                if (lighting == 2)
                    key.flags |= kFFColorDrivesEmission | kFFNormalFeedsClassicInput;
                if (lighting == 4)
                    key.flags |= kFFColorDrivesAmbientDiffuse;
            }
            // Each stage count adds six variants, so this always falls on lighting 0 and 3: the
            // unlit keys and the ones lit by no light.
            if (variant % 3 == 0)
                key.flags |= kFFUseConstantColor;
            std::string error;
            // The error string is passed only to take the messages about the unknown word; its
            // content is not compared.
            libraries.push_back(GenerateFixedFunctionMetalLibrary(key, &error));
            ++variant;
        }
    const MetalCheckResult checked = CheckMetalTexts(libraries);
    // Cut to 4000 characters, as one mistake in the generator can fail many of the libraries at
    // once.
    EXPECT_TRUE(checked.passed) << checked.messages.substr(0, 4000);
}

TEST(MetalProgramCheck, CatchesWrongCoordinatesAndSyntaxButPassesSoundPrograms)
{
    const std::string head = "#include <metal_stdlib>\nusing namespace metal;\n";
    // Uses what generated programs rely on: writing through a swizzle, clamp, a repeated swizzle,
    // and both texture kinds with the coordinate size each one needs. It guards against a check
    // that rejects everything.
    const std::string good = head +
                             "float4 f(texture2d<float> t, texturecube<float> c, sampler s, float3 d, float4 v)\n"
                             "{\n\tv.rgb = d * 2.0;\n\tv.a = clamp(v.x, 0.0, 1.0);\n"
                             "\treturn t.sample(s, v.xy) + c.sample(s, d) * float4(1.0) + v.aaaa;\n}\n";
    const MetalCheckResult passed = CheckMetalText(good);
    EXPECT_TRUE(passed.passed) << passed.messages;
    // Each rejected program has one mistake: a three-component coordinate on a 2D texture, a
    // float3 stored in a float2, a component that does not exist, and last a missing semicolon.
    EXPECT_FALSE(CheckMetalText(head + "float4 f(texture2d<float> t, sampler s, float3 d) { return t.sample(s, d); }\n").passed);
    EXPECT_FALSE(CheckMetalText(head + "float4 f(float4 v) { float2 q = v.xyz; return v; }\n").passed);
    EXPECT_FALSE(CheckMetalText(head + "float4 f(float4 v) { return v.q; }\n").passed);
    const MetalCheckResult broken = CheckMetalText(head + "float4 f(float4 v) { return v }\n");
    EXPECT_FALSE(broken.passed);
    // Failing is not enough here: the messages must carry the error text, since the other tests
    // print them to explain a failure.
    EXPECT_TRUE(Contains(broken.messages, "error")) << broken.messages;
}
}
