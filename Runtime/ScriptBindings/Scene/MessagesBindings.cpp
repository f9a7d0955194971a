// Internal calls of the calls by name of OrvixEngine.GameObject and
// OrvixEngine.Component (SendMessage, SendMessageUpwards, BroadcastMessage).
// The options argument has no effect.

#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Behaviours/ScriptMessages.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"

namespace
{
// The common signature of the three delivery functions, which lets one helper serve all six
// bindings.
typedef bool (*GameObjectMessageFunction)(Orvix::GameObject&, const char*, ScriptingObjectPtr);

// All six bindings end here; they differ only in how they find the game object and in which
// delivery function they pass as send.
void SendToGameObject(Orvix::GameObject* go, ScriptingStringPtr methodName, ScriptingObjectPtr value, GameObjectMessageFunction send)
{
    // Tested before the dereference below; a null target makes the call do nothing.
    if (go == nullptr)
        return;
    // The converted name is a temporary that lives until the end of the send statement, so its
    // character pointer is valid during delivery but not afterwards. The bool result is dropped,
    // so the script isn't told through it how delivery went.
    ORVIX_ICALL_GUARD_BEGIN
    (void)send(*go, ICallStringToCpp(methodName).c_str(), value);
    ORVIX_ICALL_GUARD_END
}

// A component without a game object has nobody to send to.
Orvix::GameObject* MessageTargetOf(Orvix::Component* component)
{
    // Null is passed through rather than reported, since SendToGameObject accepts it and returns
    // quietly.
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}
}

void GameObject_CUSTOM_SendMessage(ScriptingRef<Orvix::GameObject> self, ScriptingStringPtr methodName, ScriptingObjectPtr value, ScriptingEnum<ManagedEnum::SendMessageOptions>)
{
    // The receiver is resolved while the arguments are evaluated, before SendToGameObject enters
    // its guarded block.
    SendToGameObject(self.NativeOrRaise(), methodName, value, GameObjectSendMessage);
}

void GameObject_CUSTOM_SendMessageUpwards(ScriptingRef<Orvix::GameObject> self, ScriptingStringPtr methodName, ScriptingObjectPtr value, ScriptingEnum<ManagedEnum::SendMessageOptions>)
{
    // Same path as SendMessage; only the delivery function differs.
    SendToGameObject(self.NativeOrRaise(), methodName, value, GameObjectSendMessageUpwards);
}

void GameObject_CUSTOM_BroadcastMessage(ScriptingRef<Orvix::GameObject> self, ScriptingStringPtr methodName, ScriptingObjectPtr value, ScriptingEnum<ManagedEnum::SendMessageOptions>)
{
    SendToGameObject(self.NativeOrRaise(), methodName, value, GameObjectBroadcastMessage);
}

void Component_CUSTOM_SendMessage(ScriptingRef<Orvix::Component> self, ScriptingStringPtr methodName, ScriptingObjectPtr value, ScriptingEnum<ManagedEnum::SendMessageOptions>)
{
    // The message is addressed to the game object that owns the component, not to this component
    // alone, so from here on it behaves like the GameObject call.
    SendToGameObject(MessageTargetOf(self.NativeOrRaise()), methodName, value, GameObjectSendMessage);
}

void Component_CUSTOM_SendMessageUpwards(ScriptingRef<Orvix::Component> self, ScriptingStringPtr methodName, ScriptingObjectPtr value, ScriptingEnum<ManagedEnum::SendMessageOptions>)
{
    SendToGameObject(MessageTargetOf(self.NativeOrRaise()), methodName, value, GameObjectSendMessageUpwards);
}

void Component_CUSTOM_BroadcastMessage(ScriptingRef<Orvix::Component> self, ScriptingStringPtr methodName, ScriptingObjectPtr value, ScriptingEnum<ManagedEnum::SendMessageOptions>)
{
    // As in the other Component calls, the owner is looked up first and becomes the starting point
    // of the broadcast.
    SendToGameObject(MessageTargetOf(self.NativeOrRaise()), methodName, value, GameObjectBroadcastMessage);
}

// Called from RegisterAllInternalCalls once GameObject.cs and Component.cs
// declare the six externs (methodName, value, SendMessageOptions options).
void RegisterInternalCalls_OrvixEngineMessages()
{
    // GameObject and Component share method names but need separate functions, because the type of
    // the first parameter decides how the receiver is unwrapped. Swapping two rows would bind a
    // call to the wrong receiver type.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.GameObject::SendMessage", &GameObject_CUSTOM_SendMessage),
        BindInternalCall("OrvixEngine.GameObject::SendMessageUpwards", &GameObject_CUSTOM_SendMessageUpwards),
        BindInternalCall("OrvixEngine.GameObject::BroadcastMessage", &GameObject_CUSTOM_BroadcastMessage),
        BindInternalCall("OrvixEngine.Component::SendMessage", &Component_CUSTOM_SendMessage),
        BindInternalCall("OrvixEngine.Component::SendMessageUpwards", &Component_CUSTOM_SendMessageUpwards),
        BindInternalCall("OrvixEngine.Component::BroadcastMessage", &Component_CUSTOM_BroadcastMessage),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
