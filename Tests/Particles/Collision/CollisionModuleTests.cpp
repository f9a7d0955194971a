/*
 * Drives a particle system's collision module frame by frame and checks the velocity, place,
 * lifetime, events and messages that come out. Most tests put particles in by hand with
 * SetParticles, call Frame and read the particle arrays back, with numbers that follow from a step
 * of 0.02 seconds. Plane tests point the module at transforms, while world tests install a fake
 * raycast service in the shared slot, which the fixture empties again at teardown. Events gather
 * in one of two buffers during a frame and are sent from the other after the flip at its end, so
 * some tests fill those buffers directly.
 */
#include <cmath>
#include <utility>
#include <vector>

#include "Runtime/Core/Geometry/BatchedRaycastBounds.h"
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Tests/Particles/ParticleTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace collision_module_tests
{
using namespace ParticleTest;

// The ground y = 0 facing up; segments with x < 0 hit body A, the others body B.
class GroundRaycast : public IRaycast
{
public:
    // Hits are packed from the front of the array, and segmentIndex ties each one back to its
    // segment. With three segments of which only the last crosses, hits[0] has segmentIndex 2 and
    // the result is 1.
    int BatchSegmentCast(const RaycastSegment* segments, int count, BatchedRaycastResult* hits, uint32_t layerMask, bool) override
    {
        ++batches;
        lastMask = layerMask;
        int written = 0;
        for (int i = 0; i < count; ++i)
        {
            const RaycastSegment& s = segments[i];
            // Only a downward crossing counts, and a start exactly on the ground is included. The
            // test also keeps the divisor below above zero.
            if (!(s.start.y >= 0.0f && s.end.y < 0.0f))
                continue;
            // The fraction of the segment above the ground: from 0.05 to -0.05 it is 0.05 / 0.1 =
            // 0.5, which puts the hit point at y = 0.
            const float t = s.start.y / (s.start.y - s.end.y);
            BatchedRaycastResult& hit = hits[written++];
            hit.segmentIndex = i;
            hit.point = s.start + (s.end - s.start) * t;
            hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
            hit.colliderInstanceID = s.start.x < 0.0f ? colliderA : colliderB;
            hit.bodyOrColliderInstanceID = s.start.x < 0.0f ? bodyA : bodyB;
        }
        return written;
    }
    int batches = 0;
    // The mask of the latest batch, kept so that a test can check that collidesWith reaches the
    // service.
    uint32_t lastMask = 0;
    int colliderA = 11, colliderB = 12;
    // Tests that look at events or messages replace these with the IDs of real objects, since
    // messages are addressed by looking the body up.
    int bodyA = 0, bodyB = 0;
};

class CollisionModuleTest : public ParticleFixture
{
protected:
    void SetUp() override
    {
        ParticleFixture::SetUp();
        CollisionMessages().clear();
    }

    // The fake service is a local of the test body and is already destroyed when this runs, so the
    // slot is emptied before the base teardown does its work.
    void TearDown() override
    {
        UninstallService(GetRaycastModuleSlot());
        ParticleFixture::TearDown();
    }

    // A playing world-space system without emission whose collision module
    // is on with the given type.
    ParticleSystem* MakeColliding(int type)
    {
        // Null is passed on to the caller, which asserts on it, because a fatal assertion cannot
        // be used in a function that returns a value.
        ParticleSystem* system = MakeSystem("Colliding");
        if (system == nullptr)
            return nullptr;
        // With this off, particle positions are world coordinates, so the numbers given to
        // SetParticles can be compared with the planes directly.
        system->GetMainState().moveWithTransform = false;
        CollisionModule& collision = system->GetCollisionModule();
        collision.SetEnabled(true);
        collision.type = type;
        system->Play();
        return system;
    }

    // A colliding system whose one plane is the floor y = 0.
    ParticleSystem* MakeFloorSystem()
    {
        ParticleSystem* system = MakeColliding(CollisionModule::kCollisionPlanes);
        if (system != nullptr)
            system->GetCollisionModule().planes[0] = PPtr<Transform>(MakePlane(Vector3f::zero));
        return system;
    }

    // A floor plane through `position`, rotated by `angleZ` degrees about z.
    Transform* MakePlane(const Vector3f& position, float angleZ = 0.0f)
    {
        GameObject* go = SceneTest::MakePlacedGameObject(made, "Plane", position, nullptr);
        Transform& t = go->GetTransform();
        // A quaternion takes half the angle, in radians: degrees * pi / 180 / 2. For 90 degrees
        // this is about 0.785, sine and cosine are both about 0.707, and the plane's up direction
        // turns from +y to -x.
        const float half = angleZ * 3.14159265f / 360.0f;
        t.SetRotation(Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half)));
        return &t;
    }

    // The start lifetime stays 10 whatever lifetime is passed in, because energy loss is a share
    // of the start lifetime and not of what is left. Fields not set here are zero.
    static ParticleSystemParticle MakeParticle(const Vector3f& position, const Vector3f& velocity, float lifetime = 10.0f)
    {
        ParticleSystemParticle p = {};
        p.position = position;
        p.velocity = velocity;
        p.size = 1.0f;
        p.startLifetime = 10.0f;
        p.lifetime = lifetime;
        return p;
    }
};

