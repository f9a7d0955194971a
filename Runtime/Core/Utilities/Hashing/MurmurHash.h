#pragma once
#include <cstddef>
#include <cstdint>

// MurmurHash2A: 32-bit, the seed is the initial value; the tail and the
// length are mixed in with the same step as the body.
uint32_t MurmurHash2A(const void* bytes, size_t length, uint32_t seed);

// MurmurHash64A: 64-bit, for 64-bit hosts.
uint64_t MurmurHash64A(const void* bytes, size_t length, uint64_t seed);
