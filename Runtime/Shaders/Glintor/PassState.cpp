#include "Runtime/Shaders/Glintor/PassState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Core/Utilities/Hashing/MurmurHash.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Glintor/Program.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/ShaderTags.h"

namespace Glintor
{
namespace
{
const uint32_t kStateKeySeed = 0x9747B28C;

FloatVal Literal(float value)
{
    return MakeFloatVal(value, -1);
}

// A named value keeps only its name: the value is read when drawn.
FloatVal ConvertFloatVal(const FloatVal& v)
{
    return v.name == -1 ? v : MakeFloatVal(0.0f, v.name);
}

VectorVal ConvertVectorVal(const VectorVal& v)
{
    VectorVal out;
    if (v.name != -1)
    {
        out.x = out.y = out.z = out.w = Literal(0.0f);
        out.name = v.name;
        return out;
    }
    out.x = ConvertFloatVal(v.x);
    out.y = ConvertFloatVal(v.y);
    out.z = ConvertFloatVal(v.z);
    out.w = ConvertFloatVal(v.w);
    out.name = -1;
    return out;
}

RuntimeStencilFace ConvertStencilFace(const StencilFaceVal& parsed)
{
    RuntimeStencilFace face;
    face.comp = ConvertFloatVal(parsed.comp);
    face.pass = ConvertFloatVal(parsed.pass);
    face.fail = ConvertFloatVal(parsed.fail);
    face.zFail = ConvertFloatVal(parsed.zFail);
    return face;
}

RuntimeStencilFace DefaultStencilFace()
{
    RuntimeStencilFace face;
    face.comp = Literal(kFuncAlways);
    face.pass = face.fail = face.zFail = Literal(0.0f);
    return face;
}

float Resolve(const FloatVal& v, const PropertySheet* sheet, const GlobalShaderState& globals)
{
    if (v.name == -1)
        return v.val;
    int source = 0;
    return *PropertySheet::ResolveFloatParam(sheet, globals, v.name, source);
}

int TruncateClamped(float v, int lo, int hi)
{
    return std::min(hi, std::max(lo, TruncateSaturated(v)));
}

int ResolveClamped(const FloatVal& v, int lo, int hi, const PropertySheet* sheet, const GlobalShaderState& globals)
{
    return TruncateClamped(Resolve(v, sheet, globals), lo, hi);
}

bool IsStencilFaceUnused(const RuntimeStencilFace& face)
{
    return face.comp.name == -1 && face.pass.name == -1 && face.fail.name == -1 && face.zFail.name == -1 &&
           face.comp.val == static_cast<float>(kFuncAlways) && face.pass.val == 0.0f && face.fail.val == 0.0f &&
           face.zFail.val == 0.0f;
}

void WriteStencilFace(const RuntimeStencilFace& face, const PropertySheet* sheet, const GlobalShaderState& globals,
                      uint8_t& comp, uint8_t& pass, uint8_t& fail, uint8_t& zFail)
{
    comp = static_cast<uint8_t>(ResolveClamped(face.comp, 0, 8, sheet, globals));
    pass = static_cast<uint8_t>(ResolveClamped(face.pass, 0, 7, sheet, globals));
    fail = static_cast<uint8_t>(ResolveClamped(face.fail, 0, 7, sheet, globals));
    zFail = static_cast<uint8_t>(ResolveClamped(face.zFail, 0, 7, sheet, globals));
}

void CollectStateProperty(const FloatVal& v, const PropertySheet* shaderSheet, std::vector<int>& names, bool& needsKey)
{
    if (v.name == -1 || FastPropertyName::IsBuiltin(v.name))
        return;
    if (std::find(names.begin(), names.end(), v.name) == names.end())
        names.push_back(v.name);
    if (shaderSheet == nullptr || shaderSheet->m_Floats.count(v.name) == 0)
        needsKey = true;
}

void CollectStencilFace(const RuntimeStencilFace& face, const PropertySheet* shaderSheet, std::vector<int>& names,
                        bool& needsKey)
{
    CollectStateProperty(face.comp, shaderSheet, names, needsKey);
    CollectStateProperty(face.pass, shaderSheet, names, needsKey);
    CollectStateProperty(face.fail, shaderSheet, names, needsKey);
    CollectStateProperty(face.zFail, shaderSheet, names, needsKey);
}

bool IsSourceColorFactor(int f)
{
    return f == kBlendSrcColor || f == kBlendOneMinusSrcColor;
}

bool IsDestColorFactor(int f)
{
    return f == kBlendDstColor || f == kBlendOneMinusDstColor;
}
}

PassState::PassState()
    : m_StencilRef(Literal(0.0f)), m_Lighting(false), m_SeparateSpecular(false), m_FogMode(0), m_ColorMaterial(0),
      m_HasUnsupportedProgram(false), m_LightMode(0), m_GpuProgramID(-1), m_Programs{}, m_StateNeedsKey(false)
{
    m_AlphaRef = m_Shininess = Literal(0.0f);
    m_Color = m_Diffuse = m_Ambient = m_Specular = m_Emission = MakeVectorVal(0.0f, 0.0f, 0.0f, 1.0f);
    m_FogStart = Literal(0.0f);
    m_FogEnd = m_FogDensity = Literal(1.0f);
    m_FogColor = MakeVectorVal(0.0f, 0.0f, 0.0f, 0.0f);
    m_SrcBlend = m_DstBlend = m_SrcBlendAlpha = m_DstBlendAlpha = Literal(0.0f);
    m_BlendOp = m_BlendOpAlpha = m_ColorMask = m_AlphaTest = m_AlphaToMask = Literal(0.0f);
    m_ZWrite = m_ZTest = m_Cull = m_OffsetUnits = m_OffsetFactor = Literal(0.0f);
    m_StencilReadMask = m_StencilWriteMask = Literal(255.0f);
    m_Stencil = m_StencilFront = m_StencilBack = DefaultStencilFace();
}

PassState::~PassState()
{
    for (int i = 0; i < 6; ++i)
        if (m_Programs[i] != nullptr)
            m_Programs[i]->Release();
}

void PassState::BuildFromParsed(const ParserPassState& parsed, const ShaderTagMap& tags)
{
    m_Shininess = ConvertFloatVal(parsed.m_Shininess);
    m_Lighting = parsed.m_Lighting;
    m_Color = ConvertVectorVal(parsed.m_Color);
    m_Diffuse = ConvertVectorVal(parsed.m_Diffuse);
    m_Ambient = ConvertVectorVal(parsed.m_Ambient);
    m_Specular = ConvertVectorVal(parsed.m_Specular);
    m_Emission = ConvertVectorVal(parsed.m_Emission);
    m_SeparateSpecular = parsed.m_SeparateSpecular;
    m_FogStart = ConvertFloatVal(parsed.m_FogStart);
    m_FogEnd = ConvertFloatVal(parsed.m_FogEnd);
    m_FogDensity = ConvertFloatVal(parsed.m_FogDensity);
    m_FogColor = ConvertVectorVal(parsed.m_FogColor);
    m_FogMode = parsed.m_FogMode;
    m_ColorMaterial = parsed.m_ColorMaterial;
    m_AlphaRef = ConvertFloatVal(parsed.m_AlphaRef);
    m_Cull = ConvertFloatVal(parsed.m_Cull);
    m_OffsetUnits = ConvertFloatVal(parsed.m_OffsetUnits);
    m_OffsetFactor = ConvertFloatVal(parsed.m_OffsetFactor);
    m_AlphaTest = ConvertFloatVal(parsed.m_AlphaTest);
    m_SrcBlend = ConvertFloatVal(parsed.m_SrcBlend);
    m_DstBlend = ConvertFloatVal(parsed.m_DstBlend);
    m_SrcBlendAlpha = ConvertFloatVal(parsed.m_SrcBlendAlpha);
    m_DstBlendAlpha = ConvertFloatVal(parsed.m_DstBlendAlpha);
    m_ColorMask = ConvertFloatVal(parsed.m_ColorMask);
    m_AlphaToMask = ConvertFloatVal(parsed.m_AlphaToMask);
    m_BlendOp = ConvertFloatVal(parsed.m_BlendOp);
    m_BlendOpAlpha = ConvertFloatVal(parsed.m_BlendOpAlpha);
    m_ZTest = ConvertFloatVal(parsed.m_ZTest);
    m_ZWrite = ConvertFloatVal(parsed.m_ZWrite);
    m_StencilRef = ConvertFloatVal(parsed.m_StencilRef);
    m_StencilReadMask = ConvertFloatVal(parsed.m_StencilReadMask);
    m_StencilWriteMask = ConvertFloatVal(parsed.m_StencilWriteMask);
    m_Stencil = ConvertStencilFace(parsed.m_Stencil);
    m_StencilFront = ConvertStencilFace(parsed.m_StencilFront);
    m_StencilBack = ConvertStencilFace(parsed.m_StencilBack);
    m_GpuProgramID = parsed.m_GpuProgramID;

    // Shadow casters bias their depth in the programs; a literal Offset 1, 1
    // written for other paths would double it.
    const bool unitOffsets = m_OffsetUnits.name == -1 && m_OffsetUnits.val == 1.0f && m_OffsetFactor.name == -1 &&
                             m_OffsetFactor.val == 1.0f;
    if (unitOffsets && !tags.empty())
    {
        ShaderTagMap::const_iterator it = tags.find(GetShaderTagID("LIGHTMODE"));
        if (it != tags.end() && it->second == GetShaderTagID("SHADOWCASTER"))
            m_OffsetUnits = m_OffsetFactor = Literal(0.0f);
    }
    CreateDeviceStates(0, &GetGlobalShaderState().m_Sheet, GetGlobalShaderState());
}

const PassStateSet& PassState::CreateDeviceStates(uint32_t key, const PropertySheet* sheet,
                                                  const GlobalShaderState& globals)
{
    for (size_t i = 0; i < m_StateSets.size(); ++i)
        if (m_StateSets[i].key == key)
            return m_StateSets[i];

    const GfxBlendState blend = BuildBlendState(*this, sheet, globals);
    const GfxDepthState depth = BuildDepthState(*this, sheet, globals);
    const GfxRasterState raster = BuildRasterState(*this, sheet, globals);
    const GfxStencilState stencil = BuildStencilState(*this, raster.cullMode, sheet, globals);

    PassStateSet set = {key, nullptr, nullptr, nullptr, nullptr};
    if (IsGfxDevicePresent())
    {
        GfxDevice& device = GetGfxDevice();
        set.blend = device.CreateBlendState(blend);
        set.depth = device.CreateDepthState(depth);
        set.raster = device.CreateRasterState(raster);
        set.stencil = device.CreateStencilState(stencil);
    }
    m_StateSets.push_back(set);
    return m_StateSets.back();
}

void PassState::CollectStateProperties(const PropertySheet* shaderSheet, std::vector<int>& shaderList)
{
    m_StateProperties.clear();
    m_StateNeedsKey = false;
    const FloatVal* values[] = {&m_AlphaTest,   &m_SrcBlend,     &m_DstBlend,         &m_SrcBlendAlpha,
                                &m_DstBlendAlpha, &m_ColorMask,  &m_AlphaToMask,      &m_BlendOp,
                                &m_BlendOpAlpha, &m_ZWrite,      &m_ZTest,            &m_Cull,
                                &m_OffsetUnits,  &m_OffsetFactor, &m_StencilReadMask, &m_StencilWriteMask};
    for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); ++i)
        CollectStateProperty(*values[i], shaderSheet, m_StateProperties, m_StateNeedsKey);
    CollectStencilFace(m_Stencil, shaderSheet, m_StateProperties, m_StateNeedsKey);
    CollectStencilFace(m_StencilFront, shaderSheet, m_StateProperties, m_StateNeedsKey);
    CollectStencilFace(m_StencilBack, shaderSheet, m_StateProperties, m_StateNeedsKey);
    for (size_t i = 0; i < m_StateProperties.size(); ++i)
        if (std::find(shaderList.begin(), shaderList.end(), m_StateProperties[i]) == shaderList.end())
            shaderList.push_back(m_StateProperties[i]);
}

