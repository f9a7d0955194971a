#include "Runtime/Scene/Behaviour/BehaviourManager.h"

#include <cstdlib>
#include <map>
#include <new>

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"

// The two lists of one execution order. The sentinels are allocated apart
// from the map node so that their addresses never depend on the container.
struct BehaviourBucket
{
    BehaviourListNode* active;  // run by every update
    BehaviourListNode* pending; // added since the last run
};

namespace
{
BehaviourListNode* NewSentinel()
{
    void* memory = MallocInternal(sizeof(BehaviourListNode), 16, kMemBaseObject, 0, "", __LINE__);
    if (memory == nullptr)
    {
        FatalErrorString("Could not allocate a behaviour list.");
        abort();
    }
    BehaviourListNode* sentinel = new (memory) BehaviourListNode(nullptr);
    sentinel->MakeEmptyList();
    return sentinel;
}

// Unlinks every member, then frees the sentinel, so no member keeps a
// pointer into freed memory.
void DeleteSentinel(BehaviourListNode* sentinel)
{
    while (!sentinel->IsEmptyList())
        sentinel->next->Unlink();
    FreeWithLabel(sentinel, kMemBaseObject);
}

// Moves every node of `from`, in order, to the end of `to`. Constant time.
void SpliceToEnd(BehaviourListNode& from, BehaviourListNode& to)
{
    if (from.IsEmptyList())
        return;
    BehaviourListNode* first = from.next;
    BehaviourListNode* last = from.previous;
    first->previous = to.previous;
    to.previous->next = first;
    last->next = &to;
    to.previous = last;
    from.MakeEmptyList();
}

int CountList(const BehaviourListNode& sentinel)
{
    int count = 0;
    for (const BehaviourListNode* n = sentinel.next; n != &sentinel; n = n->next)
        ++count;
    return count;
}

BehaviourManager* s_BehaviourManager = nullptr;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
UpdateManager* s_UpdateManager = nullptr;

template<class T>
T& Checked(T* manager)
{
    if (manager == nullptr)
    {
        FatalErrorString("The behaviour managers are not created.");
        abort();
    }
    return *manager;
}
}

// Ascending execution order; map nodes never move and are never removed
// before the manager goes, so a walk by successor survives insertions.
struct BehaviourBuckets
{
    typedef std::map<int, BehaviourBucket, std::less<int>, stl_allocator<std::pair<const int, BehaviourBucket>, kMemBaseObject> > Map;
    Map buckets;
};

BaseBehaviourManager::BaseBehaviourManager()
    : m_Buckets(new BehaviourBuckets())
{
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (BehaviourBuckets::Map::iterator it = m_Buckets->buckets.begin(); it != m_Buckets->buckets.end(); ++it)
    {
        DeleteSentinel(it->second.active);
        DeleteSentinel(it->second.pending);
    }
    delete m_Buckets;
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder)
{
    BehaviourBuckets::Map& map = m_Buckets->buckets;
    BehaviourBuckets::Map::iterator it = map.find(executionOrder);
    if (it == map.end())
    {
        BehaviourBucket bucket;
        bucket.active = NewSentinel();
        bucket.pending = NewSentinel();
        it = map.insert(std::make_pair(executionOrder, bucket)).first;
    }
    node.InsertBefore(*it->second.pending);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node)
{
    node.Unlink();
}

void BaseBehaviourManager::IntegrateLists()
{
    for (BehaviourBuckets::Map::iterator it = m_Buckets->buckets.begin(); it != m_Buckets->buckets.end(); ++it)
        SpliceToEnd(*it->second.pending, *it->second.active);
}

int BaseBehaviourManager::GetMemberCount() const
{
    int count = 0;
    for (BehaviourBuckets::Map::const_iterator it = m_Buckets->buckets.begin(); it != m_Buckets->buckets.end(); ++it)
        count += CountList(*it->second.active) + CountList(*it->second.pending);
    return count;
}

void BaseBehaviourManager::CommonUpdate(PhaseFunction phase)
{
    IntegrateLists();
    for (BehaviourBuckets::Map::iterator it = m_Buckets->buckets.begin(); it != m_Buckets->buckets.end(); ++it)
    {
        BehaviourListNode& active = *it->second.active;
        // The members not yet visited in this run. A member removed meanwhile
        // simply leaves this list; one added goes to the pending list.
        BehaviourListNode remaining(nullptr);
        remaining.MakeEmptyList();
        SpliceToEnd(active, remaining);
        while (!remaining.IsEmptyList())
        {
            BehaviourListNode* node = remaining.next;
            node->InsertBefore(active);
            // The members lie apart on the heap and each call is long, so a
            // walk that only follows the links waits on a miss per line it
            // reads. Fetch ahead while this member runs, one level per turn:
            // the node two on, the object of the one after it, and what that
            // object's update reads of its game object and managed instance.
            // Each line read here came in on an earlier turn. (Only linked
            // nodes are read; a sentinel's owner is null.)
            const BehaviourListNode* following = remaining.next;
            const BehaviourListNode* second = following->next;
            if (const Behaviour* next = following->owner)
                next->PrefetchUpdateState();
            __builtin_prefetch(second->owner);
            __builtin_prefetch(second->next);
            (node->owner->*phase)();
        }
    }
}

void BehaviourManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

void FixedBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::FixedUpdate);
}

void LateBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::LateUpdate);
}

void UpdateManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

BehaviourManager& GetBehaviourManager() { return Checked(s_BehaviourManager); }
FixedBehaviourManager& GetFixedBehaviourManager() { return Checked(s_FixedBehaviourManager); }
LateBehaviourManager& GetLateBehaviourManager() { return Checked(s_LateBehaviourManager); }
UpdateManager& GetUpdateManager() { return Checked(s_UpdateManager); }
BehaviourManager* GetBehaviourManagerPtr() { return s_BehaviourManager; }
FixedBehaviourManager* GetFixedBehaviourManagerPtr() { return s_FixedBehaviourManager; }
LateBehaviourManager* GetLateBehaviourManagerPtr() { return s_LateBehaviourManager; }
UpdateManager* GetUpdateManagerPtr() { return s_UpdateManager; }

void CreateBehaviourManagers()
{
    if (s_BehaviourManager == nullptr)
        s_BehaviourManager = new BehaviourManager();
    if (s_FixedBehaviourManager == nullptr)
        s_FixedBehaviourManager = new FixedBehaviourManager();
    if (s_LateBehaviourManager == nullptr)
        s_LateBehaviourManager = new LateBehaviourManager();
    if (s_UpdateManager == nullptr)
        s_UpdateManager = new UpdateManager();
}

void DestroyBehaviourManagers()
{
    delete s_BehaviourManager;
    s_BehaviourManager = nullptr;
    delete s_FixedBehaviourManager;
    s_FixedBehaviourManager = nullptr;
    delete s_LateBehaviourManager;
    s_LateBehaviourManager = nullptr;
    delete s_UpdateManager;
    s_UpdateManager = nullptr;
}
