#pragma once
#include <cstdint>
#include "Runtime/Core/Startup/EngineService.h"

class BaseRenderer;
class GenericSlowGarbageCollector;
class ListenerListNode;
class MaterialPropertyBlock;
class Object;
class ThreadSharedObject;
struct AABB;
struct BatchVertexSource;
struct DrawBuffersRange;
struct Matrix4x4f;
struct MeshDrawBuffers;
struct RectTransformSpriteInfo;
struct Vector2f;
struct Vector3f;
struct ColorRGBA32;
struct VertexInputBindings;
namespace Orvix { class Component; class GameObject; }

// One submesh as the 3D physics reads it for cooking.
struct MeshCollisionSubmesh
{
    int topology;            // 0 triangles, 1 triangle strip, 2 quads, 3 lines, 4 line strip, 5 points
    const uint16_t* indices; // null when the submesh or the mesh's CPU copy has none (the count stays)
    uint32_t indexCount;
};

// What the 3D physics, cloth and particle shapes read of a mesh. The
// pointers stay valid until the mesh changes or a view of another mesh is
// asked for; main thread.
struct MeshCollisionView
{
    const Vector3f* vertices; // null when the mesh keeps no CPU vertex data (the count stays)
    uint32_t vertexCount;
    const MeshCollisionSubmesh* submeshes;
    uint32_t submeshCount;
    const Vector2f* uv0; // per vertex; null when the mesh has no such channel
    const Vector2f* uv1;
    const Vector3f* normals;   // likewise
    const ColorRGBA32* colors; // likewise
    bool readable;
    bool cookPerCollider; // every mesh collider cooks its own copy
};

// What the engine asks of meshes, renderers and materials. Until that
// subsystem installs its implementation there are none: steps do nothing,
// and queries answer "nothing there".
class RendererServices
{
public:
    virtual ~RendererServices() {}

    // Before rendering, when the device is valid.
    virtual void PrepareSkinnedMeshesForRendering() {}
    // Renderers queued since the last pass join or leave the culling scene
    // (part of RunPreRenderUpdates).
    virtual void ProcessPendingSceneUpdates() {}
    // The hand-written walk of the references of a material, mesh renderer or
    // mesh filter for the unused-asset collection (the owning game object
    // excepted). False leaves the object to its generic reference transfer.
    virtual bool MarkReferencedObjects(GenericSlowGarbageCollector& /*collector*/, Object& /*object*/) { return false; }

    // --- Primitives -----------------------------------------------------------------
    // The built-in mesh of the name ("Cube.fbx", ...), or null.
    virtual Object* GetBuiltinMesh(const char* /*name*/) { return nullptr; }
    // Gives the mesh filter its mesh (null: no mesh).
    virtual void SetMeshFilterMesh(Orvix::Component& /*meshFilter*/, Object* /*mesh*/) {}
    // The default material of new renderers, or null.
    virtual Object* GetDefaultMaterial() { return nullptr; }
    virtual void SetRendererMaterial(Orvix::Component& /*renderer*/, int /*index*/, Object* /*material*/) {}

    // --- Sprites -----------------------------------------------------------------------
    // Whether a sprite renderer (class 212) has a sprite, and its description.
    [[nodiscard]] virtual bool GetSpriteRendererInfo(Orvix::Component& /*spriteRenderer*/, RectTransformSpriteInfo& /*out*/)
    {
        return false;
    }
    // The sprite a sprite renderer (class 212) draws, or null.
    virtual Object* GetSpriteRendererSprite(Orvix::Component& /*spriteRenderer*/) { return nullptr; }

    // --- Meshes and renderers for 3D collision ---------------------------------------------
    // The mesh of a mesh filter (class 33), or null.
    virtual Object* GetMeshFilterMesh(Orvix::Component& /*meshFilter*/) { return nullptr; }
    // What the physics reads of a mesh; false when the object is no mesh. A
    // mesh without vertex data gives a view without vertices.
    [[nodiscard]] virtual bool GetMeshCollisionView(Object& /*mesh*/, MeshCollisionView& /*out*/) { return false; }
    // The mesh's shared cooked convex or triangle mesh, cooked on first
    // request through the physics module and kept by the mesh; null when it cannot be cooked.
    virtual void* GetSharedPhysicsMesh(Object& /*mesh*/, bool /*convex*/) { return nullptr; }
    // Links the node into the mesh's user list, whose owners hear when the
    // mesh is destroyed or changed.
    virtual void AddMeshUser(Object& /*mesh*/, ListenerListNode& /*node*/) {}
    // The bounds of the game object's renderer in the game object's local
    // space; false without a renderer or with empty bounds.
    [[nodiscard]] virtual bool GetRendererLocalBounds(Orvix::GameObject& /*gameObject*/, AABB& /*out*/) { return false; }

