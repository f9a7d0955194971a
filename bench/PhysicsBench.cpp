// A fixed step of a resting pile of 1,000 boxes with ten triggers among
// them, through the engine and in a plain Bullet world, follows the rays.
//
// 200 character controllers walking on a floor, each moved once per run,
// beside Bullet's btKinematicCharacterController stepping as many ghosts.
//
// 50 four-wheeled cars on a floor, their motors pushing forth and back: the
// engine's whole fixed step (vehicle update with its suspension rays, kit
// step, write-back) beside a Bullet world stepping as many btRaycastVehicle
// cars.
//
// A 32 x 32 cloth pinned at two corners: one step of the kit's cloth scene
// beside a btSoftBody patch of as many particles in a soft-body world, both
// with two solver iterations per step.
//
// Closest-hit raycasts through the 3D physics (the physics manager's Raycast
// with the engine's layer filter and hit record) beside Bullet's own
// btCollisionWorld::rayTest on the same boxes, in two scenes: the game's
// board (20 x 20 tiles and 50 cover boxes, rays from above as picking casts
// them) and 10,000 boxes on a 100 x 100 grid (rays across it at a slant).
// Every run casts the same 1,000 rays; before timing, both sides must agree
// on which rays hit and where. The same rays are also cast from a script
// (one call into managed code per run, Physics.Raycast with a hit record). On a busy machine run it with
// --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true:
// the ratios use the best run.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Platform/PhysicsKit/PxCloth.h"
#include "Runtime/Physics3D/Controllers/CharacterController.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"
#include "Runtime/Physics3D/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Physics3D/Wheels/WheelCollider.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectUtility.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "bench/BenchPlayer.h"
#include "bench/BenchRatioReporter.h"

namespace
{
enum { kRayCount = 1000 };
const float kRayLength = 1000.0f;
// Fixed steps run after a scene is made and before it is cast into, on
// both sides: the broadphases settle as they do in a running game.
const int kSettleSteps = 50;

struct BoxPlacement
{
    Vector3f centre;
    Vector3f size;
};

struct CastRay
{
    Vector3f origin;
    Vector3f direction; // unit length
};

struct BenchScene
{
    std::vector<BoxPlacement> boxes;
    std::vector<CastRay> rays;
};

// A small fixed generator, so both sides and every run see the same scene.
struct SceneRandom
{
    uint32_t state = 12345u;
    float Next() // [0, 1)
    {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
};

BenchScene MakeBoardScene()
{
    BenchScene scene;
    for (int x = 0; x < 20; ++x)
        for (int z = 0; z < 20; ++z)
            scene.boxes.push_back({Vector3f(float(x), -0.1f, float(z)), Vector3f(1.0f, 0.2f, 1.0f)});
    SceneRandom random;
    for (int i = 0; i < 50; ++i)
    {
        const float x = std::floor(random.Next() * 20.0f);
        const float z = std::floor(random.Next() * 20.0f);
        scene.boxes.push_back({Vector3f(x, 0.75f, z), Vector3f(0.8f, 1.5f, 0.8f)});
    }
    // Picks from a camera above one corner towards points on the board.
    const Vector3f camera(-6.0f, 18.0f, -6.0f);
    for (int i = 0; i < kRayCount; ++i)
    {
        const Vector3f target(random.Next() * 21.0f - 1.0f, 0.0f, random.Next() * 21.0f - 1.0f);
        scene.rays.push_back({camera, Normalize(target - camera)});
    }
    return scene;
}

BenchScene MakeGridScene()
{
    BenchScene scene;
    for (int x = 0; x < 100; ++x)
        for (int z = 0; z < 100; ++z)
            scene.boxes.push_back({Vector3f(float(x) * 3.0f, 0.0f, float(z) * 3.0f), Vector3f(1.0f, 1.0f + float((x * 7 + z) % 4), 1.0f)});
    SceneRandom random;
    for (int i = 0; i < kRayCount; ++i)
    {
        const Vector3f origin(random.Next() * 300.0f, 4.0f + random.Next() * 4.0f, random.Next() * 300.0f);
        const float angle = random.Next() * 6.2831853f;
        scene.rays.push_back({origin, Normalize(Vector3f(std::cos(angle), -0.08f, std::sin(angle)))});
    }
    return scene;
}

// --- The engine side: game objects with box colliders in the physics manager's scene ---------

PhysicsManager* s_Manager = nullptr;

// The player with its first level, whose game objects are put away: only
// the benchmark's boxes are in the physics scene.
bool StartPlayerPhysics(std::string& app)
{
    const bool launched = LaunchBenchPlayerWithEmptyScene(app);
    s_Manager = GetPhysicsManagerPtr();
    return launched && s_Manager != nullptr;
}

std::vector<Orvix::GameObject*> MakeEngineBoxes(const BenchScene& scene)
{
    std::vector<Orvix::GameObject*> made;
    for (const BoxPlacement& box : scene.boxes)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("Box", true, 0, "Transform", nullptr);
        go->GetTransform().SetPosition(box.centre);
        BoxCollider* collider = ObjectCast<BoxCollider>(AddComponent(*go, ClassID_BoxCollider, nullptr, nullptr));
        if (collider == nullptr)
            return std::vector<Orvix::GameObject*>();
        collider->SetSize(box.size);
        made.push_back(go);
    }
    return made;
}

// As SetActive(false) does, so hidden bodies leave the physics scene (the
// deactivation before a destroy leaves them in it, shapeless and falling).
void HideEngineBoxes(const std::vector<Orvix::GameObject*>& boxes, bool hide)
{
    for (Orvix::GameObject* go : boxes)
        go->SetActive(!hide);
}

// --- The peer: the same boxes as Bullet collision objects ---------------------------------------

struct BulletWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    explicit BulletWorld(const BenchScene& scene)
    {
        for (const BoxPlacement& box : scene.boxes)
        {
            const btVector3 half(box.size.x * 0.5f, box.size.y * 0.5f, box.size.z * 0.5f);
            shapes.emplace_back(new btBoxShape(half));
            shapes.back()->setMargin(0.0f); // the engine's boxes are exact
            objects.emplace_back(new btCollisionObject());
            objects.back()->setCollisionShape(shapes.back().get());
            objects.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(box.centre.x, box.centre.y, box.centre.z)));
            world.addCollisionObject(objects.back().get());
        }
        for (int i = 0; i < kSettleSteps; ++i)
            world.performDiscreteCollisionDetection();
    }

    // Members end in reverse order: the world must let go of the objects first.
    ~BulletWorld()
    {
        for (const std::unique_ptr<btCollisionObject>& object : objects)
            world.removeCollisionObject(object.get());
    }

    bool Cast(const CastRay& ray, float& distance) const
    {
        const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
        const btVector3 to = from + btVector3(ray.direction.x, ray.direction.y, ray.direction.z) * kRayLength;
        btCollisionWorld::ClosestRayResultCallback result(from, to);
        world.rayTest(from, to, result);
        distance = result.m_closestHitFraction * kRayLength;
        return result.hasHit();
    }
};

