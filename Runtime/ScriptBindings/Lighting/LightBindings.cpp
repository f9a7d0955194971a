// Internal calls of OrvixEngine.Light. A managed light whose native light is
// gone raises the null-reference exception; the static members need no light.

#include <vector>

#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// Shared by the cookie and flare getters, whose lights hold instance IDs rather than pointers. The
// matching setters go the other way, turning the managed reference into an ID before it reaches
// the light.
ScriptingObjectPtr ReferencedObject(int instanceID)
{
    // The lookup asks for the base type Object, which lets one helper serve both textures and
    // flares. The flag requests a main-thread dereference, so keep the two getters that come
    // through here on that thread.
    return ObjectToScriptingObject(DereferenceInstanceIDAs<Object>(instanceID, kDereferenceMainThread));
}
}

// Plain accessors and setters that re-derive the light, by member.

ORVIX_BINDING_GET(Light, Light_Get_Custom_PropType, ScriptingEnum<ManagedEnum::LightType>, native->GetType())
ORVIX_BINDING_SET(Light, Light_Set_Custom_PropType, ScriptingEnum<ManagedEnum::LightType>, native->SetType(value))
ORVIX_BINDING_GET(Light, Light_Get_Custom_PropIntensity, float, native->GetIntensity())
ORVIX_BINDING_SET(Light, Light_Set_Custom_PropIntensity, float, native->SetIntensity(value))
ORVIX_BINDING_GET(Light, Light_Get_Custom_PropBounceIntensity, float, native->GetBounceIntensity())
ORVIX_BINDING_SET(Light, Light_Set_Custom_PropBounceIntensity, float, native->SetBounceIntensity(value))
ORVIX_BINDING_GET(Light, Light_Get_Custom_PropShadows, ScriptingEnum<ManagedEnum::LightShadows>, native->GetShadows())
ORVIX_BINDING_SET(Light, Light_Set_Custom_PropShadows, ScriptingEnum<ManagedEnum::LightShadows>, native->SetShadows(value))
ORVIX_BINDING_GET(Light, Light_Get_Custom_PropShadowStrength, float, native->GetShadowSettings().m_Strength)
ORVIX_BINDING_SET(Light, Light_Set_Custom_PropShadowStrength, float, native->GetShadowSettings().m_Strength = value)
ORVIX_BINDING_GET(Light, Light_Get_Custom_PropShadowBias, float, native->GetShadowSettings().m_Bias)
ORVIX_BINDING_SET(Light, Light_Set_Custom_PropShadowBias, float, native->GetShadowSettings().m_Bias = value)
ORVIX_BINDING_GET(Light, Light_Get_Custom_PropShadowNormalBias, float, native->GetShadowSettings().m_NormalBias)
ORVIX_BINDING_SET(Light, Light_Set_Custom_PropShadowNormalBias, float, native->GetShadowSettings().m_NormalBias = value)
ORVIX_BINDING_GET(Light, Light_Get_Custom_PropRange, float, native->GetRange())
ORVIX_BINDING_SET(Light, Light_Set_Custom_PropRange, float, native->SetRange(value))
ORVIX_BINDING_GET(Light, Light_Get_Custom_PropSpotAngle, float, native->GetSpotAngle())
ORVIX_BINDING_SET(Light, Light_Set_Custom_PropSpotAngle, float, native->SetSpotAngle(value))
ORVIX_BINDING_GET(Light, Light_Get_Custom_PropCookieSize, float, native->GetCookieSize())
ORVIX_BINDING_SET(Light, Light_Set_Custom_PropCookieSize, float, native->SetCookieSize(value))
ORVIX_BINDING_GET(Light, Light_Get_Custom_PropCookie, ScriptingRef<Texture>,
                  ReferencedObject(native->GetCookieInstanceID()))
ORVIX_BINDING_SET(Light, Light_Set_Custom_PropCookie, ScriptingRef<Texture>,
                  native->SetCookie(ScriptingObjectToInstanceID(value)))
ORVIX_BINDING_GET(Light, Light_Get_Custom_PropFlare, ScriptingRef<Flare>, ReferencedObject(native->GetFlareInstanceID()))
ORVIX_BINDING_SET(Light, Light_Set_Custom_PropFlare, ScriptingRef<Flare>,
                  native->SetFlare(ScriptingObjectToInstanceID(value)))
