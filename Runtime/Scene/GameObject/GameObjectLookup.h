#pragma once
#include <cstddef>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class Object;
// Managed-runtime handles (ScriptingRuntime.h).
typedef struct _MonoString* ScriptingStringPtr;
typedef struct _MonoClass* ScriptingClassPtr;

namespace Orvix
{
class GameObject;
class Component;
}

// Finding components and game objects, and the names scripts see for them.
// Main thread.

// From the game object up through its parents: the first component of exactly the class.
Orvix::Component* FindComponentInParents(Orvix::GameObject& go, int classID);
// Components derived from the class on the game object (when it is active in
// the hierarchy or includeInactive) and, recursively, on every child.
void GetComponentsInChildren(Orvix::GameObject& go, bool includeInactive, int classID,
                             dynamic_array<Orvix::Component*>& out);
// Every object whatever its activity: derived classes, or exactly the class.
void GetComponentsInChildrenDerived(Orvix::GameObject& go, int classID, dynamic_array<Orvix::Component*>& out);
void GetComponentsInChildrenExactClass(Orvix::GameObject& go, int classID, dynamic_array<Orvix::Component*>& out);
// For script components (114), the first whose script class is the record's
// class or derives from it; else the first component derived from the class.
Orvix::Component* GetComponentWithScript(Orvix::GameObject& go, int classID, Object* scriptRecord);
// The component's script class (script components) or its class's managed
// class is the given class or derives from it.
bool IsComponentOfScriptClass(const Orvix::Component& component, ScriptingClassPtr scriptClass);

Orvix::GameObject* FindGameObjectWithTag(int tag);
void FindGameObjectsWithTag(int tag, dynamic_array<Orvix::GameObject*>& out);
// The enabled Camera of the first active "MainCamera" game object that has
// one, in active-list order; null when none.
Orvix::Component* FindMainCamera();
// The tag number of a managed name; raises (and answers -1) for null or unknown names.
int TagFromName(ScriptingStringPtr name);
// "Name (OrvixEngine.Class)" or "Name (Script.FullName)"; "null" for null.
EngineString ObjectToString(Object* object);
// The same text into `buffer` (terminated, cut to fit); its full length,
// which is `size` or more when it did not fit.
int FormatObjectText(Object* object, char* buffer, size_t size);
void OpenConsoleFile();
