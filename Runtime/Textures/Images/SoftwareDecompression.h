#pragma once
#include <cstdint>

namespace Orvix
{
// Decodes one image of a PVRTC (30-33) or ETC2 (45-47) format into RGBA32
// pixels, rows of destinationWidth pixels. False, writing nothing, for any
// other format. PVRTC writes the whole width x height image (the destination
// height is unused); ETC2 blocks are clipped to the destination size.
[[nodiscard]] bool DecompressCompressedTexture(int format, int width, int height, const uint8_t* source, int destinationWidth,
                                 int destinationHeight, uint8_t* destination);
[[nodiscard]] bool DecompressCompressedTexture(int format, int width, int height, int unused, const uint8_t* source,
                                 int destinationWidth, int destinationHeight, uint8_t* destination);
}
