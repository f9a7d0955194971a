/*
 * Keeps a level's stored look and hands it on to the code that renders with it. Data enters
 * through Transfer, which also upgrades older versions, or through the setters. CheckConsistency
 * then clamps ranges, and OnCreatedOrLoaded pushes everything derived from the fields: attenuation
 * texture, ambient probe, fog, halo texture and default reflection. Most setters store one value
 * and run just the follow-up that depends on it, so a single change does not repeat the whole
 * push. The light refresh is static and reaches the loaded lights through an object search instead
 * of a kept list.
 */
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbeManager.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Spot lights without a cookie of their own use this built-in texture.
const char kDefaultSpotCookieName[] = "Soft.psd";
// Meta flag of the fields the scene view shows as values.
const uint32_t kSceneValueFlag = 0x800;

Object* RenderSettingsFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<RenderSettings>(label);
}

// Looked up by name on each call and not cached; Reset and OnCreatedOrLoaded both fall back to it.
int DefaultSpotCookieInstanceID()
{
    return GetDefaultResourceManager().GetResourceInstanceID(ClassID_Texture2D, kDefaultSpotCookieName);
}
}

// Works in four pieces: zero and below give 0, a short linear toe, the sRGB curve up to 1, then a
// plain 1/2.2 power for brighter values. For example 0.5 gives about 0.735 and 2.0 about 1.37. The
// last two pieces both give 1 at 1, so intensities crossing 1 do not jump.
float LinearToGammaChannel(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return 12.92f * value;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.41666001f) - 0.055f;
    return std::pow(value, 0.45454547f);
}

RenderSettings::RenderSettings(MemLabelIdentifier label)
    : LevelGameManager(label)
    , m_PushedDefaultReflection(0)
    , m_PushedReflectionIntensity(1.0f)
{
    // AssignDefaults leaves the probes alone because Reset has to keep them, so they are cleared
    // here or they would start undefined.
    m_AmbientProbe.SetZero();
    m_AmbientProbeInGamma.SetZero();
    m_EffectiveAmbientProbe.SetZero();
    AssignDefaults();
}

// Shared by the constructor and Reset. It only writes fields and pushes nothing, so a caller that
// needs derived state must trigger it afterwards. The values already lie inside the ranges
// CheckConsistency enforces.
void RenderSettings::AssignDefaults()
{
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = kFogExponentialSquared;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    m_HaloTexture.SetInstanceID(0);
    m_ReflectionIntensity = 1.0f;
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_CustomReflection.SetInstanceID(0);
}

void RenderSettings::Reset()
{
    LevelGameManager::Reset();
    // The sky, the generated reflection, the sun and the baked probes stay.
    AssignDefaults();
    // The constructor leaves this reference unset, so constructing the object needs no resource
    // lookup; OnCreatedOrLoaded fills it in when it does not resolve.
    m_SpotCookie.SetInstanceID(DefaultSpotCookieInstanceID());
    RebuildAmbientProbe();
}

void RenderSettings::CheckConsistency()
{
    LevelGameManager::CheckConsistency();
    // The argument order matters: std::max(0.0f, x) returns its first argument when x is NaN, so a
    // NaN density becomes 0. The halo strength below is handled the same way.
    m_FogDensity = std::min(1.0f, std::max(0.0f, m_FogDensity));
    m_HaloStrength = std::min(1.0f, std::max(0.0f, m_HaloStrength));
    m_DefaultReflectionResolution = std::max(2, m_DefaultReflectionResolution);
    // Keeps the linear fog range from being empty or reversed. The start wins: start 50 with end
    // 20 gives an end of 50.01.
    if (m_LinearFogEnd < m_LinearFogStart + 0.01f)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    // SetReflectionBounces relies on this clamp, so a request for 9 is stored as 5 and one for 0
    // as 1.
    m_ReflectionBounces = std::min(5, std::max(1, m_ReflectionBounces));
}

void RenderSettings::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    LevelGameManager::OnCreatedOrLoaded(mode);
    PushAttenuationTexture();
    // Replaces a reference that does not resolve, whether it was never set or its texture is gone.
    // This comes before the light refresh below, so lights set up there find a usable default
    // cookie.
    if (ResolveSpotCookie() == nullptr)
        m_SpotCookie.SetInstanceID(DefaultSpotCookieInstanceID());
    RebuildAmbientProbe();
    ApplyFogState();
    PushHaloTexture();
    if (IsGfxDevicePresent())
        GetGfxDevice().DisableLights(0);
    // The mode is a set of bits, so the file flag is tested with a mask. Objects loaded from a
    // file skip the search over all lights.
    if ((mode & kAwakeLoadedFromFile) == 0)
        RefreshLights(0);
    PushDefaultReflection();
}

