/*
 * Turns the fields of box, sphere and capsule colliders into PhysX geometry and keeps an existing
 * shape in step with them. The shared base owns the flow: Create and ScaleChanged ask the
 * subclass's BuildGeometry for sizes already scaled by the transform, and TransformChanged poses
 * the shape, either on the Rigidbody or through its own static actor. Size setters go through
 * RebuildGeometry, while the centre setter goes through TransformChanged, since a centre changes
 * the pose and not the geometry. Until Create has made m_Shape, size and centre setters just store
 * the value.
 */
#include "Runtime/Physics3D/Colliders/PrimitiveColliders.h"

#include <cmath>

#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Runtime/Physics3D/Materials/PhysicMaterial.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Up to this version a box stored its half size as "m_Extents".
const int kLastBoxVersionWithExtents = 1;
// Re-pose the shape and update the body's mass whatever moved.
const int kRepose = kColliderForceMassUpdate | kPositionChanged | kRotationChanged;

// A size made non-negative and at least `minimum` (NaN gives the minimum).
float ClampedSize(float value, float minimum)
{
    const float size = std::fabs(value);
    return size > minimum ? size : minimum;
}

float LargestAbs(float a, float b)
{
    return std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
}

Vector3f LossyScaleOf(const Transform* transform)
{
    return transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f::one;
}

template<class T>
Object* PrimitiveFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<T>(label);
}

void RegisterPrimitive(int classID, const char* name, int size, ObjectFactoryFunction factory)
{
    // The parent's record has to exist before a class can name it, so whichever primitive
    // registers first brings it in. The abstract PrimitiveCollider gets no record: Collider is
    // given as the direct parent.
    if (Object::GetClassRecord(ClassID_Collider) == nullptr)
        RegisterClassByID(ClassID_Collider);
    Object::RegisterClass(classID, ClassID_Collider, name, size, factory, false, true);
}
}

// --- What the three share -------------------------------------------------------------------------------

void PrimitiveCollider::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    // Loaded values reach an existing shape first.
    if (m_Shape != nullptr)
    {
        // Geometry goes first because TransformChanged refreshes it just on kScaleChanged, which
        // kRepose does not name; a loaded size would otherwise not reach the shape here.
        RebuildGeometry();
        TransformChanged(kRepose);
    }
    Collider::OnCreatedOrLoaded(mode);
}

void PrimitiveCollider::Create(const Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    physx::PxGeometryHolder geometry;
    BuildGeometry(LossyScaleOf(GetTransformPtr()), geometry);
    CreateWithGeometry(geometry.any(), ignore);
}

void PrimitiveCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    physx::PxGeometryHolder geometry;
    BuildGeometry(LossyScaleOf(GetTransformPtr()), geometry);
    // Swaps the geometry inside the shape, so the shape, its actor and its pose stay as they are.
    // The body's mass is not touched here; RebuildGeometry adds that step.
    m_Shape->setGeometry(geometry.any());
}

void PrimitiveCollider::RebuildGeometry()
{
    if (m_Shape == nullptr)
        return;
    ScaleChanged();
    UpdateAttachedBodyMass();
}

void PrimitiveCollider::ComputeWorldMatrix(const Transform& transform, Matrix4x4f& out) const
{
    // No scale goes into the matrix, because BuildGeometry has already put it into the sizes.
    // Scale still moves the centre: centre (1, 0, 0) under scale 2 lies 2 units from the
    // transform's position.
    out.SetTR(transform.TransformPoint(m_Center), transform.GetRotation() * ShapeRotation());
}

void PrimitiveCollider::SetStaticActorPose()
{
    const Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    // The whole actor moves, not the shape within it. TransformChanged takes this path when there
    // is no Rigidbody whose actor would carry the shape.
    m_Shape->getActor()->setGlobalPose(ToPxTransform(transform->TransformPoint(m_Center), transform->GetRotation() * ShapeRotation()),
                                       true);
}

void PrimitiveCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    if (m_Shape == nullptr)
        return;
    if (mask & kScaleChanged)
        ScaleChanged();
    if (GetRigidbody() != nullptr)
        UpdateShapeOnBody(mask, true);
    else
        SetStaticActorPose();
}

void PrimitiveCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kRepose);
}

bool PrimitiveCollider::GetRendererBounds(AABB& bounds) const
{
    Orvix::GameObject* go = GetGameObjectPtr();
    return go != nullptr && GetRendererServices().GetRendererLocalBounds(*go, bounds);
}

