/*
 * Keeps a scene object's ordered component list consistent and drives its activation, messages and
 * place in two global active lists. Component queries match the class ID stored in each list
 * entry, so load repairs correct those IDs before the Transform repair relies on them. Activation
 * recomputes a cached state from parent to child, puts components to sleep at once and collects
 * those to wake in a queue that runs after the walk. Component callbacks can destroy the game
 * object, so the code that adds, removes or messages components holds a DestroyWatch and stops
 * touching members once the object is gone.
 */
#include "Runtime/Scene/GameObject/GameObject.h"

#include <cstdio>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Services/RendererNodeInputs.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/Lifecycle/DestroyWatch.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace Orvix
{
namespace
{
// Sentinels of the two active lists. Static storage needs no allocation and
// exists before the first game object, whatever the start-up order.
ActiveGameObjectNode s_ActiveLists[2];

// Sets up a sentinel on first use: zeroed static storage leaves next null, which cannot occur
// later because an empty list is a sentinel linked to itself.
ActiveGameObjectNode& ActiveListSentinel(int list)
{
    ActiveGameObjectNode& sentinel = s_ActiveLists[list];
    if (sentinel.next == nullptr)
    {
        sentinel.next = &sentinel;
        sentinel.previous = &sentinel;
        sentinel.owner = nullptr;
    }
    return sentinel;
}

// Both classes count as the object's one Transform, so every lookup and merge must test for the
// pair and not for a single ID.
inline bool IsTransformClassID(int classID)
{
    return classID == ClassID_Transform || classID == ClassID_RectTransform;
}

// Null maps to 0, so in the duplicate check of CheckConsistency all null entries compare equal and
// collapse into the first one.
int InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}
}

// The cached state starts as unknown, so the first query computes it and the first activation pass
// treats it as a change.
GameObject::GameObject(MemLabelIdentifier label)
    : EditorExtension(label)
    , m_Component(label)
    , m_Layer(0)
    , m_Tag(0)
    , m_IsActive(false)
    , m_ActiveCached(kUnknownActiveState)
    , m_IsDestroying(false)
    , m_IsActivating(false)
    , m_SupportedMessages(0)
{
    m_ActiveNode.previous = nullptr;
    m_ActiveNode.next = nullptr;
    m_ActiveNode.owner = this;
}

GameObject::~GameObject()
{
    // The destroy path deactivates (and so unlinks) first; an object deleted
    // any other way must not leave a dangling link in a global list.
    if (m_ActiveNode.IsLinked())
        UnlinkActiveList();
}

// Relinking asks IsActiveInHierarchy, so this step also fills the cached state if it was still
// unknown.
void GameObject::OnCreatedOrLoaded(AwakeFromLoadMode /*mode*/)
{
    UpdateMessageBits();
    RelinkActiveList();
}

void GameObject::Reset()
{
    EditorExtension::Reset();
    m_Layer = 0;
    m_Tag = 0;
    NoteRendererNodeInputsChanged();
}

void GameObject::SetName(const char* name)
{
    // A null name is stored as the empty string.
    m_Name.assign(name != nullptr ? name : "", GetMemoryLabel());
}

void GameObject::SetHideFlags(int flags)
{
    EditorExtension::SetHideFlags(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component != nullptr)
            m_Component[i].component->SetHideFlags(flags);
    }
}

// --- Component list ------------------------------------------------------------

Component* GameObject::QueryComponentExactClassID(int classID) const
{
    // Exact match on the stored ID: a component of a derived class is not found, and with several
    // matches the first in list order is returned.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].classID == classID)
            return m_Component[i].component;
    }
    return nullptr;
}

// Unlike the exact query, this accepts any class derived from the given one, again taking the
// first in list order.
Component* GameObject::QueryComponentByType(int classID) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Object::IsDerivedFromClassID(m_Component[i].classID, classID))
            return m_Component[i].component;
    }
    return nullptr;
}

