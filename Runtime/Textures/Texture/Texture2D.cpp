/*
 * Keeps a texture's pixels in a reference-counted buffer, fits them to the sizes the device
 * accepts, uploads them and serializes them. Pixels arrive through InitTexture for textures made
 * in code or through Transfer for stored ones, and both end in SetSizes, which derives the device
 * size that UploadTexture later works to. Textures read on the loading thread wait in a
 * mutex-guarded queue until UploadPendingTextures runs on the main thread. After an upload, a
 * texture that is not readable gives up its pixels, so UploadToGfxDevice has to bring them back
 * from the file. The uploaded flags decide whether a device texture is created, updated or
 * deleted.
 */
#include "Runtime/Textures/Texture/Texture2D.h"

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Data/TextureData.h"
#include "Runtime/Textures/Data/UploadPadding.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Images/SoftwareDecompression.h"

using Orvix::SharedTextureData;
using Orvix::MakeSharedTextureDataUnique;
using Orvix::ComputeTextureImageSize;
using Orvix::CheckTextureParameters;
using Orvix::CheckStoredTextureData;
using Orvix::GetCompressedBlockSize;
using Orvix::IsCompressedTextureFormat;
using Orvix::RowBytesOfFormat;
using Orvix::ComputeMipCount;
using Orvix::CopyCompressedBlocksPadded;
using Orvix::DecompressCompressedTexture;
using Orvix::OwnedImage;
using Orvix::MakeSubImageView;
using Orvix::CopyImageConverted;
using Orvix::PadImageEdges;
using Orvix::GenerateMipLevels;
using Orvix::kBlitBilinearScale;
using Orvix::kBlitCopy;
using Orvix::kTexFormatRGBA32;
using Orvix::kTexFormatARGB32;
using Orvix::kTexFormatARGB4444;
using Orvix::kTexFormatRGB565;
using Orvix::kTexFormatRGBA4444;
using Orvix::kTexFormatARGBFloat;

namespace
{
// Stored fields shown but not edited.
const uint32_t kMetaFlagNotEditable = 0x10;

// Queued uploads beyond this many bytes hold the loading thread until the
// main thread has uploaded them.
const int64_t kPendingUploadUnlockBytes = 0x80000;

// Textures the loading thread finished; entries of destroyed textures are null.
struct PendingUploads
{
    // Guards the list below, which the loading thread appends to while the main thread drains it
    // or blanks entries.
    std::mutex mutex;
    // Plain pointers that own nothing, so a texture has to be blanked here before it goes away;
    // MainThreadCleanup does that.
    std::vector<Texture2D*> textures;
};

// Never destroyed: a loading thread still reading a level when the process
// exits queues into it after static destructors have run.
PendingUploads& GetPendingUploads()
{
    // Initialization of a function-local static is thread-safe in C++, so either thread may make
    // the first call.
    static PendingUploads* pending = new PendingUploads;
    return *pending;
}

Object* Texture2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Texture2D>(label);
}

