// The animation subsystem's registration (see Core/Startup/EngineModules.def).
// The evaluation kernel keeps no global state, so it installs nothing; the
// module's classes not built yet keep their stand-ins.
#include "Runtime/Animation/Clips/Motion.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Startup/EngineModules.h"

namespace
{
const int kAnimationModuleClasses[] = {ClassID_Animation, ClassID_AnimationClip, ClassID_RuntimeAnimatorController,
                                       ClassID_AnimatorController, ClassID_Animator, ClassID_Avatar, ClassID_Motion,
                                       ClassID_AnimatorOverrideController};

void RegisterAnimationClasses(void*)
{
    for (int classID : kAnimationModuleClasses)
        RecordClassCallbacks(classID);
}
}

void RegisterEngineModule_Animation()
{
    OverrideRegisterClassFunction(ClassID_Motion, &RegisterClass_Motion);
    AddModuleCallback(kModuleClassRegistrationList, &RegisterAnimationClasses);
}
