// Internal calls of OrvixEngine.Mesh and OrvixEngine.MeshFilter. A managed
// object whose native object is gone raises the null-reference exception.
// Calls that read or write vertex channels or indices, or recompute bounds
// or normals, refuse an unreadable mesh with a logged error and an empty
// result.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Mesh/VertexData.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/ScriptBindings/Meshes/RenderingBindingHelpers.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// The readability gate: `format` holds one %s for the mesh's name.
bool CanAccessFromScript(const Mesh& mesh, const char* format)
{
    // A readable mesh passes without logging, so callers can use the gate directly as a condition.
    if (mesh.GetIsReadable())
        return true;
    // snprintf writes at most 255 characters and a terminator, so a very long mesh name shortens
    // the message and can't overrun the buffer.
    char message[256];
    snprintf(message, sizeof(message), format, mesh.GetName());
    ErrorString(message);
    return false;
}

// The per-vertex arrays scripts read and write, with what each needs.
enum MeshArray
{
    // The values are used as indices into kMeshArrays, so a new entry needs a row at the same
    // position there. The four UV entries must stay consecutive, because the UV channel number is
    // computed by subtracting kArrayUV0.
    kArrayVertices,
    kArrayNormals,
    kArrayTangents,
    kArrayUV0,
    kArrayUV1,
    kArrayUV2,
    kArrayUV3,
    kArrayColors,
    kArrayColors32,
};

struct MeshArrayInfo
{
    // A format string for CanAccessFromScript, with its one %s for the mesh name.
    const char* gateMessage;
    int channel;
    // Bytes per element in the managed array, which must equal the size of the C++ type that the
    // switches below cast to.
    size_t elementSize;
    // A pointer to member, not a class: the table stays constant, and CommonClass reads the actual
    // class from the MonoManager at each call.
    ScriptingClassPtr CommonScriptingClasses::*elementClass;
};

// Rows follow the order of MeshArray. The sizes are 12 for three floats, 16 for four, 8 for two
// and 4 for a packed colour. For example, kArrayUV2 is 5, and row 5 holds channel UV0 + 2 with the
// script-side name uv3. The last two rows share the Color channel and differ in element format
// alone.
const MeshArrayInfo kMeshArrays[] = {
    {"Not allowed to access vertices on mesh '%s'", VertexChannel::Position, 12, &CommonScriptingClasses::vector3},
    {"Not allowed to access normals on mesh '%s'", VertexChannel::Normal, 12, &CommonScriptingClasses::vector3},
    {"Not allowed to access tangents on mesh '%s'", VertexChannel::Tangent, 16, &CommonScriptingClasses::vector4},
    {"Not allowed to access uv on mesh '%s'", VertexChannel::UV0, 8, &CommonScriptingClasses::vector2},
    {"Not allowed to access uv2 on mesh '%s'", VertexChannel::UV0 + 1, 8, &CommonScriptingClasses::vector2},
    {"Not allowed to access uv3 on mesh '%s'", VertexChannel::UV0 + 2, 8, &CommonScriptingClasses::vector2},
    {"Not allowed to access uv4 on mesh '%s'", VertexChannel::UV0 + 3, 8, &CommonScriptingClasses::vector2},
    {"Not allowed to access colors on mesh '%s'", VertexChannel::Color, 16, &CommonScriptingClasses::color},
    {"Not allowed to access colors on mesh '%s'", VertexChannel::Color, 4, &CommonScriptingClasses::color32},
};

ScriptingClassPtr CommonClass(ScriptingClassPtr CommonScriptingClasses::*member)
{
    return GetMonoManager().GetCommonClasses().*member;
}

// The first element and the length of a managed array; null and 0 for a
// null or empty one.
const void* ArrayElements(ScriptingArrayPtr array, size_t elementSize, uint32_t* count)
{
    *count = static_cast<uint32_t>(GetScriptingArrayLength(array));
    // An empty array has no element 0 to point at, so null is returned and the address is not
    // asked for.
    return *count != 0 ? GetScriptingArrayElementPtr(array, 0, elementSize) : nullptr;
}

