/*
 * Holds a mesh's geometry in a reference-counted record and keeps everything derived from it in
 * step: bounds, cooked collision meshes, skin caches, device buffers and the users that listen for
 * changes. Writers first take a record of their own through UnshareMeshData, so other holders of
 * the old one keep seeing unchanged data, and each such step gives the mesh a new data version.
 * Loading fills a separate record, checks it and only then puts it in place of the mesh's own;
 * stored data that fails the check leaves an empty mesh. Class registration and the handle
 * allocator for live meshes are at the two ends.
 */
#include "Runtime/Meshes/Mesh/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Core/Allocator/HandleAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Math/Float4Lanes.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Meshes/Mesh/CompressedMesh.h"
#include "Runtime/Meshes/Mesh/IndexLanes.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Mesh/StoredAABB.h"
#include "Runtime/Serialization/Transfer/PackedBitVector.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
Object* MeshFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Mesh>(label);
}

// Numbers live meshes; main thread only, like mesh creation and cleanup.
// Freed with the class: a static's destructor runs after the engine's
// allocators are gone, which drop what is freed then.
HandleAllocator* g_MeshHandles = nullptr;

HandleAllocator& MeshHandles()
{
    // No lock guards this first-use creation; the main-thread rule is what keeps two allocators
    // from being made.
    if (g_MeshHandles == nullptr)
        g_MeshHandles = new HandleAllocator(kMemBaseObject);
    return *g_MeshHandles;
}

// Meshes are also made on loading threads.
uint64_t NextMeshDataVersion()
{
    // Counting before returning makes 1 the first version handed out, so 0 can stand for no
    // version seen. The counter is shared by all meshes, so two meshes do not get the same number.
    static std::atomic<uint64_t> version(0);
    return ++version;
}
}

// A new mesh has one empty submesh and counts as dirty in both vertices and indices, because
// nothing has been uploaded yet. The handle stays 0 until AcquireMeshHandle, which keeps
// construction usable on loading threads.
Mesh::Mesh(MemLabelIdentifier label)
    : NamedObject(label), m_SharedData(SharedMeshData::Create()), m_SubMeshes(1), m_MeshCompression(0),
      m_IsReadable(true), m_KeepVertices(false), m_KeepIndices(false), m_MeshUsageFlags(0), m_RootBoneNameHash(0),
      m_SkinBuffers(), m_MaxBoneIndex(-1), m_InstanceOwner(0), m_MeshHandle(0), m_ObjectUsers(this), m_DataVersion(NextMeshDataVersion()), m_VerticesDirty(true), m_IndicesDirty(true), m_Dynamic(false),
      m_UpdateHint(false), m_IndexBuffer(nullptr), m_VertexBuffers(), m_VertexStrides(), m_VertexLayout(nullptr),
      m_CollisionConvexMesh(nullptr), m_CollisionTriangleMesh(nullptr), m_CollisionMeshStale(false), m_CookAfterLoad(0)
{
}

Mesh::~Mesh()
{
    // The mesh handle is not returned here but in MainThreadCleanup, since the allocator belongs
    // to the main thread. The shared record goes last and survives if someone else still holds a
    // reference.
    ReleaseCollisionMeshes();
    ReleaseDeviceBuffers();
    if (m_SharedData != nullptr)
        m_SharedData->Release();
}

