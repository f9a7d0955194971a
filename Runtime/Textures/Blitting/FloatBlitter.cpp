/*
 * Converts between packed, half and float images, and scales RGBA float images bilinearly.
 * BlitFloatImages, reached from BlitConvert, sorts a blit by the kinds of its two layouts and by
 * whether it scales. Conversions run a per-pixel function through ForEachCommonPixel and find
 * channels by their masks; packed layouts that cannot be accessed byte by byte take a detour
 * through a BGRA32 scratch image and BlitConvert. Scaling works on floats, so a packed source is
 * converted before it and a packed destination after it. A combination that cannot be scaled is
 * reported and the destination keeps its pixels.
 */
#include "Runtime/Textures/Blitting/BlitterInternal.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Textures/Blitting/Blitter.h"
#include "Runtime/Core/Math/HalfFloat.h"

namespace Orvix
{
namespace
{
// Reported when the layouts match but are not RGBA float; the message after it is for layouts that
// differ.
const char* const kHalfScaleOnlyRGBAFloat = "Bilinear floating-point blitter is only supported for RGBA float formats";
const char* const kFloatScaleDifferentFormats =
    "Bilinear floating-point blitter is not supported for different pixel formats";

bool IsPackedLayout(const PixelLayout& layout) { return (layout.flags & kPixelLayoutPacked) != 0; }
bool IsHalfLayout(const PixelLayout& layout) { return (layout.flags & kPixelLayoutHalf) != 0; }
bool IsFloatLayout(const PixelLayout& layout) { return (layout.flags & kPixelLayoutFloat) != 0; }
bool IsSingleChannelLayout(const PixelLayout& layout) { return (layout.flags & kPixelLayoutSingleChannel) != 0; }

// The component index a half/float channel mask names, or -1 for an absent channel.
int ComponentOfMask(uint32_t mask)
{
    // Callers treat -1 as a channel to fill with full intensity when reading and to skip when
    // writing.
    if (mask == 0)
        return -1;
    uint8_t width = 0;
    uint8_t top = 0;
    ComputeMaskBits(mask, width, top);
    // For packed layouts this is a bit position, which callers divide by 8 to get the byte: bit 23
    // lies in byte 2. For half and float layouts it is used directly as the component index.
    return top;
}

// Packed layouts read and written byte by byte; the others go through BGRA32.
bool IsDirectlyAccessible(const PixelLayout& layout)
{
    // The byte conversions read and write one whole byte per channel, so a layout with narrower
    // fields, such as ARGB 1-5-5-5, must not be accepted here.
    return layout.Equals(GetPixelLayout(14)) || layout.Equals(GetPixelLayout(5)) || layout.Equals(GetPixelLayout(8)) ||
           layout.Equals(GetPixelLayout(3)) || layout.Equals(GetGreyPixelLayout());
}

// The source mask of channel c (red, green, blue, alpha): single-channel
// layouts feed their value to red, green and blue.
uint32_t SourceMaskOf(const PixelLayout& layout, int c)
{
    // Alpha is left out of this rule and keeps its own mask, so a single-channel layout may still
    // carry alpha.
    if (c < 3 && IsSingleChannelLayout(layout))
        return layout.masks[2];
    return layout.masks[c];
}

float ReadComponent(const uint8_t* pixel, const PixelLayout& layout, int component)
{
    return ReadImageComponent(pixel, IsHalfLayout(layout), component);
}

// Component 3 starts at byte 6 of a half pixel and at byte 12 of a float pixel. memcpy makes the
// store valid at an unaligned address.
void WriteComponent(uint8_t* pixel, const PixelLayout& layout, int component, float value)
{
    if (IsHalfLayout(layout))
    {
        const uint16_t half = FloatToHalf(value);
        memcpy(pixel + component * 2, &half, sizeof(half));
        return;
    }
    memcpy(pixel + component * 4, &value, sizeof(value));
}

// Clamps before the cast, because converting NaN or an out-of-range float to an integer is
// undefined. Adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes 255.
uint8_t FloatToByte(float value)
{
    if (!(value >= 0.0f)) // NaN too
        return 0;
    if (value > 1.0f)
        return 255;
    return uint8_t(value * 255.0f + 0.5f);
}

// Calls convert(in, out) for each pixel of the rectangle common to both images.
template <typename Convert>
void ForEachCommonPixel(const BlitImageRef& dst, const BlitImageRef& src, Convert convert)
{
    const int srcBytes = src.layout.BytesPerPixel();
    const int dstBytes = dst.layout.BytesPerPixel();
    const uint32_t width = dst.width < src.width ? dst.width : src.width;
    const uint32_t height = dst.height < src.height ? dst.height : src.height;
    // Destination pixels outside the common rectangle are not touched. A return inside convert
    // ends that one pixel, not the walk.
    for (uint32_t y = 0; y < height; ++y)
    {
        const uint8_t* in = src.data + int64_t(y) * src.rowBytes;
        uint8_t* out = dst.data + int64_t(y) * dst.rowBytes;
        for (uint32_t x = 0; x < width; ++x, in += srcBytes, out += dstBytes)
            convert(in, out);
    }
}

// Maps 0-255 to 0-1. The source must be a layout IsDirectlyAccessible accepts, since a channel is
// taken as one whole byte.
void ConvertBytesToComponents(const BlitImageRef& dst, const BlitImageRef& src)
{
    const float kInverse255 = 1.0f / 255.0f; // 0x3B808081
    ForEachCommonPixel(dst, src, [&](const uint8_t* in, uint8_t* out) {
        float channels[4];
        for (int c = 0; c < 4; ++c)
        {
            const int component = ComponentOfMask(SourceMaskOf(src.layout, c));
            // An absent channel counts as 255, so a source without alpha gives 1.0, opaque.
            channels[c] = float(component < 0 ? 255 : in[component / 8]) * kInverse255;
        }
        if (IsSingleChannelLayout(dst.layout))
        {
            // The weights are applied to floats here, without the byte table and its rounding
            // down, so white comes out at about 1.0 and not 254 / 255.
            const int valueComponent = ComponentOfMask(dst.layout.masks[2]);
            if (valueComponent >= 0)
                WriteComponent(out, dst.layout, valueComponent,
                               channels[0] * 0.299f + (channels[1] * 0.587f + channels[2] * 0.114f));
            const int alphaComponent = ComponentOfMask(dst.layout.masks[3]);
            if (alphaComponent >= 0)
                WriteComponent(out, dst.layout, alphaComponent, channels[3]);
            return;
        }
        for (int c = 0; c < 4; ++c)
        {
            const int component = ComponentOfMask(dst.layout.masks[c]);
            if (component >= 0)
                WriteComponent(out, dst.layout, component, channels[c]);
        }
    });
}

// Values are clamped to 0-1 on the way to bytes, and an absent source channel becomes 255.
void ConvertComponentsToBytes(const BlitImageRef& dst, const BlitImageRef& src)
{
    ForEachCommonPixel(dst, src, [&](const uint8_t* in, uint8_t* out) {
        uint8_t bytes[4];
        for (int c = 0; c < 4; ++c)
        {
            const int component = ComponentOfMask(SourceMaskOf(src.layout, c));
            bytes[c] = component < 0 ? 255 : FloatToByte(ReadComponent(in, src.layout, component));
        }
        // The value of a single-channel layout is stored under masks[2], so the luminance takes
        // the place of blue, after blue has been used in the sum.
        if (IsSingleChannelLayout(dst.layout))
            bytes[2] = uint8_t(LuminanceOfBytes(bytes[0], bytes[1], bytes[2]));
        for (int c = 0; c < 4; ++c)
        {
            const int component = ComponentOfMask(dst.layout.masks[c]);
            if (component >= 0)
                out[component / 8] = bytes[c];
        }
    });
}

void ConvertFloatImageComponents(const BlitImageRef& dst, const BlitImageRef& src)
{
    ForEachCommonPixel(dst, src, [&](const uint8_t* in, uint8_t* out) {
        float channels[4];
        for (int c = 0; c < 4; ++c)
        {
            const int component = ComponentOfMask(SourceMaskOf(src.layout, c));
            // Values are not clamped, so intensities above 1 survive between half and float. An
            // absent channel reads as 1.0, which makes a source without alpha opaque.
            channels[c] = component < 0 ? 1.0f : ReadComponent(in, src.layout, component);
        }
        if (IsSingleChannelLayout(dst.layout))
            channels[2] = 0.299f * channels[0] + 0.587f * channels[1] + 0.114f * channels[2];
        for (int c = 0; c < 4; ++c)
        {
            if (IsSingleChannelLayout(dst.layout) && c < 2)
                return;
            const int component = ComponentOfMask(dst.layout.masks[c]);
            if (component >= 0)
                WriteComponent(out, dst.layout, component, channels[c]);
        }
    });
}

void ConvertPackedToFloatImage(const BlitImageRef& dst, const BlitImageRef& src)
{
    if (IsDirectlyAccessible(src.layout))
    {
        ConvertBytesToComponents(dst, src);
        return;
    }
    // The scratch image has the source's size and both images are packed, so this BlitConvert call
    // converts channels without scaling and does not come back to the float path.
    OwnedBlitImage scratch(src.width, src.height, GetPixelLayout(14));
    BlitConvert(scratch, src, kBlitCopy);
    ConvertBytesToComponents(dst, scratch);
}

// Destinations without direct access receive their channels by way of 8 bits, so a channel wider
// than that gets no more than 256 distinct levels.
void ConvertFloatToPackedImage(const BlitImageRef& dst, const BlitImageRef& src)
{
    if (IsDirectlyAccessible(dst.layout))
    {
        ConvertComponentsToBytes(dst, src);
        return;
    }
    OwnedBlitImage scratch(dst.width, dst.height, GetPixelLayout(14));
    ConvertComponentsToBytes(scratch, src);
    BlitConvert(dst, scratch, kBlitCopy);
}

void ReportHalfScaleUnsupported(const BlitImageRef& dst, const BlitImageRef& src)
{
    ReportBlitterError(dst.layout.Equals(src.layout) ? kHalfScaleOnlyRGBAFloat : kFloatScaleDifferentFormats);
}

// False, with the reason reported, when the layouts are not both RGBA float.
bool ScaleRGBAFloatBilinear(const BlitImageRef& dst, const BlitImageRef& src)
{
    // Layouts are compared first, so the 128-bit float test on the source also holds for the
    // destination.
    if (!dst.layout.Equals(src.layout))
    {
        ReportBlitterError(kFloatScaleDifferentFormats);
        return false;
    }
    if (src.layout.BitsPerPixel() != 128 || !IsFloatLayout(src.layout))
    {
        ReportBlitterError(kHalfScaleOnlyRGBAFloat);
        return false;
    }
    uint32_t xStart = 0;
    uint32_t yStart = 0;
    const uint32_t xStep = BilinearStep(src.width, dst.width, xStart);
    const uint32_t yStep = BilinearStep(src.height, dst.height, yStart);
    uint32_t y = yStart;
    for (uint32_t row = 0; row < dst.height; ++row, y += yStep)
    {
        uint32_t sourceRow = 0;
        uint32_t nextRow = 0;
        BilinearNeighbours(y, src.height, sourceRow, nextRow);
        // Rows are accessed as float arrays, so data and rowBytes must keep them aligned for
        // float. Four floats make a pixel, hence the index column * 4 + c.
        const float* row0 = reinterpret_cast<const float*>(src.data + int64_t(sourceRow) * src.rowBytes);
        const float* row1 = reinterpret_cast<const float*>(src.data + int64_t(nextRow) * src.rowBytes);
        const float fy = float(y & 0xFFFF) * (1.0f / 65536.0f);
        float* out = reinterpret_cast<float*>(dst.data + int64_t(row) * dst.rowBytes);
        uint32_t x = xStart;
        for (uint32_t k = 0; k < dst.width; ++k, x += xStep)
        {
            uint32_t column = 0;
            uint32_t next = 0;
            BilinearNeighbours(x, src.width, column, next);
            // The low 16 bits of the position become a weight from 0 up to just below 1: 0x8000
            // gives 0.5, an even mix of the two columns.
            const float fx = float(x & 0xFFFF) * (1.0f / 65536.0f);
            for (int c = 0; c < 4; ++c)
            {
                const float top = row0[column * 4 + c] * (1.0f - fx) + row0[next * 4 + c] * fx;
                const float bottom = row1[column * 4 + c] * (1.0f - fx) + row1[next * 4 + c] * fx;
                out[k * 4 + c] = (1.0f - fy) * top + fy * bottom;
            }
        }
    }
    return true;
}

bool IsComponentLayout(const PixelLayout& layout)
{
    return IsHalfLayout(layout) || IsFloatLayout(layout);
}
}

// memcpy allows pixels at unaligned addresses, which a direct float or uint16_t read would not.
float ReadImageComponent(const uint8_t* pixel, bool half, int component)
{
    if (half)
    {
        uint16_t bits;
        memcpy(&bits, pixel + component * 2, sizeof(bits));
        return HalfToFloat(bits);
    }
    float value;
    memcpy(&value, pixel + component * 4, sizeof(value));
    return value;
}

void ReportBlitterError(const char* message)
{
    ErrorString(message);
}

void BlitFloatImages(const BlitImageRef& dst, const BlitImageRef& src, int mode)
{
    // Both scaling modes lead to the bilinear scaler here, kBlitScale included. With kBlitCopy,
    // images of different size are converted over their common rectangle.
    const bool scale = (dst.width != src.width || dst.height != src.height) &&
                       (mode == kBlitScale || mode == kBlitBilinearScale);
    const bool srcPacked = IsPackedLayout(src.layout);
    const bool dstPacked = IsPackedLayout(dst.layout);
    // A layout without channels (formats that have none) converts nothing.
    if ((!srcPacked && !IsComponentLayout(src.layout)) || (!dstPacked && !IsComponentLayout(dst.layout)))
        return;
    if (srcPacked && dstPacked)
        return; // the packed path's work, never handed here
    if (srcPacked)
    {
        if (!scale)
        {
            ConvertPackedToFloatImage(dst, src);
            return;
        }
        if (IsHalfLayout(dst.layout))
        {
            // Passing the destination twice makes the layouts compare equal, which selects the
            // message about RGBA float formats and not the one about different formats.
            ReportHalfScaleUnsupported(dst, dst);
            return;
        }
        // Converting at the source's size first lets the scaler see two images of the same float
        // layout. If that layout is not RGBA float, the scaler reports it and dst is not written.
        OwnedBlitImage scratch(src.width, src.height, dst.layout);
        ConvertPackedToFloatImage(scratch, src);
        ScaleRGBAFloatBilinear(dst, scratch);
        return;
    }
    if (dstPacked)
    {
        if (!scale)
        {
            ConvertFloatToPackedImage(dst, src);
            return;
        }
        if (IsHalfLayout(src.layout))
        {
            // The source is passed twice for the same reason as above: the half format is what
            // stops the blit, not the difference in layouts.
            ReportHalfScaleUnsupported(src, src);
            return;
        }
        OwnedBlitImage scratch(dst.width, dst.height, src.layout);
        // Conversion depends on the scaler's success. After a failure the scratch image still
        // holds zeros, which would overwrite the destination.
        if (ScaleRGBAFloatBilinear(scratch, src))
            ConvertFloatToPackedImage(dst, scratch);
        return;
    }
    if (!scale)
    {
        ConvertFloatImageComponents(dst, src);
        return;
    }
    // Two half images get the message that fits, depending on whether their layouts match. One
    // half and one float image are different formats by definition, and two float images are left
    // to the scaler's own checks.
    if (IsHalfLayout(src.layout) && IsHalfLayout(dst.layout))
        ReportHalfScaleUnsupported(dst, src);
    else if (IsHalfLayout(src.layout) || IsHalfLayout(dst.layout))
        ReportBlitterError(kFloatScaleDifferentFormats);
    else
        ScaleRGBAFloatBilinear(dst, src);
}
}
