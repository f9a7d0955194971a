/*
 * Answers size and classification questions about texture formats from the format number alone,
 * without shared mutable state. Uncompressed sizes come from a table of bytes a pixel, while
 * compressed formats are sized by blocks or by bits with a minimum width and height. The mip
 * functions add up single-image sizes, so a format's padding applies at each level again. Sizes
 * are computed in 64 bits, and the predicates work on ranges of format numbers, so a new or moved
 * number must be checked against each of them.
 */
#include "Runtime/GfxDevice/Formats/TextureFormats.h"

namespace Orvix
{
namespace
{
// Bytes a pixel by format number. Entry 23 holds 12 although 23 is no valid
// format: callers must validate first.
const int kTextureFormatBytesPerPixel[60] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2,   // 0-9
    0, 0, 0, 2, 4, 2, 4, 8, 4, 8,    // 10-19
    16, 2, 0, 12, 0, 0, 0, 0, 0, 0,  // 20-29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    // 30-39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    // 40-49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0};   // 50-59

// Rounds up for values of zero or more: 5 pixels in blocks of 4 give (5 + 3) / 4 = 2 blocks.
int64_t CeilDiv(int64_t value, int64_t divisor)
{
    return (value + divisor - 1) / divisor;
}

int64_t BitsToBytes(int64_t bits)
{
    return (bits + 7) / 8;
}

int64_t MaxOf(int64_t a, int64_t b)
{
    return a > b ? a : b;
}

// The -1 for a side of zero or less lets ComputeMipCount return 0 when no side is positive.
int FloorLog2OrMinusOne(int value)
{
    if (value <= 0)
        return -1;
    int log = 0;
    while (value > 1)
    {
        value >>= 1;
        ++log;
    }
    return log;
}
}

int BytesPerPixelOfFormat(int format)
{
    if (format == kTexFormatBGRA32)
        return 4;
    // Keeps the table index in range; an unknown number reads as 0 bytes a pixel.
    if (format < 0 || format >= 60)
        return 0;
    return kTextureFormatBytesPerPixel[format];
}

int64_t RowBytesOfFormat(int width, int format)
{
    // The width is widened before the multiplication, so the product cannot overflow an int.
    // Compressed formats have 0 in the table and so give 0 here.
    return int64_t(width) * BytesPerPixelOfFormat(format);
}

int64_t GetTextureByteSize(int width, int height, int format)
{
    const int64_t w = width;
    const int64_t h = height;
    switch (format)
    {
        case kTexFormatDXT3:
        case kTexFormatDXT5:
        case kTexFormatATC_RGBA:
            // Partial blocks count as whole ones: a 5 x 5 image takes 2 * 2 blocks of 16 bytes, 64
            // in all.
            return CeilDiv(w, 4) * CeilDiv(h, 4) * 16;
        case kTexFormatDXT1:
        case kTexFormatATC_RGB:
            return CeilDiv(w, 4) * CeilDiv(h, 4) * 8;
        case kTexFormatRaw16:
            return w * h * 2;
        case kTexFormatPVRTC_RGB_2BPP:
        case kTexFormatPVRTC_RGBA_2BPP:
            // The smallest image is stored as 16 x 8 at 2 bits a pixel: 256 bits, or 32 bytes.
            return BitsToBytes(MaxOf(w, 16) * 2 * MaxOf(h, 8));
        case kTexFormatPVRTC_RGB_4BPP:
        case kTexFormatPVRTC_RGBA_4BPP:
            // The minimum is 8 x 8 here, which at 4 bits a pixel is again 32 bytes.
            return BitsToBytes(MaxOf(w, 8) * 4 * MaxOf(h, 8));
        case kTexFormatETC1_RGB:
        case kTexFormatEAC_R11:
        case kTexFormatEAC_R11_SIGNED:
        case kTexFormatETC2_RGB8:
        case kTexFormatETC2_RGB8_A1:
            // Stored sizes are not rounded to whole blocks; files rely on it.
            return BitsToBytes(MaxOf(w, 4) * 4 * MaxOf(h, 4));
        case kTexFormatEAC_RG11:
        case kTexFormatEAC_RG11_SIGNED:
        case kTexFormatETC2_RGBA8:
            return BitsToBytes(MaxOf(w, 4) * 8 * MaxOf(h, 4));
        default:
            break;
    }
    if (format >= kTexFormatASTC_4x4_RGB && format <= kTexFormatASTC_12x12_RGBA)
    {
        const int sides[6] = {4, 5, 6, 8, 10, 12};
        // The RGB and RGBA runs list the same six block sizes in the same order, so the remainder
        // serves both: format 56 gives (56 - 48) % 6 = 2, a side of 6. Reordering the enum would
        // break this.
        const int side = sides[(format - kTexFormatASTC_4x4_RGB) % 6];
        return CeilDiv(w, side) * CeilDiv(h, side) * 16;
    }
    return RowBytesOfFormat(width, format) * h;
}

// The largest side decides: 256 x 64 x 1 has a logarithm of 8 and so 9 levels, down to 1 x 1 x 1.
int ComputeMipCount(int width, int height, int depth)
{
    int largest = FloorLog2OrMinusOne(width);
    const int logHeight = FloorLog2OrMinusOne(height);
    const int logDepth = FloorLog2OrMinusOne(depth);
    if (logHeight > largest)
        largest = logHeight;
    if (logDepth > largest)
        largest = logDepth;
    return largest + 1;
}

int64_t GetMipChainByteSize(int width, int height, int format, int levelCount)
{
    if (width == 0 || height == 0 || levelCount <= 0)
        return 0;
    int64_t total = 0;
    for (int level = 0; level < levelCount; ++level)
    {
        // Shifts past the width's bits leave 0, which the floor of 1 lifts.
        const int levelWidth = level < 31 ? width >> level : 0;
        const int levelHeight = level < 31 ? height >> level : 0;
        // Small levels still cost a whole block: four levels of an 8 x 8 DXT1 image take 32 + 8 +
        // 8 + 8 = 56 bytes.
        total += GetTextureByteSize(levelWidth > 1 ? levelWidth : 1, levelHeight > 1 ? levelHeight : 1, format);
    }
    return total;
}

int64_t GetFullMipChainByteSize(int width, int height, int format)
{
    return GetMipChainByteSize(width, height, format, ComputeMipCount(width, height, 1));
}

// The gaps 0, 23-29 and 37-40 are rejected, as is everything above 59.
bool IsValidTextureFormat(int format)
{
    return (format >= 1 && format <= 22) || (format >= 30 && format <= 36) || (format >= 41 && format <= 59);
}

bool IsCompressedTextureFormat(int format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || (format >= 30 && format <= 36) ||
           (format >= 41 && format <= 59);
}

bool TextureFormatHasAlpha(int format)
{
    switch (format)
    {
        case 1: case 2: case 4: case 5: case 6: case 9: case 11: case 12: case 13: case 14:
        case 17: case 20: case 31: case 33: case 36: case 46: case 47:
            return true;
        default:
            // The ASTC formats without alpha, 48-53, also arrive here and give false.
            return format >= kTexFormatASTC_4x4_RGBA && format <= kTexFormatASTC_12x12_RGBA;
    }
}

bool IsFloatTextureFormat(int format)
{
    return format == kTexFormatARGBFloat || format == kTexFormatRFloat || format == kTexFormatRGFloat ||
           format == kTexFormatRGBAFloat;
}

int GetCompressedBlockSize(int format)
{
    if ((format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || (format >= 34 && format <= 36) ||
        (format >= 41 && format <= 47))
        return 4;
    return 1;
}

// The PVRTC values equal the minimum widths GetTextureByteSize applies.
int GetTextureFormatBlockWidth(int format)
{
    if (format == kTexFormatPVRTC_RGB_2BPP || format == kTexFormatPVRTC_RGBA_2BPP)
        return 16;
    if (format == kTexFormatPVRTC_RGB_4BPP || format == kTexFormatPVRTC_RGBA_4BPP)
        return 8;
    return GetCompressedBlockSize(format);
}

bool IsDepthRenderTextureFormat(int renderTextureFormat)
{
    return renderTextureFormat == 1 || renderTextureFormat == 3;
}

// Both formats that IsDepthRenderTextureFormat accepts are in this list too.
bool RenderTextureFormatNeedsPointFilter(int renderTextureFormat)
{
    return renderTextureFormat == 1 || renderTextureFormat == 2 || renderTextureFormat == 3 ||
           renderTextureFormat == 13 || renderTextureFormat == 15;
}
}
