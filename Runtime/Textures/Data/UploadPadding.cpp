/*
 * Lays out texture data for a destination larger than the image, either as 4x4 compressed blocks
 * or as plain pixels. The three functions are independent, keep no state and allocate nothing: the
 * caller supplies the memory and gives sizes in pixels. In the two block functions a partly used
 * block counts as a whole one, and destination rows are tightly packed at the width passed in, so
 * that width must match the real buffer.
 */
#include "Runtime/Textures/Data/UploadPadding.h"

#include <cstring>

#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Images/Image.h"

namespace Orvix
{
namespace
{
// Formats outside the list count as 16 bytes per block, so a new 8-byte format must join it or its
// rows would be measured at twice their size.
int PaddingBlockBytes(int format)
{
    switch (format)
    {
        case kTexFormatDXT1: case kTexFormatETC1_RGB: case kTexFormatATC_RGB: case kTexFormatEAC_R11:
        case kTexFormatEAC_R11_SIGNED: case kTexFormatETC2_RGB8: case kTexFormatETC2_RGB8_A1:
            return 8;
        default:
            return 16;
    }
}
}

void CopyCompressedBlocksPadded(int format, const uint8_t* source, int sourceWidth, int sourceHeight,
                                uint8_t* destination, int destinationWidth, int destinationHeight, bool clear)
{
    const int64_t block = PaddingBlockBytes(format);
    // Rounds up to whole blocks: a width of 10 gives 13 / 4 = 3 blocks, or 24 bytes at 8 bytes
    // each.
    const int64_t sourceRowBytes = block * ((int64_t(sourceWidth) + 3) / 4);
    const int64_t destinationRowBytes = block * ((int64_t(destinationWidth) + 3) / 4);
    const int64_t sourceRows = (int64_t(sourceHeight) + 3) / 4;
    const int64_t destinationRows = (int64_t(destinationHeight) + 3) / 4;
    if (sourceRowBytes > destinationRowBytes || sourceRows > destinationRows)
        return; // the grid must hold the image; never write past it
    for (int64_t row = 0; row < sourceRows; ++row)
    {
        uint8_t* target = destination + row * destinationRowBytes;
        memcpy(target, source + row * sourceRowBytes, size_t(sourceRowBytes));
        if (clear)
            memset(target + sourceRowBytes, 0, size_t(destinationRowBytes - sourceRowBytes));
    }
    if (clear)
        memset(destination + sourceRows * destinationRowBytes, 0,
               size_t((destinationRows - sourceRows) * destinationRowBytes));
}

void ExpandColorBlocksWithOpaqueAlpha(const uint8_t* source, int width, int height, uint8_t* destination,
                                      int destinationWidth)
{
    const int64_t blocksX = (int64_t(width) + 3) / 4;
    const int64_t blockRows = (int64_t(height) + 3) / 4;
    // The destination has its own stride; destinationWidth must cover width, or the rows would
    // overlap.
    const int64_t destinationRowBytes = ((int64_t(destinationWidth) + 3) / 4) * 16;
    for (int64_t row = 0; row < blockRows; ++row)
        for (int64_t column = 0; column < blocksX; ++column)
        {
            uint8_t* target = destination + row * destinationRowBytes + column * 16;
            memset(target, 0xFF, 8);
            memcpy(target + 8, source + (row * blocksX + column) * 8, 8);
        }
}

void PadImageEdges(const ImageView& image, int usedWidth, int usedHeight)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    if (image.GetData() == nullptr || usedWidth < 1 || usedHeight < 1 || usedWidth > width || usedHeight > height)
        return;
    const int pixel = BytesPerPixelOfFormat(image.GetFormat());
    for (int y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        // With 5 of 8 columns used, column 4 is repeated into columns 5 to 7.
        const uint8_t* edge = row + int64_t(usedWidth - 1) * pixel;
        for (int x = usedWidth; x < width; ++x)
            memcpy(row + int64_t(x) * pixel, edge, size_t(pixel));
    }
    // Needs the loop above to have run first, because this row is copied at full width.
    const uint8_t* lastRow = image.GetRowPtr(usedHeight - 1);
    for (int y = usedHeight; y < height; ++y)
        memcpy(image.GetRowPtr(y), lastRow, size_t(width) * pixel); // the last used row, padded corner included
}
}
