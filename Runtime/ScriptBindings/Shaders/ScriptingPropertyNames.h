#pragma once
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"

// A property name from scripts as its shader property ID; a null string gives -1.
int ScriptingStringToPropertyID(ScriptingStringPtr name);