// The cast relies on the stored class ID being right. Once repaired, the Transform stands at index
// 0 and the loop ends on its first step.
Transform* GameObject::GetTransformComponent() const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (IsTransformClassID(m_Component[i].classID))
            return static_cast<Transform*>(m_Component[i].component);
    }
    return nullptr;
}

int GameObject::CountComponentsOfType(int classID) const
{
    int count = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Object::IsDerivedFromClassID(m_Component[i].classID, classID))
            ++count;
    }
    return count;
}

Component* GameObject::FindConflictingComponent(const int* conflictingClassIDs, size_t count) const
{
    // The outer loop runs over the components, so their order decides and not that of the IDs: for
    // components A, B and conflicts {B, A} the result is A.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        for (size_t k = 0; k < count; ++k)
        {
            if (Object::IsDerivedFromClassID(m_Component[i].classID, conflictingClassIDs[k]))
                return m_Component[i].component;
        }
    }
    return nullptr;
}

// Returns -1 when the component is not in the list.
int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component == component)
            return static_cast<int>(i);
    }
    return -1;
}

void GameObject::AddComponentInternal(Component* component)
{
    if (component == nullptr)
        return;
    // The entry, the hide flags and the back link are all in place before the component wakes, so
    // its wake-up code can already reach this game object and its other components.
    ComponentPair pair = {component->GetClassID(), component};
    m_Component.push_back(pair);
    component->SetHideFlags(GetHideFlags());
    component->SetGameObjectInternal(this);
    // Waking the component and the message run code that may destroy this game object.
    DestroyWatch self(this);
    component->OnCreatedOrLoaded(IsActiveInHierarchy() ? kAwakeActivated : kAwakeDefault);
    if (self.IsGone())
        return;

    // The new component is in the list by now, so it receives this message too if its class takes
    // it.
    MessageData data;
    data.SetObject(component, ClassID_Component);
    SendMessageAny(kOnDidAddComponent, data);
    if (!self.IsGone())
        UpdateMessageBits();
}

// Hide flags, wake-up, message and message bits are all left alone, so a caller that needs them
// has to see to them itself.
void GameObject::AddComponentNoNotify(Component* component)
{
    if (component == nullptr)
        return;
    ComponentPair pair = {component->GetClassID(), component};
    m_Component.push_back(pair);
    component->SetGameObjectInternal(this);
}

void GameObject::RemoveComponentAtIndex(size_t index)
{
    if (index >= m_Component.size())
        return;
    // The pointer is saved because the erase moves the next entry into this slot. The component is
    // not destroyed here; that stays with the caller, as in the Transform merge, which calls
    // DestroySingleObject afterwards.
    Component* component = m_Component[index].component;
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);

    // Sent after the erase, so the remaining components hear of the removal while the removed one
    // does not.
    MessageData data;
    data.SetObject(component, ClassID_Component);
    DestroyWatch self(this);
    SendMessageAny(kOnDidRemoveComponent, data);
    if (!self.IsGone())
        UpdateMessageBits();
}

void GameObject::UpdateMessageBits()
{
    // Whatever changed the list may have changed who takes OnWillRenderObject.
    NoteRendererNodeInputsChanged();
    // The old value decides whether components are told. If the only component with bit 8 is
    // removed, the bits go from 8 to 0 and the others get OnMessageBitsChanged(0); removing one
    // that added no bits of its own stays silent.
    uint32_t oldBits = m_SupportedMessages;
    m_SupportedMessages = 0;
    // During destruction the bits stay 0 and no component is notified.
    if (m_IsDestroying)
        return;
    uint32_t bits = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component != nullptr)
            bits |= m_Component[i].component->GetMessageBits();
    }
    m_SupportedMessages = bits;
    if (bits == oldBits)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component != nullptr)
            m_Component[i].component->OnMessageBitsChanged(bits);
    }
}

