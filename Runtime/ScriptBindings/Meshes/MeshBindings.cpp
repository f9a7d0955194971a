// Internal calls of OrvixEngine.Mesh and OrvixEngine.MeshFilter. A managed
// object whose native object is gone raises the null-reference exception.

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/ScriptingHelpers.h"


// The mesh being constructed is bound to a new empty mesh.
void Mesh_CUSTOM_Internal_Create(ScriptingObjectPtr mono)
{
    if (Mesh* mesh = Mesh::Create())
        BindScriptingObject(mono, mesh);
}

ORVIX_BINDING_GET(MeshFilter, MeshFilter_Get_Custom_PropMesh, ScriptingObjectPtr,
                  ObjectToScriptingObject(native->GetInstantiatedMesh()))
ORVIX_BINDING_SET(MeshFilter, MeshFilter_Set_Custom_PropMesh, ScriptingObjectPtr,
                  native->SetInstantiatedMesh(dynamic_cast<Mesh*>(ScriptingObjectToObject(value))))
ORVIX_BINDING_GET(MeshFilter, MeshFilter_Get_Custom_PropSharedMesh, ScriptingObjectPtr,
                  ObjectToScriptingObject(native->GetMeshPPtr().Dereference()))
ORVIX_BINDING_SET(MeshFilter, MeshFilter_Set_Custom_PropSharedMesh, ScriptingObjectPtr,
                  native->SetSharedMesh(PPtr<Mesh>(value != nullptr ? GetInstanceIDFromScriptingObject(value) : 0)))

void RegisterInternalCalls_OrvixEngineMesh()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Mesh::Internal_Create", &Mesh_CUSTOM_Internal_Create),
        BindInternalCall("OrvixEngine.MeshFilter::get_mesh", &MeshFilter_Get_Custom_PropMesh),
        BindInternalCall("OrvixEngine.MeshFilter::set_mesh", &MeshFilter_Set_Custom_PropMesh),
        BindInternalCall("OrvixEngine.MeshFilter::get_sharedMesh", &MeshFilter_Get_Custom_PropSharedMesh),
        BindInternalCall("OrvixEngine.MeshFilter::set_sharedMesh", &MeshFilter_Set_Custom_PropSharedMesh),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
