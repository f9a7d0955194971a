#pragma once
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class PhysicsMaterial2D;
ORVIX_PPTR_TYPE_STRING(PhysicsMaterial2D)

// Class 62: friction and bounciness that 2D colliders copy into their
// fixtures when they build them. Changing a material does not rebuild them.
class PhysicsMaterial2D : public NamedObject
{
public:
    explicit PhysicsMaterial2D(MemLabelIdentifier label);
    ~PhysicsMaterial2D() override;

    ORVIX_DECLARE_CLASS_ID(PhysicsMaterial2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;

    // Kept in [0, 100000].
    void SetFriction(float value);
    float GetFriction() const { return m_Friction; }
    void SetBounciness(float value);
    float GetBounciness() const { return m_Bounciness; }

    // A new material with the defaults and that name, made from code; null when it could not be made.
    static PhysicsMaterial2D* Create(const char* name);

private:
    float m_Friction;
    float m_Bounciness;
};

// The values of colliders that name no material and find no default one.
enum
{
    kPhysicsMaterial2DMaxValue = 100000
};
const float kDefaultFriction2D = 0.4f;
const float kDefaultBounciness2D = 0.0f;

void RegisterClass_PhysicsMaterial2D();