void GameObject::WillDestroyGameObject()
{
    // Set before the callbacks run, so a bit update triggered by one of them already takes the
    // destruction path in UpdateMessageBits.
    m_IsDestroying = true;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component != nullptr)
            m_Component[i].component->WillDestroyComponent();
    }
}

// --- Load repairs --------------------------------------------------------------------

void GameObject::CheckConsistency()
{
    // The passes build on each other: duplicates go first, then entries without a loaded object,
    // then class IDs are refreshed, then owners are checked, and only then is the Transform looked
    // for, since that search trusts the IDs and pointers.
    EditorExtension::CheckConsistency();
    NoteRendererNodeInputsChanged(); // repairs below may drop components
    const int context = GetInstanceID();
    char message[1024];

    // A component listed twice would be woken, messaged and destroyed twice.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int id = InstanceIDOf(m_Component[i].component);
        // j stays put after an erase because the next entry slides into its place. With IDs 5, 7,
        // 5, 5 and i = 0, index 2 is erased twice and 5, 7 remain.
        for (size_t j = i + 1; j < m_Component.size();)
        {
            if (InstanceIDOf(m_Component[j].component) != id)
            {
                ++j;
                continue;
            }
            snprintf(message, sizeof(message), "Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                     GetClassName(), GetName(), Object::GetClassNameByID(m_Component[j].classID));
            ErrorStringWithContext(message, context);
            m_Component.erase(m_Component.begin() + j);
        }
    }

    // Entries whose objects could not be loaded point at nothing; they go.
    for (size_t i = 0; i < m_Component.size();)
    {
        const int id = InstanceIDOf(m_Component[i].component);
        if (DoesObjectWithInstanceIDExist(id))
        {
            ++i;
            continue;
        }
        // Read before the erase, after which this slot belongs to the next entry.
        const int classID = m_Component[i].classID;
        m_Component.erase(m_Component.begin() + i);
        if (classID == 17)
        {
            DestroyObjectByInstanceID(id);
        }
        else
        {
            snprintf(message, sizeof(message), "Component %s could not be loaded when loading game object. Cleaning up!",
                     Object::GetClassNameByID(classID));
            ErrorStringWithContext(message, context);
        }
    }

    // Lookups by class read the stored class IDs, so they must match what
    // was really loaded.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // GetTransformComponent and the merge below cast by this ID, so a stale one could hide a
        // Transform or lead to a wrong cast.
        if (m_Component[i].component != nullptr)
            m_Component[i].classID = m_Component[i].component->GetClassID();
    }

    // A component must point back at this game object: one without a link is
    // given it, one that belongs to another game object is not shared.
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component;
        if (component == nullptr)
        {
            EngineString text("Failed to load component (");
            text += Object::GetClassNameByID(m_Component[i].classID);
            text += ")! Removing it!";
            ErrorStringWithContext(text.c_str(), context);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        // Three cases follow: the link is right and the entry stays, the link is null and is set
        // to this object, or it names another game object and the entry goes.
        if (owner == this)
        {
            ++i;
            continue;
        }
        if (owner == nullptr)
        {
            EngineString text("Component (");
            text += component->GetClassName();
            text += ") has a broken GameObject reference. Fixing!";
            ErrorStringWithContext(text.c_str(), context);
            component->SetGameObjectInternal(this);
            ++i;
            continue;
        }
        // The entry is erased directly because RemoveComponentAtIndex would clear the component's
        // link to its real owner and send a removal message.
        EngineString text("Failed to load component (");
        text += component->GetClassName();
        text += ")! Removing it!";
        ErrorStringWithContext(text.c_str(), context);
        component->SetHideFlags(61);
        m_Component.erase(m_Component.begin() + i);
    }

    // Everything that places the object reads the Transform at index 0, so
    // there must be exactly one and it must stand there.
    int found = 0;
    // With allowPersistent false, a persistent object holding several Transforms is left as it is.
    // The count still comes back above 1, which selects the error text below.
    EnsureSingleTransformCounting(kMergeKeepRectTransform, false, found);
    if (found > 1)
    {
        ErrorStringWithContext(IsPersistent() ? "Prefab has multiple Transform components! Removing them automatically would not be safe."
                                              : "GameObject has multiple Transform components! Merged into single one.",
                               context);
    }
}

