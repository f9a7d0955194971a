/*
 * Builds PNG and JPEG files in memory, some valid and some altered on purpose, and checks what the
 * decoders and encoders make of them. PNG fixtures mostly come straight from libpng, while the
 * JPEG ones come from the encoder under test fed with a grey ramp. Header fields are then patched
 * in place, with a new CRC where PNG would otherwise stop at the old one. Decoded pixels land in
 * an OwnedImageDecodeTarget, whose image has its bottom row first, so comparisons with top-down
 * file rows flip y. Failures show as a false result plus captured console text, and CountingTarget
 * tells whether pixel storage had been requested by then.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <png.h>
#include <vector>

#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Images/ImageCodecs.h"
#include "Tests/Common/CapturedConsole.h"

namespace image_codec_tests
{
using namespace Orvix;
using Orvix::ImageView; // not the device's image record

// Counts how often a decoder asked for pixels, to show refusals come first.
class CountingTarget : public OwnedImageDecodeTarget
{
public:
    // Counts before forwarding, so a request is seen even if the base class turns it down, and a
    // valid decode still gets real storage.
    bool PrepareForDecode(int width, int height, int format, ImageView& view) override
    {
        ++prepared;
        return OwnedImageDecodeTarget::PrepareForDecode(width, height, format, view);
    }
    int prepared = 0;
};

// A PNG written by libpng's simplified API from top-down rows.
std::vector<uint8_t> WritePNG(png_uint_32 format, int width, int height, const void* pixels,
                              const void* colormap = nullptr, int colormapEntries = 0)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    // libpng checks this field and refuses the structure without it. The memset before it leaves
    // the flags and the internal pointer zero, as the API requires.
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format;
    image.colormap_entries = png_uint_32(colormapEntries);
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call writes the file, and
    // the resize trims the buffer to the size it returns. A row stride of 0 means tightly packed
    // rows.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap));
    std::vector<uint8_t> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, colormap));
    bytes.resize(size);
    // Drop the colour-space chunks the simplified writer adds: a gAMA chunk
    // makes the decoder correct gamma, and these fixtures check raw values.
    std::vector<uint8_t> kept(bytes.begin(), bytes.begin() + 8);
    // Walks the chunks after the 8-byte signature. A chunk is a 4-byte big-endian length, a 4-byte
    // type, the data and a 4-byte CRC, hence 12 + length: IHDR at 8 with 13 data bytes ends at 33.
    // Whole chunks are kept or dropped, so the CRCs that remain still match.
    for (size_t at = 8; at + 12 <= bytes.size();)
    {
        const size_t length = (size_t(bytes[at]) << 24) | (size_t(bytes[at + 1]) << 16) |
                              (size_t(bytes[at + 2]) << 8) | bytes[at + 3];
        const size_t end = at + 12 + length;
        const bool colourSpace = memcmp(&bytes[at + 4], "gAMA", 4) == 0 || memcmp(&bytes[at + 4], "sRGB", 4) == 0 ||
                                 memcmp(&bytes[at + 4], "cHRM", 4) == 0;
        if (!colourSpace)
            kept.insert(kept.end(), bytes.begin() + long(at), bytes.begin() + long(end));
        at = end;
    }
    return kept;
}

// The CRC-32 that PNG uses, one bit at a time. Subtracting the low bit from zero gives a mask of
// all ones or all zeros, which applies the polynomial without a branch. For a chunk it must cover
// the type and the data but not the length.
uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores integers high byte first: 30000 is 0x7530 and becomes 00 00 75 30.
void PutBigEndian32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

// Row 0 is the bottom of the picture. The pointer leads into the image's own storage and is valid
// only while that exists.
const uint8_t* Pixel(const OwnedImage& image, int x, int y)
{
    return image.GetRowPtr(y) + x * BytesPerPixelOfFormat(image.GetFormat());
}

std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// An RGB24 image whose row y is grey 255 * y / (height - 1), bottom row first.
void FillRowRamp(OwnedImage& image)
{
    // Needs at least two rows, as it divides by height - 1, and three bytes per pixel. With 16
    // rows the step is 17: 0, 17, 34 and so on up to 255. One memset per row gives equal red,
    // green and blue.
    for (int y = 0; y < image.GetHeight(); ++y)
        memset(image.GetRowPtr(y), 255 * y / (image.GetHeight() - 1), size_t(image.GetWidth()) * 3);
}

TEST(PNGDecode, GreyBecomesOpaqueARGBWithTheFileTopRowOnTop)
{
    const uint8_t grey[2 * 3] = {10, 20, 30, 40, 50, 60}; // top row first
    const std::vector<uint8_t> file = WritePNG(PNG_FORMAT_GRAY, 3, 2, grey);
    OwnedImageDecodeTarget target;
    ASSERT_TRUE(DecodePNGImage(file.data(), file.size(), target));
    const OwnedImage& image = target.GetImage();
    ASSERT_EQ(kTexFormatARGB32, image.GetFormat());
    ASSERT_EQ(3, image.GetWidth());
    ASSERT_EQ(2, image.GetHeight());
    for (int fileRow = 0; fileRow < 2; ++fileRow)
        for (int x = 0; x < 3; ++x)
        {
            // File row 0 is the top, so it is looked up in image row 1. Alpha comes first and must
            // be 255, then the grey value three times.
            const uint8_t* p = Pixel(image, x, 1 - fileRow);
            const uint8_t value = grey[fileRow * 3 + x];
            EXPECT_EQ(255, p[0]);
            EXPECT_EQ(value, p[1]);
            EXPECT_EQ(value, p[2]);
            EXPECT_EQ(value, p[3]);
        }
}

// A PNG written row by row with libpng's low-level writer, which can make
// the 16-bit and interlaced files the simplified API cannot.
std::vector<uint8_t> WriteRawPNG(int width, int height, int colorType, int bitDepth, int interlace,
                                 const std::vector<uint8_t>& rows)
{
    std::vector<uint8_t> bytes;
    // No error handlers are passed, so libpng reports a failure by jumping to the setjmp point
    // below, which has to be set before the write calls.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Reached a second time, with a nonzero result, when libpng fails; the structures are freed
    // and the caller gets an empty file.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "the fixture could not be written";
        return {};
    }
    // libpng hands the vector back through its I/O pointer, and each piece of output is appended.
    // Memory needs no flushing, but a callback is given so that libpng does not use its default
    // one for files.
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        [](png_structp) {});
    // libpng needs this order: header, info, image, end.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType, interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The rows lie in one packed buffer, so the row size follows from the total. For 11 x 7 pixels
    // of 16-bit RGBA that is 616 / 7 = 88 bytes.
    const size_t rowBytes = rows.size() / size_t(height);
    std::vector<png_bytep> table;
    for (int y = 0; y < height; ++y)
        table.push_back(const_cast<png_bytep>(rows.data() + size_t(y) * rowBytes));
    // Takes a table of all rows because an interlaced image is written in several passes over
    // them.
    png_write_image(png, table.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Each colour type, depth and interlacing comes out as ARGB: alpha first,
// opaque where the file has none, 16-bit samples cut to their high byte, the
// file's top row on top.
TEST(PNGDecode, EveryColourTypeComesOutAsARGB)
{
    const int width = 11, height = 7; // odd sizes leave partial Adam7 blocks
    struct Case
    {
        const char* name;
        int colorType, bitDepth, interlace;
    };
    const Case cases[] = {
        {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE},
        {"RGB", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE},
        {"16-bit RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 16, PNG_INTERLACE_NONE},
        {"16-bit RGB", PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_NONE},
        {"interlaced RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_ADAM7},
        {"interlaced RGB", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_ADAM7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The colour type is a set of flags, from which the sample count follows: 4 for RGBA, 3
        // for RGB and 2 for grey with alpha.
        const bool grey = (c.colorType & PNG_COLOR_MASK_COLOR) == 0;
        const bool alpha = (c.colorType & PNG_COLOR_MASK_ALPHA) != 0;
        const int channels = (grey ? 1 : 3) + (alpha ? 1 : 0);
        const int sampleBytes = c.bitDepth / 8;
        // Sample s of pixel (x, y): a distinct high byte, and a low byte that
        // must not leak into the result.
        auto high = [&](int x, int y, int s) { return uint8_t(7 + 23 * x + 41 * y + 61 * s); };
        // Samples are laid down in file order, top row first. The formula wraps at 256: sample 3
        // of pixel (10, 6) is 7 + 230 + 246 + 183 = 666, stored as 154.
        std::vector<uint8_t> rows;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int s = 0; s < channels; ++s)
                {
                    rows.push_back(high(x, y, s));
                    // 16-bit PNG samples are big-endian, so the low byte follows the high one.
                    if (sampleBytes == 2)
                        rows.push_back(uint8_t(0xA5 ^ x));
                }
        const std::vector<uint8_t> file = WriteRawPNG(width, height, c.colorType, c.bitDepth, c.interlace, rows);
        OwnedImageDecodeTarget target;
        ASSERT_TRUE(DecodePNGImage(file.data(), file.size(), target));
        const OwnedImage& image = target.GetImage();
        ASSERT_EQ(kTexFormatARGB32, image.GetFormat());
        ASSERT_EQ(width, image.GetWidth());
        ASSERT_EQ(height, image.GetHeight());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint8_t* p = Pixel(image, x, height - 1 - y);
                // Alpha is the last sample in the file, index 3 for RGBA and 1 for grey with
                // alpha, but the first byte in memory.
                const uint8_t a = alpha ? high(x, y, channels - 1) : 255;
                const uint8_t r = high(x, y, 0);
                const uint8_t g = grey ? r : high(x, y, 1);
                const uint8_t b = grey ? r : high(x, y, 2);
                const uint8_t expected[4] = {a, r, g, b};
                ASSERT_EQ(0, memcmp(expected, p, 4)) << "pixel " << x << ", " << y << " reads " << int(p[0]) << " "
                                                     << int(p[1]) << " " << int(p[2]) << " " << int(p[3]);
            }
    }
}

TEST(PNGDecode, PaletteWithTransparencyKeepsAlpha)
{
    const uint8_t colormap[2 * 4] = {255, 0, 0, 64, 0, 0, 255, 255}; // RGBA entries
    const uint8_t indices[2] = {0, 1};
    const std::vector<uint8_t> file = WritePNG(PNG_FORMAT_RGBA_COLORMAP, 2, 1, indices, colormap, 2);
    ASSERT_NE(file.end(), std::search(file.begin(), file.end(), "tRNS", "tRNS" + 4)) << "fixture lacks tRNS";
    OwnedImageDecodeTarget target;
    ASSERT_TRUE(DecodePNGImage(file.data(), file.size(), target));
    // The image has a single row, so no flip is needed. Byte 0 is alpha: palette entry 0 must keep
    // its 64 instead of turning opaque.
    const uint8_t* translucentRed = Pixel(target.GetImage(), 0, 0);
    EXPECT_EQ(64, translucentRed[0]);
    EXPECT_EQ(255, translucentRed[1]);
    const uint8_t* opaqueBlue = Pixel(target.GetImage(), 1, 0);
    EXPECT_EQ(255, opaqueBlue[0]);
    EXPECT_EQ(255, opaqueBlue[3]);
}

TEST(PNGCoding, RGBA32EncodesAndLoadsBackWithTheSameRows)
{
    OwnedImage source(3, 2, kTexFormatRGBA32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            // Each channel has its own formula, so swapped channels or rows show up. Pixel (2, 1)
            // is 21, 102, 6 with alpha 87 and must load back as 87, 21, 102, 6.
            uint8_t* p = source.GetRowPtr(y) + x * 4;
            p[0] = uint8_t(10 * x + 1);
            p[1] = uint8_t(100 * y + 2);
            p[2] = uint8_t(x + y + 3);
            p[3] = uint8_t(40 * x + 7 * y);
        }
    dynamic_array<uint8_t> file;
    ASSERT_TRUE(EncodeImageToPNG(source, file));
    OwnedImageDecodeTarget target;
    ASSERT_TRUE(DecodePNGImage(file.data(), file.size(), target));
    const OwnedImage& image = target.GetImage();
    ASSERT_EQ(kTexFormatARGB32, image.GetFormat());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const uint8_t* in = source.GetRowPtr(y) + x * 4;
            // Uses the same y on both sides: the encoder writes the top image row first and the
            // decoder puts it back on top, so the two flips cancel out.
            const uint8_t* out = Pixel(image, x, y);
            EXPECT_EQ(in[3], out[0]) << x << "," << y;
            EXPECT_EQ(in[0], out[1]) << x << "," << y;
            EXPECT_EQ(in[1], out[2]) << x << "," << y;
            EXPECT_EQ(in[2], out[3]) << x << "," << y;
        }
}

TEST(PNGCoding, ColourTypeFollowsTheSourceAlpha)
{
    struct Case
    {
        int format;
        int colourType;
    };
    // An alpha-only source needs a file with an alpha channel, while RGB565 has none to store and
    // gets plain RGB.
    const Case cases[] = {{kTexFormatAlpha8, PNG_COLOR_TYPE_RGB_ALPHA}, {kTexFormatRGB565, PNG_COLOR_TYPE_RGB}};
    for (const Case& c : cases)
    {
        OwnedImage source(2, 2, c.format);
        memset(source.GetData(), 0x5A, size_t(source.GetRowBytes()) * 2);
        dynamic_array<uint8_t> file;
        ASSERT_TRUE(EncodeImageToPNG(source, file)) << c.format;
        // Byte 25 follows the signature (8), the IHDR length and type (8), width and height (8)
        // and the bit depth (1).
        ASSERT_GT(file.size(), 26u);
        EXPECT_EQ(c.colourType, file[25]) << "format " << c.format; // IHDR colour type byte
    }
}

TEST(PNGCoding, EncoderErrorFailsAndKeepsTheCallersBytes)
{
    OwnedImage wide(1000001, 1, kTexFormatRGB24); // beyond libpng's width limit
    memset(wide.GetData(), 0, size_t(wide.GetRowBytes()));
    dynamic_array<uint8_t> output;
    // The marker byte shows that a failed encode neither clears the caller's array nor leaves part
    // of a file in it.
    output.push_back(42);
    CapturedConsole console;
    EXPECT_FALSE(EncodeImageToPNG(wide, output));
    EXPECT_TRUE(console.Contains("PNG encode failed: ")) << console.Text();
    ASSERT_EQ(1u, output.size());
    EXPECT_EQ(42, output[0]);
}

TEST(PNGDecode, DamagedFilesAreRefusedNamingTheFault)
{
    const uint8_t grey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::vector<uint8_t> good = WritePNG(PNG_FORMAT_GRAY, 4, 4, grey);

    std::vector<uint8_t> badSignature = good;
    badSignature[1] = 'Q';
    std::vector<uint8_t> badCrc = good;
    // Offset 19 is the low byte of the width: the signature, the chunk's length and type, then
    // three higher bytes. The width turns from 4 into 5 while the stored CRC still belongs to 4.
    badCrc[8 + 8 + 3] ^= 0x01; // a width byte of IHDR, under its CRC
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));

    struct Case
    {
        const char* name;
        const std::vector<uint8_t>* bytes;
        const char* message;
    };
    // The truncation message is matched only up to the byte position, which depends on how well
    // libpng compressed the fixture.
    const Case cases[] = {
        {"signature", &badSignature, "PNG decode failed: the first 8 bytes are not a PNG signature"},
        {"crc", &badCrc, "IHDR: CRC error"},
        {"truncated", &truncated, "PNG decode failed: data truncated at byte"},
    };
    for (const Case& c : cases)
    {
        CapturedConsole console;
        CountingTarget target;
        EXPECT_FALSE(DecodePNGImage(c.bytes->data(), c.bytes->size(), target)) << c.name;
        EXPECT_TRUE(console.Contains(c.message)) << c.name << ": " << console.Text();
    }
}

TEST(PNGDecode, HugeDeclaredSizeIsRefusedBeforeAllocating)
{
    const uint8_t grey[1] = {7};
    std::vector<uint8_t> file = WritePNG(PNG_FORMAT_GRAY, 1, 1, grey);
    // Points at the chunk's length field, so the type is at +4, the width at +8, the height at +12
    // and the CRC at +21.
    uint8_t* ihdr = file.data() + 8; // length, "IHDR", 13 bytes, CRC
    PutBigEndian32(ihdr + 8, 30000);
    PutBigEndian32(ihdr + 12, 30000);
    // Covers 17 bytes, the type and 13 of data. Without a matching CRC the file would be refused
    // for damage and the size check would not be reached.
    PutBigEndian32(ihdr + 8 + 13, Crc32(ihdr + 4, 17));
    CapturedConsole console;
    CountingTarget target;
    EXPECT_FALSE(DecodePNGImage(file.data(), file.size(), target));
    // At four bytes per ARGB pixel this size would need 3.6 GB, so the refusal has to come before
    // the target is asked for storage.
    EXPECT_EQ(0, target.prepared);
    EXPECT_TRUE(console.Contains("PNG decode failed: image declares 30000 x 30000 pixels, outside the limit of 1 to 16384"))
        << console.Text();
}

// Every call encodes the same 16 x 16 ramp, so two results can differ only through the quality.
std::vector<uint8_t> EncodeRampJPEG(int quality)
{
    OwnedImage source(16, 16, kTexFormatRGB24);
    FillRowRamp(source);
    dynamic_array<uint8_t> file;
    EXPECT_TRUE(EncodeImageToJPEG(source, file, quality));
    return ToVector(file);
}

// Within the side limit, a size that the file's bytes cannot encode is
// refused before the destination is made: a 1 x 1 grey PNG cannot deflate
// to 16384 rows, nor can a 16 x 16 JPEG's few blocks cover 16000 x 16000.
TEST(ImageDecode, ASizeItsBytesCannotHoldIsRefusedBeforeAllocating)
{
    const uint8_t grey[1] = {7};
    std::vector<uint8_t> png = WritePNG(PNG_FORMAT_GRAY, 1, 1, grey);
    uint8_t* ihdr = png.data() + 8;
    // 16384 is the largest side the decoder allows, so the side check passes and the comparison
    // with the file's length has to refuse it.
    PutBigEndian32(ihdr + 8, 16384);
    PutBigEndian32(ihdr + 12, 16384);
    PutBigEndian32(ihdr + 8 + 13, Crc32(ihdr + 4, 17));
    std::vector<uint8_t> jpeg = EncodeRampJPEG(90);
    const uint8_t startOfFrame[2] = {0xFF, 0xC0};
    // Finds the baseline frame header. After the marker (2 bytes), the length (2) and the
    // precision (1), the height is at +5 and the width at +7.
    const size_t frame = size_t(std::search(jpeg.begin(), jpeg.end(), startOfFrame, startOfFrame + 2) - jpeg.begin());
    ASSERT_LT(frame + 9, jpeg.size());
    for (size_t at : {frame + 5, frame + 7}) // height, width
    {
        // 16000 is 0x3E80, stored as 3E 80. JPEG headers carry no checksum, so nothing else needs
        // updating.
        jpeg[at] = uint8_t(16000 >> 8);
        jpeg[at + 1] = uint8_t(16000 & 0xFF);
    }
    struct Case
    {
        const char* what;
        const std::vector<uint8_t>* bytes;
        bool (*decode)(const uint8_t*, size_t, ImageDecodeTarget&);
        const char* message;
    };
    // Both decoders share one signature and so one loop. The messages are matched up to the
    // declared size and the start of the reason.
    const Case cases[] = {
        {"png", &png, &DecodePNGImage, "PNG decode failed: image declares 16384 x 16384 pixels, more than its"},
        {"jpeg", &jpeg, &DecodeJPEGImage, "JPEG decode failed: image declares 16000 x 16000 pixels, more than its"},
    };
    for (const Case& c : cases)
    {
        CapturedConsole console;
        CountingTarget target;
        EXPECT_FALSE(c.decode(c.bytes->data(), c.bytes->size(), target)) << c.what;
        EXPECT_EQ(0, target.prepared) << c.what;
        EXPECT_TRUE(console.Contains(c.message)) << c.what << ": " << console.Text();
    }
}

TEST(JPEGCoding, RoundTripKeepsSizeAndRowOrder)
{
    const std::vector<uint8_t> file = EncodeRampJPEG(90);
    ASSERT_GE(file.size(), 2u);
    // FF D8 is the start-of-image marker that opens a JPEG file.
    EXPECT_EQ(0xFF, file[0]);
    EXPECT_EQ(0xD8, file[1]);
    OwnedImageDecodeTarget target;
    ASSERT_TRUE(DecodeJPEGImage(file.data(), file.size(), target));
    const OwnedImage& image = target.GetImage();
    ASSERT_EQ(kTexFormatRGB24, image.GetFormat());
    EXPECT_EQ(16, image.GetWidth());
    EXPECT_EQ(16, image.GetHeight());
    // JPEG is lossy, so the ends of the ramp, 0 and 255, are checked against bounds rather than
    // exact values. An upside-down result would fail both.
    EXPECT_LT(Pixel(image, 8, 0)[0], 16);   // bottom row black
    EXPECT_GT(Pixel(image, 8, 15)[0], 239); // top row white
}

TEST(JPEGCoding, QualityAboveHundredEncodesAsHundred)
{
    EXPECT_EQ(EncodeRampJPEG(100), EncodeRampJPEG(150));
    // Shows that quality does change the bytes; otherwise the equality above would hold even for
    // an encoder that ignored it.
    EXPECT_NE(EncodeRampJPEG(100), EncodeRampJPEG(50));
}

TEST(JPEGCoding, TruncatedFileLoadsAtFullSizeWithAWarning)
{
    const std::vector<uint8_t> file = EncodeRampJPEG(90);
    const uint8_t startOfScan[2] = {0xFF, 0xDA};
    // The scan header comes after the frame size and the tables, so a file cut behind it still
    // tells the decoder the full dimensions.
    const size_t scan = size_t(std::search(file.begin(), file.end(), startOfScan, startOfScan + 2) - file.begin());
    ASSERT_LT(scan + 20, file.size());
    CapturedConsole console;
    OwnedImageDecodeTarget target;
    // Cut inside the entropy-coded data, after every table.
    ASSERT_TRUE(DecodeJPEGImage(file.data(), scan + 20, target)) << console.Text();
    EXPECT_EQ(16, target.GetImage().GetWidth());
    EXPECT_EQ(16, target.GetImage().GetHeight());
    // libjpeg treats missing scan data as a warning and fills in the rest, so the load succeeds,
    // but the message must still reach the console.
    EXPECT_TRUE(console.Contains("Premature end of JPEG file")) << console.Text();
}

TEST(JPEGCoding, GarbageIsRefusedNamingTheFault)
{
    // The first byte matches a JPEG marker and the second does not, so both have to be looked at;
    // the message quotes the pair.
    const uint8_t garbage[] = {0xFF, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    CapturedConsole console;
    CountingTarget target;
    EXPECT_FALSE(DecodeJPEGImage(garbage, sizeof(garbage), target));
    EXPECT_EQ(0, target.prepared);
    EXPECT_TRUE(console.Contains("JPEG decode failed: Not a JPEG file: starts with 0xff 0x00")) << console.Text();
}

TEST(JPEGCoding, HugeDeclaredSizeIsRefusedBeforeAllocating)
{
    std::vector<uint8_t> file = EncodeRampJPEG(90);
    size_t at = 2;
    // Starts behind the start-of-image marker and steps from segment to segment, so FF C0 inside a
    // payload is not taken for a header. The length counts its own two bytes but not the marker: a
    // segment at 2 with length 16 is followed by one at 2 + 2 + 16 = 20.
    while (at + 9 < file.size() && !(file[at] == 0xFF && file[at + 1] == 0xC0))
        at += 2 + ((size_t(file[at + 2]) << 8) | file[at + 3]); // skip segment
    ASSERT_LT(at + 9, file.size()) << "no baseline frame header";
    // Gives 0x75 and 0x30, high byte first as JPEG stores it, and the same pair serves for both
    // sides.
    const uint8_t side[2] = {30000 >> 8, 30000 & 0xFF};
    memcpy(&file[at + 5], side, 2); // height
    memcpy(&file[at + 7], side, 2); // width
    CapturedConsole console;
    CountingTarget target;
    EXPECT_FALSE(DecodeJPEGImage(file.data(), file.size(), target));
    // The decoder must refuse on the header alone, before it asks for pixel storage.
    EXPECT_EQ(0, target.prepared);
    EXPECT_TRUE(console.Contains("JPEG decode failed: image declares 30000 x 30000 pixels")) << console.Text();
}

TEST(JPEGCoding, EncoderErrorFailsInsteadOfEndingTheProcess)
{
    // libjpeg's default error handler exits the program. Getting a false result and a message here
    // proves that the encoder handles the error itself.
    OwnedImage wide(70000, 1, kTexFormatRGB24); // beyond the library's dimension limit
    memset(wide.GetData(), 0, size_t(wide.GetRowBytes()));
    dynamic_array<uint8_t> output;
    output.push_back(42);
    CapturedConsole console;
    EXPECT_FALSE(EncodeImageToJPEG(wide, output, 75));
    EXPECT_TRUE(console.Contains("JPEG encode failed: Maximum supported image dimension")) << console.Text();
    // As with PNG, the caller's marker byte must still be the only content after the failure.
    ASSERT_EQ(1u, output.size());
    EXPECT_EQ(42, output[0]);
}
}
