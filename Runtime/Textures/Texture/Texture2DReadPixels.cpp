// Texture2D::ReadPixels: the active render target's pixels into a texture image.

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
// The OpenGL ES and Metal devices also read into an alpha-only image.
bool IsReadPixelsFormat(int format, int renderer)
{
    if (format == Orvix::kTexFormatAlpha8)
        return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES30 || renderer == kGfxRendererMetal;
    return format == Orvix::kTexFormatARGB32 || format == Orvix::kTexFormatRGB24 || format == Orvix::kTexFormatRGBAFloat ||
           format == Orvix::kTexFormatRGBAHalf;
}

// A span starting below 0 keeps only its part from 0 on.
void ClipStartAtZero(int& start, int& extent)
{
    if (start >= 0)
        return;
    extent += start;
    start = 0;
}
}

void Texture2D::ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flipped,
                           bool updateMips)
{
    if (destX < 0 || destY < 0 || destX >= m_DataWidth || destY >= m_DataHeight)
    {
        ErrorStringWithContext("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringWithContext("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    // Outside a frame the back buffer holds whatever was presented last:
    // worth a warning to the script, but still what it asked to read.
    if (device.GetActiveRenderTexture() == nullptr && !device.IsInsideFrame())
        ErrorStringWithContext("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
                               GetInstanceID());
    if (image < 0 || image >= GetImageCount())
    {
        char message[128];
        snprintf(message, sizeof(message), "ReadPixels called on undefined image %d (valid values are 0 - %d", image,
                 GetImageCount() - 1);
        ErrorStringWithContext(message, GetInstanceID());
        return;
    }
    if (!IsReadPixelsFormat(GetTextureFormatOrDefault(), device.GetRenderer()))
    {
        ErrorStringWithContext("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf",
                               GetInstanceID());
        return;
    }
    // The back buffer holds the whole window: the script's rectangle is the view's.
    Rectf window;
    if (device.GetActiveRenderTexture() == nullptr && GetCameraServices().GetWindowRect(window))
    {
        x = static_cast<int>(static_cast<float>(x) + window.x);
        y = static_cast<int>(static_cast<float>(y) + window.y);
    }
    // A source rectangle starting left of or below the target reads only its
    // part from 0 on; what reaches past the texture from the destination is cut.
    ClipStartAtZero(x, width);
    ClipStartAtZero(y, height);
    width = std::min(width, m_DataWidth - destX);
    height = std::min(height, m_DataHeight - destY);
    if (width <= 0 || height <= 0)
        return;
    const Orvix::ImageView level = GetWritableImageView(image, 0);
    if (level.GetData() == nullptr)
    {
        ErrorStringWithContext("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    ImageView target(level.GetWidth(), level.GetHeight(), level.GetRowBytes(), level.GetFormat(), level.GetData());
    // A flipped projection drew the rows top down.
    if (device.ReadPixelsToImage(target, x, y, width, height, destX, destY) && flipped)
        Orvix::FlipImageVertically(Orvix::MakeSubImageView(level, destX, destY, width, height));
    if (updateMips && HasMipMap())
        RebuildMipMap();
}
