/*
 * Answers size questions about texture formats: whether one is compressed, how wide its blocks are
 * and how many bytes an image or a row takes. A format is handled as fixed 4x4 blocks, PVRTC, ASTC
 * or plain pixels, and the helpers at the top decide which. GetTextureByteSize tests the groups in
 * that order and falls through to bytes per pixel, so an unknown format ends up as 0 bytes.
 */
#include "Runtime/GfxDevice/TextureFormat.h"

namespace
{
// Bytes of one 4x4 block of the block-compressed formats; 0 for the others.
int GetFourByFourBlockBytes(int format)
{
    switch (format)
    {
        case kTexFormatDXT1:
        case kTexFormatETC_RGB4:
        case kTexFormatATC_RGB4:
        case kTexFormatEAC_R:
        case kTexFormatEAC_R_SIGNED:
        case kTexFormatETC2_RGB:
        case kTexFormatETC2_RGBA1:
            return 8;
        case kTexFormatDXT3:
        case kTexFormatDXT5:
        case kTexFormatATC_RGBA8:
        case kTexFormatEAC_RG:
        case kTexFormatEAC_RG_SIGNED:
        case kTexFormatETC2_RGBA8:
            return 16;
        default:
            return 0;
    }
}

bool IsPVRTCFormat(int format)
{
    // A range test, so it holds only while the four PVRTC values stay consecutive in the enum.
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

bool IsASTCFormat(int format)
{
    return format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12;
}

// ASTC block sides of the six sizes (4x4 ... 12x12), the RGB and RGBA ranges alike.
int GetASTCBlockSide(int format)
{
    const int sides[6] = {4, 5, 6, 8, 10, 12};
    // The caller must have checked IsASTCFormat. Format 51 gives (51 - 48) % 6 = 3, side 8; format
    // 57 gives 9 % 6 = 3 as well.
    return sides[(format - kTexFormatASTC_RGB_4x4) % 6];
}
}

bool IsCompressedTextureFormat(int format)
{
    return GetFourByFourBlockBytes(format) != 0 || IsPVRTCFormat(format) || IsASTCFormat(format);
}

int GetBytesPerPixel(int format)
{
    switch (format)
    {
        case kTexFormatAlpha8: return 1;
        case kTexFormatARGB4444:
        case kTexFormatRGB565:
        case kTexFormatAlphaLum16:
        case kTexFormatRGBA4444:
        case kTexFormatRHalf: return 2;
        case kTexFormatRGB24:
        case kTexFormatBGR24: return 3;
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatBGRA32:
        case kTexFormatRGHalf:
        case kTexFormatRFloat: return 4;
        case kTexFormatRGBAHalf:
        case kTexFormatRGFloat: return 8;
        case kTexFormatARGBFloat:
        case kTexFormatRGBAFloat: return 16;
        default: return 0;
    }
}

int GetTextureFormatBlockWidth(int format)
{
    if (GetFourByFourBlockBytes(format) != 0)
        return 4;
    if (IsPVRTCFormat(format))
        return (format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2) ? 16 : 8;
    if (IsASTCFormat(format))
        return GetASTCBlockSide(format);
    return 1;
}

size_t GetTextureByteSize(int width, int height, int format)
{
    if (width <= 0 || height <= 0)
        return 0;
    const int blockBytes = GetFourByFourBlockBytes(format);
    // Adding 3 rounds up: a 5x5 DXT1 image takes 2 x 2 blocks of 8 bytes, 32 in all. The size_t
    // cast comes first so that the product is not computed in int.
    if (blockBytes != 0)
        return size_t((width + 3) / 4) * ((height + 3) / 4) * blockBytes;
    if (IsPVRTCFormat(format))
    {
        // 2 bits a pixel in 8x4 blocks (minimum 16x8), 4 bits in 4x4 (minimum 8x8).
        const bool twoBit = format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2;
        // Small images count at the minimum size: 4x4 at 2 bits is taken as 16x8, so 128 * 2 / 8 =
        // 32 bytes.
        const size_t w = width < (twoBit ? 16 : 8) ? (twoBit ? 16 : 8) : width;
        const size_t h = height < 8 ? 8 : height;
        return w * h * (twoBit ? 2 : 4) / 8;
    }
    if (IsASTCFormat(format))
    {
        const int side = GetASTCBlockSide(format);
        // An ASTC block takes 16 bytes whatever its side: 100x100 in 12x12 blocks is 9 x 9 blocks,
        // 1296 bytes.
        return size_t((width + side - 1) / side) * ((height + side - 1) / side) * 16;
    }
    return size_t(width) * height * GetBytesPerPixel(format);
}

size_t RowBytesOfFormat(int width, int format)
{
    return size_t(width) * GetBytesPerPixel(format);
}