// A power of two has a single bit set, so subtracting one clears it: 64 & 63 is 0, while 96 & 95
// is 64. Zero and negative sizes answer false.
bool IsPowerOfTwoSize(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Rounds up by doubling: 100 gives 128, 128 stays 128, and 0 or 1 gives 1. Doubling stops at 1 <<
// 30 so the shift cannot overflow an int; larger values also get 1 << 30.
int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

// Side length of a mip level, at least 1: size 100 is 12 at level 3 and 1 at level 7, where the
// shift alone would give 0. Levels from 31 up skip the shift, because shifting an int by its full
// width or more is undefined.
int HalveToOne(int size, int level)
{
    const int halved = level < 31 ? size >> level : 0;
    return halved > 1 ? halved : 1;
}

// PowerVR parts take compressed textures only at power-of-two sizes unless
// their non-power-of-two support is full.
bool DeviceRequiresPowerOfTwoCompressed()
{
    return GetGraphicsCaps().gles.isPowerVR;
}

MemLabelIdentifier TextureDataLabel()
{
    return kMemTexture;
}

// Copies one level of `source` into the matching level of `destination`:
// scaled to fill it, or unscaled into its corner (compressed blocks padded
// with zero blocks, pixels with their edges repeated).
void CopyLevel(SharedTextureData& source, SharedTextureData& destination, int image, int mip, bool scaled)
{
    const int format = source.GetFormat();
    const int destinationWidth = HalveToOne(destination.GetWidth(), mip);
    const int destinationHeight = HalveToOne(destination.GetHeight(), mip);
    const int64_t destinationOffset = destination.GetLevelOffset(image, mip);
    if (destinationOffset < 0)
        return;
    uint8_t* out = destination.GetWritableData() + destinationOffset;
    if (IsCompressedTextureFormat(format) && !scaled)
    {
        // The largest source level not larger than the destination level.
        int level = 0;
        // Level indexes need not match here, because the padded copy can have more levels than the
        // source. With a 100x100 source holding levels 0 to 6 and a 128x128 destination, mip 1
        // (64) takes level 1 (50), while mips 6 (2) and 7 (1) both take level 6 (1). Compressed
        // blocks are moved whole and not resampled, so the level has to fit inside the
        // destination.
        while (level + 1 < source.GetMipCount() &&
               (HalveToOne(source.GetWidth(), level) > destinationWidth || HalveToOne(source.GetHeight(), level) > destinationHeight))
            ++level;
        const int64_t sourceOffset = source.GetLevelOffset(image, level);
        if (sourceOffset >= 0)
            CopyCompressedBlocksPadded(format, source.GetData() + sourceOffset, HalveToOne(source.GetWidth(), level),
                                       HalveToOne(source.GetHeight(), level), out, destinationWidth, destinationHeight, true);
        return;
    }
    // From here on levels are paired by index. A negative offset leaves the destination level with
    // the contents it was created with.
    const int64_t sourceOffset = source.GetLevelOffset(image, mip);
    if (sourceOffset < 0)
        return;
    const int sourceWidth = HalveToOne(source.GetWidth(), mip);
    const int sourceHeight = HalveToOne(source.GetHeight(), mip);
    const Orvix::ImageView to(destinationWidth, destinationHeight, int(RowBytesOfFormat(destinationWidth, destination.GetFormat())),
                       destination.GetFormat(), out);
    if (IsCompressedTextureFormat(format))
    {
        // Decoded into a block-rounded RGBA32 image, then scaled from its level-sized corner.
        const int paddedWidth = (sourceWidth + 3) / 4 * 4;
        const int paddedHeight = (sourceHeight + 3) / 4 * 4;
        OwnedImage decoded(paddedWidth, paddedHeight, kTexFormatRGBA32);
        if (!DecompressCompressedTexture(format, sourceWidth, sourceHeight, source.GetData() + sourceOffset, paddedWidth,
                                         paddedHeight, decoded.GetData()))
            return;
        CopyImageConverted(to, MakeSubImageView(decoded, 0, 0, sourceWidth, sourceHeight), kBlitBilinearScale);
        return;
    }
    // ImageView takes a writable pointer, hence the cast; the source is only read through it.
    const Orvix::ImageView from(sourceWidth, sourceHeight, int(RowBytesOfFormat(sourceWidth, format)), format,
                         const_cast<uint8_t*>(source.GetData()) + sourceOffset);
    if (scaled)
    {
        CopyImageConverted(to, from, kBlitBilinearScale);
        return;
    }
    CopyImageConverted(to, from, kBlitCopy);
    // Repeating the edge pixels means that filtering at the image's border blends with matching
    // colours instead of the buffer's initial fill.
    PadImageEdges(to, sourceWidth, sourceHeight);
}

// Makes a buffer with the image count and mip setting of `data` but another size and format. The
// result is null when the size cannot be computed or the allocation fails; otherwise the caller
// owns one reference. The buffer is created filled, so any level CopyLevel skips still has defined
// contents.
SharedTextureData* CreateUploadSource(const SharedTextureData& data, int width, int height, int format)
{
    int64_t imageSize = 0;
    if (!ComputeTextureImageSize(width, height, format, data.HasMipMaps(), data.GetImageCount(), imageSize))
        return nullptr;
    return SharedTextureData::Create(width, height, format, imageSize, data.GetImageCount(), data.HasMipMaps(), true,
                                     TextureDataLabel());
}
}