// A new array of the mesh's channel, one element per vertex; empty when the
// mesh is unreadable or lacks the channel.
ScriptingArrayPtr GetMeshArray(ScriptingRef<Mesh> self, MeshArray which)
{
    // A missing native object gives null along with the exception, while the refusals further down
    // give an empty array.
    Mesh* mesh = self.NativeOrRaise();
    if (mesh == nullptr)
        return nullptr;
    const MeshArrayInfo& info = kMeshArrays[which];
    // The gate is tested first, so an unreadable mesh logs its error whether or not it has the
    // channel. A readable mesh that lacks the channel gives an empty array without logging.
    const bool present = CanAccessFromScript(*mesh, info.gateMessage) && mesh->GetVertexData().HasChannel(info.channel);
    const size_t count = present ? static_cast<size_t>(mesh->GetVertexCount()) : 0;
    // Allocated even for a count of 0, so that a script gets an array it can take the length of.
    ScriptingArrayPtr array = ScriptingArrayNew(CommonClass(info.elementClass), info.elementSize, count);
    if (array == nullptr || count == 0)
        return array;
    // The extractors write directly into the managed array's storage. It has exactly one element
    // per vertex, so they must write no more than GetVertexCount() elements.
    void* out = GetScriptingArrayElementPtr(array, 0, info.elementSize);
    switch (which)
    {
        case kArrayVertices: mesh->ExtractVertices(static_cast<Vector3f*>(out)); break;
        case kArrayNormals: mesh->ExtractNormals(static_cast<Vector3f*>(out)); break;
        case kArrayTangents: mesh->ExtractTangents(static_cast<Vector4f*>(out)); break;
        case kArrayUV0:
        case kArrayUV1:
        case kArrayUV2:
        // The subtraction gives the UV set, for instance 3 for kArrayUV3. The 2 asks for two
        // floats per vertex, which matches the 8-byte elements of the array.
        case kArrayUV3: mesh->ExtractUV(which - kArrayUV0, static_cast<float*>(out), 2); break;
        case kArrayColors: mesh->ExtractColors(static_cast<ColorRGBAf*>(out)); break;
        case kArrayColors32: mesh->ExtractColors32(static_cast<ColorRGBA32*>(out)); break;
    }
    return array;
}

// The mesh checks the length; a null array counts as empty.
void SetMeshArray(ScriptingRef<Mesh> self, ScriptingArrayPtr value, MeshArray which)
{
    Mesh* mesh = self.NativeOrRaise();
    if (mesh == nullptr)
        return;
    const MeshArrayInfo& info = kMeshArrays[which];
    // Gated like the getter, but without asking HasChannel, so scripts may assign to a channel the
    // mesh does not have yet.
    if (!CanAccessFromScript(*mesh, info.gateMessage))
        return;
    uint32_t count = 0;
    // `data` points into the managed array and is not a copy. The count is in elements, not bytes.
    const void* data = ArrayElements(value, info.elementSize, &count);
    switch (which)
    {
        case kArrayVertices: mesh->SetVertices(static_cast<const Vector3f*>(data), count); break;
        case kArrayNormals: mesh->SetNormals(static_cast<const Vector3f*>(data), count); break;
        case kArrayTangents: mesh->SetTangents(static_cast<const Vector4f*>(data), count); break;
        case kArrayUV0:
        case kArrayUV1:
        case kArrayUV2:
        // The same mapping from enum to UV set as in GetMeshArray; the two switches have to be
        // extended together.
        case kArrayUV3: mesh->SetUV(which - kArrayUV0, static_cast<const Vector2f*>(data), count); break;
        case kArrayColors: mesh->SetColors(static_cast<const ColorRGBAf*>(data), count); break;
        case kArrayColors32: mesh->SetColors32(static_cast<const ColorRGBA32*>(data), count); break;
    }
}

ScriptingArrayPtr IndicesToScriptingArray(const std::vector<uint32_t>& indices)
{
    // Scripts see indices as signed 32-bit integers, while the mesh works with unsigned ones of
    // the same size.
    return IntVectorToScriptingArray(indices, GetMonoManager().GetCommonClasses().systemInt32);
}

// The three index setters share one checked store.
void SetMeshIndices(Mesh& mesh, ScriptingArrayPtr indices, int topology, int submesh)
{
    uint32_t count = 0;
    // The managed ints are reinterpreted as unsigned without a copy, so an index of -1 reaches the
    // mesh as 4294967295.
    const uint32_t* data = static_cast<const uint32_t*>(ArrayElements(indices, sizeof(uint32_t), &count));
    // A negative submesh wraps to a huge index, which the mesh refuses.
    mesh.SetIndicesFromInts(static_cast<size_t>(static_cast<uint32_t>(submesh)), data, count, topology);
}

