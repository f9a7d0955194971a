#include "Platform/ProceduralKit/ProceduralCompression.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Plain one-pass encoders: each block takes the bounding colours of its
// pixels and gives every pixel the nearest step between them. Quality is
// that of a quick import, which is what generated textures need; a search
// over candidate end points was rejected as far slower for little gain on
// the smooth images the graphs compute.
namespace ProceduralKit
{
namespace
{
enum : unsigned
{
    kCode8ByteBlocks = 1,
    kCode4BitsPerPixel = 7,
    kCodeEtc = 11,
    kCode16ByteBlocks = 17,
};

// The pixel at (x, y), edges repeated for images smaller than a block.
const uint8_t* PixelAt(const uint8_t* rgba, int width, int height, int x, int y)
{
    x = std::min(x, width - 1);
    y = std::min(y, height - 1);
    return rgba + (static_cast<size_t>(y) * width + x) * 4;
}

int Quantize(int value, int maximum)
{
    return (value * maximum + 127) / 255;
}

int Squared(int value)
{
    return value * value;
}

// --- 8- and 16-byte blocks ------------------------------------------------------------------

uint16_t Pack565(const int colour[3])
{
    return static_cast<uint16_t>(Quantize(colour[0], 31) << 11 | Quantize(colour[1], 63) << 5 | Quantize(colour[2], 31));
}

void Unpack565(uint16_t packed, int colour[3])
{
    const int r = packed >> 11, g = (packed >> 5) & 63, b = packed & 31;
    colour[0] = (r << 3) | (r >> 2);
    colour[1] = (g << 2) | (g >> 4);
    colour[2] = (b << 3) | (b >> 2);
}

void PutLittleEndian(uint8_t* out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The ends of the pixels' spread along their main direction of change (the
// covariance's leading axis, by a few power steps), so colours that change
// against each other are not bounded by a box diagonal they never follow.
void SpreadEnds(const uint8_t* pixels[16], int low[3], int high[3])
{
    float mean[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            mean[c] += pixels[i][c] / 16.0f;
    float covariance[3][3] = {};
    for (int i = 0; i < 16; ++i)
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                covariance[a][b] += (pixels[i][a] - mean[a]) * (pixels[i][b] - mean[b]);
    float axis[3] = {1, 1, 1};
    for (int step = 0; step < 8; ++step)
    {
        float next[3] = {0, 0, 0};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                next[a] += covariance[a][b] * axis[b];
        const float length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2]);
        if (length < 1e-6f)
            break;
        for (int c = 0; c < 3; ++c)
            axis[c] = next[c] / length;
    }
    float least = 0, most = 0;
    for (int i = 0; i < 16; ++i)
    {
        float along = 0;
        for (int c = 0; c < 3; ++c)
            along += (pixels[i][c] - mean[c]) * axis[c];
        least = std::min(least, along);
        most = std::max(most, along);
    }
    for (int c = 0; c < 3; ++c)
    {
        low[c] = std::min(255, std::max(0, int(std::lround(mean[c] + axis[c] * least))));
        high[c] = std::min(255, std::max(0, int(std::lround(mean[c] + axis[c] * most))));
    }
}

// Two end colours in 5:6:5, the first the larger so four steps are meant;
// 2-bit indices in raster order.
void EncodeColourBlock(const uint8_t* pixels[16], uint8_t* out)
{
    int low[3], high[3];
    SpreadEnds(pixels, low, high);
    uint16_t first = Pack565(high), second = Pack565(low);
    if (first < second)
        std::swap(first, second);
    int palette[4][3];
    Unpack565(first, palette[0]);
    Unpack565(second, palette[1]);
    for (int c = 0; c < 3; ++c)
    {
        palette[2][c] = (2 * palette[0][c] + palette[1][c]) / 3;
        palette[3][c] = (palette[0][c] + 2 * palette[1][c]) / 3;
    }
    uint32_t indices = 0;
    if (first != second)
        for (int i = 0; i < 16; ++i)
        {
            int best = 0, bestError = 1 << 30;
            for (int p = 0; p < 4; ++p)
            {
                const int error = Squared(palette[p][0] - pixels[i][0]) + Squared(palette[p][1] - pixels[i][1]) +
                                  Squared(palette[p][2] - pixels[i][2]);
                if (error < bestError)
                {
                    best = p;
                    bestError = error;
                }
            }
            indices |= uint32_t(best) << (2 * i);
        }
    PutLittleEndian(out, first, 2);
    PutLittleEndian(out + 2, second, 2);
    PutLittleEndian(out + 4, indices, 4);
}

// Two end alphas, the first the larger, so eight steps; 3-bit indices.
void EncodeAlphaBlock(const uint8_t* pixels[16], uint8_t* out)
{
    int low = 255, high = 0;
    for (int i = 0; i < 16; ++i)
    {
        low = std::min(low, int(pixels[i][3]));
        high = std::max(high, int(pixels[i][3]));
    }
    uint64_t indices = 0;
    if (high != low)
        for (int i = 0; i < 16; ++i)
        {
            int best = 0, bestError = 1 << 30;
            for (int step = 0; step < 8; ++step)
            {
                const int value = step == 0 ? high : step == 1 ? low : ((8 - step) * high + (step - 1) * low) / 7;
                const int error = Squared(value - pixels[i][3]);
                if (error < bestError)
                {
                    best = step;
                    bestError = error;
                }
            }
            indices |= uint64_t(best) << (3 * i);
        }
    out[0] = static_cast<uint8_t>(high);
    out[1] = static_cast<uint8_t>(low);
    PutLittleEndian(out + 2, indices, 6);
}

void EncodeBlocks(unsigned code, const uint8_t* rgba, int width, int height, uint8_t* out)
{
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const size_t blockBytes = code == kCode16ByteBlocks ? 16 : 8;
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* pixels[16];
            for (int i = 0; i < 16; ++i)
                pixels[i] = PixelAt(rgba, width, height, bx * 4 + i % 4, by * 4 + i / 4);
            uint8_t* block = out + (static_cast<size_t>(by) * blocksX + bx) * blockBytes;
            if (code == kCode16ByteBlocks)
            {
                EncodeAlphaBlock(pixels, block);
                block += 8;
            }
            EncodeColourBlock(pixels, block);
        }
}

// --- ETC, individual mode -------------------------------------------------------------------

const int kEtcTables[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

// Index 0 and 1 add the small and the large step, 2 and 3 subtract them.
int EtcStep(int table, int index)
{
    const int step = kEtcTables[table][index & 1];
    return index & 2 ? -step : step;
}

// The best step table for the eight pixels of one half around the 8-bit
// `base`: its error, its number, and the pixels' index bits in place.
struct EtcHalf
{
    int error = 1 << 30;
    int table = 0;
    uint32_t bits = 0;
};

EtcHalf FitEtcHalf(const uint8_t* pixels[4][4], bool flip, int half, const int base[3])
{
    EtcHalf best;
    for (int table = 0; table < 8; ++table)
    {
        EtcHalf trial;
        trial.error = 0;
        trial.table = table;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                if ((flip ? y / 2 : x / 2) != half)
                    continue;
                int chosen = 0, chosenError = 1 << 30;
                for (int index = 0; index < 4; ++index)
                {
                    int error = 0;
                    for (int c = 0; c < 3; ++c)
                        error += Squared(std::min(255, std::max(0, base[c] + EtcStep(table, index))) - pixels[y][x][c]);
                    if (error < chosenError)
                    {
                        chosen = index;
                        chosenError = error;
                    }
                }
                trial.error += chosenError;
                const int bit = x * 4 + y;
                trial.bits |= uint32_t(chosen & 1) << bit | uint32_t(chosen >> 1) << (bit + 16);
            }
        if (trial.error < best.error)
            best = trial;
    }
    return best;
}

// Two halves of 2x4 (or 4x2, flipped) pixels, each a base colour and a step
// table; a 2-bit index a pixel, numbered down the columns. The bases are
// 4:4:4 each (individual mode) or 5:5:5 and a 3-bit difference (differential
// mode, when the halves are that close); the orientation and mode that fit
// best are kept.
void EncodeEtcBlock(const uint8_t* pixels[4][4], uint8_t* out)
{
    uint64_t bestWord = 0;
    int bestError = 1 << 30;
    for (int flip = 0; flip < 2; ++flip)
    {
        int mean[2][3];
        for (int half = 0; half < 2; ++half)
            for (int c = 0; c < 3; ++c)
            {
                int sum = 0;
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                        if ((flip ? y / 2 : x / 2) == half)
                            sum += pixels[y][x][c];
                mean[half][c] = (sum + 4) / 8;
            }
        for (int differential = 0; differential < 2; ++differential)
        {
            int stored[2][3], base[2][3];
            bool fits = true;
            for (int half = 0; half < 2; ++half)
                for (int c = 0; c < 3; ++c)
                {
                    stored[half][c] = differential ? Quantize(mean[half][c], 31) : Quantize(mean[half][c], 15);
                    base[half][c] = differential ? (stored[half][c] << 3) | (stored[half][c] >> 2) : stored[half][c] * 17;
                }
            if (differential)
                for (int c = 0; c < 3; ++c)
                    fits = fits && stored[1][c] - stored[0][c] >= -4 && stored[1][c] - stored[0][c] <= 3;
            if (!fits)
                continue;
            const EtcHalf first = FitEtcHalf(pixels, flip != 0, 0, base[0]);
            const EtcHalf second = FitEtcHalf(pixels, flip != 0, 1, base[1]);
            if (first.error + second.error >= bestError)
                continue;
            bestError = first.error + second.error;
            uint32_t high = uint32_t(first.table) << 5 | uint32_t(second.table) << 2 | uint32_t(differential) << 1 |
                            uint32_t(flip);
            for (int c = 0; c < 3; ++c)
            {
                const int shift = 24 - 8 * c;
                if (differential)
                    high |= uint32_t(stored[0][c]) << (shift + 3) | uint32_t((stored[1][c] - stored[0][c]) & 7) << shift;
                else
                    high |= uint32_t(stored[0][c]) << (shift + 4) | uint32_t(stored[1][c]) << shift;
            }
            bestWord = uint64_t(high) << 32 | (first.bits | second.bits);
        }
    }
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(bestWord >> (56 - 8 * i));
}

void EncodeEtc(const uint8_t* rgba, int width, int height, uint8_t* out, size_t bytes)
{
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* pixels[4][4];
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    pixels[y][x] = PixelAt(rgba, width, height, bx * 4 + x, by * 4 + y);
            uint8_t block[8];
            EncodeEtcBlock(pixels, block);
            // Stored sizes are not rounded to whole blocks: a cut last block keeps its first bytes.
            const size_t at = (static_cast<size_t>(by) * blocksX + bx) * 8;
            if (at < bytes)
                std::memcpy(out + at, block, std::min<size_t>(8, bytes - at));
        }
}

