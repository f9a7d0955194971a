#pragma once
#include <map>
#include <utility>

#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Containers/IntrusiveList.h"
#include "Runtime/PhysicsBodies/BodyWriteBack.h"
#include "Runtime/PhysicsBodies/DepthOrderedLists.h"
#include "Runtime/Physics3D/Reports/PhysicsReports.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class Collider;
class PhysicMaterial;
class Rigidbody;
struct Ray;

// One body that interpolates or extrapolates between fixed steps; owned by
// its Rigidbody.
struct InterpolationRecord
{
    explicit InterpolationRecord(Rigidbody* b) : node(this), storedRotation(Quaternionf::identity()), body(b), reset(true) {}

    IntrusiveListNode<InterpolationRecord> node;
    Vector3f storedPosition; // the body's pose before the last fixed step
    Quaternionf storedRotation;
    Rigidbody* body;
    bool reset; // new, or placed by script: skipped until a fixed step clears it
};

// An error message to report at the next fixed step; owned by the
// component that queued it (a mesh collider).
struct DeferredError
{
    explicit DeferredError(const char* message) : node(this), text(message), contextInstanceID(0) {}

    IntrusiveListNode<DeferredError> node;
    const char* text; // a literal
    int contextInstanceID;
};

// How bodies move between fixed steps (Rigidbody m_Interpolate).
enum RigidbodyInterpolation
{
    kInterpolateNone = 0,
    kInterpolate = 1,
    kExtrapolate = 2
};

enum
{
    kPhysicsDepthListCount = DepthOrderedLists<Rigidbody>::kCount,
    kPhysicsQueryBufferSize = 128,
    kPhysicsLayerCount = 32
};

// Class 55, manager 9: the project's 3D physics settings and the bookkeeping
// the fixed step, the filter, the reports and the queries share. The kit's
// objects themselves (foundation, SDK, cooking, scene) live in the physics
// world record (PhysicsWorld.h), made by the class initialisation.
// Main thread; the filter shader reads the layer matrix during a step,
// while the main thread waits for it.
class PhysicsManager : public GlobalGameManager, public physx::PxSimulationEventCallback
{
public:
    explicit PhysicsManager(MemLabelIdentifier label);
    ~PhysicsManager() override;

    ORVIX_DECLARE_CLASS_ID(PhysicsManager)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Reset() override;
    void MainThreadCleanup() override;

