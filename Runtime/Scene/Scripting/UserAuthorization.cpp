/*
 * Keeps one static record of granted and requested device rights and manages the prompt object
 * that asks the user. While requestedModes is non-zero, UpdateUserAuthorizationDialog finds or
 * creates the prompt; ReplyToUserAuthorization closes the request, and the next update destroys
 * the prompt.
 */
#include "Runtime/Scene/Scripting/UserAuthorization.h"

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"

using Orvix::GameObject;

namespace
{
const int kPromptHideFlags = 1;

UserAuthorizationState s_State = {kUserAuthorizationWebCam | kUserAuthorizationMicrophone, 0, nullptr, 0};

GameObject* PromptGameObject()
{
    // The record holds an instance ID, not a pointer, so the object is looked up again on every
    // use.
    if (s_State.promptGameObjectID == 0)
        return nullptr;
    return ObjectCast<GameObject>(DereferenceInstanceID(s_State.promptGameObjectID, kDereferenceMainThread));
}
}

UserAuthorizationState& GetUserAuthorizationState() { return s_State; }

// All bits must be present: mode 3 fails if only 1 is granted, and mode 0 is always true.
bool HasUserAuthorization(int mode) { return (s_State.grantedModes & mode) == mode; }

int GetUserAuthorizationRequestMode() { return s_State.requestedModes; }

void ReplyToUserAuthorization(bool accepted, bool /*ignored*/)
{
    // The grant reads requestedModes, so it has to come before the reset to 0.
    if (accepted)
        s_State.grantedModes |= s_State.requestedModes;
    s_State.requestedModes = 0;
    // Forget the operation before completing it: its callback may reply again.
    AsyncOperation* operation = s_State.pending;
    s_State.pending = nullptr;
    if (operation != nullptr)
    {
        operation->NotifyWaiter();
        // Gives up the record's own reference, after the waiter has been told.
        operation->Release();
    }
}

Orvix::Component* UpdateUserAuthorizationDialog()
{
    GameObject* prompt = PromptGameObject();
    if (s_State.requestedModes == 0)
    {
        if (prompt != nullptr)
            DestroyObjectWithChecks(prompt);
        return nullptr;
    }
    if (prompt == nullptr)
    {
        prompt = CreateGameObject("", "Transform", "UserAuthorizationDialog", nullptr);
        if (prompt == nullptr)
            return nullptr;
        s_State.promptGameObjectID = prompt->GetInstanceID();
        prompt->SetHideFlags(kPromptHideFlags);
    }
    return prompt->QueryComponentByType(ClassID_MonoBehaviour);
}
