#pragma once

#include "Runtime/Physics2D/Effectors/Effector2D.h"

// Class 251: makes its effector colliders platforms. One-way platforms let
// bodies pass from below and catch them from above; side contacts can lose
// their friction and bounce. Acts on the Box2D contacts as they begin and
// before each solve; no fixed update.
class PlatformEffector2D : public Effector2D
{
public:
    explicit PlatformEffector2D(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(PlatformEffector2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void OnContactBegin(const EffectorContact& record) override { ApplyPlatformRule(record); }
    void OnContactPreSolve(const EffectorContact& record) override { ApplyPlatformRule(record); }
    bool GetDesignedForTrigger() const override { return false; }
    bool GetDesignedForNonTrigger() const override { return true; }
    // Ends the platform's current contacts so they are judged again under the new rule.
    void RefilterColliders() override;

    // Each ends with RefilterColliders.
    void SetOneWay(bool oneWay);
    bool GetOneWay() const { return m_OneWay; }
    void SetSideFriction(bool friction);
    bool GetSideFriction() const { return m_SideFriction; }
    void SetSideBounce(bool bounce);
    bool GetSideBounce() const { return m_SideBounce; }
    // Degrees, [0, 89.9999].
    void SetSideAngleVariance(float degrees);
    float GetSideAngleVariance() const { return m_SideAngleVariance; }

private:
    void ApplyPlatformRule(const EffectorContact& record) const;

    bool m_OneWay;
    bool m_SideFriction;
    bool m_SideBounce;
    float m_SideAngleVariance;
};

void RegisterClass_PlatformEffector2D();
