#pragma once
#include "Runtime/Core/Allocator/FixedBlockAllocator.h"

class Object;

// Event kinds raised on objects.
enum ObjectEventKind
{
    kEventBecameVisible = 0,
    kEventBecameInvisible = 1,
    kEventObjectDestroyed = 2,
    kEventAnimatorDataReleased = 3
};

typedef void (*ObjectEventCallback)(void* userData, Object* object, int eventKind);

// One listener on an object's list. 12 bytes on the 32-bit target; the pool
// is sized with sizeof.
struct EventEntry
{
    void* userData;
    EventEntry* next;
    ObjectEventCallback callback; // null once removed during an invocation
};

// Listener lists of objects, with nodes from one block pool so that adding
// and removing a listener never touches the general heap. Main thread only.
//
// While any list is being invoked, removed nodes are only unlinked and marked;
// they go back to the pool when the outermost invocation ends. A callback may
// therefore remove any node, its own or another, without breaking the walk.
class EventManager
{
public:
    EventManager();
    ~EventManager();

    // Pushes a node at the head of the object's list: the newest listener is
    // called first. Returns false when the pool has no memory.
    bool AddEvent(Object* object, ObjectEventCallback callback, void* userData);
    // Removes the first node with both values; the order of the rest stays.
    void RemoveEvent(Object* object, ObjectEventCallback callback, void* userData);
    bool HasEvent(const Object* object, ObjectEventCallback callback, void* userData) const;
    // Returns every node of a list to the pool.
    void ClearEvents(EventEntry* head);

    void InvokeEvents(Object* object, int eventKind);

    // Blocks currently taken from the pool.
    size_t GetAllocatedNodeCount() const { return m_AllocatedNodes; }

private:
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    void ReleaseNode(EventEntry* node);

    FixedBlockAllocator m_Pool;
    int m_InvokeDepth;                  // nested invocations in progress
    EventEntry* m_DeferredRelease;      // removed during an invocation; chained through userData
    size_t m_AllocatedNodes;
};

// The process-wide event manager, created by the runtime start-up.
EventManager& GetEventManager();

// Runtime start-up and shutdown; registered by the module (see Core/Startup/EngineModules.def).
void CreateEventManager();
void DestroyEventManager();
bool IsEventManagerCreated();
