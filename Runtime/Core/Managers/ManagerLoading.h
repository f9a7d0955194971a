#pragma once
#include <cstddef>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class Object;
class GameManager;

// Filling the manager table at start-up and after level loads. Each
// procedure answers true on success, else false with the reason in outError
// (the caller reports it: the text is part of its start-up message).
//
// The file forms ask the persistent manager for the global managers stored in
// the file; the object forms take managers that were loaded (or made) by the
// caller. Objects whose class does not derive from GlobalGameManager are ignored.

// Sets entries 0, 1, 10, 6, 11 and 17, in that order, from the loaded
// managers; fails at the first one that is missing or of the wrong class.
[[nodiscard]] bool PreloadGlobalManagers(const char* fileName, EngineString& outError);
[[nodiscard]] bool PreloadGlobalManagersFromObjects(Object* const* loaded, size_t count, EngineString& outError);

// Sets the 18 global entries, creating from code every manager the file
// lacks, then validates the whole table against the registered objects.
[[nodiscard]] bool PlayerLoadGlobalManagers(const char* fileName, EngineString& outError);
[[nodiscard]] bool PlayerLoadGlobalManagersFromObjects(Object* const* loaded, size_t count, EngineString& outError);

// Rebuilds all 23 entries from the registered managers after a level's
// objects were woken: one manager per class, a missing one made from code.
// (The caller wakes the managers of its awake queue first.)
void RebuildManagerTable();

// Appends the instance IDs of the level managers in the table; with
// filter only those collected by level loads.
void CollectLevelManagerIDs(dynamic_array<int>& outInstanceIDs, bool filter);
// Destroys the level managers of the table.
void DestroyLevelManagers();

// Creates a manager of the class from code: new run-time object, Reset,
// OnCreatedOrLoaded(kAwakeDefault), named after its class. Null when the
// class cannot be created.
GameManager* CreateManagerFromCode(int classID);
