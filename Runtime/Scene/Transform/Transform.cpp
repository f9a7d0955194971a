/*
 * Keeps a node's local pose and its links to parent and children, and works out world poses by
 * walking up m_Father. Setters write the local fields, then pass a change mask to
 * NotifyTransformChanged, which adds held-back bits, drops the cached matrix flag, messages the
 * game object and recurses into the children. Silent setters write the fields and leave flags and
 * messages to the caller. SetParent checks a move, relinks both sides, restores the world pose on
 * request and then notifies, watching nodes that receivers may destroy. Path searches walk the
 * same child lists, or start from the active game object lists.
 */
#include "Runtime/Scene/Transform/Transform.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Lifecycle/DestroyWatch.h"

using Orvix::GameObject;

namespace
{
// Degrees to radians and back, as single-precision constants: one step
// above the float nearest to pi/180, one step below the float nearest to 180/pi.
float FloatFromBits(uint32_t bits)
{
    // The bits are copied rather than converted, so the constants below have exactly the stated
    // pattern and no decimal literal is rounded on the way.
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}
const float kDegreesToRadians = FloatFromBits(0x3C8EFA36u); // 0.017453294
const float kRadiansToDegrees = FloatFromBits(0x42652EE0u); // 57.295776

// Absolute, not relative, tolerance: scales of 0.00001 and 0.00005 count as equal to each other.
const float kScaleKindTolerance = 0.0001f;

// Nesting depth of Find over all its recursions (main thread only).
int s_FindDepth = 0;
// Find recurses once per path component, so this bounds the stack use of a very long path; a
// deeper search gives up with null.
const int kMaxFindDepth = 2000;

// Counts by lifetime, so that each early return of a search takes its level off again.
struct FindDepthScope
{
    FindDepthScope() { ++s_FindDepth; }
    ~FindDepthScope() { --s_FindDepth; }
};

bool IsFiniteFloat(float value)
{
    return std::isfinite(value);
}
}

// The scale is zero, not one, until Reset or the loaded fields set it. The pending mask starts
// with the scale bits, so the first notification reports a scale change whatever mask its caller
// passes.
Transform::Transform(MemLabelIdentifier label)
    : Orvix::Component(label)
    , m_LocalScale(0.0f, 0.0f, 0.0f)
    , m_CachedTransformType(0)
    , m_InternalTransformType(0)
    , m_LocalRotation()
    , m_LocalPosition(0.0f, 0.0f, 0.0f)
    , m_HasCachedTransformMatrix(0)
    , m_HasChanged(1)
    , m_PendingChangeMask(kScaleChangeMask)
    , m_SupportsTransformChanged(0)
    , m_Father(nullptr)
    , m_Children(label)
{
}

// The destroy path unlinks the node first; the destructor touches no other
// node (hierarchies are deleted in batches on another thread).
Transform::~Transform()
{
}

// The base class hears of each mode, but the transform's own work is done for kAwakeDefault alone.
// The scale kind is derived from the scale, so it has to be rebuilt here before receivers of the
// message can read it.
void Transform::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Orvix::Component::OnCreatedOrLoaded(mode);
    if (mode != kAwakeDefault)
        return;
    InvalidateCachedSubtree();
    UpdateScaleKind();
    NotifyTransformChanged(kCreatedOrLoadedMask);
}

// Puts the identity pose in place. Without a game object nothing is sent and the pending bits stay
// for a later notification; with one, NotifyTransformChanged also reaches the children, whose
// world pose has moved too.
void Transform::Reset()
{
    Orvix::Component::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    UpdateScaleKind();
    m_HasCachedTransformMatrix = 0;
    m_HasChanged = 1;
    if (GetGameObjectPtr() != nullptr)
        NotifyTransformChanged(kScaleChangeMask);
}

// Reports whether a component of the game object listens to transform changes.
// OnMessageBitsChanged stores that answer, so that NotifyTransformChanged can test a byte of its
// own instead of asking the game object on each move.
uint32_t Transform::GetMessageBits() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->WillHandleMessage(kOnTransformChanged) ? GameObject::kTransformListenerBit : 0;
}

void Transform::OnMessageBitsChanged(uint32_t bits)
{
    // The cast keeps the low eight bits, so kTransformListenerBit has to lie within them.
    m_SupportsTransformChanged = static_cast<uint8_t>(bits & GameObject::kTransformListenerBit);
}

