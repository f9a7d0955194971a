// The serialization area's registration (see Core/Startup/EngineModules.def).

#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/RuntimeInitialize.h"
#include "Runtime/Serialization/RenamedFields.h"
#include "Runtime/Serialization/TypeTreeConverters.h"

void RegisterEngineModule_Serialization()
{
    AddRuntimeInitializeAndCleanup(InitializeRenamedFields, CleanupRenamedFields);
    AddRuntimeInitializeAndCleanup(InitializeConverters, CleanupConverters);
}
