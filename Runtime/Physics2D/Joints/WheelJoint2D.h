#pragma once

#include "Runtime/Physics2D/Joints/Joint2D.h"

// The damped spring along the suspension axis (degrees in the joint body's local space).
struct JointSuspension2D
{
    float m_DampingRatio;
    float m_Frequency; // hertz
    float m_Angle;

    JointSuspension2D() : m_DampingRatio(0.7f), m_Frequency(2.0f), m_Angle(90.0f) {}
    JointSuspension2D(float ratio, float frequency, float angle) : m_DampingRatio(ratio), m_Frequency(frequency), m_Angle(angle) {}
    static const char* GetTypeString() { return "JointSuspension2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Class 235: a wheel (the connected body) that slides along a suspension
// axis of the joint's body against a damped spring and turns freely about
// the anchor, optionally driven. Only made with a connected body.
class WheelJoint2D : public AnchoredJoint2D
{
public:
    explicit WheelJoint2D(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(WheelJoint2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;
    void UpdateSpringStiffness() override;

    // Stored as given (only the consistency check clamps); a live joint is re-created.
    void SetSuspension(const JointSuspension2D& suspension);
    const JointSuspension2D& GetSuspension() const { return m_Suspension; }
    void SetUseMotor(bool use);
    bool GetUseMotor() const { return m_UseMotor; }
    // Stored as given; turns the motor on.
    void SetMotor(const JointMotor2D& motor);
    const JointMotor2D& GetMotor() const { return m_Motor; }

    // 0 without a joint.
    float GetJointTranslation() const;
    float GetJointSpeed() const; // degrees per second
    float GetMotorTorque(float timeStep) const;

private:
    // The suspension's frequency and damping ratio as Box2D's stiffness and damping for these bodies.
    void SuspensionStiffness(const b2Body* bodyA, const b2Body* bodyB, float& stiffness, float& damping) const;

    JointSuspension2D m_Suspension;
    bool m_UseMotor;
    JointMotor2D m_Motor;
};

void RegisterClass_WheelJoint2D();
