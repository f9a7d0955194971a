/*
 * Writes the GLSL source for a fixed-function key, with one entry point for the vertex shader and
 * one for the fragment shader. Each appends declarations and then main to a string, and nothing is
 * kept between calls. The two texts meet at link time through v_color, the v_texCoord variables
 * and the fog variables, so both must be generated from matching stage, cube and fog fields and
 * the same GLSL version. Lighting, texture coordinates and fog factors are computed per vertex;
 * texture combiners, fog blending and the alpha test run per fragment.
 */
#include "Runtime/GfxDeviceGLES/FixedFunctionGLSL.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"

namespace
{
// The matrix names appear both in the declarations and in the body of main, so the constants keep
// the two spellings equal.
const char* const kFFMatrixMVP = "glstate_matrix_mvp";
const char* const kFFMatrixModelView = "glstate_matrix_modelview0";
const char* const kFFTransformBlock = "_ffTransform";
// Number of lights declared in a lit shader, and the upper limit on how many main adds up.
const int kFFMaxEmittedLights = 8;

// From 300 on the sources use in and out, the texture function and a declared fragment output;
// below that they use attribute, varying, texture2D or textureCube and gl_FragColor.
bool IsModernGLSL(int glslVersion)
{
    return glslVersion >= 300;
}

// Has to come first, because GLSL accepts nothing but comments and white space before #version.
// Version 310 gives "#version 310 es"; without the line a compiler assumes GLSL ES 1.00, which
// suits the older syntax.
void AppendVersionLine(EngineString& text, int glslVersion)
{
    if (IsModernGLSL(glslVersion))
        text += "#version " + IntToString(glslVersion) + " es\n";
}

// A mask of 5 marks stages 0 and 2.
bool IsCubeStage(const FixedFunctionKey& key, int stage)
{
    return (key.cubeStages >> stage) & 1;
}

// Spot and point lights need the vertex in eye space; directional lights do not. The
// all-directional flag must agree with the light types in the key: the spot and point calls name
// eyePosition, which main declares only when this returns true.
bool NeedsEyePosition(const FixedFunctionKey& key)
{
    return (key.flags & kFFLighting) != 0 && key.lightCount > 0 && (key.flags & kFFAllLightsDirectional) == 0;
}

// Where the lit colour's material terms come from.
struct FFMaterialSources
{
    const char* emission;
    const char* ambient;
    const char* diffuse;
};

// The strings are GLSL expressions pasted into main and into the light functions. "vertexColor"
// works in both places because main has a local and the functions have a parameter of that name.
// All are literals, so the pointers stay valid.
FFMaterialSources GetMaterialSources(const FixedFunctionKey& key)
{
    const bool colorDrivesDiffuse = (key.flags & kFFColorDrivesAmbientDiffuse) != 0;
    FFMaterialSources sources;
    sources.emission = (key.flags & kFFColorDrivesEmission) != 0 ? "vertexColor" : "_glesFrontMaterial.emission";
    sources.diffuse = colorDrivesDiffuse ? "vertexColor" : "_glesFrontMaterial.diffuse";
    sources.ambient = colorDrivesDiffuse ? "vertexColor" : "_glesFrontMaterial.ambient";
    return sources;
}

void AppendLightingFunctions(EngineString& text, const FixedFunctionKey& key, const FFMaterialSources& sources)
{
    // Difference of two homogeneous points without a division. From (1,2,3,1) to (4,2,3,1) it
    // gives (3,0,0); a target with w of 0 gives its xyz scaled by from.w, a pure direction.
    text += "vec3 direction(vec4 from, vec4 to)\n{\n    return (to.xyz * from.w - from.xyz * to.w);\n}\n";

    text += "vec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n{\n";
    text += "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
    text += EngineString("    vec3 color = NdotL * ") + sources.diffuse + ".rgb * light.diffuse.rgb;\n";
    // The highlight is generated only for keys that ask for it, so other shaders do not pay for
    // the pow. The half vector assumes a viewer along +z in eye space, which is why no eye
    // position is passed in.
    if (key.flags & kFFSeparateSpecular)
    {
        // Keeps the highlight off surfaces turned away from the light.
        text += "    if (NdotL > 0.0)\n    {\n";
        text += "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n";
        text += "        float HdotN = max(dot(eyeNormal, h), 0.0);\n";
        text += "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * light.diffuse.rgb;\n";
        text += "    }\n";
    }
    text += "    return color;\n}\n";

    // Takes light.position.xyz as the direction without normalizing it, so the uniform must hold a
    // unit vector. Distance plays no part.
    text += "vec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n{\n";
    text += "    vec3 dirToLight = light.position.xyz;\n";
    text += "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n}\n";

    text += "vec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n{\n";
    text += "    vec3 dirToLight = direction(eyePosition, light.position);\n";
    text += "    float distSqr = dot(dirToLight, dirToLight);\n";
    // Falls off with the squared distance: at distance 2 with atten.z of 0.25, distSqr is 4 and
    // the factor is 1 / (1 + 1) = 0.5.
    text += "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n";
    // Normalizes with the squared length already at hand. This must follow the computation of
    // distSqr, which needs the unscaled vector.
    text += "    dirToLight *= inversesqrt(distSqr);\n";
    text += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n}\n";

