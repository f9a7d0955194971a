// The procedural materials' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Startup/EngineModules.h"

void RegisterEngineModule_ProceduralMaterials()
{
}
