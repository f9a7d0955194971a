#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace Orvix
{
class GameObject;
}

// Component queries by managed type. The type is first turned into the
// cheapest native test: a class-ID test (derived, or exact when the managed
// class is flagged so) for engine classes, a script-class test only for
// script types. Main thread.
struct ComponentQueryRequest
{
    Orvix::GameObject* gameObject = nullptr;
    ScriptingObjectPtr type = nullptr;       // a System.Type; null raises
    ScriptingObjectPtr resultList = nullptr; // a List<T> to fill instead of returning an array
    bool recursive = false;
    bool single = false;                     // the first match as one object
    bool includeInactive = false;
    int direction = 0;                       // 0: children depth first; 1: parents
    bool arrayOfRequestedType = false;       // else the array's element class is Component
    bool enabledOnly = false;                // behaviours disabled or not active and enabled are left out
};

// The components of the type of each game object in turn into the array
// `results` (as far as it reaches; the slots past them are cleared), and the
// number of object i's into counts[i]; a null object has none. Inactive
// objects are searched; `enabledOnly` leaves out as the request does.
// Answers the number found, or -1 after raising for a null type.
int FillComponentsOfAll(Orvix::GameObject* const* objects, size_t count, ScriptingObjectPtr type, bool enabledOnly,
                        ScriptingArrayPtr results, int32_t* counts);
// One component (single), a new array, or null after filling the list.
// A null type raises System.ArgumentException "Type cannot be null.".
ScriptingObjectPtr GetComponents(const ComponentQueryRequest& request);
// One component of the game object itself, inactive or not.
ScriptingObjectPtr GetComponentFastPath(Orvix::GameObject& gameObject, ScriptingObjectPtr type);
// The type's engine query word (class ID and exact flag), 0 for a type the
// engine does not tag (script types). Stable while the scripting runtime runs,
// so a generic look-up reads it once per type and passes it below, which
// skips the type-to-class conversion; a key of 0 takes the type's own path.
int GetComponentQueryKey(ScriptingObjectPtr type);
ScriptingObjectPtr GetComponentFastPath(Orvix::GameObject& gameObject, ScriptingObjectPtr type, int queryKey);
// By engine class name (classes derived from Component) or script class name.
ScriptingObjectPtr GetComponentByName(Orvix::GameObject& gameObject, const char* name);
