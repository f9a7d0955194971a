// Internal calls of OrvixEngine.Texture and OrvixEngine.Texture2D. Calls that
// reach pixel memory first check the texture's readable flag and raise the
// engine's exception when it is off; pixel arrays cross as the managed
// arrays' own storage.

#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/ScriptBindings/Meshes/RenderingBindingHelpers.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Runtime/Textures/Texture/Cubemap.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"

namespace
{
static_assert(sizeof(ColorRGBAf) == 16 && sizeof(ColorRGBA32) == 4, "pixel arrays cross as the managed elements");

// The readable gate: the native texture when scripts may reach its pixels.
Texture2D* ReadableOrRaise(ScriptingRef<Texture2D> self)
{
    Texture2D* texture = self.NativeOrRaise();
    if (texture == nullptr || texture->IsReadable())
        return texture;
    RaiseOrvixException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make "
                        "the texture readable in the Texture Import Settings.",
                        texture->GetName());
    return nullptr;
}

ScriptingArrayPtr BytesToScriptingArray(const dynamic_array<uint8_t>& bytes)
{
    ScriptingArrayPtr array = ScriptingArrayNew(GetMonoManager().GetCommonClasses().systemByte, 1, bytes.size());
    if (array != nullptr && !bytes.empty())
        memcpy(GetScriptingArrayElementPtr(array, 0, 1), bytes.data(), bytes.size());
    return array;
}

template<class T>
T* ArrayStorage(ScriptingArrayPtr array, size_t& count)
{
    count = array != nullptr ? GetScriptingArrayLength(array) : 0;
    return count != 0 ? static_cast<T*>(GetScriptingArrayElementPtr(array, 0, sizeof(T))) : nullptr;
}

bool CheckMipLevel(const Texture2D& texture, int mipLevel, const char* call)
{
    const int count = texture.GetMipCount();
    if (mipLevel >= 0 && mipLevel < count)
        return true;
    char message[128];
    snprintf(message, sizeof(message), "%s failed: invalid miplevel, must be between 0 and %d", call, count);
    ErrorString(message);
    return false;
}
}

// --- Texture -------------------------------------------------------------------------------------

int Texture_Get_Custom_PropMasterTextureLimit()
{
    return Texture::GetMasterTextureLimit();
}

void Texture_Set_Custom_PropMasterTextureLimit(int value)
{
    SetMasterTextureLimit(value, true);
}

ScriptingEnum<ManagedEnum::AnisotropicFiltering> Texture_Get_Custom_PropAnisotropicFiltering()
{
    return GetAnisotropicFilteringMode();
}

void Texture_Set_Custom_PropAnisotropicFiltering(ScriptingEnum<ManagedEnum::AnisotropicFiltering> value)
{
    SetAnisotropicFilteringMode(value, false);
}

void Texture_CUSTOM_SetGlobalAnisotropicFilteringLimits(int forcedMin, int globalMax)
{
    SetGlobalAnisoLimits(forcedMin, globalMax);
}

int Texture_CUSTOM_Internal_GetWidth(ScriptingRef<Texture> texture)
{
    Texture* native = NativeOrRaise<Texture>(texture);
    return native != nullptr ? native->GetDataWidth() : 0;
}

int Texture_CUSTOM_Internal_GetHeight(ScriptingRef<Texture> texture)
{
    Texture* native = NativeOrRaise<Texture>(texture);
    return native != nullptr ? native->GetDataHeight() : 0;
}

