#pragma once

// A circular, doubly linked intrusive list: the nodes live in the objects
// they link (the physics worlds' bodies, interpolation records, deferred
// messages), the list owns nothing. Main thread.
template<class T>
struct IntrusiveListNode
{
    IntrusiveListNode() : previous(nullptr), next(nullptr), owner(nullptr) {}
    explicit IntrusiveListNode(T* o) : previous(nullptr), next(nullptr), owner(o) {}
    ~IntrusiveListNode() { Unlink(); }

    bool IsLinked() const { return next != nullptr; }
    void Unlink()
    {
        if (next == nullptr)
            return;
        previous->next = next;
        next->previous = previous;
        previous = next = nullptr;
    }

    IntrusiveListNode* previous; // null while unlinked
    IntrusiveListNode* next;     // null while unlinked
    T* owner;                  // null for a list's sentinel
};

template<class T>
class IntrusiveList
{
public:
    IntrusiveList() { m_Root.previous = m_Root.next = &m_Root; }
    ~IntrusiveList() { Clear(); }

    bool Empty() const { return m_Root.next == &m_Root; }
    void PushBack(IntrusiveListNode<T>& node)
    {
        node.Unlink();
        node.previous = m_Root.previous;
        node.next = &m_Root;
        m_Root.previous->next = &node;
        m_Root.previous = &node;
    }
    // Unlinks every node.
    void Clear()
    {
        while (!Empty())
            m_Root.next->Unlink();
    }
    // Calls f(owner) for each node in order; f may unlink the node it gets.
    template<class F>
    void ForEach(F f)
    {
        for (IntrusiveListNode<T>* n = m_Root.next; n != &m_Root;)
        {
            IntrusiveListNode<T>* next = n->next;
            f(*n->owner);
            n = next;
        }
    }

private:
    IntrusiveList(const IntrusiveList&) = delete;
    IntrusiveList& operator=(const IntrusiveList&) = delete;

    IntrusiveListNode<T> m_Root;
};
