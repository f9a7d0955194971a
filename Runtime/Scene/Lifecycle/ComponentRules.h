#pragma once
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

namespace Orvix
{
class GameObject;
class Component;
}

// Which components a game object may hold together: the classes each class
// requires, the classes it conflicts with, and the classes allowed several
// times on one game object. The tables are built on first use. Main thread.

// The rule tables. Unknown classes get an empty list.
const dynamic_array<int>& GetRequiredComponents(int classID);
const dynamic_array<int>& GetConflictingComponents(int classID);
bool IsMultipleAllowed(int classID);
// False when a component of the class (or a derived one) is there already and
// the class is not allowed several times, or when a component conflicts.
bool CanAddComponentOfClass(const Orvix::GameObject& go, int classID);
// The first component of the game object that conflicts with the class, or null.
Orvix::Component* FindConflictingComponent(const Orvix::GameObject& go, int classID);

// Whether the component may leave its game object: no Transform, and nothing
// that depends on it unless another component of its kind stays. With a
// replacement class ID (-1: none) script requirements that the replacement
// satisfies do not count. The reason goes to `error` (cleared on success).
bool CanRemoveComponent(const Orvix::Component& component, int replacementClassID, EngineString* error);

// Runtime start-up and shutdown; registered by the module (see Core/Startup/EngineModules.def).
void CreateComponentRules();
void DestroyComponentRules();