// Repairs values first and links second. Afterwards the numbers are finite, the rotation has been
// normalized, the parent lists this node, and each remaining child is non-null, names this node as
// its parent and is listed once.
void Transform::CheckConsistency()
{
    Orvix::Component::CheckConsistency();

    for (int i = 0; i < 4; ++i)
    {
        // NaN or infinity in one component would spread through every world pose computed below
        // this node, so the component becomes zero.
        if (!IsFiniteFloat(m_LocalRotation[i]))
            m_LocalRotation[i] = 0.0f;
    }
    for (int i = 0; i < 3; ++i)
    {
        if (!IsFiniteFloat(m_LocalPosition[i]))
            m_LocalPosition[i] = 0.0f;
        if (!IsFiniteFloat(m_LocalScale[i]))
            m_LocalScale[i] = 0.0f;
    }
    // Has to follow the repair: zeroing a component changes the length of the quaternion.
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    // A repaired scale must not keep the kind of the damaged one.
    UpdateScaleKind();

    // FindChildIndex returns the list size for "not found", so this adds the node to a parent that
    // does not list it. It goes to the end, as its former place is not known.
    if (m_Father != nullptr && m_Father->FindChildIndex(this) == m_Father->m_Children.size())
        m_Father->m_Children.push_back(this);

    // The index moves on only past a child that is kept; after a removal the next entry has slid
    // into the same slot and must be looked at too.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            ErrorStringWithContext("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            RemoveChildAtIndex(i);
            continue;
        }
        if (child->m_Father != this)
        {
            ErrorStringWithContext("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            RemoveChildAtIndex(i);
            continue;
        }
        bool removedDuplicate = false;
        // The first link is the one that stays, so the child keeps its earliest place among the
        // siblings. However many extra links go, one error is reported per child.
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j] == child)
            {
                RemoveChildAtIndex(j);
                removedDuplicate = true;
            }
            else
            {
                ++j;
            }
        }
        if (removedDuplicate)
            ErrorStringWithContext("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
                                   child->GetInstanceID());
        ++i;
    }
}

// --- Scale kind -----------------------------------------------------------------------

uint8_t Transform::ComputeScaleKind(const Vector3f& s)
{
    // The result is 0 for unit scale, 1 for uniform, 2 for non-uniform and 6 for mirrored. NaN
    // fails both comparisons and ends as 2, which is why CheckConsistency computes the kind again
    // after its repairs.
    const bool uniform = std::fabs(s.x - s.y) <= kScaleKindTolerance && std::fabs(s.y - s.z) <= kScaleKindTolerance;
    if (uniform)
    {
        if (std::fabs(s.x - 1.0f) <= kScaleKindTolerance)
            return 0;
        // A uniform scale needs one sign: (2, 2, 2) and (0, 0, 0) give 1, while (-1, -1, -1) flips
        // three axes and gives 6.
        return s.x >= 0.0f ? 1 : 6;
    }
    // The sign of the product tells an odd number of flipped axes from an even one: (-1, 1, 1)
    // gives -1 and so 6, but (-1, -1, 1) gives 1 and so 2, since two flips amount to a rotation.
    return s.x * s.y * s.z < 0.0f ? 6 : 2;
}

void Transform::UpdateScaleKind()
{
    m_InternalTransformType = ComputeScaleKind(m_LocalScale);
}

// --- Local state ------------------------------------------------------------------------

void Transform::SetLocalPosition(const Vector3f& position)
{
    // An equal value ends here without a message, which also lets a listener write back the same
    // position without starting another round.
    if (position == m_LocalPosition)
        return;
    m_LocalPosition = position;
    NotifyTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    if (rotation == m_LocalRotation)
        return;
    m_LocalRotation = rotation;
    NotifyTransformChanged(kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    if (scale == m_LocalScale)
        return;
    m_LocalScale = scale;
    // The kind is brought up to date before the message, because receivers may read it.
    UpdateScaleKind();
    NotifyTransformChanged(kScaleChangeMask);
}

// Converts degrees to radians and then to a unit quaternion, and leaves the equality test and the
// message to SetLocalRotation.
void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    Quaternionf rotation = NormalizeSafe(EulerToQuaternion(degrees * kDegreesToRadians));
    SetLocalRotation(rotation);
}

// The angles are derived from the quaternion, not stored, so they can differ from those last set
// while describing the same rotation.
Vector3f Transform::GetLocalEulerAngles() const
{
    Vector3f euler;
    QuaternionToEuler(NormalizeSafe(m_LocalRotation), euler);
    return euler * kRadiansToDegrees;
}

// Sets the three parts with one notification instead of up to three. The rotation is normalized
// before the comparison, so passing a scaled copy of the current rotation does not count as a
// change by its length alone.
void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    const Quaternionf normalized = NormalizeSafe(rotation);
    if (normalized == m_LocalRotation && position == m_LocalPosition && scale == m_LocalScale)
        return;
    m_LocalRotation = normalized;
    m_LocalPosition = position;
    // With the scale unchanged the mask names position and rotation together, even if just one of
    // them differs.
    if (scale == m_LocalScale)
    {
        UpdateScaleKind();
        NotifyTransformChanged(kPositionChanged | kRotationChanged);
        return;
    }
    m_LocalScale = scale;
    UpdateScaleKind();
    NotifyTransformChanged(kScaleChangeMask);
}