TEST_F(CollisionModuleTest, APlaneReflectsWithDampenAndBounce)
{
    struct Case
    {
        const char* label;
        float dampen;
        float bounce;
        float velocityY;  // after the collision
        float positionY;
    };
    // Straight down at speed 5 from 0.05: after the step at -0.05, the
    // contact is at the particle radius 0.01, 0.06 below it.
    const Case cases[] = {
        {"elastic", 0.0f, 1.0f, 5.0f, 0.07f},
        {"no bounce", 0.0f, 0.0f, 0.0f, 0.01f},
        {"dampen 1 stops", 1.0f, 1.0f, 0.0f, 0.01f},
        {"half dampen", 0.5f, 1.0f, 2.5f, 0.04f},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeFloorSystem();
        ASSERT_NE(nullptr, system);
        CollisionModule& collision = system->GetCollisionModule();
        collision.dampen = c.dampen;
        collision.bounce = c.bounce;
        const ParticleSystemParticle p = MakeParticle(Vector3f(0.0f, 0.05f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f));
        system->SetParticles(&p, 1);
        Frame();
        ASSERT_EQ(1, system->GetParticleCount()) << c.label;
        EXPECT_NEAR(c.velocityY, system->GetParticles().velocity[0].y, 1e-4f) << c.label;
        // The depth behind the contact is scaled by the same factor as the speed: 0.01 + 0.06 =
        // 0.07 when elastic, 0.01 + 0.5 * 0.06 = 0.04 at half dampen, and just 0.01 when no speed
        // is left.
        EXPECT_NEAR(c.positionY, system->GetParticles().position[0].y, 1e-4f) << c.label;
        // The next case makes another system in the same scene, so this one is stopped and emptied
        // to keep it out of the following frames.
        system->Stop();
        system->Clear(true);
    }
}

TEST_F(CollisionModuleTest, APlaneMirrorsAParticleFarBehindItInOneStep)
{
    struct Case
    {
        const char* label;
        float velocityY;
    };
    const Case cases[] = {{"moving away", -1.0f}, {"moving towards", 1.0f}};
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeFloorSystem();
        ASSERT_NE(nullptr, system);
        const ParticleSystemParticle p = MakeParticle(Vector3f(0.0f, -10.0f, 0.0f), Vector3f(0.0f, c.velocityY, 0.0f));
        system->SetParticles(&p, 1);
        Frame();
        const float dist = -10.0f + c.velocityY * kFrame; // where the step left it
        ASSERT_EQ(1, system->GetParticleCount()) << c.label;
        // The place is mirrored about the contact height 0.01 however deep the particle is. Moving
        // away, the step ends at -10.02 and the result is 0.02 + 10.02 = 10.04; moving towards, it
        // ends at -9.98 and the result is 10.
        EXPECT_NEAR(2.0f * 0.01f - dist, system->GetParticles().position[0].y, 1e-4f) << c.label;
        // The velocity is turned round in both cases, even when the particle was already heading
        // for the front: rising at 1 from behind becomes falling at 1 in front.
        EXPECT_NEAR(-c.velocityY, system->GetParticles().velocity[0].y, 1e-5f) << c.label;
        system->Stop();
        system->Clear(true);
    }
}

