#pragma once
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include <cstdint>
#include "Runtime/Scene/GameObject/Component.h"

class Behaviour;

// Link of a behaviour in one update list. Each concrete behaviour class
// embeds one node per list it joins. Lists are circular and run through a
// sentinel node (owner null) that points at itself while the list is empty.
struct BehaviourListNode
{
    BehaviourListNode* previous; // null while unlinked
    BehaviourListNode* next;     // null while unlinked
    Behaviour* owner;            // the behaviour embedding the node; null for a sentinel
    // A hint for a walk that fetches ahead: the node that came some places
    // after this one in the last walk of its list. It may be stale and is
    // only ever prefetched, never read through.
    const BehaviourListNode* ahead;

    explicit BehaviourListNode(Behaviour* ownerBehaviour = nullptr)
        : previous(nullptr), next(nullptr), owner(ownerBehaviour), ahead(nullptr) {}

    // Linked nodes unlinked so far (wrapping): a walk that keeps pointers to
    // nodes across a call knows from an unchanged count that none has gone.
    static uint32_t GetUnlinkCount() { return s_UnlinkCount; }

    bool IsLinked() const { return previous != nullptr; }
    // Takes the node out of whatever list holds it; an unlinked node is left alone.
    void Unlink();
    // Links the node just before `position` (at the end when it is a sentinel).
    void InsertBefore(BehaviourListNode& position);
    // A sentinel of an empty list.
    void MakeEmptyList() { previous = next = this; }
    bool IsEmptyList() const { return next == this; }

private:
    static uint32_t s_UnlinkCount;
};

// Class 8 (abstract): a component that can be switched on and off and takes
// part in the per-frame updates. It is registered with its update lists
// exactly while m_Enabled is set and its game object is active in the
// hierarchy; concrete classes decide which lists they join.
class Behaviour : public Orvix::Component
{
public:
    explicit Behaviour(MemLabelIdentifier label);

    // Creation, load and activation: registers when enabled and active.
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    ORVIX_DECLARE_CLASS_ID(Behaviour)
    // Leaving the active hierarchy, whatever the operation: unregisters.
    void Deactivate(int operation) override;

    // The phases the behaviour managers run; nothing by default.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}

    // Asks for the lines an update reads first (the game object's active
    // state, the first 64 bytes of the managed instance); changes nothing.
    void PrefetchUpdateState() const;

    // No effect when the value does not change the flag.
    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled != 0; }
    // True while added to the managers.
    bool IsAddedToManager() const { return m_Registered != 0; }

    // Registers or unregisters after the enabled flag or the activity changed.
    void UpdateEnabledState(bool active);

    // Serialized field: m_Enabled (UInt8, aligned to 4 after); bodies in
    // BehaviourTransfer.cpp.
    DECLARE_OBJECT_SERIALIZE()

protected:
    // Each concrete class links its nodes into the managers it uses, and unlinks them.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

private:
    bool IsGameObjectActiveInHierarchy() const;

    uint8_t m_Enabled;    // the serialized enabled flag
    uint8_t m_Registered; // 1 while added to the managers; not serialized
};

void RegisterClass_Behaviour();
