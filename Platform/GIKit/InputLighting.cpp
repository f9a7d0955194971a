/*
 * Fills the falloff curve that light records can point to.
 */
#include "Platform/GIKit/InputLighting.h"

namespace Enlighten
{
LightFalloffTable::LightFalloffTable()
{
    for (int i = 0; i < 16; ++i)
    {
        // Dividing by 15 puts the last sample at distance 1, so values run from 1 down to 1/26.
        const float d = static_cast<float>(i) / 15.0f;
        values[i] = 1.0f / (1.0f + 25.0f * d * d);
    }
}
}
