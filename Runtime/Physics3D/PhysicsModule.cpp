// The 3D physics' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/Physics3D/Cloth/Cloth.h"
#include "Runtime/Physics3D/Colliders/ColliderHandles.h"
#include "Runtime/Physics3D/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics3D/ConstantForce/ConstantForce.h"
#include "Runtime/Physics3D/Controllers/CharacterController.h"
#include "Runtime/Physics3D/Joints/CharacterJoint.h"
#include "Runtime/Physics3D/Joints/ConfigurableJoint.h"
#include "Runtime/Physics3D/Joints/HingeJoint.h"
#include "Runtime/Physics3D/Joints/SimpleJoints.h"
#include "Runtime/Physics3D/Manager/PhysicsInterfaces.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Materials/PhysicMaterial.h"
#include "Runtime/Physics3D/Meshes/MeshCollider.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Physics3D/Wheels/WheelCollider.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Scene/Player/FramePhases.h"

namespace
{
// The module's classes.
const int kPhysicsClasses[] = {
#define ORVIX_MODULE_CLASS(Name) ClassID_##Name,
#include "Runtime/Core/Managers/ModuleClasses/PhysicsClasses.def"
#undef ORVIX_MODULE_CLASS
};

// Plugs 3D physics into the engine: class registration, the two service objects, the world's
// lifetime and the per-frame hooks. RegisterEngineModule_Physics merely declares the module;
// StartPhysics then adds the callbacks and StopPhysics takes them away again. StartPhysicsModule
// and CleanupPhysicsModule own the service objects held in these static pointers. During play,
// PhysicsFixedStep and PhysicsFrameUpdate share one flag, so interpolated poses are undone once
// before a frame's stepping and produced again after it.
PhysicsModule* s_PhysicsModule = nullptr;
PhysXRaycast* s_RaycastService = nullptr;
// Set once a frame's interpolated poses have been undone by its first fixed step.
bool s_FirstFixedStepOfFrame = true;

void RegisterPhysicsClasses(void*)
{
    RecordModuleClasses(kPhysicsClasses, sizeof(kPhysicsClasses) / sizeof(kPhysicsClasses[0]));
}

// Both services are in their slots before the world is created. An existing instance is reused, so
// a repeated start does not allocate a second one.
void StartPhysicsModule(void*)
{
    if (s_PhysicsModule == nullptr)
        s_PhysicsModule = new PhysicsModule();
    GetPhysicsModuleSlot().Install(s_PhysicsModule);
    if (s_RaycastService == nullptr)
        s_RaycastService = new PhysXRaycast();
    GetRaycastModuleSlot().Install(s_RaycastService);
    CreatePhysicsWorld();
}

// The raycast service goes before the world it queries, and the physics module stays installed
// until the world is destroyed. Each object leaves its slot before it is deleted, so a slot does
// not keep a dangling pointer; the nulled pointers let a later start allocate anew.
void CleanupPhysicsModule(void*)
{
    GetRaycastModuleSlot().Uninstall(s_RaycastService);
    delete s_RaycastService;
    s_RaycastService = nullptr;
    DestroyPhysicsWorld();
    GetPhysicsModuleSlot().Uninstall(s_PhysicsModule);
    delete s_PhysicsModule;
    s_PhysicsModule = nullptr;
}

// Each fixed step. The interpolated poses of the last frame are undone
// before the first step of a frame (the player loop has no earlier phase for it).
void PhysicsFixedStep()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    // The flag is true while the last interpolated poses are still in place. In a frame with three
    // fixed steps, the first restores the transforms and the other two go straight to the
    // simulation. Stepping without the restore would start from poses meant only for display.
    if (s_FirstFixedStepOfFrame)
    {
        s_FirstFixedStepOfFrame = false;
        manager->RestoreInterpolatedTransforms();
    }
    manager->FixedUpdate();
}

// Once per frame after the fixed steps.
void PhysicsFrameUpdate()
{
    // Set even without a manager, and also in a frame that ran no fixed step, so the next step,
    // whenever it comes, restores first.
    s_FirstFixedStepOfFrame = true;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->InterpolateBodies();
}

