#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// A 128-bit hash value: 16 bytes, compared bytewise.
struct Hash128
{
    union
    {
        uint8_t u8[16];
        uint32_t u32[4];
        uint64_t u64[2];
    } hashData;

    Hash128() { Clear(); }
    void Clear() { hashData.u64[0] = 0; hashData.u64[1] = 0; }
    bool IsValid() const { return (hashData.u64[0] | hashData.u64[1]) != 0; }

    bool operator==(const Hash128& o) const { return hashData.u64[0] == o.hashData.u64[0] && hashData.u64[1] == o.hashData.u64[1]; }
    bool operator!=(const Hash128& o) const { return !(*this == o); }
    bool operator<(const Hash128& o) const;
};
static_assert(sizeof(Hash128) == 16, "Hash128 is 16 bytes");

// Copies min(length, 16) bytes; the rest stay zero.
Hash128 BytesToHash128(const void* bytes, size_t length);
// 32 lower-case hex characters, the bytes in order, high nibble first.
EngineString Hash128ToString(const Hash128& hash);
// Reads min(length / 2, 16) bytes from hex pairs; any non-hex character counts as 0.
Hash128 StringToHash128(std::string_view text);
