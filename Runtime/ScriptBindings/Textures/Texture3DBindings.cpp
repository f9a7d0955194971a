// Internal calls of OrvixEngine.Texture3D and OrvixEngine.SparseTexture:
// creation, volume pixels and tile uploads. Neither has a readable gate.

#include <algorithm>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/ScriptBindings/Meshes/RenderingBindingHelpers.h"
#include "Runtime/Textures/Texture/SparseTexture.h"
#include "Runtime/Textures/Texture/Texture3D.h"

namespace
{
// Element 0 of the array and its element count; null and 0 for a null or empty array.
template<class T>
T* Elements(ScriptingArrayPtr array, size_t& count)
{
    count = GetScriptingArrayLength(array);
    return count > 0 ? static_cast<T*>(GetScriptingArrayElementPtr(array, 0, sizeof(T))) : nullptr;
}

// The same, except that an empty array still gives its element address: a
// tile upload takes null data as an unload, and an empty array is too little
// data for a tile, not a request to unload it.
template<class T>
const T* TileElements(ScriptingArrayPtr array, size_t& count)
{
    count = GetScriptingArrayLength(array);
    return array != nullptr ? static_cast<const T*>(GetScriptingArrayElementPtr(array, 0, sizeof(T))) : nullptr;
}
}

void Texture3D_CUSTOM_Internal_Create(ScriptingRef<Texture3D> mono, int width, int height, int depth, ScriptingEnum<ManagedEnum::TextureFormat> format, bool mipChain)
{
    ORVIX_ICALL_GUARD_BEGIN
    Texture3D* texture = NewObjectWithLabel<Texture3D>(kMemBaseObject);
    if (texture == nullptr || Object::AssignNewInstanceID(texture) == nullptr)
        return;
    texture->Reset();
    FinishTextureFromScript(mono, texture, texture->InitTexture3D(width, height, depth, format, mipChain));
    ORVIX_ICALL_GUARD_END
}

ORVIX_BINDING_GET(Texture3D, Texture3D_Get_Custom_PropDepth, int, native->GetDepth())
ORVIX_BINDING_GET(Texture3D, Texture3D_Get_Custom_PropFormat, ScriptingEnum<ManagedEnum::TextureFormat>, native->GetFormat())

ScriptingArrayOf<ColorRGBAf> Texture3D_CUSTOM_GetPixels(ScriptingRef<Texture3D> self, int mipLevel)
{
    ORVIX_ICALL_GUARD_BEGIN
    Texture3D* texture = self.NativeOrRaise();
    if (texture == nullptr)
        return nullptr;
    const int m = mipLevel & 31;
    const size_t count = size_t(std::max(texture->GetDataWidth() >> m, 1)) * std::max(texture->GetDataHeight() >> m, 1) *
                         std::max(texture->GetDepth() >> m, 1);
    ScriptingArrayPtr array = ScriptingArrayNew(GetMonoManager().GetCommonClasses().color, sizeof(ColorRGBAf), count);
    size_t length = 0;
    ColorRGBAf* colors = Elements<ColorRGBAf>(array, length);
    texture->GetPixels3D(colors, length, mipLevel);
    return array;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void Texture3D_CUSTOM_SetPixels(ScriptingRef<Texture3D> self, ScriptingArrayOf<ColorRGBAf> colors, int mipLevel)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Texture3D* texture = self.NativeOrRaise())
    {
        size_t count = 0;
        const ColorRGBAf* elements = Elements<ColorRGBAf>(colors, count);
        texture->SetPixels3D(elements, count, mipLevel);
    }
    ORVIX_ICALL_GUARD_END
}

void Texture3D_CUSTOM_Apply(ScriptingRef<Texture3D> self, bool updateMips)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Texture3D* texture = self.NativeOrRaise())
        texture->ApplyTexture3D(updateMips);
    ORVIX_ICALL_GUARD_END
}

