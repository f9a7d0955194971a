/*
 * Keeps the CPU image and device texture of video frames in step, and drives all live video
 * textures together. InitVideoMemory fixes the sizes, allocates the buffer and uploads a black
 * texture; after that, each UploadTextureData call pads the current image and sends it over part
 * of that texture. Constructor and destructor keep a global list, which the update, pause and stop
 * functions walk. Sizes come in three kinds: video (the picture), texture (on the device) and
 * padded (the buffer's row length and uploaded area).
 */
#include "Runtime/Textures/BaseVideoTexture.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCapabilities.h"

namespace
{
const int kInitialSize = 16;
const uint32_t kOpaqueBlack = 0x000000FFu; // ARGB32 bytes 00 00 00 FF

// Every live video texture, in construction order.
std::vector<BaseVideoTexture*>& VideoTextures()
{
    // Being local to the function, the list is built on first use, so a texture constructed during
    // static initialisation finds it ready. It holds plain pointers and owns none of them.
    static std::vector<BaseVideoTexture*> textures;
    return textures;
}

int NextPowerOfTwo(int value)
{
    // Doubles from 1 until the value is reached: 100 gives 128, 64 stays 64, and zero or less
    // gives 0.
    int power = 1;
    while (power < value)
        power <<= 1;
    return value <= 0 ? 0 : power;
}
} // namespace

