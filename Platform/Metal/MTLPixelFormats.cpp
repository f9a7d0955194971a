/*
 * Describes the pixel formats by block size and bytes, and converts single pixels between their
 * stored bytes and four floats. The format table is the base: image sizes are worked out from it,
 * and texture code uses those sizes for storage and row offsets. Decoding and encoding are mirror
 * images with the same bit layouts, so a change to a format's layout has to be made in both. They
 * cover fewer formats than the table does, and return false for the rest. The name functions at
 * the end turn enum values into text.
 */
#include "Platform/Metal/MTLTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Log/PlatformLog.h"
#include "Platform/Math/HalfFloat.h"

void MTLReportError(const std::string& message)
{
    // The line number passed is that of this call, so the message itself has to say where the
    // error arose.
    PlatformLog(kPlatformLogError, message.c_str(), __LINE__);
}

// Searches the table from the top and copies out the matching entry. When the format is not listed
// it returns false and leaves info as it was, so the result must be tested before info is used.
bool MTLGetPixelFormatInfo(MTLPixelFormat format, MTLPixelFormatInfo& info)
{
    struct Entry
    {
        MTLPixelFormat format;
        MTLPixelFormatInfo info;
    };
    // Each row gives block width, block height, bytes per block and whether the format is
    // compressed. Uncompressed formats are 1x1 blocks, so their bytes per block are bytes per
    // pixel. PVRTC at 2 bits per pixel has 8x4 blocks: 32 pixels x 2 bits = 64 bits = 8 bytes.
    static const Entry kEntries[] = {
        {MTLPixelFormatA8Unorm, {1, 1, 1, false}},
        {MTLPixelFormatR8Unorm, {1, 1, 1, false}},
        {MTLPixelFormatR16Float, {1, 1, 2, false}},
        {MTLPixelFormatRG8Unorm, {1, 1, 2, false}},
        {MTLPixelFormatB5G6R5Unorm, {1, 1, 2, false}},
        {MTLPixelFormatABGR4Unorm, {1, 1, 2, false}},
        {MTLPixelFormatBGR5A1Unorm, {1, 1, 2, false}},
        {MTLPixelFormatR32Float, {1, 1, 4, false}},
        {MTLPixelFormatRG16Float, {1, 1, 4, false}},
        {MTLPixelFormatRGBA8Unorm, {1, 1, 4, false}},
        {MTLPixelFormatRGBA8Unorm_sRGB, {1, 1, 4, false}},
        {MTLPixelFormatBGRA8Unorm, {1, 1, 4, false}},
        {MTLPixelFormatBGRA8Unorm_sRGB, {1, 1, 4, false}},
        {MTLPixelFormatR32Uint, {1, 1, 4, false}},
        {MTLPixelFormatR32Sint, {1, 1, 4, false}},
        {MTLPixelFormatRGB10A2Unorm, {1, 1, 4, false}},
        {MTLPixelFormatRG32Uint, {1, 1, 8, false}},
        {MTLPixelFormatRG32Sint, {1, 1, 8, false}},
        {MTLPixelFormatRG32Float, {1, 1, 8, false}},
        {MTLPixelFormatRGBA32Uint, {1, 1, 16, false}},
        {MTLPixelFormatRGBA32Sint, {1, 1, 16, false}},
        {MTLPixelFormatRGBA16Float, {1, 1, 8, false}},
        {MTLPixelFormatRGBA32Float, {1, 1, 16, false}},
        {MTLPixelFormatPVRTC_RGB_2BPP, {8, 4, 8, true}},
        {MTLPixelFormatPVRTC_RGB_4BPP, {4, 4, 8, true}},
        {MTLPixelFormatPVRTC_RGBA_2BPP, {8, 4, 8, true}},
        {MTLPixelFormatPVRTC_RGBA_4BPP, {4, 4, 8, true}},
        {MTLPixelFormatEAC_R11Unorm, {4, 4, 8, true}},
        {MTLPixelFormatEAC_R11Snorm, {4, 4, 8, true}},
        {MTLPixelFormatEAC_RG11Unorm, {4, 4, 16, true}},
        {MTLPixelFormatEAC_RG11Snorm, {4, 4, 16, true}},
        {MTLPixelFormatEAC_RGBA8, {4, 4, 16, true}},
        {MTLPixelFormatETC2_RGB8, {4, 4, 8, true}},
        {MTLPixelFormatETC2_RGB8A1, {4, 4, 8, true}},
        {MTLPixelFormatASTC_4x4_LDR, {4, 4, 16, true}},
        {MTLPixelFormatASTC_5x5_LDR, {5, 5, 16, true}},
        {MTLPixelFormatASTC_6x6_LDR, {6, 6, 16, true}},
        {MTLPixelFormatASTC_8x8_LDR, {8, 8, 16, true}},
        {MTLPixelFormatASTC_10x10_LDR, {10, 10, 16, true}},
        {MTLPixelFormatASTC_12x12_LDR, {12, 12, 16, true}},
        {MTLPixelFormatDepth32Float, {1, 1, 4, false}},
        {MTLPixelFormatStencil8, {1, 1, 1, false}},
        {MTLPixelFormatDepth32Float_Stencil8, {1, 1, 8, false}},
    };
    for (const Entry& entry : kEntries)
    {
        if (entry.format == format)
        {
            info = entry.info;
            return true;
        }
    }
    return false;
}

