// The navigation's registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Scene/Player/FramePhases.h"

namespace
{
// Every class of the module: those not built yet keep their stand-ins.
const int kNavigationClasses[] = {ClassID_NavMeshAreas,   ClassID_NavMeshData, ClassID_NavMeshObsolete, ClassID_NavMeshAgent,
                                  ClassID_NavMeshSettings, ClassID_OffMeshLink, ClassID_NavMeshObstacle};

void RegisterNavigationClasses(void*)
{
    for (int classID : kNavigationClasses)
        RecordClassCallbacks(classID);
}

void NavigationUpdate()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->Update();
}
}

void RegisterEngineModule_Navigation()
{
    OverrideRegisterClassFunction(ClassID_NavMeshAreas, &RegisterClass_NavMeshAreas);
    OverrideRegisterClassFunction(ClassID_NavMeshData, &RegisterClass_NavMeshData);
    // The manager lives from the settings class's initialisation to its clean-up.
    OverrideRegisterClassFunction(ClassID_NavMeshSettings, &RegisterClass_NavMeshSettings, &CreateNavMeshManager, nullptr,
                                  &DestroyNavMeshManager);
    OverrideRegisterClassFunction(ClassID_NavMeshObsolete, &RegisterClass_NavMeshObsolete);
    AddFramePhaseCallback(kFramePhaseNavigationUpdate, &NavigationUpdate);
    AddModuleCallback(kModuleClassRegistrationList, &RegisterNavigationClasses);
}
