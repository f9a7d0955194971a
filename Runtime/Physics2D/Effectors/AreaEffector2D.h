#pragma once

#include "Runtime/Physics2D/Effectors/Effector2D.h"

// Class 249: pushes every body touching its effector colliders with a force
// of fixed world direction and a magnitude that may vary from step to step,
// and damps their velocities.
class AreaEffector2D : public ForceEffector2D
{
public:
    explicit AreaEffector2D(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(AreaEffector2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void FixedUpdate(float dt) override;

    // Clamped to [-359.9999, 359.9999].
    void SetForceDirection(float degrees);
    float GetForceDirection() const { return m_ForceDirection; }

private:
    float m_ForceDirection; // degrees from the world x axis
};

// The centre of the bounds of a fixture's child shape in its body's current pose.
b2Vec2 EffectorShapeCenter2D(const b2Fixture& fixture, int childIndex);

void RegisterClass_AreaEffector2D();
