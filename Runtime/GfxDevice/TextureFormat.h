#pragma once
#include <cstddef>
#include <cstdint>

// The engine's texture formats by number, and the sizes the device's uploads
// and read-backs need of them.
enum TextureFormat
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlphaLum16 = 9,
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
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_12x12 = 59
};

bool IsCompressedTextureFormat(int format);
// Bytes per pixel of an uncompressed format; 0 for compressed or unknown ones.
int GetBytesPerPixel(int format);
// Width of the smallest stored unit: the block width of block formats (8 or
// 16 for PVRTC), 1 otherwise.
int GetTextureFormatBlockWidth(int format);
// Bytes of one image of that size, blocks rounded up; 0 for an unknown format.
size_t GetTextureByteSize(int width, int height, int format);
// Bytes of one row of an uncompressed format.
size_t RowBytesOfFormat(int width, int format);

// A non-owning image reference. Rows run bottom to top, as the device reads
// them back.
struct ImageView
{
    int width;
    int height;
    int rowBytes;
    int format;
    uint8_t* data;

    ImageView() : width(0), height(0), rowBytes(0), format(0), data(nullptr) {}
    ImageView(int inWidth, int inHeight, int inRowBytes, int inFormat, uint8_t* inData)
        : width(inWidth), height(inHeight), rowBytes(inRowBytes), format(inFormat), data(inData) {}
};
