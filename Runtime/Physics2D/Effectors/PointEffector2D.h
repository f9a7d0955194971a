#pragma once

#include "Runtime/Physics2D/Effectors/AreaEffector2D.h"

// How a point effector's strength falls off with distance.
enum EffectorForceMode2D
{
    kEffectorForceConstant2D = 0,
    kEffectorForceInverseLinear2D = 1,
    kEffectorForceInverseSquared2D = 2
};

// Class 250: attracts (negative magnitude) or repels the bodies touching its
// effector colliders along the line from a source point to a target point.
class PointEffector2D : public ForceEffector2D
{
public:
    explicit PointEffector2D(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(PointEffector2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void FixedUpdate(float dt) override;

    // Clamped to [0.0001, 1000000]; the source and mode are stored as given.
    void SetDistanceScale(float scale);
    float GetDistanceScale() const { return m_DistanceScale; }
    void SetForceSource(int source) { m_ForceSource = static_cast<uint8_t>(source); }
    int GetForceSource() const { return m_ForceSource; }
    void SetForceMode(int mode) { m_ForceMode = static_cast<uint8_t>(mode); }
    int GetForceMode() const { return m_ForceMode; }

private:
    float m_DistanceScale;
    uint8_t m_ForceSource; // EffectorSelection2D
    uint8_t m_ForceMode;   // EffectorForceMode2D
};

void RegisterClass_PointEffector2D();