int GameObject::EnsureSingleTransform(TransformMergeMode mergeMode, bool allowPersistent)
{
    int found = 0;
    return EnsureSingleTransformCounting(mergeMode, allowPersistent, found);
}

// Walks the list once, merging each further Transform into the current survivor, adds one if none
// was met, then moves it to index 0. outFound receives the number met before merging; for a
// refused persistent object the walk stops at the second, so it is 2.
int GameObject::EnsureSingleTransformCounting(TransformMergeMode mergeMode, bool allowPersistent, int& outFound)
{
    NoteRendererNodeInputsChanged(); // merging drops components
    int found = 0;
    size_t survivor = 0;
    bool mixedClassesMet = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        const int classID = m_Component[i].classID;
        if (!IsTransformClassID(classID) || m_Component[i].component == nullptr)
        {
            ++i;
            continue;
        }
        ++found;
        if (found == 1)
        {
            survivor = i;
            ++i;
            continue;
        }
        // Leaves before anything is merged, so the list keeps its entries and their order, and the
        // move to index 0 is skipped as well.
        if (!allowPersistent && IsPersistent())
        {
            outFound = found;
            return 0;
        }

        Transform* earlier = static_cast<Transform*>(m_Component[survivor].component);
        Transform* later = static_cast<Transform*>(m_Component[i].component);
        bool laterSurvives = false;
        bool takePose = false;
        // Only the first meeting of the two classes picks the survivor by mode and copies a pose;
        // later ones merge into the survivor. For [Transform, X, RectTransform] with
        // kMergeKeepRectTransform, i is 2, the RectTransform takes the pose, index 0 is removed
        // and survivor becomes 1.
        if (m_Component[survivor].classID != classID && !mixedClassesMet)
        {
            mixedClassesMet = true;
            takePose = true;
            laterSurvives = mergeMode == kMergeKeepRectTransform ? classID == ClassID_RectTransform : true;
        }
        Transform* keep = laterSurvives ? later : earlier;
        Transform* removed = laterSurvives ? earlier : later;
        const size_t removedIndex = laterSurvives ? survivor : i;
        // Pose and hierarchy links must be taken over while the losing Transform still exists; it
        // is destroyed a few lines below.
        if (takePose)
            keep->TakeLocalPoseFrom(*removed);
        keep->AbsorbHierarchyLinksOf(*removed);
        // Out of the list first, then destroyed, so the list never holds a pointer to a deleted
        // Transform.
        RemoveComponentAtIndex(removedIndex);
        DestroySingleObject(removed);
        // Either entry i went away (the next one moved into its place) or the
        // earlier one did (the survivor moved to i - 1): i is the next to look at.
        if (laterSurvives)
            survivor = i - 1;
    }
    outFound = found;

    if (found == 0)
    {
        ErrorStringWithContext("Transform component could not be found on game object. Adding one!", GetInstanceID());
        EngineString error;
        // An error is logged only when the creation failed and gave a reason. found stays 0, so
        // the method returns 0 even if the new Transform was added.
        if (AddComponent(*this, ClassID_Transform, &error) == nullptr && !error.empty())
            ErrorStringWithContext(error.c_str(), GetInstanceID());
    }

    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (IsTransformClassID(m_Component[i].classID) && m_Component[i].component != nullptr)
        {
            if (i != 0)
            {
                // A swap, not a shift: the entry from index 0 moves to i and all others keep their
                // place. [X, RectTransform] becomes [RectTransform, X].
                ComponentPair first = m_Component[0];
                m_Component[0] = m_Component[i];
                m_Component[i] = first;
            }
            break;
        }
    }
    // Judges the state before the repair: one Transform at the wrong index still gives 1, while
    // merged or added ones give 0.
    return found == 1 ? 1 : 0;
}

