// The loading area's registration (see Core/Startup/EngineModules.def).

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/ResourceManager.h"

namespace
{
const int kLoadingClasses[] = {ClassID_PreloadData, ClassID_ResourceManager};

// Set by a stop that found the built-in rows in place: the start after it
// fills the table again, so built-in resources answer as before the stop.
// The rows are the engine's own and their IDs come from the same file, so
// the refilled table is the one that was dropped.
bool s_RefillBuiltinResources = false;

void CreateLoadingTables()
{
    CreateDefaultResourceManager();
    if (s_RefillBuiltinResources)
    {
        s_RefillBuiltinResources = false;
        InitializeBuiltinResources();
    }
}

void StartLoading()
{
    OverrideRegisterClassFunction(ClassID_PreloadData, &RegisterClass_PreloadData);
    OverrideRegisterClassFunction(ClassID_ResourceManager, &RegisterClass_ResourceManager);
    AddRuntimeInitializeAndCleanup(CreateLoadingTables, DestroyDefaultResourceManager);
}

void StopLoading()
{
    s_RefillBuiltinResources =
        HasDefaultResourceManager() && !GetDefaultResourceManager().GetEntries().empty();
    RemoveRuntimeInitializeAndCleanup(CreateLoadingTables, DestroyDefaultResourceManager);
    RemoveRegisterClassOverrides(kLoadingClasses, sizeof(kLoadingClasses) / sizeof(kLoadingClasses[0]));
}
}

void RegisterEngineModule_Loading()
{
    DeclareEngineModule({"Loading", &StartLoading, &StopLoading});
}