// Stores the scale at once but holds the message back: the bit waits in m_PendingChangeMask until
// SendPendingChanges or any other notification of this node picks it up. The tolerance is compared
// with the squared length of the difference, and smaller changes are dropped, not accumulated.
void Transform::SetLocalScaleDeferred(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) <= kDeferredTolerance)
        return;
    m_LocalScale = scale;
    UpdateScaleKind();
    m_PendingChangeMask |= kScaleChanged;
}

// Flushes the held-back changes of a subtree from the top down. A node with pending bits notifies
// its whole subtree, and each descendant adds its own pending bits on the way, so there is nothing
// left to search below it.
void Transform::SendPendingChanges()
{
    if (m_PendingChangeMask != 0)
    {
        // Zero is enough, as NotifyTransformChanged merges the pending bits itself.
        NotifyTransformChanged(0);
        return;
    }
    // Messages sent on the way may change the children: their count is read anew.
    const size_t kAhead = 8;
    // Warms up the first eight children; the loop below then stays eight ahead. With 20 children
    // this loop fetches 0 to 7, and the step for child 0 fetches child 8.
    for (size_t i = 0; i < m_Children.size() && i < kAhead; ++i)
        m_Children[i]->PrefetchForWrite();
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (i + kAhead < m_Children.size())
            m_Children[i + kAhead]->PrefetchForWrite();
        // A rig's bones are mostly changed leaves: those take no call of their own.
        Transform& child = *m_Children[i];
        if (child.m_PendingChangeMask != 0)
            child.NotifyTransformChanged(0);
        else if (!child.m_Children.empty())
            child.SendPendingChanges();
    }
}

// Copies the pose and the scale kind, but touches no flag and sends no message; the caller has to
// do what the change calls for.
void Transform::CopyLocalTRS(const Transform& source)
{
    m_LocalRotation = source.m_LocalRotation;
    m_LocalPosition = source.m_LocalPosition;
    m_LocalScale = source.m_LocalScale;
    m_InternalTransformType = source.m_InternalTransformType;
}

// Unlike CopyLocalTRS this also drops the cached state of the whole subtree. It still sends no
// message. It is virtual, so RectTransform can take over its layout as well.
void Transform::TakeLocalPoseFrom(const Transform& source)
{
    m_LocalRotation = source.m_LocalRotation;
    m_LocalPosition = source.m_LocalPosition;
    m_LocalScale = source.m_LocalScale;
    UpdateScaleKind();
    InvalidateCachedSubtree();
}

// --- World state ---------------------------------------------------------------------------

// A root's answer is copied straight from its fields, so the value returned
// in registers is loaded in the widths it is stored in; a result assembled
// from single floats is stored float by float and reloaded in pairs, which
// stalls the return.
Vector3f Transform::GetPosition() const
{
    if (m_Father == nullptr)
        return m_LocalPosition;
    Vector3f position = m_LocalPosition;
    // Each ancestor applies scale, then rotation, then translation, from the nearest up to the
    // root. A local (1, 0, 0) under an unrotated parent with scale 2 at (5, 0, 0) becomes 1 * 2 +
    // 5 = 7 on x.
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
        position = a->m_LocalRotation * Scale(a->m_LocalScale, position) + a->m_LocalPosition;
    return position;
}

Quaternionf Transform::GetRotation() const
{
    if (m_Father == nullptr)
        return m_LocalRotation;
    Quaternionf rotation = m_LocalRotation;
    // The ancestor goes on the left, as its rotation is applied after the child's. Scale takes no
    // part, so a mirrored ancestor does not show in the result.
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
        rotation = a->m_LocalRotation * rotation;
    return rotation;
}

// One walk for both values, with the same steps as GetPosition and GetRotation. Both outputs are
// overwritten.
void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        position = a->m_LocalRotation * Scale(a->m_LocalScale, position) + a->m_LocalPosition;
        rotation = a->m_LocalRotation * rotation;
    }
}

// Returns false and leaves both outputs as they were when the component has no transform.
bool GetComponentWorldPose(const Orvix::Component& component, Vector3f& position, Quaternionf& rotation)
{
    const Transform* transform = component.GetTransformPtr();
    if (transform == nullptr)
        return false;
    transform->GetPositionAndRotation(position, rotation);
    return true;
}

