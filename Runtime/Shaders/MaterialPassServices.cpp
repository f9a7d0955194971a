#include "Runtime/Shaders/MaterialPassServices.h"

#include <cstring>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Material.h"

namespace
{
const Glintor::GlobalShaderState& StateOf(const void* context)
{
    return context != nullptr ? *static_cast<const Glintor::GlobalShaderState*>(context)
                              : Glintor::GetGlobalShaderState();
}

// Values read from a sheet may change before the prepared block is used
// again; built-ins and defaults are read afresh every time.
int KindOfSource(int source)
{
    switch (source)
    {
        case Glintor::kParamFromSheet: return 1;
        case Glintor::kParamFromGlobal: return 2;
        default: return 0;
    }
}
}

int GetMaterialPassCountOf(Object& material)
{
    Orvix::Material* m = dynamic_cast<Orvix::Material*>(&material);
    return m != nullptr ? m->GetPassCount() : 0;
}

const VertexInputBindings* SetMaterialPassOf(Object& material, int pass)
{
    Orvix::Material* m = dynamic_cast<Orvix::Material*>(&material);
    return m != nullptr ? m->SetPassChecked(pass) : nullptr;
}

int ResolveMaterialFloatParam(const Glintor::PropertySheet* sheet, const void* context, int name, float& out)
{
    int source = 0;
    out = *Glintor::PropertySheet::ResolveFloatParam(sheet, StateOf(context), name, source);
    return KindOfSource(source);
}

int ResolveMaterialVectorParam(const Glintor::PropertySheet* sheet, const void* context, int name, float out[4])
{
    int source = 0;
    memcpy(out, Glintor::PropertySheet::ResolveVectorParam(sheet, StateOf(context), name, source)->GetPtr(), 16);
    return KindOfSource(source);
}

int ResolveMaterialMatrixParam(const Glintor::PropertySheet* sheet, const void* context, int name, float out[16])
{
    int source = 0;
    memcpy(out, Glintor::PropertySheet::ResolveMatrixParam(sheet, StateOf(context), name, source)->GetPtr(), 64);
    return KindOfSource(source);
}

int ResolveMaterialTextureParam(const Glintor::PropertySheet* sheet, const void* context, int name,
                                GpuTextureBinding& out)
{
    int source = 0;
    int dimension = 0;
    const TextureID id = Glintor::PropertySheet::ResolveTextureParam(sheet, StateOf(context), name,
                                                                     Glintor::kSheetTexDimAny, dimension, source);
    out.textureID = id.m_ID;
    out.dimension = static_cast<uint8_t>(dimension & 0xF);
    return KindOfSource(source);
}

int ResolveMaterialBufferParam(const Glintor::PropertySheet* sheet, const void* context, int name, int& out)
{
    int source = 0;
    out = *Glintor::PropertySheet::ResolveBufferParam(sheet, StateOf(context), name, source);
    return KindOfSource(source);
}
