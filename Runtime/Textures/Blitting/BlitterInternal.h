#pragma once
#include <cstdint>

// Helpers shared by the blitter's packed and float paths and the pixel
// accessors; not for use outside Runtime/Textures.
namespace Orvix
{
struct BlitImageRef;

// The float and half path: every call that must convert or resample and in
// which a layout is not packed integers.
void BlitFloatImages(const BlitImageRef& destination, const BlitImageRef& source, int mode);
// Reports one error of the image code through the central logger.
void ReportBlitterError(const char* message);

// 16.16 bilinear step from `from` to `to` pixels: magnification spans the
// end pixels exactly; minification starts half a step in.
uint32_t BilinearStep(uint32_t from, uint32_t to, uint32_t& start);
// The source column (row) under a 16.16 position and the one after it, both
// clamped to the last of `size`.
void BilinearNeighbours(uint32_t position, uint32_t size, uint32_t& first, uint32_t& second);

// A packed pixel as a little-endian word of 1-4 bytes.
uint32_t ReadPixelWord(const uint8_t* pixel, int bytesPerPixel);
void WritePixelWord(uint8_t* pixel, int bytesPerPixel, uint32_t word);
// Index of the lowest set bit; 32 for 0.
int LowestSetBit(uint32_t mask);
// A value of `from` bits as `to` bits: top bits kept, or the pattern repeated.
uint32_t ResizeChannelBits(uint32_t value, int from, int to);
// Component `component` of a half (half true) or float pixel, as a float.
float ReadImageComponent(const uint8_t* pixel, bool half, int component);
}