TEST_F(CollisionModuleTest, AParticleMovingAlongThePlaneDoesNotCollide)
{
    ParticleSystem* system = MakeColliding(CollisionModule::kCollisionPlanes);
    ASSERT_NE(nullptr, system);
    system->GetCollisionModule().planes[3] = PPtr<Transform>(MakePlane(Vector3f::zero));
    // The particle lies on the plane, nearer than the contact radius of 0.01, so distance alone
    // would make this a contact. What prevents a collision is that the velocity has no part along
    // the plane's normal.
    const ParticleSystemParticle p = MakeParticle(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));
    system->SetParticles(&p, 1);
    Frame();
    EXPECT_FLOAT_EQ(1.0f, system->GetParticles().velocity[0].x);
    EXPECT_FLOAT_EQ(0.0f, system->GetParticles().velocity[0].y);
}

TEST_F(CollisionModuleTest, APlaneRotatedAboutZIsAWallFacingMinusX)
{
    ParticleSystem* system = MakeColliding(CollisionModule::kCollisionPlanes);
    ASSERT_NE(nullptr, system);
    // Slot 0 is left unset, so the wall is found only if an empty slot does not end the search
    // through the planes.
    system->GetCollisionModule().planes[1] = PPtr<Transform>(MakePlane(Vector3f(2.0f, 0.0f, 0.0f), 90.0f));
    // The first particle steps from 1.995 to 2.015 and so passes the wall at x = 2; the second
    // only gets to 1.02. One frame thus checks that a bounce changes just the particle that hit.
    ParticleSystemParticle particles[2] = {MakeParticle(Vector3f(1.995f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)),
                                           MakeParticle(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f))};
    system->SetParticles(particles, 2);
    Frame();
    ASSERT_EQ(2, system->GetParticleCount());
    EXPECT_NEAR(-1.0f, system->GetParticles().velocity[0].x, 1e-5f);
    EXPECT_LT(system->GetParticles().position[0].x, 2.0f);
    EXPECT_NEAR(1.0f, system->GetParticles().velocity[1].x, 1e-5f); // still far from the wall
}

TEST_F(CollisionModuleTest, CollisionsCostLifetimeAndKillSlowParticles)
{
    struct Case
    {
        const char* label;
        float energyLoss;
        float minKillSpeed;
        float lifetime;
        float speed;
        bool survives;
        float lifetimeAfter;
    };
    // Start lifetime 10: a loss of 0.05 takes 0.5 s per collision.
    const Case cases[] = {
        {"energy loss", 0.05f, 0.0f, 5.0f, 1.0f, true, 5.0f - kFrame - 0.5f},
        {"too little life left", 0.05f, 0.0f, 0.4f, 1.0f, false, 0.0f},
        {"slower than the kill speed", 0.0f, 1.0f, 5.0f, 0.9f, false, 0.0f},
        {"as fast as the kill speed", 0.0f, 1.0f, 5.0f, 1.0f, true, 5.0f - kFrame},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeFloorSystem();
        ASSERT_NE(nullptr, system);
        CollisionModule& collision = system->GetCollisionModule();
        collision.energyLossOnCollision = c.energyLoss;
        collision.minKillSpeed = c.minKillSpeed;
        // Starting on the floor and moving down, the particle collides in its very first step, so
        // exactly one collision is charged.
        const ParticleSystemParticle p = MakeParticle(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, -c.speed, 0.0f), c.lifetime);
        system->SetParticles(&p, 1);
        Frame();
        ASSERT_EQ(c.survives ? 1 : 0, system->GetParticleCount()) << c.label;
        // A killed particle leaves the arrays empty, so there is no element 0 to read.
        if (c.survives)
        {
            EXPECT_NEAR(c.lifetimeAfter, system->GetParticles().lifetime[0], 1e-4f) << c.label;
        }
        system->Stop();
        system->Clear(true);
    }
}

