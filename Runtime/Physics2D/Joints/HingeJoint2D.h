#pragma once

#include "Runtime/Physics2D/Joints/Joint2D.h"

// Degrees.
struct JointAngleLimits2D
{
    float m_LowerAngle;
    float m_UpperAngle;

    JointAngleLimits2D() : m_LowerAngle(0.0f), m_UpperAngle(359.0f) {}
    JointAngleLimits2D(float lower, float upper) : m_LowerAngle(lower), m_UpperAngle(upper) {}
    static const char* GetTypeString() { return "JointAngleLimits2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerAngle, "m_LowerAngle");
        transfer.Transfer(m_UpperAngle, "m_UpperAngle");
    }
};

// World units.
struct JointTranslationLimits2D
{
    float m_LowerTranslation;
    float m_UpperTranslation;

    JointTranslationLimits2D() : m_LowerTranslation(0.0f), m_UpperTranslation(0.0f) {}
    JointTranslationLimits2D(float lower, float upper) : m_LowerTranslation(lower), m_UpperTranslation(upper) {}
    static const char* GetTypeString() { return "JointTranslationLimits2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
        transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
    }
};

// What a Box2D joint's limit is doing.
enum JointLimitState2D
{
    kJointLimitInactive2D = 0,
    kJointLimitAtLower2D = 1,
    kJointLimitAtUpper2D = 2,
    kJointLimitEqual2D = 3
};

// The rest angle between the bodies (radians) kept across re-creations that
// leave the connected body as it was; not serialized.
struct JointReferenceAngle2D
{
    bool saved = false;
    float angle = 0.0f;

    // Forget it, or keep the live joint's.
    void Keep(float liveReferenceAngle, bool haveJoint, bool forget);
    // The kept angle, else angle of B - angle of A as the bodies are now.
    float Take(const b2Body& bodyA, const b2Body& bodyB) const;
};

class b2RevoluteJoint;
class b2PrismaticJoint;

// What a hinge and a slider share: the motor and limit switches, the motor,
// the limits (TLimits) and the reference angle kept across re-creations.
// TB2Joint is the Box2D joint the class makes.
template<class TB2Joint, class TLimits>
class MotorizedJoint2D : public AnchoredJoint2D
{
public:
    void DestroyJoint(bool forgetReferenceAngle) override;

    void SetUseMotor(bool use);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseLimits(bool use);
    bool GetUseLimits() const { return m_UseLimits; }
    const JointMotor2D& GetMotor() const { return m_Motor; }
    const TLimits& GetLimits() const { return m_Limits; }

    // 0 without a joint; degrees.
    float GetReferenceAngle() const;
    float GetJointSpeed() const;

protected:
    explicit MotorizedJoint2D(MemLabelIdentifier label) : AnchoredJoint2D(label), m_UseMotor(false), m_UseLimits(false) {}

    TB2Joint* LiveJoint() const { return static_cast<TB2Joint*>(m_Joint); }
    void ResetMotorAndLimits();

    bool m_UseMotor;
    JointMotor2D m_Motor;
    bool m_UseLimits;
    TLimits m_Limits;
    JointReferenceAngle2D m_ReferenceAngle;
};

// Class 233: the bodies turn about a common point (a Box2D revolute joint),
// with an optional motor and angle limits.
class HingeJoint2D : public MotorizedJoint2D<b2RevoluteJoint, JointAngleLimits2D>
{
public:
    explicit HingeJoint2D(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(HingeJoint2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;

    // Clamped; turns the motor on.
    void SetMotor(const JointMotor2D& motor);
    // Clamped and stored as given; Box2D gets them ordered. Turns the limits on.
    void SetLimits(const JointAngleLimits2D& limits);

    // 0 without a joint; degrees.
    int GetLimitState() const;
    float GetJointAngle() const;
    float GetMotorTorque(float timeStep) const;
};

// Class 234: the bodies slide along one axis without turning against each
// other (a Box2D prismatic joint), with an optional motor and limits.
class SliderJoint2D : public MotorizedJoint2D<b2PrismaticJoint, JointTranslationLimits2D>
{
public:
    explicit SliderJoint2D(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(SliderJoint2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;

    // Degrees in the body's local space; a live joint is re-created with a fresh reference angle.
    void SetAngle(float degrees);
    float GetAngle() const { return m_Angle; }
    // The speed passes Box2D through the degree factor like an angular one.
    void SetMotor(const JointMotor2D& motor);
    // Clamped; the upper becomes at least the lower. Turns the limits on.
    void SetLimits(const JointTranslationLimits2D& limits);

    // 0 without a joint.
    int GetLimitState() const;
    float GetJointTranslation() const;
    float GetMotorForce(float timeStep) const;

private:
    float m_Angle;
};

void RegisterClass_HingeJoint2D();
void RegisterClass_SliderJoint2D();