Mesh* Mesh::Create()
{
    Mesh* mesh = NewObjectWithLabel<Mesh>(kMemBaseObject);
    // The mesh needs an instance ID before Reset and the created message run; without one, null is
    // returned, so callers must test the result.
    if (mesh == nullptr || Object::AssignNewInstanceID(mesh) == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->OnCreatedOrLoaded(kAwakeInstantiated);
    return mesh;
}

// The users forget the mesh before it goes; they unlink themselves or are
// unlinked here.
void Mesh::MainThreadCleanup()
{
    m_ObjectUsers.SendMessage(kOnDidModifyMeshDelete);
    m_ObjectUsers.Clear();
    ReleaseMeshHandle();
    ReleaseCollisionMeshes();
    ReleaseDeviceBuffers();
    m_VertexLayout = nullptr;
    // With the device buffers gone, both flags say that nothing uploaded matches the CPU data any
    // more.
    m_VerticesDirty = m_IndicesDirty = true;
    NamedObject::MainThreadCleanup();
}

void Mesh::AcquireMeshHandle()
{
    // Zero means no handle, so repeated calls keep the number the mesh already has.
    if (m_MeshHandle == 0)
        m_MeshHandle = MeshHandles().AllocateIndex();
}

void Mesh::ReleaseMeshHandle()
{
    // The allocator may already have been deleted by the class cleanup; the number then needs no
    // return, and going through MeshHandles() here would create a new allocator.
    if (m_MeshHandle != 0 && g_MeshHandles != nullptr)
        g_MeshHandles->FreeIndex(m_MeshHandle);
    m_MeshHandle = 0;
}

int Mesh::GetVertexCount() const { return static_cast<int>(m_SharedData->m_VertexData.GetVertexCount()); }
uint32_t Mesh::GetChannelMask() const { return m_SharedData->m_VertexData.GetChannelMask(); }
const VertexData& Mesh::GetVertexData() const { return m_SharedData->m_VertexData; }

SharedMeshData& Mesh::AcquireSharedMeshData()
{
    // The caller owns this reference and must release it. While it is held, UnshareMeshData gives
    // the mesh a copy before any write, so the caller's view stays as it was.
    m_SharedData->AddRef();
    return *m_SharedData;
}

SharedMeshData& Mesh::UnshareMeshData()
{
    // The version changes even when no copy is made, because the caller asks for this record in
    // order to write to it.
    m_DataVersion = NextMeshDataVersion();
    // With a count of 2, the mesh takes a copy and the old record drops to 1 for its other holder.
    // Pointers and iterators taken from the mesh before this call may then refer to the old
    // record, so fetch them again afterwards.
    if (m_SharedData->GetRefCount() != 1)
    {
        SharedMeshData* copy = SharedMeshData::CreateCopy(*m_SharedData);
        m_SharedData->Release();
        m_SharedData = copy;
    }
    return *m_SharedData;
}

void Mesh::NotifyObjectUsers(const MessageDescriptor& message) { m_ObjectUsers.SendMessage(message); }

// Takes one bit per changed vertex channel. All flags are set before the users are told, so a user
// that reacts at once already sees the new state.
void Mesh::MarkDataChanged(uint32_t changedChannels, bool indicesChanged)
{
    m_DataVersion = NextMeshDataVersion();
    if (changedChannels != 0)
        m_VerticesDirty = true;
    if (indicesChanged)
        m_IndicesDirty = true;
    // Collision shapes and bone bounds depend on positions and indices only. A change of colours
    // alone marks the vertices dirty but keeps both caches.
    const uint32_t positionBit = 1u << VertexChannel::Position;
    if ((changedChannels & positionBit) != 0 || indicesChanged)
    {
        // The cooked meshes are only marked here, not released; with none cached there is nothing
        // to be stale.
        if (m_CollisionConvexMesh != nullptr || m_CollisionTriangleMesh != nullptr)
            m_CollisionMeshStale = true;
        m_CachedBonesBounds.clear();
    }
    NotifyObjectUsers(kOnDidModifyMesh);
}

// --- Collision cache -----------------------------------------------------------------------------------
// The colliders' kit shapes hold references of their own, so a cached mesh
// released here stays alive for the shapes still made from it.

void Mesh::ReleaseCollisionMeshes()
{
    // Leaving early means that a mesh without cooked data never asks for the physics module, which
    // matters in the destructor and cleanup.
    if (m_CollisionConvexMesh == nullptr && m_CollisionTriangleMesh == nullptr)
        return;
    IPhysics& physics = GetPhysicsModuleSlot().Get();
    if (m_CollisionConvexMesh != nullptr)
        physics.ReleaseConvexMesh(m_CollisionConvexMesh);
    if (m_CollisionTriangleMesh != nullptr)
        physics.ReleaseTriangleMesh(m_CollisionTriangleMesh);
    m_CollisionConvexMesh = m_CollisionTriangleMesh = nullptr;
}

void* Mesh::GetCollisionConvexMesh()
{
    // Cooked on first use and then kept. The mesh owns the result until ReleaseCollisionMeshes, so
    // callers must not release it.
    if (m_CollisionConvexMesh == nullptr)
        m_CollisionConvexMesh = GetPhysicsModuleSlot().Get().CreateMeshFromMesh(*this, true, Matrix4x4f(), 0);
    return m_CollisionConvexMesh;
}

void* Mesh::GetCollisionTriangleMesh()
{
    if (m_CollisionTriangleMesh == nullptr)
        m_CollisionTriangleMesh = GetPhysicsModuleSlot().Get().CreateMeshFromMesh(*this, false, Matrix4x4f(), 0);
    return m_CollisionTriangleMesh;
}

void Mesh::OnDataLoaded()
{
    // Joins the shapes the mesh's usage flags ask for with those whose baked data turned out
    // damaged. The second set is cleared at once, so it counts for one load only. The getters cook
    // only into an empty slot, so a good baked mesh is kept.
    const int wanted = m_MeshUsageFlags | m_CookAfterLoad;
    m_CookAfterLoad = 0;
    if (!GetPhysicsModuleSlot().IsInstalled())
        return;
    if (wanted & kMeshUsageTriangleCollision)
        GetCollisionTriangleMesh();
    if (wanted & kMeshUsageConvexCollision)
        GetCollisionConvexMesh();
}

void Mesh::TakeBakedCollisionMesh(bool convex, const std::vector<uint8_t>& bytes)
{
    // Leaves the slot empty when the file has no baked data or there is no physics module; the
    // shape is then cooked on demand.
    if (bytes.empty() || !GetPhysicsModuleSlot().IsInstalled())
        return;
    void* cooked = GetPhysicsModuleSlot().Get().CreateMeshFromCookedData(convex, bytes.data(), bytes.size());
    if (cooked == nullptr)
    {
        const EngineString message = Format("The baked %s collision mesh of mesh '%s' is damaged; it is cooked from the mesh instead.",
                                           convex ? "convex" : "triangle", GetName());
        ErrorStringWithContext(message.c_str(), GetInstanceID());
        // Cooking is put off until OnDataLoaded, and the bits are added with OR so that a damaged
        // convex and a damaged triangle mesh can both be remembered. The slot is written without
        // releasing its old content, so it must be empty when this method is called.
        m_CookAfterLoad |= convex ? kMeshUsageConvexCollision : kMeshUsageTriangleCollision;
        return;
    }
    (convex ? m_CollisionConvexMesh : m_CollisionTriangleMesh) = cooked;
}

// Skinned or blend-shaped meshes keep the channels that skinning rewrites
// apart; otherwise every channel not placed elsewhere goes to stream 0.
namespace
{
void StreamMasksForLayout(const SharedMeshData& data, bool blendShapes, uint32_t* masks)
{
    // A skinned or blend-shaped mesh always gets the fixed split, whatever streams its vertices
    // use now.
    if (!data.m_Skin.empty() || blendShapes)
    {
        memcpy(masks, kSkinnedStreamMasks, sizeof(kSkinnedStreamMasks));
        return;
    }
    data.m_VertexData.GetStreamMasks(masks);
    // Stream 0 takes whatever streams 1 to 3 do not claim, so a channel about to be added already
    // has a place before Resize runs.
    masks[0] = kAllVertexChannelsMask & ~(masks[1] | masks[2] | masks[3]);
}
}

void Mesh::GetStreamMasksForLayout(uint32_t* masks) const
{
    StreamMasksForLayout(*m_SharedData, !m_Shapes.channels.empty(), masks);
}

bool Mesh::ResizeVertices(uint32_t count, uint32_t channels, uint32_t reformatMask, const ChannelFormat* formats)
{
    const uint32_t current = GetChannelMask();
    // False means nothing was touched: no copy, no new version, no dirty flag. Any bit in
    // reformatMask forces the resize even when count and channels are the same.
    if (count == static_cast<uint32_t>(GetVertexCount()) && reformatMask == 0 && channels == current)
        return false;
    SharedMeshData& data = UnshareMeshData();
    uint32_t masks[kVertexStreamCount];
    GetStreamMasksForLayout(masks);
    // The second argument holds channels to add or convert, the third those to drop. With current
    // channels 0011 and wanted channels 0110, it adds 0100 and drops 0001, while 0010 is kept.
    data.m_VertexData.Resize(count, reformatMask | (channels & ~current), current & ~channels, masks, formats);
    if (!data.m_Skin.empty())
    {
        // The skin must have one entry per vertex, so it follows the new count; added vertices get
        // zero weights and bone indices.
        BoneInfluence zero = {};
        data.m_Skin.resize(count, zero);
        // The smaller skin forms and the skin buffers have the old count.
        ClearSkinCache();
    }
    m_VerticesDirty = true;
    return true;
}

bool Mesh::SetVertexCountAndChannels(uint32_t count, uint32_t channels)
{
    return ResizeVertices(count, channels, 0, kDefaultChannelFormats);
}

bool Mesh::SetVertexCountAndChannelFormats(uint32_t count, uint32_t channels, uint32_t reformatMask,
                                           const ChannelFormat* formats)
{
    return ResizeVertices(count, channels, reformatMask, formats);
}

// Starts from the formats in use and alters one entry, and passes only that channel's bit to
// Resize, so the other channels keep their formats. Channel, format and dimension are not checked
// here and must be valid.
void Mesh::SetChannelFormat(int channel, int format, int dimension)
{
    SharedMeshData& data = UnshareMeshData();
    ChannelFormat formats[VertexChannel::Count];
    data.m_VertexData.GetChannelFormats(formats);
    formats[channel].format = static_cast<uint8_t>(format);
    formats[channel].dimension = static_cast<uint8_t>(dimension);
    uint32_t masks[kVertexStreamCount];
    GetStreamMasksForLayout(masks);
    data.m_VertexData.Resize(data.m_VertexData.GetVertexCount(), 1u << channel, 0, masks, formats);
}

// The format must match exactly, while the dimension may be larger: a four-component float channel
// satisfies a minimum of 3. Otherwise the iterator's pointer is null, which callers must test
// before reading.
VertexChannelIterator Mesh::GetChannelIterator(int channel, int format, int minimumDimension) const
{
    const VertexData& data = m_SharedData->m_VertexData;
    const ChannelInfo& info = data.GetChannel(channel);
    if (!data.HasChannel(channel) || info.format != format || info.dimension < minimumDimension)
        return VertexChannelIterator{nullptr, 0};
    return data.GetChannelIterator(channel);
}

void Mesh::NotifyBoundsListeners() { NotifyObjectUsers(kOnDidModifyMeshBounds); }

void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyBoundsListeners();
}