    // --- Settings ------------------------------------------------------------------------
    const Vector3f& GetGravity() const { return m_Gravity; }
    // Unchanged: nothing. Else stored, given to the scene, and every body woken.
    void SetGravity(const Vector3f& gravity);
    float GetBounceThreshold() const { return m_BounceThreshold; }
    void SetBounceThreshold(float threshold);
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    // <= 0 is reported and keeps the old value. Without the SDK nothing changes.
    void SetDefaultContactOffset(float offset);
    float GetSleepThreshold() const { return m_SleepThreshold; }
    void SetSleepThreshold(float threshold);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    // Kept in 1..100.
    void SetSolverIterationCount(int count);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    PPtr<PhysicMaterial> GetDefaultMaterialPPtr() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicMaterial> material);
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_DefaultMaterialObject; }
    // The default material's values onto the SDK's first material.
    void UpdateDefaultMaterial();

    // --- Filtering (PhysicsFiltering.cpp) -----------------------------------------------------------
    // Layers outside 0..31 are reported; the getter then answers false.
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    // Both colliders need shapes (reported otherwise).
    void IgnoreCollision(Collider& collider1, Collider& collider2, bool ignore);
    uint32_t GetLayerCollisionMask(int layer) const;
    const uint32_t* GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // --- The fixed step (PhysicsStep.cpp) ----------------------------------------------------------
    void FixedUpdate();
    void RestoreInterpolatedTransforms();
    void InterpolateBodies();
    // Depths above 62 are reported and use the last list.
    void AddRigidbodyToDepthList(int depth, IntrusiveListNode<Rigidbody>& node);
    void AddInterpolationRecord(InterpolationRecord& record) { m_InterpolatedBodies.PushBack(record.node); }
    void AddDeferredError(DeferredError& error) { m_DeferredErrors.PushBack(error.node); }
    // Switches OnTransformChanged off for the colliders (and the flag bodies read).
    void SetTransformMessageEnabled(bool enabled) { m_Switches.transform = enabled; }
    bool IsTransformMessageEnabled() const { return m_Switches.transform; }
    // Off while bodies are interpolated: their transforms then do not move the actors.
    bool IsBodyTransformMessageEnabled() const { return m_Switches.body; }
    double GetPhysicsTime() const { return m_PhysicsTime; }

    // --- Reports (PhysicsReports.cpp) ---------------------------------------------------------------
    void onConstraintBreak(physx::PxConstraintInfo* constraints, physx::PxU32 count) override;
    void onWake(physx::PxActor**, physx::PxU32) override {}
    void onSleep(physx::PxActor**, physx::PxU32) override {}
    void onContact(const physx::PxContactPairHeader& header, const physx::PxContactPair* pairs, physx::PxU32 count) override;
    void onTrigger(physx::PxTriggerPair* pairs, physx::PxU32 count) override;
    void ProcessReportedEvents();
    // Forgets every trigger pair that is inside another.
    void ClearTriggerStays() { m_TriggerStays.clear(); }

    // --- Queries (PhysicsQueries.cpp); directions must be unit length -------------------------------
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, int layerMask);
    bool RaycastTest(const Ray& ray, float maxDistance, int layerMask);
    // Valid until the next query of the same kind.
    const dynamic_array<RaycastHit>& RaycastAll(const Ray& ray, float maxDistance, int layerMask);
    bool CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius, const Vector3f& direction, float maxDistance,
                     RaycastHit& hit, int layerMask);
    const dynamic_array<RaycastHit>& CapsuleCastAll(const Vector3f& point1, const Vector3f& point2, float radius,
                                                    const Vector3f& direction, float maxDistance, int layerMask);
    bool CheckSphere(const Vector3f& position, float radius, int layerMask);
    bool CheckCapsule(const Vector3f& start, const Vector3f& end, float radius, int layerMask);
    const dynamic_array<Collider*>& OverlapSphere(const Vector3f& position, float radius, int layerMask);
    bool SweepBody(Rigidbody& body, const Vector3f& direction, float maxDistance, RaycastHit& hit, int layer);
    const dynamic_array<RaycastHit>& SweepBodyAll(Rigidbody& body, const Vector3f& direction, float maxDistance, int layer);

private:
    // The layer matrix changed: the scene's pairs are filtered anew.
    void LayerCollisionMatrixChanged();

    // Serialized settings.
    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    float m_BounceThreshold;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    int m_SolverIterationCount; // 1..100
    bool m_RaycastsHitTriggers;
    bool m_EnableAdaptiveForce;
    uint32_t m_LayerCollisionMatrix[kPhysicsLayerCount]; // bit j of row i: layers i and j collide; kept symmetric

    // The message switch: instead of clearing the registry's support bits,
    // the collider and body handlers read these and return.
    TransformMessageSwitches m_Switches;
    PhysicMaterial* m_DefaultMaterialObject; // m_DefaultMaterial resolved, or null

    // Filled inside fetchResults, emptied by ProcessReportedEvents in the same step.
    dynamic_array<TriggerEvent> m_TriggerEvents;
    dynamic_array<CollisionRecord> m_CollisionEvents;
    dynamic_array<JointBreakEvent> m_JointBreaks;
    // Pairs inside each other, keyed by (trigger, other) collider instance
    // IDs so that Stay messages go out in the same order on every run.
    typedef std::pair<int, int> TriggerPairKey;
    std::map<TriggerPairKey, TriggerStay> m_TriggerStays;

    IntrusiveList<InterpolationRecord> m_InterpolatedBodies;
    DepthOrderedLists<Rigidbody> m_DepthLists;
    IntrusiveList<DeferredError> m_DeferredErrors;
    double m_PhysicsTime; // sum of every fixed step simulated
    bool m_RigidbodyClassPresent;

    // Query results, reused by every query of a kind.
    dynamic_array<RaycastHit> m_RaycastHits;
    dynamic_array<Collider*> m_OverlapColliders;
};

// The manager of table index 9; null when there is none.
PhysicsManager* GetPhysicsManagerPtr();

void RegisterClass_PhysicsManager();
// The class's initialisation: class-level state only.
void InitializeClass_PhysicsManager();
// The kit's world and the raycast service, made by the module's start
// callback and released by its cleanup.
void CreatePhysicsWorld();
void DestroyPhysicsWorld();
// Run after a level load destroyed the previous level's objects.
void RecreatePhysicsScene();
