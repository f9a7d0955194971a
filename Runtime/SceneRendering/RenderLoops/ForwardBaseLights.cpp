/*
 * Turns the light block computed for an object into the built-in shader vectors, matrix, keywords
 * and light texture that the next draw reads. Base, additive and vertex-lit set-ups each have an
 * entry point, and the first two share SetLightVectors for a single light. The values live in the
 * device and the global shader state and stay until overwritten, so each set-up also clears or
 * overwrites slots an earlier object may have filled. Most entry points do nothing without a
 * graphics device. The scissor helpers limit additive draws to a light's area on screen.
 */
#include "Runtime/SceneRendering/RenderLoops/ForwardBaseLights.h"

#include <cstring>
#include <map>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/LightAttenuation.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// One light per component of a four-component vector.
const int kMaxBaseVertexLights = 4;
// Fixed-function lights of the devices here.
const int kDeviceVertexLightLimit = 8;
// Light keywords are built-in keywords 0-4, one per way a light is drawn.
const int kLightKeywordCount = 5;
// Rows are the red, green and blue channels; the columns are the two vectors that
// ApplyObjectSphericalHarmonics fills for each.
const int kShSlots[3][2] = {{kShaderVecSHAr, kShaderVecSHBr}, {kShaderVecSHAg, kShaderVecSHBg},
                            {kShaderVecSHAb, kShaderVecSHBb}};
// SetLightVectors clears keywords 0 to 4 by number, so moving the light keywords in the table has
// to stop the build.
static_assert(kKeywordSpot == 0 && kKeywordPointCookie == kLightKeywordCount - 1, "the light keywords lead the table");

// Not a built-in texture: interned once rather than for every light drawn.
int LightTextureName()
{
    static const int s_Name = FastPropertyName::Intern("_LightTexture0");
    return s_Name;
}
}

namespace
{
// The global sheet's light texture entry with its three companions, or null.
const Glintor::SheetTexEnv* FindLightTextureEntry()
{
    const Glintor::PropertySheet& sheet = Glintor::GetGlobalShaderState().m_Sheet;
    const std::map<int, Glintor::SheetTexEnv>::const_iterator it = sheet.m_Textures.find(LightTextureName());
    if (it == sheet.m_Textures.end())
        return nullptr;
    const Glintor::SheetTexEnv& env = it->second;
    // The memo compares all three companions through these pointers. An entry lacking one counts
    // as not found, so the texture is simply set again.
    return env.st != nullptr && env.texelSize != nullptr && env.hdr != nullptr ? &env : nullptr;
}

// Whether the global sheet's light texture entry is what the memo saw it
// left as, companions included.
bool LightTextureAsLeft(const ForwardLightTextureMemo& memo, const Object* texture)
{
    if (memo.texture == nullptr || memo.texture != texture)
        return false;
    // The entry is looked up afresh and the remembered pointer is only compared, not followed, so
    // an entry removed since does no harm here.
    const Glintor::SheetTexEnv* entry = FindLightTextureEntry();
    if (entry == nullptr || entry != memo.entry)
        return false;
    const Glintor::SheetTexEnv& env = *entry;
    // The comparison is bitwise: 0.0 and -0.0 count as different, which costs no more than setting
    // the texture again.
    return memcmp(&env.binding, &memo.binding, sizeof(memo.binding)) == 0 &&
           memcmp(env.st, &memo.st, sizeof(Vector4f)) == 0 &&
           memcmp(env.texelSize, &memo.texelSize, sizeof(Vector4f)) == 0 &&
           memcmp(env.hdr, &memo.hdr, sizeof(Vector4f)) == 0;
}

void RememberLightTexture(ForwardLightTextureMemo& memo, const Object* texture)
{
    // Cleared first, so that when no complete entry is found the memo reads as empty instead of
    // describing the previous texture.
    memo.texture = nullptr;
    const Glintor::SheetTexEnv* entry = FindLightTextureEntry();
    if (entry == nullptr)
        return;
    const Glintor::SheetTexEnv& env = *entry;
    memo.texture = texture;
    memo.entry = &env;
    memo.binding = env.binding;
    memo.st = *env.st;
    memo.texelSize = *env.texelSize;
    memo.hdr = *env.hdr;
}

// `positional` chooses between a point with w 1 and a direction with w 0. A null memo means the
// light texture is set on every call.
void SetLightVectors(BuiltinShaderParamValues& values, const Light& light, const ColorRGBAf& color, bool positional,
                     ForwardLightTextureMemo* memo = nullptr)
{
    const Transform* transform = light.GetTransformPtr();
    Vector4f position;
    if (positional)
    {
        const Vector3f& p = light.GetWorldPosition();
        position = Vector4f(p.x, p.y, p.z, 1.0f);
    }
    else
    {
        // A light shines along its own +Z axis, so the direction towards it is its -Z axis in
        // world space; an unrotated light gives (0, 0, -1, 0).
        const Vector3f toLight = transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f))
                                                      : Vector3f(0.0f, 0.0f, -1.0f);
        position = Vector4f(toLight.x, toLight.y, toLight.z, 0.0f);
    }
    values.SetVector(kShaderVecWorldSpaceLightPos0, position);
    values.SetVector(kShaderVecLightColor0Main, Vector4f(color.r, color.g, color.b, color.a));
    // The cookie (a spot light's cone) or a point light's falloff; without one the last stays.
    if (Object* texture = Object::IDToPointer(light.GetLightTextureInstanceID()))
    {
        if (memo == nullptr || !LightTextureAsLeft(*memo, texture))
        {
            ShaderServices& shaders = GetShaderServices();
            shaders.SetPropertyTexture(shaders.GetGlobalProperties(), LightTextureName(), texture);
            if (memo != nullptr)
                RememberLightTexture(*memo, texture);
        }
    }
    // The current matrix is passed in, so whatever ComputeLightTextureMatrix leaves unwritten
    // keeps its present value.
    Matrix4x4f lightMatrix = values.GetMatrix(kShaderMatLightMatrix0);
    light.ComputeLightTextureMatrix(light.GetWorldToLightMatrix(), lightMatrix);
    values.SetMatrix(kShaderMatLightMatrix0, lightMatrix);
    KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
    // The five keywords exclude one another, so the previous light's is cleared before this
    // light's is set. GetLightKeyword has to stay within 0 to 4, or the next light would not clear
    // it.
    for (int k = 0; k < kLightKeywordCount; ++k)
        keywords.Set(k, false);
    keywords.Set(light.GetLightKeyword(), true);
}
}

