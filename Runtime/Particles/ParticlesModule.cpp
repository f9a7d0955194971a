// The particle systems' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Managers/Interfaces/IParticleSystem.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticlesModuleServices.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Scene/Player/FramePhases.h"

namespace
{
// Both mesh calls answer only for a MeshParticleEmitter, found by ObjectCast, so callers can pass
// an Object of another class.
class ParticlesModule : public IParticleSystem
{
public:
    void SyncJobs() override { ParticleSystem::SyncJobs(); }
    // Returns false and leaves meshInstanceID untouched when the object is not a
    // MeshParticleEmitter.
    bool GetEmitterMesh(Object& object, int& meshInstanceID) override
    {
        const MeshParticleEmitter* emitter = ObjectCast<MeshParticleEmitter>(&object);
        if (emitter == nullptr)
            return false;
        meshInstanceID = emitter->m_Mesh.GetInstanceID();
        return true;
    }
    // An object of another class is ignored without a report.
    void SetEmitterMesh(Object& object, int meshInstanceID) override
    {
        if (MeshParticleEmitter* emitter = ObjectCast<MeshParticleEmitter>(&object))
            emitter->m_Mesh = PPtr<Mesh>(meshInstanceID);
    }
};

// The module slot is handed this object's address, so it has static storage and outlives the
// install and uninstall calls.
ParticlesModule s_ParticlesModule;

// The .def list expands to one class ID per entry. Registration and StopParticles share this
// array, so both cover the same classes.
const int kParticlesClasses[] = {
#define ORVIX_MODULE_CLASS(Name) ClassID_##Name,
#include "Runtime/Core/Managers/ModuleClasses/ParticlesClasses.def"
#undef ORVIX_MODULE_CLASS
};

void RegisterParticleClasses(void*)
{
    RecordModuleClasses(kParticlesClasses, sizeof(kParticlesClasses) / sizeof(kParticlesClasses[0]));
}

void StartParticlesModule(void*)
{
    GetParticleSystemModuleSlot().Install(&s_ParticlesModule);
}

void CleanupParticlesModule(void*)
{
    // The live list is emptied while the interface is still installed.
    ParticleSystem::ClearLiveList();
    GetParticleSystemModuleSlot().Uninstall(&s_ParticlesModule);
}

// A loaded level's systems run one update at once.
void UpdateParticlesAfterLevelLoad()
{
    // These are the two calls that the frame phases make separately; here they run back to back,
    // and the begin has to come first.
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
}

// Each registration here has a removal in StopParticles that passes the same function pointers, so
// a new one needs a line in both.
void StartParticles()
{
    OverrideRegisterClassFunction(ClassID_ParticleSystem, &RegisterClass_ParticleSystem, &InitializeClass_ParticleSystem);
    OverrideRegisterClassFunction(ClassID_ParticleSystemRenderer, &RegisterClass_ParticleSystemRenderer);
    AddModuleCallback(kModuleClassRegistrationList, &RegisterParticleClasses);
    AddModuleLifetime(&StartParticlesModule, &CleanupParticlesModule);
    AddFramePhaseCallback(kFramePhaseParticleJobsStart, &ParticleSystem::BeginUpdateAll);
    AddFramePhaseCallback(kFramePhaseParticlesFinish, &ParticleSystem::EndUpdateAll);
    AddEngineEventCallback(kEngineEventLevelLoaded, &UpdateParticlesAfterLevelLoad);
}

// The module interface goes first: it is the last thing the engine made.
void StopParticles()
{
    RemoveModuleLifetime(&StartParticlesModule, &CleanupParticlesModule);
    // From here on the registrations are undone in the reverse of the order in which
    // StartParticles made them.
    RemoveEngineEventCallback(kEngineEventLevelLoaded, &UpdateParticlesAfterLevelLoad);
    RemoveFramePhaseCallback(kFramePhaseParticlesFinish, &ParticleSystem::EndUpdateAll);
    RemoveFramePhaseCallback(kFramePhaseParticleJobsStart, &ParticleSystem::BeginUpdateAll);
    RemoveModuleCallback(kModuleClassRegistrationList, &RegisterParticleClasses);
    RemoveRegisterClassOverrides(kParticlesClasses, sizeof(kParticlesClasses) / sizeof(kParticlesClasses[0]));
}
}

// Returns the same object that StartParticlesModule installs, whether or not it is installed yet.
IParticleSystem& GetParticlesModuleServices()
{
    return s_ParticlesModule;
}

// Only hands over the two function pointers; nothing else is registered until StartParticles is
// called.
void RegisterEngineModule_Particles()
{
    DeclareEngineModule({"Particles", &StartParticles, &StopParticles});
}
