/*
 * Keeps the GI clients in order and drives them once per update. UpdateGIManagers lists the active
 * clients, then makes four passes over them: hook, lights, environment and frame update, so one
 * kind of work is finished for all clients before the next begins. The light and environment
 * passes compare hashes and call a client only when something differs. The working lists are
 * shared by all clients and refilled at each use, so a client must not start another update from
 * inside a call.
 */
#include "Runtime/GI/GIManagerRegistry.h"

#include <algorithm>

#include "Runtime/Core/Utilities/Environment/RuntimeScratch.h"
#include "Runtime/GI/GIHash.h"
#include "Runtime/GI/GISceneManagerClient.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"

namespace
{
GIManagerRegistry* s_Registry = nullptr;

// Main thread only: the frame's working lists, kept for their room so a
// steady frame does not allocate.
struct FrameScratch
{
    std::vector<Light*> lights;
    SortedGuidArray<GILightRecord> current;
    GILightDiff diff;
    dynamic_array<GISceneManagerClient*> active{kMemGI};
    dynamic_array<GISceneManagerClient*> selected{kMemGI};
};

FrameScratch& Scratch()
{
    return RuntimeScratch<FrameScratch>();
}

bool LightQualifies(const Light& light, int mask)
{
    if (light.IsPersistent() || !light.GetEnabled())
        return false;
    const Orvix::GameObject* go = light.GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy())
        return false;
    // One shared bit is enough: light bits 6 with mask 4 qualify, light bits 1 with mask 4 do not.
    return (light.GetLightmappingForBake() & mask) != 0;
}

void DetectLightChanges(GISceneManagerClient& client)
{
    const int mask = client.GetLightMask();
    SortedGuidArray<GILightRecord>& current = Scratch().current;
    // Without a light manager the list stays empty, so all lights the client knew are reported as
    // removed.
    current.ClearKeepingStorage();
    int qualifying = 0;
    if (LightManager* manager = GetLightManagerPtr())
    {
        std::vector<Light*>& lights = Scratch().lights;
        manager->GetAllLights(lights);
        for (Light* light : lights)
        {
            if (light == nullptr || !LightQualifies(*light, mask))
                continue;
            // The light's hash serves as its GUID, so an edited light shows up as one record
            // removed and another added. Lights with equal hashes merge into one record when
            // sorted, yet each adds to the qualifying count.
            current.Add(GILightRecord{ComputeLightHash(*light), light->GetInstanceID()});
            ++qualifying;
        }
    }
    SortedGuidArray<GILightRecord>& previous = client.GetLightSet();
    // GetHash also sorts both sets. The client's set is not updated here: until the client takes
    // over the changes, the same difference is reported at each update.
    if (current.GetHash() == previous.GetHash())
        return;
    GILightDiff& diff = Scratch().diff;
    // The diff is reused for the next client, so its contents last only for the UpdateLights call.
    diff.added.clear();
    diff.removed.clear();
    DiffSortedGuids(
        current, previous, [&](const GILightRecord& record) { diff.added.push_back(record); },
        [&](const GILightRecord& record) { diff.removed.push_back(record); });
    if (diff.added.size() + diff.removed.size() > 0)
        client.UpdateLights(diff, qualifying);
}

void DetectEnvironmentChange(GISceneManagerClient& client)
{
    const Hash128 hash = client.GetEnvironmentHash();
    if (hash != client.GetCurrentEnvironmentHash())
        client.SetEnvironment(hash);
}
}

GIManagerRegistry::GIManagerRegistry() : m_Clients(kMemGI) {}

void GIManagerRegistry::Add(GISceneManagerClient& client)
{
    m_Clients.push_back(&client);
    // A stable sort keeps clients of equal order in the sequence they were added. The registry
    // holds bare pointers, so a client must be removed before it is destroyed.
    std::stable_sort(m_Clients.begin(), m_Clients.end(),
                     [](const GISceneManagerClient* a, const GISceneManagerClient* b) { return a->GetOrder() < b->GetOrder(); });
}

void GIManagerRegistry::Remove(GISceneManagerClient& client)
{
    for (size_t i = 0; i < m_Clients.size(); ++i)
    {
        if (m_Clients[i] == &client)
        {
            // Erasing in place keeps the others in order, so no new sort is needed; an unknown
            // client changes nothing.
            m_Clients.erase(m_Clients.begin() + i);
            return;
        }
    }
}

GIManagerRegistry* GetGIManagerRegistry()
{
    return s_Registry;
}

bool HasGIManagerRegistry()
{
    return s_Registry != nullptr;
}

void CreateGIManagerRegistry()
{
    if (s_Registry == nullptr)
        s_Registry = new GIManagerRegistry();
}

void DestroyGIManagerRegistry()
{
    delete s_Registry;
    s_Registry = nullptr;
}

void UpdateGIManagers(GIManagerRegistry& registry)
{
    // IsActive is asked once, here: a client that turns active or inactive during the passes is
    // treated so from the next update.
    dynamic_array<GISceneManagerClient*>& active = Scratch().active;
    active.clear();
    for (size_t i = 0; i < registry.GetCount(); ++i)
    {
        if (registry.GetClient(i).IsActive())
            active.push_back(&registry.GetClient(i));
    }
    if (active.empty())
        return;
    // The order of this array is the order of the passes.
    const int bits[] = {kGIUpdateHook, kGIUpdateLights, kGIUpdateEnvironment, kGIUpdateFrame};
    dynamic_array<GISceneManagerClient*>& selected = Scratch().selected;
    for (int bit : bits)
    {
        // Flags are read afresh for each pass, so a client's hook can still change what the later
        // passes do for it.
        selected.clear();
        for (GISceneManagerClient* client : active)
        {
            if (client->GetUpdateFlags() & bit)
                selected.push_back(client);
        }
        for (GISceneManagerClient* client : selected)
        {
            switch (bit)
            {
                case kGIUpdateHook: client->PerFrameHook(); break;
                case kGIUpdateLights: DetectLightChanges(*client); break;
                case kGIUpdateEnvironment: DetectEnvironmentChange(*client); break;
                // Takes the frame bit, and would also take any bit added to the array without a
                // case of its own.
                default: client->Update(); break;
            }
        }
    }
}

void NotifyGISceneLoaded(GIManagerRegistry& registry, const char* sceneName)
{
    // Unlike the update, this reaches inactive clients too, as does the reset below.
    for (size_t i = 0; i < registry.GetCount(); ++i)
        registry.GetClient(i).OnSceneLoaded(sceneName);
}

void ResetGIManagers(GIManagerRegistry& registry)
{
    for (size_t i = 0; i < registry.GetCount(); ++i)
        registry.GetClient(i).Reset();
}