ORVIX_BINDING_GET(Texture, Texture_Get_Custom_PropFilterMode, ScriptingEnum<ManagedEnum::FilterMode>, native->GetSettings().m_FilterMode)
ORVIX_BINDING_SET(Texture, Texture_Set_Custom_PropFilterMode, ScriptingEnum<ManagedEnum::FilterMode>, native->SetFilterMode(value))
ORVIX_BINDING_GET(Texture, Texture_Get_Custom_PropAnisoLevel, int, native->GetSettings().m_Aniso)
ORVIX_BINDING_SET(Texture, Texture_Set_Custom_PropAnisoLevel, int, native->SetAnisoLevel(value))
ORVIX_BINDING_GET(Texture, Texture_Get_Custom_PropWrapMode, ScriptingEnum<ManagedEnum::TextureWrapMode>, native->GetSettings().m_WrapMode)
ORVIX_BINDING_SET(Texture, Texture_Set_Custom_PropWrapMode, ScriptingEnum<ManagedEnum::TextureWrapMode>, native->SetWrapMode(value))
ORVIX_BINDING_GET(Texture, Texture_Get_Custom_PropMipMapBias, float, native->GetSettings().m_MipBias)
ORVIX_BINDING_SET(Texture, Texture_Set_Custom_PropMipMapBias, float, native->SetMipMapBias(value))
ORVIX_BINDING_GET(Texture, Texture_Get_Custom_PropTexelSize, Vector2f,
                  Vector2f(native->GetTexelSizeX(), native->GetTexelSizeY()))

void* Texture_CUSTOM_GetNativeTexturePtr(ScriptingRef<Texture> self)
{
    Texture* native = self.NativeOrRaise();
    if (native == nullptr || !IsGfxDevicePresent())
        return nullptr;
    return reinterpret_cast<void*>(GetGfxDevice().GetNativeTexturePointer(native->GetTextureID()));
}

int Texture_CUSTOM_GetNativeTextureID(ScriptingRef<Texture> self)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(Texture_CUSTOM_GetNativeTexturePtr(self)));
}

// --- Texture2D -----------------------------------------------------------------------------------

void Texture2D_CUSTOM_Internal_Create(ScriptingRef<Texture2D> mono, int width, int height, ScriptingEnum<ManagedEnum::TextureFormat> format, bool mipChain,
                                      bool linear, void* nativeTexture)
{
    Texture2D* texture = NewObjectWithLabel<Texture2D>(kMemBaseObject);
    if (texture == nullptr || Object::AssignNewInstanceID(texture) == nullptr)
        return;
    texture->Reset();
    const bool initialised = texture->InitTexture(width, height, format, mipChain ? kTextureInitMipMaps : 0, 1,
                                                  reinterpret_cast<intptr_t>(nativeTexture));
    if (initialised)
        texture->SetColorSpaceFlag(linear);
    FinishTextureFromScript(mono, texture, initialised);
}

ORVIX_BINDING_GET(Texture2D, Texture2D_Get_Custom_PropMipmapCount, int, native->GetMipCount())
ORVIX_BINDING_GET(Texture2D, Texture2D_Get_Custom_PropFormat, ScriptingEnum<ManagedEnum::TextureFormat>, native->GetTextureFormatOrDefault())

ScriptingRef<Texture2D> Texture2D_Get_Custom_PropWhiteTexture()
{
    return ObjectToScriptingObject(BuiltinTextures::GetWhiteTexture());
}

ScriptingRef<Texture2D> Texture2D_Get_Custom_PropBlackTexture()
{
    return ObjectToScriptingObject(BuiltinTextures::GetBlackTexture());
}

void Texture2D_CUSTOM_UpdateExternalTexture(ScriptingRef<Texture2D> self, void* nativeTexture)
{
    Texture2D* texture = self.NativeOrRaise();
    if (texture != nullptr && IsGfxDevicePresent())
        GetGfxDevice().RegisterNativeTexture(texture->GetTextureID(), reinterpret_cast<intptr_t>(nativeTexture));
}

void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(ScriptingRef<Texture2D> self, int x, int y, const ColorRGBAf* color)
{
    if (Texture2D* texture = ReadableOrRaise(self))
        texture->SetPixel(0, x, y, *color);
}

