#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Header in front of each block of the default allocator and of the large
// allocations of the dynamic heap. From a raw block of RawSize(size, alignment)
// bytes, gap = (-raw - 4) mod alignment and the user pointer is raw + gap + 4.
//   [gap bytes of 0xAA, the last 4 holding the gap length][size << 1 | (gap != 0)][user data]
// The size field is 32 bits, so requests of kMaxSize + 1 (2^31) bytes or more are refused.
namespace AllocationHeader
{
const size_t kHeaderSize = 4;
const size_t kMaxSize = 0x7FFFFFFFu;
const unsigned char kGapFill = 0xAA;

inline bool SizeFits(size_t size, size_t alignment)
{
    return size <= kMaxSize && alignment <= kMaxSize;
}

inline size_t RawSize(size_t size, size_t alignment) { return size + alignment + 3; }

inline size_t ComputeGap(const void* raw, size_t alignment)
{
    uintptr_t start = reinterpret_cast<uintptr_t>(raw) + kHeaderSize;
    return (alignment - start % alignment) % alignment;
}

// Raw blocks are at least 4-byte aligned, so a non-zero gap has room for its length word.
inline void* Write(void* raw, size_t size, size_t alignment)
{
    size_t gap = ComputeGap(raw, alignment);
    char* user = static_cast<char*>(raw) + gap + kHeaderSize;
    uint32_t word = static_cast<uint32_t>(size << 1) | (gap != 0 ? 1u : 0u);
    if (gap != 0)
    {
        memset(raw, kGapFill, gap);
        uint32_t gapWord = static_cast<uint32_t>(gap);
        memcpy(user - kHeaderSize - sizeof(uint32_t), &gapWord, sizeof(gapWord));
    }
    memcpy(user - kHeaderSize, &word, sizeof(word));
    return user;
}

inline uint32_t ReadWord(const void* user)
{
    uint32_t word;
    memcpy(&word, static_cast<const char*>(user) - kHeaderSize, sizeof(word));
    return word;
}

inline size_t GetSize(const void* user) { return ReadWord(user) >> 1; }

inline size_t GetGap(const void* user)
{
    if ((ReadWord(user) & 1u) == 0)
        return 0;
    uint32_t gap;
    memcpy(&gap, static_cast<const char*>(user) - kHeaderSize - sizeof(uint32_t), sizeof(gap));
    return gap;
}

inline void* GetRaw(const void* user)
{
    return const_cast<char*>(static_cast<const char*>(user)) - kHeaderSize - GetGap(user);
}
}
