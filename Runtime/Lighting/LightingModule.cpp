// The lights' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/RuntimeInitialize.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/LightProbes.h"

void RegisterEngineModule_Lighting()
{
    OverrideRegisterClassFunction(ClassID_Light, &RegisterClass_Light, &InitializeClass_Light);
    OverrideRegisterClassFunction(ClassID_LightProbes, &RegisterClass_LightProbes);
    AddRuntimeInitializeAndCleanup(CreateLightManager, DestroyLightManager);
}
