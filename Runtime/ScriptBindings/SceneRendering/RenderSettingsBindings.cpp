// Internal calls of OrvixEngine.RenderSettings: static, on the loaded
// scene's render settings. Without a scene's settings reads give zero and
// writes are dropped.

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"

namespace
{
// The settings hold referenced assets by instance ID. This resolves the ID to a native object and
// wraps it for script; skybox and customReflection share it. The flag asks for a main thread
// dereference, so call it from there.
ScriptingObjectPtr ReferencedObject(int instanceID)
{
    return ObjectToScriptingObject(DereferenceInstanceIDAs<Object>(instanceID, kDereferenceMainThread));
}
}

// The getters read the members directly, while the setters below call methods. A read therefore
// gives the stored value as it is and triggers no update.
bool RenderSettings_Get_Custom_PropFog()
{
    RenderSettings* native = GetRenderSettingsPtr();
    return native != nullptr ? native->m_Fog : false;
}

// The change applies to the settings that are loaded at the time of the call. It isn't remembered
// here, so other settings loaded later don't receive it.
void RenderSettings_Set_Custom_PropFog(bool value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetFog(value);
}

// The member's number is returned as the managed enum without translation, so both sides have to
// number the fog modes alike.
ScriptingEnum<ManagedEnum::FogMode> RenderSettings_Get_Custom_PropFogMode()
{
    RenderSettings* native = GetRenderSettingsPtr();
    return native != nullptr ? native->m_FogMode : 0;
}

void RenderSettings_Set_Custom_PropFogMode(ScriptingEnum<ManagedEnum::FogMode> value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetFogMode(value);
}

// Colours are structs and come back through a pointer, unlike the scalars, which are returned.
// Without render settings *value isn't touched, so the caller's storage keeps its earlier content.
void RenderSettings_CUSTOM_INTERNAL_get_fogColor(ColorRGBAf* value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        *value = native->m_FogColor;
}

// The colour is read through the pointer only when there are settings to receive it, and all its
// channels are passed on together.
void RenderSettings_CUSTOM_INTERNAL_set_fogColor(const ColorRGBAf* value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetFogColor(*value);
}

// Density and the two distances below are independent members. Each can be read and written
// whatever the fog mode is, because none of these bindings looks at the mode.
float RenderSettings_Get_Custom_PropFogDensity()
{
    RenderSettings* native = GetRenderSettingsPtr();
    return native != nullptr ? native->m_FogDensity : 0.0f;
}

void RenderSettings_Set_Custom_PropFogDensity(float value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetFogDensity(value);
}

// The script name leaves out a condition that the native name states: fogStartDistance is
// m_LinearFogStart, the start for linear fog.
float RenderSettings_Get_Custom_PropFogStartDistance()
{
    RenderSettings* native = GetRenderSettingsPtr();
    return native != nullptr ? native->m_LinearFogStart : 0.0f;
}

// Start and end are set by separate calls and aren't compared here, so a script that moves both
// passes through a state with one new and one old value. With a range of 10 to 50 changed to 100
// to 200, start first, the range is 100 to 50 in between.
void RenderSettings_Set_Custom_PropFogStartDistance(float value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetLinearFogStart(value);
}

float RenderSettings_Get_Custom_PropFogEndDistance()
{
    RenderSettings* native = GetRenderSettingsPtr();
    return native != nullptr ? native->m_LinearFogEnd : 0.0f;
}

// Second half of the linear range; see the start distance for the state between the two calls.
void RenderSettings_Set_Custom_PropFogEndDistance(float value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetLinearFogEnd(value);
}

ScriptingEnum<ManagedEnum::AmbientMode> RenderSettings_Get_Custom_PropAmbientMode()
{
    RenderSettings* native = GetRenderSettingsPtr();
    return native != nullptr ? native->m_AmbientMode : 0;
}

// Selects the mode only. The ambient colours, the intensity and the probe have setters of their
// own and aren't passed along here.
void RenderSettings_Set_Custom_PropAmbientMode(ScriptingEnum<ManagedEnum::AmbientMode> value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetAmbientMode(value);
}

