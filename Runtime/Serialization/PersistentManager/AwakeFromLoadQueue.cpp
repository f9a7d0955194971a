/*
 * Holds freshly loaded objects in buckets by class and awakens them bucket by bucket, in rising
 * bucket number. Add files the records, RegisterAll makes the objects known by instance ID, and
 * the awakening methods then find them through that ID, so registration has to come before
 * awakening. Records stay in the queue afterwards until one of the clearing methods or Remove
 * takes them out. A shared flag limits the link check to one run per filling.
 */
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include <algorithm>
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"

namespace
{
// Pairs a record with its execution order, so the order is fetched once per script and not on each
// comparison of the sort.
struct OrderedRecord
{
    LoadedObjectQueue::Record record;
    int order;
};
}

ORVIX_DEFINE_HOOK_SLOT(LoadedLinksCheck, LoadedLinksCheck)

LoadedObjectQueue::LoadedObjectQueue(MemLabelIdentifier label)
    : m_LinksChecked(false)
{
    for (int i = 0; i < kBucketCount; ++i)
        m_Buckets[i] = dynamic_array<Record>(label);
}

// The result sets when an object awakens relative to other classes: game managers in 0 come first,
// and rigid bodies in 2 precede 2D colliders in 3. The specific tests stand before the Component
// test, because a class derived from Component would otherwise fall into 5. Classes that match
// nothing go to 1.
int LoadedObjectQueue::BucketForClassID(int classID)
{
    if (classID == ClassID_Animator)
        return 6;
    if (classID == ClassID_MonoBehaviour)
        return kScriptBucket;
    if (classID == ClassID_TerrainData)
        return 7;
    if (classID == ClassID_Rigidbody2D || classID == ClassID_Rigidbody)
        return 2;
    if (Object::IsDerivedFromClassID(classID, ClassID_Collider2D))
        return 3;
    if (classID == ClassID_GameObject)
        return 5;
    if (classID == ClassID_Canvas)
        return 4;
    if (Object::IsDerivedFromClassID(classID, ClassID_Component))
        return 5;
    if (Object::IsDerivedFromClassID(classID, ClassID_GameManager))
        return 0;
    return 1;
}

void LoadedObjectQueue::Reserve(size_t count)
{
    // Each of these buckets gets room for the full count, since the objects may all share one
    // class. Bucket 0, which takes the game managers, grows as needed.
    for (int i = 1; i < kBucketCount; ++i)
        m_Buckets[i].reserve(count);
}

LoadedObjectQueue::Record& LoadedObjectQueue::Add(Object& object)
{
    Record record;
    record.object = &object;
    record.instanceID = object.GetInstanceID();
    record.classID = object.GetClassID();
    dynamic_array<Record>& bucket = m_Buckets[BucketForClassID(record.classID)];
    bucket.push_back(record);
    // The reference points into the bucket, so a later Add to that bucket, a sort or a Remove can
    // make it invalid or leave it on another record.
    return bucket.back();
}

void LoadedObjectQueue::RegisterAll()
{
    size_t count = 0;
    for (int i = 0; i < kBucketCount; ++i)
        count += m_Buckets[i].size();
    // The registry stays locked over the whole batch, and the map is sized for the total first.
    // Objects are reached through the stored pointer here, not by instance ID.
    LockObjectRegistry();
    Object::ReserveInstanceIDMap(count);
    for (int i = 0; i < kBucketCount; ++i)
        for (Record& record : m_Buckets[i])
            Object::SetClassIDAndRegister(record.object);
    UnlockObjectRegistry();
}

void LoadedObjectQueue::SortBucketByInstanceID(int bucket)
{
    std::sort(m_Buckets[bucket].begin(), m_Buckets[bucket].end(),
              [](const Record& a, const Record& b) { return a.instanceID < b.instanceID; });
}

void LoadedObjectQueue::PrepareScripts(int bucket)
{
    if (bucket != kScriptBucket || m_Buckets[bucket].empty())
        return;
    dynamic_array<Object*> objects(kMemTempAlloc);
    objects.reserve(m_Buckets[bucket].size());
    // Objects destroyed since they were added are left out; the others reach the scripting
    // services in one call, in the bucket's current order.
    for (const Record& record : m_Buckets[bucket])
        if (Object* object = Object::IDToPointer(record.instanceID))
            objects.push_back(object);
    GetScriptingServices().PrepareLoadedScripts(objects.data(), objects.size());
}

