#pragma once
#include <cstdint>

// The engine's texture formats by number, with the pure sizing and
// classification functions every texture, image and upload uses. Stateless;
// safe on any thread. The graphics device takes these numbers as they are
// and maps them to its own formats.
namespace Orvix
{
enum TextureFormatNumber
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatLuminanceAlpha16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatRaw16 = 21,
    kTexFormatReserved22 = 22,
    kTexFormatPVRTC_RGB_2BPP = 30,
    kTexFormatPVRTC_RGBA_2BPP = 31,
    kTexFormatPVRTC_RGB_4BPP = 32,
    kTexFormatPVRTC_RGBA_4BPP = 33,
    kTexFormatETC1_RGB = 34,
    kTexFormatATC_RGB = 35,
    kTexFormatATC_RGBA = 36,
    kTexFormatEAC_R11 = 41,
    kTexFormatEAC_R11_SIGNED = 42,
    kTexFormatEAC_RG11 = 43,
    kTexFormatEAC_RG11_SIGNED = 44,
    kTexFormatETC2_RGB8 = 45,
    kTexFormatETC2_RGB8_A1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_4x4_RGB = 48,
    kTexFormatASTC_5x5_RGB = 49,
    kTexFormatASTC_6x6_RGB = 50,
    kTexFormatASTC_8x8_RGB = 51,
    kTexFormatASTC_10x10_RGB = 52,
    kTexFormatASTC_12x12_RGB = 53,
    kTexFormatASTC_4x4_RGBA = 54,
    kTexFormatASTC_5x5_RGBA = 55,
    kTexFormatASTC_6x6_RGBA = 56,
    kTexFormatASTC_8x8_RGBA = 57,
    kTexFormatASTC_10x10_RGBA = 58,
    kTexFormatASTC_12x12_RGBA = 59
};

// Spare bytes every image buffer allocates after its pixels.
const int kImageBufferSlack = 16;

int BytesPerPixelOfFormat(int format);
int64_t RowBytesOfFormat(int width, int format);
// Sizes are 64-bit: a 16384 x 16384 RGBAFloat image alone is 4 GiB.
int64_t GetTextureByteSize(int width, int height, int format);
int ComputeMipCount(int width, int height, int depth);
// A positive power of two.
inline bool IsPowerOfTwoSide(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}
int64_t GetMipChainByteSize(int width, int height, int format, int levelCount);
int64_t GetFullMipChainByteSize(int width, int height, int format);
bool IsValidTextureFormat(int format);
bool IsCompressedTextureFormat(int format);
bool TextureFormatHasAlpha(int format);
// The 32-bit float formats only, not the half formats.
bool IsFloatTextureFormat(int format);
// 4 for the 4x4 block formats; 1 for every other format (PVRTC and ASTC too).
int GetCompressedBlockSize(int format);
// The smallest width and height a stored image of the format is padded to.
int GetTextureFormatBlockWidth(int format);

// Render-texture format predicates (render textures number their formats separately).
bool IsDepthRenderTextureFormat(int renderTextureFormat);
bool RenderTextureFormatNeedsPointFilter(int renderTextureFormat);
}
