#pragma once
#include "Runtime/Core/Utilities/EngineString.h"

namespace Orvix
{
class GameObject;
class Component;
}

// Creating game objects and attaching components.
//
// The add here enforces only what the scene graph itself needs: the class
// must be a concrete component class, and a game object keeps exactly one
// Transform. Required and conflicting components and script components are
// not handled yet.

// Creates a component of the class on the game object: refuses a second
// Transform, creates the object, Reset, attaches it (AddComponentInternal),
// Reset and ResetDefaults again, keeps a single Transform at index 0, then
// OnCreatedOrLoaded(4). Null with a message in `error` (when given) on failure.
Orvix::Component* ProduceAndAttachComponent(Orvix::GameObject& go, int classID, EngineString* error);

// Checks that the class derives from Component and is concrete, then produces it.
Orvix::Component* AddComponent(Orvix::GameObject& go, int classID, EngineString* error);

// By class name ("OrvixEngine." prefix allowed).
Orvix::Component* AddComponentByName(Orvix::GameObject& go, const char* className, EngineString* error);

// A new run-time game object: hide flags (when `setHideFlags`), Reset, name,
// OnCreatedOrLoaded(4), activation when asked, then the named components
// (a null-terminated list); every failed add is reported as an error.
Orvix::GameObject* CreateGameObjectWithComponents(const char* name, bool activate, int hideFlags,
                                                  const char* firstComponent, ...);
// Active, without hide flags.
Orvix::GameObject* CreateGameObject(const char* name, const char* firstComponent, ...);