// Copies a vector of fixed-size records into a new array of `klass`.
template<class T>
ScriptingArrayPtr RecordsToScriptingArray(const std::vector<T>& records, ScriptingClassPtr klass)
{
    // The elements of `klass` must be sizeof(T) bytes with the same layout as T, since the records
    // are copied as one block.
    ScriptingArrayPtr array = ScriptingArrayNew(klass, sizeof(T), records.size());
    // With no records there is no first element to address, so the copy is skipped and the empty
    // array is returned.
    if (array != nullptr && !records.empty())
        std::memcpy(GetScriptingArrayElementPtr(array, 0, sizeof(T)), records.data(), records.size() * sizeof(T));
    return array;
}
}

// The mesh being constructed is bound to a new empty mesh before its created
// hook runs, so the hook sees its managed object.
void Mesh_CUSTOM_Internal_Create(ScriptingRef<Mesh> mono)
{
    Mesh* mesh = NewObjectWithLabel<Mesh>(kMemBaseObject);
    // If the mesh can't be made or gets no instance ID, nothing is bound to the managed object.
    if (mesh == nullptr || Object::AssignNewInstanceID(mesh) == nullptr)
        return;
    // Reset comes first so that both the binding and the hook meet a mesh in its default state.
    mesh->Reset();
    BindScriptingObject(mono, mesh);
    mesh->OnCreatedOrLoaded(kAwakeInstantiated);
}

void Mesh_CUSTOM_Clear(ScriptingRef<Mesh> self, bool keepVertexLayout)
{
    // Not behind the readability gate, so an unreadable mesh can be cleared too.
    if (Mesh* mesh = self.NativeOrRaise())
        mesh->Clear(keepVertexLayout);
}

// isReadable and canAccess are two script names for the same flag, the one tested by
// CanAccessFromScript.
ORVIX_BINDING_GET(Mesh, Mesh_Get_Custom_PropIsReadable, bool, native->GetIsReadable())
ORVIX_BINDING_GET(Mesh, Mesh_Get_Custom_PropCanAccess, bool, native->GetIsReadable())

ScriptingArrayOf<Vector3f> Mesh_Get_Custom_PropVertices(ScriptingRef<Mesh> self)
{
    // This and the accessors below add just the typed signature. The lookup, the gate and the copy
    // happen in GetMeshArray and SetMeshArray, steered by the enum value. The array is a fresh
    // copy, so changing its elements in a script does not alter the mesh until it is assigned
    // back.
    return GetMeshArray(self, kArrayVertices);
}

void Mesh_Set_Custom_PropVertices(ScriptingRef<Mesh> self, ScriptingArrayOf<Vector3f> value)
{
    SetMeshArray(self, value, kArrayVertices);
}

ScriptingArrayOf<Vector3f> Mesh_Get_Custom_PropNormals(ScriptingRef<Mesh> self)
{
    return GetMeshArray(self, kArrayNormals);
}

void Mesh_Set_Custom_PropNormals(ScriptingRef<Mesh> self, ScriptingArrayOf<Vector3f> value)
{
    SetMeshArray(self, value, kArrayNormals);
}

ScriptingArrayOf<Vector4f> Mesh_Get_Custom_PropTangents(ScriptingRef<Mesh> self)
{
    return GetMeshArray(self, kArrayTangents);
}

void Mesh_Set_Custom_PropTangents(ScriptingRef<Mesh> self, ScriptingArrayOf<Vector4f> value)
{
    SetMeshArray(self, value, kArrayTangents);
}

ScriptingArrayOf<Vector2f> Mesh_Get_Custom_PropUv(ScriptingRef<Mesh> self)
{
    return GetMeshArray(self, kArrayUV0);
}

void Mesh_Set_Custom_PropUv(ScriptingRef<Mesh> self, ScriptingArrayOf<Vector2f> value)
{
    SetMeshArray(self, value, kArrayUV0);
}

