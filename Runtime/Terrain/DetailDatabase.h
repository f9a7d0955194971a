#pragma once
#include <vector>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Terrain/TerrainRecords.h"

class Mesh;
class TerrainData;
class Texture2D;

// The small objects scattered over a terrain: detail layers (prototypes) and
// per patch of m_PatchSamples^2 cells the count of each layer's objects per
// cell. Builds one mesh per patch and render mode on demand.
class DetailDatabase
{
public:
    DetailDatabase() = default;
    ~DetailDatabase() { DestroyAtlas(); }
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    void SetOwner(TerrainData* owner) { m_Owner = owner; }

    void SetDetailResolution(int resolution, int resolutionPerPatch);
    int GetResolution() const { return m_PatchCount * m_PatchSamples; }
    int GetResolutionPerPatch() const { return m_PatchSamples; }
    int GetPatchCount() const { return m_PatchCount; }

    bool IsPatchEmpty(int px, int py) const;
    bool IsPatchDirty(int px, int py) const;
    void ResetDirtyDetails();

    // Rectangles are row-major with width columns, x along the terrain's x.
    // The layer indices used in the rectangle, ascending, into out (may be null).
    int GetSupportedLayers(int xBase, int yBase, int width, int height, int* out) const;
    void GetLayer(int xBase, int yBase, int width, int height, int layer, int* out) const;
    void SetLayers(int xBase, int yBase, int width, int height, int layer, const int* values);

    const std::vector<DetailPrototype>& GetDetailPrototypes() const { return m_DetailPrototypes; }
    void SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes);
    void RefreshPrototypes();
    void UpdatePrototypesIfDirty();
    void RemoveDetailPrototype(int index);
    // Drops patch layers naming prototypes past the list, reporting each index
    // once; true when any went.
    bool RemoveInvalidDetailLayers();
    // Loading thread, before the asset is published: marks the prototypes
    // for a refresh and, when every texture of the preload list has been
    // read, builds the atlas from them without registering or uploading it.
    void InitThreaded();
    // Main thread: layers read from old files take the mesh when their
    // prototype resolves; then the refresh.
    void InitAfterLoad();

    // All prototype textures side by side; the prototypes' uvs point into
    // it after a refresh. Null before the first refresh.
    Texture2D* GetAtlas() const { return m_Atlas; }
    void DestroyAtlas();

    // Objects one stored count n gives in cell (x, y) at density d, dithered
    // over an 8 x 8 pattern.
    static int DitheredCount(int n, float density, int x, int y);
    // Vertices and indices BuildMesh makes for the patch and render mode.
    void ComputeMeshCounts(int px, int py, int mode, float density, int& vertices, int& indices) const;
    // The patch's objects of one render mode as a new registered mesh (the
    // caller owns it); null when the patch has none.
    Mesh* BuildMesh(int px, int py, const Vector3f& size, int mode, float density) const;

    // Stored fields.
    std::vector<DetailPatch> m_Patches;
    std::vector<DetailPrototype> m_DetailPrototypes;
    int m_PatchCount = 0;
    int m_PatchSamples = 8;
    std::vector<Vector3f> m_RandomRotations;
    ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f);
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;

private:
    struct PatchRange
    {
        int px, py, x0, x1, y0, y1;
    };
    // The patches a rectangle overlaps and the local cells of each.
    std::vector<PatchRange> Overlap(int xBase, int yBase, int width, int height) const;
    int Context() const;
    bool IsUsable(const DetailPrototype& prototype, int mode) const;

    void BuildAtlas(const std::vector<Texture2D*>& textures);
    // Registers and uploads the atlas the loading thread built, when it was
    // built from the textures the prototypes show; false otherwise.
    bool AdoptPreloadedAtlas(const std::vector<Texture2D*>& textures);
    void MoveUvsIntoAtlas(const std::vector<Rectf>& rectangles);

    TerrainData* m_Owner = nullptr;
    bool m_PrototypesDirty = true;
    Texture2D* m_Atlas = nullptr; // owned
    // The loading thread's atlas: the textures it holds, one per prototype,
    // and each one's rectangle in it.
    std::vector<Texture2D*> m_PreloadedTextures;
    std::vector<Rectf> m_PreloadedRectangles;
};