void Mesh::RecalculateBounds()
{
    // All boxes, submeshes included, are ready before the single message goes out.
    // RecalculateLocalBounds itself sends none.
    RecalculateLocalBounds();
    NotifyBoundsListeners();
}

namespace
{
// Grows [min, max] over positions; false when nothing was seen.
struct BoundsAccumulator : Float4Bounds
{
    void Add(const float* p) { Float4Bounds::Add(Float4LoadXYZ(p)); }
    void Add(const Vector3f& p)
    {
        const float values[3] = {p.x, p.y, p.z};
        Add(values);
        any = true;
    }
    // Positions 0 .. count - 1, or those `indices` name (every one in range).
    void AddAll(const VertexChannelIterator& it, const uint16_t* indices, uint32_t count);
};

void BoundsAccumulator::AddAll(const VertexChannelIterator& it, const uint16_t* indices, uint32_t count)
{
    AddPoints(it.pointer, it.stride, indices, count);
}

Vector3f ReadPosition(const VertexChannelIterator& it, uint32_t vertex)
{
    Vector3f p;
    // Copying the bytes avoids treating a place inside the vertex stream as a Vector3f object,
    // whatever its alignment.
    memcpy(&p, it.At(vertex), sizeof(p));
    return p;
}
}

// With 11 indices, the lanes take the first 8 and the loop the last 3. A count of 0 gives lowest
// 0xFFFF and highest 0, so the highest alone does not tell an empty range from one holding only
// index 0.
void GetIndexRange(const uint16_t* indices, uint32_t count, uint32_t& lowest, uint32_t& highest)
{
    uint16_t low = 0xFFFF, high = 0;
    uint32_t i = 0;
#if defined(__SSE2__)
    // The lanes flip the top bit so that signed comparison works: 5 becomes 0x8005, which is
    // negative, and 0x9000 becomes 0x1000, which is positive, so 5 is still the lower one.
    IndexRangeLanes lanes;
    for (; i + 8 <= count; i += 8)
        lanes.Add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)));
    // Fold overwrites both values, so it has to come before the loop for the remainder. With fewer
    // than 8 indices it gives back the same 0xFFFF and 0 they started with.
    lanes.Fold(low, high);
