/*
 * Collects objects for activation and wakes them in a fixed class order. Add files each object
 * under its bucket together with the IDs it has at that moment, and AwakeAll sorts the scripts
 * once, then walks the buckets upward. Waking leaves the entries in place, so Clear must follow
 * before the queue is reused, or the same objects wake again.
 */
#include "Runtime/Scene/ActivationAwakeQueue.h"

#include <algorithm>

#include "Runtime/Core/Objects/Object.h"

namespace
{
ScriptExecutionOrderFunction s_ScriptExecutionOrder = nullptr;

int ExecutionOrderOf(Object* script)
{
    return s_ScriptExecutionOrder != nullptr ? s_ScriptExecutionOrder(script) : 0;
}

bool StillAlive(Object* object, int instanceID)
{
    // The pointer is only compared, not dereferenced, so a deleted object can be tested. ID 0
    // skips the lookup and counts as alive.
    return instanceID == 0 || Object::IDToPointer(instanceID) == object;
}
}

void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function)
{
    s_ScriptExecutionOrder = function;
}

// Buckets use the general array label: wake-ups may run nested activations,
// so their storage cannot come from the last-in first-out temporary stack.
ActivationAwakeQueue::ActivationAwakeQueue()
{
}

int ActivationAwakeQueue::GetBucketOfClassID(int classID)
{
    switch (classID)
    {
        case ClassID_Animator: return 6;
        case ClassID_MonoBehaviour: return 8;
        case ClassID_TerrainData: return 7;
        case ClassID_Rigidbody2D:
        case ClassID_Rigidbody: return 2;
        case ClassID_GameObject: return 5;
        case ClassID_Canvas: return 4;
        default: break;
    }
    // The switch matches exact IDs; these tests also catch derived classes and must run from
    // specific to general, since a 2D collider is also a component and would land in bucket 5.
    if (Object::IsDerivedFromClassID(classID, ClassID_Collider2D))
        return 3;
    if (Object::IsDerivedFromClassID(classID, ClassID_Component))
        return 5;
    if (Object::IsDerivedFromClassID(classID, ClassID_GameManager))
        return 0;
    return 1;
}

void ActivationAwakeQueue::Add(Object* object)
{
    if (object == nullptr)
        return;
    Item item = {object, object->GetInstanceID(), object->GetClassID()};
    m_Buckets[GetBucketOfClassID(item.classID)].push_back(item);
}

bool ActivationAwakeQueue::IsEmpty() const
{
    for (int i = 0; i < kBucketCount; ++i)
    {
        if (!m_Buckets[i].empty())
            return false;
    }
    return true;
}

void ActivationAwakeQueue::SortScriptBucket()
{
    dynamic_array<Item>& scripts = m_Buckets[8];
    // Orders are read once: a script's order must not change while sorting.
    struct Keyed
    {
        int order;
        Item item;
    };
    dynamic_array<Keyed> keyed;
    keyed.reserve(scripts.size());
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        Keyed k = {ExecutionOrderOf(scripts[i].object), scripts[i]};
        keyed.push_back(k);
    }
    // Lower orders come first and ties go to the higher instance ID: (order 0, ID 10), (0, -4),
    // (-5, 3) wake as 3, 10, -4.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.order != b.order)
            return a.order < b.order;
        return a.item.instanceID > b.item.instanceID;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        scripts[i] = keyed[i].item;
}

void ActivationAwakeQueue::AwakeAll(int mode, bool checkConsistency)
{
    // Must precede the wake-ups, because the order function gets script pointers without a
    // liveness test.
    SortScriptBucket();
    for (int b = 0; b < kBucketCount; ++b)
    {
        dynamic_array<Item>& bucket = m_Buckets[b];
        if (checkConsistency)
        {
            for (size_t i = 0; i < bucket.size(); ++i)
            {
                if (StillAlive(bucket[i].object, bucket[i].instanceID))
                    bucket[i].object->CheckConsistency();
            }
        }
        // The size is reread each round, so an object added to this bucket by a wake-up is still
        // woken in this pass.
        for (size_t i = 0; i < bucket.size(); ++i)
        {
            if (StillAlive(bucket[i].object, bucket[i].instanceID))
                bucket[i].object->OnCreatedOrLoaded(mode);
        }
    }
}

void ActivationAwakeQueue::Clear()
{
    for (int i = 0; i < kBucketCount; ++i)
        m_Buckets[i].clear_dealloc();
}
