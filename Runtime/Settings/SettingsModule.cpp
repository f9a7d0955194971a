// The settings area's registration (see Core/Startup/EngineModules.def).

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"

namespace
{
// StopSettings removes the overrides by this list, so it has to name each class that StartSettings
// overrides; one left out would keep its override after the module stops.
const int kSettingsClasses[] = {ClassID_BuildSettings, ClassID_PlayerSettings, ClassID_RuntimeInitializeOnLoadManager};

void StartSettings()
{
    OverrideRegisterClassFunction(ClassID_BuildSettings, &RegisterClass_BuildSettings);
    // Player settings also pass an initialise and a post-initialise function, the latter because
    // the default cursor can only be applied once the graphics device is up.
    OverrideRegisterClassFunction(ClassID_PlayerSettings, &RegisterClass_PlayerSettings,
                                  &InitializeClass_PlayerSettings, &PostInitializeClass_PlayerSettings);
    OverrideRegisterClassFunction(ClassID_RuntimeInitializeOnLoadManager, &RegisterClass_RuntimeInitializeOnLoadManager);
    GetDesiredColorSpaceQueryHook().Install(&DesiredColorSpaceOfPlayerSettings);
}

void StopSettings()
{
    // Goes first, in reverse of the start order, and names the same function that was installed.
    GetDesiredColorSpaceQueryHook().Uninstall(&DesiredColorSpaceOfPlayerSettings);
    RemoveRegisterClassOverrides(kSettingsClasses, sizeof(kSettingsClasses) / sizeof(kSettingsClasses[0]));
}
}

void RegisterEngineModule_Settings()
{
    DeclareEngineModule({"Settings", &StartSettings, &StopSettings});
}
