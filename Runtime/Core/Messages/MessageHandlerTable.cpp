/*
 * Numbers the engine's messages and finds, for a receiver's class, the native function that takes
 * each one. CreateMessageHandlerTable sorts the descriptors by name and writes IDs back into them,
 * class initialisation records handlers under those IDs in a separate registration table, and
 * BuildMessageHandlerTable adds inherited handlers and publishes the result with one support bit
 * per class and message. The calls must come in that order: registration refuses a message that
 * has no ID yet, and a send finds no class entry before the build. SendMessageToObject then asks
 * the finished table before it calls a handler.
 */
#include "Runtime/Core/Messages/MessageHandlerTable.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/RendererNodeInputs.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

namespace
{
typedef std::vector<ClassMessageHandlers, stl_allocator<ClassMessageHandlers, kMemManager> > RegistrationTable;

// Null until first use or after a delete; the getters below create both objects on demand.
MessageHandlerTable* s_Table = nullptr;
RegistrationTable* s_Registration = nullptr; // handlers recorded while classes initialise
// -1 means not computed yet.
int s_LargestComponentClassID = -1;          // computed on first registration

template<class T>
T* NewManagerObject()
{
    // Storage comes from the kMemManager label, so such an object must be released through
    // DeleteManagerObject, not with delete.
    void* memory = MallocInternal(sizeof(T), 16, kMemManager, 0, "", __LINE__);
    return memory ? new (memory) T() : nullptr;
}

template<class T>
void DeleteManagerObject(T*& p)
{
    if (p == nullptr)
        return;
    p->~T();
    FreeWithLabel(p, kMemManager);
    // The pointer is taken by reference, so this clears the global itself and the next getter call
    // builds a fresh object.
    p = nullptr;
}

RegistrationTable& GetRegistration()
{
    if (s_Registration == nullptr)
        s_Registration = NewManagerObject<RegistrationTable>();
    return *s_Registration;
}

// Components are the classes that receive messages; the table is sized for
// all of them from the first registration on.
ClassMessageHandlers& GrowRegistrationFor(int classID)
{
    // Done once per table lifetime: the highest ID among the component classes becomes the minimum
    // size of the registration table.
    if (s_LargestComponentClassID < 0)
    {
        dynamic_array<int> componentClasses(kMemManager);
        Object::ListDerivedClassIDs(ClassID_Component, componentClasses, false);
        for (size_t i = 0; i < componentClasses.size(); ++i)
            s_LargestComponentClassID = componentClasses[i] > s_LargestComponentClassID ? componentClasses[i] : s_LargestComponentClassID;
    }
    RegistrationTable& registration = GetRegistration();
    // With a largest component ID of 300, class 120 asks for 301 entries and class 350 for 351.
    size_t wanted = size_t(classID > s_LargestComponentClassID ? classID : s_LargestComponentClassID) + 1;
    if (registration.size() < wanted)
        registration.resize(wanted);
    // The reference holds only until the registration table is next resized, since growing may
    // move the entries.
    return registration[classID];
}

// Handlers and parameter types are parallel arrays and grow together. Message 5 on an empty entry
// makes six slots; the unused ones hold null, meaning no handler, and type 0, meaning nothing
// declared. A second call for the same message replaces the first.
void SetHandler(ClassMessageHandlers& entry, int messageID, MessageHandlerFunction handler, int paramType)
{
    if (entry.handlers.size() < size_t(messageID) + 1)
    {
        entry.handlers.resize_initialized(size_t(messageID) + 1, nullptr);
        entry.parameterTypes.resize_initialized(size_t(messageID) + 1, 0);
    }
    entry.handlers[messageID] = handler;
    entry.parameterTypes[messageID] = paramType;
}

// Null matches only null, which keeps strcmp from being given a null pointer.
bool SameText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return strcmp(a, b) == 0;
}
}

// Orders by text, not by address, so equal names from different descriptors count as one key.
bool MessageHandlerTable::CStringLess::operator()(const char* a, const char* b) const
{
    return strcmp(a, b) < 0;
}

