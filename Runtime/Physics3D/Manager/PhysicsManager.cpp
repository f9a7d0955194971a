/*
 * Holds the physics settings, mirrors them into the kit's scene, and builds, tears down and
 * recreates the kit's world. Setters with a counterpart in the scene pass the value on at once,
 * while OnCreatedOrLoaded sends gravity, bounce threshold and default material again after a load
 * or for a new scene. The manager is also the scene's event callback, so it is detached before the
 * manager or the scene goes away. Several setters ignore the call while no SDK exists, so
 * CreatePhysicsWorld has to come first.
 */
#include "Runtime/Physics3D/Manager/PhysicsManager.h"

#include <atomic>

#include "Platform/PhysicsKit/PxCloth.h"
#include "Platform/PhysicsKit/PxExtensions.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics3D/Cloth/Cloth.h"
#include "Runtime/Physics3D/Manager/PhysicsInterfaces.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"
#include "Runtime/Physics3D/Materials/PhysicMaterial.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Serialization/Transfer/RenamedFields.h"

namespace
{
const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);
const float kDefaultBounceThreshold = 2.0f;
const int kDefaultSolverIterationCount = 6;
const int kMaxSolverIterationCount = 100;

Object* PhysicsManagerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<PhysicsManager>(label);
}

// The raycast service is the module's (PhysicsModule.cpp).

// The newest manager still alive, kept by the managers themselves: a table
// entry equal to it needs no class check. The step's hot paths (every body's
// transform message) ask for the manager once per body.
std::atomic<PhysicsManager*> s_LiveManager{nullptr};

// The materials are collected into a list before f runs on the first one, so f is not called in
// the middle of the object search.
void ForEachPhysicMaterial(void (*f)(PhysicMaterial&))
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(ClassID_PhysicMaterial, &materials, false);
    for (Object* object : materials)
    {
        if (PhysicMaterial* material = ObjectCast<PhysicMaterial>(object))
            f(*material);
    }
}
}

PhysicsManager::PhysicsManager(MemLabelIdentifier label)
    : GlobalGameManager(label), m_Gravity(kDefaultGravity), m_BounceThreshold(kDefaultBounceThreshold), m_SleepThreshold(0.005f),
      m_DefaultContactOffset(0.01f), m_SolverIterationCount(kDefaultSolverIterationCount), m_RaycastsHitTriggers(true),
      m_EnableAdaptiveForce(false), m_DefaultMaterialObject(nullptr),
      m_TriggerEvents(kMemPhysics), m_CollisionEvents(kMemPhysics), m_JointBreaks(kMemPhysics), m_PhysicsTime(0.0),
      m_RigidbodyClassPresent(Object::GetClassRecord(ClassID_Rigidbody) != nullptr), m_RaycastHits(kMemPhysics),
      m_OverlapColliders(kMemPhysics)
{
    for (uint32_t& row : m_LayerCollisionMatrix)
        row = 0xFFFFFFFFu;
    // Reserved up front, so queries that stay within this size do not have to grow the arrays.
    m_RaycastHits.reserve(kPhysicsQueryBufferSize);
    m_OverlapColliders.reserve(kPhysicsQueryBufferSize);
    // The release store pairs with the acquire load in GetPhysicsManagerPtr: a thread that sees
    // this pointer also sees the members set above.
    s_LiveManager.store(this, std::memory_order_release);
    if (physx::PxScene* scene = GetPhysicsScene())
    {
        UpdateDefaultMaterial();
        scene->setSimulationEventCallback(nullptr);
        scene->setSimulationEventCallback(this);
    }
}

PhysicsManager::~PhysicsManager()
{
    PhysicsManager* self = this;
    // Clears the pointer only if it still names this manager. When B was made before A is
    // destroyed, the exchange in A's destructor fails and B stays the live one.
    s_LiveManager.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    physx::PxScene* scene = GetPhysicsScene();
    // The same care for the callback: the scene may already report to a newer manager, which must
    // keep its events.
    if (scene != nullptr && scene->getSimulationEventCallback() == this)
        scene->setSimulationEventCallback(nullptr);
}

void PhysicsManager::MainThreadCleanup()
{
    m_InterpolatedBodies.Clear();
    m_DepthLists.Clear();
    m_DeferredErrors.Clear();
    physx::PxScene* scene = GetPhysicsScene();
    if (scene != nullptr && scene->getSimulationEventCallback() == this)
        scene->setSimulationEventCallback(nullptr);
    GlobalGameManager::MainThreadCleanup();
}

