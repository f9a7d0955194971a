// The textures' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/SoftwareDecompression.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// What the engine asks of textures. Render textures and procedural
// textures answer as the defaults do until they exist.
class TexturesTextureServices : public TextureServices
{
public:
    void UploadPendingTextures() override { Texture2D::UploadPendingTextures(); }
    void ReuploadAllTextures() override { ReloadAllTextures(false, true, false); }
    void SetTextureFilterMode(Object& texture, int filterMode) override
    {
        if (Texture* t = ObjectCast<Texture>(&texture))
            t->SetFilterMode(filterMode);
    }
    bool DecompressTexture(int format, int width, int height, const uint8_t* source, int destinationWidth,
                           int destinationHeight, uint8_t* destination) override
    {
        return Orvix::DecompressCompressedTexture(format, width, height, source, destinationWidth, destinationHeight,
                                                  destination);
    }
    bool ConvertImage(const ImageView& source, ImageView& destination) override
    {
        if (Orvix::GetPixelLayout(source.format).flags == 0 || Orvix::GetPixelLayout(destination.format).flags == 0)
            return false;
        const Orvix::ImageView from(source.width, source.height, source.rowBytes, source.format, source.data);
        const Orvix::ImageView to(destination.width, destination.height, destination.rowBytes, destination.format,
                                  destination.data);
        Orvix::CopyImageConverted(to, from, Orvix::kBlitCopy);
        return true;
    }
    bool GetTextureSize(Object& texture, int& width, int& height) override
    {
        Texture* t = ObjectCast<Texture>(&texture);
        if (t == nullptr)
            return false;
        width = t->GetDataWidth();
        height = t->GetDataHeight();
        return true;
    }
    Object* GetAttenuationTexture() override { return BuiltinTextures::GetAttenuationTexture(); }
    bool GetCubemapTargetInfo(Object& texture, CubemapTargetInfo& out) override
    {
        Texture2D* t = ObjectCast<Texture2D>(&texture);
        if (t == nullptr)
            return false;
        out.dimension = t->GetDimension();
        out.width = t->GetDataWidth();
        out.readable = t->IsReadable();
        out.imageFormat = t->GetTextureData() != nullptr ? t->GetTextureFormatOrDefault() : -1;
        return true;
    }
};

TexturesTextureServices s_TextureServices;
}

void RegisterEngineModule_Textures()
{
    OverrideRegisterClassFunction(ClassID_Texture, &RegisterClass_Texture);
    OverrideRegisterClassFunction(ClassID_Texture2D, &RegisterClass_Texture2D);
    OverrideRegisterClassFunction(ClassID_Cubemap, &RegisterClass_Cubemap);
    AddEngineEventCallback(kEngineEventGraphicsInitialized, &BuiltinTextures::Initialize);
    GetTextureServicesSlot().Install(&s_TextureServices);
}
