/*
 * Implements a hinge on Box2D's revolute joint and a slider on its prismatic joint, with the
 * motor, limit switch and reference angle handling shared in a template base. Setters store the
 * value first and then bring a live joint into line; CreateJoint builds a new joint from the
 * stored fields. The reference angle is carried from one joint to the next: it is saved when the
 * joint is destroyed and taken back on creation. Angles are kept in degrees here and converted to
 * radians for Box2D.
 */
#include "Runtime/Physics2D/Joints/HingeJoint2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_common.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <algorithm>
#include <cmath>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
Object* HingeJoint2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<HingeJoint2D>(label);
}

Object* SliderJoint2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<SliderJoint2D>(label);
}

// Symmetric because both angles and translations may be negative.
float ClampJointRange2D(float value)
{
    return ClampPhysics2DValue(value, -kJoint2DMaxValue, kJoint2DMaxValue);
}

// This Box2D enforces limits without naming their state: read it from the
// joint's position, within the solver's slop of either limit.
int LimitStateOf2D(bool enabled, float value, float lower, float upper, float slop)
{
    if (!enabled)
        return kJointLimitInactive2D;
    // Tested first: with limits this close together a value can be within the slop of both, and
    // the lower test would win.
    if (std::fabs(upper - lower) < 2.0f * slop)
        return kJointLimitEqual2D;
    // Values beyond a limit count as at it. With limits 0 and 1 and a slop of 0.01, 0.005 is at
    // the lower, 0.995 at the upper and 0.5 inactive.
    if (value <= lower + slop)
        return kJointLimitAtLower2D;
    if (value >= upper - slop)
        return kJointLimitAtUpper2D;
    return kJointLimitInactive2D;
}

float MotorOutput2D(float impulse, float timeStep)
{
    // Impulse over time is force, so 0.5 over a step of 0.02 gives 25. A step below the minimum
    // gives 0 rather than a huge result.
    return timeStep >= kJoint2DMinTimeStep ? impulse / timeStep : 0.0f;
}
}

// With neither a live joint nor a request to forget, an angle saved earlier stays valid, so
// destroying twice does not lose it.
void JointReferenceAngle2D::Keep(float liveReferenceAngle, bool haveJoint, bool forget)
{
    if (forget)
        saved = false;
    else if (haveJoint)
    {
        angle = liveReferenceAngle;
        saved = true;
    }
}

float JointReferenceAngle2D::Take(const b2Body& bodyA, const b2Body& bodyB) const
{
    // The saved angle holds the limits in place across a re-creation. Say A is at 0.25 and B was
    // at 1.0, so 0.75 was saved; with B now at 1.5 the joint angle is 0.5. Measuring afresh would
    // give 1.25, putting the joint angle back to 0 and shifting the limits with it.
    return saved ? angle : bodyB.GetAngle() - bodyA.GetAngle();
}

// --- MotorizedJoint2D -------------------------------------------------------------------------------

template<class TB2Joint, class TLimits>
void MotorizedJoint2D<TB2Joint, TLimits>::ResetMotorAndLimits()
{
    // Changes the fields alone; a live joint keeps its motor and limits until they are set again
    // or it is re-created.
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_Limits = TLimits();
}

template<class TB2Joint, class TLimits>
void MotorizedJoint2D<TB2Joint, TLimits>::DestroyJoint(bool forgetReferenceAngle)
{
    // Deleting the world took the joint with it: nothing is left to read.
    const TB2Joint* joint = GetPhysics2DWorld() != nullptr ? LiveJoint() : nullptr;
    // Has to come before the base call, which takes the joint down. If the world is gone, an angle
    // kept from before stays unless it is to be forgotten.
    m_ReferenceAngle.Keep(joint != nullptr ? joint->GetReferenceAngle() : 0.0f, joint != nullptr, forgetReferenceAngle);
    AnchoredJoint2D::DestroyJoint(forgetReferenceAngle);
}