ColorRGBAf Texture2D_CUSTOM_GetPixel(ScriptingRef<Texture2D> self, int x, int y)
{
    Texture2D* texture = ReadableOrRaise(self);
    return texture != nullptr ? texture->GetPixel(0, x, y) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

ColorRGBAf Texture2D_CUSTOM_GetPixelBilinear(ScriptingRef<Texture2D> self, float u, float v)
{
    Texture2D* texture = ReadableOrRaise(self);
    return texture != nullptr ? texture->GetPixelBilinear(0, u, v) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

void Texture2D_CUSTOM_SetPixels(ScriptingRef<Texture2D> self, int x, int y, int blockWidth, int blockHeight,
                                ScriptingArrayOf<ColorRGBAf> colors, int mipLevel)
{
    Texture2D* texture = ReadableOrRaise(self);
    if (texture == nullptr)
        return;
    size_t count = 0;
    const ColorRGBAf* pixels = ArrayStorage<ColorRGBAf>(colors, count);
    texture->SetPixels(x, y, blockWidth, blockHeight, int(count), pixels, mipLevel, 0);
}

void Texture2D_CUSTOM_SetAllPixels32(ScriptingRef<Texture2D> self, ScriptingArrayOf<ColorRGBA32> colors, int mipLevel)
{
    Texture2D* texture = ReadableOrRaise(self);
    if (texture == nullptr || !CheckMipLevel(*texture, mipLevel, "SetPixels32"))
        return;
    size_t count = 0;
    const ColorRGBA32* pixels = ArrayStorage<ColorRGBA32>(colors, count);
    texture->SetPixels32(mipLevel, pixels, int(count));
}

void Texture2D_CUSTOM_SetBlockOfPixels32(ScriptingRef<Texture2D> self, int x, int y, int blockWidth, int blockHeight,
                                         ScriptingArrayOf<ColorRGBA32> colors, int mipLevel)
{
    Texture2D* texture = ReadableOrRaise(self);
    if (texture == nullptr || !CheckMipLevel(*texture, mipLevel, "SetPixels32"))
        return;
    size_t count = 0;
    const ColorRGBA32* pixels = ArrayStorage<ColorRGBA32>(colors, count);
    const int64_t area = int64_t(blockWidth) * blockHeight;
    if (int64_t(count) < area || area < 0 || area > INT32_MAX)
    {
        char message[128];
        snprintf(message, sizeof(message), "SetPixels32 failed: array of size %d cannot contain %dx%d area", int(count),
                 blockWidth, blockHeight);
        ErrorString(message);
        return;
    }
    texture->SetPixels32Block(x, y, blockWidth, blockHeight, mipLevel, pixels);
}

bool Texture2D_CUSTOM_LoadImage(ScriptingRef<Texture2D> self, ScriptingArrayOf<uint8_t> data)
{
    Texture2D* texture = self.NativeOrRaise();
    if (texture == nullptr)
        return false;
    size_t count = 0;
    const uint8_t* bytes = ArrayStorage<uint8_t>(data, count);
    return texture->LoadEncodedImage(bytes, count);
}

void Texture2D_CUSTOM_LoadRawTextureData(ScriptingRef<Texture2D> self, ScriptingArrayOf<uint8_t> data)
{
    Texture2D* texture = ReadableOrRaise(self);
    if (texture == nullptr)
        return;
    size_t count = 0;
    const uint8_t* bytes = ArrayStorage<uint8_t>(data, count);
    const Orvix::SharedTextureData* current = texture->GetTextureData();
    const size_t needed = current != nullptr ? size_t(current->GetImageSize()) * current->GetImageCount() : 0;
    if (count < needed)
    {
        RaiseOrvixException("LoadRawTextureData: not enough data provided (will result in overread).");
        return;
    }
    if (needed != 0)
        memcpy(texture->MakeDataUnique()->GetWritableData(), bytes, needed);
}

ScriptingArrayOf<ColorRGBAf> Texture2D_CUSTOM_GetPixels(ScriptingRef<Texture2D> self, int x, int y, int blockWidth, int blockHeight,
                                            int mipLevel)
{
    Texture2D* texture = ReadableOrRaise(self);
    if (texture == nullptr)
        return nullptr;
    const int64_t area = int64_t(blockWidth) * blockHeight;
    ScriptingArrayPtr array = ScriptingArrayNew(GetMonoManager().GetCommonClasses().color, sizeof(ColorRGBAf),
                                                area > 0 && area <= INT32_MAX ? size_t(area) : 0);
    size_t count = 0;
    ColorRGBAf* out = ArrayStorage<ColorRGBAf>(array, count);
    if (out != nullptr)
        texture->GetPixels(x, y, blockWidth, blockHeight, mipLevel, out, 0);
    return array;
}

ScriptingArrayOf<ColorRGBA32> Texture2D_CUSTOM_GetPixels32(ScriptingRef<Texture2D> self, int mipLevel)
{
    Texture2D* texture = ReadableOrRaise(self);
    if (texture == nullptr || !CheckMipLevel(*texture, mipLevel, "GetPixels32"))
        return nullptr;
    const int block = Orvix::GetTextureFormatBlockWidth(texture->GetTextureFormatOrDefault());
    const int levelWidth = texture->GetDataWidth() >> mipLevel, levelHeight = texture->GetDataHeight() >> mipLevel;
    const int width = levelWidth > block ? levelWidth : block;
    const int height = levelHeight > block ? levelHeight : block;
    ScriptingArrayPtr array =
        ScriptingArrayNew(GetMonoManager().GetCommonClasses().color32, sizeof(ColorRGBA32), size_t(width) * height);
    size_t count = 0;
    ColorRGBA32* out = ArrayStorage<ColorRGBA32>(array, count);
    if (out != nullptr)
        texture->GetPixels32(mipLevel, out, int(count));
    return array;
}

void Texture2D_CUSTOM_Apply(ScriptingRef<Texture2D> self, bool updateMipmaps, bool makeNoLongerReadable)
{
    if (Texture2D* texture = ReadableOrRaise(self))
        texture->ApplyFromScript(updateMipmaps, makeNoLongerReadable);
}

bool Texture2D_CUSTOM_Resize(ScriptingRef<Texture2D> self, int width, int height, ScriptingEnum<ManagedEnum::TextureFormat> format, bool hasMipMap)
{
    Texture2D* texture = self.NativeOrRaise();
    return texture != nullptr && texture->Resize(width, height, format, hasMipMap);
}

bool Texture2D_CUSTOM_Internal_ResizeWH(ScriptingRef<Texture2D> self, int width, int height)
{
    Texture2D* texture = ReadableOrRaise(self);
    return texture != nullptr &&
           texture->Resize(width, height, texture->GetTextureFormatOrDefault(), texture->HasMipMap());
}

ScriptingArrayOf<uint8_t> Texture2D_CUSTOM_EncodeToPNG(ScriptingRef<Texture2D> self)
{
    Texture2D* texture = ReadableOrRaise(self);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (texture == nullptr || !texture->EncodeToPNG(bytes))
        return nullptr;
    return BytesToScriptingArray(bytes);
}

ScriptingArrayOf<uint8_t> Texture2D_CUSTOM_EncodeToJPG(ScriptingRef<Texture2D> self, int quality)
{
    Texture2D* texture = ReadableOrRaise(self);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (texture == nullptr || !texture->EncodeToJPG(bytes, quality))
        return nullptr;
    return BytesToScriptingArray(bytes);
}

void Texture2D_CUSTOM_INTERNAL_CALL_Compress(ScriptingRef<Texture2D> self, bool highQuality)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Texture2D* texture = NativeOrRaise<Texture2D>(self))
        texture->Compress(highQuality);
    ORVIX_ICALL_GUARD_END
}