    text += "vec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n{\n";
    text += "    vec3 dirToLight = direction(eyePosition, light.position);\n";
    text += "    float distSqr = dot(dirToLight, dirToLight);\n";
    text += "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n";
    text += "    dirToLight *= inversesqrt(distSqr);\n";
    text += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n";
    // Ramps from the cone's edge inwards: atten.x is the cosine where light begins and atten.y the
    // slope. With 0.5 and 4, a rho of 0.5 gives 0, 0.625 gives 0.5, and 0.75 or more gives 1 after
    // the clamp.
    text += "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n";
    text += "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n";
    text += "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n}\n";
}

// Emits at global scope what the lit part of main uses. Structs come ahead of the uniforms and
// functions that name them, since GLSL needs a declaration before its use.
void AppendLightingDeclarations(EngineString& text, const FixedFunctionKey& key, const FFMaterialSources& sources)
{
    text += "struct LightModelParameters {\n    vec4 ambient;\n};\n";
    text += "struct MaterialParameters {\n    vec4 emission;\n    vec4 ambient;\n    vec4 diffuse;\n    vec4 specular;\n"
            "    float shininess;\n};\n";
    text += "uniform LightModelParameters _glesLightModel;\n";
    text += "uniform MaterialParameters _glesFrontMaterial;\n";
    // With no lights, main needs just the emission and ambient terms, so the light uniforms,
    // normal matrix and functions are left out.
    if (key.lightCount == 0)
        return;
    text += "struct LightSourceParameters {\n    vec4 diffuse;\n    vec4 position;\n    vec3 spotDirection;\n"
            "    vec4 atten;\n};\n";
    text += "uniform vec4 glstate_lightmodel_ambient;\n";
    // All eight sets are declared whatever the light count; main reads those of the lights in the
    // key.
    for (int k = 0; k < kFFMaxEmittedLights; ++k)
    {
        const EngineString index = IntToString(k);
        text += "uniform vec4 _glesLightColor" + index + ";\n";
        text += "uniform vec4 orvix_LightPosition" + index + ";\n";
        text += "uniform vec4 orvix_SpotDirection" + index + ";\n";
        text += "uniform vec4 orvix_LightAtten" + index + ";\n";
    }
    text += "uniform mat3 _glesNormalMatrix;\n";
    AppendLightingFunctions(text, key, sources);
}