// --- A resting pile: 1,000 boxes on a floor, ten triggers among them -------------------------------

const float kPileX = 5000.0f; // far from the ray scenes
const int kPileSide = 10;     // boxes per row, rows per layer, layers
const float kPileStep = 0.02f;
// Steps before timing: the pile's settling from its built places.
const int kPileSettleSteps = 300;
// The pile keeps shifting after that: both sides time the same steps from
// the same start, so neither is timed at a cheaper stage than the other.
// Every run (repetition) starts again from the built places and settles
// anew, so no run continues the drift of the one before.
const int kPileTimedSteps = 200;

struct PileBox
{
    Vector3f centre;
    Vector3f size;
    bool dynamic;
    bool trigger;
};

std::vector<PileBox> MakePile()
{
    std::vector<PileBox> pile;
    pile.push_back({Vector3f(kPileX, -0.5f, 0.0f), Vector3f(40.0f, 1.0f, 40.0f), false, false});
    for (int layer = 0; layer < kPileSide; ++layer)
        for (int row = 0; row < kPileSide; ++row)
            for (int column = 0; column < kPileSide; ++column)
                pile.push_back({Vector3f(kPileX + float(column) - 4.5f, 0.45f + float(layer) * 0.92f, float(row) - 4.5f),
                                Vector3f(0.9f, 0.9f, 0.9f), true, false});
    for (int i = 0; i < 10; ++i)
        pile.push_back({Vector3f(kPileX + float(i) - 4.5f, 1.0f + float(i) * 0.8f, 0.0f), Vector3f(2.0f, 2.0f, 2.0f), false, true});
    return pile;
}

// For the scaling rows: `count` copies of the pile side by side (1,000 to
// 5,000 bodies), each on its own floor, away from the single pile.
const int kMostPiles = 5;
std::vector<PileBox> MakePiles(int count)
{
    std::vector<PileBox> piles;
    for (int k = 0; k < count; ++k)
        for (PileBox box : MakePile())
        {
            box.centre.z += 100.0f + 50.0f * float(k);
            piles.push_back(box);
        }
    return piles;
}

std::vector<Orvix::GameObject*> MakeEnginePile(const std::vector<PileBox>& pile)
{
    std::vector<Orvix::GameObject*> made;
    for (const PileBox& box : pile)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("PileBox", true, 0, "Transform", nullptr);
        go->GetTransform().SetPosition(box.centre);
        BoxCollider* collider = ObjectCast<BoxCollider>(AddComponent(*go, ClassID_BoxCollider, nullptr, nullptr));
        if (collider == nullptr)
            return std::vector<Orvix::GameObject*>();
        collider->SetSize(box.size);
        collider->SetIsTrigger(box.trigger);
        if (box.dynamic && AddComponent(*go, ClassID_Rigidbody, nullptr, nullptr) == nullptr)
            return std::vector<Orvix::GameObject*>();
        made.push_back(go);
    }
    return made;
}

// The engine's defaults as Bullet settings, so the peer solves the same
// problem: six solver iterations, sleep below 0.1 m/s (kinetic energy 0.005
// per unit mass; the kit measures it on a body's mean velocity over a
// window, Bullet on each step's speeds, so the peer sleeps later), a bounce
// threshold of 2 m/s, angular drag 0.05 as a
// per-step factor, and the material of colliders without one while no
// default material is set (friction 0.6, no bounce; Bullet multiplies the
// two sides' values).
const int kEngineSolverIterations = 6;
const float kEngineSleepSpeed = 0.1f;
const float kEngineBounceThreshold = 2.0f;
const float kEngineAngularDamping = 1.0f - std::pow(1.0f + kPileStep * 0.05f, -1.0f / kPileStep);
const float kEngineFriction = 0.6f;

void SetEngineMaterial(btCollisionObject& object)
{
    object.setFriction(std::sqrt(kEngineFriction));
    object.setRestitution(0.0f);
}

