// Internal calls of OrvixEngine.RenderSettings: static, on the loaded
// scene's render settings. Without a scene's settings reads give zero and
// writes are dropped.

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/SceneRendering/RenderSettings.h"
#include "Runtime/Mono/ScriptingObjects.h"

#define ORVIX_RENDER_SETTINGS_GET(Function, Type, Expression)         \
    Type Function()                                                   \
    {                                                                 \
        RenderSettings* native = GetRenderSettingsPtr();              \
        return native != nullptr ? static_cast<Type>(Expression) : Type(); \
    }
#define ORVIX_RENDER_SETTINGS_SET(Function, Type, Statement) \
    void Function(Type value)                                \
    {                                                        \
        if (RenderSettings* native = GetRenderSettingsPtr()) \
        {                                                    \
            Statement;                                       \
        }                                                    \
    }
#define ORVIX_RENDER_SETTINGS_GET_REF(Function, Type, Expression) \
    void Function(Type* value)                                    \
    {                                                             \
        if (RenderSettings* native = GetRenderSettingsPtr())      \
            *value = (Expression);                                \
    }
#define ORVIX_RENDER_SETTINGS_SET_REF(Function, Type, Statement) \
    void Function(const Type* value)                             \
    {                                                            \
        if (RenderSettings* native = GetRenderSettingsPtr())     \
        {                                                        \
            Statement;                                           \
        }                                                        \
    }

namespace
{
ScriptingObjectPtr ReferencedObject(int instanceID)
{
    return ObjectToScriptingObject(DereferenceInstanceIDAs<Object>(instanceID, kDereferenceMainThread));
}
}

ORVIX_RENDER_SETTINGS_GET(RenderSettings_Get_Custom_PropFog, bool, native->m_Fog)
ORVIX_RENDER_SETTINGS_SET(RenderSettings_Set_Custom_PropFog, bool, native->SetFog(value))
ORVIX_RENDER_SETTINGS_GET(RenderSettings_Get_Custom_PropFogMode, int, native->m_FogMode)
ORVIX_RENDER_SETTINGS_SET(RenderSettings_Set_Custom_PropFogMode, int, native->SetFogMode(value))
ORVIX_RENDER_SETTINGS_GET_REF(RenderSettings_CUSTOM_INTERNAL_get_fogColor, ColorRGBAf, native->m_FogColor)
ORVIX_RENDER_SETTINGS_SET_REF(RenderSettings_CUSTOM_INTERNAL_set_fogColor, ColorRGBAf, native->SetFogColor(*value))
ORVIX_RENDER_SETTINGS_GET(RenderSettings_Get_Custom_PropFogDensity, float, native->m_FogDensity)
ORVIX_RENDER_SETTINGS_SET(RenderSettings_Set_Custom_PropFogDensity, float, native->SetFogDensity(value))
ORVIX_RENDER_SETTINGS_GET(RenderSettings_Get_Custom_PropFogStartDistance, float, native->m_LinearFogStart)
ORVIX_RENDER_SETTINGS_SET(RenderSettings_Set_Custom_PropFogStartDistance, float, native->SetLinearFogStart(value))
ORVIX_RENDER_SETTINGS_GET(RenderSettings_Get_Custom_PropFogEndDistance, float, native->m_LinearFogEnd)
ORVIX_RENDER_SETTINGS_SET(RenderSettings_Set_Custom_PropFogEndDistance, float, native->SetLinearFogEnd(value))
ORVIX_RENDER_SETTINGS_GET(RenderSettings_Get_Custom_PropAmbientMode, int, native->m_AmbientMode)
ORVIX_RENDER_SETTINGS_SET(RenderSettings_Set_Custom_PropAmbientMode, int, native->SetAmbientMode(value))
ORVIX_RENDER_SETTINGS_GET_REF(RenderSettings_CUSTOM_INTERNAL_get_ambientSkyColor, ColorRGBAf, native->m_AmbientSkyColor)
ORVIX_RENDER_SETTINGS_SET_REF(RenderSettings_CUSTOM_INTERNAL_set_ambientSkyColor, ColorRGBAf,
                              native->SetAmbientSkyColor(*value))
ORVIX_RENDER_SETTINGS_GET_REF(RenderSettings_CUSTOM_INTERNAL_get_ambientEquatorColor, ColorRGBAf,
                              native->m_AmbientEquatorColor)
ORVIX_RENDER_SETTINGS_SET_REF(RenderSettings_CUSTOM_INTERNAL_set_ambientEquatorColor, ColorRGBAf,
                              native->SetAmbientEquatorColor(*value))
ORVIX_RENDER_SETTINGS_GET_REF(RenderSettings_CUSTOM_INTERNAL_get_ambientGroundColor, ColorRGBAf,
                              native->m_AmbientGroundColor)
ORVIX_RENDER_SETTINGS_SET_REF(RenderSettings_CUSTOM_INTERNAL_set_ambientGroundColor, ColorRGBAf,
                              native->SetAmbientGroundColor(*value))