// The source rectangle's corners are truncated toward zero.
void Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels(ScriptingRef<Texture2D> self, const Rectf* source, int destX, int destY,
                                               bool updateMips)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Texture2D* texture = ReadableOrRaise(self))
        texture->ReadPixels(0, int(source->x), int(source->y), int(source->width), int(source->height), destX, destY,
                            IsGfxDevicePresent() && GetGfxDevice().GetInvertProjection(), updateMips);
    ORVIX_ICALL_GUARD_END
}

// Unreadable sources are left out of the atlas with an error; their
// rectangles, like those of null entries, are zero. A negative padding
// packs as none: the packer's splits only shrink for padding of 0 or more.
ScriptingArrayOf<Rectf> Texture2D_CUSTOM_PackTextures(ScriptingRef<Texture2D> self, ScriptingArrayOf<Texture2D> textures, int padding,
                                                int maxAtlasSize, bool makeNoLongerReadable)
{
    ORVIX_ICALL_GUARD_BEGIN
    Texture2D* atlas = self.NativeOrRaise();
    if (atlas == nullptr)
        return nullptr;
    const size_t count = textures != nullptr ? GetScriptingArrayLength(textures) : 0;
    std::vector<Texture2D*> sources(count, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        Texture2D* texture = ObjectCast<Texture2D>(ScriptingObjectToObject(ScriptingArrayGetObject(textures, i)));
        if (texture != nullptr && !texture->IsReadable())
        {
            ErrorString("Texture atlas needs textures to have Readable flag set!");
            texture = nullptr;
        }
        sources[i] = texture;
    }
    ScriptingArrayPtr rects = ScriptingArrayNew(GetMonoManager().GetCommonClasses().rect, sizeof(Rectf), count);
    size_t length = 0;
    Rectf* out = ArrayStorage<Rectf>(rects, length);
    if (!Texture2D::PackAtlas(*atlas, maxAtlasSize, int(count), sources.data(), out, padding > 0 ? padding : 0, true,
                              makeNoLongerReadable))
        return nullptr;
    return rects;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// --- Cubemap: the Texture2D pixel calls with the face as the image ---------------------------

void Cubemap_CUSTOM_Internal_Create(ScriptingRef<Cubemap> mono, int size, ScriptingEnum<ManagedEnum::TextureFormat> format, bool mipChain)
{
    ORVIX_ICALL_GUARD_BEGIN
    Cubemap* texture = NewObjectWithLabel<Cubemap>(kMemBaseObject);
    if (texture == nullptr || Object::AssignNewInstanceID(texture) == nullptr)
        return;
    texture->Reset();
    FinishTextureFromScript(mono, texture, texture->InitTexture(size, size, format, mipChain ? kTextureInitMipMaps : 0, 6, 0));
    ORVIX_ICALL_GUARD_END
}

void Cubemap_CUSTOM_INTERNAL_CALL_SetPixel(ScriptingRef<Cubemap> self, ScriptingEnum<ManagedEnum::CubemapFace> face, int x, int y, const ColorRGBAf* color)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Texture2D* texture = ReadableOrRaise(self))
        texture->SetPixel(face, x, y, *color);
    ORVIX_ICALL_GUARD_END
}

