/*
 * Drives ParticleAnimator and WorldParticleCollider by hand over particle arrays whose contents
 * are known. A helper puts the component on the game object of a silent emitter, the test fills
 * the array through GetParticles(), and the results are read back from that same array and from
 * the emitter's info. Because the emitter adds nothing itself, particle counts and indices depend
 * only on what the test pushed and what the pass removed. The collider tests also swap the raycast
 * service for a flat floor, and the last one runs the whole frame walk over several emitters
 * instead of a single call.
 */
#include <cmath>

#include "Tests/Particles/Legacy/LegacyParticleSupport.h"

namespace legacy_animator_collider_tests
{
using namespace LegacyParticleTest;

class LegacyAnimatorTest : public LegacyFixture
{
protected:
    // A quiet emitter with an animator beside it.
    ParticleAnimator* MakeAnimated(const char* name, EllipsoidParticleEmitter*& emitter)
    {
        // The emitter comes back through the reference parameter and the animator as the return
        // value. Either can be null, so callers assert both before use.
        emitter = MakeEmitter(name);
        return emitter != nullptr ? Add<ParticleAnimator>(*emitter->GetGameObjectPtr()) : nullptr;
    }
};

// Removal fills the hole with the last particle, so the loop must visit the same index again.
// Otherwise the moved particle would miss a frame of ageing and movement.
TEST_F(LegacyAnimatorTest, ASpentParticleIsReplacedByTheLastWhichAgesInTheSamePass)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleAnimator* animator = MakeAnimated("Ageing", emitter);
    ASSERT_TRUE(emitter && animator);
    ParticleArray& particles = emitter->GetParticles();
    // With 0.01 s of energy left, this one runs out within the 0.02 s step. The second then lands
    // in slot 0 and is still updated: energy 2 - 0.02 = 1.98, x = 5 + 1 * 0.02 = 5.02.
    particles.push_back(MakeParticle(Vector3f::zero, Vector3f::zero, 1.0f, 0.01f));
    particles.push_back(MakeParticle(Vector3f(5, 0, 0), Vector3f(1, 0, 0), 1.0f, 2.0f));
    animator->UpdateParticles(particles, emitter->GetInfo(), 0.02f);
    ASSERT_EQ(1u, particles.size());
    EXPECT_FLOAT_EQ(1.98f, particles[0].energy);
    EXPECT_FLOAT_EQ(5.02f, particles[0].position.x);
    // The box is built from positions after the move, and the dead particle plays no part in its
    // far edge.
    EXPECT_FLOAT_EQ(5.02f, emitter->GetInfo().aabb.m_Max.x);
}

TEST_F(LegacyAnimatorTest, TheColourRampRunsFromBirthToDeath)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleAnimator* animator = MakeAnimated("Ramp", emitter);
    ASSERT_TRUE(emitter && animator);
    // Key i holds red i * 50, so the red channel read back tells which key, or which mix of two
    // keys, was used.
    for (int i = 0; i < ParticleAnimator::kColorKeys; ++i)
        animator->m_ColorAnimation[i] = ColorRGBA32(static_cast<uint8_t>(i * 50), 0, 0, 255);
    ParticleArray& particles = emitter->GetParticles();
    // Energies after a 0-second step: full, a quarter.
    Particle full = MakeParticle(Vector3f::zero, Vector3f::zero, 1.0f, 4.0f);
    Particle quarter = full;
    // Only the energy drops; startEnergy stays 4 from the copy. A quarter left means three
    // quarters of the life is over, which lands on key 3, red 3 * 50 = 150.
    quarter.energy = 1.0f;
    particles.push_back(full);
    particles.push_back(quarter);
    animator->UpdateParticles(particles, emitter->GetInfo(), 0.0f);
    EXPECT_EQ(0, particles[0].color.r) << "almost exactly the birth key";
    EXPECT_EQ(150, particles[1].color.r) << "exactly key 3";
    // A weight of 0 must return the first colour unchanged, with no rounding leaking in from the
    // second.
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), LerpColorRGBA32(ColorRGBA32(0, 0, 0, 0), ColorRGBA32(255, 255, 255, 255), 0));
}

