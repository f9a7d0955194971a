#include "Runtime/Core/Objects/Object.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <pthread.h>
#include <sched.h>

#include "Runtime/Core/Allocator/AllocatorThreadSlot.h"
#include "Runtime/Core/Jobs/AtomicContainers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Objects/InstanceIDToObjectMap.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Threads/Mutex.h"

void CreateClassRegistryContainers();
void DestroyClassRegistryContainers();

// Locking
// -------
// Two locks guard the object system:
// - the global object mutex (recursive) serialises object creation and
//   deletion and the run-time ID counter; the persistent manager holds it
//   while it registers loaded objects;
// - a reader-writer lock guards the map itself and is held only for single
//   map operations (the innermost lock; nothing is called while holding it).
// The map lock exists because an insertion may rebuild the bucket array: a
// main-thread lookup without it could read the array while the loading thread
// frees it. Taking the object mutex for every lookup would also be sound but
// would serialise all main-thread dereferences behind long loading steps.
namespace
{
alignas(Mutex) unsigned char s_ObjectMutexStorage[sizeof(Mutex)];

// The map's reader-writer lock. Every object reference resolves through a
// read, so a reader touches only a counter of its own thread (a slot of
// AllocatorThreadSlot.h), with one atomic exchange to enter and a plain
// store to leave; threads without a slot share one counter. A writer queues
// on a mutex, raises the writer flag and waits until every reader counter is
// zero. Writers are preferred: readers that meet the flag step back until the
// writer is done, so a main thread that resolves references all frame long
// cannot starve the loading thread's insertions. No read lock is ever taken
// while holding one. Waits are short (one map operation, a rebuild at most),
// so they spin and then yield.
class MapLock
{
public:
    void LockShared()
    {
        const int slot = GetAllocatorThreadSlot();
        for (;;)
        {
            if (slot >= 0)
            {
                // Only this thread writes its counter; the exchange orders the
                // announcement before the writer flag is read.
                std::atomic<uint32_t>& readers = m_Readers[slot].count;
                readers.exchange(readers.load(std::memory_order_relaxed) + 1);
                if (!m_Writer.load())
                    return;
                readers.store(readers.load(std::memory_order_relaxed) - 1, std::memory_order_release);
            }
            else
            {
                m_SharedReaders.fetch_add(1);
                if (!m_Writer.load())
                    return;
                m_SharedReaders.fetch_sub(1, std::memory_order_release);
            }
            WaitUntil([this] { return !m_Writer.load(std::memory_order_acquire); });
        }
    }
    void UnlockShared()
    {
        const int slot = GetAllocatorThreadSlot();
        if (slot >= 0)
        {
            std::atomic<uint32_t>& readers = m_Readers[slot].count;
            readers.store(readers.load(std::memory_order_relaxed) - 1, std::memory_order_release);
        }
        else
            m_SharedReaders.fetch_sub(1, std::memory_order_release);
    }

    void Lock()
    {
        pthread_mutex_lock(&m_Writers);
        m_Writer.store(true);
        WaitUntil([this] { return m_SharedReaders.load() == 0 && !AnySlotReading(); });
    }
    void Unlock()
    {
        m_Writer.store(false, std::memory_order_release);
        pthread_mutex_unlock(&m_Writers);
    }

private:
    bool AnySlotReading() const
    {
        for (uint64_t slots = GetAllocatorThreadSlotsInUse(); slots != 0; slots &= slots - 1)
            if (m_Readers[__builtin_ctzll(slots)].count.load() != 0)
                return true;
        return false;
    }

    template<class Condition>
    static void WaitUntil(Condition done)
    {
        for (int round = 0; !done(); ++round)
        {
            if (round < 64)
                SpinYield();
            else
                sched_yield();
        }
    }

