#include "Runtime/Scene/Behaviour/Behaviour.h"

#include "Runtime/Core/Memory/Prefetch.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/Behaviour/BehaviourManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"

uint32_t BehaviourListNode::s_UnlinkCount = 0;

void BehaviourListNode::Unlink()
{
    if (previous == nullptr)
        return;
    ++s_UnlinkCount;
    previous->next = next;
    next->previous = previous;
    previous = nullptr;
    next = nullptr;
}

void BehaviourListNode::InsertBefore(BehaviourListNode& position)
{
    Unlink();
    previous = position.previous;
    next = &position;
    position.previous->next = this;
    position.previous = this;
}

Behaviour::Behaviour(MemLabelIdentifier label)
    : Orvix::Component(label)
    , m_Enabled(1)
    , m_Registered(0)
{
}

bool Behaviour::IsGameObjectActiveInHierarchy() const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

void Behaviour::PrefetchUpdateState() const
{
    if (const Orvix::GameObject* go = GetGameObjectPtr())
        go->PrefetchActiveState();
    // The managed instance's header, its instance ID and the script's first
    // fields: the collector aligns objects to 16 bytes only, so even a small
    // instance lies across two lines in half of its placements, and a miss on
    // the second line is left for the call itself.
    if (ScriptingObjectPtr instance = GetCachedScriptingObject())
        PrefetchBytes(instance, 64);
}

void Behaviour::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Orvix::Component::OnCreatedOrLoaded(mode);
    UpdateEnabledState(IsGameObjectActiveInHierarchy());
}

void Behaviour::Deactivate(int /*operation*/)
{
    if (m_Registered)
    {
        m_Registered = 0;
        RemoveFromManager();
    }
}

void Behaviour::SetEnabled(bool enabled)
{
    if (enabled == (m_Enabled != 0))
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateEnabledState(IsGameObjectActiveInHierarchy());
}

void Behaviour::UpdateEnabledState(bool active)
{
    if (active)
    {
        if (m_Registered == m_Enabled)
            return;
        if (m_Enabled)
        {
            m_Registered = 1;
            AddToManager();
        }
        else
        {
            m_Registered = 0;
            RemoveFromManager();
        }
    }
    else if (m_Registered)
    {
        m_Registered = 0;
        RemoveFromManager();
    }
}

void RegisterClass_Behaviour()
{
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    // Abstract: no factory.
    Object::RegisterClass(ClassID_Behaviour, ClassID_Component, "Behaviour", sizeof(Behaviour), nullptr, true, false);
}

