/*
 * Judges contacts against the platform's own up direction, which turns with its body or transform.
 * The same rule runs when a contact begins and before each solve: it first decides whether a
 * one-way platform holds the other body, then whether the contact is on a side and loses friction
 * or bounce. Its results are written to the Box2D contact itself. A changed setting therefore ends
 * the recorded contacts and refilters the colliders, so that new contacts start under the new
 * rule.
 */
#include "Runtime/Physics2D/Effectors/PlatformEffector2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_contact_manager.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_shape.h>
#include <box2d/b2_world.h>
#include <cfloat>
#include <cmath>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const float kPlatformMaxSideAngle = 89.9999f;
const float kPlatformDegreesToRadians = 0.0174533f;
// Relative speed along the platform's up below which a contact point holds.
const float kPlatformPassSpeed = 0.005f;

Object* PlatformEffector2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<PlatformEffector2D>(label);
}

// The platform's angle: its body's, or for the static ground its collider's transform.
float PlatformAngle2D(const EffectorContact& record)
{
    // A static body's angle is not used; the collider's transform supplies the rotation instead,
    // or 0 when there is none.
    if (record.ownBody->GetType() != b2_staticBody)
        return record.ownBody->GetAngle();
    const Transform* transform = record.ownCollider->GetTransformPtr();
    return transform != nullptr ? Physics2DAngleOfRotation(transform->GetRotation()) : 0.0f;
}
}

PlatformEffector2D::PlatformEffector2D(MemLabelIdentifier label)
    : Effector2D(label), m_OneWay(true), m_SideFriction(false), m_SideBounce(false), m_SideAngleVariance(0.0f)
{
}

template<class TransferFunction>
void PlatformEffector2D::Transfer(TransferFunction& transfer)
{
    Effector2D::Transfer(transfer);
    transfer.Transfer(m_OneWay, "m_OneWay");
    transfer.Transfer(m_SideFriction, "m_SideFriction");
    transfer.Transfer(m_SideBounce, "m_SideBounce");
    // The three bools are single bytes, so the stream is aligned again before the float.
    transfer.Align();
    transfer.Transfer(m_SideAngleVariance, "m_SideAngleVariance");
}

IMPLEMENT_OBJECT_SERIALIZE(PlatformEffector2D)
INSTANTIATE_OBJECT_TRANSFER(PlatformEffector2D)

void PlatformEffector2D::Reset()
{
    Effector2D::Reset();
    m_OneWay = true;
    m_SideFriction = false;
    m_SideBounce = false;
    m_SideAngleVariance = 0.0f;
}

void PlatformEffector2D::CheckConsistency()
{
    Effector2D::CheckConsistency();
    m_SideAngleVariance = ClampPhysics2DValue(m_SideAngleVariance, 0.0f, kPlatformMaxSideAngle);
}

void PlatformEffector2D::RefilterColliders()
{
    b2World* world = GetPhysics2DWorld();
    // Contacts ended here come back only through the refilter, which a disabled effector does not run.
    if (world == nullptr || !GetEnabled())
        return;
    // A copy is needed because Destroy reports the end to the listener, and HandleEndContact then
    // erases from the very list that GetContacts returns.
    dynamic_array<b2Contact*> contacts(kMemTempAlloc);
    for (const EffectorContact& record : GetContacts())
    {
        if (record.contact != nullptr)
            contacts.push_back(record.contact);
    }
    // This Box2D offers no way to end a contact but its contact manager; ending a
    // touching contact reports it to the listener, which drops its records.
    b2ContactManager& contactManager = const_cast<b2ContactManager&>(world->GetContactManager());
    for (b2Contact* contact : contacts)
    {
        // Looks the pointer up among the live contacts before using it, since ending an earlier
        // one may have removed it too. Until it is found it is just compared, never dereferenced.
        for (b2Contact* live = contactManager.m_contactList; live != nullptr; live = live->GetNext())
        {
            if (live == contact)
            {
                contactManager.Destroy(contact);
                // Leaving at once is required: live is the contact just destroyed, and reading its
                // next pointer would touch freed memory.
                break;
            }
        }
    }
    Effector2D::RefilterColliders();
}

