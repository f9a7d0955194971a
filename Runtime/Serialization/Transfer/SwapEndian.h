/*
 * Reverses a basic value in place, choosing the width from sizeof at compile time.
 */
#pragma once
#include <cstdint>
#include <cstring>

// Byte reversal of 1-, 2-, 4- and 8-byte values (floats and doubles through their bits).
inline uint16_t SwapEndian16(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t SwapEndian32(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t SwapEndian64(uint64_t v) { return __builtin_bswap64(v); }

// One-byte types pass the assertion but match no branch, so they come back unchanged. Going
// through memcpy and an unsigned integer keeps float bit patterns intact and needs no alignment of
// the value.
template<class T>
inline void SwapEndianBytes(T& value)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "basic value widths");
    if constexpr (sizeof(T) == 2)
    {
        uint16_t v; memcpy(&v, &value, 2); v = SwapEndian16(v); memcpy(&value, &v, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        uint32_t v; memcpy(&v, &value, 4); v = SwapEndian32(v); memcpy(&value, &v, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        uint64_t v; memcpy(&v, &value, 8); v = SwapEndian64(v); memcpy(&value, &v, 8);
    }
}
