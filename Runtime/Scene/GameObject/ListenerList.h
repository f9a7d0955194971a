#pragma once
#include <cstddef>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class Object;
class ListenerList;
struct MessageDescriptor;

// Two-way dependency links. An object keeps a ListenerList of the objects that
// depend on it; each dependant holds a ListenerListNode (or a ListenerList of
// its own) linked into it. Every entry stores where its partner keeps the
// back reference, so either side unlinks in constant time and neither side
// can outlive its link: both destructors unlink.
//
// Main thread only.

// A dependant's link into one list. Not copyable: the list points at it.
class ListenerListNode
{
public:
    explicit ListenerListNode(Object* owner) : m_Owner(owner), m_List(nullptr), m_Index(-1) {}
    ~ListenerListNode() { Clear(); }

    // Removes its entry from the list it is linked into, if any.
    void Clear();

    Object* GetOwner() const { return m_Owner; }
    ListenerList* GetList() const { return m_List; }
    int GetIndex() const { return m_Index; }
    bool IsLinked() const { return m_List != nullptr; }

private:
    friend class ListenerList;
    ListenerListNode(const ListenerListNode&) = delete;
    ListenerListNode& operator=(const ListenerListNode&) = delete;

    Object* m_Owner;      // receives the messages of the list
    ListenerList* m_List; // null when unlinked
    int m_Index;          // position in m_List's entries; -1 when unlinked
};

class ListenerList
{
public:
    // index -1: `target` is a ListenerListNode; otherwise `target` is another
    // ListenerList and index is the position of the matching entry there.
    struct Entry
    {
        void* target;
        int index;
    };

    explicit ListenerList(Object* owner, MemLabelIdentifier label = kMemDynamicArray)
        : m_Owner(owner), m_Entries(label) {}
    ~ListenerList() { Clear(); }

    // Moves the node into this list (out of any list it was in).
    void AddNode(ListenerListNode& node);
    // Links two lists to each other: each receives an entry for the other.
    static void Link(ListenerList& a, ListenerList& b);
    // Swap-remove of entry i; the moved entry's back reference is updated.
    // The partner of the removed entry is not touched (callers unlink it).
    void RemoveAt(size_t i);
    // Unlinks every entry on both sides and frees the storage.
    void Clear();
    void Reserve(size_t n) { m_Entries.reserve(n); }

    // Sends the message (no argument) to the owner of every linked target,
    // last entry first: components through their game object, other objects
    // (assets) through their class's handler. Receivers may unlink entries (their own or others)
    // while the message goes round.
    void SendMessage(const MessageDescriptor& message);

    Object* GetOwner() const { return m_Owner; }
    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    const Entry& GetEntry(size_t i) const { return m_Entries[i]; }
    // The owner of the target of entry i (the node's or the other list's owner).
    Object* GetTargetOwner(size_t i) const;

private:
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    Object* m_Owner;
    dynamic_array<Entry> m_Entries;
};
