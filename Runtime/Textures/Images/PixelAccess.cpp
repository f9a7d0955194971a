/*
 * Converts between the stored bits of a texture and float colours, for single pixels and for
 * rectangles. Uncompressed reads go through PixelReader and writes through WritePixel; neither
 * checks the format, so callers first ask the matching CanGet or CanSet predicate. Compressed
 * formats can be read but not written: DecompressTextureRect decodes the whole blocks around a
 * request and the reader picks its pixels out of them. Rectangles outside the image are refused,
 * while GetTexturePixel and SetImagePixel move a stray coordinate inside. The pixel calls log a
 * failure and return false or white; DecompressTextureRect just returns false.
 */
#include "Runtime/Textures/Images/PixelAccess.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/HalfFloat.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Blitting/BlitterInternal.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Images/SoftwareDecompression.h"

namespace Orvix
{
namespace
{
const char* const kUnsupportedReadFormat =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of "
    "supported compressed formats.";
const char* const kUnsupportedWriteFormat =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";
const char* const kSizeNotPositive = "Width and height must be positive";

// The formats whose pixel is one integer word with a bit field per channel. PixelReader and
// WritePixel take such a word apart or build it from the masks of GetPixelLayout.
bool IsPackedReadFormat(int format)
{
    switch (format)
    {
        case kTexFormatARGB4444: case kTexFormatRGB24: case kTexFormatRGBA32: case kTexFormatARGB32:
        case kTexFormatRGB565: case kTexFormatRGBA4444: case kTexFormatBGRA32:
            return true;
        default:
            return false;
    }
}

bool IsComponentFormat(int format)
{
    // A range test, so it depends on the enum keeping the half formats and then the float formats
    // in one unbroken run from RHalf to RGBAFloat.
    return format >= kTexFormatRHalf && format <= kTexFormatRGBAFloat;
}

bool IsHalfFormat(int format)
{
    return format >= kTexFormatRHalf && format <= kTexFormatRGBAHalf;
}

// Single-pixel reads: the packed formats, Alpha8 and the RGBA half and float formats.
bool CanGetImagePixel(int format)
{
    return format == kTexFormatAlpha8 || IsPackedReadFormat(format) || format == kTexFormatRGBAHalf ||
           format == kTexFormatRGBAFloat;
}

// Rectangle reads: as single pixels, without the 4-bit formats.
bool CanGetTexturePixels(int format)
{
    return CanGetImagePixel(format) && format != kTexFormatARGB4444 && format != kTexFormatRGBA4444;
}

bool CanSetImagePixel(int format)
{
    // Not the mirror of the read test: BGRA32 can be read but not written, while half and float
    // formats with fewer than four channels can be written but not read.
    return format == kTexFormatAlpha8 || (IsPackedReadFormat(format) && format != kTexFormatBGRA32) ||
           IsComponentFormat(format);
}

bool CanSetTexturePixels(int format)
{
    return CanSetImagePixel(format) && format != kTexFormatARGB4444 && format != kTexFormatRGBA4444;
}

// Turns a 0..1 value into a channel field already shifted to its place in the pixel word. The mask
// must not be zero; WritePixel skips channels without one.
uint32_t FloatToField(float value, uint32_t mask)
{
    uint8_t width = 0;
    uint8_t top = 0;
    ComputeMaskBits(mask, width, top);
    const uint32_t maximum = (1u << width) - 1u;
    uint32_t field;
    // Written as a negated test so that NaN, which fails every comparison, gives 0 instead of
    // reaching the cast to an integer.
    if (!(value > 0.0f))
        field = 0;
    else if (value > 1.0f)
        field = maximum;
    else
        field = uint32_t(value * float(maximum) + 0.5f);
    // For a 5-bit mask the maximum is 31, so 0.5 becomes 15.5 + 0.5 = 16, which is then moved up
    // to the mask's lowest bit.
    return (field << LowestSetBit(mask)) & mask;
}

// Rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. Values above 1, which half and float
// textures can hold, saturate at 255.
uint8_t ColourFloatToByte(float value)
{
    // NaN ends here too, since it is not greater than 0.
    if (!(value > 0.0f))
        return 0;
    if (value > 1.0f)
        return 255;
    return uint8_t(value * 255.0f + 0.5f);
}

// Reads pixels of a format CanGetImagePixel accepts. The channel fields are
// worked out once: rectangle reads run it for every pixel of a texture.
class PixelReader
{
public:
    explicit PixelReader(int format) : m_Format(format), m_Half(IsHalfFormat(format))
    {
        const PixelLayout layout = GetPixelLayout(format);
        m_Bytes = layout.BytesPerPixel();
        for (int c = 0; c < 4; ++c)
        {
            m_Masks[c] = layout.masks[c];
            // A channel the format lacks has mask 0 and therefore no lowest bit. Its shift stays 0
            // and is not used, because FieldToByte returns early for it.
            m_Shifts[c] = m_Masks[c] == 0 ? 0 : LowestSetBit(m_Masks[c]);
            uint8_t top = 0;
            ComputeMaskBits(m_Masks[c], m_Widths[c], top);
        }
    }

