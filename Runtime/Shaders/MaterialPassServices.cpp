/*
 * Answers pass and texture requests for callers that hold only a generic object or a property
 * sheet. The pass functions cast the object to a material and forward to it, giving 0 or null when
 * the cast fails. The texture functions take their keyword state from an untyped context, look the
 * name up and fill the caller's binding; the fuller lookup runs the plain one first, then adds
 * tiling and offset.
 */
#include "Runtime/Shaders/MaterialPassServices.h"

#include <cstring>

#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Material.h"

int GetMaterialPassCountOf(Object& material)
{
    Orvix::Material* m = ObjectCast<Orvix::Material>(&material);
    return m != nullptr ? m->GetPassCount() : 0;
}

const VertexInputBindings* SetMaterialPassOf(Object& material, int pass)
{
    Orvix::Material* m = ObjectCast<Orvix::Material>(&material);
    return m != nullptr ? m->SetPassChecked(pass) : nullptr;
}

namespace
{
// A non-null context must point at a GlobalShaderState, because the static_cast takes the caller's
// word for the type.
const Glintor::GlobalShaderState& ContextState(const void* context)
{
    return context != nullptr ? *static_cast<const Glintor::GlobalShaderState*>(context) : Glintor::GetGlobalShaderState();
}
}

int ResolveMaterialTextureParam(const Glintor::PropertySheet* sheet, const void* context, int name,
                                GpuTextureBinding& out)
{
    const Glintor::GlobalShaderState& state = ContextState(context);
    int source = 0;
    int dimension = 0;
    float mipBias = 0.0f;
    const TextureID id = Glintor::PropertySheet::ResolveTextureParam(sheet, state, name, Glintor::kSheetTexDimAny,
                                                                     dimension, source, &mipBias);
    out.textureID = id.m_ID;
    out.mipBias = mipBias;
    // Keeps the low four bits: 0x12 would be stored as 2.
    out.dimension = static_cast<uint8_t>(dimension & 0xF);
    return source;
}

int LookupMaterialTextureProperty(const Glintor::PropertySheet* sheet, const void* context, int name,
                                  GpuTextureBinding& out, float scaleOffset[4])
{
    const int source = ResolveMaterialTextureParam(sheet, context, name, out);
    const Glintor::PropertySheet* owners[2] = {sheet, &ContextState(context).m_Sheet};
    Vector4f value(1.0f, 1.0f, 0.0f, 0.0f);
    // The first sheet holding the name wins, so the material's tiling hides the global one. A null
    // material sheet is skipped.
    for (const Glintor::PropertySheet* owner : owners)
    {
        if (owner == nullptr)
            continue;
        std::map<int, Glintor::SheetTexEnv>::const_iterator it = owner->m_Textures.find(name);
        if (it == owner->m_Textures.end())
            continue;
        value = it->second.st != nullptr ? *it->second.st : Glintor::TilingAndOffset(it->second.binding);
        break;
    }
    memcpy(scaleOffset, value.GetPtr(), 4 * sizeof(float));
    return source;
}