bool PassState::IsSupportedByDevice() const
{
    if (m_HasUnsupportedProgram)
        return false;
    if (m_StateSets.empty())
        return true;
    const GfxBlendState blend = m_StateSets[0].blend != nullptr
                                    ? m_StateSets[0].blend->sourceState
                                    : BuildBlendState(*this, &GetGlobalShaderState().m_Sheet, GetGlobalShaderState());
    const GpuCapabilities& caps = GetGraphicsCaps();
    if ((IsSourceColorFactor(blend.srcBlend) || IsDestColorFactor(blend.dstBlend)) && !caps.hasBlendSquare)
        return false;
    if (!caps.hasSeparateAlphaBlend &&
        (blend.srcBlendAlpha != blend.srcBlend || blend.dstBlendAlpha != blend.dstBlend || blend.blendOp != blend.blendOpAlpha))
        return false;
    const int ops[2] = {blend.blendOp, blend.blendOpAlpha};
    for (int i = 0; i < 2; ++i)
    {
        if ((ops[i] == kBlendOpSub || ops[i] == kBlendOpRevSub) && !caps.hasBlendSub)
            return false;
        if ((ops[i] == kBlendOpMin || ops[i] == kBlendOpMax) && !caps.hasBlendMinMax)
            return false;
    }
    // No device here offers logical blend operations.
    return blend.blendOp < 5;
}

