/*
 * Holds the pixels of one or more equally sized images in a single block, each image followed by
 * the next and containing its own mip levels. Creation checks the sizes, the offset and view
 * functions find a level in the block, and the last function gives a holder its own copy before it
 * writes.
 */
#include "Runtime/Textures/SharedTextureData.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/TextureFormats.h"

namespace Orvix
{
SharedTextureData* SharedTextureData::Create(int width, int height, int format, int64_t imageSize, int imageCount,
                                             bool mipMaps, bool initialize, MemLabelIdentifier label)
{
    // Uncompressed data gets one extra pixel after the last image: two RGBA32 images of 64 bytes
    // take 132 bytes.
    const int64_t spare = IsCompressedTextureFormat(format) ? 0 : BytesPerPixelOfFormat(format);
    const int64_t minimum = mipMaps ? GetFullMipChainByteSize(width, height, format) : GetTextureByteSize(width, height, format);
    // An image may be larger than its minimum. Bounding imageSize first keeps the 64-bit product
    // below from overflowing.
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
    SharedTextureData* data = new SharedTextureData(label);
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
    // With 84-byte images of 4 x 4 RGBA32, level 1 of image 1 starts at 84 + 64 = 148.
    return int64_t(image) * m_ImageSize + GetMipChainByteSize(m_Width, m_Height, m_Format, mip);
}

ImageView SharedTextureData::GetImageView(int image, int mip)
{
    const int64_t offset = GetLevelOffset(image, mip);
    if (offset < 0 || IsCompressedTextureFormat(m_Format))
        return ImageView();
    // Sides halve per level and stop at 1, so 8 x 2 at level 2 is 2 x 1. The test against 31
    // avoids an undefined shift.
    const int width = mip < 31 && (m_Width >> mip) > 1 ? m_Width >> mip : 1;
    const int height = mip < 31 && (m_Height >> mip) > 1 ? m_Height >> mip : 1;
    return ImageView(width, height, int(RowBytesOfFormat(width, m_Format)), m_Format, m_Pixels.data() + offset);
}

SharedTextureData* MakeSharedTextureDataUnique(SharedTextureData*& data)
{
    if (data == nullptr || data->GetRefCount() == 1)
        return data;
    SharedTextureData* copy = new SharedTextureData(data->m_Label);
    copy->m_Pixels = data->m_Pixels;
    copy->m_Width = data->m_Width;
    copy->m_Height = data->m_Height;
    copy->m_Format = data->m_Format;
    copy->m_ImageSize = data->m_ImageSize;
    copy->m_ImageCount = data->m_ImageCount;
    copy->m_MipMaps = data->m_MipMaps;
    // Released only after copying, because the caller's reference keeps the source alive until
    // then.
    data->Release();
    data = copy;
    return copy;
}
}
