#pragma once

#include "Runtime/Core/Startup/EngineService.h"

struct MessageData;
typedef struct _MonoObject* ScriptingObjectPtr;

// Collision messages carry a physics record that only the physics bindings
// can turn into the scripts' argument. The bindings' module installs the
// maker at its start; without it scripts receive null.
typedef ScriptingObjectPtr (*ManagedCollisionMaker)(const MessageData& data);
EngineHookSlot<ManagedCollisionMaker>& GetManagedCollisionMakerHook();
// The same for 2D collision messages (parameter type 100007).
EngineHookSlot<ManagedCollisionMaker>& GetManagedCollision2DMakerHook();
