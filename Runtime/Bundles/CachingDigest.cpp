/*
 * Computes the SHA-1 of a byte range and returns it as hexadecimal text. SHA1Hex feeds whole
 * 64-byte blocks to ProcessBlock straight from the input, then one or two padded blocks built from
 * the rest. The five words in SHA1State carry the result from block to block, so blocks must go in
 * message order and each message needs a fresh state.
 */
#include "Runtime/Bundles/CachingDigest.h"
#include <cstdint>
#include <cstring>
#include "Runtime/Core/Utilities/Word.h"

// Written here rather than taken from a crypto library: the cache only needs
// stable folder names, and SHA-1 is small enough not to warrant a dependency.
namespace
{
// `bits` must lie between 1 and 31: at 0 the right shift would be by 32, which is undefined. The
// callers here use 1, 5 and 30.
inline uint32_t RotateLeft(uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

struct SHA1State
{
    uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

    void ProcessBlock(const uint8_t block[64])
    {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t(block[i * 4]) << 24) | (uint32_t(block[i * 4 + 1]) << 16) |
                   (uint32_t(block[i * 4 + 2]) << 8) | uint32_t(block[i * 4 + 3]);
        for (int i = 16; i < 80; ++i)
            w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i)
        {
            uint32_t f, k;
            if (i < 20)
            {
                f = (b & c) | (~b & d);
                k = 0x5A827999u;
            }
            else if (i < 40)
            {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1u;
            }
            else if (i < 60)
            {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDCu;
            }
            else
            {
                f = b ^ c ^ d;
                k = 0xCA62C1D6u;
            }
            const uint32_t temp = RotateLeft(a, 5) + f + e + k + w[i];
            // The moves run from e back to a so that each value is copied on before it is
            // overwritten.
            e = d;
            d = c;
            c = RotateLeft(b, 30);
            b = a;
            a = temp;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
};
}

EngineString SHA1Hex(const void* bytes, size_t length)
{
    SHA1State state;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    size_t remaining = length;
    while (remaining >= 64)
    {
        state.ProcessBlock(data);
        data += 64;
        remaining -= 64;
    }

    // Padding: 0x80, zeros, then the message length in bits as a big-endian
    // 64-bit number; one or two final blocks.
    uint8_t tail[128];
    memset(tail, 0, sizeof(tail));
    // With nothing left over, `data` may be null (an empty message), which memcpy must not be
    // given.
    if (remaining != 0)
        memcpy(tail, data, remaining);
    tail[remaining] = 0x80;
    // Room is needed for the 0x80 byte and 8 length bytes: 55 bytes left over make 64 and fit one
    // block, 56 make 65 and take two.
    const size_t tailLength = remaining + 1 + 8 <= 64 ? 64 : 128;
    const uint64_t bitLength = static_cast<uint64_t>(length) * 8u;
    for (int i = 0; i < 8; ++i)
        tail[tailLength - 1 - i] = static_cast<uint8_t>(bitLength >> (i * 8));
    state.ProcessBlock(tail);
    if (tailLength == 128)
        state.ProcessBlock(tail + 64);

    uint8_t digest[20];
    for (int i = 0; i < 5; ++i)
    {
        digest[i * 4] = static_cast<uint8_t>(state.h[i] >> 24);
        digest[i * 4 + 1] = static_cast<uint8_t>(state.h[i] >> 16);
        digest[i * 4 + 2] = static_cast<uint8_t>(state.h[i] >> 8);
        digest[i * 4 + 3] = static_cast<uint8_t>(state.h[i]);
    }
    return BytesToHexText(digest, sizeof(digest));
}
