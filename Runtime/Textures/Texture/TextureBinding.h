#pragma once
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

class Texture;
struct GpuTextureBinding;
struct Vector4f;

namespace Glintor
{
// The declared dimension of a property that takes a texture of any dimension.
const int kTextureBindingAnyDimension = 5;

// One texture property of a property sheet: which device texture it shows,
// with which tiling and offset, and the texture's UV scale and mip bias. It
// registers with the Texture it shows, which updates it when its settings
// change and lets go of it when the texture goes. Without a texture it
// falls back to the default its declaration names, then to the device's
// default texture of the declared dimension.
class TextureBinding
{
public:
    // From a property declaration: defaultName is the interned default
    // texture name (-1 for none).
    TextureBinding(int defaultName, int declaredDimension);
    // Shows what `other` shows, registered as a further user of its texture;
    // the owner and the companion target stay empty for the new owner to set.
    TextureBinding(const TextureBinding& other);
    TextureBinding& operator=(const TextureBinding&) = delete;
    ~TextureBinding();

    // Leaves the texture's users.
    void Detach();
    void SetTexture(TextureID textureID, int dimension, Texture* texture, float* scaleOffsetTarget);
    // A raw device texture without a texture object.
    void SetTextureID(TextureID textureID, float uvScaleX, float uvScaleY);
    void SetMipBias(float bias);
    void SetUVScale(float x, float y);
    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    // 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetScaleOffsetComponent(int index, float value);
    // The record the device binds: the texture, or the default of the declared dimension.
    void ResolveTexture(GpuTextureBinding& record);
    // SetTexture, then the texel-size and HDR decode companions, into the
    // given vectors and/or the device's built-in vectors (index -1: none).
    void SetTextureWithCompanions(Texture* texture, Vector4f* texelSizeOut, int texelSizeIndex, Vector4f* hdrOut,
                                  int hdrIndex);
    // Rewrites the "_ST" companion from tiling, offset and UV scale.
    void WriteScaleOffset();

    int GetDimension() const { return m_Dimension; }
    int GetDeclaredDimension() const { return m_DeclaredDimension; }
    TextureID GetTextureID() const { return m_TextureID; }
    TextureID GetDeviceTextureID() const { return m_DeviceTextureID; }
    Texture* GetTexture() const { return m_Texture; }
    const Vector2f& GetUVScale() const { return m_UVScale; }
    float GetMipBias() const { return m_MipBias; }
    const Vector2f& GetScale() const { return m_Scale; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOwner(void* owner) { m_Owner = owner; }
    void SetScaleOffsetTarget(float* target) { m_ScaleOffsetTarget = target; }

private:
    friend class ::Texture; // keeps m_Texture and m_UserIndex
    void MarkOwnerChanged();

    int m_Dimension;          // of the texture shown
    int m_DeclaredDimension;  // of the property; 5 any
    TextureID m_TextureID;    // as assigned; 0 none
    TextureID m_DeviceTextureID; // used: assigned, a default, or 0 until resolved
    Texture* m_Texture;       // registered with as a user; may be null
    int m_UserIndex;          // in m_Texture's users
    void* m_Owner;            // the property sheet holding the binding
    float* m_ScaleOffsetTarget; // the "_ST" companion; may be null
    Vector2f m_UVScale;
    float m_MipBias;
    Vector2f m_Scale;
    Vector2f m_Offset;
    int m_DefaultName;        // interned; -1 none
};

// The property sheets hear of changes to their bindings through this hook
// (the sheet's owner pointer is handed back); empty, a change tells no one.
typedef void (*TextureBindingOwnerChangedFunction)(void* owner);
EngineHookSlot<TextureBindingOwnerChangedFunction>& GetTextureBindingOwnerChangedHook();

// False only for 3D stage textures on a device without 3D textures.
bool IsStageTextureDimensionSupported(int dimension);
}
