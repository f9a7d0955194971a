/*
 * Holds one output image of a procedural material and brings its pixels to the graphics device.
 * After loading, it uploads baked pixels if there are some, or else a small placeholder;
 * UploadGeneratedData later puts computed pixels in their place. These uploads share m_TexID, the
 * on-device flag and m_UploadState, and ReleaseGPUTexture clears the last two. m_Uploaded
 * describes the last real image and decides whether a new one can go into the same device texture.
 * m_BakedData and m_BakedParameters form the copy in memory that the pixel readers use.
 */
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Textures/Images/Image.h"

namespace
{
Object* ProceduralTextureFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<ProceduralTexture>(label);
}

// Output format choice to texture format: 0 and 2 the 4-bit PVRTC formats
// with and without alpha, 1 and 3 uncompressed RGBA.
int TextureFormatOfOutputFormat(int format)
{
    switch (format)
    {
    case 0: return 33;
    case 2: return 32;
    // Values outside 0 to 3 land here too, so an unknown choice gives uncompressed pixels.
    default: return Orvix::kTexFormatRGBA32;
    }
}

int64_t ChainBytes(int width, int height, int format, int mipLevels)
{
    return Orvix::GetMipChainByteSize(width, height, format, mipLevels);
}
} // namespace

int SubstanceOutputFormatCode(int textureFormat)
{
    // Both PVRTC formats share code 7. UploadGeneratedData also relies on the 0: a compressed
    // format that gets it here is uploaded as RGBA32, because that is how its pixels arrive.
    switch (textureFormat)
    {
        case Orvix::kTexFormatDXT1: return 1;
        case Orvix::kTexFormatDXT5: return 17;
        case Orvix::kTexFormatPVRTC_RGB_4BPP:
        case Orvix::kTexFormatPVRTC_RGBA_4BPP: return 7;
        case Orvix::kTexFormatETC1_RGB: return 11;
        default: return 0;
    }
}

template<class TransferFunction>
void TextureParameters::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(width, "width");
    transfer.Transfer(height, "height");
    transfer.Transfer(mipLevels, "mipLevels");
    transfer.Transfer(textureFormat, "textureFormat");
}

// Texture format 60 is the same "no format" value that TextureParameters starts with; until
// RefreshFormat replaces it, generated pixels are taken as RGBA32. The owner is a plain pointer
// that is not serialized, so it must be set again after loading, and the code here checks it for
// null.
ProceduralTexture::ProceduralTexture(MemLabelIdentifier label)
    : Texture(label)
    , m_Owner(nullptr)
    , m_SubstanceTextureUID(0)
    , m_PreFormatUID(0)
    , m_Type(0)
    , m_AlphaSource(0)
    , m_AlphaSourceUID(0)
    , m_AlphaSourceIsGrayscale(true)
    , m_AlphaSourceIsInverted(false)
    , m_Mipmaps(0)
    , m_Flags(0)
    , m_SourceTextureID(0)
    , m_UploadState(kUploadNone)
    , m_Format(0)
    , m_TextureFormat(60)
{
}

ProceduralTexture::~ProceduralTexture() {}

// The system and the materials hear of the destruction while the object is still whole; only then
// does the device texture go, and the base class cleans up last.
void ProceduralTexture::MainThreadCleanup()
{
    // A computation of the material may be writing into this texture's result.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->NotifyTextureDestruction(this);
    ProceduralMaterial::ForgetDestroyedTexture(this);
    ReleaseGPUTexture();
    Texture::MainThreadCleanup();
}

void ProceduralTexture::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Texture::OnCreatedOrLoaded(mode);
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        // Below 2 means nothing or only the placeholder is shown, so waking up again does not
        // replace baked (3) or generated (4) pixels. ReleaseGPUTexture sets the state back to
        // none, which is what lets a reload from disk upload again.
        if (m_UploadState < 2)
            UploadBakedData();
    }
    else if (m_UploadState == kUploadNone)
        UploadPlaceholder();
    // The texture format is not serialized, so it is derived again from the output format that was
    // just read.
    RefreshFormat();
}

void ProceduralTexture::UploadToGfxDevice()
{
    if (m_BakedParameters.width == 0)
        return;
    if (!m_BakedData.empty())
    {
        UploadBakedData();
        return;
    }
    // Baked pixels are dropped once uploaded: the asset's file holds them, and
    // reading it again uploads them after load.
    if (IsPersistent())
        if (PersistentManager* persistent = GetPersistentManagerPtr())
            // A missing or unreadable file is reported by the reload and keeps the texture as it is.
            (void)persistent->ReloadObjectFromDisk(*this);
}

