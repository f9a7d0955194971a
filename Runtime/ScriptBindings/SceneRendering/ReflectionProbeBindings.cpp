// Internal calls of OrvixEngine.ReflectionProbe: field accessors, the setters
// that mark the probe for an update, and scheduling and blending captures.

#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbe.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbeManager.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

// Each macro line names the native class, the function to define, the value type and the
// expression to run. The expression refers to the names native and value, which the macro has to
// supply. The REF forms serve structs and use value as a pointer, hence *value in their setters.
// The two baked textures are held by instance ID: reading dereferences the ID and wraps the object
// for script, writing turns the script object back into an ID. GetTexture already gives an object,
// so that getter skips the ID step. Bounds and texture have getters alone.
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropType, ScriptingEnum<ManagedEnum::ReflectionProbeType>, native->GetType())
ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_PropType, ScriptingEnum<ManagedEnum::ReflectionProbeType>, native->SetType(value))
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropHdr, bool, native->GetHDR())
ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_PropHdr, bool, native->SetHDR(value))
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropNearClipPlane, float, native->GetNearClip())
ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_PropNearClipPlane, float, native->SetNearClip(value))
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropFarClipPlane, float, native->GetFarClip())
ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_PropFarClipPlane, float, native->SetFarClip(value))
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropShadowDistance, float, native->GetShadowDistance())
ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_PropShadowDistance, float,
                  native->SetShadowDistance(value))
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropCullingMask, int, native->GetCullingMask())
ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_PropCullingMask, int, native->SetCullingMask(value))
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropClearFlags, ScriptingEnum<ManagedEnum::ReflectionProbeClearFlags>, native->GetClearFlags())
ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_PropClearFlags, ScriptingEnum<ManagedEnum::ReflectionProbeClearFlags>, native->SetClearFlags(value))
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropIntensity, float, native->GetIntensity())
ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_PropIntensity, float, native->SetIntensity(value))
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropBoxProjection, bool, native->GetBoxProjection())
ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_PropBoxProjection, bool, native->SetBoxProjection(value))
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropImportance, int, native->GetImportance())
ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_PropImportance, int, native->SetImportance(value))
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropMode, ScriptingEnum<ManagedEnum::ReflectionProbeMode>, native->GetMode())
ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_PropMode, ScriptingEnum<ManagedEnum::ReflectionProbeMode>, native->SetMode(value))
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropRefreshMode, ScriptingEnum<ManagedEnum::ReflectionProbeRefreshMode>, native->GetRefreshMode())
ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_PropRefreshMode, ScriptingEnum<ManagedEnum::ReflectionProbeRefreshMode>, native->SetRefreshMode(value))
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropResolution, int, native->GetResolution())
ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_PropResolution, int, native->SetResolution(value))
ORVIX_BINDING_GET(ReflectionProbe, ReflectionProbe_Get_Custom_PropTimeSlicingMode, ScriptingEnum<ManagedEnum::ReflectionProbeTimeSlicingMode>, native->GetTimeSlicingMode())
ORVIX_BINDING_SET(ReflectionProbe, ReflectionProbe_Set_Custom_PropTimeSlicingMode, ScriptingEnum<ManagedEnum::ReflectionProbeTimeSlicingMode>,
                  native->SetTimeSlicingMode(value))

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

int ReflectionProbe_CUSTOM_RenderProbe(ScriptingRef<ReflectionProbe> self, ScriptingRef<RenderTexture> targetTexture)
{
    // The probe behind the script object is looked up on every call, since the managed object can
    // outlive its native one. The lookup can come back null even though it raises, so execution
    // goes on here and the pointer still has to be tested before use.
    ReflectionProbe* native = self.NativeOrRaise();
    // The target is passed as an instance ID and not as a pointer, so this binding never touches
    // the texture itself and doesn't test whether one was given. The probe's int result goes back
    // to the script unchanged; 0 is returned when there is no probe, in which case nothing was
    // asked to render.
    return native != nullptr ? native->RenderProbe(ScriptingObjectToInstanceID(targetTexture)) : 0;
}

// Asks about one render by its number, so a script has to keep the number between calls; this
// binding stores none. The question is put to the probe given as self, so number and probe have to
// be kept together.
bool ReflectionProbe_CUSTOM_IsFinishedRendering(ScriptingRef<ReflectionProbe> self, int renderId)
{
    // Same lookup as in RenderProbe: a script object without a native probe is reported by
    // NativeOrRaise, and the null that follows is handled in the return below.
    ReflectionProbe* native = self.NativeOrRaise();
    // The && stops at a null probe, so IsFinishedRendering is never called through it. The answer
    // is then false, which reads as not finished: a script loop that waits for true wouldn't end
    // by this value alone if the probe is gone.
    return native != nullptr && native->IsFinishedRendering(renderId);
}

// Has no self, because the blend works on the textures given and not on one probe. For that reason
// there is no NativeOrRaise here and no probe has to exist. The bool tells the script the
// manager's answer, so a failed blend is reported by the return value and not by an exception
// raised in this function.
bool ReflectionProbe_CUSTOM_BlendCubemap(ScriptingRef<Texture> src, ScriptingRef<Texture> dst, float blend,
                                         ScriptingRef<RenderTexture> target)
{
    // All three textures are turned into native objects here, while RenderProbe hands over an ID.
    // None of the results is tested, and blend isn't limited to a range such as 0 to 1, so
    // BlendCubemap receives exactly what the script gave. It is a static member, so no manager
    // instance has to be fetched and tested first.
    return ReflectionProbeManager::BlendCubemap(ScriptingObjectToObject(src), ScriptingObjectToObject(dst), blend,
                                                ScriptingObjectToObject(target));
}