    ColorRGBAf Read(const uint8_t* pixel) const
    {
        // Alpha8 stores no colour, so it reads as white with the stored alpha.
        if (m_Format == kTexFormatAlpha8)
            return ColorRGBAf(1.0f, 1.0f, 1.0f, pixel[0] / 255.0f);
        if (IsPackedReadFormat(m_Format))
        {
            const uint32_t word = ReadPixelWord(pixel, m_Bytes);
            return ColorRGBAf(FieldToByte(word, 0) / 255.0f, FieldToByte(word, 1) / 255.0f,
                              FieldToByte(word, 2) / 255.0f, FieldToByte(word, 3) / 255.0f);
        }
        // Reads four components without looking at the masks, so a format with fewer would be read
        // past its pixel. That is why CanGetImagePixel admits only the RGBA half and float
        // formats.
        return ColorRGBAf(ReadImageComponent(pixel, m_Half, 0), ReadImageComponent(pixel, m_Half, 1),
                          ReadImageComponent(pixel, m_Half, 2), ReadImageComponent(pixel, m_Half, 3));
    }

private:
    // A channel field widened to 8 bits by repeating its bits, so full stays
    // full; except that a 4-bit channel in the high nibble of its byte (in
    // memory order) reads as n x 16, the byte it would be with the low
    // nibble clear: ARGB4444 green and alpha, RGBA4444 red and blue.
    uint32_t FieldToByte(uint32_t word, int channel) const
    {
        // A missing channel reads as full, which makes formats without alpha opaque.
        if (m_Masks[channel] == 0)
            return 255;
        const uint32_t field = (word & m_Masks[channel]) >> m_Shifts[channel];
        // A field of 9 at shift 12 gives 144, while at shift 8 it is widened to 153. A channel of
        // the first kind written as 1.0 stores 15 and reads back as 240 / 255, about 0.94.
        if (m_Widths[channel] == 4 && m_Shifts[channel] % 8 == 4)
            return field * 16;
        return ResizeChannelBits(field, m_Widths[channel], 8);
    }

    int m_Format;
    bool m_Half;
    int m_Bytes = 0;
    // Masks, shifts and widths are indexed in the order red, green, blue, alpha, whatever order
    // the format keeps in memory.
    uint32_t m_Masks[4] = {};
    int m_Shifts[4] = {};
    uint8_t m_Widths[4] = {};
};

// Writes a pixel of a format CanSetImagePixel accepts.
void WritePixel(uint8_t* pixel, int format, const ColorRGBAf& colour)
{
    if (format == kTexFormatAlpha8)
    {
        pixel[0] = ColourFloatToByte(colour.a);
        return;
    }
    const PixelLayout layout = GetPixelLayout(format);
    if (!IsComponentFormat(format))
    {
        // Starting from zero leaves bits that belong to no channel cleared. Colour channels the
        // format lacks are dropped.
        uint32_t word = 0;
        for (int c = 0; c < 4; ++c)
            if (layout.masks[c] != 0)
                word |= FloatToField(colour[c], layout.masks[c]);
        WritePixelWord(pixel, layout.BytesPerPixel(), word);
        return;
    }
    // Half and float components are stored without clamping, so negative values and values above 1
    // survive here, unlike in the packed formats.
    for (int c = 0; c < 4; ++c)
    {
        if (layout.masks[c] == 0)
            continue;
        uint8_t width = 0;
        uint8_t component = 0;
        // For these formats the position reported for the mask is used as a component index, not a
        // bit number. Multiplied by 2 or 4 it gives the byte offset in the pixel.
        ComputeMaskBits(layout.masks[c], width, component);
        if (IsHalfFormat(format))
        {
            uint16_t half = 0;
            FloatsToHalves(1, &colour[c], &half);
            // memcpy places no alignment demand on the pixel address, which comes from a plain
            // byte pointer.
            memcpy(pixel + component * 2, &half, sizeof(half));
        }
        else
            memcpy(pixel + component * 4, &colour[c], sizeof(float));
    }
}

// Assumes rows packed without padding. With width 10 and 3 bytes a pixel, (4, 2) lies at (2 * 10 +
// 4) * 3 = 72. The index is 64-bit so that large images do not overflow it, and the coordinates
// must already be in range.
const uint8_t* PixelAddress(const uint8_t* data, int width, int format, int x, int y)
{
    const int bytes = BytesPerPixelOfFormat(format);
    return data + (int64_t(y) * width + x) * bytes;
}

// The rectangle checks of the rectangle reads: each failing check overwrites
// the message of the one before; the last is reported.
bool CheckRectangle(int width, int height, int x, int y, int blockWidth, int blockHeight)
{
    // Sums in 64 bits: a script's corner near the int limit must not wrap into range.
    const long long right = static_cast<long long>(x) + blockWidth;
    const long long top = static_cast<long long>(y) + blockHeight;
    // Left unset until a check fails; it is read only when failed is true.
    char message[256];
    bool failed = false;
    if (x < 0)
    {
        snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
        failed = true;
    }
    if (y < 0)
    {
        snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
        failed = true;
    }
    // With x = -5 and blockWidth = 3 the first check writes "-5 < 0", then right is -2 and this
    // one replaces it with "-2 < 0". Reordering the checks would change which message is logged.
    if (right < 0)
    {
        snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%lld < 0)", right);
        failed = true;
    }
    if (top < 0)
    {
        snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%lld < 0)", top);
        failed = true;
    }
    if (right > width)
    {
        snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
        failed = true;
    }
    if (top > height)
    {
        snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight,
                 height);
        failed = true;
    }
    if (failed)
        ErrorString(message);
    return !failed;
}