// Derives the format from m_Format alone, so repeated calls agree. It also changes usage mode 3 to
// 4 for good, and later uploads and clones take over the changed mode.
void ProceduralTexture::RefreshFormat()
{
    m_TextureFormat = TextureFormatOfOutputFormat(m_Format);
    if (m_UsageMode == 3)
        m_UsageMode = 4;
    if (m_UsageMode == 4 && m_TextureFormat == 10)
        m_TextureFormat = 12;
}

void ProceduralTexture::ReleaseGPUTexture()
{
    // Without the flag this texture has nothing on the device, so a second call does nothing.
    if (!(m_Flags & kFlagOnDevice))
        return;
    if (IsGfxDevicePresent())
        GetGfxDevice().DeleteTexture(m_TexID);
    // Cleared even when the device is gone, so that the object does not claim a texture that no
    // device holds. m_Uploaded stays as it is, and the size getters go on describing the last
    // image.
    m_Flags &= ~kFlagOnDevice;
    m_UploadState = kUploadNone;
}

// Does not call SetUploaded, so HasUploadedPixels does not count the placeholder as real pixels.
void ProceduralTexture::UploadPlaceholder()
{
    ReleaseGPUTexture();
    if (!IsGfxDevicePresent())
        return;
    EnsureTextureID();
    // ARGB: opaque blue.
    static const uint8_t kBlue[4] = {0xFF, 0x00, 0x00, 0xFF};
    GetGfxDevice().UploadTexture2D(m_TexID, kTexDim2D, kBlue, sizeof(kBlue), 1, 1, Orvix::kTexFormatARGB32, 1, 1,
                                   m_UsageMode, 0);
    RecordUploadedTextureID(m_TexID);
    m_Flags |= kFlagOnDevice;
    m_UploadState = kUploadPlaceholder;
    m_TextureSettings.Apply(m_TexID, 2, false, 0);
}

void ProceduralTexture::UploadBakedData()
{
    ReleaseGPUTexture();
    const TextureParameters& p = m_BakedParameters;
    // A stored mip count of 0 is taken as 1. A 4x4 RGBA32 image with one level needs 4 * 4 * 4 =
    // 64 bytes; extra bytes are accepted, fewer are refused.
    int64_t expected = ChainBytes(p.width, p.height, p.textureFormat, std::max(p.mipLevels, 1));
    // Stored parameters that disagree with the bytes would read past them.
    if (p.width <= 0 || p.height <= 0 || !Orvix::IsValidTextureFormat(p.textureFormat) || expected <= 0 ||
        static_cast<int64_t>(m_BakedData.size()) < expected)
    {
        ErrorStringWithContext(Format("Procedural texture '%s': baked data does not match its size", GetName()).c_str(), GetInstanceID());
        m_BakedData.clear();
        return;
    }
    // Leaves the bytes in place when there is no device, so a later call can still upload them.
    if (!IsGfxDevicePresent())
        return;
    EnsureTextureID();
    int colorSpace = GetActiveSamplingColorSpace();
    UploadTexture2DData(m_TexID, m_BakedData.data(), m_BakedData.size(), p.width, p.height, std::max(p.mipLevels, 1),
                        p.textureFormat, 2, m_UsageMode, colorSpace, GetMasterTextureLimit());
    RecordUploadedTextureID(m_TexID);
    m_Flags |= kFlagOnDevice;
    m_UploadState = kUploadBaked;
    m_TextureSettings.Apply(m_TexID, 2, p.mipLevels != 1, colorSpace);
    SetUploaded(p);
    // Only the bytes are dropped. m_BakedParameters keeps its width, by which UploadToGfxDevice
    // knows that there are baked pixels to read from the file again.
    m_BakedData.clear();
}

