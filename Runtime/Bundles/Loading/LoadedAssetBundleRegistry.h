#pragma once
#include <cstddef>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class AssetBundle;

// The loaded bundles by name, so that loads from one bundle follow
// references into the bundles it depends on. One process-wide table, made
// by a start-up callback and freed by its cleanup; at most one bundle per
// name, kept sorted by strcmp of the names and searched by binary search.
//
// Bundles register and unregister on the main thread, but the level loader
// collects dependency preloads on the loading thread, so the table has a
// lock. A collection holds it while it walks the bundles: a bundle that is
// being unloaded leaves the table (and only then is destroyed) while no walk
// reads it. The lock is a leaf: nothing else is locked while it is held (the
// persistent-manager queries that order a list come after the walk), so any
// thread may call in here whatever it holds.
class LoadedAssetBundleRegistry
{
public:
    // Makes the bundle the one registered under its name (replacing an earlier
    // one) when it is named, and makes its stream or cache files reachable
    // under their "archive:/" paths. False when there is no table (before
    // start-up or after cleanup); the error is reported.
    [[nodiscard]] static bool Register(AssetBundle& bundle);
    // Removes the bundle's name when it still names this bundle. A bundle
    // that was replaced under its name leaves the newer bundle registered.
    static void Unregister(AssetBundle& bundle);
    // The bundle registered under the name, or null. Main thread: the
    // pointer is only good while nobody unloads the bundle.
    static AssetBundle* Find(const char* name);
    static size_t GetCount();

    // Completes a preload list with what the named dependency bundles hold
    // for its objects, transitively through their own dependencies; a name
    // that no loaded bundle has is skipped. When they add nothing the list
    // keeps its order; scriptsOnly keeps only MonoScripts, and sort orders
    // by (scripts first, file index, path ID). When they add objects the list
    // becomes every object found once, always ordered that way. An empty list
    // is left alone. Any thread.
    static void CollectDependencyPreloads(const EngineString* dependencies, size_t dependencyCount,
                                          dynamic_array<int>& list, bool scriptsOnly, bool sort);

    // The start-up and cleanup callbacks (order 1); also for tests that need
    // a fresh table. Main thread.
    static void CreateTable();
    static void DestroyTable();
    static bool HasTable();
};