#endif
    for (; i < count; ++i)
    {
        low = std::min(low, indices[i]);
        high = std::max(high, indices[i]);
    }
    lowest = low;
    highest = high;
}

void Mesh::RecalculateLocalBounds()
{
    // Only positions with at least three 32-bit float components are read; for other formats the
    // accumulator stays empty.
    const VertexChannelIterator positions = GetChannelIterator(VertexChannel::Position, VertexComponentFormat::Float32, 3);
    const uint32_t count = static_cast<uint32_t>(GetVertexCount());
    BoundsAccumulator bounds;
    if (positions.pointer != nullptr)
    {
        bounds.AddAll(positions, nullptr, count);
        // Each blend shape delta is added alone and in full to its base position, so the box
        // covers every moved vertex separately, not the sum of several shapes. A delta naming a
        // vertex beyond the count is skipped.
        for (const BlendShapeVertex& delta : m_Shapes.vertices)
        {
            if (delta.index < count)
                bounds.Add(ReadPosition(positions, delta.index) + delta.vertex);
        }
    }
    // A mesh without vertices gets the default box rather than the accumulator's empty state.
    m_LocalAABB = count == 0 ? AABB() : bounds.Box();
    for (size_t i = 0; i < m_SubMeshes.size(); ++i)
        RecalculateSubMeshBounds(i);
}

// The submesh must exist, since its entry is indexed without a check, and its index range must lie
// inside the index data, because only the start of the range is tested on the way.
void Mesh::RecalculateSubMeshBounds(size_t submesh)
{
    const VertexChannelIterator positions = GetChannelIterator(VertexChannel::Position, VertexComponentFormat::Float32, 3);
    const uint16_t* indices = GetSubMeshIndexPointer(submesh);
    const uint32_t count = static_cast<uint32_t>(GetVertexCount());
    BoundsAccumulator bounds;
    const uint32_t indexCount = m_SubMeshes[submesh].indexCount;
    if (indices != nullptr && positions.pointer != nullptr && indexCount != 0)
    {
        // One pass finds whether every index is in range; then the gather
        // needs no check per index.
        uint32_t lowest, highest;
        GetIndexRange(indices, indexCount, lowest, highest);
        // Vertex numbers end at count - 1. With 100 vertices, a highest index of 99 allows the
        // fast gather, while a single index of 100 sends the whole submesh through the checked
        // loop, which leaves that index out.
        if (highest < count)
            bounds.AddAll(positions, indices, indexCount);
        else
        {
            for (uint32_t i = 0; i < indexCount; ++i)
                if (indices[i] < count)
                    bounds.Add(ReadPosition(positions, indices[i]));
        }
    }
    m_SubMeshes[submesh].localAABB = bounds.Box();
}

// Changes the one box and sends no bounds message, unlike SetBounds.
bool Mesh::SetSubMeshBounds(size_t submesh, const AABB& bounds)
{
    if (submesh >= m_SubMeshes.size())
    {
        ErrorStringWithContext("Submesh index out of bounds.", GetInstanceID());
        return false;
    }
    m_SubMeshes[submesh].localAABB = bounds;
    return true;
}

uint32_t Mesh::GetTotalIndexCount() const { return static_cast<uint32_t>(m_SharedData->m_IndexBuffer.size() / 2); }

