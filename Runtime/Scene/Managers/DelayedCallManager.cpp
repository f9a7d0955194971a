#include "Runtime/Scene/Managers/DelayedCallManager.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <new>

#include "Runtime/Core/Allocator/FixedBlockAllocator.h"
#include "Runtime/Core/Allocator/PoolNodeAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"

// The queue is declared in the header, so what it holds has external linkage too.
struct DelayedCallEntry
{
    int minimumFrame;        // -1: none; else runs only once frameCount reaches it
    float repeatRate;        // seconds added to the due time after each run
    bool repeating;          // repeatRate was nonzero at scheduling
    void* userData;          // handed to the callback and the cleanup
    DelayedCallFunction callback;
    DelayedCallCleanupFunction cleanup; // may be null
    int instanceID;          // the object; 0 for none
    int mode;                // DelayedCallMode bits
    int timeStamp;           // update counter at scheduling
};

// Ascending due time with NaN after every number: a NaN due time (never due)
// must not break the tree's ordering.
struct DueTimeLess
{
    bool operator()(double a, double b) const
    {
        if (a != a)
            return false;
        if (b != b)
            return true;
        return a < b;
    }
};

namespace
{
// --- The shared node pool -------------------------------------------------------
// One pool for the nodes of every manager's tree, made on first use. The
// shared-pool list owns and frees it at runtime shutdown; our pointer is
// forgotten then too.
const size_t kNodeBlockSize = 96;    // a tree node on a 64-bit host (60 bytes on a 32-bit one)
const size_t kNodePageSize = 0x8000;

std::atomic<FixedBlockAllocator*> s_NodePool(nullptr);
Mutex s_NodePoolMutex;

FixedBlockAllocator* GetNodePool()
{
    FixedBlockAllocator* pool = s_NodePool.load(std::memory_order_acquire);
    if (pool != nullptr)
        return pool;
    MutexAutoLock lock(s_NodePoolMutex);
    pool = s_NodePool.load(std::memory_order_relaxed);
    if (pool == nullptr)
    {
        void* memory = MallocInternal(sizeof(FixedBlockAllocator), 16, kMemPoolAlloc, 0, "", __LINE__);
        if (memory == nullptr)
            return nullptr;
        // Named "mempoolalloc" where it is listed; the pool keeps no name.
        pool = new (memory) FixedBlockAllocator(kNodeBlockSize, kNodePageSize, kMemPoolAlloc, 16);
        RegisterFixedSizeAllocator(pool);
        s_NodePool.store(pool, std::memory_order_release);
    }
    return pool;
}
}

void ForgetNodePool()
{
    s_NodePool.store(nullptr, std::memory_order_release);
}

// The delayed calls' trees share the node pool, made on first use; after
// runtime shutdown their nodes went down with it.
struct SharedNodePoolSource
{
    FixedBlockAllocator* ForAllocate() const { return GetNodePool(); }
    FixedBlockAllocator* ForDeallocate() const { return s_NodePool.load(std::memory_order_acquire); }
    bool operator==(const SharedNodePoolSource&) const { return true; }
};

namespace
{
// Behind Destroy(object, delay): the same guards as an immediate destroy.
void DestroyObjectDelayedCallback(Object* object, void* /*userData*/)
{
    DestroyObjectWithChecks(object, false);
}

int InstanceIDOf(Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}
}

typedef std::pair<const double, DelayedCallEntry> DelayedCallValue;
typedef std::multimap<double, DelayedCallEntry, DueTimeLess, PoolNodeAllocator<DelayedCallValue, SharedNodePoolSource> >
    DelayedCallContainer;

struct DelayedCallQueue
{
    DelayedCallContainer entries;
    // The entry the running update visits next; end() outside updates. Every
    // removal moves it on first when it points at the removed entry, so
    // callbacks may cancel anything, including that entry.
    DelayedCallContainer::iterator next;

    DelayedCallQueue() : next(entries.end()) {}

    void Remove(DelayedCallContainer::iterator it)
    {
        if (next == it)
            ++next;
        entries.erase(it);
    }
};

DelayedCallManager::DelayedCallManager(MemLabelIdentifier label)
    : GlobalGameManager(label)
    , m_Queue(nullptr)
    , m_CallObjectTimestamp(0)
{
    void* memory = MallocInternal(sizeof(DelayedCallQueue), 16, kMemManager, 0, "", __LINE__);
    if (memory == nullptr)
    {
        FatalErrorString("Could not allocate the delayed call queue.");
        abort();
    }
    m_Queue = new (memory) DelayedCallQueue();
}

