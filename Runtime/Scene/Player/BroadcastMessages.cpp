/*
 * Sends one message in two phases: it gathers the instance IDs of the active game objects, sorted
 * and without duplicates, then looks each ID up again just before sending. The variants that take
 * no value, an int or a bool wrap it in a MessageData and go through the same function, so they
 * share its order and skip rules.
 */
#include "Runtime/Scene/Player/BroadcastMessages.h"

#include <algorithm>

#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/GameObject/GameObject.h"

void BroadcastToActiveGameObjects(const MessageDescriptor& message, MessageData& data)
{
    dynamic_array<Object*> gameObjects(kMemBaseObject);
    Object::FindAllDerivedObjectPointers(ClassID_GameObject, &gameObjects, false);
    // Holds IDs instead of pointers, since a pointer to an object destroyed by an earlier receiver
    // would dangle.
    dynamic_array<int> receivers(kMemBaseObject);
    receivers.reserve(gameObjects.size());
    for (size_t i = 0; i < gameObjects.size(); ++i)
    {
        const Orvix::GameObject* go = ObjectCast<Orvix::GameObject>(gameObjects[i]);
        if (go != nullptr && go->IsActiveInHierarchy())
            receivers.push_back(gameObjects[i]->GetInstanceID());
    }
    std::sort(receivers.begin(), receivers.end());
    // std::unique drops only equal neighbours, so it depends on the sort: 7, 3, 7 becomes 3, 7, 7
    // and then 3, 7.
    receivers.erase(std::unique(receivers.begin(), receivers.end()), receivers.end());

    for (size_t i = 0; i < receivers.size(); ++i)
    {
        // Receivers may destroy or deactivate the ones still to come.
        Orvix::GameObject* go = ObjectCast<Orvix::GameObject>(Object::IDToPointer(receivers[i]));
        if (go != nullptr && go->IsActiveInHierarchy())
            go->SendMessageAny(message, data);
    }
}

void BroadcastToActiveGameObjects(const MessageDescriptor& message)
{
    MessageData data;
    BroadcastToActiveGameObjects(message, data);
}

void BroadcastToActiveGameObjectsInt(const MessageDescriptor& message, int value)
{
    MessageData data;
    data.SetInt(value);
    BroadcastToActiveGameObjects(message, data);
}

void BroadcastToActiveGameObjectsBool(const MessageDescriptor& message, bool value)
{
    MessageData data;
    data.SetBool(value);
    BroadcastToActiveGameObjects(message, data);
}
