#pragma once
#include <cstdint>

#include "Runtime/Textures/Images/Image.h"

// The one entry that converts image memory between pixel layouts, with
// optional nearest or bilinear resampling. Works on layouts, not formats.
namespace Orvix
{
struct BlitImageRef
{
    uint32_t width;
    uint32_t height;
    int32_t rowBytes;
    PixelLayout layout; // by value
    uint8_t* data;      // never owned

    BlitImageRef() { Reset(); }
    BlitImageRef(uint32_t inWidth, uint32_t inHeight, int32_t inRowBytes, const PixelLayout& inLayout, uint8_t* inData)
        : width(inWidth), height(inHeight), rowBytes(inRowBytes), layout(inLayout), data(inData) {}
    void Reset();
};

// A scratch image for intermediate conversions; one spare pixel after the last row.
class OwnedBlitImage : public BlitImageRef
{
public:
    OwnedBlitImage(uint32_t width, uint32_t height, const PixelLayout& layout);
    ~OwnedBlitImage();
    OwnedBlitImage(const OwnedBlitImage&) = delete;
    OwnedBlitImage& operator=(const OwnedBlitImage&) = delete;
};

struct PixelRect
{
    int x;
    int y;
    int width;
    int height;
};

void BlitConvert(const BlitImageRef& destination, const BlitImageRef& source, int mode);
void BlitImageRefAt(const BlitImageRef& destination, int x, int y, const BlitImageRef& source);
void FlipBlitImageRows(const BlitImageRef& image);
// colour is a BGRA32 word (blue in bits 0-7); selection bit 0 colour, bit 1 alpha.
void ClearBlitImage(const BlitImageRef& image, uint32_t colour, int selection);
bool IntersectPixelRects(const PixelRect& a, const PixelRect& b, PixelRect& result);

// Luminance of 8-bit channels from the 0.299/0.587/0.114 table (white gives 254).
uint32_t LuminanceOfBytes(uint32_t red, uint32_t green, uint32_t blue);
// Layouts of the blitter's own that no texture format has.
PixelLayout GetGreyPixelLayout();
PixelLayout GetARGB1555PixelLayout();
PixelLayout GetRGB332PixelLayout();
}
