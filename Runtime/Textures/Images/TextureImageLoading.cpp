#include "Runtime/Textures/Images/TextureImageLoading.h"

#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Data/TextureData.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Images/ImageCodecs.h"

namespace Orvix
{
namespace
{
// Decodes into fresh data, so a failed decode never leaves half-written
// rows in the data the texture had.
class SharedTextureDataTarget : public ImageDecodeTarget
{
public:
    // reusable: data only the caller holds, whose bytes may be decoded over
    // when the new image has its size and format (no allocation, no first
    // touch of fresh pages); null for none.
    SharedTextureDataTarget(bool mipMaps, SharedTextureData* reusable) : m_MipMaps(mipMaps), m_Reusable(reusable) {}
    ~SharedTextureDataTarget() override
    {
        if (m_Data != nullptr)
            m_Data->Release();
    }

    bool PrepareForDecode(int width, int height, int format, ImageView& view) override
    {
        int64_t imageSize = 0;
        if (!CheckTextureParameters(width, height, format) ||
            !ComputeTextureImageSize(width, height, format, m_MipMaps, 1, imageSize))
            return false;
        if (m_Data != nullptr)
            m_Data->Release();
        if (m_Reusable != nullptr && m_Reusable->GetWidth() == width && m_Reusable->GetHeight() == height &&
            m_Reusable->GetFormat() == format && m_Reusable->HasMipMaps() == m_MipMaps &&
            m_Reusable->GetImageCount() == 1 && m_Reusable->GetImageSize() == imageSize)
        {
            m_Reusable->AddRef();
            m_Data = m_Reusable;
        }
        else
            m_Data = SharedTextureData::Create(width, height, format, imageSize, 1, m_MipMaps, false, kMemTexture);
        if (m_Data == nullptr)
            return false;
        view = m_Data->GetImageView(0, 0);
        return true;
    }

    SharedTextureData* Take()
    {
        SharedTextureData* data = m_Data;
        m_Data = nullptr;
        return data;
    }

private:
    bool m_MipMaps;
    SharedTextureData* m_Reusable;
    SharedTextureData* m_Data = nullptr;
};

void ReplaceData(SharedTextureData*& data, SharedTextureData* replacement)
{
    if (data != nullptr)
        data->Release();
    data = replacement;
}
}

bool LoadImageIntoTextureData(const uint8_t* bytes, size_t size, bool mipMaps, SharedTextureData*& data)
{
    // Another holder (an upload in flight, a copy) keeps its bytes untouched.
    SharedTextureDataTarget target(mipMaps, data != nullptr && data->GetRefCount() == 1 ? data : nullptr);
    if (DecodeImageData(bytes, size, target))
    {
        SharedTextureData* decoded = target.Take();
        if (mipMaps)
            GenerateMipLevels(decoded->GetWritableData(), decoded->GetWidth(), decoded->GetHeight(), 1,
                              decoded->GetFormat());
        ReplaceData(data, decoded);
        return true;
    }
    const int side = kLoadImagePlaceholderSize;
    SharedTextureData* placeholder = SharedTextureData::Create(
        side, side, kTexFormatRGB24, GetTextureByteSize(side, side, kTexFormatRGB24), 1, false, true, kMemTexture);
    if (placeholder != nullptr)
        FillLoadImagePlaceholder(placeholder->GetImageView(0, 0));
    ReplaceData(data, placeholder);
    return false;
}
}