Texture2D::Texture2D(MemLabelIdentifier label)
    : Texture(label), m_TexData(nullptr), m_TextureDimension(0), m_DataWidth(0), m_DataHeight(0), m_GLWidth(0),
      m_GLHeight(0), m_CreationFlags(0), m_IsPowerOfTwo(true), m_Uploaded(false), m_UnscaledUploaded(false),
      m_IsReadable(true), m_ReadAllowed(true), m_IsUnreloadable(false)
{
    // Without a device the second ID stays invalid, which MainThreadCleanup checks before freeing
    // it.
    if (IsGfxDevicePresent())
        m_UnscaledTexID = GetGfxDevice().CreateTextureID();
}

// Once MainThreadCleanup has run, both uploaded flags are false and the first call deletes nothing
// more; the pixel reference is given up here.
Texture2D::~Texture2D()
{
    DeleteDeviceTextures();
    DropData();
}

Texture2D* Texture2D::Create(int width, int height, int format, bool mipMaps, bool linear)
{
    Texture2D* texture = NewObjectWithLabel<Texture2D>(kMemBaseObject);
    return InitMadeInCode(texture, width, height, format, mipMaps, linear) ? texture : nullptr;
}

bool Texture2D::InitMadeInCode(Texture2D* texture, int width, int height, int format, bool mipMaps, bool linear)
{
    // The instance ID comes first because InitTexture passes it along when it checks the
    // parameters.
    if (texture == nullptr || Object::AssignNewInstanceID(texture) == nullptr)
        return false;
    texture->Reset();
    if (!texture->InitTexture(width, height, format, mipMaps ? kTextureInitMipMaps : 0, 1, 0))
    {
        DestroyObjectWithChecks(texture);
        return false;
    }
    // The colour space is stored before OnCreatedOrLoaded, since that call can already upload the
    // texture.
    texture->SetColorSpaceFlag(linear);
    texture->OnCreatedOrLoaded(kAwakeInstantiated);
    return true;
}

// Restores default sampling settings. It has to run before InitTexture, whose SetSizes may force
// the wrap mode; resetting afterwards would undo that.
void Texture2D::Reset()
{
    Texture::Reset();
    m_TextureSettings = GLTextureSettings();
}

void Texture2D::MainThreadCleanup()
{
    // The device textures go first, because deleting them needs the IDs that are given up next.
    DeleteDeviceTextures();
    ForgetTextureID(m_UnscaledTexID);
    if (m_UnscaledTexID.IsValid() && IsGfxDevicePresent())
        GetGfxDevice().FreeTextureID(m_UnscaledTexID);
    // An invalid ID keeps a second cleanup from freeing the same one again.
    m_UnscaledTexID = TextureID();
    {
        PendingUploads& pending = GetPendingUploads();
        std::lock_guard<std::mutex> lock(pending.mutex);
        // Entries are blanked in place, and every one is visited, so a texture queued more than
        // once leaves no stale pointer behind.
        for (Texture2D*& entry : pending.textures)
        {
            if (entry == this)
                entry = nullptr;
        }
    }
    Texture::MainThreadCleanup();
}

void Texture2D::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    NamedObject::OnCreatedOrLoaded(mode);
    if ((mode & 0x20) != 0 || m_TexData == nullptr)
        return;
    // UploadPendingTextures may have uploaded this texture before the main thread finishes its
    // load; uploading again would only repeat the work.
    if ((mode & kAwakeLoadedOnLoadingThread) != 0 && m_Uploaded)
        return;
    UploadTexture(false);
}

