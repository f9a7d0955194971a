// Registration of the optional modules that are not built yet
// (Core/Startup/EngineModules.def). Each announces only a class-registration
// callback that records its classes' stand-ins (StandInClasses.h), so the
// class registry stays whole. They announce no start or cleanup callback and
// install nothing in the module's slot: the slot's default answers. Each
// class list is the module's own list file. A module that is built deletes
// its function here and defines its own in its folder.

#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Startup/EngineModules.h"

namespace
{
// Each module's class list, from the file the module itself reads.
#define ORVIX_MODULE_CLASS(Name) ClassID_##Name,
const int kClasses_UI[] = {
#include "Runtime/Core/Managers/ModuleClasses/UIClasses.def"
};
const int kClasses_Animation[] = {
#include "Runtime/Core/Managers/ModuleClasses/AnimationClasses.def"
};
const int kClasses_Particles[] = {
#include "Runtime/Core/Managers/ModuleClasses/ParticlesClasses.def"
};
const int kClasses_LegacyParticles[] = {
#include "Runtime/Core/Managers/ModuleClasses/LegacyParticlesClasses.def"
};
const int kClasses_Terrain[] = {
#include "Runtime/Core/Managers/ModuleClasses/TerrainClasses.def"
};
const int kClasses_Navigation[] = {
#include "Runtime/Core/Managers/ModuleClasses/NavigationClasses.def"
};
const int kClasses_TerrainPhysics[] = {
#include "Runtime/Core/Managers/ModuleClasses/TerrainPhysicsClasses.def"
};
const int kClasses_Physics[] = {
#include "Runtime/Core/Managers/ModuleClasses/PhysicsClasses.def"
};
const int kClasses_Physics2D[] = {
#include "Runtime/Core/Managers/ModuleClasses/Physics2DClasses.def"
};
const int kClasses_Audio[] = {
#include "Runtime/Core/Managers/ModuleClasses/AudioClasses.def"
};
const int kClasses_TextRendering[] = {
#include "Runtime/Core/Managers/ModuleClasses/TextRenderingClasses.def"
};
const int kClasses_Umbra[] = {
#include "Runtime/Core/Managers/ModuleClasses/UmbraClasses.def"
};
#undef ORVIX_MODULE_CLASS

#define ORVIX_STAND_IN_MODULE(Name)                                                             \
    void RegisterClasses_##Name(void*)                                                          \
    {                                                                                           \
        RecordModuleClasses(kClasses_##Name, sizeof(kClasses_##Name) / sizeof(kClasses_##Name[0])); \
    }

ORVIX_STAND_IN_MODULE(UI)
ORVIX_STAND_IN_MODULE(Animation)
ORVIX_STAND_IN_MODULE(Particles)
ORVIX_STAND_IN_MODULE(LegacyParticles)
ORVIX_STAND_IN_MODULE(Terrain)
ORVIX_STAND_IN_MODULE(Navigation)
ORVIX_STAND_IN_MODULE(TerrainPhysics)
ORVIX_STAND_IN_MODULE(Physics)
ORVIX_STAND_IN_MODULE(Physics2D)
ORVIX_STAND_IN_MODULE(Audio)
ORVIX_STAND_IN_MODULE(TextRendering)
ORVIX_STAND_IN_MODULE(Umbra)
#undef ORVIX_STAND_IN_MODULE
}

// Weak: Runtime/UI defines the real registration.
__attribute__((weak)) void RegisterEngineModule_UI()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_UI);
}

// Weak: Runtime/Animation defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Animation()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_Animation);
}

// Weak: Runtime/Particles defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Particles()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_Particles);
}

// Weak: Runtime/Particles/Legacy defines the real registration.
__attribute__((weak)) void RegisterEngineModule_LegacyParticles()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_LegacyParticles);
}

// Weak: Runtime/Terrain defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Terrain()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_Terrain);
}

// Weak: Runtime/Navigation defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Navigation()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_Navigation);
}

// Weak: Runtime/Physics3D defines the real registration.
__attribute__((weak)) void RegisterEngineModule_TerrainPhysics()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_TerrainPhysics);
}

// Weak: Runtime/Physics3D defines the real registration; a program without
// the 3D physics library keeps this stand-in, so its classes stay known.
__attribute__((weak)) void RegisterEngineModule_Physics()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_Physics);
}

// Weak: Runtime/Physics2D defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Physics2D()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_Physics2D);
}

// Weak: Runtime/Audio defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Audio()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_Audio);
}

// Weak: Runtime/TextRendering defines the real registration.
__attribute__((weak)) void RegisterEngineModule_TextRendering()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_TextRendering);
}

// Weak: Runtime/SceneRendering defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Umbra()
{
    AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_Umbra);
}