ScriptingArrayOf<Vector2f> Mesh_Get_Custom_PropUv2(ScriptingRef<Mesh> self)
{
    // Script names count from one and the enum from zero: uv is kArrayUV0, uv2 is kArrayUV1, uv3
    // is kArrayUV2 and uv4 is kArrayUV3.
    return GetMeshArray(self, kArrayUV1);
}

void Mesh_Set_Custom_PropUv2(ScriptingRef<Mesh> self, ScriptingArrayOf<Vector2f> value)
{
    SetMeshArray(self, value, kArrayUV1);
}

ScriptingArrayOf<Vector2f> Mesh_Get_Custom_PropUv3(ScriptingRef<Mesh> self)
{
    return GetMeshArray(self, kArrayUV2);
}

void Mesh_Set_Custom_PropUv3(ScriptingRef<Mesh> self, ScriptingArrayOf<Vector2f> value)
{
    SetMeshArray(self, value, kArrayUV2);
}

ScriptingArrayOf<Vector2f> Mesh_Get_Custom_PropUv4(ScriptingRef<Mesh> self)
{
    return GetMeshArray(self, kArrayUV3);
}

void Mesh_Set_Custom_PropUv4(ScriptingRef<Mesh> self, ScriptingArrayOf<Vector2f> value)
{
    SetMeshArray(self, value, kArrayUV3);
}

ScriptingArrayOf<ColorRGBAf> Mesh_Get_Custom_PropColors(ScriptingRef<Mesh> self)
{
    // colors and colors32 go through the same vertex channel, here as four floats per vertex and
    // there as four bytes.
    return GetMeshArray(self, kArrayColors);
}

void Mesh_Set_Custom_PropColors(ScriptingRef<Mesh> self, ScriptingArrayOf<ColorRGBAf> value)
{
    SetMeshArray(self, value, kArrayColors);
}

ScriptingArrayOf<ColorRGBA32> Mesh_Get_Custom_PropColors32(ScriptingRef<Mesh> self)
{
    return GetMeshArray(self, kArrayColors32);
}

void Mesh_Set_Custom_PropColors32(ScriptingRef<Mesh> self, ScriptingArrayOf<ColorRGBA32> value)
{
    SetMeshArray(self, value, kArrayColors32);
}

// Bounds cross by reference, so the setter's `value` is a pointer and is dereferenced. Neither
// accessor checks readability, unlike RecalculateBounds below.
ORVIX_BINDING_GET_REF(Mesh, Mesh_CUSTOM_INTERNAL_get_bounds, AABB, native->GetLocalAABB())
ORVIX_BINDING_SET_REF(Mesh, Mesh_CUSTOM_INTERNAL_set_bounds, AABB, native->SetBounds(*value))