// Writes the fog factor, where 1 leaves the fragment colour alone and 0 replaces it with fog. It
// reads gl_Position.z, so the text must follow the assignment of gl_Position. The factor's alpha
// is set to 1 so that fog does not change the fragment's alpha.
void AppendFogComputation(EngineString& text, int fogMode)
{
    // Linear fog: with z of -0.1 and w of 2, a depth of 15 gives a factor of 0.5.
    if (fogMode == 1)
        text += "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
                "_glesFogVar.a = 1.0;\n";
    else
    {
        // Mode 3 squares the exponent: with x of 0.1, depth 20 gives 2, squared 4, and a factor of
        // 1/16. Other modes use y unsquared: 0.1 at depth 10 gives 1 and a factor of 0.5.
        if (fogMode == 3)
        {
            text += "    float _patchFog = _glesFogParams.x * gl_Position.z;\n";
            text += "    _patchFog = _patchFog * _patchFog;\n";
        }
        else
            text += "    float _patchFog = _glesFogParams.y * gl_Position.z;\n";
        text += "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
    }
    // The fog colour's share is multiplied in per vertex, which leaves the fragment shader one
    // multiplication and one addition.
    text += "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
}

// Adds to the color variable that main has already set to emission plus ambient, so it must be
// called after that line is written.
void AppendLightAccumulation(EngineString& text, const FixedFunctionKey& key)
{
    text += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
    // Limits the loop to the lights that were declared; a higher index would name uniforms that do
    // not exist.
    const int lights = key.lightCount < kFFMaxEmittedLights ? key.lightCount : kFFMaxEmittedLights;
    for (int i = 0; i < lights; ++i)
    {
        const EngineString light = "light" + IntToString(i);
        const EngineString index = IntToString(i);
        text += "    LightSourceParameters " + light + ";\n";
        text += "    " + light + ".diffuse = _glesLightColor" + index + ";\n";
        text += "    " + light + ".position = orvix_LightPosition" + index + ";\n";
        text += "    " + light + ".spotDirection = orvix_SpotDirection" + index + ".xyz;\n";
        text += "    " + light + ".atten = orvix_LightAtten" + index + ";\n";
        // The light type is settled while the text is generated, so the shader has no branch on
        // it. Type 1 is directional, 0 is spot and other values are treated as point lights.
        const int type = GetFixedFunctionLightType(key, i);
        if (type == 1)
            text += "    color += computeDirLight(" + light + ", eyeNormal, vertexColor);\n";
        else if (type == 0)
            text += "    color += computeSpotLight(" + light + ", eyePosition, eyeNormal, vertexColor);\n";
        else
            text += "    color += computePointLight(" + light + ", eyePosition, eyeNormal, vertexColor);\n";
    }
}

// --- Fragment combiners ----------------------------------------------------------------------

enum FFCombinerTarget { kFFTargetAll, kFFTargetRGB, kFFTargetAlpha };

// Matches the width of an argument to the channels being written. An alpha operand gives ".aaa"
// for an RGB target, which spreads alpha over three channels; an alpha target reads ".a" even for
// a colour operand.
const char* CombinerSwizzle(FFCombinerTarget target, int operand)
{
    if (operand > kCombinerOperandOneMinusAlpha)
        return "";
    const bool alpha = operand == kCombinerOperandAlpha || operand == kCombinerOperandOneMinusAlpha;
    switch (target)
    {
        case kFFTargetAll: return alpha ? ".aaaa" : ".rgba";
        case kFFTargetRGB: return alpha ? ".aaa" : ".rgb";
        default: return ".a";
    }
}

// Builds one operand, for example "(vec4(1.0) - texture).aaa" for one minus texture alpha in an
// RGB line. The parentheses make the swizzle apply to the whole difference.
EngineString CombinerArgument(int source, int operand, int stage, const char* swizzle)
{
    EngineString argument = "(";
    if (operand == kCombinerOperandOneMinusColor || operand == kCombinerOperandOneMinusAlpha)
        argument += "vec4(1.0) - ";
    switch (source)
    {
        case kCombinerSourcePrevious: argument += "prev"; break;
        case kCombinerSourceTexture: argument += "texture"; break;
        case kCombinerSourceConstant: argument += "_glesTextureEnvColor" + IntToString(stage); break;
        case kCombinerSourceVertexColor: argument += "v_color"; break;
        default:
            // An unsupported source is logged and replaced by ones, so the shader text stays
            // valid; under a one-minus operand the result is zero.
            PrintConsoleLog("Error: Unsupported combiner source %d\n", source);
            argument += "vec4(1.0)";
            break;
    }
    argument += ")";
    argument += swizzle;
    return argument;
}