ColorRGBAf Cubemap_CUSTOM_GetPixel(ScriptingRef<Cubemap> self, ScriptingEnum<ManagedEnum::CubemapFace> face, int x, int y)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Texture2D* texture = ReadableOrRaise(self))
        return texture->GetPixel(face, x, y);
    ORVIX_ICALL_GUARD_END
    return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

namespace
{
// The side of a face at the mip level.
int CubeFaceSize(const Texture2D& texture, int mipLevel)
{
    const int size = texture.GetDataWidth() >> (mipLevel & 31);
    return size > 1 ? size : 1;
}
}

ScriptingArrayOf<ColorRGBAf> Cubemap_CUSTOM_GetPixels(ScriptingRef<Cubemap> self, ScriptingEnum<ManagedEnum::CubemapFace> face, int mipLevel)
{
    ORVIX_ICALL_GUARD_BEGIN
    Texture2D* texture = ReadableOrRaise(self);
    if (texture == nullptr)
        return nullptr;
    const int size = CubeFaceSize(*texture, mipLevel);
    ScriptingArrayPtr array =
        ScriptingArrayNew(GetMonoManager().GetCommonClasses().color, sizeof(ColorRGBAf), size_t(size) * size);
    size_t count = 0;
    ColorRGBAf* out = ArrayStorage<ColorRGBAf>(array, count);
    if (out != nullptr)
        texture->GetPixels(0, 0, size, size, mipLevel, out, face);
    return array;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void Cubemap_CUSTOM_SetPixels(ScriptingRef<Cubemap> self, ScriptingArrayOf<ColorRGBAf> colors, ScriptingEnum<ManagedEnum::CubemapFace> face, int mipLevel)
{
    ORVIX_ICALL_GUARD_BEGIN
    Texture2D* texture = ReadableOrRaise(self);
    if (texture == nullptr)
        return;
    const int size = CubeFaceSize(*texture, mipLevel);
    size_t count = 0;
    const ColorRGBAf* pixels = ArrayStorage<ColorRGBAf>(colors, count);
    texture->SetPixels(0, 0, size, size, int(count), pixels, mipLevel, face);
    ORVIX_ICALL_GUARD_END
}

// Unlike Texture2D.Apply, a compressed cube map is not spared the mip rebuild.
void Cubemap_CUSTOM_Apply(ScriptingRef<Cubemap> self, bool updateMips, bool makeNoLongerReadable)
{
    ORVIX_ICALL_GUARD_BEGIN
    Texture2D* texture = ReadableOrRaise(self);
    if (texture == nullptr)
        return;
    if (makeNoLongerReadable)
        texture->MarkNoLongerReadable();
    if (updateMips)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    ORVIX_ICALL_GUARD_END
}

ORVIX_BINDING_GET(Cubemap, Cubemap_Get_Custom_PropFormat, ScriptingEnum<ManagedEnum::TextureFormat>, native->GetTextureFormatOrDefault())

void Cubemap_CUSTOM_SmoothEdges(ScriptingRef<Cubemap> self, int smoothRegionWidthInPixels)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Cubemap* texture = self.NativeOrRaise())
        texture->SmoothEdges(smoothRegionWidthInPixels);
    ORVIX_ICALL_GUARD_END
}

