#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Meshes/Skinning/BlendShapeData.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Scene/GameObject/ListenerList.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class Mesh;
class SharedMeshData;
class VertexData;
struct BatchVertexSource;
struct BoneInfluence;
struct ChannelFormat;
struct Matrix4x4f;
struct VertexChannelIterator;
struct MeshDrawBuffers;
class IndexBuffer;
class VertexBuffer;
class VertexLayout;
ORVIX_PPTR_TYPE_STRING(Mesh)

// Option bits of Mesh::SetIndices.
enum
{
    kMeshIndices16Bit = 1,
    kMeshIndicesMarkCollisionStale = 4,
    kMeshIndicesDontCopy = 8,        // only the submesh's range is resized; nothing copied or checked
    kMeshIndicesWholeMeshRange = 16, // the submesh takes the mesh's vertex range and bounds
    kMeshIndicesNoBounds = 32        // the vertex range, but no bounds and no bounds message
};

// Bits of m_MeshUsageFlags: collision meshes to cook as soon as the data is loaded.
enum
{
    kMeshUsageConvexCollision = 2,
    kMeshUsageTriangleCollision = 4
};

// Largest vertex count a mesh takes (16-bit indices).
const uint32_t kMeshMaxVertexCount = 65535;

enum MeshTopology
{
    kMeshTopologyTriangles = 0,
    kMeshTopologyTriangleStrip = 1,
    kMeshTopologyQuads = 2,
    kMeshTopologyLines = 3,
    kMeshTopologyLineStrip = 4,
    kMeshTopologyPoints = 5
};

// One submesh: a range of the index data and the vertices it uses. The
// stored order differs (firstByte, indexCount, topology, ...).
struct SubMesh
{
    int32_t topology;     // MeshTopology
    uint32_t firstByte;   // offset of the first index in the index data (a multiple of 2)
    uint32_t indexCount;
    uint32_t firstVertex; // 0 and 0 for an empty submesh
    uint32_t vertexCount;
    uint32_t convertedFirstByte;  // where the upload put the triangle-list form of a strip or quads
    uint32_t convertedIndexCount;
    AABB localAABB;

    SubMesh()
        : topology(kMeshTopologyTriangles), firstByte(0), indexCount(0), firstVertex(0), vertexCount(0),
          convertedFirstByte(0), convertedIndexCount(0)
    {
    }