void SparseTexture_CUSTOM_Internal_Create(ScriptingRef<SparseTexture> mono, int width, int height, ScriptingEnum<ManagedEnum::TextureFormat> format, int mipCount,
                                          bool linear)
{
    ORVIX_ICALL_GUARD_BEGIN
    SparseTexture* texture = NewObjectWithLabel<SparseTexture>(kMemBaseObject);
    if (texture == nullptr || Object::AssignNewInstanceID(texture) == nullptr)
        return;
    texture->Reset();
    if (!texture->CreateSparseTexture(width, height, format, mipCount, linear))
    {
        texture->OnCreatedOrLoaded(kAwakeInstantiated);
        DestroyObjectWithChecks(texture);
        RaiseOrvixException("Failed to create sparse texture because of invalid parameters.");
        return;
    }
    BindScriptingObject(mono, texture);
    texture->OnCreatedOrLoaded(kAwakeInstantiated);
    ORVIX_ICALL_GUARD_END
}

ORVIX_BINDING_GET(SparseTexture, SparseTexture_Get_Custom_PropTileWidth, int, native->GetTileWidth())
ORVIX_BINDING_GET(SparseTexture, SparseTexture_Get_Custom_PropTileHeight, int, native->GetTileHeight())
ORVIX_BINDING_GET(SparseTexture, SparseTexture_Get_Custom_PropIsCreated, bool, native->IsCreated())

void SparseTexture_CUSTOM_UpdateTile(ScriptingRef<SparseTexture> self, int tileX, int tileY, int mipLevel, ScriptingArrayOf<ColorRGBA32> data)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (SparseTexture* texture = self.NativeOrRaise())
    {
        size_t count = 0;
        const ColorRGBA32* colors = TileElements<ColorRGBA32>(data, count);
        texture->UpdateTile(tileX, tileY, mipLevel, colors, count);
    }
    ORVIX_ICALL_GUARD_END
}

void SparseTexture_CUSTOM_UpdateTileRaw(ScriptingRef<SparseTexture> self, int tileX, int tileY, int mipLevel, ScriptingArrayOf<uint8_t> data)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (SparseTexture* texture = self.NativeOrRaise())
    {
        size_t count = 0;
        const uint8_t* bytes = TileElements<uint8_t>(data, count);
        texture->UpdateTileRaw(tileX, tileY, mipLevel, bytes, count);
    }
    ORVIX_ICALL_GUARD_END
}

void SparseTexture_CUSTOM_UnloadTile(ScriptingRef<SparseTexture> self, int tileX, int tileY, int mipLevel)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (SparseTexture* texture = self.NativeOrRaise())
        texture->UpdateTileRaw(tileX, tileY, mipLevel, nullptr, 0);
    ORVIX_ICALL_GUARD_END
}

void RegisterInternalCalls_OrvixEngineTexture3D()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Texture3D::Internal_Create", &Texture3D_CUSTOM_Internal_Create),
        BindInternalCall("OrvixEngine.Texture3D::get_depth", &Texture3D_Get_Custom_PropDepth),
        BindInternalCall("OrvixEngine.Texture3D::get_format", &Texture3D_Get_Custom_PropFormat),
        BindInternalCall("OrvixEngine.Texture3D::GetPixels", &Texture3D_CUSTOM_GetPixels),
        BindInternalCall("OrvixEngine.Texture3D::SetPixels", &Texture3D_CUSTOM_SetPixels),
        BindInternalCall("OrvixEngine.Texture3D::Apply", &Texture3D_CUSTOM_Apply),
        BindInternalCall("OrvixEngine.SparseTexture::Internal_Create", &SparseTexture_CUSTOM_Internal_Create),
        BindInternalCall("OrvixEngine.SparseTexture::get_tileWidth", &SparseTexture_Get_Custom_PropTileWidth),
        BindInternalCall("OrvixEngine.SparseTexture::get_tileHeight", &SparseTexture_Get_Custom_PropTileHeight),
        BindInternalCall("OrvixEngine.SparseTexture::get_isCreated", &SparseTexture_Get_Custom_PropIsCreated),
        BindInternalCall("OrvixEngine.SparseTexture::UpdateTile", &SparseTexture_CUSTOM_UpdateTile),
        BindInternalCall("OrvixEngine.SparseTexture::UpdateTileRaw", &SparseTexture_CUSTOM_UpdateTileRaw),
        BindInternalCall("OrvixEngine.SparseTexture::UnloadTile", &SparseTexture_CUSTOM_UnloadTile),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
