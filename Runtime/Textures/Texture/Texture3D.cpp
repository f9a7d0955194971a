/*
 * Keeps a volume texture as one memory buffer, with its mip levels back to back from largest to
 * smallest, and uploads that buffer to the graphics device. InitTexture3D and a reading Transfer
 * replace the buffer and drop the device texture. Pixel reads and writes touch the buffer only, so
 * changes reach the device at the next upload, usually through ApplyTexture3D. Texture3DChainSize
 * gives both the total size and each level's offset, so size, format and mip flag must change
 * together with the buffer.
 */
#include "Runtime/Textures/Texture/Texture3D.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Images/PixelAccess.h"

namespace
{
const int kMaxTexture3DSide = 1024;
const int kLastTexture3DFormat = 9;
// Meta flag of the size fields: shown, not editable.
const uint32_t kTexture3DNotEditable = 0x10;
// The device makes the texture anew rather than updating it.
const uint32_t kUploadForce = 2;

Object* Texture3DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Texture3D>(label);
}

bool IsTexture3DFormat(int format)
{
    // The range test comes first and both tests must pass, so a format valid for other textures
    // can still be refused here.
    return format >= 1 && format <= kLastTexture3DFormat && Orvix::IsValidTextureFormat(format);
}

int Texture3DLevelSide(int side, int level)
{
    // The level is not checked here; callers keep it below the mip count. A 16x4x1 volume is 2x1x1
    // at level 3.
    return std::max(side >> level, 1);
}
}

// Adds up the bytes of the first levels of the chain. At 4 bytes per pixel, 4x4x2 with three
// levels takes 128 + 16 + 4 = 148. A format without a positive pixel size gives 0.
uint64_t Texture3DChainSize(int width, int height, int depth, int format, int levels)
{
    const int bpp = Orvix::BytesPerPixelOfFormat(format);
    if (bpp <= 0)
        return 0;
    uint64_t size = 0;
    for (int m = 0; m < levels; ++m)
        size += uint64_t(bpp) * Texture3DLevelSide(width, m) * Texture3DLevelSide(height, m) * Texture3DLevelSide(depth, m);
    return size;
}

Texture3D::Texture3D(MemLabelIdentifier label)
    : Texture(label), m_Width(0), m_Height(0), m_Depth(0), m_Format(Orvix::kTexFormatARGB32), m_DataSize(0), m_Uploaded(false)
{
    // The flag belongs to the base class, so it can't go in the initializer list.
    m_HasMipMaps = false;
}

// Does not delete the device texture: MainThreadCleanup does that and has to run earlier.
Texture3D::~Texture3D() {}

Texture3D::Buffer Texture3D::Allocate(size_t size)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so 152 becomes 160. Zero is
    // raised to 32 because a zero-size request may return null, which would look like a failed
    // allocation.
    const size_t rounded = (size + 31) & ~size_t(31);
    return Buffer(static_cast<uint8_t*>(aligned_alloc(32, rounded == 0 ? 32 : rounded)));
}

// Only the settings go back to their defaults here; size, format and texels stay.
void Texture3D::Reset()
{
    Texture::Reset();
    m_TextureSettings = GLTextureSettings();
}

int Texture3D::CountMipmaps() const
{
    return m_HasMipMaps ? Orvix::ComputeMipCount(m_Width, m_Height, m_Depth) : 1;
}

