#pragma once
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include <cstdint>
#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Services/RendererNodeInputs.h"

struct MessageDescriptor;
struct MessageData;
class Transform;

namespace Orvix
{
class GameObject;

// Class 2: the base of everything that lives on a game object. The game
// object drives the four operations it adds (message bits, destruction
// notice, deactivation); derived classes override them.
class Component : public EditorExtension
{
public:
    explicit Component(MemLabelIdentifier label);

    // Re-adds the component to its game object when the game object lost the entry.
    void CheckConsistency() override;
    // The game object's name; the class name while detached.
    const char* GetName() const override;
    // Forwards to the game object; ignored while detached.
    void SetName(const char* name) override;
    ORVIX_DECLARE_CLASS_ID(Component)
    // The serialized fields; bodies in ComponentTransfer.cpp.
    DECLARE_OBJECT_SERIALIZE()

    // Engine-message bits this component wants the game object to advertise
    // (the Transform uses 8 for "a component listens to OnTransformChanged").
    virtual uint32_t GetMessageBits() const { return 0; }
    // The OR of every component's bits changed.
    virtual void OnMessageBitsChanged(uint32_t /*bits*/) {}
    // The game object starts being destroyed.
    virtual void WillDestroyComponent() {}
    // The game object left the active hierarchy: operation 0 for SetActive(false), 2 while destroying.
    virtual void Deactivate(int /*operation*/) {}

    // Sends to every component of the game object; nothing while detached.
    void SendMessageAny(const MessageDescriptor& message, MessageData& data);

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // 0 while detached.
    int GetGameObjectInstanceID() const;
    // The game object's Transform, or null (detached, or none yet).
    Transform* GetTransformPtr() const;

    // The game object's component list is the only writer.
    void SetGameObjectInternal(GameObject* gameObject)
    {
        m_GameObject = gameObject;
        NoteRendererNodeInputsChanged();
    }

private:
    GameObject* m_GameObject; // owning game object; null while detached
};
}

void RegisterClass_Component();
