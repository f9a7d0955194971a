/*
 * Computes the sizes of a video texture and moves frames from CPU memory to the device. Init must
 * succeed before anything else has an effect, since the other methods return at once while there
 * is no image. CreateGfxTexture then makes the full-size texture, and UploadTextureData refreshes
 * its padded corner for each frame, calling PadEdges first.
 */
#include "Runtime/Textures/Video/VideoFrameBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"

namespace
{
const uint32_t kOpaqueBlack = 0x000000FF;

// Rounds up: 100 gives 128, 64 stays 64, and 0 or less gives 0. The loop stops at 1 << 30 because
// one more doubling would overflow int.
int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return value <= 0 ? 0 : result;
}

// One extra column or row is enough for edge filtering, so 100 in a 128 texture gives 101, while
// 128 in 128 gets no padding.
int PaddedSide(int video, int texture)
{
    return video < texture ? video + 1 : texture;
}
}

VideoTextureSizes ComputeVideoTextureSizes(int width, int height, bool npotSupported)
{
    VideoTextureSizes sizes;
    sizes.videoWidth = width;
    sizes.videoHeight = height;
    // Without support for other sides, a 100 x 50 picture gets a 128 x 64 texture, a 101 x 51
    // padded area and a scale of 0.78125 both ways.
    sizes.textureWidth = npotSupported ? width : NextPowerOfTwo(width);
    sizes.textureHeight = npotSupported ? height : NextPowerOfTwo(height);
    sizes.paddedWidth = PaddedSide(width, sizes.textureWidth);
    sizes.paddedHeight = PaddedSide(height, sizes.textureHeight);
    // An empty picture has no scale rather than a division by zero.
    sizes.uvScaleX = sizes.textureWidth > 0 ? float(width) / float(sizes.textureWidth) : 0.0f;
    sizes.uvScaleY = sizes.textureHeight > 0 ? float(height) / float(sizes.textureHeight) : 0.0f;
    return sizes;
}

bool VideoFrameBuffer::Init(const VideoTextureSizes& sizes)
{
    // The old buffer goes before the checks, so a failed Init leaves a null image rather than the
    // previous picture.
    m_Sizes = sizes;
    m_Allocation.reset();
    m_Image = nullptr;
    if (sizes.paddedWidth <= 0 || sizes.paddedHeight <= 0)
    {
        ErrorString("A video texture needs a picture of at least 1 x 1 pixels");
        return false;
    }
    // Checked first because paddedHeight + 1 below is computed in int.
    if (sizes.paddedHeight == INT32_MAX)
    {
        ErrorString("integer overflow in addition");
        return false;
    }
    const uint64_t pixels = uint64_t(sizes.paddedWidth) * uint64_t(sizes.paddedHeight + 1);
    // At 4 bytes a pixel, this limit keeps the byte count within 32 bits.
    if (pixels > 0x3FFFFFFFull)
    {
        ErrorString("integer overflow in multiplication");
        return false;
    }
    m_Allocation.reset(new uint32_t[size_t(pixels)]);
    // One spare row lies before the picture. For a 101 x 51 padded area, 101 x 52 = 5252 pixels
    // are allocated and the image starts at index 101.
    m_Image = m_Allocation.get() + sizes.paddedWidth;
    std::fill(m_Allocation.get(), m_Allocation.get() + size_t(pixels), kOpaqueBlack);
    return true;
}

void VideoFrameBuffer::CreateGfxTexture(GfxDevice& device, TextureID texture, int format, int colorSpace,
                                        bool uploadFrame)
{
    if (m_Image == nullptr)
        return;
    const int width = m_Sizes.textureWidth, height = m_Sizes.textureHeight;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    device.DeleteTexture(texture);
    // With equal sizes the whole buffer goes up here, whatever uploadFrame says.
    if (m_Sizes.paddedWidth == width && m_Sizes.paddedHeight == height)
    {
        device.UploadTexture2D(texture, kTexDim2D, reinterpret_cast<const uint8_t*>(m_Image), bytes, width, height,
                               format, 1, 3, 0, colorSpace);
        return;
    }
    // Frame uploads reach only the padded corner, so the rest of the texture keeps this black.
    std::vector<uint32_t> black(size_t(width) * size_t(height), kOpaqueBlack);
    device.UploadTexture2D(texture, kTexDim2D, reinterpret_cast<const uint8_t*>(black.data()), bytes, width, height,
                           format, 1, 3, 0, colorSpace);
    if (uploadFrame)
        UploadTextureData(device, texture, format, colorSpace);
}

void VideoFrameBuffer::PadEdges()
{
    if (m_Image == nullptr)
        return;
    const int padW = m_Sizes.paddedWidth, padH = m_Sizes.paddedHeight;
    const int w = m_Sizes.videoWidth, h = m_Sizes.videoHeight;
    // The row is copied before the column, so that the column loop, which runs over the new row as
    // well, also fills the corner. For 100 x 50 in 101 x 51, row 49 goes to row 50, then column 99
    // to column 100 in all 51 rows. A padded side above 1 means the picture has at least one row
    // or column to copy from.
    if (h < padH && padH > 1)
        memcpy(m_Image + size_t(h) * size_t(padW), m_Image + size_t(h - 1) * size_t(padW), size_t(padW) * 4);
    if (w < padW && padW > 1)
        for (int y = 0; y < padH; ++y)
            m_Image[size_t(y) * size_t(padW) + size_t(w)] = m_Image[size_t(y) * size_t(padW) + size_t(w - 1)];
}

void VideoFrameBuffer::UploadTextureData(GfxDevice& device, TextureID texture, int format, int colorSpace)
{
    if (m_Image == nullptr)
        return;
    PadEdges();
    const int padW = m_Sizes.paddedWidth, padH = m_Sizes.paddedHeight;
    device.UploadTextureSubData2D(texture, reinterpret_cast<const uint8_t*>(m_Image), size_t(padW) * size_t(padH) * 4,
                                  0, 0, 0, padW, padH, format, colorSpace);
}