ORVIX_RENDER_SETTINGS_GET(RenderSettings_Get_Custom_PropAmbientIntensity, float, native->m_AmbientIntensity)
ORVIX_RENDER_SETTINGS_SET(RenderSettings_Set_Custom_PropAmbientIntensity, float, native->SetAmbientIntensity(value))
ORVIX_RENDER_SETTINGS_GET_REF(RenderSettings_CUSTOM_INTERNAL_get_ambientProbe, SphericalHarmonicsL2,
                              native->GetBakedAmbientProbe())
// One probe for both colour spaces.
ORVIX_RENDER_SETTINGS_SET_REF(RenderSettings_CUSTOM_INTERNAL_set_ambientProbe, SphericalHarmonicsL2,
                              native->SetAmbientProbes(*value, *value))
ORVIX_RENDER_SETTINGS_GET(RenderSettings_Get_Custom_PropReflectionIntensity, float, native->m_ReflectionIntensity)
ORVIX_RENDER_SETTINGS_SET(RenderSettings_Set_Custom_PropReflectionIntensity, float, native->SetReflectionIntensity(value))
ORVIX_RENDER_SETTINGS_GET(RenderSettings_Get_Custom_PropReflectionBounces, int, native->m_ReflectionBounces)
ORVIX_RENDER_SETTINGS_SET(RenderSettings_Set_Custom_PropReflectionBounces, int, native->SetReflectionBounces(value))
ORVIX_RENDER_SETTINGS_GET(RenderSettings_Get_Custom_PropHaloStrength, float, native->m_HaloStrength)
ORVIX_RENDER_SETTINGS_SET(RenderSettings_Set_Custom_PropHaloStrength, float, native->SetHaloStrength(value))
ORVIX_RENDER_SETTINGS_GET(RenderSettings_Get_Custom_PropFlareStrength, float, native->m_FlareStrength)
ORVIX_RENDER_SETTINGS_SET(RenderSettings_Set_Custom_PropFlareStrength, float, native->SetFlareStrength(value))
ORVIX_RENDER_SETTINGS_GET(RenderSettings_Get_Custom_PropFlareFadeSpeed, float, native->m_FlareFadeSpeed)
ORVIX_RENDER_SETTINGS_SET(RenderSettings_Set_Custom_PropFlareFadeSpeed, float, native->SetFlareFadeSpeed(value))
ORVIX_RENDER_SETTINGS_GET(RenderSettings_Get_Custom_PropSkybox, ScriptingObjectPtr,
                          ReferencedObject(native->GetSkyboxMaterialInstanceID()))
ORVIX_RENDER_SETTINGS_SET(RenderSettings_Set_Custom_PropSkybox, ScriptingObjectPtr,
                          native->SetSkyboxMaterial(ScriptingObjectToInstanceID(value)))
ORVIX_RENDER_SETTINGS_GET(RenderSettings_Get_Custom_PropDefaultReflectionMode, int, native->m_DefaultReflectionMode)
ORVIX_RENDER_SETTINGS_SET(RenderSettings_Set_Custom_PropDefaultReflectionMode, int,
                          native->SetDefaultReflectionMode(value))
ORVIX_RENDER_SETTINGS_GET(RenderSettings_Get_Custom_PropDefaultReflectionResolution, int,
                          native->m_DefaultReflectionResolution)
ORVIX_RENDER_SETTINGS_SET(RenderSettings_Set_Custom_PropDefaultReflectionResolution, int,
                          native->SetDefaultReflectionResolution(value))
ORVIX_RENDER_SETTINGS_GET(RenderSettings_Get_Custom_PropCustomReflection, ScriptingObjectPtr,
                          ReferencedObject(native->GetCustomReflectionInstanceID()))
ORVIX_RENDER_SETTINGS_SET(RenderSettings_Set_Custom_PropCustomReflection, ScriptingObjectPtr,
                          native->SetCustomReflection(ScriptingObjectToInstanceID(value)))

void RenderSettings_CUSTOM_Reset()
{
    if (RenderSettings* native = GetRenderSettingsPtr())
    {
        native->Reset();
        native->OnCreatedOrLoaded(kAwakeDefault);
    }
}

ScriptingRef<Object> RenderSettings_CUSTOM_GetRenderSettings()
{
    return ObjectToScriptingObject(GetRenderSettingsPtr());
}

#undef ORVIX_RENDER_SETTINGS_GET
#undef ORVIX_RENDER_SETTINGS_SET
#undef ORVIX_RENDER_SETTINGS_GET_REF
#undef ORVIX_RENDER_SETTINGS_SET_REF

