#pragma once
#include "Runtime/Core/Startup/EngineService.h"

#include "Runtime/Core/Math/Vector3.h"

class AABB;
class Camera;
class Object;
struct SceneCullingResults;
struct TerrainCullingInput;
namespace Orvix
{
class Material;
}

// One tree as the terrain collider places its shapes.
struct TerrainTreePlacement
{
    Vector3f position; // normalised terrain coordinates
    float widthScale;
    float heightScale;
    int prototype;
};

// Interface of terrain. The module that implements it declares the operations core code calls; core
// code reaches it through GetTerrainManagerModuleSlot(); until the module installs its
// implementation this base answers, doing nothing.
class ITerrainManager
{
public:
    virtual ~ITerrainManager() {}

    // The ground height at point's x and z of the terrain data placed at
    // terrainPosition: true with position.y plus the heightmap's height when
    // its heightmap covers the point, else false. Any thread, read-only.
    [[nodiscard]] virtual bool GetInterpolatedHeight(const Object* /*terrainData*/, const Vector3f& /*terrainPosition*/,
                                       const Vector3f& /*point*/, float& /*height*/) const
    {
        return false;
    }
    // The heightmap's physics height field (made on first request; null
    // without 3D physics or for anything but terrain data), with the
    // heightmap's scale (x, y per 32766 stored, z per sample) and size.
    virtual void* GetPhysicsHeightField(Object* /*terrainData*/, Vector3f& /*scale*/, Vector3f& /*size*/) { return nullptr; }
    // Colliders listen for the height field being rebuilt (heights, size or
    // resolution edited) to recreate their shapes.
    typedef void (*HeightFieldListener)(void* context);
    virtual void AddHeightFieldListener(Object* /*terrainData*/, HeightFieldListener /*listener*/, void* /*context*/) {}
    virtual void RemoveHeightFieldListener(Object* /*terrainData*/, HeightFieldListener /*listener*/, void* /*context*/) {}
    // The terrain data's trees, and the prefab game object of a tree prototype (null when missing).
    virtual int GetTreeCount(const Object* /*terrainData*/) const { return 0; }
    [[nodiscard]] virtual bool GetTree(const Object* /*terrainData*/, int /*index*/, TerrainTreePlacement& /*out*/) const { return false; }
    virtual int GetTreePrototypeCount(const Object* /*terrainData*/) const { return 0; }
    virtual Object* GetTreePrototypePrefab(const Object* /*terrainData*/, int /*prototype*/) const { return nullptr; }
    // Before the camera's scene culling: chooses every active terrain's
    // patches for the camera and queues them with its intermediate renderers.
    virtual void CullAllTerrains(Camera& /*camera*/) {}
    // While the camera's culling input is built: the trees of the terrains
    // drawn for it join as renderer list 4, with their LOD sets.
    virtual void CollectTreeCullingInput(Camera& /*camera*/, TerrainCullingInput& /*input*/) {}
    // After the camera's scene culling: the visible trees of list 4 are made
    // ready for drawing.
    virtual void AfterSceneCulling(Camera& /*camera*/, TerrainCullingInput& /*input*/,
                                   const SceneCullingResults& /*results*/)
    {
    }

    // What realtime GI draws a terrain's albedo with: the material of its
    // distant ground (null without one), the texture property whose scale
    // and offset pick a chunk of it (-1 without the module), and a unit
    // quad in the xz plane whose first UV set covers the terrain.
    virtual Orvix::Material* GetBasemapMaterial(Object* /*terrain*/) { return nullptr; }
    virtual int GetBasemapTextureProperty() const { return -1; }
    virtual Object* GetTerrainQuadMesh(Object* /*terrain*/) { return nullptr; }
    // The terrain's world bounds; false for anything but a terrain.
    [[nodiscard]] virtual bool GetTerrainBounds(const Object* /*terrain*/, AABB& /*bounds*/) const { return false; }
    // The terrain's lightmap scale and offset (which: 0 baked, 1 realtime);
    // false for anything but a terrain.
    [[nodiscard]] virtual bool GetTerrainLightmapST(const Object* /*terrain*/, int /*which*/, float* /*scaleOffset4*/) const
    {
        return false;
    }
};

EngineServiceSlot<ITerrainManager>& GetTerrainManagerModuleSlot();