TEST_F(CollisionModuleTest, KillingEveryParticleOfTheRangeEndsCleanlyAndFiresDeathAndCollisionSubEmitters)
{
    ParticleSystem* system = MakeColliding(CollisionModule::kCollisionPlanes);
    ParticleSystem* onCollision = MakeSystem("OnCollision");
    ParticleSystem* onDeath = MakeSystem("OnDeath");
    ASSERT_NE(nullptr, system);
    ASSERT_NE(nullptr, onCollision);
    ASSERT_NE(nullptr, onDeath);
    for (ParticleSystem* target : {onCollision, onDeath})
    {
        EmissionModule& emission = target->GetEmissionModule();
        // Each target gets a single burst of two particles at time 0, so its particle count is
        // twice the number of times it was triggered.
        emission.m_BurstCount = 1;
        emission.burstTimes[0] = 0.0f;
        emission.burstCounts[0] = 2;
    }
    system->GetSubModule().SetEnabled(true);
    system->GetSubModule().subEmitterCollision = PPtr<ParticleSystem>(onCollision);
    system->GetSubModule().subEmitterDeath1 = PPtr<ParticleSystem>(onDeath);
    CollisionModule& collision = system->GetCollisionModule();
    collision.planes[0] = PPtr<Transform>(MakePlane(Vector3f::zero));
    // A loss of 1 takes the whole start lifetime of 10 seconds, more than the 9.98 left after the
    // step, so one collision kills each particle.
    collision.energyLossOnCollision = 1.0f;
    ParticleSystemParticle particles[3];
    for (int i = 0; i < 3; ++i)
        particles[i] = MakeParticle(Vector3f(static_cast<float>(i), 0.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    system->SetParticles(particles, 3);
    Frame();
    EXPECT_EQ(0, system->GetParticleCount());
    // Three particles times a burst of two gives six. The collision emitter must fire for a
    // particle even though that same collision kills it, and the death emitter must fire as well.
    EXPECT_EQ(6, onCollision->GetParticleCount());
    EXPECT_EQ(6, onDeath->GetParticleCount());
}

TEST_F(CollisionModuleTest, WorldCollisionOfQualityZeroHitsWhateverTheStepLength)
{
    GroundRaycast ground;
    // The slot is given the address of a local, so the fake has to outlive each Frame call that
    // may cast rays.
    GetRaycastModuleSlot().Install(&ground);
    const float speeds[] = {5.0f, 500.0f, 50000.0f};
    for (float speed : speeds)
    {
        ParticleSystem* system = MakeColliding(CollisionModule::kCollisionWorld);
        ASSERT_NE(nullptr, system);
        system->GetCollisionModule().collidesWith = BitField(0x5u);
        // At speed 500 the step is 10 long and the start height 5, so the segment runs from 5 to
        // -5. The crossing stays in the middle at each speed, and only the length of the segment
        // changes.
        const float start = speed * kFrame * 0.5f; // crosses the ground halfway through the step
        const ParticleSystemParticle p = MakeParticle(Vector3f(1.0f, start, 0.0f), Vector3f(0.0f, -speed, 0.0f));
        system->SetParticles(&p, 1);
        Frame();
        ASSERT_EQ(1, system->GetParticleCount()) << speed;
        // The tolerance grows with the speed, as float rounding does: 0.00005 at speed 5, but 0.5
        // at speed 50000.
        EXPECT_NEAR(speed, system->GetParticles().velocity[0].y, speed * 1e-5f) << speed;
        EXPECT_GT(system->GetParticles().position[0].y, 0.0f) << speed;
        EXPECT_EQ(1, system->GetCollisionModule().GetRaysCast()) << speed;
        EXPECT_EQ(0x5u, ground.lastMask);
        system->Stop();
        system->Clear(true);
    }
}

TEST_F(CollisionModuleTest, WithoutTheRaycastServiceWorldCollisionDoesNothing)
{
    ParticleSystem* system = MakeColliding(CollisionModule::kCollisionWorld);
    ASSERT_NE(nullptr, system);
    const ParticleSystemParticle p = MakeParticle(Vector3f(1.0f, 0.05f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f));
    system->SetParticles(&p, 1);
    Frame();
    // The particle falls from 0.05 to -0.05 and keeps its velocity: an empty slot has to be
    // tolerated and read as no hits.
    EXPECT_FLOAT_EQ(-5.0f, system->GetParticles().velocity[0].y);
}

TEST_F(CollisionModuleTest, CachedQualityCastsItsBudgetForADifferentPartEachFrame)
{
    GroundRaycast ground;
    GetRaycastModuleSlot().Install(&ground);
    ParticleSystem* system = MakeColliding(CollisionModule::kCollisionWorld);
    ASSERT_NE(nullptr, system);
    system->GetCollisionModule().quality = 1;
    const int budget = GetRenderSettingsServices().GetParticleRaycastBudget();
    // A quarter more particles than one frame may cast for. With a budget of 100 this gives 125
    // particles, casting 100, 25 and 100 rays, while 25, 100 and 25 particles are left to the
    // cache.
    const int count = budget + budget / 4;
    // Resting at height 5, the particles never reach the ground, so none is lost or moved and the
    // count stays constant over the frames.
    std::vector<ParticleSystemParticle> particles(count, MakeParticle(Vector3f(0.0f, 5.0f, 0.0f), Vector3f::zero));
    system->SetParticles(particles.data(), count);
    // The second frame continues where the first stopped and does not fill its spare budget from
    // the beginning; the third frame starts over.
    const int expectedRays[] = {budget, count - budget, budget};
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame();
        EXPECT_EQ(budget, system->GetRaycastBudget()) << frame;
        EXPECT_EQ(expectedRays[frame], system->GetCollisionModule().GetRaysCast()) << frame;
        EXPECT_EQ(count - expectedRays[frame], system->GetCollisionModule().GetCachedParticleCount()) << frame;
    }
}

TEST_F(CollisionModuleTest, QualityTwoCastsRaysOnOneFrameInFive)
{
    GroundRaycast ground;
    GetRaycastModuleSlot().Install(&ground);
    ParticleSystem* system = MakeColliding(CollisionModule::kCollisionWorld);
    ASSERT_NE(nullptr, system);
    system->GetCollisionModule().quality = 2;
    std::vector<ParticleSystemParticle> particles(10, MakeParticle(Vector3f(0.0f, 5.0f, 0.0f), Vector3f::zero));
    system->SetParticles(particles.data(), 10);
    std::vector<int> rays;
    for (int frame = 0; frame < 12; ++frame)
    {
        Frame();
        rays.push_back(system->GetCollisionModule().GetRaysCast());
    }
    // Rays come in the fifth and the tenth frame, not in the first. Twelve frames show the cycle
    // repeating and going quiet again.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 10, 0, 0, 0, 0, 10, 0, 0}), rays);
}

TEST_F(CollisionModuleTest, TheCacheAnswersParticlesThatCastNoRay)
{
    GroundRaycast ground;
    GetRaycastModuleSlot().Install(&ground);
    ParticleSystem* system = MakeColliding(CollisionModule::kCollisionWorld);
    ASSERT_NE(nullptr, system);
    CollisionModule& collision = system->GetCollisionModule();
    collision.quality = 2; // no rays in the first four frames
    collision.voxelSize = 0.5f;
    // A first particle falls through the ground in frame 5, when rays are
    // cast, and leaves its plane in the cache.
    std::vector<ParticleSystemParticle> particles(1, MakeParticle(Vector3f(0.1f, 0.1f + 4 * 0.2f, 0.1f), Vector3f(0.0f, -10.0f, 0.0f)));
    // At 10 units a second the particle drops 0.2 a frame: from 0.9 it stands at 0.1 after four
    // frames and crosses the ground in the fifth, the one that casts. A change to the start
    // height, the speed or the frame step would break this timing.
    system->SetParticles(particles.data(), 1);
    Frames(5);
    EXPECT_EQ(1u, collision.GetCacheSize());
    EXPECT_GT(system->GetParticles().velocity[0].y, 0.0f);
    // A second particle in the same voxel, falling in a frame without rays,
    // bounces off the cached plane.
    ParticleSystemParticle second = MakeParticle(Vector3f(0.2f, 0.1f, 0.2f), Vector3f(0.0f, -10.0f, 0.0f));
    // This replaces the first particle but must leave the cache alone. Both particles lie within
    // the same half-unit cell, at 0.1 and 0.2 in x and z.
    system->SetParticles(&second, 1);
    Frame();
    // Without this check the bounce below could come from a fresh ray instead of the cached plane.
    EXPECT_EQ(0, collision.GetRaysCast());
    EXPECT_GT(system->GetParticles().velocity[0].y, 0.0f);
}

TEST_F(CollisionModuleTest, WorldHitsSendOneMessagePairPerBodyAndKeepTheirEvents)
{
    GroundRaycast ground;
    GetRaycastModuleSlot().Install(&ground);
    // Particle systems serve as the bodies here because they are objects with an instance ID and a
    // game object; their own simulation does not matter.
    ParticleSystem* bodyA = MakeSystem("BodyA");
    ParticleSystem* bodyB = MakeSystem("BodyB");
    ParticleSystem* quiet = MakeSystem("Quiet");
    ASSERT_NE(nullptr, bodyA);
    ASSERT_NE(nullptr, bodyB);
    ASSERT_NE(nullptr, quiet);
    // The ray hit carries the component's ID, while messages name its game object and
    // GetCollisionEvents is asked with the game object's ID. The expectations below depend on that
    // translation.
    ground.bodyA = bodyA->GetInstanceID();
    ground.bodyB = bodyB->GetInstanceID();
    ParticleSystem* system = MakeColliding(CollisionModule::kCollisionWorld);
    ASSERT_NE(nullptr, system);
    system->GetCollisionModule().collisionMessages = true;
    ParticleSystemParticle particles[3] = {MakeParticle(Vector3f(-1.0f, 0.05f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f)),
                                           MakeParticle(Vector3f(1.0f, 0.05f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f)),
                                           MakeParticle(Vector3f(-2.0f, 0.05f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f))};
    system->SetParticles(particles, 3);
    Frame();
    Object* self = system->GetGameObjectPtr();
    Object* a = bodyA->GetGameObjectPtr();
    Object* b = bodyB->GetGameObjectPtr();
    // The events are sorted by body: the lower instance ID first.
    Object* low = ground.bodyA < ground.bodyB ? a : b;
    // Which body got the lower ID depends on how IDs are handed out, so the expected order is
    // worked out at run time.
    Object* high = low == a ? b : a;
    // Three hits on two bodies give four messages: one in each direction per body, however many
    // particles hit it.
    const std::vector<std::pair<Object*, Object*> > expected = {{self, low}, {low, self}, {self, high}, {high, self}};
    EXPECT_EQ(expected, CollisionMessages());

    ParticleCollisionEvent events[4];
    ASSERT_EQ(2, system->GetCollisionEvents(a->GetInstanceID(), events, 4));
    EXPECT_EQ(ground.colliderA, events[0].colliderInstanceID);
    EXPECT_NEAR(0.0f, events[0].intersection.y, 1e-4f);
    // The event keeps the velocity from before the bounce, -5, although the particle itself is
    // moving up by now.
    EXPECT_NEAR(-5.0f, events[0].velocity.y, 1e-5f);
    // Body A has two events, but the result is limited by the room in the caller's array.
    EXPECT_EQ(1, system->GetCollisionEvents(a->GetInstanceID(), events, 1));
    EXPECT_EQ(1, system->GetCollisionEvents(b->GetInstanceID(), events, 4));
    EXPECT_EQ(0, system->GetCollisionEvents(quiet->GetGameObjectPtr()->GetInstanceID(), events, 4));
}

TEST_F(CollisionModuleTest, PlanesAndSilentWorldCollisionsRecordNoEvents)
{
    GroundRaycast ground;
    GetRaycastModuleSlot().Install(&ground);
    ParticleSystem* body = MakeSystem("Body");
    ASSERT_NE(nullptr, body);
    // One body on both sides of x = 0, so the particle's x does not decide which ID is reported.
    ground.bodyA = ground.bodyB = body->GetInstanceID();
    struct Case
    {
        const char* label;
        int type;
        bool messages;
    };
    const Case cases[] = {{"planes", CollisionModule::kCollisionPlanes, true}, {"world, messages off", CollisionModule::kCollisionWorld, false}};
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeColliding(c.type);
        ASSERT_NE(nullptr, system);
        // The plane is set for both types, but the module's type decides what is used. The raycast
        // service likewise stays installed during the plane case.
        system->GetCollisionModule().planes[0] = PPtr<Transform>(MakePlane(Vector3f::zero));
        system->GetCollisionModule().collisionMessages = c.messages;
        const ParticleSystemParticle p = MakeParticle(Vector3f(1.0f, 0.05f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f));
        system->SetParticles(&p, 1);
        Frame();
        // Without proof of a bounce, the empty event list below would also pass for a particle
        // that hit nothing.
        EXPECT_GT(system->GetParticles().velocity[0].y, 0.0f) << c.label; // it did collide
        EXPECT_EQ(0u, system->GetParticles().collisionEvents.GetCompletedCount()) << c.label;
        EXPECT_TRUE(CollisionMessages().empty()) << c.label;
        system->Stop();
        system->Clear(true);
    }
}

