// Internal calls of OrvixEngine.ReflectionProbe: field accessors, the setters
// that mark the probe for an update, and scheduling and blending captures.

#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/SceneRendering/ReflectionProbe.h"
#include "Runtime/SceneRendering/ReflectionProbeManager.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

#define ORVIX_PROBE_PROPERTY(Name, Type, Get, Set)                                                     \
    ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_Prop##Name, Type, native->Get())   \
    ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_Prop##Name, Type, native->Set(value))

ORVIX_PROBE_PROPERTY(Type, int, GetType, SetType)
ORVIX_PROBE_PROPERTY(Hdr, bool, GetHDR, SetHDR)
ORVIX_PROBE_PROPERTY(NearClipPlane, float, GetNearClip, SetNearClip)
ORVIX_PROBE_PROPERTY(FarClipPlane, float, GetFarClip, SetFarClip)
ORVIX_PROBE_PROPERTY(ShadowDistance, float, GetShadowDistance, SetShadowDistance)
ORVIX_PROBE_PROPERTY(CullingMask, int, GetCullingMask, SetCullingMask)
ORVIX_PROBE_PROPERTY(ClearFlags, int, GetClearFlags, SetClearFlags)
ORVIX_PROBE_PROPERTY(Intensity, float, GetIntensity, SetIntensity)
ORVIX_PROBE_PROPERTY(BoxProjection, bool, GetBoxProjection, SetBoxProjection)
ORVIX_PROBE_PROPERTY(Importance, int, GetImportance, SetImportance)
ORVIX_PROBE_PROPERTY(Mode, int, GetMode, SetMode)
ORVIX_PROBE_PROPERTY(RefreshMode, int, GetRefreshMode, SetRefreshMode)
ORVIX_PROBE_PROPERTY(Resolution, int, GetResolution, SetResolution)
ORVIX_PROBE_PROPERTY(TimeSlicingMode, int, GetTimeSlicingMode, SetTimeSlicingMode)
#undef ORVIX_PROBE_PROPERTY

ORVIX_BINDING_GET_REF(ReflectionProbe, ReflectionProbe_CUSTOM_INTERNAL_get_size, Vector3f, native->GetBoxSize())
ORVIX_BINDING_SET_REF(ReflectionProbe, ReflectionProbe_CUSTOM_INTERNAL_set_size, Vector3f, native->SetBoxSize(*value))
ORVIX_BINDING_GET_REF(ReflectionProbe, ReflectionProbe_CUSTOM_INTERNAL_get_center, Vector3f, native->GetBoxOffset())
ORVIX_BINDING_SET_REF(ReflectionProbe, ReflectionProbe_CUSTOM_INTERNAL_set_center, Vector3f,
                      native->SetBoxOffset(*value))
ORVIX_BINDING_GET_REF(ReflectionProbe, ReflectionProbe_CUSTOM_INTERNAL_get_backgroundColor, ColorRGBAf,
                      native->GetBackgroundColor())
ORVIX_BINDING_SET_REF(ReflectionProbe, ReflectionProbe_CUSTOM_INTERNAL_set_backgroundColor, ColorRGBAf,
                      native->SetBackgroundColor(*value))
ORVIX_BINDING_GET_REF(ReflectionProbe, ReflectionProbe_CUSTOM_INTERNAL_get_bounds, AABB, native->GetGlobalAABB())
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropBakedTexture, ScriptingRef<Texture>,
                  ObjectToScriptingObject(PPtr<Object>(native->GetBakedTextureInstanceID()).Dereference()))
ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_PropBakedTexture, ScriptingRef<Texture>,
                  native->SetBakedTexture(ScriptingObjectToInstanceID(value)))
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropCustomBakedTexture, ScriptingRef<Texture>,
                  ObjectToScriptingObject(PPtr<Object>(native->GetCustomBakedTextureInstanceID()).Dereference()))
ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_PropCustomBakedTexture, ScriptingRef<Texture>,
                  native->SetCustomBakedTexture(ScriptingObjectToInstanceID(value)))
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropTexture, ScriptingRef<Texture>,
                  ObjectToScriptingObject(native->GetTexture()))

