#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/PlatformServices.h"
#include "Runtime/GI/Enlighten/GICommands.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/GIManagerRegistry.h"
#include "Runtime/SceneRendering/LightmapSettings.h"

namespace
{
EnlightenRuntimeManager* s_Runtime = nullptr;

// The environment resolution every system must be precomputed for.
const int kEnvironmentResolution = 8;

Hash128 InitialEnvironmentGuid()
{
    Hash128 guid;
    guid.hashData.u32[2] = 8;
    return guid;
}

Hash128 ResetEnvironmentGuid()
{
    Hash128 guid;
    guid.hashData.u64[0] = ~0ull;
    guid.hashData.u64[1] = ~0ull;
    return guid;
}

const GISettings* GetSceneGISettings()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetGISettings() : nullptr;
}

bool RealtimeLightmapsOn()
{
    const GISettings* gi = GetSceneGISettings();
    return gi != nullptr && gi->m_EnableRealtimeLightmaps;
}

void ReportError(const EngineString& message)
{
    ErrorString(message.c_str());
}
}

EnlightenRuntimeManager::EnlightenRuntimeManager() : m_EnvironmentGuid(InitialEnvironmentGuid())
{
    if (GIManagerRegistry* registry = GetGIManagerRegistry())
        registry->Add(*this);
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    if (GIManagerRegistry* registry = GetGIManagerRegistry())
        registry->Remove(*this);
    if (m_UpdateManager != nullptr)
    {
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

int EnlightenRuntimeManager::GetLightMask() const
{
    const GISettings* gi = GetSceneGISettings();
    if (gi == nullptr)
        return 0;
    if (!gi->m_EnableBakedLightmaps)
        return kGILightMixed | kGILightBaked | kGILightRealtime;
    return gi->m_EnableRealtimeLightmaps ? kGILightRealtime : 0;
}

Hash128 EnlightenRuntimeManager::GetEnvironmentHash()
{
    const GISettings* gi = GetSceneGISettings();
    const bool sendEnvironment = gi != nullptr && ((gi->m_EnvironmentLightingMode == 0 && gi->m_EnableRealtimeLightmaps) ||
                                                   !gi->m_EnableBakedLightmaps);
    return sendEnvironment ? GISceneManagerClient::GetEnvironmentHash() : Hash128();
}

int EnlightenRuntimeManager::ComputeWorkerThreadCount()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return ComputeGIWorkerThreadCount(settings != nullptr ? settings->GetRuntimeCPUUsage() : 25, GetProcessorCount());
}

HLRTManager* EnlightenRuntimeManager::GetUpdateManager()
{
    if (m_UpdateManager == nullptr)
        CreateUpdateManager();
    return m_UpdateManager;
}

void EnlightenRuntimeManager::ClearRuntimeState()
{
    m_KitToDataGuid.clear();
    m_LoadedSystems.Clear();
}

bool EnlightenRuntimeManager::CreateUpdateManager()
{
    if (m_UpdateManager != nullptr)
    {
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
    m_WorkerThreadCount = ComputeWorkerThreadCount();
    m_ThreadGroup = new HLRTThreadGroup(m_WorkerThreadCount);
    Enlighten::UpdateManagerProperties properties;
    properties.threadGroup = m_ThreadGroup;
    m_UpdateManager = HLRTManager::Create(properties);
    if (m_UpdateManager == nullptr)
        return false;
    ++m_UpdateManagerGeneration;
    return ApplyWorkerProperties(true);
}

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

void EnlightenRuntimeManager::RemoveKitSystem(const Hash128& kitGuid)
{
    PostCommand(*m_UpdateManager, Enlighten::WorkerFunctionParameterCommand<Geo::GeoGuid>(
                                      &Enlighten::MultithreadCpuWorker::RemoveSystem, ToGeoGuid(kitGuid)));
    m_UpdateManager->FlushCommands();
    m_KitToDataGuid.erase(kitGuid);
}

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
        m_LoadedSystems.Add(GILoadedSystem{guid, kitGuid});
        return true;
    }
    if (Enlighten::GetEnvironmentResolution(*data->systemCore) != m_EnvironmentResolution)
    {
        ErrorString("Error adding system: Environment resolution is not matching.");
        return false;
    }
    if (m_UpdateManager->GetWorker().FindSystem(ToGeoGuid(kitGuid)) != nullptr)
        RemoveKitSystem(kitGuid);
    Enlighten::BaseSystem* system = m_UpdateManager->AllocateSystem(ToGeoGuid(kitGuid));
    if (system == nullptr)
    {
        ErrorString("Error adding system: Failed to allocate system.");
        return false;
    }
    PostCommand(*m_UpdateManager, Enlighten::WorkerFunctionParameterCommand<Enlighten::BaseSystem*>(
                                      &Enlighten::MultithreadCpuWorker::AddSystem, system));
    PostSetParameterCommand(*m_UpdateManager, ToGeoGuid(kitGuid), &Enlighten::BaseSystem::SetEnvironmentGuid,
                            ToGeoGuid(m_EnvironmentGuid));
    m_LoadedSystems.Add(GILoadedSystem{guid, kitGuid});
    m_KitToDataGuid[kitGuid] = guid;
    return true;
}