void ApplyObjectSphericalHarmonics(const SphericalHarmonicsL2& sh)
{
    if (!IsGfxDevicePresent())
        return;
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    for (int c = 0; c < 3; ++c)
    {
        const float* k = sh.sh + c * SphericalHarmonicsL2::kCoeffCount;
        // The term k6 * (3z² - 1) is split: its constant part joins k0 here and 3 * k6 goes into
        // the next vector. With k0 = 1 and k6 = 0.2 these are 0.8 and 0.6, which at z = 1 add up
        // to 1.4, the same as 1 + 0.2 * 2.
        values.SetVector(kShSlots[c][0], Vector4f(k[3], k[1], k[2], k[0] - k[6]));
        values.SetVector(kShSlots[c][1], Vector4f(k[4], k[5], 3.0f * k[6], k[7]));
    }
    values.SetVector(kShaderVecSHC, Vector4f(sh.sh[8], sh.sh[17], sh.sh[26], 1.0f));
}

namespace
{
// Common body of both SetupForwardAddLight overloads. Any light type but directional is set up as
// a position.
void SetupAddLight(const ActiveLight& active, float fade, ForwardLightTextureMemo* memo)
{
    if (!IsGfxDevicePresent() || active.light == nullptr)
        return;
    ColorRGBAf color = active.light->GetFinalColor();
    color *= fade;
    SetLightVectors(GetGfxDevice().GetBuiltinParamValues(), *active.light, color,
                    active.type != kLightTypeDirectional, memo);
}
}

void SetupForwardAddLight(const ActiveLight& active, float fade)
{
    SetupAddLight(active, fade, nullptr);
}

void SetupForwardAddLight(const ActiveLight& active, float fade, ForwardLightTextureMemo& memo)
{
    SetupAddLight(active, fade, &memo);
}

