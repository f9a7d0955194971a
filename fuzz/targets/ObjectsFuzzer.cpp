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

#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/Serialization/PersistentManager/PathNamePersistentManager.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const char kObjectsFuzzPath[] = "mem:/fuzz-objects";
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

    UnloadFuzzObjectFile(kObjectsFuzzPath);
    AbortOnLeftMemoryFiles("objects");
}
