#pragma once
#include <cstdint>

// Reshaping of pixel data before an upload into a larger device image.
namespace Orvix
{
class ImageView;

// Copies the rows of 4x4 blocks into the top-left of a wider and taller
// block grid; with clear, zeroes the rest of the grid.
void CopyCompressedBlocksPadded(int format, const uint8_t* source, int sourceWidth, int sourceHeight,
                                uint8_t* destination, int destinationWidth, int destinationHeight, bool clear);
// Writes each 8-byte colour block as a 16-byte block behind 8 bytes of 0xFF
// (an opaque alpha block).
void ExpandColorBlocksWithOpaqueAlpha(const uint8_t* source, int width, int height, uint8_t* destination,
                                      int destinationWidth);
// Fills the image outside the used rectangle by repeating its edge pixels.
void PadImageEdges(const ImageView& image, int usedWidth, int usedHeight);
}
