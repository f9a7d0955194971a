#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// Stand-ins naming the referenced classes in stored type trees; nothing here
// dereferences them.
class SceneSettingsRendererTag;
class SceneSettingsPortalTag;
template<>
struct PPtrTypeString<SceneSettingsRendererTag>
{
    static const char* Get() { return "PPtr<Renderer>"; }
};
template<>
struct PPtrTypeString<SceneSettingsPortalTag>
{
    static const char* Get() { return "PPtr<OcclusionPortal>"; }
};

namespace OcclusionKit
{
class Data;
}

// Class 29, level manager 18: the level's baked occlusion data and the lists
// that map its object and portal indices to renderers and portals. The data
// loads through the occlusion module; a block it cannot use is reported and
// the level is culled by the frustum alone.
class SceneSettings : public LevelGameManager
{
public:
    explicit SceneSettings(MemLabelIdentifier label);
    ~SceneSettings() override;

    ORVIX_DECLARE_CLASS_ID(SceneSettings)
    DECLARE_OBJECT_SERIALIZE()

    // Hands the loaded data to the renderer scene: its static range is
    // rebuilt before the next camera renders.
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    // True while occlusion data is loaded.
    bool HasOcclusionData() const { return m_Data != nullptr; }
    const OcclusionKit::Data* GetOcclusionData() const { return m_Data; }
    int GetRendererCount() const { return static_cast<int>(m_PVSObjectsArray.size()); }
    int GetPortalCount() const { return static_cast<int>(m_PVSPortalsArray.size()); }
    // The instance ID of entry `index` of either list (in range).
    int GetRendererInstanceID(int index) const { return m_PVSObjectsArray[static_cast<size_t>(index)].GetInstanceID(); }
    int GetPortalInstanceID(int index) const { return m_PVSPortalsArray[static_cast<size_t>(index)].GetInstanceID(); }
    // A baked level: its block (loaded as when read) and the renderers and
    // portals of its user indices.
    void SetOcclusionData(const std::vector<uint8_t>& block, const std::vector<int>& rendererInstanceIDs,
                          const std::vector<int>& portalInstanceIDs);

private:
    // Replaces the loaded data with the block's; reports data it cannot use.
    // Reading calls it, on the loading thread for a level: it leaves the
    // renderer scene to the main thread.
    void LoadOcclusionData(const std::vector<uint8_t>& block);
    void ReleaseOcclusionData();

    OcclusionKit::Data* m_Data; // null: no occlusion data
    dynamic_array<PPtr<SceneSettingsRendererTag> > m_PVSObjectsArray; // renderer of each user index
    dynamic_array<PPtr<SceneSettingsPortalTag> > m_PVSPortalsArray;   // portal of each user index
};

// The level's scene settings (manager 18), or null.
SceneSettings* GetSceneSettingsPtr();

void RegisterClass_SceneSettings();
