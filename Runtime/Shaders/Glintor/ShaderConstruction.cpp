/*
 * Builds a runtime shader from parsed text: default property values, subshaders with their passes
 * and per-stage programs, the fallback's subshaders, and last the filter for what the device
 * cannot run. BuildShaderFromText drives this and calls Recompute only when a subshader survived.
 * Other shaders, named by UsePass, fallback or dependency, are reached through the resolver, and
 * the current shader name is saved and restored around each lookup. Broken references and unusable
 * shaders are reported through ShaderErrors, while a missing fallback or dependency is only
 * logged.
 */
#include "Runtime/Shaders/Glintor/ShaderConstruction.h"

#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Glintor/ParserObjects.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/Program.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/ShaderErrors.h"
#include "Runtime/Shaders/Glintor/ShaderParser.h"
#include "Runtime/Shaders/Glintor/ShaderTags.h"
#include "Runtime/Shaders/Glintor/SubShader.h"

namespace Glintor
{
namespace
{
const int kShadowsNativeKeyword = 11;
const size_t kMaxUsePassShaderName = 255;

// The two failing classes differ in how they are treated: text for another renderer is skipped
// silently, unrecognised text is skipped with a warning.
enum ProgramTextClass
{
    kProgramTextUsable,
    kProgramTextOtherRenderer,
    kProgramTextUnrecognised
};

// The default case covers kinds that are recognised but have no matching renderer here. Under the
// null renderer none of the three named kinds matches either, so all recognised text counts as
// written for another renderer.
ProgramTextClass ClassifyProgramText(const char* text, int renderer)
{
    switch (GetGpuProgramKind(text))
    {
        case kGpuProgramKindGLES3:
            return renderer == kGfxRendererOpenGLES30 ? kProgramTextUsable : kProgramTextOtherRenderer;
        case kGpuProgramKindGLES:
            return renderer == kGfxRendererOpenGLES20 ? kProgramTextUsable : kProgramTextOtherRenderer;
        case kGpuProgramKindMetal:
            return renderer == kGfxRendererMetal ? kProgramTextUsable : kProgramTextOtherRenderer;
        case kGpuProgramKindUnknown:
            return kProgramTextUnrecognised;
        default:
            return kProgramTextOtherRenderer;
    }
}

void CopyChannels(const ParserChannelBindings& channels, VertexInputBindings& bindings)
{
    bindings.Reset();
    // A negative source means the target is unbound and keeps the value Reset gave it. The masks
    // below are copied and not derived from the sources, so whoever fills the channels must keep
    // both in step.
    for (int t = 0; t < kVertexInputTargetCount; ++t)
        if (channels.source[t] >= 0)
            bindings.sourceChannels[t] = static_cast<uint8_t>(channels.source[t]);
    bindings.inputMask = channels.targetMask;
    bindings.channelMask = channels.sourceMask;
}

// The vertex inputs the record binds; a record that binds none feeds the
// position to input 0.
VertexInputBindings DeclaredBindings(const ParserSubProgram& record)
{
    // Works on a copy because the record is const and the default binding must not leak into the
    // parsed shader. The source index and both masks change together: target 0 reads channel 0,
    // and bit 0 is set in each mask.
    ParserChannelBindings channels = record.m_Channels;
    if (channels.targetMask == 0)
    {
        channels.source[0] = 0;
        channels.targetMask = 1u;
        channels.sourceMask |= 1u;
    }
    VertexInputBindings bindings;
    CopyChannels(channels, bindings);
    return bindings;
}

// A constantBuffer of -1 marks values that belong to the record itself. Otherwise it is the index
// AddConstantBuffer returned, so the buffer has to be added before its values.
void DeclareValues(GpuParameterSet& params, const std::vector<ParserVectorParam>& vectors,
                   const std::vector<ParserMatrixParam>& matrices, int constantBuffer)
{
    for (const ParserVectorParam& v : vectors)
        params.AddVectorParam(FastPropertyName::Intern(v.name.c_str()), v.index, v.type, v.dimension, constantBuffer, nullptr);
    for (const ParserMatrixParam& m : matrices)
        params.AddMatrixParam(m.index, m.type, FastPropertyName::Intern(m.name.c_str()), m.rows, 4, constantBuffer, nullptr);
}

// The parameters the record declares, in the order the device reads them:
// its own values, each constant buffer's (registered with the device), then
// textures and buffers. Devices whose programs do not describe themselves
// (Metal) bind from these.
GpuParameterSet* DeclaredParameters(const ParserSubProgram& record)
{
    GpuParameterSet* params = new GpuParameterSet();
    DeclareValues(*params, record.m_VectorParams, record.m_MatrixParams, -1);
    for (const ParserConstantBuffer& buffer : record.m_ConstantBuffers)
    {
        const int name = FastPropertyName::Intern(buffer.name.c_str());
        // Rounds up to a multiple of 16: 20 becomes 32, while 32 and 0 stay as they are. The
        // device and the parameter set must be given the same rounded size.
        const int size = (buffer.size + 15) & ~15;
        // Buffers and bind points are separate lists joined by name. The first match wins, and a
        // buffer without one keeps -1.
        int bindPoint = -1;
        for (const ParserBufferParam& binding : record.m_ConstantBufferBindings)
            if (binding.name == buffer.name)
            {
                bindPoint = binding.index;
                break;
            }
        // Construction also works without a device. Registration is then skipped, but the buffer
        // is still recorded in the parameter set.
        if (IsGfxDevicePresent())
            GetGfxDevice().RegisterConstantBuffer(name, size);
        const int index = params->AddConstantBuffer(name, size, bindPoint);
        DeclareValues(*params, buffer.vectorParams, buffer.matrixParams, index);
    }
    params->Finalize();
    for (const ParserTextureParam& texture : record.m_TextureParams)
        params->AddTextureParam(texture.index, texture.sampler, FastPropertyName::Intern(texture.name.c_str()),
                                texture.dimension, nullptr);
    for (const ParserBufferParam& buffer : record.m_BufferParams)
        params->AddBufferParam(buffer.index, FastPropertyName::Intern(buffer.name.c_str()), nullptr);
    return params;
}

// An old program form in the asset: named by the asset, else by the name its text declares.
void WarnUnrecognisedVariant(ShaderNameResolver* asset)
{
    // With a null resolver or an instance ID of 0 the message keeps the placeholder name and is
    // logged with ID 0.
    const int instanceID = asset != nullptr ? asset->GetAssetInstanceID() : 0;
    std::string name = "<unknown shader>";
    if (instanceID != 0)
        name = asset->GetAssetName()[0] != '\0' ? std::string(asset->GetAssetName()) : GetCurrentShaderName();
    const std::string message = "Failed to create a shader variant in '" + name +
                                "'. You probably have precompiled shader asset from an old Orvix version.";
    ReportMessageAtLine(message.c_str(), kLogModeWarning, 0, instanceID);
}

// The caller receives the program with a reference it must release. Skipped records leave no gap,
// so the program can hold fewer variants than the list, even none when every record is skipped.
Program* CreateProgramForStage(const ParserProgramList& list, int stage, int gpuProgramID, int renderer,
                               ShaderNameResolver* asset)
{
    Program* program = new Program(static_cast<int>(list.size()), stage);
    program->SetGpuProgramID(gpuProgramID);
    for (size_t i = 0; i < list.size(); ++i)
    {
        const ParserSubProgram& record = *list[i];
        // Tested before the text is classified, so a native-shadow variant the device cannot use
        // is dropped without a warning even if its text is unrecognised. The null renderer is
        // exempt from this capability test.
        if (record.m_Keywords.Has(kShadowsNativeKeyword) && renderer != kGfxRendererNull &&
            !GetGraphicsCaps().hasNativeShadowMap)
            continue;
        const ProgramTextClass textClass = ClassifyProgramText(record.m_Source.c_str(), renderer);
        if (textClass == kProgramTextOtherRenderer)
            continue;
        if (textClass == kProgramTextUnrecognised)
        {
            WarnUnrecognisedVariant(asset);
            continue;
        }
        SubProgram* variant = new SubProgram(record.m_Source.c_str());
        variant->SetKeywords(record.m_Keywords);
        // Keywords and declared layout are in place before EnsureCreated can run on the variant.
        variant->SetDeclaredLayout(DeclaredParameters(record), DeclaredBindings(record));
        // Goes by position in the list, not by the first variant kept: when record 0 was skipped
        // above, no variant is created here.
        if (i == 0)
            variant->EnsureCreated();
        program->AddSubProgram(variant);
    }
    return program;
}

Pass* CreateRuntimePass(const ParserPass& parsed, int renderer, ShaderNameResolver* asset)
{
    // Deferred-shading passes are dropped unless the device keeps them (none here does).
    ShaderTagMap::const_iterator lightMode = parsed.m_Tags.find(GetShaderTagID("LightMode"));
    // A null result means the pass was left out on purpose and is not a failure. The caller skips
    // it and keeps the subshader.
    if (!GetGraphicsCaps().hasDeferredPasses && lightMode != parsed.m_Tags.end() &&
        lightMode->second == GetShaderTagID("Deferred"))
        return nullptr;

    Pass* pass = new Pass(kParserPassNormal);
    pass->m_State.BuildFromParsed(parsed.m_State, parsed.m_Tags);
    CopyChannels(parsed.m_State.m_Channels, pass->m_Bindings);
    pass->m_Tags = parsed.m_Tags;
    pass->m_Name = parsed.m_Name;
    for (int stage = 0; stage < kProgramStageCount; ++stage)
    {
        // A stage with no list, or an empty one, gets no program object at all.
        if (parsed.m_Programs[stage] == nullptr || parsed.m_Programs[stage]->empty())
            continue;
        Program* program =
            CreateProgramForStage(*parsed.m_Programs[stage], stage, parsed.m_State.m_GpuProgramID, renderer, asset);
        // SetProgram must come before Release. Release gives up the reference held since creation,
        // after which the pass state keeps the program alive.
        pass->m_State.SetProgram(stage, program);
        program->Release();
    }
    pass->m_TextureStages = parsed.m_TextureStages;
    return pass;
}

Pass* CreateRuntimeGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = new Pass(kParserPassGrab);
    pass->m_Name = parsed.m_Name;
    pass->m_Tags = parsed.m_Tags;
    // An unnamed grab pass keeps the m_GrabTextureName its constructor set.
    if (!parsed.m_TextureName.empty())
        pass->m_GrabTextureName = FastPropertyName::Intern(parsed.m_TextureName.c_str());
    return pass;
}

// False when the reference is malformed or names nothing.
bool AppendUsePasses(const std::string& reference, ShaderNameResolver* resolver, SubShader& target, ShaderErrors& errors)
{
    // Splits at the last slash because shader names contain slashes themselves:
    // "Custom/Lit/SHADOW" gives shader "Custom/Lit" and pass "SHADOW". The slash position is also
    // the length of the shader name, which is what the limit below is compared with.
    const size_t slash = reference.rfind('/');
    if (slash == std::string::npos || slash == 0)
    {
        const std::string message = "UsePass: unable to separate shader/passname part in '" + reference + "'";
        AddShaderError(errors, message.c_str(), -1, false);
        return false;
    }
    // Longer shader names exist nowhere; they are not looked up.
    if (slash > kMaxUsePassShaderName || resolver == nullptr)
        return false;
    const std::string shaderName = reference.substr(0, slash);
    const std::string passName = reference.substr(slash + 1);
    // A lookup may parse another shader first. Restoring the name keeps later messages attributed
    // to the shader being built.
    const std::string savedName = GetCurrentShaderName();
    bool found = false;
    // `found` is not consulted here: a known shader without a runtime form fails the reference
    // just as an unknown one does.
    const RuntimeShader* shader = resolver->FindRuntimeShader(shaderName.c_str(), found);
    SetCurrentShaderName(savedName);
    if (shader == nullptr || shader->GetSubShaderCount() == 0)
        return false;
    std::vector<Pass*> passes;
    // Only the first subshader of the referenced shader is searched. Every pass copied from it is
    // added, and finding none fails the reference.
    SubShader::CopyPassesNamed(shader->GetSubShader(0), passName, passes);
    for (size_t i = 0; i < passes.size(); ++i)
        target.AddPass(passes[i]);
    return !passes.empty();
}

// True when the subshader has programs and every one of them is written for
// another device: the built data carries one such copy per device (the
// Metal copy beside the OpenGL ES original), so on this device it is not an
// unsupported subshader but one meant for elsewhere.
bool IsWrittenForAnotherRenderer(const ParserSubShader& parsed, int renderer)
{
    bool anyProgram = false;
    for (const ParserBasePass* base : parsed.m_Passes)
    {
        // Grab and UsePass entries carry no program text, so they do not affect the answer.
        if (base->m_Kind != kParserPassNormal)
            continue;
        const ParserPass& pass = static_cast<const ParserPass&>(*base);
        for (const ParserProgramList* list : pass.m_Programs)
            if (list != nullptr)
                for (const ParserSubProgram* record : *list)
                {
                    // One usable text settles it. So does an unrecognised one, which keeps the
                    // subshader in the build, where its variants are warned about.
                    if (ClassifyProgramText(record->m_Source.c_str(), renderer) != kProgramTextOtherRenderer)
                        return false;
                    anyProgram = true;
                }
    }
    // A subshader without any programs yields false and therefore counts as meant for this device.
    return anyProgram;
}

SubShader* CreateRuntimeSubShader(const ParserSubShader& parsed, int renderer, ShaderNameResolver* resolver,
                                  ShaderErrors& errors)
{
    SubShader* sub = new SubShader();
    for (size_t i = 0; i < parsed.m_Passes.size(); ++i)
    {
        const ParserBasePass& base = *parsed.m_Passes[i];
        if (base.m_Kind == kParserPassGrab)
            sub->AddPass(CreateRuntimeGrabPass(static_cast<const ParserGrabPass&>(base)));
        else if (base.m_Kind == kParserPassNormal)
        {
            Pass* pass = CreateRuntimePass(static_cast<const ParserPass&>(base), renderer, resolver);
            if (pass != nullptr)
                sub->AddPass(pass);
        }
        else if (!AppendUsePasses(base.m_Name, resolver, *sub, errors))
        {
            // One failed UsePass discards the whole subshader, including passes already added, so
            // it is never built with a pass missing. The other subshaders are still tried.
            delete sub;
            return nullptr;
        }
    }
    sub->m_Tags = parsed.m_Tags;
    sub->m_LOD = parsed.m_LOD;
    return sub;
}

PropertySheet* CreateDefaultSheet(const ParserShader& parsed)
{
    PropertySheet* sheet = new PropertySheet();
    for (size_t i = 0; i < parsed.m_Properties.size(); ++i)
    {
        const ParserProperty& property = parsed.m_Properties[i];
        const int name = FastPropertyName::Intern(property.m_Name.c_str());
        const float* v = property.m_DefaultValue;
        switch (property.m_Type)
        {
            case kParserPropFloat:
            case kParserPropRange:
                sheet->SetFloat(name, v[0]);
                break;
            case kParserPropColor:
            case kParserPropVector:
                sheet->SetVector(name, Vector4f(v[0], v[1], v[2], v[3]));
                break;
            case kParserPropTexture:
            {
                SheetTexEnv& env = sheet->GetOrCreateTexture(name);
                env.binding.m_DeclaredDimension = property.m_TextureDimension;
                // -1 records that the property names no default texture.
                env.binding.m_DefaultTexture =
                    property.m_DefaultTexture.empty() ? -1 : FastPropertyName::Intern(property.m_DefaultTexture.c_str());
                break;
            }
            default:
                break;
        }
        // Colour properties are always marked. Other types are marked only when they carry the
        // gamma flag.
        if (property.m_Type == kParserPropColor || (property.m_Flags & kPropFlagGamma) != 0)
            sheet->MarkColor(name);
    }
    return sheet;
}
}