// The same pile in a plain Bullet dynamics world; triggers are objects
// without contact response, as the kit makes them.
struct BulletPileWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    explicit BulletPileWorld(const std::vector<PileBox>& pile)
    {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        world.getSolverInfo().m_numIterations = kEngineSolverIterations;
        world.getSolverInfo().m_restitutionVelocityThreshold = kEngineBounceThreshold;
        for (const PileBox& box : pile)
        {
            shapes.emplace_back(new btBoxShape(btVector3(box.size.x * 0.5f, box.size.y * 0.5f, box.size.z * 0.5f)));
            const btTransform pose(btQuaternion::getIdentity(), btVector3(box.centre.x, box.centre.y, box.centre.z));
            if (box.dynamic)
            {
                btVector3 inertia;
                shapes.back()->calculateLocalInertia(1.0f, inertia);
                btRigidBody* body = new btRigidBody(1.0f, nullptr, shapes.back().get(), inertia);
                body->setWorldTransform(pose);
                body->setSleepingThresholds(kEngineSleepSpeed, kEngineSleepSpeed);
                body->setDamping(0.0f, kEngineAngularDamping);
                SetEngineMaterial(*body);
                objects.emplace_back(body);
                world.addRigidBody(body);
                continue;
            }
            objects.emplace_back(new btCollisionObject());
            objects.back()->setCollisionShape(shapes.back().get());
            objects.back()->setWorldTransform(pose);
            SetEngineMaterial(*objects.back());
            if (box.trigger)
                objects.back()->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
            world.addCollisionObject(objects.back().get());
        }
        for (int i = 0; i < kPileSettleSteps; ++i)
            Step();
    }

    ~BulletPileWorld()
    {
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }

    void Step() { world.stepSimulation(kPileStep, 0, kPileStep); }
};

struct Scenes
{
    BenchScene board = MakeBoardScene();
    BenchScene grid = MakeGridScene();
    std::vector<Orvix::GameObject*> engineBoard;
    std::vector<Orvix::GameObject*> engineGrid;
    std::unique_ptr<BulletWorld> bulletBoard;
    std::unique_ptr<BulletWorld> bulletGrid;
    std::vector<PileBox> pile = MakePile();
    std::vector<Orvix::GameObject*> enginePile;
    std::unique_ptr<BulletPileWorld> bulletPile;
    std::vector<PileBox> piles = MakePiles(kMostPiles);
    std::vector<Orvix::GameObject*> enginePiles;
    // The rays as managed Vector3 arrays (origins, directions), kept alive by handles.
    uint32_t boardScriptRays[2] = {0, 0};
    uint32_t gridScriptRays[2] = {0, 0};
};
Scenes* s_Scenes = nullptr;

bool EngineCast(const CastRay& ray, float& distance)
{
    RaycastHit hit;
    if (!s_Manager->Raycast(Ray(ray.origin, ray.direction), kRayLength, hit, -1))
        return false;
    distance = hit.distance;
    return true;
}

// --- 200 character controllers on a floor ------------------------------------------------------

const float kWalkX = -5000.0f; // far from the other scenes
const int kWalkerSide = 20;    // 20 x 10 walkers, 2 apart
const int kWalkerRows = 10;
// Each run moves every walker by this, then back by it the next run.
const Vector3f kWalkStep(0.05f, -0.02f, 0.03f);
const float kWalkerRadius = 0.4f;
const float kWalkerHeight = 1.8f;

Vector3f WalkerStart(int i)
{
    return Vector3f(kWalkX + float(i % kWalkerSide) * 2.0f, 1.2f, float(i / kWalkerSide) * 2.0f);
}

struct EngineWalkers
{
    std::vector<Orvix::GameObject*> made;
    std::vector<CharacterController*> controllers;
};

bool MakeEngineWalkers(EngineWalkers& out)
{
    Orvix::GameObject* floor = CreateGameObjectWithComponents("WalkFloor", true, 0, "Transform", nullptr);
    floor->GetTransform().SetPosition(Vector3f(kWalkX + 20.0f, -0.5f, 10.0f));
    BoxCollider* box = ObjectCast<BoxCollider>(AddComponent(*floor, ClassID_BoxCollider, nullptr, nullptr));
    if (box == nullptr)
        return false;
    box->SetSize(Vector3f(80.0f, 1.0f, 60.0f));
    out.made.push_back(floor);
    for (int i = 0; i < kWalkerSide * kWalkerRows; ++i)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("Walker", true, 0, "Transform", nullptr);
        go->GetTransform().SetPosition(WalkerStart(i));
        CharacterController* c = ObjectCast<CharacterController>(AddComponent(*go, ClassID_CharacterController, nullptr, nullptr));
        if (c == nullptr)
            return false;
        c->SetRadius(kWalkerRadius);
        c->SetHeight(kWalkerHeight);
        out.made.push_back(go);
        out.controllers.push_back(c);
    }
    return true;
}

// The same walkers as Bullet's kinematic character controllers over pair-caching ghosts.
struct BulletWalkers
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape floorShape{btVector3(40.0f, 0.5f, 30.0f)};
    btCollisionObject floor;
    btCapsuleShape capsule{kWalkerRadius, kWalkerHeight - 2.0f * kWalkerRadius};
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
    std::vector<std::unique_ptr<btKinematicCharacterController>> controllers;

    BulletWalkers()
    {
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(kWalkX + 20.0f, -0.5f, 10.0f)));
        world.addCollisionObject(&floor);
        for (int i = 0; i < kWalkerSide * kWalkerRows; ++i)
        {
            const Vector3f start = WalkerStart(i);
            ghosts.emplace_back(new btPairCachingGhostObject());
            ghosts.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(start.x, start.y, start.z)));
            ghosts.back()->setCollisionShape(&capsule);
            ghosts.back()->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
            controllers.emplace_back(new btKinematicCharacterController(ghosts.back().get(), &capsule, 0.3f, btVector3(0.0f, 1.0f, 0.0f)));
            world.addCollisionObject(ghosts.back().get(), btBroadphaseProxy::CharacterFilter,
                                     btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
        }
    }

    ~BulletWalkers()
    {
        for (auto& ghost : ghosts)
            world.removeCollisionObject(ghost.get());
        world.removeCollisionObject(&floor);
    }

    void Move(const Vector3f& step)
    {
        for (auto& controller : controllers)
        {
            controller->setWalkDirection(btVector3(step.x, 0.0f, step.z));
            controller->preStep(&world);
            controller->playerStep(&world, 0.02f);
        }
    }
};

