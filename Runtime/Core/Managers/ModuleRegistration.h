#pragma once

// The module callback table: lists through which each optional module
// announces its class registration, start and cleanup callbacks. Lives for
// the whole process. Main thread only.
typedef void (*ModuleCallback)(void* argument);

enum ModuleCallbackList
{
    kModuleStartList = 0,              // entries 0-19, run by engine initialisation with a null argument
    kModuleClassRegistrationList = 20, // entries 20-39, run by RegisterAllClasses with a scratch integer
    kModuleCleanupList = 60,           // entries 60-79, run by engine cleanup in entry order
    kModuleListLength = 20,
    kModuleCallbackCount = 100
};

struct ModuleEventHooks
{
    ModuleCallback callbacks[kModuleCallbackCount];
    bool registered; // RegisterAllModules has run
};

ModuleEventHooks& GetModuleEventHooks();
// Stores the callback in the first empty entry of the list; a full list drops
// it silently. Answers whether it was stored.
bool AddModuleCallback(ModuleCallbackList list, ModuleCallback callback);
// Calls every non-null entry of the list in entry order.
void RunModuleCallbacks(ModuleCallbackList list, void* argument);

// Registers the modules once per process (whichever of class registration,
// engine initialisation or engine cleanup comes first), then runs the runtime
// initialisations registered since the last run.
void RegisterModulesOnce(ModuleEventHooks& hooks);
// Calls every module's registration function in the fixed module order.
void RegisterAllModules();
// Records the registration callback of every core class, registers the
// modules and runs their class-registration list. Called once by engine
// initialisation, before Object::InitializeAllClasses.
void RegisterAllClasses();

// The module registration functions, in module order.
void RegisterModule_UI();
void RegisterModule_Animation();
void RegisterModule_ParticleSystem();
void RegisterModule_LegacyParticles();
void RegisterModule_Terrain();
void RegisterModule_Navigation();
void RegisterModule_TerrainPhysics();
void RegisterModule_Physics();
void RegisterModule_Physics2D();
void RegisterModule_Audio();
void RegisterModule_TextRendering();
void RegisterModule_Umbra();