// Reads a rectangle as RGBA floats into a row-major array; the one
// algorithm behind both rectangle reads.
bool ReadRectangle(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                   int blockHeight, ColorRGBAf* output)
{
    // Checked first, since the rectangle test accepts an empty size lying inside the image. Errors
    // come in the order size, bounds, format, and output is untouched on each of them.
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString(kSizeNotPositive);
        return false;
    }
    if (!CheckRectangle(width, height, x, y, blockWidth, blockHeight))
        return false;
    if (IsCompressedTextureFormat(format))
    {
        DecompressedRect rect;
        if (!DecompressTextureRect(data, width, height, format, x, y, blockWidth, blockHeight, rect))
        {
            ErrorString(kUnsupportedReadFormat);
            return false;
        }
        // The decoded area starts at a block boundary, so the request begins some pixels into it:
        // x = 6 with blocks of 4 starts at column 2.
        const int originX = x % rect.blockSize;
        const int originY = y % rect.blockSize;
        for (int row = 0; row < blockHeight; ++row)
            for (int column = 0; column < blockWidth; ++column)
            {
                const uint8_t* p = &rect.pixels[(size_t(originY + row) * rect.rowLength + originX + column) * 4];
                output[row * blockWidth + column] = ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
            }
        return true;
    }
    if (!CanGetTexturePixels(format))
    {
        ErrorString(kUnsupportedReadFormat);
        return false;
    }
    const PixelReader reader(format);
    // output must hold blockWidth * blockHeight colours, filled row by row starting with row y.
    for (int row = 0; row < blockHeight; ++row)
        for (int column = 0; column < blockWidth; ++column)
            output[row * blockWidth + column] = reader.Read(PixelAddress(data, width, format, x + column, y + row));
    return true;
}
}

// For size 8, -1 becomes 7 and 9 becomes 1 when wrapping; when clamping they become 0 and 7.
int ResolvePixelCoordinate(int coordinate, int size, bool clamp)
{
    if (size <= 0)
        return 0;
    if (coordinate >= 0 && coordinate < size)
        return coordinate;
    if (clamp)
        return coordinate < 0 ? 0 : size - 1;
    int wrapped = coordinate % size;
    // The remainder of a negative number is zero or negative in C++, so -1 % 8 is -1 and needs one
    // size added.
    if (wrapped < 0)
        wrapped += size;
    return wrapped;
}

