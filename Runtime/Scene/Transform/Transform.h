#pragma once
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include <cstdint>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Scene/GameObject/Component.h"

struct Matrix3x3f;

// Bits of the int argument of OnTransformChanged. Every descendant of a
// changed node receives the node's bits plus the position bit.
enum TransformChangeMask
{
    kPositionChanged = 0x01,
    kRotationChanged = 0x02,
    kScaleChanged = 0x08,
    kParentChanged = 0x20,
    kSelfSyncChanged = 0x40,  // the engine's own synchronisation (creation, load, layout)
    kSiblingOrderChanged = 0x80,

    kScaleChangeMask = kPositionChanged | kRotationChanged | kScaleChanged,        // 0x0B
    kReparentMask = kParentChanged | kScaleChangeMask,                              // 0x2B
    kCreatedOrLoadedMask = kSelfSyncChanged | kScaleChangeMask                      // 0x4B
};

// Flags of Transform::SetParent.
enum SetParentOption
{
    kWorldPositionStays = 1 << 0,
    kLocalPositionStays = 1 << 1, // no effect of its own: the scripting setter's "false"
    kSilentReparent = 1 << 3      // no messages and no pose restoration
};

// Class 4: the node of the scene hierarchy. Holds the local pose relative to
// the parent, the children in sibling order and a cached world matrix, and
// tells the game objects of the node and of every descendant about changes
// (OnTransformChanged with a change mask, and the parent-change messages).
//
// World queries walk the parent chain; only CalculateLocalToWorldMatrix
// fills and reads the per-node cache.
class Transform : public Orvix::Component
{
public:
    typedef dynamic_array<Transform*> TransformList;

    explicit Transform(MemLabelIdentifier label);
    ~Transform() override;

    // Object and component virtuals.
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    ORVIX_DECLARE_CLASS_ID(Transform)
    // The serialized fields; bodies in TransformTransfer.cpp.
    DECLARE_OBJECT_SERIALIZE()
    uint32_t GetMessageBits() const override;
    void OnMessageBitsChanged(uint32_t bits) override;

    // --- Local state ----------------------------------------------------------------
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalEulerAngles(const Vector3f& degrees);
    Vector3f GetLocalEulerAngles() const;
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Animation write-back: record the change, send nothing until
    // SendPendingChanges. Position and rotation are inline: the write-back
    // calls them once per bound curve group, and a call boundary would send
    // the value through memory just written by parts.
    static constexpr float kDeferredTolerance = 1e-10f; // squared 0.00001
    void SetLocalPositionDeferred(const Vector3f& position)
    {
        if (SqrMagnitude(position - m_LocalPosition) <= kDeferredTolerance)
            return;
        m_LocalPosition = position;
        m_PendingChangeMask |= kPositionChanged;
    }
    void SetLocalRotationDeferred(const Quaternionf& rotation)
    {
        if (SqrMagnitude(rotation - m_LocalRotation) <= kDeferredTolerance ||
            SqrMagnitude(rotation + m_LocalRotation) <= kDeferredTolerance)
            return;
        m_LocalRotation = rotation;
        m_PendingChangeMask |= kRotationChanged;
    }
    void SetLocalScaleDeferred(const Vector3f& scale);
    void SendPendingChanges();
    // A deferred change of a node without children that no component listens
    // to tells no one: its notification only marks the node, which is done
    // here, where the write happened (on the writer's job; the node is its
    // own). False when the change still waits for SendPendingChanges.
    bool SettlePendingChangeIfQuiet()
    {
        if (m_PendingChangeMask == 0)
            return true;
        if (m_SupportsTransformChanged != 0 || !m_Children.empty())
            return false;
        m_PendingChangeMask = 0;
        m_HasCachedTransformMatrix = 0;
        m_HasChanged = 1;
        return true;
    }
    uint8_t GetPendingChangeMask() const { return m_PendingChangeMask; }
    // Asks for the lines a local write and its settling touch (the 64 bytes
    // from the local rotation; a node made elsewhere need not start on a
    // line), ahead of a run of writes over transforms spread through memory.
    void PrefetchForWrite() const
    {
        __builtin_prefetch(&m_LocalRotation, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(&m_LocalRotation) + kHotBytes - 1, 1);
    }
    // Nodes are made on a line boundary; the written fields span kHotBytes
    // from the local rotation.
    static constexpr size_t kAlignment = 64;
    static constexpr size_t kHotBytes = 64;
    // Copies the local pose and scale kind without notification (cloning).
    void CopyLocalTRS(const Transform& source);

    // Scale kind of the local scale: 0 unit, 1 uniform, 2 non-uniform, bit 4 mirrored.
    uint8_t GetScaleKind() const { return m_InternalTransformType; }
    void UpdateScaleKind();
    static uint8_t ComputeScaleKind(const Vector3f& scale);

