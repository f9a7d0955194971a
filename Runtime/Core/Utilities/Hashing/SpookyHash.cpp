/*
 * Computes a 128-bit hash in one call, starting from the two seed words that the result then
 * overwrites. The length picks one of two independent paths, each with its own mixing and
 * finishing steps. Both keep their state in locals, so calls share nothing. The rotation counts,
 * the order of the steps and the length limit between the paths all shape the result: changing one
 * of them changes hashes that may already be stored.
 */
#include "Runtime/Core/Utilities/Hashing/SpookyHash.h"
#include <cstring>

// Short messages (under kBufferSize bytes) take a 4-word path; longer ones
// run 12-word states over 96-byte blocks. All reads are little-endian words,
// copied out with memcpy so the input may be unaligned.
namespace
{
const int kNumVars = 12;
const size_t kBlockSize = kNumVars * 8; // 96
const size_t kBufferSize = 2 * kBlockSize; // 192
const uint64_t kConst = 0xdeadbeefdeadbeefull;

// k must stay within 1 to 63; 0 would shift right by 64, which is undefined. The callers here pass
// constants in that range.
inline uint64_t Rot64(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

// Absorbs one block of 12 words. Row i adds data[i] to s[i], then works on the neighbours at i+2,
// i+10, i+11 and i+1, counted modulo 12. Each row after the first reads words that earlier rows
// changed, so rows and steps can't be reordered.
inline void Mix(const uint64_t* data, uint64_t* s)
{
    s[0] += data[0];   s[2] ^= s[10];  s[11] ^= s[0];  s[0] = Rot64(s[0], 11);   s[11] += s[1];
    s[1] += data[1];   s[3] ^= s[11];  s[0] ^= s[1];   s[1] = Rot64(s[1], 32);   s[0] += s[2];
    s[2] += data[2];   s[4] ^= s[0];   s[1] ^= s[2];   s[2] = Rot64(s[2], 43);   s[1] += s[3];
    s[3] += data[3];   s[5] ^= s[1];   s[2] ^= s[3];   s[3] = Rot64(s[3], 31);   s[2] += s[4];
    s[4] += data[4];   s[6] ^= s[2];   s[3] ^= s[4];   s[4] = Rot64(s[4], 17);   s[3] += s[5];
    s[5] += data[5];   s[7] ^= s[3];   s[4] ^= s[5];   s[5] = Rot64(s[5], 28);   s[4] += s[6];
    s[6] += data[6];   s[8] ^= s[4];   s[5] ^= s[6];   s[6] = Rot64(s[6], 39);   s[5] += s[7];
    s[7] += data[7];   s[9] ^= s[5];   s[6] ^= s[7];   s[7] = Rot64(s[7], 57);   s[6] += s[8];
    s[8] += data[8];   s[10] ^= s[6];  s[7] ^= s[8];   s[8] = Rot64(s[8], 55);   s[7] += s[9];
    s[9] += data[9];   s[11] ^= s[7];  s[8] ^= s[9];   s[9] = Rot64(s[9], 54);   s[8] += s[10];
    s[10] += data[10]; s[0] ^= s[8];   s[9] ^= s[10];  s[10] = Rot64(s[10], 22); s[9] += s[11];
    s[11] += data[11]; s[1] ^= s[9];   s[10] ^= s[11]; s[11] = Rot64(s[11], 46); s[10] += s[0];
}

// One pass of the long path's finish. It takes no input and just stirs the 12 words into each
// other, with indices wrapping modulo 12 as in Mix.
inline void EndPartial(uint64_t* h)
{
    h[11] += h[1];  h[2] ^= h[11];  h[1] = Rot64(h[1], 44);
    h[0] += h[2];   h[3] ^= h[0];   h[2] = Rot64(h[2], 15);
    h[1] += h[3];   h[4] ^= h[1];   h[3] = Rot64(h[3], 34);
    h[2] += h[4];   h[5] ^= h[2];   h[4] = Rot64(h[4], 21);
    h[3] += h[5];   h[6] ^= h[3];   h[5] = Rot64(h[5], 38);
    h[4] += h[6];   h[7] ^= h[4];   h[6] = Rot64(h[6], 33);
    h[5] += h[7];   h[8] ^= h[5];   h[7] = Rot64(h[7], 10);
    h[6] += h[8];   h[9] ^= h[6];   h[8] = Rot64(h[8], 13);
    h[7] += h[9];   h[10] ^= h[7];  h[9] = Rot64(h[9], 38);
    h[8] += h[10];  h[11] ^= h[8];  h[10] = Rot64(h[10], 53);
    h[9] += h[11];  h[0] ^= h[9];   h[11] = Rot64(h[11], 42);
    h[10] += h[0];  h[1] ^= h[10];  h[0] = Rot64(h[0], 54);
}

// Adds the last block without a Mix, then makes three passes, because the caller keeps just h[0]
// and h[1] and the other ten words must have reached them by then.
inline void End(const uint64_t* data, uint64_t* h)
{
    for (int i = 0; i < kNumVars; ++i)
        h[i] += data[i];
    EndPartial(h);
    EndPartial(h);
    EndPartial(h);
}

// Twelve steps over four words: each rotates a word, adds the next one and xors the sum into the
// word two places on. The turn goes h2, h3, h0, h1, three times round.
inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h2 = Rot64(h2, 50); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 52); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 30); h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 41); h1 += h2; h3 ^= h1;
    h2 = Rot64(h2, 54); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 48); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 38); h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 37); h1 += h2; h3 ^= h1;
    h2 = Rot64(h2, 62); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 34); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 5);  h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 36); h1 += h2; h3 ^= h1;
}

