// The immediate-mode GUI's registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Startup/EngineModules.h"

// The area holds only plain records so far (GUIStyle and its parts), which
// are no engine classes and need no start-up; the entry keeps the area's
// place in the start-up order, below the scripting bridge that serializes
// its records.
void RegisterEngineModule_IMGUI()
{
}
