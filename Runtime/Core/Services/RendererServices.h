#pragma once
#include "Runtime/Core/Startup/EngineService.h"

class GenericSlowGarbageCollector;
class Object;
struct RectTransformSpriteInfo;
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
};

EngineServiceSlot<RendererServices>& GetRendererServicesSlot();
inline RendererServices& GetRendererServices()
{
    return GetRendererServicesSlot().Get();
}
