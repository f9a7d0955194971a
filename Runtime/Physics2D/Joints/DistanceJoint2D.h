#pragma once

#include "Runtime/Physics2D/Joints/Joint2D.h"

// Class 232: holds the anchors at m_Distance (a rigid rod), or only keeps
// them from moving further apart (a rope) when m_MaxDistanceOnly is set.
class DistanceJoint2D : public AnchoredJoint2D
{
public:
    explicit DistanceJoint2D(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(DistanceJoint2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;

    // [0.005, 1000000]; a live joint changes its length in place.
    void SetDistance(float distance);
    float GetDistance() const { return m_Distance; }
    void SetMaxDistanceOnly(bool maxOnly);
    bool GetMaxDistanceOnly() const { return m_MaxDistanceOnly; }

private:
    float m_Distance;
    bool m_MaxDistanceOnly;
};

// Class 231: pulls the anchors towards the rest distance m_Distance like a
// damped spring; with frequency 0 it is a rigid rod.
class SpringJoint2D : public AnchoredJoint2D
{
public:
    explicit SpringJoint2D(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(SpringJoint2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;
    void UpdateSpringStiffness() override;

    // Clamped as the fields are; a live joint follows in place, without waking its bodies.
    void SetDistance(float distance);
    float GetDistance() const { return m_Distance; }
    void SetDampingRatio(float ratio);
    float GetDampingRatio() const { return m_DampingRatio; }
    void SetFrequency(float frequency);
    float GetFrequency() const { return m_Frequency; }

private:
    void ApplySpring();

    float m_Distance;     // [0.005, 1000000], the rest length
    float m_DampingRatio; // [0, 1]
    float m_Frequency;    // [0, 1000000] hertz
};

void RegisterClass_DistanceJoint2D();
void RegisterClass_SpringJoint2D();
