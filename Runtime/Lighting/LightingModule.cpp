// The lights' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/LightProbes.h"

namespace
{
// StopLighting removes the overrides of exactly these IDs, so a class added to StartLighting has
// to be listed here as well.
const int kLightingClasses[] = {ClassID_Light, ClassID_LightProbes};

void StartLighting()
{
    OverrideRegisterClassFunction(ClassID_Light, &RegisterClass_Light, &InitializeClass_Light);
    OverrideRegisterClassFunction(ClassID_LightProbes, &RegisterClass_LightProbes);
    AddRuntimeInitializeAndCleanup(CreateLightManager, DestroyLightManager);
}

void StopLighting()
{
    // Names the same pair of functions that StartLighting added; the manager's pair goes before
    // the class overrides.
    RemoveRuntimeInitializeAndCleanup(CreateLightManager, DestroyLightManager);
    RemoveRegisterClassOverrides(kLightingClasses, sizeof(kLightingClasses) / sizeof(kLightingClasses[0]));
}
}

void RegisterEngineModule_Lighting()
{
    // Hands over only the name and the two functions; no class is overridden until StartLighting
    // runs.
    DeclareEngineModule({"Lighting", &StartLighting, &StopLighting});
}
