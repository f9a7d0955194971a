#pragma once
#include <cstdint>
#include "Runtime/Core/Startup/EngineService.h"

class GenericSlowGarbageCollector;
class Object;
struct AABB;
struct RectTransformSpriteInfo;
struct Vector2f;
struct Vector3f;
namespace Orvix { class Component; class GameObject; }

// One submesh as the 3D physics reads it for cooking.
struct MeshCollisionSubmesh
{
    int topology;            // 0 triangles, 1 triangle strip, 2 quads, 3 lines, 4 line strip, 5 points
    const uint16_t* indices; // null when the submesh has none
    uint32_t indexCount;
};

// What the 3D physics reads of a mesh. The pointers stay valid until the
// mesh changes; main thread.
struct MeshCollisionView
{
    const Vector3f* vertices; // null (count 0) when the mesh has no vertex data
    uint32_t vertexCount;
    const MeshCollisionSubmesh* submeshes;
    uint32_t submeshCount;
    const Vector2f* uv0; // per vertex; null when the mesh has no such channel
    const Vector2f* uv1;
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

    // --- Meshes and renderers for 3D collision ---------------------------------------------
    // The mesh of a mesh filter (class 33), or null.
    virtual Object* GetMeshFilterMesh(Orvix::Component& /*meshFilter*/) { return nullptr; }
    // What the physics reads of a mesh; false when the object is no mesh.
    virtual bool GetMeshCollisionView(Object& /*mesh*/, MeshCollisionView& /*out*/) { return false; }
    // The mesh's shared cooked convex or triangle mesh, cooked on first
    // request through the physics module and kept by the mesh; null when it cannot be cooked.
    virtual void* GetSharedPhysicsMesh(Object& /*mesh*/, bool /*convex*/) { return nullptr; }
    // The bounds of the game object's renderer in the game object's local
    // space; false without a renderer or with empty bounds.
    virtual bool GetRendererLocalBounds(Orvix::GameObject& /*gameObject*/, AABB& /*out*/) { return false; }
};

EngineServiceSlot<RendererServices>& GetRendererServicesSlot();
inline RendererServices& GetRendererServices()
{
    return GetRendererServicesSlot().Get();
}
