#pragma once

#include "Runtime/Physics2D/Effectors/Effector2D.h"

// Class 252: a conveyor. Every dynamic body touching its effector colliders
// gets, each fixed step, a velocity along the surface tangent.
class SurfaceEffector2D : public Effector2D
{
public:
    explicit SurfaceEffector2D(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(SurfaceEffector2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void FixedUpdate(float dt) override;
    bool GetDesignedForTrigger() const override { return false; }
    bool GetDesignedForNonTrigger() const override { return true; }

    // [-1000000, 1000000].
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    void SetSpeedVariation(float variation);
    float GetSpeedVariation() const { return m_SpeedVariation; }

private:
    EffectorRandom m_Random;
    float m_Speed;
    float m_SpeedVariation;
};

void RegisterClass_SurfaceEffector2D();
