// The serialization area's registration (see Core/Startup/EngineModules.def).

#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/Serialization/Transfer/RenamedFields.h"
#include "Runtime/Serialization/Transfer/TypeTreeConverters.h"

namespace
{
void StartSerialization()
{
    AddRuntimeInitializeAndCleanup(InitializeRenamedFields, CleanupRenamedFields);
    AddRuntimeInitializeAndCleanup(InitializeConverters, CleanupConverters);
}

void StopSerialization()
{
    RemoveRuntimeInitializeAndCleanup(InitializeConverters, CleanupConverters);
    RemoveRuntimeInitializeAndCleanup(InitializeRenamedFields, CleanupRenamedFields);
}
}

void RegisterEngineModule_Serialization()
{
    DeclareEngineModule({"Serialization", &StartSerialization, &StopSerialization});
}