int EnlightenRuntimeManager::RepairSystemState()
{
    if (GetUpdateManager() == nullptr)
        return 0;
    SortedGuidArray<GuidRecord> wanted;
    if (RealtimeLightmapsOn())
    {
        SortedGuidArray<GuidRecord>& stored = m_DataStore.GetLoadedSystems();
        wanted.AppendRange(stored.begin(), stored.end());
    }
    if (wanted.GetHash() == m_LoadedSystems.GetHash())
        return 0;
    std::vector<Hash128> added;
    std::vector<GILoadedSystem> removed;
    DiffSortedGuids(
        wanted, m_LoadedSystems, [&](const GuidRecord& record) { added.push_back(record.guid); },
        [&](const GILoadedSystem& record) { removed.push_back(record); });
    bool ok = true;
    for (const GILoadedSystem& record : removed)
    {
        auto known = m_KitToDataGuid.find(record.kitGuid);
        if (known != m_KitToDataGuid.end() && known->second == record.guid)
            RemoveKitSystem(record.kitGuid);
        for (size_t i = 0; i < m_LoadedSystems.size(); ++i)
        {
            if (m_LoadedSystems[i].guid == record.guid)
            {
                m_LoadedSystems.RemoveAtUnordered(i);
                break;
            }
        }
    }
    for (const Hash128& guid : added)
        ok = AddSystem(guid) && ok;
    if (!ok)
        ErrorString("EnlightenRuntimeManager::RepairSystemState - Failed to update GI systems.");
    return static_cast<int>(added.size() + removed.size());
}

void EnlightenRuntimeManager::OnSceneLoaded(const char* sceneName)
{
    const EngineString folder = GetGIDataFolder(sceneName);
    SortedGuidArray<GuidRecord> wanted;
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
    {
        for (const EnlightenSystemInformation& system : settings->GetEnlightenSceneMapping().m_Systems)
            wanted.Add(GuidRecord{system.radiositySystemHash});
    }
    if (wanted.GetHash() != m_DataStore.GetLoadedSystems().GetHash() && RealtimeLightmapsOn())
    {
        Reset();
        for (const GuidRecord& record : wanted)
        {
            bool loaded = m_DataStore.LoadInputWorkspace(folder, record.guid);
            loaded = m_DataStore.LoadVisibility(folder, record.guid) && loaded;
            loaded = m_DataStore.LoadSystemCore(folder, record.guid) && loaded;
            loaded = m_DataStore.LoadAlbedoMaterialData(folder, record.guid) && loaded;
            if (!loaded)
                ReportError("Failed loading system data for hash: 0x" + Hash128ToString(record.guid));
        }
        RepairSystemState();
    }
    // The next frame sends the environment again.
    GISceneManagerClient::SetEnvironment(Hash128());
}

void EnlightenRuntimeManager::Update()
{
    if (GetUpdateManager() == nullptr)
        return;
    if (ComputeWorkerThreadCount() != m_WorkerThreadCount && !CreateUpdateManager())
        return;
    RepairSystemState();
    if (!ApplyWorkerProperties(false))
        ErrorString("EnlightenRuntimeManager: Failed to set worker properties.\n");
}

void EnlightenRuntimeManager::Reset()
{
    GISceneManagerClient::Reset();
    if (m_UpdateManager != nullptr)
    {
        for (const GILoadedSystem& record : m_LoadedSystems)
            RemoveKitSystem(record.kitGuid);
        m_UpdateManager->FlushCommands();
    }
    m_DataStore.ClearAll();
    m_WorkerProperties = Enlighten::WorkerProperties();
    m_EnvironmentResolution = kEnvironmentResolution;
    m_EnvironmentGuid = ResetEnvironmentGuid();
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

void CreateGIRuntime()
{
    if (s_Runtime == nullptr)
        s_Runtime = new EnlightenRuntimeManager();
}

void DestroyGIRuntime()
{
    delete s_Runtime;
    s_Runtime = nullptr;
}