// --- 50 cars on a floor ----------------------------------------------------------------------------

const float kCarX = 10000.0f; // far from the other scenes
const int kCarCount = 50;
const float kCarMass = 1000.0f;
const float kCarWheelX = 0.9f, kCarWheelZ = 1.5f, kCarWheelRadius = 0.4f;

Vector3f CarStart(int i) { return Vector3f(kCarX + float(i % 10) * 6.0f, 0.6f, float(i / 10) * 10.0f); }

struct EngineCars
{
    std::vector<Orvix::GameObject*> made;
    std::vector<WheelCollider*> wheels;
};

bool MakeEngineCars(EngineCars& out)
{
    Orvix::GameObject* floor = CreateGameObjectWithComponents("CarFloor", true, 0, "Transform", nullptr);
    floor->GetTransform().SetPosition(Vector3f(kCarX + 30.0f, -0.5f, 25.0f));
    BoxCollider* floorBox = ObjectCast<BoxCollider>(AddComponent(*floor, ClassID_BoxCollider, nullptr, nullptr));
    if (floorBox == nullptr)
        return false;
    floorBox->SetSize(Vector3f(200.0f, 1.0f, 400.0f));
    out.made.push_back(floor);
    for (int i = 0; i < kCarCount; ++i)
    {
        Orvix::GameObject* car = CreateGameObjectWithComponents("Car", true, 0, "Transform", nullptr);
        car->GetTransform().SetPosition(CarStart(i));
        Rigidbody* body = ObjectCast<Rigidbody>(AddComponent(*car, ClassID_Rigidbody, nullptr, nullptr));
        BoxCollider* box = ObjectCast<BoxCollider>(AddComponent(*car, ClassID_BoxCollider, nullptr, nullptr));
        if (body == nullptr || box == nullptr)
            return false;
        box->SetSize(Vector3f(2.0f, 0.5f, 4.0f));
        body->SetMass(kCarMass);
        for (int w = 0; w < 4; ++w)
        {
            Orvix::GameObject* go = CreateGameObjectWithComponents("Wheel", true, 0, "Transform", nullptr);
            go->GetTransform().SetParent(&car->GetTransform());
            go->GetTransform().SetPosition(CarStart(i) + Vector3f(w % 2 ? kCarWheelX : -kCarWheelX, 0.0f, w < 2 ? -kCarWheelZ : kCarWheelZ));
            WheelCollider* wheel = ObjectCast<WheelCollider>(AddComponent(*go, ClassID_WheelCollider, nullptr, nullptr));
            if (wheel == nullptr)
                return false;
            wheel->SetRadius(kCarWheelRadius);
            out.wheels.push_back(wheel);
        }
        out.made.push_back(car);
    }
    return true;
}

// Bullet's default vehicle ray caster counts only rigid bodies as ground and
// can hit the car's own chassis, inside which its wheel rays start; this one
// takes any responding object but the chassis, as the engine's rays do.
class ChassisSkippingRaycaster : public btVehicleRaycaster
{
public:
    ChassisSkippingRaycaster(btDynamicsWorld& world, const btCollisionObject& chassis) : mWorld(world), mChassis(chassis) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override
    {
        struct NotChassis : btCollisionWorld::ClosestRayResultCallback
        {
            NotChassis(const btVector3& a, const btVector3& b, const btCollisionObject& c) : ClosestRayResultCallback(a, b), chassis(c) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override
            {
                return proxy->m_clientObject != &chassis && ClosestRayResultCallback::needsCollision(proxy);
            }
            const btCollisionObject& chassis;
        } ray(from, to, mChassis);
        mWorld.rayTest(from, to, ray);
        // Unlike the default caster this one takes the floor, a plain collision object, too.
        if (!ray.hasHit() || !ray.m_collisionObject->hasContactResponse())
            return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        return const_cast<btCollisionObject*>(ray.m_collisionObject);
    }

private:
    btDynamicsWorld& mWorld;
    const btCollisionObject& mChassis;
};

// The same cars as Bullet's raycast vehicles.
struct BulletCars
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape floorShape{btVector3(100.0f, 0.5f, 200.0f)};
    btCollisionObject floor;
    btBoxShape chassisShape{btVector3(1.0f, 0.25f, 2.0f)};
    std::vector<std::unique_ptr<ChassisSkippingRaycaster>> raycasters;
    btRaycastVehicle::btVehicleTuning tuning;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;

    BulletCars()
    {
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(kCarX + 30.0f, -0.5f, 25.0f)));
        world.addCollisionObject(&floor);
        btVector3 inertia;
        chassisShape.calculateLocalInertia(kCarMass, inertia);
        tuning.m_suspensionStiffness = 35000.0f / kCarMass * 4.0f;
        for (int i = 0; i < kCarCount; ++i)
        {
            const Vector3f start = CarStart(i);
            motions.emplace_back(new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), btVector3(start.x, start.y, start.z))));
            bodies.emplace_back(new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(kCarMass, motions.back().get(), &chassisShape, inertia)));
            bodies.back()->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(bodies.back().get());
            raycasters.emplace_back(new ChassisSkippingRaycaster(world, *bodies.back()));
            vehicles.emplace_back(new btRaycastVehicle(tuning, bodies.back().get(), raycasters.back().get()));
            vehicles.back()->setCoordinateSystem(0, 1, 2);
            for (int w = 0; w < 4; ++w)
                vehicles.back()->addWheel(btVector3(w % 2 ? kCarWheelX : -kCarWheelX, 0.0f, w < 2 ? -kCarWheelZ : kCarWheelZ),
                                          btVector3(0.0f, -1.0f, 0.0f), btVector3(-1.0f, 0.0f, 0.0f), 0.3f, kCarWheelRadius, tuning, w >= 2);
            world.addVehicle(vehicles.back().get());
        }
    }

    ~BulletCars()
    {
        for (auto& vehicle : vehicles)
            world.removeVehicle(vehicle.get());
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        world.removeCollisionObject(&floor);
    }

    void Drive(float torque)
    {
        for (auto& vehicle : vehicles)
            for (int w = 0; w < 4; ++w)
                vehicle->applyEngineForce(torque / kCarWheelRadius, w);
    }
};

