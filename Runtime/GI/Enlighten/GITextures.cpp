/*
 * Makes the 2D textures and cube maps that the GI code fills itself. Both functions create the
 * object, set its flags, name and encoding, clear its texels and upload them last, so a new
 * texture shows zeros rather than leftover memory.
 */
#include "Runtime/GI/Enlighten/GITextures.h"

#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Texture/Cubemap.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
// Shared by both functions, so the two kinds of texture are hidden in the same way.
const int kGIHideFlags = 61;
}

Texture2D* CreateGITexture2D(int width, int height, int format, int encoding, const char* name)
{
    Texture2D* texture = Texture2D::Create(width, height, format, false, true);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kGIHideFlags);
    texture->SetName(name);
    texture->SetUsageMode(encoding);
    // One zero colour per texel, alpha included; a 4 x 4 texture takes 16 entries.
    const std::vector<ColorRGBA32> zeros(static_cast<size_t>(width) * height, ColorRGBA32(0, 0, 0, 0));
    texture->SetPixels32(0, zeros.data(), static_cast<int>(zeros.size()));
    texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

Cubemap* CreateGICubemap(int faceSize, int format, int encoding, bool mipMaps)
{
    Cubemap* cubemap = NewObjectWithLabel<Cubemap>(kMemBaseObject);
    if (!Texture2D::InitMadeInCode(cubemap, faceSize, faceSize, format, mipMaps, true))
        return nullptr;
    cubemap->SetHideFlags(kGIHideFlags);
    cubemap->SetName("Orvix GI cubemap");
    cubemap->SetUsageMode(encoding);
    cubemap->SetFilterMode(2);
    Orvix::SharedTextureData* data = cubemap->MakeDataUnique();
    // The image size counts one face, hence the factor of 6.
    if (data != nullptr)
        memset(data->GetWritableData(), 0, static_cast<size_t>(data->GetImageSize()) * 6);
    // Must follow the clearing, since it uploads what the texture data holds now.
    cubemap->UpdateImageDataDontTouchMipmap();
    return cubemap;
}
