// Internal calls that combine meshes: OrvixEngine.Mesh::CombineMeshes,
// OrvixEngine.CombineInstance::InternalGetMesh and the two static-batching
// calls of OrvixEngine.StaticBatchingUtility. Managed records arrive as raw
// array elements and become CombineInstanceRecords.

#include <cstring>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Meshes/Mesh/CombineMeshes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/ScriptBindings/Meshes/RenderingBindingHelpers.h"

namespace
{
// OrvixEngine.CombineInstance.
struct ManagedCombineInstance
{
    // Field order and sizes mirror the managed struct, because elements are copied here byte for
    // byte.
    int32_t meshInstanceID;
    int32_t subMeshIndex;
    Matrix4x4f transform;
};
// 4 + 4 bytes of integers and 64 of matrix make 72. With any other size, each element after the
// first would be read from the wrong offset.
static_assert(sizeof(ManagedCombineInstance) == 72, "CombineInstance is 72 bytes");

// OrvixEngine.MeshSubsetCombineUtility/MeshInstance.
struct ManagedMeshInstance
{
    // An instance ID, not a pointer; DereferenceMesh turns it into a mesh.
    int32_t meshID;
    int32_t rendererID; // not read
    int32_t extraStreamsMeshID;
    Matrix4x4f transform;
    Vector4f lightmapScaleOffset;
    Vector4f realtimeLightmapScaleOffset;
};
// Three integers (12), a matrix (64) and two vectors (32) make 108. The unread ID must stay in the
// struct, or the fields after it would shift.
static_assert(sizeof(ManagedMeshInstance) == 108, "MeshInstance is 108 bytes");

// OrvixEngine.MeshSubsetCombineUtility/SubMeshInstance.
struct ManagedSubMeshInstance
{
    int32_t meshID;
    int32_t vertexOffset;
    int32_t gameObjectID; // not read
    int32_t subMeshIndex;
    Matrix4x4f transform;
};
// Four integers (16) and a matrix (64) make 80.
static_assert(sizeof(ManagedSubMeshInstance) == 80, "SubMeshInstance is 80 bytes");

// ID 0 stands for no mesh and gives null without a lookup.
Mesh* DereferenceMesh(int instanceID) { return instanceID != 0 ? PPtr<Mesh>(instanceID).Dereference() : nullptr; }

// Copies element i of a managed array of T (elements may be unaligned).
template<class T>
T ReadElement(ScriptingArrayPtr array, size_t i)
{
    T value;
    // memcpy avoids reading through a misaligned T pointer. T must be trivially copyable, and
    // sizeof(T) is also the array stride: element 2 of a CombineInstance array starts 144 bytes
    // in.
    memcpy(&value, GetScriptingArrayElementPtr(array, i, sizeof(T)), sizeof(T));
    return value;
}

// Lets the callers size their records from a null array as if it were empty, so their loops don't
// run.
size_t Length(ScriptingArrayPtr array) { return array != nullptr ? GetScriptingArrayLength(array) : 0; }

void Mesh_CombineMeshes(ScriptingRef<Mesh> self, ScriptingArrayPtr combine, bool mergeSubMeshes, bool useMatrices)
{
    // The records are sized once and then filled by index, keeping the order of the managed array.
    CombineInstanceRecords records(Length(combine));
    for (size_t i = 0; i < records.size(); ++i)
    {
        const ManagedCombineInstance element = ReadElement<ManagedCombineInstance>(combine, i);
        records[i].subMeshIndex = element.subMeshIndex;
        records[i].transform = element.transform;
        records[i].mesh = DereferenceMesh(element.meshInstanceID);
    }
    if (Mesh* native = self.NativeOrRaise())
        (void)CombineMeshes(records, *native, mergeSubMeshes, useMatrices); // a refusal is logged; the script gets no answer
}

ScriptingRef<Mesh> CombineInstance_InternalGetMesh(int instanceID)
{
    return ObjectToScriptingObject(DereferenceMesh(instanceID));
}

// Builds the vertex half of a static batch and returns it as a new mesh; InternalCombineIndices
// adds the indices to an existing mesh in a separate call.
ScriptingRef<Mesh> StaticBatchingUtility_InternalCombineVertices(ScriptingArrayPtr meshes, ScriptingStringPtr meshName)
{
    CombineInstanceRecords records(Length(meshes));
    for (size_t i = 0; i < records.size(); ++i)
    {
        const ManagedMeshInstance element = ReadElement<ManagedMeshInstance>(meshes, i);
        records[i].mesh = DereferenceMesh(element.meshID);
        // The extra streams mesh is optional: an ID of 0 leaves this pointer null.
        records[i].vertexStreamsMesh = DereferenceMesh(element.extraStreamsMeshID);
        records[i].transform = element.transform;
        records[i].lightmapScaleOffset = element.lightmapScaleOffset;
        records[i].realtimeLightmapScaleOffset = element.realtimeLightmapScaleOffset;
    }
    Mesh* mesh = CreateMeshFromCode(kAwakeDefault, kMemBaseObject);
    if (mesh == nullptr)
        return nullptr;
    // Held in a local so that c_str() stays valid for both uses below.
    const EngineString name = ScriptingStringToCpp(meshName);
    // A refusal (too many vertices) is logged and leaves the new mesh empty.
    if (!CombineMeshVertices(records, name.c_str(), *mesh, true))
        mesh->SetName(name.c_str());
    // Reached after a refusal too, so the script then receives a named but empty mesh and not
    // null.
    return ObjectToScriptingObject(mesh);
}

void StaticBatchingUtility_InternalCombineIndices(ScriptingArrayPtr submeshes, ScriptingRef<Mesh> combinedMesh)
{
    CombineInstanceRecords records(Length(submeshes));
    for (size_t i = 0; i < records.size(); ++i)
    {
        const ManagedSubMeshInstance element = ReadElement<ManagedSubMeshInstance>(submeshes, i);
        records[i].mesh = DereferenceMesh(element.meshID);
        records[i].vertexOffset = element.vertexOffset;
        records[i].subMeshIndex = element.subMeshIndex;
        records[i].transform = element.transform;
    }
    // Looked up after the records are built but before any mesh is changed; if it is missing, the
    // records are simply dropped.
    Mesh* mesh = NativeOrRaise<Mesh>(combinedMesh);
    if (mesh == nullptr)
        return;
    CombineMeshIndices(records, *mesh, false, true);
    // From here on the script getters that check readability log an error and return empty arrays
    // for this mesh. The flags are set before the hook below, so the hook runs with the indices
    // and both flags in their final state.
    mesh->SetIsReadable(false);
    mesh->SetKeepIndices(true);
    mesh->OnCreatedOrLoaded(kAwakeDefault);
}
}

void RegisterInternalCalls_OrvixEngineCombine()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Mesh::CombineMeshes", &Mesh_CombineMeshes),
        BindInternalCall("OrvixEngine.CombineInstance::InternalGetMesh", &CombineInstance_InternalGetMesh),
        BindInternalCall("OrvixEngine.StaticBatchingUtility::InternalCombineVertices",
                         &StaticBatchingUtility_InternalCombineVertices),
        BindInternalCall("OrvixEngine.StaticBatchingUtility::InternalCombineIndices",
                         &StaticBatchingUtility_InternalCombineIndices),
    };
    // Passes the entry count, not the byte size.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
