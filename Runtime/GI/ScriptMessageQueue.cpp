/*
 * Carries messages from any thread to script objects on the main thread. Post appends to a vector
 * guarded by a mutex; once per frame DeliverQueuedScriptMessages swaps the whole vector out and
 * works through it without the lock. For each message it finds the target by path, turns the
 * tagged argument into a managed object and sends it. A message that finds no target or no
 * receiver is logged and dropped, not queued again.
 */
#include "Runtime/GI/ScriptMessageQueue.h"

#include <utility>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/Behaviours/ScriptMessages.h"
#include "Runtime/Mono/Embedding/ScriptingManager.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

ScriptMessageArgument ScriptMessageArgument::Int(int value)
{
    ScriptMessageArgument argument;
    argument.kind = kScriptMessageArgumentInt;
    argument.intValue = value;
    return argument;
}

ScriptMessageArgument ScriptMessageArgument::Float(float value)
{
    ScriptMessageArgument argument;
    argument.kind = kScriptMessageArgumentFloat;
    argument.floatValue = value;
    return argument;
}

ScriptMessageArgument ScriptMessageArgument::String(const char* text)
{
    ScriptMessageArgument argument;
    argument.kind = kScriptMessageArgumentString;
    argument.stringValue = text != nullptr ? text : "";
    return argument;
}

ScriptMessageArgument ScriptMessageArgument::Array(std::vector<ScriptMessageArgument> elements)
{
    ScriptMessageArgument argument;
    argument.kind = kScriptMessageArgumentArray;
    argument.elements = std::move(elements);
    return argument;
}

void ScriptMessageQueue::Post(const char* targetName, const char* messageName, ScriptMessageArgument argument)
{
    // The strings are copied before the lock is taken, so the caller's pointers need not outlive
    // the call and other threads wait only for the push.
    QueuedScriptMessage message;
    message.targetName = targetName != nullptr ? targetName : "";
    message.messageName = messageName != nullptr ? messageName : "";
    message.argument = std::move(argument);
    MutexAutoLock lock(m_Mutex);
    m_Messages.push_back(std::move(message));
}

size_t ScriptMessageQueue::GetCount()
{
    MutexAutoLock lock(m_Mutex);
    return m_Messages.size();
}

void ScriptMessageQueue::TakeAll(std::vector<QueuedScriptMessage>& out)
{
    out.clear();
    MutexAutoLock lock(m_Mutex);
    // Since out was just cleared, the swap leaves the queue empty and hands over the messages
    // without copying them.
    out.swap(m_Messages);
}

ScriptMessageQueue& GetScriptMessageQueue()
{
    // Initialisation of a local static is thread-safe, so two threads posting first get the same
    // queue. As it is never deleted, a post during process exit still finds it.
    static ScriptMessageQueue* queue = new ScriptMessageQueue();
    return *queue;
}

namespace
{
// Converts recursively, with the outermost argument at depth 1. An array at depth 10 is still
// created, but its elements are at depth 11 and become null, so an int inside nine arrays arrives
// and one inside ten does not.
ScriptingObjectPtr MakeManagedArgument(const ScriptMessageArgument& argument, const CommonScriptingClasses& classes,
                                       int depth)
{
    if (depth > kScriptMessageMaxArrayDepth)
        return nullptr;
    switch (argument.kind)
    {
        case kScriptMessageArgumentInt:
        {
            int value = argument.intValue;
            return ScriptingValueBox(classes.systemInt32, &value);
        }
        case kScriptMessageArgumentFloat:
        {
            float value = argument.floatValue;
            return ScriptingValueBox(classes.systemSingle, &value);
        }
        case kScriptMessageArgumentString:
            return reinterpret_cast<ScriptingObjectPtr>(
                ScriptingStringNewLength(argument.stringValue.data(), argument.stringValue.size()));
        case kScriptMessageArgumentArray:
        {
            // The element type is object, so one array can mix boxed numbers, strings and further
            // arrays.
            ScriptingArrayPtr array =
                ScriptingArrayNew(classes.systemObject, sizeof(ScriptingObjectPtr), argument.elements.size());
            if (array == nullptr)
                return nullptr;
            for (size_t i = 0; i < argument.elements.size(); ++i)
                ScriptingArraySetElement(array, i, MakeManagedArgument(argument.elements[i], classes, depth + 1));
            return reinterpret_cast<ScriptingObjectPtr>(array);
        }
        default:
            return nullptr;
    }
}

Orvix::GameObject* FindActiveTarget(const std::string& path)
{
    Transform* transform = Transform::FindFromRoot(path.c_str());
    Orvix::GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return go != nullptr && go->IsActiveInHierarchy() ? go : nullptr;
}
}

void DeliverQueuedScriptMessages(ScriptMessageQueue& queue)
{
    std::vector<QueuedScriptMessage> messages;
    queue.TakeAll(messages);
    if (messages.empty())
        return;
    ScriptingManager* manager = GetScriptingManagerPtr();
    for (const QueuedScriptMessage& message : messages)
    {
        // Looked up for each message in turn, because a script run by an earlier message may have
        // created, deactivated or destroyed the object.
        Orvix::GameObject* target = FindActiveTarget(message.targetName);
        if (target == nullptr)
        {
            PrintConsoleLog("SendMessage: object %s not found!\n", message.targetName.c_str());
            continue;
        }
        // Without a scripting manager there are no classes to box with, so the message is still
        // sent, with a null argument.
        ScriptingObjectPtr argument =
            manager != nullptr ? MakeManagedArgument(message.argument, manager->GetCommonClasses(), 1) : nullptr;
        if (!GameObjectSendMessage(*target, message.messageName.c_str(), argument))
            PrintConsoleLog("SendMessage: object %s does not have receiver for function %s!\n",
                            message.targetName.c_str(), message.messageName.c_str());
    }
}