// The pixels stay the caller's: they are uploaded or copied before the return and not freed here.
// Empty output is ignored and leaves the current image and state alone.
void ProceduralTexture::UploadGeneratedData(ProceduralOutputPixels output)
{
    if (!output.pixels || output.width <= 0 || output.height <= 0)
        return;
    // Zero stands for the full chain and is replaced by the real count, since the comparison with
    // m_Uploaded and the byte size below need it. A 256x256 output gets 9 levels, from 256 down to
    // 1. The struct is passed by value, so the caller's copy keeps its 0.
    if (output.mipmapCount == 0)
        output.mipmapCount = Orvix::ComputeMipCount(output.width, output.height, 1);
    // The kit delivers the compressed formats it was asked for as they are
    // stored, and RGBA8 for every other format.
    const bool plain = m_TextureFormat == 60 ||
                       (Orvix::IsCompressedTextureFormat(m_TextureFormat) && SubstanceOutputFormatCode(m_TextureFormat) == 0);
    // For example, format 33 has code 7 and is uploaded as it is, while a compressed format with
    // code 0 goes up as RGBA32.
    int format = plain ? Orvix::kTexFormatRGBA32 : m_TextureFormat;
    TextureParameters now;
    now.width = output.width;
    now.height = output.height;
    now.mipLevels = output.mipmapCount;
    now.textureFormat = format;
    uint32_t uploadFlags = 0;
    // An output of the same size, mip count and format goes into the existing device texture with
    // flags 0. Any difference releases that texture first and passes 2, as UploadBakedData does
    // after its release. On a fresh texture m_Uploaded has width 0, so the first output always
    // differs and takes the placeholder's place.
    if (!(now == m_Uploaded))
    {
        ReleaseGPUTexture();
        uploadFlags = 2;
    }
    // The output carries no byte count, so the caller's buffer must hold at least this much. A 4x4
    // RGBA32 output with 3 levels needs 64 + 16 + 4 = 84 bytes.
    int64_t size = ChainBytes(now.width, now.height, format, now.mipLevels);
    int colorSpace = GetActiveSamplingColorSpace();
    if (IsGfxDevicePresent())
    {
        EnsureTextureID();
        UploadTexture2DData(m_TexID, output.pixels, static_cast<size_t>(size), now.width, now.height, now.mipLevels,
                            format, uploadFlags, m_UsageMode, colorSpace, GetMasterTextureLimit());
        RecordUploadedTextureID(m_TexID);
        m_Flags |= kFlagOnDevice;
    }
    // Recorded without a device as well, so the size getters and HasUploadedPixels answer the same
    // either way.
    SetUploaded(now);
    // A copy is kept only for owners that ask for one and only in the two layouts with 4 bytes a
    // texel, the ones GetPixels32 can index.
    if (m_Owner && m_Owner->IsOwnerReadable() && (format == Orvix::kTexFormatRGBA32 || format == Orvix::kTexFormatARGB32))
    {
        // Level 0 comes first in the buffer, so its size alone marks the part to copy: 256x128
        // gives 131072 bytes. The cast widens the product before it is multiplied out.
        size_t level0 = static_cast<size_t>(now.width) * now.height * 4;
        m_BakedData.assign(output.pixels, output.pixels + level0);
        m_BakedParameters = now;
    }
    // The clone replaces its source only now, when it has pixels to show. The flag is cleared
    // straight after, so later uploads leave the material's properties alone.
    if ((m_Flags & kFlagBindIntoMaterial) && m_Owner)
        m_Owner->ReplaceOwnerTexture(m_SourceTextureID, this);
    m_Flags &= ~kFlagBindIntoMaterial;
    if (IsGfxDevicePresent())
        m_TextureSettings.Apply(m_TexID, 2, now.mipLevels != 1, colorSpace);
    m_UploadState = kUploadGenerated;
}

// Copies the description of the output but no pixels, so the clone shows the placeholder until its
// first generated upload. Returns null when the object or its instance ID cannot be made.
ProceduralTexture* ProceduralTexture::Clone(ProceduralMaterial* newMaterial) const
{
    ProceduralTexture* copy = NewObjectWithLabel<ProceduralTexture>(kMemBaseObject);
    if (!copy || !Object::AssignNewInstanceID(copy))
        return nullptr;
    copy->Reset();
    // Runs before the fields are copied: it derives a texture format from the still default
    // m_Format, and the assignments below then put the source's values over it.
    copy->OnCreatedOrLoaded(kAwakeInstantiated);
    copy->m_SubstanceMaterial = PPtr<ProceduralMaterial>(newMaterial);
    copy->m_Owner = newMaterial;
    copy->m_SubstanceTextureUID = m_SubstanceTextureUID;
    copy->m_Type = m_Type;
    copy->m_AlphaSource = m_AlphaSource;
    copy->m_AlphaSourceUID = m_AlphaSourceUID;
    copy->m_AlphaSourceIsGrayscale = m_AlphaSourceIsGrayscale;
    copy->m_AlphaSourceIsInverted = m_AlphaSourceIsInverted;
    copy->m_Mipmaps = m_Mipmaps;
    copy->m_Format = m_Format;
    copy->m_TextureFormat = m_TextureFormat;
    // Names the texture that UploadGeneratedData asks the owner to replace; the bind flag set
    // below triggers that request.
    copy->m_SourceTextureID = GetInstanceID();
    copy->SetName(GetName());
    copy->m_Flags |= kFlagBindIntoMaterial;
    copy->SetUsageMode(m_UsageMode);
    copy->SetStoredColorSpace(m_ColorSpace);
    return copy;
}

// Only stores the bytes; nothing is uploaded or checked here. UploadBakedData later compares them
// with the parameters.
void ProceduralTexture::SetBakedData(const uint8_t* data, size_t size, const TextureParameters& parameters)
{
    m_BakedData.assign(data, data + size);
    m_BakedParameters = parameters;
}