// Recurses to the root and multiplies on the way back, so the result is root * ... * parent *
// local. Unlike separate rotation and scale values, the matrix keeps the skew that a non-uniform
// scale above a rotated child produces.
void Transform::GetWorldRotationAndScale(Matrix3x3f& out) const
{
    Matrix3x3f local;
    QuaternionToMatrix3x3(m_LocalRotation, local);
    local.Scale(m_LocalScale);
    if (m_Father == nullptr)
    {
        out = local;
        return;
    }
    m_Father->GetWorldRotationAndScale(out);
    out.Multiply(local);
}

// Takes the world rotation off the left of the combined matrix. What remains is the scale in the
// node's own axes, with off-diagonal terms where ancestors introduce skew.
void Transform::GetWorldScale(Matrix3x3f& out) const
{
    Matrix3x3f rotationAndScale;
    GetWorldRotationAndScale(rotationAndScale);
    QuaternionToMatrix3x3(Conjugate(GetRotation()), out);
    out.Multiply(rotationAndScale);
}

Vector3f Transform::GetWorldScaleLossy() const
{
    Matrix3x3f scale;
    GetWorldScale(scale);
    // Elements 0, 4 and 8 are the diagonal; skew in the other six is lost, hence an approximation
    // under rotated, non-uniformly scaled parents.
    return Vector3f(scale[0], scale[4], scale[8]);
}

void Transform::SetPosition(const Vector3f& position)
{
    SetLocalPosition(m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    // The conjugate is the inverse only of a unit quaternion, so this relies on the ancestors'
    // rotations being normalized. SetRotationSafe also normalizes the product, which keeps
    // rounding errors from building up over repeated calls.
    SetLocalRotation(m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation);
}

void Transform::SetRotationSafe(const Quaternionf& rotation)
{
    SetLocalRotation(NormalizeSafe(m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation));
}

// Writes the local pose for a given world pose and nothing else: no message, no flag. Callers must
// notify or invalidate afterwards, or cached matrices below this node stay out of date.
void Transform::SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation)
{
    if (m_Father != nullptr)
    {
        m_LocalPosition = m_Father->InverseTransformPoint(position);
        m_LocalRotation = NormalizeSafe(Conjugate(m_Father->GetRotation()) * rotation);
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeSafe(rotation);
    }
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationSilently(position, rotation);
    NotifyTransformChanged(kPositionChanged | kRotationChanged);
}

// For a caller that moves the node itself and does not want to hear of its own move. The node's
// flags are set by hand, as NotifyTransformChanged would do, and the children are notified as
// usual.
void Transform::SetPositionAndRotationWithoutOwnMessage(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationSilently(position, rotation);
    // Bits held back by a deferred setter belong to listeners that may act on them.
    if (m_PendingChangeMask != 0)
    {
        NotifyTransformChanged(kPositionChanged | kRotationChanged);
        return;
    }
    m_HasCachedTransformMatrix = 0;
    m_HasChanged = 1;
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->NotifyTransformChanged(kPositionChanged | kRotationChanged);
}

// Same as SetPositionAndRotation, except that the rotation is stored with whatever length it has;
// the caller vouches for a unit quaternion.
void Transform::SetPositionAndRotationUnnormalized(const Vector3f& position, const Quaternionf& rotation)
{
    if (m_Father != nullptr)
    {
        m_LocalPosition = m_Father->InverseTransformPoint(position);
        m_LocalRotation = Conjugate(m_Father->GetRotation()) * rotation;
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = rotation;
    }
    NotifyTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetPositionSilently(const Vector3f& position)
{
    m_LocalPosition = m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position;
}

void Transform::SetRotationSilently(const Quaternionf& rotation)
{
    m_LocalRotation = m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation;
}

// Finds the local scale that yields the given world matrix. The local rotation must already be
// final, as it is part of the matrix inverted here; SetParent therefore sets the pose first. Sends
// nothing and leaves the cached flags alone.
void Transform::SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale)
{
    // With unit scale the node's world matrix is parent * rotation, so its inverse times the
    // wanted matrix leaves the scale alone. Under an unrotated parent of scale 2, a wanted world
    // scale of 1 gives 0.5.
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    Matrix3x3f inverse;
    GetWorldRotationAndScale(inverse);
    // A singular world matrix inverts to zeros: the scale then becomes zero,
    // which is what a flattened parent leaves a child anyway.
    (void)inverse.Invert();
    inverse.Multiply(worldRotationAndScale);
    // Skew that a local scale cannot express is dropped with the off-diagonal elements.
    m_LocalScale = Vector3f(inverse[0], inverse[4], inverse[8]);
    UpdateScaleKind();
}

// --- Hierarchy ------------------------------------------------------------------------------

size_t Transform::FindChildIndex(const Transform* child) const
{
    // A linear search; the list size as the result means "not found", and callers compare against
    // it before they use the index.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (m_Children[i] == child)
            return i;
    }
    return m_Children.size();
}

