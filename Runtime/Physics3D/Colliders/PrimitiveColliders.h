#pragma once
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Physics3D/Colliders/Collider.h"

namespace physx
{
class PxGeometryHolder;
}

// Smallest sizes a scale can shrink a primitive to: zero and negative
// scales never reach the kit.
const float kMinimumBoxHalfExtent = 1.1920929e-7f;
const float kMinimumPrimitiveSize = 1e-5f;

// What the box, sphere and capsule colliders share: a centre in the
// transform's space, a geometry built from the transform's lossy scale, and
// the pose the centre gives the shape.
class PrimitiveCollider : public Collider
{
public:
    explicit PrimitiveCollider(MemLabelIdentifier label) : Collider(label) {}

    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    void ComputeWorldMatrix(const Transform& transform, Matrix4x4f& out) const override;
    void TransformChanged(int mask) override;
    void SetStaticActorPose() override;

    const Vector3f& GetCenter() const { return m_Center; }
    // Re-poses the shape and updates the body's mass.
    void SetCenter(const Vector3f& center);
    // The geometry for the scale and the current fields.
    virtual void BuildGeometry(const Vector3f& scale, physx::PxGeometryHolder& out) const = 0;

protected:
    // The turn of the kit shape in the transform's frame (capsules lie along X in the kit).
    virtual Quaternionf ShapeRotation() const { return Quaternionf::identity(); }
    // A new geometry into the existing shape, then the body's mass.
    void RebuildGeometry();
    // The bounds of a renderer on the game object, in its local space (ResetDefaults).
    bool GetRendererBounds(AABB& bounds) const;

    Vector3f m_Center;
};

// Class 65.
class BoxCollider : public PrimitiveCollider
{
public:
    explicit BoxCollider(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(BoxCollider)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void ResetDefaults() override;
    void BuildGeometry(const Vector3f& scale, physx::PxGeometryHolder& out) const override;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);

private:
    Vector3f m_Size;
};

// Class 135.
class SphereCollider : public PrimitiveCollider
{
public:
    explicit SphereCollider(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(SphereCollider)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void ResetDefaults() override;
    AABB GetBounds() const override;
    void BuildGeometry(const Vector3f& scale, physx::PxGeometryHolder& out) const override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    // The radius under the transform's scale.
    float GetScaledRadius() const;

private:
    float m_Radius;
};

// Class 136.
class CapsuleCollider : public PrimitiveCollider
{
public:
    explicit CapsuleCollider(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(CapsuleCollider)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void ResetDefaults() override;
    AABB GetBounds() const override;
    void BuildGeometry(const Vector3f& scale, physx::PxGeometryHolder& out) const override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    int GetDirection() const { return m_Direction; }
    void SetDirection(int direction);

protected:
    Quaternionf ShapeRotation() const override;

private:
    float m_Radius;
    float m_Height;
    int m_Direction; // 0 X, 1 Y, 2 Z
};

void RegisterClass_BoxCollider();
void RegisterClass_SphereCollider();
void RegisterClass_CapsuleCollider();
