/*
 * Turns a direction and a randomly varied magnitude into one world-space force per fixed step and
 * applies it to the contacts that Effector2D has recorded. Drag follows the force for the same
 * record. Transfer fills the fields without clamping, so CheckConsistency is what brings loaded
 * values into range, through the same clamps as the setters.
 */
#include "Runtime/Physics2D/Effectors/AreaEffector2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_shape.h>
#include <cmath>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const float kAreaEffectorMaxDirection = 359.9999f;
const float kAreaEffectorDegreesToRadians = 0.0174533f;

Object* AreaEffector2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<AreaEffector2D>(label);
}

}

b2Vec2 EffectorShapeCenter2D(const b2Fixture& fixture, int childIndex)
{
    b2AABB bounds;
    fixture.GetShape()->ComputeAABB(&bounds, fixture.GetBody()->GetTransform(), childIndex);
    // Bounds from (1, 2) to (3, 6) give (2, 4).
    return 0.5f * (bounds.lowerBound + bounds.upperBound);
}

AreaEffector2D::AreaEffector2D(MemLabelIdentifier label) : ForceEffector2D(label, 10.0f), m_ForceDirection(0.0f) {}

template<class TransferFunction>
void AreaEffector2D::Transfer(TransferFunction& transfer)
{
    Effector2D::Transfer(transfer);
    transfer.Transfer(m_ForceDirection, "m_ForceDirection");
    transfer.Transfer(m_ForceMagnitude, "m_ForceMagnitude");
    transfer.Transfer(m_ForceVariation, "m_ForceVariation");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_ForceTarget, "m_ForceTarget");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(AreaEffector2D)
INSTANTIATE_OBJECT_TRANSFER(AreaEffector2D)

void AreaEffector2D::Reset()
{
    Effector2D::Reset();
    m_ForceDirection = 0.0f;
    ResetForce();
}

void AreaEffector2D::CheckConsistency()
{
    Effector2D::CheckConsistency();
    SetForceDirection(m_ForceDirection);
    ClampForce();
}

void AreaEffector2D::SetForceDirection(float degrees)
{
    m_ForceDirection = ClampPhysics2DValue(degrees, -kAreaEffectorMaxDirection, kAreaEffectorMaxDirection);
}

void AreaEffector2D::FixedUpdate(float dt)
{
    const float magnitude = DrawForceMagnitude();
    const float angle = m_ForceDirection * kAreaEffectorDegreesToRadians;
    // Magnitude 10 with variation 5 and a draw of 0.5 gives 12.5; at 90 degrees the force is then
    // about (0, 12.5).
    const b2Vec2 force(std::cos(angle) * magnitude, std::sin(angle) * magnitude);
    // Runs per record, not per body: a body touching through two fixture pairs has two records and
    // gets force and drag twice.
    for (const EffectorContact& record : GetContacts())
    {
        b2Body& body = *record.otherBody;
        if (body.GetType() == b2_dynamicBody)
        {
            // A push at the shape's centre can also turn the body, while one at the centre of mass
            // cannot. Any target other than kEffectorSelectRigidbody2D takes the shape's centre.
            if (m_ForceTarget != kEffectorSelectRigidbody2D)
                body.ApplyForce(force, EffectorShapeCenter2D(*record.otherFixture, record.otherChildIndex), true);
            else
                body.ApplyForceToCenter(force, true);
        }
        // Stands outside the dynamic test, so kinematic bodies are slowed too; static ones return
        // early inside.
        ApplyEffectorDrag2D(body, m_Drag, m_AngularDrag, dt);
    }
}

void RegisterClass_AreaEffector2D()
{
    if (Object::GetClassRecord(ClassID_Effector2D) == nullptr)
        RegisterClassByID(ClassID_Effector2D);
    Object::RegisterClass(ClassID_AreaEffector2D, ClassID_Effector2D, "AreaEffector2D", sizeof(AreaEffector2D), &AreaEffector2DFactory,
                          false, true);
}
