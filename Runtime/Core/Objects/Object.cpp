#include "Runtime/Core/Objects/Object.h"

#include <algorithm>
#include <climits>
#include <pthread.h>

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

// Writers are preferred: a main thread that resolves references all frame long
// must not starve the loading thread's insertions. No read lock is ever taken
// while holding one, so the non-recursive kind cannot deadlock.
pthread_rwlock_t s_MapLock = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;
InstanceIDToObjectMap* s_InstanceIDMap = nullptr;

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
    MapReadLock() { pthread_rwlock_rdlock(&s_MapLock); }
    ~MapReadLock() { pthread_rwlock_unlock(&s_MapLock); }
};

class MapWriteLock
{
public:
    MapWriteLock() { pthread_rwlock_wrlock(&s_MapLock); }
    ~MapWriteLock() { pthread_rwlock_unlock(&s_MapLock); }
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
        s_InstanceIDMap->Insert(instanceID, object);
}

void MapErase(int instanceID)
{
    MapWriteLock lock;
    if (s_InstanceIDMap != nullptr)
        s_InstanceIDMap->Erase(instanceID);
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

int Object::FindAllDerivedObjects(int classID, dynamic_array<int>* outInstanceIDs, bool sorted)
{
    int count = 0;
    {
        MapReadLock lock;
        if (s_InstanceIDMap == nullptr)
            return 0;
        for (InstanceIDToObjectMap::const_iterator it = s_InstanceIDMap->begin(); it != s_InstanceIDMap->end(); ++it)
        {
            if (it->value == nullptr || !IsDerivedFromClassID(it->value->GetClassID(), classID))
                continue;
            ++count;
            if (outInstanceIDs != nullptr)
                outInstanceIDs->push_back(it->key);
        }
    }
    if (sorted && outInstanceIDs != nullptr)
        std::sort(outInstanceIDs->end() - count, outInstanceIDs->end());
    return count;
}

int Object::FindAllDerivedObjectPointers(int classID, dynamic_array<Object*>* outObjects, bool sorted)
{
    int count = 0;
    {
        MapReadLock lock;
        if (s_InstanceIDMap == nullptr)
            return 0;
        for (InstanceIDToObjectMap::const_iterator it = s_InstanceIDMap->begin(); it != s_InstanceIDMap->end(); ++it)
        {
            if (it->value == nullptr || !IsDerivedFromClassID(it->value->GetClassID(), classID))
                continue;
            ++count;
            if (outObjects != nullptr)
                outObjects->push_back(it->value);
        }
    }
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

void* AllocateObjectMemory(size_t size, MemLabelIdentifier label)
{
    return MallocInternal(size, 16, label, 0, "", __LINE__);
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
