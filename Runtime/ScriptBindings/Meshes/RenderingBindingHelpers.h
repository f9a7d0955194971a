#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"

class Mesh;

// Routines shared by the rendering bindings.

// A new mesh made by code: instance ID, reset, then the created hook with
// `mode`. Its managed object is made only when one is asked for.
Mesh* CreateMeshFromCode(AwakeFromLoadMode mode, MemLabelIdentifier label);

// A new managed array of `elementClass` (a 4-byte element type) holding the
// values; empty, never null, for an empty vector.
ScriptingArrayPtr IntVectorToScriptingArray(const std::vector<uint32_t>& values, ScriptingClassPtr elementClass);

// The end of a texture a script creates: bound to `mono` and created, or,
// when its description was refused, destroyed with the managed exception.
void FinishTextureFromScript(ScriptingObjectPtr mono, Object* texture, bool initialised);
