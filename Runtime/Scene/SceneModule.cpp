// The scene's registration (see Core/Startup/EngineModules.def).

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/Loading/LevelLoadServices.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Scene/Behaviour/BehaviourManager.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/Lifecycle/ComponentRules.h"
#include "Runtime/Scene/Managers/DelayedCallManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Lifecycle/LoadedLinksCheck.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Runtime/Scene/Transform/RectTransform.h"
#include "Runtime/Scene/GameObject/StandInComponents.h"
#include "Runtime/Scene/Managers/TagManager.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Player/LevelHandOver.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
// A stored game object asked for as a component type answers with its component.
Object* ResourceComponentOfGameObject(Object& gameObject, int classID)
{
    return static_cast<Orvix::GameObject&>(gameObject).QueryComponentByType(classID);
}

const int kSceneClasses[] = {ClassID_GameObject,   ClassID_Component,          ClassID_Transform,
                             ClassID_RectTransform, ClassID_Behaviour,          ClassID_DelayedCallManager,
                             ClassID_InputManager,  ClassID_TagManager,         ClassID_TimeManager};

// The behaviour managers are made with the process-wide tables rather than
// with the engine's managers: suites that make behaviours without starting
// the player have them too.
void StartScene()
{
    OverrideRegisterClassFunction(ClassID_GameObject, &RegisterClass_GameObject);
    OverrideRegisterClassFunction(ClassID_Component, &RegisterClass_Component);
    OverrideRegisterClassFunction(ClassID_Transform, &RegisterClass_Transform);
    OverrideRegisterClassFunction(ClassID_RectTransform, &RegisterClass_RectTransform, &InitializeClass_RectTransform);
    OverrideRegisterClassFunction(ClassID_Behaviour, &RegisterClass_Behaviour);
    OverrideRegisterClassFunction(ClassID_DelayedCallManager, &RegisterClass_DelayedCallManager);
    OverrideRegisterClassFunction(ClassID_InputManager, &RegisterClass_InputManager, &InitializeClass_InputManager,
                                  nullptr, &CleanupClass_InputManager);
    OverrideRegisterClassFunction(ClassID_TagManager, &RegisterClass_TagManager);
    OverrideRegisterClassFunction(ClassID_TimeManager, &RegisterClass_TimeManager);
    // Last: stand-ins only for the component classes nothing registered so far.
    RegisterStandInComponentClasses();

    GetLoadedLinksCheckHook().Install(&CheckLoadedLinks);
    AddRuntimeInitializeAndCleanup(CreateComponentRules, DestroyComponentRules);
    AddRuntimeInitializeAndCleanup(CreateBehaviourManagers, DestroyBehaviourManagers);
    // Lets go of its pool before the shared pools are freed.
    AddRuntimeInitializeAndCleanup(nullptr, ForgetNodePool, kRuntimeOrderPoolUsers);
    GetResourceComponentLookupHook().Install(&ResourceComponentOfGameObject);
    GetLevelLoadServicesSlot().Install(&GetPlayerLevelLoadServices());
}

// The pool is kept: delayed calls still queued hold nodes of it.
void StopScene()
{
    GetLevelLoadServicesSlot().Uninstall(&GetPlayerLevelLoadServices());
    GetResourceComponentLookupHook().Uninstall(&ResourceComponentOfGameObject);
    RemoveRuntimeInitializeAndCleanup(nullptr, ForgetNodePool);
    RemoveRuntimeInitializeAndCleanup(CreateBehaviourManagers, DestroyBehaviourManagers);
    RemoveRuntimeInitializeAndCleanup(CreateComponentRules, DestroyComponentRules);
    GetLoadedLinksCheckHook().Uninstall(&CheckLoadedLinks);
    RemoveStandInComponentClasses();
    RemoveRegisterClassOverrides(kSceneClasses, sizeof(kSceneClasses) / sizeof(kSceneClasses[0]));
}
}

void RegisterEngineModule_Scene()
{
    DeclareEngineModule({"Scene", &StartScene, &StopScene});
}