MessageHandlerTable::MessageHandlerTable()
    : m_SupportBits(kMemManager)
    , m_ClassCount(0)
    , m_MessageCount(0)
{
}

int MessageHandlerTable::GetMessageID(const char* name) const
{
    if (name == nullptr)
        return -1;
    NameMap::const_iterator it = m_NameToID.find(name);
    return it != m_NameToID.end() ? it->second : -1;
}

const char* MessageHandlerTable::GetMessageName(int messageID) const
{
    return messageID >= 0 && messageID < m_MessageCount ? m_Messages[messageID].name : "";
}

int MessageHandlerTable::GetParameterType(int messageID) const
{
    return messageID >= 0 && messageID < m_MessageCount ? m_Messages[messageID].parameterType : 0;
}

// Needs an ID from 0 to m_MessageCount - 1; the index is used as given.
MessageDescriptor MessageHandlerTable::GetDescriptor(int messageID) const
{
    return m_Messages[messageID];
}

// Null for a class outside the built table. The pointer leads into m_Classes, so it must not be
// kept across a rebuild or cleanup.
const ClassMessageHandlers* MessageHandlerTable::GetClassEntry(int classID) const
{
    return classID >= 0 && size_t(classID) < m_Classes.size() ? &m_Classes[classID] : nullptr;
}

// Answers for the class alone, without a receiver, which is why the build can use it for the
// support bits. A generic handler counts only for messages marked kMessageSendsToScripts.
bool MessageHandlerTable::HasHandler(const ClassMessageHandlers& entry, int messageID) const
{
    if (messageID < 0 || messageID >= m_MessageCount)
        return false;
    if (size_t(messageID) < entry.handlers.size() && entry.handlers[messageID] != nullptr)
        return true;
    if (entry.genericHandler != nullptr)
        return (m_Messages[messageID].options & kMessageSendsToScripts) != 0;
    return false;
}

bool MessageHandlerTable::WillHandle(int classID, Object* receiver, int messageID) const
{
    const ClassMessageHandlers* entry = GetClassEntry(classID);
    if (entry == nullptr || messageID < 0 || messageID >= m_MessageCount)
        return false;
    // A specific handler settles it without asking the receiver.
    if (size_t(messageID) < entry->handlers.size() && entry->handlers[messageID] != nullptr)
        return true;
    // The generic handler serves a whole class while receivers differ, so canHandle decides for
    // this one; without that function the answer is no.
    if (entry->genericHandler != nullptr && (m_Messages[messageID].options & kMessageSendsToScripts) != 0)
        return entry->canHandle != nullptr && entry->canHandle(receiver, messageID);
    return false;
}

// True means a handler was called, false that the message was not delivered; data is passed by
// reference, so the handler can write results into it for the sender.
bool SendMessageToObject(Object& receiver, int messageID, MessageData& data)
{
    const MessageHandlerTable& table = GetMessageHandlerTable();
    const int classID = receiver.GetClassID();
    if (!table.IsSupported(classID, messageID) || !table.WillHandle(classID, &receiver, messageID))
        return false;
    const ClassMessageHandlers* entry = table.GetClassEntry(classID);
    if (entry == nullptr)
        return false;
    table.HandleMessage(*entry, &receiver, messageID, data);
    return true;
}

// A specific handler takes precedence over the generic one. Neither the message's options nor
// canHandle is consulted here, so a caller that needs those checks asks WillHandle first.
void MessageHandlerTable::HandleMessage(const ClassMessageHandlers& entry, Object* receiver, int messageID, MessageData& data) const
{
    if (messageID >= 0 && size_t(messageID) < entry.handlers.size() && entry.handlers[messageID] != nullptr)
        entry.handlers[messageID](receiver, messageID, data);
    else if (entry.genericHandler != nullptr)
        entry.genericHandler(receiver, messageID, data);
}

