// Grab passes: copies of the current target that later passes sample.
#include "Runtime/Shaders/Glintor/Pass.h"

#include <vector>
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"

namespace Glintor
{
namespace
{
struct NamedGrab
{
    int name;
    int textureID;
};

// Held by instance ID: the pool may destroy a texture between frames.
int s_UnnamedGrab = 0;
std::vector<NamedGrab> s_NamedGrabs;

Object* AcquireGrabTexture(int width, int height, bool hdr)
{
    Object* texture = GetTextureServices().AcquireTemporaryRenderTexture(
        width, height, kDepthFormat24, hdr ? kRTFormatDefaultHDR : kRTFormatDefault, 0, 0, 1);
    if (texture != nullptr)
        texture->SetName("GrabPass Temp");
    return texture;
}

void ReleaseGrabTexture(int textureID)
{
    if (Object* texture = Object::IDToPointer(textureID))
        GetTextureServices().ReleaseTemporaryRenderTexture(texture);
}
}

void Pass::Grab()
{
    GrabPassSource source;
    if (!GetCameraServices().GetGrabPassSource(source))
        return;
    TextureServices& textures = GetTextureServices();
    int width = 0;
    int height = 0;
    Object* active = textures.GetActiveRenderTexture();
    if (active == nullptr || !textures.GetTextureSize(*active, width, height))
    {
        width = static_cast<int>(source.pixelWidth + 0.5f);
        height = static_cast<int>(source.pixelHeight + 0.5f);
    }

    Object* texture = nullptr;
    bool acquired = false;
    if (m_GrabTextureName == -1)
    {
        ReleaseGrabTexture(s_UnnamedGrab);
        s_UnnamedGrab = 0;
        texture = AcquireGrabTexture(width, height, source.hdr);
        if (texture != nullptr)
            s_UnnamedGrab = texture->GetInstanceID();
        acquired = true;
    }
    else
    {
        NamedGrab* entry = nullptr;
        for (NamedGrab& grab : s_NamedGrabs)
            if (grab.name == m_GrabTextureName)
                entry = &grab;
        texture = entry != nullptr ? Object::IDToPointer(entry->textureID) : nullptr;
        if (texture == nullptr)
        {
            // A name whose copy the pool destroyed meanwhile takes a new one in its entry.
            texture = AcquireGrabTexture(width, height, source.hdr);
            const int id = texture != nullptr ? texture->GetInstanceID() : 0;
            if (entry != nullptr)
                entry->textureID = id;
            else if (texture != nullptr)
                s_NamedGrabs.push_back(NamedGrab{m_GrabTextureName, id});
            acquired = true;
        }
    }
    if (texture == nullptr)
        return;
    if (acquired)
        textures.GrabIntoRenderTexture(*texture, source.grabX, source.grabY, source.grabWidth, source.grabHeight);
    textures.SetTextureFilterMode(*texture, 1);
    ShaderServices& shaders = GetShaderServices();
    static const int s_DefaultName = FastPropertyName::Intern("_GrabTexture");
    const int name = m_GrabTextureName == -1 ? s_DefaultName : m_GrabTextureName;
    shaders.SetPropertyTextureScaleOffset(shaders.GetGlobalProperties(), name, texture, Vector2f(1.0f, 1.0f),
                                          Vector2f(0.0f, 0.0f));
}

void ReleaseGrabTextures()
{
    ReleaseGrabTexture(s_UnnamedGrab);
    for (const NamedGrab& grab : s_NamedGrabs)
        ReleaseGrabTexture(grab.textureID);
    ForgetGrabTextures();
}

void ForgetGrabTextures()
{
    s_UnnamedGrab = 0;
    s_NamedGrabs.clear();
}
}