    struct alignas(64) ReaderCount
    {
        std::atomic<uint32_t> count{0};
    };
    ReaderCount m_Readers[kMaxAllocatorThreadSlots];
    std::atomic<uint32_t> m_SharedReaders{0}; // threads without a slot
    std::atomic<bool> m_Writer{false};
    pthread_mutex_t m_Writers = PTHREAD_MUTEX_INITIALIZER;
};

MapLock s_MapLock; // constant-initialised: usable before static constructors
InstanceIDToObjectMap* s_InstanceIDMap = nullptr;
// Entries leave the map only through MapErase and the module cleanup, and an
// insertion never replaces one: while this count stands, every ID still names
// the object it named.
std::atomic<uint64_t> s_InstanceIDEraseCount{0};

int s_RuntimeInstanceIDCounter = -10; // guarded by the object mutex
// The last run-time ID there is. Past it the counter would wrap into the
// positive IDs of file objects (or, stepping on, reuse live run-time IDs), so
// creation fails instead.
const int kLowestRuntimeInstanceID = INT_MIN;
bool s_DestroyImmediateDisallowed = false;

Mutex& GetObjectMutex()
{
    // Never destroyed: objects may still be deleted by static destructors.
    static Mutex* mutex = new (s_ObjectMutexStorage) Mutex();
    return *mutex;
}

class MapReadLock
{
public:
    MapReadLock() { s_MapLock.LockShared(); }
    ~MapReadLock() { s_MapLock.UnlockShared(); }
};

class MapWriteLock
{
public:
    MapWriteLock() { s_MapLock.Lock(); }
    ~MapWriteLock() { s_MapLock.Unlock(); }
};

InstanceIDToObjectMap* CreateInstanceIDMap()
{
    void* memory = MallocInternal(sizeof(InstanceIDToObjectMap), 16, kMemBaseObject, 0, "", __LINE__);
    return memory ? new (memory) InstanceIDToObjectMap(InstanceIDToObjectMap::kDefaultBucketCount) : nullptr;
}

void MapInsert(int instanceID, Object* object)
{
    MapWriteLock lock;
    if (s_InstanceIDMap == nullptr)
        s_InstanceIDMap = CreateInstanceIDMap();
    if (s_InstanceIDMap != nullptr)
        // An ID already present keeps its object: IDs are handed out once.
        (void)s_InstanceIDMap->Insert(instanceID, object);
}

void MapErase(int instanceID)
{
    MapWriteLock lock;
    if (s_InstanceIDMap != nullptr && s_InstanceIDMap->Erase(instanceID) != 0)
        s_InstanceIDEraseCount.fetch_add(1, std::memory_order_release);
}
}

void InitializeObjectModule()
{
    (void)GetObjectMutex();
    CreateClassRegistryContainers();
    MapWriteLock lock;
    if (s_InstanceIDMap == nullptr)
        s_InstanceIDMap = CreateInstanceIDMap();
}

void CleanupObjectModule()
{
    {
        MapWriteLock lock;
        if (s_InstanceIDMap != nullptr)
        {
            s_InstanceIDMap->~InstanceIDToObjectMap();
            FreeWithLabel(s_InstanceIDMap, kMemBaseObject);
            s_InstanceIDMap = nullptr;
            s_InstanceIDEraseCount.fetch_add(1, std::memory_order_release);
        }
    }
    DestroyClassRegistryContainers();
}

// --- Object -------------------------------------------------------------------

Object::Object(MemLabelIdentifier label)
    : m_InstanceID(0)
    , m_Flags(static_cast<uint32_t>(label) & 0xFFFu)
    , m_EventList(nullptr)
    , m_GCHandle(0)
    , m_CachedScriptingObject(nullptr)
{
}

Object::~Object()
{
}

void Object::SetHideFlags(int flags)
{
    m_Flags = (m_Flags & ~(0x3Fu << 14)) | ((static_cast<uint32_t>(flags) & 0x3Fu) << 14);
}

void Object::SetPersistent(bool persistent)
{
    if (persistent)
        m_Flags |= 1u << 20;
    else
        m_Flags &= ~(1u << 20);
}

void Object::SetClassIDFromVirtual()
{
    m_Flags = (m_Flags & 0x1FFFFFu) | (static_cast<uint32_t>(GetClassIDVirtual()) << 21);
}

bool Object::IsDerivedFrom(int baseClassID) const
{
    return IsDerivedFromClassID(GetClassID(), baseClassID);
}

const char* Object::GetClassName() const
{
    return GetClassNameByID(GetClassID());
}

void Object::SetCachedScriptingObject(ScriptingObjectPtr wrapper)
{
    ScriptingServices& scripting = GetScriptingServices();
    if (wrapper != nullptr)
    {
        if (wrapper == m_CachedScriptingObject)
            return;
        // A second binding would leak the first handle and keep the old wrapper alive.
        if (m_CachedScriptingObject != nullptr)
            SetCachedScriptingObject(nullptr);
        m_GCHandle = scripting.GCHandleNew(wrapper);
        m_CachedScriptingObject = wrapper;
        return;
    }
    if (m_CachedScriptingObject == nullptr)
        return;
    scripting.SetScriptingObjectCachedPtr(m_CachedScriptingObject, nullptr);
    scripting.GCHandleFree(m_GCHandle);
    m_GCHandle = 0;
    m_CachedScriptingObject = nullptr;
}

