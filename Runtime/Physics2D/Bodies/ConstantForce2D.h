#pragma once

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// Class 246 (abstract): a behaviour run in the fixed-step behaviour pass
// (order -1, before the 2D step) while it is enabled and active.
class PhysicsUpdateBehaviour2D : public Behaviour
{
public:
    explicit PhysicsUpdateBehaviour2D(MemLabelIdentifier label);
    ~PhysicsUpdateBehaviour2D() override;

    ORVIX_DECLARE_CLASS_ID(PhysicsUpdateBehaviour2D)

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    BehaviourListNode m_FixedUpdateNode;
};

// Class 247: pushes the Rigidbody2D of its own game object every fixed step
// with a world-space force, a body-space force and a torque (degree units).
class ConstantForce2D : public PhysicsUpdateBehaviour2D
{
public:
    explicit ConstantForce2D(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(ConstantForce2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void FixedUpdate() override;

    // Stored as given.
    void SetForce(const Vector2f& force) { m_Force = force; }
    const Vector2f& GetForce() const { return m_Force; }
    void SetRelativeForce(const Vector2f& force) { m_RelativeForce = force; }
    const Vector2f& GetRelativeForce() const { return m_RelativeForce; }
    void SetTorque(float torque) { m_Torque = torque; }
    float GetTorque() const { return m_Torque; }

private:
    Vector2f m_Force;
    Vector2f m_RelativeForce;
    float m_Torque;
};

void RegisterClass_PhysicsUpdateBehaviour2D();
void RegisterClass_ConstantForce2D();