// --- 4 bits per pixel -----------------------------------------------------------------------

struct EndColours
{
    uint16_t packedLow, packedHigh; // the block's two stored colours
    int low[4], high[4];            // what they decode to, 8 bits a channel
};

int Widen(int value, int bits)
{
    return bits == 5 ? (value << 3) | (value >> 2) : (bits == 4 ? value * 17 : value);
}

// Opaque blocks store 5:5:4 and 5:5:5 colours, others 3:4:4:3 and 3:4:4:4
// with alpha; bit 0 of the low colour (standard modulation) stays clear.
EndColours PackEndColours(const int low[4], const int high[4])
{
    EndColours ends;
    if (low[3] == 255)
    {
        const int r0 = Quantize(low[0], 31), g0 = Quantize(low[1], 31), b0 = Quantize(low[2], 15);
        const int r1 = Quantize(high[0], 31), g1 = Quantize(high[1], 31), b1 = Quantize(high[2], 31);
        ends.packedLow = static_cast<uint16_t>(0x8000 | r0 << 10 | g0 << 5 | b0 << 1);
        ends.packedHigh = static_cast<uint16_t>(0x8000 | r1 << 10 | g1 << 5 | b1);
        const int widened[2][4] = {{Widen(r0, 5), Widen(g0, 5), Widen((b0 << 1) | (b0 >> 3), 5), 255},
                                   {Widen(r1, 5), Widen(g1, 5), Widen(b1, 5), 255}};
        std::memcpy(ends.low, widened[0], sizeof(ends.low));
        std::memcpy(ends.high, widened[1], sizeof(ends.high));
        return ends;
    }
    const int a0 = Quantize(low[3], 7), r0 = Quantize(low[0], 15), g0 = Quantize(low[1], 15), b0 = Quantize(low[2], 7);
    const int a1 = Quantize(high[3], 7), r1 = Quantize(high[0], 15), g1 = Quantize(high[1], 15), b1 = Quantize(high[2], 15);
    ends.packedLow = static_cast<uint16_t>(a0 << 12 | r0 << 8 | g0 << 4 | b0 << 1);
    ends.packedHigh = static_cast<uint16_t>(a1 << 12 | r1 << 8 | g1 << 4 | b1);
    auto five = [](int four) { return Widen((four << 1) | (four >> 3), 5); };
    const int widened[2][4] = {{five(r0), five(g0), Widen((b0 << 2) | (b0 >> 1), 5), Widen(a0 << 1, 4)},
                               {five(r1), five(g1), five(b1), Widen(a1 << 1, 4)}};
    std::memcpy(ends.low, widened[0], sizeof(ends.low));
    std::memcpy(ends.high, widened[1], sizeof(ends.high));
    return ends;
}

