/*
 * Copies, converts, resamples, places, flips and clears images in memory, working from channel
 * masks instead of format ids. BlitConvert picks one route from the sizes, layouts and mode: a row
 * copy, the float path in BlitFloatImages, or, for packed pixels of up to 32 bits, ConvertRows,
 * ScaleNearest or ScaleBilinear. Those three read a pixel as a little-endian word, move its
 * channels by shift and mask, and write a word back. BlitImageRefAt clips first and then goes
 * through BlitConvert, while ClearBlitImage uses PackedConverter to fit its colour to the layout.
 */
#include "Runtime/Textures/Blitting/Blitter.h"

#include <cstring>
#include <mutex>

#include "Runtime/Textures/Blitting/BlitterInternal.h"

// Widening a channel repeats its bits into the new low bits (a 4-bit 0xF
// becomes 0xFF, a 1-bit alpha 0xFF), in every conversion and resampling
// alike: shifting alone would turn opaque pixels translucent (0xF -> 0xF0)
// and white into 0xF8. Narrowing keeps the top bits.
namespace Orvix
{
namespace
{
// BlitConvert combines these bits to pick its route. None set means a plain row copy, and bilinear
// is set only together with resample.
enum BlitFlags
{
    kBlitFlagResample = 1,
    kBlitFlagConvert = 2,
    kBlitFlagBilinear = 4
};

// Weighted share of each byte value, cut to a whole number and stored in the order blue, green,
// red, zero. White adds up to 76 + 149 + 29 = 254, so a sum of three shares fits in a byte.
struct LuminanceTable
{
    uint8_t entries[256][4];
    LuminanceTable()
    {
        const float blueWeight = 0.114f;
        const float greenWeight = 0.587f;
        const float redWeight = 0.299f;
        for (int i = 0; i < 256; ++i)
        {
            entries[i][0] = uint8_t(float(i) * blueWeight);
            entries[i][1] = uint8_t(float(i) * greenWeight);
            entries[i][2] = uint8_t(float(i) * redWeight);
            entries[i][3] = 0;
        }
    }
};

// The local static is built on first use, and C++ guarantees a single construction even when
// several threads arrive together.
const LuminanceTable& GetLuminanceTable()
{
    static const LuminanceTable table;
    return table;
}

// Where one channel sits in a pixel word. An absent channel has mask 0, so extracting it gives 0
// and placing into it adds nothing.
struct ChannelField
{
    int shift;    // lowest bit
    int bits;     // 0: the channel is absent
    uint32_t mask;
};

ChannelField FieldOfMask(uint32_t mask)
{
    ChannelField field;
    field.mask = mask;
    // Handled apart because LowestSetBit gives 32 for a zero mask, and shifting a 32-bit word by
    // 32 is undefined.
    if (mask == 0)
    {
        field.shift = 0;
        field.bits = 0;
        return field;
    }
    uint8_t width = 0;
    uint8_t top = 0;
    ComputeMaskBits(mask, width, top);
    field.shift = LowestSetBit(mask);
    field.bits = width;
    return field;
}

uint32_t ExtractField(uint32_t word, const ChannelField& field)
{
    return (word & field.mask) >> field.shift;
}

// The mask cuts off bits of a value too wide for the field, which would otherwise spill into a
// neighbouring channel.
uint32_t PlaceField(uint32_t value, const ChannelField& field)
{
    return (value << field.shift) & field.mask;
}

// Such a layout keeps its value under masks[2], the slot of blue elsewhere, and its alpha under
// masks[3].
bool IsSingleChannel(const PixelLayout& layout)
{
    return (layout.flags & kPixelLayoutSingleChannel) != 0;
}

// Converts packed pixels channel by channel.
struct PackedConverter
{
    ChannelField source[4];      // red, green, blue, alpha as read
    ChannelField destination[4]; // red, green, blue (value for single-channel), alpha
    bool singleChannelDestination;
    int sourceBytes;
    int destinationBytes;