void Transform::SendToSubtree(const MessageDescriptor& message)
{
    MessageData data;
    BroadcastMessageToHierarchy(message, data);
}

// Marks the whole subtree as changed without messages and without touching pending bits, for moves
// that are silent or whose listeners have been told already.
void Transform::InvalidateCachedSubtree()
{
    m_HasCachedTransformMatrix = 0;
    m_HasChanged = 1;
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->InvalidateCachedSubtree();
}

// The common end of the setters that announce a change. The order is fixed: own flags, own
// listeners, activation and parent messages, then the children, so that receivers already see this
// node's new state.
void Transform::NotifyTransformChanged(int mask)
{
    // The pending bits are taken over and cleared before anything is sent; a receiver that changes
    // this node again then starts from an empty mask and does not repeat them.
    mask |= m_PendingChangeMask;
    m_PendingChangeMask = 0;
    m_HasCachedTransformMatrix = 0;
    m_HasChanged = 1;

    // The game object is looked at only when there is something to send: a
    // plain move touches nothing beyond the transform's own hot line.
    GameObject* go = m_SupportsTransformChanged != 0 || (mask & kParentChanged) != 0 ? GetGameObjectPtr() : nullptr;
    if (go == nullptr)
    {
        // A child's world position depends on the parent's rotation and scale too, so the position
        // bit is added for descendants whatever changed here.
        for (size_t i = 0; i < m_Children.size(); ++i)
            m_Children[i]->NotifyTransformChanged(mask | kPositionChanged);
        return;
    }
    // Receivers may destroy this node (with its game object); after that
    // nothing of it is read.
    DestroyWatch self(this);
    if (m_SupportsTransformChanged != 0)
    {
        go->SendMessageInt(kOnTransformChanged, mask);
        if (self.IsGone())
            return;
    }
    if ((mask & (kParentChanged | kSiblingOrderChanged)) != 0)
    {
        // Components follow the new hierarchy's active state.
        go->UpdateActivationAfterParentChange();
        if (self.IsGone())
            return;
        go->SendMessage(kOnTransformParentChanged);
        if (self.IsGone())
            return;
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        m_Children[i]->NotifyTransformChanged(mask | kPositionChanged);
        if (self.IsGone())
            return;
    }
}

namespace
{
// Keeps "already there" apart from "refused", since SetParent reports success for the former and
// failure for the latter.
enum ReparentCheck
{
    kReparentAllowed,
    kReparentAlreadyThere,
    kReparentRefused
};

// Whether `node` may move under `newParent` as things stand.
ReparentCheck CheckReparent(const Transform& node, const Transform* newParent)
{
    const Transform* oldParent = node.GetParent();
    if (newParent == oldParent)
        return kReparentAlreadyThere;
    const GameObject* go = node.GetGameObjectPtr();
    const GameObject* newParentGO = newParent != nullptr ? newParent->GetGameObjectPtr() : nullptr;
    const GameObject* oldParentGO = oldParent != nullptr ? oldParent->GetGameObjectPtr() : nullptr;
    // A node being destroyed neither moves nor takes new children; this is refused without an
    // error message.
    if ((go != nullptr && go->IsDestroying()) || (newParentGO != nullptr && newParentGO->IsDestroying()))
        return kReparentRefused;
    // Activation walks the hierarchy, so its links must hold still meanwhile. Both the parent that
    // would lose the node and the one that would gain it are checked.
    if ((oldParentGO != nullptr && oldParentGO->IsActivating()) || (newParentGO != nullptr && newParentGO->IsActivating()))
    {
        ErrorStringWithContext("Cannot change GameObject hierarchy while activating or deactivating the parent.", node.GetInstanceID());
        return kReparentRefused;
    }
    // Walks from the new parent to its root. Meeting the node there, or as the new parent itself,
    // would close a loop in which the walks up m_Father never end.
    for (const Transform* t = newParent; t != nullptr; t = t->GetParent())
    {
        if (t == &node)
            return kReparentRefused;
    }
    return kReparentAllowed;
}
}

