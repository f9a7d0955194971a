/*
 * Allocates one buffer for several images with their mip chains, finds levels inside it and
 * converts a level into another image. Level access rests on the same offset calculation, which
 * rejects images and levels outside the data. Before writing, a holder of a shared reference swaps
 * it for a private copy.
 */
#include "Runtime/Textures/Data/SharedTextureData.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Data/UploadPadding.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Images/SoftwareDecompression.h"

namespace Orvix
{
SharedTextureData* SharedTextureData::Create(int width, int height, int format, int64_t imageSize, int imageCount,
                                             bool mipMaps, bool initialize, MemLabelIdentifier label)
{
    const int64_t spare = IsCompressedTextureFormat(format) ? 0 : BytesPerPixelOfFormat(format);
    const int64_t minimum = mipMaps ? GetFullMipChainByteSize(width, height, format) : GetTextureByteSize(width, height, format);
    // The per-image limit is tested before the product, so the 64-bit multiplication cannot
    // overflow. For one 4 x 4 RGBA32 image of 64 bytes without mip maps, the buffer takes 64 + 4 =
    // 68 bytes.
    if (width < 0 || height < 0 || imageCount < 0 || imageSize < minimum || imageSize > INT32_MAX ||
        imageSize * imageCount + spare > INT32_MAX)
    {
        char message[256];
        snprintf(message, sizeof(message),
                 "Texture data of %d images of %d x %d (format %d) cannot hold %" PRId64 " bytes each", imageCount, width,
                 height, format, imageSize);
        ErrorString(message);
        return nullptr;
    }
    SharedTextureData* data = new (ORVIX_MALLOC(kMemTexture, sizeof(SharedTextureData))) SharedTextureData(label);
    data->m_Width = width;
    data->m_Height = height;
    data->m_Format = format;
    data->m_ImageSize = imageSize;
    data->m_ImageCount = imageCount;
    data->m_MipMaps = mipMaps;
    const size_t bytes = size_t(imageSize * imageCount + spare);
    if (initialize)
        data->m_Pixels.resize_initialized(bytes, 0xCD);
    else
        data->m_Pixels.resize_uninitialized(bytes);
    return data;
}

int SharedTextureData::GetMipCount() const
{
    return m_MipMaps ? ComputeMipCount(m_Width, m_Height, 1) : 1;
}

int64_t SharedTextureData::GetLevelOffset(int image, int mip) const
{
    if (image < 0 || image >= m_ImageCount || mip < 0 || mip >= GetMipCount())
        return -1;
    // Whole images come first, then the levels above the wanted one. With 4 x 4 RGBA32 and a tight
    // chain of 64 + 16 + 4 = 84 bytes, image 1 level 1 starts at 84 + 64 = 148.
    return int64_t(image) * m_ImageSize + GetMipChainByteSize(m_Width, m_Height, m_Format, mip);
}

namespace
{
// Halves a side per level but stops at 1, so a 16 x 4 image has a 4 x 1 level 2. The test on mip
// keeps the shift below the width of an int.
int LevelSide(int side, int mip)
{
    return mip < 31 && (side >> mip) > 1 ? side >> mip : 1;
}

// Rounds up: 64 gives 6, 65 gives 7, and 0 or 1 gives 0.
int CeilLog2(int value)
{
    int log = 0;
    while (log < 31 && (1 << log) < value)
        ++log;
    return log;
}
} // namespace

ImageView SharedTextureData::GetImageView(int image, int mip)
{
    const int64_t offset = GetLevelOffset(image, mip);
    // Compressed formats store blocks, not rows of pixels, so no row size could describe them.
    if (offset < 0 || IsCompressedTextureFormat(m_Format))
        return ImageView();
    const int width = LevelSide(m_Width, mip), height = LevelSide(m_Height, mip);
    return ImageView(width, height, int(RowBytesOfFormat(width, m_Format)), m_Format, m_Pixels.data() + offset);
}

bool SharedTextureData::ExtractImage(const ImageView& destination, bool scaled, int image) const
{
    if (destination.GetData() == nullptr || destination.GetWidth() <= 0 || destination.GetHeight() <= 0)
        return false;
    // The side that allows fewer halvings decides: 256 x 64 into 64 x 64 gives drops of 2 and 0,
    // so level 0 is read.
    const int drop = std::min(CeilLog2(m_Width) - CeilLog2(destination.GetWidth()),
                              CeilLog2(m_Height) - CeilLog2(destination.GetHeight()));
    // An enlarging copy gives a negative drop and reads level 0; a short chain stops at its last
    // level.
    const int level = std::min(GetMipCount() - 1, std::max(0, drop));
    const int64_t offset = GetLevelOffset(image, level);
    if (offset < 0)
        return false;
    const int width = LevelSide(m_Width, level), height = LevelSide(m_Height, level);
    uint8_t* pixels = const_cast<uint8_t*>(m_Pixels.data()) + offset;
    ImageView source(width, height, int(RowBytesOfFormat(width, m_Format)), m_Format, pixels);
    // Declared outside the branch because source may point into its pixels until the copy below is
    // done.
    OwnedImage decoded;
    if (IsCompressedTextureFormat(m_Format))
    {
        // Blocks cover 4 x 4 pixels, so the decoder gets room for whole ones: a 6 x 2 level
        // decodes into 8 x 4, and the view below cuts it back to 6 x 2.
        const int paddedWidth = (width + 3) / 4 * 4, paddedHeight = (height + 3) / 4 * 4;
        decoded.Reformat(paddedWidth, paddedHeight, kTexFormatRGBA32, true);
        if (!DecompressCompressedTexture(m_Format, width, height, pixels, paddedWidth, paddedHeight, decoded.GetData()))
            return false;
        source = MakeSubImageView(decoded, 0, 0, width, height);
    }
    if (scaled)
    {
        CopyImageConverted(destination, source, kBlitBilinearScale);
        return true;
    }
    CopyImageConverted(destination, source, kBlitCopy);
    // The smaller of both sizes is the part that holds copied pixels. A 64 x 64 source in a 100 x
    // 100 destination is padded from column and row 64 on.
    PadImageEdges(destination, std::min(width, destination.GetWidth()), std::min(height, destination.GetHeight()));
    return true;
}

SharedTextureData* MakeSharedTextureDataUnique(SharedTextureData*& data)
{
    // A sole holder writes in place, and null comes back as null.
    if (data == nullptr || data->GetRefCount() == 1)
        return data;
    SharedTextureData* copy =
        new (ORVIX_MALLOC(kMemTexture, sizeof(SharedTextureData))) SharedTextureData(data->m_Label);
    copy->m_Pixels = data->m_Pixels;
    copy->m_Width = data->m_Width;
    copy->m_Height = data->m_Height;
    copy->m_Format = data->m_Format;
    copy->m_ImageSize = data->m_ImageSize;
    copy->m_ImageCount = data->m_ImageCount;
    copy->m_MipMaps = data->m_MipMaps;
    // The shared reference is given up only after its bytes and fields were copied, since
    // releasing it first could free them.
    data->Release();
    data = copy;
    return copy;
}
}
