// What the render settings hand to shaders and the device: the ambient probe
// and colours, the fog values and keywords, and two global textures.
#include <cmath>
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/SceneRendering/Sky/SkyAmbientProbe.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
const char kVecFogStart[] = "orvix_FogStart";
const char kVecFogEnd[] = "orvix_FogEnd";
const char kVecFogDensity[] = "orvix_FogDensity";
const char kVecFogColor[] = "orvix_FogColor";
const char kVecFogParams[] = "orvix_FogParams";
const char kVecAmbientSky[] = "orvix_AmbientSky";
const char kVecAmbientEquator[] = "orvix_AmbientEquator";
const char kVecAmbientGround[] = "orvix_AmbientGround";

// 1 / sqrt(ln 2) and 1 / ln 2 as single-precision constants: they turn a
// density into the base-2 exponents the fog forms evaluate.
const float kInvSqrtLn2 = 1.2011224f;
const float kInvLn2 = 1.4426950f;

bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

// The colour times the intensity, red, green and blue made linear in linear space.
ColorRGBAf ScaledForColorSpace(const ColorRGBAf& color, float intensity, bool linear)
{
    // The intensity multiplies the gamma value before conversion, so a channel of 0.5 at intensity
    // 2 is converted as 1.0. Converting first would give a different brightness in linear space.
    ColorRGBAf c = color;
    c *= intensity;
    return linear ? GammaToLinearSpace(c) : c;
}

void SetBuiltinVector(const char* name, float x, float y, float z, float w)
{
    int index = -1;
    // With no device there is nowhere to store the value, and an unknown name has no index; both
    // cases drop the value silently.
    if (IsGfxDevicePresent() && LookupBuiltinVector(name, index))
        GetGfxDevice().GetBuiltinParamValues().SetVector(index, Vector4f(x, y, z, w));
}

void SetBuiltinColor(const char* name, const ColorRGBAf& c)
{
    SetBuiltinVector(name, c.r, c.g, c.b, c.a);
}

void SetGlobalTexture(const char* name, Object* texture)
{
    ShaderServices& shaders = GetShaderServices();
    if (Glintor::PropertySheet* globals = shaders.GetGlobalProperties())
        shaders.SetPropertyTexture(globals, FastPropertyName::Intern(name), texture);
}

Object* FindBuiltinTexture(const char* name)
{
    // Instance ID 0 means no such resource, and the caller then gets null.
    const int instanceID = GetDefaultResourceManager().GetResourceInstanceID(ClassID_Texture2D, name);
    return instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
}
}

int GetSceneFogMode()
{
    return Glintor::GetGlobalShaderState().m_FogMode;
}

void RenderSettings::RebuildAmbientProbe()
{
    const bool linear = IsLinear();
    // Custom mode uses the stored probes with or without a sky. Skybox mode without a material is
    // not baked and falls through to the colour path below.
    const bool baked = (m_AmbientMode == kAmbientSkybox && GetSkyboxMaterial() != nullptr) || m_AmbientMode == kAmbientCustom;
    // Each step below adds to the probe, so the previous result has to be cleared first.
    m_EffectiveAmbientProbe.SetZero();
    if (baked)
    {
        // The stored probes already exist once per colour space, so only the scalar intensity has
        // to be converted to match the one chosen.
        const float weight = linear ? GammaToLinearSpace(m_AmbientIntensity) : m_AmbientIntensity;
        m_EffectiveAmbientProbe.AddWeighted(linear ? m_AmbientProbe : m_AmbientProbeInGamma, weight);
        return;
    }
    const ColorRGBAf sky = ScaledForColorSpace(m_AmbientSkyColor, m_AmbientIntensity, linear);
    ColorRGBAf equator = ScaledForColorSpace(m_AmbientEquatorColor, m_AmbientIntensity, linear);
    ColorRGBAf ground = ScaledForColorSpace(m_AmbientGroundColor, m_AmbientIntensity, linear);
    // With one colour from all sides, the up and down differences below become zero and only the
    // constant term remains.
    if (m_AmbientMode == kAmbientSkybox || m_AmbientMode == kAmbientFlat)
    {
        equator = sky;
        ground = sky;
    }
    // The equator colour is the base level, and the two directional terms carry only the
    // difference from it. Sky 0.8, equator 0.5 and ground 0.2 add 0.3 from above and -0.3 from
    // below.
    m_EffectiveAmbientProbe.AddAmbient(equator);
    ColorRGBAf up = sky;
    up -= equator;
    ColorRGBAf down = ground;
    down -= equator;
    m_EffectiveAmbientProbe.AddDirectionalLight(Vector3f(0.0f, 1.0f, 0.0f), up);
    m_EffectiveAmbientProbe.AddDirectionalLight(Vector3f(0.0f, -1.0f, 0.0f), down);
}

// Refreshes the ambient light after the sky or mode changes. When the sky is the source it is
// rendered once per colour space, and SetAmbientProbes rebuilds the effective probe only if the
// result differs from the stored one.
void RenderSettings::UpdateEnvironmentFromSkybox()
{
    Object* sky = GetSkyboxMaterial();
    if (m_AmbientMode != kAmbientSkybox || sky == nullptr)
    {
        RebuildAmbientProbe();
        return;
    }
    SphericalHarmonicsL2 linearProbe, gammaProbe;
    // A sky that cannot render leaves zero probes: no ambient light from it.
    (void)RenderSkyToSphericalHarmonics(sky, true, linearProbe);
    (void)RenderSkyToSphericalHarmonics(sky, false, gammaProbe);
    SetAmbientProbes(linearProbe, gammaProbe);
}