uint32_t Mesh::GetPrimitiveCount() const
{
    // Strips and quads are counted by the triangles they make: a strip of 5 indices gives 3, and
    // 10 quad indices give 2 whole quads, so 4. The guards on the strip cases keep the unsigned
    // subtraction from wrapping for too few indices.
    uint32_t total = 0;
    for (const SubMesh& sub : m_SubMeshes)
    {
        const uint32_t n = sub.indexCount;
        switch (sub.topology)
        {
            case kMeshTopologyTriangles: total += n / 3; break;
            case kMeshTopologyTriangleStrip: total += n >= 2 ? n - 2 : 0; break;
            case kMeshTopologyQuads: total += (n / 4) * 2; break;
            case kMeshTopologyLines: total += n / 2; break;
            case kMeshTopologyLineStrip: total += n >= 1 ? n - 1 : 0; break;
            case kMeshTopologyPoints: total += n; break;
            default: break;
        }
    }
    return total;
}

const uint16_t* Mesh::GetSubMeshIndexPointer(size_t submesh) const
{
    const std::vector<uint8_t>& indices = m_SharedData->m_IndexBuffer;
    // Null covers an unknown submesh, missing index data and a start at or past the end. The index
    // count is not compared with the data, so it does not promise that the whole range can be
    // read.
    if (submesh >= m_SubMeshes.size() || indices.empty() || m_SubMeshes[submesh].firstByte >= indices.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(indices.data() + m_SubMeshes[submesh].firstByte);
}

// A trailing odd byte is left alone.
void Mesh::SwapIndexEndianness()
{
    // Goes through UnshareMeshData so that other holders of the record do not see their indices
    // swapped. Calling it twice restores the original bytes.
    std::vector<uint8_t>& indices = UnshareMeshData().m_IndexBuffer;
    for (size_t i = 0; i + 1 < indices.size(); i += 2)
        std::swap(indices[i], indices[i + 1]);
}

template<class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    // The calls below set the stored field order. Version 1 has no topology field and holds a
    // strip flag after the bounds instead, so the two version tests must stay opposite and in
    // these places.
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    if (!transfer.IsOldVersion(1))
        transfer.Transfer(topology, "topology");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    StoredAABB bounds = {localAABB, kMetaFlagVectorValue};
    transfer.Transfer(bounds, "localAABB");
    if (transfer.IsOldVersion(1))
    {
        uint32_t isTriStrip = 0;
        transfer.Transfer(isTriStrip, "isTriStrip");
        // Version 1 knew only two kinds, so any nonzero flag is a strip and zero is a triangle
        // list.
        topology = isTriStrip != 0 ? kMeshTopologyTriangleStrip : kMeshTopologyTriangles;
    }
}

INSTANTIATE_OBJECT_TRANSFER(SubMesh)

namespace
{
// The file the object was read from, for messages; empty when unknown.
EngineString StoredFileOf(int instanceID)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    SerializedIdentifier identifier;
    // Instance ID 0 has no stored identity, and an object may not come from a file at all; the
    // caller prints its own text for the empty result.
    if (manager == nullptr || instanceID == 0 || !manager->IdentifierOf(instanceID, identifier))
        return EngineString();
    return manager->FileIndexToPath(identifier.fileIndex);
}

// Why stored raw data cannot be used; null when it fits together.
const char* CheckStoredMeshData(const SharedMeshData& data, const std::vector<SubMesh>& submeshes)
{
    // The checks build on each other: sizes come before contents, so the index loop at the end
    // reads whole indices that are really there. The first failure found is the one reported.
    const VertexData& vertices = data.m_VertexData;
    if (vertices.GetDataSize() != vertices.GetComputedDataSize())
        return "its vertex data size does not match the vertex layout and count";
    // The mesh hands out its vertex count as an int, and every reader makes
    // arrays of it: a count with no channel data behind it is no mesh.
    if (vertices.GetVertexCount() > static_cast<uint32_t>(std::numeric_limits<int>::max()))
        return "its vertex count is too large";
    if (vertices.GetVertexCount() != 0 && vertices.GetDataSize() == 0)
        return "its vertices have no channel data";
    if (vertices.GetDataPtr() == nullptr && vertices.GetDataSize() != 0)
        return "its vertex data is missing";
    // Indices are two bytes each, and the loop below halves this size.
    if (data.m_IndexBuffer.size() % 2 != 0)
        return "its index data has an odd number of bytes";
    const uint32_t indexBytes = static_cast<uint32_t>(data.m_IndexBuffer.size());
    for (const SubMesh& sub : submeshes)
    {
        // The end is worked out in 64 bits: an indexCount of 0x80000000 is 2^32 bytes, which would
        // wrap to 0 in 32 bits and pass. An odd start would split indices across byte pairs.
        const uint64_t end = static_cast<uint64_t>(sub.firstByte) + 2ull * sub.indexCount;
        if (sub.firstByte % 2 != 0 || end > indexBytes)
            return "a submesh range lies outside the index data";
    }
    const uint32_t vertexCount = vertices.GetVertexCount();
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(data.m_IndexBuffer.data());
    // Looks at the whole index buffer, including indices outside every submesh. With no vertices,
    // any index at all is refused.
    for (uint32_t i = 0; i < indexBytes / 2; ++i)
    {
        if (indices[i] >= vertexCount)
            return "an index refers to a vertex beyond the vertex count";
    }
    if (!data.m_Skin.empty() && data.m_Skin.size() != vertexCount)
        return "its skin does not have one entry per vertex";
    return nullptr;
}

