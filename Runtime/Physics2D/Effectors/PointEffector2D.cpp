/*
 * Pushes bodies away from a source point or pulls them towards it. Each fixed step draws one force
 * magnitude, then for every contact record picks a source and a target point, weakens the force
 * with distance and applies it to dynamic bodies, followed by drag. The settings come from
 * serialization or the setters, and CheckConsistency brings loaded values back into range.
 */
#include "Runtime/Physics2D/Effectors/PointEffector2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <algorithm>
#include <cfloat>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const float kPointEffectorMinScale = 0.0001f;

Object* PointEffector2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<PointEffector2D>(label);
}

// Where the force comes from: the shape's centre, the body's origin, or for
// the static ground the effector collider's own transform.
b2Vec2 PointEffectorSource2D(const EffectorContact& record, int source)
{
    if (source == kEffectorSelectCollider2D)
        return EffectorShapeCenter2D(*record.ownFixture, record.ownChildIndex);
    if (record.ownBody->GetType() != b2_staticBody)
        return record.ownBody->GetPosition();
    const Transform* transform = record.ownCollider->GetTransformPtr();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    return b2Vec2(position.x, position.y);
}
}

PointEffector2D::PointEffector2D(MemLabelIdentifier label)
    : ForceEffector2D(label, -10.0f), m_DistanceScale(1.0f), m_ForceSource(kEffectorSelectRigidbody2D), m_ForceMode(kEffectorForceConstant2D)
{
}

template<class TransferFunction>
void PointEffector2D::Transfer(TransferFunction& transfer)
{
    // Goes straight to Effector2D, so the force and drag fields are written here, with
    // m_DistanceScale between them. The order of these calls is the order of the data.
    Effector2D::Transfer(transfer);
    transfer.Transfer(m_ForceMagnitude, "m_ForceMagnitude");
    transfer.Transfer(m_ForceVariation, "m_ForceVariation");
    transfer.Transfer(m_DistanceScale, "m_DistanceScale");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_ForceSource, "m_ForceSource");
    transfer.Transfer(m_ForceTarget, "m_ForceTarget");
    transfer.Transfer(m_ForceMode, "m_ForceMode");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(PointEffector2D)
INSTANTIATE_OBJECT_TRANSFER(PointEffector2D)

void PointEffector2D::Reset()
{
    Effector2D::Reset();
    ResetForce();
    m_DistanceScale = 1.0f;
    m_ForceSource = kEffectorSelectRigidbody2D;
    m_ForceMode = kEffectorForceConstant2D;
}

void PointEffector2D::CheckConsistency()
{
    Effector2D::CheckConsistency();
    ClampForce();
    SetDistanceScale(m_DistanceScale);
    // The setters cast to a byte, so -1 is stored as 255; here such a source becomes the rigidbody
    // and such a mode the inverse square.
    if (m_ForceSource >= 2)
        m_ForceSource = kEffectorSelectRigidbody2D;
    if (m_ForceMode >= 3)
        m_ForceMode = kEffectorForceInverseSquared2D;
}

void PointEffector2D::SetDistanceScale(float scale)
{
    m_DistanceScale = ClampPhysics2DValue(scale, kPointEffectorMinScale, kMaxValue);
}

void PointEffector2D::FixedUpdate(float dt)
{
    // Drawn before the loop, so all contacts of one step share the same variation.
    const float magnitude = DrawForceMagnitude();
    for (const EffectorContact& record : GetContacts())
    {
        b2Body& body = *record.otherBody;
        const b2Vec2 source = PointEffectorSource2D(record, m_ForceSource);
        const b2Vec2 target = m_ForceTarget == kEffectorSelectCollider2D ? EffectorShapeCenter2D(*record.otherFixture, record.otherChildIndex)
                                                                         : body.GetWorldCenter();
        b2Vec2 direction = target - source;
        float distance = direction.Length();
        // With source and target on the same spot there is no direction to normalize: the
        // near-zero vector is kept, so the force is close to nothing and nothing is divided by
        // zero.
        if (distance >= FLT_EPSILON)
            direction *= 1.0f / distance;
        else
            distance = 0.0f;
        // The floor of 1 keeps the inverse modes from exceeding the drawn magnitude near the
        // source. With magnitude -10, scale 0.5 and distance 4, s is 2, giving -5 for inverse
        // linear and -2.5 for inverse squared; at distance 1, s is 1 and both give -10.
        const float s = std::max(1.0f, distance * m_DistanceScale);
        float strength = magnitude;
        if (m_ForceMode == kEffectorForceInverseLinear2D)
            strength = magnitude / s;
        else if (m_ForceMode == kEffectorForceInverseSquared2D)
            strength = magnitude / (s * s);
        // A collider target away from the centre of mass also makes the body turn.
        if (body.GetType() == b2_dynamicBody)
            body.ApplyForce(strength * direction, target, true);
        ApplyEffectorDrag2D(body, m_Drag, m_AngularDrag, dt);
    }
}

void RegisterClass_PointEffector2D()
{
    if (Object::GetClassRecord(ClassID_Effector2D) == nullptr)
        RegisterClassByID(ClassID_Effector2D);
    Object::RegisterClass(ClassID_PointEffector2D, ClassID_Effector2D, "PointEffector2D", sizeof(PointEffector2D), &PointEffector2DFactory,
                          false, true);
}
