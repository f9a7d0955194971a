#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

class GfxDevice;

// Sizes of a video texture for a picture of width x height: the device
// texture is rounded up to powers of two when the device has no support for
// other sides; the CPU frame buffer then has one more column and row, which
// repeat the picture's last ones so filtering at the edge reads the picture.
struct VideoTextureSizes
{
    int videoWidth = 0, videoHeight = 0;
    int textureWidth = 0, textureHeight = 0;
    int paddedWidth = 0, paddedHeight = 0;
    float uvScaleX = 0.0f, uvScaleY = 0.0f;
};
VideoTextureSizes ComputeVideoTextureSizes(int width, int height, bool npotSupported);

// The CPU frame buffer frames are written into and uploaded from: padded
// width x (padded height + 1) 32-bit pixels, the picture starting at the
// second row. A fresh buffer holds 0x000000FF in every pixel.
class VideoFrameBuffer
{
public:
    // False (reported, no buffer) for an empty picture or a size that does
    // not fit in memory sizes.
    [[nodiscard]] bool Init(const VideoTextureSizes& sizes);
    uint32_t* GetImageBuffer() { return m_Image; }
    const uint32_t* GetImageBuffer() const { return m_Image; }
    const VideoTextureSizes& GetSizes() const { return m_Sizes; }

    // Makes the device texture: the buffer itself when it has the texture's
    // size, else a black block of the texture's size (then the frame when
    // uploadFrame).
    void CreateGfxTexture(GfxDevice& device, TextureID texture, int format, int colorSpace, bool uploadFrame);
    // Repeats the last column and row into the padding, then uploads the
    // padded rectangle.
    void UploadTextureData(GfxDevice& device, TextureID texture, int format, int colorSpace);
    // The padding copy alone.
    void PadEdges();

private:
    VideoTextureSizes m_Sizes;
    std::unique_ptr<uint32_t[]> m_Allocation;
    uint32_t* m_Image = nullptr;
};
