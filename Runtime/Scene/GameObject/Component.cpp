/*
 * Forwards a component's name, messages and lookups to the game object it is attached to. The link
 * starts null, and each forwarding call then falls back to the class name, 0, null or no effect.
 * CheckConsistency covers the reverse link, from game object to component.
 */
#include "Runtime/Scene/GameObject/Component.h"

#include <cstdio>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace Orvix
{
Component::Component(MemLabelIdentifier label)
    : EditorExtension(label)
    , m_GameObject(nullptr)
{
}

void Component::CheckConsistency()
{
    if (m_GameObject == nullptr)
        return;
    if (m_GameObject->GetComponentIndex(this) >= 0)
        return;
    char message[512];
    snprintf(message, sizeof(message), "CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName());
    ErrorStringWithContext(message, m_GameObject->GetInstanceID());
    // The component already points at its game object; only the entry on the game object's side is
    // absent.
    m_GameObject->AddComponentInternal(this);
}

const char* Component::GetName() const
{
    return m_GameObject != nullptr ? m_GameObject->GetName() : GetClassName();
}

// Renames the shared game object, so GetName changes for its other components too.
void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

void Component::SendMessageAny(const MessageDescriptor& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageAny(message, data);
}

int Component::GetGameObjectInstanceID() const
{
    return m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0;
}

Transform* Component::GetTransformPtr() const
{
    return m_GameObject != nullptr ? m_GameObject->GetTransformComponent() : nullptr;
}
}

namespace
{
Object* ComponentFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Orvix::Component>(label);
}
}

void RegisterClass_Component()
{
    // The parent class is registered first, unless an earlier registration already left its
    // record.
    if (Object::GetClassRecord(ClassID_EditorExtension) == nullptr)
        RegisterClass_EditorExtension();
    Object::RegisterClass(ClassID_Component, ClassID_EditorExtension, "Component", sizeof(Orvix::Component),
                          ComponentFactory, false, false);
}