// --- Name, layer, tag ---------------------------------------------------------------------

void GameObject::SetLayer(int layer)
{
    // The cast turns negatives into huge values, so one comparison covers both ends: -1 becomes
    // 4294967295 and is refused.
    if (static_cast<unsigned>(layer) >= 32u)
    {
        ErrorStringWithContext("A game object can only be in one layer. The layer needs to be in the range [0...31]", GetInstanceID());
        return;
    }
    m_Layer = static_cast<uint32_t>(layer);
    NoteRendererNodeInputsChanged();
    // Sent after the store, so handlers that ask for the layer read the new one.
    SendMessage(kOnLayersChanged);
}

void GameObject::SetTag(int tag)
{
    // Stored in 16 bits, so only the range 0 to 65535 survives unchanged.
    m_Tag = static_cast<uint16_t>(tag);
    // Whether the tag is 0 selects the active list, so a change between 0 and another value has to
    // move the object to the other list.
    RelinkActiveList();
    SendMessage(kOnLayersChanged);
}

void GameObject::CopyBasicState(const GameObject& source, GameObject& destination)
{
    destination.m_Layer = source.m_Layer;
    NoteRendererNodeInputsChanged(); // no layer message is sent here
    destination.m_Tag = source.m_Tag;
    destination.m_IsActive = source.m_IsActive;
    destination.m_Name = source.m_Name;
    // The source's cached state depends on its own parents and is not copied; the next query works
    // it out from the destination's place in the hierarchy. No component is woken or put to sleep
    // here.
    destination.m_ActiveCached = kUnknownActiveState;
}

// --- Activation ----------------------------------------------------------------------------

bool GameObject::IsActiveInHierarchy() const
{
    // A known answer is returned without looking at the parents, so a changed flag or parent shows
    // only after an activation pass or a reset to unknown.
    if (m_ActiveCached != kUnknownActiveState)
        return m_ActiveCached != 0;
    // Persistent objects count as inactive whatever their own flag says.
    bool active = m_IsActive && !IsPersistent();
    m_ActiveCached = active ? 1 : 0;
    Transform* transform = GetTransformComponent();
    // An object that is inactive by itself needs no look at its parent. Otherwise the parent's
    // answer replaces its own, and the recursion fills every unknown cache it passes: own flag
    // true under a parent cached as 0 stores 0 and returns false.
    if (transform != nullptr && transform->GetParent() != nullptr && active)
    {
        GameObject* parent = transform->GetParent()->GetGameObjectPtr();
        if (parent != nullptr)
        {
            active = parent->IsActiveInHierarchy();
            m_ActiveCached = active ? 1 : 0;
        }
    }
    return active;
}

bool GameObject::IsSelfAndParentsActive() const
{
    // Reads only the own flags up the chain. It neither uses nor fills the cache and ignores
    // persistence, so it can differ from IsActiveInHierarchy. A parent Transform without a game
    // object is skipped.
    if (!m_IsActive)
        return false;
    Transform* transform = GetTransformComponent();
    for (Transform* t = transform != nullptr ? transform->GetParent() : nullptr; t != nullptr; t = t->GetParent())
    {
        GameObject* go = t->GetGameObjectPtr();
        if (go != nullptr && !go->m_IsActive)
            return false;
    }
    return true;
}

