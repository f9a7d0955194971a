// Internal calls of OrvixEngine.Skybox: its material, stored by instance ID.

#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/SceneRendering/Sky/Skybox.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

// Reads and writes a sky's material for scripts through two one-expression accessors, which the
// function below enters in the internal-call table. The setter passes on only the material's
// instance ID; the getter turns GetMaterial()'s result back into a script object.
ORVIX_BINDING_GET(Skybox, Skybox_Get_Custom_PropMaterial, ScriptingRef<Orvix::Material>,
                  ObjectToScriptingObject(native->GetMaterial()))
ORVIX_BINDING_SET(Skybox, Skybox_Set_Custom_PropMaterial, ScriptingRef<Orvix::Material>,
                  native->SetMaterial(ScriptingObjectToInstanceID(value)))

void RegisterInternalCalls_OrvixEngineSkybox()
{
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.Skybox", "material", Skybox_Get_Custom_PropMaterial,
                            Skybox_Set_Custom_PropMaterial),
    };
    // The count is derived from the array, so a new entry needs no second edit.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
