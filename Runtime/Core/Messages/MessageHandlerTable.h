#pragma once
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

// The handlers one class declared (or inherited), indexed by message ID.
struct ClassMessageHandlers
{
    ClassMessageHandlers() : handlers(kMemManager), parameterTypes(kMemManager), genericHandler(nullptr), canHandle(nullptr) {}

    dynamic_array<MessageHandlerFunction> handlers; // null where the class has none
    dynamic_array<int> parameterTypes;              // the type the class declared; 0 = not declared
    MessageHandlerFunction genericHandler;          // for messages without a specific handler (scripts)
    CanHandleMessageFunction canHandle;             // whether a receiver of the generic handler takes a message
};

// Message IDs, message descriptors and, per (class, message), whether
// components of the class take the message. Built on the main thread during
// start-up, read-only afterwards.
class MessageHandlerTable
{
public:
    MessageHandlerTable();

    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }
    // The ID of a message name, -1 when unknown.
    int GetMessageID(const char* name) const;
    const char* GetMessageName(int messageID) const;
    int GetParameterType(int messageID) const;
    MessageDescriptor GetDescriptor(int messageID) const;

    // The finished entry of a class, null beyond the class count.
    const ClassMessageHandlers* GetClassEntry(int classID) const;
    // A specific handler, else with a generic handler the message's option bit 0.
    bool HasHandler(const ClassMessageHandlers& entry, int messageID) const;
    // A specific handler, else with a generic handler the can-handle answer.
    bool WillHandle(int classID, Object* receiver, int messageID) const;
    // Calls the specific handler, else the generic one.
    void HandleMessage(const ClassMessageHandlers& entry, Object* receiver, int messageID, MessageData& data) const;
    // The support bit of (class, message): one test per component on every send.
    bool IsSupported(int classID, int messageID) const
    {
        if (classID < 0 || classID >= m_ClassCount || messageID < 0 || messageID >= m_MessageCount)
            return false;
        size_t bit = size_t(classID) + size_t(m_ClassCount) * size_t(messageID);
        return (m_SupportBits[bit >> 5] >> (bit & 31)) & 1u;
    }

private:
    friend void CreateMessageHandlerTable();
    friend void BuildMessageHandlerTable();

    struct CStringLess
    {
        bool operator()(const char* a, const char* b) const;
    };
    typedef std::vector<ClassMessageHandlers, stl_allocator<ClassMessageHandlers, kMemManager> > ClassEntries;
    typedef std::vector<MessageDescriptor, stl_allocator<MessageDescriptor, kMemManager> > Descriptors;
    typedef std::map<const char*, int, CStringLess, stl_allocator<std::pair<const char* const, int>, kMemManager> > NameMap;

    dynamic_array<uint32_t> m_SupportBits; // bit (class ID + class count * message ID)
    ClassEntries m_Classes;
    int m_ClassCount;
    int m_MessageCount;
    Descriptors m_Messages; // in ID order
    NameMap m_NameToID;
};

// The process-wide table (empty until created).
MessageHandlerTable& GetMessageHandlerTable();

// Hands the message to the receiver's class handler when its class takes the
// message and the receiver will handle it; returns whether it was handled.
bool SendMessageToObject(Object& receiver, int messageID, MessageData& data);

// Assigns the message IDs in byte-wise name order; messages with option bit 1
// keep -1. Reports conflicting duplicate definitions; the first one stands.
// Runs after the classes are registered and before their initialise callbacks.
void CreateMessageHandlerTable();
// Records a native handler for a message. paramType is the type the handler
// expects (0: not declared); a mismatch with the message is reported when the
// table is built and leaves the class unsupported for that message.
void RegisterMessageHandler(int classID, const MessageDescriptor& message, MessageHandlerFunction handler, int paramType);
void RegisterGenericMessageHandler(int classID, MessageHandlerFunction handler, CanHandleMessageFunction canHandle);
// Inherits handlers along the class hierarchy and fills the support bits;
// runs after every initialise and post-initialise callback.
void BuildMessageHandlerTable();
// Frees the table and the handler registrations (engine shutdown).
void CleanupMessageHandlerTable();
