#pragma once
#include <cstdint>
#include <vector>

struct ColorRGBAf;
struct ColorRGBA32;

// Reading and writing pixels of one texture image (raw data, width, height,
// format; rows of width x bytes-per-pixel), with clamp or repeat addressing
// and software decompression for reads of compressed formats.
namespace Orvix
{
class ImageView;

// A coordinate outside [0, size) clamped or wrapped; 0 for an empty size.
int ResolvePixelCoordinate(int coordinate, int size, bool clamp);

ColorRGBAf GetImagePixel(const ImageView& image, int x, int y);
bool SetImagePixel(const ImageView& image, int x, int y, bool clamp, const ColorRGBAf& colour);

ColorRGBAf GetTexturePixel(const uint8_t* data, int width, int height, int format, bool clamp, int x, int y);
ColorRGBAf GetTexturePixelBilinear(const uint8_t* data, int width, int height, int format, bool clamp, float u,
                                   float v);
bool GetTexturePixels(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                      int blockHeight, ColorRGBAf* output);
bool GetTexturePixels32(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBA32* output);
bool SetTexturePixels(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                      int blockHeight, int arraySize, const ColorRGBAf* input);

// RGBA32 pixels of a compressed rectangle widened to whole blocks. The
// requested (x, y) is pixel (x mod blockSize) + (y mod blockSize) x rowLength.
struct DecompressedRect
{
    std::vector<uint8_t> pixels; // rowLength x rows x 4 bytes, zero where nothing was decoded
    int blockSize = 0;
    int rowLength = 0;
};
// False, with zeroed pixels, for a format the software decoder refuses.
[[nodiscard]] bool DecompressTextureRect(const uint8_t* data, int width, int height, int format, int x, int y, int w, int h,
                           DecompressedRect& result);

// Truncating float-to-half conversion of the pixel writers (no rounding).
void FloatsToHalves(int count, const float* input, uint16_t* output);
}