// This function is bound under two names, ambientSkyColor and ambientLight, so a change to it
// shows in both properties.
void RenderSettings_CUSTOM_INTERNAL_get_ambientSkyColor(ColorRGBAf* value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        *value = native->m_AmbientSkyColor;
}

// Also serves both names: setting ambientLight in script overwrites the sky colour and leaves the
// equator and ground colours alone.
void RenderSettings_CUSTOM_INTERNAL_set_ambientSkyColor(const ColorRGBAf* value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetAmbientSkyColor(*value);
}

void RenderSettings_CUSTOM_INTERNAL_get_ambientEquatorColor(ColorRGBAf* value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        *value = native->m_AmbientEquatorColor;
}

void RenderSettings_CUSTOM_INTERNAL_set_ambientEquatorColor(const ColorRGBAf* value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetAmbientEquatorColor(*value);
}

void RenderSettings_CUSTOM_INTERNAL_get_ambientGroundColor(ColorRGBAf* value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        *value = native->m_AmbientGroundColor;
}

void RenderSettings_CUSTOM_INTERNAL_set_ambientGroundColor(const ColorRGBAf* value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetAmbientGroundColor(*value);
}

// Read by ambientIntensity and by ambientSkyboxAmount, which are two names for one member.
float RenderSettings_Get_Custom_PropAmbientIntensity()
{
    RenderSettings* native = GetRenderSettingsPtr();
    return native != nullptr ? native->m_AmbientIntensity : 0.0f;
}

// The last write wins, whichever of the two names it used: ambientIntensity set to 1 and then
// ambientSkyboxAmount set to 0.5 leaves both reading the same member.
void RenderSettings_Set_Custom_PropAmbientIntensity(float value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetAmbientIntensity(value);
}

// The baked probe is copied whole into the caller's storage. It comes from a method and not from a
// member, unlike the ambient colours above.
void RenderSettings_CUSTOM_INTERNAL_get_ambientProbe(SphericalHarmonicsL2* value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        *value = native->GetBakedAmbientProbe();
}

// One probe for both colour spaces.
void RenderSettings_CUSTOM_INTERNAL_set_ambientProbe(const SphericalHarmonicsL2* value)
{
    // The native setter takes two probes, and the same one is given for both, so a script can't
    // make them differ through this property.
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetAmbientProbes(*value, *value);
}

float RenderSettings_Get_Custom_PropReflectionIntensity()
{
    RenderSettings* native = GetRenderSettingsPtr();
    return native != nullptr ? native->m_ReflectionIntensity : 0.0f;
}

void RenderSettings_Set_Custom_PropReflectionIntensity(float value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetReflectionIntensity(value);
}

// The count is returned as stored. The fallback 0 can't be told apart from a scene that is set to
// 0 bounces.
int RenderSettings_Get_Custom_PropReflectionBounces()
{
    RenderSettings* native = GetRenderSettingsPtr();
    return native != nullptr ? native->m_ReflectionBounces : 0;
}

// The number isn't limited here, so a negative or very large count reaches SetReflectionBounces as
// the script gave it.
void RenderSettings_Set_Custom_PropReflectionBounces(int value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetReflectionBounces(value);
}

float RenderSettings_Get_Custom_PropHaloStrength()
{
    RenderSettings* native = GetRenderSettingsPtr();
    return native != nullptr ? native->m_HaloStrength : 0.0f;
}

void RenderSettings_Set_Custom_PropHaloStrength(float value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetHaloStrength(value);
}

// Strength and fade speed of flares are two separate members, and the halo has its own strength,
// so changing one of the three through these bindings passes no value for the others.
float RenderSettings_Get_Custom_PropFlareStrength()
{
    RenderSettings* native = GetRenderSettingsPtr();
    return native != nullptr ? native->m_FlareStrength : 0.0f;
}

void RenderSettings_Set_Custom_PropFlareStrength(float value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetFlareStrength(value);
}