void PassState::SetProgram(int stage, Program* program)
{
    if (program == nullptr || stage < 0 || stage >= 6)
        return;
    if (!program->HasVariants())
    {
        m_HasUnsupportedProgram = true;
        return;
    }
    m_FailedKeywordMasks.insert(m_FailedKeywordMasks.end(), program->GetFailedKeywords().begin(),
                                program->GetFailedKeywords().end());
    program->AddRef();
    if (m_Programs[stage] != nullptr)
        m_Programs[stage]->Release();
    m_Programs[stage] = program;
    program->UpdateShadowFlag();
}

bool PassState::UsesShadowProgram() const
{
    for (int i = 0; i < 6; ++i)
        if (m_Programs[i] != nullptr && m_Programs[i]->UsesShadowKeywords())
            return true;
    return false;
}

namespace
{
const int kMaxProgramRestarts = 9;

void AddUniqueMask(std::vector<KeywordMask>& list, const KeywordMask& mask)
{
    if (std::find(list.begin(), list.end(), mask) == list.end())
        list.push_back(mask);
}
}

void PassState::DropFailedVariants()
{
    if (m_FailedKeywordMasks.empty())
        return;
    for (int i = 0; i < 6; ++i)
    {
        if (m_Programs[i] == nullptr)
            continue;
        m_Programs[i]->RemoveVariants(m_FailedKeywordMasks);
        if (!m_Programs[i]->HasVariants())
            m_HasUnsupportedProgram = true;
    }
}