TEST_F(CollisionModuleTest, TheSameBodyAfterAnotherSendsItsPairAgain)
{
    ParticleSystem* bodyA = MakeSystem("BodyA");
    ParticleSystem* bodyB = MakeSystem("BodyB");
    ParticleSystem* system = MakeSystem("Sender");
    ASSERT_NE(nullptr, system);
    ASSERT_NE(nullptr, bodyA);
    ASSERT_NE(nullptr, bodyB);
    CollisionEventStore& store = system->GetParticles().collisionEvents;
    // Two buffers take turns: currentIndex marks the one being filled and the other holds the
    // finished frame. With currentIndex 1 this picks (1 + 1) % 2 = 0. Writing there directly skips
    // both the simulation and the sorting by body.
    dynamic_array<ParticleCollisionEventRecord>& completed = store.events[(store.currentIndex + 1) % 2];
    // Neighbouring records of the same body share one pair, so A, A, B, unknown, A gives pairs for
    // A, B and A. The unknown ID stands for a body that no longer exists.
    const int bodies[] = {bodyA->GetInstanceID(), bodyA->GetInstanceID(), bodyB->GetInstanceID(), 424242, bodyA->GetInstanceID()};
    for (int id : bodies)
    {
        ParticleCollisionEventRecord e = {};
        e.bodyInstanceID = id;
        e.colliderInstanceID = 1;
        completed.push_back(e);
    }
    system->SendCollisionMessages();
    EXPECT_EQ(6u, CollisionMessages().size()); // A, B, A; the missing body sends nothing
    // The check above does not stop the test when it fails, so this one guards the access to
    // element 4, the first message of the third pair.
    ASSERT_GE(CollisionMessages().size(), 6u);
    EXPECT_EQ(bodyA->GetGameObjectPtr(), CollisionMessages()[4].second);
}