// Returns true when the node ends up under newParent, including when it was there already, and
// false when the move was refused or a receiver destroyed one of the nodes beforehand. A null
// newParent makes the node a root.
bool Transform::SetParent(Transform* newParent, int options)
{
    ReparentCheck check = CheckReparent(*this, newParent);
    if (check != kReparentAllowed)
        return check == kReparentAlreadyThere;

    const bool silent = (options & kSilentReparent) != 0;
    const bool keepWorldPose = (options & kWorldPositionStays) != 0;
    if (!silent)
    {
        DestroyWatch self(this);
        DestroyWatch newParentWatch(newParent);
        SendToSubtree(kOnBeforeTransformParentChanged);
        // The receivers run script code, which may destroy either node or
        // move nodes itself (closing a loop through this one): the move is
        // checked again against the hierarchy it would now join.
        if (self.IsGone() || (newParent != nullptr && newParentWatch.IsGone()))
            return false;
        check = CheckReparent(*this, newParent);
        if (check != kReparentAllowed)
            return check == kReparentAlreadyThere;
    }

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldRotationAndScale;
    // The world pose has to be read while the old parent is still linked, as it is computed
    // through m_Father.
    if (keepWorldPose)
    {
        GetPositionAndRotation(worldPosition, worldRotation);
        GetWorldRotationAndScale(worldRotationAndScale);
    }
    // Must also come before the relinking: the saved state belongs to the old parent.
    if (GetClassID() == ClassID_RectTransform)
        SaveStateBeforeReparent();

    // Read after the first message, because its receivers may have moved the node to another
    // parent meanwhile.
    Transform* oldParent = m_Father;
    if (oldParent != nullptr)
    {
        size_t index = oldParent->FindChildIndex(this);
        if (index < oldParent->m_Children.size())
            oldParent->RemoveChildAtIndex(index);
    }
    if (newParent != nullptr)
        newParent->m_Children.push_back(this);
    m_Father = newParent;

    // A silent move ends here with the local pose unchanged; the restoring of the world pose below
    // is not reached.
    if (silent)
    {
        InvalidateCachedSubtree();
        return true;
    }
    // The receivers of the messages below may destroy any of the three
    // nodes; each is looked at only while it is still there.
    DestroyWatch self(this);
    DestroyWatch oldParentWatch(oldParent);
    DestroyWatch newParentWatch(newParent);
    if (keepWorldPose)
    {
        // Position and rotation first, then scale, which is derived from the new local rotation.
        SetPositionAndRotationSilently(worldPosition, worldRotation);
        SetWorldRotationAndScale(worldRotationAndScale);
        if (GetClassID() == ClassID_RectTransform)
            RestoreStateAfterReparent();
    }
    // When the world pose was kept, the mask names the parent change alone; otherwise the pose
    // moved with the new parent and the wider mask is sent.
    if (!self.IsGone())
        NotifyTransformChanged(keepWorldPose ? kParentChanged : kReparentMask);
    // The watch is also the sole guard against a null old parent, so a watch on null has to count
    // as gone. The same holds for the new parent below.
    if (!oldParentWatch.IsGone() && oldParent->GetGameObjectPtr() != nullptr)
        oldParent->GetGameObjectPtr()->SendMessage(kOnTransformChildrenChanged);
    if (!newParentWatch.IsGone() && newParent->GetGameObjectPtr() != nullptr)
        newParent->GetGameObjectPtr()->SendMessage(kOnTransformChildrenChanged);
    // Receivers may have had matrices cached again while messages were still going out, so the
    // flags are dropped once more at the end.
    if (!self.IsGone())
        InvalidateCachedSubtree();
    return true;
}

void Transform::DetachChildren()
{
    // Stops when a child refuses to move, instead of retrying it forever.
    while (!m_Children.empty())
    {
        // Taking the last child spares the others from shifting in the list. The children become
        // roots and stay where they are in the world.
        if (!m_Children.back()->SetParent(nullptr, kWorldPositionStays))
            break;
    }
}

// Does nothing for a root, as roots have no sibling list here.
void Transform::SetSiblingIndex(int index, bool notify)
{
    if (m_Father == nullptr)
        return;
    TransformList& siblings = m_Father->m_Children;
    const size_t count = siblings.size();
    // A negative index turns into a huge unsigned one and is clamped like any index past the end:
    // -1 means last place.
    const size_t wanted = static_cast<unsigned>(index);
    if (wanted < count && siblings[wanted] == this)
        return;
    const size_t clamped = wanted < count ? wanted : count - 1;
    const size_t current = m_Father->FindChildIndex(this);
    if (current < siblings.size())
        siblings.erase(siblings.begin() + current);
    // The index refers to the list without this node. Moving A to 2 in [A, B, C] leaves [B, C] and
    // inserts at 2, which gives [B, C, A]. If the node was not listed and the list was empty, the
    // wrapped count - 1 falls back to 0.
    const size_t at = clamped < siblings.size() ? clamped : siblings.size();
    siblings.insert(siblings.begin() + at, this);
    if (notify)
        NotifyTransformChanged(kSiblingOrderChanged);
}

int Transform::GetSiblingIndex() const
{
    // A root answers 0, the same as a first child. A node its parent does not list answers the
    // number of children.
    if (m_Father == nullptr)
        return 0;
    return static_cast<int>(m_Father->FindChildIndex(this));
}

