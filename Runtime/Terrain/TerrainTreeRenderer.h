#pragma once
#include <vector>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneRendering/SpeedTreeWindManager.h"

class Camera;
class Light;
class TreeDatabase;
class LegacyTreeInstanceRenderer;
class MaterialPropertyBlock;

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
// near ones handed to the camera each frame with their colour, scale,
// squash and bend in the wind.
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
    // lights: the directional lights of the terrain's layer.
    void Render(Camera& camera, const std::vector<Light*>& lights, float treeDistance, float billboardDistance,
                float crossFadeLength, int layer);

    // The instance indices drawn as meshes by the last Render.
    const std::vector<int>& GetNearTrees() const { return m_NearTrees; }
    // Null for instances without a renderer (or out of range).
    LegacyTreeInstanceRenderer* GetInstanceRenderer(int instance) const;
    // The properties the instance was last drawn with; null when none.
    const MaterialPropertyBlock* GetInstanceProperties(int instance) const;

private:
    void ClearRenderers();
    void Rebuild();

    TreeDatabase* m_Database; // null when no prototype can be drawn
    Vector3f m_TerrainSize;
    Vector3f m_Position;
    bool m_Dirty = true;
    std::vector<LegacyTreeInstanceRenderer*> m_Renderers; // per instance
    std::vector<int> m_NearTrees;
    std::vector<SpeedTreeWindCache> m_WindCaches; // per instance, for trees with tree-wind parameters
};

// Global shader properties of the tree shaders: up to four directional lights.
void SetTerrainTreeLights(const std::vector<Light*>& lights);
