#pragma once
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Textures/Images/Image.h"

// PNG and JPEG coding over libpng and libjpeg-turbo. Files are top row first;
// engine images are bottom row first, so every coder here flips rows.
// Failures are reported through the logger (what failed and why) and give
// false; nothing is written past the target's view.
namespace Orvix
{
// The largest width or height a file may declare, checked before any pixel
// buffer is allocated: a few bytes must not ask for gigabytes.
const int kMaxDecodedImageSide = 16384;

// Where a decoder writes: told the decoded size and format once the header
// is read, it hands back a view of at least that size (or refuses).
class ImageDecodeTarget
{
public:
    virtual ~ImageDecodeTarget() {}
    // format: kTexFormatARGB32 for PNG, kTexFormatRGB24 for JPEG.
    [[nodiscard]] virtual bool PrepareForDecode(int width, int height, int format, ImageView& view) = 0;
};

// A target that keeps the pixels in an image of its own.
class OwnedImageDecodeTarget : public ImageDecodeTarget
{
public:
    [[nodiscard]] bool PrepareForDecode(int width, int height, int format, ImageView& view) override;
    const OwnedImage& GetImage() const { return m_Image; }

private:
    OwnedImage m_Image;
};

bool IsPNGSignature(const uint8_t* data, size_t size);
[[nodiscard]] bool DecodePNGImage(const uint8_t* data, size_t size, ImageDecodeTarget& target);
[[nodiscard]] bool DecodeJPEGImage(const uint8_t* data, size_t size, ImageDecodeTarget& target);

// Appends to output. PNG: RGBA (colour type 6) for formats with alpha, else RGB.
[[nodiscard]] bool EncodeImageToPNG(const ImageView& image, dynamic_array<uint8_t>& output);
// Quality is clamped by the library to 1..100.
[[nodiscard]] bool EncodeImageToJPEG(const ImageView& image, dynamic_array<uint8_t>& output, int quality);
}
