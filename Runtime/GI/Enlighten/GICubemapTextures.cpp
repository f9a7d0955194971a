/*
 * Backs the GI kit's cube map requests with engine cubemaps and carries what is written into their
 * pixels over to the graphics texture. The allocator makes a cubemap and returns a handle owning
 * an updater, which gives out face addresses and a row pitch for direct writes. EndUpdate then
 * uploads at once on the main thread, or leaves a flag for UploadIfPending. The updater keeps only
 * the texture's instance ID and looks it up at each use, so a texture destroyed elsewhere leaves
 * nothing to write or upload.
 */
#include "Runtime/GI/Enlighten/GICubemapTextures.h"

#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/GI/Enlighten/GITextures.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Texture/Cubemap.h"

OrvixGPUCubeMapTextureUpdater::OrvixGPUCubeMapTextureUpdater(Cubemap& texture, int format)
    : m_Texture(texture.GetInstanceID()), m_RowPitch(0), m_MipLevels(texture.GetMipCount()), m_Format(format)
{
    Orvix::SharedTextureData* data = texture.GetTextureData() != nullptr ? texture.MakeDataUnique() : nullptr;
    // The six faces lie one image size apart in a single block, so face 2 starts two image sizes
    // in.
    for (int face = 0; face < 6; ++face)
        m_Faces[face] = data != nullptr ? data->GetWritableData() + data->GetImageSize() * face : nullptr;
    m_RowPitch = texture.GetDataWidth() *
                 Orvix::BytesPerPixelOfFormat(data != nullptr ? data->GetFormat() : Orvix::kTexFormatARGB32);
}

OrvixGPUCubeMapTextureUpdater::~OrvixGPUCubeMapTextureUpdater()
{
    if (Object* texture = Object::IDToPointer(m_Texture))
        DestroySingleObject(texture);
}

void* OrvixGPUCubeMapTextureUpdater::GetFaceAddress(int face)
{
    // The faces lie in the texture's pixels, which go with a texture
    // destroyed elsewhere.
    if (face < 0 || face >= 6 || Object::IDToPointer(m_Texture) == nullptr)
        return nullptr;
    return m_Faces[face];
}

void OrvixGPUCubeMapTextureUpdater::EndUpdate()
{
    if (!CurrentThreadIsMainThread())
    {
        m_UploadPending.store(true);
        return;
    }
    Upload();
}

void OrvixGPUCubeMapTextureUpdater::UploadIfPending()
{
    // Reading and clearing the flag in one step means that an EndUpdate arriving during the upload
    // sets it again for the next call.
    if (m_UploadPending.exchange(false))
        Upload();
}

void OrvixGPUCubeMapTextureUpdater::Upload()
{
    if (Cubemap* texture = ObjectCast<Cubemap>(Object::IDToPointer(m_Texture)))
        texture->UpdateImageDataDontTouchMipmap();
}

OrvixGPUTexture::~OrvixGPUTexture()
{
    if (m_Updater != nullptr)
        m_Updater->Release();
}

Enlighten::IGpuTexture* OrvixGPUTextureAllocator::CreateCubeMapTexture(int faceSize, int format)
{
    Cubemap* texture = CreateGICubemap(faceSize, Orvix::kTexFormatRGBA32, kGILightmapEncodingRGBM, true);
    if (texture == nullptr)
    {
        ErrorString("Error allocating texture for dynamic cubemap.");
        return nullptr;
    }
    return new (std::nothrow) OrvixGPUTexture(new OrvixGPUCubeMapTextureUpdater(*texture, format));
}