int Log2(int value)
{
    int log = 0;
    while ((2 << log) <= value)
        ++log;
    return log;
}

// Blocks are stored in Morton order: row bits on even positions, column bits
// on odd ones, the longer side's remaining bits above both.
size_t MortonBlock(int row, int column, int rowLog, int columnLog)
{
    const int both = std::min(rowLog, columnLog);
    size_t number = 0;
    for (int bit = 0; bit < both; ++bit)
        number |= size_t((row >> bit) & 1) << (2 * bit) | size_t((column >> bit) & 1) << (2 * bit + 1);
    const size_t rest = rowLog >= columnLog ? size_t(row >> both) : size_t(column >> both);
    return number | rest << (2 * both);
}

void EncodeFourBitsPerPixel(const uint8_t* rgba, int width, int height, uint8_t* out, size_t bytes)
{
    const int blocksX = std::max(width / 4, 2), blocksY = std::max(height / 4, 2);
    const int gridWidth = blocksX * 4, gridHeight = blocksY * 4;
    // The stored grid wraps around, and an image smaller than it repeats.
    auto pixel = [&](int x, int y) {
        x = (x % gridWidth + gridWidth) % gridWidth % width;
        y = (y % gridHeight + gridHeight) % gridHeight % height;
        return rgba + (static_cast<size_t>(y) * width + x) * 4;
    };
    // A pixel sees its four nearest blocks blended by distance. The blocks'
    // means, so blended, follow the image's slopes; each block's two colours
    // are its mean plus the least and the most its own pixels stray from
    // that blend, so the pair brackets the detail the slope misses.
    const size_t blockCount = static_cast<size_t>(blocksX) * blocksY;
    std::vector<float> means(blockCount * 4, 0.0f);
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    for (int c = 0; c < 4; ++c)
                        means[(size_t(by) * blocksX + bx) * 4 + c] += pixel(bx * 4 + x, by * 4 + y)[c] / 16.0f;
    // The four blocks around pixel (x, y) and their weights.
    auto around = [&](int x, int y, size_t blocks[4], float weights[4]) {
        const int left = (x >= 2 ? (x - 2) / 4 : -1), upper = (y >= 2 ? (y - 2) / 4 : -1);
        const float fx = float((x + 2) % 4) / 4.0f, fy = float((y + 2) % 4) / 4.0f;
        const size_t row0 = size_t((upper + blocksY) % blocksY) * blocksX, row1 = size_t((upper + 1) % blocksY) * blocksX;
        const size_t column0 = size_t((left + blocksX) % blocksX), column1 = size_t((left + 1) % blocksX);
        blocks[0] = row0 + column0;
        blocks[1] = row0 + column1;
        blocks[2] = row1 + column0;
        blocks[3] = row1 + column1;
        weights[0] = (1 - fx) * (1 - fy);
        weights[1] = fx * (1 - fy);
        weights[2] = (1 - fx) * fy;
        weights[3] = fx * fy;
    };
    std::vector<EndColours> ends(blockCount);
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            float lowest[4] = {0, 0, 0, 0}, highest[4] = {0, 0, 0, 0};
            for (int y = by * 4; y < by * 4 + 4; ++y)
                for (int x = bx * 4; x < bx * 4 + 4; ++x)
                {
                    size_t blocks[4];
                    float weights[4];
                    around(x, y, blocks, weights);
                    for (int c = 0; c < 4; ++c)
                    {
                        float blended = 0;
                        for (int k = 0; k < 4; ++k)
                            blended += means[blocks[k] * 4 + c] * weights[k];
                        const float stray = pixel(x, y)[c] - blended;
                        lowest[c] = std::min(lowest[c], stray);
                        highest[c] = std::max(highest[c], stray);
                    }
                }
            const size_t index = size_t(by) * blocksX + bx;
            int low[4], high[4];
            for (int c = 0; c < 4; ++c)
            {
                low[c] = std::min(255, std::max(0, int(std::lround(means[index * 4 + c] + lowest[c]))));
                high[c] = std::min(255, std::max(0, int(std::lround(means[index * 4 + c] + highest[c]))));
            }
            ends[index] = PackEndColours(low, high);
        }

    // Each pixel's 2-bit value picks 0, 3/8, 5/8 or all of the way from the
    // blended low colour to the blended high one.
    std::vector<uint32_t> modulation(ends.size(), 0);
    const int steps[4] = {0, 3, 5, 8};
    for (int y = 0; y < blocksY * 4; ++y)
        for (int x = 0; x < blocksX * 4; ++x)
        {
            size_t blocks[4];
            float weights[4];
            around(x, y, blocks, weights);
            float lowAt[4] = {0, 0, 0, 0}, highAt[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k)
                for (int c = 0; c < 4; ++c)
                {
                    lowAt[c] += ends[blocks[k]].low[c] * weights[k];
                    highAt[c] += ends[blocks[k]].high[c] * weights[k];
                }
            const uint8_t* source = pixel(x, y);
            int best = 0;
            float bestError = 1e30f;
            for (int value = 0; value < 4; ++value)
            {
                float error = 0;
                for (int c = 0; c < 4; ++c)
                {
                    const float d = lowAt[c] + (highAt[c] - lowAt[c]) * steps[value] / 8.0f - source[c];
                    error += d * d;
                }
                if (error < bestError)
                {
                    best = value;
                    bestError = error;
                }
            }
            modulation[size_t(y / 4) * blocksX + x / 4] |= uint32_t(best) << (2 * ((y % 4) * 4 + x % 4));
        }

    const int rowLog = Log2(blocksY), columnLog = Log2(blocksX);
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const size_t at = MortonBlock(by, bx, rowLog, columnLog) % blockCount * 8;
            const size_t index = size_t(by) * blocksX + bx;
            if (at + 8 > bytes)
                continue;
            PutLittleEndian(out + at, modulation[index], 4);
            PutLittleEndian(out + at + 4, uint32_t(ends[index].packedLow) | uint32_t(ends[index].packedHigh) << 16, 4);
        }
}
} // namespace

