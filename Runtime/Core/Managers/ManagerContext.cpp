/*
 * Holds the process-wide manager table and gives bounds-checked access to it by index. The table
 * pairs two parallel arrays, manager pointers and expected class IDs, with a fixed list of class
 * names in the same order. InitializeManagerClassIDs has to run after the classes are registered,
 * since it turns those names into IDs.
 */
#include "Runtime/Core/Managers/ManagerContext.h"

#include "Runtime/Core/Managers/GameManager.h"

namespace
{
// The class IDs are spelled out because omitted elements would become 0, not the -1 that marks an
// unregistered class.
ManagerContext s_ManagerContext = {{}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}};

// Order must match ManagerIndex: position 18, "SceneSettings", is kSceneSettingsIndex, the first
// level manager.
const char* const kManagerClassNames[kManagerCount] = {
    "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
    "GraphicsSettings", "TimeManager", "DelayedCallManager", "PhysicsManager", "BuildSettings",
    "QualitySettings", "ResourceManager", "NetworkManager", "MasterServerInterface", "NavMeshAreas",
    "Physics2DSettings", "RuntimeInitializeOnLoadManager",
    "SceneSettings", "RenderSettings", "HaloManager", "LightmapSettings", "NavMeshSettings"};

const bool s_PlayModeActive = true;

inline bool IsValidIndex(int index) { return index >= 0 && index < kManagerCount; }
}

ManagerContext& GetManagerContext()
{
    return s_ManagerContext;
}

const char* GetManagerClassName(int index)
{
    // An index out of range gives an empty string, never null.
    return IsValidIndex(index) ? kManagerClassNames[index] : "";
}

void InitializeManagerClassIDs()
{
    for (int i = 0; i < kManagerCount; ++i)
    {
        s_ManagerContext.m_ManagerClassIDs[i] = -1;
        s_ManagerContext.m_ManagerClassIDs[i] = Object::GetClassIDByName(kManagerClassNames[i]);
    }
}

GameManager* GetManagerFromContext(int index)
{
    return IsValidIndex(index) ? s_ManagerContext.m_Managers[index] : nullptr;
}

GameManager* GetManagerPtrFromContext(int index)
{
    return GetManagerFromContext(index);
}

bool IsManagerInContext(int index)
{
    return GetManagerFromContext(index) != nullptr;
}

void SetManagerInContext(int index, GameManager* manager)
{
    if (IsValidIndex(index))
        s_ManagerContext.m_Managers[index] = manager;
}

bool IsPlayModeActive()
{
    return s_PlayModeActive;
}
