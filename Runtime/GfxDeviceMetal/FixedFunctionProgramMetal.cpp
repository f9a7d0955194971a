/*
 * Writes Metal shader source for a fixed-function key by appending text piece by piece. The vertex
 * part covers transform, lighting, texture coordinates and fog; the fragment part runs the texture
 * combiners, then fog, then the alpha test. Both parts take their uniform structure from static
 * tables that also give callers the member offsets, so the text and the uploaded bytes agree. The
 * two parts meet in the stage structures, whose members depend on the same key tests on both
 * sides.
 */
#include "Runtime/GfxDeviceMetal/FixedFunctionProgramMetal.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"

#include <cstring>
#include <vector>

// These names must equal the function names written into the source below, because a compiled
// library is searched by name.
const char* const kFixedFunctionMetalVertexEntry = "ffpMtlVProgMain";
const char* const kFixedFunctionMetalFragmentEntry = "ffpMtlFShaderMain";

namespace
{
const int kMaxStages = 4;
const int kMaxLights = 8;

// Members in declaration order with running byte offsets. The structure text is written from the
// same list, so adding or moving an entry changes text and offsets together.
struct UniformTable
{
    std::vector<FixedFunctionMetalUniform> members;
    int size = 0;

    void Add(const char* type, std::string name, std::string builtin)
    {
        // Both types have 16-byte alignment in Metal and sizes that are multiples of 16, so the
        // running sum needs no padding: mvp is at 0, mv at 64, normalMatrix at 128 and textureST0
        // at 192.
        const int bytes = strcmp(type, "float4x4") == 0 ? 64 : 16;
        members.push_back(FixedFunctionMetalUniform{type, std::move(name), std::move(builtin), size, bytes});
        size += bytes;
    }
};

// The block does not depend on the key: every vertex program declares all members, which lets them
// all share one parameter layout. It holds 3 matrices and 45 vectors, 192 + 720 = 912 bytes.
UniformTable MakeVertexUniforms()
{
    UniformTable table;
    table.Add("float4x4", "mvp", "glstate_matrix_mvp");
    table.Add("float4x4", "mv", "glstate_matrix_modelview0");
    table.Add("float4x4", "normalMatrix", "_glesNormalMatrix");
    for (int i = 0; i < kMaxStages; ++i)
        table.Add("float4", "textureST" + std::to_string(i), "_glesTextureST" + std::to_string(i));
    table.Add("float4", "fogColor", "_glesFogColor");
    table.Add("float4", "fogParams", "_glesFogParams");
    table.Add("float4", "lightmodel_ambient", "glstate_lightmodel_ambient");
    table.Add("float4", "ff_color", "_glesFFColor");
    for (const char* part : {"ambient", "diffuse", "specular", "shininess", "emission"})
        table.Add("float4", std::string("mat_") + part, std::string("_glesFrontMaterial.") + part);
    const char* const kLightMembers[][2] = {
        {"Diffuse", "_glesLightColor"}, {"Position", "orvix_LightPosition"}, {"SpotDirection", "orvix_SpotDirection"}, {"Atten", "orvix_LightAtten"}};
    // The member kind is the outer loop, so the block holds eight Diffuse vectors, then eight
    // Position vectors, and so on. light0Diffuse is at 400, light1Diffuse at 416 and
    // light0Position at 400 + 8 * 16 = 528.
    for (const auto& member : kLightMembers)
        for (int i = 0; i < kMaxLights; ++i)
            table.Add("float4", "light" + std::to_string(i) + member[0], member[1] + std::to_string(i));
    return table;
}

// The four stage colors take bytes 0 to 63 and the alpha reference starts at 64, which makes a
// block of 80 bytes.
UniformTable MakeFragmentUniforms()
{
    UniformTable table;
    for (int i = 0; i < kMaxStages; ++i)
        table.Add("float4", "textureEnvColor" + std::to_string(i), "_glesTextureEnvColor" + std::to_string(i));
    table.Add("float4", "alphaTestReference", "_glesAlphaTestReference");
    return table;
}

const UniformTable& GetUniformTable(bool vertex)
{
    // Function-local statics are built once, on first use, and are not changed later, so pointers
    // into them stay valid.
    static const UniformTable vertexTable = MakeVertexUniforms();
    static const UniformTable fragmentTable = MakeFragmentUniforms();
    return vertex ? vertexTable : fragmentTable;
}

// Decimal digits of small numbers without going through the locale.
const char* Digit(int value)
{
    // Only 0 to 9 may be passed; stages stop at 3 and lights at 7.
    static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    return kDigits[value];
}

// Appends instead of assigning, so several bad combiners in one program all show up in the
// caller's string; without a string each message goes to the log.
void Report(std::string* error, const std::string& message)
{
    if (error != nullptr)
        *error += message;
    else
        ErrorString(message.c_str());
}

bool IsCubeStage(const FixedFunctionKey& key, int stage)
{
    // For cubeStages 4, stage 2 gives (4 >> 2) & 1 = 1 and the other stages give 0.
    return (key.cubeStages >> stage) & 1;
}

int StageCount(const FixedFunctionKey& key)
{
    // Caps the count at the four combiner slots, so loops over stages stay inside the key's
    // arrays.
    return key.stageCount < kMaxStages ? key.stageCount : kMaxStages;
}

// Must list the same operations as the pattern switch in AppendCombinerLine; one missing here
// could name a texture value that was never sampled.
bool IsKnownOperation(int operation)
{
    switch (operation)
    {
        case kCombinerReplace:
        case kCombinerModulate:
        case kCombinerAdd:
        case kCombinerSubtract:
        case kCombinerLerp:
        case kCombinerMultiplyAdd:
            return true;
        default:
            return false;
    }
}

bool CombinerReadsTexture(uint32_t word)
{
    const DecodedTextureCombiner combiner = DecodeTextureCombiner(word);
    // An unknown operation is written as a constant, so its sources do not matter and no texture
    // coordinate is needed for it.
    if (!IsKnownOperation(combiner.operation))
        return false;
    for (int source : combiner.sources)
        if (source == kCombinerSourceTexture)
            return true;
    return false;
}

const char* CoordinateType(const FixedFunctionKey& key, int stage)
{
    return IsCubeStage(key, stage) ? "float3" : "float2";
}

// Texture coordinate members of the stage-in and stage-out structures.
void AppendTexcoordMembers(std::string& text, const FixedFunctionKey& key)
{
    // Used for the vertex output and the fragment input alike, so both structures carry the same
    // coordinates under the same names. Stages that read no texture are left out, which can leave
    // gaps in the numbering: texcoord0 may be followed by texcoord2.
    for (int i = 0; i < StageCount(key); ++i)
        if (FixedFunctionStageUsesTexture(key, i))
            text.append("\t").append(CoordinateType(key, i)).append(" texcoord").append(Digit(i)).append(";\n");
}

void AppendUniformStructure(std::string& text, const char* name, bool vertex)
{
    text.append("struct ").append(name).append("\n{\n");
    // Writing the members in table order is what makes the table's offsets hold in the shader.
    for (const FixedFunctionMetalUniform& member : GetUniformTable(vertex).members)
        text.append("\t").append(member.type).append("\t").append(member.name).append(";\n");
    text.append("};\n");
}

// --- Vertex program --------------------------------------------------------------------------

bool Lighting(const FixedFunctionKey& key)
{
    return (key.flags & kFFLighting) != 0;
}

// The attribute is declared only if the program reads it: not when a constant color replaces it,
// and not when lighting runs on material colors alone.
bool HasVertexColorInput(const FixedFunctionKey& key)
{
    const bool colorMaterial = (key.flags & (kFFColorDrivesEmission | kFFColorDrivesAmbientDiffuse)) != 0;
    return (key.flags & kFFUseConstantColor) == 0 && !(Lighting(key) && !colorMaterial);
}

// Differs from HasVertexColorInput in ignoring the constant color flag: the variable is still
// needed then, but is filled from ff_color.
bool HasVertexColorVariable(const FixedFunctionKey& key)
{
    const bool colorMaterial = (key.flags & (kFFColorDrivesEmission | kFFColorDrivesAmbientDiffuse)) != 0;
    return !(Lighting(key) && !colorMaterial);
}

void AppendLightingFunctions(std::string& text, const FixedFunctionKey& key)
{
    // direction works on homogeneous points. With both w at 1 it is the plain difference to -
    // from; with to.w at 0 it yields to.xyz * from.w, a pure direction.
    text.append(
        "float3 direction(float4 from, float4 to);\n"
        "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters mat);\n"
        "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat);\n"
        "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat);\n"
        "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat);\n"
        "\n"
        "float3 direction(float4 from, float4 to)\n"
        "{\n"
        "\treturn to.xyz * from.w - from.xyz * to.w;\n"
        "}\n"
        "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters mat)\n"
        "{\n"
        "\tfloat NdotL = max(dot(eyeNormal, dirToLight), 0.0f);\n"
        "\tfloat3 color = NdotL * mat.diffuse.rgb * light.diffuse.rgb;\n");
    // The specular term is generated only for keys that ask for it, so other programs carry no pow
    // or extra branch. It is skipped on faces turned away from the light.
    if (key.flags & kFFSeparateSpecular)
        text.append(
            "\tif (NdotL > 0.0f)\n"
            "\t{\n"
            "\t\tfloat3 h = normalize(dirToLight + float3(0.0f, 0.0f, 1.0f));\n"
            "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0f);\n"
            "\t\tcolor += pow(HdotN, mat.shininess) * mat.specular.rgb * light.diffuse.rgb;\n"
            "\t}\n");
    // Point and spot lights fade with squared distance: atten.z 0.25 at distance 4 gives 1 / (1 +
    // 0.25 * 16) = 0.2. The spot cone is a ramp: with atten.x 0.5 and atten.y 4, a rho of 0.625
    // gives 0.5. Each light is clamped to 0..1 before it is added.
    text.append(
        "\treturn color;\n"
        "}\n"
        "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat)\n"
        "{\n"
        "\tfloat3 dirToLight = light.position.xyz;\n"
        "\treturn clamp(computeLighting(light, dirToLight, eyeNormal, mat), 0.0f, 1.0f);\n"
        "}\n"
        "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)\n"
        "{\n"
        "\tfloat3 dirToLight = direction(eyePosition, light.position);\n"
        "\tfloat distSqr = dot(dirToLight, dirToLight);\n"
        "\tfloat att = 1.0f / (1.0f + light.atten.z * distSqr);\n"
        "\tdirToLight *= rsqrt(distSqr);\n"
        "\treturn clamp(att * computeLighting(light, dirToLight, eyeNormal, mat), 0.0f, 1.0f);\n"
        "}\n"
        "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)\n"
        "{\n"
        "\tfloat3 dirToLight = direction(eyePosition, light.position);\n"
        "\tfloat distSqr = dot(dirToLight, dirToLight);\n"
        "\tfloat att = 1.0f / (1.0f + light.atten.z * distSqr);\n"
        "\tdirToLight *= rsqrt(distSqr);\n"
        "\tfloat rho = max(dot(dirToLight, light.spotDirection), 0.0f);\n"
        "\tfloat spotAtt = clamp((rho - light.atten.x) * light.atten.y, 0.0f, 1.0f);\n"
        "\treturn clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, mat), 0.0f, 1.0f);\n"
        "}\n");
}

// Adds each light to the "color" variable that AppendVertexPart has already declared. The text
// reads mtl_i.normal, so it may be appended only if the key has the normal input; the caller
// checks this.
void AppendLights(std::string& text, const FixedFunctionKey& key, const char* diffuse)
{
    text.append("\tMaterialParameters mat;\n\tmat.diffuse = ").append(diffuse).append(";\n");
    text.append("\tmat.specular = mtl_u.mat_specular;\n\tmat.shininess = mtl_u.mat_shininess.x;\n");
    // A w of 0 keeps any translation in the matrix out of the normal.
    text.append("\tfloat3 eyeNormal = normalize(mtl_u.normalMatrix * float4(mtl_i.normal, 0.0f)).xyz;\n");
    // Spot and point calls name eyePosition, so the flag may be set only if every light is
    // directional; otherwise the source would use an undeclared variable.
    if ((key.flags & kFFAllLightsDirectional) == 0)
        text.append("    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n");
    // The block holds eight lights; a larger count cannot name more.
    const int lights = key.lightCount < kMaxLights ? key.lightCount : kMaxLights;
    for (int i = 0; i < lights; ++i)
    {
        const char* n = Digit(i);
        text.append("\tLightSourceParameters light").append(n).append(";\n");
        text.append("\tlight").append(n).append(".diffuse = mtl_u.light").append(n).append("Diffuse;\n");
        text.append("\tlight").append(n).append(".position = mtl_u.light").append(n).append("Position;\n");
        text.append("\tlight").append(n).append(".spotDirection = mtl_u.light").append(n).append("SpotDirection.xyz;\n");
        text.append("\tlight").append(n).append(".atten = mtl_u.light").append(n).append("Atten;\n");
        // Type 0 is a spot light and 1 a directional one; any other value is treated as a point
        // light.
        switch (GetFixedFunctionLightType(key, i))
        {
            case 0: text.append("\tcolor += computeSpotLight(light").append(n).append(", eyePosition, eyeNormal, mat);\n"); break;
            case 1: text.append("\tcolor += computeDirLight(light").append(n).append(", eyeNormal, mat);\n"); break;
            default: text.append("\tcolor += computePointLight(light").append(n).append(", eyePosition, eyeNormal, mat);\n"); break;
        }
    }
}

// The factor is 1 for no fog and 0 for full fog. Mode 1 is linear: fogParams.z -0.01 and
// fogParams.w 1 at depth 25 give 0.75. Mode 2 is exponential, and mode 3 squares the exponent.
void AppendFog(std::string& text, int fogMode)
{
    if (fogMode == 3)
    {
        text.append("\tfloat _patchFog = mtl_u.fogParams.x * mtl_o.screen_pos.z;\n");
        text.append("\t_patchFog = _patchFog * _patchFog;\n");
        text.append("\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n");
    }
    else if (fogMode == 2)
    {
        text.append("\tfloat _patchFog = mtl_u.fogParams.y * mtl_o.screen_pos.z;\n");
        text.append("\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n");
    }
    else if (fogMode == 1)
        text.append("\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + mtl_u.fogParams.w, 0.0, 1.0));\n");
    else
        return;
    // Must come before the premultiplied color is computed. With the factor's alpha at 1, the
    // premultiplied alpha is fogColor.a * 0 = 0, so fog leaves the fragment's alpha as it was for
    // the alpha test.
    text.append("\tmtl_o.fogVar.a = 1.0;\n");
    text.append("\tmtl_o.fogColorPreMul = mtl_u.fogColor * (float4(1.0)-mtl_o.fogVar);\n");
}

// Declarations are written before their uses: the input and output structures, the light and
// material structures, the lighting functions, the uniforms and last the entry point.
void AppendVertexPart(std::string& text, const FixedFunctionKey& key)
{
    const bool lighting = Lighting(key);
    const bool fog = key.fogMode > 0;
    const bool colorDrivesDiffuse = (key.flags & kFFColorDrivesAmbientDiffuse) != 0;
    // These strings name the shader expression for each material color, so the lighting text below
    // is the same whether a color comes from the vertex or from the material.
    const char* const emission = (key.flags & kFFColorDrivesEmission) ? "vertexColor" : "mtl_u.mat_emission";
    const char* const ambient = colorDrivesDiffuse ? "vertexColor" : "mtl_u.mat_ambient";
    const char* const diffuse = colorDrivesDiffuse ? "vertexColor" : "mtl_u.mat_diffuse";

    text.append("struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(0)]];\n");
    // Position has index 0 and the inputs present take the next indices without gaps. With a
    // color, no normal and texture stage 0, color gets 1 and texcoord0 gets 2. The vertex
    // descriptor has to number its attributes in this same order.
    int attribute = 1;
    if (HasVertexColorInput(key))
        text.append("\tfloat4 color [[attribute(").append(std::to_string(attribute++)).append(")]];\n");
    if (key.flags & kFFNormalFeedsClassicInput)
        text.append("\tfloat3 normal [[attribute(").append(std::to_string(attribute++)).append(")]];\n");
    for (int i = 0; i < StageCount(key); ++i)
        if (FixedFunctionStageUsesTexture(key, i))
            text.append("\t").append(CoordinateType(key, i)).append(" texcoord").append(Digit(i))
                .append(" [[attribute(").append(std::to_string(attribute++)).append(")]];\n");
    text.append("};\n");

    text.append("struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n\tfloat4\tv_color;\n");
    AppendTexcoordMembers(text, key);
    if (fog)
        text.append("    float4 fogColorPreMul;\n    float4 fogVar;\n");
    text.append("\tfloat\tpoint_sz [[point_size]];\n};\n\n");

    text.append("struct LightSourceParameters\n{\n\tfloat4 diffuse;\n\tfloat4 position;\n\tfloat4 atten;\n\tfloat3 spotDirection;\n};\n");
    text.append("struct MaterialParameters\n{\n\tfloat4 diffuse;\n\tfloat4 specular;\n\tfloat shininess;\n};\n");
    // The functions take the two structures above as parameters, so they cannot be moved ahead of
    // them.
    if (lighting)
        AppendLightingFunctions(text, key);
    AppendUniformStructure(text, "ffpMtlVProgUniform", true);

    text.append("vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant ffpMtlVProgUniform& mtl_u [[buffer(0)]])\n");
    text.append("{\n\tffpMtlVProgOutput mtl_o;\n\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n\tmtl_o.point_sz = 1.0f;\n");
    for (int i = 0; i < StageCount(key); ++i)
    {
        if (!FixedFunctionStageUsesTexture(key, i))
            continue;
        const char* n = Digit(i);
        text.append("\tmtl_o.texcoord").append(n).append(" = mtl_i.texcoord").append(n);
        // A cube coordinate is a direction and passes through unchanged. A 2D coordinate gets
        // scale and offset: 0.5 with scale 2 and offset 0.25 becomes 1.25.
        if (IsCubeStage(key, i))
            text.append(";\n");
        else
            text.append(" * mtl_u.textureST").append(n).append(".xy + mtl_u.textureST").append(n).append(".zw;\n");
    }
    if (HasVertexColorVariable(key))
        text.append((key.flags & kFFUseConstantColor) ? "\tfloat4 vertexColor = mtl_u.ff_color;\n" : "\tfloat4 vertexColor = mtl_i.color;\n");
    if (lighting)
    {
        text.append("\tfloat3 color = ").append(emission).append(".rgb + ").append(ambient).append(".rgb * mtl_u.lightmodel_ambient.rgb;\n");
        // Lights need a normal. Without that input, or with no lights, only emission and ambient
        // make up the color.
        if (key.lightCount > 0 && (key.flags & kFFNormalFeedsClassicInput))
            AppendLights(text, key, diffuse);
        // Lighting does not touch alpha; it comes from the diffuse source alone.
        text.append("    float alpha = ").append(diffuse).append(".a;\n");
        text.append("    mtl_o.v_color = float4(color, alpha);\n");
    }
    else
        text.append("    mtl_o.v_color = vertexColor;\n");
    AppendFog(text, key.fogMode);
    text.append("\treturn mtl_o;\n};\n");
}

// --- Fragment program ------------------------------------------------------------------------

enum CombinerTarget { kTargetAll, kTargetRGB, kTargetAlpha };

// Picks the channels that fit the target's width, so both sides of the assignment have the same
// type. An alpha operand is spread over them: .aaa for a color target.
const char* Swizzle(CombinerTarget target, int operand)
{
    if (operand > kCombinerOperandOneMinusAlpha)
        return "";
    const bool alpha = operand == kCombinerOperandAlpha || operand == kCombinerOperandOneMinusAlpha;
    switch (target)
    {
        case kTargetAll: return alpha ? ".aaaa" : ".rgba";
        case kTargetRGB: return alpha ? ".aaa" : ".rgb";
        default: return ".a";
    }
}

void AppendOperand(std::string& text, int source, int operand, int stage, CombinerTarget target)
{
    text.append("(");
    // The subtraction stays inside the parentheses and the swizzle follows them, so
    // one-minus-alpha of the texture for a color target reads (float4(1.0) - texture).aaa.
    if (operand == kCombinerOperandOneMinusColor || operand == kCombinerOperandOneMinusAlpha)
        text.append("float4(1.0) - ");
    switch (source)
    {
        case kCombinerSourcePrevious: text.append("prev"); break;
        case kCombinerSourceTexture: text.append("texture"); break;
        case kCombinerSourceConstant: text.append("mtl_u.textureEnvColor").append(Digit(stage)); break;
        case kCombinerSourceVertexColor: text.append("mtl_i.v_color"); break;
        default:
            // An unsupported source is logged and read as 1.0 in all channels; the program is
            // still made.
            PrintConsoleLog("Error: Unsupported combiner source %d\n", source);
            text.append("float4(1.0)");
            break;
    }
    text.append(")").append(Swizzle(target, operand));
}

// Writes one assignment to color, or to its rgb or alpha part. Modulate of texture and previous,
// for all channels, becomes "color = (texture).rgba * (prev).rgba;".
void AppendCombinerLine(std::string& text, uint32_t word, int stage, CombinerTarget target, std::string* error)
{
    // Both arrays are indexed by CombinerTarget, so their order must follow that enum.
    static const char* const kParts[] = {"", ".rgb", ".a"};
    static const char* const kTypes[] = {"float4", "float3", "float"};
    const DecodedTextureCombiner c = DecodeTextureCombiner(word);
    // Each form as a pattern: "#n" stands for operand n.
    const char* pattern = nullptr;
    // Sums and differences carry their own parentheses, so that the scale appended at the end
    // multiplies the whole result. In the lerp, operand 2 is the weight of operand 0.
    switch (c.operation)
    {
        case kCombinerReplace: pattern = "#0"; break;
        case kCombinerModulate: pattern = "#0 * #1"; break;
        case kCombinerAdd: pattern = "(#0 + #1)"; break;
        case kCombinerSubtract: pattern = "(#0 - #1)"; break;
        case kCombinerLerp: pattern = "mix(#1, #0, #2)"; break;
        case kCombinerMultiplyAdd: pattern = "(#0 * #2 + #1)"; break;
        default: break;
    }
    text.append("        color").append(kParts[target]).append(" = ");
    // The stage writes 1.0 and the text stays valid, so a filled error string does not mean that
    // no source was returned. The loop below is skipped for a null pattern.
    if (pattern == nullptr)
    {
        Report(error, "Error: Unknown combiner operation " + std::to_string(c.operation) + "\n");
        text.append(kTypes[target]).append("(1.0)");
    }
    for (const char* p = pattern; p != nullptr && *p != 0; ++p)
    {
        if (*p != '#')
        {
            text.push_back(*p);
            continue;
        }
        // Steps from '#' to the digit; the loop's own increment then moves past the digit.
        const int n = *++p - '0';
        // A lerp's blend factor is one channel whatever the target.
        const CombinerTarget operandTarget = c.operation == kCombinerLerp && n == 2 ? kTargetAlpha : target;
        AppendOperand(text, c.sources[n], c.operands[n], stage, operandTarget);
    }
    if (c.scale != 1)
        text.append(" * float(").append(std::to_string(c.scale)).append(".0)");
    text.append(";\n");
}

void AppendFragmentPart(std::string& text, const FixedFunctionKey& key, std::string* error)
{
    const int stages = StageCount(key);
    const bool fog = key.fogMode > 0;

    text.append("struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n");
    // Has to pass the same key as the vertex part, since the rasterizer hands over these members
    // by name.
    AppendTexcoordMembers(text, key);
    if (fog)
        text.append("    float4 fogColorPreMul;\n    float4 fogVar;\n");
    text.append("};\n");
    text.append("struct ffpMtlFShaderOutput\n{\n\tfloat4 fragData0 [[color(0)]];\n};\n");
    AppendUniformStructure(text, "ffpMtlFShaderUniform", false);

    text.append("fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n\tffpMtlFShaderInput mtl_i [[stage_in]],\n");
    for (int i = 0; i < stages; ++i)
    {
        // A cube map is sampled with a direction: declared as a cube texture.
        const char* n = Digit(i);
        // Stage n uses texture index n and sampler index n. Each entry ends in a comma, because
        // the uniform block always follows as the last parameter, even with no stages.
        text.append(IsCubeStage(key, i) ? "\ttexturecube<float> tex" : "\ttexture2d<float> tex").append(n)
            .append(" [[texture(").append(n).append(")]], sampler smp").append(n).append(" [[sampler(").append(n).append(")]],\n");
    }
    text.append("\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n)\n{\n\tffpMtlFShaderOutput mtl_o;\n    float4 color = mtl_i.v_color;\n");
    // Each stage gets its own braces, so the names texture and prev can be declared again in the
    // next one.
    for (int i = 0; i < stages; ++i)
    {
        const char* n = Digit(i);
        text.append("    {\n        /* Combiner ").append(n).append(" */\n");
        // The same test decides whether texcoord exists in the input, so the sample never names a
        // missing member.
        if (FixedFunctionStageUsesTexture(key, i))
            text.append("\t\tfloat4 texture = tex").append(n).append(".sample(smp").append(n).append(", mtl_i.texcoord").append(n).append(");\n");
        // A copy taken before the stage writes color. When color and alpha are written by two
        // lines, the alpha line still reads the previous stage's value and not the rgb just
        // stored.
        text.append(i == 0 ? "\t\tfloat4 prev = mtl_i.v_color;\n" : "\t\tfloat4 prev = color;\n");
        // Marks prev as used, since a combiner may not read it.
        text.append("\t\t(void)prev;\n");
        // Equal words need one four-channel line; different words need separate rgb and alpha
        // lines.
        if (key.colorCombiners[i] == key.alphaCombiners[i])
            AppendCombinerLine(text, key.colorCombiners[i], i, kTargetAll, error);
        else
        {
            AppendCombinerLine(text, key.colorCombiners[i], i, kTargetRGB, error);
            AppendCombinerLine(text, key.alphaCombiners[i], i, kTargetAlpha, error);
        }
        text.append("    }\n");
    }
    // Fog is applied after the last stage, so no combiner sees a fogged color.
    if (fog)
        text.append("\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n");
    // The test rejects what fails it, so the operator is the opposite.
    static const char* const kRejectOperators[] = {"", "", " >= ", " != ", " > ", " <= ", " == ", " < "};
    // Value 1 discards every fragment and 0 adds no test. Value 2 writes "color.a >= reference"
    // before the discard, so only a smaller alpha passes.
    if (key.alphaTest == 1)
        text.append("        discard_fragment();\n");
    else if (key.alphaTest >= 2 && key.alphaTest <= 7)
        text.append("    if(color.a").append(kRejectOperators[key.alphaTest]).append("mtl_u.alphaTestReference.a)\n        discard_fragment();\n");
    text.append("\tmtl_o.fragData0 = color;\n\treturn mtl_o;\n};\n");
}

// A first reservation that saves regrowing the string; longer programs still work.
const size_t kTypicalLength = 8192;

void AppendHeader(std::string& text)
{
    text.reserve(kTypicalLength);
    text.append("#include <metal_stdlib>\n").append("using namespace metal;\n");
}
}

