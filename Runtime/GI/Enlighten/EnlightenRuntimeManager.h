#pragma once
#include <map>
#include <vector>

#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/Core/Managers/Interfaces/IEnlighten.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GI/Enlighten/GICubemapTextures.h"
#include "Runtime/GI/Enlighten/RadiosityDataStore.h"
#include "Runtime/GI/GISceneManagerClient.h"

class AtlasedSystem;
class HLRTManager;
class HLRTThreadGroup;
class LightProbes;

// The realtime lightmap textures of one system atlas (instance IDs, 0 for
// none): 0 irradiance, 1 the kit's directional output, 2 directionality;
// a dirty texture is uploaded in the next update.
struct GISystemTextures
{
    enum { kCount = 3 };
    int textures[kCount] = {0, 0, 0};
    bool dirty[kCount] = {false, false, false};
};

// A system added to the kit: the GUID its data was loaded under and its kit GUID.
struct GILoadedSystem
{
    Hash128 guid;
    Hash128 kitGuid;
};

// The realtime GI manager: keeps the kit's systems in step with the loaded
// scene's precomputed data and the GI settings. Main thread. Not meant to
// be deleted through a base pointer.
class EnlightenRuntimeManager : public GISceneManagerClient, public IEnlighten
{
public:
    // Adds itself to the GI registry when there is one.
    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager();
    EnlightenRuntimeManager(const EnlightenRuntimeManager&) = delete;
    EnlightenRuntimeManager& operator=(const EnlightenRuntimeManager&) = delete;

    int GetOrder() const override { return 3; }
    // Lights, environment, hook and update while realtime lightmaps are on.
    int GetUpdateFlags() const override;
    // Both render the albedo of every added system again.
    void PlayModeHook() override { RenderAllSystemAlbedo(); }
    void ExitPlayModeHook() override { RenderAllSystemAlbedo(); }
    // All bake types without baked lightmaps; realtime ones with realtime
    // lightmaps; else none.
    int GetLightMask() const override;
    // Reads the scene's GI data unless it holds the same systems already.
    void OnSceneLoaded(const char* sceneName) override;
    // Recreates the update manager when the worker count changed, adds and
    // removes kit systems to match the data and settings, applies the
    // worker properties.
    void Update() override;
    void Reset() override;
    void ResetRuntimeInputTextures() override;
    Hash128 GetEnvironmentHash() override;
    // Removed lights leave the kit; added ones that still exist are sent as
    // kit lights.
    void UpdateLights(const GILightDiff& diff, int qualifyingLightCount) override;
    // Sends the environment (the flat ambient or the captured sky; marked
    // changed when it cannot be captured), or marks it changed for a zero
    // hash, and invalidates all.
    void SetEnvironment(const Hash128& environmentHash) override;

    // Writes the colour into the emission of the renderer's texels and
    // queues its system for the next update; false when the renderer is in
    // no realtime system or its data cannot take it.
    bool SetEmissive(int rendererInstanceID, const ColorRGBAf& color);
    void UpdateDynamicEmission(Object& renderer, const float* color) override;
    // Queues the renderer's system for an albedo update; false when the
    // renderer is in no realtime system.
    bool UpdateMaterials(int rendererInstanceID);
    // Queues the chunk systems of a terrain under a rectangle of its
    // normalised area; a terrain without chunks queues as a renderer.
    bool UpdateMaterialsForTerrain(int terrainInstanceID, float x, float y, float width, float height);
    const std::vector<Hash128>& GetMaterialUpdateList() const { return m_MaterialUpdates; }
    const std::vector<Hash128>& GetAlbedoUpdateList() const { return m_AlbedoUpdates; }
    int GetAlbedoSendCount() const { return m_AlbedoSends; }

    // The next frame sends the environment again.
    void ForgetEnvironment() { GISceneManagerClient::SetEnvironment(Hash128()); }

    bool GetSynchronousMode() const { return m_SynchronousMode; }
    void SetSynchronousMode(bool on) { m_SynchronousMode = on; }

    // Made on first use; null when it cannot be made.
    HLRTManager* GetUpdateManager();
    int GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    // Successful recreations so far (tests and diagnostics).
    int GetUpdateManagerGeneration() const { return m_UpdateManagerGeneration; }
    RadiosityDataStore& GetDataStore() { return m_DataStore; }
    // The data of a system added to the kit, by its kit GUID.
    RadiosityData* FindKitSystemData(const Hash128& kitGuid);
    // The GUID a kit system's data was loaded under; zero when unknown.
    Hash128 LookupSystemDataKey(const Hash128& kitGuid) const;
    // A system added to the kit; null when unknown.
    AtlasedSystem* FindKitSystem(const Hash128& kitGuid) const;
    // Re-renders the albedo and emission of every added system; true when
    // all succeeded.
    bool RenderAllSystemAlbedo();
    SortedGuidArray<GILoadedSystem>& GetLoadedSystems() { return m_LoadedSystems; }
    const Hash128& GetEnvironmentGuid() const { return m_EnvironmentGuid; }

