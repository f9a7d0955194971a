/*
 * Prepares a parsed pass for drawing and puts its programs, values and states on the graphics
 * device. ParseLightModeTags, IsSupported and SetupBindings turn tags, texture stages and channel
 * bindings into run-time data; Apply then picks program variants, sets shaders and device states,
 * and returns the vertex bindings to draw with. A state value is a literal or a property name,
 * resolved against the sheet and the global values, or handed over unresolved while the device
 * records. The combiner state that IsSupported creates is used by Apply and deleted by the
 * destructor, so a pass with texture stages needs that check before it is applied.
 */
#include "Runtime/Shaders/Glintor/Pass.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Hashing/MurmurHash.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/Shaders/Glintor/Program.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/Glintor/ShaderParser.h"
#include "Runtime/Shaders/Glintor/ShaderTags.h"

namespace Glintor
{
namespace
{
// While the device records a display list it takes the values unresolved, so
// that each play reads their properties again.
RecordedFloat Unresolved(const FloatVal& value)
{
    return RecordedFloat{value.val, value.name};
}

RecordedVector Unresolved(const VectorVal& value)
{
    return RecordedVector{{Unresolved(value.x), Unresolved(value.y), Unresolved(value.z), Unresolved(value.w)}, value.name};
}

// Indexed by LightMode, so the order must follow the enum, and kLightModeClasses must stay
// parallel: "FORWARDADD" is entry 5 and its class is 2, forward.
const char* const kLightModeNames[kLightModeCount] = {
    "ALWAYS",       "VERTEX",          "VERTEXLM", "VERTEXLMRGBM", "FORWARDBASE", "FORWARDADD",
    "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED", "META"};
const int kLightModeClasses[kLightModeCount] = {5, 0, 1, 1, 2, 2, 3, 3, 5, 5, 4, 5};
const int kMaxTextureStages = 4;

// The map holds IDs on both sides, so the name becomes an ID for the search and the found ID
// becomes text again. Null means the pass lacks the tag.
const char* FindTagValue(const ShaderTagMap& tags, const char* name)
{
    ShaderTagMap::const_iterator it = tags.find(GetShaderTagID(name));
    return it != tags.end() ? GetShaderTagName(it->second) : nullptr;
}

// Shader and pass names are data: arguments, never the format.
void WarnPassWithoutPrograms(const std::string& passName)
{
    PrintConsoleLog("WARNING: Shader ");
    PrintConsoleLog("Unsupported: '%s' - Pass '%s' has no shader programs (Fixed-Function not supported)\n",
                    GetCurrentShaderName().c_str(), passName.c_str());
}

void WarnTooManyStages()
{
    PrintConsoleLog("WARNING: Shader ");
    PrintConsoleLog("Unsupported: '%s' - Too many SetTexture combiners used (maximum is %d)\n",
                    GetCurrentShaderName().c_str(), kMaxTextureStages);
}

// The first variant of each program of the error shader's first pass.
void ChooseErrorShaderVariants(SubProgram* variants[kProgramStageCount])
{
    // All slots are cleared first because the returns below can leave before any is filled, and
    // Apply tests each one for null.
    for (int stage = 0; stage < kProgramStageCount; ++stage)
        variants[stage] = nullptr;
    const RuntimeShader* error = GetErrorRuntimeShader();
    if (error == nullptr || error->GetSubShaderCount() == 0)
        return;
    const SubShader& sub = error->GetSubShader(error->m_ActiveSubShader);
    if (sub.m_Passes.empty())
        return;
    const PassState& state = sub.m_Passes[0]->m_State;
    for (int stage = 0; stage < kProgramStageCount; ++stage)
    {
        Program* program = state.GetProgram(stage);
        if (program == nullptr || program->GetVariantCount() == 0)
            continue;
        variants[stage] = program->GetVariant(0);
        // Apply asks the variant for its GPU program right after this function, so it has to be
        // created here.
        variants[stage]->EnsureCreated();
    }
}
}

const uint32_t kShadowCasterKeySeed = 0x9747B28Cu;

int GetLightModeClass(int lightMode)
{
    // A number outside the enum, -1 included, counts as class 5, which belongs to no particular
    // rendering path.
    return lightMode >= 0 && lightMode < kLightModeCount ? kLightModeClasses[lightMode] : 5;
}

Pass::Pass(int kind)
    : m_Kind(kind), m_RequiresSoftVegetation(false), m_GrabTextureName(-1), m_FixedFunctionState(nullptr), m_RefCount(1)
{
    // Shaders may be parsed on the loading thread.
    static std::atomic<uint32_t> s_NextIdentity(1);
    // fetch_add returns the old value in one atomic step, so the first pass gets 1, the next 2,
    // and two threads cannot receive the same number.
    m_Identity = s_NextIdentity.fetch_add(1);
}

// Walks the stages twice: the first walk picks the variants and adds up their value sizes so that
// the buffer is reserved once, the second adds the values behind the identity and the keywords.
// Because the identity is hashed too, two passes with equal keywords and values still feed
// different bytes to the hash.
uint32_t Pass::ComputeShadowCasterKey(const KeywordMask& keywords, const PropertySheet* sheet,
                                      const GlobalShaderState& globals)
{
    SubProgram* variants[kProgramStageCount] = {};
    // The fixed head is the 4-byte identity plus the keyword mask; variants with 64 and 32 bytes
    // of values would raise the reserve by 96.
    size_t length = 4 + sizeof(KeywordMask);
    for (int slot = 0; slot < kProgramStageCount; ++slot)
    {
        Program* program = m_State.GetProgram(slot);
        if (program == nullptr)
            continue;
        KeywordMask chosen;
        int status = kVariantOK;
        variants[slot] = program->GetSubProgram(keywords, chosen, status);
        if (variants[slot] != nullptr && variants[slot]->GetParameters() != nullptr)
            length += static_cast<size_t>(variants[slot]->GetParameters()->GetValuesSize());
    }
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.reserve(length);
    // The head may stay uninitialized because the two copies below overwrite all of it.
    buffer.resize_uninitialized(4 + sizeof(KeywordMask));
    memcpy(buffer.data(), &m_Identity, 4);
    memcpy(buffer.data() + 4, &keywords, sizeof(KeywordMask));
    // The built-in values come from the device, so without one the key covers only the identity
    // and the keywords.
    if (IsGfxDevicePresent())
    {
        const BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
        for (int slot = 0; slot < kProgramStageCount; ++slot)
        {
            if (variants[slot] != nullptr && variants[slot]->GetParameters() != nullptr)
                variants[slot]->GetParameters()->PrepareValues(sheet, &globals, builtins, buffer, nullptr, nullptr);
        }
    }
    return MurmurHash2A(buffer.data(), buffer.size(), kShadowCasterKeySeed);
}

Pass::~Pass()
{
    // The device made the combiner state and has to delete it; once the device is gone there is
    // nothing left to call.
    if (m_FixedFunctionState != nullptr && IsGfxDevicePresent())
        GetGfxDevice().DeleteTextureCombiners(m_FixedFunctionState);
}

void Pass::Release()
{
    // The count starts at 1, so whoever creates the pass owes one Release. The destructor is
    // private, and after the count reaches 0 no member may be touched.
    if (--m_RefCount == 0)
        delete this;
}

bool Pass::HasLightModeTag(const char* value) const
{
    ShaderTagMap::const_iterator it = m_Tags.find(GetShaderTagID("LIGHTMODE"));
    // This looks at the tag itself, not at m_LightMode: a pass without the tag matches no value,
    // even though ParseLightModeTags gives it a default mode.
    return it != m_Tags.end() && it->second == GetShaderTagID(value);
}

void Pass::ParseLightModeTags()
{
    const char* lightMode = FindTagValue(m_Tags, "LIGHTMODE");
    // Without the tag the lighting switch decides: a lit pass becomes a vertex-lit one, an unlit
    // one is drawn as Always.
    if (lightMode == nullptr)
        m_State.m_LightMode = m_State.m_Lighting ? kLightModeVertex : kLightModeAlways;
    else
    {
        // The -1 both keeps the search loop running and marks an unknown name afterwards.
        m_State.m_LightMode = -1;
        for (int i = 0; i < kLightModeCount && m_State.m_LightMode < 0; ++i)
            if (StrICmp(lightMode, kLightModeNames[i]) == 0)
                m_State.m_LightMode = i;
        if (m_State.m_LightMode < 0)
        {
            const std::string message = std::string("Invalid lightMode: ") + lightMode;
            ReportMessageAtLine(message.c_str(), kLogModeError, 0);
            // An unknown name is reported but not fatal; the fallback keeps m_LightMode inside the
            // enum.
            m_State.m_LightMode = kLightModeAlways;
        }
    }
    m_RequiresSoftVegetation = false;
    const char* options = FindTagValue(m_Tags, "REQUIREOPTIONS");
    if (options != nullptr)
    {
        std::string upper(options);
        // The cast to unsigned char matters because toupper is undefined for negative char values,
        // which bytes above 127 can be.
        for (size_t i = 0; i < upper.size(); ++i)
            upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
        // A substring search finds the option anywhere in the tag's text, so other options may
        // stand beside it.
        m_RequiresSoftVegetation = upper.find("SOFTVEGETATION") != std::string::npos;
    }
}

// Besides answering, a successful check on a normal pass creates the combiner state when a device
// exists, so it changes the pass and should run before Apply. Grab passes depend on
// render-to-texture alone, and kinds other than grab and normal are refused.
bool Pass::IsSupported(const PropertySheet* defaultSheet)
{
    const GpuCapabilities& caps = GetGraphicsCaps();
    if (m_Kind == kParserPassGrab)
        return caps.hasRenderToTexture;
    if (m_Kind != kParserPassNormal)
        return false;
    const bool hasPrograms = m_State.GetProgram(kProgramStageVertex) != nullptr &&
                             m_State.GetProgram(kProgramStageFragment) != nullptr;
    // Without fixed-function hardware both programs are required; a vertex program alone is not
    // enough.
    if (!caps.hasFixedFunction && !hasPrograms)
    {
        WarnPassWithoutPrograms(m_Name);
        return false;
    }
    if (!m_State.IsSupportedByDevice())
        return false;
    if (static_cast<int>(m_TextureStages.size()) > kMaxTextureStages)
    {
        WarnTooManyStages();
        return false;
    }
    // The combiner state is created once, so a repeated check stops here. Without a device it
    // cannot be made, and the tests above decide alone.
    if (m_FixedFunctionState != nullptr || !IsGfxDevicePresent())
        return true;
    // The descriptions are a member because the device keeps reading them; resizing the vector
    // while the combiner state exists could move them away from under it.
    m_CombinerDescs.resize(m_TextureStages.size());
    for (size_t i = 0; i < m_TextureStages.size(); ++i)
    {
        const TextureStage& stage = m_TextureStages[i];
        TextureCombinerDesc& desc = m_CombinerDescs[i];
        desc.colorCombiner = stage.m_ColorCombiner;
        desc.alphaCombiner = stage.m_AlphaCombiner;
        desc.textureName = stage.m_TextureName;
        desc.constantColor = Unresolved(stage.m_ConstantColor);
        desc.usesLightmapMatrix = stage.m_UsesLightmapMatrix;
    }
    // Input 1 is the vertex colour. Any one of these four conditions sets bit 0 of the flags, and
    // separate specular sets bit 1, so a lit pass with separate specular passes 3.
    const bool litOrColored = m_State.m_Lighting || m_State.GetProgram(kProgramStageVertex) != nullptr ||
                              m_Bindings.IsInputBound(1) || m_State.m_ColorMaterial != 0;
    const int flags = (litOrColored ? 1 : 0) | (m_State.m_SeparateSpecular ? 2 : 0);
    m_FixedFunctionState = GetGfxDevice().CreateTextureCombiners(
        static_cast<int>(m_CombinerDescs.size()), m_CombinerDescs.empty() ? nullptr : m_CombinerDescs.data(),
        defaultSheet, flags);
    // A failed creation leaves the member null, so the next check tries again.
    if (m_FixedFunctionState == nullptr)
    {
        PrintConsoleLog("WARNING: Shader ");
        PrintConsoleLog("Unsupported: '%s' - Invalid texture combiner\n", GetCurrentShaderName().c_str());
        return false;
    }
    return true;
}

// Completes the bindings in one of three ways: derived from the state when the shader gave none,
// kept except for the generic coordinate when there is a vertex program, or with the generic
// coordinate spread over the texture stages otherwise. It reads the programs, stages and lighting
// state, so those must be filled in first.
void Pass::SetupBindings(const PropertySheet* defaultSheet)
{
    const int kGenericTexCoord = 3;
    const int kFirstTexCoord = 4;
    // Example: a lit pass with two stages and no colour material gets channel 0 on input 0,
    // channel 1 on input 2, and channel 3 on inputs 4 and 5.
    if (m_Bindings.inputMask == 0)
    {
        m_Bindings.Bind(0, 0);
        if (m_State.m_Lighting)
            m_Bindings.Bind(1, 2);
        if (m_State.m_ColorMaterial != 0)
            m_Bindings.Bind(2, 1);
        for (size_t i = 0; i < m_TextureStages.size(); ++i)
            m_Bindings.Bind(3, kFirstTexCoord + static_cast<int>(i));
        return;
    }
    if (m_State.GetProgram(kProgramStageVertex) != nullptr)
    {
        m_Bindings.Unbind(kGenericTexCoord);
        return;
    }
    if (m_Bindings.IsInputBound(kGenericTexCoord))
    {
        // Stages that sample a texture the shader declares take the generic coordinate.
        const int source = m_Bindings.GetSourceChannel(kGenericTexCoord);
        // The source channel is read before the generic input is unbound below. With channel 3
        // there and only the second stage's texture declared, input 5 is bound to 3 and input 4
        // stays as it was.
        for (size_t i = 0; i < m_TextureStages.size(); ++i)
            if (defaultSheet != nullptr && defaultSheet->m_Textures.count(m_TextureStages[i].m_TextureName) != 0)
                m_Bindings.Bind(source, kFirstTexCoord + static_cast<int>(i));
        m_Bindings.Unbind(kGenericTexCoord);
    }
    // Fixed-function drawing needs a position, so it is bound even when the explicit bindings left
    // it out.
    m_Bindings.Bind(0, 0);
}

namespace
{
float ResolveValue(const FloatVal& value, const PropertySheet* sheet, const GlobalShaderState& globals)
{
    int source = 0;
    // The result is dereferenced at once, so the lookup has to return an address for whatever name
    // the value carries. The source it reports is not used here.
    return value.name == -1 ? value.val : *PropertySheet::ResolveFloatParam(sheet, globals, value.name, source);
}

// A vector naming a property takes it whole; else each component resolves alone.
void ResolveVector(const VectorVal& value, const PropertySheet* sheet, const GlobalShaderState& globals, float out[4])
{
    if (value.name != -1)
    {
        int source = 0;
        const Vector4f& v = *PropertySheet::ResolveVectorParam(sheet, globals, value.name, source);
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
        out[3] = v.w;
        return;
    }
    out[0] = ResolveValue(value.x, sheet, globals);
    out[1] = ResolveValue(value.y, sheet, globals);
    out[2] = ResolveValue(value.z, sheet, globals);
    out[3] = ResolveValue(value.w, sheet, globals);
}

// Passes without a vertex program light and colour vertices through the
// device's fixed-function state. Fog -1 follows the scene's fog mode, with
// the pass's own fog values (by default the scene's built-in ones).
void ApplyFixedFunctionValues(GfxDevice& device, const PassState& state, const PropertySheet* sheet,
                              const GlobalShaderState& globals)
{
    const bool recording = device.IsRecording();
    const int fogMode = state.m_FogMode == -1 ? globals.m_FogMode : state.m_FogMode;
    // A mode of 0 on the pass turns fog off even when the scene has fog; only -1 lets the scene
    // decide.
    if (fogMode == 0)
        device.DisableFog();
    else if (recording)
    {
        // The order start, end, density is part of the call and has to be kept.
        const RecordedFloat values[3] = {Unresolved(state.m_FogStart), Unresolved(state.m_FogEnd),
                                         Unresolved(state.m_FogDensity)};
        device.RecordFog(fogMode, Unresolved(state.m_FogColor), values, sheet, &globals);
    }
    else
    {
        GfxFogParams fog;
        fog.mode = fogMode;
        ResolveVector(state.m_FogColor, sheet, globals, fog.color);
        fog.start = ResolveValue(state.m_FogStart, sheet, globals);
        fog.end = ResolveValue(state.m_FogEnd, sheet, globals);
        fog.density = ResolveValue(state.m_FogDensity, sheet, globals);
        device.SetFog(fog);
    }
    // These switches are plain pass settings that name no property, so the same call serves both
    // recording and direct drawing.
    device.SetFixedFunctionLighting(state.m_Lighting, state.m_SeparateSpecular, state.m_ColorMaterial);
    if (state.m_Lighting && recording)
    {
        // Ambient, diffuse, specular, emission: the same order as the arguments of SetMaterial
        // below.
        const RecordedVector colors[4] = {Unresolved(state.m_Ambient), Unresolved(state.m_Diffuse),
                                          Unresolved(state.m_Specular), Unresolved(state.m_Emission)};
        device.RecordMaterial(colors, Unresolved(state.m_Shininess), sheet, &globals);
    }
    else if (state.m_Lighting)
    {
        float ambient[4], diffuse[4], specular[4], emission[4];
        ResolveVector(state.m_Ambient, sheet, globals, ambient);
        ResolveVector(state.m_Diffuse, sheet, globals, diffuse);
        ResolveVector(state.m_Specular, sheet, globals, specular);
        ResolveVector(state.m_Emission, sheet, globals, emission);
        device.SetMaterial(ambient, diffuse, specular, emission, ResolveValue(state.m_Shininess, sheet, globals));
    }
    // The colour is set whether or not the pass is lit, and as its last step the function returns
    // here while recording.
    if (recording)
    {
        device.RecordColor(Unresolved(state.m_Color), sheet, &globals);
        return;
    }
    float color[4];
    ResolveVector(state.m_Color, sheet, globals, color);
    device.SetColor(color);
}

// Kept per thread: every pass of every draw fills them, and the device takes
// the values before SetDeviceShaders returns.
struct PassValueBuffers
{
    // Each stage has its own block because the device receives pointers to all of them in a single
    // call.
    dynamic_array<uint8_t> stages[kShaderTypeCount];
};
thread_local PassValueBuffers t_PassValueBuffers;

// The main thread's buffers would outlive the memory manager's shutdown; the
// runtime cleanup, which runs on that thread, gives them back.
void ReleaseCallingThreadsPassValueBuffers()
{
    // Assigning an empty object frees the old arrays, and being thread-local it reaches only the
    // buffers of the thread that calls it.
    t_PassValueBuffers = PassValueBuffers();
}

// A threadable device takes values resolved here on the main thread: each
// stage's parameters are filled from the sheet and the global values.
void SetDeviceShaders(GfxDevice& device, GpuProgram* const programs[kShaderTypeCount],
                      GpuParameterSet* const parameters[kShaderTypeCount], const PropertySheet* sheet,
                      const GlobalShaderState& globals)
{
    GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(&device);
    // A device that is not threadable gets the sheet and the global values themselves instead of
    // filled value blocks.
    if (threadable == nullptr)
    {
        device.SetShadersMainThread(programs, sheet, &globals);
        return;
    }
    // The comma expression registers the cleanup and yields true. As a static local it runs once,
    // even if several threads arrive here together.
    static const bool s_ReleaseRegistered =
        (AddRuntimeInitializeAndCleanup(nullptr, &ReleaseCallingThreadsPassValueBuffers), true);
    static_cast<void>(s_ReleaseRegistered);
    dynamic_array<uint8_t>* buffers = t_PassValueBuffers.stages;
    const uint8_t* values[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        // The buffers survive from draw to draw, so the previous values must go before new ones
        // are added. A stage without a program or parameters keeps a null values pointer.
        buffers[stage].clear();
        if (programs[stage] == nullptr || parameters[stage] == nullptr)
            continue;
        // One allocation of the whole block, not one per growth step.
        buffers[stage].reserve(static_cast<size_t>(parameters[stage]->GetValuesSize()));
        parameters[stage]->PrepareValues(sheet, &globals, device.GetBuiltinParamValues(), buffers[stage], nullptr, nullptr);
        // The address is taken only after filling, since a growing array may move its block.
        values[stage] = buffers[stage].data();
    }
    threadable->SetShadersThreadable(programs, parameters, values);
}
}

const VertexInputBindings* Pass::Apply(uint32_t stateKey, const PropertySheet* sheet, const GlobalShaderState& globals,
                                       int* outcome)
{
    // Set before the early returns, so that a grab pass or a missing device also gives the caller
    // a defined outcome.
    if (outcome != nullptr)
        *outcome = kProgramsReady;
    // A grab pass does its whole work here and then leaves through the next test, because it has
    // no programs or states to set.
    if (m_Kind == kParserPassGrab && IsGfxDevicePresent())
        Grab();
    if (m_Kind != kParserPassNormal || !IsGfxDevicePresent())
        return nullptr;
    GfxDevice& device = GetGfxDevice();

    // The variant of each program for the keywords that are on.
    SubProgram* variants[kProgramStageCount];
    const int prepared = m_State.PreparePrograms(globals.m_Keywords, variants);
    // When the programs are not ready, the error shader's variants replace all of them. The
    // outcome still reports the pass's own result, so the caller can tell that the real shader was
    // not used.
    if (prepared != kProgramsReady)
        ChooseErrorShaderVariants(variants);
    if (outcome != nullptr)
        *outcome = prepared;
    // Both arrays start as nulls because the loop fills only the program stages; a stage number
    // also serves as the shader type index.
    GpuProgram* programs[kShaderTypeCount] = {};
    GpuParameterSet* parameters[kShaderTypeCount] = {};
    for (int stage = 0; stage < kProgramStageCount; ++stage)
    {
        programs[stage] = variants[stage] != nullptr ? variants[stage]->GetGpuProgram() : nullptr;
        parameters[stage] = variants[stage] != nullptr ? variants[stage]->GetParameters() : nullptr;
    }
    const VertexInputBindings* bindings =
        variants[kProgramStageVertex] != nullptr ? &variants[kProgramStageVertex]->GetBindings() : nullptr;
    SetDeviceShaders(device, programs, parameters, sheet, globals);
    // This tests the chosen variant, not the program, so fixed-function values are also set when
    // the error shader had no vertex variant to offer.
    if (variants[kProgramStageVertex] == nullptr)
        ApplyFixedFunctionValues(device, m_State, sheet, globals);

    uint32_t key = stateKey;
    // The caller's key is enough while the state does not depend on properties. Otherwise the key
    // is computed again from the property values of this sheet, so that materials with different
    // values do not share one device state.
    if (m_State.StateNeedsKey())
        key = ComputeStateKey(m_State.GetStateProperties(), sheet, globals);
    const PassStateSet& set = m_State.CreateDeviceStates(key, sheet, globals);
    // The two reference values are not taken from the state set; they are resolved for each draw
    // and passed beside the blend and stencil states.
    float alphaRef = 0.0f;
    int stencilRef = 0;
    {
        int source = 0;
        alphaRef = m_State.m_AlphaRef.name == -1 ? m_State.m_AlphaRef.val
                                                 : *PropertySheet::ResolveFloatParam(sheet, globals, m_State.m_AlphaRef.name, source);
        const float ref = m_State.m_StencilRef.name == -1
                              ? m_State.m_StencilRef.val
                              : *PropertySheet::ResolveFloatParam(sheet, globals, m_State.m_StencilRef.name, source);
        // The range test keeps the cast defined: 5.9 gives 5, while NaN or 3e9 gives 0. Unlike
        // TruncateSaturated, this does not clamp to the nearest limit.
        stencilRef = static_cast<int>(ref >= -2147483648.0f && ref < 2147483647.0f ? ref : 0.0f);
    }
    // A recording gets the alpha reference unresolved, so that a later play can read a changed
    // property.
    if (device.IsRecording())
        device.RecordBlendState(set.blend, Unresolved(m_State.m_AlphaRef), sheet, &globals);
    else
        device.SetBlendState(set.blend, alphaRef);
    device.SetDepthState(set.depth);
    device.SetRasterState(set.raster);
    // When the stencil state is not to come from the pass, the one set on the device stays and
    // only the reference value changes.
    if (GetPassStencilFromPass())
        device.SetStencilState(set.stencil, stencilRef);
    else
        device.SetStencilRefOnly(stencilRef);
    // Combiners stand in for a fragment shader, so the device is asked after SetDeviceShaders has
    // run whether one is active.
    if (m_FixedFunctionState != nullptr && !device.IsShaderActive(kShaderFragment))
        device.SetTextureCombiners(m_FixedFunctionState, sheet, &globals);
    // The chosen vertex variant knows its own inputs and takes precedence; fixed-function drawing
    // uses the bindings completed by SetupBindings.
    return bindings != nullptr ? bindings : &m_Bindings;
}
}
