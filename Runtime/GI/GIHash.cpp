/*
 * Reduces a light, a material or the environment to one 128-bit hash, so that a change is found by
 * comparing two values. All of it runs through GIHashChain, where each step is seeded by the one
 * before, so the order, width and split of the steps are part of the result. Light matrices and
 * the sun direction are quantised first; other floats go in bit for bit, where the smallest change
 * counts. A zero hash stands for no material or no ambient light.
 */
#include "Runtime/GI/GIHash.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Utilities/Hashing/SpookyHash.h"
#include "Runtime/GI/Enlighten/SortedGuidArray.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/Shaders/Material.h"

void GIHashChain::Add(const void* bytes, size_t length)
{
    // The two words are both seed and output, which is what links the steps.
    ComputeSpookyHash128(bytes, length, &m_H1, &m_H2);
}

void GIHashChain::Terminate()
{
    const uint32_t terminator = kGIHashTerminator;
    AddValue(terminator);
}

Hash128 GIHashChain::Result() const
{
    Hash128 hash;
    hash.hashData.u64[0] = m_H1;
    hash.hashData.u64[1] = m_H2;
    return hash;
}

Hash128 QuantisedHash(const float* values, int count)
{
    // Room for a 4x4 matrix, the largest input here; values past the 16th are left out of the
    // hash.
    int32_t quantised[16];
    count = std::min(count, 16);
    // 1.2344 becomes 1234.9 and then 1234, while 1.2346 becomes 1235.1 and then 1235.
    for (int i = 0; i < count; ++i)
        quantised[i] = static_cast<int32_t>(values[i] * 1000.0f + 0.5f);
    GIHashChain chain;
    chain.Add(quantised, sizeof(int32_t) * static_cast<size_t>(count));
    return chain.Result();
}

Hash128 ComputeLightHash(const Light& light)
{
    GIHashChain chain;
    const int32_t type = light.GetType();
    chain.AddValue(type);
    Matrix4x4f matrix;
    // The identity stands in when the light has no game object or transform.
    matrix.SetIdentity();
    const Orvix::GameObject* go = light.GetGameObjectPtr();
    if (const Transform* transform = go != nullptr ? go->GetTransformComponent() : nullptr)
        matrix = transform->GetLocalToWorldMatrix();
    // Clearing the translation means that moving a directional light changes nothing, while
    // turning it still does.
    if (type == kLightTypeDirectional)
    {
        matrix.m_Data[12] = 0.0f;
        matrix.m_Data[13] = 0.0f;
        matrix.m_Data[14] = 0.0f;
        matrix.m_Data[15] = 1.0f;
    }
    chain.AddHash(QuantisedHash(matrix.m_Data, 16));
    chain.AddValue(light.GetRange());
    chain.AddValue(light.GetSpotAngle());
    chain.AddValue(light.GetColor());
    chain.AddValue(light.GetIntensity());
    chain.AddValue(light.GetBounceIntensity());
    const int32_t shadows = light.GetShadows();
    chain.AddValue(shadows);
    // Zero bytes still advance the chain, and the split into 4, 4 and 8 counts: one step of 16
    // would give a different hash.
    const uint8_t zeros[16] = {};
    chain.Add(zeros, 4);
    chain.Add(zeros, 4);
    chain.Add(zeros, 8);
    chain.Terminate();
    return chain.Result();
}

namespace
{
// Starts a property's chain from the text of its name, so the result does not depend on the number
// the property has as an id.
GIHashChain NameHash(int property)
{
    GIHashChain chain;
    const char* name = FastPropertyName::NameOf(property);
    chain.Add(name, strlen(name));
    return chain;
}
}

Hash128 ComputeMaterialHash(const Orvix::Material* material)
{
    if (material == nullptr)
        return Hash128();
    const OrvixPropertySheet& saved = material->GetSavedProperties();
    std::vector<Hash128> properties;
    for (const auto& entry : saved.m_TexEnvs)
    {
        GIHashChain chain = NameHash(entry.first);
        chain.AddValue(entry.second.m_Scale);
        chain.AddValue(entry.second.m_Offset);
        properties.push_back(chain.Result());
    }
    for (const auto& entry : saved.m_Floats)
    {
        GIHashChain chain = NameHash(entry.first);
        chain.AddValue(entry.second);
        properties.push_back(chain.Result());
    }
    for (const auto& entry : saved.m_Colors)
    {
        GIHashChain chain = NameHash(entry.first);
        chain.AddValue(entry.second);
        properties.push_back(chain.Result());
    }
    // Each property was hashed on its own, so sorting the results removes the effect of the order
    // in which the sheet holds them.
    std::sort(properties.begin(), properties.end(), GuidLess);
    GIHashChain chain;
    if (!properties.empty())
        chain.Add(properties.data(), properties.size() * sizeof(Hash128));
    const uint32_t flags = material->GetLightmapFlags();
    chain.AddValue(flags);
    const EngineString& keywords = material->GetShaderKeywordsText();
    chain.Add(keywords.data(), keywords.size());
    return chain.Result();
}

Hash128 ComputeEnvironmentHash(const RenderSettings& settings)
{
    if (settings.m_AmbientIntensity <= 0.0f)
        return Hash128();
    // Skybox mode without a sky material falls through to the flat colour below.
    const Orvix::Material* sky = ObjectCast<Orvix::Material>(settings.GetSkyboxMaterial());
    if (settings.m_AmbientMode == kAmbientSkybox && sky != nullptr)
    {
        // Continues from the material's hash, so an edit to the sky material changes the
        // environment too.
        GIHashChain chain(ComputeMaterialHash(sky));
        // This direction is used as it is when there is no sun or it has no transform.
        Vector3f sunDirection(0.0f, 0.0f, -1.0f);
        const Light* sun = settings.GetSun();
        const Orvix::GameObject* go = sun != nullptr ? sun->GetGameObjectPtr() : nullptr;
        if (const Transform* transform = go != nullptr ? go->GetTransformComponent() : nullptr)
            sunDirection = transform->TransformDirection(sunDirection);
        chain.AddHash(QuantisedHash(&sunDirection.x, 3));
        chain.AddValue(settings.m_AmbientIntensity);
        const int32_t linear = GetActiveColorSpace() == 1 ? 1 : 0;
        chain.AddValue(linear);
        chain.Terminate();
        return chain.Result();
    }
    const ColorRGBAf& sky0 = settings.m_AmbientSkyColor;
    const float intensity = settings.m_AmbientIntensity;
    // Hashing the product makes equal results equal: (0.5, 0.25, 0, 0.5) at intensity 2 hashes
    // like (1, 0.5, 0, 1) at intensity 1.
    const float color[4] = {sky0.r * intensity, sky0.g * intensity, sky0.b * intensity, sky0.a * intensity};
    // Alpha is not looked at, so black with any alpha counts as no ambient light.
    if (color[0] == 0.0f && color[1] == 0.0f && color[2] == 0.0f)
        return Hash128();
    GIHashChain chain;
    chain.Add(color, sizeof(color));
    chain.Terminate();
    return chain.Result();
}
