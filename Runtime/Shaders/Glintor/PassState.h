#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Shaders/Glintor/ParserPassState.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// The runtime state of a pass: its render-state values (literals or
// property names read when drawn), its programs and the device states
// built for each state key.
namespace Glintor
{
class Program;
class SubProgram;
class PropertySheet;
struct GlobalShaderState;

// What PreparePrograms found; the last two draw with the error shader and
// ask the drawn shader to be filtered again or replaced by the error shader.
enum ProgramsOutcome
{
    kProgramsReady = 0,
    kProgramsRecheckShader, // variants were dropped after a failure
    kProgramsReplaceShader
};

// Runtime order: comparison, pass, fail, depth-fail.
struct RuntimeStencilFace
{
    FloatVal comp, pass, fail, zFail;
};

struct PassStateSet
{
    uint32_t key;
    DeviceBlendState* blend;
    DeviceDepthState* depth;
    DeviceRasterState* raster;
    DeviceStencilState* stencil;
};

class PassState
{
public:
    PassState();
    ~PassState();
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    // Copies the parsed values; named values keep only their name. The
    // shadow-caster offset rule needs the pass's tags.
    void BuildFromParsed(const ParserPassState& parsed, const ShaderTagMap& tags);

    // The device states for the key, built on first request.
    const PassStateSet& CreateDeviceStates(uint32_t key, const PropertySheet* sheet, const GlobalShaderState& globals);
    // Gathers the plain property names the device states read; adds to
    // `shaderList` the ones it lacks. `shaderSheet` holds the declared floats.
    void CollectStateProperties(const PropertySheet* shaderSheet, std::vector<int>& shaderList);
    bool IsSupportedByDevice() const;

    // Takes a reference; an unusable program marks the state unsupported.
    void SetProgram(int stage, Program* program);
    Program* GetProgram(int stage) const { return m_Programs[stage]; }
    bool UsesShadowProgram() const;
    // The variant of each stage for the keywords. Variants the device
    // refuses are marked failed in every program and the choice starts
    // again (at most nine times); failed variants are then dropped. Not
    // kProgramsReady when the pass cannot draw with its own programs.
    int PreparePrograms(const KeywordMask& keywords, SubProgram* variants[6]);
    void DropFailedVariants();

    const std::vector<PassStateSet>& GetStateSets() const { return m_StateSets; }
    const std::vector<int>& GetStateProperties() const { return m_StateProperties; }
    bool StateNeedsKey() const { return m_StateNeedsKey; }

    FloatVal m_AlphaRef;
    FloatVal m_Shininess;
    VectorVal m_Color;
    VectorVal m_Diffuse, m_Ambient, m_Specular, m_Emission;
    FloatVal m_StencilRef;
    bool m_Lighting;
    bool m_SeparateSpecular;
    FloatVal m_FogStart, m_FogEnd, m_FogDensity;
    VectorVal m_FogColor;
    int m_FogMode;
    int m_ColorMaterial;
    bool m_HasUnsupportedProgram;
    FloatVal m_SrcBlend, m_DstBlend, m_SrcBlendAlpha, m_DstBlendAlpha;
    FloatVal m_BlendOp, m_BlendOpAlpha;
    FloatVal m_ColorMask;
    FloatVal m_AlphaTest;
    FloatVal m_AlphaToMask;
    FloatVal m_ZWrite;
    FloatVal m_ZTest;
    FloatVal m_Cull;
    FloatVal m_OffsetUnits;
    FloatVal m_OffsetFactor;
    FloatVal m_StencilReadMask, m_StencilWriteMask;
    RuntimeStencilFace m_Stencil, m_StencilFront, m_StencilBack;
    int m_LightMode;
    int m_GpuProgramID;

private:
    std::vector<PassStateSet> m_StateSets;
    Program* m_Programs[6];
    std::vector<KeywordMask> m_FailedKeywordMasks; // of variants the device could not make
    std::vector<int> m_StateProperties;
    bool m_StateNeedsKey;
};

// The device descriptions of a state; values that name properties are
// resolved through the sheet and the globals, truncated and clamped.
GfxBlendState BuildBlendState(const PassState& state, const PropertySheet* sheet, const GlobalShaderState& globals);
GfxDepthState BuildDepthState(const PassState& state, const PropertySheet* sheet, const GlobalShaderState& globals);
GfxRasterState BuildRasterState(const PassState& state, const PropertySheet* sheet, const GlobalShaderState& globals);
GfxStencilState BuildStencilState(const PassState& state, int cullMode, const PropertySheet* sheet,
                                  const GlobalShaderState& globals);

// Hash of the current float values of the names (0 for none).
uint32_t ComputeStateKey(const std::vector<int>& names, const PropertySheet* sheet, const GlobalShaderState& globals);
}