bool Texture3D::InitTexture3D(int width, int height, int depth, int format, bool mipMaps)
{
    // All checks and the allocation come before any member changes, so a refused call leaves the
    // existing texture as it was.
    if (!Orvix::IsPowerOfTwoSide(width) || !Orvix::IsPowerOfTwoSide(height) || !Orvix::IsPowerOfTwoSide(depth))
    {
        ErrorStringWithContext("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (!IsTexture3DFormat(format))
    {
        ErrorStringWithContext("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    if (width > kMaxTexture3DSide || height > kMaxTexture3DSide || depth > kMaxTexture3DSide)
    {
        ErrorStringWithContext("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    const int levels = mipMaps ? Orvix::ComputeMipCount(width, height, depth) : 1;
    const uint64_t size = Texture3DChainSize(width, height, depth, format, levels);
    // One pixel more than the chain is allocated. m_DataSize leaves it out, so it is neither saved
    // nor uploaded.
    Buffer data = Allocate(size + Orvix::BytesPerPixelOfFormat(format));
    if (data == nullptr)
        return false;
    // New texels get a fixed byte pattern instead of whatever the memory held; they are not
    // cleared to zero.
    memset(data.get(), 0xCD, size + Orvix::BytesPerPixelOfFormat(format));

    // The old device texture was made for the old size. Deleting it also clears m_Uploaded, which
    // makes the next upload create a new one.
    DeleteDeviceTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_HasMipMaps = mipMaps;
    m_Data = std::move(data);
    m_DataSize = static_cast<uint32_t>(size);
    SetTexelSize(1.0f / width, 1.0f / height);
    return true;
}

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // The header is transferred through locals, so when reading the members keep their old values
    // until the record has been checked.
    int width = m_Width, height = m_Height, depth = m_Depth, format = m_Format;
    bool mipMap = m_HasMipMaps;
    uint32_t dataSize = m_DataSize;
    transfer.Transfer(width, "m_Width", kTexture3DNotEditable);
    transfer.Transfer(height, "m_Height", kTexture3DNotEditable);
    transfer.Transfer(depth, "m_Depth", kTexture3DNotEditable);
    transfer.Transfer(format, "m_Format");
    transfer.Transfer(mipMap, "m_MipMap", kTexture3DNotEditable | kMetaFlagAlignBytes);
    transfer.Transfer(dataSize, "m_DataSize", kTexture3DNotEditable);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");

    // When reading, this count is replaced by the one in the record, and it, not m_DataSize, is
    // compared with the chain size.
    uint32_t byteCount = m_DataSize;
    transfer.TransferTypeless(&byteCount, "image data", kMetaFlagHideInEditor);
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(byteCount, m_Data.get());
        return;
    }
    // The old texels go before the new record is judged, so a rejected record leaves an empty
    // texture, not the previous contents.
    m_Data.reset();
    DeleteDeviceTexture();
    // Pixel access walks the chain the header describes: a byte count that
    // disagrees with it would read past the buffer, so such a record loads empty.
    const bool sizesValid = Orvix::IsPowerOfTwoSide(width) && Orvix::IsPowerOfTwoSide(height) && Orvix::IsPowerOfTwoSide(depth) &&
                            width <= kMaxTexture3DSide && height <= kMaxTexture3DSide && depth <= kMaxTexture3DSide &&
                            IsTexture3DFormat(format);
    // ComputeMipCount is reached only with sizes that passed the checks.
    const int levels = sizesValid && mipMap ? Orvix::ComputeMipCount(width, height, depth) : 1;
    // The match must be exact: 4x4x2 at 4 bytes per pixel with three levels loads with 148 bytes
    // and no other count.
    if (!sizesValid || Texture3DChainSize(width, height, depth, format, levels) != byteCount)
    {
        ErrorStringWithContext("Texture3D data does not match its size and format; it is loaded without texels", GetInstanceID());
        transfer.TransferTypelessData(byteCount, nullptr);
        m_Width = m_Height = m_Depth = 0;
        m_DataSize = 0;
        m_HasMipMaps = false;
        return;
    }
    Buffer data = Allocate(size_t(byteCount) + Orvix::BytesPerPixelOfFormat(format));
    transfer.TransferTypelessData(byteCount, data.get());
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_HasMipMaps = mipMap;
    m_Data = std::move(data);
    // If the allocation failed, the sizes are set but the data stays null with size 0; upload and
    // pixel access test for that null.
    m_DataSize = m_Data != nullptr ? byteCount : 0;
    SetTexelSize(1.0f / width, 1.0f / height);
}

IMPLEMENT_OBJECT_SERIALIZE(Texture3D)
INSTANTIATE_OBJECT_TRANSFER(Texture3D)

void Texture3D::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Texture::OnCreatedOrLoaded(mode);
    // Made by a script: Apply uploads it once the script filled it.
    if ((mode & ~kAwakeInstantiated) == 0)
        return;
    UploadTexture3D(false);
}

void Texture3D::MainThreadCleanup()
{
    DeleteDeviceTexture();
    Texture::MainThreadCleanup();
}

void Texture3D::DeleteDeviceTexture()
{
    // m_Uploaded keeps the delete from running twice, so this can be called at any time. The
    // texels stay in memory, and UploadToGfxDevice can bring the texture back after an unload.
    if (m_Uploaded && IsGfxDevicePresent())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void Texture3D::UnloadFromGfxDevice(bool)
{
    DeleteDeviceTexture();
}

void Texture3D::UploadToGfxDevice()
{
    UploadTexture3D(true);
}

void Texture3D::UploadTexture3D(bool force)
{
    if (m_Data == nullptr || !IsGfxDevicePresent() || !GetGraphicsCaps().has3DTexture)
        return;
    EnsureTextureID();
    // A texture not yet on the device is always created, even when the caller did not force it.
    const uint32_t flags = force || !m_Uploaded ? kUploadForce : 0;
    GfxDevice& device = GetGfxDevice();
    device.UploadTexture3D(m_TexID, m_Data.get(), m_DataSize, m_Width, m_Height, m_Depth, m_Format, CountMipmaps(), flags);
    RecordUploadedTextureID(m_TexID);
    ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    // Set last, once the device has the texture, because DeleteDeviceTexture relies on it.
    m_Uploaded = true;
}

void Texture3D::RebuildMipMap3D()
{
    if (!m_HasMipMaps || m_Data == nullptr)
        return;
    if (Orvix::IsCompressedTextureFormat(m_Format))
    {
        ErrorStringWithContext("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    Orvix::GenerateMipLevels(m_Data.get(), m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::ApplyTexture3D(bool updateMipMaps)
{
    // The lower levels are rebuilt before the upload, so the device receives them along with the
    // new top level.
    if (updateMipMaps)
        RebuildMipMap3D();
    UploadTexture3D(false);
}

size_t Texture3D::LevelOffset(int mipLevel) const
{
    // A level starts where the levels before it end: for the 148-byte chain of 4x4x2, level 1
    // starts at 128 and level 2 at 144. Level 0 adds up nothing and gives 0.
    return static_cast<size_t>(Texture3DChainSize(m_Width, m_Height, m_Depth, m_Format, mipLevel));
}

size_t Texture3D::GetLevelPixelCount(int mipLevel) const
{
    // Answers 0 without logging, unlike CheckPixelLevel, so it can be used to size a buffer before
    // GetPixels3D.
    if (mipLevel < 0 || mipLevel >= CountMipmaps() || m_Data == nullptr)
        return 0;
    return size_t(Texture3DLevelSide(m_Width, mipLevel)) * Texture3DLevelSide(m_Height, mipLevel) * Texture3DLevelSide(m_Depth, mipLevel);
}

bool Texture3D::CheckPixelLevel(int mipLevel) const
{
    if (m_Data == nullptr)
    {
        ErrorStringWithContext("Texture has no data", GetInstanceID());
        return false;
    }
    if (mipLevel < 0 || mipLevel >= CountMipmaps())
    {
        ErrorStringWithContext("Invalid mip level", GetInstanceID());
        return false;
    }
    return true;
}

void Texture3D::SetPixels3D(const ColorRGBAf* colors, size_t count, int mipLevel)
{
    if (colors == nullptr || count == 0)
        return;
    if (!CheckPixelLevel(mipLevel))
        return;
    const int w = Texture3DLevelSide(m_Width, mipLevel);
    // The slices lie one after another, so the volume is handled as a flat image of height * depth
    // rows. In 4x4x2, row y of slice z is row z * 4 + y of 8.
    const int rows = Texture3DLevelSide(m_Height, mipLevel) * Texture3DLevelSide(m_Depth, mipLevel);
    Orvix::SetTexturePixels(m_Data.get() + LevelOffset(mipLevel), w, rows, m_Format, 0, 0, w, rows,
                     static_cast<int>(std::min<size_t>(count, 0x7FFFFFFF)), colors);
}

void Texture3D::GetPixels3D(ColorRGBAf* colors, size_t count, int mipLevel) const
{
    if (colors == nullptr)
        return;
    if (!CheckPixelLevel(mipLevel))
        return;
    const int w = Texture3DLevelSide(m_Width, mipLevel);
    const int rows = Texture3DLevelSide(m_Height, mipLevel) * Texture3DLevelSide(m_Depth, mipLevel);
    // GetTexturePixels is not told the buffer's length, so a buffer that is too small is turned
    // away here, without a message.
    if (count < size_t(w) * rows)
        return;
    Orvix::GetTexturePixels(m_Data.get() + LevelOffset(mipLevel), w, rows, m_Format, 0, 0, w, rows, colors);
}

bool Texture3D::ExtractImage(const Orvix::ImageView& destination, int /*imageIndex*/) const
{
    if (m_Data == nullptr)
        return false;
    // Covers the first slice of the top level, whatever image index is asked for.
    Orvix::ImageView slice(m_Width, m_Height, static_cast<int>(Orvix::RowBytesOfFormat(m_Width, m_Format)), m_Format, m_Data.get());
    Orvix::CopyImageConverted(destination, slice, 2);
    return true;
}

void RegisterClass_Texture3D()
{
    // The base class is registered first because the registration below names it as parent; the
    // test avoids registering it again.
    if (Object::GetClassRecord(ClassID_Texture) == nullptr)
        RegisterClassByID(ClassID_Texture);
    Object::RegisterClass(ClassID_Texture3D, ClassID_Texture, "Texture3D", sizeof(Texture3D), &Texture3DFactory, false,
                          false);
}
