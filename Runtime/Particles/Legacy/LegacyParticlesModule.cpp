// The legacy particle components' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Scene/Player/FramePhases.h"

namespace
{
// The list file is included with the macro defined to turn each entry into its ClassID constant,
// so this array follows that file without edits here.
const int kLegacyParticlesClasses[] = {
#define ORVIX_MODULE_CLASS(Name) ClassID_##Name,
#include "Runtime/Core/Managers/ModuleClasses/LegacyParticlesClasses.def"
#undef ORVIX_MODULE_CLASS
};

void RegisterLegacyParticleClasses(void*)
{
    RecordModuleClasses(kLegacyParticlesClasses, sizeof(kLegacyParticlesClasses) / sizeof(kLegacyParticlesClasses[0]));
}

// This only unlinks the emitters from the live list; the objects themselves are not destroyed.
void CleanupLegacyParticlesModule(void*) { ParticleEmitter::ClearLiveList(); }

// Every level load starts the same random sequences, then runs one update.
void UpdateLegacyParticlesAfterLevelLoad()
{
    // The reseeding comes before the update because emission and animation draw from these
    // sequences; an update run first would continue them from wherever the last level left off.
    ParticleEmitter::ResetEmissionRandom();
    EllipsoidParticleEmitter::ResetRandom();
    MeshParticleEmitter::ResetRandom();
    ParticleAnimator::ResetRandom();
    ParticleEmitter::UpdateAllEmitters();
}

void StartLegacyParticles()
{
    // The overrides are in place before the callbacks that can set emitters running.
    // StopLegacyParticles undoes these steps in reverse order, so a new step here needs its
    // counterpart there.
    OverrideRegisterClassFunction(ClassID_ParticleAnimator, &RegisterClass_ParticleAnimator);
    OverrideRegisterClassFunction(ClassID_EllipsoidParticleEmitter, &RegisterClass_EllipsoidParticleEmitter);
    OverrideRegisterClassFunction(ClassID_ParticleRenderer, &RegisterClass_ParticleRenderer);
    OverrideRegisterClassFunction(ClassID_WorldParticleCollider, &RegisterClass_WorldParticleCollider);
    OverrideRegisterClassFunction(ClassID_MeshParticleEmitter, &RegisterClass_MeshParticleEmitter);
    OverrideRegisterClassFunction(ClassID_ParticleEmitter, &RegisterClass_ParticleEmitter);
    AddModuleCallback(kModuleClassRegistrationList, &RegisterLegacyParticleClasses);
    AddModuleCallback(kModuleCleanupList, &CleanupLegacyParticlesModule);
    AddFramePhaseCallback(kFramePhaseLegacyParticles, &ParticleEmitter::UpdateAllEmitters);
    AddEngineEventCallback(kEngineEventLevelLoaded, &UpdateLegacyParticlesAfterLevelLoad);
}

// The cleanup has no start step, so the stop runs it itself.
void StopLegacyParticles()
{
    // The two update hooks go first, so no update can start through them while the live list is
    // being emptied.
    RemoveEngineEventCallback(kEngineEventLevelLoaded, &UpdateLegacyParticlesAfterLevelLoad);
    RemoveFramePhaseCallback(kFramePhaseLegacyParticles, &ParticleEmitter::UpdateAllEmitters);
    RemoveModuleCallback(kModuleCleanupList, &CleanupLegacyParticlesModule);
    CleanupLegacyParticlesModule(nullptr);
    RemoveModuleCallback(kModuleClassRegistrationList, &RegisterLegacyParticleClasses);
    // Overrides are removed by the class list, not by repeating the calls of the start step, so a
    // class overridden there must also be in the list for its override to go.
    RemoveRegisterClassOverrides(kLegacyParticlesClasses,
                                 sizeof(kLegacyParticlesClasses) / sizeof(kLegacyParticlesClasses[0]));
}
}

void RegisterEngineModule_LegacyParticles()
{
    DeclareEngineModule({"LegacyParticles", &StartLegacyParticles, &StopLegacyParticles});
}
