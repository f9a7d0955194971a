#pragma once
#include <memory>
#include <vector>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Terrain/TerrainRecords.h"

class Camera;
class Mesh;
class TerrainData;
class TerrainRenderer;
class TerrainTreeRenderer;
class DetailRenderer;
class TerrainMaterialSet;
class Terrain;
namespace Orvix
{
class Material;
}
ORVIX_PPTR_TYPE_STRING(TerrainData)
ORVIX_PPTR_TYPE_STRING(Terrain)

// A terrain's renderers for one camera, kept while the camera draws it.
struct TerrainCameraRenderers
{
    int camera = 0; // instance ID
    int lastUsedFrame = 0;
    TerrainRenderer* heightmap = nullptr; // owned
    TerrainTreeRenderer* trees = nullptr;  // owned
    DetailRenderer* details = nullptr;     // owned
};

// Class 218: shows a terrain data asset at its game object's position with
// its drawing settings and lightmap placement. Registered with the terrain
// manager and as a user of its data while enabled and active; the data's
// change notices wait here until the next cull applies them.
class Terrain : public Behaviour
{
public:
    explicit Terrain(MemLabelIdentifier label);
    ~Terrain() override;

    ORVIX_DECLARE_CLASS_ID(Terrain)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void MainThreadCleanup() override;

    TerrainData* GetTerrainData() const;
    void SetTerrainData(PPtr<TerrainData> data);
    PPtr<Orvix::Material> GetMaterialTemplate() const { return m_MaterialTemplate; }
    void SetMaterialTemplate(PPtr<Orvix::Material> material);
    int GetMaterialType() const { return m_MaterialType; }
    void SetMaterialType(int type);
    // The materials the patches are drawn with; null while not in the manager.
    TerrainMaterialSet* GetMaterialSet() const { return m_MaterialSet.get(); }

    // Drawing settings, stored as given unless noted.
    float m_HeightmapPixelError;
    int m_HeightmapMaximumLOD;
    float m_SplatMapDistance;
    float m_TreeDistance;
    float m_TreeBillboardDistance;
    float m_TreeCrossFadeLength;
    int m_TreeMaximumFullLODCount;
    float m_DetailObjectDistance;
    bool m_CastShadows;
    bool m_DrawHeightmap;
    bool m_DrawTreesAndFoliage;
    bool m_CollectDetailPatches;
    int m_ReflectionProbeUsage;
    bool m_BakeLightProbesForTrees;
    int m_EditorRenderFlags;

    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }
    // Clamped to [0, 1].
    void SetDetailObjectDensity(float density);
    ColorRGBA32 GetLegacySpecular() const { return m_LegacySpecular; }
    void SetLegacySpecular(ColorRGBA32 colour);
    float GetLegacyShininess() const { return m_LegacyShininess; }
    void SetLegacyShininess(float shininess);
    bool GetUseDefaultSmoothness() const { return m_UseDefaultSmoothness; }
    void SetUseDefaultSmoothness(bool use);
    float GetDefaultSmoothness() const { return m_DefaultSmoothness; }
    // Clamped to [0, 1].
    void SetDefaultSmoothness(float smoothness);

    // which: 0 baked, 1 realtime. -1 (or 65535) means none; 65536 and above
    // is refused with an error and stored as none.
    void SetLightmapIndex(int index, int which);
    int GetLightmapIndex(int which) const { return which == 0 ? m_LightmapIndex : m_LightmapIndexDynamic; }
    // Moves the baked index by offset (none counts as -1).
    void ShiftLightmapIndex(int offset);
    void SetLightmapScaleOffset(const Vector4f& scaleOffset, int which);
    // The realtime value includes the dynamic UV scale and offset.
    Vector4f GetLightmapScaleOffset(int which) const;
    void SetDynamicUVST(const Vector4f& uvst) { m_DynamicUVST = uvst; }

    // Left, top, right, bottom, as given.
    void SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom);
    PPtr<Terrain> GetNeighbor(int index) const { return m_Neighbors[index]; }

    Vector3f GetPosition() const;
    AABB GetWorldBounds() const;
    // The ground height under a world position, relative to the terrain's
    // position; 0 with an error without terrain data.
    float SampleHeight(const Vector3f& worldPosition) const;

    void ApplyDelayedHeightmapModification();
    // The tree joins the camera's tree renderers as they are.
    void AddTreeInstance(const TreeInstance& tree);
    // After the tree database changed one instance's scales, rotation or colours.
    void UpdateTreeInstance(int index);
    void RemoveTrees(const Vector2f& position, float radius, int prototype);

    // A notice from the terrain data, kept for the next cull.
    void HandleTerrainChanged(int flags);
    int GetPendingChanges() const { return m_PendingChanges; }

    // The renderers for the camera, made on first use; null when the camera
    // does not draw the terrain's layer or there is no terrain data.
    TerrainCameraRenderers* GetOrCreateRenderers(Camera& camera);
    TerrainCameraRenderers* FindRenderers(const Camera& camera);
    // Drops the renderers of cameras gone or unused for more than 100 frames.
    void CollectUnusedRenderers();
    void FlushRenderers();
    // Every camera's patch buffers go; the patches are rebuilt when next drawn.
    void UnloadRendererBuffers();
    // Hands the data's change notices kept since the last cull to the renderers.
    void ApplyPendingChanges();
    // The position the renderers were made at.
    const Vector3f& GetCachedPosition() const { return m_CachedPosition; }
    void SetCachedPosition(const Vector3f& position) { m_CachedPosition = position; }

    // A unit quad in the xz plane, made on first use.
    Mesh* GetOrCreateQuadMesh();
    // Leaves the terrain manager and joins it again.
    void Reregister()
    {
        RemoveFromManager();
        AddToManager();
    }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // The detail renderers keep their own copy of the lightmaps.
    void PushLightmapsToDetails();
    void ResetSettings();
    void DestroyQuadMesh();
    Orvix::Material* TemplateForType() const;
    float EffectiveSmoothness() const { return m_UseDefaultSmoothness ? m_DefaultSmoothness : -1.0f; }

    bool m_InManager;
    PPtr<TerrainData> m_TerrainData;
    float m_DetailObjectDensity;
    int m_MaterialType;
    ColorRGBA32 m_LegacySpecular;
    float m_LegacyShininess;
    bool m_UseDefaultSmoothness;
    float m_DefaultSmoothness;
    PPtr<Orvix::Material> m_MaterialTemplate;
    Vector4f m_LightmapTilingOffset;
    Vector4f m_LightmapTilingOffsetDynamic;
    uint16_t m_LightmapIndex;
    uint16_t m_LightmapIndexDynamic;
    Vector4f m_DynamicUVST;
    Vector4f m_ChunkDynamicUVST;
    Mesh* m_QuadMesh;
    PPtr<Terrain> m_Neighbors[4];
    int m_PendingChanges;
    std::unique_ptr<TerrainMaterialSet> m_MaterialSet;
    std::vector<TerrainCameraRenderers> m_Renderers;
    Vector3f m_CachedPosition;
};

void RegisterClass_Terrain();

class LoadedObjectQueue;
// Moves the baked lightmap index of every loaded terrain that has one by
// offset (the lightmaps the scene held before an additive load).
void ShiftLoadedTerrainLightmaps(LoadedObjectQueue& queue, int offset);