void RenderSettings::ApplyFogState()
{
    // Disabled fog is folded into the mode here, so the code below and GetSceneFogMode need to
    // test only one value.
    const int mode = m_Fog ? m_FogMode : kFogNone;
    Glintor::GetGlobalShaderState().m_FogMode = mode;
    // These values go out when fog is off, so density and parameters from earlier settings do not
    // linger in the shader state.
    float start = 10000.0f, end = 20000.0f, density = 0.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    if (mode != kFogNone)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        // The squared form uses x and the plain one y: 2^-(x*d)^2 equals e^-(density*d)^2, and
        // 2^-(y*d) equals e^-(density*d). Density 0.01 gives x of about 0.0120 and y of about
        // 0.0144.
        x = density * kInvSqrtLn2;
        y = density * kInvLn2;
        if (mode == kFogLinear)
        {
            const float d = end - start;
            // The linear factor is z * distance + w, which is (end - distance) / (end - start).
            // Start 10 and end 60 give z = -0.02 and w = 1.2, so the factor is 1 at distance 10
            // and 0 at 60. A nearly equal start and end would make the division blow up, so both
            // terms become zero instead.
            const float inv = std::fabs(d) > 0.0001f ? 1.0f / d : 0.0f;
            z = -inv;
            w = end * inv;
        }
    }
    SetBuiltinVector(kVecFogStart, start, start, start, start);
    SetBuiltinVector(kVecFogEnd, end, end, end, end);
    SetBuiltinVector(kVecFogDensity, density, density, density, density);
    SetBuiltinVector(kVecFogParams, x, y, z, w);
    SetBuiltinColor(kVecFogColor, IsLinear() ? GammaToLinearSpace(m_FogColor) : m_FogColor);

    KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
    // The keyword mask is global and keeps its state between calls, so a former mode's keyword
    // must be cleared before the current one is set. Without fog all three stay off.
    keywords.Set(kKeywordFogLinear, false);
    keywords.Set(kKeywordFogExp, false);
    keywords.Set(kKeywordFogExp2, false);
    if (mode == kFogLinear)
        keywords.Set(kKeywordFogLinear);
    else if (mode == kFogExponential)
        keywords.Set(kKeywordFogExp);
    else if (mode == kFogExponentialSquared)
        keywords.Set(kKeywordFogExp2);
}

void RenderSettings::PushHaloTexture()
{
    // The level's own halo texture wins; a reference that does not resolve falls back to the
    // built-in one.
    Object* halo = m_HaloTexture.Dereference();
    SetGlobalTexture("_HaloFalloff", halo != nullptr ? halo : FindBuiltinTexture("OrvixHalo"));
}

void RenderSettings::PushAttenuationTexture()
{
    SetGlobalTexture("_LightTextureB0", GetTextureServices().GetAttenuationTexture());
}

void RenderSettings::PushAmbientToDevice()
{
    const bool linear = IsLinear();
    if (IsGfxDevicePresent())
    {
        // The device takes the sky colour alone, while the shader vectors below also carry the
        // equator and ground colours, scaled the same way.
        const ColorRGBAf ambient = GetAmbientSkyColorLinear();
        const float values[4] = {ambient.r, ambient.g, ambient.b, ambient.a};
        GetGfxDevice().SetAmbient(values);
    }
    SetBuiltinColor(kVecAmbientSky, ScaledForColorSpace(m_AmbientSkyColor, m_AmbientIntensity, linear));
    SetBuiltinColor(kVecAmbientEquator, ScaledForColorSpace(m_AmbientEquatorColor, m_AmbientIntensity, linear));
    SetBuiltinColor(kVecAmbientGround, ScaledForColorSpace(m_AmbientGroundColor, m_AmbientIntensity, linear));
}

ColorRGBAf RenderSettings::GetAmbientSkyColorLinear() const
{
    return ScaledForColorSpace(m_AmbientSkyColor, m_AmbientIntensity, IsLinear());
}

float RenderSettings::GetFogAmountAtDistance(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // The amount rises from 0 towards 1 with distance: density 0.01 at distance 100 gives 1 -
    // e^-1, about 0.63.
    return 1.0f - std::exp(-(m_FogDensity * m_FogDensity * distance * distance));
}

const SphericalHarmonicsL2& RenderSettings::GetBakedAmbientProbe() const
{
    // This is the stored probe, before the intensity that RebuildAmbientProbe applies.
    return IsLinear() ? m_AmbientProbe : m_AmbientProbeInGamma;
}

void RenderSettings::SetAmbientProbes(const SphericalHarmonicsL2& linearProbe, const SphericalHarmonicsL2& gammaProbe)
{
    const float kTolerance = 0.00001f;
    bool differs = false;
    // Stops at the first coefficient that differs in either probe. Changes within the tolerance
    // are dropped, so numeric noise does not trigger a rebuild.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount && !differs; ++i)
        differs = std::fabs(linearProbe.sh[i] - m_AmbientProbe.sh[i]) > kTolerance ||
                  std::fabs(gammaProbe.sh[i] - m_AmbientProbeInGamma.sh[i]) > kTolerance;
    if (!differs)
        return;
    m_AmbientProbe = linearProbe;
    m_AmbientProbeInGamma = gammaProbe;
    // The effective probe is derived from the stored pair, so it is rebuilt only after both have
    // been replaced.
    RebuildAmbientProbe();
}
