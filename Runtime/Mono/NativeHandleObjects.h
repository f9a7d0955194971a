#pragma once
#include "Runtime/Scene/ScriptingRuntime.h"

// Managed classes that stand for one native record keep its address in a
// pointer-sized instance field. The field's address, by name; null for a
// null object or a class without such a field.
void** GetScriptingObjectPointerField(ScriptingObjectPtr object, const char* fieldName);