// Gives the size of one depth plane with one sample per pixel; the texture constructor multiplies
// by depth and sample count itself. An unknown format or an empty size gives 0 rather than an
// error.
size_t MTLImageBytes(MTLPixelFormat format, int width, int height)
{
    MTLPixelFormatInfo info;
    if (!MTLGetPixelFormatInfo(format, info) || width <= 0 || height <= 0)
        return 0;
    // Rounds up, because a partly covered block is still stored whole: 10 pixels in 4-wide blocks
    // take (10 + 3) / 4 = 3 blocks.
    int blocksX = (width + info.blockWidth - 1) / info.blockWidth;
    int blocksY = (height + info.blockHeight - 1) / info.blockHeight;
    // PVRTC images are never smaller than 2x2 blocks.
    if (format >= MTLPixelFormatPVRTC_RGB_2BPP && format <= MTLPixelFormatPVRTC_RGBA_4BPP)
    {
        // A 4x4 image at 4 bits per pixel would be a single 8-byte block, but is counted as 2x2
        // blocks, 32 bytes.
        blocksX = std::max(blocksX, 2);
        blocksY = std::max(blocksY, 2);
    }
    // Widened before multiplying, so that a large image does not overflow int.
    return size_t(blocksX) * size_t(blocksY) * size_t(info.bytesPerBlock);
}

namespace
{
// Clamps to 0..1 and rounds to nearest: 0.5 becomes 127.5 and is stored as 128, while 1.7 is
// stored as 255.
uint8_t ToUnorm8(float v)
{
    return uint8_t(std::lround(std::min(std::max(v, 0.0f), 1.0f) * 255.0f));
}

uint32_t ToUnormBits(float v, int bits)
{
    const float maxValue = float((1 << bits) - 1);
    return uint32_t(std::lround(std::min(std::max(v, 0.0f), 1.0f) * maxValue));
}
} // namespace

