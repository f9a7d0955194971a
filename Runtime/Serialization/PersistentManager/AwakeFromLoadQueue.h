#pragma once
#include <cstdint>
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class Object;
enum AwakeFromLoadMode : int; // Runtime/Core/Objects/Object.h

// A batch of loaded objects, registered and then told that they were loaded
// in an order fixed by what they are: managers, assets, physics bodies,
// colliders, canvases, game objects and components, animators, terrain data,
// script behaviours last. Does not own the objects.
class LoadedObjectQueue
{
public:
    enum { kBucketCount = 9, kScriptBucket = 8 };

    struct Record
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
    };

    explicit LoadedObjectQueue(MemLabelIdentifier label = kMemSerialization);

    static int BucketForClassID(int classID);

    // Room for `count` records in buckets 1 to 8.
    void Reserve(size_t count);
    Record& Add(Object& object);
    // Under the object registry lock: class IDs stored and every object registered.
    void RegisterAll();
    // Buckets 0 to 8; bucket 8 by script execution order. Objects that no
    // longer exist are skipped.
    void AwakeAll(AwakeFromLoadMode mode, bool checkConsistency);
    // Runs the installed links check once (see GetLoadedLinksCheckHook); `source`
    // names the file in its reports and may be null. Without `mayRefuse` the
    // check only drops broken links: the objects linked to are not all in
    // this queue and must not be destroyed under their loader.
    void RefuseBrokenLinks(const char* source, bool mayRefuse = true);
    // Drops the records of these objects; the objects are not touched.
    void Remove(Object* const* objects, size_t count);
    // Every bucket with kAwakeIntegratedFromFile, each sorted by instance ID;
    // the links check runs first when nobody ran it.
    void AwakeAllByInstanceID();
    void AwakeBucket(int bucket, AwakeFromLoadMode mode);
    void ClearBucket(int bucket);
    void ClearAll();
    // Empties every bucket but keeps its room, for a queue that is used again.
    void ClearForReuse();

    const dynamic_array<Record>& GetBucket(int bucket) const { return m_Buckets[bucket]; }
    size_t GetTotalCount() const;

private:
    void SortBucketByInstanceID(int bucket);
    // Script components get their instances, then their fields, before any wakes.
    void PrepareScripts(int bucket);

    dynamic_array<Record> m_Buckets[kBucketCount];
    bool m_LinksChecked;
};

// Called before a loaded batch wakes, to refuse the objects whose links to
// each other do not hold (damaged files). Installed by the scene's module,
// which knows game objects; empty (the default) checks nothing. Read on
// loading threads.
typedef void (*LoadedLinksCheck)(const char* source, LoadedObjectQueue& queue, bool mayRefuse);
EngineHookSlot<LoadedLinksCheck>& GetLoadedLinksCheckHook();

// The name the core and scene code use for the same queue.
typedef LoadedObjectQueue AwakeFromLoadQueue;

// Ticks to nanoseconds for a clock timebase numer/denom, in 64-bit
// arithmetic (the clock's own conversion is in HighResolutionClock.h).
uint64_t TicksToNanoseconds(uint64_t ticks, uint32_t numer, uint32_t denom);
