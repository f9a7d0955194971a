#pragma once
// The range of 16-bit indices, eight lanes at a time. SSE2 has signed 16-bit
// min and max only: the indices are compared with their top bit flipped,
// which maps unsigned order onto signed order.
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>

struct IndexRangeLanes
{
    __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    __m128i lows = _mm_set1_epi16(0x7FFF);
    __m128i highs = _mm_set1_epi16(static_cast<short>(0x8000));

    void Add(__m128i indices)
    {
        const __m128i flipped = _mm_xor_si128(indices, flip);
        lows = _mm_min_epi16(lows, flipped);
        highs = _mm_max_epi16(highs, flipped);
    }

    // The lowest and highest index added (0xFFFF and 0 for none): the eight
    // lanes folded into lane 0, halves, then quarters, then pairs.
    void Fold(uint16_t& lowest, uint16_t& highest) const
    {
        __m128i low = _mm_min_epi16(lows, _mm_shuffle_epi32(lows, _MM_SHUFFLE(1, 0, 3, 2)));
        __m128i high = _mm_max_epi16(highs, _mm_shuffle_epi32(highs, _MM_SHUFFLE(1, 0, 3, 2)));
        low = _mm_min_epi16(low, _mm_shuffle_epi32(low, _MM_SHUFFLE(2, 3, 0, 1)));
        high = _mm_max_epi16(high, _mm_shuffle_epi32(high, _MM_SHUFFLE(2, 3, 0, 1)));
        low = _mm_min_epi16(low, _mm_shufflelo_epi16(low, _MM_SHUFFLE(2, 3, 0, 1)));
        high = _mm_max_epi16(high, _mm_shufflelo_epi16(high, _MM_SHUFFLE(2, 3, 0, 1)));
        lowest = static_cast<uint16_t>(_mm_cvtsi128_si32(_mm_xor_si128(low, flip)));
        highest = static_cast<uint16_t>(_mm_cvtsi128_si32(_mm_xor_si128(high, flip)));
    }
};
#endif
