#pragma once
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"

// Class 75: pushes the Rigidbody of its own game object in every fixed step
// with a world force and torque and a force and torque in the body's space.
class ConstantForce : public Behaviour
{
public:
    explicit ConstantForce(MemLabelIdentifier label);
    ~ConstantForce() override;

    ORVIX_DECLARE_CLASS_ID(ConstantForce)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void FixedUpdate() override;

    // Stored only; the next fixed step applies them.
    void SetForce(const Vector3f& v) { m_Force = v; }
    const Vector3f& GetForce() const { return m_Force; }
    void SetRelativeForce(const Vector3f& v) { m_RelativeForce = v; }
    const Vector3f& GetRelativeForce() const { return m_RelativeForce; }
    void SetTorque(const Vector3f& v) { m_Torque = v; }
    const Vector3f& GetTorque() const { return m_Torque; }
    void SetRelativeTorque(const Vector3f& v) { m_RelativeTorque = v; }
    const Vector3f& GetRelativeTorque() const { return m_RelativeTorque; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    Vector3f m_Force;
    Vector3f m_RelativeForce;
    Vector3f m_Torque;
    Vector3f m_RelativeTorque;
    BehaviourListNode m_FixedUpdateNode;
};

void RegisterClass_ConstantForce();
