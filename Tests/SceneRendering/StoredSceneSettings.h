#pragma once
#include <cstdint>
#include <vector>

#include "Runtime/SceneRendering/Settings/SceneSettings.h"

// The stored form of scene settings, for writing a level's occlusion block
// and lists as a baker would.
struct StoredSceneSettings
{
    std::vector<uint8_t> data;
    std::vector<PPtr<SceneSettingsRendererTag> > renderers;
    std::vector<PPtr<SceneSettingsPortalTag> > portals;
    static const char* GetTypeString() { return "SceneSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data, "m_PVSData");
        transfer.Align();
        transfer.Transfer(renderers, "m_PVSObjectsArray");
        transfer.Transfer(portals, "m_PVSPortalsArray");
    }
};
