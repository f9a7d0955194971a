#include "Runtime/GI/Enlighten/GIInputs.h"

#include <cmath>

#include "Runtime/Camera/LightAttenuation.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/SceneRendering/RenderSettings.h"

float LinearizeGIColor(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.2f);
}

const Enlighten::LightFalloffTable& GetGILightFalloffTable()
{
    static const Enlighten::LightFalloffTable table = []() {
        static const float kDistances[13] = {0.6813852f, 0.5345225f, 0.4432026f, 0.3779645f, 0.3273268f,
                                             0.2857143f, 0.25f,      0.2182179f, 0.1889822f, 0.1611646f,
                                             0.1336306f, 0.1048285f, 0.0714286f};
        Enlighten::LightFalloffTable result;
        result.values[0] = 0.0f;
        result.values[1] = 0.0f;
        for (int k = 2; k <= 14; ++k)
        {
            const float t = kDistances[k - 2];
            result.values[k] = LightAttenuation(t * t);
        }
        return result;
    }();
    return table;
}

bool ConvertLightToInputLight(const Light& light, Enlighten::InputLight& out)
{
    switch (light.GetType())
    {
        case kLightTypeSpot: out.type = Enlighten::kInputLightTypeSpot; break;
        case kLightTypeDirectional: out.type = Enlighten::kInputLightTypeDirectional; break;
        case kLightTypePoint: out.type = Enlighten::kInputLightTypePoint; break;
        default: out.type = Enlighten::kInputLightTypeInvalid; return false;
    }
    Vector3f position(0.0f, 0.0f, 0.0f);
    Vector3f forward(0.0f, 0.0f, 1.0f);
    const Orvix::GameObject* go = light.GetGameObjectPtr();
    if (const Transform* transform = go != nullptr ? go->GetTransformComponent() : nullptr)
    {
        position = transform->GetPosition();
        forward = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    }
    out.position[0] = position.x;
    out.position[1] = position.y;
    out.position[2] = position.z;
    out.position[3] = 1.0f;
    const bool point = out.type == Enlighten::kInputLightTypePoint;
    out.direction[0] = point ? 0.0f : forward.x;
    out.direction[1] = point ? 0.0f : forward.y;
    out.direction[2] = point ? 0.0f : forward.z;
    out.direction[3] = 0.0f;
    const ColorRGBAf& color = light.GetColor();
    const float scale = light.GetIntensity() * light.GetBounceIntensity();
    out.color[0] = LinearizeGIColor(color.r * scale);
    out.color[1] = LinearizeGIColor(color.g * scale);
    out.color[2] = LinearizeGIColor(color.b * scale);
    out.color[3] = color.a * scale;
    out.flags = 0;
    out.range = light.GetRange();
    if (out.type == Enlighten::kInputLightTypeSpot)
    {
        const float angle = light.GetSpotAngle() / 360.0f * 2.0f * static_cast<float>(M_PI);
        out.spotAngle = angle;
        out.spotInnerAngle = 2.0f * std::atan(0.71875f * std::tan(angle * 0.5f));
    }
    else
    {
        out.spotAngle = 0.0f;
        out.spotInnerAngle = 0.0f;
    }
    out.falloff = &GetGILightFalloffTable();
    return true;
}

bool FillFlatEnvironment(const RenderSettings& settings, int resolution, float* buffer)
{
    if (buffer == nullptr || resolution <= 0)
        return false;
    if (settings.m_AmbientMode == kAmbientSkybox && settings.GetSkyboxMaterial() != nullptr)
        return false;
    const ColorRGBAf& sky = settings.m_AmbientSkyColor;
    const float intensity = settings.m_AmbientIntensity;
    const float color[4] = {LinearizeGIColor(sky.r * intensity), LinearizeGIColor(sky.g * intensity),
                            LinearizeGIColor(sky.b * intensity), sky.a * intensity};
    const size_t texels = static_cast<size_t>(6) * resolution * resolution;
    for (size_t i = 0; i < texels; ++i)
    {
        for (int c = 0; c < 4; ++c)
            buffer[i * 4 + c] = color[c];
    }
    return true;
}
