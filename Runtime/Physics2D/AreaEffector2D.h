#pragma once

#include "Runtime/Physics2D/Effector2D.h"

// Where an effector's force acts on a touching body.
enum EffectorSelection2D
{
    kEffectorSelectRigidbody2D = 0, // the centre of mass
    kEffectorSelectCollider2D = 1   // the centre of the touching shape's bounds
};

// Class 249: pushes every body touching its effector colliders with a force
// of fixed world direction and a magnitude that may vary from step to step,
// and damps their velocities.
class AreaEffector2D : public Effector2D
{
public:
    explicit AreaEffector2D(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(AreaEffector2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void FixedUpdate(float dt) override;
    bool GetDesignedForTrigger() const override { return true; }
    bool GetDesignedForNonTrigger() const override { return false; }

    // Clamped to the fields' ranges; the force target is stored as given.
    void SetForceDirection(float degrees);
    float GetForceDirection() const { return m_ForceDirection; }
    void SetForceMagnitude(float magnitude);
    float GetForceMagnitude() const { return m_ForceMagnitude; }
    void SetForceVariation(float variation);
    float GetForceVariation() const { return m_ForceVariation; }
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetForceTarget(int target) { m_ForceTarget = static_cast<uint8_t>(target); }
    int GetForceTarget() const { return m_ForceTarget; }

private:
    EffectorRandom m_Random;
    float m_ForceDirection; // degrees from the world x axis, [-359.9999, 359.9999]
    float m_ForceMagnitude; // [-1000000, 1000000]
    float m_ForceVariation; // [-1000000, 1000000]
    float m_Drag;           // [0, 1000000]
    float m_AngularDrag;    // [0, 1000000]
    uint8_t m_ForceTarget;  // EffectorSelection2D
};

// The centre of the bounds of a fixture's child shape in its body's current pose.
b2Vec2 EffectorShapeCenter2D(const b2Fixture& fixture, int childIndex);

void RegisterClass_AreaEffector2D();