// --- A 32 x 32 cloth ---------------------------------------------------------------------------------

const int kClothSide = 32;
const float kClothStep = 1.0f / 60.0f;

struct KitClothPatch
{
    physx::PxClothScene* scene = nullptr;
    physx::PxClothFabric* fabric = nullptr;
    physx::PxCloth* cloth = nullptr;

    bool Make()
    {
        std::vector<physx::PxClothParticle> particles;
        std::vector<physx::PxU16> triangles;
        for (int z = 0; z < kClothSide; ++z)
            for (int x = 0; x < kClothSide; ++x)
                particles.push_back(physx::PxClothParticle(physx::PxVec3(float(x) * 0.1f, 0.0f, float(z) * 0.1f), 1.0f));
        particles[0].invWeight = 0.0f;
        particles[kClothSide - 1].invWeight = 0.0f;
        for (int z = 0; z + 1 < kClothSide; ++z)
            for (int x = 0; x + 1 < kClothSide; ++x)
            {
                const physx::PxU16 a = physx::PxU16(z * kClothSide + x), b = physx::PxU16(a + 1), c = physx::PxU16(a + kClothSide),
                                   d = physx::PxU16(c + 1);
                const physx::PxU16 tris[] = {a, c, b, b, c, d};
                triangles.insert(triangles.end(), tris, tris + 6);
            }
        physx::PxClothMeshDesc desc;
        desc.points = &particles[0].pos;
        desc.invMasses = &particles[0].invWeight;
        desc.nbPoints = physx::PxU32(particles.size());
        desc.triangles = triangles.data();
        desc.nbTriangles = physx::PxU32(triangles.size() / 3);
        fabric = physx::PxClothFabricCreate(*GetPhysicsSDK(), desc, physx::PxVec3(0.0f, -1.0f, 0.0f), true);
        if (fabric == nullptr)
            return false;
        cloth = physx::PxCloth::create(physx::PxTransform(physx::PxVec3(0.0f, 10.0f, 0.0f)), *fabric, particles.data());
        scene = physx::PxClothScene::create(physx::PxVec3(0.0f, -9.81f, 0.0f));
        if (cloth == nullptr)
            return false;
        // Two iterations per step, as the peer; no bending phase, no colliders.
        cloth->setSolverFrequency(2.0f / kClothStep);
        physx::PxClothStretchConfig noBending;
        noBending.stiffness = 0.0f;
        cloth->setStretchConfig(physx::PxClothFabricPhaseType::eBENDING, noBending);
        scene->addCloth(*cloth);
        return true;
    }

    ~KitClothPatch()
    {
        if (scene != nullptr)
            scene->release();
        if (fabric != nullptr)
            fabric->release();
    }
};

struct BulletClothPatch
{
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btSoftBody* patch = nullptr;

    BulletClothPatch()
    {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        world.getWorldInfo().m_gravity = btVector3(0.0f, -9.81f, 0.0f);
        const float side = float(kClothSide - 1) * 0.1f;
        patch = btSoftBodyHelpers::CreatePatch(world.getWorldInfo(), btVector3(0.0f, 10.0f, 0.0f), btVector3(side, 10.0f, 0.0f),
                                               btVector3(0.0f, 10.0f, side), btVector3(side, 10.0f, side), kClothSide, kClothSide, 1 + 2, true);
        patch->m_cfg.piterations = 2;
        world.addSoftBody(patch);
    }

    ~BulletClothPatch()
    {
        world.removeSoftBody(patch);
        delete patch;
    }
};

enum ShownScene { kShowGrid = 0, kShowBoard = 1, kShowPile = 2, kShowWalkers = 3, kShowCars = 4, kShowPiles = 5 };

EngineWalkers* s_EngineWalkers = nullptr;
EngineCars* s_EngineCars = nullptr;

// Only one scene's bodies are in the engine's world at a time: bodies left
// in it from another benchmark would be stepped with the timed scene.
void ShowEngineScene(int which)
{
    static int shown = -1;
    if (shown == which)
        return;
    shown = which;
    HideEngineBoxes(s_Scenes->engineBoard, which != kShowBoard);
    HideEngineBoxes(s_Scenes->engineGrid, which != kShowGrid);
    HideEngineBoxes(s_Scenes->enginePile, which != kShowPile);
    // The piles' benchmark shows as many as it times.
    HideEngineBoxes(s_Scenes->enginePiles, true);
    HideEngineBoxes(s_EngineWalkers->made, which != kShowWalkers);
    // Parked cars come back without a push left on from their last run.
    for (WheelCollider* wheel : s_EngineCars->wheels)
        wheel->SetMotorTorque(0.0f);
    HideEngineBoxes(s_EngineCars->made, which != kShowCars);
    for (int i = 0; i < kSettleSteps; ++i)
        s_Manager->FixedUpdate();
}