// Does not resolve or check x and y; the caller must pass coordinates inside the image.
ColorRGBAf GetImagePixel(const ImageView& image, int x, int y)
{
    if (image.GetData() == nullptr || !CanGetImagePixel(image.GetFormat()))
    {
        ErrorString(kUnsupportedReadFormat);
        // White is also a legal pixel, so a caller can tell this failure only by the logged error.
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    const uint8_t* pixel = image.GetRowPtr(y) + int64_t(x) * BytesPerPixelOfFormat(image.GetFormat());
    return PixelReader(image.GetFormat()).Read(pixel);
}

// Unlike GetImagePixel, this resolves the coordinates itself, after the format test, so a refused
// format writes nothing.
bool SetImagePixel(const ImageView& image, int x, int y, bool clamp, const ColorRGBAf& colour)
{
    if (image.GetData() == nullptr || !CanSetImagePixel(image.GetFormat()))
    {
        ErrorString(kUnsupportedWriteFormat);
        return false;
    }
    x = ResolvePixelCoordinate(x, image.GetWidth(), clamp);
    y = ResolvePixelCoordinate(y, image.GetHeight(), clamp);
    WritePixel(image.GetRowPtr(y) + int64_t(x) * BytesPerPixelOfFormat(image.GetFormat()), image.GetFormat(), colour);
    return true;
}

ColorRGBAf GetTexturePixel(const uint8_t* data, int width, int height, int format, bool clamp, int x, int y)
{
    x = ResolvePixelCoordinate(x, width, clamp);
    y = ResolvePixelCoordinate(y, height, clamp);
    if (IsCompressedTextureFormat(format))
    {
        DecompressedRect rect;
        // Asks for one pixel, but at least its whole block is decoded, and for PVRTC the whole
        // image. Reading many pixels is far cheaper through the rectangle calls.
        if (!DecompressTextureRect(data, width, height, format, x, y, 1, 1, rect))
        {
            ErrorString(kUnsupportedReadFormat);
            return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        }
        const uint8_t* p =
            &rect.pixels[(size_t(y % rect.blockSize) * rect.rowLength + x % rect.blockSize) * 4];
        return ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
    }
    // The cast only satisfies the view's constructor; this path does not write through the view.
    // The format test is left to GetImagePixel, so the 4-bit formats work here although the
    // rectangle reads refuse them.
    const ImageView image(width, height, int(RowBytesOfFormat(width, format)), format, const_cast<uint8_t*>(data));
    return GetImagePixel(image, x, y);
}

ColorRGBAf GetTexturePixelBilinear(const uint8_t* data, int width, int height, int format, bool clamp, float u,
                                   float v)
{
    // No half-pixel offset is applied: with width 4, u = 0.25 hits pixel 1 exactly and u = 0.375
    // gives 1.5, an even mix of pixels 1 and 2.
    const float fx = float(width) * u;
    const float fy = float(height) * v;
    // floor, not a plain cast, keeps tx and ty from going negative: -0.5 gives pixel -1 with
    // weight 0.5, where truncation would give pixel 0 with weight -0.5.
    const int ix = int(std::floor(fx));
    const int iy = int(std::floor(fy));
    const float tx = fx - float(ix);
    const float ty = fy - float(iy);
    ColorRGBAf corners[4];
    // When all four corners lie inside the image, one rectangle read replaces four separate
    // decodes. At the edges the slower path is needed, because each corner must be clamped or
    // wrapped on its own.
    if (IsCompressedTextureFormat(format) && ix >= 0 && iy >= 0 && ix + 1 < width && iy + 1 < height)
    {
        if (!GetTexturePixels(data, width, height, format, ix, iy, 2, 2, corners))
            return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    else
    {
        // Same order as the row-major rectangle read: bit 0 of i steps right and bit 1 steps to
        // the next row, which is what the blend below expects.
        for (int i = 0; i < 4; ++i)
            corners[i] = GetTexturePixel(data, width, height, format, clamp, ix + (i & 1), iy + (i >> 1));
    }
    return (corners[0] * (1.0f - tx) + corners[1] * tx) * (1.0f - ty) + (corners[2] * (1.0f - tx) + corners[3] * tx) * ty;
}

bool GetTexturePixels(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                      int blockHeight, ColorRGBAf* output)
{
    return ReadRectangle(data, width, height, format, x, y, blockWidth, blockHeight, output);
}

bool GetTexturePixels32(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBA32* output)
{
    // Repeats the test of ReadRectangle because the vector is sized first: a negative size cast to
    // size_t would ask for a huge allocation.
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString(kSizeNotPositive);
        return false;
    }
    std::vector<ColorRGBAf> colours(size_t(blockWidth) * size_t(blockHeight));
    if (!ReadRectangle(data, width, height, format, x, y, blockWidth, blockHeight, colours.data()))
        return false;
    // Channels that were bytes divided by 255 come back as the same bytes after rounding; half and
    // float values are limited to 0..1 here.
    for (size_t i = 0; i < colours.size(); ++i)
        output[i] = ColorRGBA32(ColourFloatToByte(colours[i].r), ColourFloatToByte(colours[i].g),
                                ColourFloatToByte(colours[i].b), ColourFloatToByte(colours[i].a));
    return true;
}

// All checks run before the first write, so a refused call leaves the texture unchanged.
bool SetTexturePixels(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                      int blockHeight, int arraySize, const ColorRGBAf* input)
{
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedWriteFormat);
        return false;
    }
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString(kSizeNotPositive);
        return false;
    }
    // arraySize counts colours, not floats or bytes. The product is 64-bit, since 65536 * 65536
    // would not fit in an int.
    if (int64_t(blockWidth) * blockHeight > arraySize)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    if (!CanSetTexturePixels(format))
    {
        ErrorString(kUnsupportedWriteFormat);
        return false;
    }
    for (int row = 0; row < blockHeight; ++row)
        for (int column = 0; column < blockWidth; ++column)
            WritePixel(const_cast<uint8_t*>(PixelAddress(data, width, format, x + column, y + row)), format,
                       input[row * blockWidth + column]);
    return true;
}

