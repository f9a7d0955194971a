// Internal calls of OrvixEngine.Light. A managed light whose native light is
// gone raises the null-reference exception; the static members need no light.

#include <vector>

#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/ScriptingHelpers.h"

namespace
{
Light* LightOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<Light*>(ScriptingObjectToObjectOrRaise(self));
}

ScriptingObjectPtr ReferencedObject(int instanceID)
{
    return ObjectToScriptingObject(DereferenceInstanceIDAs<Object>(instanceID, kDereferenceMainThread));
}
}

// Plain accessors and setters that re-derive the light, by member.
#define LIGHT_GETTER(Name, Type, Expression)                \
    Type Light_Get_Custom_Prop##Name(ScriptingObjectPtr self) \
    {                                                         \
        Light* light = LightOrRaise(self);                    \
        return light != nullptr ? (Expression) : Type();      \
    }
#define LIGHT_SETTER(Name, Type, Statement)                             \
    void Light_Set_Custom_Prop##Name(ScriptingObjectPtr self, Type value) \
    {                                                                   \
        if (Light* light = LightOrRaise(self))                          \
            Statement;                                                  \
    }

LIGHT_GETTER(Type, int, light->GetType())
LIGHT_SETTER(Type, int, light->SetType(value))
LIGHT_GETTER(Intensity, float, light->GetIntensity())
LIGHT_SETTER(Intensity, float, light->SetIntensity(value))
LIGHT_GETTER(BounceIntensity, float, light->GetBounceIntensity())
LIGHT_SETTER(BounceIntensity, float, light->SetBounceIntensity(value))
LIGHT_GETTER(Shadows, int, light->GetShadows())
LIGHT_SETTER(Shadows, int, light->SetShadows(value))
LIGHT_GETTER(ShadowStrength, float, light->GetShadowSettings().m_Strength)
LIGHT_SETTER(ShadowStrength, float, light->GetShadowSettings().m_Strength = value)
LIGHT_GETTER(ShadowBias, float, light->GetShadowSettings().m_Bias)
LIGHT_SETTER(ShadowBias, float, light->GetShadowSettings().m_Bias = value)
LIGHT_GETTER(ShadowNormalBias, float, light->GetShadowSettings().m_NormalBias)
LIGHT_SETTER(ShadowNormalBias, float, light->GetShadowSettings().m_NormalBias = value)
LIGHT_GETTER(Range, float, light->GetRange())
LIGHT_SETTER(Range, float, light->SetRange(value))
LIGHT_GETTER(SpotAngle, float, light->GetSpotAngle())
LIGHT_SETTER(SpotAngle, float, light->SetSpotAngle(value))
LIGHT_GETTER(CookieSize, float, light->GetCookieSize())
LIGHT_SETTER(CookieSize, float, light->SetCookieSize(value))
LIGHT_GETTER(Cookie, ScriptingObjectPtr, ReferencedObject(light->GetCookieInstanceID()))
LIGHT_SETTER(Cookie, ScriptingObjectPtr, light->SetCookie(ScriptingObjectToInstanceID(value)))
LIGHT_GETTER(Flare, ScriptingObjectPtr, ReferencedObject(light->GetFlareInstanceID()))
LIGHT_SETTER(Flare, ScriptingObjectPtr, light->SetFlare(ScriptingObjectToInstanceID(value)))
LIGHT_GETTER(RenderMode, int, light->GetRenderMode())
LIGHT_GETTER(AlreadyLightmapped, bool, light->GetActuallyLightmapped())
LIGHT_SETTER(AlreadyLightmapped, bool, light->SetActuallyLightmapped(value))
LIGHT_GETTER(CullingMask, int, static_cast<int>(light->GetCullingMask()))
LIGHT_SETTER(CullingMask, int, light->SetCullingMask(static_cast<uint32_t>(value)))

#undef LIGHT_GETTER
#undef LIGHT_SETTER

// The range check comes before the light is looked up.
void Light_Set_Custom_PropRenderMode(ScriptingObjectPtr self, int value)
{
    if (static_cast<unsigned>(value) > 2u)
    {
        RaiseArgumentException("Invalid value for renderMode");
        return;
    }
    if (Light* light = LightOrRaise(self))
        light->SetRenderMode(value);
}