// Damping and growth are factors per second, so a step applies them raised to the power of its
// length. Fifty steps of 0.02 s make one second: velocity 8 * 0.5 = 4 and size 1 * (1 + 1) = 2,
// whatever the frame rate.
TEST_F(LegacyAnimatorTest, DampingAndGrowthFollowTheSecondsNotTheFrames)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleAnimator* animator = MakeAnimated("Damped", emitter);
    ASSERT_TRUE(emitter && animator);
    animator->m_Damping = 0.5f;
    animator->m_SizeGrow = 1.0f;
    ParticleArray& particles = emitter->GetParticles();
    particles.push_back(MakeParticle(Vector3f::zero, Vector3f(8, 0, 0), 1.0f, 100.0f));
    for (int i = 0; i < 50; ++i)
        animator->UpdateParticles(particles, emitter->GetInfo(), 0.02f);
    EXPECT_NEAR(4.0f, particles[0].velocity.x, 1e-3f);
    EXPECT_NEAR(2.0f, particles[0].size, 1e-3f);
    EmitterParticleInfo& info = emitter->GetInfo();
    // The info is a reference into the emitter, so these inputs are set directly for the next
    // call. A size of 0.1 doubling each second for the longest life of 3 s gives 0.1 * 2 * 2 * 2 =
    // 0.8.
    info.maxEmitterParticleSize = 0.1f;
    info.maxEnergy = 3.0f;
    animator->UpdateParticles(particles, info, 0.02f);
    EXPECT_NEAR(0.8f, info.maxParticleSize, 1e-5f) << "the margin grows over the longest life";
}

TEST_F(LegacyAnimatorTest, StoredDampingIsClampedAndAutodestructReadsAsABool)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleAnimator* source = MakeAnimated("Stored", emitter);
    ParticleAnimator* copy = MakeAnimated("Read", emitter);
    ASSERT_TRUE(source && copy);
    // Assigned straight to the field, so the out-of-range 3 stays in the source. The copy must
    // hold 1 after the round trip.
    source->m_Damping = 3.0f;
    source->SetAutodestruct(true);
    source->m_ColorAnimation[2] = ColorRGBA32(1, 2, 3, 4);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    ASSERT_TRUE(ReadObjectFromVector(*copy, bytes, 0));
    EXPECT_FLOAT_EQ(1.0f, copy->m_Damping);
    // The flag is set as a bool but kept as a state; a stored true has to come back as the armed
    // state.
    EXPECT_EQ(ParticleAnimator::kAutodestructArmed, copy->GetAutodestructState());
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), copy->m_ColorAnimation[2]);
}

class LegacyColliderTest : public LegacyFixture
{
protected:
    // A quiet emitter with a collider beside it.
    WorldParticleCollider* MakeCollider(const char* name, EllipsoidParticleEmitter*& emitter)
    {
        emitter = MakeEmitter(name);
        return emitter != nullptr ? Add<WorldParticleCollider>(*emitter->GetGameObjectPtr()) : nullptr;
    }
};

TEST_F(LegacyColliderTest, AFallingParticleBouncesOffTheFloorWithHalfItsSpeed)
{
    FloorRaycast floor(0.0f);
    // Declared after the floor, so the override is undone before the floor it points to is
    // destroyed.
    ScopedServiceOverride<IRaycast> raycast(GetRaycastModuleSlot(), floor);
    EllipsoidParticleEmitter* emitter = nullptr;
    WorldParticleCollider* collider = MakeCollider("Bouncing", emitter);
    ASSERT_TRUE(emitter && collider);
    ParticleArray& particles = emitter->GetParticles();
    // Moved by (0, -0.2, 0) this frame, from just above the floor to below it.
    particles.push_back(MakeParticle(Vector3f(0, -0.1f, 0), Vector3f(0, -10, 0), 1.0f, 5.0f));
    // A second particle with no velocity. It shows that resting particles are skipped, and its x
    // of 3 identifies it later as the survivor.
    particles.push_back(MakeParticle(Vector3f(3, 1, 0), Vector3f::zero, 1.0f, 5.0f));
    collider->CollideParticles(*emitter, 0.02f);
    ASSERT_EQ(2u, particles.size());
    // The pass works back from the velocity: the particle began the frame at -0.1 + 0.2 = 0.1 and
    // crossed y = 0. Its speed of 10 downwards becomes 5 upwards.
    EXPECT_FLOAT_EQ(5.0f, particles[0].velocity.y);
    // The particle is lifted clear of the contact point: 0.51 is just over half its size of 1
    // above the floor.
    EXPECT_FLOAT_EQ(0.51f, particles[0].position.y);
    EXPECT_EQ(1, floor.casts) << "a particle at rest casts no ray";

    // An energy loss larger than what is left kills at the contact.
    collider->m_CollisionEnergyLoss = 10.0f;
    // Slot 0 is reset to the same fall with energy 5. The loss of 10 exceeds that, so the particle
    // is removed and the resting one moves into slot 0.
    particles[0] = MakeParticle(Vector3f(0, -0.1f, 0), Vector3f(0, -10, 0), 1.0f, 5.0f);
    collider->CollideParticles(*emitter, 0.02f);
    ASSERT_EQ(1u, particles.size());
    EXPECT_FLOAT_EQ(3.0f, particles[0].position.x);
}

