#pragma once
#include <cstdint>

#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class PhysicsMaterial2D;

enum
{
    kPhysics2DLayerCount = 32
};

// Class 19, manager 16: the project's 2D physics settings. Gravity and the
// solver tuning values reach the world when they change; the iteration
// counts, query switches, callback switch and layer matrix are read at use.
class Physics2DSettings : public GlobalGameManager
{
public:
    explicit Physics2DSettings(MemLabelIdentifier label);
    ~Physics2DSettings() override;

    ORVIX_DECLARE_CLASS_ID(Physics2DSettings)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    const Vector2f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector2f& gravity);
    PPtr<PhysicsMaterial2D> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicsMaterial2D> material) { m_DefaultMaterial = material; }

    int GetVelocityIterations() const { return m_VelocityIterations; }
    void SetVelocityIterations(int count);
    int GetPositionIterations() const { return m_PositionIterations; }
    void SetPositionIterations(int count);

    // Tuning values: kept in [0.0001, 1000000] (the polygon skin in [0.0001, 1]).
    float GetVelocityThreshold() const { return m_VelocityThreshold; }
    void SetVelocityThreshold(float value);
    float GetMaxLinearCorrection() const { return m_MaxLinearCorrection; }
    void SetMaxLinearCorrection(float value);
    float GetMaxAngularCorrection() const { return m_MaxAngularCorrection; } // degrees
    void SetMaxAngularCorrection(float value);
    float GetMaxTranslationSpeed() const { return m_MaxTranslationSpeed; }
    void SetMaxTranslationSpeed(float value);
    float GetMaxRotationSpeed() const { return m_MaxRotationSpeed; } // degrees
    void SetMaxRotationSpeed(float value);
    float GetMinPenetrationForPenalty() const { return m_MinPenetrationForPenalty; }
    void SetMinPenetrationForPenalty(float value);
    float GetBaumgarteScale() const { return m_BaumgarteScale; }
    void SetBaumgarteScale(float value);
    float GetBaumgarteTOIScale() const { return m_BaumgarteTimeOfImpactScale; }
    void SetBaumgarteTOIScale(float value);
    float GetTimeToSleep() const { return m_TimeToSleep; }
    void SetTimeToSleep(float value);
    float GetLinearSleepTolerance() const { return m_LinearSleepTolerance; }
    void SetLinearSleepTolerance(float value);
    float GetAngularSleepTolerance() const { return m_AngularSleepTolerance; } // degrees
    void SetAngularSleepTolerance(float value);

    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }
    bool GetRaycastsStartInColliders() const { return m_RaycastsStartInColliders; }
    void SetRaycastsStartInColliders(bool value) { m_RaycastsStartInColliders = value; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    void SetChangeStopsCallbacks(bool value) { m_ChangeStopsCallbacks = value; }

    // Layers outside 0..31 are reported and change nothing; the getter then answers false.
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // Gravity into the world; a non-zero gravity wakes sleeping dynamic bodies it acts on.
    void ApplyGravity() const;
    // The tuning values into the world's solver record (Physics2DWorld.h).
    void ApplySolverSettings() const;

private:
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    Vector2f m_Gravity;
    int m_VelocityIterations;
    int m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection;
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;
    float m_MinPenetrationForPenalty;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;
    bool m_RaycastsHitTriggers;
    bool m_RaycastsStartInColliders;
    bool m_ChangeStopsCallbacks;
};

// The settings of table index 16; null when there are none.
Physics2DSettings* GetPhysics2DSettings();

void RegisterClass_Physics2DSettings();
// The renamed fields (the module's start makes the 2D world).
void InitializeClass_Physics2DSettings();
