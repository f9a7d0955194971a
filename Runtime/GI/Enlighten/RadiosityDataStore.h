#pragma once
#include <map>

#include "Platform/GIKit/KitObjects.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/SortedGuidArray.h"

// A system's precomputed data, each part null until loaded, and the albedo
// and emission buffers made for it at run time (4 bytes a texel).
struct RadiosityData
{
    Enlighten::InputWorkspace* inputWorkspace = nullptr;   // "iws" + tag
    Enlighten::VisibilityData* visibility = nullptr;       // "vis"
    Enlighten::RadSystemCore* systemCore = nullptr;        // "rsc" + tag
    Enlighten::TextureAlbedoWorkspaceMaterialData* materialData = nullptr; // "taw"
    RadiosityNormalTexture* normalTexture = nullptr;       // "rnt"
    TexelIdMap* texelIdMap = nullptr;                      // "ecm"
    void* albedoTextureData = nullptr;
    void* emissiveTextureData = nullptr;
};

struct GuidAndWord
{
    Hash128 guid;
    uint32_t word;
};

// The precomputed GI data of the loaded systems, probe sets and cube maps.
// Main thread. Loaders take the scene's GI folder and the GUID; a failed
// loader reports and leaves the store as it was, except that a system whose
// normal texture or texel ID map fails is unloaded whole.
class RadiosityDataStore
{
public:
    RadiosityDataStore() = default;
    ~RadiosityDataStore();
    RadiosityDataStore(const RadiosityDataStore&) = delete;
    RadiosityDataStore& operator=(const RadiosityDataStore&) = delete;

    [[nodiscard]] bool LoadInputWorkspace(const EngineString& folder, const Hash128& guid);
    [[nodiscard]] bool LoadVisibility(const EngineString& folder, const Hash128& guid);
    // Then the normal texture and the texel ID map; the GUID joins the
    // loaded systems when all three loaded.
    [[nodiscard]] bool LoadSystemCore(const EngineString& folder, const Hash128& guid);
    [[nodiscard]] bool LoadAlbedoMaterialData(const EngineString& folder, const Hash128& guid);
    // Joins the newly loaded probe sets.
    [[nodiscard]] bool LoadProbeSetCore(const EngineString& folder, const Hash128& guid);
    // Takes a cube map's core (replacing one of the same GUID) into the
    // cube-map set; false for a null core.
    bool AddCubeMapCore(const Hash128& guid, Enlighten::RadCubeMapCore* core);

    RadiosityData* FindSystemData(const Hash128& guid);
    Enlighten::RadProbeSetCore** FindProbeSetCore(const Hash128& guid);
    Enlighten::RadCubeMapCore** FindCubeMapCore(const Hash128& guid);

    // The newly loaded probe sets join those in use.
    void CommitProbeSets();
    void UnloadSystem(const Hash128& guid);
    void UnloadCubeMap(const Hash128& guid);
    void ClearSystems();
    void ClearProbeSets();
    void ClearCubeMaps();
    void ClearAll();
    void ReleaseAlbedoAndEmissionBuffers();

    // Asking for either buffer makes both (zeroed) when the requested one is
    // missing; null without a system core or when memory ran out.
    void* GetAlbedoBuffer(RadiosityData& data);
    void* GetEmissionBuffer(RadiosityData& data);
    bool GetAlbedoTextureSize(const RadiosityData& data, int& width, int& height) const;

    SortedGuidArray<GuidRecord>& GetLoadedSystems() { return m_LoadedSystems; }
    SortedGuidArray<GuidRecord>& GetProbeSetsInUse() { return m_ProbeSetsInUse; }
    SortedGuidArray<GuidRecord>& GetNewProbeSets() { return m_NewProbeSets; }
    SortedGuidArray<GuidAndWord>& GetCubeMaps() { return m_CubeMapSet; }

private:
    struct GuidOrder
    {
        bool operator()(const Hash128& a, const Hash128& b) const { return GuidLess(a, b); }
    };

    bool DropEmptyEntry(const Hash128& guid);
    bool MakeBuffers(RadiosityData& data);
    static void ReleaseBuffers(RadiosityData& data);
    static void ReleaseSystem(RadiosityData& data);

    SortedGuidArray<GuidRecord> m_LoadedSystems;
    std::map<Hash128, RadiosityData, GuidOrder> m_Systems;
    SortedGuidArray<GuidRecord> m_ProbeSetsInUse;
    SortedGuidArray<GuidRecord> m_NewProbeSets;
    std::map<Hash128, Enlighten::RadProbeSetCore*, GuidOrder> m_ProbeSets;
    SortedGuidArray<GuidAndWord> m_CubeMapSet;
    std::map<Hash128, Enlighten::RadCubeMapCore*, GuidOrder> m_CubeMaps;
};