// Queues the texture for the main thread. The lock is released before the sleep, so the main
// thread can take the queue during the pause.
void Texture2D::OnLoadedOnLoadingThread()
{
    PendingUploads& pending = GetPendingUploads();
    {
        std::lock_guard<std::mutex> lock(pending.mutex);
        pending.textures.push_back(this);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Texture2D::UploadPendingTextures()
{
    PendingUploads& pending = GetPendingUploads();
    std::unique_lock<std::mutex> lock(pending.mutex);
    std::vector<Texture2D*> textures;
    // Taking the whole list at once leaves the queue empty, so textures queued during the uploads
    // below go into the next batch and none is handled twice.
    textures.swap(pending.textures);
    int64_t total = 0;
    for (Texture2D* texture : textures)
    {
        if (texture != nullptr && texture->m_TexData != nullptr)
            total += texture->m_TexData->GetImageSize();
    }
    // Small batches let the loading thread queue more while they upload;
    // large ones hold it back until they are on the device.
    if (total <= kPendingUploadUnlockBytes)
        lock.unlock();
    for (Texture2D* texture : textures)
    {
        if (texture != nullptr && texture->m_TexData != nullptr)
            texture->UploadTexture(false);
    }
}

// Gives up this texture's reference only; another holder, such as a pending upload, keeps the
// buffer alive.
void Texture2D::DropData()
{
    if (m_TexData != nullptr)
        m_TexData->Release();
    m_TexData = nullptr;
}

// Deletes just what was uploaded, as recorded by the two flags. The texture IDs themselves are
// kept, so a later UploadTexture can fill them again. With no device there is nothing to delete
// and the flags are simply cleared.
void Texture2D::DeleteDeviceTextures()
{
    if (!IsGfxDevicePresent())
    {
        m_Uploaded = m_UnscaledUploaded = false;
        return;
    }
    if (m_Uploaded)
        GetGfxDevice().DeleteTexture(m_TexID);
    if (m_UnscaledUploaded)
        GetGfxDevice().DeleteTexture(m_UnscaledTexID);
    m_Uploaded = m_UnscaledUploaded = false;
}

int GetTexture2DGLSize(int size, bool mipMaps, int format)
{
    // Rounds up to whole blocks first: with 4 pixel blocks, 30 becomes 32 and 100 stays 100. If
    // the device then needs a power of two, that 100 becomes 128.
    const int block = GetCompressedBlockSize(format);
    int result = (size + block - 1) / block * block;
    if (DeviceRequiresPowerOfTwoCompressed() && IsCompressedTextureFormat(format) && GetGraphicsCaps().npot != 2)
        result = NextPowerOfTwo(result);
    return IsNPOTAllowed(mipMaps) ? result : NextPowerOfTwo(result);
}

// Records the data size and derives from it the device size, texel size and power-of-two flag.
// InitTexture and Transfer both finish through here, so these fields change together.
void Texture2D::SetSizes(int width, int height, bool mipMaps, int format)
{
    m_DataWidth = width;
    m_DataHeight = height;
    m_HasMipMaps = mipMaps;
    m_GLWidth = GetTexture2DGLSize(width, mipMaps, format);
    m_GLHeight = GetTexture2DGLSize(height, mipMaps, format);
    // The texel size follows the device texture, not the data: data 100 wide on a 128 wide device
    // texture gives 1/128. A zero size, used for records without pixels, falls back to 1 instead
    // of dividing by zero.
    SetTexelSize(m_GLWidth > 0 ? 1.0f / m_GLWidth : 1.0f, m_GLHeight > 0 ? 1.0f / m_GLHeight : 1.0f);
    m_IsPowerOfTwo = IsPowerOfTwoSize(width) && IsPowerOfTwoSize(height);
    // With limited non-power-of-two support the wrap mode is overridden here, so the sampling
    // settings must already be in place when this runs. Transfer reads them before calling it for
    // that reason.
    if (!m_IsPowerOfTwo && GetGraphicsCaps().npot == 1 && !mipMaps)
        m_TextureSettings.m_WrapMode = 1;
}

// Tells whether the data's own size can go to the device unchanged. The answer depends on the
// current format, so it can differ once the data has been dropped and the default format stands
// in.
bool Texture2D::IsNPOTSizeUsable() const
{
    const int npot = GetGraphicsCaps().npot;
    if (npot == 0)
        return false;
    if (npot == 1 && DeviceRequiresPowerOfTwoCompressed() && IsCompressedTextureFormat(GetTextureFormatOrDefault()))
        return false;
    return IsNPOTAllowed(m_HasMipMaps);
}

bool Texture2D::ExtractImage(const Orvix::ImageView& destination, int imageIndex) const
{
    if (m_TexData == nullptr)
    {
        ErrorStringWithContext("Texture is not accessible.", GetInstanceID());
        return false;
    }
    return m_TexData->ExtractImage(destination, true, imageIndex);
}

// Counts the levels of the device size, which can exceed those in the data: 128x128 has 8, from
// 128 down to 1, where 100x100 has 7. GetMipCount answers for the data instead.
int Texture2D::CountMipmaps() const
{
    return m_HasMipMaps ? ComputeMipCount(m_GLWidth, m_GLHeight, 1) : 1;
}

int Texture2D::GetMipCount() const
{
    return m_TexData != nullptr ? m_TexData->GetMipCount() : 1;
}

int Texture2D::GetTextureFormatOrDefault() const
{
    return m_TexData != nullptr ? m_TexData->GetFormat() : int(kTexFormatARGB32);
}

int Texture2D::GetImageCount() const
{
    return m_TexData != nullptr ? m_TexData->GetImageCount() : 0;
}

void Texture2D::ApplySettings()
{
    const int colorSpace = GetActiveSamplingColorSpace();
    // Both device textures get the same settings, because GetUnscaledTextureID hands out the
    // second one whenever it exists.
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace);
    if (m_UnscaledUploaded)
        m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), HasMipMap(), colorSpace);
    NotifyMipBiasChanged();
}

