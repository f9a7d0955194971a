#pragma once

// Putting components on game objects and taking objects away, in one include
// for callers that use several of the parts:
// - ComponentRules.h: which components may be added and removed together;
// - AddComponent.h: adding components (required ones first);
// - GameObjectCreation.h: making game objects from code;
// - DestroyObject.h: the guarded destroy of objects and hierarchies;
// - BatchDelete.h: delete batches and the "BatchDeleteObjects" thread that
//   runs the destructors and frees the memory off the main thread;
// - GameObjectLookup.h: finding components and game objects.
// The broadcast to every active game object (BroadcastToActiveGameObjects)
// lives with the player's messages, Runtime/Scene/Player/BroadcastMessages.h.
//
// Everything here runs on the main thread (the batch-delete thread excepted).
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/GameObject/GameObjectLookup.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Lifecycle/BatchDelete.h"
#include "Runtime/Scene/Lifecycle/ComponentRules.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