void GameObject::ActivateAwakeRecursivelyInternal(int deactivateOperation, LoadedObjectQueue& queue)
{
    // Deactivate callbacks run inside this step, and one of them may start another pass on the
    // same object; that nested pass is refused here.
    if (m_IsActivating)
    {
        ErrorStringWithContext("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }
    m_IsActivating = true;

    bool changed;
    bool active;
    if (m_ActiveCached == kUnknownActiveState)
    {
        // There is no earlier answer to compare with, so the state counts as changed and the
        // components are woken or deactivated either way.
        active = IsActiveInHierarchy();
        changed = true;
    }
    else
    {
        const uint8_t old = m_ActiveCached;
        // The cache must be cleared first, or IsActiveInHierarchy would just return the old value.
        // This happens before the children are visited because their own queries read this
        // object's cache: when a parent goes from 1 to 0, a child cached as 1 recomputes to 0 and
        // counts as changed.
        m_ActiveCached = kUnknownActiveState;
        active = IsActiveInHierarchy();
        changed = (active ? 1 : 0) != old;
    }

    // Children first: their components wake (or go to sleep) before ours.
    Transform* transform = GetTransformComponent();
    if (transform != nullptr)
    {
        // Children are visited even when this object did not change. One whose own flag is false
        // recomputes 0 from 0 and its components are left alone.
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            GameObject* child = transform->GetChild(i).GetGameObjectPtr();
            if (child != nullptr)
                child->ActivateAwakeRecursivelyInternal(deactivateOperation, queue);
        }
    }

    if (changed)
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].component;
            if (component == nullptr)
                continue;
            // Waking is only queued, while Deactivate is called at once, in the middle of the
            // walk.
            if (active)
            {
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            }
            else
            {
                component->Deactivate(deactivateOperation);
            }
        }
        // The lists are updated before the queue runs, so components wake with their game object
        // already linked.
        if (active)
            AppendToActiveList(m_Tag != 0 ? kActiveTaggedGameObjects : kActiveUntaggedGameObjects);
        else
            UnlinkActiveList();
    }
    m_IsActivating = false;
}

void GameObject::ActivateAwakeRecursively(int deactivateOperation)
{
    // Wake-ups may run nested activations: the buckets cannot live on the
    // last-in first-out temporary stack.
    LoadedObjectQueue queue(kMemDefault);
    ActivateAwakeRecursivelyInternal(deactivateOperation, queue);
    // Runs when the whole subtree has its new state and the m_IsActivating guards are released, so
    // wake-up code may itself change activation.
    queue.AwakeAll(kAwakeActivated, false);
}

void GameObject::Activate()
{
    // This query also fills an unknown cache, so the pass below compares against a real old value.
    // Under an inactive parent the flag is set, the state recomputes to 0 and no component wakes.
    if (IsActiveInHierarchy())
        return;
    m_IsActive = true;
    ActivateAwakeRecursively(0);
}

void GameObject::Deactivate(int operation)
{
    // Already inactive, perhaps only through a parent: storing the flag is enough, and it keeps
    // the object inactive when that parent is activated later.
    if (!IsActiveInHierarchy())
    {
        m_IsActive = false;
        return;
    }
    m_IsActive = false;
    ActivateAwakeRecursively(operation);
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

namespace
{
// Writes the own flags only. Caches and components stay as they are until the caller runs an
// activation pass.
void SetActiveFlagOfSubtree(GameObject& go, bool active)
{
    Transform* transform = go.GetTransformComponent();
    if (transform != nullptr)
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            GameObject* child = transform->GetChild(i).GetGameObjectPtr();
            if (child != nullptr)
                SetActiveFlagOfSubtree(*child, active);
        }
    }
    go.SetIsActiveInternal(active);
}
}

void GameObject::SetActiveRecursively(bool active)
{
    // All flags are written first, so one pass over the subtree settles every object and no
    // component sees a half-switched hierarchy.
    SetActiveFlagOfSubtree(*this, active);
    ActivateAwakeRecursively(0);
}

void GameObject::UpdateActivationAfterParentChange()
{
    // An unknown state needs no correction, as the next query computes it through the new parent.
    if (m_ActiveCached != kUnknownActiveState)
        ActivateAwakeRecursively(0);
}

// --- Messages -----------------------------------------------------------------------------------

