#pragma once
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Serialization/Transfer/BitField.h"
#include <cstdint>
#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Core/Utilities/Strings/SharedNameString.h"

struct MessageDescriptor;
struct MessageData;
class Transform;
class LoadedObjectQueue;

namespace Orvix
{
class Component;
class GameObject;

// Link of a game object in one of the two global active lists. The lists are
// circular and doubly linked through a sentinel node whose owner is null.
struct ActiveGameObjectNode
{
    ActiveGameObjectNode* previous; // null while unlinked
    ActiveGameObjectNode* next;     // null while unlinked
    GameObject* owner;              // the game object itself; null for a sentinel

    bool IsLinked() const { return next != nullptr; }
};

// Which active list a game object joins.
enum ActiveGameObjectListIndex
{
    kActiveTaggedGameObjects = 0,   // active, tag not 0
    kActiveUntaggedGameObjects = 1  // active, tag 0
};

// Which entry survives when EnsureSingleTransform first meets a Transform and
// a RectTransform on the same game object (the survivor takes the other's
// local pose). Two entries of the same class always merge into the earlier.
enum TransformMergeMode
{
    kMergeKeepRectTransform = 0, // load repairs: the RectTransform, wherever it stands
    kMergeKeepLaterTransform = 1 // adding a Transform: the newly added (later) entry replaces the old one
};

// Class 1: the container of the scene. An ordered list of components of
// which exactly one, kept at index 0 once repaired, is the Transform that
// places the object in the hierarchy; a name, a layer, a tag and an active
// flag.
//
// Activation state: the object's own flag (m_IsActive) and a cached answer
// of "active in the hierarchy" (255 while unknown). The activation passes
// recompute the cache and wake or deactivate the components whose state
// changed; the cache follows them, not m_IsActive alone.
class GameObject : public EditorExtension
{
public:
    // One entry of the component list; 16 bytes here (8-byte pointers).
    struct ComponentPair
    {
        int classID;          // the component's class ID, repaired after load
        Component* component; // may be null only in freshly loaded data
    };
    typedef dynamic_array<ComponentPair> Container;

    enum { kUnknownActiveState = 255 };
    enum { kTransformListenerBit = 8 }; // message bit: a component takes OnTransformChanged

    explicit GameObject(MemLabelIdentifier label);
    ~GameObject() override;

    // Object virtuals.
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    // Stores this object's hide flags, then gives the same value to every component.
    void SetHideFlags(int flags) override;
    ORVIX_DECLARE_CLASS_ID(GameObject)
    // The serialized fields; bodies in GameObjectTransfer.cpp.
    DECLARE_OBJECT_SERIALIZE()

    // --- Component list and queries ------------------------------------------
    size_t GetComponentCount() const { return m_Component.size(); }
    Component& GetComponentAtIndex(size_t index) const { return *m_Component[index].component; }
    int GetComponentClassIDAtIndex(size_t index) const { return m_Component[index].classID; }
    const Container& GetComponentContainerInternal() const { return m_Component; }
    // Load path and repairs only.
    Container& GetComponentContainerInternal() { return m_Component; }

    Component* QueryComponentExactClassID(int classID) const;
    Component* QueryComponentByType(int classID) const;
    // The first entry of class Transform or RectTransform, or null.
    Transform* GetTransformComponent() const;
    Transform& GetTransform() const { return *GetTransformComponent(); }
    int CountComponentsOfType(int classID) const;
    // The first component, in list order, that derives from any of the given classes.
    Component* FindConflictingComponent(const int* conflictingClassIDs, size_t count) const;
    int GetComponentIndex(const Component* component) const;

    // Appends and wakes the component (kAwakeActivated when active in the
    // hierarchy, else kAwakeDefault), sends OnDidAddComponent and updates the
    // message bits.
    void AddComponentInternal(Component* component);
    // Appends and sets the back link only (cloning).
    void AddComponentNoNotify(Component* component);
    // Removes keeping the order of the others, clears the back link, sends
    // OnDidRemoveComponent and updates the message bits.
    void RemoveComponentAtIndex(size_t index);
    void UpdateMessageBits();
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    void WillDestroyGameObject();
    bool IsDestroying() const { return m_IsDestroying; }
    bool IsActivating() const { return m_IsActivating; }

