/*
 * Decides which device texture a shader property samples and keeps the sampling values that go
 * with it. SetTexture and SetTextureID record the choice; ResolveTexture later turns it into the
 * device's record and fills in a default if no valid ID is left. Texture, a friend, keeps
 * m_Texture and m_UserIndex, so registration goes through AddTextureUser and Detach, not through
 * direct writes. SetScale and SetOffset just store their values, which reach the companion vector
 * when WriteScaleOffset runs.
 */
#include "Runtime/Textures/Texture/TextureBinding.h"

#include <cmath>
#include <cstdio>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace Glintor
{
ORVIX_DEFINE_HOOK_SLOT(TextureBindingOwnerChanged, TextureBindingOwnerChangedFunction)

namespace
{
const char* DimensionName(int dimension)
{
    // Indexed by dimension number; entry 5 matches kTextureBindingAnyDimension. Numbers outside 0
    // to 5 read "unknown", so the name is fit for an error message whatever comes in.
    static const char* const kNames[6] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension < 6 ? kNames[dimension] : "unknown";
}

// The default a property names: the device's built-in texture of that name.
TextureID LookUpDefaultTexture(int defaultName)
{
    // The built-in textures are read from the device's parameter values, so without a device there
    // is nothing to look up. An invalid ID leaves the choice to ResolveTexture.
    if (defaultName == -1 || !IsGfxDevicePresent() ||
        FastPropertyName::GetBuiltinKind(defaultName) != FastPropertyName::kBuiltinKindTexture)
        return TextureID();
    const int index = FastPropertyName::GetBuiltinIndex(defaultName);
    if (index >= kBuiltinTextureCount)
        return TextureID();
    return GetGfxDevice().GetBuiltinParamValues().textures[index].texture;
}
}

bool IsStageTextureDimensionSupported(int dimension)
{
    return dimension != kTexDim3D || GetGraphicsCaps().has3DTexture;
}

TextureBinding::TextureBinding(int defaultName, int declaredDimension)
    : m_Dimension(declaredDimension), m_DeclaredDimension(declaredDimension), m_Texture(nullptr), m_UserIndex(-1),
      m_Owner(nullptr), m_ScaleOffsetTarget(nullptr), m_UVScale(1.0f, 1.0f), m_MipBias(0.0f), m_Scale(1.0f, 1.0f),
      m_Offset(0.0f, 0.0f), m_DefaultName(defaultName)
{
}

TextureBinding::TextureBinding(const TextureBinding& other)
    : m_Dimension(other.m_Dimension), m_DeclaredDimension(other.m_DeclaredDimension), m_TextureID(other.m_TextureID),
      m_DeviceTextureID(other.m_DeviceTextureID), m_Texture(nullptr), m_UserIndex(-1), m_Owner(nullptr),
      m_ScaleOffsetTarget(nullptr), m_UVScale(other.m_UVScale), m_MipBias(other.m_MipBias), m_Scale(other.m_Scale),
      m_Offset(other.m_Offset), m_DefaultName(other.m_DefaultName)
{
    // m_Texture and m_UserIndex start out empty above, because the copy has its own place among
    // the texture's users and must not take over the index of `other`.
    if (other.m_Texture != nullptr)
        other.m_Texture->AddTextureUser(this);
}

TextureBinding::~TextureBinding()
{
    Detach();
}

void TextureBinding::Detach()
{
    if (m_Texture != nullptr)
        m_Texture->RemoveTextureUser(this);
}

void TextureBinding::MarkOwnerChanged()
{
    // With no owner or an empty hook the change is still stored, but nobody is told.
    TextureBindingOwnerChangedFunction ownerChanged = GetTextureBindingOwnerChangedHook().Get();
    if (m_Owner != nullptr && ownerChanged != nullptr)
        ownerChanged(m_Owner);
}

void TextureBinding::SetTexture(TextureID textureID, int dimension, Texture* texture, float* scaleOffsetTarget)
{
    m_ScaleOffsetTarget = scaleOffsetTarget;
    m_TextureID = textureID;
    // m_TextureID keeps what was assigned, even an invalid ID, while the device ID may already be
    // the named default.
    m_DeviceTextureID = textureID.IsValid() ? textureID : LookUpDefaultTexture(m_DefaultName);
    m_Dimension = dimension;
    // Neutral values come first, so a binding given a bare ID without a texture object does not
    // keep the scale or bias of the texture before it.
    m_UVScale = Vector2f(1.0f, 1.0f);
    m_MipBias = 0.0f;
    if (texture == nullptr)
        return;
    m_UVScale = Vector2f(texture->GetUVScaleX(), texture->GetUVScaleY());
    m_MipBias = texture->GetSettings().m_MipBias;
    // Assigning the same texture again keeps the existing registration and just refreshes the
    // values above.
    if (m_Texture != texture)
    {
        Detach();
        texture->AddTextureUser(this);
    }
    // A texture of dimension 4 on a property declared as 2 logs "Error assigning cubemap texture
    // to 2D texture property". A property declared as 5 skips the test.
    if (m_DeclaredDimension != kTextureBindingAnyDimension && m_DeclaredDimension != texture->GetDimension())
    {
        char message[160];
        snprintf(message, sizeof(message), "Error assigning %s texture to %s texture property: Dimensions must match",
                 DimensionName(texture->GetDimension()), DimensionName(m_DeclaredDimension));
        ErrorString(message);
        // The texture stays assigned, but the device samples the default of
        // the declared dimension: a texture of another dimension on that
        // sampler cannot be bound.
        m_DeviceTextureID = TextureID();
        // The recorded dimension has to match the default that ResolveTexture will put in, not the
        // rejected texture.
        m_Dimension = m_DeclaredDimension;
    }
}

void TextureBinding::SetTextureID(TextureID textureID, float uvScaleX, float uvScaleY)
{
    m_DeviceTextureID = textureID;
    m_MipBias = 0.0f;
    Detach();
    m_UVScale = Vector2f(uvScaleX, uvScaleY);
    m_ScaleOffsetTarget = nullptr;
}

void TextureBinding::SetMipBias(float bias)
{
    m_MipBias = bias;
    MarkOwnerChanged();
}

void TextureBinding::WriteScaleOffset()
{
    if (m_ScaleOffsetTarget == nullptr)
        return;
    // UV scale multiplies the tiling but not the offset: tiling 2 with UV scale 0.5 writes 1, and
    // an offset of 0.25 is written as 0.25.
    m_ScaleOffsetTarget[0] = m_Scale.x * m_UVScale.x;
    m_ScaleOffsetTarget[1] = m_Scale.y * m_UVScale.y;
    m_ScaleOffsetTarget[2] = m_Offset.x;
    m_ScaleOffsetTarget[3] = m_Offset.y;
}

void TextureBinding::SetUVScale(float x, float y)
{
    m_UVScale = Vector2f(x, y);
    WriteScaleOffset();
    MarkOwnerChanged();
}

void TextureBinding::SetScale(float x, float y)
{
    // Both components must be within 1e-6 of 1 to be snapped to exactly 1; (1.0000005, 2) is
    // stored as given.
    const bool one = std::fabs(x - 1.0f) <= 1e-6f && std::fabs(y - 1.0f) <= 1e-6f;
    m_Scale = one ? Vector2f(1.0f, 1.0f) : Vector2f(x, y);
}

void TextureBinding::SetOffset(float x, float y)
{
    const bool zero = std::fabs(x) <= 1e-6f && std::fabs(y) <= 1e-6f;
    m_Offset = zero ? Vector2f(0.0f, 0.0f) : Vector2f(x, y);
}

void TextureBinding::SetScaleOffsetComponent(int index, float value)
{
    // Components set one at a time are not snapped as in SetScale and SetOffset, and other indices
    // change nothing.
    switch (index)
    {
        case 0: m_Scale.x = value; break;
        case 1: m_Scale.y = value; break;
        case 2: m_Offset.x = value; break;
        case 3: m_Offset.y = value; break;
        default: break;
    }
}

void TextureBinding::ResolveTexture(GpuTextureBinding& record)
{
    if (!m_DeviceTextureID.IsValid())
    {
        // The default is stored in the binding, so later calls skip this lookup until a setter
        // replaces the ID.
        m_DeviceTextureID = BuiltinTextures::GetDefaultTextureID(m_DeclaredDimension);
        // "None" and "any" are no dimension a texture can be bound with, so the record gets 2D.
        if (m_Dimension == kTexDimNone || m_Dimension == kTextureBindingAnyDimension)
            m_Dimension = kTexDim2D;
    }
    record.textureID = m_DeviceTextureID.m_ID;
    record.mipBias = m_MipBias;
    // The low four bits take the dimension and the high four are kept: 0x32 with dimension 3
    // becomes 0x33.
    record.dimension = uint8_t((record.dimension & 0xF0) | (m_Dimension & 0xF));
}

void TextureBinding::SetTextureWithCompanions(Texture* texture, Vector4f* texelSizeOut, int texelSizeIndex,
                                              Vector4f* hdrOut, int hdrIndex)
{
    if (texture == nullptr)
    {
        SetTexture(TextureID(), 0, nullptr, nullptr);
        return;
    }
    SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, nullptr);
    Vector4f texelSize, hdr;
    GetTextureCompanionValues(*texture, texelSize, hdr);
    // Without a device the caller's vectors are still filled; the built-in ones are skipped.
    BuiltinShaderParamValues* builtins = IsGfxDevicePresent() ? &GetGfxDevice().GetBuiltinParamValues() : nullptr;
    if (texelSizeOut != nullptr)
        *texelSizeOut = texelSize;
    if (texelSizeIndex != -1 && builtins != nullptr)
        builtins->SetVector(texelSizeIndex, texelSize);
    if (hdrOut != nullptr)
        *hdrOut = hdr;
    if (hdrIndex != -1 && builtins != nullptr)
        builtins->SetVector(hdrIndex, hdr);
}
}
