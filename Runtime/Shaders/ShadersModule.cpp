// The materials' registration (see Core/Startup/EngineModules.def). The
// shader classes keep their stand-ins until they are built.
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Shaders/Material.h"

void RegisterEngineModule_Shaders()
{
    OverrideRegisterClassFunction(ClassID_Material, &RegisterClass_Material);
}
