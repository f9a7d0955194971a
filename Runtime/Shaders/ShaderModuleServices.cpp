/*
 * Gives the rest of the engine one object through which to reach shaders, materials and the global
 * property sheet. Most calls go straight on to the shader, material or Glintor functions;
 * parameter lookups copy the value out and return where it came from. The object itself remembers
 * two things: the bindings of the last material pass that was set, and the instance ID of the
 * blit-copy material. Callers set a material pass first and may then ask for the current bindings,
 * while property writes go to a given sheet or, with null, to the global one.
 */
#include "Runtime/Shaders/ShaderModuleServices.h"

#include <cstring>
#include "Runtime/Shaders/BuiltinTimeValues.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPassServices.h"
#include "Runtime/Shaders/MaterialSavedProperties.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// A null sheet stands for the global one.
Glintor::PropertySheet& SheetOrGlobal(Glintor::PropertySheet* sheet)
{
    // This is the live sheet inside the process-wide state, so a write through it is seen by later
    // parameter lookups that reach the global values.
    return sheet != nullptr ? *sheet : Glintor::GetGlobalShaderState().m_Sheet;
}
}

// The resource manager reports a missing row or object.
void ShaderModuleServices::LoadErrorShader()
{
    // The result is dropped because only the loading matters: it gives failed shaders something to
    // draw with.
    GetErrorShader();
}

// The leading :: in the body is needed: the bare name would find this method first and call it
// again without end.
void ShaderModuleServices::WarmupAlwaysIncludedShaders(GameManager& graphicsSettings)
{
    ::WarmupAlwaysIncludedShaders(graphicsSettings);
}

void ShaderModuleServices::SetShaderTimeValues(double time)
{
    // Narrowing to float costs precision as time grows: from 131072 seconds on, neighbouring
    // values are 1/64 second apart.
    SetBuiltinTimeValues(static_cast<float>(time));
}

void ShaderModuleServices::ProcessDeferredShaderChanges()
{
    ProcessPendingShaders();
}

void ShaderModuleServices::TeardownShaderState()
{
    CleanupShaders();
}

void ShaderModuleServices::ReleaseGrabTextures()
{
    // The namespace must be spelled out, since the bare name would mean this method itself.
    Glintor::ReleaseGrabTextures();
}

void ShaderModuleServices::ForgetTempTextures()
{
    Glintor::ForgetGrabTextures();
}

void ShaderModuleServices::ReloadAllShaders()
{
    ::ReloadAllShaders();
}

// The lookup's source code is the kind the device records: values from the
// global sheet, the built-in block or not found yet may change later.
int ShaderModuleServices::ResolveFloatParam(const Glintor::PropertySheet* sheet, const void*, int name, float& out)
{
    int source = 0;
    // The result is dereferenced without a test, so the lookup has to yield a pointer even for a
    // name it does not find. The unnamed context argument plays no part here; only the texture
    // lookups pass it on.
    out = *Glintor::PropertySheet::ResolveFloatParam(sheet, Glintor::GetGlobalShaderState(), name, source);
    return source;
}

int ShaderModuleServices::ResolveVectorParam(const Glintor::PropertySheet* sheet, const void*, int name, float out[4])
{
    int source = 0;
    memcpy(out, Glintor::PropertySheet::ResolveVectorParam(sheet, Glintor::GetGlobalShaderState(), name, source)->GetPtr(),
           4 * sizeof(float));
    return source;
}

int ShaderModuleServices::ResolveMatrixParam(const Glintor::PropertySheet* sheet, const void*, int name, float out[16])
{
    int source = 0;
    // The 16 floats are copied in the matrix's own storage order, with no transpose.
    // SetPropertyMatrix copies them in the same way, so a matrix written there reads back
    // unchanged.
    memcpy(out, Glintor::PropertySheet::ResolveMatrixParam(sheet, Glintor::GetGlobalShaderState(), name, source)->GetPtr(),
           16 * sizeof(float));
    return source;
}

int ShaderModuleServices::ResolveBufferParam(const Glintor::PropertySheet* sheet, const void*, int name, int& out)
{
    int source = 0;
    out = *Glintor::PropertySheet::ResolveBufferParam(sheet, Glintor::GetGlobalShaderState(), name, source);
    return source;
}

int ShaderModuleServices::ResolveTextureParam(const Glintor::PropertySheet* sheet, const void* context, int name,
                                              GpuTextureBinding& out)
{
    return ResolveMaterialTextureParam(sheet, context, name, out);
}

int ShaderModuleServices::LookupTextureProperty(const Glintor::PropertySheet* sheet, const void* context, int name,
                                                GpuTextureBinding& out, float scaleOffset[4])
{
    return LookupMaterialTextureProperty(sheet, context, name, out, scaleOffset);
}

int ShaderModuleServices::GetMaterialPassCount(Object& material)
{
    return GetMaterialPassCountOf(material);
}

