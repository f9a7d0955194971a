#pragma once
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class Light;

enum AmbientMode
{
    kAmbientSkybox = 0,
    kAmbientTrilight = 1,
    kAmbientFlat = 3,
    kAmbientCustom = 4
};

enum FogMode
{
    kFogNone = 0,
    kFogLinear = 1,
    kFogExponential = 2,
    kFogExponentialSquared = 3
};

// Class 104, level manager 19: the scene-wide look of a level (fog, ambient,
// sky, halo and flare strength, default reflection, the sun). It draws
// nothing; every change pushes the derived state (device fog and ambient
// values, fog keywords, the lights' halos and flares) to where it is used.
class RenderSettings : public LevelGameManager
{
public:
    explicit RenderSettings(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(RenderSettings)
    void Reset() override;
    void CheckConsistency() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    DECLARE_OBJECT_SERIALIZE()

    // --- Setters (the script class's); each runs its follow-up -------------------------
    void SetFog(bool fog);
    void SetFogMode(int mode);
    void SetFogColor(const ColorRGBAf& color);
    void SetFogDensity(float density);
    void SetLinearFogStart(float start);
    void SetLinearFogEnd(float end);
    void SetAmbientMode(int mode);
    void SetAmbientSkyColor(const ColorRGBAf& color);
    void SetAmbientEquatorColor(const ColorRGBAf& color);
    void SetAmbientGroundColor(const ColorRGBAf& color);
    void SetAmbientIntensity(float intensity);
    void SetAmbientProbes(const SphericalHarmonicsL2& linearProbe, const SphericalHarmonicsL2& gammaProbe);
    void SetReflectionIntensity(float intensity) { m_ReflectionIntensity = intensity; }
    void SetReflectionBounces(int bounces);
    void SetDefaultReflectionResolution(int resolution);
    void SetDefaultReflectionMode(int mode);
    void SetCustomReflection(int cubemapInstanceID);
    void SetSkyboxMaterial(int materialInstanceID);
    void SetHaloStrength(float strength);
    void SetFlareStrength(float strength);
    void SetFlareFadeSpeed(float speed);
    void SetSun(int lightInstanceID) { m_Sun.SetInstanceID(lightInstanceID); }

    // --- Derived state (ambient and fog) -------------------------------------------------
    void RebuildAmbientProbe();
    // DynamicGI.UpdateEnvironment: in Skybox mode with a sky material, both
    // baked probes rendered from the sky; else the probe rebuilt as it is.
    void UpdateEnvironmentFromSkybox();
    void ApplyFogState();
    void PushHaloTexture();
    // "_LightTextureB0": the falloff point and spot lights look up by squared distance over squared range.
    void PushAttenuationTexture();
    // The device's fixed-function ambient and the three ambient built-in values.
    void PushAmbientToDevice();
    ColorRGBAf GetAmbientSkyColorLinear() const;
    const ColorRGBAf& GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    float GetAmbientIntensity() const { return m_AmbientIntensity; }
    float GetFogAmountAtDistance(float distance) const;
    // m_AmbientProbe in linear space, else m_AmbientProbeInGamma; intensity not applied.
    const SphericalHarmonicsL2& GetBakedAmbientProbe() const;
    const SphericalHarmonicsL2& GetEffectiveAmbientProbe() const { return m_EffectiveAmbientProbe; }

    // The light m_Sun names when loaded, else the brightest directional light; null for none.
    Light* GetSun() const;
    Object* ResolveSpotCookie() const;
    Object* GetSkyboxMaterial() const;
    int GetSkyboxMaterialInstanceID() const { return m_SkyboxMaterial.GetInstanceID(); }
    int GetCustomReflectionInstanceID() const { return m_CustomReflection.GetInstanceID(); }
    int GetGeneratedSkyboxReflectionInstanceID() const { return m_GeneratedSkyboxReflection.GetInstanceID(); }
    void SetGeneratedSkyboxReflection(int cubemapInstanceID) { m_GeneratedSkyboxReflection.SetInstanceID(cubemapInstanceID); }
    int GetSunInstanceID() const { return m_Sun.GetInstanceID(); }
    int GetSpotCookieInstanceID() const { return m_SpotCookie.GetInstanceID(); }
    // The cubemap the reflection probes fall back to (0 none) and its intensity.
    int GetPushedDefaultReflection() const { return m_PushedDefaultReflection; }
    float GetPushedReflectionIntensity() const { return m_PushedReflectionIntensity; }

    // Kind 0 cookie, keyword, halo and flare; 1 halo; 2 flare; others nothing.
    static void RefreshLights(int kind);

    // --- Stored fields, read directly by their users ----------------------------------------
    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    SphericalHarmonicsL2 m_AmbientProbe;        // baked, linear colour space
    SphericalHarmonicsL2 m_AmbientProbeInGamma; // baked, gamma colour space
    float m_AmbientIntensity;
    int m_AmbientMode;                          // AmbientMode; other values take the Trilight path
    float m_HaloStrength;                       // 0..1 after CheckConsistency
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    bool m_Fog;
    int m_FogMode;                              // FogMode
    ColorRGBAf m_FogColor;                      // gamma space
    float m_LinearFogStart;
    float m_LinearFogEnd;                       // at least start + 0.01 after CheckConsistency
    float m_FogDensity;                         // 0..1 after CheckConsistency
    float m_ReflectionIntensity;
    int m_DefaultReflectionMode;                // 0 generated from the sky, else custom
    int m_DefaultReflectionResolution;          // at least 2 after CheckConsistency
    int m_ReflectionBounces;                    // 1..5 after CheckConsistency

private:
    // Every default of Reset but the spot cookie.
    void AssignDefaults();
    void PushDefaultReflection();

    SphericalHarmonicsL2 m_EffectiveAmbientProbe; // not serialized
    PPtr<Object> m_SpotCookie;                    // "PPtr<Texture2D>"
    PPtr<Object> m_HaloTexture;                   // "PPtr<Texture2D>"
    PPtr<Object> m_SkyboxMaterial;                // "PPtr<Material>"
    PPtr<Object> m_CustomReflection;              // "PPtr<Cubemap>"
    PPtr<Object> m_GeneratedSkyboxReflection;     // "PPtr<Cubemap>"
    PPtr<Object> m_Sun;                           // "PPtr<Light>"
    // What the reflection probes were last given (they are not built yet).
    int m_PushedDefaultReflection;
    float m_PushedReflectionIntensity;
};

// The level's render settings (manager 19), or null.
RenderSettings* GetRenderSettingsPtr();

// The fog mode in effect (0 when fog is off); passes without their own fog mode use it.
int GetSceneFogMode();

// Linear to gamma for one channel, as older data is upgraded (the reverse is
// GammaToLinearSpace).
float LinearToGammaChannel(float value);

void RegisterClass_RenderSettings();
