// Internal calls of OrvixEngine.Projector: plain field accessors; the
// projector reads its fields when it next draws.

#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/SceneRendering/Effects/Projector.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

// Exposes a projector's lens settings, ignored layers and material to scripts, each accessor being
// one call on the resolved `native` object. Numbers and flags are handed over just as the script
// gave them, with no clamping or cross-check at this level, for instance between near and far
// plane. The material takes two forms: the setter passes an instance ID, while the getter receives
// an object and converts it to its managed counterpart. The registration function below ties each
// pair of accessors to a property name.
ORVIX_BINDING_GET(Projector, Projector_Get_Custom_PropNearClipPlane, float, native->GetNearClipPlane())
ORVIX_BINDING_SET(Projector, Projector_Set_Custom_PropNearClipPlane, float, native->SetNearClipPlane(value))
ORVIX_BINDING_GET(Projector, Projector_Get_Custom_PropFarClipPlane, float, native->GetFarClipPlane())
ORVIX_BINDING_SET(Projector, Projector_Set_Custom_PropFarClipPlane, float, native->SetFarClipPlane(value))
ORVIX_BINDING_GET(Projector, Projector_Get_Custom_PropFieldOfView, float, native->GetFieldOfView())
ORVIX_BINDING_SET(Projector, Projector_Set_Custom_PropFieldOfView, float, native->SetFieldOfView(value))
ORVIX_BINDING_GET(Projector, Projector_Get_Custom_PropAspectRatio, float, native->GetAspectRatio())
ORVIX_BINDING_SET(Projector, Projector_Set_Custom_PropAspectRatio, float, native->SetAspectRatio(value))
ORVIX_BINDING_GET(Projector, Projector_Get_Custom_PropOrthographic, bool, native->GetOrthographic())
ORVIX_BINDING_SET(Projector, Projector_Set_Custom_PropOrthographic, bool, native->SetOrthographic(value))
ORVIX_BINDING_GET(Projector, Projector_Get_Custom_PropOrthographicSize, float, native->GetOrthographicSize())
ORVIX_BINDING_SET(Projector, Projector_Set_Custom_PropOrthographicSize, float, native->SetOrthographicSize(value))
ORVIX_BINDING_GET(Projector, Projector_Get_Custom_PropIgnoreLayers, int, native->GetIgnoreLayers())
ORVIX_BINDING_SET(Projector, Projector_Set_Custom_PropIgnoreLayers, int, native->SetIgnoreLayers(value))
ORVIX_BINDING_GET(Projector, Projector_Get_Custom_PropMaterial, ScriptingRef<Orvix::Material>,
                  ObjectToScriptingObject(native->GetMaterial()))
ORVIX_BINDING_SET(Projector, Projector_Set_Custom_PropMaterial, ScriptingRef<Orvix::Material>,
                  native->SetMaterial(ScriptingObjectToInstanceID(value)))

void RegisterInternalCalls_OrvixEngineProjector()
{
    // Each property here has both a getter and a setter, and all of them travel by value, so the
    // property macro is enough and no separate INTERNAL_ calls are needed. The macro takes the
    // getter first and the setter second. The property string must equal the managed name,
    // including its lower-case first letter.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.Projector", "nearClipPlane", Projector_Get_Custom_PropNearClipPlane,
                            Projector_Set_Custom_PropNearClipPlane),
        ORVIX_BIND_PROPERTY("OrvixEngine.Projector", "farClipPlane", Projector_Get_Custom_PropFarClipPlane,
                            Projector_Set_Custom_PropFarClipPlane),
        ORVIX_BIND_PROPERTY("OrvixEngine.Projector", "fieldOfView", Projector_Get_Custom_PropFieldOfView,
                            Projector_Set_Custom_PropFieldOfView),
        ORVIX_BIND_PROPERTY("OrvixEngine.Projector", "aspectRatio", Projector_Get_Custom_PropAspectRatio,
                            Projector_Set_Custom_PropAspectRatio),
        ORVIX_BIND_PROPERTY("OrvixEngine.Projector", "orthographic", Projector_Get_Custom_PropOrthographic,
                            Projector_Set_Custom_PropOrthographic),
        ORVIX_BIND_PROPERTY("OrvixEngine.Projector", "orthographicSize", Projector_Get_Custom_PropOrthographicSize,
                            Projector_Set_Custom_PropOrthographicSize),
        ORVIX_BIND_PROPERTY("OrvixEngine.Projector", "ignoreLayers", Projector_Get_Custom_PropIgnoreLayers,
                            Projector_Set_Custom_PropIgnoreLayers),
        ORVIX_BIND_PROPERTY("OrvixEngine.Projector", "material", Projector_Get_Custom_PropMaterial,
                            Projector_Set_Custom_PropMaterial),
    };
    // The entry count is the table's size divided by the size of one entry, so it follows the
    // table when a property is added.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
