#include "Runtime/Shaders/MaterialPassServices.h"

#include "Runtime/GfxDevice/GpuProgram.h"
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

int ResolveMaterialTextureParam(const Glintor::PropertySheet* sheet, const void* context, int name,
                                GpuTextureBinding& out)
{
    const Glintor::GlobalShaderState& state = context != nullptr
                                                  ? *static_cast<const Glintor::GlobalShaderState*>(context)
                                                  : Glintor::GetGlobalShaderState();
    int source = 0;
    int dimension = 0;
    const TextureID id =
        Glintor::PropertySheet::ResolveTextureParam(sheet, state, name, Glintor::kSheetTexDimAny, dimension, source);
    out.textureID = id.m_ID;
    out.dimension = static_cast<uint8_t>(dimension & 0xF);
    return source;
}
