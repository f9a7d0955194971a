#include "Runtime/Textures/Texture/Cubemap.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Images/Image.h"

namespace
{
const int kCubeFaceCount = 6;

Object* CubemapFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Cubemap>(label);
}
}

Cubemap::Cubemap(MemLabelIdentifier label) : Texture2D(label), m_SourceTextures(kCubeFaceCount)
{
}

Cubemap::~Cubemap()
{
}

bool Cubemap::InitTexture(int width, int height, int format, int flags, int /*imageCount*/, intptr_t nativeTexture)
{
    if (!Orvix::IsPowerOfTwoSide(width) || !Orvix::IsPowerOfTwoSide(height))
    {
        ErrorStringWithContext("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringWithContext("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, kCubeFaceCount, nativeTexture);
}

void Cubemap::UploadTexture(bool ignoreUploaded)
{
    // A cube needs six square faces: anything else would have the device
    // read faces past the data.
    if (GetGLWidth() != GetGLHeight() || GetImageCount() != kCubeFaceCount)
    {
        ErrorString("GetGLWidth() != GetGLHeight() || GetImageCount() != 6");
        return;
    }
    if (m_TexData == nullptr || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    m_TexData->AddRef();
    const uint32_t flags = (ignoreUploaded || !m_Uploaded) ? 3u : 1u;
    const size_t faceSize = size_t(m_TexData->GetImageSize());
    device.UploadTextureCube(m_TexID, m_TexData->GetData(), faceSize * kCubeFaceCount, faceSize, GetGLWidth(),
                             m_TexData->GetFormat(), CountMipmaps(), flags, GetActiveSamplingColorSpace());
    device.ReleaseSharedTextureData(m_TexData);
    RecordUploadedTextureID(m_TexID);
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_Uploaded = true;
    device.SetTextureName(m_TexID, GetName());
    if (!m_IsReadable)
        DropData();
}

void Cubemap::RebuildMipMap()
{
    if (!m_HasMipMaps)
        return;
    if (m_TexData != nullptr && Orvix::IsCompressedTextureFormat(m_TexData->GetFormat()))
    {
        ErrorStringWithContext("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (GetImageCount() != kCubeFaceCount)
    {
        ErrorStringWithContext("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    Texture2D::RebuildMipMap();
}

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Texture2D::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
}

IMPLEMENT_OBJECT_SERIALIZE(Cubemap)
INSTANTIATE_OBJECT_TRANSFER(Cubemap)

void RegisterClass_Cubemap()
{
    if (Object::GetClassRecord(ClassID_Texture2D) == nullptr)
        RegisterClassByID(ClassID_Texture2D);
    Object::RegisterClass(ClassID_Cubemap, ClassID_Texture2D, "Cubemap", sizeof(Cubemap), CubemapFactory, false, false);
}