    // Merges several Transforms into one (or adds one) and moves it to index 0.
    // Returns 1 when exactly one Transform was there to begin with.
    int EnsureSingleTransform(TransformMergeMode mergeMode, bool allowPersistent);

    // --- Name, layer, tag, flags ------------------------------------------------
    uint32_t GetLayer() const { return m_Layer; }
    uint32_t GetLayerMask() const { return LayerToMask(m_Layer); }
    // Refuses 32 and above (and negatives) with an error, keeping the old layer.
    void SetLayer(int layer);
    int GetTag() const { return m_Tag; }
    void SetTag(int tag);
    // Static flags are not supported by the player.
    bool IsStatic() const { return false; }
    bool IsStaticBatchable() const { return false; }
    void SetIsStatic(bool) {}
    static void CopyBasicState(const GameObject& source, GameObject& destination);

    // --- Activation ---------------------------------------------------------------
    bool IsActive() const { return m_IsActive; } // the own flag (activeSelf)
    // Only for loading and cloning; use SetActive to change the state.
    void SetIsActiveInternal(bool active) { m_IsActive = active; }
    bool IsActiveInHierarchy() const;
    bool IsSelfAndParentsActive() const;
    void Activate();
    void Deactivate(int operation);
    void SetActive(bool active);
    void SetActiveRecursively(bool active);
    void ActivateAwakeRecursively(int deactivateOperation);
    // Re-runs the activation when the state is known (the parent changed).
    void UpdateActivationAfterParentChange();
    uint8_t GetCachedActiveStateInternal() const { return m_ActiveCached; }
    void PrefetchActiveState() const { __builtin_prefetch(&m_ActiveCached); }

    // --- Messages -------------------------------------------------------------------
    // Calls the handler of every component whose class takes the message. The
    // count is re-read after each call: components added by a handler are reached.
    void SendMessageAny(const MessageDescriptor& message, MessageData& data);
    void SendMessage(const MessageDescriptor& message); // no argument
    void SendMessageInt(const MessageDescriptor& message, int value);
    bool WillHandleMessage(const MessageDescriptor& message) const;
    // The same test and dispatch for one component; false when it does not take it.
    bool SendMessageToComponent(Component& component, const MessageDescriptor& message, MessageData& data);

    // --- Active lists -----------------------------------------------------------------
    // The sentinel of a list; iterate from sentinel.next until back at the sentinel.
    static const ActiveGameObjectNode& GetActiveGameObjectList(int list);
    // Unlinks, then appends to its list when active in the hierarchy.
    void RelinkActiveList();
    bool IsInActiveList() const { return m_ActiveNode.IsLinked(); }
    // The destroy path, on the main thread: the object is deleted elsewhere
    // later and must hold no link into the global lists by then.
    void UnlinkFromActiveListForDestruction() { UnlinkActiveList(); }

private:
    void ActivateAwakeRecursivelyInternal(int deactivateOperation, LoadedObjectQueue& queue);
    void UnlinkActiveList();
    void AppendToActiveList(int list);
    int EnsureSingleTransformCounting(TransformMergeMode mergeMode, bool allowPersistent, int& outFound);

    Container m_Component;          // under the game object's own label
    uint32_t m_Layer;               // 0-31
    uint16_t m_Tag;                 // 0: untagged
    bool m_IsActive;                // the own active flag
    mutable uint8_t m_ActiveCached; // 0, 1, or 255 while unknown
    bool m_IsDestroying;
    bool m_IsActivating;            // guard for one activation step
    uint32_t m_SupportedMessages;   // OR of Component::GetMessageBits
    SharedNameString m_Name;
    ActiveGameObjectNode m_ActiveNode;
};
}

void RegisterClass_GameObject();
