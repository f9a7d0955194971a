#pragma once

#include "Runtime/Physics2D/AreaEffector2D.h"

// How a point effector's strength falls off with distance.
enum EffectorForceMode2D
{
    kEffectorForceConstant2D = 0,
    kEffectorForceInverseLinear2D = 1,
    kEffectorForceInverseSquared2D = 2
};

// Class 250: attracts (negative magnitude) or repels the bodies touching its
// effector colliders along the line from a source point to a target point.
class PointEffector2D : public Effector2D
{
public:
    explicit PointEffector2D(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(PointEffector2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void FixedUpdate(float dt) override;
    bool GetDesignedForTrigger() const override { return true; }
    bool GetDesignedForNonTrigger() const override { return false; }

    // Clamped to the fields' ranges; the three selections are stored as given.
    void SetForceMagnitude(float magnitude);
    float GetForceMagnitude() const { return m_ForceMagnitude; }
    void SetForceVariation(float variation);
    float GetForceVariation() const { return m_ForceVariation; }
    void SetDistanceScale(float scale);
    float GetDistanceScale() const { return m_DistanceScale; }
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetForceSource(int source) { m_ForceSource = static_cast<uint8_t>(source); }
    int GetForceSource() const { return m_ForceSource; }
    void SetForceTarget(int target) { m_ForceTarget = static_cast<uint8_t>(target); }
    int GetForceTarget() const { return m_ForceTarget; }
    void SetForceMode(int mode) { m_ForceMode = static_cast<uint8_t>(mode); }
    int GetForceMode() const { return m_ForceMode; }

private:
    EffectorRandom m_Random;
    float m_ForceMagnitude; // [-1000000, 1000000]
    float m_ForceVariation; // [-1000000, 1000000]
    float m_DistanceScale;  // [0.0001, 1000000]
    float m_Drag;           // [0, 1000000]
    float m_AngularDrag;    // [0, 1000000]
    uint8_t m_ForceSource;  // EffectorSelection2D
    uint8_t m_ForceTarget;  // EffectorSelection2D
    uint8_t m_ForceMode;    // EffectorForceMode2D
};

void RegisterClass_PointEffector2D();
