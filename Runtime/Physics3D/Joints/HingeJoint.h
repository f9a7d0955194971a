#pragma once
#include "Runtime/Physics3D/Joints/Joint.h"

// Spring of a hinge (and a wheel's suspension): stiffness, damping, target angle in degrees.
struct JointSpring
{
    float spring;
    float damper;
    float targetPosition;

    static const char* GetTypeString() { return "JointSpring"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Target angular velocity in degrees per second, force limit, free spin when non-zero.
struct JointMotor
{
    float targetVelocity;
    float force;
    int freeSpin;

    static const char* GetTypeString() { return "JointMotor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Angles in degrees. The two reserved words travel with scripts only.
struct JointLimits
{
    float min;
    float minBounce;
    float reserved0;
    float max;
    float maxBounce;
    float reserved1;
    float contactDistance;

    static const char* GetTypeString() { return "JointLimits"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(JointLimits) == 28, "scripts copy JointLimits as seven words");

// Class 59: turns about the joint axis, with an optional limit and either a
// motor or a spring. A revolute kit joint without the spring; with it a D6
// joint whose twist alone moves, driven by the spring.
class HingeJoint : public Joint
{
public:
    explicit HingeJoint(MemLabelIdentifier label);
    ~HingeJoint() override;

    ORVIX_DECLARE_CLASS_ID(HingeJoint)
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Create() override;

    JointLimits GetLimits() const { return m_Limits; }
    JointSpring GetSpring() const { return m_Spring; }
    JointMotor GetMotor() const { return m_Motor; }
    bool GetUseLimits() const { return m_UseLimits; }
    bool GetUseMotor() const { return m_UseMotor; }
    bool GetUseSpring() const { return m_UseSpring; }
    void SetLimits(const JointLimits& limits);
    // Ignored while the spring is on.
    void SetMotor(const JointMotor& motor);
    // Ignored while the motor is on.
    void SetSpring(const JointSpring& spring);
    void SetUseLimits(bool value);
    void SetUseMotor(bool value);
    void SetUseSpring(bool value);
    // Degrees per second and degrees; 0 without a kit joint.
    float GetVelocity() const;
    float GetAngle() const;

private:
    bool IsD6() const;

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits;
    bool m_UseMotor;
    bool m_UseSpring;
};

void RegisterClass_HingeJoint();