    // --- What the graphics device's drawing and batching read of renderers and meshes ---------
    // The renderer registered under the instance ID; null when none is.
    virtual Object* FindRendererByInstanceID(int /*instanceID*/) { return nullptr; }
    // The renderer's mesh (null for none), the static batch it belongs to (0
    // for none) and its additional vertex-stream mesh (null for none).
    virtual Object* GetRendererMesh(Object& /*renderer*/, int& outStaticBatch, Object*& outAdditionalStreams)
    {
        outStaticBatch = 0;
        outAdditionalStreams = nullptr;
        return nullptr;
    }
    // The same for a renderer that is not an object (one made for a frame by a
    // script's drawing call): its mesh, never statically batched, no extra streams.
    virtual Object* GetDrawerMesh(BaseRenderer& /*drawer*/) { return nullptr; }
    virtual const MaterialPropertyBlock* GetDrawerCustomProperties(BaseRenderer& /*drawer*/) { return nullptr; }
    // Recomputes an out-of-date world matrix first.
    [[nodiscard]] virtual bool GetRendererTransform(Object& /*renderer*/, Matrix4x4f& /*outWorld*/, int& /*outTransformType*/) { return false; }
    // Per-renderer shader properties; null when the renderer has none.
    virtual const MaterialPropertyBlock* GetRendererCustomProperties(Object& /*renderer*/) { return nullptr; }
    // The renderer draws one submesh with a pass's channel assignment.
    virtual void DrawRendererSubmesh(Object& /*renderer*/, int /*submesh*/, const VertexInputBindings& /*bindings*/) {}
    // The mesh's device buffers for the channels (uploading a changed mesh
    // first); false when the mesh cannot be drawn.
    [[nodiscard]] virtual bool GetMeshDrawBuffers(Object& /*mesh*/, uint32_t /*channelMask*/, Object* /*additionalStreams*/,
                                    MeshDrawBuffers& /*out*/)
    {
        return false;
    }
    virtual int GetSubmeshCount(Object& /*mesh*/) { return 0; }
    // The submesh's draw range; quad submeshes (and strips while tessellating)
    // as their triangle-list range.
    [[nodiscard]] virtual bool GetSubmeshDrawRange(Object& /*mesh*/, int /*submesh*/, bool /*tessellation*/, DrawBuffersRange& /*out*/)
    {
        return false;
    }
    // The CPU vertex data of the mesh and the 16-bit indices of a submesh, for
    // dynamic batching; false when the mesh keeps no index data.
    [[nodiscard]] virtual bool GetMeshBatchSource(Object& /*mesh*/, int /*submesh*/, BatchVertexSource& /*outVertices*/,
                                    const uint16_t*& outIndices)
    {
        outIndices = nullptr;
        return false;
    }
    // A new reference to the mesh's shared vertex data; null when it has none.
    virtual ThreadSharedObject* AcquireSharedMeshData(Object& /*mesh*/) { return nullptr; }
    // Whether the engine-wide setting lets batching add a default colour
    // channel to meshes without one.
    virtual bool AllowsBatchDefaultColors() { return false; }

    // --- Cloth on skinned mesh renderers -------------------------------------------------
    // The mesh of a skinned mesh renderer (class 137), or null.
    virtual Object* GetSkinnedMeshRendererMesh(Object& /*renderer*/) { return nullptr; }
    // The mesh's current vertex count (what its skinned buffers hold); 0 for no mesh.
    virtual uint32_t GetMeshVertexCount(Object& /*mesh*/) { return 0; }
    // The cloth the renderer hands its skinned vertices to (null: none); such
    // a renderer is skinned by the cloth step, not with the others.
    virtual void SetSkinnedMeshRendererCloth(Object& /*renderer*/, Object* /*cloth*/) {}
    // Before the cloth step: skins every visible renderer with a cloth and
    // hands the cloth its vertices.
    virtual void SkinClothRenderers() {}
    // After the cloth step: the simulated vertices of those renderers go to their vertex buffers.
    virtual void UploadClothVertices() {}
};

EngineServiceSlot<RendererServices>& GetRendererServicesSlot();
inline RendererServices& GetRendererServices()
{
    return GetRendererServicesSlot().Get();
}
