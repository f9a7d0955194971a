#pragma once
#include "Runtime/Core/Objects/Object.h"

// The RegisterClass callback of a class ID: the class's own registration
// function once the class is built, else the registration of its stand-in
// (StandInClasses.h). Null for an ID that names no engine class.
ClassCallbackFunction GetRegisterClassFunction(int classID);

// Lets an area library outside the core install the registration of a class it
// builds, in place of the class's stand-in, without the core depending on it.
// Called from the area's static registrar, before RegisterAllClasses runs; the
// override is consulted first by GetRegisterClassFunction. Null removes it;
// an ID outside 0-300 is ignored. The optional class-level callbacks are
// recorded with it and run in class-ID order like every class's.
void OverrideRegisterClassFunction(int classID, ClassCallbackFunction registerClass,
                                   ClassCallbackFunction initializeClass = nullptr,
                                   ClassCallbackFunction postInitializeClass = nullptr,
                                   ClassCallbackFunction cleanupClass = nullptr);

// Removes the overrides of these classes, the last first (a module's stop).
void RemoveRegisterClassOverrides(const int* classIDs, size_t count);
// The module whose start installed the class's override ("" when it has none,
// or when it was installed outside a module's start).
const char* GetRegisterClassOverrideOwner(int classID);

// Records a class's callbacks with the class registry: its registration
// function (as GetRegisterClassFunction answers) and the class-level callbacks
// an override installed.
void RecordClassCallbacks(int classID);

// Registers a class (and its bases first) through its registration callback.
void RegisterClassByID(int classID);
