// The navigation's registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Scene/Player/FramePhases.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"

namespace
{
// The module's classes, in registration order.
const int kNavigationClasses[] = {
#define ORVIX_MODULE_CLASS(Name) ClassID_##Name,
#include "Runtime/Core/Managers/ModuleClasses/NavigationClasses.def"
#undef ORVIX_MODULE_CLASS
};

// Takes its list from the table above, which StopNavigation also uses, and derives the count from
// the array so that it follows the .def file.
void RegisterNavigationClasses(void*)
{
    RecordModuleClasses(kNavigationClasses, sizeof(kNavigationClasses) / sizeof(kNavigationClasses[0]));
}

void NavigationUpdate()
{
    // The manager exists only between the module's start and clean-up callbacks, so a frame phase
    // outside that span does nothing.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->Update();
}

// The additive load modes: a level's navigation data joins the current scene's.
bool IsAdditiveLoadMode(int mode)
{
    return mode == 1 || mode == 5;
}

// Before an additively loaded level wakes: its NavMeshSettings hands its data
// to the current scene's settings and goes.
void MergeAdditiveNavigationData(const char* levelPath, LoadedObjectQueue& queue, int mode)
{
    if (!IsAdditiveLoadMode(mode))
        return;
    // Both loops also test for a result, so the first settings object found ends the whole search:
    // a hit in bucket 0 at record 3 leaves the later records and buckets unread.
    NavMeshSettings* loaded = nullptr;
    for (int bucket = 0; bucket < LoadedObjectQueue::kBucketCount && loaded == nullptr; ++bucket)
    {
        const dynamic_array<LoadedObjectQueue::Record>& records = queue.GetBucket(bucket);
        for (size_t i = 0; i < records.size() && loaded == nullptr; ++i)
            loaded = ObjectCast<NavMeshSettings>(Object::IDToPointer(records[i].instanceID));
    }
    if (loaded == nullptr)
        return;
    NavMeshSettings* current = GetNavMeshSettings();
    // There may be no current settings, and the loaded object must not be merged into itself. A
    // null path is replaced because a std::string cannot be built from a null pointer.
    if (current != nullptr && current != loaded)
        current->AddLevelData(levelPath != nullptr ? levelPath : "", *loaded);
    Object* gone = loaded;
    // The record leaves the queue before the object dies, so that the waking that follows does not
    // come upon the ID of a destroyed object.
    queue.Remove(&gone, 1);
    // The loaded object was counted when constructed. Destroying it takes the count back down, for
    // example from 2 to 1, so the current settings are again the only ones.
    DestroySingleObject(loaded);
}

void NavigationObstaclesUpdate()
{
    // Runs in its own frame phase, apart from NavigationUpdate, and needs the same null test.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UpdateObstacles();
}
}

namespace
{
// The module's start callback: the manager lives from engine start to cleanup.
void StartNavigationModule(void*)
{
    CreateNavMeshManager();
}

void CleanupNavigationModule(void*)
{
    DestroyNavMeshManager();
}

// Only installs hooks. The manager itself is created later, when the lifetime callback registered
// here runs.
void StartNavigation()
{
    OverrideRegisterClassFunction(ClassID_NavMeshAreas, &RegisterClass_NavMeshAreas);
    OverrideRegisterClassFunction(ClassID_NavMeshData, &RegisterClass_NavMeshData);
    OverrideRegisterClassFunction(ClassID_NavMeshSettings, &RegisterClass_NavMeshSettings);
    OverrideRegisterClassFunction(ClassID_NavMeshObsolete, &RegisterClass_NavMeshObsolete);
    // The agent and the obstacle also pass an initialize function, which the other classes here do
    // not need.
    OverrideRegisterClassFunction(ClassID_NavMeshAgent, &RegisterClass_NavMeshAgent, &InitializeClass_NavMeshAgent);
    OverrideRegisterClassFunction(ClassID_OffMeshLink, &RegisterClass_OffMeshLink);
    OverrideRegisterClassFunction(ClassID_NavMeshObstacle, &RegisterClass_NavMeshObstacle, &InitializeClass_NavMeshObstacle);
    AddFramePhaseCallback(kFramePhaseNavigationUpdate, &NavigationUpdate);
    AddFramePhaseCallback(kFramePhaseNavigationObstacles, &NavigationObstaclesUpdate);
    AddModuleCallback(kModuleClassRegistrationList, &RegisterNavigationClasses);
    AddModuleLifetime(&StartNavigationModule, &CleanupNavigationModule);
    // An awake event always takes an awake callback.
    (void)AddLevelAwakeCallback(kEngineEventBeforeAwake, &MergeAdditiveNavigationData);
}

// Takes out everything StartNavigation installed. Each removal names the same list or phase and
// the same function as the matching addition, so a hook added there needs its counterpart here.
void StopNavigation()
{
    RemoveModuleLifetime(&StartNavigationModule, &CleanupNavigationModule);
    RemoveLevelAwakeCallback(kEngineEventBeforeAwake, &MergeAdditiveNavigationData);
    RemoveModuleCallback(kModuleClassRegistrationList, &RegisterNavigationClasses);
    RemoveFramePhaseCallback(kFramePhaseNavigationObstacles, &NavigationObstaclesUpdate);
    RemoveFramePhaseCallback(kFramePhaseNavigationUpdate, &NavigationUpdate);
    // The overrides are removed by the class table, not by repeating the calls above. A class
    // overridden in StartNavigation must therefore also be listed in the .def file, or its
    // override would stay behind.
    RemoveRegisterClassOverrides(kNavigationClasses, sizeof(kNavigationClasses) / sizeof(kNavigationClasses[0]));
}
}

void RegisterEngineModule_Navigation()
{
    // Hands over the name and the two functions; nothing is hooked up until StartNavigation is
    // called.
    DeclareEngineModule({"Navigation", &StartNavigation, &StopNavigation});
}