// --- Box ---------------------------------------------------------------------------------------------------

BoxCollider::BoxCollider(MemLabelIdentifier label) : PrimitiveCollider(label), m_Size(Vector3f::one) {}

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Size, "m_Size");
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(kLastBoxVersionWithExtents))
    {
        // Version 1 data holds half sizes. Starting from half the present m_Size means that a
        // missing m_Extents leaves the size as it was; stored extents of (1, 2, 3) become a size
        // of (2, 4, 6).
        Vector3f extents = m_Size * 0.5f;
        transfer.Transfer(extents, "m_Extents");
        m_Size = extents * 2.0f;
    }
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)
INSTANTIATE_OBJECT_TRANSFER(BoxCollider)

void BoxCollider::Reset()
{
    PrimitiveCollider::Reset();
    // Plain assignment: an existing shape keeps its geometry here, unlike in ResetDefaults, where
    // the setters pass new values on.
    m_Center = Vector3f::zero;
    m_Size = Vector3f::one;
}

void BoxCollider::ResetDefaults()
{
    AABB bounds;
    if (GetRendererBounds(bounds))
    {
        SetSize(bounds.GetExtent() * 2.0f);
        SetCenter(bounds.GetCenter());
        return;
    }
    SetSize(Vector3f::one);
    SetCenter(Vector3f::zero);
}

void BoxCollider::BuildGeometry(const Vector3f& scale, physx::PxGeometryHolder& out) const
{
    // PxBoxGeometry takes half extents, so each side is halved after scaling. A size of 2 under
    // scale -3 gives |-3 * 2 * 0.5| = 3; a scale of 0 gives kMinimumBoxHalfExtent, as PhysX
    // rejects a box with no thickness.
    out.storeAny(physx::PxBoxGeometry(ClampedSize(scale.x * m_Size.x * 0.5f, kMinimumBoxHalfExtent),
                                      ClampedSize(scale.y * m_Size.y * 0.5f, kMinimumBoxHalfExtent),
                                      ClampedSize(scale.z * m_Size.z * 0.5f, kMinimumBoxHalfExtent)));
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (size == m_Size)
        return;
    m_Size = size;
    RebuildGeometry();
}

// --- Sphere ------------------------------------------------------------------------------------------------

SphereCollider::SphereCollider(MemLabelIdentifier label) : PrimitiveCollider(label), m_Radius(0.5f) {}

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)
INSTANTIATE_OBJECT_TRANSFER(SphereCollider)

void SphereCollider::Reset()
{
    PrimitiveCollider::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f::zero;
}

void SphereCollider::ResetDefaults()
{
    AABB bounds;
    if (GetRendererBounds(bounds))
    {
        const Vector3f& e = bounds.GetExtent();
        SetRadius(e.x > e.y ? (e.x > e.z ? e.x : e.z) : (e.y > e.z ? e.y : e.z));
        SetCenter(bounds.GetCenter());
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f::zero);
}

float SphereCollider::GetScaledRadius() const
{
    // A sphere cannot be stretched, so the axis with the largest absolute scale decides: radius
    // 0.5 under scale (1, -3, 2) becomes 1.5.
    const Vector3f s = LossyScaleOf(GetTransformPtr());
    return ClampedSize(m_Radius * LargestAbs(LargestAbs(s.x, s.y), s.z), kMinimumPrimitiveSize);
}

void SphereCollider::BuildGeometry(const Vector3f&, physx::PxGeometryHolder& out) const
{
    // The scale argument goes unused because GetScaledRadius reads the transform itself; Create
    // and ScaleChanged pass that same scale.
    out.storeAny(physx::PxSphereGeometry(GetScaledRadius()));
}

void SphereCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    RebuildGeometry();
}

AABB SphereCollider::GetBounds() const
{
    const Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return Collider::GetBounds();
    const float r = GetScaledRadius();
    return AABB(transform->TransformPoint(m_Center), Vector3f(r, r, r));
}

// --- Capsule -------------------------------------------------------------------------------------------------

CapsuleCollider::CapsuleCollider(MemLabelIdentifier label) : PrimitiveCollider(label), m_Radius(0.5f), m_Height(1.0f), m_Direction(1) {}

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)
INSTANTIATE_OBJECT_TRANSFER(CapsuleCollider)

void CapsuleCollider::Reset()
{
    PrimitiveCollider::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f::zero;
}