MessageHandlerTable& GetMessageHandlerTable()
{
    if (s_Table == nullptr)
        s_Table = NewManagerObject<MessageHandlerTable>();
    return *s_Table;
}

void CreateMessageHandlerTable()
{
    NoteRendererNodeInputsChanged(); // the answers of WillHandle follow the table
    // Both tables go, because recorded handlers are indexed by message ID and the IDs are about to
    // be assigned anew.
    DeleteManagerObject(s_Table);
    DeleteManagerObject(s_Registration);
    s_LargestComponentClassID = -1;
    MessageHandlerTable& table = GetMessageHandlerTable();
    GetRegistration();

    // Name order is byte-wise (a shorter name first on a common prefix).
    typedef std::map<const char*, MessageDescriptor*, MessageHandlerTable::CStringLess,
                     stl_allocator<std::pair<const char* const, MessageDescriptor*>, kMemManager> > ByName;
    ByName byName;
    for (MessageDescriptor* d = MessageDescriptor::GetFirst(); d != nullptr; d = d->GetNext())
    {
        if (d->options & kMessageNotRegistered)
            continue;
        // On a duplicate name insert keeps the descriptor that joined the list first, so its
        // parameter type and options are the ones that count; later ones are only compared with it
        // and reported.
        std::pair<ByName::iterator, bool> inserted = byName.insert(std::make_pair(d->name, d));
        if (inserted.second)
            continue;
        const MessageDescriptor& first = *inserted.first->second;
        if (first.parameterType != d->parameterType || !SameText(first.parameterClassName, d->parameterClassName))
        {
            EngineString message("There are conflicting definitions of the message: ");
            message += d->name;
            message += ". The parameter of one message has to be the same across all definitions of that message.";
            ErrorString(message.c_str());
        }
        else if (first.options != d->options)
        {
            EngineString message("There are conflicting options of the message: ");
            message += d->name;
            ErrorString(message.c_str());
        }
    }

    // IDs are dense and follow name order, so adding a message can shift the IDs of those sorted
    // after it: A and C get 0 and 1, but with B added C becomes 2.
    int id = 0;
    for (ByName::iterator it = byName.begin(); it != byName.end(); ++it, ++id)
    {
        MessageDescriptor copy(*it->second);
        copy.messageID = id;
        table.m_Messages.push_back(copy);
        // The key is the descriptor's own text pointer, which stays the same when m_Messages grows
        // and moves its elements.
        table.m_NameToID.insert(std::make_pair(table.m_Messages.back().name, id));
    }
    table.m_MessageCount = id;

    // Goes over the whole list again so that duplicates, which never entered the map, receive the
    // shared ID too.
    for (MessageDescriptor* d = MessageDescriptor::GetFirst(); d != nullptr; d = d->GetNext())
        d->messageID = (d->options & kMessageNotRegistered) ? -1 : table.GetMessageID(d->name);
}

void RegisterMessageHandler(int classID, const MessageDescriptor& message, MessageHandlerFunction handler, int paramType)
{
    // A negative ID cannot index the arrays, so the registration is reported and dropped.
    if (classID < 0 || message.messageID < 0)
    {
        EngineString text("A handler was registered for the message ");
        text += message.name;
        text += " before message IDs were assigned, or for a message that has none.";
        ErrorString(text.c_str());
        return;
    }
    SetHandler(GrowRegistrationFor(classID), message.messageID, handler, paramType);
}

// Needs no message ID, as one handler covers the class's script messages; a repeated call replaces
// both functions.
void RegisterGenericMessageHandler(int classID, MessageHandlerFunction handler, CanHandleMessageFunction canHandle)
{
    if (classID < 0)
        return;
    ClassMessageHandlers& entry = GrowRegistrationFor(classID);
    entry.genericHandler = handler;
    entry.canHandle = canHandle;
}