// Never returns null, but the result may have no subshaders, which the caller must check. It is
// not ready to use until Recompute has chosen the active subshader, and the caller owns it.
RuntimeShader* CreateRuntimeShader(const ParserShader& parsed, int rendererType, ShaderNameResolver* resolver,
                                   ShaderErrors& errors)
{
    if (resolver != nullptr)
        resolver->BeginConstruction();
    RuntimeShader* shader = new RuntimeShader();
    shader->m_Name = parsed.m_Name;
    // Only a warning, so the shader still builds. m_FallbackName stays empty, which skips the
    // fallback lookup further down and keeps the shader from looking itself up.
    if (!parsed.m_FallbackName.empty() && parsed.m_FallbackName == parsed.m_Name)
    {
        const std::string message = "can't fallback to the same shader name '" + parsed.m_Name + "'";
        AddShaderError(errors, message.c_str(), 0, true);
    }
    else
        shader->m_FallbackName = parsed.m_FallbackName;
    shader->m_Dependencies = parsed.m_Dependencies;
    shader->m_DefaultSheet = CreateDefaultSheet(parsed);

    // Subshaders meant for another device are left out quietly while one
    // remains for this device; a shader with none for it keeps them, so its
    // removal is reported.
    std::vector<bool> elsewhere(parsed.m_SubShaders.size());
    // The whole list is classified before anything is built, because skipping one subshader
    // depends on all the others. With a Metal and a GLES3 subshader on a GLES3 device, anyHere is
    // true and the Metal one is skipped. With the Metal one alone, anyHere is false and it is
    // built.
    bool anyHere = false;
    for (size_t i = 0; i < parsed.m_SubShaders.size(); ++i)
    {
        elsewhere[i] = IsWrittenForAnotherRenderer(*parsed.m_SubShaders[i], rendererType);
        anyHere = anyHere || !elsewhere[i];
    }
    for (size_t i = 0; i < parsed.m_SubShaders.size(); ++i)
    {
        if (anyHere && elsewhere[i])
            continue;
        SubShader* sub = CreateRuntimeSubShader(*parsed.m_SubShaders[i], rendererType, resolver, errors);
        if (sub != nullptr)
            shader->AddSubShader(sub);
    }

    if (!shader->m_FallbackName.empty())
    {
        const std::string savedName = GetCurrentShaderName();
        bool found = false;
        const RuntimeShader* fallback =
            resolver != nullptr ? resolver->FindRuntimeShader(shader->m_FallbackName.c_str(), found) : nullptr;
        SetCurrentShaderName(savedName);
        // An unknown name and a known shader without a runtime form get different messages. A null
        // resolver leaves `found` false and so logs "not found". In each of these cases the build
        // goes on with the shader's own subshaders.
        if (!found)
            PrintConsoleLog("Shader '%s': fallback shader '%s' not found\n", savedName.c_str(),
                            shader->m_FallbackName.c_str());
        else if (fallback == nullptr)
            PrintConsoleLog("Shader '%s': failed to set fallback shader '%s'\n", savedName.c_str(),
                            shader->m_FallbackName.c_str());
        else
            shader->AppendFallbackSubShaders(*fallback);
    }
    for (size_t i = 0; i < shader->m_Dependencies.size(); ++i)
    {
        const std::string savedName = GetCurrentShaderName();
        bool found = false;
        // Only `found` matters here. The returned shader is not used, because dependencies are
        // stored by name and a missing one does not stop the build.
        if (resolver != nullptr)
            resolver->FindRuntimeShader(shader->m_Dependencies[i].second.c_str(), found);
        SetCurrentShaderName(savedName);
        if (!found)
            PrintConsoleLog("Shader '%s': dependency '%s' shader '%s' not found\n", savedName.c_str(),
                            shader->m_Dependencies[i].first.c_str(), shader->m_Dependencies[i].second.c_str());
    }
    // Runs after the fallback was appended, so the copied subshaders are filtered too, against
    // this shader's default sheet. PreparePasses follows, so that it works only on the survivors.
    shader->RemoveUnsupportedSubShaders();
    shader->PreparePasses();
    return shader;
}

RuntimeShader* BuildShaderFromText(const char* text, size_t length, int rendererType, ShaderNameResolver* resolver,
                                   ParserShader*& parsedOut, ShaderErrors& errors)
{
    ClearShaderErrors(errors);
    // parsedOut is set before the error check, so the caller can receive a parsed shader to
    // destroy even when the result is null.
    parsedOut = ParseShaderText(text, length, rendererType, errors);
    // Warnings alone do not stop the build, since HasShaderErrors ignores them.
    if (parsedOut == nullptr || HasShaderErrors(errors))
        return nullptr;
    RuntimeShader* shader = CreateRuntimeShader(*parsedOut, rendererType, resolver, errors);
    if (shader->GetSubShaderCount() > 0)
    {
        shader->Recompute();
        return shader;
    }
    // With the fallback switched off, having no usable subshader is not reported, but the result
    // is still null.
    if (!parsedOut->m_FallbackOff)
        AddShaderError(errors, "No subshaders can run on this graphics card", -1, true);
    delete shader;
    return nullptr;
}
}