// Reads one pixel into red, green, blue, alpha order. The sRGB formats share the plain cases, so
// their values come out still sRGB-encoded, with no conversion to linear.
bool MTLDecodePixel(MTLPixelFormat format, const uint8_t* p, float rgba[4])
{
    // Channels the format does not store keep these values: colour 0 and alpha 1.
    rgba[0] = rgba[1] = rgba[2] = 0.0f;
    rgba[3] = 1.0f;
    uint16_t packed = 0;
    std::memcpy(&packed, p, 2);
    switch (format)
    {
        case MTLPixelFormatA8Unorm: rgba[3] = p[0] / 255.0f; return true;
        case MTLPixelFormatR8Unorm: rgba[0] = p[0] / 255.0f; return true;
        // Stencil is an integer, not a fraction, so it is passed on unscaled: a stored 200 reads
        // as 200.0.
        case MTLPixelFormatStencil8: rgba[0] = float(p[0]); return true;
        case MTLPixelFormatRG8Unorm: rgba[0] = p[0] / 255.0f; rgba[1] = p[1] / 255.0f; return true;
        case MTLPixelFormatRGBA8Unorm:
        case MTLPixelFormatRGBA8Unorm_sRGB:
            for (int i = 0; i < 4; ++i)
                rgba[i] = p[i] / 255.0f;
            return true;
        case MTLPixelFormatBGRA8Unorm:
        case MTLPixelFormatBGRA8Unorm_sRGB:
            // Blue is stored first, so bytes 0 and 2 change places on the way out.
            rgba[0] = p[2] / 255.0f;
            rgba[1] = p[1] / 255.0f;
            rgba[2] = p[0] / 255.0f;
            rgba[3] = p[3] / 255.0f;
            return true;
        case MTLPixelFormatB5G6R5Unorm:
            // Blue sits in the low 5 bits, green in the next 6 and red in the top 5. 0xF800 has
            // only the top five bits set, so red is 31 / 31 = 1 and the others are 0.
            rgba[2] = (packed & 31) / 31.0f;
            rgba[1] = ((packed >> 5) & 63) / 63.0f;
            rgba[0] = (packed >> 11) / 31.0f;
            return true;
        case MTLPixelFormatABGR4Unorm:
            rgba[3] = (packed & 15) / 15.0f;
            rgba[2] = ((packed >> 4) & 15) / 15.0f;
            rgba[1] = ((packed >> 8) & 15) / 15.0f;
            rgba[0] = (packed >> 12) / 15.0f;
            return true;
        case MTLPixelFormatBGR5A1Unorm:
            // The single alpha bit is the lowest one, which moves each colour field up by one bit.
            rgba[3] = float(packed & 1);
            rgba[2] = ((packed >> 1) & 31) / 31.0f;
            rgba[1] = ((packed >> 6) & 31) / 31.0f;
            rgba[0] = (packed >> 11) / 31.0f;
            return true;
        case MTLPixelFormatR16Float: rgba[0] = Orvix::HalfToFloat(packed); return true;
        case MTLPixelFormatRG16Float:
        case MTLPixelFormatRGBA16Float:
        {
            const int n = format == MTLPixelFormatRG16Float ? 2 : 4;
            for (int i = 0; i < n; ++i)
            {
                uint16_t h;
                // Copied rather than read through a cast pointer, since p need not be aligned for
                // 16-bit values.
                std::memcpy(&h, p + 2 * i, 2);
                rgba[i] = Orvix::HalfToFloat(h);
            }
            return true;
        }
        case MTLPixelFormatR32Float:
        case MTLPixelFormatDepth32Float: std::memcpy(&rgba[0], p, 4); return true;
        case MTLPixelFormatRG32Float: std::memcpy(rgba, p, 8); return true;
        case MTLPixelFormatDepth32Float_Stencil8:
            // Depth fills the first four bytes and stencil the fifth; stencil is returned unscaled
            // in the green slot.
            std::memcpy(&rgba[0], p, 4);
            rgba[1] = float(p[4]);
            return true;
        case MTLPixelFormatRGBA32Float: std::memcpy(rgba, p, 16); return true;
        case MTLPixelFormatRGB10A2Unorm:
        {
            uint32_t v;
            std::memcpy(&v, p, 4);
            rgba[0] = (v & 1023) / 1023.0f;
            rgba[1] = ((v >> 10) & 1023) / 1023.0f;
            rgba[2] = ((v >> 20) & 1023) / 1023.0f;
            // Two bits of alpha allow only 0, 1/3, 2/3 and 1.
            rgba[3] = (v >> 30) / 3.0f;
            return true;
        }
        // Integer colour and compressed formats end here, with rgba left at its defaults.
        default: return false;
    }
}

