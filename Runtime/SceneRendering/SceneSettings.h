#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Serialization/PPtr.h"
#include "Runtime/Serialization/SerializeMacros.h"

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

// Class 29, level manager 18: the level's baked occlusion data and the lists
// that map its object and portal indices to renderers and portals. There is
// no occlusion kit yet, so stored data is never loaded: any non-empty block
// is reported and the level is culled by the frustum alone.
class SceneSettings : public LevelGameManager
{
public:
    explicit SceneSettings(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(SceneSettings)
    DECLARE_OBJECT_SERIALIZE()

    // True while occlusion data is loaded; never, without the occlusion kit.
    bool HasOcclusionData() const { return false; }
    int GetRendererCount() const { return static_cast<int>(m_PVSObjectsArray.size()); }
    int GetPortalCount() const { return static_cast<int>(m_PVSPortalsArray.size()); }

private:
    // Loads the block as occlusion data; reports data it cannot use.
    void LoadOcclusionData(const std::vector<uint8_t>& block);

    dynamic_array<PPtr<SceneSettingsRendererTag> > m_PVSObjectsArray; // renderer of each user index
    dynamic_array<PPtr<SceneSettingsPortalTag> > m_PVSPortalsArray;   // portal of each user index
};

// The level's scene settings (manager 18), or null.
SceneSettings* GetSceneSettingsPtr();

void RegisterClass_SceneSettings();
