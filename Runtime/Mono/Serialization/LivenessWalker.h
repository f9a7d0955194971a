#pragma once
#include <cstddef>
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"

// The managed-heap liveness walker: from every static field of the loaded
// assemblies' classes, or from one object, visits each reachable managed
// object once and reports those of the filter class (or every one without a
// filter) to the callback in batches of 64. Built on the runtime's public
// API: visited objects are kept in a pointer set (no marks in object
// headers), classes are found through each loaded image's type table, and
// the collector is held off from Begin to End so that no visited object goes
// away meanwhile. Main thread.
enum { kLivenessReportBatch = 64 };

ScriptingLivenessState* BeginLivenessWalk(ScriptingClassPtr filter, size_t hint, ScriptingLivenessCallback callback,
                                          void* userData);
// Reports what the root reaches that no earlier walk of this state visited.
void WalkFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state);
// Reports what the static fields of the manager's loaded assemblies reach.
void WalkFromStatics(ScriptingLivenessState* state);
void EndLivenessWalk(ScriptingLivenessState* state);

// The largest number of pending entries the work stack held (tests).
size_t GetLivenessWalkPeakStackDepth(const ScriptingLivenessState* state);

// The two calls of the runtime's own table that live beside the walker:
// the runtime's name, "mono", as a managed string; and a managed string
// written to the process's standard output, flushed (null writes nothing).
ScriptingStringPtr ManagedRuntime_CUSTOM_GetRuntimeName();
void ManagedRuntime_CUSTOM_WriteToStandardOutput(ScriptingStringPtr text);