void CapsuleCollider::ResetDefaults()
{
    AABB bounds;
    const bool fitted = GetRendererBounds(bounds);
    // Y is the capsule's axis here, so X and Z decide the radius and the full Y size becomes the
    // height, caps included. Extents (0.3, 1, 0.2) give radius 0.3 and height 2.
    const Vector3f e = fitted ? bounds.GetExtent() : Vector3f(0.5f, 0.5f, 0.5f);
    SetRadius(fitted ? (e.x > e.z ? e.x : e.z) : 0.5f);
    SetHeight(fitted ? 2.0f * e.y : 1.0f);
    SetCenter(fitted ? bounds.GetCenter() : Vector3f::zero);
    SetDirection(1);
    TransformChanged(kColliderForceMassUpdate);
}

Quaternionf CapsuleCollider::ShapeRotation() const
{
    // The kit's X axis lands on -Y for direction 1 and on -Z for direction 2; a capsule is the
    // same from both ends, so the sign makes no difference.
    switch (m_Direction)
    {
        case 1: return Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f); // -90 degrees about Z
        case 2: return Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f);  // 90 degrees about Y
        default: return Quaternionf::identity();
    }
}

void CapsuleCollider::BuildGeometry(const Vector3f& scale, physx::PxGeometryHolder& out) const
{
    const int d = m_Direction < 0 || m_Direction > 2 ? 1 : m_Direction;
    // The two axes other than d set the thickness: for d = 2 the indices are 0 and 1. The larger
    // scale wins, as the cross-section must stay round.
    const float across = LargestAbs(scale[(d + 1) % 3], scale[(d + 2) % 3]);
    const float radius = ClampedSize(m_Radius * across, kMinimumPrimitiveSize);
    const float length = ClampedSize(m_Height * scale[d], kMinimumPrimitiveSize);
    // The caps take up the length first: a capsule shorter than both is a sphere (NaN too).
    const float cylinder = length - 2.0f * m_Radius * across;
    // PxCapsuleGeometry wants half the cylinder between the cap centres. Radius 0.5, height 2,
    // direction 1 and scale (1, 2, 3) give across 3, radius 1.5, length 4 and cylinder 4 - 3 = 1,
    // so halfHeight is 0.5 and the total is 2 * 1.5 + 1 = 4 again.
    const float halfHeight = 0.5f * (cylinder > kMinimumPrimitiveSize ? cylinder : kMinimumPrimitiveSize);
    out.storeAny(physx::PxCapsuleGeometry(radius, halfHeight));
}

void CapsuleCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    RebuildGeometry();
}

void CapsuleCollider::SetHeight(float height)
{
    if (height == m_Height)
        return;
    m_Height = height;
    RebuildGeometry();
}

void CapsuleCollider::SetDirection(int direction)
{
    if (direction == m_Direction)
        return;
    m_Direction = direction;
    TransformChanged(kColliderForceMassUpdate);
}

AABB CapsuleCollider::GetBounds() const
{
    const Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return Collider::GetBounds();
    physx::PxGeometryHolder geometry;
    BuildGeometry(LossyScaleOf(transform), geometry);
    const float r = geometry.capsule().radius;
    Vector3f axis = Vector3f::zero;
    axis[m_Direction < 0 || m_Direction > 2 ? 1 : m_Direction] = geometry.capsule().halfHeight;
    // axis is the offset from the centre to one cap's centre; its absolute world components, each
    // widened by r, bound both caps. A capsule lying along world X with halfHeight 1 and radius
    // 0.5 gets extents (1.5, 0.5, 0.5).
    const Vector3f v = Abs(transform->TransformDirection(axis));
    return AABB(transform->TransformPoint(m_Center), Vector3f(r + v.x, r + v.y, r + v.z));
}

void RegisterClass_BoxCollider()
{
    RegisterPrimitive(ClassID_BoxCollider, "BoxCollider", sizeof(BoxCollider), &PrimitiveFactory<BoxCollider>);
}

void RegisterClass_SphereCollider()
{
    RegisterPrimitive(ClassID_SphereCollider, "SphereCollider", sizeof(SphereCollider), &PrimitiveFactory<SphereCollider>);
}

void RegisterClass_CapsuleCollider()
{
    RegisterPrimitive(ClassID_CapsuleCollider, "CapsuleCollider", sizeof(CapsuleCollider), &PrimitiveFactory<CapsuleCollider>);
}