// Turns one combiner word into one assignment to color, or to its rgb or a part. All three
// arguments are built whatever the operation, so an unsupported source is logged even where the
// operation does not use it.
void AppendCombinerLine(EngineString& text, uint32_t word, int stage, FFCombinerTarget target)
{
    static const char* const kParts[] = {"", ".rgb", ".a"};
    static const char* const kTypes[] = {"vec4", "vec3", "float"};
    const DecodedTextureCombiner combiner = DecodeTextureCombiner(word);
    EngineString arguments[3];
    for (int n = 0; n < 3; ++n)
        arguments[n] = CombinerArgument(combiner.sources[n], combiner.operands[n], stage,
                                        CombinerSwizzle(target, combiner.operands[n]));
    EngineString expression;
    switch (combiner.operation)
    {
        case kCombinerReplace: expression = arguments[0]; break;
        case kCombinerModulate: expression = arguments[0] + " * " + arguments[1]; break;
        case kCombinerAdd: expression = "(" + arguments[0] + " + " + arguments[1] + ")"; break;
        case kCombinerSubtract: expression = "(" + arguments[0] + " - " + arguments[1] + ")"; break;
        case kCombinerLerp:
        {
            // The blend factor is always one channel.
            const EngineString factor = CombinerArgument(combiner.sources[2], combiner.operands[2], stage,
                                                         combiner.operands[2] > kCombinerOperandOneMinusAlpha ? "" : ".a");
            // GLSL's mix returns its first value at factor 0, so argument 1 goes first. With
            // argument 0 at 1, argument 1 at 0 and a factor of 0.25, the result is 0.25.
            expression = "mix(" + arguments[1] + ", " + arguments[0] + ", " + factor + ")";
            break;
        }
        // Argument 2 is the multiplier and argument 1 the addend, unlike the order in which they
        // are numbered.
        case kCombinerMultiplyAdd:
            expression = "(" + arguments[0] + " * " + arguments[2] + " + " + arguments[1] + ")";
            break;
        // Reports the operation and falls back to ones of the target's width, so the assignment
        // still has matching types.
        default:
            ErrorString(Format("Error: Unknown combiner operation %d\n", combiner.operation).c_str());
            expression = EngineString(kTypes[target]) + "(1.0)";
            break;
    }
    text += EngineString("        color") + kParts[target] + " = " + expression;
    // The scale covers the whole expression because sums are already in parentheses: adding a and
    // b at scale 2 gives "(a + b) * float(2.0)".
    if (combiner.scale != 1)
        text += " * float(" + IntToString(combiner.scale) + ".0)";
    text += ";\n";
}
}

