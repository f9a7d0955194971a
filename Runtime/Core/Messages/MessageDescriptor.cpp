#include "Runtime/Core/Messages/MessageDescriptor.h"

namespace
{
// Constant-initialised, so descriptors of any translation unit may join from
// their static initialisers. Nodes are the descriptors themselves: joining
// allocates nothing before the memory manager starts.
MessageDescriptor* s_First = nullptr;
MessageDescriptor* s_Last = nullptr;
}

MessageDescriptor::MessageDescriptor(const char* name_, int options_, int parameterType_, const char* parameterClassName_)
    : name(name_)
    , parameterClassName(parameterClassName_)
    , messageID(-1)
    , parameterType(parameterType_)
    , options(options_)
    , m_Next(nullptr)
{
    if (s_Last != nullptr)
        s_Last->m_Next = this;
    else
        s_First = this;
    s_Last = this;
}

MessageDescriptor::MessageDescriptor(const MessageDescriptor& other)
    : name(other.name)
    , parameterClassName(other.parameterClassName)
    , messageID(other.messageID)
    , parameterType(other.parameterType)
    , options(other.options)
    , m_Next(nullptr)
{
}

MessageDescriptor& MessageDescriptor::operator=(const MessageDescriptor& other)
{
    // Copies the fields; list membership stays as it is.
    name = other.name;
    parameterClassName = other.parameterClassName;
    messageID = other.messageID;
    parameterType = other.parameterType;
    options = other.options;
    return *this;
}

MessageDescriptor::~MessageDescriptor()
{
    MessageDescriptor* previous = nullptr;
    for (MessageDescriptor* d = s_First; d != nullptr; previous = d, d = d->m_Next)
    {
        if (d != this)
            continue;
        if (previous != nullptr)
            previous->m_Next = m_Next;
        else
            s_First = m_Next;
        if (s_Last == this)
            s_Last = previous;
        return;
    }
}

MessageDescriptor* MessageDescriptor::GetFirst()
{
    return s_First;
}