void PlatformEffector2D::SetOneWay(bool oneWay)
{
    // The field has to be set before the refilter, so that contacts made afterwards are judged by
    // the new value. The other setters keep the same order.
    m_OneWay = oneWay;
    RefilterColliders();
}

void PlatformEffector2D::SetSideFriction(bool friction)
{
    m_SideFriction = friction;
    RefilterColliders();
}

void PlatformEffector2D::SetSideBounce(bool bounce)
{
    m_SideBounce = bounce;
    RefilterColliders();
}

void PlatformEffector2D::SetSideAngleVariance(float degrees)
{
    m_SideAngleVariance = ClampPhysics2DValue(degrees, 0.0f, kPlatformMaxSideAngle);
    RefilterColliders();
}

void PlatformEffector2D::ApplyPlatformRule(const EffectorContact& record) const
{
    // Pairs without a Box2D contact have no manifold to judge, nor anything to disable.
    if ((!m_OneWay && m_SideFriction && m_SideBounce) || record.contact == nullptr)
        return;
    b2Contact& contact = *record.contact;
    const b2Fixture* fixtureA = contact.GetFixtureA();
    const b2Fixture* fixtureB = contact.GetFixtureB();
    b2WorldManifold manifold;
    manifold.Initialize(contact.GetManifold(), fixtureA->GetBody()->GetTransform(), fixtureA->GetShape()->m_radius,
                        fixtureB->GetBody()->GetTransform(), fixtureB->GetShape()->m_radius);
    const float angle = PlatformAngle2D(record);
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    if (m_OneWay)
    {
        // World direction of the platform's up: (0, 1) at angle 0 and (-1, 0) at 90 degrees.
        const b2Vec2 up(-s, c);
        bool holds = false;
        // One holding point is enough to keep the whole contact. With no manifold points nothing
        // holds and the contact is disabled.
        for (int i = 0; i < contact.GetManifold()->pointCount && !holds; ++i)
        {
            const b2Vec2 p = manifold.points[i];
            const b2Vec2 relative = record.otherBody->GetLinearVelocityFromWorldPoint(p) - record.ownBody->GetLinearVelocityFromWorldPoint(p);
            // A body rising at 1 relative to the platform passes, one falling at 1 gives -1 and is
            // caught, and one at rest gives 0 and stays held. The small margin keeps solver jitter
            // from dropping a resting body.
            holds = b2Dot(relative, up) < kPlatformPassSpeed;
        }
        // Box2D enables a contact again on each update, so this verdict lasts one step and has to
        // be given anew before the next solve.
        contact.SetEnabled(holds);
        if (!holds)
            return;
    }
    if (m_SideFriction && m_SideBounce)
        return;
    // The normal from the platform towards the other collider, and its height in the platform's frame.
    const b2Vec2 normal = record.ownIsA ? manifold.normal : -manifold.normal;
    // This is the dot product of normal and up. On a platform turned by 90 degrees, a normal of
    // (-1, 0) gives 1 and counts as the top.
    const float y = c * normal.y - s * normal.x;
    // A variance of 10 gives about 0.1745, so a height of 0.1 is a side and 0.5 is not. The
    // epsilon keeps the limit above 0, so an exactly sideways normal is still a side when the
    // variance is 0.
    const float limit = m_SideAngleVariance * kPlatformDegreesToRadians + FLT_EPSILON;
    if (y >= limit || y <= -limit)
    {
        // Friction and restitution set on a contact stay there, so a contact that has moved from
        // the side to the top or bottom must get its mixed fixture values back.
        contact.ResetFriction();
        contact.ResetRestitution();
        return;
    }
    if (!m_SideFriction)
        contact.SetFriction(0.0f);
    if (!m_SideBounce)
        contact.SetRestitution(0.0f);
}

void RegisterClass_PlatformEffector2D()
{
    if (Object::GetClassRecord(ClassID_Effector2D) == nullptr)
        RegisterClassByID(ClassID_Effector2D);
    Object::RegisterClass(ClassID_PlatformEffector2D, ClassID_Effector2D, "PlatformEffector2D", sizeof(PlatformEffector2D),
                          &PlatformEffector2DFactory, false, true);
}
