// Fuzz target "objects": real engine classes read from bytes through the
// persistent manager, the path every stored object takes: the serialized
// file is opened, each listed object is made by its class's factory (game
// objects, transforms, components, the global and level managers, ...),
// read with its own transfer, registered and woken. The objects are then
// deleted as unused assets are, and the file and the files it names are
// unloaded and forgotten, so the next input starts from the same state.
// (The persistent manager stays: making it anew would start its read
// thread for every input.)
//
// Input: a mode byte, then a serialized file. Mode bit 0: the objects are
// first read one by one as the manager loading reads them; otherwise all of
// them at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/Scene/GameObjectUtility.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const char kObjectsFuzzPath[] = "mem:/fuzz-objects";

// Objects read from files carry positive instance IDs.
void DeleteStoredObjects()
{
    dynamic_array<Object*> all(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(ClassID_Object, &all, false);
    dynamic_array<int> stored(kMemTempAlloc);
    for (Object* object : all)
    {
        if (object->GetInstanceID() > 0)
            stored.push_back(object->GetInstanceID());
    }
    DeleteObjectsByInstanceID(stored.data(), stored.size());
}
}

void InitializeObjectsFuzzTarget()
{
    StartFuzzEngine();
    SilenceFuzzConsole();
}

void RunObjectsFuzzTarget(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return;
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    MountFuzzMemoryFileSystem();
    if (!WriteWholeFile(input.Rest(), input.RestSize(), kObjectsFuzzPath))
        abort();

    PersistentManager& manager = GetPersistentManager();
    if ((mode & 1) != 0)
    {
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int> classIDs(kMemTempAlloc);
        manager.Lock();
        manager.ListFileObjects(kObjectsFuzzPath, pathIDs, classIDs);
        manager.Unlock();
        for (size_t i = 0; i < pathIDs.size() && i < 64; ++i)
            manager.ReadFileObject(kObjectsFuzzPath, pathIDs[i]);
    }
    dynamic_array<int> instanceIDs(kMemTempAlloc);
    // A refused input is an expected outcome; whatever was read is cleaned up below.
    static_cast<void>(manager.LoadFileObjects(kObjectsFuzzPath, nullptr, instanceIDs, -1, false, nullptr));
    manager.LoadAndIntegrateAll();

    // Objects of the files the input names are loaded when its objects refer to them.
    std::vector<EngineString> paths(1, EngineString(kObjectsFuzzPath));
    if (SerializedFile* file = manager.GetFileByPath(kObjectsFuzzPath))
    {
        for (size_t i = 0; i < file->GetExternalCount(); ++i)
            paths.push_back(file->GetExternal(i).pathName);
    }
    DeleteStoredObjects();
    for (const EngineString& path : paths)
    {
        manager.UnloadFile(path.c_str(), true);
        manager.ForgetFileInstanceIDs(path.c_str());
    }
    DeletePath(kObjectsFuzzPath);
    AbortOnLeftMemoryFiles("objects");
}
