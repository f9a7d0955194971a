#pragma once
#include "Runtime/Core/Objects/Object.h"

// Stand-ins keep the class registry whole while the subsystems that own most
// engine classes are still to be built. Every class of ClassList.def that has
// no implementation yet registers with its real ID, name, base, abstract flag
// and second flag; its factory makes the smallest object the registry needs:
// an object of the nearest class that is built (EditorExtension,
// NamedObject, GlobalGameManager or LevelGameManager) that reports the
// stand-in's class ID. Abstract stand-ins make nothing.
//
// A stand-in carries no fields and no behaviour of its class: it exists so
// that creation by class ID, the derived-class table, the message tables and
// the manager table work end to end. When a subsystem builds a class, it
// lists the class's own registration in ClassRegistration.cpp.

// The stand-in registration callback of a class ID; null for an unknown ID.
ClassCallbackFunction GetStandInRegisterFunction(int classID);
// Whether objects of the class ID are stand-ins (the class is not built).
bool IsStandInClass(int classID);