void ShowEngineScene(bool board)
{
    ShowEngineScene(board ? kShowBoard : kShowGrid);
}

void RunEngine(benchmark::State& state, bool board)
{
    ShowEngineScene(board);
    const BenchScene& scene = board ? s_Scenes->board : s_Scenes->grid;
    int hits = 0;
    for (auto _ : state)
    {
        for (const CastRay& ray : scene.rays)
        {
            float distance;
            hits += EngineCast(ray, distance) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kRayCount);
}

void RunBullet(benchmark::State& state, bool board)
{
    const BenchScene& scene = board ? s_Scenes->board : s_Scenes->grid;
    const BulletWorld& world = board ? *s_Scenes->bulletBoard : *s_Scenes->bulletGrid;
    int hits = 0;
    for (auto _ : state)
    {
        for (const CastRay& ray : scene.rays)
        {
            float distance;
            hits += world.Cast(ray, distance) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kRayCount);
}

// The script path: one call into managed code casts all the rays through
// Physics.Raycast with a hit record.
ScriptingClassPtr ScriptRaysClass()
{
    return GetMonoManager().GetScriptingClass("PhysicsRays", "BenchScripts", "BenchScripts.dll");
}

ScriptingArrayPtr NewVector3Array(const std::vector<Vector3f>& values)
{
    ScriptingArrayPtr array = ScriptingArrayNew(GetMonoManager().GetCommonClasses().vector3, sizeof(Vector3f), values.size());
    for (size_t i = 0; array != nullptr && i < values.size(); ++i)
        *static_cast<Vector3f*>(GetScriptingArrayElementPtr(array, i, sizeof(Vector3f))) = values[i];
    return array;
}

bool PrepareScriptRays(const BenchScene& scene, uint32_t handles[2])
{
    std::vector<Vector3f> origins, directions;
    for (const CastRay& ray : scene.rays)
    {
        origins.push_back(ray.origin);
        directions.push_back(ray.direction);
    }
    ScriptingArrayPtr arrays[2] = {NewVector3Array(origins), NewVector3Array(directions)};
    if (arrays[0] == nullptr || arrays[1] == nullptr)
        return false;
    for (int i = 0; i < 2; ++i)
        handles[i] = ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(arrays[i]));
    return true;
}

// Hands the scene's rays to the script.
void SelectScriptRays(bool board)
{
    ShowEngineScene(board);
    const uint32_t* handles = board ? s_Scenes->boardScriptRays : s_Scenes->gridScriptRays;
    void* prepare[2] = {ScriptingGCHandleGetTarget(handles[0]), ScriptingGCHandleGetTarget(handles[1])};
    CallMethodByName(ScriptRaysClass(), "Prepare", prepare);
}

// Casts the selected rays from the script; the hit count, or -1 on failure.
int RunScriptRays()
{
    float distance = kRayLength;
    void* run[1] = {&distance};
    ScriptingObjectPtr hits = CallMethodByName(ScriptRaysClass(), "Run", run);
    return hits != nullptr ? *static_cast<int*>(ScriptingValueUnbox(hits)) : -1;
}

void RunScript(benchmark::State& state, bool board)
{
    SelectScriptRays(board);
    int hits = 0;
    for (auto _ : state)
        hits += RunScriptRays();
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kRayCount);
}

void BM_EngineRaycastBoard(benchmark::State& state) { RunEngine(state, true); }
void BM_ScriptRaycastBoard(benchmark::State& state) { RunScript(state, true); }
void BM_ScriptRaycast10000Boxes(benchmark::State& state) { RunScript(state, false); }
void BM_BulletRaycastBoard(benchmark::State& state) { RunBullet(state, true); }
void BM_EngineRaycast10000Boxes(benchmark::State& state) { RunEngine(state, false); }
void BM_BulletRaycast10000Boxes(benchmark::State& state) { RunBullet(state, false); }

// Boxes back at their built places, at rest, then settled: out of the world
// while moved, so they come back with fresh actors and no touches.
void ResetEngineBoxes(const std::vector<Orvix::GameObject*>& boxes, const std::vector<PileBox>& places)
{
    HideEngineBoxes(boxes, true);
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        Orvix::GameObject& go = *boxes[i];
        go.GetTransform().SetPositionAndRotation(places[i].centre, Quaternionf::identity());
        if (Rigidbody* body = ObjectCast<Rigidbody>(go.QueryComponentExactClassID(ClassID_Rigidbody)))
        {
            body->SetVelocity(Vector3f::zero);
            body->SetAngularVelocity(Vector3f::zero);
        }
    }
    HideEngineBoxes(boxes, false);
    for (int i = 0; i < kPileSettleSteps; ++i)
        s_Manager->FixedUpdate();
}

void ResetEnginePile()
{
    ShowEngineScene(kShowPile);
    ResetEngineBoxes(s_Scenes->enginePile, s_Scenes->pile);
}

// One fixed step of the resting pile: the engine's whole step (kit step,
// pose write-back, trigger and contact reports) beside Bullet's step. Each
// run rebuilds its side's pile and settles it before timing.
void BM_EnginePileStep(benchmark::State& state)
{
    ResetEnginePile();
    for (auto _ : state)
        s_Manager->FixedUpdate();
    state.SetItemsProcessed(state.iterations());
}

void BM_BulletPileStep(benchmark::State& state)
{
    s_Scenes->bulletPile.reset(new BulletPileWorld(s_Scenes->pile)); // built and settled
    for (auto _ : state)
        s_Scenes->bulletPile->Step();
    state.SetItemsProcessed(state.iterations());
}