// --- Instance IDs ---------------------------------------------------------------

int Object::AllocateRuntimeInstanceIDNoLock()
{
    if (s_RuntimeInstanceIDCounter < kLowestRuntimeInstanceID + 2)
    {
        ErrorString("Out of run-time instance IDs: no more objects can be created.");
        return 0;
    }
    s_RuntimeInstanceIDCounter -= 2;
    return s_RuntimeInstanceIDCounter;
}

Object* Object::AssignNewInstanceID(Object* object)
{
    MutexAutoLock lock(GetObjectMutex());
    const int instanceID = AllocateRuntimeInstanceIDNoLock();
    if (instanceID == 0)
        return nullptr;
    object->m_InstanceID = instanceID;
    object->SetClassIDFromVirtual();
    MapInsert(object->m_InstanceID, object);
    return object;
}

void Object::RegisterInstanceID(Object* object)
{
    MapInsert(object->m_InstanceID, object);
}

void Object::RegisterInstanceIDLocked(Object* object)
{
    MutexAutoLock lock(GetObjectMutex());
    MapInsert(object->m_InstanceID, object);
}

void Object::SetClassIDAndRegister(Object* object)
{
    object->SetClassIDFromVirtual();
    MapInsert(object->m_InstanceID, object);
}

void Object::ReserveInstanceIDMap(size_t count)
{
    MapWriteLock lock;
    if (s_InstanceIDMap == nullptr)
        s_InstanceIDMap = CreateInstanceIDMap();
    if (s_InstanceIDMap != nullptr)
        s_InstanceIDMap->Reserve(count);
}

void Object::ReserveRuntimeInstanceIDs()
{
    MutexAutoLock lock(GetObjectMutex());
    if (s_RuntimeInstanceIDCounter > -10000)
        s_RuntimeInstanceIDCounter = -10000;
}

int Object::GetRuntimeInstanceIDCounter()
{
    MutexAutoLock lock(GetObjectMutex());
    return s_RuntimeInstanceIDCounter;
}

void Object::SetRuntimeInstanceIDCounter(int counter)
{
    if (counter > -10 || counter % 2 != 0)
    {
        ErrorString("The run-time instance ID counter takes even values of -10 or less.");
        return;
    }
    MutexAutoLock lock(GetObjectMutex());
    s_RuntimeInstanceIDCounter = counter;
}

Object* Object::IDToPointer(int instanceID)
{
    MapReadLock lock;
    return s_InstanceIDMap ? s_InstanceIDMap->Lookup(instanceID) : nullptr;
}

uint64_t Object::GetInstanceIDEraseCount() { return s_InstanceIDEraseCount.load(std::memory_order_acquire); }

Object* Object::IDToPointerThreadSafe(int instanceID, bool offMainThread)
{
    if (!offMainThread)
    {
        Object* object = IDToPointer(instanceID);
        return object ? object : LoadObjectByInstanceID(instanceID);
    }
    Object* object;
    {
        MutexAutoLock lock(GetObjectMutex());
        object = IDToPointer(instanceID);
    }
    return object ? object : GetPersistentManagerServices().FindReadyInQueue(instanceID);
}

