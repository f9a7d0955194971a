/*
 * Implements a fixed or maximum length joint and a damped spring joint, both on Box2D's distance
 * joint. The serialized fields are the lasting state: setters store them first and then bring a
 * live joint into line, and CreateJoint builds a new joint from them. Rod, rope and spring differ
 * only in the minimum and maximum length and the stiffness, so a change from one to another has to
 * set all of these.
 */
#include "Runtime/Physics2D/Joints/DistanceJoint2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_distance_joint.h>
#include <cfloat>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const float kMinJointDistance2D = 0.005f;

Object* DistanceJoint2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<DistanceJoint2D>(label);
}

Object* SpringJoint2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<SpringJoint2D>(label);
}

float ClampJointDistance2D(float distance)
{
    return ClampPhysics2DValue(distance, kMinJointDistance2D, kJoint2DMaxValue);
}

// Box2D's one distance joint plays every part: a rod holds min = max =
// length, a rope only the maximum, a spring neither (min and max go to
// Box2D's own bounds) with its stiffness.
void MakeDistanceRod2D(b2DistanceJoint& joint, float length)
{
    // Box2D clamps each bound against the other. Shortening a rod from 5 to 2 without first
    // dropping the minimum would leave the maximum at 5, since SetMaxLength does not go below the
    // current minimum.
    joint.SetLength(length);
    joint.SetMinLength(0.0f); // lets the maximum go below the old minimum
    joint.SetMaxLength(length);
    joint.SetMinLength(length);
    joint.SetStiffness(0.0f);
    joint.SetDamping(0.0f);
}

void SetRodDefinition2D(b2DistanceJointDef& def, float length)
{
    def.length = def.minLength = def.maxLength = length;
    def.stiffness = def.damping = 0.0f;
}
}

// --- DistanceJoint2D -------------------------------------------------------------------------------

DistanceJoint2D::DistanceJoint2D(MemLabelIdentifier label) : AnchoredJoint2D(label), m_Distance(1.0f), m_MaxDistanceOnly(false) {}

template<class TransferFunction>
void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(DistanceJoint2D)
INSTANTIATE_OBJECT_TRANSFER(DistanceJoint2D)

void DistanceJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Distance = 1.0f;
    m_MaxDistanceOnly = false;
}

void DistanceJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Distance = ClampJointDistance2D(m_Distance);
}

void DistanceJoint2D::CreateJoint()
{
    if (!CanCreateJoint())
        return;
    b2DistanceJointDef def;
    if (m_MaxDistanceOnly)
    {
        // The definition's default stiffness of 0 leaves the maximum as the only bound that pulls,
        // so the anchors may come closer freely.
        def.length = def.maxLength = m_Distance;
        def.minLength = 0.0f;
    }
    else
        SetRodDefinition2D(def, m_Distance);
    CreateAnchoredJoint(def, def.localAnchorA, def.localAnchorB);
}

void DistanceJoint2D::SetDistance(float distance)
{
    m_Distance = ClampJointDistance2D(distance);
    b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(m_Joint);
    if (joint == nullptr)
        return;
    if (m_MaxDistanceOnly)
    {
        // A rope's minimum already sits at Box2D's lower bound, so the maximum can move either way
        // in one call.
        joint->SetLength(m_Distance);
        joint->SetMaxLength(m_Distance);
    }
    else
        MakeDistanceRod2D(*joint, m_Distance);
}

void DistanceJoint2D::SetMaxDistanceOnly(bool maxOnly)
{
    // An unchanged value spares the live joint a re-creation.
    if (maxOnly == m_MaxDistanceOnly)
        return;
    m_MaxDistanceOnly = maxOnly;
    if (m_Joint != nullptr)
        RecreateJoint(false);
}

// --- SpringJoint2D ---------------------------------------------------------------------------------

SpringJoint2D::SpringJoint2D(MemLabelIdentifier label)
    : AnchoredJoint2D(label), m_Distance(1.0f), m_DampingRatio(0.0f), m_Frequency(1.0f)
{
}

template<class TransferFunction>
void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
}

IMPLEMENT_OBJECT_SERIALIZE(SpringJoint2D)
INSTANTIATE_OBJECT_TRANSFER(SpringJoint2D)

void SpringJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Distance = 1.0f;
    m_DampingRatio = 0.0f;
    m_Frequency = 1.0f;
}

void SpringJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Distance = ClampJointDistance2D(m_Distance);
    // A frequency of 0 is legal and selects the rod; a damping ratio of 1 is critical damping.
    m_Frequency = ClampPhysics2DValue(m_Frequency, 0.0f, kJoint2DMaxValue);
    m_DampingRatio = ClampPhysics2DValue(m_DampingRatio, 0.0f, 1.0f);
}

void SpringJoint2D::CreateJoint()
{
    b2Body* bodyA;
    b2Body* bodyB;
    // Unlike DistanceJoint2D, the spring needs both bodies before its joint exists, because the
    // stiffness depends on their masses.
    if (!PrepareJointBodies(bodyA, bodyB))
        return;
    b2DistanceJointDef def;
    if (m_Frequency > 0.0f)
    {
        def.length = m_Distance;
        def.minLength = 0.0f;
        def.maxLength = FLT_MAX;
        // Turns hertz and ratio into stiffness and damping using the bodies' reduced mass. Two
        // dynamic bodies of mass 1 give 0.5; at 1 hertz and ratio 0.5 the stiffness is 0.5 * (2
        // pi)^2, about 19.7, and the damping 2 * 0.5 * 0.5 * 2 pi, about 3.14.
        b2LinearStiffness(def.stiffness, def.damping, m_Frequency, m_DampingRatio, bodyA, bodyB);
    }
    else
        SetRodDefinition2D(def, m_Distance);
    CreateAnchoredJoint(def, def.localAnchorA, def.localAnchorB);
}

void SpringJoint2D::ApplySpring()
{
    b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(m_Joint);
    if (joint == nullptr)
        return;
    // Written as a negation so that a NaN frequency also ends up as a rod, matching the else
    // branch in CreateJoint.
    if (!(m_Frequency > 0.0f))
    {
        MakeDistanceRod2D(*joint, m_Distance);
        return;
    }
    // The bounds must be opened again after a rod: Box2D ignores the stiffness while minimum and
    // maximum are equal.
    joint->SetLength(m_Distance);
    joint->SetMaxLength(FLT_MAX);
    joint->SetMinLength(0.0f);
    UpdateSpringStiffness();
}

// The stiffness is worked out from the bodies' masses, so it goes stale when a mass changes and
// this has to run again. A rod is left alone, keeping its stiffness of 0.
void SpringJoint2D::UpdateSpringStiffness()
{
    b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(m_Joint);
    if (joint == nullptr || !(m_Frequency > 0.0f))
        return;
    float stiffness, damping;
    b2LinearStiffness(stiffness, damping, m_Frequency, m_DampingRatio, joint->GetBodyA(), joint->GetBodyB());
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

void SpringJoint2D::SetDistance(float distance)
{
    m_Distance = ClampJointDistance2D(distance);
    ApplySpring();
}

void SpringJoint2D::SetDampingRatio(float ratio)
{
    m_DampingRatio = ClampPhysics2DValue(ratio, 0.0f, 1.0f);
    ApplySpring();
}

// Crossing 0 switches a live joint between rod and spring without re-creating it, which is why
// ApplySpring sets the bounds as well as the stiffness.
void SpringJoint2D::SetFrequency(float frequency)
{
    m_Frequency = ClampPhysics2DValue(frequency, 0.0f, kJoint2DMaxValue);
    ApplySpring();
}

void RegisterClass_DistanceJoint2D()
{
    // The parent's record has to exist before a class naming it is registered; the check keeps it
    // from being registered again.
    if (Object::GetClassRecord(ClassID_AnchoredJoint2D) == nullptr)
        RegisterClassByID(ClassID_AnchoredJoint2D);
    Object::RegisterClass(ClassID_DistanceJoint2D, ClassID_AnchoredJoint2D, "DistanceJoint2D", sizeof(DistanceJoint2D),
                          &DistanceJoint2DFactory, false, true);
}

void RegisterClass_SpringJoint2D()
{
    if (Object::GetClassRecord(ClassID_AnchoredJoint2D) == nullptr)
        RegisterClassByID(ClassID_AnchoredJoint2D);
    Object::RegisterClass(ClassID_SpringJoint2D, ClassID_AnchoredJoint2D, "SpringJoint2D", sizeof(SpringJoint2D), &SpringJoint2DFactory,
                          false, true);
}
