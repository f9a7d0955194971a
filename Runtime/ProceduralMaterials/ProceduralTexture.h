#pragma once
#include <cstdint>

#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Textures/Texture/Texture.h"

struct ColorRGBA32;
class ProceduralMaterial;
ORVIX_PPTR_TYPE_STRING(ProceduralMaterial)

// What a procedural texture asks of the material that computes it.
class ProceduralTextureOwner
{
public:
    virtual ~ProceduralTextureOwner() {}
    virtual const char* GetOwnerName() const = 0;
    virtual bool IsOwnerReadable() const = 0;
    // A clone's first generated upload puts it in place of its source
    // wherever the owner's properties show the source.
    virtual void ReplaceOwnerTexture(int /*sourceTextureID*/, Texture* /*texture*/) {}
};

// Width, height, mip levels and texture format of an image.
struct TextureParameters
{
    int width = 0;
    int height = 0;
    int mipLevels = 0;
    int textureFormat = 60; // names no format

    static const char* GetTypeString() { return "TextureParameters"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    bool operator==(const TextureParameters& o) const
    {
        return width == o.width && height == o.height && mipLevels == o.mipLevels && textureFormat == o.textureFormat;
    }
};

// One computed output of the kit as the material hands it over: pixels of
// every mip level, largest first.
struct ProceduralOutputPixels
{
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int mipmapCount = 0; // 0: the full chain
};

// The output format code the linker is asked for a texture format: 1, 17, 7
// and 11 for the compressed formats the engine computes (10, 12, 32 and 33,
// 34), 0 for every other format, whose outputs arrive as RGBA8.
int SubstanceOutputFormatCode(int textureFormat);

// Class 186: one output image of a procedural material. Until baked or
// generated pixels exist it shows a 1x1 opaque blue placeholder; uploads go
// straight to the device, keeping only a readable copy when asked to.
class ProceduralTexture : public Texture
{
public:
    enum UploadState
    {
        kUploadNone = 0,
        kUploadPlaceholder = 1,
        kUploadBaked = 3,
        kUploadGenerated = 4
    };
    enum Flags : uint32_t
    {
        kFlagOnDevice = 2,
        kFlagBindIntoMaterial = 4
    };

    explicit ProceduralTexture(MemLabelIdentifier label);
    ~ProceduralTexture() override;

    ORVIX_DECLARE_CLASS_ID(ProceduralTexture)
    DECLARE_OBJECT_SERIALIZE()
    bool GetClassQueryFlag() const override { return false; }
    void MainThreadCleanup() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    int GetDimension() const override { return 2; }
    [[nodiscard]] bool ExtractImage(const Orvix::ImageView& destination, int /*imageIndex*/) const override
    {
        return CopyPixelsToImage(destination);
    }
    int GetDataWidth() const override { return m_Uploaded.width; }
    int GetDataHeight() const override { return m_Uploaded.height; }
    bool HasMipMap() const override { return m_Uploaded.mipLevels != 1; }
    int CountMipmaps() const override { return m_Uploaded.mipLevels; }
    void UnloadFromGfxDevice(bool) override { ReleaseGPUTexture(); }
    void UploadToGfxDevice() override;

    // Texture format from `Format`; normal maps take their plain layout.
    void RefreshFormat();
    void UploadPlaceholder();
    void UploadBakedData();
    void UploadGeneratedData(ProceduralOutputPixels output);
    void ReleaseGPUTexture();
    void ResetUploadedParameters() { SetUploaded(TextureParameters()); }

    // RGBA32 pixels of the (x, y, width, height) block of the readable copy;
    // false, with a warning when the texture is not RAW or not readable, or
    // when the block lies outside the copy.
    bool GetPixels32(int x, int y, int blockWidth, int blockHeight, ColorRGBA32* out) const;
    // Level 0 of the readable copy converted (scaled when the sizes differ)
    // into the image; false, with the error "Texture data not accessible.",
    // when it cannot be read.
    [[nodiscard]] bool CopyPixelsToImage(const Orvix::ImageView& image) const;

    // A new texture of the same output for the material, bound into it in
    // place of this one once it has generated pixels.
    ProceduralTexture* Clone(ProceduralMaterial* newMaterial) const;
    int GetSourceTextureID() const { return m_SourceTextureID; }