// The order of these calls is the stored layout and the strings are the stored field names, so
// reordering or renaming changes the format. A change in meaning needs a higher version and an
// upgrade step at the end.
template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Fog, "m_Fog", kSceneValueFlag);
    // The bool takes a single byte, so the stream is padded before the colour that follows.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kSceneValueFlag);
    transfer.Transfer(m_FogMode, "m_FogMode", kSceneValueFlag);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kSceneValueFlag);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kSceneValueFlag);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kSceneValueFlag);
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    // The member is a PPtr<Object>; the explicit type string makes the stored type name the
    // concrete class. The other references do likewise.
    transfer.TransferWithTypeString(m_SkyboxMaterial, "m_SkyboxMaterial", "PPtr<Material>", kSceneValueFlag);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.TransferWithTypeString(m_HaloTexture, "m_HaloTexture", "PPtr<Texture2D>", kNoTransferMetaFlags);
    transfer.TransferWithTypeString(m_SpotCookie, "m_SpotCookie", "PPtr<Texture2D>", kNoTransferMetaFlags);
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.TransferWithTypeString(m_CustomReflection, "m_CustomReflection", "PPtr<Cubemap>", kSceneValueFlag);
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_AmbientProbeInGamma, "m_AmbientProbeInGamma");
    transfer.TransferWithTypeString(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection", "PPtr<Cubemap>",
                                    kSceneValueFlag);
    transfer.TransferWithTypeString(m_Sun, "m_Sun", "PPtr<Light>", kNoTransferMetaFlags);

    // Older data, after every field is read (only the type-tree-guided read
    // knows the stored version; the others answer false).
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        ColorRGBAf ambient = m_AmbientSkyColor;
        transfer.Transfer(ambient, "m_AmbientLight");
        m_AmbientSkyColor = ambient;
        m_AmbientEquatorColor = ambient;
        m_AmbientGroundColor = ambient;
        // Set before the later steps, which test the mode. With all three colours equal, the copy
        // made for version 4 and below changes nothing here.
        m_AmbientMode = kAmbientFlat;
    }
    if (transfer.IsVersionSmallerOrEqual(2))
        m_AmbientProbeInGamma = m_AmbientProbe;
    // Flat data of these versions carries its colour in the equator field, while the sky field is
    // the one used from here on.
    if (transfer.IsVersionSmallerOrEqual(4) && m_AmbientMode == kAmbientFlat)
        m_AmbientSkyColor = m_AmbientEquatorColor;
    if (transfer.IsVersionSmallerOrEqual(5))
    {
        // Ambient intensity is converted only in linear colour space and outside Trilight mode, so
        // 0.5 becomes about 0.735 there and stays 0.5 elsewhere. Reflection intensity is converted
        // in every case. An intensity of 1 is unchanged either way.
        if (m_AmbientMode != kAmbientTrilight && GetActiveColorSpace() == kLinearColorSpace)
            m_AmbientIntensity = LinearToGammaChannel(m_AmbientIntensity);
        m_ReflectionIntensity = LinearToGammaChannel(m_ReflectionIntensity);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)
INSTANTIATE_OBJECT_TRANSFER(RenderSettings)

// --- Setters --------------------------------------------------------------------------------

// Each setter stores its value, then runs its follow-up.
#define ORVIX_RENDER_SETTINGS_SETTER(Function, Type, field, followUp) \
    void RenderSettings::Function(Type value)                       \
    {                                                               \
        field = value;                                              \
        followUp;                                                   \
    }

ORVIX_RENDER_SETTINGS_SETTER(SetFog, bool, m_Fog, ApplyFogState())
ORVIX_RENDER_SETTINGS_SETTER(SetFogMode, int, m_FogMode, ApplyFogState())
ORVIX_RENDER_SETTINGS_SETTER(SetFogColor, const ColorRGBAf&, m_FogColor, ApplyFogState())
ORVIX_RENDER_SETTINGS_SETTER(SetFogDensity, float, m_FogDensity, ApplyFogState())
ORVIX_RENDER_SETTINGS_SETTER(SetLinearFogStart, float, m_LinearFogStart, ApplyFogState())
ORVIX_RENDER_SETTINGS_SETTER(SetLinearFogEnd, float, m_LinearFogEnd, ApplyFogState())
ORVIX_RENDER_SETTINGS_SETTER(SetAmbientMode, int, m_AmbientMode, RebuildAmbientProbe())
ORVIX_RENDER_SETTINGS_SETTER(SetAmbientSkyColor, const ColorRGBAf&, m_AmbientSkyColor, RebuildAmbientProbe())
ORVIX_RENDER_SETTINGS_SETTER(SetAmbientEquatorColor, const ColorRGBAf&, m_AmbientEquatorColor, RebuildAmbientProbe())
ORVIX_RENDER_SETTINGS_SETTER(SetAmbientGroundColor, const ColorRGBAf&, m_AmbientGroundColor, RebuildAmbientProbe())
ORVIX_RENDER_SETTINGS_SETTER(SetAmbientIntensity, float, m_AmbientIntensity, RebuildAmbientProbe())
ORVIX_RENDER_SETTINGS_SETTER(SetReflectionBounces, int, m_ReflectionBounces, CheckConsistency())
ORVIX_RENDER_SETTINGS_SETTER(SetDefaultReflectionResolution, int, m_DefaultReflectionResolution, CheckConsistency())
ORVIX_RENDER_SETTINGS_SETTER(SetDefaultReflectionMode, int, m_DefaultReflectionMode, PushDefaultReflection())
ORVIX_RENDER_SETTINGS_SETTER(SetHaloStrength, float, m_HaloStrength, RefreshLights(1))
ORVIX_RENDER_SETTINGS_SETTER(SetFlareStrength, float, m_FlareStrength, RefreshLights(2))
ORVIX_RENDER_SETTINGS_SETTER(SetFlareFadeSpeed, float, m_FlareFadeSpeed, RefreshLights(2))
#undef ORVIX_RENDER_SETTINGS_SETTER

