#pragma once
#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Physics3D/Joints/HingeJoint.h"
#include "Runtime/Physics3D/Wheels/WheelTireForce.h"

namespace physx
{
class PxVehicleNoDrive;
struct PxWheelQueryResult;
struct PxVec3;
}

// What a wheel stands on, as GetGroundHit fills it.
struct WheelGroundHit
{
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force;
    float forwardSlip;
    float sidewaysSlip;
    Collider* collider;
};

// Class 146: one wheel of the kit vehicle of the nearest Rigidbody on its
// game object or above. It has no shape: all wheels of a body are the slots
// of one vehicle, grown one slot at a time (at most 20); a removed wheel
// leaves its slot disabled for the next. Motor, brake and steer live only in
// the vehicle. Main thread.
class WheelCollider : public Collider
{
public:
    explicit WheelCollider(MemLabelIdentifier label);
    ~WheelCollider() override;

    ORVIX_DECLARE_CLASS_ID(WheelCollider)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetDefaults() override;
    bool SupportsMaterial() const override { return false; }
    bool SupportsIsTrigger() const override { return false; }
    Rigidbody* GetRigidbody() const override { return m_AttachedBody; }
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override {}
    void Cleanup() override;
    physx::PxShape* CreateIfNeeded() override;
    void TransformChanged(int mask) override;

    // In a vehicle slot of a body that has an actor and a vehicle.
    bool IsAttached() const;
    int GetWheelIndex() const { return m_WheelIndex; }
    void UpdateWheelLayerFilter();
    // Shares `mass` among the vehicle's enabled wheels (all wheels equally when a share is negative).
    static void RecomputeSprungMasses(Rigidbody& body, physx::PxVehicleNoDrive& vehicle, float mass);

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionSpring(const JointSpring& spring);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetSuspensionDistance(float distance);
    float GetForceAppPointDistance() const { return m_ForceAppPointDistance; }
    void SetForceAppPointDistance(float distance);
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    float GetWheelDampingRate() const { return m_WheelDampingRate; }
    void SetWheelDampingRate(float rate);
    const WheelFrictionCurve& GetForwardFriction() const { return m_Friction[0]; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_Friction[1]; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);

    // --- Vehicle-side values: nothing, 0 or false when not attached ------------------------------------
    void SetMotorTorque(float torque);
    float GetMotorTorque() const;
    void SetBrakeTorque(float torque);
    float GetBrakeTorque() const;
    void SetSteerAngle(float degrees);
    float GetSteerAngle() const;
    bool IsGrounded() const;
    bool GetGroundHit(WheelGroundHit& hit) const;
    // Left as passed when no body is attached.
    void GetWorldPose(Vector3f& position, Quaternionf& rotation) const;
    float GetRpm() const;
    float GetSprungMass() const;
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);

private:
    physx::PxVehicleNoDrive* Vehicle() const;
    const physx::PxWheelQueryResult* QueryResult() const;
    Rigidbody* FindRigidbody(const Rigidbody* ignore) const;
    // Where the wheel's transform sits relative to its body (scale ignored).
    void GetPoseRelativeToRigidbody(Vector3f& position, Quaternionf& rotation) const;
    void GetScaled(float& radius, float& distance, float& forcePoint) const;
    void ComputeWheelOffsets(const physx::PxVec3& travelDir, physx::PxVec3& centre, physx::PxVec3& forceApp) const;
    void SetupWheel(Rigidbody& body, physx::PxVehicleNoDrive& vehicle, uint32_t slot);
    void AddWheel(Rigidbody& body);
    // Offsets of this wheel's slot from the current settings.
    void WriteOffsets();
    void WriteSuspensionTravel();
    void WriteWheelData();
    void WakeBody();
    // The vehicle went with its scene: forget the slot without touching it.
    void Detach() { m_AttachedBody = nullptr; m_WheelIndex = -1; }
    friend class Rigidbody;

    Vector3f m_Center;
    float m_Radius;
    JointSpring m_SuspensionSpring;
    float m_SuspensionDistance;
    float m_ForceAppPointDistance;
    float m_Mass;
    float m_WheelDampingRate;
    WheelFrictionCurve m_Friction[2]; // forward, sideways: the tire function reads both in place
    Rigidbody* m_AttachedBody;
    int m_WheelIndex;
};

void RegisterClass_WheelCollider();
void InitializeClass_WheelCollider();
