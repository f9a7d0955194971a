#pragma once
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

namespace physx
{
class PxMaterial;
}

class PhysicMaterial;
ORVIX_PPTR_TYPE_STRING(PhysicMaterial)

// Class 134: friction and bounciness for colliders. Owns one kit material,
// made by OnCreatedOrLoaded. Combine modes are stored in the kit's order
// (0 average, 1 minimum, 2 multiply, 3 maximum); scripts number multiply
// and minimum the other way round (ScriptCombineModeToStored).
class PhysicMaterial : public NamedObject
{
public:
    explicit PhysicMaterial(MemLabelIdentifier label);
    ~PhysicMaterial() override;

    ORVIX_DECLARE_CLASS_ID(PhysicMaterial)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Reset() override;
    void MainThreadCleanup() override;

    // The values onto `target`, or onto this material's own kit material when null.
    void ApplyToPxMaterial(physx::PxMaterial* target) const;
    void UpdateDefaultIfNeeded() const;
    void CopyToDefaultMaterial() const;
    physx::PxMaterial* GetPxMaterial() const { return m_Material; }
    // The kit material is released (scene re-creation); OnCreatedOrLoaded makes it again.
    void ReleasePxMaterial();

    // The source itself when the collider owns it; else a new material made
    // in code, named after the source with " (Instance)" ("Default
    // (Instance)" without a source), owned by the collider.
    static PhysicMaterial* CreateInstance(PhysicMaterial* source, int ownerColliderInstanceID);
    // A new material with the defaults and that name, made from code; null when it could not be made.
    static PhysicMaterial* Create(const char* name);
    int GetOwner() const { return m_Owner; }

    // Out-of-range values are reported with the material's name and corrected.
    void SetDynamicFriction(float value);
    float GetDynamicFriction() const { return m_DynamicFriction; }
    void SetStaticFriction(float value);
    float GetStaticFriction() const { return m_StaticFriction; }
    void SetBounciness(float value);
    float GetBounciness() const { return m_Bounciness; }
    void SetDynamicFriction2(float value);
    float GetDynamicFriction2() const { return m_DynamicFriction2; }
    void SetStaticFriction2(float value);
    float GetStaticFriction2() const { return m_StaticFriction2; }
    void SetFrictionDirection2(const Vector3f& direction);
    const Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    // Script numbering (see the class comment).
    void SetFrictionCombine(int scriptMode);
    int GetFrictionCombine() const;
    void SetBounceCombine(int scriptMode);
    int GetBounceCombine() const;
    int GetStoredFrictionCombine() const { return m_FrictionCombine; }
    int GetStoredBounceCombine() const { return m_BounceCombine; }

private:
    static PhysicMaterial* NewCleanMaterial();

    Vector3f m_FrictionDirection2;
    int m_FrictionCombine; // stored order
    int m_BounceCombine;
    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    float m_DynamicFriction2;
    float m_StaticFriction2;
    physx::PxMaterial* m_Material; // null until OnCreatedOrLoaded, or when it failed
    int m_Owner;                   // the collider whose instance copy this is, 0 for none
};

// Script combine mode to stored and back: {0, 2, 1, 3}; above 3 (or below 0) stores 0.
int ScriptCombineModeToStored(int scriptMode);
int StoredCombineModeToScript(int storedMode);

void RegisterClass_PhysicMaterial();
void InitializeClass_PhysicMaterial();