// Takes the node out of its parent's child list. With notify and a game object, the subtree is
// told before the links change, and the node and the old parent after.
void Transform::RemoveFromParent(bool notify)
{
    if (m_Father == nullptr)
        return;
    GameObject* go = GetGameObjectPtr();
    if (notify && go != nullptr)
        SendToSubtree(kOnBeforeTransformParentChanged);

    TransformList& siblings = m_Father->m_Children;
    // The last child needs no search and shifts no other entry, which makes taking children off
    // from the back cheap.
    if (!siblings.empty() && siblings.back() == this)
    {
        siblings.pop_back();
    }
    else
    {
        size_t index = m_Father->FindChildIndex(this);
        if (index < siblings.size())
            siblings.erase(siblings.begin() + index);
    }

    if (notify && go != nullptr)
    {
        // Kept in a local because the receivers may destroy this node, after which m_Father can no
        // longer be read.
        Transform* parent = m_Father;
        DestroyWatch parentWatch(parent);
        NotifyTransformChanged(kParentChanged);
        if (!parentWatch.IsGone() && parent->GetGameObjectPtr() != nullptr)
            parent->GetGameObjectPtr()->SendMessage(kOnTransformChildrenChanged);
    }
}

// The walk starts at the node itself, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
    {
        if (t == &other)
            return true;
    }
    return false;
}

Transform& Transform::GetRoot()
{
    Transform* t = this;
    while (t->m_Father != nullptr)
        t = t->m_Father;
    return *t;
}

int Transform::GetDepth() const
{
    int depth = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        ++depth;
    return depth;
}

// Puts this node in the place of another: it takes over the parent link where it has none of its
// own, and the children in their order. No message is sent; the subtree is just invalidated.
void Transform::AbsorbHierarchyLinksOf(Transform& removed)
{
    if (&removed == this)
        return;
    Transform* parent = removed.m_Father;
    if (parent != nullptr)
    {
        const size_t index = parent->FindChildIndex(&removed);
        // The slot is reused to keep the sibling order: [A, removed, B] becomes [A, this, B]. A
        // node with its own parent stays there, and if the removed node was this node's child, its
        // entry is simply dropped.
        if (m_Father == nullptr && parent != this)
        {
            if (index < parent->m_Children.size())
                parent->m_Children[index] = this;
            else
                parent->m_Children.push_back(this);
            m_Father = parent;
        }
        else if (index < parent->m_Children.size())
        {
            parent->RemoveChildAtIndex(index);
        }
    }
    removed.m_Father = nullptr;

    for (size_t i = 0; i < removed.m_Children.size(); ++i)
    {
        Transform* child = removed.m_Children[i];
        // A node must not become its own child, which would happen when it sat below the removed
        // one.
        if (child == nullptr || child == this)
            continue;
        // Avoids a second link when the child is already listed here.
        if (FindChildIndex(child) == m_Children.size())
            m_Children.push_back(child);
        child->m_Father = this;
    }
    removed.m_Children.clear();
    InvalidateCachedSubtree();
}

// --- Paths ---------------------------------------------------------------------------------

Transform* Transform::Find(const char* path, int mode)
{
    // Null finds nothing, whereas an empty path finds the node itself.
    if (path == nullptr)
        return nullptr;
    return FindInternal(path, strlen(path), mode);
}