float RenderSettings_Get_Custom_PropFlareFadeSpeed()
{
    RenderSettings* native = GetRenderSettingsPtr();
    return native != nullptr ? native->m_FlareFadeSpeed : 0.0f;
}

void RenderSettings_Set_Custom_PropFlareFadeSpeed(float value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetFlareFadeSpeed(value);
}

// The pointer test comes before the ID is read, so the result is null when there are no render
// settings. Otherwise the ID is resolved anew on each call, and no managed reference is kept here.
ScriptingObjectPtr RenderSettings_Get_Custom_PropSkybox()
{
    RenderSettings* native = GetRenderSettingsPtr();
    return native != nullptr ? ReferencedObject(native->GetSkyboxMaterialInstanceID()) : nullptr;
}

// The material is reduced to its instance ID before it is stored. This binding doesn't check that
// the object is a material, since its parameter is a general object pointer; the managed
// property's type has to ensure that.
void RenderSettings_Set_Custom_PropSkybox(ScriptingObjectPtr value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetSkyboxMaterial(ScriptingObjectToInstanceID(value));
}

ScriptingEnum<ManagedEnum::DefaultReflectionMode> RenderSettings_Get_Custom_PropDefaultReflectionMode()
{
    RenderSettings* native = GetRenderSettingsPtr();
    return native != nullptr ? native->m_DefaultReflectionMode : 0;
}

// Chooses the source of the default reflection by number. It doesn't set customReflection, which
// is written by its own property, so a script that wants a custom one may need both.
void RenderSettings_Set_Custom_PropDefaultReflectionMode(ScriptingEnum<ManagedEnum::DefaultReflectionMode> value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetDefaultReflectionMode(value);
}

int RenderSettings_Get_Custom_PropDefaultReflectionResolution()
{
    RenderSettings* native = GetRenderSettingsPtr();
    return native != nullptr ? native->m_DefaultReflectionResolution : 0;
}

// Any int goes through: there is no test here for a power of two or for a positive number.
void RenderSettings_Set_Custom_PropDefaultReflectionResolution(int value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetDefaultReflectionResolution(value);
}

// Works like the skybox getter, through ReferencedObject, but from the ID of the custom
// reflection. It returns what is assigned, whatever the default reflection mode says.
ScriptingObjectPtr RenderSettings_Get_Custom_PropCustomReflection()
{
    RenderSettings* native = GetRenderSettingsPtr();
    return native != nullptr ? ReferencedObject(native->GetCustomReflectionInstanceID()) : nullptr;
}

// Stores an ID as the skybox setter does, again from a general object pointer whose type isn't
// checked here.
void RenderSettings_Set_Custom_PropCustomReflection(ScriptingObjectPtr value)
{
    if (RenderSettings* native = GetRenderSettingsPtr())
        native->SetCustomReflection(ScriptingObjectToInstanceID(value));
}

// Acts on the settings object in place, so a script that already holds it from GetRenderSettings
// still refers to the same object afterwards.
void RenderSettings_CUSTOM_Reset()
{
    if (RenderSettings* native = GetRenderSettingsPtr())
    {
        // Reset comes first so that OnCreatedOrLoaded runs on the values it leaves, as it would
        // for freshly created settings. In the other order the follow-up work would be done for
        // the old values.
        native->Reset();
        native->OnCreatedOrLoaded(kAwakeDefault);
    }
}

// Gives script the settings object itself and not a copy. The pointer isn't tested here: with no
// settings loaded, a null goes to ObjectToScriptingObject.
ScriptingRef<Object> RenderSettings_CUSTOM_GetRenderSettings()
{
    return ObjectToScriptingObject(GetRenderSettingsPtr());
}

// Binds the functions above to their managed names. It reads no settings itself, so it can run
// before any scene is loaded; each function looks them up when it is called.
void RegisterInternalCalls_OrvixEngineRenderSettings()
{
    // Several rows may name the same function, which is how an alias is made without a second
    // implementation. GetRenderSettings and Reset are bound by their own names, as they are
    // methods and not properties.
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
    // The entry count follows from the table's size, so an alias or a new property needs just its
    // row above.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