TEST_F(LegacyColliderTest, EveryParticleStillBouncesWhileCollisionMessagesGoOut)
{
    FloorRaycast floor(0.0f);
    ScopedServiceOverride<IRaycast> raycast(GetRaycastModuleSlot(), floor);
    EllipsoidParticleEmitter* emitter = nullptr;
    WorldParticleCollider* collider = MakeCollider("Messaging", emitter);
    ASSERT_TRUE(emitter && collider);
    // Messages are off in the bounce test above; here they must not disturb the pass that produces
    // them.
    collider->m_SendCollisionMessage = true;
    // Messages go out after the walk, to both game objects.
    GameObject* other = SceneTest::MakePlacedGameObject(made, "Floor", Vector3f::zero, nullptr);
    // The floor reports this object for its hits, which gives the collision a second receiver
    // besides the emitter's own object.
    floor.hitObject = other;
    ParticleArray& particles = emitter->GetParticles();
    for (int i = 0; i < 4; ++i)
        particles.push_back(MakeParticle(Vector3f(static_cast<float>(i), -0.1f, 0), Vector3f(0, -10, 0), 1.0f, 5.0f));
    collider->CollideParticles(*emitter, 0.02f);
    EXPECT_EQ(4u, particles.size());
    // Checking each velocity shows that no particle was skipped or handled twice on account of the
    // messages.
    for (const Particle& p : particles)
        EXPECT_FLOAT_EQ(5.0f, p.velocity.y);
}

// A collision handler that destroys the next emitter at once (a script's
// DestroyImmediate) takes it out of the frame's walk, which goes on safely.
TEST_F(LegacyColliderTest, AHandlerDestroyingTheNextEmitterAtOnceEndsTheWalkSafely)
{
    FloorRaycast floor(0.0f);
    ScopedServiceOverride<IRaycast> raycast(GetRaycastModuleSlot(), floor);
    EllipsoidParticleEmitter* emitter = nullptr;
    WorldParticleCollider* collider = MakeCollider("Messaging", emitter);
    // Three emitters are needed: the one that collides, the one destroyed during its update, and
    // one behind it that shows whether the walk went on.
    EllipsoidParticleEmitter* next = MakeEmitter("Next");
    EllipsoidParticleEmitter* last = MakeEmitter("Last");
    ASSERT_TRUE(emitter && collider && next && last);
    collider->m_SendCollisionMessage = true;
    floor.hitObject = SceneTest::MakePlacedGameObject(made, "Floor", Vector3f::zero, nullptr);
    // The particle system beside the emitter hears the message, as a script would.
    ASSERT_NE(nullptr, AddComponent(*emitter->GetGameObjectPtr(), ClassID_ParticleSystem, nullptr, nullptr));
    emitter->GetParticles().push_back(MakeParticle(Vector3f(0, -0.1f, 0), Vector3f(0, -10, 0), 1.0f, 5.0f));
    last->m_MaxSize = 0.25f;
    GameObject* nextObject = next->GetGameObjectPtr();
    // Kept as an ID because the pointer dangles once the handler has run; looking up the ID tells
    // whether the object still exists.
    const int nextID = next->GetInstanceID();
    CollisionMessageHandler() = [&]() {
        // The handler may be called more than once in a frame, so it destroys the object only
        // while the ID still resolves.
        if (Object::IDToPointer(nextID) != nullptr)
            DestroyMadeNow(nextObject);
    };
    ParticleEmitter::UpdateAllEmitters();
    EXPECT_EQ(nullptr, Object::IDToPointer(nextID));
    EXPECT_FALSE(CollisionMessages().empty());
    EXPECT_FLOAT_EQ(5.0f, emitter->GetParticles()[0].velocity.y);
    // The 0.25 set in m_MaxSize reaches the info only through an update, so finding it there
    // proves that the last emitter was visited.
    EXPECT_FLOAT_EQ(0.25f, last->GetInfo().maxEmitterParticleSize) << "the emitter after the destroyed one still had its frame";
}
}
