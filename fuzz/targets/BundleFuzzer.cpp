// Fuzz target "bundle": asset bundles opened from memory, which runs the
// container reader (stored and LZMA-coded forms, through the web stream's
// thread), the serialized-file reader on the inner files, the bundle
// object's read and the checks of the opening; an opened bundle loads its
// assets and is unloaded again.
//
// Input: a mode byte, then the container. Mode bit 0 asks for the
// compatibility checks; bit 1 also loads every asset with its sub-assets;
// bit 2 opens the container as a file read in place (the archive reader)
// instead. The web stream's thread polls for data every 50 ms, so most
// inputs from memory wait that long; the file path runs the same opening,
// reading and loading without the wait, which keeps the fuzzer fast.
//
// Afterwards nothing may be left: no file in memory and no object read from
// a file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Bundles/Open/AssetBundleOpening.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const char kBundleFuzzPath[] = "mem:/fuzz-bundle";

// Objects read from files carry positive instance IDs.
void AbortOnStoredObjectsLeft()
{
    dynamic_array<Object*> all(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(ClassID_Object, &all, false);
    for (Object* object : all)
    {
        if (object->GetInstanceID() > 0)
        {
            fprintf(stderr, "bundle: a %s read from the input outlived its bundle\n", object->GetClassName());
            abort();
        }
    }
}
}

void InitializeBundleFuzzTarget()
{
    StartFuzzEngine();
    InstallCachedBundleOpener();
    SilenceFuzzConsole();
}

void RunBundleFuzzTarget(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return;
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    const bool fromFile = (mode & 4) != 0;
    const std::vector<uint8_t> container = BoundStreamedContainerDictionary(input.Rest(), input.RestSize());
    AssetBundle* bundle;
    if (!fromFile)
        bundle = OpenBundleFromMemory(container.data(), container.size(), (mode & 1) != 0);
    else
    {
        MountFuzzMemoryFileSystem();
        if (!WriteWholeFile(container.data(), container.size(), kBundleFuzzPath))
            abort();
        bundle = OpenBundleFromFile(kBundleFuzzPath);
    }
    if (bundle != nullptr)
    {
        AssetBundleNameArray names;
        bundle->GetAllAssetNames(names);
        for (size_t i = 0; i < names.size() && i < 16; ++i)
            bundle->LoadAsset(names[i].c_str(), ClassID_Object);
        AssetBundleNameArray scenes;
        bundle->GetAllScenePaths(scenes);
        if ((mode & 2) != 0)
        {
            dynamic_array<Object*> loaded(kMemTempAlloc);
            bundle->LoadAssetWithSubAssets("", ClassID_Object, loaded);
            bundle->GetMainAsset();
        }
        // The target looks for crashes, not refusals.
        (void)bundle->Unload(true);
    }
    if (fromFile)
        // AbortOnLeftMemoryFiles below catches whatever stays.
        (void)DeletePath(kBundleFuzzPath);
    AbortOnLeftMemoryFiles("bundle");
    AbortOnStoredObjectsLeft();
}
