#pragma once
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Objects/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

namespace Orvix
{
class ImageView;

// The pixels of a 2D texture or cube map: imageCount images of one size and
// format, each with its mip chain when mipMaps is set. Shared by reference
// count between the texture, an upload in flight on the device's thread and
// copies being prepared; a holder that writes first takes its own copy
// (MakeSharedTextureDataUnique), so the others keep the bytes they were given.
class SharedTextureData : public ThreadSharedObject
{
public:
    // imageSize: bytes of one image with its chain. initialize sets every
    // byte to 0xCD. Null (with a message) when the sizes do not fit.
    static SharedTextureData* Create(int width, int height, int format, int64_t imageSize, int imageCount,
                                     bool mipMaps, bool initialize, MemLabelIdentifier label);
    // Records live under the texture label, where the device releases them.
    void Release() { ThreadSharedObject::Release(kMemTexture); }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetFormat() const { return m_Format; }
    int64_t GetImageSize() const { return m_ImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    bool HasMipMaps() const { return m_MipMaps; }
    // Levels of each image's chain (1 without mip maps).
    int GetMipCount() const;

    const uint8_t* GetData() const { return m_Pixels.data(); }
    uint8_t* GetWritableData() { return m_Pixels.data(); }
    // imageCount x imageSize plus, for uncompressed formats, one spare pixel.
    size_t GetBufferSize() const { return m_Pixels.size(); }
    // Offset of a level inside the buffer; -1 for an image or level outside the data.
    int64_t GetLevelOffset(int image, int mip) const;
    // A view of one level; empty for compressed formats and levels outside the data.
    ImageView GetImageView(int image, int mip);
    // Converts one image into the destination's size and format, reading the
    // smallest level not below the destination: scaled bilinearly, or copied
    // into its corner with the edges repeated. False when the image is outside
    // the data or its compressed format cannot be decoded.
    [[nodiscard]] bool ExtractImage(const ImageView& destination, bool scaled, int image) const;

private:
    friend SharedTextureData* MakeSharedTextureDataUnique(SharedTextureData*& data);
    explicit SharedTextureData(MemLabelIdentifier label) : m_Pixels(label), m_Label(label) {}
    ~SharedTextureData() override {}

    dynamic_array<uint8_t> m_Pixels;
    MemLabelIdentifier m_Label; // of the bytes; a copy keeps it
    int m_Width = 0;
    int m_Height = 0;
    int m_Format = 0;
    int64_t m_ImageSize = 0; // stored as m_CompleteImageSize
    int m_ImageCount = 0;
    bool m_MipMaps = false;
};

// Copy on write: when others hold the data too, the caller's reference is
// swapped for a private copy of bytes and fields. Gives the data to write to.
SharedTextureData* MakeSharedTextureDataUnique(SharedTextureData*& data);
}