// The same step over 1,000 or 5,000 bodies: one pile or five side by side.
void BM_EnginePilesStep(benchmark::State& state)
{
    const size_t boxes = s_Scenes->piles.size() / kMostPiles * size_t(state.range(0) / 1000);
    ShowEngineScene(kShowPiles);
    const std::vector<Orvix::GameObject*> shown(s_Scenes->enginePiles.begin(), s_Scenes->enginePiles.begin() + boxes);
    ResetEngineBoxes(shown, s_Scenes->piles);
    for (auto _ : state)
        s_Manager->FixedUpdate();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    HideEngineBoxes(shown, true);
}

void BM_BulletPilesStep(benchmark::State& state)
{
    const size_t boxes = s_Scenes->piles.size() / kMostPiles * size_t(state.range(0) / 1000);
    BulletPileWorld world(std::vector<PileBox>(s_Scenes->piles.begin(), s_Scenes->piles.begin() + boxes));
    for (auto _ : state)
        world.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BulletWalkers* s_BulletWalkers = nullptr;

// Every walker moved once, forth on even runs and back on odd ones.
void BM_EngineControllerMoves(benchmark::State& state)
{
    ShowEngineScene(kShowWalkers);
    float sign = 1.0f;
    for (auto _ : state)
    {
        const Vector3f step(kWalkStep.x * sign, kWalkStep.y, kWalkStep.z * sign);
        for (CharacterController* c : s_EngineWalkers->controllers)
            c->Move(step);
        sign = -sign;
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s_EngineWalkers->controllers.size()));
}

void BM_BulletControllerMoves(benchmark::State& state)
{
    float sign = 1.0f;
    for (auto _ : state)
    {
        s_BulletWalkers->Move(Vector3f(kWalkStep.x * sign, kWalkStep.y, kWalkStep.z * sign));
        sign = -sign;
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s_BulletWalkers->controllers.size()));
}

BulletCars* s_BulletCars = nullptr;
const float kCarMotorTorque = 200.0f;

// One fixed step with only the cars in the world, their motors on: forth on
// even runs and back on odd ones on both sides, so however many runs there
// are the cars stay on their floor.
void BM_EngineCarsStep(benchmark::State& state)
{
    ShowEngineScene(kShowCars);
    float sign = 1.0f;
    for (auto _ : state)
    {
        for (WheelCollider* wheel : s_EngineCars->wheels)
            wheel->SetMotorTorque(kCarMotorTorque * sign);
        s_Manager->FixedUpdate();
        sign = -sign;
    }
    state.SetItemsProcessed(state.iterations() * kCarCount);
}

void BM_BulletCarsStep(benchmark::State& state)
{
    float sign = 1.0f;
    for (auto _ : state)
    {
        s_BulletCars->Drive(kCarMotorTorque * sign);
        s_BulletCars->world.stepSimulation(0.02f, 0);
        sign = -sign;
    }
    state.SetItemsProcessed(state.iterations() * kCarCount);
}

KitClothPatch* s_KitCloth = nullptr;
BulletClothPatch* s_BulletCloth = nullptr;

void BM_KitClothStep(benchmark::State& state)
{
    for (auto _ : state)
        s_KitCloth->scene->simulate(kClothStep);
    state.SetItemsProcessed(state.iterations() * kClothSide * kClothSide);
}

void BM_BulletClothStep(benchmark::State& state)
{
    for (auto _ : state)
        s_BulletCloth->world.stepSimulation(kClothStep, 0);
    state.SetItemsProcessed(state.iterations() * kClothSide * kClothSide);
}

// Before timing, the engine's cars must stand on their wheels.
bool CarsStand()
{
    HideEngineBoxes(s_EngineCars->made, false);
    for (int i = 0; i < 100; ++i)
        s_Manager->FixedUpdate();
    for (WheelCollider* wheel : s_EngineCars->wheels)
    {
        if (!wheel->IsGrounded())
        {
            fprintf(stderr, "a car's wheel is off the floor\n");
            return false;
        }
    }
    HideEngineBoxes(s_EngineCars->made, true);
    return true;
}

// Before timing, every engine walker must stand on the floor and move.
bool WalkersStand()
{
    for (CharacterController* c : s_EngineWalkers->controllers)
    {
        const Vector3f before = c->GetTransformPtr()->GetPosition();
        if ((c->Move(Vector3f(0.0f, -2.0f, 0.0f)) & 4u) == 0 || (c->Move(kWalkStep) & 4u) == 0)
        {
            fprintf(stderr, "a walker does not stand on the floor\n");
            return false;
        }
        if (!(c->GetTransformPtr()->GetPosition().x > before.x))
            return false;
        c->Move(Vector3f(-kWalkStep.x, kWalkStep.y, -kWalkStep.z));
    }
    return true;
}

float SlabDistance(const BenchScene& scene, const CastRay& ray)
{
    float best = kRayLength;
    for (const BoxPlacement& box : scene.boxes)
    {
        float t0 = 0.0f, t1 = best;
        for (int a = 0; a < 3; ++a)
        {
            const float lo = box.centre[a] - box.size[a] * 0.5f, hi = box.centre[a] + box.size[a] * 0.5f;
            if (std::fabs(ray.direction[a]) < 1e-9f)
            {
                if (ray.origin[a] < lo || ray.origin[a] > hi)
                    t0 = t1 + 1.0f;
                continue;
            }
            float ta = (lo - ray.origin[a]) / ray.direction[a], tb = (hi - ray.origin[a]) / ray.direction[a];
            if (ta > tb)
                std::swap(ta, tb);
            t0 = ta > t0 ? ta : t0;
            t1 = tb < t1 ? tb : t1;
        }
        if (t0 <= t1)
            best = t0;
    }
    return best;
}