// The per-channel vertex arrays of files before version 6.
struct LegacyVertexArrays
{
    std::vector<Vector3f> vertices, normals;
    std::vector<Vector2f> uv, uv1;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBA32> colors;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The call order is the field order of those files. An array left empty means that the
        // channel is absent.
        transfer.Transfer(vertices, "m_Vertices");
        transfer.Transfer(uv, "m_UV");
        transfer.Transfer(uv1, "m_UV1");
        transfer.Transfer(tangents, "m_Tangents");
        transfer.Transfer(normals, "m_Normals");
        transfer.Transfer(colors, "m_Colors");
    }

    // Starts from the mesh's current vertex data, reshapes it only when the
    // count or the channel set differs, and fills each channel from vertex 0
    // for as many vertices as its array holds.
    void Apply(const VertexData& current, SharedMeshData& read, bool blendShapes) const
    {
        struct Source
        {
            int channel;
            const void* data;
            size_t count;
        };
        const Source sources[] = {{VertexChannel::Position, vertices.data(), vertices.size()},
                                  {VertexChannel::Normal, normals.data(), normals.size()},
                                  {VertexChannel::Color, colors.data(), colors.size()},
                                  {VertexChannel::UV0, uv.data(), uv.size()},
                                  {VertexChannel::UV1, uv1.data(), uv1.size()},
                                  {VertexChannel::Tangent, tangents.data(), tangents.size()}};
        // The position array alone sets the vertex count: without positions the count is 0 and
        // nothing is copied from the other arrays.
        const uint32_t count = static_cast<uint32_t>(vertices.size());
        uint32_t channels = 0;
        for (const Source& source : sources)
            channels |= source.count != 0 ? 1u << source.channel : 0u;
        VertexData& target = read.m_VertexData;
        // Data already freed after an upload has nothing to keep.
        if (current.GetDataPtr() != nullptr)
            target.CopySubset(current, current.GetChannelMask());
        // Read after the copy, so it is the set of channels now in the target; what is added and
        // what is dropped are both worked out against it.
        const uint32_t had = target.GetChannelMask();
        // The arrays hold the default formats; a kept channel stored otherwise is converted.
        uint32_t reformat = 0;
        for (const Source& source : sources)
        {
            const ChannelInfo& info = target.GetChannel(source.channel);
            const ChannelFormat& wanted = kDefaultChannelFormats[source.channel];
            // Only channels that are both kept and already present are converted here; newly added
            // ones get the default format through the added mask below.
            if ((channels & had & (1u << source.channel)) != 0 &&
                (info.format != wanted.format || info.dimension != wanted.dimension))
                reformat |= 1u << source.channel;
        }
        if (count != target.GetVertexCount() || channels != had || reformat != 0)
        {
            uint32_t masks[kVertexStreamCount];
            // The layout depends on whether the record has a skin, so the skin must have been read
            // before Apply is called.
            StreamMasksForLayout(read, blendShapes, masks);
            target.Resize(count, reformat | (channels & ~had), had & ~channels, masks, kDefaultChannelFormats);
        }
        for (const Source& source : sources)
        {
            const VertexChannelIterator it = target.GetChannelIterator(source.channel);
            // No pointer means that the channel is not in the target, so there is nowhere to copy
            // to.
            if (it.pointer == nullptr)
                continue;
            const ChannelFormat& format = kDefaultChannelFormats[source.channel];
            const size_t bytes = static_cast<size_t>(GetVertexFormatSize(format.format)) * format.dimension;
            // With 100 positions and 60 texture coordinates, the first 60 vertices are filled and
            // the other 40 keep what the resize left. Stepping the source by the format's size
            // relies on the array elements having exactly that size.
            const uint32_t filled = static_cast<uint32_t>(std::min<size_t>(count, source.count));
            for (uint32_t v = 0; v < filled; ++v)
                memcpy(it.At(v), static_cast<const uint8_t*>(source.data) + v * bytes, bytes);
        }
    }
};

// Whether a stored read met a count beyond its data (reported by the reader).
template<class TransferFunction>
bool StoredReadRanOut(TransferFunction& transfer)
{
    // The test is made at compile time because only these two readers have to offer the
    // out-of-bounds query; for other transfers the answer is false.
    if constexpr (std::is_same<TransferFunction, SequentialReader>::value || std::is_same<TransferFunction, TypeTreeReader>::value)
        return transfer.GetCache().IsOutOfBounds();
    else
        return false;
}

// The index bytes pad to 4 after their "Array" node.
template<class TransferFunction>
void TransferIndexBytes(TransferFunction& transfer, std::vector<uint8_t>& bytes)
{
    StoredArray<std::vector<uint8_t> > stored = {bytes, kNoTransferMetaFlags, true};
    transfer.Transfer(stored, "m_IndexBuffer", kMetaFlagHideInEditor);
}
}