int PassState::PreparePrograms(const KeywordMask& keywords, SubProgram* variants[6])
{
    bool failed = false;
    int restarts = 0;
    for (int slot = 0; slot < 6; ++slot)
    {
        variants[slot] = nullptr;
        if (m_Programs[slot] == nullptr)
            continue;
        KeywordMask chosen;
        int status = kVariantOK;
        SubProgram* variant = m_Programs[slot]->GetSubProgram(keywords, chosen, status);
        if (status == kVariantFailed && restarts < kMaxProgramRestarts)
        {
            for (int i = 0; i < 6; ++i)
            {
                if (m_Programs[i] == nullptr)
                    continue;
                m_Programs[i]->MarkFailed(keywords);
                m_Programs[i]->MarkFailed(chosen);
            }
            ++restarts;
            for (int i = 0; i <= slot; ++i)
                variants[i] = nullptr;
            slot = -1;
            continue;
        }
        // A stage without a variant cannot be drawn with these programs.
        if (status == kVariantFailed || variant == nullptr)
        {
            failed = true;
            continue;
        }
        variants[slot] = variant;
    }
    if (restarts > 0)
    {
        for (int i = 0; i < 6; ++i)
        {
            if (m_Programs[i] == nullptr)
                continue;
            const std::vector<KeywordMask>& programFailed = m_Programs[i]->GetFailedKeywords();
            for (size_t m = 0; m < programFailed.size(); ++m)
                AddUniqueMask(m_FailedKeywordMasks, programFailed[m]);
        }
        // Dropping variants may delete ones chosen above: choose again.
        DropFailedVariants();
        for (int slot = 0; slot < 6 && !failed; ++slot)
        {
            variants[slot] = nullptr;
            if (m_Programs[slot] == nullptr)
                continue;
            KeywordMask chosen;
            int status = kVariantOK;
            variants[slot] = m_Programs[slot]->GetSubProgram(keywords, chosen, status);
            failed = status == kVariantFailed || variants[slot] == nullptr;
        }
        if (m_HasUnsupportedProgram)
            failed = true;
    }
    const int fallback = restarts > 0 ? kProgramsRecheckShader : kProgramsReplaceShader;
    if (failed)
    {
        for (int i = 0; i < 6; ++i)
            variants[i] = nullptr;
        return fallback;
    }
    // A fragment stage of GLSL form carries its vertex stage too.
    GpuProgram* fragment = variants[kShaderFragment] != nullptr ? variants[kShaderFragment]->GetGpuProgram() : nullptr;
    if (variants[kShaderVertex] == nullptr && fragment != nullptr && fragment->GetProgramType() == GpuProgram::kProgramTypeGLSL)
        return fallback;
    return kProgramsReady;
}

