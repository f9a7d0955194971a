// World matrices of Transforms and conversions between local and world space.
//
// Each node caches its full local-to-world matrix and transform type. A
// request recomputes only the invalid part of the chain, top-down through a
// fixed stack buffer, filling every cache it passes; point and vector
// conversions walk the chain each time and never touch the cache.

#include <cmath>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/TransformType.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
// Counts the requested node too, so up to 31 invalid levels are handled by the main loop; a deeper
// chain takes the extra walk in CalculateLocalToWorldMatrix.
const int kMatrixChainBufferSize = 31;
const float kInverseScaleEpsilon = 0.00001f;

inline float InverseOrZero(float s)
{
    // The test is on the magnitude, so mirrored scales keep their sign: -4 gives -0.25, while 0
    // gives 0 instead of infinity. A flattened axis therefore maps to 0 in local space.
    return std::fabs(s) > kInverseScaleEpsilon ? 1.0f / s : 0.0f;
}

inline Vector3f InverseScaleGuarded(const Vector3f& scale)
{
    return Vector3f(InverseOrZero(scale.x), InverseOrZero(scale.y), InverseOrZero(scale.z));
}
}

void Transform::GetLocalMatrix(Matrix4x4f& out) const
{
    // The scale kind decides whether m_LocalScale is read at all, so it must be kept in step with
    // the scale: a stale 0 would drop the scale from the matrix.
    if (m_InternalTransformType != 0)
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    else
        out.SetTR(m_LocalPosition, m_LocalRotation);
}

// The combined scale kinds made into a transform type: the mirrored bit is the
// parity of mirrored levels over this node and all its ancestors.
int Transform::ComputeTransformTypeFromBits(uint32_t bits) const
{
    bool oddMirrored = false;
    if (bits & kOddNegativeScaleTransform)
    {
        // The OR of the bits cannot tell one mirrored level from two, so the levels are counted
        // from their own scale kinds. A mirrored child under a mirrored parent flips the flag
        // twice and ends unmirrored.
        for (const Transform* t = this; t != nullptr; t = t->m_Father)
        {
            if (t->m_InternalTransformType & kOddNegativeScaleTransform)
                oddMirrored = !oddMirrored;
        }
    }
    return static_cast<int>(FinishTransformType(bits, oddMirrored));
}

void Transform::SetCache(const Matrix4x4f& world, int type) const
{
    // The fields are mutable so that const queries can fill them. Matrix and type are stored
    // together because a cache hit returns both.
    m_CachedLocalToWorld = world;
    m_CachedTransformType = static_cast<uint8_t>(type);
    m_HasCachedTransformMatrix = 1;
}

