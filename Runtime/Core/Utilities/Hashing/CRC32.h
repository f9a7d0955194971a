#pragma once
#include <cstddef>
#include <cstdint>

// The standard CRC-32 (reflected polynomial 0x04C11DB7, as zlib and Ethernet):
// CRC32Finish(CRC32Update(CRC32Init(), bytes, length)).
inline uint32_t CRC32Init() { return 0xFFFFFFFFu; }
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length);
inline uint32_t CRC32Finish(uint32_t crc) { return ~crc; }

// One-call form of the three steps.
uint32_t ComputeCRC32(const void* bytes, size_t length);