void RegisterInternalCalls_OrvixEngineRenderSettings()
{
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "fog", RenderSettings_Get_Custom_PropFog,
                            RenderSettings_Set_Custom_PropFog),
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "fogMode", RenderSettings_Get_Custom_PropFogMode,
                            RenderSettings_Set_Custom_PropFogMode),
        BindInternalCall("OrvixEngine.RenderSettings::INTERNAL_get_fogColor",
                         &RenderSettings_CUSTOM_INTERNAL_get_fogColor),
        BindInternalCall("OrvixEngine.RenderSettings::INTERNAL_set_fogColor",
                         &RenderSettings_CUSTOM_INTERNAL_set_fogColor),
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "fogDensity", RenderSettings_Get_Custom_PropFogDensity,
                            RenderSettings_Set_Custom_PropFogDensity),
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "fogStartDistance",
                            RenderSettings_Get_Custom_PropFogStartDistance,
                            RenderSettings_Set_Custom_PropFogStartDistance),
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "fogEndDistance",
                            RenderSettings_Get_Custom_PropFogEndDistance,
                            RenderSettings_Set_Custom_PropFogEndDistance),
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "ambientMode", RenderSettings_Get_Custom_PropAmbientMode,
                            RenderSettings_Set_Custom_PropAmbientMode),
        BindInternalCall("OrvixEngine.RenderSettings::INTERNAL_get_ambientSkyColor",
                         &RenderSettings_CUSTOM_INTERNAL_get_ambientSkyColor),
        BindInternalCall("OrvixEngine.RenderSettings::INTERNAL_set_ambientSkyColor",
                         &RenderSettings_CUSTOM_INTERNAL_set_ambientSkyColor),
        BindInternalCall("OrvixEngine.RenderSettings::INTERNAL_get_ambientEquatorColor",
                         &RenderSettings_CUSTOM_INTERNAL_get_ambientEquatorColor),
        BindInternalCall("OrvixEngine.RenderSettings::INTERNAL_set_ambientEquatorColor",
                         &RenderSettings_CUSTOM_INTERNAL_set_ambientEquatorColor),
        BindInternalCall("OrvixEngine.RenderSettings::INTERNAL_get_ambientGroundColor",
                         &RenderSettings_CUSTOM_INTERNAL_get_ambientGroundColor),
        BindInternalCall("OrvixEngine.RenderSettings::INTERNAL_set_ambientGroundColor",
                         &RenderSettings_CUSTOM_INTERNAL_set_ambientGroundColor),
        // ambientLight is the sky colour, ambientSkyboxAmount the intensity.
        BindInternalCall("OrvixEngine.RenderSettings::INTERNAL_get_ambientLight",
                         &RenderSettings_CUSTOM_INTERNAL_get_ambientSkyColor),
        BindInternalCall("OrvixEngine.RenderSettings::INTERNAL_set_ambientLight",
                         &RenderSettings_CUSTOM_INTERNAL_set_ambientSkyColor),
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "ambientSkyboxAmount",
                            RenderSettings_Get_Custom_PropAmbientIntensity,
                            RenderSettings_Set_Custom_PropAmbientIntensity),
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "ambientIntensity",
                            RenderSettings_Get_Custom_PropAmbientIntensity,
                            RenderSettings_Set_Custom_PropAmbientIntensity),
        BindInternalCall("OrvixEngine.RenderSettings::INTERNAL_get_ambientProbe",
                         &RenderSettings_CUSTOM_INTERNAL_get_ambientProbe),
        BindInternalCall("OrvixEngine.RenderSettings::INTERNAL_set_ambientProbe",
                         &RenderSettings_CUSTOM_INTERNAL_set_ambientProbe),
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "reflectionIntensity",
                            RenderSettings_Get_Custom_PropReflectionIntensity,
                            RenderSettings_Set_Custom_PropReflectionIntensity),
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "reflectionBounces",
                            RenderSettings_Get_Custom_PropReflectionBounces,
                            RenderSettings_Set_Custom_PropReflectionBounces),
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "haloStrength", RenderSettings_Get_Custom_PropHaloStrength,
                            RenderSettings_Set_Custom_PropHaloStrength),
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "flareStrength", RenderSettings_Get_Custom_PropFlareStrength,
                            RenderSettings_Set_Custom_PropFlareStrength),
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "flareFadeSpeed",
                            RenderSettings_Get_Custom_PropFlareFadeSpeed,
                            RenderSettings_Set_Custom_PropFlareFadeSpeed),
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "skybox", RenderSettings_Get_Custom_PropSkybox,
                            RenderSettings_Set_Custom_PropSkybox),
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "defaultReflectionMode",
                            RenderSettings_Get_Custom_PropDefaultReflectionMode,
                            RenderSettings_Set_Custom_PropDefaultReflectionMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "defaultReflectionResolution",
                            RenderSettings_Get_Custom_PropDefaultReflectionResolution,
                            RenderSettings_Set_Custom_PropDefaultReflectionResolution),
        ORVIX_BIND_PROPERTY("OrvixEngine.RenderSettings", "customReflection",
                            RenderSettings_Get_Custom_PropCustomReflection,
                            RenderSettings_Set_Custom_PropCustomReflection),
        BindInternalCall("OrvixEngine.RenderSettings::Reset", &RenderSettings_CUSTOM_Reset),
        BindInternalCall("OrvixEngine.RenderSettings::GetRenderSettings", &RenderSettings_CUSTOM_GetRenderSettings),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