// Command buffers hand in the global sheet they write; passes read the
// process-wide state, which holds that sheet.
const VertexInputBindings* ShaderModuleServices::SetMaterialPass(Object& material, int pass,
                                                                 Glintor::PropertySheet* /*properties*/)
{
    // The bindings are copied into this object, so GetCurrentPassBindings does not depend on how
    // long the returned pointer lives. When the pass cannot be set, the flag goes false and the
    // older copy is no longer handed out.
    const VertexInputBindings* bindings = SetMaterialPassOf(material, pass);
    m_HasCurrentPass = bindings != nullptr;
    if (bindings != nullptr)
        m_CurrentPassBindings = *bindings;
    return bindings;
}

int ShaderModuleServices::GetClearShaderPassCount()
{
    Shader* shader = GetClearShader();
    // Zero passes when the shader is missing or has no runtime shader, so a loop over the passes
    // does nothing. ApplyClearShaderPass picks the same subshader, which keeps this count valid
    // for its pass index.
    return shader != nullptr && shader->GetRuntimeShader() != nullptr ? shader->GetPassCount(shader->ChosenSubShaderIndex())
                                                                       : 0;
}

const VertexInputBindings* ShaderModuleServices::ApplyClearShaderPass(int pass)
{
    Shader* shader = GetClearShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return nullptr;
    // No material takes part, so the sheet is null. The remembered pass is left alone:
    // GetCurrentPassBindings still answers for the last SetMaterialPass.
    return shader->ApplyPass(shader->ChosenSubShaderIndex(), pass, 0, nullptr, Glintor::GetGlobalShaderState());
}

Object* ShaderModuleServices::GetBlitCopyMaterial()
{
    Shader* shader = GetBlitCopyShader();
    if (shader == nullptr)
        return nullptr;
    // Kept while it draws with the shader in use now.
    Orvix::Material* kept = ObjectCast<Orvix::Material>(Object::IDToPointer(m_BlitCopyMaterialID));
    // The material is remembered by instance ID and looked up on each call, so one that has been
    // destroyed is not found and a new one is made. The shader comparison does the same after
    // UseAsBlitCopyShader has put another shader in place.
    if (kept != nullptr && kept->GetShaderInstanceID() == shader->GetInstanceID())
        return kept;
    Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 61);
    // An ID of 0 after a failed creation makes the next call try again.
    m_BlitCopyMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

void ShaderModuleServices::SetMaterialTexture(Object& material, int name, Object* texture)
{
    // An object that is not a material is ignored.
    if (Orvix::Material* target = ObjectCast<Orvix::Material>(&material))
        target->SetTexture(name, texture);
}

void ShaderModuleServices::SetMaterialColor(Object& material, int name, const ColorRGBAf& color)
{
    if (Orvix::Material* target = ObjectCast<Orvix::Material>(&material))
        target->SetColor(name, color);
}

const VertexInputBindings* ShaderModuleServices::GetCurrentPassBindings()
{
    // The pointer leads to this object's own copy, which the next successful SetMaterialPass
    // overwrites.
    return m_HasCurrentPass ? &m_CurrentPassBindings : nullptr;
}

Glintor::PropertySheet* ShaderModuleServices::GetGlobalProperties()
{
    // The same sheet that null stands for in the SetProperty methods, so passing either has the
    // same effect.
    return &Glintor::GetGlobalShaderState().m_Sheet;
}

void ShaderModuleServices::SetPropertyFloat(Glintor::PropertySheet* sheet, int name, float value)
{
    SheetOrGlobal(sheet).SetFloat(name, value);
}

void ShaderModuleServices::SetPropertyVector(Glintor::PropertySheet* sheet, int name, const float* value4)
{
    SheetOrGlobal(sheet).SetVector(name, Vector4f(value4[0], value4[1], value4[2], value4[3]));
}

void ShaderModuleServices::SetPropertyTexture(Glintor::PropertySheet* sheet, int name, Object* texture)
{
    // A texture the device does not hold unbinds the name.
    Glintor::SheetTexture described;
    // The null test comes first, so a missing texture is never asked for its ID.
    const bool bound = texture != nullptr && DescribeSheetTexture(texture->GetInstanceID(), described);
    SheetOrGlobal(sheet).SetTexture(name, bound ? &described : nullptr);
}

void ShaderModuleServices::SetPropertyTextureScaleOffset(Glintor::PropertySheet* sheet, int name, Object* texture,
                                                         const Vector2f& scale, const Vector2f& offset)
{
    Glintor::SheetTexture described;
    const bool bound = texture != nullptr && DescribeSheetTexture(texture->GetInstanceID(), described);
    // Scale and offset are passed on even when no texture is bound.
    SheetOrGlobal(sheet).SetTextureWithScaleOffset(name, bound ? &described : nullptr, scale, offset);
}

void ShaderModuleServices::SetPropertyMatrix(Glintor::PropertySheet* sheet, int name, const float* value16)
{
    Matrix4x4f matrix;
    memcpy(matrix.GetPtr(), value16, 16 * sizeof(float));
    SheetOrGlobal(sheet).SetMatrix(name, matrix);
}

ShaderModuleServices& GetShaderModuleServices()
{
    // Built on the first call and shared by every caller, so the remembered pass and blit material
    // are process-wide.
    static ShaderModuleServices services;
    return services;
}
