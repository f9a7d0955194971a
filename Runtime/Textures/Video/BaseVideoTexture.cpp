/*
 * Keeps the live video textures in one list and manages each one's picture sizes, CPU frame buffer
 * and device texture. The constructor adds a texture to the list and the destructor takes it out;
 * the free functions walk the list to update, pause, stop, unload or upload the entries. For a
 * source that uses the frame buffer, InitVideoMemory must come first, because it makes the buffer
 * that UploadTextureData and ExtractImage work on. ReleaseVideoMemory drops that buffer alone,
 * while the device texture stays until it is remade or MainThreadCleanup deletes it.
 */
#include "Runtime/Textures/Video/BaseVideoTexture.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"

namespace
{
const int kInitialSize = 16;

// Every live video texture, in construction order.
std::vector<BaseVideoTexture*>& VideoTextures()
{
    // Built on first use, so a texture constructed during static initialisation still finds a
    // ready list.
    static std::vector<BaseVideoTexture*> textures;
    return textures;
}
} // namespace

BaseVideoTexture::BaseVideoTexture(MemLabelIdentifier label)
    : Texture(label), m_Playing(false), m_UpdatedThisFrame(false), m_UsesFrameBuffer(true), m_MadeGfxTexture(false)
{
    m_Sizes.videoWidth = m_Sizes.videoHeight = kInitialSize;
    m_Sizes.textureWidth = m_Sizes.textureHeight = kInitialSize;
    VideoTextures().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    // A virtual call made in a destructor stays in this class, so a derived override of
    // ReleaseVideoMemory does not run here.
    ReleaseVideoMemory();
    std::vector<BaseVideoTexture*>& textures = VideoTextures();
    textures.erase(std::remove(textures.begin(), textures.end(), this), textures.end());
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    ReleaseVideoMemory();
    // Negative sides become 0, for which the buffer's Init fails and no device texture is made.
    m_Sizes = ComputeVideoTextureSizes(std::max(width, 0), std::max(height, 0), GetGraphicsCaps().npot != 0);
    SetUVScale(m_Sizes.uvScaleX, m_Sizes.uvScaleY);
    if (width > 0 && height > 0)
        SetTexelSize(1.0f / float(width), 1.0f / float(height));
    // Sources that give the device texture its pictures themselves make it too.
    if (!m_UsesFrameBuffer || !m_FrameBuffer.Init(m_Sizes) || !IsGfxDevicePresent())
        return;
    // No frame upload is requested, because the buffer is fresh and holds only its black fill.
    m_FrameBuffer.CreateGfxTexture(GetGfxDevice(), GetTextureID(), GetBufferTextureFormat(), GetActiveSamplingColorSpace(),
                                   false);
    m_MadeGfxTexture = true;
    RecordUploadedTextureID(GetTextureID());
    ApplySettings();
}

void BaseVideoTexture::MainThreadCleanup()
{
    // Only a texture made by this class is deleted here. Clearing the flag afterwards keeps a
    // second cleanup from deleting the same ID again.
    if (m_MadeGfxTexture && IsGfxDevicePresent())
        GetGfxDevice().DeleteTexture(GetTextureID());
    m_MadeGfxTexture = false;
    Texture::MainThreadCleanup();
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    m_FrameBuffer = VideoFrameBuffer();
}

void BaseVideoTexture::UploadTextureData()
{
    if (GetImageBuffer() == nullptr)
        return;
    // Without a device the padding is still filled in, and the frame still counts as updated.
    if (IsGfxDevicePresent())
        m_FrameBuffer.UploadTextureData(GetGfxDevice(), GetTextureID(), GetBufferTextureFormat(),
                                        GetActiveSamplingColorSpace());
    else
        m_FrameBuffer.PadEdges();
    m_UpdatedThisFrame = true;
}

bool BaseVideoTexture::ExtractImage(std::vector<uint32_t>& out) const
{
    const uint32_t* image = m_FrameBuffer.GetImageBuffer();
    if (image == nullptr)
        return false;
    const int width = m_Sizes.videoWidth, height = m_Sizes.videoHeight;
    out.resize(size_t(width) * height);
    // Drops the padding: source rows are paddedWidth apart, output rows only width. With a width
    // of 100 padded to 101, row 2 is read from pixel 202 and written at pixel 200.
    for (int y = 0; y < height; ++y)
        std::memcpy(&out[size_t(y) * width], image + size_t(y) * m_Sizes.paddedWidth, size_t(width) * 4);
    return true;
}

void UpdateVideoTextures()
{
    // A copy: an update may add or remove textures.
    const std::vector<BaseVideoTexture*> textures = VideoTextures();
    for (BaseVideoTexture* texture : textures)
    {
        // Cleared for paused textures too, so that an old update does not keep showing as this
        // frame's.
        texture->ClearUpdatedThisFrame();
        if (texture->IsPlaying())
            texture->Update();
    }
}

void PauseVideoTextures()
{
    const std::vector<BaseVideoTexture*> textures = VideoTextures();
    for (BaseVideoTexture* texture : textures)
        texture->Pause();
}

void StopVideoTextures()
{
    const std::vector<BaseVideoTexture*> textures = VideoTextures();
    for (BaseVideoTexture* texture : textures)
    {
        texture->Stop();
        // Both calls are empty in this class and act only where a derived class overrides them.
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
}

void UnloadVideoTexturesFromGfxDevice()
{
    const std::vector<BaseVideoTexture*> textures = VideoTextures();
    for (BaseVideoTexture* texture : textures)
        texture->UnloadFromGfxDevice(false);
}

void UploadVideoTexturesToGfxDevice()
{
    const std::vector<BaseVideoTexture*> textures = VideoTextures();
    for (BaseVideoTexture* texture : textures)
        texture->UploadToGfxDevice();
}

void RegisterClass_BaseVideoTexture()
{
    if (Object::GetClassRecord(ClassID_Texture) == nullptr)
        RegisterClassByID(ClassID_Texture);
    // There is no factory to pass, since Update is pure virtual and the class cannot be
    // instantiated.
    Object::RegisterClass(ClassID_BaseVideoTexture, ClassID_Texture, "BaseVideoTexture", sizeof(BaseVideoTexture),
                          nullptr, true, false);
}