    PackedConverter(const PixelLayout& dst, const PixelLayout& src)
    {
        // A single-channel source is read through masks[2] three times, so its value becomes equal
        // red, green and blue.
        const bool singleSource = IsSingleChannel(src);
        for (int c = 0; c < 3; ++c)
            source[c] = FieldOfMask(singleSource ? src.masks[2] : src.masks[c]);
        source[3] = FieldOfMask(src.masks[3]);
        singleChannelDestination = IsSingleChannel(dst);
        for (int c = 0; c < 4; ++c)
            destination[c] = FieldOfMask(dst.masks[c]);
        sourceBytes = src.BytesPerPixel();
        destinationBytes = dst.BytesPerPixel();
    }

    // For example, the ARGB 1-5-5-5 word 0xFC00 holds alpha 1, red 31 and neither green nor blue;
    // as BGRA32 it becomes 0xFFFF0000. Bits outside the destination's masks come out as 0.
    uint32_t Convert(uint32_t pixel) const
    {
        uint32_t out = 0;
        if (singleChannelDestination)
        {
            // The luminance table is indexed by bytes, so the channels are brought to 8 bits first
            // and the sum is then fitted to the value field.
            uint32_t bytes[3];
            for (int c = 0; c < 3; ++c)
                bytes[c] = ResizeChannelBits(ExtractField(pixel, source[c]), source[c].bits, 8);
            const uint32_t luminance = LuminanceOfBytes(bytes[0], bytes[1], bytes[2]);
            out |= PlaceField(ResizeChannelBits(luminance, 8, destination[2].bits), destination[2]);
        }
        else
        {
            for (int c = 0; c < 3; ++c)
            {
                const uint32_t value = ExtractField(pixel, source[c]);
                out |= PlaceField(ResizeChannelBits(value, source[c].bits, destination[c].bits), destination[c]);
            }
        }
        if (source[3].bits == 0)
            out |= destination[3].mask; // no alpha in the source: opaque
        else
            out |= PlaceField(ResizeChannelBits(ExtractField(pixel, source[3]), source[3].bits, destination[3].bits),
                              destination[3]);
        return out;
    }
};

// Both layouts must be equal, since the byte count is taken from the destination's alone. Padding
// beyond the copied width is not touched.
void CopyRows(const BlitImageRef& dst, const BlitImageRef& src)
{
    const uint32_t rows = dst.height < src.height ? dst.height : src.height;
    const uint32_t count = dst.width < src.width ? dst.width : src.width;
    const size_t bytes = size_t(count) * dst.layout.BytesPerPixel();
    // The row index becomes a signed 64-bit number because uint32_t times int32_t is computed
    // unsigned in 32 bits, where a negative rowBytes or a very large offset would wrap. memmove
    // allows the two rows to overlap.
    for (uint32_t y = 0; y < rows; ++y)
        memmove(dst.data + int64_t(y) * dst.rowBytes, src.data + int64_t(y) * src.rowBytes, bytes);
}

void ConvertRows(const BlitImageRef& dst, const BlitImageRef& src)
{
    const PackedConverter converter(dst.layout, src.layout);
    const uint32_t rows = dst.height < src.height ? dst.height : src.height;
    const uint32_t count = dst.width < src.width ? dst.width : src.width;
    for (uint32_t y = 0; y < rows; ++y)
    {
        const uint8_t* in = src.data + int64_t(y) * src.rowBytes;
        uint8_t* out = dst.data + int64_t(y) * dst.rowBytes;
        for (uint32_t x = 0; x < count; ++x)
            WritePixelWord(out + x * converter.destinationBytes, converter.destinationBytes,
                           converter.Convert(ReadPixelWord(in + x * converter.sourceBytes, converter.sourceBytes)));
    }
}

// Nearest pixel: 16.16 steps from the centre of the first step.
void ScaleNearest(const BlitImageRef& dst, const BlitImageRef& src, bool convert)
{
    const PackedConverter converter(dst.layout, src.layout);
    // Starting half a step in samples the middle of the span a destination pixel covers. From 4 to
    // 2 pixels the step is 2.0 and the start 1.0, giving columns 1 and 3; from 2 to 4 they are 0.5
    // and 0.25, giving 0, 0, 1, 1. The step is rounded down, so the last position stays inside the
    // source and needs no clamp.
    const uint32_t xStep = (src.width << 16) / dst.width;
    const uint32_t xStart = xStep >> 1;
    const uint32_t yStep = (src.height << 16) / dst.height;
    uint32_t y = yStep >> 1;
    for (uint32_t row = 0; row < dst.height; ++row, y += yStep)
    {
        const uint8_t* in = src.data + int64_t(y >> 16) * src.rowBytes;
        uint8_t* out = dst.data + int64_t(row) * dst.rowBytes;
        uint32_t x = xStart;
        for (uint32_t k = 0; k < dst.width; ++k, x += xStep)
        {
            // Without conversion the layouts are equal and the word passes through whole,
            // including bits that no mask covers.
            const uint32_t pixel = ReadPixelWord(in + (x >> 16) * converter.sourceBytes, converter.sourceBytes);
            WritePixelWord(out + k * converter.destinationBytes, converter.destinationBytes,
                           convert ? converter.Convert(pixel) : pixel);
        }
    }
}

// One channel as the bilinear filter sees it: v = ((p >> down) << up) & valueMask,
// written back as mask & ((v >> up) << down).
struct BilinearChannel
{
    uint32_t down;
    uint32_t up;
    // mask selects bits of the pixel word, valueMask bits of the value after shifting.
    uint32_t mask;
    uint32_t valueMask;
};

// What ScaleBilinear needs to know about a layout, worked out once before the pixel loops. Only
// the first channelCount entries of channels are filled.
struct BilinearSetup
{
    BilinearChannel channels[4];
    int channelCount;
    int precision;            // bits of the weights
    bool alphaFromTopLeft;    // ARGB 1-5-5-5: the alpha bit is not filtered
    uint32_t alphaMask;
};

// The channel keeps its own width and is moved down to bit 0, so the filtered value fits the field
// again without resizing.
BilinearChannel RawField(uint32_t mask)
{
    const ChannelField field = FieldOfMask(mask);
    BilinearChannel channel;
    channel.down = uint32_t(field.shift);
    channel.up = 0;
    channel.mask = mask;
    channel.valueMask = field.bits == 0 ? 0 : (mask >> field.shift);
    return channel;
}

// The channel moved to the top of a byte, with whatever lower bits fall into it.
BilinearChannel ByteAlignedField(uint32_t mask)
{
    uint8_t width = 0;
    uint8_t top = 0;
    ComputeMaskBits(mask, width, top);
    // With mask 0x1C and top 4 the length is 5, so the word moves up by 3: the channel lands in
    // bits 5-7 and the two bits below it in bits 3-4. They take part in the filtering as extra
    // fraction, but the mask keeps them out of the written result.
    const int length = top + 1;
    BilinearChannel channel;
    if (length < 8)
    {
        channel.up = uint32_t(8 - length);
        channel.down = 0;
    }
    else
    {
        channel.up = 0;
        channel.down = uint32_t(length - 8);
    }
    // The byte holds at most the top 8 bits of a wider channel, so the write mask is narrowed to
    // the bits that the shifted value can supply.
    channel.mask = mask & ((0xFFu >> channel.up) << channel.down);
    channel.valueMask = 0xFF;
    return channel;
}

BilinearSetup MakeBilinearSetup(const PixelLayout& layout)
{
    BilinearSetup setup;
    setup.channelCount = 0;
    setup.alphaFromTopLeft = false;
    setup.alphaMask = layout.masks[3];
    const PixelLayout rgb565 = GetPixelLayout(7);
    const PixelLayout argb4444 = GetPixelLayout(2);
    const PixelLayout bgr24 = GetPixelLayout(8);
    const PixelLayout bgra32 = GetPixelLayout(14);
    const PixelLayout argb1555 = GetARGB1555PixelLayout();
    bool raw = true;
    if (layout.Equals(rgb565) || layout.Equals(argb1555))
        setup.precision = 5;
    else if (layout.Equals(argb4444))
        setup.precision = 4;
    else if (layout.Equals(bgr24) || layout.Equals(bgra32))
        setup.precision = 8;
    else
    {
        // Byte-aligned values are at most 255, so with 16-bit weights the sum in Lerp stays within
        // 255 * 65536 and fits in 32 bits.
        setup.precision = 16;
        raw = false;
    }
    setup.alphaFromTopLeft = layout.Equals(argb1555);
    const bool single = IsSingleChannel(layout);
    for (int c = 0; c < 4; ++c)
    {
        if (layout.masks[c] == 0 || (single && (c == 0 || c == 1)))
            continue;
        // A one-bit channel does not survive weights that are cut off: 1 beside 0 at weight 1 of
        // 32 gives 31 >> 5 = 0. ScaleBilinear copies this bit from the upper left pixel instead.
        if (c == 3 && setup.alphaFromTopLeft)
            continue;
        setup.channels[setup.channelCount++] = raw ? RawField(layout.masks[c]) : ByteAlignedField(layout.masks[c]);
    }
    return setup;
}

// The two weights add up to 2^precision, so equal inputs come back unchanged. With precision 8, a
// = 200, b = 100 and weight 64 the result is (200 * 192 + 100 * 64) >> 8 = 175; fractions are
// dropped.
uint32_t Lerp(uint32_t a, uint32_t b, uint32_t weight, int precision)
{
    const uint32_t unit = 1u << precision;
    return (a * (unit - weight) + b * weight) >> precision;
}

// Source and destination must share one layout, because the channel setup and the pixel size come
// from the source and serve both. BlitConvert ensures this by clearing the bilinear flag when it
// has to convert.
void ScaleBilinear(const BlitImageRef& dst, const BlitImageRef& src)
{
    const BilinearSetup setup = MakeBilinearSetup(src.layout);
    const int bytes = src.layout.BytesPerPixel();
    uint32_t xStart = 0;
    uint32_t yStart = 0;
    const uint32_t xStep = BilinearStep(src.width, dst.width, xStart);
    const uint32_t yStep = BilinearStep(src.height, dst.height, yStart);
    // Keeps the top bits of the 16-bit fraction as the weight: with precision 5, 0x8000 >> 11 is
    // 16 of 32, one half.
    const int fractionShift = 16 - setup.precision;
    uint32_t y = yStart;
    for (uint32_t row = 0; row < dst.height; ++row, y += yStep)
    {
        uint32_t sourceRow = 0;
        uint32_t nextRow = 0;
        BilinearNeighbours(y, src.height, sourceRow, nextRow);
        const uint8_t* row0 = src.data + int64_t(sourceRow) * src.rowBytes;
        const uint8_t* row1 = src.data + int64_t(nextRow) * src.rowBytes;
        const uint32_t fy = (y & 0xFFFF) >> fractionShift;
        uint8_t* out = dst.data + int64_t(row) * dst.rowBytes;
        uint32_t x = xStart;
        for (uint32_t k = 0; k < dst.width; ++k, x += xStep)
        {
            uint32_t column = 0;
            uint32_t next = 0;
            BilinearNeighbours(x, src.width, column, next);
            const uint32_t fx = (x & 0xFFFF) >> fractionShift;
            // a and b are neighbours in the upper row, c and d in the lower one. At the last
            // column or row both indices are the same, so a pixel is blended with itself and
            // nothing past the image is read.
            const uint32_t a = ReadPixelWord(row0 + column * bytes, bytes);
            const uint32_t b = ReadPixelWord(row0 + next * bytes, bytes);
            const uint32_t c = ReadPixelWord(row1 + column * bytes, bytes);
            const uint32_t d = ReadPixelWord(row1 + next * bytes, bytes);
            uint32_t result = setup.alphaFromTopLeft ? (a & setup.alphaMask) : 0;
            for (int i = 0; i < setup.channelCount; ++i)
            {
                const BilinearChannel& ch = setup.channels[i];
                const uint32_t va = ((a >> ch.down) << ch.up) & ch.valueMask;
                const uint32_t vb = ((b >> ch.down) << ch.up) & ch.valueMask;
                const uint32_t vc = ((c >> ch.down) << ch.up) & ch.valueMask;
                const uint32_t vd = ((d >> ch.down) << ch.up) & ch.valueMask;
                const uint32_t top = Lerp(va, vb, fx, setup.precision);
                const uint32_t bottom = Lerp(vc, vd, fx, setup.precision);
                const uint32_t value = Lerp(top, bottom, fy, setup.precision);
                result |= ch.mask & ((value >> ch.up) << ch.down);
            }
            WritePixelWord(out + k * bytes, bytes, result);
        }
    }
}

// Zero sizes must be stopped here: further on they would divide by zero in the step calculations
// or wrap size - 1 in the clamp.
bool HasPixels(const BlitImageRef& image)
{
    return image.width != 0 && image.height != 0 && image.data != nullptr;
}
}

// Building the word byte by byte gives the same result on hosts of either byte order, needs no
// alignment and reads nothing beyond a 3-byte pixel. Bits above the pixel's own bytes are 0.
uint32_t ReadPixelWord(const uint8_t* pixel, int bytesPerPixel)
{
    uint32_t word = 0;
    for (int i = 0; i < bytesPerPixel; ++i)
        word |= uint32_t(pixel[i]) << (8 * i);
    return word;
}

void WritePixelWord(uint8_t* pixel, int bytesPerPixel, uint32_t word)
{
    for (int i = 0; i < bytesPerPixel; ++i)
        pixel[i] = uint8_t(word >> (8 * i));
}

int LowestSetBit(uint32_t mask)
{
    int bit = 0;
    // The bound is tested first, since a shift by 32 would be undefined.
    while (bit < 32 && ((mask >> bit) & 1u) == 0)
        ++bit;
    return bit;
}

// A value of `from` bits as `to` bits: top bits kept, or the pattern repeated.
uint32_t ResizeChannelBits(uint32_t value, int from, int to)
{
    // Also keeps a width of 0 out of the loop below, where bits would not grow and the loop would
    // not end.
    if (from <= 0 || to <= 0)
        return 0;
    if (to <= from)
        return value >> (from - to);
    // For 22 (10110) from 5 to 8 bits, two rounds give the 10 bits 1011010110, and dropping the
    // lowest 2 leaves 10110101, or 181. The value must fit in `from` bits. The pattern can pass 32
    // bits before the final shift, hence the 64-bit word.
    uint64_t repeated = 0;
    int bits = 0;
    while (bits < to)
    {
        repeated = (repeated << from) | value;
        bits += from;
    }
    return uint32_t(repeated >> (bits - to));
}

uint32_t BilinearStep(uint32_t from, uint32_t to, uint32_t& start)
{
    if (to >= from)
    {
        start = 0;
        // From 2 to 4 pixels the step is 65536 / 3 = 21845 and the positions are 0, 21845, 43690
        // and 65535. Rounding down keeps the last position from passing the last source pixel.
        // With one destination pixel to - 1 would be 0, so the divisor becomes 1.
        return ((from - 1) << 16) / (to > 1 ? to - 1 : 1);
    }
    const uint32_t step = (from << 16) / to;
    // Half a step less half a pixel centres the sample among the pixels it stands for: from 4 to 2
    // the step is 2.0 and the start 0.5, so the outputs average columns 0 and 1, then 2 and 3. The
    // source is larger here, so the step is at least 0x10000 and the subtraction cannot wrap.
    start = (step >> 1) - 0x8000;
    return step;
}

// size must be at least 1, or size - 1 wraps. With size 4, position 3.5 gives 3 and 3.
void BilinearNeighbours(uint32_t position, uint32_t size, uint32_t& first, uint32_t& second)
{
    first = position >> 16;
    if (first >= size)
        first = size - 1;
    second = first + 1 < size ? first + 1 : first;
}

void BlitImageRef::Reset()
{
    width = 0;
    height = 0;
    rowBytes = 0;
    memset(&layout, 0, sizeof(layout));
    data = nullptr;
}

OwnedBlitImage::OwnedBlitImage(uint32_t inWidth, uint32_t inHeight, const PixelLayout& inLayout)
{
    const int bytes = inLayout.BytesPerPixel();
    width = inWidth;
    height = inHeight;
    layout = inLayout;
    rowBytes = int32_t(inWidth * uint32_t(bytes));
    // The trailing parentheses zero the memory, so scratch pixels that a conversion does not reach
    // have a defined value. Refs copied from this image point into the same memory and must not
    // outlive it.
    data = new uint8_t[size_t(bytes) + size_t(inWidth) * inHeight * bytes]();
}

OwnedBlitImage::~OwnedBlitImage()
{
    delete[] data;
}

// Red 255 alone gives 76. Masking with 0xFF keeps larger arguments inside the table.
uint32_t LuminanceOfBytes(uint32_t red, uint32_t green, uint32_t blue)
{
    const LuminanceTable& table = GetLuminanceTable();
    return uint32_t(table.entries[red & 0xFF][2]) + table.entries[green & 0xFF][1] + table.entries[blue & 0xFF][0];
}

PixelLayout GetGreyPixelLayout()
{
    return MakeSingleChannelPixelLayout(0xFF, 0);
}

PixelLayout GetARGB1555PixelLayout()
{
    PixelLayout layout;
    layout.Set(16, 0x7C00, 0x03E0, 0x001F, 0x8000, kPixelLayoutPacked);
    return layout;
}

PixelLayout GetRGB332PixelLayout()
{
    PixelLayout layout;
    // The alpha mask is 0, so pixels converted from this layout come out opaque.
    layout.Set(8, 0xE0, 0x1C, 0x03, 0, kPixelLayoutPacked);
    return layout;
}

void BlitConvert(const BlitImageRef& dst, const BlitImageRef& src, int mode)
{
    GetLuminanceTable();
    if (!HasPixels(dst) || !HasPixels(src))
        return;
    int flags = dst.layout.Equals(src.layout) ? 0 : kBlitFlagConvert;
    // In kBlitCopy mode a difference in size sets no flag, and the blit covers just the rectangle
    // common to both images, counted from the first row and column.
    if (dst.width != src.width || dst.height != src.height)
    {
        if (mode == kBlitBilinearScale)
            flags |= kBlitFlagResample | kBlitFlagBilinear;
        else if (mode == kBlitScale)
            flags |= kBlitFlagResample;
    }
    // Tested before the float check, so equal float layouts that need no scaling are also copied
    // as bytes.
    if (flags == 0)
    {
        CopyRows(dst, src);
        return;
    }
    if ((dst.layout.flags & kPixelLayoutPacked) == 0 || (src.layout.flags & kPixelLayoutPacked) == 0)
    {
        BlitFloatImages(dst, src, mode);
        return;
    }
    // ScaleBilinear knows one layout for both images, so a blit that also converts has to go
    // through ScaleNearest.
    if (flags & kBlitFlagConvert)
        flags &= ~kBlitFlagBilinear; // converting and resampling samples the nearest pixel
    // Pixels travel as 32-bit words from here on; wider packed pixels are left alone without a
    // report.
    if (src.layout.BitsPerPixel() > 32 || dst.layout.BitsPerPixel() > 32)
        return;
    if ((flags & kBlitFlagResample) == 0)
        ConvertRows(dst, src);
    else if (flags & kBlitFlagBilinear)
        ScaleBilinear(dst, src);
    else
        ScaleNearest(dst, src, (flags & kBlitFlagConvert) != 0);
}

// Right and bottom edges are inclusive. For a = {0, 0, 4, 4} and b = {-1, 2, 3, 5} the edges are x
// 0 to 1 and y 2 to 3, giving {0, 2, 2, 2}. When the function returns false, result is not
// written.
bool IntersectPixelRects(const PixelRect& a, const PixelRect& b, PixelRect& result)
{
    if (b.x >= a.x + a.width || b.y >= a.y + a.height || b.x + b.width - 1 < a.x || b.y + b.height - 1 < a.y)
        return false;
    const int x = a.x > b.x ? a.x : b.x;
    const int y = a.y > b.y ? a.y : b.y;
    const int bRight = b.x + b.width - 1;
    const int aRight = a.x + a.width - 1;
    const int bBottom = b.y + b.height - 1;
    const int aBottom = a.y + a.height - 1;
    const int right = bRight < aRight ? bRight : aRight;
    const int bottom = bBottom < aBottom ? bBottom : aBottom;
    // Catches empty rectangles that pass the first test: a width of 0 puts the right edge one
    // below x.
    if (right < x || bottom < y)
        return false;
    result.x = x;
    result.y = y;
    result.width = right - x + 1;
    result.height = bottom - y + 1;
    return true;
}

// x and y place the source's first pixel and may be negative. A 3x5 source at (-1, 2) on a 4x4
// destination shares {0, 2, 2, 2} with it, so reading starts at source column 0 - (-1) = 1 and row
// 2 - 2 = 0. Both refs get the common size, so nothing is scaled.
void BlitImageRefAt(const BlitImageRef& dst, int x, int y, const BlitImageRef& src)
{
    const PixelRect a = {0, 0, int(dst.width), int(dst.height)};
    const PixelRect b = {x, y, int(src.width), int(src.height)};
    PixelRect common;
    if (!HasPixels(dst) || !HasPixels(src) || !IntersectPixelRects(a, b, common))
        return;
    const BlitImageRef to(uint32_t(common.width), uint32_t(common.height), dst.rowBytes, dst.layout,
                          dst.data + int64_t(common.x) * dst.layout.BytesPerPixel() + int64_t(common.y) * dst.rowBytes);
    const BlitImageRef from(uint32_t(common.width), uint32_t(common.height), src.rowBytes, src.layout,
                            src.data + int64_t(common.x - x) * src.layout.BytesPerPixel() +
                                int64_t(common.y - y) * src.rowBytes);
    BlitConvert(to, from, kBlitCopy);
}

// Swaps the outer rows and moves inwards. With 3 rows, 0 and 2 change places and the pointers then
// meet on row 1, which stays. Padding behind the pixels is not moved.
void FlipBlitImageRows(const BlitImageRef& image)
{
    if (!HasPixels(image) || image.height == 1)
        return;
    if ((image.layout.flags & (kPixelLayoutPacked | kPixelLayoutHalf | kPixelLayoutFloat)) == 0)
        return;
    const size_t bytes = size_t(image.width) * image.layout.BytesPerPixel();
    uint8_t* top = image.data;
    uint8_t* bottom = image.data + int64_t(image.height - 1) * image.rowBytes;
    while (top < bottom)
    {
        for (size_t i = 0; i < bytes; ++i)
        {
            const uint8_t swap = top[i];
            top[i] = bottom[i];
            bottom[i] = swap;
        }
        top += image.rowBytes;
        bottom -= image.rowBytes;
    }
}

// The colour is converted once and then merged into each pixel. On ARGB 1-5-5-5 with selection 2,
// 0x80FFFFFF becomes 0xFFFF, of which the mask 0x8000 remains: alpha is set and the colour bits
// keep their value.
void ClearBlitImage(const BlitImageRef& image, uint32_t colour, int selection)
{
    if (!HasPixels(image))
        return;
    if ((image.layout.flags & kPixelLayoutPacked) == 0)
    {
        ReportBlitterError("Clearing float images not supported in player");
        return;
    }
    const PixelLayout bgra32 = GetPixelLayout(14);
    const PackedConverter converter(image.layout, bgra32);
    const uint32_t moved = converter.Convert(colour);
    uint32_t writeMask = 0;
    // For a single-channel layout the converter put the luminance under masks[2], so that is the
    // mask to open.
    if (selection & 1)
        writeMask |= IsSingleChannel(image.layout) ? image.layout.masks[2]
                                                   : (image.layout.masks[0] | image.layout.masks[1] | image.layout.masks[2]);
    if (selection & 2)
        writeMask |= image.layout.masks[3];
    const uint32_t fill = moved & writeMask;
    // Bits outside the selection are read back from the pixel, so a selection of 0 leaves the
    // image as it was.
    const uint32_t keep = ~writeMask;
    const int bytes = image.layout.BytesPerPixel();
    if (bytes < 1 || bytes > 4)
        return;
    for (uint32_t y = 0; y < image.height; ++y)
    {
        uint8_t* row = image.data + int64_t(y) * image.rowBytes;
        for (uint32_t x = 0; x < image.width; ++x)
            WritePixelWord(row + x * bytes, bytes, fill | (ReadPixelWord(row + x * bytes, bytes) & keep));
    }
}
}
