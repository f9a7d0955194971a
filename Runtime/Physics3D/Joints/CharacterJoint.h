#pragma once
#include "Runtime/Physics3D/Joints/Joint.h"

// A limit: an angle in degrees (or a distance), its restitution, and its
// contact distance (degrees for angular limits).
struct SoftJointLimit
{
    float limit;
    float bounciness;
    float contactDistance;

    static const char* GetTypeString() { return "SoftJointLimit"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Stiffness and damping of a limit.
struct SoftJointLimitSpring
{
    float spring;
    float damper;

    static const char* GetTypeString() { return "SoftJointLimitSpring"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The limit record of class version 1, with its spring inside.
struct SoftJointLimitWithSpring
{
    float limit;
    float bounciness;
    float spring;
    float damper;

    static const char* GetTypeString() { return "SoftJointLimit_Orvix4"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Version-1 data: two limits with springs become the two limits and one
// spring (the larger spring and the larger damper).
void SplitOldJointLimits(const SoftJointLimitWithSpring& a, const SoftJointLimitWithSpring& b, SoftJointLimit& outA,
                         SoftJointLimit& outB, SoftJointLimitSpring& outSpring);
// Clamps both angles to [-180, 180] and swaps them when high is below low.
void SortJointTwistLimits(SoftJointLimit& low, SoftJointLimit& high);

// Class 144: a ball-and-socket joint with limited twist about the axis and
// limited swing about the swing axis and their cross product.
class CharacterJoint : public Joint
{
public:
    explicit CharacterJoint(MemLabelIdentifier label);
    ~CharacterJoint() override;

    ORVIX_DECLARE_CLASS_ID(CharacterJoint)
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    void CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    virtual void SetSwingAxis(const Vector3f& axis);

    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }
    SoftJointLimit GetLowTwistLimit() const { return m_LowTwistLimit; }
    SoftJointLimit GetHighTwistLimit() const { return m_HighTwistLimit; }
    SoftJointLimit GetSwing1Limit() const { return m_Swing1Limit; }
    SoftJointLimit GetSwing2Limit() const { return m_Swing2Limit; }
    SoftJointLimitSpring GetTwistLimitSpring() const { return m_TwistLimitSpring; }
    SoftJointLimitSpring GetSwingLimitSpring() const { return m_SwingLimitSpring; }
    bool GetEnableProjection() const { return m_EnableProjection; }
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    float GetProjectionAngle() const { return m_ProjectionAngle; }

    void SetLowTwistLimit(const SoftJointLimit& limit);
    void SetHighTwistLimit(const SoftJointLimit& limit);
    void SetSwing1Limit(const SoftJointLimit& limit);
    void SetSwing2Limit(const SoftJointLimit& limit);
    // Negative values are stored as 0; the kit gets them as given.
    void SetTwistLimitSpring(const SoftJointLimitSpring& spring);
    void SetSwingLimitSpring(const SoftJointLimitSpring& spring);
    void SetEnableProjection(bool value);
    // Stored clamped to [0, largest float].
    void SetProjectionDistance(float distance);
    // Stored clamped to [0, 180] degrees.
    void SetProjectionAngle(float angle);

private:
    void SetTwistLimit(const SoftJointLimit& limit, bool high);
    void SetSwingLimit(const SoftJointLimit& limit, bool second);

    Vector3f m_SwingAxis;
    SoftJointLimitSpring m_TwistLimitSpring;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimitSpring m_SwingLimitSpring;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
    bool m_EnableProjection;
    float m_ProjectionDistance;
    float m_ProjectionAngle; // degrees
};

void RegisterClass_CharacterJoint();
