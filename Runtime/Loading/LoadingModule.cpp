// The loading area's registration (see Core/Startup/EngineModules.def).

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/RuntimeInitialize.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/ResourceManager.h"

void RegisterEngineModule_Loading()
{
    OverrideRegisterClassFunction(ClassID_PreloadData, &RegisterClass_PreloadData);
    OverrideRegisterClassFunction(ClassID_ResourceManager, &RegisterClass_ResourceManager);
    AddRuntimeInitializeAndCleanup(CreateDefaultResourceManager, DestroyDefaultResourceManager);
}