int ReflectionProbe_CUSTOM_RenderProbe(ScriptingObjectPtr self, ScriptingRef<RenderTexture> targetTexture)
{
    ReflectionProbe* native = NativeOrRaise<ReflectionProbe>(self);
    return native != nullptr ? native->RenderProbe(ScriptingObjectToInstanceID(targetTexture)) : 0;
}

bool ReflectionProbe_CUSTOM_IsFinishedRendering(ScriptingObjectPtr self, int renderId)
{
    ReflectionProbe* native = NativeOrRaise<ReflectionProbe>(self);
    return native != nullptr && native->IsFinishedRendering(renderId);
}

bool ReflectionProbe_CUSTOM_BlendCubemap(ScriptingRef<Texture> src, ScriptingRef<Texture> dst, float blend,
                                         ScriptingRef<RenderTexture> target)
{
    return ReflectionProbeManager::BlendCubemap(ScriptingObjectToObject(src), ScriptingObjectToObject(dst), blend,
                                                ScriptingObjectToObject(target));
}

void RegisterInternalCalls_OrvixEngineReflectionProbe()
{
#define ORVIX_PROBE_BIND(property, Name)                                                                       \
    ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", property, ReflectionProbe_Get_Custom_Prop##Name, \
                        ReflectionProbe_Set_Custom_Prop##Name)
    static const InternalCallEntry kEntries[] = {
        ORVIX_PROBE_BIND("type", Type),
        ORVIX_PROBE_BIND("hdr", Hdr),
        BindInternalCall("OrvixEngine.ReflectionProbe::INTERNAL_get_size", &ReflectionProbe_CUSTOM_INTERNAL_get_size),
        BindInternalCall("OrvixEngine.ReflectionProbe::INTERNAL_set_size", &ReflectionProbe_CUSTOM_INTERNAL_set_size),
        BindInternalCall("OrvixEngine.ReflectionProbe::INTERNAL_get_center",
                         &ReflectionProbe_CUSTOM_INTERNAL_get_center),
        BindInternalCall("OrvixEngine.ReflectionProbe::INTERNAL_set_center",
                         &ReflectionProbe_CUSTOM_INTERNAL_set_center),
        ORVIX_PROBE_BIND("nearClipPlane", NearClipPlane),
        ORVIX_PROBE_BIND("farClipPlane", FarClipPlane),
        ORVIX_PROBE_BIND("shadowDistance", ShadowDistance),
        ORVIX_PROBE_BIND("resolution", Resolution),
        ORVIX_PROBE_BIND("cullingMask", CullingMask),
        ORVIX_PROBE_BIND("clearFlags", ClearFlags),
        BindInternalCall("OrvixEngine.ReflectionProbe::INTERNAL_get_backgroundColor",
                         &ReflectionProbe_CUSTOM_INTERNAL_get_backgroundColor),
        BindInternalCall("OrvixEngine.ReflectionProbe::INTERNAL_set_backgroundColor",
                         &ReflectionProbe_CUSTOM_INTERNAL_set_backgroundColor),
        ORVIX_PROBE_BIND("intensity", Intensity),
        ORVIX_PROBE_BIND("boxProjection", BoxProjection),
        BindInternalCall("OrvixEngine.ReflectionProbe::INTERNAL_get_bounds",
                         &ReflectionProbe_CUSTOM_INTERNAL_get_bounds),
        ORVIX_PROBE_BIND("mode", Mode),
        ORVIX_PROBE_BIND("importance", Importance),
        ORVIX_PROBE_BIND("refreshMode", RefreshMode),
        ORVIX_PROBE_BIND("timeSlicingMode", TimeSlicingMode),
        ORVIX_PROBE_BIND("bakedTexture", BakedTexture),
        ORVIX_PROBE_BIND("customBakedTexture", CustomBakedTexture),
        BindInternalCall("OrvixEngine.ReflectionProbe::get_texture", &ReflectionProbe_Get_Custom_PropTexture),
        BindInternalCall("OrvixEngine.ReflectionProbe::RenderProbe", &ReflectionProbe_CUSTOM_RenderProbe),
        BindInternalCall("OrvixEngine.ReflectionProbe::IsFinishedRendering",
                         &ReflectionProbe_CUSTOM_IsFinishedRendering),
        BindInternalCall("OrvixEngine.ReflectionProbe::BlendCubemap", &ReflectionProbe_CUSTOM_BlendCubemap),
    };
#undef ORVIX_PROBE_BIND
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
