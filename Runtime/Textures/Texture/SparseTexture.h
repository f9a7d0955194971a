#pragma once
#include <cstddef>
#include <cstdint>

#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Textures/Texture/Texture.h"

struct ColorRGBA32;

// Class 171: a large 2D texture the device commits tile by tile. It keeps
// no texels; only its description is stored, and the device texture exists
// from CreateSparseTexture on devices that support sparse textures.
class SparseTexture : public Texture
{
public:
    explicit SparseTexture(MemLabelIdentifier label);
    ~SparseTexture() override;

    ORVIX_DECLARE_CLASS_ID(SparseTexture)
    DECLARE_OBJECT_SERIALIZE()
    void MainThreadCleanup() override;

    // Sides 1-16384; a mip count of -1 (or past the full chain) is the full chain.
    [[nodiscard]] bool CreateSparseTexture(int width, int height, int format, int mipCount, bool linear);
    [[nodiscard]] bool ValidateSparseTile(int tileX, int tileY, int mipLevel) const;
    // No bytes release the tile.
    void UpdateTileRaw(int tileX, int tileY, int mipLevel, const uint8_t* bytes, size_t byteCount);
    void UpdateTile(int tileX, int tileY, int mipLevel, const ColorRGBA32* colors, size_t count);

    int GetDimension() const override { return kTexDim2D; }
    [[nodiscard]] bool ExtractImage(const Orvix::ImageView& /*destination*/, int /*imageIndex*/) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipCount > 1; }
    int CountMipmaps() const override { return m_MipCount; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override {}

    int GetFormat() const { return m_Format; }
    int GetTileWidth() const { return m_TileWidth; }
    int GetTileHeight() const { return m_TileHeight; }
    bool IsCreated() const { return m_Created; }

private:
    // The tile's extent at the level: the level's size cut to one tile.
    void TileExtent(int mipLevel, int& width, int& height) const;

    int m_Width;
    int m_Height;
    int m_MipCount;
    int m_TileWidth;
    int m_TileHeight;
    int m_Format;
    bool m_Created;
};

void RegisterClass_SparseTexture();