bool DecompressTextureRect(const uint8_t* data, int width, int height, int format, int x, int y, int w, int h,
                           DecompressedRect& result)
{
    if (data == nullptr || width <= 0 || height <= 0)
    {
        // Clears whatever an earlier call left in result. blockSize is then 0, so callers must
        // test the return value before taking a remainder by it.
        result = DecompressedRect();
        return false;
    }
    // A PVRTC pixel blends the colours of four blocks, and the blocks are not stored in row order,
    // so a part cannot be cut out and decoded alone. The whole image is decoded instead.
    if (format >= kTexFormatPVRTC_RGB_2BPP && format <= kTexFormatPVRTC_RGBA_4BPP)
    {
        result.blockSize = width;
        result.rowLength = width;
        result.pixels.assign(size_t(width) * size_t(height > 0 ? height : 0) * 4, 0);
        return DecompressCompressedTexture(format, width, height, data, width, height, result.pixels.data());
    }
    const int block = GetCompressedBlockSize(format);
    // Start rounded down and end rounded up to blocks: x = 6, w = 3 with blocks of 4 gives x0 = 4
    // and x1 = 12, so 8 columns are decoded.
    const int x0 = x / block * block;
    const int y0 = y / block * block;
    const int x1 = (x + w + block - 1) / block * block;
    const int y1 = (y + h + block - 1) / block * block;
    const int widened = x1 - x0;
    const int rows = y1 - y0;
    result.blockSize = block;
    result.rowLength = widened;
    // Zero first: refused formats must never hand out stale memory.
    result.pixels.assign(size_t(widened > 0 ? widened : 0) * size_t(rows > 0 ? rows : 0) * 4, 0);
    if (widened <= 0 || rows <= 0)
        return false;
    // Offsets count whole blocks: the stored-size rule of the ETC formats does
    // not round to blocks (and gives a whole block for 0 pixels).
    const int64_t blockBytes = GetTextureByteSize(block, block, format);
    const int64_t blocksPerRow = (int64_t(width) + block - 1) / block;
    const int64_t stored = GetTextureByteSize(width, height, format);
    // Blocks of one block row are contiguous, so each pass hands the decoder a strip of the
    // widened width and one block high.
    for (int rowStart = y0; rowStart < y1; rowStart += block)
    {
        // With width 10 and 8-byte blocks of 4 there are 3 blocks a row, so the block at (4, 4)
        // starts at (1 * 3 + 1) * 8 = 32.
        const int64_t offset = (int64_t(rowStart / block) * blocksPerRow + x0 / block) * blockBytes;
        const int64_t needed = int64_t(widened / block) * blockBytes;
        // The stored size may end inside the last blocks (see GetTextureByteSize):
        // what it lacks reads as zero.
        const uint8_t* source = data + offset;
        std::vector<uint8_t> partial;
        // For a 6x6 image stored in 18 bytes, the second block row starts at 16 and needs 16
        // bytes: 2 are copied and 14 stay zero.
        if (offset + needed > stored)
        {
            partial.assign(size_t(needed), 0);
            // The strip may start past the stored data altogether; the difference would then be
            // negative and turn into a huge copy size.
            if (stored > offset)
                memcpy(partial.data(), data + offset, size_t(stored - offset));
            source = partial.data();
        }
        uint8_t* target = &result.pixels[size_t(rowStart - y0) * widened * 4];
        if (!DecompressCompressedTexture(format, widened, block, source, widened, block, target))
        {
            // Also wipes strips decoded before the failure, so the caller gets either a full
            // result or zeros.
            result.pixels.assign(result.pixels.size(), 0);
            return false;
        }
    }
    return true;
}

void FloatsToHalves(int count, const float* input, uint16_t* output)
{
    for (int i = 0; i < count; ++i)
        output[i] = FloatToHalfTruncated(input[i]);
}
}
