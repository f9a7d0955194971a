// Registration of the optional modules that are not built yet
// (Core/Startup/EngineModules.def). Each announces only a class-registration
// callback that records its classes' stand-ins (StandInClasses.h), so the
// class registry stays whole. They announce no manager start or cleanup and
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

// The stand-in is one module object too: its start adds the callback, its stop takes it out.
#define ORVIX_STAND_IN_MODULE(Name)                                                             \
    void RegisterClasses_##Name(void*)                                                          \
    {                                                                                           \
        RecordModuleClasses(kClasses_##Name, sizeof(kClasses_##Name) / sizeof(kClasses_##Name[0])); \
    }                                                                                           \
    void StartStandIn_##Name() { AddModuleCallback(kModuleClassRegistrationList, RegisterClasses_##Name); } \
    void StopStandIn_##Name() { RemoveModuleCallback(kModuleClassRegistrationList, RegisterClasses_##Name); }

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
    DeclareEngineModule({"UI", &StartStandIn_UI, &StopStandIn_UI});
}

// Weak: Runtime/Animation defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Animation()
{
    DeclareEngineModule({"Animation", &StartStandIn_Animation, &StopStandIn_Animation});
}

// Weak: Runtime/Particles defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Particles()
{
    DeclareEngineModule({"Particles", &StartStandIn_Particles, &StopStandIn_Particles});
}

// Weak: Runtime/Particles/Legacy defines the real registration.
__attribute__((weak)) void RegisterEngineModule_LegacyParticles()
{
    DeclareEngineModule({"LegacyParticles", &StartStandIn_LegacyParticles, &StopStandIn_LegacyParticles});
}

// Weak: Runtime/Terrain defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Terrain()
{
    DeclareEngineModule({"Terrain", &StartStandIn_Terrain, &StopStandIn_Terrain});
}

// Weak: Runtime/Navigation defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Navigation()
{
    DeclareEngineModule({"Navigation", &StartStandIn_Navigation, &StopStandIn_Navigation});
}

// Weak: Runtime/Physics3D defines the real registration.
__attribute__((weak)) void RegisterEngineModule_TerrainPhysics()
{
    DeclareEngineModule({"TerrainPhysics", &StartStandIn_TerrainPhysics, &StopStandIn_TerrainPhysics});
}

// Weak: Runtime/Physics3D defines the real registration; a program without
// the 3D physics library keeps this stand-in, so its classes stay known.
__attribute__((weak)) void RegisterEngineModule_Physics()
{
    DeclareEngineModule({"Physics", &StartStandIn_Physics, &StopStandIn_Physics});
}

// Weak: Runtime/Physics2D defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Physics2D()
{
    DeclareEngineModule({"Physics2D", &StartStandIn_Physics2D, &StopStandIn_Physics2D});
}

// Weak: Runtime/Audio defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Audio()
{
    DeclareEngineModule({"Audio", &StartStandIn_Audio, &StopStandIn_Audio});
}

// Weak: Runtime/TextRendering defines the real registration.
__attribute__((weak)) void RegisterEngineModule_TextRendering()
{
    DeclareEngineModule({"TextRendering", &StartStandIn_TextRendering, &StopStandIn_TextRendering});
}

// Weak: Runtime/SceneRendering defines the real registration.
__attribute__((weak)) void RegisterEngineModule_Umbra()
{
    DeclareEngineModule({"Umbra", &StartStandIn_Umbra, &StopStandIn_Umbra});
}