void Mesh_CUSTOM_RecalculateBounds(ScriptingRef<Mesh> self)
{
    Mesh* mesh = self.NativeOrRaise();
    // The null test has to come first, as the gate takes a reference to the mesh.
    if (mesh != nullptr && CanAccessFromScript(*mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh->RecalculateBounds();
}

void Mesh_CUSTOM_RecalculateNormals(ScriptingRef<Mesh> self)
{
    Mesh* mesh = self.NativeOrRaise();
    if (mesh != nullptr && CanAccessFromScript(*mesh, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh->RecalculateNormals();
}

// Kept for old scripts; the mesh is always in its drawing order.
void Mesh_CUSTOM_Optimize(ScriptingRef<Mesh> self)
{
    // The result is ignored on purpose: the lookup still raises the exception when the native
    // object is gone.
    self.NativeOrRaise();
}

ScriptingArrayOf<int> Mesh_Get_Custom_PropTriangles(ScriptingRef<Mesh> self)
{
    Mesh* mesh = self.NativeOrRaise();
    if (mesh == nullptr)
        return nullptr;
    // Stays empty when the gate refuses, so the script receives an empty array and not null.
    std::vector<uint32_t> triangles;
    if (CanAccessFromScript(*mesh, "Not allowed to access triangles on mesh '%s'"))
        mesh->GetTriangles(triangles);
    return IndicesToScriptingArray(triangles);
}

void Mesh_Set_Custom_PropTriangles(ScriptingRef<Mesh> self, ScriptingArrayOf<int> value)
{
    Mesh* mesh = self.NativeOrRaise();
    if (mesh == nullptr || !CanAccessFromScript(*mesh, "Not allowed to access triangles on mesh '%s'"))
        return;
    // Reduces the mesh to one submesh before storing, so index 0 refers to the whole list.
    // Assigning triangles therefore replaces any division into submeshes; SetTriangles is the call
    // that fills one submesh and leaves the count alone.
    mesh->SetSubMeshCount(1, false);
    SetMeshIndices(*mesh, value, kMeshTopologyTriangles, 0);
}

ScriptingArrayOf<int> Mesh_CUSTOM_GetTriangles(ScriptingRef<Mesh> self, int submesh)
{
    Mesh* mesh = self.NativeOrRaise();
    if (mesh == nullptr)
        return nullptr;
    std::vector<uint32_t> triangles;
    // The cast turns a negative submesh into a very large index, for example -1 into 4294967295,
    // so it can't pass as a low one.
    if (CanAccessFromScript(*mesh, "Not allowed to call GetTriangles() on mesh '%s'"))
        mesh->GetSubMeshTriangles(static_cast<uint32_t>(submesh), triangles);
    return IndicesToScriptingArray(triangles);
}

void Mesh_CUSTOM_SetTriangles(ScriptingRef<Mesh> self, ScriptingArrayOf<int> triangles, int submesh)
{
    Mesh* mesh = self.NativeOrRaise();
    // The submesh is passed on as a signed int; SetMeshIndices does the conversion to unsigned.
    if (mesh != nullptr && CanAccessFromScript(*mesh, "Not allowed to call SetTriangles() on mesh '%s'"))
        SetMeshIndices(*mesh, triangles, kMeshTopologyTriangles, submesh);
}

ScriptingArrayOf<int> Mesh_CUSTOM_GetIndices(ScriptingRef<Mesh> self, int submesh)
{
    Mesh* mesh = self.NativeOrRaise();
    if (mesh == nullptr)
        return nullptr;
    std::vector<uint32_t> indices;
    // Reads the submesh's indices through GetIndices, where the call above uses
    // GetSubMeshTriangles.
    if (CanAccessFromScript(*mesh, "Not allowed to call GetIndices() on mesh '%s'"))
        mesh->GetIndices(static_cast<uint32_t>(submesh), indices);
    return IndicesToScriptingArray(indices);
}

void Mesh_CUSTOM_SetIndices(ScriptingRef<Mesh> self, ScriptingArrayOf<int> indices, ScriptingEnum<ManagedEnum::MeshTopology> topology, int submesh)
{
    Mesh* mesh = self.NativeOrRaise();
    // The topology comes from the script and is passed on as given; SetTriangles is the same store
    // with triangles fixed.
    if (mesh != nullptr && CanAccessFromScript(*mesh, "Not allowed to call SetIndices() on mesh '%s'"))
        SetMeshIndices(*mesh, indices, topology, submesh);
}

ScriptingEnum<ManagedEnum::MeshTopology> Mesh_CUSTOM_GetTopology(ScriptingRef<Mesh> self, int submesh)
{
    Mesh* mesh = self.NativeOrRaise();
    if (mesh == nullptr)
        return 0;
    // One unsigned comparison covers both ends: -1 becomes 4294967295 and fails just like an index
    // equal to the count. It must stay ahead of GetSubMesh below, which is called with the index
    // unchecked.
    if (static_cast<uint32_t>(submesh) >= mesh->GetSubMeshCount())
    {
        ErrorString("Failed getting topology. Submesh index is out of bounds.");
        // The script gets 0 together with the logged error; no exception is raised for a bad
        // submesh here.
        return 0;
    }
    return mesh->GetSubMesh(static_cast<size_t>(submesh)).topology;
}

// Counts can be read from an unreadable mesh, as they don't pass the gate.
ORVIX_BINDING_GET(Mesh, Mesh_Get_Custom_PropVertexCount, int, native->GetVertexCount())
ORVIX_BINDING_GET(Mesh, Mesh_Get_Custom_PropSubMeshCount, int, native->GetSubMeshCount())

// The most submeshes a script may ask for. Each one is a record made at
// once, so a count near the int limit would try to allocate tens of
// gigabytes and end the player; no renderer draws this many materials.
const int kMaxScriptSubMeshCount = 1 << 20;

void Mesh_Set_Custom_PropSubMeshCount(ScriptingRef<Mesh> self, int value)
{
    Mesh* mesh = self.NativeOrRaise();
    if (mesh == nullptr)
        return;
    // Must be refused before the cast to size_t below, which would turn -1 into the largest
    // possible count.
    if (value < 0)
    {
        ErrorString("subMeshCount can't be set to negative value");
        return;
    }
    // The limit itself is allowed: 1048576 passes and 1048577 is refused. A refused value leaves
    // the mesh unchanged.
    if (value > kMaxScriptSubMeshCount)
    {
        ErrorString(("subMeshCount can't be set above " + std::to_string(kMaxScriptSubMeshCount)).c_str());
        return;
    }
    // Both checks have passed, so the value lies between 0 and the limit and the cast keeps it.
    mesh->SetSubMeshCount(static_cast<size_t>(value), true);
}

ScriptingArrayPtr Mesh_Get_Custom_PropBoneWeights(ScriptingRef<Mesh> self)
{
    Mesh* mesh = self.NativeOrRaise();
    if (mesh == nullptr)
        return nullptr;
    // Copies the skin records as they are, so BoneInfluence has to match the layout of the managed
    // boneWeight class. The gate is not applied here or to the bind poses.
    return RecordsToScriptingArray(mesh->GetSharedMeshData().m_Skin, GetMonoManager().GetCommonClasses().boneWeight);
}

void Mesh_Set_Custom_PropBoneWeights(ScriptingRef<Mesh> self, ScriptingArrayPtr value)
{
    Mesh* mesh = self.NativeOrRaise();
    if (mesh == nullptr)
        return;
    uint32_t count = 0;
    const void* data = ArrayElements(value, sizeof(BoneInfluence), &count);
    // A null or empty array arrives as a null pointer and a count of 0.
    mesh->SetBoneWeights(static_cast<const BoneInfluence*>(data), count);
}

ScriptingArrayOf<Matrix4x4f> Mesh_Get_Custom_PropBindposes(ScriptingRef<Mesh> self)
{
    Mesh* mesh = self.NativeOrRaise();
    if (mesh == nullptr)
        return nullptr;
    // One matrix per stored bind pose, in the stored order; a mesh without any gives an empty
    // array.
    return RecordsToScriptingArray(mesh->GetSharedMeshData().m_BindPose, GetMonoManager().GetCommonClasses().matrix4x4);
}

void Mesh_Set_Custom_PropBindposes(ScriptingRef<Mesh> self, ScriptingArrayOf<Matrix4x4f> value)
{
    Mesh* mesh = self.NativeOrRaise();
    if (mesh == nullptr)
        return;
    uint32_t count = 0;
    const void* data = ArrayElements(value, sizeof(Matrix4x4f), &count);
    // The count is the number of matrices in the array; it is not compared with the bone weights
    // at this level.
    mesh->SetBindposes(static_cast<const Matrix4x4f*>(data), count);
}

void Mesh_CUSTOM_MarkDynamic(ScriptingRef<Mesh> self)
{
    Mesh* mesh = self.NativeOrRaise();
    // An unreadable mesh is skipped without a message, unlike the calls that go through
    // CanAccessFromScript.
    if (mesh != nullptr && mesh->GetIsReadable())
        mesh->MarkDynamic();
}

void Mesh_CUSTOM_UploadMeshData(ScriptingRef<Mesh> self, bool markNoLongerReadable)
{
    Mesh* mesh = self.NativeOrRaise();
    // Also silent for an unreadable mesh, so once a mesh has lost its readability further calls do
    // nothing.
    if (mesh != nullptr && mesh->GetIsReadable())
        mesh->UploadMeshData(markNoLongerReadable);
}

// Blend-shape names are not behind the readability gate.
ORVIX_BINDING_GET(Mesh, Mesh_Get_Custom_PropBlendShapeCount, int, native->GetBlendShapeData().GetChannelCount())

ScriptingStringPtr Mesh_CUSTOM_GetBlendShapeName(ScriptingRef<Mesh> self, int index)
{
    // The BEGIN and END guards bracket the body as a pair, so an edit must keep both. The return
    // after END provides the answer when the body doesn't finish with one of its own.
    ORVIX_ICALL_GUARD_BEGIN
    Mesh* mesh = self.NativeOrRaise();
    if (mesh == nullptr)
        return nullptr;
    const BlendShapeData& shapes = mesh->GetBlendShapeData();
    // Valid indices run from 0 to the channel count minus one, so a mesh without blend shapes
    // refuses any index. Unlike the submesh calls, a bad index raises an exception and is not
    // merely logged.
    if (index < 0 || index >= shapes.GetChannelCount())
    {
        RaiseArgumentException("Blend shape data index out of range.");
        return nullptr;
    }
    return ScriptingStringNew(shapes.GetChannelName(index));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

int Mesh_CUSTOM_GetBlendShapeIndex(ScriptingRef<Mesh> self, ScriptingStringPtr name)
{
    // With no native mesh the body falls through to the -1 at the end, after the lookup has raised
    // its exception. The converted name is a temporary that lives until the whole return
    // expression is done, so its c_str() is valid during the search.
    ORVIX_ICALL_GUARD_BEGIN
    if (Mesh* mesh = self.NativeOrRaise())
        return mesh->GetBlendShapeData().GetChannelIndex(ScriptingStringToCpp(name).c_str());
    ORVIX_ICALL_GUARD_END
    return -1;
}

// The mesh pair works on the filter's instantiated mesh: the setter resolves the script object to
// a native one and casts it to Mesh at once. The sharedMesh pair works on the stored reference:
// its setter passes an instance ID wrapped in a PPtr, and a null script value becomes ID 0, which
// clears the reference. Keep the pairs apart, as swapping their calls would change which mesh a
// script edits.
ORVIX_BINDING_GET(MeshFilter, MeshFilter_Get_Custom_PropMesh, ScriptingRef<Mesh>,
                  ObjectToScriptingObject(native->GetInstantiatedMesh()))
ORVIX_BINDING_SET(MeshFilter, MeshFilter_Set_Custom_PropMesh, ScriptingRef<Mesh>,
                  native->SetInstantiatedMesh(ObjectCast<Mesh>(ScriptingObjectToObject(value))))
ORVIX_BINDING_GET(MeshFilter, MeshFilter_Get_Custom_PropSharedMesh, ScriptingRef<Mesh>,
                  ObjectToScriptingObject(native->GetMeshPPtr().Dereference()))
ORVIX_BINDING_SET(MeshFilter, MeshFilter_Set_Custom_PropSharedMesh, ScriptingRef<Mesh>,
                  native->SetSharedMesh(PPtr<Mesh>(value != nullptr ? GetInstanceIDFromScriptingObject(value) : 0)))


void RegisterInternalCalls_OrvixEngineMesh()
{
    // The strings are the names the runtime looks up, so they must match the managed declarations
    // exactly. Read-only properties such as vertexCount and blendShapeCount have a get_ entry
    // alone. The bounds accessors are registered as INTERNAL_get_bounds and INTERNAL_set_bounds
    // because they pass the value by reference.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Mesh::Internal_Create", &Mesh_CUSTOM_Internal_Create),
        BindInternalCall("OrvixEngine.Mesh::Clear", &Mesh_CUSTOM_Clear),
        BindInternalCall("OrvixEngine.Mesh::get_isReadable", &Mesh_Get_Custom_PropIsReadable),
        BindInternalCall("OrvixEngine.Mesh::get_canAccess", &Mesh_Get_Custom_PropCanAccess),
        ORVIX_BIND_PROPERTY("OrvixEngine.Mesh", "vertices", Mesh_Get_Custom_PropVertices, Mesh_Set_Custom_PropVertices),
        ORVIX_BIND_PROPERTY("OrvixEngine.Mesh", "normals", Mesh_Get_Custom_PropNormals, Mesh_Set_Custom_PropNormals),
        ORVIX_BIND_PROPERTY("OrvixEngine.Mesh", "tangents", Mesh_Get_Custom_PropTangents, Mesh_Set_Custom_PropTangents),
        ORVIX_BIND_PROPERTY("OrvixEngine.Mesh", "uv", Mesh_Get_Custom_PropUv, Mesh_Set_Custom_PropUv),
        ORVIX_BIND_PROPERTY("OrvixEngine.Mesh", "uv2", Mesh_Get_Custom_PropUv2, Mesh_Set_Custom_PropUv2),
        ORVIX_BIND_PROPERTY("OrvixEngine.Mesh", "uv3", Mesh_Get_Custom_PropUv3, Mesh_Set_Custom_PropUv3),
        ORVIX_BIND_PROPERTY("OrvixEngine.Mesh", "uv4", Mesh_Get_Custom_PropUv4, Mesh_Set_Custom_PropUv4),
        ORVIX_BIND_PROPERTY("OrvixEngine.Mesh", "colors", Mesh_Get_Custom_PropColors, Mesh_Set_Custom_PropColors),
        ORVIX_BIND_PROPERTY("OrvixEngine.Mesh", "colors32", Mesh_Get_Custom_PropColors32, Mesh_Set_Custom_PropColors32),
        ORVIX_BIND_PROPERTY("OrvixEngine.Mesh", "triangles", Mesh_Get_Custom_PropTriangles,
                            Mesh_Set_Custom_PropTriangles),
        ORVIX_BIND_PROPERTY("OrvixEngine.Mesh", "subMeshCount", Mesh_Get_Custom_PropSubMeshCount,
                            Mesh_Set_Custom_PropSubMeshCount),
        ORVIX_BIND_PROPERTY("OrvixEngine.Mesh", "boneWeights", Mesh_Get_Custom_PropBoneWeights,
                            Mesh_Set_Custom_PropBoneWeights),
        ORVIX_BIND_PROPERTY("OrvixEngine.Mesh", "bindposes", Mesh_Get_Custom_PropBindposes,
                            Mesh_Set_Custom_PropBindposes),
        BindInternalCall("OrvixEngine.Mesh::INTERNAL_get_bounds", &Mesh_CUSTOM_INTERNAL_get_bounds),
        BindInternalCall("OrvixEngine.Mesh::INTERNAL_set_bounds", &Mesh_CUSTOM_INTERNAL_set_bounds),
        BindInternalCall("OrvixEngine.Mesh::RecalculateBounds", &Mesh_CUSTOM_RecalculateBounds),
        BindInternalCall("OrvixEngine.Mesh::RecalculateNormals", &Mesh_CUSTOM_RecalculateNormals),
        BindInternalCall("OrvixEngine.Mesh::Optimize", &Mesh_CUSTOM_Optimize),
        BindInternalCall("OrvixEngine.Mesh::GetTriangles", &Mesh_CUSTOM_GetTriangles),
        BindInternalCall("OrvixEngine.Mesh::SetTriangles", &Mesh_CUSTOM_SetTriangles),
        BindInternalCall("OrvixEngine.Mesh::GetIndices", &Mesh_CUSTOM_GetIndices),
        BindInternalCall("OrvixEngine.Mesh::SetIndices", &Mesh_CUSTOM_SetIndices),
        BindInternalCall("OrvixEngine.Mesh::GetTopology", &Mesh_CUSTOM_GetTopology),
        BindInternalCall("OrvixEngine.Mesh::get_vertexCount", &Mesh_Get_Custom_PropVertexCount),
        BindInternalCall("OrvixEngine.Mesh::MarkDynamic", &Mesh_CUSTOM_MarkDynamic),
        BindInternalCall("OrvixEngine.Mesh::UploadMeshData", &Mesh_CUSTOM_UploadMeshData),
        BindInternalCall("OrvixEngine.Mesh::get_blendShapeCount", &Mesh_Get_Custom_PropBlendShapeCount),
        BindInternalCall("OrvixEngine.Mesh::GetBlendShapeName", &Mesh_CUSTOM_GetBlendShapeName),
        BindInternalCall("OrvixEngine.Mesh::GetBlendShapeIndex", &Mesh_CUSTOM_GetBlendShapeIndex),
        BindInternalCall("OrvixEngine.MeshFilter::get_mesh", &MeshFilter_Get_Custom_PropMesh),
        BindInternalCall("OrvixEngine.MeshFilter::set_mesh", &MeshFilter_Set_Custom_PropMesh),
        BindInternalCall("OrvixEngine.MeshFilter::get_sharedMesh", &MeshFilter_Get_Custom_PropSharedMesh),
        BindInternalCall("OrvixEngine.MeshFilter::set_sharedMesh", &MeshFilter_Set_Custom_PropSharedMesh),
    };
    // The table is static and its length is taken from the array, so it outlives this call and
    // adding an entry above is all a new binding needs here.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
