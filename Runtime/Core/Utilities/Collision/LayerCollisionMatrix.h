#pragma once
#include <cstdint>

// A layer collision matrix is one 32-bit row a layer, bit N of row M set when
// layers M and N collide. Sets or clears the pair's bit in both rows.
inline void SetLayerPairCollides(uint32_t* matrix, int layer1, int layer2, bool collides)
{
    if (collides)
    {
        matrix[layer1] |= 1u << layer2;
        matrix[layer2] |= 1u << layer1;
    }
    else
    {
        matrix[layer1] &= ~(1u << layer2);
        matrix[layer2] &= ~(1u << layer1);
    }
}
