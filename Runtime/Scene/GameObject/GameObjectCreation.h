#pragma once

class Object;

namespace Orvix
{
class GameObject;
class Component;
}

// Making game objects from code and waking objects made from code. Main thread.

// A new run-time game object: hide flags, Reset, name,
// OnCreatedOrLoaded(kAwakeInstantiated), activation when asked, then the named
// components (a null-terminated list; every failed add is reported as an error).
Orvix::GameObject* CreateGameObjectWithComponents(const char* name, bool activate, int hideFlags,
                                                  const char* firstComponent, ...);
// Active, hide flags left alone.
Orvix::GameObject* CreateGameObject(const char* name, const char* firstComponent, ...);
// A scripted "new GameObject(name)": "New Game Object" for null, with a Transform.
Orvix::GameObject* Internal_CreateGameObject(const char* name);
// AddComponentByName for each name of the null-terminated list; failures are
// reported as errors with the game object as context.
void AddComponentsByName(Orvix::GameObject& go, const char* firstComponent, ...);

// Reset and ResetDefaults, then OnCreatedOrLoaded(kAwakeDefault), on a freshly made object.
void ResetAndAwakeNewObject(Object& object);
