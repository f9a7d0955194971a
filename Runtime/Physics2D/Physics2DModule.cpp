// The 2D physics' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Physics2D/Effectors/AreaEffector2D.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Bodies/ConstantForce2D.h"
#include "Runtime/Physics2D/Joints/DistanceJoint2D.h"
#include "Runtime/Physics2D/Colliders/EdgeCollider2D.h"
#include "Runtime/Physics2D/Colliders/PolygonCollider2D.h"
#include "Runtime/Physics2D/Effectors/Effector2D.h"
#include "Runtime/Physics2D/Joints/HingeJoint2D.h"
#include "Runtime/Physics2D/Joints/Joint2D.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Physics2D/Settings/Physics2DSettings.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Physics2D/Materials/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Effectors/PlatformEffector2D.h"
#include "Runtime/Physics2D/Effectors/PointEffector2D.h"
#include "Runtime/Physics2D/Colliders/PrimitiveColliders2D.h"
#include "Runtime/Physics2D/Bodies/Rigidbody2D.h"
#include "Runtime/Physics2D/Effectors/SurfaceEffector2D.h"
#include "Runtime/Physics2D/Joints/WheelJoint2D.h"
#include "Runtime/Scene/Player/FramePhases.h"

namespace
{
// The module's classes. Every one is built here: its registration below
// replaces the stand-in the registry would otherwise keep for it.
const int kPhysics2DClasses[] = {
#define ORVIX_MODULE_CLASS(Name) ClassID_##Name,
#include "Runtime/Core/Managers/ModuleClasses/Physics2DClasses.def"
#undef ORVIX_MODULE_CLASS
};

void RegisterPhysics2DClasses(void*)
{
    // The count comes from the array itself, so a class added to the .def list is recorded without
    // a change here.
    RecordModuleClasses(kPhysics2DClasses, sizeof(kPhysics2DClasses) / sizeof(kPhysics2DClasses[0]));
}

// The manager first: the world records it.
void StartPhysics2DModule(void*)
{
    // A manager that is already set is reused, so a repeated start does not leak the first one.
    if (GetPhysics2DManagerInstance() == nullptr)
        SetPhysics2DManagerInstance(new Physics2DManager());
    // The slot gets the same pointer as the instance getter, and both must be cleared together in
    // CleanupPhysics2DModule.
    GetPhysics2DModuleSlot().Install(GetPhysics2DManagerInstance());
    CreatePhysics2DWorld();
}

// Undoes StartPhysics2DModule in reverse. The world is destroyed while the manager still exists,
// and the manager is deleted only after the slot and the instance pointer have let go of it, so
// neither can hand out a deleted object. With no manager set, the delete does nothing.
void CleanupPhysics2DModule(void*)
{
    DestroyPhysics2DWorld();
    Physics2DManager* manager = GetPhysics2DManagerInstance();
    GetPhysics2DModuleSlot().Uninstall(manager);
    SetPhysics2DManagerInstance(nullptr);
    delete manager;
}

void Physics2DFixedStep()
{
    // The phase may run while no manager exists, and the step is then skipped. The overload
    // without arguments is used, so the step length comes from the time manager.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->FixedUpdate();
}

// Runs in its own phase, apart from the fixed step, because a frame may see no fixed step or
// several.
void Physics2DFrameUpdate()
{
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->Interpolate();
}

// Only hooks are put in place here. The manager and the world are made later, when the lifetime's
// start function runs, so nothing in this function may rely on them.
void StartPhysics2D()
{
    // The overrides are written out by hand, but StopPhysics2D removes them by walking
    // kPhysics2DClasses. A new class therefore needs both a line here and an entry in the .def
    // list, or its override would outlive the module.
    OverrideRegisterClassFunction(ClassID_Physics2DSettings, &RegisterClass_Physics2DSettings,
                                  &InitializeClass_Physics2DSettings);
    OverrideRegisterClassFunction(ClassID_PhysicsMaterial2D, &RegisterClass_PhysicsMaterial2D);
    // The third argument is a class initializer. Four classes pass one: the settings, the collider
    // base, the rigidbody and the polygon collider.
    OverrideRegisterClassFunction(ClassID_Collider2D, &RegisterClass_Collider2D, &InitializeClass_Collider2D);
    OverrideRegisterClassFunction(ClassID_Rigidbody2D, &RegisterClass_Rigidbody2D, &InitializeClass_Rigidbody2D);
    OverrideRegisterClassFunction(ClassID_BoxCollider2D, &RegisterClass_BoxCollider2D);
    OverrideRegisterClassFunction(ClassID_CircleCollider2D, &RegisterClass_CircleCollider2D);
    OverrideRegisterClassFunction(ClassID_EdgeCollider2D, &RegisterClass_EdgeCollider2D);
    OverrideRegisterClassFunction(ClassID_PolygonCollider2D, &RegisterClass_PolygonCollider2D, &InitializeClass_PolygonCollider2D);
    OverrideRegisterClassFunction(ClassID_Joint2D, &RegisterClass_Joint2D);
    OverrideRegisterClassFunction(ClassID_AnchoredJoint2D, &RegisterClass_AnchoredJoint2D);
    OverrideRegisterClassFunction(ClassID_DistanceJoint2D, &RegisterClass_DistanceJoint2D);
    OverrideRegisterClassFunction(ClassID_SpringJoint2D, &RegisterClass_SpringJoint2D);
    OverrideRegisterClassFunction(ClassID_HingeJoint2D, &RegisterClass_HingeJoint2D);
    OverrideRegisterClassFunction(ClassID_SliderJoint2D, &RegisterClass_SliderJoint2D);
    OverrideRegisterClassFunction(ClassID_WheelJoint2D, &RegisterClass_WheelJoint2D);
    OverrideRegisterClassFunction(ClassID_PhysicsUpdateBehaviour2D, &RegisterClass_PhysicsUpdateBehaviour2D);
    OverrideRegisterClassFunction(ClassID_ConstantForce2D, &RegisterClass_ConstantForce2D);
    OverrideRegisterClassFunction(ClassID_Effector2D, &RegisterClass_Effector2D);
    OverrideRegisterClassFunction(ClassID_AreaEffector2D, &RegisterClass_AreaEffector2D);
    OverrideRegisterClassFunction(ClassID_PointEffector2D, &RegisterClass_PointEffector2D);
    OverrideRegisterClassFunction(ClassID_SurfaceEffector2D, &RegisterClass_SurfaceEffector2D);
    OverrideRegisterClassFunction(ClassID_PlatformEffector2D, &RegisterClass_PlatformEffector2D);
    AddModuleCallback(kModuleClassRegistrationList, &RegisterPhysics2DClasses);
    // The start and cleanup functions are registered as a pair, and StopPhysics2D has to name the
    // same pair to remove them.
    AddModuleLifetime(&StartPhysics2DModule, &CleanupPhysics2DModule);
    AddFramePhaseCallback(kFramePhaseFixedPhysics, &Physics2DFixedStep);
    AddFramePhaseCallback(kFramePhasePhysicsFrameUpdate, &Physics2DFrameUpdate);
}

// The world and manager go first: they are the last thing the engine made.
void StopPhysics2D()
{
    RemoveModuleLifetime(&StartPhysics2DModule, &CleanupPhysics2DModule);
    // From here on the hooks come off in the reverse of the order in which StartPhysics2D added
    // them, with the class overrides last.
    RemoveFramePhaseCallback(kFramePhasePhysicsFrameUpdate, &Physics2DFrameUpdate);
    RemoveFramePhaseCallback(kFramePhaseFixedPhysics, &Physics2DFixedStep);
    RemoveModuleCallback(kModuleClassRegistrationList, &RegisterPhysics2DClasses);
    RemoveRegisterClassOverrides(kPhysics2DClasses, sizeof(kPhysics2DClasses) / sizeof(kPhysics2DClasses[0]));
}
}

// Hands over the name and the start and stop functions. No class is registered and no manager is
// made by this function itself.
void RegisterEngineModule_Physics2D()
{
    DeclareEngineModule({"Physics2D", &StartPhysics2D, &StopPhysics2D});
}