void RegisterInternalCalls_OrvixEngineTexture()
{
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.Texture", "masterTextureLimit", Texture_Get_Custom_PropMasterTextureLimit,
                            Texture_Set_Custom_PropMasterTextureLimit),
        ORVIX_BIND_PROPERTY("OrvixEngine.Texture", "anisotropicFiltering", Texture_Get_Custom_PropAnisotropicFiltering,
                            Texture_Set_Custom_PropAnisotropicFiltering),
        BindInternalCall("OrvixEngine.Texture::SetGlobalAnisotropicFilteringLimits",
                         &Texture_CUSTOM_SetGlobalAnisotropicFilteringLimits),
        BindInternalCall("OrvixEngine.Texture::Internal_GetWidth", &Texture_CUSTOM_Internal_GetWidth),
        BindInternalCall("OrvixEngine.Texture::Internal_GetHeight", &Texture_CUSTOM_Internal_GetHeight),
        ORVIX_BIND_PROPERTY("OrvixEngine.Texture", "filterMode", Texture_Get_Custom_PropFilterMode,
                            Texture_Set_Custom_PropFilterMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.Texture", "anisoLevel", Texture_Get_Custom_PropAnisoLevel,
                            Texture_Set_Custom_PropAnisoLevel),
        ORVIX_BIND_PROPERTY("OrvixEngine.Texture", "wrapMode", Texture_Get_Custom_PropWrapMode,
                            Texture_Set_Custom_PropWrapMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.Texture", "mipMapBias", Texture_Get_Custom_PropMipMapBias,
                            Texture_Set_Custom_PropMipMapBias),
        BindInternalCall("OrvixEngine.Texture::get_texelSize", &Texture_Get_Custom_PropTexelSize),
        BindInternalCall("OrvixEngine.Texture::GetNativeTexturePtr", &Texture_CUSTOM_GetNativeTexturePtr),
        BindInternalCall("OrvixEngine.Texture::GetNativeTextureID", &Texture_CUSTOM_GetNativeTextureID),
        BindInternalCall("OrvixEngine.Texture2D::Internal_Create", &Texture2D_CUSTOM_Internal_Create),
        BindInternalCall("OrvixEngine.Texture2D::get_mipmapCount", &Texture2D_Get_Custom_PropMipmapCount),
        BindInternalCall("OrvixEngine.Texture2D::get_format", &Texture2D_Get_Custom_PropFormat),
        BindInternalCall("OrvixEngine.Texture2D::get_whiteTexture", &Texture2D_Get_Custom_PropWhiteTexture),
        BindInternalCall("OrvixEngine.Texture2D::get_blackTexture", &Texture2D_Get_Custom_PropBlackTexture),
        BindInternalCall("OrvixEngine.Texture2D::UpdateExternalTexture", &Texture2D_CUSTOM_UpdateExternalTexture),
        BindInternalCall("OrvixEngine.Texture2D::INTERNAL_CALL_SetPixel", &Texture2D_CUSTOM_INTERNAL_CALL_SetPixel),
        BindInternalCall("OrvixEngine.Texture2D::GetPixel", &Texture2D_CUSTOM_GetPixel),
        BindInternalCall("OrvixEngine.Texture2D::GetPixelBilinear", &Texture2D_CUSTOM_GetPixelBilinear),
        BindInternalCall("OrvixEngine.Texture2D::SetPixels", &Texture2D_CUSTOM_SetPixels),
        BindInternalCall("OrvixEngine.Texture2D::SetAllPixels32", &Texture2D_CUSTOM_SetAllPixels32),
        BindInternalCall("OrvixEngine.Texture2D::SetBlockOfPixels32", &Texture2D_CUSTOM_SetBlockOfPixels32),
        BindInternalCall("OrvixEngine.Texture2D::LoadImage", &Texture2D_CUSTOM_LoadImage),
        BindInternalCall("OrvixEngine.Texture2D::LoadRawTextureData", &Texture2D_CUSTOM_LoadRawTextureData),
        BindInternalCall("OrvixEngine.Texture2D::GetPixels", &Texture2D_CUSTOM_GetPixels),
        BindInternalCall("OrvixEngine.Texture2D::GetPixels32", &Texture2D_CUSTOM_GetPixels32),
        BindInternalCall("OrvixEngine.Texture2D::Apply", &Texture2D_CUSTOM_Apply),
        BindInternalCall("OrvixEngine.Texture2D::Resize", &Texture2D_CUSTOM_Resize),
        BindInternalCall("OrvixEngine.Texture2D::Internal_ResizeWH", &Texture2D_CUSTOM_Internal_ResizeWH),
        BindInternalCall("OrvixEngine.Texture2D::EncodeToPNG", &Texture2D_CUSTOM_EncodeToPNG),
        BindInternalCall("OrvixEngine.Texture2D::EncodeToJPG", &Texture2D_CUSTOM_EncodeToJPG),
        BindInternalCall("OrvixEngine.Texture2D::INTERNAL_CALL_Compress", &Texture2D_CUSTOM_INTERNAL_CALL_Compress),
        BindInternalCall("OrvixEngine.Texture2D::INTERNAL_CALL_ReadPixels", &Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels),
        BindInternalCall("OrvixEngine.Texture2D::PackTextures", &Texture2D_CUSTOM_PackTextures),
        BindInternalCall("OrvixEngine.Cubemap::Internal_Create", &Cubemap_CUSTOM_Internal_Create),
        BindInternalCall("OrvixEngine.Cubemap::INTERNAL_CALL_SetPixel", &Cubemap_CUSTOM_INTERNAL_CALL_SetPixel),
        BindInternalCall("OrvixEngine.Cubemap::GetPixel", &Cubemap_CUSTOM_GetPixel),
        BindInternalCall("OrvixEngine.Cubemap::GetPixels", &Cubemap_CUSTOM_GetPixels),
        BindInternalCall("OrvixEngine.Cubemap::SetPixels", &Cubemap_CUSTOM_SetPixels),
        BindInternalCall("OrvixEngine.Cubemap::Apply", &Cubemap_CUSTOM_Apply),
        BindInternalCall("OrvixEngine.Cubemap::get_format", &Cubemap_Get_Custom_PropFormat),
        BindInternalCall("OrvixEngine.Cubemap::SmoothEdges", &Cubemap_CUSTOM_SmoothEdges),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
