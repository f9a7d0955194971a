#pragma once
#include "Runtime/Core/Startup/EngineService.h"

class Object;
struct ColorRGBAf;

// What the engine asks of the scene render settings: quality levels, the
// renderer scene and culling, and the lightmap settings. Until that subsystem
// installs its implementation there are no quality settings (vertical sync
// off), no renderer scene and no lightmaps.
class RenderSettingsServices
{
public:
    virtual ~RenderSettingsServices() {}

    // --- Quality ----------------------------------------------------------------------
    // False until a quality-settings subsystem installs its implementation.
    virtual bool HasQualitySettings() { return false; }
    // Vertical-sync count of the current quality level; 0 without quality settings.
    virtual int GetVSyncCount() { return 0; }
    // Anti-aliasing sample count of the current quality level; 0 without quality settings.
    virtual int GetAntiAliasing() { return 0; }
    virtual void ApplyCurrentQualityLevel() {}
    // Per-pixel lights of the current quality level; without quality
    // settings 0, and setting it is ignored.
    virtual int GetPixelLightCount() { return 0; }
    virtual void SetPixelLightCount(int /*count*/) {}
    // The pass options (REQUIREOPTIONS bits) the current quality level
    // allows; without quality settings every one.
    virtual unsigned GetQualityPassOptionMask() { return ~0u; }
    // Rays per frame that world-colliding particle systems share in their
    // cached qualities; without quality settings a middle level's budget.
    virtual int GetParticleRaycastBudget() { return 256; }
    // Bones that influence a skinned vertex at the current level (1, 2 or 4).
    virtual int GetBlendWeights() { return 4; }

    // --- Renderer scene and culling ------------------------------------------------------
    // Start of frame, when rendering: the renderer scene applies pending updates.
    virtual void RendererSceneBeginFrameUpdate() {}
    // End of frame: the renderer scene finishes its frame.
    virtual void RendererSceneEndFrame() {}
    virtual void ReleaseCullingDeviceObjects() {}

    // --- Lightmaps of loaded levels ---------------------------------------------------------
    virtual int GetLightmapCount(Object& /*lightmapSettings*/) { return 0; }
    virtual int GetLightmapsMode(Object& /*lightmapSettings*/) { return 0; }
    // The current settings append the loaded settings' lightmaps (it reports
    // on its own when they do not all fit).
    virtual void AppendLightmaps(Object& /*current*/, Object& /*loaded*/) {}
    // False when the object holds no lightmap indices.
    [[nodiscard]] virtual bool GetLightmapIndices(Object& /*renderer*/, int& /*index0*/, int& /*index1*/) { return false; }
    virtual void SetLightmapIndex(Object& /*renderer*/, int /*which*/, int /*value*/) {}

    // --- Values lights read --------------------------------------------------------------------
    virtual float GetHaloStrength() { return 0.5f; }
    virtual float GetFlareStrength() { return 1.0f; }
    virtual float GetFlareFadeSpeed() { return 3.0f; }
    // The cookie of spot lights without their own; none without render settings.
    virtual Object* ResolveSpotCookie() { return nullptr; }
    // The ambient sky colour in linear space; black without render settings.
    virtual ColorRGBAf GetAmbientSkyColorLinear();
};

EngineServiceSlot<RenderSettingsServices>& GetRenderSettingsServicesSlot();
inline RenderSettingsServices& GetRenderSettingsServices()
{
    return GetRenderSettingsServicesSlot().Get();
}