ORVIX_BINDING_GET(Light, Light_Get_Custom_PropRenderMode, ScriptingEnum<ManagedEnum::LightRenderMode>, native->GetRenderMode())
ORVIX_BINDING_GET(Light, Light_Get_Custom_PropAlreadyLightmapped, bool, native->GetActuallyLightmapped())
ORVIX_BINDING_SET(Light, Light_Set_Custom_PropAlreadyLightmapped, bool, native->SetActuallyLightmapped(value))
ORVIX_BINDING_GET(Light, Light_Get_Custom_PropCullingMask, int, static_cast<int>(native->GetCullingMask()))
ORVIX_BINDING_SET(Light, Light_Set_Custom_PropCullingMask, int, native->SetCullingMask(static_cast<uint32_t>(value)))

// The range check comes before the light is looked up.
void Light_Set_Custom_PropRenderMode(ScriptingRef<Light> self, ScriptingEnum<ManagedEnum::LightRenderMode> value)
{
    // The unsigned cast lets one comparison reject both ends of the range: 0, 1 and 2 pass, 3
    // fails, and -1 becomes 4294967295 with a 32-bit unsigned and fails too. A new render mode
    // needs this limit raised as well.
    if (static_cast<unsigned>(value) > 2u)
    {
        // Because this test runs first, passing 3 for a destroyed light reports the bad argument
        // and not the null reference. The return keeps the rejected value from reaching the setter
        // below.
        RaiseArgumentException("Invalid value for renderMode");
        return;
    }
    // NativeOrRaise does the raising itself, so a null result needs no else branch: the setter is
    // just skipped.
    if (Light* light = self.NativeOrRaise())
        light->SetRenderMode(value);
}

// The colour crosses the boundary by pointer, as the *value in the setter shows, unlike the floats
// and enums above that are passed by value. That is why these two are bound under INTERNAL_ names
// at the end of the table.
ORVIX_BINDING_GET_REF(Light, Light_CUSTOM_INTERNAL_get_color, ColorRGBAf, native->GetColor())
ORVIX_BINDING_SET_REF(Light, Light_CUSTOM_INTERNAL_set_color, ColorRGBAf, native->SetColor(*value))

// Shadow softness is fixed: it reads no light.
float Light_Get_Custom_PropShadowSoftness(ScriptingRef<Light>)
{
    // A script that sets softness to 10 still reads 4 here, and a destroyed light gives 4 as well
    // instead of raising.
    return 4.0f;
}

float Light_Get_Custom_PropShadowSoftnessFade(ScriptingRef<Light>)
{
    // Constant in the same way as the softness above: the light reference is unnamed and never
    // resolved.
    return 1.0f;
}

// One empty body stands behind both set_shadowSoftness and set_shadowSoftnessFade, which share a
// signature. Giving either property real storage means binding it to a setter of its own first, or
// the other would change with it.
void Light_Set_Custom_PropIgnoredValue(ScriptingRef<Light>, float)
{
}

// Takes no light because the count belongs to the render settings service, so a change made
// through the setter is not tied to one light.
int Light_Get_Custom_PropPixelLightCount()
{
    return GetRenderSettingsServices().GetPixelLightCount();
}

void Light_Set_Custom_PropPixelLightCount(int count)
{
    // The count is handed on as received; no range is checked at this level, so zero or a negative
    // number reaches the service unchanged.
    GetRenderSettingsServices().SetPixelLightCount(count);
}

// Gathers the native lights of one type and layer, then wraps them in a managed array. Masking the
// layer to eight bits makes it wrap rather than fail: 256 is queried as 0, 300 as 44 and -1 as
// 255.
ScriptingArrayOf<Light> Light_CUSTOM_GetLights(ScriptingEnum<ManagedEnum::LightType> type, int layer)
{
    // Starts empty so that a missing light manager needs no special case: the steps below still
    // run and produce an array of length zero.
    std::vector<Light*> lights;
    // The layer is taken as an unsigned byte.
    if (LightManager* manager = GetLightManagerPtr())
        lights = manager->GetLights(type, layer & 0xFF);
    // A second list is needed because the array is built from one contiguous run of managed
    // pointers, while the manager hands back native ones.
    std::vector<ScriptingObjectPtr> managed;
    // The final size is known already, so the loop never has to reallocate.
    managed.reserve(lights.size());
    // Adds one managed object per native light in the manager's order, so index i means the same
    // light in both lists.
    for (Light* light : lights)
        managed.push_back(ObjectToScriptingObject(light));
    // The element class is looked up from the Light class ID, so scripts receive an array typed as
    // Light even when it has no elements.
    return CreateScriptingArray(managed.data(), managed.size(), GetScriptingClassOfClassID(ClassID_Light));
}