bool ProceduralTexture::GetPixels32(int x, int y, int blockWidth, int blockHeight, ColorRGBA32* out) const
{
    const char* owner = m_Owner ? m_Owner->GetOwnerName() : GetName();
    // Only output format 1 passes. Format 3 is uploaded as RGBA32 too, but is refused here.
    if (m_Format != 1)
    {
        WarningString(Format("Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.", owner).c_str());
        return false;
    }
    if (m_Owner && !m_Owner->IsOwnerReadable())
    {
        WarningString(Format("The isReadable property of Substance %s should be set to true in order to use GetPixels32 on "
                             "its texture outputs.",
                             owner)
                          .c_str());
        return false;
    }
    const TextureParameters& p = m_BakedParameters;
    // No copy has been kept yet, or its layout is not 4 bytes a texel: this fails without a
    // warning, unlike the two setting checks above.
    if (m_BakedData.empty() || (p.textureFormat != Orvix::kTexFormatRGBA32 && p.textureFormat != Orvix::kTexFormatARGB32))
        return false;
    // The block must lie inside level 0 of the copy, in 64-bit arithmetic.
    if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || int64_t(x) + blockWidth > p.width ||
        int64_t(y) + blockHeight > p.height || static_cast<int64_t>(m_BakedData.size()) < int64_t(p.width) * p.height * 4)
        return false;
    bool argb = p.textureFormat == Orvix::kTexFormatARGB32;
    for (int row = 0; row < blockHeight; ++row)
        for (int col = 0; col < blockWidth; ++col)
        {
            // The copy is indexed by its own width and the output by the block's width, so out
            // must hold blockWidth * blockHeight colors without gaps. In a copy 4 texels wide, a
            // block at x 1, y 2 starts at byte (2 * 4 + 1) * 4 = 36.
            const uint8_t* texel = &m_BakedData[(static_cast<size_t>(y + row) * p.width + x + col) * 4];
            ColorRGBA32& c = out[static_cast<size_t>(row) * blockWidth + col];
            // ARGB32 stores alpha first, so its bytes are moved round to red, green, blue, alpha.
            if (argb)
                c = ColorRGBA32(texel[1], texel[2], texel[3], texel[0]);
            else
                c = ColorRGBA32(texel[0], texel[1], texel[2], texel[3]);
        }
    return true;
}

// Reads through GetPixels32, so the texture must be RAW and its owner, if it has one, readable.
bool ProceduralTexture::CopyPixelsToImage(const Orvix::ImageView& image) const
{
    const int width = m_BakedParameters.width;
    const int height = m_BakedParameters.height;
    std::vector<ColorRGBA32> pixels;
    bool read = false;
    if (width > 0 && height > 0)
    {
        pixels.resize(size_t(width) * size_t(height));
        read = GetPixels32(0, 0, width, height, pixels.data());
    }
    // An empty copy and a refused read end here alike; a refusal over a setting has by then logged
    // its own warning as well.
    if (!read)
    {
        ErrorStringWithContext("Texture data not accessible.", GetInstanceID());
        return false;
    }
    // Rows are packed, so the stride is width * 4 bytes. The format is RGBA32 even for an ARGB32
    // copy, because GetPixels32 has already reordered it.
    Orvix::CopyImageConverted(image, Orvix::ImageView(width, height, width * 4, Orvix::kTexFormatRGBA32, pixels.data()), 2);
    return true;
}

template<class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Type, "Type");
    transfer.Transfer(m_AlphaSource, "AlphaSource");
    transfer.Transfer(m_AlphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale", kMetaFlagAlignBytes);
    transfer.Transfer(m_AlphaSourceIsInverted, "m_AlphaSourceIsInverted", kMetaFlagAlignBytes);
    transfer.Transfer(m_Mipmaps, "m_Mipmaps");
    transfer.Transfer(m_Format, "Format");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData", kMetaFlagAlignBytes);
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    // The usage mode is stored under this other name, which has to stay for existing data to be
    // read.
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    // Stored data may hold any number, so one outside the four known choices becomes 0 on reading.
    if (transfer.IsReading() && (m_Format < 0 || m_Format > 3))
        m_Format = 0;
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)
INSTANTIATE_OBJECT_TRANSFER(ProceduralTexture)

void RegisterClass_ProceduralTexture()
{
    // The base class needs its record before a class can be derived from it; the check avoids
    // registering it twice.
    if (Object::GetClassRecord(ClassID_Texture) == nullptr)
        RegisterClassByID(ClassID_Texture);
    Object::RegisterClass(ClassID_ProceduralTexture, ClassID_Texture, "ProceduralTexture", sizeof(ProceduralTexture),
                          &ProceduralTextureFactory, false, false);
}