void PhysicsManager::Reset()
{
    GlobalGameManager::Reset();
    if (GetPhysicsSDK() == nullptr)
        return;
    m_BounceThreshold = kDefaultBounceThreshold;
    m_Gravity = kDefaultGravity;
    for (uint32_t& row : m_LayerCollisionMatrix)
        row = 0xFFFFFFFFu;
    // Called once the whole matrix is filled, so the change is announced once and not per row.
    LayerCollisionMatrixChanged();
    m_SolverIterationCount = kDefaultSolverIterationCount;
    m_TriggerStays.clear();
}

void PhysicsManager::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    GlobalGameManager::OnCreatedOrLoaded(mode);
    if (physx::PxScene* scene = GetPhysicsScene())
    {
        // Sent without comparing: a scene just made by RecreatePhysicsScene lacks these values
        // even though the fields have not changed.
        scene->setGravity(physx::PxVec3(m_Gravity.x, m_Gravity.y, m_Gravity.z));
        scene->setBounceThresholdVelocity(m_BounceThreshold);
        // The default material is shared, so only the manager in use may change it; a second
        // instance leaves it alone.
        if (GetPhysicsManagerPtr() == this)
            UpdateDefaultMaterial();
    }
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    // Returning here also keeps a repeated call with the same gravity from waking every sleeping
    // body below.
    if (gravity == m_Gravity)
        return;
    m_Gravity = gravity;
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    scene->setGravity(physx::PxVec3(gravity.x, gravity.y, gravity.z));
    // The kit does not wake bodies when gravity changes, so sleeping ones would stay where they
    // are. Kinematic bodies are left out, as gravity does not move them.
    m_DepthLists.ForEach([](Rigidbody& body) {
        if (body.GetActor() != nullptr && !body.GetIsKinematic())
            body.GetActor()->wakeUp();
    });
    // A cloth made before the next cloth step takes its fabric's gravity direction from here.
    if (ClothSceneExists())
        GetClothScene()->setGravity(physx::PxVec3(gravity.x, gravity.y, gravity.z));
}

void PhysicsManager::SetBounceThreshold(float threshold)
{
    physx::PxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || threshold == m_BounceThreshold)
        return;
    m_BounceThreshold = threshold;
    if (scene != nullptr)
        scene->setBounceThresholdVelocity(threshold);
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (GetPhysicsSDK() == nullptr)
        return;
    // The negated comparison turns down NaN along with zero and negative values; the old offset
    // stays.
    if (!(offset > 0.0f))
    {
        ErrorString("The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = offset;
}

void PhysicsManager::SetSleepThreshold(float threshold)
{
    // Only the field changes; nothing is sent to the scene from here.
    if (GetPhysicsSDK() != nullptr)
        m_SleepThreshold = threshold;
}

void PhysicsManager::SetSolverIterationCount(int count)
{
    if (GetPhysicsSDK() == nullptr)
        return;
    // Clamped to 1 through 100: 0 and -5 give 1, 250 gives 100.
    m_SolverIterationCount = count <= 0 ? 1 : (count > kMaxSolverIterationCount ? kMaxSolverIterationCount : count);
}

void PhysicsManager::SetDefaultMaterial(PPtr<PhysicMaterial> material)
{
    m_DefaultMaterial = material;
    UpdateDefaultMaterial();
}

void PhysicsManager::UpdateDefaultMaterial()
{
    // The object is looked up now and kept, so the cached pointer is only as current as the last
    // call of this method.
    m_DefaultMaterialObject = m_DefaultMaterial.Dereference();
    if (m_DefaultMaterialObject != nullptr)
    {
        m_DefaultMaterialObject->CopyToDefaultMaterial();
        return;
    }
    // With no material chosen, the kit's default goes back to friction 0.6 and no bounce, which
    // undoes what an earlier material copied into it.
    if (physx::PxMaterial* material = GetDefaultPhysicsMaterial())
    {
        material->setDynamicFriction(0.6f);
        material->setStaticFriction(0.6f);
        material->setRestitution(0.0f);
    }
}

PhysicsManager* GetPhysicsManagerPtr()
{
    GameManager* entry = GetManagerFromContext(kPhysicsManagerIndex);
    PhysicsManager* live = s_LiveManager.load(std::memory_order_acquire);
    // Both pointers have to agree. With two managers alive the context may name the older one, and
    // then the checked cast below decides.
    if (entry != nullptr && entry == live)
        return live;
    return ObjectCast<PhysicsManager>(entry);
}

void RegisterClass_PhysicsManager()
{
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_PhysicsManager, ClassID_GlobalGameManager, "PhysicsManager", sizeof(PhysicsManager),
                          &PhysicsManagerFactory, false, false);
}

// --- The kit's world ----------------------------------------------------------------------------------

