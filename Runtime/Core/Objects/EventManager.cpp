/*
 * Keeps each object's event callbacks in a linked list whose head lives in the object and whose
 * nodes come from one shared pool. Callbacks may change the lists while they are being walked, so
 * a node released during a walk is only marked dead and parked. The outermost walk hands the
 * parked nodes back to the pool when it ends.
 */
#include "Runtime/Core/Objects/EventManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/Object.h"

namespace
{
EventManager* s_EventManager = nullptr;
}

void CreateEventManager()
{
    if (s_EventManager != nullptr)
        return;
    void* memory = MallocInternal(sizeof(EventManager), 16, kMemPoolAlloc, 0, "", __LINE__);
    if (memory != nullptr)
        s_EventManager = new (memory) EventManager();
}

void DestroyEventManager()
{
    if (s_EventManager == nullptr)
        return;
    s_EventManager->~EventManager();
    FreeWithLabel(s_EventManager, kMemPoolAlloc);
    s_EventManager = nullptr;
}

bool IsEventManagerCreated()
{
    return s_EventManager != nullptr;
}

EventManager& GetEventManager()
{
    CreateEventManager();
    return *s_EventManager;
}

EventManager::EventManager()
    : m_Pool(sizeof(EventEntry), 4096, kMemPoolAlloc, 16)
    , m_InvokeDepth(0)
    , m_DeferredRelease(nullptr)
    , m_AllocatedNodes(0)
{
}

EventManager::~EventManager()
{
    // The pool frees its pages; nodes still on lists die with them.
}

// Inserts at the head, so callbacks run newest first and one added during a walk is not reached by
// that walk. Equal registrations are kept as separate nodes. False means no node was available and
// the list is unchanged.
bool EventManager::AddEvent(Object* object, ObjectEventCallback callback, void* userData)
{
    EventEntry* node = static_cast<EventEntry*>(m_Pool.Allocate());
    if (node == nullptr)
        return false;
    ++m_AllocatedNodes;
    node->userData = userData;
    node->callback = callback;
    node->next = object->m_EventList;
    object->m_EventList = node;
    return true;
}

void EventManager::ReleaseNode(EventEntry* node)
{
    if (m_InvokeDepth > 0)
    {
        // A walk may still stand on this node or reach it through its next
        // pointer: keep it intact and skip it until the walk is over.
        node->callback = nullptr;
        // The parked list is linked through userData, because walks in progress still need next.
        node->userData = m_DeferredRelease;
        m_DeferredRelease = node;
        return;
    }
    m_Pool.Deallocate(node);
    --m_AllocatedNodes;
}

void EventManager::RemoveEvent(Object* object, ObjectEventCallback callback, void* userData)
{
    EventEntry** link = &object->m_EventList;
    for (EventEntry* node = *link; node != nullptr; link = &node->next, node = node->next)
    {
        // Only the first match goes, so of several equal registrations the newest is removed.
        if (node->callback == callback && node->userData == userData)
        {
            *link = node->next;
            ReleaseNode(node);
            return;
        }
    }
}

bool EventManager::HasEvent(const Object* object, ObjectEventCallback callback, void* userData) const
{
    for (const EventEntry* node = object->m_EventList; node != nullptr; node = node->next)
    {
        if (node->callback == callback && node->userData == userData)
            return true;
    }
    return false;
}

// Releases the chain but does not reset the pointer it was taken from; the caller must drop that
// itself.
void EventManager::ClearEvents(EventEntry* head)
{
    while (head != nullptr)
    {
        EventEntry* next = head->next;
        ReleaseNode(head);
        head = next;
    }
}

void EventManager::InvokeEvents(Object* object, int eventKind)
{
    ++m_InvokeDepth;
    for (EventEntry* node = object->m_EventList; node != nullptr;)
    {
        // With A, B, C listed, suppose A's callback removes B. The walk still moves on to B, finds
        // its callback null, and follows B's next to C.
        EventEntry* next = node->next;
        if (node->callback != nullptr)
            node->callback(node->userData, object, eventKind);
        // A callback may have removed `next`; removed nodes stay readable and
        // keep their next pointer until the outermost walk ends.
        node = next;
    }
    // The depth counts walks over all objects, so a nested walk leaves parked nodes for the outer
    // one.
    if (--m_InvokeDepth == 0)
    {
        while (m_DeferredRelease != nullptr)
        {
            EventEntry* node = m_DeferredRelease;
            m_DeferredRelease = static_cast<EventEntry*>(node->userData);
            m_Pool.Deallocate(node);
            --m_AllocatedNodes;
        }
    }
}

void Object::InvokeEvent(int eventKind)
{
    // An object without events returns here without creating the manager.
    if (m_EventList != nullptr)
        GetEventManager().InvokeEvents(this, eventKind);
}