DelayedCallManager::~DelayedCallManager()
{
    m_Queue->~DelayedCallQueue();
    FreeWithLabel(m_Queue, kMemManager);
}

void DelayedCallManager::MainThreadCleanup()
{
    ClearAll();
    GlobalGameManager::MainThreadCleanup();
}

size_t DelayedCallManager::GetEntryCount() const
{
    return m_Queue->entries.size();
}

void DelayedCallManager::ScheduleDelayedCall(DelayedCallFunction callback, Object* object, float delay,
                                             void* userData, float repeatRate, DelayedCallCleanupFunction cleanup,
                                             int mode)
{
    // Without a time manager every clock reads 0.
    const TimeManager* time = GetTimeManagerPtr();
    double clock;
    if ((mode & (kRunFixedFrameRate | kRunDynamicFrameRate)) == 0)
    {
        clock = time ? time->GetCurTime() : 0.0;
    }
    else
    {
        clock = std::numeric_limits<double>::max();
        if (mode & kRunFixedFrameRate)
            clock = time ? time->GetFixedTime() : 0.0;
        if (mode & kRunDynamicFrameRate)
        {
            double dynamicTime = time ? time->GetDynamicTime() : 0.0;
            if (dynamicTime < clock)
                clock = dynamicTime;
        }
    }

    // A NaN delay (WaitForSeconds(NaN), Invoke with NaN) would give a due
    // time that never comes: the coroutine or call would wait forever. It
    // counts as no delay; +infinity stays a wait that never ends.
    if (std::isnan(delay))
        delay = 0.0f;

    DelayedCallEntry entry;
    entry.minimumFrame = (mode & kWaitForNextFrame) ? (time ? time->GetFrameCount() : 0) + 1 : -1;
    entry.repeatRate = repeatRate;
    entry.repeating = repeatRate != 0.0f;
    entry.userData = userData;
    entry.callback = callback;
    entry.cleanup = cleanup;
    entry.instanceID = InstanceIDOf(object);
    entry.mode = mode;
    entry.timeStamp = m_CallObjectTimestamp;
    // A multimap inserts after the equal keys it already holds.
    m_Queue->entries.insert(std::make_pair(static_cast<double>(delay) + clock, entry));
}

void DelayedCallManager::CancelMatching(int instanceID, DelayedCallFunction callbackA,
                                        DelayedCallFunction callbackB, DelayedCallCompareFunction compare,
                                        void* userData)
{
    DelayedCallContainer& entries = m_Queue->entries;
    for (DelayedCallContainer::iterator it = entries.begin(); it != entries.end();)
    {
        DelayedCallEntry& entry = it->second;
        bool matches = entry.instanceID == instanceID && (entry.callback == callbackA || entry.callback == callbackB)
                       && (compare == nullptr || compare(entry.userData, userData));
        if (!matches)
        {
            ++it;
            continue;
        }
        DelayedCallContainer::iterator doomed = it++;
        void* doomedUserData = doomed->second.userData;
        DelayedCallCleanupFunction cleanup = doomed->second.cleanup;
        m_Queue->Remove(doomed);
        // The cleanup may cancel further entries itself: restart from the
        // front rather than trust the saved position.
        if (cleanup != nullptr)
        {
            cleanup(doomedUserData);
            it = entries.begin();
        }
    }
}

void DelayedCallManager::CancelDelayedCall(Object* object, DelayedCallFunction callback,
                                           DelayedCallCompareFunction compare, void* userData)
{
    CancelMatching(InstanceIDOf(object), callback, callback, compare, userData);
}

void DelayedCallManager::CancelDelayedCallPair(Object* object, DelayedCallFunction callbackA,
                                               DelayedCallFunction callbackB)
{
    CancelMatching(InstanceIDOf(object), callbackA, callbackB, nullptr, nullptr);
}

bool DelayedCallManager::HasDelayedCall(Object* object, DelayedCallFunction callback,
                                        DelayedCallCompareFunction compare, void* userData) const
{
    int instanceID = InstanceIDOf(object);
    const DelayedCallContainer& entries = m_Queue->entries;
    for (DelayedCallContainer::const_iterator it = entries.begin(); it != entries.end(); ++it)
    {
        const DelayedCallEntry& entry = it->second;
        if (entry.instanceID == instanceID && entry.callback == callback
            && (compare == nullptr || compare(entry.userData, userData)))
            return true;
    }
    return false;
}