bool IsCompressedOutputCode(unsigned code)
{
    return code == kCode8ByteBlocks || code == kCode16ByteBlocks || code == kCode4BitsPerPixel || code == kCodeEtc;
}

size_t CompressedLevelBytes(unsigned code, int width, int height)
{
    const size_t blocks = size_t((width + 3) / 4) * size_t((height + 3) / 4);
    switch (code)
    {
        case kCode8ByteBlocks: return blocks * 8;
        case kCode16ByteBlocks: return blocks * 16;
        case kCode4BitsPerPixel: return size_t(std::max(width, 8)) * size_t(std::max(height, 8)) / 2;
        case kCodeEtc: return size_t(std::max(width, 4)) * size_t(std::max(height, 4)) / 2;
        default: return size_t(width) * size_t(height) * 4;
    }
}

size_t CompressedChainBytes(unsigned code, int width, int height, int mipmapCount)
{
    size_t total = 0;
    for (int level = 0; mipmapCount == 0 || level < mipmapCount; ++level)
    {
        total += CompressedLevelBytes(code, width, height);
        if (width == 1 && height == 1)
            break;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return total;
}

void CompressLevel(unsigned code, const uint8_t* rgba, int width, int height, uint8_t* out)
{
    switch (code)
    {
        case kCode8ByteBlocks:
        case kCode16ByteBlocks: EncodeBlocks(code, rgba, width, height, out); break;
        case kCode4BitsPerPixel:
            EncodeFourBitsPerPixel(rgba, width, height, out, CompressedLevelBytes(code, width, height));
            break;
        case kCodeEtc: EncodeEtc(rgba, width, height, out, CompressedLevelBytes(code, width, height)); break;
        default: std::memcpy(out, rgba, CompressedLevelBytes(code, width, height)); break;
    }
}
}