    // Kit update steps run so far.
    uint64_t GetUpdateStepCount() const { return m_UpdateSteps; }
    // Updates that uploaded at least one output texture.
    int GetOutputUploadCount() const { return m_OutputUploads; }
    // The textures of an atlas; null before its first output.
    const GISystemTextures* FindSystemTextures(const Hash128& atlasHash) const;
    // Hands the textures of every atlas of the scene mapping, three each
    // (the default texture for a missing one), to the lightmap settings.
    void PublishSystemTextures();
    enum { kMaxSynchronousSteps = 1000 };

    // The number of systems added and removed.
    int RepairSystemState();
    // Adds and removes kit probe sets to match the data store's probe sets
    // in use; the number of changes.
    int RepairProbeSetState();
    // 12 floats a probe of the scene's light probes, which take it as their
    // realtime coefficients.
    const std::vector<float>& GetProbeOutput() const { return m_ProbeOutput; }
    [[nodiscard]] bool ApplyWorkerProperties(bool force);
    // Adds and removes kit cube maps to match the data store's cube maps;
    // the number of changes.
    int UpdateCubeMaps();
    // The lit texture (a Cubemap's instance ID) of the cube map whose data
    // was loaded under `guid`; 0 when it is not in the kit or has none.
    int GetCubeMapTexture(const Hash128& guid) const;

private:
    [[nodiscard]] bool CreateUpdateManager();
    // Re-renders a system's albedo and emission and queues it for the kit.
    bool RenderAlbedo(const Hash128& kitGuid);
    void RunUpdateSteps();
    void SendAlbedoUpdates();
    void ClearRuntimeState();
    // Copies the outputs the kit published into the atlases' textures.
    void CollectOutputs();
    void CollectProbeOutputs();
    void RemoveKitProbeSet(const Hash128& kitGuid);
    void RemoveKitCubeMap(const Hash128& kitGuid);
    bool AddCubeMap(const Hash128& guid);
    // Copies the faces the kit published into the cube maps' textures.
    void WriteCubeMapOutputs();
    // Diffs the loaded set against the wanted one: the GUIDs to add go to
    // `added`; the loaded ones no longer wanted leave the kit (through
    // removeKit, when the kit object is theirs) and the set. The number
    // removed.
    int RemoveUnwanted(SortedGuidArray<GuidRecord>& wanted, SortedGuidArray<GILoadedSystem>& loaded,
                       std::vector<Hash128>& added, void (EnlightenRuntimeManager::*removeKit)(const Hash128&));
    bool AddProbeSet(const Hash128& guid, LightProbes& probes);
    void LoadProbeSets(const EngineString& folder, LightProbes& probes);
    void AttachProbeOutput();
    void UploadOutputs();
    void DestroySystemTextures();
    // Removes a kit object and flushes; its GUID leaves the GUID map.
    void RemoveKitObject(void (Enlighten::MultithreadCpuWorker::*remove)(const Geo::GeoGuid&), const Hash128& kitGuid);
    void RemoveKitSystem(const Hash128& kitGuid);
    bool AddSystem(const Hash128& guid);
    static int ComputeWorkerThreadCount();

    bool m_SynchronousMode = false;
    RadiosityDataStore m_DataStore;
    int m_WorkerThreadCount = 1;
    int m_UpdateManagerGeneration = 0;
    HLRTManager* m_UpdateManager = nullptr;
    HLRTThreadGroup* m_ThreadGroup = nullptr;
    Enlighten::WorkerProperties m_WorkerProperties;
    OrvixGPUTextureAllocator m_TextureAllocator;
    std::map<Hash128, Hash128, bool (*)(const Hash128&, const Hash128&)> m_KitToDataGuid{&GuidLess};
    SortedGuidArray<GILoadedSystem> m_LoadedSystems;
    std::map<Hash128, AtlasedSystem*, bool (*)(const Hash128&, const Hash128&)> m_Systems{&GuidLess}; // by kit GUID
    std::map<Hash128, GISystemTextures, bool (*)(const Hash128&, const Hash128&)> m_SystemTextures{&GuidLess}; // by atlas
    std::vector<uint8_t> m_OutputScratch;
    std::map<Hash128, Enlighten::CpuProbeSet*, bool (*)(const Hash128&, const Hash128&)> m_ProbeSets{&GuidLess}; // by kit GUID
    SortedGuidArray<GILoadedSystem> m_LoadedProbeSets;
    std::map<Hash128, Enlighten::CpuCubeMap*, bool (*)(const Hash128&, const Hash128&)> m_CubeMaps{&GuidLess}; // by kit GUID
    SortedGuidArray<GILoadedSystem> m_LoadedCubeMaps;
    std::vector<float> m_ProbeOutput;
    std::vector<float> m_ProbeScratch;
    int m_OutputUploads = 0;
    std::vector<Hash128> m_MaterialUpdates; // sorted kit GUIDs
    std::vector<Hash128> m_AlbedoUpdates;   // sorted kit GUIDs
    int m_AlbedoSends = 0;
    std::vector<float> m_EnvironmentBuffer;
    int m_EnvironmentResolution = 8;
    Hash128 m_EnvironmentGuid;
    uint64_t m_UpdateSteps = 0;
};

// The process's one runtime manager, made and destroyed with the GI module.
bool HasGIRuntime();
EnlightenRuntimeManager* GetGIRuntime();
void CreateGIRuntime();
void DestroyGIRuntime();
