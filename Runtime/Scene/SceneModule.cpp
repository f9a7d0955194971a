// The scene's registration (see Core/Startup/EngineModules.def).

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/RuntimeInitialize.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Scene/Component.h"
#include "Runtime/Scene/ComponentRules.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/InputManager.h"
#include "Runtime/Scene/LoadedLinksCheck.h"
#include "Runtime/Scene/RectTransform.h"
#include "Runtime/Scene/StandInComponents.h"
#include "Runtime/Scene/TagManager.h"
#include "Runtime/Scene/TimeManager.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// A stored game object asked for as a component type answers with its component.
Object* ResourceComponentOfGameObject(Object& gameObject, int classID)
{
    return static_cast<Orvix::GameObject&>(gameObject).QueryComponentByType(classID);
}
}

void RegisterEngineModule_Scene()
{
    OverrideRegisterClassFunction(ClassID_GameObject, &RegisterClass_GameObject);
    OverrideRegisterClassFunction(ClassID_Component, &RegisterClass_Component);
    OverrideRegisterClassFunction(ClassID_Transform, &RegisterClass_Transform);
    OverrideRegisterClassFunction(ClassID_RectTransform, &RegisterClass_RectTransform, &InitializeClass_RectTransform);
    // The class-level callbacks own the behaviour managers.
    OverrideRegisterClassFunction(ClassID_Behaviour, &RegisterClass_Behaviour, &InitializeClass_Behaviour, nullptr,
                                  &CleanupClass_Behaviour);
    OverrideRegisterClassFunction(ClassID_DelayedCallManager, &RegisterClass_DelayedCallManager);
    OverrideRegisterClassFunction(ClassID_InputManager, &RegisterClass_InputManager, &InitializeClass_InputManager,
                                  nullptr, &CleanupClass_InputManager);
    OverrideRegisterClassFunction(ClassID_TagManager, &RegisterClass_TagManager);
    OverrideRegisterClassFunction(ClassID_TimeManager, &RegisterClass_TimeManager);
    // Last: stand-ins only for the component classes nothing registered so far.
    RegisterStandInComponentClasses();

    InstallLoadedLinksCheck();
    AddRuntimeInitializeAndCleanup(CreateComponentRules, DestroyComponentRules);
    // Lets go of its pool before the shared pools are freed.
    AddRuntimeInitializeAndCleanup(nullptr, ForgetNodePool, kRuntimeOrderPoolUsers);
    GetResourceComponentLookupHook().Install(&ResourceComponentOfGameObject);
}