void InitializeClass_PhysicsManager()
{
    // Lets stored data that carries the first spelling load into the field with the second.
    RegisterRenamedField("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
}

// Made once by the module's start callback, which also owns the raycast service.
void CreatePhysicsWorld()
{
    PhysicsWorld& world = GetPhysicsWorld();
    // A repeated call finds the SDK and leaves the running world as it is.
    if (world.sdk != nullptr)
        return;
    // The foundation comes first because the SDK and the cooking are built on it. If the SDK then
    // fails, the foundation stays in world, and DestroyPhysicsWorld releases it on its early path.
    world.foundation = physx::PxCreateFoundation(physx::PX_PHYSICS_VERSION, world.allocator, world.errorStream);
    if (world.foundation == nullptr)
    {
        ReportMessageAtLine("Couldn't load physics", kLogModeFatal, __LINE__);
        return;
    }
    // Typical sizes from which the kit derives its default tolerances. The cooking gets the same
    // scale, so cooked meshes fit the SDK that loads them.
    physx::PxTolerancesScale scale;
    scale.length = 1.0f;
    scale.mass = 1000.0f;
    scale.speed = 10.0f;
    world.sdk = physx::PxCreatePhysics(physx::PX_PHYSICS_VERSION, *world.foundation, scale);
    if (world.sdk == nullptr)
    {
        ReportMessageAtLine("Couldn't load physics", kLogModeFatal, __LINE__);
        return;
    }
    if (!physx::PxInitExtensions(*world.sdk))
        ErrorString("PxInitExtensions failed!");
    physx::PxCookingParams params(scale);
    params.targetPlatform = physx::PxPlatform::eARM;
    params.skinWidth = 0.025f;
    params.areaTestEpsilon = 0.06f;
    params.meshSizePerformanceTradeOff = 0.55f;
    world.cooking = physx::PxCreateCooking(physx::PX_PHYSICS_VERSION, *world.foundation, params);
    // No manager is asked at this point; RecreatePhysicsScene later passes the manager's own
    // adaptive force setting.
    CreatePhysicsScene(false);
}

void DestroyPhysicsWorld()
{
    PhysicsWorld& world = GetPhysicsWorld();
    if (world.sdk == nullptr)
    {
        if (world.foundation != nullptr)
            world.foundation->release();
        world.foundation = nullptr;
        return;
    }
    // Teardown runs against the order of creation: materials and scene, then cooking, extensions
    // and SDK, and the foundation last, because it must outlive what was made from it. The
    // pointers are set to null so that CreatePhysicsWorld can start again.
    ForEachPhysicMaterial([](PhysicMaterial& material) { material.ReleasePxMaterial(); });
    if (world.scene != nullptr)
        world.scene->setSimulationEventCallback(nullptr);
    ReleasePhysicsScene();
    if (world.defaultMaterial != nullptr)
        world.defaultMaterial->release();
    world.defaultMaterial = nullptr;
    if (world.cooking != nullptr)
        world.cooking->release();
    world.cooking = nullptr;
    physx::PxCloseExtensions();
    world.sdk->release();
    world.sdk = nullptr;
    world.foundation->release();
    world.foundation = nullptr;
}

void RecreatePhysicsScene()
{
    physx::PxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr)
        manager->ClearTriggerStays();
    // Waits for a step that is still running, since the actor count and the release below need a
    // scene at rest.
    scene->fetchResults(true);
    const physx::PxActorTypeSelectionFlags all =
        physx::PxActorTypeSelectionFlag::eRIGID_DYNAMIC | physx::PxActorTypeSelectionFlag::eRIGID_STATIC;
    // One rigid actor left is enough to keep the old scene, because the actors would lose their
    // scene in the swap.
    if (scene->getNbActors(all) != 0)
        return;
    // Materials give up their kit objects before the scene goes and are awakened again once the
    // new one stands.
    ForEachPhysicMaterial([](PhysicMaterial& material) { material.ReleasePxMaterial(); });
    scene->setSimulationEventCallback(nullptr);
    ReleasePhysicsScene();
    CreatePhysicsScene(manager != nullptr && manager->GetEnableAdaptiveForce());
    if (GetPhysicsScene() == nullptr)
        return;
    if (manager != nullptr)
        GetPhysicsScene()->setSimulationEventCallback(manager);
    ForEachPhysicMaterial([](PhysicMaterial& material) { material.OnCreatedOrLoaded(kAwakeDefault); });
    // Comes after the materials, because it copies the default material's values to the kit, and
    // that one may be among those just awakened.
    if (manager != nullptr)
        manager->OnCreatedOrLoaded(kAwakeDefault);
}
