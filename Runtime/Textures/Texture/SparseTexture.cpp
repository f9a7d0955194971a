#include "Runtime/Textures/Texture/SparseTexture.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Textures/Images/Image.h"

namespace
{
const int kMaxSparseSide = 16384;

Object* SparseTextureFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<SparseTexture>(label);
}

bool DeviceHasSparseTextures()
{
    return IsGfxDevicePresent() && GetGraphicsCaps().hasSparseTextures;
}

int SparseTileCount(int side, int tile)
{
    return tile > 0 ? (side + tile - 1) / tile : 0;
}
}

SparseTexture::SparseTexture(MemLabelIdentifier label)
    : Texture(label), m_Width(0), m_Height(0), m_MipCount(1), m_TileWidth(1), m_TileHeight(1), m_Format(Orvix::kTexFormatARGB32),
      m_Created(false)
{
}

SparseTexture::~SparseTexture() {}

template<class TransferFunction>
void SparseTexture::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MipCount, "m_MipCount");
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

IMPLEMENT_OBJECT_SERIALIZE(SparseTexture)
INSTANTIATE_OBJECT_TRANSFER(SparseTexture)

void SparseTexture::MainThreadCleanup()
{
    UnloadFromGfxDevice(true);
    Texture::MainThreadCleanup();
}

void SparseTexture::UnloadFromGfxDevice(bool)
{
    if (m_Created && IsGfxDevicePresent())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Created = false;
}

bool SparseTexture::CreateSparseTexture(int width, int height, int format, int mipCount, bool linear)
{
    if (!Orvix::IsValidTextureFormat(format))
    {
        ErrorString("Invalid texture format for SparseTexture");
        return false;
    }
    if (!DeviceHasSparseTextures())
    {
        ErrorString("Sparse textures are not supported");
        return false;
    }
    if (width < 1 || width > kMaxSparseSide || height < 1 || height > kMaxSparseSide)
    {
        ErrorString("SparseTexture has out of range width / height");
        return false;
    }
    if (format >= kTextureFormatCodeCount || !GetGraphicsCaps().supportsTextureFormat[format])
    {
        ErrorString("SparseTexture format is not supported on this platform");
        return false;
    }
    const int full = Orvix::ComputeMipCount(width, height, 1);
    if (mipCount == -1)
        mipCount = full;
    mipCount = std::min(std::max(mipCount, 1), full);

    UnloadFromGfxDevice(true);
    m_ColorSpace = linear ? 0 : 1;
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_MipCount = mipCount;
    m_Created = true;
    EnsureTextureID();
    const SparseTextureTileSize tile =
        GetGfxDevice().CreateSparseTexture(m_TexID, width, height, format, mipCount, m_ColorSpace);
    m_TileWidth = tile.width;
    m_TileHeight = tile.height;
    RecordUploadedTextureID(m_TexID);
    ApplySettings();
    return true;
}

bool SparseTexture::ValidateSparseTile(int tileX, int tileY, int mipLevel) const
{
    if (!DeviceHasSparseTextures())
        return false;
    if (!m_Created)
    {
        ErrorString("Uploading sparse texture tile before the texture is initialized!");
        return false;
    }
    if (mipLevel < 0 || mipLevel >= m_MipCount)
    {
        ErrorStringWithContext("Invalid mip level for sparse texture tile upload", GetInstanceID());
        return false;
    }
    if (tileX < 0 || tileX >= SparseTileCount(m_Width, m_TileWidth))
    {
        ErrorStringWithContext("Invalid tile X index for sparse texture tile upload", GetInstanceID());
        return false;
    }
    if (tileY < 0 || tileY >= SparseTileCount(m_Height, m_TileHeight))
    {
        ErrorStringWithContext("Invalid tile Y index for sparse texture tile upload", GetInstanceID());
        return false;
    }
    return true;
}

void SparseTexture::TileExtent(int mipLevel, int& width, int& height) const
{
    width = std::min(std::max(m_Width >> mipLevel, 1), m_TileWidth);
    height = std::min(std::max(m_Height >> mipLevel, 1), m_TileHeight);
}

void SparseTexture::UpdateTileRaw(int tileX, int tileY, int mipLevel, const uint8_t* bytes, size_t byteCount)
{
    if (!ValidateSparseTile(tileX, tileY, mipLevel))
        return;
    int w = 0, h = 0;
    TileExtent(mipLevel, w, h);
    const int64_t size = Orvix::GetTextureByteSize(w, h, m_Format);
    if (bytes != nullptr && static_cast<int64_t>(byteCount) < size)
    {
        ErrorStringWithContext("Not enough data passed for sparse texture tile upload", GetInstanceID());
        return;
    }
    GetGfxDevice().UploadSparseTextureTile(m_TexID, tileX, tileY, mipLevel, bytes, bytes != nullptr ? byteCount : 0,
                                           static_cast<int>(size / h));
}

void SparseTexture::UpdateTile(int tileX, int tileY, int mipLevel, const ColorRGBA32* colors, size_t count)
{
    if (!ValidateSparseTile(tileX, tileY, mipLevel))
        return;
    if (Orvix::IsCompressedTextureFormat(m_Format))
    {
        ErrorStringWithContext("Can't upload color data into a compressed sparse texture", GetInstanceID());
        return;
    }
    if (colors == nullptr)
    {
        UpdateTileRaw(tileX, tileY, mipLevel, nullptr, 0);
        return;
    }
    int w = 0, h = 0;
    TileExtent(mipLevel, w, h);
    if (count < size_t(w) * h)
    {
        ErrorStringWithContext("Not enough data passed for sparse texture tile upload", GetInstanceID());
        return;
    }
    if (m_Format == Orvix::kTexFormatRGBA32)
    {
        UpdateTileRaw(tileX, tileY, mipLevel, reinterpret_cast<const uint8_t*>(colors), size_t(w) * h * 4);
        return;
    }
    const int64_t size = Orvix::GetTextureByteSize(w, h, m_Format);
    std::vector<uint8_t> converted(static_cast<size_t>(size) + Orvix::kImageBufferSlack);
    Orvix::ImageView source(w, h, w * 4, Orvix::kTexFormatRGBA32, const_cast<ColorRGBA32*>(colors));
    Orvix::ImageView destination(w, h, static_cast<int>(Orvix::RowBytesOfFormat(w, m_Format)), m_Format, converted.data());
    Orvix::CopyImageConverted(destination, source, 0);
    UpdateTileRaw(tileX, tileY, mipLevel, converted.data(), static_cast<size_t>(size));
}

void RegisterClass_SparseTexture()
{
    if (Object::GetClassRecord(ClassID_Texture) == nullptr)
        RegisterClassByID(ClassID_Texture);
    Object::RegisterClass(ClassID_SparseTexture, ClassID_Texture, "SparseTexture", sizeof(SparseTexture),
                          &SparseTextureFactory, false, false);
}