// Resolves one path component against the children and recurses with the rest. The length is
// passed along because the path is never cut or copied; the remaining part is just a pointer into
// it.
Transform* Transform::FindInternal(const char* path, size_t length, int mode)
{
    FindDepthScope scope;
    if (s_FindDepth > kMaxFindDepth)
        return nullptr;
    // Also reached through a trailing slash: "a/" leaves an empty rest after the child "a", which
    // is then the result.
    if (length == 0)
        return this;
    if (path[0] == '/')
        return FindFromRootInternal(path, length);

    size_t componentLength = 0;
    while (componentLength < length && path[componentLength] != '/')
        ++componentLength;
    const bool lastComponent = componentLength == length;

    if (componentLength == 2 && path[0] == '.' && path[1] == '.')
    {
        // A last ".." at a root gives null, like any ".." that leads above the root.
        if (lastComponent || m_Father == nullptr)
            return m_Father;
        // Skips the two dots and the slash: "../x" has length 4 and goes on as "x" with length 1.
        return m_Father->FindInternal(path + 3, length - 3, mode);
    }

    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        // Mode 1 skips inactive children. It holds for this level alone, as the recursion into a
        // child passes 0.
        if (mode == 1)
        {
            GameObject* go = child->GetGameObjectPtr();
            if (go == nullptr || !go->IsActiveInHierarchy())
                continue;
        }
        const char* name = child->GetName();
        // Lengths are compared first, since the component is not null-terminated and a prefix must
        // not match.
        if (strlen(name) != componentLength || memcmp(name, path, componentLength) != 0)
            continue;
        if (lastComponent)
            return child;
        // With several children of the same name the search goes on to the next one when the rest
        // of the path is not found below the first.
        Transform* found = child->FindInternal(path + componentLength + 1, length - componentLength - 1, 0);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

Transform* Transform::FindFromRoot(const char* path)
{
    if (path == nullptr)
        return nullptr;
    FindDepthScope scope;
    return FindFromRootInternal(path, strlen(path));
}

// A root candidate matches only a whole first path component: a name that is
// a mere prefix of it ("Cam" for "Camera/x") is not taken.
Transform* Transform::FindFromRootInternal(const char* path, size_t length)
{
    // With a leading slash a match must be a root. Without one, any active game object of that
    // name may start the path, however deep it sits.
    bool absolute = false;
    if (length > 0 && path[0] == '/')
    {
        absolute = true;
        ++path;
        --length;
    }
    if (length == 0)
        return nullptr;

    // The order decides between equal names: objects in the first list win over those in the
    // second.
    const int lists[2] = {Orvix::kActiveTaggedGameObjects, Orvix::kActiveUntaggedGameObjects};
    for (int l = 0; l < 2; ++l)
    {
        const Orvix::ActiveGameObjectNode& sentinel = GameObject::GetActiveGameObjectList(lists[l]);
        // The list is circular and its sentinel carries no object, so coming back to the sentinel
        // ends the walk.
        for (const Orvix::ActiveGameObjectNode* node = sentinel.next; node != &sentinel; node = node->next)
        {
            GameObject* go = node->owner;
            const char* name = go->GetName();
            const size_t nameLength = strlen(name);
            // The whole object name is compared with the start of the path, so a name that itself
            // contains a slash can be matched here, unlike in FindInternal.
            if (nameLength > length || memcmp(name, path, nameLength) != 0)
                continue;
            if (nameLength < length && path[nameLength] != '/')
                continue;
            Transform* transform = go->GetTransformComponent();
            if (transform == nullptr || (absolute && transform->m_Father != nullptr))
                continue;
            // Steps over the name and its slash: for "Camera/x" that is 6 + 1 = 7, leaving "x".
            // For "Camera" or "Camera/" nothing is left and the candidate itself is the result.
            size_t advance = nameLength;
            if (advance < length && path[advance] == '/')
                ++advance;
            if (advance == length)
                return transform;
            Transform* found = transform->FindInternal(path + advance, length - advance, 1);
            if (found != nullptr)
                return found;
        }
    }
    return nullptr;
}

// Depth first, with the node itself tested before its children: a deep match below the first child
// comes before the second child. Inactive objects are included.
Transform* Transform::FindDescendantByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    if (strcmp(GetName(), name) == 0)
        return this;
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* found = m_Children[i]->FindDescendantByName(name);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// Builds the path from the node upwards, putting each parent's name in front. The ancestor's own
// name is left out: for C below B below A, the path from A is "B/C". Null, or a node that is not
// an ancestor, gives the path from the root; the node itself gives an empty one.
EngineString Transform::GetPathFrom(const Transform* ancestor) const
{
    EngineString path;
    for (const Transform* t = this; t != nullptr && t != ancestor; t = t->m_Father)
    {
        if (path.empty())
        {
            path = t->GetName();
        }
        else
        {
            EngineString joined(t->GetName());
            joined += '/';
            joined += path;
            path.swap(joined);
        }
    }
    return path;
}

// Extends a path downwards in the same format as GetPathFrom, without a leading slash.
void Transform::AppendPathComponent(EngineString& path, const char* name)
{
    if (path.empty())
    {
        path = name;
        return;
    }
    path += '/';
    path += name;
}

// The node's game object hears the message before the children, depth first. The same data object
// is handed to every receiver. A transform without a game object is skipped, but its children are
// still reached.
void Transform::BroadcastMessageToHierarchy(const MessageDescriptor& message, MessageData& data)
{
    // Receivers may destroy this node: nothing of it is read after that.
    DestroyWatch self(this);
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr)
    {
        go->SendMessageAny(message, data);
        if (self.IsGone())
            return;
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        m_Children[i]->BroadcastMessageToHierarchy(message, data);
        if (self.IsGone())
            return;
    }
}

namespace
{
// The creation mode is ignored; the alignment is passed explicitly because the type asks for its
// own.
Object* TransformFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Transform>(label, Transform::kAlignment);
}
}

void RegisterClass_Transform()
{
    // The base class record has to exist before a class that derives from it is registered; the
    // test keeps it from being registered twice when another class got there first.
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClass_Component();
    Object::RegisterClass(ClassID_Transform, ClassID_Component, "Transform", sizeof(Transform), TransformFactory, false, false);
}