void GameObject::SendMessageAny(const MessageDescriptor& message, MessageData& data)
{
    const MessageHandlerTable& table = GetMessageHandlerTable();
    const int messageID = message.messageID;
    DestroyWatch self(this);
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // The stored class ID selects the handlers, so classes that do not take the message are
        // passed over before their component is touched.
        const int classID = m_Component[i].classID;
        if (!table.IsSupported(classID, messageID))
            continue;
        Component* component = m_Component[i].component;
        const ClassMessageHandlers* entry = table.GetClassEntry(classID);
        if (component == nullptr || entry == nullptr)
            continue;
        table.HandleMessage(*entry, component, messageID, data);
        // A receiver that destroyed this game object ends the walk.
        if (self.IsGone())
            return;
    }
}

void GameObject::SendMessage(const MessageDescriptor& message)
{
    MessageData data;
    SendMessageAny(message, data);
}

void GameObject::SendMessageInt(const MessageDescriptor& message, int value)
{
    MessageData data;
    data.SetInt(value);
    SendMessageAny(message, data);
}

bool GameObject::WillHandleMessage(const MessageDescriptor& message) const
{
    const MessageHandlerTable& table = GetMessageHandlerTable();
    const int messageID = message.messageID;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].classID;
        // The class must support the message, and WillHandle is then asked about this very
        // component; one that passes both is enough.
        if (table.IsSupported(classID, messageID) && table.WillHandle(classID, m_Component[i].component, messageID))
            return true;
    }
    return false;
}

bool GameObject::SendMessageToComponent(Component& component, const MessageDescriptor& message, MessageData& data)
{
    return SendMessageToObject(component, message.messageID, data);
}

// --- Active lists ---------------------------------------------------------------------------------

const ActiveGameObjectNode& GameObject::GetActiveGameObjectList(int list)
{
    // Any value other than the tagged index falls back to the untagged list, which keeps the array
    // access in range.
    return ActiveListSentinel(list == kActiveTaggedGameObjects ? kActiveTaggedGameObjects : kActiveUntaggedGameObjects);
}

void GameObject::UnlinkActiveList()
{
    // Makes the call harmless for an object that is in no list, so callers need not check first.
    if (!m_ActiveNode.IsLinked())
        return;
    // The sentinel guarantees a neighbour on both sides, so the first and last nodes need no
    // special case. The links are then nulled because IsLinked reads next.
    m_ActiveNode.previous->next = m_ActiveNode.next;
    m_ActiveNode.next->previous = m_ActiveNode.previous;
    m_ActiveNode.previous = nullptr;
    m_ActiveNode.next = nullptr;
}

void GameObject::AppendToActiveList(int list)
{
    // A node has one pair of links and can be in one list only, so it leaves its old list before
    // joining.
    UnlinkActiveList();
    ActiveGameObjectNode& sentinel = ActiveListSentinel(list);
    // The old tail is read from sentinel.previous before that field is overwritten. In an empty
    // list it is the sentinel itself, so its next and previous both end up at this node.
    m_ActiveNode.previous = sentinel.previous;
    m_ActiveNode.next = &sentinel;
    sentinel.previous->next = &m_ActiveNode;
    sentinel.previous = &m_ActiveNode;
}

void GameObject::RelinkActiveList()
{
    UnlinkActiveList();
    if (IsActiveInHierarchy())
        AppendToActiveList(m_Tag != 0 ? kActiveTaggedGameObjects : kActiveUntaggedGameObjects);
}
}

namespace
{
Object* GameObjectFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Orvix::GameObject>(label);
}
}

void RegisterClass_GameObject()
{
    // The base class record has to exist before a class is registered under it, and this check
    // lets the registration functions run in either order.
    if (Object::GetClassRecord(ClassID_EditorExtension) == nullptr)
        RegisterClass_EditorExtension();
    Object::RegisterClass(ClassID_GameObject, ClassID_EditorExtension, "GameObject", sizeof(Orvix::GameObject),
                          GameObjectFactory, false, false);
}