int Transform::CalculateLocalToWorldMatrix(Matrix4x4f& out) const
{
    // A set flag is taken at its word, with no look at the ancestors. Any change to a pose must
    // therefore clear the flag on the node and its whole subtree.
    if (m_HasCachedTransformMatrix)
    {
        out = m_CachedLocalToWorld;
        return m_CachedTransformType;
    }

    // This node first, then invalid ancestors up to a valid cache or the root.
    const Transform* chain[kMatrixChainBufferSize];
    int count = 0;
    const Transform* above = this;
    // Ends at the root (above is null), at a valid cache, or with the buffer full. With only the
    // grandparent cached, chain holds this node and its parent, and above is the grandparent.
    while (above != nullptr && !above->m_HasCachedTransformMatrix && count < kMatrixChainBufferSize)
    {
        chain[count++] = above;
        above = above->m_Father;
    }

    // A chain deeper than the buffer: the ancestor just above it is computed
    // by walking up from it, and only that ancestor is cached.
    if (above != nullptr && !above->m_HasCachedTransformMatrix)
    {
        // With 40 invalid nodes up to the root, chain holds 31, above is the 32nd, and its matrix
        // is gathered from the 8 nodes over it.
        Matrix4x4f world;
        above->GetLocalMatrix(world);
        uint32_t bits = above->m_InternalTransformType;
        for (const Transform* a = above->m_Father; a != nullptr; a = a->m_Father)
        {
            if (a->m_HasCachedTransformMatrix)
            {
                // A cached matrix already includes everything over its node, so the walk can stop
                // here. The result overwrites the right operand, which the multiply has to allow.
                MultiplyMatrices4x4(a->m_CachedLocalToWorld, world, world);
                bits |= a->m_CachedTransformType;
                break;
            }
            Matrix4x4f local;
            a->GetLocalMatrix(local);
            MultiplyMatrices4x4(local, world, world);
            bits |= a->m_InternalTransformType;
        }
        above->SetCache(world, above->ComputeTransformTypeFromBits(bits));
    }

    // Runs from the highest ancestor down to this node, as each world matrix needs its parent's.
    // Every pass leaves above cached for the next one.
    for (int i = count - 1; i >= 0; --i)
    {
        const Transform* entry = chain[i];
        Matrix4x4f local;
        entry->GetLocalMatrix(local);
        Matrix4x4f world;
        uint32_t bits;
        if (above != nullptr)
        {
            MultiplyMatrices4x4(above->m_CachedLocalToWorld, local, world);
            bits = above->m_CachedTransformType | entry->m_InternalTransformType;
        }
        else
        {
            world = local;
            bits = entry->m_InternalTransformType;
        }
        entry->SetCache(world, entry->ComputeTransformTypeFromBits(bits));
        above = entry;
    }

    // Entry 0 of the chain is this node, so the last pass has just filled this cache.
    out = m_CachedLocalToWorld;
    return m_CachedTransformType;
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f m;
    CalculateLocalToWorldMatrix(m);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f m;
    // Undoes the local steps in reverse: translation and rotation first, then scale. For a root at
    // (3,0,0) with scale 2 and no rotation, world (7,0,0) becomes (2,0,0).
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_InternalTransformType != 0)
    {
        Matrix4x4f inverseScale;
        inverseScale.SetScale(InverseScaleGuarded(m_LocalScale));
        MultiplyMatrices4x4(inverseScale, m, m);
    }
    // The parent's inverse goes on the right so that it acts first, bringing a world point into
    // the parent's space. The recursion goes one call deep per ancestor.
    if (m_Father != nullptr)
        MultiplyMatrices4x4(m, m_Father->GetWorldToLocalMatrix(), m);
    return m;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTRInverse(position, rotation);
    return m;
}

int Transform::GetWorldScaleMatrix(Matrix4x4f& out) const
{
    Matrix4x4f localToWorld;
    const int type = CalculateLocalToWorldMatrix(localToWorld);
    // Without any scale in the chain the result is exactly identity, which spares the product and
    // its rounding.
    if ((type & (kUniformScaleTransform | kNonUniformScaleTransform)) == 0)
    {
        out.SetIdentity();
        return type;
    }
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f inverseTR;
    inverseTR.SetTRInverse(position, rotation);
    // Taking the world rotation and position off the full matrix leaves the scale, including any
    // shear from a rotated node under a non-uniformly scaled ancestor.
    MultiplyMatrices4x4(inverseTR, localToWorld, out);
    // Elements 12 to 14 are the translation; clearing them removes what rounding leaves behind.
    out[12] = 0.0f;
    out[13] = 0.0f;
    out[14] = 0.0f;
    return type;
}

int Transform::GetPositionRotationAndType(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    uint32_t bits = m_InternalTransformType;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        // Here position is in the space of a, whose scale, rotation and translation carry it one
        // level up. Local (1,0,0) under a parent at (5,0,0) with scale 2 and no rotation gives
        // (7,0,0). The node's own scale affects only the type.
        position = a->m_LocalRotation * Scale(a->m_LocalScale, position) + a->m_LocalPosition;
        rotation = a->m_LocalRotation * rotation;
        bits |= a->m_InternalTransformType;
    }
    return ComputeTransformTypeFromBits(bits);
}

