// The procedural materials' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"

void RegisterEngineModule_ProceduralMaterials()
{
    OverrideRegisterClassFunction(ClassID_SubstanceArchive, &RegisterClass_SubstanceArchive);
    OverrideRegisterClassFunction(ClassID_ProceduralMaterial, &RegisterClass_ProceduralMaterial);
    OverrideRegisterClassFunction(ClassID_ProceduralTexture, &RegisterClass_ProceduralTexture);
}