// A handler that destroys another listed system at once (a script's
// DestroyImmediate) takes it out of the frame's messages, which go on safely.
TEST_F(CollisionModuleTest, AHandlerDestroyingAListedSystemAtOnceLeavesTheRestOfTheMessagesSafe)
{
    ParticleSystem* sender = MakeSystem("Sender");
    ParticleSystem* victim = MakeSystem("Victim");
    ASSERT_TRUE(sender && victim);
    // The object pointer and the ID are taken while the victim exists, because the victim pointer
    // must not be used once the handler has destroyed it.
    GameObject* victimObject = victim->GetGameObjectPtr();
    const int victimID = victim->GetInstanceID();
    for (ParticleSystem* system : {sender, victim})
    {
        system->GetCollisionModule().SetEnabled(true);
        system->GetCollisionModule().collisionMessages = true;
        system->Play();
        CollisionEventStore& store = system->GetParticles().collisionEvents;
        ParticleCollisionEventRecord e = {};
        // Each system names the other as the body it hit, so the destroyed one is both a message
        // target and a sender still waiting its turn.
        e.bodyInstanceID = (system == sender ? victim : sender)->GetInstanceID();
        e.colliderInstanceID = 1;
        store.events[store.currentIndex].push_back(e); // completed at the frame end's flip
    }
    ASSERT_TRUE(sender->IsListed() && victim->IsListed());
    CollisionMessageHandler() = [&]() {
        // The handler can run for more than one message. Looking the ID up first means the object
        // is destroyed once and its pointer is not used again.
        if (Object::IDToPointer(victimID) != nullptr)
            DestroyMadeNow(victimObject);
    };
    // Only the end of the frame is run: it flips the buffers, which completes the records added
    // above, and then sends the messages.
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(nullptr, Object::IDToPointer(victimID));
    // The sender's first message triggers the destruction. The second half of that pair has lost
    // its object and the victim's own events went with it, so one message remains of the four.
    ASSERT_EQ(1u, CollisionMessages().size()) << "the destroyed system sends nothing";
    EXPECT_EQ(sender->GetGameObjectPtr(), CollisionMessages()[0].first);
    EXPECT_TRUE(sender->IsListed());
}
}

