#pragma once

#include "Runtime/Physics2D/Joint2D.h"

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

// Class 233: the bodies turn about a common point (a Box2D revolute joint),
// with an optional motor and angle limits.
class HingeJoint2D : public AnchoredJoint2D
{
public:
    explicit HingeJoint2D(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(HingeJoint2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;
    void DestroyJoint(bool forgetReferenceAngle) override;

    void SetUseMotor(bool use);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseLimits(bool use);
    bool GetUseLimits() const { return m_UseLimits; }
    // Clamped; turns the motor on.
    void SetMotor(const JointMotor2D& motor);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    // Clamped and stored as given; Box2D gets them ordered. Turns the limits on.
    void SetLimits(const JointAngleLimits2D& limits);
    const JointAngleLimits2D& GetLimits() const { return m_AngleLimits; }

    // 0 without a joint; degrees.
    int GetLimitState() const;
    float GetReferenceAngle() const;
    float GetJointAngle() const;
    float GetJointSpeed() const;
    float GetMotorTorque(float timeStep) const;

private:
    bool m_UseMotor;
    JointMotor2D m_Motor;
    bool m_UseLimits;
    JointAngleLimits2D m_AngleLimits;
    JointReferenceAngle2D m_ReferenceAngle;
};

// Class 234: the bodies slide along one axis without turning against each
// other (a Box2D prismatic joint), with an optional motor and limits.
class SliderJoint2D : public AnchoredJoint2D
{
public:
    explicit SliderJoint2D(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(SliderJoint2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;
    void DestroyJoint(bool forgetReferenceAngle) override;

    // Degrees in the body's local space; a live joint is re-created with a fresh reference angle.
    void SetAngle(float degrees);
    float GetAngle() const { return m_Angle; }
    void SetUseMotor(bool use);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseLimits(bool use);
    bool GetUseLimits() const { return m_UseLimits; }
    // The speed passes Box2D through the degree factor like an angular one.
    void SetMotor(const JointMotor2D& motor);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    // Clamped; the upper becomes at least the lower. Turns the limits on.
    void SetLimits(const JointTranslationLimits2D& limits);
    const JointTranslationLimits2D& GetLimits() const { return m_TranslationLimits; }

    // 0 without a joint.
    int GetLimitState() const;
    float GetReferenceAngle() const;
    float GetJointTranslation() const;
    float GetJointSpeed() const;
    float GetMotorForce(float timeStep) const;

private:
    float m_Angle;
    bool m_UseMotor;
    JointMotor2D m_Motor;
    bool m_UseLimits;
    JointTranslationLimits2D m_TranslationLimits;
    JointReferenceAngle2D m_ReferenceAngle;
};

void RegisterClass_HingeJoint2D();
void RegisterClass_SliderJoint2D();
