/*
 * Grows the opaque texels of an RGBA8 image into the transparent ones around them, then shrinks it
 * by powers of two. PostProcessGIImage drives both steps on its own copy, so the input stays
 * unchanged and dest needs room for the final size only. Dilation runs first, at the full size
 * that the texel ID map is indexed by.
 */
#include "Runtime/GI/Enlighten/GIImagePostProcess.h"

#include <cstring>
#include <vector>

void DilateGIImage(const uint8_t* source, uint8_t* dest, int width, int height, const uint32_t* texelIDs)
{
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const size_t centre = static_cast<size_t>(y) * width + x;
            uint8_t* out = dest + centre * 4;
            if (source[centre * 4 + 3] != 0)
            {
                memcpy(out, source + centre * 4, 4);
                continue;
            }
            // Weighting by alpha keeps faint texels from tinting the result. With two neighbours
            // of red 255, alpha 255 and red 0, alpha 128, red becomes 255 / 383 of full, stored as
            // 169, and alpha the mean 191.5, stored as 191.
            float sumA = 0.0f;
            float sum[3] = {0.0f, 0.0f, 0.0f};
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy)
            {
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const size_t n = static_cast<size_t>(ny) * width + nx;
                    const uint8_t* texel = source + n * 4;
                    if (texel[3] == 0 || (texelIDs != nullptr && texelIDs[n] != texelIDs[centre]))
                        continue;
                    const float a = texel[3] / 255.0f;
                    sumA += a;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += texel[c] / 255.0f * a;
                    ++count;
                }
            }
            if (count > 0)
            {
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<uint8_t>(sum[c] / sumA * 255.0f);
                out[3] = static_cast<uint8_t>(sumA / count * 255.0f);
            }
            else
            {
                memset(out, 0, 4);
            }
        }
    }
}

void HalveGIImage(uint8_t* image, int& width, int& height)
{
    // An odd last column or row is dropped: 5 x 3 becomes 2 x 1. A side of 1 becomes 0, which
    // leaves nothing to copy back.
    const int w = width / 2;
    const int h = height / 2;
    std::vector<uint8_t> half(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            for (int c = 0; c < 4; ++c)
            {
                // Reads with the old row width, so width may change only after the loops.
                const auto at = [&](int sx, int sy) { return image[(static_cast<size_t>(sy) * width + sx) * 4 + c]; };
                const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                half[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(sum / 4);
            }
        }
    }
    if (!half.empty())
        memcpy(image, half.data(), half.size());
    width = w;
    height = h;
}

void PostProcessGIImage(const uint8_t* image, int width, int height, int dilations, int halvings, uint8_t* dest,
                        const uint32_t* texelIDs)
{
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    std::vector<uint8_t> first(image, image + bytes);
    std::vector<uint8_t> second(bytes, 0);
    for (int i = 0; i < dilations; ++i)
    {
        DilateGIImage(first.data(), second.data(), width, height, texelIDs);
        // After the swap, first holds the newest image, and a further pass spreads one texel
        // further.
        first.swap(second);
    }
    for (int i = 0; i < halvings; ++i)
        HalveGIImage(first.data(), width, height);
    memcpy(dest, first.data(), static_cast<size_t>(width) * height * 4);
}