namespace collision_module_tests
{
TEST_F(CollisionModuleTest, LocalSpaceSystemsCollideWithPlanesAndTheWorldInWorldPlaces)
{
    GroundRaycast ground;
    GetRaycastModuleSlot().Install(&ground);
    ParticleSystem* body = MakeSystem("Body");
    ASSERT_NE(nullptr, body);
    ground.bodyA = ground.bodyB = body->GetInstanceID();
    const int types[] = {CollisionModule::kCollisionPlanes, CollisionModule::kCollisionWorld};
    for (int type : types)
    {
        // The emitter stands 5 above the ground: the particle starts 0.05
        // above it in the world and falls at 5.
        GameObject* go = SceneTest::MakePlacedGameObject(made, "Local", Vector3f(0.0f, 5.0f, 0.0f), nullptr);
        ParticleSystem* system = ObjectCast<ParticleSystem>(AddComponent(*go, ClassID_ParticleSystem, nullptr, nullptr));
        ASSERT_NE(nullptr, system);
        // This system is built by hand because MakeColliding switches to world space, so its
        // emission has to be turned off here.
        system->GetEmissionModule().rate.SetScalar(0.0f);
        system->GetMainState().moveWithTransform = true;
        CollisionModule& collision = system->GetCollisionModule();
        collision.SetEnabled(true);
        collision.type = type;
        collision.collisionMessages = true;
        collision.planes[0] = PPtr<Transform>(MakePlane(Vector3f::zero));
        system->Play();
        // Local -4.95 under an emitter at height 5 is 0.05 in the world. One step takes it to
        // -0.05 there, or -5.05 locally, so the collision shows only if the places are converted.
        const ParticleSystemParticle p = MakeParticle(Vector3f(1.0f, -4.95f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f));
        system->SetParticles(&p, 1);
        Frame();
        ASSERT_EQ(1, system->GetParticleCount()) << type;
        EXPECT_NEAR(5.0f, system->GetParticles().velocity[0].y, 1e-3f) << type;
        // Positions are read back in local space, where the ground lies at -5.
        EXPECT_GT(system->GetParticles().position[0].y, -5.0f) << type << ": above the ground";
        // Plane collisions record no events, so only the world type has one to look at.
        if (type == CollisionModule::kCollisionWorld)
        {
            ParticleCollisionEvent event;
            ASSERT_EQ(1, system->GetCollisionEvents(body->GetGameObjectPtr()->GetInstanceID(), &event, 1));
            // A local result would be about -5 here. The x check cannot tell the two spaces apart,
            // as the emitter stands at x = 0.
            EXPECT_NEAR(0.0f, event.intersection.y, 1e-3f) << "events are in world space";
            EXPECT_NEAR(1.0f, event.intersection.x, 1e-3f);
        }
        system->Stop();
        system->Clear(true);
    }
}
}

