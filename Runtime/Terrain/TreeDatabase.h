#pragma once
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Terrain/TerrainRecords.h"

class LODGroup;
class Mesh;
class TerrainData;
namespace Orvix
{
class Material;
}

enum TreePrototypeKind
{
    kTreePrototypeInvalid = 0,
    kTreePrototypeMesh = 1,
    kTreePrototypeLODGroup = 2,
};

// How one tree prototype is drawn, derived from its prefab. Its material
// copies are freed by DestroyMaterials (the database's DestroyRenderData).
struct TreePrototypeRenderData
{
    // False (and kind Invalid) when the prefab cannot be drawn as a tree.
    [[nodiscard]] bool Set(PPtr<GameObject> prefab, float bendFactor, int context);
    // True when the material has a billboard shader.
    bool SetupMaterial(int index, Orvix::Material& material);
    void DestroyMaterials();
    // Its levels may hold mesh renderers and, in the last, a billboard renderer.
    bool SetLODGroup(LODGroup& group, const GameObject& prefabObject, float bendFactor);
    // Height, top, width and aspect from the bounds.
    void SetSizes(float bendFactor);
    Matrix4x4f GetInstanceMatrix(const Vector3f& worldPosition, const TreeInstance& tree) const;

    PPtr<GameObject> prefab;
    int kind = kTreePrototypeInvalid;
    int lodGroup = 0;
    int billboardRenderer = 0;
    PPtr<Mesh> mesh;
    std::vector<float> halfOverCutoffs;
    std::vector<Orvix::Material*> meshMaterials;
    std::vector<ColorRGBAf> materialColors;
    std::vector<Orvix::Material*> billboardMaterials;
    float treeHeight = 1.0f;
    float treeTop = 1.0f;
    float treeWidth = 1.0f;
    float treeAspectRatio = 1.0f;
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    float bendFactor = 0.0f;
};

// The trees of a terrain: prototypes (prefab and bend), planted instances at
// normalised positions, and per prototype how it is drawn.
class TreeDatabase
{
public:
    TreeDatabase() = default;
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    void SetOwner(TerrainData* owner) { m_Owner = owner; }

    void SetTreePrototypes(const std::vector<TreePrototype>& prototypes);
    void RefreshPrototypeRenderData();
    // After the instance list was replaced wholesale.
    void UpdateTreeInstances();
    // False when the prototype index names no prototype.
    bool AddTree(const TreeInstance& tree);
    // Trees of the prototype (-1: any) within radius of the normalised (x, z).
    int RemoveTrees(const Vector2f& position, float radius, int prototype);
    // The caller keeps the position and prototype unchanged.
    void SetTreeInstance(int index, const TreeInstance& tree);
    void RecalculateTreePositions();
    void RemoveTreePrototype(int index);
    // Clamps positions into the terrain and removes trees naming a missing
    // prototype, each index reported once; true when any went.
    bool RemoveInvalidTrees();
    void DestroyRenderData();

    const std::vector<TreePrototypeRenderData>& GetRenderData() const { return m_RenderData; }

    // Stored fields.
    std::vector<TreeInstance> m_TreeInstances;
    std::vector<TreePrototype> m_TreePrototypes;

private:
    int Context() const;
    void Notify(int flags);
    float GroundHeight(const TreeInstance& tree) const;

    TerrainData* m_Owner = nullptr;
    std::vector<TreePrototypeRenderData> m_RenderData;
};