// Scripts awaken by execution order, while the other buckets keep the order their records have. An
// awakening must not add to or remove from the bucket being walked, as the loops hold iterators
// into it.
void LoadedObjectQueue::AwakeAll(AwakeFromLoadMode mode, bool checkConsistency)
{
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
    {
        dynamic_array<Record>& records = m_Buckets[bucket];
        if (bucket == kScriptBucket)
        {
            dynamic_array<OrderedRecord> ordered(kMemTempAlloc);
            ordered.reserve(records.size());
            for (const Record& record : records)
            {
                Object* object = Object::IDToPointer(record.instanceID);
                // A record whose object is gone gets order 0 and stays in the list; the lookups
                // below skip it.
                int order = object != nullptr && object->GetClassID() == ClassID_MonoBehaviour
                                ? GetScriptingServices().GetScriptExecutionOrder(*object) : 0;
                ordered.push_back(OrderedRecord{record, order});
            }
            // Lower orders come first, and equal orders go by falling instance ID: the pairs (0,
            // 10), (-5, 7), (0, 12) become (-5, 7), (0, 12), (0, 10).
            std::sort(ordered.begin(), ordered.end(), [](const OrderedRecord& a, const OrderedRecord& b) {
                if (a.order != b.order)
                    return a.order < b.order;
                return a.record.instanceID > b.record.instanceID;
            });
            for (size_t i = 0; i < ordered.size(); ++i)
                records[i] = ordered[i].record;
        }
        PrepareScripts(bucket);
        // A separate pass, so the whole bucket has been checked before its first object awakens.
        if (checkConsistency)
        {
            for (const Record& record : records)
                if (Object* object = Object::IDToPointer(record.instanceID))
                    object->CheckConsistency();
        }
        for (const Record& record : records)
            if (Object* object = Object::IDToPointer(record.instanceID))
                object->OnCreatedOrLoaded(mode);
    }
}

void LoadedObjectQueue::RefuseBrokenLinks(const char* source, bool mayRefuse)
{
    if (m_LinksChecked)
        return;
    // Set before the hook runs, so a nested call returns at once. It stays set until ClearAll or
    // ClearForReuse, and is set even when no hook is installed.
    m_LinksChecked = true;
    if (LoadedLinksCheck check = GetLoadedLinksCheckHook().Get())
        check(source, *this, mayRefuse);
}

void LoadedObjectQueue::Remove(Object* const* objects, size_t count)
{
    if (count == 0)
        return;
    // Sorting a copy allows a binary search per record and leaves the caller's list alone. Only
    // addresses are compared, so the objects are not accessed, and the remaining records keep
    // their order.
    dynamic_array<Object*> sorted(kMemTempAlloc);
    sorted.assign(objects, objects + count);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < kBucketCount; ++i)
    {
        dynamic_array<Record>& records = m_Buckets[i];
        records.erase(std::remove_if(records.begin(), records.end(),
                                     [&sorted](const Record& record) {
                                         return std::binary_search(sorted.begin(), sorted.end(), record.object);
                                     }),
                      records.end());
    }
}

void LoadedObjectQueue::AwakeAllByInstanceID()
{
    // Runs before the first awakening, while the hook can still take records out of the queue.
    RefuseBrokenLinks(nullptr);
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
        AwakeBucket(bucket, kAwakeIntegratedFromFile);
}

void LoadedObjectQueue::AwakeBucket(int bucket, AwakeFromLoadMode mode)
{
    // Rising instance ID applies to scripts too; execution order plays no part on this path.
    SortBucketByInstanceID(bucket);
    PrepareScripts(bucket);
    // Looked up again: an earlier object's awakening may have destroyed this one.
    for (const Record& record : m_Buckets[bucket])
        if (Object* object = Object::IDToPointer(record.instanceID))
            object->OnCreatedOrLoaded(mode);
}

// Leaves the link check flag as it is, unlike the two methods that clear all buckets.
void LoadedObjectQueue::ClearBucket(int bucket)
{
    m_Buckets[bucket].clear_dealloc();
}

void LoadedObjectQueue::ClearAll()
{
    for (int i = 0; i < kBucketCount; ++i)
        ClearBucket(i);
    m_LinksChecked = false;
}

// Empties the buckets without asking them to free their storage, which suits a queue that is
// filled again.
void LoadedObjectQueue::ClearForReuse()
{
    for (int i = 0; i < kBucketCount; ++i)
        m_Buckets[i].clear();
    m_LinksChecked = false;
}

size_t LoadedObjectQueue::GetTotalCount() const
{
    size_t total = 0;
    for (int i = 0; i < kBucketCount; ++i)
        total += m_Buckets[i].size();
    return total;
}

uint64_t TicksToNanoseconds(uint64_t ticks, uint32_t numer, uint32_t denom)
{
    // Multiplying first keeps the fraction: 3 ticks at 125/3 give 125, while dividing first would
    // give 3 * 41 = 123. The product has to fit in 64 bits, and a zero denominator gives 0.
    return denom != 0 ? ticks * numer / denom : 0;
}
