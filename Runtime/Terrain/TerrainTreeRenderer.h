#pragma once
#include <memory>
#include <vector>
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/SceneRendering/Culling/LODGroupManager.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWindManager.h"

class Camera;
class Light;
class Mesh;
class TreeDatabase;
class TreeImposterRenderer;
class LegacyTreeInstanceRenderer;
class LODTreeInstanceRenderer;
class BillboardTreeInstanceRenderer;
class IntermediateRenderer;
class TreeIntermediateRenderer;
struct TreeQuadtreeNode;
struct TreePrototypeRenderData;
struct TreeInstance;
namespace Orvix
{
class Material;
}

// The distance bands of a terrain's mesh trees: meshes up to the billboard
// distance, cross-fading and squashing towards the billboard plane up to
// nearLimit, billboards up to the tree distance. Without usable billboards
// the trees end at the billboard distance.
struct TreeDrawBands
{
    float treeDistance;
    float billboardDistance;
    float crossFade;
    float nearLimit;
};
TreeDrawBands ComputeTreeDrawBands(float treeDistance, float billboardDistance, float crossFadeLength,
                                   bool billboardsUsable);
// 1 up to the billboard distance, easing to 0 at nearLimit.
float ComputeTreeFade(float distance, const TreeDrawBands& bands);
// How far a tree of that fade is squashed towards the billboard plane.
inline float ComputeTreeSquashAmount(float fade)
{
    return fade + (1.0f - fade) * 0.04f;
}

// The trees of one terrain for one camera: a renderer per mesh tree, the
// near ones handed to the camera's culling each frame with their colour,
// scale, squash and bend in the wind; the far ones drawn as camera-facing
// pictures of their prototype, a whole quadtree leaf in one draw when all
// of it lies in the billboard band. LOD-group trees keep culling entries of
// their own, whose levels the culling chooses from this renderer's LOD set.
class TerrainTreeRenderer
{
public:
    // terrainSize: the heightmap's size; position: the terrain's.
    TerrainTreeRenderer(TreeDatabase& database, const Vector3f& terrainSize, const Vector3f& position);
    ~TerrainTreeRenderer();
    TerrainTreeRenderer(const TerrainTreeRenderer&) = delete;
    TerrainTreeRenderer& operator=(const TerrainTreeRenderer&) = delete;

    // The renderers are rebuilt at the next draw (trees or heights changed).
    void Reload();
    // The database's new last tree joins the renderers as they are.
    void InsertTree();
    // The tree's scales, rotation or colours changed (its place and prototype did not).
    void UpdateTree(int instance);
    // How many times the renderers were built from the whole database.
    int GetRebuildCount() const { return m_RebuildCount; }
    // lights: the directional lights of the terrain's layer.
    void Render(Camera& camera, const std::vector<Light*>& lights, float treeDistance, float billboardDistance,
                float crossFadeLength, int layer);
    // After Render, while the camera's culling input is built: the entries
    // of this frame's near mesh trees, then every LOD-group tree's, with
    // their world bounds. lodSet: the culling's LOD array for GetLODGroups.
    void AddCullingCandidates(dynamic_array<SceneNode>& entries, dynamic_array<AABB>& bounds, int lodSet);
    // After the culling: each visible entry (indices into entries, nodes the
    // matching visible render nodes) whose done flag is clear is made ready
    // for drawing (an LOD-group tree's wind), and its flag is set.
    void ApplyWind(const int* visible, const VisibleRenderNode* nodes, int count, const SceneNode* entries,
                   uint8_t* done);
    // The LOD groups of the LOD-group trees, one per tree.
    const LODGroupManager& GetLODGroups() const { return m_LODGroups; }
    // The layer the trees are culled and drawn in: the last Render's (-1
    // before it). One outside 0 to 31 is in no layer mask, so culling shows
    // the trees to no camera; it is not folded into layer 0.
    int GetTreeLayer() const { return m_Layer; }
    // Tells renderers apart across their lifetimes (never 0, never reused).
    uint32_t GetSerial() const { return m_Serial; }

    // The scene's probes baked for these trees: from base up to (not
    // including) limit, one per instance in order; base -1 for none. LOD-group
    // tree renderers that take probes take their tree's, or blend when it
    // has none.
    void SetLightProbeRange(int base, int limit);
    int GetLightProbeBase() const { return m_ProbeBase; }
    int GetLightProbeLimit() const { return m_ProbeLimit; }
    // The light-probe usage and probe of an LOD-group tree's renderer (in
    // level order, its billboard after them); 0 and -1 when none.
    void GetLODTreeLightProbe(int instance, int renderer, int& usage, int& index) const;