// The engine must answer exactly what a slab test of every box answers,
// from native code and from the script alike; Bullet's convex ray test is
// looser, so its differences are only counted.
bool SidesAgree(bool board)
{
    ShowEngineScene(board);
    const BenchScene& scene = board ? s_Scenes->board : s_Scenes->grid;
    const BulletWorld& world = board ? *s_Scenes->bulletBoard : *s_Scenes->bulletGrid;
    int hits = 0, bulletDiffers = 0;
    for (size_t i = 0; i < scene.rays.size(); ++i)
    {
        float engineDistance = kRayLength, bulletDistance = kRayLength;
        const bool engineHit = EngineCast(scene.rays[i], engineDistance);
        const bool bulletHit = world.Cast(scene.rays[i], bulletDistance);
        const float exact = SlabDistance(scene, scene.rays[i]);
        if (engineHit != (exact < kRayLength) || std::fabs(engineDistance - exact) > 1e-3f * (1.0f + exact))
        {
            fprintf(stderr, "%s ray %zu: engine %d at %f, exact %f\n", board ? "board" : "grid", i, engineHit, engineDistance, exact);
            return false;
        }
        bulletDiffers += bulletHit != engineHit || std::fabs(engineDistance - bulletDistance) > 0.05f ? 1 : 0;
        hits += engineHit ? 1 : 0;
    }
    printf("%s: %d of %zu rays hit; Bullet's answer differs by more than 0.05 on %d\n", board ? "board" : "10,000 boxes", hits,
           scene.rays.size(), bulletDiffers);
    SelectScriptRays(board);
    const int scriptHits = RunScriptRays();
    if (scriptHits != hits)
    {
        fprintf(stderr, "%s: the script hit %d times\n", board ? "board" : "grid", scriptHits);
        return false;
    }
    return hits > 0;
}
}

BENCHMARK(BM_EngineRaycastBoard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRaycastBoard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptRaycastBoard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineRaycast10000Boxes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRaycast10000Boxes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptRaycast10000Boxes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnginePileStep)->Unit(benchmark::kMicrosecond)->Iterations(kPileTimedSteps);
BENCHMARK(BM_BulletPileStep)->Unit(benchmark::kMicrosecond)->Iterations(kPileTimedSteps);
BENCHMARK(BM_EnginePilesStep)->ArgName("bodies")->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond)
    ->Iterations(kPileTimedSteps);
BENCHMARK(BM_BulletPilesStep)->ArgName("bodies")->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond)
    ->Iterations(kPileTimedSteps);
BENCHMARK(BM_EngineControllerMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletControllerMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineCarsStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletCarsStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitClothStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletClothStep)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    BenchPlayerFolder app;
    if (!StartPlayerPhysics(app.path))
    {
        fprintf(stderr, "the player could not be set up for the benchmark\n");
        return 1;
    }
    Scenes scenes;
    s_Scenes = &scenes;
    scenes.engineBoard = MakeEngineBoxes(scenes.board);
    scenes.engineGrid = MakeEngineBoxes(scenes.grid);
    scenes.bulletBoard.reset(new BulletWorld(scenes.board));
    scenes.bulletGrid.reset(new BulletWorld(scenes.grid));
    scenes.enginePile = MakeEnginePile(scenes.pile);
    HideEngineBoxes(scenes.enginePile, true);
    scenes.enginePiles = MakeEnginePile(scenes.piles);
    HideEngineBoxes(scenes.enginePiles, true);
    EngineWalkers engineWalkers;
    BulletWalkers bulletWalkers;
    s_EngineWalkers = &engineWalkers;
    s_BulletWalkers = &bulletWalkers;
    if (!MakeEngineWalkers(engineWalkers) || !WalkersStand())
        return 1;
    HideEngineBoxes(engineWalkers.made, true);
    EngineCars engineCars;
    BulletCars bulletCars;
    s_EngineCars = &engineCars;
    s_BulletCars = &bulletCars;
    if (!MakeEngineCars(engineCars) || !CarsStand())
        return 1;
    KitClothPatch kitCloth;
    BulletClothPatch bulletCloth;
    s_KitCloth = &kitCloth;
    s_BulletCloth = &bulletCloth;
    if (!kitCloth.Make())
        return 1;
    if (scenes.engineBoard.empty() || scenes.engineGrid.empty() || scenes.enginePile.empty() || scenes.enginePiles.empty() || !PrepareScriptRays(scenes.board, scenes.boardScriptRays) ||
        !PrepareScriptRays(scenes.grid, scenes.gridScriptRays) || !SidesAgree(true) || !SidesAgree(false))
        return 1;

    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter({{"BM_EngineRaycastBoard", "BM_BulletRaycastBoard", 1.2},
                                 {"BM_ScriptRaycastBoard", "BM_BulletRaycastBoard", 1.2},
                                 {"BM_EngineRaycast10000Boxes", "BM_BulletRaycast10000Boxes", 1.2},
                                 {"BM_ScriptRaycast10000Boxes", "BM_BulletRaycast10000Boxes", 1.2},
                                 {"BM_EnginePileStep", "BM_BulletPileStep", 1.3},
                                 {"BM_EngineControllerMoves", "BM_BulletControllerMoves", 1.5},
                                 {"BM_EngineCarsStep", "BM_BulletCarsStep", 2.0},
                                 {"BM_KitClothStep", "BM_BulletClothStep", 1.5},
                                 {"BM_EnginePilesStep", "BM_BulletPilesStep"}});
    reporter.AddGrowth({{"BM_EnginePilesStep", "bodies:1000", "bodies:5000", 1000, 5000, 1.3},
                        {"BM_BulletPilesStep", "bodies:1000", "bodies:5000", 1000, 5000, 0.0}});
    return RunPlayerBenchmarks(reporter);
}
