/*
 * Declares the stored state and interface of a joint whose six axes are set separately, plus the
 * drive record it uses. The limit and limit-spring types come from the character joint header, so
 * a change to them there reaches this class's data too. Members hold angles in degrees, and the
 * private apply methods convert and carry them to the kit joint once there is one. Getters read
 * the members and never ask the kit.
 */
#pragma once
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Physics3D/Joints/CharacterJoint.h"

// A drive: mode bit 1 turns the position spring on, bit 2 the velocity damper.
struct JointDrive
{
    // The bits combine: 0 is no drive, 3 is spring and damper together.
    int mode;
    // Goes to the kit as 0 while its mode bit is off, though the number stored here is kept.
    float positionSpring;
    float positionDamper;
    // Passed to the kit whatever the mode is.
    float maximumForce;

    static const char* GetTypeString() { return "JointDrive"; }
    // Carries its own version number, separate from that of the joint holding the drive.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Motion values of each axis (the kit's values).
enum ConfigurableJointMotion
{
    // These numbers are stored in data and cast directly to the kit's motion enum, so they must
    // not be renumbered.
    kJointMotionLocked = 0,
    kJointMotionLimited = 1,
    kJointMotionFree = 2
};

// Class 153: each linear and angular axis locked, limited or free, with
// limits, drives, a drive target, projection, frames given in world space
// and swapped bodies (own body as kit actor 1).
class ConfigurableJoint : public Joint
{
public:
    explicit ConfigurableJoint(MemLabelIdentifier label);
    ~ConfigurableJoint() override;

    ORVIX_DECLARE_CLASS_ID(ConfigurableJoint)
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    void CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    // Together with the main axis this orients the joint frame, and so decides which directions
    // the Y and Z settings refer to.
    virtual void SetSecondaryAxis(const Vector3f& axis);
    const Vector3f& GetSecondaryAxis() const { return m_SecondaryAxis; }

    // Setters of this group store the value as given and re-apply everything.
    void SetXMotion(int motion);
    void SetYMotion(int motion);
    void SetZMotion(int motion);
    void SetAngularXMotion(int motion);
    void SetAngularYMotion(int motion);
    void SetAngularZMotion(int motion);
    int GetXMotion() const { return m_XMotion; }
    int GetYMotion() const { return m_YMotion; }
    int GetZMotion() const { return m_ZMotion; }
    int GetAngularXMotion() const { return m_AngularXMotion; }
    int GetAngularYMotion() const { return m_AngularYMotion; }
    int GetAngularZMotion() const { return m_AngularZMotion; }
    void SetLinearLimitSpring(const SoftJointLimitSpring& v);
    // One spring serves both ends of the X range, and the YZ spring serves both swing limits.
    void SetAngularXLimitSpring(const SoftJointLimitSpring& v);
    void SetAngularYZLimitSpring(const SoftJointLimitSpring& v);
    SoftJointLimitSpring GetLinearLimitSpring() const { return m_LinearLimitSpring; }
    SoftJointLimitSpring GetAngularXLimitSpring() const { return m_AngularXLimitSpring; }
    SoftJointLimitSpring GetAngularYZLimitSpring() const { return m_AngularYZLimitSpring; }
    // A negative distance becomes 0 once applied, and 0 locks the linear axes whose motion is
    // limited.
    void SetLinearLimit(const SoftJointLimit& v);
    // Low and high trade places on applying when low is the larger.
    void SetLowAngularXLimit(const SoftJointLimit& v);
    void SetHighAngularXLimit(const SoftJointLimit& v);
    // The swing limits are symmetric: 40 allows 40 degrees to either side.
    void SetAngularYLimit(const SoftJointLimit& v);
    void SetAngularZLimit(const SoftJointLimit& v);
    SoftJointLimit GetLinearLimit() const { return m_LinearLimit; }
    SoftJointLimit GetLowAngularXLimit() const { return m_LowAngularXLimit; }
    SoftJointLimit GetHighAngularXLimit() const { return m_HighAngularXLimit; }
    SoftJointLimit GetAngularYLimit() const { return m_AngularYLimit; }
    SoftJointLimit GetAngularZLimit() const { return m_AngularZLimit; }
    void SetXDrive(const JointDrive& v);
    void SetYDrive(const JointDrive& v);
    void SetZDrive(const JointDrive& v);
    // This drive and the YZ drive act only while the rotation drive mode is 0.
    void SetAngularXDrive(const JointDrive& v);
    void SetAngularYZDrive(const JointDrive& v);
    // Acts only while the rotation drive mode is not 0; until then it is just stored.
    void SetSlerpDrive(const JointDrive& v);
    JointDrive GetXDrive() const { return m_XDrive; }
    JointDrive GetYDrive() const { return m_YDrive; }
    JointDrive GetZDrive() const { return m_ZDrive; }
    JointDrive GetAngularXDrive() const { return m_AngularXDrive; }
    JointDrive GetAngularYZDrive() const { return m_AngularYZDrive; }
    JointDrive GetSlerpDrive() const { return m_SlerpDrive; }
    void SetRotationDriveMode(int mode);
    int GetRotationDriveMode() const { return m_RotationDriveMode; }
    // Only 1 turns projection on; other values turn it off.
    void SetProjectionMode(int mode);
    int GetProjectionMode() const { return m_ProjectionMode; }
    void SetProjectionDistance(float distance);
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    void SetProjectionAngle(float degrees);
    float GetProjectionAngle() const { return m_ProjectionAngle; }

    // The target setters change only their part of the kit's drive target.
    void SetTargetPosition(const Vector3f& v);
    void SetTargetRotation(const Quaternionf& q);
    void SetTargetVelocity(const Vector3f& v);
    void SetTargetAngularVelocity(const Vector3f& v);
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    const Vector3f& GetTargetVelocity() const { return m_TargetVelocity; }
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }

    // Go through Create when active.
    void SetConfiguredInWorldSpace(bool value);
    bool GetConfiguredInWorldSpace() const { return m_ConfiguredInWorldSpace; }
    void SetSwapBodies(bool value);
    bool GetSwapBodies() const { return m_SwapBodies; }

private:
    // Corrects out-of-range limits in the members while sending them, which is why it is not
    // const.
    void ApplySettings();
    void ApplyIfMade();

    // The six motions hold ConfigurableJointMotion values as plain ints, the form in which they
    // are transferred.
    int m_XMotion;
    int m_YMotion;
    int m_ZMotion;
    int m_AngularXMotion;
    int m_AngularYMotion;
    int m_AngularZMotion;
    SoftJointLimitSpring m_LinearLimitSpring;
    SoftJointLimit m_LinearLimit; // limit is a distance
    SoftJointLimitSpring m_AngularXLimitSpring;
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimitSpring m_AngularYZLimitSpring;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    JointDrive m_XDrive;
    JointDrive m_YDrive;
    JointDrive m_ZDrive;
    JointDrive m_AngularYZDrive;
    JointDrive m_AngularXDrive;
    JointDrive m_SlerpDrive;
    int m_ProjectionMode;
    // How far the bodies may drift apart before the kit, with projection on, moves them back
    // together.
    float m_ProjectionDistance;
    float m_ProjectionAngle; // degrees
    int m_RotationDriveMode;
    bool m_ConfiguredInWorldSpace;
    bool m_SwapBodies;
    // The target pose is relative to the joint frame of kit actor 0, so swapping the bodies
    // changes what it means.
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetVelocity;
    Vector3f m_TargetAngularVelocity;
    // Zero after construction and Y after Reset.
    Vector3f m_SecondaryAxis;
};

void RegisterClass_ConfigurableJoint();
