#include "Runtime/Mono/Behaviours/ScriptMessages.h"

#include <algorithm>
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

using Orvix::GameObject;

bool GameObjectSendMessage(GameObject& go, const char* methodName, ScriptingObjectPtr argument)
{
    if (!go.IsActiveInHierarchy() || go.GetComponentCount() == 0)
        return false;
    const int goInstanceID = go.GetInstanceID();
    // A receiver may destroy itself or other components at once, or add
    // some (components are only appended): when the receiver no longer sits
    // where it was called, the walk starts over and skips the behaviours it
    // already visited (by instance ID), so none is missed and none called twice.
    dynamic_array<int> visited(kMemTempAlloc);
    bool found = false;
    size_t i = 0;
    while (i < go.GetComponentCount())
    {
        MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(go.GetComponentAtIndex(i++));
        if (behaviour == nullptr)
            continue;
        const int behaviourID = behaviour->GetInstanceID();
        if (std::find(visited.begin(), visited.end(), behaviourID) != visited.end())
            continue;
        visited.push_back(behaviourID);
        if (behaviour->GetInstance() == nullptr)
            continue;
        const ScriptingMethod method = behaviour->FindMessageMethod(methodName);
        if (method.method == nullptr)
            continue;
        behaviour->CallMethodMaybeCoroutine(method, argument);
        found = true;
        if (Object::IDToPointer(goInstanceID) == nullptr)
            return true;
        if (i > go.GetComponentCount() || &go.GetComponentAtIndex(i - 1) != behaviour)
            i = 0;
    }
    return found;
}

// A receiver may destroy any game object of the walk, so the walk keeps
// instance IDs and resolves each before use.
bool GameObjectSendMessageUpwards(GameObject& go, const char* methodName, ScriptingObjectPtr argument)
{
    dynamic_array<int> ancestors(kMemTempAlloc);
    Transform* transform = go.GetTransformComponent();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        if (GameObject* ancestor = parent->GetGameObjectPtr())
            ancestors.push_back(ancestor->GetInstanceID());
    }
    bool found = GameObjectSendMessage(go, methodName, argument);
    for (int ancestorID : ancestors)
    {
        if (GameObject* ancestor = ObjectCast<GameObject>(Object::IDToPointer(ancestorID)))
            found |= GameObjectSendMessage(*ancestor, methodName, argument);
    }
    return found;
}

bool GameObjectBroadcastMessage(GameObject& go, const char* methodName, ScriptingObjectPtr argument)
{
    const int goInstanceID = go.GetInstanceID();
    bool found = GameObjectSendMessage(go, methodName, argument);
    if (Object::IDToPointer(goInstanceID) == nullptr)
        return found;
    Transform* transform = go.GetTransformComponent();
    if (transform == nullptr)
        return found;
    dynamic_array<int> children(kMemTempAlloc);
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            children.push_back(child->GetInstanceID());
    }
    for (int childID : children)
    {
        if (GameObject* child = ObjectCast<GameObject>(Object::IDToPointer(childID)))
            found |= GameObjectBroadcastMessage(*child, methodName, argument);
    }
    return found;
}