// The uniform block form needs GLSL ES 3.00 syntax, so transformInUniformBlock goes with a version
// of at least 300.
EngineString GenerateFFVertexProgram(const FixedFunctionKey& key, int glslVersion, bool transformInUniformBlock)
{
    const bool modern = IsModernGLSL(glslVersion);
    const char* const attribute = modern ? "in " : "attribute ";
    const char* const varying = modern ? "out " : "varying ";
    const bool lighting = (key.flags & kFFLighting) != 0;
    const bool eyePosition = NeedsEyePosition(key);
    const FFMaterialSources sources = GetMaterialSources(key);

    EngineString text;
    AppendVersionLine(text, glslVersion);

    const char* matrices[2] = {kFFMatrixMVP, kFFMatrixModelView};
    // The model-view matrix is second in the list, so a count of 1 leaves it out when no light
    // needs the eye position.
    const int matrixCount = eyePosition ? 2 : 1;
    // The block has no instance name, so main refers to the matrices by the same names in both
    // forms.
    if (transformInUniformBlock)
    {
        text += EngineString("uniform ") + kFFTransformBlock + " {\n";
        for (int m = 0; m < matrixCount; ++m)
            text += EngineString("    ") + " " + "highp mat4 " + matrices[m] + ";\n";
        text += "};\n";
    }
    else
    {
        for (int m = 0; m < matrixCount; ++m)
            text += EngineString("    ") + "uniform " + "highp mat4 " + matrices[m] + ";\n";
    }

    // Converting the first piece to EngineString makes + join strings; two character pointers
    // cannot be added.
    text += EngineString(attribute) + "highp vec4 _glesVertex;\n";
    text += EngineString(attribute) + "mediump vec3 _glesNormal;\n";
    if (key.flags & kFFUseConstantColor)
        text += "uniform lowp vec4 _glesFFColor;\n";
    else
        text += EngineString(attribute) + "lowp vec4 _glesColor;\n";
    text += EngineString(varying) + "lowp vec4 v_color;\n";
    // The same test guards the fog code in main and the fog inputs of the fragment shader. If they
    // disagreed, linking could fail on an input without a matching output.
    if (key.fogMode > 0)
    {
        text += "uniform highp vec4 _glesFogParams;\n";
        text += "uniform lowp vec4 _glesFogColor;\n";
        text += EngineString(varying) + "lowp vec4 _glesFogColorPreMul;\n";
        text += EngineString(varying) + "lowp vec4 _glesFogVar;\n";
    }
    for (int i = 0; i < key.stageCount; ++i)
    {
        const EngineString index = IntToString(i);
        text += EngineString(attribute) + "mediump vec4 _glesMultiTexCoord" + index + ";\n";
        text += "uniform highp vec4 _glesTextureST" + index + ";\n";
        // The fragment generator picks the type by the same cube test, because a varying must have
        // one type in both shaders.
        text += EngineString(varying) + (IsCubeStage(key, i) ? "highp vec3 v_texCoord" : "mediump vec2 v_texCoord") + index + ";\n";
    }
    if (lighting)
        AppendLightingDeclarations(text, key, sources);

    text += "\nvoid main()\n";
    text += "{\n";
    text += EngineString("    gl_Position = ") + kFFMatrixMVP + " * _glesVertex;\n";
    // GL leaves the point size undefined when points are drawn and the shader does not write it.
    text += "    gl_PointSize = 1.0;\n";
    // The material expressions and the unlit path refer to this local by name, so it is declared
    // for both colour sources.
    text += (key.flags & kFFUseConstantColor) ? "    vec4 vertexColor = _glesFFColor;\n" : "    vec4 vertexColor = _glesColor;\n";
    if (eyePosition)
        text += EngineString("    highp vec4 eyePosition  = ") + kFFMatrixModelView + " * _glesVertex;\n";
    for (int i = 0; i < key.stageCount; ++i)
    {
        const EngineString index = IntToString(i);
        text += "    v_texCoord" + index + " = _glesMultiTexCoord" + index;
        // Cube coordinates are directions and pass through unchanged. Flat coordinates are scaled
        // and offset: with an ST of (2,2,0.5,0), u of 0.25 becomes 1.0.
        if (IsCubeStage(key, i))
            text += ".xyz;\n";
        else
            text += ".xy * _glesTextureST" + index + ".xy + _glesTextureST" + index + ".zw;\n";
    }
    if (key.fogMode > 0)
        AppendFogComputation(text, key.fogMode);
    if (lighting)
    {
        // Light that is there without any source: emission plus ambient. Lights add to it below,
        // and alpha comes from the diffuse source alone.
        text += EngineString("    vec3 color        = ") + sources.emission + ".rgb + " + sources.ambient +
                ".rgb * _glesLightModel.ambient.rgb;\n";
        if (key.lightCount > 0)
            AppendLightAccumulation(text, key);
        text += EngineString("    float alpha = ") + sources.diffuse + ".a;\n";
        text += "    v_color = vec4(color, alpha);\n";
    }
    else
        text += "    v_color = vertexColor;\n";
    text += "}\n";
    return text;
}

