// The terrain's registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"

namespace
{
// The module's classes: those not built yet keep their stand-ins.
const int kTerrainClasses[] = {
#define ORVIX_MODULE_CLASS(Name) ClassID_##Name,
#include "Runtime/Core/Managers/ModuleClasses/TerrainClasses.def"
#undef ORVIX_MODULE_CLASS
};

void RegisterTerrainClasses(void*)
{
    RecordModuleClasses(kTerrainClasses, sizeof(kTerrainClasses) / sizeof(kTerrainClasses[0]));
}
}

void RegisterEngineModule_Terrain()
{
    OverrideRegisterClassFunction(ClassID_TerrainData, &RegisterClass_TerrainData);
    OverrideRegisterClassFunction(ClassID_Terrain, &RegisterClass_Terrain);
    AddModuleCallback(kModuleClassRegistrationList, &RegisterTerrainClasses);
    AddModuleCallback(kModuleStartList, &StartTerrainModule);
    AddModuleCallback(kModuleCleanupList, &CleanupTerrainModule);
}