GfxBlendState BuildBlendState(const PassState& state, const PropertySheet* sheet, const GlobalShaderState& globals)
{
    GfxBlendState blend = MakeDefaultBlendState();
    blend.srcBlend = static_cast<uint8_t>(ResolveClamped(state.m_SrcBlend, 0, 10, sheet, globals));
    blend.dstBlend = static_cast<uint8_t>(ResolveClamped(state.m_DstBlend, 0, 10, sheet, globals));
    blend.srcBlendAlpha = static_cast<uint8_t>(ResolveClamped(state.m_SrcBlendAlpha, 0, 10, sheet, globals));
    blend.dstBlendAlpha = static_cast<uint8_t>(ResolveClamped(state.m_DstBlendAlpha, 0, 10, sheet, globals));
    blend.blendOp = static_cast<uint8_t>(ResolveClamped(state.m_BlendOp, 0, 20, sheet, globals));
    blend.blendOpAlpha = static_cast<uint8_t>(ResolveClamped(state.m_BlendOpAlpha, 0, 20, sheet, globals));
    blend.renderTargetWriteMask = static_cast<uint32_t>(ResolveClamped(state.m_ColorMask, 0, 15, sheet, globals));
    blend.alphaTest = static_cast<int8_t>(ResolveClamped(state.m_AlphaTest, 0, 8, sheet, globals));
    blend.flags = Resolve(state.m_AlphaToMask, sheet, globals) != 0.0f ? 1 : 0;
    return blend;
}

GfxDepthState BuildDepthState(const PassState& state, const PropertySheet* sheet, const GlobalShaderState& globals)
{
    GfxDepthState depth = MakeDefaultDepthState();
    depth.depthWrite = Resolve(state.m_ZWrite, sheet, globals) != 0.0f ? 1 : 0;
    depth.depthFunc = static_cast<int8_t>(ResolveClamped(state.m_ZTest, 0, 8, sheet, globals));
    return depth;
}

GfxRasterState BuildRasterState(const PassState& state, const PropertySheet* sheet, const GlobalShaderState& globals)
{
    GfxRasterState raster = MakeDefaultRasterState();
    raster.cullMode = ResolveClamped(state.m_Cull, 0, 2, sheet, globals);
    raster.depthBias = TruncateSaturated(Resolve(state.m_OffsetUnits, sheet, globals));
    raster.slopeScaledDepthBias = Resolve(state.m_OffsetFactor, sheet, globals);
    return raster;
}

GfxStencilState BuildStencilState(const PassState& state, int cullMode, const PropertySheet* sheet,
                                  const GlobalShaderState& globals)
{
    GfxStencilState stencil = MakeDefaultStencilState();
    stencil.stencilEnable = 0;
    stencil.readMask = static_cast<uint8_t>(TruncateSaturated(Resolve(state.m_StencilReadMask, sheet, globals)) & 0xFF);
    stencil.writeMask = static_cast<uint8_t>(TruncateSaturated(Resolve(state.m_StencilWriteMask, sheet, globals)) & 0xFF);
    stencil.stencilFuncFront = stencil.stencilFuncBack = kFuncAlways;
    stencil.stencilPassOpFront = stencil.stencilFailOpFront = stencil.stencilZFailOpFront = 0;
    stencil.stencilPassOpBack = stencil.stencilFailOpBack = stencil.stencilZFailOpBack = 0;

    RuntimeStencilFace front = state.m_StencilFront;
    RuntimeStencilFace back = state.m_StencilBack;
    if (!IsStencilFaceUnused(state.m_Stencil))
    {
        // The general setup serves the faces that are drawn.
        if (cullMode == 0)
            front = back = state.m_Stencil;
        else if (cullMode == 1)
            back = state.m_Stencil;
        else
            front = state.m_Stencil;
    }
    if (!IsStencilFaceUnused(front))
    {
        WriteStencilFace(front, sheet, globals, stencil.stencilFuncFront, stencil.stencilPassOpFront,
                         stencil.stencilFailOpFront, stencil.stencilZFailOpFront);
        stencil.stencilEnable = 1;
    }
    if (!IsStencilFaceUnused(back))
    {
        WriteStencilFace(back, sheet, globals, stencil.stencilFuncBack, stencil.stencilPassOpBack,
                         stencil.stencilFailOpBack, stencil.stencilZFailOpBack);
        stencil.stencilEnable = 1;
    }
    return stencil;
}

uint32_t ComputeStateKey(const std::vector<int>& names, const PropertySheet* sheet, const GlobalShaderState& globals)
{
    if (names.empty())
        return 0;
    // Up to 496 names need no allocation.
    float small[496];
    std::vector<float> large;
    float* values = small;
    if (names.size() > sizeof(small) / sizeof(small[0]))
    {
        large.resize(names.size());
        values = large.data();
    }
    for (size_t i = 0; i < names.size(); ++i)
    {
        int source = 0;
        values[i] = *PropertySheet::ResolveFloatParam(sheet, globals, names[i], source);
    }
    return MurmurHash2A(values, names.size() * sizeof(float), kStateKeySeed);
}
}