// Runs the combiner stages in order, each starting from the result of the one before, then applies
// fog and the alpha test.
EngineString GenerateFFFragmentProgram(const FixedFunctionKey& key, int glslVersion)
{
    const bool modern = IsModernGLSL(glslVersion);
    const char* const varying = modern ? "in " : "varying ";
    // Values 0 and 8 let every fragment pass, so neither the reference uniform nor a discard is
    // generated.
    const bool alphaTest = key.alphaTest != 0 && key.alphaTest != 8;

    EngineString text;
    AppendVersionLine(text, glslVersion);
    text += EngineString(varying) + "lowp vec4 v_color;\n";
    if (alphaTest)
        text += "uniform lowp float _glesAlphaTestReference;\n";
    if (key.fogMode > 0)
    {
        text += EngineString(varying) + "lowp vec4 _glesFogColorPreMul;\n";
        text += EngineString(varying) + "lowp vec4 _glesFogVar;\n";
    }
    for (int i = 0; i < key.stageCount; ++i)
    {
        const EngineString index = IntToString(i);
        const bool cube = IsCubeStage(key, i);
        text += EngineString(varying) + (cube ? "highp vec3 v_texCoord" : "mediump vec2 v_texCoord") + index + ";\n";
        text += (cube ? "uniform samplerCube u_sampler" : "uniform sampler2D u_sampler") + index + ";\n";
        text += "uniform lowp vec4 _glesTextureEnvColor" + index + ";\n";
    }
    // GLSL ES 3.00 has no gl_FragColor, so the shader declares its own output.
    if (modern)
        text += "out lowp vec4 _glesFragColor;\n";

    text += "\nvoid main()\n";
    text += "{\n";
    // With no stages this value goes straight on to fog and output.
    text += "    lowp vec4 color = v_color;\n";
    for (int i = 0; i < key.stageCount; ++i)
    {
        const EngineString index = IntToString(i);
        const char* lookup = modern ? "texture" : (IsCubeStage(key, i) ? "textureCube" : "texture2D");
        // Each stage gets its own block because its locals reuse names. The local called texture
        // hides the GLSL function of that name once its initializer ends; closing the block makes
        // the function callable again for the next stage.
        text += "    {\n        /* Combiner " + index + " */\n";
        text += EngineString("        lowp vec4 texture = ") + lookup + "(u_sampler" + index + ", v_texCoord" + index + ");\n";
        // The incoming colour is saved, so the alpha line of a split combiner still sees the old
        // value after the RGB line has changed color.
        text += EngineString("        lowp vec4 prev = ") + (i == 0 ? "v_color" : "color") + ";\n";
        // Equal words need a single four-channel assignment; different words are written as
        // separate RGB and alpha lines.
        if (key.colorCombiners[i] == key.alphaCombiners[i])
            AppendCombinerLine(text, key.colorCombiners[i], i, kFFTargetAll);
        else
        {
            AppendCombinerLine(text, key.colorCombiners[i], i, kFFTargetRGB);
            AppendCombinerLine(text, key.alphaCombiners[i], i, kFFTargetAlpha);
        }
        text += "    }\n";
    }
    const char* const output = modern ? "_glesFragColor" : "gl_FragColor";
    if (key.fogMode > 0)
        text += EngineString("    ") + output + " = color * _glesFogVar + _glesFogColorPreMul;\n";
    else
        text += EngineString("    ") + output + " = color;\n";
    // Tests the combiner result rather than the fogged output, though fog keeps alpha unchanged. A
    // discard still drops the fragment after the output has been written.
    if (alphaTest)
    {
        // The test rejects what fails it, so the operator is the opposite.
        static const char* const kRejectOperators[] = {"", "", ">=", "!=", ">", "<=", "==", "<"};
        // Mode 1 rejects every fragment, so the discard has no condition.
        if (key.alphaTest == 1)
            text += "        discard;\n";
        else if (key.alphaTest < 8)
        {
            // For mode 7 the operator is "<": an alpha of 0.3 against a reference of 0.5 is
            // discarded, while 0.5 itself is kept.
            text += EngineString("    if (color.a ") + kRejectOperators[key.alphaTest] + "_glesAlphaTestReference)\n";
            text += "        discard;\n";
        }
    }
    text += "}\n";
    return text;
}