void Texture2D::SetColorSpaceFlag(bool linear)
{
    SetStoredColorSpace(linear ? 0 : 1);
}

// Replaces the pixels with a new buffer. Parameters and size are checked before anything is
// touched, so a refusal at that stage keeps the old pixels and device textures. If the allocation
// itself fails, the old data is already gone and m_TexData is null.
bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount, intptr_t nativeTexture)
{
    if (!CheckTextureParameters(width, height, format, GetInstanceID()))
        return false;
    const bool mipMaps = (flags & kTextureInitMipMaps) != 0;
    int64_t imageSize = 0;
    if (!ComputeTextureImageSize(width, height, format, mipMaps, imageCount, imageSize))
        return false;
    if (nativeTexture != 0 && IsGfxDevicePresent())
        GetGfxDevice().RegisterNativeTexture(m_TexID, nativeTexture);
    if ((flags & kTextureInitKeepDeviceTextures) == 0)
        DeleteDeviceTextures();
    DropData();
    m_TexData = SharedTextureData::Create(width, height, format, imageSize, imageCount, mipMaps,
                                          (flags & kTextureInitUninitialized) == 0, TextureDataLabel());
    if (m_TexData == nullptr)
        return false;
    // Kept because UploadTexture tests these flags on every later upload.
    m_CreationFlags = flags;
    m_TextureDimension = kTexDim2D;
    SetSizes(width, height, mipMaps, format);
    return true;
}

SharedTextureData* Texture2D::MakeDataUnique()
{
    return MakeSharedTextureDataUnique(m_TexData);
}

// Call it again after an upload or a change of data instead of keeping the view: it points into
// the buffer that was current at the time of the call.
Orvix::ImageView Texture2D::GetWritableImageView(int image, int mip)
{
    SharedTextureData* data = MakeDataUnique();
    return data != nullptr ? data->GetImageView(image, mip) : Orvix::ImageView();
}

