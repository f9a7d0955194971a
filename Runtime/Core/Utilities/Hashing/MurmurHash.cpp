/*
 * Hashes a byte range to 32 or 64 bits with two separate functions that share no state. Both take
 * whole words first, then the leftover bytes, then a final scramble. Words are read in the host's
 * byte order, so two hosts agree on a hash only if they share that order.
 */
#include "Runtime/Core/Utilities/Hashing/MurmurHash.h"
#include <cstring>

// Reads go through memcpy: the input may sit at any address.
static inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    memcpy(&v, p, sizeof(v));
    return v;
}

static inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    memcpy(&v, p, sizeof(v));
    return v;
}

// The word is scrambled on its own before it meets the state, and h is multiplied before the xor,
// so the same words in another order give another hash.
static inline void MurmurMix32(uint32_t& h, uint32_t k)
{
    const uint32_t m = 0x5bd1e995u;
    k *= m;
    k ^= k >> 24;
    k *= m;
    h *= m;
    h ^= k;
}

uint32_t MurmurHash2A(const void* bytes, size_t length, uint32_t seed)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    // The length word mixed in at the end is 32 bits wide.
    const uint32_t lengthWord = static_cast<uint32_t>(length);
    uint32_t h = seed;
    size_t remaining = length;
    while (remaining >= 4)
    {
        MurmurMix32(h, Load32(data));
        data += 4;
        remaining -= 4;
    }
    uint32_t tail = 0;
    // Leftover bytes are placed low byte first: 01 02 03 become 0x00030201.
    switch (remaining)
    {
        case 3: tail ^= static_cast<uint32_t>(data[2]) << 16; [[fallthrough]];
        case 2: tail ^= static_cast<uint32_t>(data[1]) << 8; [[fallthrough]];
        case 1: tail ^= data[0]; break;
        default: break;
    }
    // Runs even when no bytes are left over: a zero tail still multiplies h, so skipping it would
    // change the hash.
    MurmurMix32(h, tail);
    MurmurMix32(h, lengthWord);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64A(const void* bytes, size_t length, uint64_t seed)
{
    const uint64_t m = 0xc6a4a7935bd1e995ull;
    const int r = 47;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    // Here the length goes in at the start, so inputs that differ just by trailing zero bytes
    // begin from different states.
    uint64_t h = seed ^ (static_cast<uint64_t>(length) * m);
    const size_t blocks = length / 8;
    for (size_t i = 0; i < blocks; ++i)
    {
        uint64_t k = Load64(data + i * 8);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }
    const uint8_t* tail = data + blocks * 8;
    // For length 13 one block is done and 13 & 7 = 5, so tail[4] down to tail[0] are xored in,
    // followed by a single multiply. With no tail that multiply is skipped too.
    switch (length & 7)
    {
        case 7: h ^= static_cast<uint64_t>(tail[6]) << 48; [[fallthrough]];
        case 6: h ^= static_cast<uint64_t>(tail[5]) << 40; [[fallthrough]];
        case 5: h ^= static_cast<uint64_t>(tail[4]) << 32; [[fallthrough]];
        case 4: h ^= static_cast<uint64_t>(tail[3]) << 24; [[fallthrough]];
        case 3: h ^= static_cast<uint64_t>(tail[2]) << 16; [[fallthrough]];
        case 2: h ^= static_cast<uint64_t>(tail[1]) << 8; [[fallthrough]];
        case 1:
            h ^= static_cast<uint64_t>(tail[0]);
            h *= m;
            break;
        default: break;
    }
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
