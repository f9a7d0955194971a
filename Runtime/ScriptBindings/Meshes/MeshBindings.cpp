// Internal calls of OrvixEngine.Mesh and OrvixEngine.MeshFilter. A managed
// object whose native object is gone raises the null-reference exception.

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/ScriptingHelpers.h"

namespace
{
MeshFilter* MeshFilterOrRaise(ScriptingObjectPtr self)
{
    return dynamic_cast<MeshFilter*>(ScriptingObjectToObjectOrRaise(self));
}
}

// The mesh being constructed is bound to a new empty mesh.
void Mesh_CUSTOM_Internal_Create(ScriptingObjectPtr mono)
{
    if (Mesh* mesh = Mesh::Create())
        BindScriptingObject(mono, mesh);
}

ScriptingObjectPtr MeshFilter_Get_Custom_PropMesh(ScriptingObjectPtr self)
{
    MeshFilter* filter = MeshFilterOrRaise(self);
    return filter != nullptr ? ObjectToScriptingObject(filter->GetInstantiatedMesh()) : nullptr;
}

void MeshFilter_Set_Custom_PropMesh(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    if (MeshFilter* filter = MeshFilterOrRaise(self))
        filter->SetInstantiatedMesh(dynamic_cast<Mesh*>(ScriptingObjectToObject(value)));
}

ScriptingObjectPtr MeshFilter_Get_Custom_PropSharedMesh(ScriptingObjectPtr self)
{
    MeshFilter* filter = MeshFilterOrRaise(self);
    return filter != nullptr ? ObjectToScriptingObject(filter->GetMeshPPtr().Dereference()) : nullptr;
}

void MeshFilter_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    if (MeshFilter* filter = MeshFilterOrRaise(self))
        filter->SetSharedMesh(PPtr<Mesh>(value != nullptr ? GetInstanceIDFromScriptingObject(value) : 0));
}

void RegisterInternalCalls_OrvixEngineMesh()
{
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.Mesh::Internal_Create", reinterpret_cast<const void*>(&Mesh_CUSTOM_Internal_Create)},
        {"OrvixEngine.MeshFilter::get_mesh", reinterpret_cast<const void*>(&MeshFilter_Get_Custom_PropMesh)},
        {"OrvixEngine.MeshFilter::set_mesh", reinterpret_cast<const void*>(&MeshFilter_Set_Custom_PropMesh)},
        {"OrvixEngine.MeshFilter::get_sharedMesh", reinterpret_cast<const void*>(&MeshFilter_Get_Custom_PropSharedMesh)},
        {"OrvixEngine.MeshFilter::set_sharedMesh", reinterpret_cast<const void*>(&MeshFilter_Set_Custom_PropSharedMesh)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