    // --- World state ------------------------------------------------------------------
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    void GetWorldRotationAndScale(Matrix3x3f& out) const;
    void GetWorldScale(Matrix3x3f& out) const;
    Vector3f GetWorldScaleLossy() const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationSafe(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationUnnormalized(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation);
    // As SetPositionAndRotation, for a writer that knows every OnTransformChanged
    // handler on this game object would ignore the move: the message is not sent
    // to them; the node is marked and the children are told as usual.
    void SetPositionAndRotationWithoutOwnMessage(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionSilently(const Vector3f& position);
    void SetRotationSilently(const Quaternionf& rotation);
    void SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);

    // --- Matrices and space conversions --------------------------------------------------
    // The world matrix through the per-node cache; returns the transform type.
    int CalculateLocalToWorldMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    int GetWorldScaleMatrix(Matrix4x4f& out) const;
    int GetPositionRotationAndType(Vector3f& position, Quaternionf& rotation) const;
    // The transform type of the current chain, without touching the cache.
    int CalculateTransformType() const;

    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    Vector3f TransformVector(const Vector3f& vector) const;
    Vector3f InverseTransformVector(const Vector3f& vector) const;
    void RotateAround(const Vector3f& worldAxis, float radians);
    void RotateAroundLocal(const Vector3f& localAxis, float radians);
    void MoveLocalPointTo(const Vector3f& worldTarget, const Vector3f& localPoint);
    Vector3f GetPositionForLocalPointAt(const Vector3f& worldTarget, const Vector3f& localPoint) const;

    bool HasValidCachedMatrix() const { return m_HasCachedTransformMatrix != 0; }
    bool GetHasChanged() const { return m_HasChanged != 0; }
    void SetHasChanged(bool changed) { m_HasChanged = changed ? 1 : 0; }
    bool IsTransformListener() const { return m_SupportsTransformChanged != 0; }

    // --- Hierarchy --------------------------------------------------------------------------
    Transform* GetParent() const { return m_Father; }
    size_t GetChildrenCount() const { return m_Children.size(); }
    Transform& GetChild(size_t index) const { return *m_Children[index]; }
    const TransformList& GetChildrenInternal() const { return m_Children; }
    // Load path and repairs only.
    TransformList& GetChildrenInternal() { return m_Children; }
    void SetParentInternal(Transform* parent) { m_Father = parent; }

    bool SetParent(Transform* newParent, int options = kWorldPositionStays);
    void DetachChildren();
    void SetSiblingIndex(int index, bool notify = true);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(0x7FFFFFFF); }
    int GetSiblingIndex() const;
    // Unlinks from the parent's children (the destroy path); the parent pointer
    // itself is left to the caller.
    void RemoveFromParent(bool notify);
    bool IsChildOf(const Transform& other) const;
    Transform& GetRoot();
    int GetDepth() const;

    // Path lookup: "a/b", ".." and "../x", "/root/x" (from the active roots).
    // mode 1 skips children whose game object is not active in the hierarchy.
    Transform* Find(const char* path, int mode = 0);
    static Transform* FindFromRoot(const char* path);
    Transform* FindDescendantByName(const char* name);
    EngineString GetPathFrom(const Transform* ancestor) const;
    static void AppendPathComponent(EngineString& path, const char* name);
    void BroadcastMessageToHierarchy(const MessageDescriptor& message, MessageData& data);

    // Children-array helpers for replacing a Transform by another (the game
    // object's repair): the index of a child, or the count when absent.
    size_t FindChildIndex(const Transform* child) const;
    void RemoveChildAtIndex(size_t index) { m_Children.erase(m_Children.begin() + index); }
    // Takes over the hierarchy links of a Transform about to be removed from the
    // same game object: its place among its parent's children (or, when this
    // node already has a parent, its entry is dropped there) and the children
    // this node lacks. The removed node ends unlinked.
    void AbsorbHierarchyLinksOf(Transform& removed);

    // Change notification over the subtree (Algorithms of the hierarchy).
    void NotifyTransformChanged(int mask);
    // Invalidates the caches of this node and every descendant and sets has-changed.
    void InvalidateCachedSubtree();

protected:
    // Hooks of derived transforms (the UI's rectangle transform): state kept
    // across a re-parenting that keeps the world pose, and how a merged
    // Transform's local pose is taken over. The Transform has none.
    virtual void SaveStateBeforeReparent() {}
    virtual void RestoreStateAfterReparent() {}
    friend class Orvix::GameObject;
    virtual void TakeLocalPoseFrom(const Transform& source);

    // For derived transforms that place their own pivot (the UI's rectangle
    // transform): move without notifying, record a pending change, and choose
    // whether OnTransformChanged is sent whatever the components listen to.
    void SetLocalPositionWithoutNotification(const Vector3f& position) { m_LocalPosition = position; }
    void AddPendingChangeMask(uint8_t bits) { m_PendingChangeMask |= bits; }
    void SetTransformListenerFlag(uint8_t flag) { m_SupportsTransformChanged = flag; }

private:
    Transform* FindInternal(const char* path, size_t length, int mode);
    static Transform* FindFromRootInternal(const char* path, size_t length);
    void SendToSubtree(const MessageDescriptor& message);
    void SetCache(const Matrix4x4f& world, int type) const;
    void GetLocalMatrix(Matrix4x4f& out) const;
    int ComputeTransformTypeFromBits(uint32_t bits) const;

    // A node starts on a cache line (kAlignment). What a pose or local write
    // and its change notification touch fills the second line, from the
    // local rotation to the children's count; the cached matrix comes last.
    Vector3f m_LocalScale;
    mutable uint8_t m_CachedTransformType;
    uint8_t m_InternalTransformType;             // scale kind
    Quaternionf m_LocalRotation;                 // relative to the parent
    Vector3f m_LocalPosition;
    mutable uint8_t m_HasCachedTransformMatrix;  // the cache-valid flag
    uint8_t m_HasChanged;                        // set by every notification; scripts clear it
    uint8_t m_PendingChangeMask;                 // deferred-setter bits not yet sent
    uint8_t m_SupportsTransformChanged;          // 8 when a component listens to OnTransformChanged
    Transform* m_Father;                         // null for a root
    TransformList m_Children;                    // sibling order; under the Transform's label
    mutable Matrix4x4f m_CachedLocalToWorld;     // valid only with m_HasCachedTransformMatrix
};

// The world position and rotation of the component's transform; false,
// leaving both alone, for a component without one.
[[nodiscard]] bool GetComponentWorldPose(const Orvix::Component& component, Vector3f& position, Quaternionf& rotation);

void RegisterClass_Transform();