    static const char* GetTypeString() { return "SubMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Class 43: the geometry asset. Vertex, index and skin data live in a
// reference-counted SharedMeshData that every change makes exclusive first.
class Mesh : public NamedObject
{
public:
    explicit Mesh(MemLabelIdentifier label);
    ~Mesh() override;

    ORVIX_DECLARE_CLASS_ID(Mesh)
    DECLARE_OBJECT_SERIALIZE()
    void MainThreadCleanup() override;
    // Uploads, and frees the CPU data of a mesh that is not readable.
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    // A new mesh made from code (a new instance ID, reset, created).
    static Mesh* Create();

    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    // 0 stores the raw form; 1 to 3 pack the data at write time (higher packs tighter).
    int GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(int level) { m_MeshCompression = static_cast<uint8_t>(level); }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    void SetBlendShapeData(const BlendShapeData& shapes);
    int GetVertexCount() const;
    uint32_t GetChannelMask() const;
    const VertexData& GetVertexData() const;
    size_t GetSubMeshCount() const { return m_SubMeshes.size(); }
    const SubMesh& GetSubMesh(size_t index) const { return m_SubMeshes[index]; }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }

    // The collision cache: one cooked convex and one cooked triangle mesh
    // (opaque, owned through the physics module) that the mesh colliders of
    // this mesh share. Cooked on first use; null (reported by the physics)
    // when the mesh cannot be cooked or no physics is present.
    void* GetCollisionConvexMesh();
    void* GetCollisionTriangleMesh();
    // Set when positions or indices change while a cooked mesh exists; the
    // cached meshes then show old geometry, so colliders cook their own.
    // Never cleared: a mesh edited once is likely edited again.
    bool IsCollisionMeshStale() const { return m_CollisionMeshStale; }
    // Cooks ahead what m_MeshUsageFlags asks for (2 convex, 4 triangles),
    // and what a damaged baked blob failed to give, while the CPU data is
    // still there.
    void OnDataLoaded();

    // Numbers the mesh for the render loops while it lives (from its first
    // OnCreatedOrLoaded to its cleanup); 0 before and after.
    uint32_t GetMeshHandle() const { return m_MeshHandle; }

    // The filter this mesh was instantiated for; 0 for none.
    int GetInstanceOwner() const { return m_InstanceOwner; }
    void SetInstanceOwner(int ownerInstanceID) { m_InstanceOwner = ownerInstanceID; }

    // Components that use the mesh; they hear "OnDidModifyMeshDelete" when it goes.
    void AddObjectUser(ListenerListNode& node) { m_ObjectUsers.AddNode(node); }
    size_t GetObjectUserCount() const { return m_ObjectUsers.size(); }

    // Shared data: readers on other threads take a reference and release it
    // with ThreadSharedObject::Release.
    SharedMeshData& AcquireSharedMeshData();
    const SharedMeshData& GetSharedMeshData() const { return *m_SharedData; }
    // Copies the shared data when anyone else holds it. Every change of the
    // data passes here, so it also gives the mesh a new data version.
    SharedMeshData& UnshareMeshData();
    // Unique across meshes and changes: equal versions mean the same data.
    uint64_t GetDataVersion() const { return m_DataVersion; }

    bool AreVerticesDirty() const { return m_VerticesDirty; }
    bool AreIndicesDirty() const { return m_IndicesDirty; }
    void ClearDirtyFlags() { m_VerticesDirty = m_IndicesDirty = false; }
    void MarkDynamic() { m_Dynamic = true; }
    void MarkDataChanged(uint32_t changedChannels, bool indicesChanged);
    void NotifyObjectUsers(const MessageDescriptor& message);

    // Vertex layout.
    void GetStreamMasksForLayout(uint32_t* masks) const;
    bool SetVertexCountAndChannels(uint32_t count, uint32_t channels);
    bool SetVertexCountAndChannelFormats(uint32_t count, uint32_t channels, uint32_t reformatMask,
                                         const ChannelFormat* formats);
    void SetChannelFormat(int channel, int format, int dimension);
    // {null, 0} unless the channel has exactly this format and at least this dimension.
    VertexChannelIterator GetChannelIterator(int channel, int format, int minimumDimension) const;

    // Bounds.
    void SetBounds(const AABB& bounds);
    void RecalculateBounds();
    void RecalculateLocalBounds();
    void RecalculateSubMeshBounds(size_t submesh);
    // Bounds the caller already knows (as the recalculation would give them);
    // false with an error for a submesh the mesh does not have.
    [[nodiscard]] bool SetSubMeshBounds(size_t submesh, const AABB& bounds);
    // For a caller that writes triangle lists itself: the mesh gets `count`
    // triangle-list submeshes, packed in order, submesh i sized for
    // `indexCounts[i]` indices, with empty vertex ranges and default bounds.
    // Returns the index data (zeros) to fill; null when it is empty. Nothing
    // is checked, marked or notified: the caller gives every submesh its
    // vertex range and bounds, then marks the indices changed.
    uint16_t* ResizeTriangleLists(const size_t* indexCounts, size_t count);
    // The range UpdateSubMeshVertexRange would find, known to the caller.
    void SetSubMeshVertexRange(size_t submesh, uint32_t firstVertex, uint32_t vertexCount);

    // Indices and submeshes.
    uint32_t GetTotalIndexCount() const;
    uint32_t GetPrimitiveCount() const;
    const uint16_t* GetSubMeshIndexPointer(size_t submesh) const;
    void SwapIndexEndianness();
    bool SetIndices(size_t submesh, const void* indices, uint32_t count, int topology, int options);
    bool SetIndicesFromInts(size_t submesh, const uint32_t* indices, uint32_t count, int topology);
    bool SetIndicesFromShorts(size_t submesh, const uint16_t* indices, uint32_t count, int topology);
    void SetSubMeshCount(size_t count, bool recalculateBounds);
    void GetTriangles(std::vector<uint32_t>& triangles) const;
    void GetSubMeshTriangles(size_t submesh, std::vector<uint32_t>& triangles) const;
    void AppendSubMeshTriangles(size_t submesh, std::vector<uint32_t>& triangles) const;
    void GetIndices(size_t submesh, std::vector<uint32_t>& indices) const;
    bool GetTriangle(uint32_t triangle, uint32_t* indices) const;

    // Channels.
    bool SetVertices(const Vector3f* positions, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    void SetUV(int set, const Vector2f* uvs, uint32_t count);
    void SetUVWithDimension(int set, const float* values, int dimension, uint32_t count);
    void SetColors32(const ColorRGBA32* colors, uint32_t count);
    void SetColors(const ColorRGBAf* colors, uint32_t count);
    void ExtractVertices(Vector3f* out) const;
    void ExtractNormals(Vector3f* out) const;
    void ExtractTangents(Vector4f* out) const;
    void ExtractColors(ColorRGBAf* out) const;
    void ExtractColors32(ColorRGBA32* out) const;
    void ExtractUV(int set, float* out, int dimension) const;
    void RecalculateNormals();
    void Clear(bool keepVertexLayout);

    // Device buffers, uploaded when dirty. Without a vertex layout (never
    // uploaded) the record is empty.
    void UploadIfDirty();
    void GetDrawBuffers(MeshDrawBuffers& out, uint32_t requestedChannels, Mesh* additionalStreams);
    // The submesh as the device draws it: quads, and strips in strip mode 1,
    // as their uploaded triangle-list range.
    SubMesh GetSubMeshForDrawing(size_t submesh, int stripMode) const;
    void ReleaseDeviceBuffers();
    // The CPU vertices and the submesh's 16-bit indices as dynamic batching
    // reads them; false without vertex or index data, and for quads, whose
    // stored indices are not the triangles the device draws.
    bool GetBatchSource(size_t submesh, BatchVertexSource& out, const uint16_t*& outIndices) const;
    // Uploads now; with noLongerReadable the mesh stops being readable and,
    // unless skinned, keeps its vertex and index data only as the keep flags say.
    void UploadMeshData(bool noLongerReadable);
    // Before every upload: channels the device cannot read (Float16, SNorm8)
    // become Float32 (a float normal has three components), and the channels
    // move to the stream layout the mesh needs.
    void ApplyDeviceVertexFormats();
    void ReleaseIndexBuffer();
    void ReleaseVertexBuffer(int stream);
    void ReleaseSkinBuffers();
    VertexLayout* GetVertexLayout() const { return m_VertexLayout; }

    // Skin.
    bool SetBoneWeights(const BoneInfluence* influences, uint32_t count);
    void SetBindposes(const Matrix4x4f* poses, uint32_t count);
    // True when every bone index of the skin is non-negative and names a bind
    // pose. The largest index is found once per skin.
    [[nodiscard]] bool ValidateBoneIndices();
    // The skin as the kernels read it for 4 (BoneInfluence), 2 (BoneInfluence2)
    // or 1 (bone index) bones per vertex, one element per vertex; the two
    // smaller forms are built on first request. Null for an empty skin or
    // another count.
    const void* GetSkinForBoneCount(int bonesPerVertex);
    // That skin in a device buffer, made once after each upload; null without
    // a skin, a device or uploaded indices.
    VertexBuffer* GetSkinBuffer(int bonesPerVertex);
    // One box per bind pose, in that bone's space, over the vertices it moves
    // (blend-shape deltas included); kept until positions, indices, the skin,
    // the bind poses or the blend shapes change. Empty, with an error logged,
    // when the skin names a bone past the bind poses.
    const std::vector<MinMaxAABB>& GetCachedBonesBounds();
    // Drops what is derived from the skin: bone boxes, the two smaller skin
    // forms, the largest bone index and the skin buffers.
    void ClearSkinCache();
    // This mesh becomes the source transformed by `matrix`: positions as
    // points, normals by the inverse transpose, tangents by the matrix (both
    // renormalised, tangent w kept), the other channels, indices, submeshes
    // and skin copied. Bind poses and blend shapes stay this mesh's own, and
    // the bounds are the source's untransformed ones.
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    // One name hash per bind pose, and the root bone's; skinned renderers bind to a skeleton through them.
    std::vector<uint32_t>& GetBoneNameHashes() { return m_BoneNameHashes; }
    const std::vector<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    void SetBoneNameHashes(const std::vector<uint32_t>& hashes) { m_BoneNameHashes = hashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }

private:
    bool ResizeVertices(uint32_t count, uint32_t channels, uint32_t reformatMask, const ChannelFormat* formats);
    void SetChannel(int channel, int dimension, const void* values, uint32_t count, const char* arrayName);
    void ExtractChannel(int channel, ChannelFormat format, void* out) const;
    void ReplaceSubMeshIndexData(size_t submesh, uint32_t count, int topology);
    void UpdateSubMeshVertexRange(size_t submesh);
    void NotifyBoundsListeners();
    void AcquireMeshHandle();
    void ReleaseMeshHandle();
    // Refuses stored data that does not fit together; logs with the mesh named.
    [[nodiscard]] bool ValidateLoadedData();
    void ReleaseCollisionMeshes();
    // Takes a mesh from stored cooked bytes into the cache; damaged bytes are
    // reported and the mesh is marked to be cooked from its data instead.
    void TakeBakedCollisionMesh(bool convex, const std::vector<uint8_t>& bytes);
    template<class TransferFunction>
    void TransferMeshData(TransferFunction& transfer);

    SharedMeshData* m_SharedData;     // one reference held by the mesh
    std::vector<SubMesh> m_SubMeshes; // one empty submesh for a new mesh
    uint8_t m_MeshCompression;
    bool m_IsReadable;
    bool m_KeepVertices;
    bool m_KeepIndices;
    int m_MeshUsageFlags;
    BlendShapeData m_Shapes;
    std::vector<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash;
    std::vector<MinMaxAABB> m_CachedBonesBounds; // one per bind pose once built
    VertexBuffer* m_SkinBuffers[3];               // the skin for 4, 2 and 1 bones
    int m_MaxBoneIndex;                           // -1 not computed, -2 a negative index
    AABB m_LocalAABB;
    int m_InstanceOwner;              // not serialized
    uint32_t m_MeshHandle;            // slot of the process-wide mesh numbering; 0 for none
    ListenerList m_ObjectUsers;
    uint64_t m_DataVersion;
    bool m_VerticesDirty;
    bool m_IndicesDirty;
    bool m_Dynamic;
    bool m_UpdateHint;                // passed unchanged with every buffer update
    IndexBuffer* m_IndexBuffer;       // null while fewer than 2 bytes of index data
    VertexBuffer* m_VertexBuffers[4]; // one per stream that holds channels and vertices
    uint32_t m_VertexStrides[4];
    VertexLayout* m_VertexLayout;     // of the last uploaded channel layout; owned by the cache
    void* m_CollisionConvexMesh;      // null until cooked or read; one reference held here
    void* m_CollisionTriangleMesh;
    bool m_CollisionMeshStale;
    uint8_t m_CookAfterLoad;          // usage bits (2, 4) whose baked bytes were refused
};

void RegisterClass_Mesh();
void CleanupClass_Mesh();

// The smallest and largest of `count` (> 0) 16-bit indices, in one pass.
void GetIndexRange(const uint16_t* indices, uint32_t count, uint32_t& lowest, uint32_t& highest);