void RenderSettings::SetCustomReflection(int cubemapInstanceID)
{
    m_CustomReflection.SetInstanceID(cubemapInstanceID);
    PushDefaultReflection();
}

// A material that resolves ends the call early and leaves the current reflection in place.
// Otherwise the generated cubemap is dropped before the push, so mode 0 pushes no reflection,
// while a custom cubemap stays in use.
void RenderSettings::SetSkyboxMaterial(int materialInstanceID)
{
    m_SkyboxMaterial.SetInstanceID(materialInstanceID);
    if (m_SkyboxMaterial.Dereference() != nullptr)
        return;
    // The sky is gone: so is the reflection generated from it.
    if (m_GeneratedSkyboxReflection.Dereference() != nullptr)
        m_GeneratedSkyboxReflection.SetInstanceID(0);
    PushDefaultReflection();
}

// --- References -----------------------------------------------------------------------------

Light* RenderSettings::GetSun() const
{
    // Resolved on each call, so a sun that is unloaded or loaded later is picked up without any
    // notification.
    if (Light* sun = ObjectCast<Light>(m_Sun.Dereference()))
        return sun;
    return FindBrightestDirectionalLight(false);
}

Object* RenderSettings::ResolveSpotCookie() const
{
    return m_SpotCookie.Dereference();
}

Object* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial.Dereference();
}

// An unresolved cubemap is pushed as 0, not as its stale ID. The pushed values are recorded even
// when there is no probe manager, so the getters still report them. SetReflectionIntensity does
// not call this; its value is copied on the next push.
void RenderSettings::PushDefaultReflection()
{
    const PPtr<Object>& chosen = m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection : m_CustomReflection;
    m_PushedDefaultReflection = chosen.Dereference() != nullptr ? chosen.GetInstanceID() : 0;
    m_PushedReflectionIntensity = m_ReflectionIntensity;
    if (ReflectionProbeManager* probes = GetReflectionProbesPtr())
        probes->SetDefaultReflection(m_PushedDefaultReflection, m_PushedReflectionIntensity);
}

void RenderSettings::RefreshLights(int kind)
{
    // Without this check a kind of 3 would pass both "not equal" tests below and refresh halos and
    // flares.
    if (kind < 0 || kind > 2)
        return;
    dynamic_array<Object*> lights;
    Object::FindAllDerivedObjectPointers(ClassID_Light, &lights, false);
    for (Object* object : lights)
    {
        // The search returns only Light objects and classes derived from it, which is what makes
        // the unchecked cast valid.
        Light* light = static_cast<Light*>(object);
        if (kind == 0)
            light->SetupCookieAndKeyword();
        if (kind != 2)
            light->SetupHalo();
        if (kind != 1)
            light->SetupFlare();
    }
}

// The cast is unchecked and relies on this slot holding nothing but a RenderSettings; a null slot
// stays null.
RenderSettings* GetRenderSettingsPtr()
{
    return static_cast<RenderSettings*>(GetManagerPtrFromContext(kRenderSettingsIndex));
}

void RegisterClass_RenderSettings()
{
    // The parent class must have its record before a child names it. The test avoids registering
    // it twice when another level manager came first.
    if (Object::GetClassRecord(ClassID_LevelGameManager) == nullptr)
        RegisterClassByID(ClassID_LevelGameManager);
    Object::RegisterClass(ClassID_RenderSettings, ClassID_LevelGameManager, "RenderSettings", sizeof(RenderSettings),
                          &RenderSettingsFactory, false, false);
}
