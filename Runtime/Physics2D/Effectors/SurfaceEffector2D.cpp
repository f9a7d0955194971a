/*
 * Drives bodies along the surface they touch, as a conveyor belt does. Each fixed step walks the
 * effector's contacts, skips those without manifold points, derives a tangent from the contact
 * normal and replaces a dynamic body's velocity with the drawn speed along it. Loaded speeds pass
 * through the same clamping setters as those set at run time.
 */
#include "Runtime/Physics2D/Effectors/SurfaceEffector2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_shape.h>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const float kSurfaceEffectorMaxSpeed = 1000000.0f;

Object* SurfaceEffector2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<SurfaceEffector2D>(label);
}
}

SurfaceEffector2D::SurfaceEffector2D(MemLabelIdentifier label) : Effector2D(label), m_Speed(1.0f), m_SpeedVariation(0.0f) {}

template<class TransferFunction>
void SurfaceEffector2D::Transfer(TransferFunction& transfer)
{
    Effector2D::Transfer(transfer);
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_SpeedVariation, "m_SpeedVariation");
}

IMPLEMENT_OBJECT_SERIALIZE(SurfaceEffector2D)
INSTANTIATE_OBJECT_TRANSFER(SurfaceEffector2D)

void SurfaceEffector2D::Reset()
{
    Effector2D::Reset();
    m_Speed = 1.0f;
    m_SpeedVariation = 0.0f;
}

void SurfaceEffector2D::CheckConsistency()
{
    Effector2D::CheckConsistency();
    SetSpeed(m_Speed);
    SetSpeedVariation(m_SpeedVariation);
}

void SurfaceEffector2D::SetSpeed(float speed)
{
    m_Speed = ClampPhysics2DValue(speed, -kSurfaceEffectorMaxSpeed, kSurfaceEffectorMaxSpeed);
}

void SurfaceEffector2D::SetSpeedVariation(float variation)
{
    m_SpeedVariation = ClampPhysics2DValue(variation, -kSurfaceEffectorMaxSpeed, kSurfaceEffectorMaxSpeed);
}

void SurfaceEffector2D::FixedUpdate(float)
{
    for (const EffectorContact& record : GetContacts())
    {
        // Pairs without a Box2D contact, and trigger contacts (no manifold points), have no
        // surface normal: Box2D leaves the world manifold's normal unset without points.
        if (record.contact == nullptr || record.contact->GetManifold()->pointCount == 0)
            continue;
        const b2Contact& contact = *record.contact;
        const b2Fixture* fixtureA = contact.GetFixtureA();
        const b2Fixture* fixtureB = contact.GetFixtureB();
        // Box2D's world normal points from fixture A to fixture B, so it is flipped below when the
        // effector's own fixture is B.
        b2WorldManifold manifold;
        manifold.Initialize(contact.GetManifold(), fixtureA->GetBody()->GetTransform(), fixtureA->GetShape()->m_radius,
                            fixtureB->GetBody()->GetTransform(), fixtureB->GetShape()->m_radius);
        // The normal from the surface towards the other body.
        const b2Vec2 normal = record.ownIsA ? manifold.normal : -manifold.normal;
        // Drawn for each contact, so two bodies on one surface can get different speeds in the
        // same step.
        const float speed = m_Speed + m_SpeedVariation * m_Random.Draw();
        // The normal turned a quarter clockwise: at positive speed a body on top, with normal (0,
        // 1), moves towards +x, and one underneath, with normal (0, -1), towards -x.
        const b2Vec2 target(normal.y * speed, -normal.x * speed);
        b2Body& body = *record.otherBody;
        // Mass times the velocity difference makes the new velocity exactly the target, motion
        // along the normal included: mass 2 at (0.25, 0) with target (1, 0) takes an impulse of
        // (1.5, 0). At the centre of mass it adds no spin. If a body has several contacts, the
        // last one handled decides.
        if (body.GetType() == b2_dynamicBody)
            body.ApplyLinearImpulse(body.GetMass() * (target - body.GetLinearVelocity()), body.GetWorldCenter(), true);
    }
}

void RegisterClass_SurfaceEffector2D()
{
    if (Object::GetClassRecord(ClassID_Effector2D) == nullptr)
        RegisterClassByID(ClassID_Effector2D);
    Object::RegisterClass(ClassID_SurfaceEffector2D, ClassID_Effector2D, "SurfaceEffector2D", sizeof(SurfaceEffector2D),
                          &SurfaceEffector2DFactory, false, true);
}
