/*
 * Builds the literal state values the grammar stores, the default state of a parsed pass, and the
 * table that pairs mesh channels with shader inputs. ResetParserPassState fills a scope through
 * MakeFloatVal and MakeVectorVal and leaves the channel bindings to their own constructor.
 * Bindings live in an array indexed by target with two bit masks beside it, and Bind and Merge
 * update all three together. Bind can first ask IsValidChannelBinding, which reports a refused
 * pair through the error list.
 */
#include "Runtime/Shaders/Glintor/ParserPassState.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Glintor/ShaderErrors.h"

namespace Glintor
{
FloatVal MakeFloatVal(float value, int name)
{
    FloatVal result;
    result.val = value;
    result.name = name;
    return result;
}

VectorVal MakeVectorVal(float x, float y, float z, float w)
{
    VectorVal result;
    result.x = MakeFloatVal(x);
    result.y = MakeFloatVal(y);
    result.z = MakeFloatVal(z);
    result.w = MakeFloatVal(w);
    result.name = -1;
    return result;
}

int TruncateSaturated(float v)
{
    // NaN fails both range tests below and would reach the cast, whose result is undefined for it.
    if (std::isnan(v))
        return 0;
    // As a float the limit rounds to 2147483648, so the cast never sees a value too large: 3e9
    // gives the maximum, while 2147483520, the next float down, converts exactly.
    if (v >= 2147483647.0f)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

ParserChannelBindings::ParserChannelBindings() : targetMask(0), sourceMask(0)
{
    for (int& s : source)
        s = -1;
}

void ParserChannelBindings::Bind(int sourceChannel, int target, bool validate, ShaderErrors* errors)
{
    if (validate && !IsValidChannelBinding(sourceChannel, target, errors))
        return;
    // A target outside 0 to 27, such as the -1 that validation accepts, gets no slot, but its
    // channel still enters sourceMask below.
    if (target >= 0 && target < kVertexInputTargetCount)
    {
        source[target] = sourceChannel;
        targetMask |= 1u << target;
    }
    if (sourceChannel >= 0 && sourceChannel < 32)
        sourceMask |= 1u << sourceChannel;
}

void ParserChannelBindings::Merge(const ParserChannelBindings& other)
{
    for (int target = 0; target < kVertexInputTargetCount; ++target)
    {
        const int s = other.source[target];
        // An unbound slot in other keeps the binding already here; a bound one replaces it.
        if (s == -1)
            continue;
        source[target] = s;
        targetMask |= 1u << target;
        if (s >= 0 && s < 32)
            sourceMask |= 1u << s;
    }
}

int ShaderChannelFromName(const char* name)
{
    static const char* const kNames[kShaderChannelCount] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD",
                                                           "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        // The position in the table is the channel number, so the order is fixed: "TANGENT" gives
        // 7.
        if (StrICmp(name, kNames[i]) == 0)
            return i;
    }
    return -1;
}

bool IsValidChannelBinding(int sourceChannel, int target, ShaderErrors* errors)
{
    // These targets take any channel; every other target has to match one of the pairs below.
    if (target == -1 || (target >= 12 && target <= 27))
        return true;
    // Normal and colour are numbered in opposite order on the two sides, so channel 1 goes with
    // target 2 and channel 2 with target 1.
    if ((sourceChannel == 0 && target == 0) || (sourceChannel == 1 && target == 2) ||
        (sourceChannel == 2 && target == 1))
        return true;
    if (sourceChannel >= 3 && sourceChannel <= 7 && target >= 3 && target <= 11)
        return true;
    // Without an error list the pair is refused silently.
    if (errors != nullptr)
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Invalid channel binding (%d to %d)", sourceChannel, target);
        AddShaderError(*errors, message, 0, false);
    }
    return false;
}

void ResetParserPassState(ParserStateScope& scope)
{
    ParserPassState& s = scope.m_State;
    s.m_ZTest = MakeFloatVal(4);
    s.m_ZWrite = MakeFloatVal(1);
    s.m_AlphaTest = MakeFloatVal(0);
    s.m_AlphaRef = MakeFloatVal(0);
    s.m_Shininess = MakeFloatVal(0);
    s.m_Cull = MakeFloatVal(2);
    s.m_OffsetFactor = MakeFloatVal(0);
    s.m_OffsetUnits = MakeFloatVal(0);
    s.m_Lighting = false;
    s.m_AlphaToMask = MakeFloatVal(0);
    s.m_SrcBlend = MakeFloatVal(1);
    s.m_DstBlend = MakeFloatVal(0);
    s.m_SrcBlendAlpha = MakeFloatVal(1);
    s.m_DstBlendAlpha = MakeFloatVal(0);
    s.m_BlendOp = MakeFloatVal(0);
    s.m_BlendOpAlpha = MakeFloatVal(0);
    s.m_ColorMask = MakeFloatVal(15);
    s.m_Color = MakeVectorVal(0, 0, 0, 1);
    s.m_Diffuse = MakeVectorVal(0, 0, 0, 1);
    s.m_Ambient = MakeVectorVal(0, 0, 0, 1);
    s.m_Specular = MakeVectorVal(0, 0, 0, 1);
    s.m_Emission = MakeVectorVal(0, 0, 0, 1);
    s.m_SeparateSpecular = false;
    StencilFaceVal face;
    face.pass = face.fail = face.zFail = MakeFloatVal(0);
    face.comp = MakeFloatVal(8);
    // The shared face and both single-sided ones start equal, so neither side differs until a
    // command changes it.
    s.m_Stencil = s.m_StencilFront = s.m_StencilBack = face;
    s.m_StencilReadMask = MakeFloatVal(255);
    s.m_StencilWriteMask = MakeFloatVal(255);
    s.m_StencilRef = MakeFloatVal(0);
    // A name other than -1 makes the 0 a mere placeholder: the value is read from the property
    // when the pass is drawn.
    s.m_FogStart = MakeFloatVal(0, FastPropertyName::Intern("orvix_FogStart"));
    s.m_FogEnd = MakeFloatVal(0, FastPropertyName::Intern("orvix_FogEnd"));
    s.m_FogDensity = MakeFloatVal(0, FastPropertyName::Intern("orvix_FogDensity"));
    s.m_FogColor = MakeVectorVal(0, 0, 0, 0);
    s.m_FogColor.name = FastPropertyName::Intern("orvix_FogColor");
    s.m_FogMode = -1;
    s.m_GpuProgramID = -1;
    s.m_ColorMaterial = 0;
    scope.m_LOD = 0;
}
}
