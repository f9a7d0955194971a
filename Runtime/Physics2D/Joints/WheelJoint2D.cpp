/*
 * Joins a wheel body to a chassis body through a Box2D wheel joint, with a sprung suspension axis
 * and an optional motor. CreateJoint turns the stored settings into a definition, and the base
 * class makes the joint from it. Motor changes go straight to a live joint, while a new suspension
 * re-creates it. UpdateSpringStiffness refreshes the spring from the current masses before each
 * step, through the same helper that CreateJoint uses. Settings stay in degrees and hertz and are
 * converted on the way to Box2D.
 */
#include "Runtime/Physics2D/Joints/WheelJoint2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_wheel_joint.h>
#include <cmath>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const float kWheelPi2D = 3.1415927f;

Object* WheelJoint2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<WheelJoint2D>(label);
}
}

template<class TransferFunction>
void JointSuspension2D::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
    // Version 1 data has an axis in place of an angle. An axis of (0, 1) gives atan2 = pi/2 and so
    // 90 degrees, (1, 0) gives 0, and so does a zero vector; a non-finite axis falls back to the
    // default of 90.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // Older data kept the axis as a vector.
        Vector2f axis(0.0f, 0.0f);
        transfer.Transfer(axis, "m_LocalAxis");
        m_Angle = std::isfinite(axis.x) && std::isfinite(axis.y) ? std::atan2(axis.y, axis.x) * 0.5f / kWheelPi2D * 360.0f : 90.0f;
    }
    else
        transfer.Transfer(m_Angle, "m_Angle");
}

WheelJoint2D::WheelJoint2D(MemLabelIdentifier label) : AnchoredJoint2D(label), m_UseMotor(false) {}

template<class TransferFunction>
void WheelJoint2D::Transfer(TransferFunction& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_Suspension, "m_Suspension");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
}

IMPLEMENT_OBJECT_SERIALIZE(WheelJoint2D)
INSTANTIATE_OBJECT_TRANSFER(WheelJoint2D)

void WheelJoint2D::Reset()
{
    // The base call destroys the joint first, so the new defaults need not be sent to Box2D.
    AnchoredJoint2D::Reset();
    m_Suspension = JointSuspension2D();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
}

// Limits the stored values only and does not touch a live joint. A damping ratio of 1.5 given to
// SetSuspension stays 1.5, and reaches Box2D as such, until this runs and makes it 1.
void WheelJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Motor = ClampJointMotor2D(m_Motor);
    m_Suspension = JointSuspension2D(ClampPhysics2DValue(m_Suspension.m_DampingRatio, 0.0f, 1.0f),
                                     ClampPhysics2DValue(m_Suspension.m_Frequency, 0.0f, kJoint2DMaxValue),
                                     ClampPhysics2DValue(m_Suspension.m_Angle, -kJoint2DMaxValue, kJoint2DMaxValue));
}

void WheelJoint2D::CreateJoint()
{
    // Unlike the other joints, a wheel needs its connected body.
    if (!CanCreateJoint() || GetConnectedRigidbody() == nullptr)
        return;
    // The bodies are needed before the definition is filled, because the spring's stiffness
    // depends on their masses.
    b2Body* bodyA;
    b2Body* bodyB;
    if (!GetJointBodies(bodyA, bodyB))
        return;
    // The setters store values unclamped; only non-finite ones are kept from Box2D.
    b2WheelJointDef def;
    const float angle = FiniteJoint2DValue(m_Suspension.m_Angle, -kJoint2DMaxValue, kJoint2DMaxValue);
    // Degrees to radians: 90 becomes about 1.5708, an axis of (0, 1). Cosine and sine give the
    // unit vector Box2D expects, in body A's frame, so the suspension turns with that body.
    const float axis = angle / 360.0f * 2.0f * kWheelPi2D;
    def.localAxisA.Set(std::cos(axis), std::sin(axis));
    def.enableMotor = m_UseMotor;
    def.maxMotorTorque = FiniteJoint2DValue(m_Motor.m_MaximumMotorForce, 0.0f, kJoint2DMaxValue);
    // Speed is converted, so 360 degrees per second becomes about 6.283 radians per second; the
    // torque above is passed as it is. Both are filled even with the motor off, which lets
    // SetUseMotor just flip the switch later.
    def.motorSpeed = FiniteJoint2DValue(m_Motor.m_MotorSpeed, -kJoint2DMaxValue, kJoint2DMaxValue) * kJoint2DDegreesToRadians;
    SuspensionStiffness(bodyA, bodyB, def.stiffness, def.damping);
    CreateAnchoredJoint(def, def.localAnchorA, def.localAnchorB);
}

