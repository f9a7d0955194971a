#pragma once
#include <map>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class Camera;
class Mesh;
class TerrainData;
namespace Orvix
{
class Material;
}

// A terrain's details (grass and small meshes) for one camera: a material
// per render mode, the patch meshes it needed, cached, and each frame the
// cached meshes within the detail distance and in view handed to the
// camera with the fading, billboard and waving parameters of the shaders.
class DetailRenderer
{
public:
    enum { kModeCount = 3 };

    DetailRenderer(TerrainData* data, const Vector3f& position);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // collect: build and keep only the patches around the camera.
    void Render(Camera& camera, float distance, int layer, float density, bool collect);
    // Drops the meshes of patches painted since they were built.
    void RemoveDirtyPatches();
    // Drops every mesh (density or heights changed).
    void ReloadAllPatches();
    void SetLightmap(int which, int index, const Vector4f& scaleOffset);
    int GetLightmapIndex(int which) const { return m_LightmapIndex[which & 1]; }
    const Vector4f& GetLightmapScaleOffset(int which) const { return m_LightmapST[which & 1]; }

    // Cached patches of a mode, and how many of them the last Render drew.
    int GetCachedPatchCount(int mode) const { return static_cast<int>(m_Patches[mode].size()); }
    int GetVisiblePatchCount(int mode) const;
    float GetWavePhase() const { return m_WavePhase; }
    Orvix::Material* GetMaterial(int mode) const { return m_Materials[mode]; }

private:
    struct CachedPatch
    {
        Mesh* mesh = nullptr; // owned; null when the patch has nothing of the mode
        bool visible = false;
        bool empty = false;
        bool built = false;
        int lastUsed = 0;
        int px = 0, py = 0;
    };
    CachedPatch& GetOrCreatePatch(int px, int py, int mode, float density);
    static void DestroyPatch(CachedPatch& patch);
    // The caches are keyed by patch index: a new patch count drops them.
    void FollowPatchCount(int patchCount);

    Orvix::Material* m_Materials[kModeCount] = {};
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_Size;
    Vector3f m_Position;
    int m_LightmapIndex[2] = {0xFFFF, 0xFFFF};
    Vector4f m_LightmapST[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)};
    std::map<int, CachedPatch> m_Patches[kModeCount];
    int m_CachedPatchCount = 0; // of the detail database the caches were built for
    int m_DrawCounter = 0;
    float m_WavePhase = 0.0f;
};
