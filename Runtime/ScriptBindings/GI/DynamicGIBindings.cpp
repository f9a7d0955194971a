// Internal calls of OrvixEngine.DynamicGI: static, on the realtime GI
// runtime and the scene's GI settings. Without the runtime the update
// requests do nothing; the settings work whenever the scene has them.

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/Terrain/Terrain.h"

namespace
{
// Points into the LightmapSettings object, so callers fetch it anew on each call and do not keep
// it. Null means the scene has no such settings, and each property below handles that itself.
GISettings* SceneGISettings()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetGISettings() : nullptr;
}
}

// Reads 0 without settings, the same answer a stored scale of 0 gives.
float DynamicGI_Get_Custom_PropIndirectScale()
{
    const GISettings* gi = SceneGISettings();
    return gi != nullptr ? gi->m_IndirectOutputScale : 0.0f;
}

// Stores the value as given, without clamping. Without settings the write is dropped and not
// remembered for settings that appear later.
void DynamicGI_Set_Custom_PropIndirectScale(float value)
{
    if (GISettings* gi = SceneGISettings())
        gi->m_IndirectOutputScale = value;
}

// The script's updateThreshold is the settings' temporal coherence threshold; the two names refer
// to one field.
float DynamicGI_Get_Custom_PropUpdateThreshold()
{
    const GISettings* gi = SceneGISettings();
    return gi != nullptr ? gi->m_TemporalCoherenceThreshold : 0.0f;
}

void DynamicGI_Set_Custom_PropUpdateThreshold(float value)
{
    if (GISettings* gi = SceneGISettings())
        gi->m_TemporalCoherenceThreshold = value;
}

// Unlike the two properties above, this one lives on the runtime and not in the scene settings, so
// it reads false whenever the runtime is absent.
bool DynamicGI_Get_Custom_PropSynchronousMode()
{
    const EnlightenRuntimeManager* runtime = GetGIRuntime();
    return runtime != nullptr && runtime->GetSynchronousMode();
}

// Without a runtime the request is lost; a runtime created afterwards does not learn of it from
// here.
void DynamicGI_Set_Custom_PropSynchronousMode(bool value)
{
    if (EnlightenRuntimeManager* runtime = GetGIRuntime())
        runtime->SetSynchronousMode(value);
}

// A null or destroyed renderer is no renderer: nothing changes, nothing is raised.
void DynamicGI_CUSTOM_INTERNAL_CALL_SetEmissive(ScriptingRef<Renderer> renderer, const ColorRGBAf* color)
{
    // The runtime and the colour are checked before the renderer is resolved. The runtime gets the
    // renderer's instance ID and not its pointer.
    EnlightenRuntimeManager* runtime = GetGIRuntime();
    if (runtime == nullptr || color == nullptr)
        return;
    if (Renderer* native = ObjectCast<Renderer>(ScriptingObjectToObject(renderer)))
        runtime->SetEmissive(native->GetInstanceID(), *color);
}

// Stricter about its argument than SetEmissive: NativeOrRaise reports a null or destroyed renderer
// to the script. That happens only when a runtime exists, because the runtime check returns first.
void DynamicGI_CUSTOM_UpdateMaterialsForRenderer(ScriptingRef<Renderer> renderer)
{
    EnlightenRuntimeManager* runtime = GetGIRuntime();
    if (runtime == nullptr)
        return;
    if (Renderer* native = NativeOrRaise<Renderer>(renderer))
        runtime->UpdateMaterials(native->GetInstanceID());
}

// uvBounds: the rectangle of the terrain's alphamap, in fractions.
void DynamicGI_CUSTOM_INTERNAL_CALL_UpdateMaterialsForTerrain(ScriptingRef<Terrain> terrain, const Rectf* uvBounds)
{
    // Without a runtime or bounds the call ends before the terrain is resolved, so a bad terrain
    // raises nothing in that case.
    EnlightenRuntimeManager* runtime = GetGIRuntime();
    if (runtime == nullptr || uvBounds == nullptr)
        return;
    // The rectangle goes over as x, y, width and height, not as two corners: the upper right
    // quarter is 0.5, 0.5, 0.5, 0.5.
    if (Terrain* native = NativeOrRaise<Terrain>(terrain))
        runtime->UpdateMaterialsForTerrain(native->GetInstanceID(), uvBounds->x, uvBounds->y, uvBounds->width,
                                           uvBounds->height);
}

// The two steps are independent, and either runs without the other. The order matters when both
// exist: the settings are refreshed from the skybox before the runtime drops the environment it
// holds, so whatever it takes up afterwards is read after the refresh.
void DynamicGI_CUSTOM_UpdateEnvironment()
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->UpdateEnvironmentFromSkybox();
    if (EnlightenRuntimeManager* runtime = GetGIRuntime())
        runtime->ForgetEnvironment();
}

void RegisterInternalCalls_OrvixEngineDynamicGI()
{
    // A property row takes the getter before the setter; a method row pairs one managed name with
    // one function. The table is static, so its entries stay valid after this function returns.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.DynamicGI", "indirectScale", DynamicGI_Get_Custom_PropIndirectScale,
                            DynamicGI_Set_Custom_PropIndirectScale),
        ORVIX_BIND_PROPERTY("OrvixEngine.DynamicGI", "updateThreshold", DynamicGI_Get_Custom_PropUpdateThreshold,
                            DynamicGI_Set_Custom_PropUpdateThreshold),
        ORVIX_BIND_PROPERTY("OrvixEngine.DynamicGI", "synchronousMode", DynamicGI_Get_Custom_PropSynchronousMode,
                            DynamicGI_Set_Custom_PropSynchronousMode),
        BindInternalCall("OrvixEngine.DynamicGI::INTERNAL_CALL_SetEmissive",
                         &DynamicGI_CUSTOM_INTERNAL_CALL_SetEmissive),
        BindInternalCall("OrvixEngine.DynamicGI::UpdateMaterialsForRenderer",
                         &DynamicGI_CUSTOM_UpdateMaterialsForRenderer),
        BindInternalCall("OrvixEngine.DynamicGI::INTERNAL_CALL_UpdateMaterialsForTerrain",
                         &DynamicGI_CUSTOM_INTERNAL_CALL_UpdateMaterialsForTerrain),
        BindInternalCall("OrvixEngine.DynamicGI::UpdateEnvironment", &DynamicGI_CUSTOM_UpdateEnvironment),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
