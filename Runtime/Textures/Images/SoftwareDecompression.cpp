/*
 * Decodes ETC2 and PVRTC textures to 8-bit RGBA in software. DecompressCompressedTexture picks the
 * decoder by format range and refuses other formats. The ETC2 path handles each 4x4 block on its
 * own: it finds the block's colour mode, fills a DecodedBlock, adds EAC alpha if the format has it
 * and copies the part that fits the destination. The PVRTC path works pixel by pixel, because each
 * pixel mixes two colours interpolated from four neighbouring blocks, with a weight that may come
 * from other blocks too. No state is kept between calls.
 */
#include "Runtime/Textures/Images/SoftwareDecompression.h"

#include "Runtime/GfxDevice/Formats/TextureFormats.h"

namespace Orvix
{
namespace
{
// ---------------------------------------------------------------- ETC2 / EAC

const int kEtcModifierTables[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// Offsets by which the T and H modes spread their paint colours. T stores all three index bits; H
// stores two and derives the third.
const int kEtcDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// The row is chosen per block and the column by a pixel's 3-bit index. Columns 0 to 3 lower the
// alpha; columns 4 to 7 raise it or leave it.
const int kEacModifierTables[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

int Clamp255(int value)
{
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// Puts the first byte in bits 63 to 56 on every host, which the bit positions used by the block
// decoders rely on.
uint64_t ReadBigEndian64(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// These four widen 4 to 7 bits to 8 by repeating the top bits, so 0 stays 0 and the maximum
// becomes 255. Extend5(16) is 128 | 4 = 132. The input must already fit its width.
int Extend4(int v) { return v * 17; }
int Extend5(int v) { return (v << 3) | (v >> 2); }
int Extend6(int v) { return (v << 2) | (v >> 4); }
int Extend7(int v) { return (v << 1) | (v >> 6); }

// 2-bit index of pixel (x, y): indexes run down the columns.
int EtcPixelIndex(uint32_t low, int x, int y)
{
    // The two bits of an index lie 16 apart, the high one in the upper half: pixel (1, 2) has i =
    // 6 and uses bits 22 and 6.
    const int i = x * 4 + y;
    return int(((low >> (i + 16)) & 1u) << 1 | ((low >> i) & 1u));
}

// One decoded 4x4 block, RGBA by row.
struct DecodedBlock
{
    uint8_t rgba[4][4][4];
};

// Clamps here so that the modes can pass a base colour plus or minus an offset without checking
// the range.
void SetPixel(DecodedBlock& block, int x, int y, int r, int g, int b, int a)
{
    block.rgba[y][x][0] = uint8_t(Clamp255(r));
    block.rgba[y][x][1] = uint8_t(Clamp255(g));
    block.rgba[y][x][2] = uint8_t(Clamp255(b));
    block.rgba[y][x][3] = uint8_t(Clamp255(a));
}

// T and H modes: four paint colours chosen by the pixel index.
void DecodePaintColours(DecodedBlock& block, uint32_t low, const int paint[4][3], bool punchThrough)
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int index = EtcPixelIndex(low, x, y);
            // In a non-opaque punch-through block index 2 means transparent black, so the third
            // paint colour is not used there.
            if (punchThrough && index == 2)
                SetPixel(block, x, y, 0, 0, 0, 0);
            else
                SetPixel(block, x, y, paint[index][0], paint[index][1], paint[index][2], 255);
        }
}

// One colour stands alone and the second is used plain, lightened by d and darkened by d.
void DecodeTMode(DecodedBlock& block, uint32_t high, uint32_t low, bool punchThrough)
{
    // Red is split around bit 26: the encoder needs that bit to push the red sum out of range,
    // which is how the block is recognised as T mode.
    const int r1 = Extend4(int(((high >> 27) & 3u) << 2 | ((high >> 24) & 3u)));
    const int g1 = Extend4(int((high >> 20) & 0xFu));
    const int b1 = Extend4(int((high >> 16) & 0xFu));
    const int r2 = Extend4(int((high >> 12) & 0xFu));
    const int g2 = Extend4(int((high >> 8) & 0xFu));
    const int b2 = Extend4(int((high >> 4) & 0xFu));
    // Bit 1 is skipped because it is the differential or opaque bit that DecodeEtc2ColourBlock has
    // already used.
    const int d = kEtcDistances[((high >> 2) & 3u) << 1 | (high & 1u)];
    const int paint[4][3] = {{r1, g1, b1}, {r2 + d, g2 + d, b2 + d}, {r2, g2, b2}, {r2 - d, g2 - d, b2 - d}};
    DecodePaintColours(block, low, paint, punchThrough);
}

// Two colours, each used lightened and darkened by the same distance.
void DecodeHMode(DecodedBlock& block, uint32_t high, uint32_t low, bool punchThrough)
{
    const int r1 = int((high >> 27) & 0xFu);
    const int g1 = int(((high >> 24) & 7u) << 1 | ((high >> 20) & 1u));
    const int b1 = int(((high >> 19) & 1u) << 3 | ((high >> 15) & 7u));
    const int r2 = int((high >> 11) & 0xFu);
    const int g2 = int((high >> 7) & 0xFu);
    const int b2 = int((high >> 3) & 0xFu);
    // The 4-bit channels are packed into one number per colour just to compare the two colours for
    // the distance index.
    const int first = (r1 << 8) | (g1 << 4) | b1;
    const int second = (r2 << 8) | (g2 << 4) | b2;
    // The lowest index bit is not stored but carried by the order of the colours. With bit 2 set,
    // bit 0 clear and first >= second the index is 4 + 0 + 1 = 5, a distance of 32.
    const int distanceIndex = int(((high >> 2) & 1u) << 2 | (high & 1u) << 1) | (first >= second ? 1 : 0);
    const int d = kEtcDistances[distanceIndex];
    const int c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
    const int c2[3] = {Extend4(r2), Extend4(g2), Extend4(b2)};
    const int paint[4][3] = {{c1[0] + d, c1[1] + d, c1[2] + d},
                             {c1[0] - d, c1[1] - d, c1[2] - d},
                             {c2[0] + d, c2[1] + d, c2[2] + d},
                             {c2[0] - d, c2[1] - d, c2[2] - d}};
    DecodePaintColours(block, low, paint, punchThrough);
}

// A colour gradient from three colours: at the origin, four pixels right and four pixels down. The
// low word holds colour bits here, so there are no pixel indexes, and the block is opaque even in
// the punch-through format.
void DecodePlanarMode(DecodedBlock& block, uint32_t high, uint32_t low)
{
    const int ro = Extend6(int((high >> 25) & 0x3Fu));
    const int go = Extend7(int(((high >> 24) & 1u) << 6 | ((high >> 17) & 0x3Fu)));
    const int bo = Extend6(int(((high >> 16) & 1u) << 5 | ((high >> 11) & 3u) << 3 | ((high >> 7) & 7u)));
    const int rh = Extend6(int(((high >> 2) & 0x1Fu) << 1 | (high & 1u)));
    const int gh = Extend7(int((low >> 25) & 0x7Fu));
    const int bh = Extend6(int((low >> 19) & 0x3Fu));
    const int rv = Extend6(int((low >> 13) & 0x3Fu));
    const int gv = Extend7(int((low >> 6) & 0x7Fu));
    const int bv = Extend6(int(low & 0x3Fu));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel(block, x, y, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2,
                     (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2,
                     (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2, 255);
}

// Individual and differential modes: two sub-blocks with base colour and table.
void DecodeSubBlocks(DecodedBlock& block, uint32_t high, uint32_t low, const int base[2][3], bool punchThrough,
                     bool opaque)
{
    const int tables[2] = {int((high >> 5) & 7u), int((high >> 2) & 7u)};
    // Set, the halves are the upper and lower two rows; clear, the left and right two columns.
    const bool flip = (high & 1u) != 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int sub = flip ? (y >= 2 ? 1 : 0) : (x >= 2 ? 1 : 0);
            const int index = EtcPixelIndex(low, x, y);
            // Bit 0 of the index picks the small or large step and bit 1 its sign: table 2 with
            // index 3 gives -29.
            int modifier = kEtcModifierTables[tables[sub]][index & 1];
            if (index & 2)
                modifier = -modifier;
            if (punchThrough && !opaque)
            {
                if (index == 2)
                {
                    SetPixel(block, x, y, 0, 0, 0, 0);
                    continue;
                }
                // Where transparency is possible, index 0 gives the plain base colour; indexes 1
                // and 3 keep the large step up and down.
                if (index == 0)
                    modifier = 0;
            }
            SetPixel(block, x, y, base[sub][0] + modifier, base[sub][1] + modifier, base[sub][2] + modifier, 255);
        }
}

void DecodeEtc2ColourBlock(const uint8_t* bytes, bool punchThrough, DecodedBlock& block)
{
    const uint64_t word = ReadBigEndian64(bytes);
    const uint32_t high = uint32_t(word >> 32);
    const uint32_t low = uint32_t(word);
    // In the punch-through format the differential bit is the opaque bit and
    // the individual mode does not exist.
    const bool differentialBit = (high & 2u) != 0;
    const bool opaque = punchThrough ? differentialBit : true;
    // Individual mode: each half has its own 4-bit colour, with the bits of the two colours
    // interleaved nibble by nibble.
    if (!punchThrough && !differentialBit)
    {
        const int base[2][3] = {
            {Extend4(int(high >> 28)), Extend4(int((high >> 20) & 0xFu)), Extend4(int((high >> 12) & 0xFu))},
            {Extend4(int((high >> 24) & 0xFu)), Extend4(int((high >> 16) & 0xFu)), Extend4(int((high >> 8) & 0xFu))}};
        DecodeSubBlocks(block, high, low, base, false, true);
        return;
    }
    const int r = int(high >> 27);
    const int g = int((high >> 19) & 0x1Fu);
    const int b = int((high >> 11) & 0x1Fu);
    // Sign-extends three bits: 3 stays 3, 4 becomes -4 and 7 becomes -1.
    const int dr = (int((high >> 24) & 7u) ^ 4) - 4;
    const int dg = (int((high >> 16) & 7u) ^ 4) - 4;
    const int db = (int((high >> 8) & 7u) ^ 4) - 4;
    // A sum outside 0..31 cannot be a colour and selects another mode: red 30 with delta 3 gives
    // 33, so T mode. The order matters, since in T mode the green and blue bits mean something
    // else and must not be tested.
    if (r + dr < 0 || r + dr > 31)
        DecodeTMode(block, high, low, punchThrough && !opaque);
    else if (g + dg < 0 || g + dg > 31)
        DecodeHMode(block, high, low, punchThrough && !opaque);
    else if (b + db < 0 || b + db > 31)
        DecodePlanarMode(block, high, low);
    else
    {
        // The second half's colour is the first plus the delta, added at 5 bits before widening.
        const int base[2][3] = {{Extend5(r), Extend5(g), Extend5(b)},
                                {Extend5(r + dr), Extend5(g + dg), Extend5(b + db)}};
        DecodeSubBlocks(block, high, low, base, punchThrough, opaque);
    }
}

// Replaces the alpha of 255 that the colour decoder wrote, so it must run after it.
void DecodeEacAlpha(const uint8_t* bytes, DecodedBlock& block)
{
    const uint64_t word = ReadBigEndian64(bytes);
    const int base = int(word >> 56);
    const int multiplier = int((word >> 52) & 0xF);
    const int* table = kEacModifierTables[(word >> 48) & 0xF];
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int i = x * 4 + y;
            // The sixteen 3-bit indexes fill the low 48 bits from the top, running down the
            // columns: pixel 0 is at shift 45 and pixel 15 at shift 0.
            const int index = int((word >> (45 - 3 * i)) & 7);
            // Base 100 with multiplier 3, row 0 and index 3 gives 100 - 15 * 3 = 55. Multiplier 0
            // makes the whole block the base alpha.
            block.rgba[y][x][3] = uint8_t(Clamp255(base + table[index] * multiplier));
        }
}

void DecompressEtc2(int format, int width, int height, const uint8_t* source, int destinationWidth,
                    int destinationHeight, uint8_t* destination)
{
    const int blockBytes = format == kTexFormatETC2_RGBA8 ? 16 : 8;
    const int blocksX = (width + 3) / 4;
    const int blocksY = (height + 3) / 4;
    // Stored sizes of these formats are not rounded to whole blocks (a 6x6
    // image keeps 18 bytes), so the last blocks may be cut short: what the
    // data lacks reads as zero instead of as whatever follows it.
    const int64_t available = GetTextureByteSize(width, height, format);
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const int64_t offset = (int64_t(by) * blocksX + bx) * blockBytes;
            const uint8_t* bytes = source + offset;
            uint8_t partial[16] = {};
            // In the 6x6 case with 8-byte blocks, block 2 starts at 16 and gets two real bytes,
            // while block 3 starts at 24 and is decoded from zeros.
            if (offset + blockBytes > available)
            {
                for (int64_t i = 0; offset + i < available && i < blockBytes; ++i)
                    partial[i] = source[offset + i];
                bytes = partial;
            }
            DecodedBlock block;
            if (format == kTexFormatETC2_RGBA8)
            {
                // An RGBA8 block is 8 bytes of alpha followed by 8 bytes of colour.
                DecodeEtc2ColourBlock(bytes + 8, false, block);
                DecodeEacAlpha(bytes, block);
            }
            else
                DecodeEtc2ColourBlock(bytes, format == kTexFormatETC2_RGB8_A1, block);
            // Clips blocks that hang over the right or bottom edge of the destination. A block
            // wholly outside gives a count of zero or less, and its loops do not run.
            const int rows = destinationHeight - 4 * by < 4 ? destinationHeight - 4 * by : 4;
            const int columns = destinationWidth - 4 * bx < 4 ? destinationWidth - 4 * bx : 4;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x)
                {
                    uint8_t* out = destination + ((int64_t(4 * by + y) * destinationWidth) + 4 * bx + x) * 4;
                    for (int c = 0; c < 4; ++c)
                        out[c] = block.rgba[y][x][c];
                }
        }
}

// ---------------------------------------------------------------- PVRTC

struct PvrtcColour
{
    int r, g, b, a; // 5, 5, 5 and 4 bits
};

// The top bit marks an opaque colour with 5 bits a channel. Otherwise there are 3 bits of alpha
// and 4 a channel.
PvrtcColour UnpackColourB(uint32_t half)
{
    PvrtcColour c;
    if (half & 0x8000)
    {
        c.r = int((half >> 10) & 0x1F);
        c.g = int((half >> 5) & 0x1F);
        c.b = int(half & 0x1F);
        c.a = 0xF;
    }
    else
    {
        // Three bits shifted up give even values to 14, so a colour in this form stays just below
        // the full alpha of 15.
        c.a = int((half >> 12) & 7) << 1;
        // Four bits widened to five by repeating the top one: 9 becomes 18 | 1 = 19.
        c.r = int(((half >> 8) & 0xF) << 1 | ((half >> 11) & 1));
        c.g = int(((half >> 4) & 0xF) << 1 | ((half >> 7) & 1));
        c.b = int((half & 0xF) << 1 | ((half >> 3) & 1));
    }
    return c;
}

PvrtcColour UnpackColourA(uint32_t half)
{
    PvrtcColour c;
    if (half & 0x8000)
    {
        c.r = int((half >> 10) & 0x1F);
        c.g = int((half >> 5) & 0x1F);
        // Bit 0 of this half is the block's mode flag, not colour, so blue has four real bits and
        // its top bit fills the gap.
        c.b = int((half & 0x1E) | ((half >> 4) & 1));
        c.a = 0xF;
    }
    else
    {
        c.a = int((half >> 12) & 7) << 1;
        c.r = int(((half >> 8) & 0xF) << 1 | ((half >> 11) & 1));
        c.g = int(((half >> 4) & 0xF) << 1 | ((half >> 7) & 1));
        // three stored bits (1-3) widened to five by repeating the top ones
        const int b3 = int((half >> 1) & 7);
        c.b = (b3 << 2) | (b3 >> 1);
    }
    return c;
}

struct PvrtcLayout
{
    bool twoBit;
    int blockWidth;  // 8 or 4
    // Block counts as DecompressPvrtc sets them, at least 2 in each direction.
    int blocksX;
    int blocksY;
    int xLog;        // log2 of the block counts
    int yLog;
};

// Rounds down: 4 and 5 both give 2, and values below 2 give 0.
int Log2Floor(int value)
{
    int log = 0;
    while ((1 << (log + 1)) <= value)
        ++log;
    return log;
}

// Morton order: row bits on even positions, column bits on odd ones, the
// larger dimension's remaining bits above.
uint32_t PvrtcBlockNumber(const PvrtcLayout& layout, int row, int column)
{
    const int shared = layout.xLog < layout.yLog ? layout.xLog : layout.yLog;
    uint32_t number = 0;
    // In a 4x4 grid, row 1 and column 2 give bit 0 from the row and bit 3 from the column, so
    // block 9.
    for (int k = 0; k < shared; ++k)
    {
        number |= uint32_t((row >> k) & 1) << (2 * k);
        number |= uint32_t((column >> k) & 1) << (2 * k + 1);
    }
    const uint32_t rest = layout.yLog >= layout.xLog ? uint32_t(row >> shared) : uint32_t(column >> shared);
    return number | (rest << (2 * shared));
}

struct PvrtcBlock
{
    uint32_t modulation;
    uint32_t colour;
};

PvrtcBlock ReadPvrtcBlock(const PvrtcLayout& layout, const uint8_t* source, int row, int column)
{
    // Wraps neighbours past an edge to the opposite side when the count is a power of two: -1 & 3
    // is 3. The interpolation relies on this for the left and upper edges.
    row &= layout.blocksY - 1;
    column &= layout.blocksX - 1;
    // Sizes that are not powers of two can give numbers past the grid; the
    // image is undefined for them, but reads stay inside the stored blocks.
    const uint32_t blockCount = uint32_t(layout.blocksX) * uint32_t(layout.blocksY);
    const uint8_t* bytes = source + uint64_t(PvrtcBlockNumber(layout, row, column) % blockCount) * 8;
    PvrtcBlock block;
    // Assembled byte by byte, lowest first, so the result does not depend on the host's byte
    // order. Modulation comes first, colours after it.
    block.modulation = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    block.colour = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 | uint32_t(bytes[7]) << 24;
    return block;
}

// Rounds towards minus infinity, where plain division rounds towards zero: -2 by 4 gives -1, not
// 0. Pixels before the first block's centre need this to find their left or upper neighbour.
int FloorDiv(int value, int divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

int WrapInt(int value, int size)
{
    const int r = value % size;
    return r < 0 ? r + size : r;
}

// Share of colour B in eighths for each stored 2-bit value.
const int kPvrtcWeights[4] = {0, 3, 5, 8};

// 2-bit stored modulation value of a pixel of a 2-bpp block (block-local x, y).
// Direct blocks hold one bit a pixel (0 or 3).
int PvrtcTwoBitStoredValue(const PvrtcBlock& block, int x, int y)
{
    uint32_t bits = block.modulation;
    if ((block.colour & 1u) == 0)
        return ((bits >> (y * 8 + x)) & 1u) ? 3 : 0;
    // Must be tested before bit 0 is overwritten below. Bits 20 and 21 belong to the stored pixel
    // (4, 2), which gives up its low bit when the mode needs it.
    if (bits & 1u)
    {
        // the centre pixel's low bit names the mode: repeat its high bit
        if (bits & (1u << 21))
            bits |= 1u << 20;
        else
            bits &= ~(1u << 20);
    }
    // Bit 0 is a mode flag as well, so the first pixel has one real bit, repeated to give 0 or 3.
    if (bits & 2u)
        bits |= 1u;
    else
        bits &= ~1u;
    // stored pixels lie on a checkerboard, in raster order
    const int stored = (y * 8 + x) / 2;
    return int((bits >> (2 * stored)) & 3u);
}

// Needs the modulation word as stored; PvrtcTwoBitStoredValue changes these flag bits only in its
// own copy.
int PvrtcTwoBitMode(const PvrtcBlock& block)
{
    if ((block.colour & 1u) == 0)
        return 0; // one bit a pixel
    if ((block.modulation & 1u) == 0)
        return 1; // average of all four neighbours
    return (block.modulation & (1u << 20)) ? 3 : 2; // vertical : horizontal
}

// Modulation weight in eighths at a pixel; punchThrough marks a 4-bpp pixel whose alpha is 0.
int PvrtcModulation(const PvrtcLayout& layout, const uint8_t* source, int px, int py, bool& punchThrough)
{
    punchThrough = false;
    const int gridWidth = layout.blocksX * layout.blockWidth;
    const int gridHeight = layout.blocksY * 4;
    // Wraps before the divisions, so that block and local positions are never negative.
    px = WrapInt(px, gridWidth);
    py = WrapInt(py, gridHeight);
    const int bx = px / layout.blockWidth;
    const int by = py / 4;
    const int x = px % layout.blockWidth;
    const int y = py % 4;
    const PvrtcBlock block = ReadPvrtcBlock(layout, source, by, bx);
    if (!layout.twoBit)
    {
        const int value = int((block.modulation >> (2 * (y * 4 + x))) & 3u);
        if (block.colour & 1u)
        {
            // In this mode value 2 weighs the colours like value 1 but also asks the caller to
            // clear the alpha.
            punchThrough = value == 2;
            const int punchWeights[4] = {0, 4, 4, 8};
            return punchWeights[value];
        }
        return kPvrtcWeights[value];
    }
    const int mode = PvrtcTwoBitMode(block);
    // Pixels where x and y are both even or both odd have a stored value; so does every pixel of a
    // one-bit block.
    if (mode == 0 || ((x ^ y) & 1) == 0)
        return kPvrtcWeights[PvrtcTwoBitStoredValue(block, x, y)];
    // A non-stored pixel: average stored neighbours, which may lie in other blocks.
    auto storedAt = [&](int nx, int ny) {
        // Each neighbour is looked up in its own block and by that block's mode. Both block sides
        // are even, so a direct neighbour of a non-stored pixel is a stored one across block
        // borders too.
        const int wx = WrapInt(nx, gridWidth);
        const int wy = WrapInt(ny, gridHeight);
        const PvrtcBlock neighbour = ReadPvrtcBlock(layout, source, wy / 4, wx / layout.blockWidth);
        return kPvrtcWeights[PvrtcTwoBitStoredValue(neighbour, wx % layout.blockWidth, wy % 4)];
    };
    if (mode == 1)
        return (storedAt(px, py - 1) + storedAt(px, py + 1) + storedAt(px - 1, py) + storedAt(px + 1, py) + 2) / 4;
    if (mode == 2)
        return (storedAt(px - 1, py) + storedAt(px + 1, py) + 1) / 2;
    return (storedAt(px, py - 1) + storedAt(px, py + 1) + 1) / 2;
}

// Bilinear interpolation of one colour over the four surrounding blocks,
// as 8-bit channels.
void InterpolatePvrtc(const PvrtcLayout& layout, const PvrtcColour corners[4], int a, int b, int out[4])
{
    // Corners are upper left, upper right, lower left, lower right. a counts pixels to the right
    // out of k, b pixels down out of 4, so the blended value is scaled by 4 * k.
    const int k = layout.twoBit ? 8 : 4;
    const int values[4][4] = {{corners[0].r, corners[1].r, corners[2].r, corners[3].r},
                              {corners[0].g, corners[1].g, corners[2].g, corners[3].g},
                              {corners[0].b, corners[1].b, corners[2].b, corners[3].b},
                              {corners[0].a, corners[1].a, corners[2].a, corners[3].a}};
    for (int c = 0; c < 4; ++c)
    {
        const int p = values[c][0];
        const int q = values[c][1];
        const int r = values[c][2];
        const int s = values[c][3];
        const int top = a * (q - p) + k * p;
        const int bottom = k * r + a * (s - r);
        int v = b * (bottom - top) + 4 * top;
        if (c < 3)
        {
            // The shift leaves the 5-bit value times 8, and adding the top bits fills the range:
            // 31 * 16 = 496, halved to 248, plus 7 is 255.
            v >>= layout.twoBit ? 2 : 1;
            v = v + (v >> 5);
        }
        else
        {
            // The same for 4-bit alpha, left at 16 times its value: 15 gives 240 + 15 = 255.
            v >>= layout.twoBit ? 1 : 0;
            v = v + (v >> 4);
        }
        out[c] = v;
    }
}

// Writes every pixel of width x height without clipping, so the destination needs height rows of
// at least width pixels.
void DecompressPvrtc(int format, int width, int height, const uint8_t* source, int destinationWidth,
                     uint8_t* destination)
{
    PvrtcLayout layout;
    layout.twoBit = format == kTexFormatPVRTC_RGB_2BPP || format == kTexFormatPVRTC_RGBA_2BPP;
    layout.blockWidth = layout.twoBit ? 8 : 4;
    // Small images still use a grid of at least 2 by 2 blocks, so source must hold at least 32
    // bytes.
    layout.blocksX = width / layout.blockWidth > 2 ? width / layout.blockWidth : 2;
    layout.blocksY = height / 4 > 2 ? height / 4 : 2;
    layout.xLog = Log2Floor(layout.blocksX);
    layout.yLog = Log2Floor(layout.blocksY);
    const int halfBlock = layout.blockWidth / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Block colours sit at the block centres. With 4-pixel blocks, x = 2 gives left 0 and
            // a = 0, exactly block 0; x = 0 gives left -1 and a = 2, halfway from the wrapped
            // neighbour.
            const int left = FloorDiv(x - halfBlock, layout.blockWidth);
            const int upper = FloorDiv(y - 2, 4);
            const PvrtcBlock p = ReadPvrtcBlock(layout, source, upper, left);
            const PvrtcBlock q = ReadPvrtcBlock(layout, source, upper, left + 1);
            const PvrtcBlock r = ReadPvrtcBlock(layout, source, upper + 1, left);
            const PvrtcBlock s = ReadPvrtcBlock(layout, source, upper + 1, left + 1);
            const PvrtcColour coloursA[4] = {UnpackColourA(p.colour & 0xFFFF), UnpackColourA(q.colour & 0xFFFF),
                                             UnpackColourA(r.colour & 0xFFFF), UnpackColourA(s.colour & 0xFFFF)};
            const PvrtcColour coloursB[4] = {UnpackColourB(p.colour >> 16), UnpackColourB(q.colour >> 16),
                                             UnpackColourB(r.colour >> 16), UnpackColourB(s.colour >> 16)};
            const int a = (x + halfBlock) % layout.blockWidth;
            const int b = (y + 2) % 4;
            int colourA[4];
            int colourB[4];
            InterpolatePvrtc(layout, coloursA, a, b, colourA);
            InterpolatePvrtc(layout, coloursB, a, b, colourB);
            bool punchThrough = false;
            const int weight = PvrtcModulation(layout, source, x, y, punchThrough);
            uint8_t* out = destination + (int64_t(y) * destinationWidth + x) * 4;
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t(((colourB[c] - colourA[c]) * weight + colourA[c] * 8) >> 3);
            // Comes after the blend, which would otherwise overwrite the cleared alpha.
            if (punchThrough)
                out[3] = 0;
        }
}
}

bool DecompressCompressedTexture(int format, int width, int height, const uint8_t* source, int destinationWidth,
                                 int destinationHeight, uint8_t* destination)
{
    // Checked before the format, so the decoders can rely on non-null pointers and a source size
    // of at least one pixel.
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0)
        return false;
    if (format >= kTexFormatPVRTC_RGB_2BPP && format <= kTexFormatPVRTC_RGBA_4BPP)
    {
        DecompressPvrtc(format, width, height, source, destinationWidth, destination);
        return true;
    }
    if (format >= kTexFormatETC2_RGB8 && format <= kTexFormatETC2_RGBA8)
    {
        DecompressEtc2(format, width, height, source, destinationWidth, destinationHeight, destination);
        return true;
    }
    // Any other format leaves the destination untouched; DecompressTextureRect answers this by
    // handing out zeros.
    return false;
}

// The unnamed fourth argument is ignored; the call behaves exactly like the overload without it.
bool DecompressCompressedTexture(int format, int width, int height, int, const uint8_t* source, int destinationWidth,
                                 int destinationHeight, uint8_t* destination)
{
    return DecompressCompressedTexture(format, width, height, source, destinationWidth, destinationHeight, destination);
}
}
