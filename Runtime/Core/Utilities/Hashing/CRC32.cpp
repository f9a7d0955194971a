#include "Runtime/Core/Utilities/Hashing/CRC32.h"

namespace
{
constexpr uint32_t ReverseBits(uint32_t value, int bitCount)
{
    uint32_t result = 0;
    for (int i = 0; i < bitCount; ++i)
    {
        result = (result << 1) | (value & 1u);
        value >>= 1;
    }
    return result;
}

// Entry i: i with its 8 bits reversed as the top byte, eight shift-left
// steps with the polynomial, then all 32 bits reversed. Built at compile
// time, so no thread ever sees a half-built table.
struct CRC32Table
{
    uint32_t entries[256];

    constexpr CRC32Table() : entries()
    {
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t word = ReverseBits(i, 8) << 24;
            for (int step = 0; step < 8; ++step)
                word = (word & 0x80000000u) ? (word << 1) ^ 0x04C11DB7u : (word << 1);
            entries[i] = ReverseBits(word, 32);
        }
    }
};

constexpr CRC32Table kCRC32Table;
static_assert(kCRC32Table.entries[1] == 0x77073096u, "reflected CRC-32 table");
static_assert(kCRC32Table.entries[255] == 0x2D02EF8Du, "reflected CRC-32 table");
}

uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < length; ++i)
        crc = kCRC32Table.entries[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

uint32_t ComputeCRC32(const void* bytes, size_t length)
{
    return CRC32Finish(CRC32Update(CRC32Init(), bytes, length));
}