// Writes one pixel from red, green, blue, alpha floats. Normalised channels are clamped, while
// float formats store values outside 0..1 too. When it returns false, nothing has been written to
// p.
bool MTLEncodePixel(MTLPixelFormat format, const float c[4], uint8_t* p)
{
    uint16_t packed = 0;
    switch (format)
    {
        case MTLPixelFormatA8Unorm: p[0] = ToUnorm8(c[3]); return true;
        case MTLPixelFormatR8Unorm: p[0] = ToUnorm8(c[0]); return true;
        // Clamped to a byte and then truncated, not rounded: 3.9 is stored as 3.
        case MTLPixelFormatStencil8: p[0] = uint8_t(std::min(std::max(c[0], 0.0f), 255.0f)); return true;
        case MTLPixelFormatRG8Unorm: p[0] = ToUnorm8(c[0]); p[1] = ToUnorm8(c[1]); return true;
        case MTLPixelFormatRGBA8Unorm:
        case MTLPixelFormatRGBA8Unorm_sRGB:
            for (int i = 0; i < 4; ++i)
                p[i] = ToUnorm8(c[i]);
            return true;
        case MTLPixelFormatBGRA8Unorm:
        case MTLPixelFormatBGRA8Unorm_sRGB:
            p[0] = ToUnorm8(c[2]);
            p[1] = ToUnorm8(c[1]);
            p[2] = ToUnorm8(c[0]);
            p[3] = ToUnorm8(c[3]);
            return true;
        case MTLPixelFormatB5G6R5Unorm:
            // Pure green gives 63 << 5 = 2016, and white fills all 16 bits.
            packed = uint16_t(ToUnormBits(c[2], 5) | (ToUnormBits(c[1], 6) << 5) | (ToUnormBits(c[0], 5) << 11));
            std::memcpy(p, &packed, 2);
            return true;
        case MTLPixelFormatABGR4Unorm:
            packed = uint16_t(ToUnormBits(c[3], 4) | (ToUnormBits(c[2], 4) << 4) | (ToUnormBits(c[1], 4) << 8) |
                              (ToUnormBits(c[0], 4) << 12));
            std::memcpy(p, &packed, 2);
            return true;
        case MTLPixelFormatBGR5A1Unorm:
            // With one bit, alpha becomes a threshold: 0.5 and above round to 1, anything lower to
            // 0.
            packed = uint16_t(ToUnormBits(c[3], 1) | (ToUnormBits(c[2], 5) << 1) | (ToUnormBits(c[1], 5) << 6) |
                              (ToUnormBits(c[0], 5) << 11));
            std::memcpy(p, &packed, 2);
            return true;
        case MTLPixelFormatR16Float:
            packed = Orvix::FloatToHalf(c[0]);
            std::memcpy(p, &packed, 2);
            return true;
        case MTLPixelFormatRG16Float:
        case MTLPixelFormatRGBA16Float:
        {
            const int n = format == MTLPixelFormatRG16Float ? 2 : 4;
            for (int i = 0; i < n; ++i)
            {
                const uint16_t h = Orvix::FloatToHalf(c[i]);
                std::memcpy(p + 2 * i, &h, 2);
            }
            return true;
        }
        case MTLPixelFormatR32Float:
        case MTLPixelFormatDepth32Float: std::memcpy(p, &c[0], 4); return true;
        case MTLPixelFormatRG32Float: std::memcpy(p, c, 8); return true;
        case MTLPixelFormatDepth32Float_Stencil8:
            std::memcpy(p, &c[0], 4);
            p[4] = uint8_t(std::min(std::max(c[1], 0.0f), 255.0f));
            // The last three bytes hold no data; zeroing them makes equal pixels equal byte for
            // byte.
            p[5] = p[6] = p[7] = 0;
            return true;
        case MTLPixelFormatRGBA32Float: std::memcpy(p, c, 16); return true;
        case MTLPixelFormatRGB10A2Unorm:
        {
            // The fields are unsigned, so alpha can be shifted into the top two bits without
            // touching a sign bit.
            const uint32_t v = ToUnormBits(c[0], 10) | (ToUnormBits(c[1], 10) << 10) | (ToUnormBits(c[2], 10) << 20) |
                               (ToUnormBits(c[3], 2) << 30);
            std::memcpy(p, &v, 4);
            return true;
        }
        default: return false;
    }
}

const char* MTLLoadActionName(MTLLoadAction action)
{
    switch (action)
    {
        case MTLLoadActionDontCare: return "DontCare";
        case MTLLoadActionLoad: return "Load";
        case MTLLoadActionClear: return "Clear";
    }
    // Reached only by a value outside the enum cases above, so callers get printable text and
    // never null.
    return "?";
}

const char* MTLStoreActionName(MTLStoreAction action)
{
    switch (action)
    {
        case MTLStoreActionDontCare: return "DontCare";
        case MTLStoreActionStore: return "Store";
        case MTLStoreActionMultisampleResolve: return "MultisampleResolve";
    }
    return "?";
}

const char* MTLPrimitiveTypeName(MTLPrimitiveType type)
{
    switch (type)
    {
        case MTLPrimitiveTypePoint: return "Point";
        case MTLPrimitiveTypeLine: return "Line";
        case MTLPrimitiveTypeLineStrip: return "LineStrip";
        case MTLPrimitiveTypeTriangle: return "Triangle";
        case MTLPrimitiveTypeTriangleStrip: return "TriangleStrip";
    }
    return "?";
}
