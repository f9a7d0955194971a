// Internal calls of OrvixEngine.LensFlare, OcclusionArea and OcclusionPortal:
// the flare's setters refresh its slot, the portal's reaches its gate.

#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/SceneRendering/Culling/OcclusionArea.h"
#include "Runtime/SceneRendering/Effects/LensFlare.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

// Lets scripts read and write lens flares, occlusion areas and portals through short accessors,
// each an expression run on the resolved `native` object. Floats and bools travel by value; colors
// and vectors use the REF forms and come in through a pointer. The flare asset is held as an
// instance ID: the getter turns that ID back into a managed object, and the setter stores 0 for a
// value that does not cast to Flare. Scripts reach these accessors through the names that the
// function at the end registers.
ORVIX_BINDING_GET(LensFlare, LensFlare_Get_Custom_PropFlare, ScriptingRef<Flare>,
                  ObjectToScriptingObject(PPtr<Object>(native->GetFlareInstanceID()).Dereference()))
ORVIX_BINDING_SET(LensFlare, LensFlare_Set_Custom_PropFlare, ScriptingRef<Flare>,
                  native->SetFlare(ObjectCast<Flare>(ScriptingObjectToObject(value)) != nullptr
                                       ? ScriptingObjectToObject(value)->GetInstanceID()
                                       : 0))
ORVIX_BINDING_GET(LensFlare, LensFlare_Get_Custom_PropBrightness, float, native->GetBrightness())
ORVIX_BINDING_SET(LensFlare, LensFlare_Set_Custom_PropBrightness, float, native->SetBrightness(value))
ORVIX_BINDING_GET(LensFlare, LensFlare_Get_Custom_PropFadeSpeed, float, native->GetFadeSpeed())
ORVIX_BINDING_SET(LensFlare, LensFlare_Set_Custom_PropFadeSpeed, float, native->SetFadeSpeed(value))
ORVIX_BINDING_GET_REF(LensFlare, LensFlare_CUSTOM_INTERNAL_get_color, ColorRGBAf, native->GetColor())
ORVIX_BINDING_SET_REF(LensFlare, LensFlare_CUSTOM_INTERNAL_set_color, ColorRGBAf, native->SetColor(*value))
ORVIX_BINDING_GET_REF(OcclusionArea, OcclusionArea_CUSTOM_INTERNAL_get_center, Vector3f, native->GetCenter())
ORVIX_BINDING_SET_REF(OcclusionArea, OcclusionArea_CUSTOM_INTERNAL_set_center, Vector3f, native->SetCenter(*value))
ORVIX_BINDING_GET_REF(OcclusionArea, OcclusionArea_CUSTOM_INTERNAL_get_size, Vector3f, native->GetSize())
ORVIX_BINDING_SET_REF(OcclusionArea, OcclusionArea_CUSTOM_INTERNAL_set_size, Vector3f, native->SetSize(*value))
ORVIX_BINDING_GET(OcclusionPortal, OcclusionPortal_Get_Custom_PropOpen, bool, native->GetOpen())
ORVIX_BINDING_SET(OcclusionPortal, OcclusionPortal_Set_Custom_PropOpen, bool, native->SetOpen(value))

void RegisterInternalCalls_OrvixEngineLensFlare()
{
    // Properties that travel by value take one macro line naming both accessors. Color, center and
    // size are bound as two separate INTERNAL_ calls because their accessors pass a pointer. A new
    // accessor needs a line here as well, and its string must match the managed declaration letter
    // for letter.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.LensFlare", "flare", LensFlare_Get_Custom_PropFlare, LensFlare_Set_Custom_PropFlare),
        ORVIX_BIND_PROPERTY("OrvixEngine.LensFlare", "brightness", LensFlare_Get_Custom_PropBrightness,
                            LensFlare_Set_Custom_PropBrightness),
        ORVIX_BIND_PROPERTY("OrvixEngine.LensFlare", "fadeSpeed", LensFlare_Get_Custom_PropFadeSpeed,
                            LensFlare_Set_Custom_PropFadeSpeed),
        BindInternalCall("OrvixEngine.LensFlare::INTERNAL_get_color", &LensFlare_CUSTOM_INTERNAL_get_color),
        BindInternalCall("OrvixEngine.LensFlare::INTERNAL_set_color", &LensFlare_CUSTOM_INTERNAL_set_color),
        BindInternalCall("OrvixEngine.OcclusionArea::INTERNAL_get_center", &OcclusionArea_CUSTOM_INTERNAL_get_center),
        BindInternalCall("OrvixEngine.OcclusionArea::INTERNAL_set_center", &OcclusionArea_CUSTOM_INTERNAL_set_center),
        BindInternalCall("OrvixEngine.OcclusionArea::INTERNAL_get_size", &OcclusionArea_CUSTOM_INTERNAL_get_size),
        BindInternalCall("OrvixEngine.OcclusionArea::INTERNAL_set_size", &OcclusionArea_CUSTOM_INTERNAL_set_size),
        ORVIX_BIND_PROPERTY("OrvixEngine.OcclusionPortal", "open", OcclusionPortal_Get_Custom_PropOpen,
                            OcclusionPortal_Set_Custom_PropOpen),
    };
    // Registers the entries of all three classes in one go, with the count derived from the
    // table's size.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