void BuildMessageHandlerTable()
{
    NoteRendererNodeInputsChanged();
    MessageHandlerTable& table = GetMessageHandlerTable();
    RegistrationTable& registration = GetRegistration();

    // Ends as the highest class ID with a record plus one, and at least 1: records at 1, 4 and 114
    // give 115.
    int classCount = 1;
    for (int classID = 0; classID < kClassIDCount; ++classID)
    {
        if (Object::GetClassRecord(classID) != nullptr)
            classCount = classID + 1;
    }
    // This can shrink the table as well as grow it, so that it matches classCount exactly.
    registration.resize(size_t(classCount));

    // Each class takes, from its nearest base outwards, every handler it lacks.
    for (int classID = 0; classID < classCount; ++classID)
    {
        if (Object::GetClassRecord(classID) == nullptr)
            continue;
        ClassMessageHandlers& entry = registration[classID];
        // Nearest base first lets the closest override win: if a class handles 3, its base 3 and
        // 7, only 7 is taken. As the walk continues through further bases, a base with a higher ID
        // that has not been filled yet does no harm.
        for (int base = Object::GetSuperClassID(classID); base != 0; base = Object::GetSuperClassID(base))
        {
            if (base >= classCount)
                break;
            const ClassMessageHandlers& baseEntry = registration[base];
            for (size_t k = 0; k < baseEntry.handlers.size(); ++k)
            {
                if (baseEntry.handlers[k] == nullptr)
                    continue;
                if (k < entry.handlers.size() && entry.handlers[k] != nullptr)
                    continue;
                // Grows only this entry's own arrays, so baseEntry stays valid.
                SetHandler(entry, int(k), baseEntry.handlers[k], baseEntry.parameterTypes[k]);
            }
            // The two functions are copied as a pair so canHandle keeps answering for the handler
            // it was registered with.
            if (entry.genericHandler == nullptr && baseEntry.genericHandler != nullptr)
            {
                entry.genericHandler = baseEntry.genericHandler;
                entry.canHandle = baseEntry.canHandle;
            }
        }
    }

    // Replaces every class entry, so a second build holds only what was registered since the last
    // one.
    table.m_Classes = registration;
    table.m_ClassCount = classCount;
    const size_t bitCount = size_t(classCount) * size_t(table.m_MessageCount);
    table.m_SupportBits.clear();
    // One bit per pair, rounded up to whole 32-bit words: 10 classes and 7 messages need 70 bits,
    // hence 3 words.
    table.m_SupportBits.resize_initialized((bitCount + 31) / 32, 0u);

    for (int classID = 0; classID < classCount; ++classID)
    {
        const ClassMessageHandlers& entry = table.m_Classes[classID];
        for (int messageID = 0; messageID < table.m_MessageCount; ++messageID)
        {
            if (!table.HasHandler(entry, messageID))
                continue;
            // Type 0 covers generic handlers and those registered without a type; neither is
            // checked.
            int declared = size_t(messageID) < entry.parameterTypes.size() ? entry.parameterTypes[messageID] : 0;
            int expected = table.m_Messages[messageID].parameterType;
            if (declared != 0 && declared != expected)
            {
                char text[512];
                snprintf(text, sizeof(text),
                         "The message: %s in the class with classID: %d uses a parameter type that is different from the message's parameter type: %d != %d.",
                         table.m_Messages[messageID].name, classID, declared, expected);
                ErrorString(text);
                // On a mismatch the support bit stays clear, though the handler remains in the
                // class entry.
                continue;
            }
            // All classes of message 0 come first, then those of message 1. With 100 classes,
            // class 5 and message 2 give bit 205: word 6, bit 13.
            size_t bit = size_t(classID) + size_t(classCount) * size_t(messageID);
            table.m_SupportBits[bit >> 5] |= 1u << (bit & 31);
        }
    }

    // Only the contents go; the registration object stays for later registrations.
    registration.clear();
}

// The getters still work afterwards, but they return new, empty tables in which WillHandle is
// false for every class.
void CleanupMessageHandlerTable()
{
    NoteRendererNodeInputsChanged();
    DeleteManagerObject(s_Table);
    DeleteManagerObject(s_Registration);
    s_LargestComponentClassID = -1;
}
