// The terrain collision's registration (see Core/Startup/EngineModules.def):
// terrain code adds colliders through ITerrainPhysics without linking physics.
#include "Runtime/Core/Managers/Interfaces/ITerrainPhysics.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Physics3D/HeightFields/TerrainCollider.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"

namespace
{
// The .def file is expanded through the macro into a list of class IDs, so a class added there
// reaches both the registration and the removal below.
const int kTerrainPhysicsClasses[] = {
#define ORVIX_MODULE_CLASS(Name) ClassID_##Name,
#include "Runtime/Core/Managers/ModuleClasses/TerrainPhysicsClasses.def"
#undef ORVIX_MODULE_CLASS
};

class TerrainPhysicsModule : public ITerrainPhysics
{
public:
    // Adds the component first and assigns the data afterwards; SetTerrainData then builds the
    // shape if the collider is active. Null terrain data becomes instance ID 0, and a failed add
    // ends the call quietly.
    void CreateTerrainCollider(Orvix::GameObject& gameObject, Object* terrainData) override
    {
        TerrainCollider* collider = ObjectCast<TerrainCollider>(AddComponent(gameObject, ClassID_TerrainCollider, nullptr));
        if (collider == nullptr)
            return;
        PPtr<TerrainData> data;
        data.SetInstanceID(terrainData != nullptr ? terrainData->GetInstanceID() : 0);
        collider->SetTerrainData(data);
    }
};

TerrainPhysicsModule* s_TerrainPhysicsModule = nullptr;

void RegisterTerrainPhysicsClasses(void*)
{
    RecordModuleClasses(kTerrainPhysicsClasses, sizeof(kTerrainPhysicsClasses) / sizeof(kTerrainPhysicsClasses[0]));
}

void StartTerrainPhysicsModule(void*)
{
    // A repeated start keeps the existing object and installs it again.
    if (s_TerrainPhysicsModule == nullptr)
        s_TerrainPhysicsModule = new TerrainPhysicsModule();
    GetTerrainPhysicsModuleSlot().Install(s_TerrainPhysicsModule);
}

void CleanupTerrainPhysicsModule(void*)
{
    // Uninstalled before the delete, so the slot does not go on pointing at a freed module.
    GetTerrainPhysicsModuleSlot().Uninstall(s_TerrainPhysicsModule);
    delete s_TerrainPhysicsModule;
    s_TerrainPhysicsModule = nullptr;
}

void StartTerrainPhysics()
{
    // Replaces the class's register and initialize functions with the ones from the collider's own
    // source, which supply its factory and its terrain message handler.
    OverrideRegisterClassFunction(ClassID_TerrainCollider, &RegisterClass_TerrainCollider, &InitializeClass_TerrainCollider);
    AddModuleCallback(kModuleClassRegistrationList, &RegisterTerrainPhysicsClasses);
    AddModuleLifetime(&StartTerrainPhysicsModule, &CleanupTerrainPhysicsModule);
}

// The module interface goes first: it is the last thing the engine made.
void StopTerrainPhysics()
{
    RemoveModuleLifetime(&StartTerrainPhysicsModule, &CleanupTerrainPhysicsModule);
    RemoveModuleCallback(kModuleClassRegistrationList, &RegisterTerrainPhysicsClasses);
    // The override was set by class ID but is dropped through the class list, so a class
    // overridden in StartTerrainPhysics must also be in that list.
    RemoveRegisterClassOverrides(kTerrainPhysicsClasses, sizeof(kTerrainPhysicsClasses) / sizeof(kTerrainPhysicsClasses[0]));
}
}

// Declares the module by name with its start and stop functions; the class override and the
// callbacks are put in place when StartTerrainPhysics is run.
void RegisterEngineModule_TerrainPhysics()
{
    DeclareEngineModule({"TerrainPhysics", &StartTerrainPhysics, &StopTerrainPhysics});
}