// Raw vertex and index blocks are stored in the writer's byte order; they
// are swapped here, around the transfer of the block.
template<class TransferFunction>
void Mesh::TransferMeshData(TransferFunction& transfer)
{
    // This refers to the record the mesh has on entry. Reading releases that record near the end,
    // so the reference must not be used after that point.
    SharedMeshData& data = *m_SharedData;
    const bool swap = transfer.ConvertEndianess();
    // Copies in memory always take the raw form, so a clone is bit-exact.
    // Levels above 3 have no bit widths: they are written raw, and a reader
    // meeting an empty packed record keeps the raw fields.
    const bool compressedForm = m_MeshCompression != 0 && !transfer.IsCopyingThroughMemory();
    if (transfer.IsReading())
    {
        // Reading goes into a separate record, so the mesh's old vertices stay available to the
        // legacy arrays and to the exits that keep the current data.
        SharedMeshData* read = SharedMeshData::Create();
        TransferIndexBytes(transfer, read->m_IndexBuffer);
        if (swap)
        {
            for (size_t i = 0; i + 1 < read->m_IndexBuffer.size(); i += 2)
                std::swap(read->m_IndexBuffer[i], read->m_IndexBuffer[i + 1]);
        }
        transfer.Transfer(read->m_Skin, "m_Skin", kMetaFlagHideInEditor);
        // Files before version 6 keep one array per channel in place of m_VertexData.
        const bool legacyArrays = !compressedForm && transfer.IsVersionSmallerOrEqual(5);
        LegacyVertexArrays legacy;
        if (legacyArrays)
            legacy.Transfer(transfer);
        else
            transfer.Transfer(read->m_VertexData, "m_VertexData", kMetaFlagHideInEditor | kMetaFlagAlignBytes);
        // Legacy arrays are transferred as typed elements rather than one raw block, so swapping
        // them here would undo the right byte order.
        if (swap && !legacyArrays)
            read->m_VertexData.SwapEndianness();
        if (legacyArrays)
            legacy.Apply(data.m_VertexData, *read, !m_Shapes.channels.empty());
        // Transfer has already read the bind poses into the mesh's old record; they move to the
        // new one so that they are not lost when the old one is released.
        read->m_BindPose.swap(data.m_BindPose);
        CompressedMesh compressed;
        transfer.Transfer(compressed, "m_CompressedMesh", kMetaFlagHideInEditor);
        if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
        {
            // The raw fields of a compressed file are discarded; without the
            // packed record nothing replaces the data the mesh already has.
            if (compressedForm && !transfer.DidReadLastProperty())
            {
                // Hands the bind poses back before the new record goes, because the mesh keeps its
                // own record on this path.
                data.m_BindPose.swap(read->m_BindPose);
                read->Release();
                return;
            }
        }

        // A count that claimed more than the file holds has been reported and
        // the rest of the object read as zeros: none of it is taken.
        const bool ranOut = StoredReadRanOut(transfer);
        if (compressedForm && !compressed.IsEmpty() && !ranOut)
        {
            // The raw fields of a compressed stream are empty and discarded;
            // the record rebuilds the mesh's own data, or leaves it as it was.
            data.m_BindPose.swap(read->m_BindPose);
            read->Release();
            // The record's own failure has been logged and has left the mesh unchanged, so there
            // is nothing to install or check.
            if (!compressed.Decompress(*this))
                return;
            // Here the new record and the mesh's record are the same object. The extra reference
            // balances the release of the old record below: the count goes from 1 to 2 and back to
            // 1, and without it the data would be freed and then installed.
            read = m_SharedData;
            read->AddRef();
        }

        // Data rebuilt from the packed form passes through the same check as raw data.
        const char* refusal = ranOut ? "its data claims more than the file holds" : CheckStoredMeshData(*read, m_SubMeshes);
        if (refusal != nullptr)
        {
            const EngineString file = StoredFileOf(GetInstanceID());
            EngineString message = "Mesh '";
            message += GetName();
            message += "' in '";
            message += file.empty() ? "(no file)" : file.c_str();
            message += "' is refused: ";
            message += refusal;
            ErrorStringWithContext(message.c_str(), GetInstanceID());
            // Nothing of the refused data stays: an empty mesh.
            read->Release();
            read = SharedMeshData::Create();
            // The stored submeshes describe ranges of the refused data, so they are replaced by
            // the single empty one that a new mesh has.
            m_SubMeshes.assign(1, SubMesh());
        }
        m_SharedData->Release();
        m_SharedData = read;
        // Cached skin forms were made from the previous record and do not fit the new one.
        ClearSkinCache();
        // Batching and drawing read the vertices of a submesh's stored vertex
        // range: one reaching past the vertices is taken from its indices again.
        const uint64_t vertexCount = read->m_VertexData.GetVertexCount();
        for (size_t i = 0; i < m_SubMeshes.size(); ++i)
        {
            // The sum is made in 64 bits so that it cannot wrap. With 100 vertices, a start of 90
            // and a count of 20 end at 110, so that range is rebuilt.
            if (static_cast<uint64_t>(m_SubMeshes[i].firstVertex) + m_SubMeshes[i].vertexCount > vertexCount)
                UpdateSubMeshVertexRange(i);
        }
        m_VerticesDirty = m_IndicesDirty = true;
        return;
    }
    // Levels above 3 fall through to the raw form below, as do transfers that do not write.
    if (compressedForm && m_MeshCompression <= 3 && transfer.IsWriting())
    {
        // Empty raw fields, then the packed data; the mesh is not changed.
        std::vector<uint8_t> noIndices;
        std::vector<BoneInfluence> noSkin;
        VertexData noVertices;
        // The empty fields keep the names and the order of the raw form, so a reader walks through
        // the same sequence for both.
        TransferIndexBytes(transfer, noIndices);
        transfer.Transfer(noSkin, "m_Skin", kMetaFlagHideInEditor);
        transfer.Transfer(noVertices, "m_VertexData", kMetaFlagHideInEditor | kMetaFlagAlignBytes);
        CompressedMesh compressed;
        compressed.Compress(*this, GetMeshCompressionSettings(m_MeshCompression));
        transfer.Transfer(compressed, "m_CompressedMesh", kMetaFlagHideInEditor);
        return;
    }
    // The bytes are swapped in place, written and swapped back. Transfer has already made the
    // record unshared, so the swap inside SwapIndexEndianness works on the same record that data
    // refers to.
    if (swap && transfer.IsWriting())
    {
        SwapIndexEndianness();
        data.m_VertexData.SwapEndianness();
    }
    // A mesh whose CPU data was freed after upload writes no vertex bytes.
    TransferIndexBytes(transfer, data.m_IndexBuffer);
    transfer.Transfer(data.m_Skin, "m_Skin", kMetaFlagHideInEditor);
    transfer.Transfer(data.m_VertexData, "m_VertexData", kMetaFlagHideInEditor | kMetaFlagAlignBytes);
    // Must have the same condition as the swap above, or the live mesh would be left in the other
    // byte order.
    if (swap && transfer.IsWriting())
    {
        SwapIndexEndianness();
        data.m_VertexData.SwapEndianness();
    }
    // An empty record keeps the field present, and its emptiness tells a reader to use the raw
    // fields.
    CompressedMesh compressed;
    transfer.Transfer(compressed, "m_CompressedMesh", kMetaFlagHideInEditor);
}

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // Done for writing too, since a byte-swapped write changes the record for a moment and other
    // holders must not see that.
    SharedMeshData& data = UnshareMeshData();
    transfer.SetVersion(8);
    // The order is part of the format and also feeds TransferMeshData: submeshes are needed for
    // its range checks, blend shapes for the stream layout, bind poses for the handover to the new
    // record, and the compression level to choose between raw and packed data.
    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kMetaFlagHideInEditor);
    transfer.Transfer(m_Shapes, "m_Shapes", kMetaFlagHideInEditor);
    transfer.Transfer(data.m_BindPose, "m_BindPose", kMetaFlagHideInEditor);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kMetaFlagHideInEditor);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kMetaFlagHideInEditor);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kMetaFlagHideInEditor);
    transfer.Transfer(m_IsReadable, "m_IsReadable", kMetaFlagHideInEditor);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", kMetaFlagHideInEditor);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", kMetaFlagHideInEditor | kMetaFlagAlignBytes);
    TransferMeshData(transfer);
    StoredAABB bounds = {m_LocalAABB, kMetaFlagVectorValue};
    transfer.Transfer(bounds, "m_LocalAABB", kMetaFlagHideInEditor);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMetaFlagHideInEditor);
    // Cooked collision data is never written. What a file holds becomes the
    // collision cache and the bytes are dropped; meshes cooked from the data
    // this read replaces go first.
    std::vector<uint8_t> bakedConvex, bakedTriangles;
    StoredArray<std::vector<uint8_t> > convex = {bakedConvex, kNoTransferMetaFlags, true};
    StoredArray<std::vector<uint8_t> > triangles = {bakedTriangles, kNoTransferMetaFlags, true};
    transfer.Transfer(convex, "m_BakedConvexCollisionMesh", kMetaFlagHideInEditor);
    transfer.Transfer(triangles, "m_BakedTriangleCollisionMesh", kMetaFlagHideInEditor);
    if (transfer.IsReading())
    {
        // The old meshes and flags are cleared before the baked data is taken, because
        // TakeBakedCollisionMesh fills the slots and may request cooking; clearing afterwards
        // would lose both.
        ReleaseCollisionMeshes();
        m_CollisionMeshStale = false;
        m_CookAfterLoad = 0;
        TakeBakedCollisionMesh(true, bakedConvex);
        TakeBakedCollisionMesh(false, bakedTriangles);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Mesh)
INSTANTIATE_OBJECT_TRANSFER(Mesh)

void CleanupClass_Mesh()
{
    delete g_MeshHandles;
    // The null pointer tells ReleaseMeshHandle that handles no longer need to be returned.
    g_MeshHandles = nullptr;
}

void RegisterClass_Mesh()
{
    // The base class must be known before a class can be registered under it, and the test keeps
    // it from being registered twice.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_Mesh, ClassID_NamedObject, "Mesh", sizeof(Mesh), MeshFactory, false, false);
}
