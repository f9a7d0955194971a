/*
 * Holds the alpha and gating flags of a UI branch and tells that branch when they may have
 * changed. The setters, enabling, disabling, loading and reparenting lead to NotifyBranch, whose
 * broadcast carries no values. Receivers look the state up for themselves: ComputeGroupAlpha walks
 * up the transforms and multiplies the alphas it finds at that moment, so no product is cached
 * here that could go stale.
 */
#include "Runtime/UI/CanvasGroup.h"

#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace UI
{
namespace
{
Object* CanvasGroupFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<CanvasGroup>(label); }

void HandleGroupParentChanged(Object* receiver, int, MessageData&)
{
    if (CanvasGroup* group = ObjectCast<CanvasGroup>(receiver))
        group->NotifyBranch();
}
}

CanvasGroup::CanvasGroup(MemLabelIdentifier label)
    : Behaviour(label), m_Alpha(1.0f), m_Interactable(true), m_BlocksRaycasts(true), m_IgnoreParentGroups(false)
{
}

template<class TransferFunction>
void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha");
    transfer.Transfer(m_Interactable, "m_Interactable");
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(CanvasGroup)
INSTANTIATE_OBJECT_TRANSFER(CanvasGroup)

void CanvasGroup::Reset()
{
    Behaviour::Reset();
    m_Alpha = 1.0f;
    m_Interactable = m_BlocksRaycasts = true;
    m_IgnoreParentGroups = false;
}

void CanvasGroup::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    // Skipped only when both bits of 0x5 are set: modes 1 and 4 notify, modes 5 and 7 do not.
    if ((mode & 0x5) != 0x5)
        NotifyBranch();
}

void CanvasGroup::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Brings the stored value into 0 to 1: 1.5 becomes 1 and -0.2 becomes 0.
    m_Alpha = m_Alpha < 0.0f ? 0.0f : (m_Alpha > 1.0f ? 1.0f : m_Alpha);
}

void CanvasGroup::SetAlpha(float alpha)
{
    if (alpha == m_Alpha)
        return;
    m_Alpha = alpha;
    NotifyBranch();
}

void CanvasGroup::SetInteractable(bool value)
{
    if (value == m_Interactable)
        return;
    m_Interactable = value;
    NotifyBranch();
}

void CanvasGroup::SetBlocksRaycasts(bool value)
{
    if (value == m_BlocksRaycasts)
        return;
    m_BlocksRaycasts = value;
    NotifyBranch();
}

void CanvasGroup::SetIgnoreParentGroups(bool value)
{
    if (value == m_IgnoreParentGroups)
        return;
    m_IgnoreParentGroups = value;
    NotifyBranch();
}

void CanvasGroup::NotifyBranch()
{
    Orvix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy() || go->GetTransformComponent() == nullptr)
        return;
    MessageData data;
    go->GetTransform().BroadcastMessageToHierarchy(kOnCanvasGroupChanged, data);
}

void CanvasGroup::AddToManager() { NotifyBranch(); }

void CanvasGroup::RemoveFromManager() { NotifyBranch(); }

// Groups of 0.5 and, above it, 0.8 with a start of 1 give 0.4. If the 0.5 group ignores its
// parents the result is 0.5, and start is left out as well. A group on the stop transform itself
// is not counted.
float ComputeGroupAlpha(Transform* from, Transform* stop, float start)
{
    float product = 1.0f;
    for (Transform* t = from; t != nullptr && t != stop; t = t->GetParent())
    {
        Orvix::GameObject* go = t->GetGameObjectPtr();
        CanvasGroup* group =
            go != nullptr ? ObjectCast<CanvasGroup>(go->QueryComponentExactClassID(ClassID_CanvasGroup)) : nullptr;
        // A disabled group is passed over entirely, so its ignore-parents flag does not end the
        // walk either.
        if (group == nullptr || !group->GetEnabled())
            continue;
        product *= group->GetAlpha();
        if (group->GetIgnoreParentGroups())
            return product;
    }
    return start * product;
}

void RegisterClass_CanvasGroup()
{
    // The base class record has to exist before a class can derive from it, so it is registered on
    // demand.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_CanvasGroup, ClassID_Behaviour, "CanvasGroup", sizeof(CanvasGroup), &CanvasGroupFactory,
                          false, true);
}

void InitializeClass_CanvasGroup()
{
    // A new parent can put other groups above this one, which changes the product for the whole
    // branch.
    RegisterMessageHandler(ClassID_CanvasGroup, kOnTransformParentChanged, &HandleGroupParentChanged, kMessageParameterNone);
}
}
