#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;

// The awake queue that activation fills: objects are sorted into nine buckets
// by class and woken bucket by bucket, so that bodies wake before colliders,
// colliders before canvases, plain components before animators and scripts
// last. Within a bucket the insertion order is kept (the activation inserts
// the components of children before those of their parent); only the script
// bucket is sorted, by the scripts' execution order.
//
// The queue keeps object pointers and their instance IDs; an object deleted
// by an earlier wake-up (its ID no longer resolves) is skipped.
class ActivationAwakeQueue
{
public:
    enum { kBucketCount = 9 };

    ActivationAwakeQueue();

    // The bucket of a class ID (0-8).
    static int GetBucketOfClassID(int classID);

    void Add(Object* object);
    bool IsEmpty() const;
    size_t GetBucketSize(int bucket) const { return m_Buckets[bucket].size(); }

    // Wakes every bucket in order 0-8 with OnCreatedOrLoaded(mode); with
    // checkConsistency, each bucket's objects first get CheckConsistency.
    void AwakeAll(int mode, bool checkConsistency = false);
    void Clear();

private:
    struct Item
    {
        Object* object;
        int instanceID;
        int classID;
    };
    void SortScriptBucket();

    dynamic_array<Item> m_Buckets[kBucketCount];
};

// Execution order of a script component, for the script bucket. The scripting
// layer installs it; without one every script has order 0.
typedef int (*ScriptExecutionOrderFunction)(Object* script);
void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function);