template<class TB2Joint, class TLimits>
void MotorizedJoint2D<TB2Joint, TLimits>::SetUseMotor(bool use)
{
    // Stored even without a joint, so that the next CreateJoint picks it up.
    m_UseMotor = use;
    if (TB2Joint* joint = LiveJoint())
        joint->EnableMotor(use);
}

template<class TB2Joint, class TLimits>
void MotorizedJoint2D<TB2Joint, TLimits>::SetUseLimits(bool use)
{
    m_UseLimits = use;
    if (TB2Joint* joint = LiveJoint())
        joint->EnableLimit(use);
}

template<class TB2Joint, class TLimits>
float MotorizedJoint2D<TB2Joint, TLimits>::GetReferenceAngle() const
{
    const TB2Joint* joint = LiveJoint();
    return joint != nullptr ? joint->GetReferenceAngle() * kJoint2DRadiansToDegrees : 0.0f;
}

template<class TB2Joint, class TLimits>
float MotorizedJoint2D<TB2Joint, TLimits>::GetJointSpeed() const
{
    const TB2Joint* joint = LiveJoint();
    // The degree factor applies to the slider too, undoing the one its motor speed went through: a
    // slider motor speed of 90 is about 1.57 in Box2D and reads back as 90 once the joint moves
    // that fast.
    return joint != nullptr ? joint->GetJointSpeed() * kJoint2DRadiansToDegrees : 0.0f;
}

// The member bodies are defined in this file, so code elsewhere links to these instantiations.
// They must follow the definitions above, as members defined later would be left out; other
// template arguments need a line of their own.
template class MotorizedJoint2D<b2RevoluteJoint, JointAngleLimits2D>;
template class MotorizedJoint2D<b2PrismaticJoint, JointTranslationLimits2D>;

// --- HingeJoint2D ----------------------------------------------------------------------------------

HingeJoint2D::HingeJoint2D(MemLabelIdentifier label) : MotorizedJoint2D(label) {}

template<class TransferFunction>
void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    // Calls AnchoredJoint2D directly, so the shared motor and limit fields are written here. The
    // limits go under the name m_AngleLimits, not the field's own, and each bool is followed by
    // Align because wider data comes next.
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_AngleLimits");
}

IMPLEMENT_OBJECT_SERIALIZE(HingeJoint2D)
INSTANTIATE_OBJECT_TRANSFER(HingeJoint2D)

void HingeJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    ResetMotorAndLimits();
}

void HingeJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Motor = ClampJointMotor2D(m_Motor);
    m_Limits = JointAngleLimits2D(ClampJointRange2D(m_Limits.m_LowerAngle), ClampJointRange2D(m_Limits.m_UpperAngle));
}

void HingeJoint2D::CreateJoint()
{
    b2Body* bodyA;
    b2Body* bodyB;
    if (!PrepareJointBodies(bodyA, bodyB))
        return;
    b2RevoluteJointDef def;
    def.enableLimit = m_UseLimits;
    // Box2D expects lower <= upper. Limits of 90 and -45 degrees become about -0.785 and 1.571
    // radians, while m_Limits keeps the order given.
    const float lower = m_Limits.m_LowerAngle * kJoint2DDegreesToRadians;
    const float upper = m_Limits.m_UpperAngle * kJoint2DDegreesToRadians;
    def.lowerAngle = std::min(lower, upper);
    def.upperAngle = std::max(lower, upper);
    def.enableMotor = m_UseMotor;
    def.motorSpeed = m_Motor.m_MotorSpeed * kJoint2DDegreesToRadians;
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    // With no angle saved this reads both bodies' present angles, one reason they are fetched
    // before the joint is made.
    def.referenceAngle = m_ReferenceAngle.Take(*bodyA, *bodyB);
    CreateAnchoredJoint(def, def.localAnchorA, def.localAnchorB);
}

void HingeJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = ClampJointMotor2D(motor);
    m_UseMotor = true;
    if (b2RevoluteJoint* joint = LiveJoint())
    {
        joint->EnableMotor(true);
        joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kJoint2DDegreesToRadians);
        joint->SetMaxMotorTorque(m_Motor.m_MaximumMotorForce);
    }
}

void HingeJoint2D::SetLimits(const JointAngleLimits2D& limits)
{
    m_Limits = JointAngleLimits2D(ClampJointRange2D(limits.m_LowerAngle), ClampJointRange2D(limits.m_UpperAngle));
    m_UseLimits = true;
    if (b2RevoluteJoint* joint = LiveJoint())
    {
        joint->EnableLimit(true);
        const float lower = m_Limits.m_LowerAngle * kJoint2DDegreesToRadians;
        const float upper = m_Limits.m_UpperAngle * kJoint2DDegreesToRadians;
        joint->SetLimits(std::min(lower, upper), std::max(lower, upper));
    }
}

int HingeJoint2D::GetLimitState() const
{
    const b2RevoluteJoint* joint = LiveJoint();
    if (joint == nullptr)
        return kJointLimitInactive2D;
    // Compares against the limits held by the joint, which are sorted and in radians, not against
    // m_Limits.
    return LimitStateOf2D(joint->IsLimitEnabled(), joint->GetJointAngle(), joint->GetLowerLimit(), joint->GetUpperLimit(), b2_angularSlop);
}

float HingeJoint2D::GetJointAngle() const
{
    const b2RevoluteJoint* joint = LiveJoint();
    return joint != nullptr ? joint->GetJointAngle() * kJoint2DRadiansToDegrees : 0.0f;
}

float HingeJoint2D::GetMotorTorque(float timeStep) const
{
    const b2RevoluteJoint* joint = LiveJoint();
    // Box2D's answer is the motor impulse times the inverse step.
    return joint != nullptr ? MotorOutput2D(joint->GetMotorTorque(1.0f), timeStep) : 0.0f;
}

// --- SliderJoint2D ---------------------------------------------------------------------------------

SliderJoint2D::SliderJoint2D(MemLabelIdentifier label) : MotorizedJoint2D(label), m_Angle(0.0f) {}

template<class TransferFunction>
void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    transfer.SetVersion(2);
    // The correction below works on the value just read, so it has to follow this line. A version
    // 1 angle of 0 becomes 90, which CreateJoint turns into the axis (0, 1).
    transfer.Transfer(m_Angle, "m_Angle");
    // The axis used to be measured from the body's local y axis.
    if (transfer.IsVersionSmallerOrEqual(1))
        m_Angle += 90.0f;
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_TranslationLimits");
}

IMPLEMENT_OBJECT_SERIALIZE(SliderJoint2D)
INSTANTIATE_OBJECT_TRANSFER(SliderJoint2D)

void SliderJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Angle = 0.0f;
    ResetMotorAndLimits();
}

void SliderJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Motor = ClampJointMotor2D(m_Motor);
    const float lower = ClampJointRange2D(m_Limits.m_LowerTranslation);
    // The upper limit is raised, not swapped: 5 and 2 become 5 and 5.
    m_Limits = JointTranslationLimits2D(lower, std::max(lower, ClampJointRange2D(m_Limits.m_UpperTranslation)));
    m_Angle = ClampJointRange2D(m_Angle);
}

