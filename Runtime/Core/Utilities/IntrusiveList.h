#pragma once

// A circular, doubly linked intrusive list: the nodes live in the objects
// they link (bodies, interpolation records, deferred messages), the list
// owns nothing. Main thread.
template<class T>
struct PhysicsListNode
{
    PhysicsListNode() : previous(nullptr), next(nullptr), owner(nullptr) {}
    explicit PhysicsListNode(T* o) : previous(nullptr), next(nullptr), owner(o) {}
    ~PhysicsListNode() { Unlink(); }

    bool IsLinked() const { return next != nullptr; }
    void Unlink()
    {
        if (next == nullptr)
            return;
        previous->next = next;
        next->previous = previous;
        previous = next = nullptr;
    }

    PhysicsListNode* previous; // null while unlinked
    PhysicsListNode* next;     // null while unlinked
    T* owner;                  // null for a list's sentinel
};

template<class T>
class PhysicsList
{
public:
    PhysicsList() { m_Root.previous = m_Root.next = &m_Root; }
    ~PhysicsList() { Clear(); }

    bool Empty() const { return m_Root.next == &m_Root; }
    void PushBack(PhysicsListNode<T>& node)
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
        for (PhysicsListNode<T>* n = m_Root.next; n != &m_Root;)
        {
            PhysicsListNode<T>* next = n->next;
            f(*n->owner);
            n = next;
        }
    }

private:
    PhysicsList(const PhysicsList&) = delete;
    PhysicsList& operator=(const PhysicsList&) = delete;

    PhysicsListNode<T> m_Root;
};
