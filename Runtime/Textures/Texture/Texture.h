#pragma once
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

namespace Glintor
{
class TextureBinding;
}

// Sampling settings every texture kind stores as m_TextureSettings.
namespace Orvix
{
class ImageView;
}

struct GLTextureSettings
{
    int m_FilterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    int m_Aniso = 1;      // 0 or 1: none
    float m_MipBias = 0.0f;
    int m_WrapMode = 0;   // 0 repeat, 1 clamp

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Sends the settings of one device texture (colour space: the sRGB flag).
    void Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace) const;
};

// Class 27 (abstract): what every texture kind shares. Sampling settings,
// the device texture it uploads under, texel size and UV scale, and the
// process-wide texture policies (anisotropy, master texture limit).
class Texture : public NamedObject
{
public:
    explicit Texture(MemLabelIdentifier label);
    ~Texture() override;

    ORVIX_DECLARE_CLASS_ID(Texture)
    bool GetClassQueryFlag() const override { return true; }
    void MainThreadCleanup() override;
    void Reset() override;
    void CheckConsistency() override;

    virtual int GetDimension() const = 0;
    // Converts the top image of `imageIndex` into the destination, of its own
    // size and format; false when the texture holds no pixels to give.
    [[nodiscard]] virtual bool ExtractImage(const Orvix::ImageView& destination, int imageIndex) const = 0;
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual bool IsNPOTSizeUsable() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const { return m_HasMipMaps; }
    virtual int CountMipmaps() const = 0;
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;

    TextureID GetTextureID() const { return m_TexID; }
    // A texture made while no device existed takes an ID from the current one.
    void EnsureTextureID();
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettingsForWriting() { return m_TextureSettings; }
    void SetFilterMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    void SetWrapMode(int mode);
    void SetUsageMode(int mode);
    int GetUsageMode() const { return m_UsageMode; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    void SetStoredColorSpace(int colorSpace) { m_ColorSpace = colorSpace; }
    // The colour space the device samples with: the stored one when the
    // player renders in linear space, else none.
    int GetActiveSamplingColorSpace() const;

    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }

    // The property-sheet bindings that show this texture. Each keeps a back
    // pointer and its index here; removal moves the last binding into the gap.
    void AddTextureUser(Glintor::TextureBinding* binding);
    void RemoveTextureUser(Glintor::TextureBinding* binding);
    // The property sheets' texture entries that show this texture, kept the same way.
    void AddTextureUser(TextureUser& user);
    void RemoveTextureUser(TextureUser& user);
    size_t GetTextureUserCount() const { return m_Users.size() + m_SheetUsers.size(); }
    // Gives every binding the mip bias / UV scale, marking its sheet changed.
    void NotifyMipBiasChanged();
    void NotifyUVScaleChanged();
    void SetUVScale(float x, float y);

    // The texture that uploaded under a texture ID; null for none.
    static Texture* FindTextureByID(TextureID texture);
    static int GetMasterTextureLimit();

protected:
    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }
    // Enters an uploaded texture ID in the process-wide map.
    void RecordUploadedTextureID(TextureID texture);
    void ForgetTextureID(TextureID texture);
    // Clears every binding's back pointer and frees the list.
    void ReleaseUsers();
    static void LeaveUserTexture(TextureUser& user);

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID;  // from the device's counter at construction
    int m_UsageMode;    // stored as m_LightmapFormat; 6: pad, never stretch
    int m_ColorSpace;   // 1 sRGB texels, 0 linear
    float m_UVScaleX, m_UVScaleY;
    float m_TexelSizeX, m_TexelSizeY;
    bool m_HasMipMaps;
    dynamic_array<Glintor::TextureBinding*> m_Users;
    dynamic_array<TextureUser*> m_SheetUsers;
};

// With mip maps: the device supports non-power-of-two textures fully;
// without: at least in the restricted way.
bool IsNPOTAllowed(bool hasMipMaps);

// Anisotropy policy: mode 0 disabled, 1 per texture, 2 forced.
void SetAnisoLimits(int minimum, int maximum);
void GetAnisoLimits(int& minimum, int& maximum);
void SetAnisotropicFilteringMode(int mode, bool force);
int GetAnisotropicFilteringMode();
void SetGlobalAnisoLimits(int forcedMinimum, int maximum);

// Top mip levels every texture upload skips; with reload, every loaded
// texture uploads again.
void SetMasterTextureLimit(int limit, bool reload);
// Unloads and/or uploads every loaded texture but procedural ones (device resets).
void ReloadAllTextures(bool unload, bool upload, bool forceUnloadAll);

// The 2D upload step: applies the master texture limit and the device's
// maximum size to the chain at data and uploads what remains.
void UploadTexture2DData(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int mipCount,
                         int format, uint32_t uploadFlags, int usageMode, int colorSpace, int masterLimit);

void RegisterClass_Texture();