void WheelJoint2D::SuspensionStiffness(const b2Body* bodyA, const b2Body* bodyB, float& stiffness, float& damping) const
{
    // A frequency not above 0 leaves the axis free; a negative one would square into a positive
    // stiffness with a negative damping that pumps energy into the wheel.
    const float frequency = FiniteJoint2DValue(m_Suspension.m_Frequency, 0.0f, kJoint2DMaxValue);
    if (!(frequency > 0.0f))
    {
        stiffness = 0.0f;
        damping = 0.0f;
        return;
    }
    // Box2D uses the reduced mass of the pair. Two bodies of mass 1 give 0.5, so at 2 Hz and ratio
    // 0.7 the stiffness is about 79 and the damping about 8.8.
    b2LinearStiffness(stiffness, damping, frequency, FiniteJoint2DValue(m_Suspension.m_DampingRatio, 0.0f, 1.0f), bodyA, bodyB);
}

// Keeps the frequency as set when a body's mass changes; with a fixed stiffness, a heavier wheel
// would bounce more slowly.
void WheelJoint2D::UpdateSpringStiffness()
{
    b2WheelJoint* joint = static_cast<b2WheelJoint*>(m_Joint);
    if (joint == nullptr)
        return;
    float stiffness, damping;
    SuspensionStiffness(joint->GetBodyA(), joint->GetBodyB(), stiffness, damping);
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

void WheelJoint2D::SetSuspension(const JointSuspension2D& suspension)
{
    m_Suspension = suspension;
    // Box2D fixes the axis when the joint is made, so a changed angle needs a new joint.
    if (m_Joint != nullptr)
        RecreateJoint(false);
}

void WheelJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    if (m_Joint != nullptr)
        static_cast<b2WheelJoint*>(m_Joint)->EnableMotor(use);
}

// The switch is stored too, so the motor stays on when the joint is re-created.
void WheelJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    m_UseMotor = true;
    if (b2WheelJoint* joint = static_cast<b2WheelJoint*>(m_Joint))
    {
        joint->EnableMotor(true);
        joint->SetMotorSpeed(FiniteJoint2DValue(m_Motor.m_MotorSpeed, -kJoint2DMaxValue, kJoint2DMaxValue) * kJoint2DDegreesToRadians);
        joint->SetMaxMotorTorque(FiniteJoint2DValue(m_Motor.m_MaximumMotorForce, 0.0f, kJoint2DMaxValue));
    }
}

float WheelJoint2D::GetJointTranslation() const
{
    const b2WheelJoint* joint = static_cast<const b2WheelJoint*>(m_Joint);
    return joint != nullptr ? joint->GetJointTranslation() : 0.0f;
}

float WheelJoint2D::GetJointSpeed() const
{
    const b2WheelJoint* joint = static_cast<const b2WheelJoint*>(m_Joint);
    // Box2D reports radians per second: 2 becomes about 114.6 degrees per second.
    return joint != nullptr ? joint->GetJointAngularSpeed() * kJoint2DRadiansToDegrees : 0.0f;
}

float WheelJoint2D::GetMotorTorque(float timeStep) const
{
    const b2WheelJoint* joint = static_cast<const b2WheelJoint*>(m_Joint);
    if (joint == nullptr || !(timeStep >= kJoint2DMinTimeStep))
        return 0.0f;
    // An inverse step of 1 yields the raw motor impulse, and the division makes it a torque: 0.5
    // over a step of 0.02 is 25.
    return joint->GetMotorTorque(1.0f) / timeStep;
}

void RegisterClass_WheelJoint2D()
{
    if (Object::GetClassRecord(ClassID_AnchoredJoint2D) == nullptr)
        RegisterClassByID(ClassID_AnchoredJoint2D);
    Object::RegisterClass(ClassID_WheelJoint2D, ClassID_AnchoredJoint2D, "WheelJoint2D", sizeof(WheelJoint2D), &WheelJoint2DFactory, false,
                          true);
}
