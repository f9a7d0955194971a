/*
 * Validates texture parameters and stored headers, works out image sizes and upload levels, and
 * picks a decoder for image files. The stored-data check builds on the size calculation and runs
 * from header ranges to byte counts, so later steps work with values already found in range.
 * Nothing is kept between calls; results go back through return values, the size reference, or the
 * image or target passed in.
 */
#include "Runtime/Textures/Data/TextureData.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Images/ImageCodecs.h"

namespace Orvix
{
namespace
{
// Levels the master texture limit never skips below, in pixels a side.
const int kMasterLimitSmallestSide = 8;

// Side of a level after the given halvings, at least 1: 20 after two gives 5, after five gives 1.
// A size of 0 also gives 1, and the test on levels avoids shifting by 31 or more.
int HalveToOne(int size, int levels)
{
    const int halved = levels < 31 ? size >> levels : 0;
    return halved > 1 ? halved : 1;
}
}

// Sides of 0 pass. The size is tested before the format, so only the first problem is reported.
bool CheckTextureParameters(int width, int height, int format, int context)
{
    // Unsigned: a negative width is out of range too.
    if (uint32_t(width) > uint32_t(kMaxTextureSide) || height < 0 || height > kMaxTextureSide)
    {
        ErrorStringWithContext("Texture has out of range width / height", context);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringWithContext("TextureFormat is invalid!", context);
        return false;
    }
    return true;
}

// imageSize is written even when the result is false. A negative imageCount counts as 0.
bool ComputeTextureImageSize(int width, int height, int format, bool mipMaps, int imageCount, int64_t& imageSize)
{
    imageSize = mipMaps ? GetFullMipChainByteSize(width, height, format) : GetTextureByteSize(width, height, format);
    // Adds the same spare pixel as SharedTextureData::Create, so the total compared here is the
    // buffer size it would allocate for images of this size.
    const int64_t total = imageSize * (imageCount > 0 ? imageCount : 0) +
                          (IsCompressedTextureFormat(format) ? 0 : BytesPerPixelOfFormat(format));
    return imageSize <= INT32_MAX && total <= INT32_MAX;
}

bool CheckStoredTextureData(const char* textureName, int width, int height, int format, bool mipMaps,
                            int completeImageSize, int imageCount, uint64_t byteCount)
{
    char message[512];
    const char* name = textureName != nullptr ? textureName : "";
    // A side of 0 with the other not would be read as one pixel wide over
    // bytes sized for none; an empty texture has both at 0.
    if (width < 0 || height < 0 || width > kMaxTextureSide || height > kMaxTextureSide || (width == 0) != (height == 0) ||
        !IsValidTextureFormat(format) || imageCount < 0 || completeImageSize < 0)
    {
        snprintf(message, sizeof(message),
                 "Texture2D '%s': stored header is out of range (m_Width %d, m_Height %d, m_TextureFormat %d, "
                 "m_ImageCount %d, m_CompleteImageSize %d)",
                 name, width, height, format, imageCount, completeImageSize);
        ErrorString(message);
        return false;
    }
    int64_t chain = 0;
    if (!ComputeTextureImageSize(width, height, format, mipMaps, imageCount, chain))
    {
        snprintf(message, sizeof(message), "Texture2D '%s': stored %d images of %d x %d (format %d) are too large", name,
                 imageCount, width, height, format);
        ErrorString(message);
        return false;
    }
    // Only a smaller size is refused; a larger one leaves unused bytes after each chain.
    if (completeImageSize < chain)
    {
        snprintf(message, sizeof(message),
                 "Texture2D '%s': stored m_CompleteImageSize %d is smaller than the %d x %d %s (format %d) it "
                 "describes, %" PRId64 " bytes",
                 name, completeImageSize, width, height, mipMaps ? "mip chain" : "image", format, chain);
        ErrorString(message);
        return false;
    }
    // Multiplied in 64 bits, as two 32-bit values can exceed an int. The match must be exact: 6
    // images of 84 bytes need 504, and 505 is refused too.
    const uint64_t expected = uint64_t(imageCount) * uint64_t(completeImageSize);
    if (byteCount != expected)
    {
        snprintf(message, sizeof(message),
                 "Texture2D '%s': stored image data holds %" PRIu64 " bytes, but m_ImageCount %d x "
                 "m_CompleteImageSize %d needs %" PRIu64,
                 name, byteCount, imageCount, completeImageSize, expected);
        ErrorString(message);
        return false;
    }
    return true;
}

// Skips levels in two passes, first for the quality limit and then for the device maximum, and
// derives the other fields from the final skip. The last level is never skipped, so a texture
// without mip maps stays at level 0.
Texture2DUploadLevels ComputeTexture2DUploadLevels(int width, int height, int format, int mipCount, int masterLimit,
                                                   int maxTextureSize)
{
    Texture2DUploadLevels levels = {0, width, height, mipCount, 0, false};
    const int lastLevel = mipCount - 1;
    int skip = 0;
    for (int n = 1; n <= masterLimit && n <= lastLevel; ++n)
    {
        // Both sides must stay at 8 or more. For 64 x 16 with a limit of 3, level 1 is 32 x 8 and
        // counts, level 2 is 16 x 4 and does not, so one level is skipped.
        if (HalveToOne(width, n) >= kMasterLimitSmallestSide && HalveToOne(height, n) >= kMasterLimitSmallestSide)
            skip = n;
    }
    // Continues from the levels already skipped, without the 8-pixel floor: 4096 x 4096 with a
    // full chain and a maximum of 1024 ends at level 2.
    while (skip < lastLevel && (HalveToOne(width, skip) > maxTextureSize || HalveToOne(height, skip) > maxTextureSize))
        ++skip;
    levels.skippedLevels = skip;
    levels.width = HalveToOne(width, skip);
    levels.height = HalveToOne(height, skip);
    levels.mipCount = mipCount - skip;
    // Measured from the original size, because the skipped levels still lie in front of the first
    // one sent.
    levels.byteOffset = GetMipChainByteSize(width, height, format, skip);
    // Happens when the chain ends too early, as with a single 4096-pixel level and a maximum of
    // 2048.
    levels.fallbackPixel = levels.width > maxTextureSize || levels.height > maxTextureSize;
    return levels;
}

void FillLoadImagePlaceholder(const ImageView& image)
{
    // Rows bottom first; 'R' red, '.' white.
    static const char* const kRows[kLoadImagePlaceholderSize] = {
        "...RR...", "...RR...", "........", "...RR...", "....RR..", ".RR..RR.", ".RR..RR.", "..RRRR..",
    };
    // The loops write three bytes a pixel over 8 x 8 pixels, so another format or a smaller image
    // is left untouched. In a larger image only the first 8 rows and columns change.
    if (image.GetData() == nullptr || image.GetFormat() != kTexFormatRGB24 ||
        image.GetWidth() < kLoadImagePlaceholderSize || image.GetHeight() < kLoadImagePlaceholderSize)
        return;
    for (int y = 0; y < kLoadImagePlaceholderSize; ++y)
    {
        // Asks the image for each row, so its row size need not be 24 bytes.
        uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < kLoadImagePlaceholderSize; ++x)
        {
            const bool red = kRows[y][x] == 'R';
            row[x * 3 + 0] = 255;
            row[x * 3 + 1] = red ? 0 : 255;
            row[x * 3 + 2] = red ? 0 : 255;
        }
    }
}

bool DecodeImageData(const uint8_t* data, size_t size, ImageDecodeTarget& target)
{
    // Must come before the format tests, which read the first byte.
    if (data == nullptr || size == 0)
    {
        ErrorString("LoadImage: no image data");
        return false;
    }
    // One byte only chooses the decoder; whether the rest is valid shows in the decoder's own
    // result.
    if (data[0] == 0xFF)
        return DecodeJPEGImage(data, size, target);
    if (data[0] == 0x89)
        return DecodePNGImage(data, size, target);
    char message[128];
    snprintf(message, sizeof(message), "LoadImage: data is neither PNG nor JPEG (first byte 0x%02X)", data[0]);
    ErrorString(message);
    return false;
}
}
