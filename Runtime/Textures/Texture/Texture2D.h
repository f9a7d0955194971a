#pragma once
#include <cstdint>

#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace Orvix
{
class ImageView;
class SharedTextureData;
}
struct ColorRGBAf;
struct ColorRGBA32;
struct Rectf;
class Texture2D;
ORVIX_PPTR_TYPE_STRING(Texture2D)

// Bits of Texture2D::InitTexture's flags.
enum
{
    kTextureInitMipMaps = 0x1,
    kTextureInitUploadFlag4 = 0x8,      // adds upload flag 4
    kTextureInitUninitialized = 0x10,   // the new buffer is not filled
    kTextureInitKeepDeviceTextures = 0x20
};

// Class 28: a texture that keeps its pixels in main memory, in a
// reference-counted SharedTextureData. Writers take their own copy first
// (MakeDataUnique), so an upload in flight keeps the bytes it was given.
// When the device cannot take the data's size, a resized copy is uploaded
// and, beside it, an unscaled copy under a second texture ID.
class Texture2D : public Texture
{
public:
    explicit Texture2D(MemLabelIdentifier label);
    ~Texture2D() override;

    ORVIX_DECLARE_CLASS_ID(Texture2D)
    DECLARE_OBJECT_SERIALIZE()
    void MainThreadCleanup() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void OnLoadedOnLoadingThread() override;
    void Reset() override;

    // A new texture made from code: InitTexture with one image, the colour
    // space, then created. Null (the object destroyed) when InitTexture fails.
    static Texture2D* Create(int width, int height, int format, bool mipMaps, bool linear);
    // The same for a new object of a derived class (its InitTexture decides
    // the image count); false (the object destroyed) when it fails.
    [[nodiscard]] static bool InitMadeInCode(Texture2D* texture, int width, int height, int format, bool mipMaps, bool linear);

    int GetDimension() const override { return m_TextureDimension; }
    // Scaled bilinearly; "Texture is not accessible." without data.
    [[nodiscard]] bool ExtractImage(const Orvix::ImageView& destination, int imageIndex) const override;
    TextureID GetUnscaledTextureID() const override { return m_UnscaledUploaded ? m_UnscaledTexID : m_TexID; }
    int GetDataWidth() const override { return m_DataWidth; }
    int GetDataHeight() const override { return m_DataHeight; }
    bool IsNPOTSizeUsable() const override;
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    virtual void UploadTexture(bool ignoreUploaded);
    [[nodiscard]] virtual bool InitTexture(int width, int height, int format, int flags, int imageCount, intptr_t nativeTexture);
    void UpdateImageData();
    void UpdateImageDataDontTouchMipmap();
    virtual void RebuildMipMap();

    // Mip levels of the data (1 without mip maps or data).
    int GetMipCount() const;
    // The data's format; ARGB32 without data.
    int GetTextureFormatOrDefault() const;
    int GetImageCount() const;
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUnreloadable() const { return m_IsUnreloadable; }
    bool IsUploaded() const { return m_Uploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledUploaded; }
    bool IsPowerOfTwo() const { return m_IsPowerOfTwo; }
    // Without data: null.
    const Orvix::SharedTextureData* GetTextureData() const { return m_TexData; }
    // Copy on write: the data, made the texture's own.
    Orvix::SharedTextureData* MakeDataUnique();
    // A writable view of one level of an uncompressed format; empty otherwise.
    Orvix::ImageView GetWritableImageView(int image, int mip);
    // Colour space 1 unless the texture was asked to be linear.
    void SetColorSpaceFlag(bool linear);

    // --- Pixel access for scripts (readability is the caller's gate) ---------------
    // Without data the getters log an error and answer white.
    ColorRGBAf GetPixel(int image, int x, int y) const;
    ColorRGBAf GetPixelBilinear(int image, float u, float v) const;
    void SetPixel(int image, int x, int y, const ColorRGBAf& color);
    // A block of blockWidth x blockHeight pixels, rows in the image's order.
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, int mip, ColorRGBAf* out, int image) const;
    bool SetPixels(int x, int y, int blockWidth, int blockHeight, int count, const ColorRGBAf* pixels, int mip, int image);
    // The whole level; count must hold it.
    bool GetPixels32(int mip, ColorRGBA32* out, int count) const;
    bool SetPixels32(int mip, const ColorRGBA32* pixels, int count);
    bool SetPixels32Block(int x, int y, int blockWidth, int blockHeight, int mip, const ColorRGBA32* pixels);
    // Decodes PNG or JPEG bytes into the texture and uploads it. Undecodable
    // data leaves the 8x8 placeholder picture and gives false.
    [[nodiscard]] bool LoadEncodedImage(const uint8_t* bytes, size_t size);
    [[nodiscard]] bool EncodeToPNG(dynamic_array<uint8_t>& output) const;
    [[nodiscard]] bool EncodeToJPG(dynamic_array<uint8_t>& output, int quality) const;
    // After script writes: rebuild mips (updateMips) and upload; with
    // makeNoLongerReadable the pixels go and the texture is never reloaded.
    void ApplyFromScript(bool updateMips, bool makeNoLongerReadable);
    // Scripts lose the pixels: they go after the next upload and the texture
    // is never reloaded.
    void MarkNoLongerReadable();
    // No compressor runs here: a readable texture stays as it is; an
    // unreadable one only logs that it cannot be compressed.
    void Compress(bool highQuality);
    // Copies width x height pixels at (x, y) of the active render target into
    // the image at (destX, destY). Refusals are logged and change nothing.
    void ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flipped, bool updateMips);
    // Packs the textures into `atlas`, at most maxAtlasSize (and the device's
    // limit) on a side, scaling them down when they do not fit. rects gets one
    // rectangle per entry in atlas coordinates 0 to 1: a null entry (0, 0, 0, 0),
    // a texture listed twice its first place. False when packing fails.
    [[nodiscard]] static bool PackAtlas(Texture2D& atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* rects,
                          int padding, bool apply, bool makeUnreadable);
    [[nodiscard]] bool Resize(int width, int height, int format, bool mipMaps);

    // Main thread: uploads the textures the loading thread finished.
    static void UploadPendingTextures();

protected:
    void DropData();
    void DeleteDeviceTextures();
    void SetSizes(int width, int height, bool mipMaps, int format);

    Orvix::SharedTextureData* m_TexData; // null until initialised or loaded; may be dropped after upload
    int m_TextureDimension;   // 2 once initialised
    int m_DataWidth, m_DataHeight;
    int m_GLWidth, m_GLHeight; // size of the device texture
    int m_CreationFlags;
    bool m_IsPowerOfTwo;
    bool m_Uploaded;
    bool m_UnscaledUploaded;
    bool m_IsReadable;        // m_IsReadable: pixels stay in memory after upload
    bool m_ReadAllowed;
    bool m_IsUnreloadable;    // a script made it non-readable: never unloaded or reloaded
    TextureID m_UnscaledTexID;
};

// Size of the device texture along one side.
int GetTexture2DGLSize(int size, bool mipMaps, int format);

void RegisterClass_Texture2D();