void DelayedCallManager::Update(int mask)
{
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time ? time->GetCurTime() : 0.0;
    const int frame = time ? time->GetFrameCount() : 0;
    // Wraps instead of overflowing; only equality with the current value matters.
    m_CallObjectTimestamp = static_cast<int>(static_cast<unsigned>(m_CallObjectTimestamp) + 1u);
    const int timeStamp = m_CallObjectTimestamp;

    DelayedCallQueue& queue = *m_Queue;
    DelayedCallContainer& entries = queue.entries;
    DelayedCallContainer::iterator it = entries.begin();
    while (it != entries.end())
    {
        // Not yet due (a NaN due time never is; those sort last).
        if (!(it->first <= now))
            break;
        queue.next = it;
        ++queue.next;

        const DelayedCallEntry& entry = it->second;
        if ((entry.mode & mask) == 0 || entry.timeStamp == timeStamp || entry.minimumFrame > frame)
        {
            it = queue.next;
            continue;
        }

        Object* object = Object::IDToPointer(entry.instanceID);
        DelayedCallEntry call = entry;
        if (object == nullptr)
        {
            queue.Remove(it);
            if (call.cleanup != nullptr)
                call.cleanup(call.userData);
        }
        else if (call.repeating)
        {
            const double dueTime = it->first;
            DelayedCallEntry repeated = call;
            if (repeated.mode & kWaitForNextFrame)
                repeated.minimumFrame = frame + 1;
            // A rate too small to move the due time would bring the entry
            // back forever within this update: it waits for the next one.
            const double newDueTime = dueTime + repeated.repeatRate;
            if (newDueTime == dueTime)
                repeated.timeStamp = timeStamp;
            entries.insert(std::make_pair(newDueTime, repeated));
            queue.Remove(it);
            call.callback(object, call.userData);
        }
        else
        {
            queue.Remove(it);
            call.callback(object, call.userData);
            if (call.cleanup != nullptr)
                call.cleanup(call.userData);
        }
        it = queue.next;
    }
    queue.next = entries.end();
}

void DelayedCallManager::ClearAll()
{
    // Each entry leaves the tree before anything is called, so a callback or
    // cleanup that cancels entries can never reach one twice. Entries that a
    // callback schedules during the clear only have their cleanup run: a
    // callback that always schedules another would otherwise never let the
    // clear end.
    m_CallObjectTimestamp = static_cast<int>(static_cast<unsigned>(m_CallObjectTimestamp) + 1u);
    const int clearStamp = m_CallObjectTimestamp;
    DelayedCallQueue& queue = *m_Queue;
    while (!queue.entries.empty())
    {
        DelayedCallContainer::iterator first = queue.entries.begin();
        DelayedCallEntry call = first->second;
        queue.Remove(first);
        if ((call.mode & kRunOnClearAll) && call.timeStamp != clearStamp)
        {
            Object* object = Object::IDToPointer(call.instanceID);
            if (object != nullptr)
                call.callback(object, call.userData);
        }
        if (call.cleanup != nullptr)
            call.cleanup(call.userData);
    }
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return ObjectCast<DelayedCallManager>(GetManagerFromContext(kDelayedCallManagerIndex));
}

DelayedCallManager& GetDelayedCallManager()
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
    {
        FatalErrorString("The delayed call manager is not loaded.");
        abort();
    }
    return *manager;
}

void DestroyObjectDelayed(Object* object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
    {
        ErrorStringWithContext("DestroyObjectDelayed: the delayed call manager is not loaded.", InstanceIDOf(object));
        return;
    }
    manager->ScheduleDelayedCall(DestroyObjectDelayedCallback, object, delay, nullptr, 0.0f, nullptr,
                                 kDestroyObjectDelayedMode);
}

namespace
{
Object* DelayedCallManagerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<DelayedCallManager>(label);
}
}

void RegisterClass_DelayedCallManager()
{
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_DelayedCallManager, ClassID_GlobalGameManager, "DelayedCallManager",
                          sizeof(DelayedCallManager), DelayedCallManagerFactory, false, false);
}