    // The instance indices the last Render handed to culling as meshes.
    const std::vector<int>& GetNearTrees() const { return m_NearTrees; }
    // The instances the last Render drew one by one as billboards, farthest first.
    const std::vector<int>& GetBillboardTrees() const { return m_BillboardTrees; }
    // The quadtree leaves the last Render drew whole as billboards.
    int GetBatchedLeafCount() const { return static_cast<int>(m_VisibleNodes.size()); }
    // The pictures of the prototypes; null before the first Render.
    const TreeImposterRenderer* GetImposters() const { return m_Atlas.get(); }
    // The levels of an LOD-group tree the last culling found visible (bit per level).
    uint32_t GetShownLODLevels(int instance) const;
    // The properties an LOD-group tree's renderer (in level order, its
    // billboard after them) was last drawn with; null when none.
    const MaterialPropertyBlock* GetLODTreeProperties(int instance, int renderer) const;
    // The wind phase an LOD-group tree's billboard was last drawn with.
    float GetLODTreeBillboardWindValue(int instance) const;
    // The LOD fade the last culling gave an LOD-group tree's renderer (in
    // level order, its billboard last): > 0 cross-fade, < 0 percentage, 0 none.
    float GetLODTreeFade(int instance, int renderer) const;
    // The camera values the billboards were last drawn with.
    const MaterialPropertyBlock& GetBillboardProperties() const { return m_BillboardProperties; }
    // Null for instances without a renderer (or out of range).
    LegacyTreeInstanceRenderer* GetInstanceRenderer(int instance) const;
    // The properties the instance was last drawn with; null when none.
    const MaterialPropertyBlock* GetInstanceProperties(int instance) const;

private:
    void ClearRenderers();
    void Rebuild();
    void DestroyQuadtree();
    void CreateMeshTreeRenderer(int instance, const TreePrototypeRenderData& prototype);
    void CreateLODTreeRenderers(int instance, const TreePrototypeRenderData& prototype);
    void RegisterBillboardAssets();
    Vector3f WorldPosition(const TreeInstance& tree) const;
    void RebuildQuadtree();
    // The leaf's quads are made again when it is next drawn.
    void DropLeafBatch(TreeQuadtreeNode& leaf);
    // Before culling: the LOD sets' bias, the entries' layer and the billboards' batches.
    void RefreshLODTrees(int layer);
    void ApplyLODTreeWind(TreeIntermediateRenderer& renderer, float fade);
    void ApplyLightProbe(IntermediateRenderer& renderer, bool usesProbes, int instance) const;
    void Cull(TreeQuadtreeNode* node, float nearLimitSq, float treeDistanceSq);
    void PrepareNodeBatch(TreeQuadtreeNode& node);
    void SetBillboardCameraProperties(const Camera& camera, float treeDistanceSq);
    void DrawBillboards(Camera& camera, int layer);

    TreeDatabase* m_Database; // null when no prototype can be drawn
    uint32_t m_Serial;
    int m_Layer = -1; // -1 until the first Render
    Vector3f m_TerrainSize;
    Vector3f m_Position;
    bool m_Dirty = true;
    int m_ProbeBase = -1;
    int m_ProbeLimit = 0;
    std::vector<LegacyTreeInstanceRenderer*> m_Renderers; // per instance
    std::vector<int> m_NearTrees;
    std::vector<SpeedTreeWindCache> m_WindCaches; // per instance, for trees with tree-wind parameters

    // An LOD-group tree: its group's record, a renderer per mesh renderer of
    // its levels and one for the billboard of its last level.
    struct LODTree
    {
        int instance = 0;
        int groupIndex = 0;
        int firstEntry = 0; // in m_LODEntries: its renderers' in level order, then its billboard's
        bool hidden = false; // scaled to nothing
        std::vector<LODTreeInstanceRenderer*> renderers;
        std::vector<uint32_t> levels;     // per renderer, the bit of its level
        std::vector<Matrix4x4f> locals;   // per renderer, its place under the prefab's root
        std::vector<float> fades;         // per renderer (the billboard last), as last culled
        BillboardTreeInstanceRenderer* billboard = nullptr;
        uint32_t billboardLevel = 0;
        uint32_t shownMask = 0; // the levels the last culling found visible
        PPtr<Object> windAsset; // its tree-wind parameters, or none
        AABB windBounds;
        SpeedTreeWindCache windCache;
        // The wind is asked for once per frame, shared by its visible renderers.
        bool windAsked = false;
        bool meshWindFilled = false;
        const SpeedTreeWindManager::WindData* wind = nullptr;
        MaterialPropertyBlock windProperties;          // of its mesh levels
        MaterialPropertyBlock billboardWindProperties; // of its billboard
    };
    std::vector<std::unique_ptr<LODTree> > m_LODTrees;
    std::vector<int> m_LODTreeOf; // per instance: its index in m_LODTrees, -1 for none
    // The culling entries of the LOD-group trees' renderers and their world
    // bounds, kept across frames; their LOD array is set as they are handed out.
    dynamic_array<SceneNode> m_LODEntries;
    dynamic_array<AABB> m_LODEntryBounds;
    LODGroupManager m_LODGroups; // the LOD-group trees' own records
    std::vector<int> m_BillboardAssets; // registered with the billboard batch manager while the renderers exist
    int m_RebuildCount = 0;

    std::unique_ptr<TreeImposterRenderer> m_Atlas;
    bool m_AtlasMadeWithRenderTextures = false;
    Orvix::Material* m_BillboardMaterial = nullptr;
    MaterialPropertyBlock m_BillboardProperties;
    std::unique_ptr<TreeQuadtreeNode> m_Quadtree;
    std::vector<TreeQuadtreeNode*> m_VisibleNodes;
    std::vector<int> m_BillboardTrees;
    std::vector<Mesh*> m_BillboardMeshes; // the one-by-one billboards, at most 16384 quads each
    CameraPlane m_Planes[kFrustumPlaneCount];
    Vector3f m_Eye;
};

// Global shader properties of the tree shaders: up to four directional lights.
void SetTerrainTreeLights(const std::vector<Light*>& lights);