// Makes the functions above callable from managed code. Until this has run, the names in the table
// have no native function bound by this file, so it has to come before the first script use of a
// probe.
void RegisterInternalCalls_OrvixEngineReflectionProbe()
{
    // Properties passed by value are bound as a getter and setter pair under the plain property
    // name. The structs size, center, backgroundColor and bounds use names starting with
    // INTERNAL_get_ or INTERNAL_set_, because their functions take a pointer to the value. When a
    // property changes from one form to the other, its row, its macro and the managed declaration
    // have to change together. Swapping the getter and setter of a row would break the property,
    // so keep the getter first.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", "type", ReflectionProbe_Get_Custom_PropType,
                            ReflectionProbe_Set_Custom_PropType),
        ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", "hdr", ReflectionProbe_Get_Custom_PropHdr,
                            ReflectionProbe_Set_Custom_PropHdr),
        BindInternalCall("OrvixEngine.ReflectionProbe::INTERNAL_get_size", &ReflectionProbe_CUSTOM_INTERNAL_get_size),
        BindInternalCall("OrvixEngine.ReflectionProbe::INTERNAL_set_size", &ReflectionProbe_CUSTOM_INTERNAL_set_size),
        BindInternalCall("OrvixEngine.ReflectionProbe::INTERNAL_get_center",
                         &ReflectionProbe_CUSTOM_INTERNAL_get_center),
        BindInternalCall("OrvixEngine.ReflectionProbe::INTERNAL_set_center",
                         &ReflectionProbe_CUSTOM_INTERNAL_set_center),
        ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", "nearClipPlane",
                            ReflectionProbe_Get_Custom_PropNearClipPlane, ReflectionProbe_Set_Custom_PropNearClipPlane),
        ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", "farClipPlane", ReflectionProbe_Get_Custom_PropFarClipPlane,
                            ReflectionProbe_Set_Custom_PropFarClipPlane),
        ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", "shadowDistance",
                            ReflectionProbe_Get_Custom_PropShadowDistance, ReflectionProbe_Set_Custom_PropShadowDistance),
        ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", "resolution", ReflectionProbe_Get_Custom_PropResolution,
                            ReflectionProbe_Set_Custom_PropResolution),
        ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", "cullingMask", ReflectionProbe_Get_Custom_PropCullingMask,
                            ReflectionProbe_Set_Custom_PropCullingMask),
        ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", "clearFlags", ReflectionProbe_Get_Custom_PropClearFlags,
                            ReflectionProbe_Set_Custom_PropClearFlags),
        BindInternalCall("OrvixEngine.ReflectionProbe::INTERNAL_get_backgroundColor",
                         &ReflectionProbe_CUSTOM_INTERNAL_get_backgroundColor),
        BindInternalCall("OrvixEngine.ReflectionProbe::INTERNAL_set_backgroundColor",
                         &ReflectionProbe_CUSTOM_INTERNAL_set_backgroundColor),
        ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", "intensity", ReflectionProbe_Get_Custom_PropIntensity,
                            ReflectionProbe_Set_Custom_PropIntensity),
        ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", "boxProjection",
                            ReflectionProbe_Get_Custom_PropBoxProjection, ReflectionProbe_Set_Custom_PropBoxProjection),
        BindInternalCall("OrvixEngine.ReflectionProbe::INTERNAL_get_bounds",
                         &ReflectionProbe_CUSTOM_INTERNAL_get_bounds),
        ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", "mode", ReflectionProbe_Get_Custom_PropMode,
                            ReflectionProbe_Set_Custom_PropMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", "importance", ReflectionProbe_Get_Custom_PropImportance,
                            ReflectionProbe_Set_Custom_PropImportance),
        ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", "refreshMode", ReflectionProbe_Get_Custom_PropRefreshMode,
                            ReflectionProbe_Set_Custom_PropRefreshMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", "timeSlicingMode",
                            ReflectionProbe_Get_Custom_PropTimeSlicingMode, ReflectionProbe_Set_Custom_PropTimeSlicingMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", "bakedTexture", ReflectionProbe_Get_Custom_PropBakedTexture,
                            ReflectionProbe_Set_Custom_PropBakedTexture),
        ORVIX_BIND_PROPERTY("OrvixEngine.ReflectionProbe", "customBakedTexture",
                            ReflectionProbe_Get_Custom_PropCustomBakedTexture, ReflectionProbe_Set_Custom_PropCustomBakedTexture),
        BindInternalCall("OrvixEngine.ReflectionProbe::get_texture", &ReflectionProbe_Get_Custom_PropTexture),
        BindInternalCall("OrvixEngine.ReflectionProbe::RenderProbe", &ReflectionProbe_CUSTOM_RenderProbe),
        BindInternalCall("OrvixEngine.ReflectionProbe::IsFinishedRendering",
                         &ReflectionProbe_CUSTOM_IsFinishedRendering),
        BindInternalCall("OrvixEngine.ReflectionProbe::BlendCubemap", &ReflectionProbe_CUSTOM_BlendCubemap),
    };
    // Dividing the size of the table by the size of one entry gives the number of entries,
    // including those that the property macro adds. This works because kEntries is a real array
    // here; it would give a wrong count for a pointer.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