int Transform::CalculateTransformType() const
{
    uint32_t bits = 0;
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        bits |= t->m_InternalTransformType;
    return ComputeTransformTypeFromBits(bits);
}

// --- Points, directions, vectors ----------------------------------------------------------

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    // Starts at this node, so its own scale applies to the point as well.
    Vector3f p = point;
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        p = t->m_LocalRotation * Scale(t->m_LocalScale, p) + t->m_LocalPosition;
    return p;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    // The recursion reaches the root first, so the outermost transform is undone before the inner
    // ones.
    Vector3f p = m_Father != nullptr ? m_Father->InverseTransformPoint(point) : point;
    p = Conjugate(m_LocalRotation) * (p - m_LocalPosition);
    if (m_InternalTransformType != 0)
        p = Scale(p, InverseScaleGuarded(m_LocalScale));
    return p;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    // Uses rotation alone, so the length of the direction is kept whatever the scales;
    // TransformVector is the one that applies them.
    return GetRotation() * direction;
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    // The conjugate equals the inverse only for a unit quaternion.
    return Conjugate(GetRotation()) * direction;
}

Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    Vector3f v = vector;
    // Same walk as TransformPoint without the translation, so positions in the chain have no
    // effect.
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        v = t->m_LocalRotation * Scale(t->m_LocalScale, v);
    return v;
}

Vector3f Transform::InverseTransformVector(const Vector3f& vector) const
{
    Vector3f v = m_Father != nullptr ? m_Father->InverseTransformVector(vector) : vector;
    v = Conjugate(m_LocalRotation) * v;
    if (m_InternalTransformType != 0)
        v = Scale(v, InverseScaleGuarded(m_LocalScale));
    return v;
}

void Transform::RotateAround(const Vector3f& worldAxis, float radians)
{
    // The turn is multiplied on the right of the local rotation, where its axis is read in the
    // node's own frame, hence the conversion. The node turns in place; its local position is
    // untouched.
    const Vector3f localAxis = InverseTransformDirection(worldAxis);
    const float squaredLength = SqrMagnitude(localAxis);
    // A zero or tiny axis has no usable direction: nothing changes and no notification is sent.
    if (squaredLength <= Vector3f::epsilon)
        return;
    const Quaternionf turn = AxisAngleToQuaternion(localAxis / std::sqrt(squaredLength), radians);
    m_LocalRotation = NormalizeSafe(m_LocalRotation * turn);
    NotifyTransformChanged(kRotationChanged);
}

void Transform::RotateAroundLocal(const Vector3f& localAxis, float radians)
{
    const float squaredLength = SqrMagnitude(localAxis);
    if (squaredLength <= Vector3f::epsilon)
        return;
    const Quaternionf turn = AxisAngleToQuaternion(localAxis / std::sqrt(squaredLength), radians);
    // Multiplied on the left, the turn takes its axis in the parent's space, the frame the local
    // rotation is relative to. Normalizing keeps repeated turns from drifting off unit length.
    m_LocalRotation = NormalizeSafe(turn * m_LocalRotation);
    NotifyTransformChanged(kRotationChanged);
}

Vector3f Transform::GetPositionForLocalPointAt(const Vector3f& worldTarget, const Vector3f& localPoint) const
{
    // Moving the node shifts the point by the same amount, so the missing offset is added to the
    // current position. With the node at x = 1, the point at x = 3 and the target at x = 10, the
    // node goes to x = 8.
    return worldTarget - TransformPoint(localPoint) + GetPosition();
}

void Transform::MoveLocalPointTo(const Vector3f& worldTarget, const Vector3f& localPoint)
{
    SetPosition(GetPositionForLocalPointAt(worldTarget, localPoint));
}