void Object::FilterLoadedInstanceIDs(int* instanceIDs, size_t count)
{
    MapReadLock lock;
    if (s_InstanceIDMap == nullptr)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        if (s_InstanceIDMap->Find(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
    }
}

// Hands each live object whose class derives from classID to `take`, under
// the map's read lock; the number handed over.
template<class Take>
static int TakeLiveObjectsDerivedFrom(int classID, Take take)
{
    MapReadLock lock;
    if (s_InstanceIDMap == nullptr)
        return 0;
    int count = 0;
    for (InstanceIDToObjectMap::const_iterator it = s_InstanceIDMap->begin(); it != s_InstanceIDMap->end(); ++it)
    {
        if (it->value == nullptr || !Object::IsDerivedFromClassID(it->value->GetClassID(), classID))
            continue;
        ++count;
        take(it->key, it->value);
    }
    return count;
}

int Object::FindAllDerivedObjects(int classID, dynamic_array<int>* outInstanceIDs, bool sorted)
{
    const int count = TakeLiveObjectsDerivedFrom(classID, [outInstanceIDs](int instanceID, Object*) {
        if (outInstanceIDs != nullptr)
            outInstanceIDs->push_back(instanceID);
    });
    if (sorted && outInstanceIDs != nullptr)
        std::sort(outInstanceIDs->end() - count, outInstanceIDs->end());
    return count;
}

int Object::FindAllDerivedObjectPointers(int classID, dynamic_array<Object*>* outObjects, bool sorted)
{
    const int count = TakeLiveObjectsDerivedFrom(classID, [outObjects](int, Object* object) {
        if (outObjects != nullptr)
            outObjects->push_back(object);
    });
    if (sorted && outObjects != nullptr)
    {
        std::sort(outObjects->end() - count, outObjects->end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    }
    return count;
}

size_t Object::GetLoadedObjectCount()
{
    MapReadLock lock;
    return s_InstanceIDMap ? s_InstanceIDMap->size() : 0;
}

// --- Deletion -------------------------------------------------------------------

void Object::PreDeleteCleanup(Object* object)
{
    if (object->m_EventList != nullptr)
    {
        object->InvokeEvent(kEventObjectDestroyed);
        GetEventManager().ClearEvents(object->m_EventList);
        object->m_EventList = nullptr;
    }
    MapErase(object->m_InstanceID);
    object->MainThreadCleanup();
    object->m_InstanceID = 0;
    if (object->m_CachedScriptingObject != nullptr)
    {
        GetScriptingServices().SetScriptingObjectInstanceID(object->m_CachedScriptingObject, 0);
        object->SetCachedScriptingObject(nullptr);
    }
}

void DeleteObjectWithoutCleanup(Object* object)
{
    if (object == nullptr)
        return;
    MemLabelIdentifier label = object->GetMemoryLabel();
    object->~Object();
    FreeWithLabel(object, label);
}

void DeleteObject(Object* object)
{
    if (object == nullptr)
        return;
    Object::PreDeleteCleanup(object);
    DeleteObjectWithoutCleanup(object);
}

void DeleteObjectLocked(Object* object)
{
    if (object == nullptr)
        return;
    MutexAutoLock lock(GetObjectMutex());
    DeleteObject(object);
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
        GetPersistentManagerServices().DetachObject(object->GetInstanceID(), true);
    DeleteObjectLocked(object);
}

void DestroyObjectByInstanceID(int instanceID)
{
    GetPersistentManagerServices().DetachObject(instanceID, false);
    Object* object = Object::IDToPointer(instanceID);
    if (object != nullptr)
        DeleteObjectLocked(object);
}

void LockObjectRegistry()
{
    GetObjectMutex().Lock();
}

void UnlockObjectRegistry()
{
    GetObjectMutex().Unlock();
}

void SetDestroyImmediateDisallowed(bool disallowed)
{
    s_DestroyImmediateDisallowed = disallowed;
}

bool GetDestroyImmediateDisallowed()
{
    return s_DestroyImmediateDisallowed;
}

void* AllocateObjectMemory(size_t size, MemLabelIdentifier label, size_t alignment)
{
    return MallocInternal(size, alignment, label, 0, "", __LINE__);
}

// --- Lookups through the persistent manager ---------------------------------------

Object* LoadObjectByInstanceID(int instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    return GetPersistentManagerServices().LoadObjectOnDemand(instanceID);
}

Object* DereferenceInstanceID(int instanceID, DereferenceMode mode)
{
    if (instanceID == 0)
        return nullptr;
    if (mode != kDereferenceThreadSafe)
        return Object::IDToPointerThreadSafe(instanceID, false);
    Object* object;
    {
        MutexAutoLock lock(GetObjectMutex());
        object = Object::IDToPointer(instanceID);
    }
    return object ? object : GetPersistentManagerServices().LookupOrCreatePlaceholder(instanceID);
}

void InstanceIDToSerializedIdentifier(int instanceID, LocalIdentifier& out)
{
    out = GetPersistentManagerServices().InstanceIDToLocal(instanceID);
}

void SerializedIdentifierToInstanceID(const LocalIdentifier& identifier, int& outInstanceID)
{
    outInstanceID = GetPersistentManagerServices().LocalToInstanceID(identifier);
}

bool DoesObjectWithInstanceIDExist(int instanceID)
{
    if (Object::IDToPointer(instanceID) != nullptr)
        return true;
    return GetPersistentManagerServices().CanLoadObject(instanceID);
}

// --- Registration ---------------------------------------------------------------------

void RegisterClass_Object()
{
    Object::RegisterClass(ClassID_Object, -1, "Object", sizeof(Object), nullptr, true, false);
}
