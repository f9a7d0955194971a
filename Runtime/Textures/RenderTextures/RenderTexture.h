#pragma once
#include <cstdint>

#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Textures/Texture/Texture.h"

struct RenderSurfaceBase;
struct RenderTargetSetup;

// Class 84: a texture whose pixels come from rendering. It only describes
// the texture (size, formats, samples, flags) until Create asks the device
// for its colour, resolve and depth surfaces; Release gives them back and
// keeps the description. Settings that shape the surfaces refuse to change
// while the texture is created.
class RenderTexture : public Texture
{
public:
    explicit RenderTexture(MemLabelIdentifier label);
    ~RenderTexture() override;

    ORVIX_DECLARE_CLASS_ID(RenderTexture)
    DECLARE_OBJECT_SERIALIZE()

    void MainThreadCleanup() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    size_t GetExtraMemorySize() const override { return size_t(CountMemoryBytes()); }

    int GetDimension() const override { return m_Dimension; }
    [[nodiscard]] bool ExtractImage(const Orvix::ImageView& /*destination*/, int /*imageIndex*/) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetDepthFormat() const { return m_DepthFormat; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetEnableRandomWrite() const { return m_EnableRandomWrite; }
    bool GetCreatedFromScript() const { return m_CreatedFromScript; }
    void SetCreatedFromScript(bool value) { m_CreatedFromScript = value; }
    bool GetDepthSurfaceOption() const { return m_DepthSurfaceOption; }
    void SetDepthSurfaceOption(bool value) { m_DepthSurfaceOption = value; }
    bool GetAllowProjectionFlip() const { return m_AllowProjectionFlip; }
    void SetAllowProjectionFlip(bool value) { m_AllowProjectionFlip = value; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }

    void SetWidth(int width);
    void SetHeight(int height);
    void SetDimension(int dimension);
    void SetVolumeDepth(int depth);
    void SetAntiAliasing(int samples);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool sRGB);
    void SetEnableRandomWrite(bool enable);
    void SetDepthFormat(int format);
    void SetColorFormat(int format);

    [[nodiscard]] bool Create();
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    void Release();
    void FreeSurfaces();
    void DiscardContents();
    void DiscardContents(bool color, bool depth);
    void MarkRestoreExpected() {}
    int CountMemoryBytes() const;

    RenderSurfaceBase* GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceBase* GetResolvedColorSurface() const { return m_ResolvedColorSurface; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }
    // Creates the texture when needed; null surfaces when that fails.
    RenderSurfaceBase* GetColorBuffer();
    RenderSurfaceBase* GetDepthBuffer();
    // Whether the surface is one of this texture's.
    bool OwnsSurface(const RenderSurfaceBase* surface) const;

    // This texture as the global texture property `name`, tiling (1, 1) and offset (0, 0).
    void SetGlobalShaderProperty(int name);

    static bool IsEnabled();
    static void SetEnabled(bool enabled);
    static void ReleaseEveryTexture();
    static bool SupportsStencil(const RenderTexture* texture);
    // Bytes of every created render texture.
    static int64_t GetTotalMemory();

    // --- The active render target ---------------------------------------------------------
    // Flags: 1 keep the viewport, 2 passed on as setup flag 8, 4 colour and
    // 8 depth contents may be discarded.
    static bool SetActive(RenderTexture* texture, int mipLevel, int face, int flags);
    static bool SetActiveMRT(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, RenderTexture* texture,
                             int mipLevel, int face, int flags);
    static RenderTexture* GetActive();
    static void ApplySRGBWrite(const RenderTexture* texture);
    static RenderTexture* PrepareAsTarget(RenderTexture* texture);
    static void BindTargetSetup(RenderTexture* texture, RenderTargetSetup& setup, int flags);
    // Scripts' explicit targets: the colour surfaces of `texture` (null or
    // one on the back buffer: the back buffer becomes the target) and a
    // depth surface. Without actions the surfaces' pending ones are used and
    // reset; count is clamped to 1-8.
    static void SetTargetsFromBuffers(RenderTexture* texture, int count, RenderSurfaceBase* const* colors,
                                      RenderSurfaceBase* depth, int mipLevel, int face, const uint8_t* colorLoads,
                                      const uint8_t* colorStores, uint8_t depthLoad, uint8_t depthStore);
    static void ResolveAntiAliasedSurface(RenderTexture& texture);
    static void GrabPixels(RenderTexture& texture, int x, int y, int width, int height);
    static void SetTexelHeightSign(RenderTexture& texture, bool positive);

private:
    void RecomputeTexelSize();
    bool CanChangeWhileCreated(const char* message) const;
    void LinkToList();
    void UnlinkFromList();

    int m_Width;
    int m_Height;
    int m_AntiAliasing;
    int m_VolumeDepth;
    int m_ColorFormat;
    int m_DepthFormat;
    int m_Dimension;
    bool m_MipMap;
    bool m_GenerateMips;
    bool m_SRGB;
    bool m_EnableRandomWrite;
    bool m_CreatedFromScript;
    bool m_DepthSurfaceOption;
    bool m_AllowProjectionFlip;
    bool m_DepthIsTexture;
    TextureID m_SecondaryTexID;
    RenderSurfaceBase* m_ColorSurface;
    RenderSurfaceBase* m_ResolvedColorSurface;
    RenderSurfaceBase* m_DepthSurface;
    int m_MemorySize;
    RenderTexture* m_Previous; // the list of all render textures; null when unlinked
    RenderTexture* m_Next;
};

// Bytes of a render texture of that description (colour, mips, depth).
int EstimateRenderTextureBytes(int width, int height, int volumeDepth, int colorFormat, int depthFormat, int dimension,
                               bool mipMap);

void RegisterClass_RenderTexture();
