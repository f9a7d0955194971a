#pragma once

class GameManager;

// Indices of the manager table: 18 global managers, then five level managers.
enum ManagerIndex
{
    kPlayerSettingsIndex = 0,
    kInputManagerIndex = 1,
    kTagManagerIndex = 2,
    kAudioManagerIndex = 3,
    kScriptMapperIndex = 4,
    kMonoManagerIndex = 5,
    kGraphicsSettingsIndex = 6,
    kTimeManagerIndex = 7,
    kDelayedCallManagerIndex = 8,
    kPhysicsManagerIndex = 9,
    kBuildSettingsIndex = 10,
    kQualitySettingsIndex = 11,
    kResourceManagerIndex = 12,
    kNetworkManagerIndex = 13,
    kMasterServerInterfaceIndex = 14,
    kNavMeshAreasIndex = 15,
    kPhysics2DSettingsIndex = 16,
    kRuntimeInitializeOnLoadManagerIndex = 17,
    kSceneSettingsIndex = 18,
    kRenderSettingsIndex = 19,
    kHaloManagerIndex = 20,
    kLightmapSettingsIndex = 21,
    kNavMeshSettingsIndex = 22,
    kGlobalManagerCount = 18,
    kManagerCount = 23
};

// The one manager table: the manager of each index (null when absent) and the
// class ID expected there (-1 while the class is not registered).
struct ManagerContext
{
    GameManager* m_Managers[kManagerCount];
    int m_ManagerClassIDs[kManagerCount];
};

ManagerContext& GetManagerContext();
// The class name expected at an index ("PlayerSettings" ... "NavMeshSettings").
const char* GetManagerClassName(int index);
// Sets every class ID to -1, then to the registered ID of its class name.
void InitializeManagerClassIDs();

// Null when the index is empty or out of range.
GameManager* GetManagerFromContext(int index);
GameManager* GetManagerPtrFromContext(int index);
bool IsManagerInContext(int index);
void SetManagerInContext(int index, GameManager* manager);

// Always true in the player.
bool IsPlayModeActive();
