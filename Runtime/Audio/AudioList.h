/*
 * Links objects into a ring closed by the list's own root node, so adding and removing need no
 * search and no special case for the ends. A node's null links mean it is in no list, while an
 * empty list's root points at itself. Both destructors unlink, so either side may go first.
 */
#pragma once

// An intrusive, doubly linked list for the audio objects: the node lives in
// the listed object, the list owns nothing, adding a listed node moves it to
// the end. Main thread.
template<class T>
class AudioListNode
{
public:
    explicit AudioListNode(T* owner) : m_Previous(nullptr), m_Next(nullptr), m_Owner(owner) {}
    ~AudioListNode() { RemoveFromList(); }

    bool IsInList() const { return m_Next != nullptr; }
    void RemoveFromList()
    {
        if (m_Next == nullptr)
            return;
        m_Previous->m_Next = m_Next;
        m_Next->m_Previous = m_Previous;
        // Null links make a second removal do nothing; a loop that removes nodes must read
        // GetNext() beforehand.
        m_Previous = m_Next = nullptr;
    }
    T* GetData() const { return m_Owner; }
    AudioListNode* GetNext() const { return m_Next; }

private:
    template<class>
    friend class AudioList;
    AudioListNode(const AudioListNode&) = delete;
    AudioListNode& operator=(const AudioListNode&) = delete;

    AudioListNode* m_Previous;
    AudioListNode* m_Next;
    T* m_Owner; // null for a list's root
};

template<class T>
class AudioList
{
public:
    AudioList() : m_Root(nullptr) { m_Root.m_Previous = m_Root.m_Next = &m_Root; }
    ~AudioList() { Clear(); }

    bool IsEmpty() const { return m_Root.m_Next == &m_Root; }
    void PushBack(AudioListNode<T>& node)
    {
        // Leaves the old place first: with A, B listed, pushing A gives B, A.
        node.RemoveFromList();
        node.m_Previous = m_Root.m_Previous;
        node.m_Next = &m_Root;
        // Must run before the root's m_Previous changes, as it still names the old last node.
        m_Root.m_Previous->m_Next = &node;
        m_Root.m_Previous = &node;
    }
    T* Front() const { return IsEmpty() ? nullptr : m_Root.m_Next->m_Owner; }
    T* Back() const { return IsEmpty() ? nullptr : m_Root.m_Previous->m_Owner; }
    AudioListNode<T>* Begin() const { return m_Root.m_Next; }
    const AudioListNode<T>* End() const { return &m_Root; }
    void Clear()
    {
        while (!IsEmpty())
            m_Root.m_Next->RemoveFromList();
    }
    int Count() const
    {
        int count = 0;
        // Ends at the root, not at null; walks the whole list.
        for (const AudioListNode<T>* node = Begin(); node != End(); node = node->GetNext())
            ++count;
        return count;
    }

private:
    AudioList(const AudioList&) = delete;
    AudioList& operator=(const AudioList&) = delete;

    AudioListNode<T> m_Root;
};