void Texture2D::RebuildMipMap()
{
    if (!m_HasMipMaps || m_TexData == nullptr)
        return;
    const int format = m_TexData->GetFormat();
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringWithContext("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // Comes after the refusals so that a rejected call does not copy a shared buffer, and before
    // any writable pointer is taken, since the buffer may be replaced by the copy.
    SharedTextureData* data = MakeDataUnique();
    for (int image = 0; image < data->GetImageCount(); ++image)
    {
        const int64_t offset = data->GetLevelOffset(image, 0);
        // The lower levels are generated in place from level 0, each image separately, so changes
        // made by hand to the lower levels are overwritten.
        if (offset >= 0)
            GenerateMipLevels(data->GetWritableData() + offset, m_DataWidth, m_DataHeight, 1, format);
    }
}

void Texture2D::UpdateImageData()
{
    RebuildMipMap();
    UploadTexture(false);
}

// For callers that filled the mip levels themselves: UpdateImageData would regenerate them from
// level 0.
void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadTexture(false);
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // An unreloadable texture is left on the device unless forced, because UploadToGfxDevice does
    // nothing for it and could not bring it back.
    if (m_IsUnreloadable && !forceUnloadAll)
        return;
    DeleteDeviceTextures();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    if (m_TexData != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // The pixels were dropped after the last upload: they come back from the
    // texture's file, which uploads them, with the sampling settings given since.
    if (IsPersistent())
    {
        if (PersistentManager* persistent = GetPersistentManagerPtr())
        {
            // Reloading runs Transfer, which overwrites m_TextureSettings with the stored values.
            // They are saved here, put back afterwards, and pushed to the device by ApplySettings
            // below, since the upload during the reload used the stored ones.
            const GLTextureSettings settings = m_TextureSettings;
            // A missing or unreadable file is reported by the reload and keeps the texture as it is.
            (void)persistent->ReloadObjectFromDisk(*this);
            m_TextureSettings = settings;
        }
    }
    ApplySettings();
}

// Sends the pixels to the device, under one texture ID or two. `main` and `second` each hold a
// reference of their own, even when both are the same buffer, so each is released exactly once on
// every path. With `ignoreUploaded` the upload is flagged like a first one even if a device
// texture exists.
void Texture2D::UploadTexture(bool ignoreUploaded)
{
    if (m_TexData == nullptr)
    {
        ErrorStringWithContext("No texture data available to upload", GetInstanceID());
        return;
    }
    if (m_DataWidth == 0 || m_DataHeight == 0 || !IsGfxDevicePresent())
        return;
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;

    // The two sources: the data itself when the device takes its size, else
    // a copy scaled to the device size and one unscaled in its corner.
    const int format = m_TexData->GetFormat();
    const int block = GetCompressedBlockSize(format);
    SharedTextureData* main = nullptr;
    SharedTextureData* second = nullptr;
    // Being a power of two is not enough for block formats: a 2x2 texture with 4 pixel blocks
    // fails the modulo test and is sent through a 4x4 copy.
    if (m_DataWidth % block == 0 && m_DataHeight % block == 0 && (m_IsPowerOfTwo || IsNPOTSizeUsable()))
    {
        main = m_TexData;
        second = m_TexData;
        main->AddRef();
        second->AddRef();
    }
    else
    {
        // For 100x60 data on a device that needs powers of two, both copies are 128x64: `main`
        // holds the picture stretched over the whole area, `second` holds it at its own size in a
        // corner. A compressed `main` becomes RGBA32, because scaling needs decoded pixels and the
        // result is not compressed again. Usage mode 6 makes no scaled copy.
        second = CreateUploadSource(*m_TexData, m_GLWidth, m_GLHeight, format);
        if (m_UsageMode != 6)
            main = CreateUploadSource(*m_TexData, m_GLWidth, m_GLHeight,
                                      IsCompressedTextureFormat(format) ? int(kTexFormatRGBA32) : format);
        if (second == nullptr || (m_UsageMode != 6 && main == nullptr))
        {
            if (main != nullptr)
                main->Release();
            if (second != nullptr)
                second->Release();
            ErrorString("Texture is too large to upload at the device's size");
            return;
        }
        for (int image = 0; image < m_TexData->GetImageCount(); ++image)
        {
            for (int mip = 0; mip < second->GetMipCount(); ++mip)
            {
                if (main != nullptr)
                    CopyLevel(*m_TexData, *main, image, mip, true);
                CopyLevel(*m_TexData, *second, image, mip, false);
            }
        }
        if (m_UsageMode == 6)
        {
            // In usage mode 6 the unscaled copy is the one uploaded. `second` takes over a
            // reference to the original data just to keep the releases below balanced.
            main = second;
            second = m_TexData;
            second->AddRef();
        }
    }
    if (m_UsageMode == 6)
    {
        // The reported size has to match what is uploaded in this mode, so it is taken from the
        // buffer itself.
        m_GLWidth = main->GetWidth();
        m_GLHeight = main->GetHeight();
        SetTexelSize(1.0f / m_GLWidth, 1.0f / m_GLHeight);
    }

    GfxDevice& device = GetGfxDevice();
    const int colorSpace = GetActiveSamplingColorSpace();
    // The smaller count wins, so the upload never asks for a level the buffer does not hold.
    const int mipCount = CountMipmaps() < main->GetMipCount() ? CountMipmaps() : main->GetMipCount();
    uint32_t flags = (!m_Uploaded || ignoreUploaded) ? 3u : 1u;
    if (m_CreationFlags & kTextureInitUploadFlag4)
        flags |= 4u;
    if (m_IsReadable)
        flags |= 0x10u;
    UploadTexture2DData(m_TexID, main->GetData(), size_t(main->GetImageSize()), main->GetWidth(), main->GetHeight(),
                        mipCount, main->GetFormat(), flags, m_UsageMode, colorSpace, GetMasterTextureLimit());
    RecordUploadedTextureID(m_TexID);
    m_TextureSettings.Apply(m_TexID, GetDimension(), main->HasMipMaps(), colorSpace);
    m_Uploaded = true;
    // Last use of `main`: the size, format and mip setting are read above, before the reference
    // goes. It is handed to the device rather than released directly, so the bytes can outlive
    // this call while the upload is pending.
    device.ReleaseSharedTextureData(main);

    // With equal sizes one device texture serves both purposes and GetUnscaledTextureID falls back
    // to m_TexID. `second` was not given to the device in this case, so a plain release is enough.
    const bool sameSize = m_DataWidth == m_GLWidth && m_DataHeight == m_GLHeight;
    if (sameSize || m_UsageMode == 6)
        second->Release();
    else
    {
        uint32_t unscaledFlags = (!m_UnscaledUploaded || ignoreUploaded) ? 3u : 1u;
        if (m_CreationFlags & kTextureInitUploadFlag4)
            unscaledFlags |= 4u;
        UploadTexture2DData(m_UnscaledTexID, second->GetData(), size_t(second->GetImageSize()), second->GetWidth(),
                            second->GetHeight(), mipCount, second->GetFormat(), unscaledFlags, m_UsageMode, colorSpace,
                            GetMasterTextureLimit());
        m_UnscaledUploaded = true;
        RecordUploadedTextureID(m_UnscaledTexID);
        m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), second->HasMipMaps(), colorSpace);
        device.ReleaseSharedTextureData(second);
    }
    device.SetTextureName(m_TexID, GetName());
    // From here on the format, mip count and image count getters answer their defaults for this
    // texture, and another upload needs its pixels reloaded first.
    if (!m_IsReadable)
        DropData();
}

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    SharedTextureData* data = MakeDataUnique();
    int width = data != nullptr ? data->GetWidth() : 0;
    int height = data != nullptr ? data->GetHeight() : 0;
    int completeImageSize = data != nullptr ? int(data->GetImageSize()) : 0;
    int format = data != nullptr ? data->GetFormat() : 0;
    bool mipMap = data != nullptr && data->HasMipMaps();
    int imageCount = data != nullptr ? data->GetImageCount() : 0;
    transfer.Transfer(width, "m_Width", kMetaFlagNotEditable);
    transfer.Transfer(height, "m_Height", kMetaFlagNotEditable);
    transfer.Transfer(completeImageSize, "m_CompleteImageSize", kMetaFlagNotEditable);
    transfer.Transfer(format, "m_TextureFormat", kMetaFlagHideInEditor);
    transfer.Transfer(mipMap, "m_MipMap", kMetaFlagNotEditable);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kMetaFlagNotEditable | kMetaFlagAlignBytes);
    transfer.Transfer(imageCount, "m_ImageCount", kMetaFlagNotEditable);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", kMetaFlagHideInEditor);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    // Covers all images: 2 images of 4096 bytes give 8192. When reading, the stored count replaces
    // this value and is checked against the header below.
    uint32_t byteCount = data != nullptr ? uint32_t(int64_t(imageCount) * completeImageSize) : 0;
    transfer.TransferTypeless(&byteCount, "image data", kMetaFlagHideInEditor);
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(byteCount, data != nullptr ? data->GetWritableData() : nullptr);
        return;
    }

    // `data` must not be used past this point, as it may point to the buffer released here. The
    // device textures go too, since they show the old pixels.
    DropData();
    DeleteDeviceTextures();
    // A header that disagrees with the bytes would make uploads and pixel
    // reads walk past the buffer: such a record loads without pixels.
    if (!CheckStoredTextureData(GetName(), width, height, format, mipMap, completeImageSize, imageCount, byteCount))
    {
        // The pixel block is still transferred, with no destination, and the sizes drop to 0.
        // m_TexData stays null, so OnCreatedOrLoaded will not try to upload.
        transfer.TransferTypelessData(byteCount, nullptr);
        SetSizes(0, 0, false, kTexFormatARGB32);
        return;
    }
    m_TexData = SharedTextureData::Create(width, height, format, completeImageSize, imageCount, mipMap, true,
                                          TextureDataLabel());
    if (m_TexData == nullptr)
    {
        transfer.TransferTypelessData(byteCount, nullptr);
        SetSizes(0, 0, false, kTexFormatARGB32);
        return;
    }
    SetSizes(width, height, mipMap, format);
    transfer.TransferTypelessData(byteCount, byteCount != 0 ? m_TexData->GetWritableData() : nullptr);
    if (transfer.ConvertEndianess())
    {
        uint8_t* bytes = m_TexData->GetWritableData();
        // Only formats whose values span several bytes are reordered. In the 16-bit ones each pair
        // is swapped, so bytes 12 34 become 34 12.
        if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444)
        {
            for (uint32_t i = 0; i + 1 < byteCount; i += 2)
                std::swap(bytes[i], bytes[i + 1]);
        }
        else if (format == kTexFormatARGBFloat)
        {
            // Each 4-byte float is reversed: 01 02 03 04 becomes 04 03 02 01. The loop bound
            // leaves an incomplete group at the end alone.
            for (uint32_t i = 0; i + 3 < byteCount; i += 4)
            {
                std::swap(bytes[i], bytes[i + 3]);
                std::swap(bytes[i + 1], bytes[i + 2]);
            }
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Texture2D)
INSTANTIATE_OBJECT_TRANSFER(Texture2D)

void RegisterClass_Texture2D()
{
    // The parent class record has to exist before Texture2D names it as its base; the check avoids
    // registering it twice.
    if (Object::GetClassRecord(ClassID_Texture) == nullptr)
        RegisterClassByID(ClassID_Texture);
    Object::RegisterClass(ClassID_Texture2D, ClassID_Texture, "Texture2D", sizeof(Texture2D), Texture2DFactory, false,
                          false);
}