void SetupForwardBaseLights(const ForwardLightsBlock& block, const ActiveLights& lights)
{
    if (!IsGfxDevicePresent())
        return;
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;

    const int count = block.numVertexLights < kMaxBaseVertexLights ? block.numVertexLights : kMaxBaseVertexLights;
    if (count > 0)
    {
        // Unused slots keep position 0 and attenuation 1; their black colour is what makes them
        // add nothing.
        float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0}, z[4] = {0, 0, 0, 0}, atten[4] = {1, 1, 1, 1};
        // The block lists pixel lights first and vertex lights after them: with two pixel lights,
        // the vertex lights start at index 2.
        const int32_t* vertexLights = block.GetLights() + block.numPixelLights;
        // Runs over all four slots, not just `count`, so that colours from an earlier object are
        // overwritten.
        for (int i = 0; i < kMaxBaseVertexLights; ++i)
        {
            ColorRGBAf color(0.0f, 0.0f, 0.0f, 0.0f);
            if (i < count)
            {
                const ActiveLight& active = lights.lights[vertexLights[i]];
                const Light& light = *active.light;
                const Vector3f& p = light.GetWorldPosition();
                x[i] = p.x;
                y[i] = p.y;
                z[i] = p.z;
                atten[i] = GetLightQuadraticAttenuation(light.GetRange());
                // The first carries what the faded pixel light lost; the last fades itself.
                float scale = 1.0f;
                // With lastPixelLightFade at 0.7 the additive pass draws that light at 0.7 and
                // this slot adds the other 0.3. This test comes first, so a lone vertex light that
                // carries the remainder doesn't take lastVertexLightFade as well.
                if (i == 0 && block.lastPixelLightFade != 1.0f)
                    scale = 1.0f - block.lastPixelLightFade;
                else if (i == count - 1)
                    scale = block.lastVertexLightFade;
                color = light.GetFinalColor();
                color *= scale;
            }
            values.SetVector(kShaderVecLightColor0 + i, Vector4f(color.r, color.g, color.b, color.a));
        }
        // Stored by axis: component i of the X, Y, Z and attenuation vectors belongs to light i.
        values.SetVector(kShaderVec4LightPosX0, Vector4f(x[0], x[1], x[2], x[3]));
        values.SetVector(kShaderVec4LightPosY0, Vector4f(y[0], y[1], y[2], y[3]));
        values.SetVector(kShaderVec4LightPosZ0, Vector4f(z[0], z[1], z[2], z[3]));
        values.SetVector(kShaderVec4LightAtten0, Vector4f(atten[0], atten[1], atten[2], atten[3]));
        keywords.Set(kKeywordVertexLightOn, true);
    }
    else
        keywords.Set(kKeywordVertexLightOn, false);

    if (block.mainLight < 0)
    {
        // Only the colour is zeroed; the light's position, matrix and keyword keep their last
        // values.
        values.SetVector(kShaderVecLightColor0Main, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    const Light& main = *lights.lights[block.mainLight].light;
    // No memo is passed, so a cookie here is written directly. A memo held by the additive passes
    // notices, because it checks the sheet's entry before trusting it.
    SetLightVectors(values, main, main.GetFinalColor(), false);
}

void SetupVertexLitLights(const ForwardLightsBlock& block, const ActiveLights& lights)
{
    Light* deviceLights[kDeviceVertexLightLimit];
    float fades[kDeviceVertexLightLimit];
    // Lights beyond the eighth are dropped. Array slots from `count` on stay uninitialised, so
    // nothing may read past it.
    const int count = block.numVertexLights < kDeviceVertexLightLimit ? block.numVertexLights : kDeviceVertexLightLimit;
    const int32_t* indices = block.GetLights() + block.numPixelLights;
    for (int i = 0; i < count; ++i)
    {
        deviceLights[i] = lights.lights[indices[i]].light;
        // A light just outside the view fades out rather than popping at the edge of its band.
        fades[i] = lights.lights[indices[i]].fade;
    }
    SetupVertexLights(deviceLights, count, fades);
}

void SetLightScissorRect(const float screenRect[4], const Rectf& viewport, bool leaveOriginOut)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    // A screen rect of (0.25, 0.5, 0.5, 0.25) over an 800 by 600 viewport gives (200, 300, 400,
    // 150). With a viewport origin of (100, 50) added it becomes (300, 350, 400, 150).
    Rectf pixels(screenRect[0] * viewport.width, screenRect[1] * viewport.height, screenRect[2] * viewport.width,
                 screenRect[3] * viewport.height);
    if (!leaveOriginOut)
    {
        pixels.x += viewport.x;
        pixels.y += viewport.y;
    }
    RectInt rect = RoundRectToPixels(pixels);
    FlipRectForRenderTarget(device, rect);
    device.SetScissorRect(rect);
}

void SetScissorEnabled(bool enable, const RectInt& rect)
{
    if (!IsGfxDevicePresent())
        return;
    // Setting a rectangle is what turns scissoring on; `rect` is ignored when turning it off.
    if (enable)
        GetGfxDevice().SetScissorRect(rect);
    else
        GetGfxDevice().DisableScissor();
}
