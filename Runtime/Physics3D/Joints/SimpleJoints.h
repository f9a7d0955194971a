#pragma once
#include "Runtime/Physics3D/Joints/Joint.h"

// Class 138: welds the two bodies together.
class FixedJoint : public Joint
{
public:
    explicit FixedJoint(MemLabelIdentifier label);
    ~FixedJoint() override;

    ORVIX_DECLARE_CLASS_ID(FixedJoint)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void Create() override;
};

// Class 145: keeps the anchors within [min, max] apart with a spring.
class SpringJoint : public Joint
{
public:
    explicit SpringJoint(MemLabelIdentifier label);
    ~SpringJoint() override;

    ORVIX_DECLARE_CLASS_ID(SpringJoint)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void Create() override;

    // Stored unchecked; the kit gets them as they are.
    void SetSpring(float spring);
    float GetSpring() const { return m_Spring; }
    void SetDamper(float damper);
    float GetDamper() const { return m_Damper; }
    void SetMinDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }

private:
    void ApplyDistances();

    float m_MinDistance;
    float m_MaxDistance;
    float m_Spring;
    float m_Damper;
};

void RegisterClass_FixedJoint();
void RegisterClass_SpringJoint();
