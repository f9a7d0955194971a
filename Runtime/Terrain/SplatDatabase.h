#pragma once
#include <vector>
#include "Runtime/Terrain/TerrainRecords.h"

class TerrainData;

// The splat layers of a terrain, the alphamaps holding their weights (layer
// l in texture l / 4, channel l mod 4, R G B A) and the two base maps blended
// from them for distant ground.
class SplatDatabase
{
public:
    SplatDatabase() = default;
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    // The asset whose heightmap size sets the tiling and whose ID is the
    // context of messages.
    void SetOwner(TerrainData* owner) { m_Owner = owner; }

    // Loading thread, before the asset is published: builds the base maps
    // without registering or uploading them, when every layer texture and
    // alphamap has been read already.
    void InitThreaded();
    // Main thread: makes missing alphamaps, then registers the base maps the
    // loading thread built, or builds them now.
    void InitAfterLoad();
    // Brings loaded alphamap and base map resolutions into the range the
    // setters keep; true when either changed.
    bool ClampLoadedResolutions();
    // The base maps are blended from the new layers now, or marked dirty for
    // the next blend: the data builder sets layers whose textures it resolves
    // only after, and a blend then would find them missing.
    enum BasemapBlend
    {
        kBlendNow,
        kBlendLater
    };
    void SetSplatPrototypes(const std::vector<SplatPrototype>& splats, BasemapBlend blend = kBlendNow);
    const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    int GetLayerCount() const { return static_cast<int>(m_Splats.size()); }

    void SetAlphamapResolution(int resolution);
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    void SetBaseMapResolution(int resolution);
    int GetBaseMapResolution() const { return m_BaseMapResolution; }

    // Blocks of weights, row by row, all layers of a texel together. False
    // (nothing read or written) for a block outside the alphamap.
    bool GetAlphamaps(int x, int y, int width, int height, float* out);
    bool SetAlphamaps(int x, int y, int width, int height, const float* weights);

    int GetAlphaTextureCount() const { return static_cast<int>(m_AlphaTextures.size()); }
    // Null past the list or when the entry does not resolve.
    Texture2D* GetAlphaTexture(int index) const;
    // Null until the map exists and is registered.
    Texture2D* GetBasemap() const;
    Texture2D* GetSpecularMetallicBasemap() const;

    bool IsBasemapDirty() const { return m_BaseMapDirty; }
    void SetBasemapDirty(bool dirty) { m_BaseMapDirty = dirty; }
    void RecalculateBasemapIfDirty();
    void RecalculateBasemap();
    void DestroyBasemaps();
    // The alphamaps this database made (at load or for new layers): no file
    // holds them, so they go with the asset.
    void DestroyMadeAlphamaps();

    // Stored fields.
    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    int m_AlphamapResolution = 512;
    int m_BaseMapResolution = 512;

    static const char* GetTypeString() { return "SplatDatabase"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    int Context() const;
    Vector3f TerrainSize() const;
    bool IsInsideAlphamap(int x, int y, int width, int height) const;
    // The texture, or null after reporting the entry.
    Texture2D* ResolveAlphamap(int index) const;
    template<class Visit>
    void VisitAlphamapBlocks(int width, int height, Visit visit);
    PPtr<Texture2D> CreateAlphamap(bool firstLayerFull);
    void FillAlphamap(Texture2D& texture, bool firstLayerFull);
    // The layer textures, then the alphamaps, as one thread may read them.
    struct BasemapSources
    {
        std::vector<Texture2D*> layers;
        std::vector<Texture2D*> alphamaps;
        int alphamapResolution = 0;
        int baseMapResolution = 0;
        Vector3f size;
        bool operator==(const BasemapSources& o) const;
    };
    BasemapSources ResolveSources() const;
    // Checks the textures' sizes against the setting, which alphamap 0 may
    // correct.
    void ValidateAlphamapSizes(const std::vector<Texture2D*>& alphamaps);
    // Alphamap k's texels (its four layers' weights); false, reported, when
    // it is missing, not of the setting's size or unreadable.
    [[nodiscard]] bool UnpackAlphamap(int k, Texture2D* texture, std::vector<ColorRGBA32>& texels);
    // Blends both maps from the sources; on the loading thread nothing is
    // registered or uploaded.
    void Blend(const BasemapSources& sources, bool loadingThread);
    void RegisterAndUploadBasemaps();

    std::vector<PPtr<Texture2D>> m_MadeAlphamaps;
    Texture2D* m_BaseMap = nullptr;
    Texture2D* m_SpecularMetallicBaseMap = nullptr;
    TerrainData* m_Owner = nullptr;
    bool m_BaseMapDirty = true;
    // What the loading thread blended from; the awake adopts its maps only
    // while the asset still names the same.
    BasemapSources m_ThreadedSources;
};
