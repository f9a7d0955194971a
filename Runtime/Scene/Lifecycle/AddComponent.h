#pragma once
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class Object;
// Managed-runtime handles (ScriptingRuntime.h).
typedef struct _MonoObject* ScriptingObjectPtr;
typedef struct _MonoClass* ScriptingClassPtr;

namespace Orvix
{
class GameObject;
class Component;
}

// Putting components on game objects. Adding follows the component rule
// tables (ComponentRules.h): the components a class requires are added
// first. Main thread.

// By class name ("OrvixEngine." prefix allowed); a name that is no engine
// class is tried as a script class. Null with the reason in `error`.
Orvix::Component* AddComponentByName(Orvix::GameObject& go, const char* className, EngineString* error);
// The requested component after every component it requires was added
// (required ones first); null with the reason in `error` (when given).
Orvix::Component* AddComponent(Orvix::GameObject& go, int classID, ScriptingClassPtr scriptClass, EngineString* error);
inline Orvix::Component* AddComponent(Orvix::GameObject& go, int classID, EngineString* error)
{
    return AddComponent(go, classID, nullptr, error);
}
// Scripts' AddComponent(Type): the component's managed object, or null (the
// reason is logged).
ScriptingObjectPtr AddComponentWithType(Orvix::GameObject& go, ScriptingObjectPtr systemType);
// Scripts' AddComponent(string): failures are logged with the game object as context.
Orvix::Component* AddComponentInternal(Orvix::GameObject& go, const char* className);

// Creates one component and attaches it, without the rule checks: refuses a
// second Transform, then Reset, attach, script set-up, Reset, ResetDefaults,
// a single Transform at index 0, OnCreatedOrLoaded(kAwakeInstantiated). Null
// (with a reason in `error`, or none when a script destroyed the component)
// on failure.
Orvix::Component* ProduceAndAttachComponent(Orvix::GameObject& go, int classID, ScriptingClassPtr scriptClass,
                                            Object* scriptRecord, EngineString* error);