// Class functions are overridden before the callback that records the module's classes is added.
// Classes given a third argument also have an initialize function; the others pass just their
// register function. An addition here needs its counterpart in StopPhysics.
void StartPhysics()
{
    OverrideRegisterClassFunction(ClassID_Rigidbody, &RegisterClass_Rigidbody, &InitializeClass_Rigidbody);
    OverrideRegisterClassFunction(ClassID_PhysicsManager, &RegisterClass_PhysicsManager, &InitializeClass_PhysicsManager);
    OverrideRegisterClassFunction(ClassID_Collider, &RegisterClass_Collider, &InitializeClass_Collider);
    OverrideRegisterClassFunction(ClassID_MeshCollider, &RegisterClass_MeshCollider, &InitializeClass_MeshCollider);
    OverrideRegisterClassFunction(ClassID_BoxCollider, &RegisterClass_BoxCollider);
    OverrideRegisterClassFunction(ClassID_PhysicMaterial, &RegisterClass_PhysicMaterial, &InitializeClass_PhysicMaterial);
    OverrideRegisterClassFunction(ClassID_SphereCollider, &RegisterClass_SphereCollider);
    OverrideRegisterClassFunction(ClassID_CapsuleCollider, &RegisterClass_CapsuleCollider);
    OverrideRegisterClassFunction(ClassID_Joint, &RegisterClass_Joint);
    OverrideRegisterClassFunction(ClassID_HingeJoint, &RegisterClass_HingeJoint);
    OverrideRegisterClassFunction(ClassID_FixedJoint, &RegisterClass_FixedJoint);
    OverrideRegisterClassFunction(ClassID_SpringJoint, &RegisterClass_SpringJoint);
    OverrideRegisterClassFunction(ClassID_CharacterJoint, &RegisterClass_CharacterJoint);
    OverrideRegisterClassFunction(ClassID_ConfigurableJoint, &RegisterClass_ConfigurableJoint);
    OverrideRegisterClassFunction(ClassID_ConstantForce, &RegisterClass_ConstantForce);
    OverrideRegisterClassFunction(ClassID_CharacterController, &RegisterClass_CharacterController,
                                  &InitializeClass_CharacterController);
    OverrideRegisterClassFunction(ClassID_WheelCollider, &RegisterClass_WheelCollider, &InitializeClass_WheelCollider);
    OverrideRegisterClassFunction(ClassID_Cloth, &RegisterClass_Cloth);
    AddModuleCallback(kModuleClassRegistrationList, &RegisterPhysicsClasses);
    AddModuleLifetime(&StartPhysicsModule, &CleanupPhysicsModule);
    AddFramePhaseCallback(kFramePhaseFixedPhysics, &PhysicsFixedStep);
    AddFramePhaseCallback(kFramePhasePhysicsFrameUpdate, &PhysicsFrameUpdate);
    AddFramePhaseCallback(kFramePhaseClothScene, &UpdateClothScene);
    // Ties the physics scene to the engine's world: when the world is destroyed, the scene is made
    // again.
    AddEngineEventCallback(kEngineEventWorldDestroyed, &RecreatePhysicsScene);
    AddRuntimeInitializeAndCleanup(&CreateColliderHandleTable, &DestroyColliderHandleTable);
}

// The managers go first: they are the last thing the engine made.
void StopPhysics()
{
    // After the lifetime pair, the remaining hooks are removed in the reverse of the order in
    // which StartPhysics added them.
    RemoveModuleLifetime(&StartPhysicsModule, &CleanupPhysicsModule);
    RemoveRuntimeInitializeAndCleanup(&CreateColliderHandleTable, &DestroyColliderHandleTable);
    RemoveEngineEventCallback(kEngineEventWorldDestroyed, &RecreatePhysicsScene);
    RemoveFramePhaseCallback(kFramePhaseClothScene, &UpdateClothScene);
    RemoveFramePhaseCallback(kFramePhasePhysicsFrameUpdate, &PhysicsFrameUpdate);
    RemoveFramePhaseCallback(kFramePhaseFixedPhysics, &PhysicsFixedStep);
    RemoveModuleCallback(kModuleClassRegistrationList, &RegisterPhysicsClasses);
    // Overrides are removed by the module's class list, not one by one, so a class overridden in
    // StartPhysics must also be in PhysicsClasses.def to be undone here.
    RemoveRegisterClassOverrides(kPhysicsClasses, sizeof(kPhysicsClasses) / sizeof(kPhysicsClasses[0]));
}
}

void RegisterEngineModule_Physics()
{
    // Nothing starts at this point; the engine receives the name and the two functions to call.
    DeclareEngineModule({"Physics", &StartPhysics, &StopPhysics});
}