namespace collision_module_tests
{
// Reports a hit at the start of every segment on a surface facing up,
// whichever way the segment runs.
class GrazingRaycast : public IRaycast
{
public:
    // The direction of the segment is ignored on purpose, so that the module receives a hit it has
    // to judge for itself by the particle's velocity.
    int BatchSegmentCast(const RaycastSegment* segments, int count, BatchedRaycastResult* hits, uint32_t, bool) override
    {
        for (int i = 0; i < count; ++i)
        {
            hits[i].segmentIndex = i;
            hits[i].point = segments[i].start;
            hits[i].normal = Vector3f(0.0f, 1.0f, 0.0f);
            hits[i].colliderInstanceID = 5;
            hits[i].bodyOrColliderInstanceID = 5;
        }
        return count;
    }
};

TEST_F(CollisionModuleTest, AnExactHitAlongTheSurfaceLeavesTheParticleUntouched)
{
    GrazingRaycast grazing;
    GetRaycastModuleSlot().Install(&grazing);
    ParticleSystem* system = MakeColliding(CollisionModule::kCollisionWorld);
    ASSERT_NE(nullptr, system);
    // The velocity runs along the surface and has no part along the upward normal, so there is
    // nothing to reflect even though a hit is reported.
    const ParticleSystemParticle p = MakeParticle(Vector3f(0.0f, 0.5f, 0.0f), Vector3f(3.0f, 0.0f, 0.0f));
    system->SetParticles(&p, 1);
    Frame();
    ASSERT_EQ(1, system->GetParticleCount());
    const Vector3f position = system->GetParticles().position[0];
    // The particle keeps its full step of 3 * 0.02 = 0.06; moving it back to the reported hit
    // point, the start of the segment, would leave x at 0.
    EXPECT_FLOAT_EQ(3.0f * kFrame, position.x);
    EXPECT_FLOAT_EQ(0.5f, position.y);
    EXPECT_FLOAT_EQ(3.0f, system->GetParticles().velocity[0].x);
}
}
