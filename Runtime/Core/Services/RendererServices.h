#pragma once
#include <cstdint>
#include "Runtime/Core/Startup/EngineService.h"

class GenericSlowGarbageCollector;
class MaterialPropertyBlock;
class Object;
class ThreadSharedObject;
struct BatchVertexSource;
struct DrawBuffersRange;
struct Matrix4x4f;
struct MeshDrawBuffers;
struct RectTransformSpriteInfo;
struct VertexInputBindings;
namespace Orvix { class Component; }

// What the engine asks of meshes, renderers and materials. Until that
// subsystem installs its implementation there are none: steps do nothing,
// and queries answer "nothing there".
class RendererServices
{
public:
    virtual ~RendererServices() {}

    // Before rendering, when the device is valid.
    virtual void PrepareSkinnedMeshesForRendering() {}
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
    virtual bool GetSpriteRendererInfo(Orvix::Component& /*spriteRenderer*/, RectTransformSpriteInfo& /*out*/)
    {
        return false;
    }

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
    // Recomputes an out-of-date world matrix first.
    virtual bool GetRendererTransform(Object& /*renderer*/, Matrix4x4f& /*outWorld*/, int& /*outTransformType*/) { return false; }
    // Per-renderer shader properties; null when the renderer has none.
    virtual const MaterialPropertyBlock* GetRendererCustomProperties(Object& /*renderer*/) { return nullptr; }
    // The renderer draws one submesh with a pass's channel assignment.
    virtual void DrawRendererSubmesh(Object& /*renderer*/, int /*submesh*/, const VertexInputBindings& /*bindings*/) {}
    // The mesh's device buffers for the channels (uploading a changed mesh
    // first); false when the mesh cannot be drawn.
    virtual bool GetMeshDrawBuffers(Object& /*mesh*/, uint32_t /*channelMask*/, Object* /*additionalStreams*/,
                                    MeshDrawBuffers& /*out*/)
    {
        return false;
    }
    virtual int GetSubmeshCount(Object& /*mesh*/) { return 0; }
    // The submesh's draw range; quad submeshes (and strips while tessellating)
    // as their triangle-list range.
    virtual bool GetSubmeshDrawRange(Object& /*mesh*/, int /*submesh*/, bool /*tessellation*/, DrawBuffersRange& /*out*/)
    {
        return false;
    }
    // The CPU vertex data of the mesh and the 16-bit indices of a submesh, for
    // dynamic batching; false when the mesh keeps no index data.
    virtual bool GetMeshBatchSource(Object& /*mesh*/, int /*submesh*/, BatchVertexSource& /*outVertices*/,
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
};

EngineServiceSlot<RendererServices>& GetRendererServicesSlot();
inline RendererServices& GetRendererServices()
{
    return GetRendererServicesSlot().Get();
}