void SliderJoint2D::CreateJoint()
{
    b2Body* bodyA;
    b2Body* bodyB;
    if (!PrepareJointBodies(bodyA, bodyB))
        return;
    b2PrismaticJointDef def;
    const float axis = m_Angle * kJoint2DDegreesToRadians;
    // Cosine and sine give the unit axis: 0 degrees is (1, 0).
    def.localAxisA.Set(std::cos(axis), std::sin(axis));
    def.referenceAngle = m_ReferenceAngle.Take(*bodyA, *bodyB);
    def.enableLimit = m_UseLimits;
    // SetLimits and CheckConsistency leave the limits ordered; this also covers fields that come
    // straight from Transfer.
    def.lowerTranslation = std::min(m_Limits.m_LowerTranslation, m_Limits.m_UpperTranslation);
    def.upperTranslation = std::max(m_Limits.m_LowerTranslation, m_Limits.m_UpperTranslation);
    def.enableMotor = m_UseMotor;
    def.maxMotorForce = m_Motor.m_MaximumMotorForce;
    def.motorSpeed = m_Motor.m_MotorSpeed * kJoint2DDegreesToRadians;
    CreateAnchoredJoint(def, def.localAnchorA, def.localAnchorB);
}

void SliderJoint2D::SetAngle(float degrees)
{
    m_Angle = ClampJointRange2D(degrees);
    // Box2D fixes the axis at creation, so a live joint has to be rebuilt. Passing true drops the
    // saved reference angle, and the bodies' present relative angle becomes the new rest.
    if (m_Joint != nullptr)
        RecreateJoint(true);
}

void SliderJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = ClampJointMotor2D(motor);
    m_UseMotor = true;
    if (b2PrismaticJoint* joint = LiveJoint())
    {
        joint->EnableMotor(true);
        joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kJoint2DDegreesToRadians);
        joint->SetMaxMotorForce(m_Motor.m_MaximumMotorForce);
    }
}

void SliderJoint2D::SetLimits(const JointTranslationLimits2D& limits)
{
    const float lower = ClampJointRange2D(limits.m_LowerTranslation);
    m_Limits = JointTranslationLimits2D(lower, std::max(lower, ClampJointRange2D(limits.m_UpperTranslation)));
    m_UseLimits = true;
    if (b2PrismaticJoint* joint = LiveJoint())
    {
        joint->EnableLimit(true);
        // Needs no sorting as in the hinge, since the upper limit was already raised to at least
        // the lower.
        joint->SetLimits(m_Limits.m_LowerTranslation, m_Limits.m_UpperTranslation);
    }
}

int SliderJoint2D::GetLimitState() const
{
    const b2PrismaticJoint* joint = LiveJoint();
    if (joint == nullptr)
        return kJointLimitInactive2D;
    return LimitStateOf2D(joint->IsLimitEnabled(), joint->GetJointTranslation(), joint->GetLowerLimit(), joint->GetUpperLimit(),
                          b2_linearSlop);
}

float SliderJoint2D::GetJointTranslation() const
{
    const b2PrismaticJoint* joint = LiveJoint();
    // A length in world units, so the degree factor used for speeds does not apply.
    return joint != nullptr ? joint->GetJointTranslation() : 0.0f;
}

float SliderJoint2D::GetMotorForce(float timeStep) const
{
    const b2PrismaticJoint* joint = LiveJoint();
    // An inverse step of 1 makes Box2D return the bare impulse, leaving the division and the check
    // for tiny steps to MotorOutput2D.
    return joint != nullptr ? MotorOutput2D(joint->GetMotorForce(1.0f), timeStep) : 0.0f;
}

void RegisterClass_HingeJoint2D()
{
    if (Object::GetClassRecord(ClassID_AnchoredJoint2D) == nullptr)
        RegisterClassByID(ClassID_AnchoredJoint2D);
    Object::RegisterClass(ClassID_HingeJoint2D, ClassID_AnchoredJoint2D, "HingeJoint2D", sizeof(HingeJoint2D), &HingeJoint2DFactory, false,
                          true);
}

void RegisterClass_SliderJoint2D()
{
    if (Object::GetClassRecord(ClassID_AnchoredJoint2D) == nullptr)
        RegisterClassByID(ClassID_AnchoredJoint2D);
    Object::RegisterClass(ClassID_SliderJoint2D, ClassID_AnchoredJoint2D, "SliderJoint2D", sizeof(SliderJoint2D), &SliderJoint2DFactory,
                          false, true);
}
