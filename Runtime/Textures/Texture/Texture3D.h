#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace Orvix
{
class ImageView;
}
struct ColorRGBAf;

// Class 117: a power-of-two volume of uncompressed texels (formats 1-9) with
// an optional mip chain, kept in one buffer and uploaded in one device call.
// Level m follows level m - 1, slice after slice, row after row.
class Texture3D : public Texture
{
public:
    explicit Texture3D(MemLabelIdentifier label);
    ~Texture3D() override;

    ORVIX_DECLARE_CLASS_ID(Texture3D)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Reset() override;

    // Sides are powers of two up to 1024; the texels start as 0xCD bytes.
    // False, with an error, for a bad size or format; the texture then stays as it was.
    [[nodiscard]] bool InitTexture3D(int width, int height, int depth, int format, bool mipMaps);

    int GetDimension() const override { return kTexDim3D; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDepth() const { return m_Depth; }
    int GetFormat() const { return m_Format; }
    int CountMipmaps() const override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    size_t GetRuntimeMemorySize() const { return m_DataSize; }
    const uint8_t* GetData() const { return m_Data.get(); }
    uint8_t* GetWritableData() { return m_Data.get(); }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_Uploaded; }

    // The first slice of level 0 converted (bilinearly scaled) into the destination.
    [[nodiscard]] bool ExtractImage(const Orvix::ImageView& destination, int imageIndex) const override;
    void ApplyTexture3D(bool updateMipMaps);
    // The whole level as an image of the level's width by height x depth rows.
    void SetPixels3D(const ColorRGBAf* colors, size_t count, int mipLevel);
    void GetPixels3D(ColorRGBAf* colors, size_t count, int mipLevel) const;
    // The level's texel count; 0 outside the chain.
    size_t GetLevelPixelCount(int mipLevel) const;

private:
    struct FreeAligned
    {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    typedef std::unique_ptr<uint8_t, FreeAligned> Buffer;

    static Buffer Allocate(size_t size);
    // Byte offset of the level in the chain.
    size_t LevelOffset(int mipLevel) const;
    void UploadTexture3D(bool force);
    // Logs "Texture has no data" or "Invalid mip level" and answers false.
    bool CheckPixelLevel(int mipLevel) const;
    void RebuildMipMap3D();
    void DeleteDeviceTexture();

    int m_Width;
    int m_Height;
    int m_Depth;
    int m_Format;
    Buffer m_Data;
    uint32_t m_DataSize;
    bool m_Uploaded;
};

// The bytes of a width x height x depth chain of `levels` levels; 0 for a bad format.
uint64_t Texture3DChainSize(int width, int height, int depth, int format, int levels);

void RegisterClass_Texture3D();
