/*
 * Keeps the systems, probe sets and cube maps inside the GI kit matched to the precomputed data in
 * m_DataStore, and carries their results to textures and light probes. OnSceneLoaded fills the
 * store; Update compares it with the m_Loaded lists, adds or removes kit objects, sends changed
 * albedo, runs the kit and collects output. Kit objects go by a kit guid read from their
 * precomputed core, the store by a data guid, and m_KitToDataGuid joins the two. Work for the kit
 * is posted as commands, so memory a command points to must stay until FlushCommands has run.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/GI/Enlighten/GICommands.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIInputs.h"
#include "Runtime/GI/Enlighten/GISystemAlbedo.h"
#include "Runtime/GI/Enlighten/GITextures.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/GIManagerRegistry.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
// The one instance, null before CreateGIRuntime and again after DestroyGIRuntime.
EnlightenRuntimeManager* s_Runtime = nullptr;

// The environment resolution every system must be precomputed for.
const int kEnvironmentResolution = 8;
// The kit's output format the cube maps' textures are made for (RGBM in RGBA8).
const int kGICubeMapOutputFormat = 4;

// The environment's name from construction until the first Reset. Kit objects and environment
// updates must carry the same guid to meet, so both read it from m_EnvironmentGuid.
Hash128 InitialEnvironmentGuid()
{
    Hash128 guid;
    guid.hashData.u32[2] = 8;
    return guid;
}

// The name in use after a Reset: all 128 bits set, so it differs from the initial one.
Hash128 ResetEnvironmentGuid()
{
    Hash128 guid;
    guid.hashData.u64[0] = ~0ull;
    guid.hashData.u64[1] = ~0ull;
    return guid;
}

// Null when there are no lightmap settings. Callers pick their own fallback: scales of 1.0 in
// ApplyWorkerProperties, an empty light mask in GetLightMask.
const GISettings* GetSceneGISettings()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetGISettings() : nullptr;
}

// Missing settings count as off.
bool RealtimeLightmapsOn()
{
    const GISettings* gi = GetSceneGISettings();
    return gi != nullptr && gi->m_EnableRealtimeLightmaps;
}

void ReportError(const EngineString& message)
{
    ErrorString(message.c_str());
}

// Inserts at the place lower_bound finds, so the list stays sorted by GuidLess and free of
// duplicates. The list must be sorted already. A system queued twice before an update is therefore
// rendered or sent once.
void InsertSortedGuid(std::vector<Hash128>& list, const Hash128& guid)
{
    auto at = std::lower_bound(list.begin(), list.end(), guid, GuidLess);
    if (at == list.end() || *at != guid)
        list.insert(at, guid);
}
}

// Only registers with the GI registry, when there is one. The kit's manager is not made here but
// on the first GetUpdateManager call.
EnlightenRuntimeManager::EnlightenRuntimeManager() : m_EnvironmentGuid(InitialEnvironmentGuid())
{
    if (GIManagerRegistry* registry = GetGIManagerRegistry())
        registry->Add(*this);
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // Unregistered first, so the registry no longer lists this object while it is being taken
    // apart.
    if (GIManagerRegistry* registry = GetGIManagerRegistry())
        registry->Remove(*this);
    if (!m_ProbeOutput.empty())
    {
        m_ProbeOutput.clear();
        AttachProbeOutput(); // the light probes must not keep the freed array
    }
    if (m_UpdateManager != nullptr)
    {
        // The thread is stopped before the manager is released. The thread group follows last,
        // because the manager was created with a pointer to it.
        m_UpdateManager->StopUpdateThread();
        m_UpdateManager->Release();
    }
    if (m_ThreadGroup != nullptr)
        m_ThreadGroup->Release();
}

// With realtime lightmaps turned off, the update still runs while systems
// remain in the kit, so that the next frame takes them out.
int EnlightenRuntimeManager::GetUpdateFlags() const
{
    if (RealtimeLightmapsOn())
        return kGIUpdateLights | kGIUpdateEnvironment | kGIUpdateHook | kGIUpdateFrame;
    return m_LoadedSystems.empty() ? 0 : kGIUpdateFrame;
}

// With baked lightmaps off, lights of the three kinds count, whatever the realtime setting says.
// With baked on, only realtime lights count, and those only while realtime lightmaps are on;
// otherwise the mask is 0.
int EnlightenRuntimeManager::GetLightMask() const
{
    const GISettings* gi = GetSceneGISettings();
    if (gi == nullptr)
        return 0;
    if (!gi->m_EnableBakedLightmaps)
        return kGILightMixed | kGILightBaked | kGILightRealtime;
    return gi->m_EnableRealtimeLightmaps ? kGILightRealtime : 0;
}

// The environment is reported in two cases: lighting mode 0 with realtime lightmaps on, or baked
// lightmaps off. Otherwise a default hash stands in for it, so changes to the sky do not show up
// as a changed hash.
Hash128 EnlightenRuntimeManager::GetEnvironmentHash()
{
    const GISettings* gi = GetSceneGISettings();
    const bool sendEnvironment = gi != nullptr && ((gi->m_EnvironmentLightingMode == 0 && gi->m_EnableRealtimeLightmaps) ||
                                                   !gi->m_EnableBakedLightmaps);
    return sendEnvironment ? GISceneManagerClient::GetEnvironmentHash() : Hash128();
}

// Without settings a CPU usage of 25 is assumed. Update calls this each time and compares the
// result with the count the manager was built for.
int EnlightenRuntimeManager::ComputeWorkerThreadCount()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return ComputeGIWorkerThreadCount(settings != nullptr ? settings->GetRuntimeCPUUsage() : 25, GetProcessorCount());
}

// Makes the manager on first use. The member is returned, not the creation result: a manager that
// exists but refused its worker properties is still handed out.
HLRTManager* EnlightenRuntimeManager::GetUpdateManager()
{
    if (m_UpdateManager == nullptr)
        // A refusal is reported; the null manager answers it.
        (void)CreateUpdateManager();
    return m_UpdateManager;
}

// Forgets what is in the kit without removing it there. Callers must have removed the objects
// first (Reset) or released the whole manager (CreateUpdateManager); otherwise the kit would hold
// objects no list knows about.
void EnlightenRuntimeManager::ClearRuntimeState()
{
    m_KitToDataGuid.clear();
    m_Systems.clear();
    m_ProbeSets.clear();
    m_CubeMaps.clear();
    m_LoadedProbeSets.Clear();
    m_LoadedCubeMaps.Clear();
    m_LoadedSystems.Clear();
}

// Builds the manager anew, replacing an existing one. Precomputed data stays in m_DataStore while
// the loaded lists are emptied, so the next repair calls see a difference and add the objects
// again. False means no manager or refused worker properties.
bool EnlightenRuntimeManager::CreateUpdateManager()
{
    if (m_UpdateManager != nullptr)
    {
        // Queued commands run while the update thread and the objects they name still exist; only
        // then is the thread stopped and the manager released.
        m_UpdateManager->FlushCommands();
        m_UpdateManager->StopUpdateThread();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    if (m_ThreadGroup != nullptr)
    {
        m_ThreadGroup->Release();
        m_ThreadGroup = nullptr;
    }
    ClearRuntimeState();
    GISceneManagerClient::Reset();
    // Remembered so that Update can tell when the CPU usage setting asks for a different count,
    // which needs a new thread group and manager.
    m_WorkerThreadCount = ComputeWorkerThreadCount();
    m_ThreadGroup = new HLRTThreadGroup(m_WorkerThreadCount);
    Enlighten::UpdateManagerProperties properties;
    properties.threadGroup = m_ThreadGroup;
    properties.textureAllocator = &m_TextureAllocator;
    m_UpdateManager = HLRTManager::Create(properties);
    if (m_UpdateManager == nullptr)
        return false;
    // Counts managers made, including one whose worker properties are refused on the next line.
    ++m_UpdateManagerGeneration;
    return ApplyWorkerProperties(true);
}

// Copies the scene's scales and threshold into m_WorkerProperties and sends them. Without `force`,
// and with no force flag pending in the stored properties, equal values end the call early with
// true, so an unchanged scene costs three comparisons per update. False when there is no manager
// or it refuses.
bool EnlightenRuntimeManager::ApplyWorkerProperties(bool force)
{
    const GISettings* gi = GetSceneGISettings();
    const float bounceScale = gi != nullptr ? gi->m_BounceScale : 1.0f;
    const float indirectScale = gi != nullptr ? gi->m_IndirectOutputScale : 1.0f;
    const float threshold = gi != nullptr ? gi->m_TemporalCoherenceThreshold : 1.0f;
    if (!force && !m_WorkerProperties.force && bounceScale == m_WorkerProperties.bounceScale &&
        indirectScale == m_WorkerProperties.indirectOutputScale && threshold == m_WorkerProperties.temporalCoherenceThreshold)
        return true;
    m_WorkerProperties.bounceScale = bounceScale;
    m_WorkerProperties.indirectOutputScale = indirectScale;
    m_WorkerProperties.temporalCoherenceThreshold = threshold;
    m_WorkerProperties.convergenceStep = 0.2f;
    m_WorkerProperties.options[0] = 0;
    m_WorkerProperties.force = false;
    HLRTManager* manager = m_UpdateManager;
    return manager != nullptr && manager->SetWorkerProperties(m_WorkerProperties);
}

// Shared tail of the three RemoveKit functions. The flush makes the removal run before this
// returns, so callers can then drop their pointer and, later, the store's data. m_UpdateManager
// must not be null. The m_Loaded lists are left alone, which lets callers walk them while
// removing.
void EnlightenRuntimeManager::RemoveKitObject(void (Enlighten::MultithreadCpuWorker::*remove)(const Geo::GeoGuid&),
                                              const Hash128& kitGuid)
{
    PostCommand(*m_UpdateManager, Enlighten::WorkerFunctionParameterCommand<Geo::GeoGuid>(remove, ToGeoGuid(kitGuid)));
    m_UpdateManager->FlushCommands();
    m_KitToDataGuid.erase(kitGuid);
}

void EnlightenRuntimeManager::RemoveKitSystem(const Hash128& kitGuid)
{
    RemoveKitObject(&Enlighten::MultithreadCpuWorker::RemoveSystem, kitGuid);
    m_Systems.erase(kitGuid);
}

// Turns stored precomputed data into a system in the kit. A system that fails is not entered in
// m_LoadedSystems, so the list keeps differing from the store and the next repair tries again.
bool EnlightenRuntimeManager::AddSystem(const Hash128& guid)
{
    RadiosityData* data = m_DataStore.FindSystemData(guid);
    if (data == nullptr || data->systemCore == nullptr)
    {
        ErrorString("Error adding system: No precomputed data present.");
        return false;
    }
    const Hash128 kitGuid = ToHash128(Enlighten::GetSystemGuid(*data->systemCore));
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr || !settings->GetEnlightenSceneMapping().HasRadiositySystemHash(guid))
    {
        // The scene's mapping does not use this system, so it stays out of the kit but is recorded
        // as loaded. Without the record RepairSystemState would find a difference on each update.
        // No m_KitToDataGuid entry is made, which tells RemoveUnwanted there is nothing to take
        // out of the kit.
        m_LoadedSystems.Add(GILoadedSystem{guid, kitGuid});
        return true;
    }
    if (Enlighten::GetEnvironmentResolution(*data->systemCore) != m_EnvironmentResolution)
    {
        ErrorString("Error adding system: Environment resolution is not matching.");
        return false;
    }
    // The kit guid comes from the precomputed core, not from the data guid, so newer data may
    // bring a kit guid that is still present. The old system goes first.
    if (m_UpdateManager->GetWorker().FindSystem(ToGeoGuid(kitGuid)) != nullptr)
        RemoveKitSystem(kitGuid);
    Enlighten::BaseSystem* system = m_UpdateManager->AllocateSystem(ToGeoGuid(kitGuid), data->systemCore, data->visibility);
    if (system == nullptr)
    {
        ErrorString("Error adding system: Failed to allocate system.");
        return false;
    }
    // A system the kit refuses stays ours: it was never in the kit.
    if (!m_UpdateManager->AddSystem(system))
    {
        delete system;
        ErrorString("Error adding system: Failed to add system to manager.");
        return false;
    }
    // SetEnvironment addresses its updates to m_EnvironmentGuid; the system has to be given the
    // same guid to be lit by them.
    PostSetParameterCommand(*m_UpdateManager, ToGeoGuid(kitGuid), &Enlighten::BaseSystem::SetEnvironmentGuid,
                            ToGeoGuid(m_EnvironmentGuid));
    m_LoadedSystems.Add(GILoadedSystem{guid, kitGuid});
    m_KitToDataGuid[kitGuid] = guid;
    // A system of another type stays in the kit but out of m_Systems, so CollectOutputs does not
    // read it and RenderAllSystemAlbedo passes it by.
    if (AtlasedSystem* atlased = dynamic_cast<AtlasedSystem*>(system))
        m_Systems[kitGuid] = atlased;
    // Gives the new system its first albedo and queues it for SendAlbedoUpdates. A failure here
    // does not undo the add.
    RenderAlbedo(kitGuid);
    return true;
}

// Goes from kit guid to data guid to stored data. Null when the kit guid is unknown or the store
// no longer has the data.
RadiosityData* EnlightenRuntimeManager::FindKitSystemData(const Hash128& kitGuid)
{
    auto known = m_KitToDataGuid.find(kitGuid);
    return known != m_KitToDataGuid.end() ? m_DataStore.FindSystemData(known->second) : nullptr;
}

// Gives a default hash for an unknown kit guid.
Hash128 EnlightenRuntimeManager::LookupSystemDataKey(const Hash128& kitGuid) const
{
    auto known = m_KitToDataGuid.find(kitGuid);
    return known != m_KitToDataGuid.end() ? known->second : Hash128();
}

AtlasedSystem* EnlightenRuntimeManager::FindKitSystem(const Hash128& kitGuid) const
{
    auto found = m_Systems.find(kitGuid);
    return found != m_Systems.end() ? found->second : nullptr;
}

// Renders the system's albedo and, only on success, queues it for sending. The kit sees the result
// when SendAlbedoUpdates runs. Missing settings are treated as realtime off and baked not off.
bool EnlightenRuntimeManager::RenderAlbedo(const Hash128& kitGuid)
{
    const GISettings* gi = GetSceneGISettings();
    const bool realtime = gi != nullptr && gi->m_EnableRealtimeLightmaps;
    const bool bakedOff = gi != nullptr && !gi->m_EnableBakedLightmaps;
    if (!RenderSystemAlbedo(kitGuid, realtime, bakedOff))
        return false;
    InsertSortedGuid(m_AlbedoUpdates, kitGuid);
    return true;
}

bool EnlightenRuntimeManager::RenderAllSystemAlbedo()
{
    bool ok = true;
    // The render call stands before `&& ok`, so one failure does not skip the systems after it.
    // The same pattern is used in the repair loops.
    for (const auto& entry : m_Systems)
        ok = RenderAlbedo(entry.first) && ok;
    return ok;
}

// Makes the kit's systems match the store. With A, B and C stored and B and D loaded, A and C are
// added, D is removed and 3 is returned. Failed adds count too, so the result is the number of
// differences handled, not of successes; 0 means nothing differed or there is no manager.
int EnlightenRuntimeManager::RepairSystemState()
{
    if (GetUpdateManager() == nullptr)
        return 0;
    // Left empty when realtime lightmaps are off, which makes the comparison below remove whatever
    // is loaded. GetUpdateFlags keeps asking for frames until that has happened.
    SortedGuidArray<GuidRecord> wanted;
    if (RealtimeLightmapsOn())
    {
        SortedGuidArray<GuidRecord>& stored = m_DataStore.GetLoadedSystems();
        wanted.AppendRange(stored.begin(), stored.end());
    }
    if (wanted.GetHash() == m_LoadedSystems.GetHash())
        return 0;
    std::vector<Hash128> added;
    const int removed = RemoveUnwanted(wanted, m_LoadedSystems, added, &EnlightenRuntimeManager::RemoveKitSystem);
    bool ok = true;
    for (const Hash128& guid : added)
        ok = AddSystem(guid) && ok;
    if (!ok)
        ErrorString("EnlightenRuntimeManager::RepairSystemState - Failed to update GI systems.");
    return static_cast<int>(added.size()) + removed;
}

// Fills `added` with guids that are wanted but not loaded, and takes those loaded but not wanted
// out of the kit and out of `loaded`. Adding is left to the caller, so old objects are gone before
// new ones arrive. Returns the number removed.
int EnlightenRuntimeManager::RemoveUnwanted(SortedGuidArray<GuidRecord>& wanted, SortedGuidArray<GILoadedSystem>& loaded,
                                            std::vector<Hash128>& added, void (EnlightenRuntimeManager::*removeKit)(const Hash128&))
{
    // Copies of the records, gathered before anything is removed: `loaded` changes below and must
    // not change while it is being compared.
    std::vector<GILoadedSystem> removed;
    DiffSortedGuids(
        wanted, loaded, [&](const GuidRecord& record) { added.push_back(record.guid); },
        [&](const GILoadedSystem& record) { removed.push_back(record); });
    for (const GILoadedSystem& record : removed)
    {
        // The kit object goes only if it still belongs to this data guid. If data X and Y share
        // kit guid K and Y was added later, m_KitToDataGuid[K] is Y; dropping X then leaves Y's
        // object in place. A record without a mapping was never in the kit.
        auto known = m_KitToDataGuid.find(record.kitGuid);
        if (known != m_KitToDataGuid.end() && known->second == record.guid)
            (this->*removeKit)(record.kitGuid);
        // Positions shift with each removal, so the entry is looked up again for each record. The
        // loop stops at the first match.
        for (size_t i = 0; i < loaded.size(); ++i)
        {
            if (loaded[i].guid == record.guid)
            {
                loaded.RemoveAtUnordered(i);
                break;
            }
        }
    }
    return static_cast<int>(removed.size());
}

namespace
{
// Null when there are no settings or the settings have no light probes.
LightProbes* GetSceneLightProbes()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}
}

void EnlightenRuntimeManager::RemoveKitProbeSet(const Hash128& kitGuid)
{
    RemoveKitObject(&Enlighten::MultithreadCpuWorker::RemoveProbeSet, kitGuid);
    m_ProbeSets.erase(kitGuid);
}

// Creates a kit probe set for stored data and ties it to its place in `probes`. m_ProbeOutput must
// already have the size for the whole scene, since the set's range is checked against it.
bool EnlightenRuntimeManager::AddProbeSet(const Hash128& guid, LightProbes& probes)
{
    Enlighten::RadProbeSetCore** core = m_DataStore.FindProbeSetCore(guid);
    if (core == nullptr || *core == nullptr)
    {
        ErrorString("Error adding probeSet: No precomputed data present.");
        return false;
    }
    const Hash128 kitGuid = ToHash128(Enlighten::GetSystemGuid(**core));
    if (m_UpdateManager->GetWorker().FindProbeSet(ToGeoGuid(kitGuid)) != nullptr)
        RemoveKitProbeSet(kitGuid);
    const int first = probes.FindProbeSetOffset(guid);
    std::unique_ptr<Enlighten::CpuProbeSet> probeSet(new (std::nothrow) Enlighten::CpuProbeSet(ToGeoGuid(kitGuid)));
    // Tested in this order so that a negative offset never reaches the unsigned arithmetic. With
    // room for 40 probes, a set of 12 starting at probe 30 needs 42 and is refused. The count is
    // known only after Load.
    if (probeSet == nullptr || first < 0 || !probeSet->Load(**core) ||
        static_cast<size_t>(first + probeSet->GetProbeCount()) * Enlighten::kProbeCoefficientCount > m_ProbeOutput.size())
    {
        ErrorString("Error adding probe set: Failed to allocate probe set.");
        return false;
    }
    if (Enlighten::GetEnvironmentResolution(**core) != m_EnvironmentResolution)
    {
        ErrorString("Error adding probe set: Environment resolution is not matching.");
        return false;
    }
    // The unique_ptr keeps ownership until the kit has accepted the set. On the refusal path it
    // deletes the set; after acceptance release() gives it up.
    if (!m_UpdateManager->AddProbeSet(probeSet.get()))
    {
        ErrorString("Error adding probe set: Failed to add probe set to manager.");
        return false;
    }
    Enlighten::CpuProbeSet* added = probeSet.release();
    PostSetParameterCommand(*m_UpdateManager, ToGeoGuid(kitGuid), &Enlighten::BaseProbeSet::SetEnvironmentGuid,
                            ToGeoGuid(m_EnvironmentGuid));
    m_ProbeSets[kitGuid] = added;
    m_KitToDataGuid[kitGuid] = guid;
    m_LoadedProbeSets.Add(GILoadedSystem{guid, kitGuid});
    return true;
}

// Like RepairSystemState, for probe sets. It needs the scene's light probes, and the wanted list
// is used whatever the realtime setting says.
int EnlightenRuntimeManager::RepairProbeSetState()
{
    LightProbes* probes = GetSceneLightProbes();
    if (probes == nullptr || GetUpdateManager() == nullptr)
        return 0;
    SortedGuidArray<GuidRecord>& wanted = m_DataStore.GetProbeSetsInUse();
    if (wanted.GetHash() == m_LoadedProbeSets.GetHash())
        return 0;
    // The full list is checked before anything changes, so a store that is out of step with the
    // light probes leaves the kit as it was and not half updated.
    for (const GuidRecord& record : wanted)
    {
        if (probes->FindProbeSetOffset(record.guid) < 0)
            return 0; // the light probes no longer hold it
    }
    std::vector<Hash128> added;
    const int removed = RemoveUnwanted(wanted, m_LoadedProbeSets, added, &EnlightenRuntimeManager::RemoveKitProbeSet);
    bool ok = true;
    for (const Hash128& guid : added)
        ok = AddProbeSet(guid, *probes) && ok;
    if (!ok)
        ErrorString("EnlightenRuntimeManager::RepairProbeSetState - Failed to update light probes.");
    return static_cast<int>(added.size()) + removed;
}

// Takes the cube map out of the kit in three steps: texture, kit object, then the pointer in
// m_CubeMaps, which is still needed for the first step.
void EnlightenRuntimeManager::RemoveKitCubeMap(const Hash128& kitGuid)
{
    // The texture is an engine object: it goes here, on the main thread,
    // not with the cube map on the kit's thread.
    auto known = m_CubeMaps.find(kitGuid);
    if (known != m_CubeMaps.end())
        known->second->SetTexture(nullptr, 0);
    RemoveKitObject(&Enlighten::MultithreadCpuWorker::RemoveCubeMap, kitGuid);
    m_CubeMaps.erase(kitGuid);
}

// Same course as AddSystem, with a texture that belongs to the cube map. Returns true even when
// that texture could not be made.
bool EnlightenRuntimeManager::AddCubeMap(const Hash128& guid)
{
    Enlighten::RadCubeMapCore** core = m_DataStore.FindCubeMapCore(guid);
    if (core == nullptr || *core == nullptr)
    {
        ErrorString("Error adding cubeMap: No precomputed data present.");
        return false;
    }
    const Hash128 kitGuid = ToHash128(Enlighten::GetSystemGuid(**core));
    if (m_UpdateManager->GetWorker().FindCubeMap(ToGeoGuid(kitGuid)) != nullptr)
    {
        PrintConsoleLog(("EnlightenRuntimeManager: Cube map already present, removing Guid: " + Hash128ToString(kitGuid) +
                         "\n")
                            .c_str());
        RemoveKitCubeMap(kitGuid);
    }
    // Checked before allocating: a cube map that cannot be added makes no texture.
    if (Enlighten::GetEnvironmentResolution(**core) != m_EnvironmentResolution)
    {
        ErrorString("Error adding cube map: Environment resolution is not matching.");
        return false;
    }
    Enlighten::CpuCubeMap* cubeMap = m_UpdateManager->AllocateCubeMap(**core, kGICubeMapOutputFormat);
    if (cubeMap == nullptr)
        return false;
    // A missing texture does not stop the add. The cube map is registered all the same and the
    // lack is reported at the end; GetCubeMapTexture skips such an entry.
    const bool textured = cubeMap->GetTexture() != nullptr;
    if (!m_UpdateManager->AddCubeMap(cubeMap))
    {
        delete cubeMap; // and its texture, here on the main thread
        ErrorString("Error adding cube map: Failed to add cube map to manager.");
        return false;
    }
    PostSetParameterCommand(*m_UpdateManager, ToGeoGuid(kitGuid), &Enlighten::BaseCubeMap::SetEnvironmentGuid,
                            ToGeoGuid(m_EnvironmentGuid));
    m_CubeMaps[kitGuid] = cubeMap;
    m_KitToDataGuid[kitGuid] = guid;
    m_LoadedCubeMaps.Add(GILoadedSystem{guid, kitGuid});
    if (!textured)
        ReportError("Failed to allocate texture for cube map: 0x" + Hash128ToString(guid));
    return true;
}

// Like the other repairs, but cube maps that are no longer wanted are also unloaded from the
// store.
int EnlightenRuntimeManager::UpdateCubeMaps()
{
    if (GetUpdateManager() == nullptr)
        return 0;
    // Reduced to bare guids, so that the hash can be compared with that of the loaded list.
    SortedGuidArray<GuidRecord> wanted;
    for (const GuidAndWord& record : m_DataStore.GetCubeMaps())
        wanted.Add(GuidRecord{record.guid});
    if (wanted.GetHash() == m_LoadedCubeMaps.GetHash())
        return 0;
    // Collected now because RemoveUnwanted deletes these records from m_LoadedCubeMaps. The
    // store's data is unloaded after that call, once the kit objects made from it are gone.
    std::vector<Hash128> unloaded;
    for (const GILoadedSystem& record : m_LoadedCubeMaps)
    {
        if (!wanted.Contains(record.guid))
            unloaded.push_back(record.guid);
    }
    std::vector<Hash128> added;
    const int removed = RemoveUnwanted(wanted, m_LoadedCubeMaps, added, &EnlightenRuntimeManager::RemoveKitCubeMap);
    for (const Hash128& guid : unloaded)
        m_DataStore.UnloadCubeMap(guid);
    bool ok = true;
    for (const Hash128& guid : added)
        ok = AddCubeMap(guid) && ok;
    if (!ok)
        ErrorString("EnlightenRuntimeManager::UpdateCubeMaps - Failed to update cube maps.");
    return static_cast<int>(added.size()) + removed;
}

// Finds the texture for a data guid. m_CubeMaps is keyed by kit guid, so each entry is translated
// back through m_KitToDataGuid. Returns 0 when no such cube map is loaded or it has no texture.
int EnlightenRuntimeManager::GetCubeMapTexture(const Hash128& guid) const
{
    for (const auto& entry : m_CubeMaps)
    {
        auto known = m_KitToDataGuid.find(entry.first);
        if (known == m_KitToDataGuid.end() || known->second != guid || entry.second->GetTexture() == nullptr)
            continue;
        // The cast is unchecked: textures of these cube maps must have an
        // OrvixGPUCubeMapTextureUpdater as their updater.
        const auto* updater =
            static_cast<const OrvixGPUCubeMapTextureUpdater*>(entry.second->GetTexture()->GetUpdater());
        return updater->GetTextureInstanceID();
    }
    return 0;
}

void EnlightenRuntimeManager::WriteCubeMapOutputs()
{
    for (const auto& entry : m_CubeMaps)
        entry.second->WriteTexture();
}

// Loads the scene's probe sets and rebuilds the output array for them. The array may move in
// memory, so the caller must run AttachProbeOutput afterwards, as OnSceneLoaded does.
void EnlightenRuntimeManager::LoadProbeSets(const EngineString& folder, LightProbes& probes)
{
    // FindProbeSetOffset is used further down by the repair, so the lookup has to match the
    // current probe sets first.
    probes.RebuildProbeSetLookup();
    for (const ProbeSetIndex& set : probes.GetProbeSets())
        // A probe set that does not load is reported and left out; the others still join.
        (void)m_DataStore.LoadProbeSetCore(folder, set.m_Hash);
    if (m_UpdateManager != nullptr)
    {
        // Sets already in the kit are taken out so that the repair adds them again against the new
        // offsets and array size. RemoveKitProbeSet does not touch the list being walked; it is
        // cleared after the loop.
        for (const GILoadedSystem& record : m_LoadedProbeSets)
            RemoveKitProbeSet(record.kitGuid);
        m_LoadedProbeSets.Clear();
    }
    // One block of coefficients per probe, zero until the kit delivers. This must come before the
    // repair, because AddProbeSet refuses a set that does not fit in the array.
    m_ProbeOutput.assign(static_cast<size_t>(probes.GetProbeCount()) * Enlighten::kProbeCoefficientCount, 0.0f);
    m_DataStore.CommitProbeSets();
    RepairProbeSetState();
}

// Hands the light probes a pointer into m_ProbeOutput, or null and a count of 0 when it is empty.
// Needed after each change of the array's size, since the pointer does not follow a reallocation.
void EnlightenRuntimeManager::AttachProbeOutput()
{
    if (LightProbes* probes = GetSceneLightProbes())
        probes->SetRealtimeProbeData(m_ProbeOutput.empty() ? nullptr : m_ProbeOutput.data(),
                                     static_cast<int>(m_ProbeOutput.size() / Enlighten::kProbeCoefficientCount));
}

// Copies new results from the kit into m_ProbeOutput. A set without new output keeps its earlier
// values, and a set that no longer fits is skipped.
void EnlightenRuntimeManager::CollectProbeOutputs()
{
    LightProbes* probes = GetSceneLightProbes();
    if (probes == nullptr)
        return;
    for (const auto& entry : m_ProbeSets)
    {
        if (!entry.second->TakeOutput(m_ProbeScratch))
            continue;
        auto known = m_KitToDataGuid.find(entry.first);
        const int first = known != m_KitToDataGuid.end() ? probes->FindProbeSetOffset(known->second) : -1;
        // For a first probe of 30 the copy starts at 30 * kProbeCoefficientCount. With -1 this
        // value is meaningless; the next test rejects that case before the offset is used.
        const size_t offset = static_cast<size_t>(first) * Enlighten::kProbeCoefficientCount;
        if (first < 0 || offset + m_ProbeScratch.size() > m_ProbeOutput.size())
            continue;
        std::copy(m_ProbeScratch.begin(), m_ProbeScratch.end(), m_ProbeOutput.begin() + static_cast<ptrdiff_t>(offset));
    }
}

// Brings in the data of a newly loaded scene. Precomputed data is read again only when the scene's
// system or probe set guids differ from what the store holds, and only with realtime lightmaps on.
void EnlightenRuntimeManager::OnSceneLoaded(const char* sceneName)
{
    const EngineString folder = GetGIDataFolder(sceneName);
    SortedGuidArray<GuidRecord> wanted;
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
    {
        for (const EnlightenSystemInformation& system : settings->GetEnlightenSceneMapping().m_Systems)
            wanted.Add(GuidRecord{system.radiositySystemHash});
    }
    LightProbes* probes = GetSceneLightProbes();
    SortedGuidArray<GuidRecord> wantedProbeSets;
    if (probes != nullptr)
    {
        for (const ProbeSetIndex& set : probes->GetProbeSets())
            wantedProbeSets.Add(GuidRecord{set.m_Hash});
    }
    // Both lists must match. A scene with the same systems but other probe sets is loaded afresh
    // as a whole.
    const bool same = wanted.GetHash() == m_DataStore.GetLoadedSystems().GetHash() &&
                      wantedProbeSets.GetHash() == m_DataStore.GetProbeSetsInUse().GetHash();
    if (!same && RealtimeLightmapsOn())
    {
        // Empties kit and store before loading, so nothing of the previous scene mixes with the
        // new data.
        Reset();
        for (const GuidRecord& record : wanted)
        {
            // Each load runs even after an earlier one failed, because the call stands before `&&
            // loaded`. A failure is reported and the next system is still tried.
            bool loaded = m_DataStore.LoadInputWorkspace(folder, record.guid);
            loaded = m_DataStore.LoadVisibility(folder, record.guid) && loaded;
            loaded = m_DataStore.LoadSystemCore(folder, record.guid) && loaded;
            loaded = m_DataStore.LoadAlbedoMaterialData(folder, record.guid) && loaded;
            if (!loaded)
                ReportError("Failed loading system data for hash: 0x" + Hash128ToString(record.guid));
        }
        RepairSystemState();
        if (probes != nullptr)
            LoadProbeSets(folder, *probes);
    }
    // From here on the steps run even when the data was kept: the light probes and settings now in
    // force need the output pointer and the texture list, and the albedo is rendered again.
    AttachProbeOutput();
    ForgetEnvironment();
    RenderAllSystemAlbedo();
    PublishSystemTextures();
}

// One frame of GI. The order matters: the kit's objects are repaired first, changed materials are
// rendered next, the albedo is sent, the kit runs, and only then are outputs collected and
// uploaded.
void EnlightenRuntimeManager::Update()
{
    if (GetUpdateManager() == nullptr)
        return;
    // A changed thread count replaces the whole manager. The repairs just below then refill the
    // empty kit in the same frame. If the rebuild fails, the rest of the frame is skipped.
    if (ComputeWorkerThreadCount() != m_WorkerThreadCount && !CreateUpdateManager())
        return;
    RepairSystemState();
    RepairProbeSetState();
    UpdateCubeMaps();
    // Rendering queues each system in m_AlbedoUpdates, so a material change reaches the kit in
    // this same update. It follows the repairs so that systems added just now can be found.
    for (const Hash128& kitGuid : m_MaterialUpdates)
        RenderAlbedo(kitGuid);
    m_MaterialUpdates.clear();
    if (!ApplyWorkerProperties(false))
        ErrorString("EnlightenRuntimeManager: Failed to set worker properties.\n");
    SendAlbedoUpdates();
    RunUpdateSteps();
    CollectOutputs();
    CollectProbeOutputs();
    WriteCubeMapOutputs();
    UploadOutputs();
}

// Null until CollectOutputs has made a record for the atlas.
const GISystemTextures* EnlightenRuntimeManager::FindSystemTextures(const Hash128& atlasHash) const
{
    auto found = m_SystemTextures.find(atlasHash);
    return found != m_SystemTextures.end() ? &found->second : nullptr;
}

// Copies new system output into the atlas textures on the CPU side and marks them dirty;
// UploadOutputs sends them on. Several systems may share one atlas, which is then uploaded once
// and not once per system.
void EnlightenRuntimeManager::CollectOutputs()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    bool created = false;
    for (const auto& entry : m_Systems)
    {
        AtlasedSystem& system = *entry.second;
        if (!system.TakeOutput(0, m_OutputScratch))
            continue;
        const EnlightenSystemInformation* info = nullptr;
        for (const EnlightenSystemInformation& candidate : mapping.m_Systems)
        {
            // A kit guid equals the inputSystemHash in the scene's mapping. SetEmissive and
            // UpdateMaterials rely on the same match when they queue systems.
            if (candidate.inputSystemHash == entry.first)
            {
                info = &candidate;
                break;
            }
        }
        const EnlightenSystemAtlasInformation* atlas = mapping.GetSystemAtlas(info);
        if (atlas == nullptr || atlas->atlasSize <= 0)
            continue;
        GISystemTextures& record = m_SystemTextures[atlas->atlasHash];
        // The record keeps an instance id, not a pointer. If the texture has been destroyed
        // elsewhere, the lookup gives null and a new one is made.
        Texture2D* texture = ObjectCast<Texture2D>(Object::IDToPointer(record.textures[0]));
        if (texture == nullptr)
        {
            texture = CreateGITexture2D(atlas->atlasSize, atlas->atlasSize, Orvix::kTexFormatRGBA32, kGILightmapEncodingRGBM,
                                        "Orvix GI SystemTex RGBM");
            if (texture == nullptr)
                continue;
            record.textures[0] = texture->GetInstanceID();
            created = true;
        }
        // The system's rectangle of the atlas; what lies outside it is dropped.
        const int width = system.GetOutputWidth();
        // With an atlas of 64, an x offset of 48 and a width of 32, columns is min(32, 64 - 48) =
        // 16. A negative offset, or one at or past the atlas edge, skips the system.
        const int x0 = info->atlasOffsetX;
        const int y0 = info->atlasOffsetY;
        const int columns = std::min(width, atlas->atlasSize - x0);
        const int rows = std::min(system.GetOutputHeight(), atlas->atlasSize - y0);
        if (x0 < 0 || y0 < 0 || columns <= 0 || rows <= 0)
            continue;
        const ColorRGBA32* texels = reinterpret_cast<const ColorRGBA32*>(m_OutputScratch.data());
        // Copied row by row because source rows are `width` texels apart even when only `columns`
        // of them fit. In the example above, row 2 starts at texel 64 and 16 texels are taken.
        for (int y = 0; y < rows; ++y)
            texture->SetPixels32Block(x0, y0 + y, columns, 1, 0, texels + static_cast<size_t>(y) * width);
        record.dirty[0] = true;
    }
    // The settings hold texture ids, so they need a new list only when a texture was created, not
    // when its pixels changed.
    if (created)
        PublishSystemTextures();
}

// Sends dirty textures to the graphics side and clears their flags, also for a texture that no
// longer exists. m_OutputUploads rises by one per call that found something dirty, not per
// texture.
void EnlightenRuntimeManager::UploadOutputs()
{
    bool uploaded = false;
    for (auto& entry : m_SystemTextures)
    {
        GISystemTextures& record = entry.second;
        for (int i = 0; i < GISystemTextures::kCount; ++i)
        {
            if (!record.dirty[i])
                continue;
            record.dirty[i] = false;
            uploaded = true;
            if (Texture2D* texture = ObjectCast<Texture2D>(Object::IDToPointer(record.textures[i])))
                texture->UpdateImageDataDontTouchMipmap();
        }
    }
    if (uploaded)
        ++m_OutputUploads;
}

// Gives the settings a flat list with kCount ids per atlas, in the order of the mapping's atlases:
// those of atlas k start at k * kCount. A texture that does not exist is filled with the default
// one, since leaving it out would shift the ids after it.
void EnlightenRuntimeManager::PublishSystemTextures()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    std::vector<TextureID> triples;
    for (const EnlightenSystemAtlasInformation& atlas : settings->GetEnlightenSceneMapping().m_SystemAtlases)
    {
        const GISystemTextures* record = FindSystemTextures(atlas.atlasHash);
        for (int i = 0; i < GISystemTextures::kCount; ++i)
        {
            const Texture* texture =
                record != nullptr ? ObjectCast<Texture>(Object::IDToPointer(record->textures[i])) : nullptr;
            triples.push_back(texture != nullptr ? texture->GetTextureID() : BuiltinTextures::GetDefaultTextureID(kTexDim2D));
        }
    }
    settings->SetRealtimeLightmaps(triples);
}

// Destroys the atlas textures that still exist, then empties the settings' list so that it does
// not name textures that are gone.
void EnlightenRuntimeManager::DestroySystemTextures()
{
    for (auto& entry : m_SystemTextures)
    {
        for (int id : entry.second.textures)
        {
            if (Object* texture = Object::IDToPointer(id))
                DestroySingleObject(texture);
        }
    }
    m_SystemTextures.clear();
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetRealtimeLightmaps(std::vector<TextureID>());
}

// Albedo sends still queued read the buffers: they run before the buffers go.
void EnlightenRuntimeManager::ResetRuntimeInputTextures()
{
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushCommands();
    m_DataStore.ReleaseAlbedoAndEmissionBuffers();
}

// Posts the queued systems' albedo and emission buffers to the kit. The commands refer to memory
// owned by m_DataStore, which therefore must not release it before a flush. m_AlbedoSends counts
// batches, not systems.
void EnlightenRuntimeManager::SendAlbedoUpdates()
{
    if (m_AlbedoUpdates.empty())
        return;
    for (const Hash128& kitGuid : m_AlbedoUpdates)
    {
        auto known = m_KitToDataGuid.find(kitGuid);
        // SetEmissive can queue a system that is not in the kit, and a queued one may have been
        // removed since. Such entries are skipped and then dropped with the rest of the queue.
        RadiosityData* data = known != m_KitToDataGuid.end() ? m_DataStore.FindSystemData(known->second) : nullptr;
        if (data == nullptr)
            continue;
        Enlighten::SystemAlbedoData albedo;
        albedo.flags = 0;
        albedo.albedo = m_DataStore.GetAlbedoBuffer(*data);
        albedo.emission = m_DataStore.GetEmissionBuffer(*data);
        albedo.scale = 97.0f;
        PostSetParameterCommand(*m_UpdateManager, ToGeoGuid(kitGuid), &Enlighten::BaseSystem::SetAlbedoData, albedo);
    }
    ++m_AlbedoSends;
    m_AlbedoUpdates.clear();
}

// One kit update; in synchronous mode every system is made to update and
// steps run until none has work pending (one step without systems). A
// system that never settles is stopped after kMaxSynchronousSteps.
void EnlightenRuntimeManager::RunUpdateSteps()
{
    HLRTManager* manager = m_UpdateManager;
    if (!m_SynchronousMode)
    {
        manager->Update();
        ++m_UpdateSteps;
        return;
    }
    // ForceUpdateAll is called directly and not through the queue, so commands still waiting, such
    // as a newly sent albedo, are applied first.
    manager->FlushCommands();
    manager->GetWorker().ForceUpdateAll();
    // Raised only while work is pending. With a limit of 3 the loop body runs at most three times:
    // after the third, steps becomes 3 and the test fails.
    int steps = 0;
    do
    {
        manager->Update();
        manager->FlushCommands();
        ++m_UpdateSteps;
    } while (manager->GetWorker().GetPendingWorkCount() > 0 && ++steps < kMaxSynchronousSteps);
}

// Returns the runtime to an empty state but keeps the manager and its threads. Kit objects are
// removed before m_DataStore is cleared, because they were built from its data. The loaded lists
// are walked here and cleared only at the end.
void EnlightenRuntimeManager::Reset()
{
    GISceneManagerClient::Reset();
    m_MaterialUpdates.clear();
    m_AlbedoUpdates.clear();
    m_AlbedoSends = 0;
    if (m_UpdateManager != nullptr)
    {
        for (const GILoadedSystem& record : m_LoadedSystems)
            RemoveKitSystem(record.kitGuid);
        for (const GILoadedSystem& record : m_LoadedProbeSets)
            RemoveKitProbeSet(record.kitGuid);
        for (const GILoadedSystem& record : m_LoadedCubeMaps)
            RemoveKitCubeMap(record.kitGuid);
        m_UpdateManager->FlushCommands();
    }
    m_DataStore.ClearAll();
    m_WorkerProperties = Enlighten::WorkerProperties();
    DestroySystemTextures();
    m_OutputUploads = 0;
    m_ProbeOutput.clear();
    AttachProbeOutput(); // detaches
    m_EnvironmentResolution = kEnvironmentResolution;
    m_EnvironmentBuffer.clear();
    m_EnvironmentBuffer.shrink_to_fit();
    // Objects added from now on and later environment updates both take this new name. The buffer
    // is freed above; SetEnvironment sizes it again when needed.
    m_EnvironmentGuid = ResetEnvironmentGuid();
    m_UpdateSteps = 0;
    ClearRuntimeState();
}

bool HasGIRuntime()
{
    return s_Runtime != nullptr;
}

EnlightenRuntimeManager* GetGIRuntime()
{
    return s_Runtime;
}

// Does nothing when the runtime exists already.
void CreateGIRuntime()
{
    if (s_Runtime == nullptr)
        s_Runtime = new EnlightenRuntimeManager();
}

// May be called without a runtime, as deleting null has no effect. The pointer is cleared
// afterwards, so GetGIRuntime still returns the object while its destructor runs.
void DestroyGIRuntime()
{
    delete s_Runtime;
    s_Runtime = nullptr;
}

// Passes the light changes to the kit, removals first, so a guid present in both lists would end
// with its update. The base class is told of the difference even when there is no manager.
void EnlightenRuntimeManager::UpdateLights(const GILightDiff& diff, int qualifyingLightCount)
{
    HLRTManager* manager = GetUpdateManager();
    for (const GILightRecord& removed : diff.removed)
    {
        if (manager != nullptr)
            PostCommand(*manager, Enlighten::WorkerFunctionParameterCommand<Geo::GeoGuid>(
                                      &Enlighten::MultithreadCpuWorker::RemoveLight, ToGeoGuid(removed.guid)));
    }
    for (const GILightRecord& added : diff.added)
    {
        const Light* light = ObjectCast<Light>(Object::IDToPointer(added.instanceID));
        Enlighten::InputLightUpdate update;
        update.light = ToGeoGuid(added.guid);
        // A light that no longer exists, or that cannot be converted, is left out and the others
        // still go through.
        if (manager == nullptr || light == nullptr || !ConvertLightToInputLight(*light, update.record))
            continue;
        PostCommand(*manager, Enlighten::WorkerFunctionParameterCommand<Enlighten::InputLightUpdate>(
                                  &Enlighten::MultithreadCpuWorker::UpdateLight, update));
    }
    GISceneManagerClient::UpdateLights(diff, qualifyingLightCount);
}

// Captures the environment and sends it to the kit under m_EnvironmentGuid, then has the kit's
// objects invalidated. The base class records the hash even without a manager.
void EnlightenRuntimeManager::SetEnvironment(const Hash128& environmentHash)
{
    HLRTManager* manager = GetUpdateManager();
    if (manager != nullptr)
    {
        const Geo::GeoGuid environment = ToGeoGuid(m_EnvironmentGuid);
        // At resolution 8 this is 6 * 8 * 8 * 4 = 1536 elements. Resized before its data pointer
        // is taken, since growing the vector can move it.
        m_EnvironmentBuffer.resize(static_cast<size_t>(6) * m_EnvironmentResolution * m_EnvironmentResolution * 4);
        if (environmentHash.IsValid() && CaptureEnvironment(m_EnvironmentResolution, m_EnvironmentBuffer.data()))
        {
            Enlighten::EnvironmentUpdate update;
            update.environment = environment;
            update.resolution = m_EnvironmentResolution;
            update.buffer = m_EnvironmentBuffer.data();
            PostCommand(*manager, Enlighten::WorkerFunctionParameterCommand<Enlighten::EnvironmentUpdate>(
                                      &Enlighten::MultithreadCpuWorker::UpdateEnvironment, update));
        }
        else
        {
            // With an invalid hash or a failed capture no pixels are sent; the kit is only told
            // that the environment changed.
            PostCommand(*manager, Enlighten::WorkerFunctionParameterCommand<Geo::GeoGuid>(
                                      &Enlighten::MultithreadCpuWorker::MarkEnvironmentChanged, environment));
        }
        PostCommand(*manager, Enlighten::WorkerFunctionParameterCommand<int>(&Enlighten::MultithreadCpuWorker::InvalidateAll, 0));
        // The buffer is reused by the next call: the worker has copied it once this returns.
        manager->FlushCommands();
    }
    GISceneManagerClient::SetEnvironment(environmentHash);
}

// Writes a renderer's emission into its system's stored buffers and queues the system for sending
// at the next Update. Unlike UpdateMaterials it does not render the albedo again. False when the
// renderer belongs to no system in the mapping, the data is not loaded or the emission could not
// be set.
bool EnlightenRuntimeManager::SetEmissive(int rendererInstanceID, const ColorRGBAf& color)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* renderer = mapping.FindRendererInformation(rendererInstanceID);
    if (renderer == nullptr || renderer->systemId < 0 || static_cast<size_t>(renderer->systemId) >= mapping.m_Systems.size())
        return false;
    const EnlightenSystemInformation& system = mapping.m_Systems[static_cast<size_t>(renderer->systemId)];
    // Two hashes of one system are used here: radiositySystemHash finds the stored data,
    // inputSystemHash is the kit guid that the send queue expects.
    RadiosityData* data = m_DataStore.FindSystemData(system.radiositySystemHash);
    if (data == nullptr || !SetRendererEmission(m_DataStore, renderer->instanceHash, *data, color))
        return false;
    InsertSortedGuid(m_AlbedoUpdates, system.inputSystemHash);
    return true;
}

// `color` must point to four floats. Whether the renderer was found is not passed on.
void EnlightenRuntimeManager::UpdateDynamicEmission(Object& renderer, const float* color)
{
    SetEmissive(renderer.GetInstanceID(), ColorRGBAf(color[0], color[1], color[2], color[3]));
}

// Queues the renderer's system for a new albedo render at the next Update. True means queued, not
// rendered; several renderers of one system lead to one render.
bool EnlightenRuntimeManager::UpdateMaterials(int rendererInstanceID)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return false;
    const Hash128 system = settings->GetEnlightenSceneMapping().GetRendererInputSystemHash(rendererInstanceID);
    if (!system.IsValid())
        return false;
    InsertSortedGuid(m_MaterialUpdates, system);
    return true;
}

// Queues the systems of the terrain chunks that a rectangle touches. The rectangle is given in
// fractions of the terrain, 0 to 1 along each side.
bool EnlightenRuntimeManager::UpdateMaterialsForTerrain(int terrainInstanceID, float x, float y, float width, float height)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    int first = 0;
    int nx = 0;
    int ny = 0;
    if (settings == nullptr ||
        !settings->GetEnlightenSceneMapping().FindTerrainChunks(terrainInstanceID, first, nx, ny) || nx <= 0 || ny <= 0)
    {
        // A terrain without chunks is treated as an ordinary renderer. True is returned even if
        // nothing was queued.
        UpdateMaterials(terrainInstanceID);
        return true;
    }
    // The limit itself is allowed because the upper bounds are exclusive.
    const auto clampTo = [](float value, int limit) {
        return std::min(std::max(static_cast<int>(value), 0), limit);
    };
    // Rounds outwards so that partly covered chunks count. With nx = 4, x = 0.3 and width = 0.3,
    // the start is floor(1.2) = 1 and the end ceil(2.4) = 3, so columns 1 and 2 are taken.
    const int x0 = clampTo(std::floor(x / (1.0f / nx)), nx);
    const int x1 = clampTo(std::ceil((x + width) / (1.0f / nx)), nx);
    const int y0 = clampTo(std::floor(y / (1.0f / ny)), ny);
    const int y1 = clampTo(std::ceil((y + height) / (1.0f / ny)), ny);
    const std::vector<EnlightenSystemInformation>& systems = settings->GetEnlightenSceneMapping().m_Systems;
    for (int j = y0; j < y1; ++j)
    {
        for (int i = x0; i < x1; ++i)
        {
            // Chunks lie row by row in the mapping from `first` on: with first = 10 and nx = 4,
            // column 2 of row 1 is system 16. An index past the end of the list is skipped.
            const size_t index = static_cast<size_t>(first + i + j * nx);
            if (index < systems.size())
                InsertSortedGuid(m_MaterialUpdates, systems[index].inputSystemHash);
        }
    }
    return true;
}