void RegisterInternalCalls_OrvixEngineLight()
{
    // Properties with an ordinary getter and setter go through ORVIX_BIND_PROPERTY, the static
    // pixelLightCount included. Colour, the two softness properties and GetLights are bound by
    // full name, since they use INTERNAL_ names, share a setter or are plain methods. Swapping the
    // two functions in a row would swap reading and writing for that property.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.Light", "type", Light_Get_Custom_PropType, Light_Set_Custom_PropType),
        ORVIX_BIND_PROPERTY("OrvixEngine.Light", "intensity",
                            Light_Get_Custom_PropIntensity, Light_Set_Custom_PropIntensity),
        ORVIX_BIND_PROPERTY("OrvixEngine.Light", "bounceIntensity",
                            Light_Get_Custom_PropBounceIntensity, Light_Set_Custom_PropBounceIntensity),
        ORVIX_BIND_PROPERTY("OrvixEngine.Light", "shadows", Light_Get_Custom_PropShadows, Light_Set_Custom_PropShadows),
        ORVIX_BIND_PROPERTY("OrvixEngine.Light", "shadowStrength",
                            Light_Get_Custom_PropShadowStrength, Light_Set_Custom_PropShadowStrength),
        ORVIX_BIND_PROPERTY("OrvixEngine.Light", "shadowBias",
                            Light_Get_Custom_PropShadowBias, Light_Set_Custom_PropShadowBias),
        ORVIX_BIND_PROPERTY("OrvixEngine.Light", "shadowNormalBias",
                            Light_Get_Custom_PropShadowNormalBias, Light_Set_Custom_PropShadowNormalBias),
        ORVIX_BIND_PROPERTY("OrvixEngine.Light", "range", Light_Get_Custom_PropRange, Light_Set_Custom_PropRange),
        ORVIX_BIND_PROPERTY("OrvixEngine.Light", "spotAngle",
                            Light_Get_Custom_PropSpotAngle, Light_Set_Custom_PropSpotAngle),
        ORVIX_BIND_PROPERTY("OrvixEngine.Light", "cookieSize",
                            Light_Get_Custom_PropCookieSize, Light_Set_Custom_PropCookieSize),
        ORVIX_BIND_PROPERTY("OrvixEngine.Light", "cookie", Light_Get_Custom_PropCookie, Light_Set_Custom_PropCookie),
        ORVIX_BIND_PROPERTY("OrvixEngine.Light", "flare", Light_Get_Custom_PropFlare, Light_Set_Custom_PropFlare),
        ORVIX_BIND_PROPERTY("OrvixEngine.Light", "renderMode",
                            Light_Get_Custom_PropRenderMode, Light_Set_Custom_PropRenderMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.Light", "alreadyLightmapped",
                            Light_Get_Custom_PropAlreadyLightmapped, Light_Set_Custom_PropAlreadyLightmapped),
        ORVIX_BIND_PROPERTY("OrvixEngine.Light", "cullingMask",
                            Light_Get_Custom_PropCullingMask, Light_Set_Custom_PropCullingMask),
        ORVIX_BIND_PROPERTY("OrvixEngine.Light", "pixelLightCount",
                            Light_Get_Custom_PropPixelLightCount, Light_Set_Custom_PropPixelLightCount),
        BindInternalCall("OrvixEngine.Light::INTERNAL_get_color", &Light_CUSTOM_INTERNAL_get_color),
        BindInternalCall("OrvixEngine.Light::INTERNAL_set_color", &Light_CUSTOM_INTERNAL_set_color),
        BindInternalCall("OrvixEngine.Light::get_shadowSoftness", &Light_Get_Custom_PropShadowSoftness),
        BindInternalCall("OrvixEngine.Light::set_shadowSoftness", &Light_Set_Custom_PropIgnoredValue),
        BindInternalCall("OrvixEngine.Light::get_shadowSoftnessFade", &Light_Get_Custom_PropShadowSoftnessFade),
        BindInternalCall("OrvixEngine.Light::set_shadowSoftnessFade", &Light_Set_Custom_PropIgnoredValue),
        BindInternalCall("OrvixEngine.Light::GetLights", &Light_CUSTOM_GetLights),
    };
    // The count comes from the finished array, so it stays right however many entries a property
    // row expands to.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
