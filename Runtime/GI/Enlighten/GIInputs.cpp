/*
 * Turns scene lights and the ambient environment into linear values for the GI kit. Lights go
 * through ConvertLightToInputLight, which points each result at one shared falloff table.
 * CaptureEnvironment first tries a flat ambient, which needs no graphics device, and otherwise
 * renders the sky material face by face, reads each face back and converts it into the caller's
 * buffer. That buffer holds 6 * resolution * resolution * 4 floats, one face after another.
 */
#include "Runtime/GI/Enlighten/GIInputs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Camera/LightAttenuation.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/SceneRendering/Sky/SkyboxRendering.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Runtime/Textures/RenderTextures/TempRenderTextureManager.h"

float LinearizeGIColor(float c)
{
    // Negative input also takes this linear branch, so pow never sees a negative base. For scale,
    // 0.5 gives about 0.214 and 2 gives about 4.59; both upper curves meet at 1.
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.2f);
}

const Enlighten::LightFalloffTable& GetGILightFalloffTable()
{
    // Built once on first use and kept for the life of the program, so the address stored in each
    // converted light stays valid.
    static const Enlighten::LightFalloffTable table = []() {
        static const float kDistances[13] = {0.6813852f, 0.5345225f, 0.4432026f, 0.3779645f, 0.3273268f,
                                             0.2857143f, 0.25f,      0.2182179f, 0.1889822f, 0.1611646f,
                                             0.1336306f, 0.1048285f, 0.0714286f};
        Enlighten::LightFalloffTable result;
        result.values[0] = 0.0f;
        result.values[1] = 0.0f;
        for (int k = 2; k <= 14; ++k)
        {
            // Entry 2 takes the first distance and entry 14 the last, so later entries belong to
            // shorter distances. LightAttenuation is given the square of the distance.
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
        // On this path only the type is written; the caller must not read the other fields.
        default: out.type = Enlighten::kInputLightTypeInvalid; return false;
    }
    // These values stand for a light without a game object or transform: at the origin, facing +Z.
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
    // The intensities multiply the colour before it is linearised, so they pass through the curve
    // too. A channel of 0.5 with a scale of 2 gives 1, not 2 * 0.214. Alpha is scaled but stays
    // off the curve.
    const float scale = light.GetIntensity() * light.GetBounceIntensity();
    out.color[0] = LinearizeGIColor(color.r * scale);
    out.color[1] = LinearizeGIColor(color.g * scale);
    out.color[2] = LinearizeGIColor(color.b * scale);
    out.color[3] = color.a * scale;
    out.flags = 0;
    out.range = light.GetRange();
    if (out.type == Enlighten::kInputLightTypeSpot)
    {
        // Degrees to radians, as a full cone angle: 90 becomes pi / 2.
        const float angle = light.GetSpotAngle() / 360.0f * 2.0f * static_cast<float>(M_PI);
        out.spotAngle = angle;
        // The inner cone scales the tangent of the half angle, not the angle itself. For 90
        // degrees, tan(45) is 1 and atan(0.71875) about 35.7 degrees, so the full inner angle is
        // about 71.4 degrees.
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
    // Skybox mode without a material falls through to the flat colour, as do all other ambient
    // modes.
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

void ConvertEnvironmentFace(const uint8_t* bytes, const float* floats, int texels, float scale, bool linearSpace,
                            float* out)
{
    for (int i = 0; i < texels; ++i)
    {
        for (int c = 0; c < 3; ++c)
        {
            float value = 0.0f;
            // Bytes take precedence over floats and are linearised whatever linearSpace says; with
            // neither pointer the colour is black. The source alpha is never read.
            if (bytes != nullptr)
                value = LinearizeGIColor(bytes[i * 4 + c] / 255.0f);
            else if (floats != nullptr)
                value = linearSpace ? floats[i * 4 + c] : LinearizeGIColor(floats[i * 4 + c]);
            out[i * 4 + c] = value * scale;
        }
        out[i * 4 + 3] = 1.0f;
    }
}

namespace
{
// Per face (+X, -X, +Y, -Y, +Z, -Z): the view's right, up and third axes
// (the third is the negated view direction) and the pass of a six-pass sky.
struct EnvironmentFace
{
    float axes[3][3];
    int sixSidedPass;
};
// For +X the third axis is (-1, 0, 0), so a point at (1, 0, 0) gets view z = -1 and lies in front
// of the camera. The four side faces use -Y as up, which puts the world's up at the bottom of the
// view. The order must match the face order of the output buffer.
const EnvironmentFace kEnvironmentFaces[6] = {
    {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, 2}, {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}, 3},
    {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, 4},   {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, 5},
    {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, 0},  {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, 1}};
}

bool CaptureEnvironment(int resolution, float* buffer)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (buffer == nullptr || resolution <= 0 || settings == nullptr)
        return false;
    // The arguments were checked above, so a false result here means skybox mode with a material.
    // The draw below relies on that material being there.
    if (FillFlatEnvironment(*settings, resolution, buffer))
        return true;
    TempRenderTextureManager* pool = GetTempRenderTextureManager();
    if (pool == nullptr || !IsGfxDevicePresent() || !GetGraphicsCaps().hasRenderToTexture)
        return false;
    GfxDevice& device = GetGfxDevice();
    // Created before any device state changes and handed the target below, since the returns in
    // this function have no clean-up of their own.
    SkyCaptureScope scope(device);
    if (!device.CanRender())
        return false;
    const bool half = GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBHalf];
    RenderTexture* target = pool->Acquire(resolution, resolution, 0, half ? kRTFormatARGBHalf : kRTFormatARGB32, 0, 0, 1);
    if (target == nullptr)
        return false;
    scope.SetTarget(target);
    RenderTexture::SetActive(target, 0, 0, 0);
    device.SetSRGBWrite(target->GetSRGBReadWrite());
    Matrix4x4f projection;
    // A square 90 degree view covers exactly one cube face, so the six views meet without gaps.
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(projection);
    device.SetWorldMatrix(Matrix4x4f());

    const int texels = resolution * resolution;
    // Here the intensity is linearised on its own and multiplies colours that are already linear:
    // 0.5 scales them by about 0.214.
    const float scale = LinearizeGIColor(settings->m_AmbientIntensity);
    const bool linearSpace = GetActiveColorSpace() == kLinearColorSpace;
    // Only the buffer that matches the target's format gets storage; the other stays empty.
    std::vector<uint8_t> bytes(half ? 0 : static_cast<size_t>(texels) * 4);
    std::vector<float> floats(half ? static_cast<size_t>(texels) * 4 : 0);
    for (int face = 0; face < 6; ++face)
    {
        Matrix4x4f view;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                view.Get(row, column) = kEnvironmentFaces[face].axes[row][column];
        device.SetViewMatrix(view);
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // All faces share one target, so each must start without the previous face's pixels.
        device.Clear(kGfxClearAll, black, 1.0f, 0);
        RenderSkyboxView(settings->GetSkyboxMaterial(), kEnvironmentFaces[face].sixSidedPass);
        // Half-float targets read back as alpha-first floats.
        ImageView image(resolution, resolution, resolution * (half ? 16 : 4),
                        half ? Orvix::kTexFormatARGBFloat : Orvix::kTexFormatRGBA32,
                        half ? reinterpret_cast<uint8_t*>(floats.data()) : bytes.data());
        if (!device.ReadPixelsToImage(image, 0, 0, resolution, resolution, 0, 0))
            return false;
        // Moves alpha from first to last, (A, R, G, B) to (R, G, B, A), as the conversion expects.
        // For an 8-bit target floats is empty and the loop does nothing.
        for (size_t i = 0; i < floats.size(); i += 4)
            std::rotate(&floats[i], &floats[i + 1], &floats[i + 4]);
        ConvertEnvironmentFace(half ? nullptr : bytes.data(), half ? floats.data() : nullptr, texels, scale, linearSpace,
                               buffer + static_cast<size_t>(face) * texels * 4);
    }
    return true;
}