    void SetOwner(ProceduralTextureOwner* owner) { m_Owner = owner; }
    ProceduralTextureOwner* GetOwner() const { return m_Owner; }
    PPtr<ProceduralMaterial> GetMaterialReference() const { return m_SubstanceMaterial; }
    void SetMaterialReference(PPtr<ProceduralMaterial> material) { m_SubstanceMaterial = material; }

    uint32_t GetCurrentUID() const { return static_cast<uint32_t>(m_SubstanceTextureUID); }
    void SetCurrentUID(uint32_t uid) { m_SubstanceTextureUID = (m_SubstanceTextureUID & 0xFFFFFFFF00000000ull) | uid; }
    uint32_t GetPackageUID() const { return static_cast<uint32_t>(m_SubstanceTextureUID >> 32); }
    uint64_t GetSubstanceTextureUID() const { return m_SubstanceTextureUID; }
    void SetSubstanceTextureUID(uint64_t uid) { m_SubstanceTextureUID = uid; }
    uint32_t GetPreFormatUID() const { return m_PreFormatUID; }
    void SetPreFormatUID(uint32_t uid) { m_PreFormatUID = uid; }

    // The `Type` of the material's output that gives the alpha channel; 0 for none.
    int GetAlphaSource() const { return m_AlphaSource; }
    void SetAlphaSource(int type) { m_AlphaSource = type; }
    // Low half: the alpha source's current UID; high half: its package UID.
    uint64_t GetAlphaSourceUID() const { return m_AlphaSourceUID; }
    void SetAlphaSourceUID(uint64_t uid) { m_AlphaSourceUID = uid; }
    uint32_t GetAlphaSourcePackageUID() const { return static_cast<uint32_t>(m_AlphaSourceUID >> 32); }
    uint32_t GetCurrentAlphaSourceUID() const { return static_cast<uint32_t>(m_AlphaSourceUID); }
    void SetCurrentAlphaSourceUID(uint32_t uid) { m_AlphaSourceUID = (m_AlphaSourceUID & 0xFFFFFFFF00000000ull) | uid; }
    bool IsAlphaSourceGrayscale() const { return m_AlphaSourceIsGrayscale; }
    void SetAlphaSourceGrayscale(bool grayscale) { m_AlphaSourceIsGrayscale = grayscale; }
    bool IsAlphaSourceInverted() const { return m_AlphaSourceIsInverted; }
    void SetAlphaSourceInverted(bool inverted) { m_AlphaSourceIsInverted = inverted; }
    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    int GetOutputFormat() const { return m_Format; }
    void SetOutputFormat(int format) { m_Format = format; }
    int GetTextureFormat() const { return m_TextureFormat; }
    // The format of the last image uploaded.
    int GetUploadedFormat() const { return m_Uploaded.textureFormat; }
    int GetMipmaps() const { return m_Mipmaps; }
    void SetMipmaps(int mipmaps) { m_Mipmaps = mipmaps; }
    bool HasAlpha() const { return m_Format < 2; }
    bool HasBeenGenerated() const { return m_UploadState == kUploadGenerated; }
    int GetUploadState() const { return m_UploadState; }
    uint32_t GetFlags() const { return m_Flags; }
    const TextureParameters& GetUploadedParameters() const { return m_Uploaded; }
    // Whether pixels were uploaded; the substance thread asks while the main thread uploads.
    bool HasUploadedPixels() const { return __atomic_load_n(&m_UploadedWidth, __ATOMIC_RELAXED) != 0; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    const dynamic_array<uint8_t>& GetBakedData() const { return m_BakedData; }
    void SetBakedData(const uint8_t* data, size_t size, const TextureParameters& parameters);

private:
    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralTextureOwner* m_Owner;
    uint64_t m_SubstanceTextureUID;
    uint32_t m_PreFormatUID;
    int m_Type;
    int m_AlphaSource;
    uint64_t m_AlphaSourceUID;
    bool m_AlphaSourceIsGrayscale;
    bool m_AlphaSourceIsInverted;
    int m_Mipmaps;
    uint32_t m_Flags;
    int m_SourceTextureID; // not serialized: the texture a clone replaces in its material
    int m_UploadState;
    int m_Format;
    int m_TextureFormat;
    void SetUploaded(const TextureParameters& uploaded)
    {
        m_Uploaded = uploaded;
        __atomic_store_n(&m_UploadedWidth, uploaded.width, __ATOMIC_RELAXED);
    }

    TextureParameters m_Uploaded;
    int m_UploadedWidth = 0; // m_Uploaded.width, for the substance thread
    dynamic_array<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
};

void RegisterClass_ProceduralTexture();
