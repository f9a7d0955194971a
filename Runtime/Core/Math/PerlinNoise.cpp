/*
 * Evaluates noise by finding the unit cell that holds the point, hashing its four corners to
 * gradient directions and blending the four dot products with eased weights. The lattice indices
 * wrap at 256, so the pattern repeats every 256 units along each axis. No state changes between
 * calls: equal inputs give equal results.
 */
#include "Runtime/Core/Math/PerlinNoise.h"
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Improved gradient noise over a fixed permutation of 0..255.
const uint8_t kPerlinPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

int PerlinHash(int i)
{
    // The mask wraps sums past the table's end, so callers add offsets freely: 255 + 1 reads entry
    // 0, the same as 256-periodic indices need.
    return kPerlinPermutation[i & 255];
}

float PerlinFade(float t)
{
    // 6t^5 - 15t^4 + 10t^3: 0 gives 0, 0.5 gives 0.125 * 4 = 0.5, and 1 gives 1. Slope and
    // curvature are zero at both ends, so neighbouring cells join without a visible crease.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// The improved-noise gradient with z = 0: one of the twelve cube-edge
// directions, chosen by the low four bits of the hash.
float PerlinGradient(int hash, float x, float y)
{
    const int h = hash & 15;
    float first = h < 8 ? x : y;
    // The 0.0f stands for z. For example, h = 14 picks y and x, and bit 1 negates the second,
    // giving y - x; h = 5 gives -x.
    float second = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
    if ((h & 1) != 0)
        first = -first;
    if ((h & 2) != 0)
        second = -second;
    return first + second;
}

// The cell's index within the 256-periodic lattice; 0 for infinities and
// not-a-number, whose noise is not-a-number anyway.
int LatticeIndex(float cell)
{
    // The remainder is taken before the cast because converting a float beyond int's range is
    // undefined. A cell of 300 becomes 44.
    return std::isfinite(cell) ? static_cast<int>(std::fmod(cell, 256.0f)) : 0;
}

float PerlinLerp(float t, float a, float b)
{
    return a + t * (b - a);
}
}

float PerlinNoise2D(float x, float y)
{
    // The noise is mirrored at both axes, so the cell is found by truncation.
    x = std::fabs(x);
    y = std::fabs(y);
    const float cellX = std::trunc(x);
    const float cellY = std::trunc(y);
    const int ix = LatticeIndex(cellX);
    const int iy = LatticeIndex(cellY);
    const float fx = x - cellX;
    const float fy = y - cellY;
    const float u = PerlinFade(std::min(fx, 1.0f));
    const float v = PerlinFade(std::min(fy, 1.0f));
    // The y index is added to the hash of the x index, so the corners depend on both coordinates
    // and on their order.
    const int a = PerlinHash(ix) + iy;
    const int b = PerlinHash(ix + 1) + iy;
    // The outer hash is the z step of the three-dimensional scheme with z index 0. Each gradient
    // takes the offset from its own corner, hence the - 1.0f terms below; at a lattice point the
    // result is 0.
    const float g00 = PerlinGradient(PerlinHash(PerlinHash(a)), fx, fy);
    const float g10 = PerlinGradient(PerlinHash(PerlinHash(b)), fx - 1.0f, fy);
    const float g01 = PerlinGradient(PerlinHash(PerlinHash(a + 1)), fx, fy - 1.0f);
    const float g11 = PerlinGradient(PerlinHash(PerlinHash(b + 1)), fx - 1.0f, fy - 1.0f);
    return PerlinLerp(v, PerlinLerp(u, g00, g10), PerlinLerp(u, g01, g11));
}
