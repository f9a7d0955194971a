// Texture2D::ReadPixels: the active render target's pixels into a texture image.

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormats.h"

namespace
{
// Compressed and other formats are refused before the device is asked to write into the image.
bool IsReadPixelsFormat(int format)
{
    return format == Orvix::kTexFormatARGB32 || format == Orvix::kTexFormatRGB24 || format == Orvix::kTexFormatRGBAFloat ||
           format == Orvix::kTexFormatRGBAHalf;
}
}

void Texture2D::ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flipped,
                           bool updateMips)
{
    // A zero width or height passes this test and is reported as out of bounds after the clipping
    // below.
    if (width < 0 || height < 0)
    {
        ErrorStringWithContext("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    // An active render texture can be read at any time, but the system frame buffer just inside a
    // frame.
    if (device.GetActiveRenderTexture() == nullptr && !device.IsInsideFrame())
    {
        ErrorStringWithContext("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
                               GetInstanceID());
        return;
    }
    if (image < 0 || image >= GetImageCount())
    {
        char message[128];
        snprintf(message, sizeof(message), "ReadPixels called on undefined image %d (valid values are 0 - %d", image,
                 GetImageCount() - 1);
        ErrorStringWithContext(message, GetInstanceID());
        return;
    }
    if (!IsReadPixelsFormat(GetTextureFormatOrDefault()))
    {
        ErrorStringWithContext("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf",
                               GetInstanceID());
        return;
    }
    // Clipped to the texture; nothing of it inside is an error. The sums are
    // taken in 64 bits: a script's destination near the int limit must not wrap into range.
    if (int64_t(destX) + width > m_DataWidth)
        width = int(std::max<int64_t>(int64_t(m_DataWidth) - destX, 0));
    // With a data height of 64, destY 48 and height 32 leave 16 rows. destY 70 gives -6, raised to
    // 0, which the next test rejects.
    if (int64_t(destY) + height > m_DataHeight)
        height = int(std::max<int64_t>(int64_t(m_DataHeight) - destY, 0));
    // A negative destination is an error and is not clipped, since clipping it would also have to
    // move the source rectangle.
    if (destX < 0 || destY < 0 || width <= 0 || height <= 0)
    {
        ErrorStringWithContext("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    // Pixels go to level 0 of the chosen image. An image without data ends the call silently.
    const Orvix::ImageView level = GetWritableImageView(image, 0);
    if (level.GetData() == nullptr)
        return;
    // The device takes its own view type. This one points at the same memory and uses the same row
    // size, so the device writes straight into the texture's data and nothing has to be copied
    // back.
    ImageView target(level.GetWidth(), level.GetHeight(), level.GetRowBytes(), level.GetFormat(), level.GetData());
    // The devices here never flip the projection, so rows always come bottom up.
    (void)flipped;
    device.ReadPixelsToImage(target, x, y, width, height, destX, destY);
    // The lower levels are derived from level 0, so they are rebuilt after the read, and only if
    // the texture has a chain.
    if (updateMips && HasMipMap())
        RebuildMipMap();
}
