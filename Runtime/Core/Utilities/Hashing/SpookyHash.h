#pragma once
#include <cstddef>
#include <cstdint>

// SpookyHash V2, 128-bit. `hash1` and `hash2` carry the two seed words in
// and the two halves of the hash out.
void ComputeSpookyHash128(const void* bytes, size_t length, uint64_t* hash1, uint64_t* hash2);
