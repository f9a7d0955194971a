#include "Runtime/Scene/GameObject/ListenerList.h"

#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"

void ListenerListNode::Clear()
{
    if (m_List == nullptr)
        return;
    m_List->RemoveAt(static_cast<size_t>(m_Index));
    m_List = nullptr;
    m_Index = -1;
}

void ListenerList::AddNode(ListenerListNode& node)
{
    node.Clear();
    node.m_List = this;
    node.m_Index = static_cast<int>(m_Entries.size());
    m_Entries.push_back(Entry{&node, -1});
}

void ListenerList::Link(ListenerList& a, ListenerList& b)
{
    const int countA = static_cast<int>(a.m_Entries.size());
    const int countB = static_cast<int>(b.m_Entries.size());
    // Linking a list to itself would need both entries at once; the second
    // index is one past the first then.
    a.m_Entries.push_back(Entry{&b, &a == &b ? countB + 1 : countB});
    b.m_Entries.push_back(Entry{&a, countA});
}

void ListenerList::RemoveAt(size_t i)
{
    const size_t last = m_Entries.size() - 1;
    if (i != last)
    {
        m_Entries[i] = m_Entries[last];
        const Entry& moved = m_Entries[i];
        if (moved.index == -1)
            static_cast<ListenerListNode*>(moved.target)->m_Index = static_cast<int>(i);
        else
            static_cast<ListenerList*>(moved.target)->m_Entries[static_cast<size_t>(moved.index)].index = static_cast<int>(i);
    }
    m_Entries.pop_back();
}

void ListenerList::Clear()
{
    // Forward by index: removing a partner's entry may rewrite the index of one
    // of our later entries (when two lists are linked more than once).
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry entry = m_Entries[i];
        if (entry.index == -1)
        {
            ListenerListNode* node = static_cast<ListenerListNode*>(entry.target);
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
        {
            ListenerList* other = static_cast<ListenerList*>(entry.target);
            if (other != this)
                other->RemoveAt(static_cast<size_t>(entry.index));
        }
    }
    m_Entries.clear_dealloc();
}

Object* ListenerList::GetTargetOwner(size_t i) const
{
    const Entry& entry = m_Entries[i];
    if (entry.index == -1)
        return static_cast<const ListenerListNode*>(entry.target)->GetOwner();
    return static_cast<const ListenerList*>(entry.target)->GetOwner();
}

namespace
{
// Components hear the message through their game object (one without a game
// object, still being built or torn down, hears nothing); any other owner, an
// asset such as a controller, through its class's handler.
void DeliverListenerMessage(Object* owner, const MessageDescriptor& message)
{
    if (owner == nullptr)
        return;
    MessageData data;
    if (Orvix::Component* component = ObjectCast<Orvix::Component>(owner))
    {
        if (component->GetGameObjectPtr() != nullptr)
            component->GetGameObject().SendMessageToComponent(*component, message, data);
        return;
    }
    SendMessageToObject(*owner, message.messageID, data);
}
}

void ListenerList::SendMessage(const MessageDescriptor& message)
{
    size_t i = m_Entries.size();
    while (i > 0)
    {
        --i;
        DeliverListenerMessage(GetTargetOwner(i), message);
        // The receiver may have removed entries, this one included.
        if (i > m_Entries.size())
            i = m_Entries.size();
    }
}
