#include "Runtime/Scene/Behaviour/BehaviourManager.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/Prefetch.h"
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

// The members lie apart on the heap and each call is short beside a miss to
// memory, and the links reach only one member further per turn. So each
// node keeps a hint, the node kHintDistance places after it in the last
// run, through which the walk asks for that member's own lines, far enough
// ahead for the memory (at 16 places a walk over 100,000 members still
// waited on them; 32 gained nothing over 24). The lines its update reads of
// other objects (the game object's active state, the managed instance) are
// asked for kStateDistance members ahead, through the links, whose lines the
// hints brought in. A hint is written into the node visited kHintDistance
// turns before, and only when no call since unlinked a node: that node may
// be gone.
const int kHintDistance = 24;
const int kStateDistance = 3;

// A node's place in its behaviour; the same for every member of a class.
uintptr_t OffsetInOwner(const BehaviourListNode& node)
{
    return reinterpret_cast<uintptr_t>(&node) - reinterpret_cast<uintptr_t>(node.owner);
}

// The lines from the start of the behaviour holding `node` (taken to be of
// the class of the member at `offset`) to the end of the node. Reads nothing
// through `node`: it may be stale.
void PrefetchMember(const BehaviourListNode* node, uintptr_t offset)
{
    PrefetchBytes(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(node) - offset),
                  offset + sizeof(BehaviourListNode));
}

// Called on the turn of `current`; `remaining` holds the members not visited yet.
void PrefetchAhead(const BehaviourListNode& current, const BehaviourListNode& remaining)
{
    const uintptr_t offset = OffsetInOwner(current);
    const BehaviourListNode* coming = remaining.next;
    for (int i = 1; i < kStateDistance && coming->owner != nullptr; ++i)
        coming = coming->next;
    const Behaviour* behaviour = coming->owner;
    if (behaviour != nullptr)
        behaviour->PrefetchUpdateState();
    if (current.ahead != nullptr)
        PrefetchMember(current.ahead, offset);
    else if (behaviour != nullptr)
        PrefetchMember(coming->next, offset); // no hints yet (new members): the next turn finds this one in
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
        BehaviourListNode* visited[kHintDistance]; // the last nodes visited, oldest at `slot`
        int slot = 0;
        int callsWithoutUnlink = 0;
        while (!remaining.IsEmptyList())
        {
            BehaviourListNode* node = remaining.next;
            node->InsertBefore(active);
            if (callsWithoutUnlink == kHintDistance)
                visited[slot]->ahead = node;
            visited[slot] = node;
            slot = slot + 1 == kHintDistance ? 0 : slot + 1;
            PrefetchAhead(*node, remaining);
            const uint32_t unlinks = BehaviourListNode::GetUnlinkCount();
            (node->owner->*phase)();
            if (BehaviourListNode::GetUnlinkCount() != unlinks)
                callsWithoutUnlink = 0;
            else if (callsWithoutUnlink < kHintDistance)
                ++callsWithoutUnlink;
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