// The array belongs to the static table and must not be freed. The count is optional, and the
// offsets are bytes from the start of the block.
const FixedFunctionMetalUniform* GetFixedFunctionMetalUniforms(bool vertex, int* count)
{
    const UniformTable& table = GetUniformTable(vertex);
    if (count != nullptr)
        *count = static_cast<int>(table.members.size());
    return table.members.data();
}

int GetFixedFunctionMetalUniformBlockSize(bool vertex)
{
    return GetUniformTable(vertex).size;
}

// The stage must be 0 to 3, as the arrays are read unchecked. Either the color or the alpha
// combiner reading the texture is enough to need the coordinate and the sample.
bool FixedFunctionStageUsesTexture(const FixedFunctionKey& key, int stage)
{
    return CombinerReadsTexture(key.colorCombiners[stage]) || CombinerReadsTexture(key.alphaCombiners[stage]);
}

// The header is always written, so the result is never empty. Only the fragment part can add to
// the error string; the vertex part reports nothing.
std::string GenerateFixedFunctionMetalProgram(const FixedFunctionKey& key, bool vertex, std::string* error)
{
    std::string text;
    AppendHeader(text);
    if (vertex)
        AppendVertexPart(text, key);
    else
        AppendFragmentPart(text, key, error);
    return text;
}

// Puts both parts into one source under a single header. This works because their structures and
// entry points have different names; a new declaration in either part must not clash with the
// other.
std::string GenerateFixedFunctionMetalLibrary(const FixedFunctionKey& key, std::string* error)
{
    std::string text;
    AppendHeader(text);
    text.append("\n\n/* Vertex Program */\n\n");
    AppendVertexPart(text, key);
    text.append("\n\n/* Fragment Shader */\n\n");
    AppendFragmentPart(text, key, error);
    return text;
}