// Sets placeholder sizes and allocates nothing. Until InitVideoMemory runs, the image pointer is
// null and the padded size 0, so ExtractImage returns false.
BaseVideoTexture::BaseVideoTexture(MemLabelIdentifier label)
    : Texture(label), m_ImageBuffer(nullptr), m_VideoWidth(kInitialSize), m_VideoHeight(kInitialSize),
      m_TextureWidth(kInitialSize), m_TextureHeight(kInitialSize), m_PaddedWidth(0), m_PaddedHeight(0), m_Playing(false),
      m_UpdatedThisFrame(false), m_UsesFrameBuffer(true)
{
    VideoTextures().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    ReleaseVideoMemory();
    std::vector<BaseVideoTexture*>& textures = VideoTextures();
    textures.erase(std::remove(textures.begin(), textures.end(), this), textures.end());
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const bool npot = GetGraphicsCaps().npot != 0;
    m_VideoWidth = width;
    m_VideoHeight = height;
    m_TextureWidth = npot ? width : NextPowerOfTwo(width);
    m_TextureHeight = npot ? height : NextPowerOfTwo(height);
    // One extra column and row repeat the picture's edge, so filtering at it
    // never reads texels no frame wrote.
    m_PaddedWidth = width < m_TextureWidth ? width + 1 : m_TextureWidth;
    m_PaddedHeight = height < m_TextureHeight ? height + 1 : m_TextureHeight;
    SetUVScale(m_TextureWidth > 0 ? float(width) / float(m_TextureWidth) : 1.0f,
               m_TextureHeight > 0 ? float(height) / float(m_TextureHeight) : 1.0f);
    // Texel size follows the video and not the larger texture. An empty video leaves the previous
    // value, which avoids a division by zero.
    if (width > 0 && height > 0)
        SetTexelSize(1.0f / float(width), 1.0f / float(height));

    // Must come before the new allocation: it also clears the image pointer, which stays null when
    // the texture doesn't use the frame buffer.
    ReleaseVideoMemory();
    if (m_UsesFrameBuffer)
    {
        // There is one row more than the padded height, and the image starts after it, so a spare
        // row lies in front of row 0. For a 101 x 64 padded area that is 101 x 65 texels with the
        // image at index 101.
        m_FrameBuffer.assign(size_t(m_PaddedWidth) * size_t(m_PaddedHeight + 1), kOpaqueBlack);
        m_ImageBuffer = m_FrameBuffer.data() + m_PaddedWidth;
    }
    // The device texture at its full size, black until the first frame.
    if (m_TextureWidth > 0 && m_TextureHeight > 0 && IsGfxDevicePresent())
    {
        // Covers the whole texture, since frame uploads touch only the padded area and the rest
        // keeps this black.
        std::vector<uint32_t> black(size_t(m_TextureWidth) * size_t(m_TextureHeight), kOpaqueBlack);
        GetGfxDevice().UploadTexture2D(GetTextureID(), kTexDim2D, reinterpret_cast<const uint8_t*>(black.data()),
                                       black.size() * 4, m_TextureWidth, m_TextureHeight, GetBufferTextureFormat(), 1, 0,
                                       0, GetActiveSamplingColorSpace());
        RecordUploadedTextureID(GetTextureID());
        ApplySettings();
    }
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    // Clearing alone would keep the capacity. The image pointer points into this buffer, so the
    // two are dropped together.
    m_FrameBuffer.clear();
    m_FrameBuffer.shrink_to_fit();
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::UploadTextureData()
{
    // Columns are padded before rows, so the copied last row already carries its extra texel and
    // the corner gets filled too. Rows are m_PaddedWidth texels apart, not m_VideoWidth.
    uint32_t* image = GetImageBuffer();
    if (image == nullptr || m_VideoWidth <= 0 || m_VideoHeight <= 0)
        return;
    // The padding repeats the last column and row.
    if (m_PaddedWidth > m_VideoWidth)
        for (int y = 0; y < m_VideoHeight; ++y)
            image[size_t(y) * m_PaddedWidth + m_VideoWidth] = image[size_t(y) * m_PaddedWidth + m_VideoWidth - 1];
    if (m_PaddedHeight > m_VideoHeight)
        std::memcpy(image + size_t(m_VideoHeight) * m_PaddedWidth, image + size_t(m_VideoHeight - 1) * m_PaddedWidth,
                    size_t(m_PaddedWidth) * 4);
    if (IsGfxDevicePresent())
        GetGfxDevice().UploadTextureSubData2D(GetTextureID(), reinterpret_cast<const uint8_t*>(image),
                                              size_t(m_PaddedWidth) * m_PaddedHeight * 4, 0, 0, 0, m_PaddedWidth,
                                              m_PaddedHeight, GetBufferTextureFormat(), GetActiveSamplingColorSpace());
    // Set even when no device took the data; the next UpdateVideoTextures clears it.
    m_UpdatedThisFrame = true;
}

bool BaseVideoTexture::ExtractImage(std::vector<uint32_t>& out) const
{
    if (m_ImageBuffer == nullptr || m_VideoWidth <= 0 || m_VideoHeight <= 0)
        return false;
    // Drops the padding: for a 100-texel video in 101-texel rows, output rows start every 100
    // texels and source rows every 101. On false, out is untouched.
    out.resize(size_t(m_VideoWidth) * m_VideoHeight);
    for (int y = 0; y < m_VideoHeight; ++y)
        std::memcpy(&out[size_t(y) * m_VideoWidth], m_ImageBuffer + size_t(y) * m_PaddedWidth, size_t(m_VideoWidth) * 4);
    return true;
}

void UpdateVideoTextures()
{
    // A copy: an update may add or remove textures.
    const std::vector<BaseVideoTexture*> textures = VideoTextures();
    for (BaseVideoTexture* texture : textures)
    {
        // Cleared for paused textures as well, and before Update, so a flag set during the update
        // lasts until the next round.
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
        // Each texture is stopped first, then its device copy is released and uploaded again.
        texture->Stop();
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
}

void RegisterClass_BaseVideoTexture()
{
    // The parent class is registered first if it has no record yet, so this works whichever of the
    // two is asked for first.
    if (Object::GetClassRecord(ClassID_Texture) == nullptr)
        RegisterClassByID(ClassID_Texture);
    Object::RegisterClass(ClassID_BaseVideoTexture, ClassID_Texture, "BaseVideoTexture", sizeof(BaseVideoTexture),
                          nullptr, true, false);
}