void Light_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value)
{
    if (Light* light = LightOrRaise(self))
        *value = light->GetColor();
}

void Light_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    if (Light* light = LightOrRaise(self))
        light->SetColor(*value);
}

// Shadow softness is fixed: it reads no light.
float Light_Get_Custom_PropShadowSoftness(ScriptingObjectPtr)
{
    return 4.0f;
}

float Light_Get_Custom_PropShadowSoftnessFade(ScriptingObjectPtr)
{
    return 1.0f;
}

void Light_Set_Custom_PropIgnoredValue(ScriptingObjectPtr, float)
{
}

int Light_Get_Custom_PropPixelLightCount()
{
    return GetRenderSettingsServices().GetPixelLightCount();
}

void Light_Set_Custom_PropPixelLightCount(int count)
{
    GetRenderSettingsServices().SetPixelLightCount(count);
}

ScriptingArrayPtr Light_CUSTOM_GetLights(int type, int layer)
{
    std::vector<Light*> lights;
    // The layer is taken as an unsigned byte.
    if (LightManager* manager = GetLightManagerPtr())
        lights = manager->GetLights(type, layer & 0xFF);
    std::vector<ScriptingObjectPtr> managed;
    managed.reserve(lights.size());
    for (Light* light : lights)
        managed.push_back(ObjectToScriptingObject(light));
    return CreateScriptingArray(managed.data(), managed.size(), GetScriptingClassOfClassID(ClassID_Light));
}

void RegisterInternalCalls_OrvixEngineLight()
{
#define LIGHT_PROPERTY(name, Name)                                                                      \
    {"OrvixEngine.Light::get_" name, reinterpret_cast<const void*>(&Light_Get_Custom_Prop##Name)},       \
    {                                                                                                   \
        "OrvixEngine.Light::set_" name, reinterpret_cast<const void*>(&Light_Set_Custom_Prop##Name)      \
    }
    static const InternalCallEntry kEntries[] = {
        LIGHT_PROPERTY("type", Type),
        LIGHT_PROPERTY("intensity", Intensity),
        LIGHT_PROPERTY("bounceIntensity", BounceIntensity),
        LIGHT_PROPERTY("shadows", Shadows),
        LIGHT_PROPERTY("shadowStrength", ShadowStrength),
        LIGHT_PROPERTY("shadowBias", ShadowBias),
        LIGHT_PROPERTY("shadowNormalBias", ShadowNormalBias),
        LIGHT_PROPERTY("range", Range),
        LIGHT_PROPERTY("spotAngle", SpotAngle),
        LIGHT_PROPERTY("cookieSize", CookieSize),
        LIGHT_PROPERTY("cookie", Cookie),
        LIGHT_PROPERTY("flare", Flare),
        LIGHT_PROPERTY("renderMode", RenderMode),
        LIGHT_PROPERTY("alreadyLightmapped", AlreadyLightmapped),
        LIGHT_PROPERTY("cullingMask", CullingMask),
        LIGHT_PROPERTY("pixelLightCount", PixelLightCount),
        {"OrvixEngine.Light::INTERNAL_get_color", reinterpret_cast<const void*>(&Light_CUSTOM_INTERNAL_get_color)},
        {"OrvixEngine.Light::INTERNAL_set_color", reinterpret_cast<const void*>(&Light_CUSTOM_INTERNAL_set_color)},
        {"OrvixEngine.Light::get_shadowSoftness", reinterpret_cast<const void*>(&Light_Get_Custom_PropShadowSoftness)},
        {"OrvixEngine.Light::set_shadowSoftness", reinterpret_cast<const void*>(&Light_Set_Custom_PropIgnoredValue)},
        {"OrvixEngine.Light::get_shadowSoftnessFade",
         reinterpret_cast<const void*>(&Light_Get_Custom_PropShadowSoftnessFade)},
        {"OrvixEngine.Light::set_shadowSoftnessFade", reinterpret_cast<const void*>(&Light_Set_Custom_PropIgnoredValue)},
        {"OrvixEngine.Light::GetLights", reinterpret_cast<const void*>(&Light_CUSTOM_GetLights)},
    };
#undef LIGHT_PROPERTY
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