// Final stir of the short path. Its eleven steps end on h0 and h1, the two words that SpookyShort
// returns.
inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2; h2 = Rot64(h2, 15); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 52); h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 26); h1 += h0;
    h2 ^= h1; h1 = Rot64(h1, 51); h2 += h1;
    h3 ^= h2; h2 = Rot64(h2, 28); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 9);  h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 47); h1 += h0;
    h2 ^= h1; h1 = Rot64(h1, 54); h2 += h1;
    h3 ^= h2; h2 = Rot64(h2, 32); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 25); h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 63); h1 += h0;
}

// Takes 32 bytes per round, then 16 if that many remain, then a tail of 0 to 15. For 60 bytes that
// is one round, 28 left, 16 more taken, and 12 for the switch. The length must be below 256 to fit
// the top byte of d, which the caller's limit of 192 ensures.
void SpookyShort(const uint8_t* p, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    size_t remainder = length % 32;
    uint64_t a = *hash1;
    uint64_t b = *hash2;
    // Rotate, add and xor all keep zeros zero, so with zero seeds a zero start here would let
    // leading zero bytes pass without a trace.
    uint64_t c = kConst;
    uint64_t d = kConst;

    // Below 16 bytes the remainder is the whole length and the switch handles it alone.
    if (length > 15)
    {
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            // These two words are stirred in by the next ShortMix or, after the last round, by
            // ShortEnd.
            a += Load64(p + 16);
            b += Load64(p + 24);
        }
        if (remainder >= 16)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    // The last 0..15 bytes, and the length in the top byte of d.
    d += static_cast<uint64_t>(length) << 56;
    // Bytes 0 to 7 go to c and 8 to 14 to d, each shifted to where a little-endian load would put
    // it. With 13 bytes, p[12] lands in bits 32 to 39 of d, Load32 fills the bits below and Load64
    // fills c. The breaks after 12, 8 and 4 matter, since those loads already cover the lower
    // bytes.
    switch (remainder)
    {
        case 15: d += static_cast<uint64_t>(p[14]) << 48; [[fallthrough]];
        case 14: d += static_cast<uint64_t>(p[13]) << 40; [[fallthrough]];
        case 13: d += static_cast<uint64_t>(p[12]) << 32; [[fallthrough]];
        case 12:
            d += Load32(p + 8);
            c += Load64(p);
            break;
        case 11: d += static_cast<uint64_t>(p[10]) << 16; [[fallthrough]];
        case 10: d += static_cast<uint64_t>(p[9]) << 8; [[fallthrough]];
        case 9: d += static_cast<uint64_t>(p[8]); [[fallthrough]];
        case 8:
            c += Load64(p);
            break;
        case 7: c += static_cast<uint64_t>(p[6]) << 48; [[fallthrough]];
        case 6: c += static_cast<uint64_t>(p[5]) << 40; [[fallthrough]];
        case 5: c += static_cast<uint64_t>(p[4]) << 32; [[fallthrough]];
        case 4:
            c += Load32(p);
            break;
        case 3: c += static_cast<uint64_t>(p[2]) << 16; [[fallthrough]];
        case 2: c += static_cast<uint64_t>(p[1]) << 8; [[fallthrough]];
        case 1:
            c += static_cast<uint64_t>(p[0]);
            break;
        // Reached for empty input and for multiples of 16. p isn't read here, so with length 0 it
        // is never dereferenced.
        case 0:
            c += kConst;
            d += kConst;
            break;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}
}

void ComputeSpookyHash128(const void* bytes, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (length < kBufferSize)
    {
        SpookyShort(p, length, hash1, hash2);
        return;
    }

    uint64_t h[kNumVars];
    // Two seeds and the constant repeat in threes to fill all 12 words.
    h[0] = h[3] = h[6] = h[9] = *hash1;
    h[1] = h[4] = h[7] = h[10] = *hash2;
    h[2] = h[5] = h[8] = h[11] = kConst;

    uint64_t block[kNumVars];
    const size_t wholeBlocks = length / kBlockSize;
    for (size_t i = 0; i < wholeBlocks; ++i)
    {
        memcpy(block, p + i * kBlockSize, kBlockSize);
        Mix(block, h);
    }

    // The last partial block, zero-padded, with its length in the final byte.
    const size_t remainder = length - wholeBlocks * kBlockSize;
    // The remainder is at most 95, so the final byte is free for the count. For 200 bytes, two
    // blocks are mixed and 8 bytes remain: they are followed by 87 zeros and then the value 8. A
    // remainder of 0 still gives a block, all zeros.
    uint8_t last[kBlockSize];
    memcpy(last, p + wholeBlocks * kBlockSize, remainder);
    memset(last + remainder, 0, kBlockSize - remainder);
    last[kBlockSize - 1] = static_cast<uint8_t>(remainder);
    memcpy(block, last, kBlockSize);

    End(block, h);
    *hash1 = h[0];
    *hash2 = h[1];
}
