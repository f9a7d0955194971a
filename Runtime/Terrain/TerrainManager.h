#pragma once
#include <vector>
#include "Runtime/Core/Managers/Interfaces/ITerrainManager.h"

class Terrain;

// The terrain module's interface to the rest of the engine; installed in
// GetTerrainManagerModuleSlot() while the module runs.
class TerrainManager : public ITerrainManager
{
public:
    bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition, const Vector3f& point,
                               float& height) const override;
    void* GetPhysicsHeightField(Object* terrainData, Vector3f& scale, Vector3f& size) override;
    void AddHeightFieldListener(Object* terrainData, HeightFieldListener listener, void* context) override;
    void RemoveHeightFieldListener(Object* terrainData, HeightFieldListener listener, void* context) override;
    int GetTreeCount(const Object* terrainData) const override;
    bool GetTree(const Object* terrainData, int index, TerrainTreePlacement& out) const override;
    int GetTreePrototypeCount(const Object* terrainData) const override;
    Object* GetTreePrototypePrefab(const Object* terrainData, int prototype) const override;
    void CullAllTerrains(Camera& camera) override;
    void CollectTreeCullingInput(Camera& camera, TerrainCullingInput& input) override;
    void AfterSceneCulling(Camera& camera, TerrainCullingInput& input, const SceneCullingResults& results) override;
    Orvix::Material* GetBasemapMaterial(Object* terrain) override;
    int GetBasemapTextureProperty() const override;
    Object* GetTerrainQuadMesh(Object* terrain) override;
    bool GetTerrainBounds(const Object* terrain, AABB& bounds) const override;
    bool GetTerrainLightmapST(const Object* terrain, int which, float* scaleOffset4) const override;

    // Enabled, active terrains in the order they were enabled.
    void AddTerrain(Terrain* terrain);
    void RemoveTerrain(Terrain* terrain);
    const std::vector<Terrain*>& GetActiveTerrains() const { return m_Terrains; }
    // The terrain enabled first that is still enabled, or null.
    Terrain* GetActiveTerrain() const { return m_Terrains.empty() ? nullptr : m_Terrains.front(); }
    // Every loaded terrain of a scene (not of an asset file) loses its lightmaps.
    void ClearLightmaps();
    // Every camera's patch buffers of every active terrain go; the next draw
    // builds them again.
    void UnloadTerrainRendererBuffers();
    // Terrains their data no longer lists as users leave and join again, so
    // the data hears of them once more.
    void ReregisterTerrains();
    // The terrains of the last culled camera, in active order.
    const std::vector<Terrain*>& GetVisibleTerrains() const { return m_Visible; }

private:
    std::vector<Terrain*> m_Terrains;
    std::vector<Terrain*> m_Visible;
};

// The running module's manager; null outside it.
TerrainManager* GetTerrainManager();
// The scene's probes baked for the terrain's trees as a first index and a
// limit: the terrain's probe set when it bakes probes for its trees and the
// scene's lightmap settings hold one for it, else -1 and 0.
void GetTreeLightProbeRange(const Terrain& terrain, int& base, int& limit);

// The manager, made once; Destroy deletes it.
TerrainManager* CreateTerrainManager();
void DestroyTerrainManager();
// The module's start callback makes the manager and installs it in the
// terrain manager slot; the cleanup takes it out and deletes it.
void StartTerrainModule(void*);
void CleanupTerrainModule(void*);
