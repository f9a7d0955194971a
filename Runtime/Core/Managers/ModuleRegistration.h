#pragma once
#include <cstddef>

// The module callback lists: through them each optional module announces its
// class registration, start and cleanup callbacks. A module adds them from
// its registration function (Core/Startup/EngineModules.def), so the lists
// hold them in module order. Main thread only.
typedef void (*ModuleCallback)(void* argument);

enum ModuleCallbackList
{
    kModuleStartList = 0,             // run by engine initialisation, argument null
    kModuleClassRegistrationList = 1, // run by RegisterAllClasses, argument a scratch integer
    kModuleCleanupList = 2,           // run by engine cleanup in list order (not reversed)
    kModuleCallbackListCount = 3
};

enum
{
    kModuleListLength = 20 // callbacks a list holds
};

// Appends the callback to the list; a full list is reported and refuses it.
bool AddModuleCallback(ModuleCallbackList list, ModuleCallback callback);
// Undoes AddModuleCallback (a module's stop).
void RemoveModuleCallback(ModuleCallbackList list, ModuleCallback callback);

// A module's manager lifetime: `start` joins the start list and `cleanup` the
// cleanup list. A module started while the engine runs (its start list has
// run and its cleanup list has not) makes its managers at once; removing the
// lifetime while the engine runs deletes them first.
void AddModuleLifetime(ModuleCallback start, ModuleCallback cleanup);
void RemoveModuleLifetime(ModuleCallback start, ModuleCallback cleanup);
// Whether the start list has run and the cleanup list not since.
bool AreModuleManagersStarted();
// Calls every callback of the list in list order.
void RunModuleCallbacks(ModuleCallbackList list, void* argument);
int GetModuleCallbackCount(ModuleCallbackList list);
// Those added while `module`'s start ran ("": outside any module's start).
int GetModuleCallbackCount(ModuleCallbackList list, const char* module);
// Empties a list (tests).
void ClearModuleCallbacks(ModuleCallbackList list);

// The body of a module's class-registration callback: records the callbacks
// of each class of the module's class list (its <Name>Classes.def, read with
// ORVIX_MODULE_CLASS) with the class registry, in list order.
void RecordModuleClasses(const int* classIDs, size_t count);

// Registers every engine module once per process (whichever of runtime
// start-up, class registration, engine initialisation or engine cleanup
// comes first), then runs the runtime initialisations registered since the
// last run.
void RegisterModulesOnce();
bool AreModulesRegistered();
// Records the registration callback of every core class, registers the
// modules and runs their class-registration list. Called once by engine
// initialisation, before Object::InitializeAllClasses.
void RegisterAllClasses();
