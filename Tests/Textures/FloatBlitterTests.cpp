/*
 * Checks conversion between 32-bit and 16-bit floats by exact value, then runs BlitConvert between
 * byte, packed, half and float images in copy and bilinear mode. FloatImage owns the pixel bytes
 * and lends them to the blitter through Ref, so source and target must outlive the call. Refused
 * blits are recognised by one console message and a target whose fill bytes are unchanged.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Textures/Blitting/Blitter.h"
#include "Runtime/Core/Math/HalfFloat.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Tests/Common/CapturedConsole.h"

namespace float_blitter_tests
{
using namespace Orvix;

struct HalfCase
{
    float value;
    uint16_t half;
};

TEST(HalfFloat, RoundingConversion)
{
    // 65520 lies midway between 65504 and 65536, so rounding up leaves the finite range. 1.0e-8 is
    // below half of the smallest denormal (about 6.0e-8) and drops to zero. 1.00048828125 is 1 +
    // 2^-11, midway between 0x3C00 and 0x3C01; rounding ties to even would give 0x3C00 instead.
    const HalfCase cases[] = {
        {65520.0f, 0x7C00},  // rounds up past the largest half: infinity
        {65504.0f, 0x7BFF},
        {1.0e-8f, 0x0000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {1.00048828125f, 0x3C01}, // a tie rounds away from zero
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {6.0e-8f, 0x0001}, // smallest denormal
    };
    for (const HalfCase& c : cases)
        EXPECT_EQ(c.half, FloatToHalf(c.value)) << c.value;
    // A 32-bit float can hold each finite half exactly, so these comparisons need no tolerance.
    EXPECT_EQ(1.0f, HalfToFloat(0x3C00));
    EXPECT_EQ(65504.0f, HalfToFloat(0x7BFF));
    EXPECT_EQ(std::ldexp(1.0f, -24), HalfToFloat(0x0001));
    EXPECT_TRUE(std::isinf(HalfToFloat(0x7C00)));
    // Both patterns have all exponent bits set; a zero mantissa means infinity and a nonzero one
    // NaN.
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
}

// A small image with tightly packed rows: the row size passed to the blitter is width times bytes
// per pixel, without padding.
struct FloatImage
{
    PixelLayout layout;
    uint32_t width;
    uint32_t height;
    std::vector<uint8_t> bytes;

    FloatImage(int format, uint32_t inWidth, uint32_t inHeight, uint8_t fill = 0)
        : layout(GetPixelLayout(format)), width(inWidth), height(inHeight),
          bytes(size_t(inWidth) * inHeight * GetPixelLayout(format).BytesPerPixel(), fill) {}

    // Points into the vector's storage, so take a new one after assigning to bytes, which may
    // reallocate.
    BlitImageRef Ref() { return BlitImageRef(width, height, int32_t(width * layout.BytesPerPixel()), layout, bytes.data()); }
    // The index counts floats, not pixels: channel c of pixel p in an RGBA float image is 4 * p +
    // c. Copying with memcpy avoids reading a float through a byte pointer.
    float Float(size_t index) const
    {
        float value;
        memcpy(&value, &bytes[index * 4], 4);
        return value;
    }
    void SetFloat(size_t index, float value) { memcpy(&bytes[index * 4], &value, 4); }
    uint16_t Half(size_t index) const
    {
        uint16_t value;
        memcpy(&value, &bytes[index * 2], 2);
        return value;
    }
};

TEST(FloatBlitter, BytesToFloats)
{
    FloatImage rgba(kTexFormatRGBA32, 1, 1);
    // 51 / 255 is 0.2, which has no exact float and so is compared with a tolerance, unlike 0 and
    // 1.
    rgba.bytes = {255, 0, 51, 255};
    FloatImage floats(kTexFormatRGBAFloat, 1, 1);
    BlitConvert(floats.Ref(), rgba.Ref(), kBlitCopy);
    EXPECT_EQ(1.0f, floats.Float(0));
    EXPECT_EQ(0.0f, floats.Float(1));
    EXPECT_FLOAT_EQ(0.2f, floats.Float(2));
    EXPECT_EQ(1.0f, floats.Float(3));

    FloatImage rgb(kTexFormatRGB24, 1, 1);
    // RGB24 stores no alpha, and the float pixel must come out opaque.
    rgb.bytes = {0, 0, 0};
    BlitConvert(floats.Ref(), rgb.Ref(), kBlitCopy);
    EXPECT_EQ(1.0f, floats.Float(3));

    // ARGB4444 goes through BGRA32: 0xF widens to 1.0.
    FloatImage argb(kTexFormatARGB4444, 1, 1);
    // Read low byte first this is 0xF00F: alpha and blue full, red and green zero. The half image
    // is in RGBA order, so 1.0 (0x3C00) is expected in the last two channels.
    argb.bytes = {0x0F, 0xF0};
    FloatImage halves(kTexFormatRGBAHalf, 1, 1);
    BlitConvert(halves.Ref(), argb.Ref(), kBlitCopy);
    EXPECT_EQ(0x0000, halves.Half(0));
    EXPECT_EQ(0x0000, halves.Half(1));
    EXPECT_EQ(0x3C00, halves.Half(2));
    EXPECT_EQ(0x3C00, halves.Half(3));
}

TEST(FloatBlitter, FloatsToBytes)
{
    FloatImage red(kTexFormatRFloat, 1, 1);
    // 0.5 * 255 = 127.5 rounds up to 128. The three channels a red-only source lacks read as 1.0
    // and become 255.
    red.SetFloat(0, 0.5f);
    FloatImage rgba(kTexFormatRGBA32, 1, 1);
    BlitConvert(rgba.Ref(), red.Ref(), kBlitCopy);
    EXPECT_EQ((std::vector<uint8_t>{128, 255, 255, 255}), rgba.bytes);

    FloatImage odd(kTexFormatRGBAFloat, 1, 1);
    // Values outside 0 to 1 are clamped, so 1.5 gives 255 and -0.2 gives 0. NaN must give 0, and
    // 0.2 gives 51.
    odd.SetFloat(0, 1.5f);
    odd.SetFloat(1, -0.2f);
    odd.SetFloat(2, std::numeric_limits<float>::quiet_NaN());
    odd.SetFloat(3, 0.2f);
    BlitConvert(rgba.Ref(), odd.Ref(), kBlitCopy);
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 51}), rgba.bytes);

    // A packed target that is not read directly goes through BGRA32.
    FloatImage argb(kTexFormatARGB4444, 1, 1);
    BlitConvert(argb.Ref(), odd.Ref(), kBlitCopy);
    // Alpha 51 is 0x33 and shrinks to the nibble 3, red 255 to F, green and blue to 0, which makes
    // 0x3F00.
    EXPECT_EQ(0x3F00, argb.bytes[0] | argb.bytes[1] << 8);
}

TEST(FloatBlitter, ComponentsBetweenHalfAndFloat)
{
    FloatImage halves(kTexFormatRGBAHalf, 1, 1);
    // These are 1.0, 0.5, 0.0 and -1.0 as halves. The negative alpha must survive, as nothing is
    // clamped between float formats.
    const uint16_t words[4] = {0x3C00, 0x3800, 0x0000, 0xBC00};
    memcpy(halves.bytes.data(), words, sizeof(words));
    FloatImage floats(kTexFormatRGBAFloat, 1, 1);
    BlitConvert(floats.Ref(), halves.Ref(), kBlitCopy);
    EXPECT_EQ(1.0f, floats.Float(0));
    EXPECT_EQ(0.5f, floats.Float(1));
    EXPECT_EQ(-1.0f, floats.Float(3));

    FloatImage rg(kTexFormatRGHalf, 1, 1);
    // The two-channel target takes red and green; blue and alpha are dropped, which the way back
    // then shows.
    BlitConvert(rg.Ref(), floats.Ref(), kBlitCopy);
    EXPECT_EQ(0x3C00, rg.Half(0));
    EXPECT_EQ(0x3800, rg.Half(1));

    FloatImage back(kTexFormatRGBAFloat, 1, 1);
    BlitConvert(back.Ref(), rg.Ref(), kBlitCopy);
    EXPECT_EQ(1.0f, back.Float(2)); // missing channels read 1.0
    EXPECT_EQ(1.0f, back.Float(3));
}

TEST(FloatBlitter, ScalingRefusals)
{
    struct Case
    {
        int from;
        int to;
        const char* message;
    };
    // Only the RGBA float source gets the message about different formats. In the other rows the
    // source is not RGBA float, and that is reported instead, even where the formats differ too.
    const Case cases[] = {
        {kTexFormatRGBAHalf, kTexFormatRGBAHalf, "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {kTexFormatRGFloat, kTexFormatRGFloat, "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {kTexFormatRGBAFloat, kTexFormatRGBAHalf, "Bilinear floating-point blitter is not supported for different pixel formats"},
        {kTexFormatRGBAHalf, kTexFormatRGBA32, "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {kTexFormatRGBA32, kTexFormatRGBAHalf, "Bilinear floating-point blitter is only supported for RGBA float formats"},
    };
    for (const Case& c : cases)
    {
        FloatImage source(c.from, 4, 4, 0x11);
        FloatImage target(c.to, 2, 2, 0xEE);
        CapturedConsole console;
        BlitConvert(target.Ref(), source.Ref(), kBlitBilinearScale);
        // Counts rather than searches, so a refusal logged twice would fail.
        EXPECT_EQ(1, console.Count(c.message)) << c.from << " -> " << c.to;
        EXPECT_EQ(std::vector<uint8_t>(target.bytes.size(), 0xEE), target.bytes) << c.from << " -> " << c.to;
    }
}

TEST(FloatBlitter, RGBAFloatScalesBilinearlyThenConverts)
{
    FloatImage source(kTexFormatRGBAFloat, 2, 1);
    // Pixel 0 is 0.0 and pixel 1 is 1.0 in all four channels. Stretched to three pixels, the
    // middle one lies halfway and must read 0.5; indexes 0, 4 and 8 are the red channels.
    for (int c = 0; c < 4; ++c)
    {
        source.SetFloat(size_t(c), 0.0f);
        source.SetFloat(size_t(4 + c), 1.0f);
    }
    FloatImage floats(kTexFormatRGBAFloat, 3, 1);
    BlitConvert(floats.Ref(), source.Ref(), kBlitBilinearScale);
    EXPECT_EQ(0.0f, floats.Float(0));
    EXPECT_EQ(0.5f, floats.Float(4));
    EXPECT_EQ(1.0f, floats.Float(8));

    FloatImage bytes(kTexFormatRGBA32, 3, 1);
    // Scaling a float source may end in a byte format: the blended 0.5 becomes 128, as in the
    // plain conversion.
    BlitConvert(bytes.Ref(), source.Ref(), kBlitBilinearScale);
    EXPECT_EQ(0, bytes.bytes[0]);
    EXPECT_EQ(128, bytes.bytes[4]);
    EXPECT_EQ(255, bytes.bytes[8]);

    // Copy mode between sizes converts only the common rectangle.
    FloatImage wide(kTexFormatRGBAFloat, 3, 1, 0xEE);
    // The source is two pixels wide, so the third target pixel, which starts at byte 2 * 16 = 32,
    // keeps its fill.
    BlitConvert(wide.Ref(), source.Ref(), kBlitCopy);
    EXPECT_EQ(1.0f, wide.Float(4));
    EXPECT_EQ(0xEE, wide.bytes[32]);
}
}
