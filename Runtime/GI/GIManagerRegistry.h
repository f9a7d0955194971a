#pragma once
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class GISceneManagerClient;

// The GI scene managers, kept in ascending GetOrder, driven by the frame and
// the scene events. Main thread.
class GIManagerRegistry
{
public:
    GIManagerRegistry();

    void Add(GISceneManagerClient& client);
    // The first entry equal to the client; nothing when absent.
    void Remove(GISceneManagerClient& client);
    size_t GetCount() const { return m_Clients.size(); }
    GISceneManagerClient& GetClient(size_t index) const { return *m_Clients[index]; }

private:
    dynamic_array<GISceneManagerClient*> m_Clients;
};

// Null before the GI module starts and after it stops.
GIManagerRegistry* GetGIManagerRegistry();
bool HasGIManagerRegistry();
void CreateGIManagerRegistry();
void DestroyGIManagerRegistry();

// Once a frame: for the active clients, in registry order, the per-frame
// hook (flag 32), then light changes (8), environment changes (16), then
// the client's update (64). Nothing without active clients.
void UpdateGIManagers(GIManagerRegistry& registry);
void NotifyGISceneLoaded(GIManagerRegistry& registry, const char* sceneName);
void ResetGIManagers(GIManagerRegistry& registry);
