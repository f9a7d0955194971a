/*
 * Exercises sub-emitters, where the birth, death or collision references in one system's SubModule
 * name target systems that emit on behalf of its particles. The tests wire a parent to a target,
 * play the parent and emit into it, run frames, then read the target's particles. Within a frame,
 * BeginUpdateAll takes snapshots of the targets and room for emission records, and EndUpdateAll
 * gives both back, so the tests about that memory call the two halves themselves. Two other routes
 * skip the parent's frame: SetParticles with a dead particle, which emits into the target's
 * staging, and EmitFromRecord, which is called directly with a hand-made record.
 */
#include <cmath>

#include "Tests/Particles/ParticleTestSupport.h"

namespace sub_emitter_tests
{
using namespace ParticleTest;

// Builds the two roles used below. Neither helper starts its system or links it to another; each
// test sets the references and calls Play or Emit itself. Both return null when the system cannot
// be made, so callers assert on the pointer before using it.
class SubEmitterTest : public ParticleFixture
{
protected:
    // A system that emits nothing of its own and whose particles stay where
    // they start; it lives in world space so positions read back directly.
    ParticleSystem* MakeTarget(const char* name)
    {
        ParticleSystem* target = MakeSystem(name);
        if (target == nullptr)
            return nullptr;
        target->GetMainState().moveWithTransform = false;
        target->GetInitialModule().startSpeed.SetScalar(0.0f);
        return target;
    }

    // Zero speed keeps the particles at the point of emission, so a test knows where they will
    // die. The sub module has to be enabled here, since setting a reference on it does not switch
    // it on.
    ParticleSystem* MakeParent(const char* name, float lifetime, const Vector3f& position = Vector3f::zero)
    {
        ParticleSystem* parent = MakeSystem(name, position);
        if (parent == nullptr)
            return nullptr;
        parent->GetInitialModule().startSpeed.SetScalar(0.0f);
        parent->GetInitialModule().startLifetime.SetScalar(lifetime);
        parent->GetSubModule().SetEnabled(true);
        return parent;
    }

    // Makes the burst at time 0 the system's sole emission: with the rate at zero, any count a
    // test sees is a multiple of the burst.
    static void SetBurst(ParticleSystem& system, int count)
    {
        EmissionModule& emission = system.GetEmissionModule();
        emission.rate.SetScalar(0.0f);
        emission.m_BurstCount = 1;
        emission.burstTimes[0] = 0.0f;
        // Burst counts are 16 bits wide, so a count above 65535 would wrap: 65537 would become 1.
        emission.burstCounts[0] = static_cast<uint16_t>(count);
    }
};

// Birth emitters are numbered by the references that resolve, not by the field they sit in. With
// subEmitterBirth left empty, the target in subEmitterBirth1 comes out at index 0, and code that
// pairs an index with an accumulator has to use this packed numbering.
TEST_F(SubEmitterTest, AMissingFirstReferenceMakesTheSecondIndexZero)
{
    ParticleSystem* target = MakeTarget("Target");
    ParticleSystem* parent = MakeParent("Parent", 100.0f);
    ASSERT_NE(nullptr, target);
    ASSERT_NE(nullptr, parent);
    SubModule& sub = parent->GetSubModule();
    sub.subEmitterBirth1 = PPtr<ParticleSystem>(target);
    ParticleSystem* found[6] = {};
    ASSERT_EQ(1, sub.GetBirthEmitters(found));
    EXPECT_EQ(target, found[0]);
    EXPECT_EQ(1, sub.CountSubEmitters(kSubEmitterBirth));
    EXPECT_EQ(0, sub.CountSubEmitters(kSubEmitterDeath));
    // A type outside the known range counts as having no sub-emitters, above and below the range
    // alike.
    EXPECT_EQ(0, sub.CountSubEmitters(7));
    EXPECT_EQ(0, sub.CountSubEmitters(-1));
    sub.subEmitterDeath = PPtr<ParticleSystem>(target);
    // Three references are now set, but this id resolves to nothing, so two are reported. The
    // birth and death references name the same target and still count separately.
    sub.subEmitterCollision1.SetInstanceID(987654); // no such object
    EXPECT_EQ(2, sub.GetSubEmitters(found));

    parent->Play();
    parent->Emit(1);
    Frame();
    // One accumulator matches the one birth emitter that resolved; the death reference adds none,
    // and the empty first birth field leaves no gap.
    EXPECT_EQ(1, parent->GetParticles().numEmitAccumulators);
}

// Each row: the birth sub-emitter's delay, length and looping; the parent
// particle's life; how many sub-particles exist after each checkpoint.
struct BirthWindowCase
{
    const char* label;
    float startDelay;
    float length;
    bool looping;
    float parentLife;
    // Frame totals since the parent's particle was emitted, in rising order; the loop runs the
    // differences, so 45, 100, 250 becomes runs of 45, 55 and 150.
    int frames[3];
    // The bounds are inclusive, one pair for each checkpoint.
    int minCount[3];
    int maxCount[3];
};

// The target's delay, length and looping are measured against the age of the parent's particle,
// not against a clock of the target's own.
TEST_F(SubEmitterTest, BirthSubEmittersEmitAlongTheParentDuringTheirWindow)
{
    // At 0.02 s a frame the checkpoints 45, 100 and 250 fall at 0.9, 2 and 5 s. In the first row
    // the window is still shut at 0.9 s, has been open for 1 s at 2 s (about 10 particles) and
    // closed at 3 s, so 5 s shows about 20. The bounds allow one particle either way there.
    const BirthWindowCase cases[] = {
        // Delay 1, length 2: from the parent's age 1 to 3 at 10 per second.
        {"window", 1.0f, 2.0f, false, 100.0f, {45, 100, 250}, {0, 9, 19}, {0, 11, 21}},
        // A parent that dies at 0.5 s never reaches the window.
        {"short parent", 1.0f, 2.0f, false, 0.5f, {45, 100, 250}, {0, 0, 0}, {0, 0, 0}},
        // Looping: the whole life after the delay.
        {"looping", 0.0f, 2.0f, true, 100.0f, {50, 100, 250}, {9, 19, 48}, {11, 21, 50}},
    };
    for (const BirthWindowCase& c : cases)
    {
        ParticleSystem* target = MakeTarget("Target");
        ParticleSystem* parent = MakeParent("Parent", c.parentLife, Vector3f(4.0f, 0.0f, 0.0f));
        ASSERT_NE(nullptr, target);
        ASSERT_NE(nullptr, parent);
        target->GetMainState().startDelay = c.startDelay;
        target->GetMainState().lengthInSec = c.length;
        target->GetMainState().looping = c.looping;
        target->GetEmissionModule().rate.SetScalar(10.0f);
        parent->GetSubModule().subEmitterBirth = PPtr<ParticleSystem>(target);
        parent->Play();
        parent->Emit(1);
        int done = 0;
        for (int k = 0; k < 3; ++k)
        {
            Frames(c.frames[k] - done);
            done = c.frames[k];
            const int count = target->GetParticleCount();
            EXPECT_GE(count, c.minCount[k]) << c.label << " after " << done << " frames";
            EXPECT_LE(count, c.maxCount[k]) << c.label << " after " << done << " frames";
        }
        // The parent stands at x = 4 and the target was not moved there, so this shows that
        // sub-particles start at the parent's particle. The target simulates in world space, which
        // is why the stored position compares directly.
        for (int i = 0; i < target->GetParticleCount(); ++i)
            EXPECT_NEAR(4.0f, target->GetParticles().position[i].x, 1e-4f) << c.label;
        // The next row creates its own pair while these systems still exist, so both are stopped
        // and emptied first.
        parent->Stop();
        parent->Clear(true);
        target->Stop();
        target->Clear(true);
    }
}

// Three dying particles with a burst of five each must give 3 × 5 = 15; a burst fired once per
// frame or once per system would give fewer.
TEST_F(SubEmitterTest, DeathBurstFiresOncePerDyingParticleAtItsLastPosition)
{
    ParticleSystem* target = MakeTarget("Target");
    ParticleSystem* parent = MakeParent("Parent", 0.1f, Vector3f(1.0f, 2.0f, 3.0f));
    ASSERT_NE(nullptr, target);
    ASSERT_NE(nullptr, parent);
    SetBurst(*target, 5);
    parent->GetSubModule().subEmitterDeath = PPtr<ParticleSystem>(target);
    parent->Play();
    parent->Emit(3);
    // A life of 0.1 s is five frames, so ten cover the deaths and the arrival of the sub-particles
    // in the target.
    Frames(10);
    EXPECT_EQ(0, parent->GetParticleCount());
    ASSERT_EQ(15, target->GetParticleCount());
    // The parent's particles never move, so their last position is the parent's own, (1, 2, 3).
    for (int i = 0; i < 15; ++i)
    {
        const Vector3f p = target->GetParticles().position[i];
        EXPECT_NEAR(1.0f, p.x, 1e-4f);
        EXPECT_NEAR(2.0f, p.y, 1e-4f);
        EXPECT_NEAR(3.0f, p.z, 1e-4f);
    }
}

// The frame's end learns which systems played out while it ends them; a
// target that a later parent wakes with no room for particles is not among
// those it had seen, and still leaves the list in the same frame.
TEST_F(SubEmitterTest, ATargetWokenWithoutRoomLeavesTheListInTheFrameThatWokeIt)
{
    ParticleSystem* target = MakeTarget("Target");
    // The life is shorter than one 0.02 s frame, so the particle dies, and wakes the target,
    // within the frame that advances it past 0.01 s.
    ParticleSystem* parent = MakeParent("Parent", 0.01f);
    ASSERT_NE(nullptr, target);
    ASSERT_NE(nullptr, parent);
    SetBurst(*target, 5);
    // With no room the burst adds nothing, so the woken target has no particle whose later death
    // could end it.
    target->GetInitialModule().maxNumParticles = 0;
    SetBurst(*parent, 1); // emits on, so the parent itself never plays out
    parent->GetSubModule().subEmitterDeath = PPtr<ParticleSystem>(target);
    parent->Play();
    // The checks run after each frame, not just the last: a target that lingered for one extra
    // frame would pass a single check at the end.
    for (int frame = 0; frame < 4; ++frame)
    {
        Frame();
        EXPECT_FALSE(target->GetRuntimeState().playing) << "frame " << frame;
        for (int i = 0; i < ParticleSystem::GetLiveSystemCount(); ++i)
            EXPECT_NE(target, ParticleSystem::GetLiveSystem(i)) << "frame " << frame;
    }
    EXPECT_TRUE(parent->GetRuntimeState().playing);
    EXPECT_EQ(0, parent->GetParticleCount()); // its particle died and woke the target
    EXPECT_EQ(0, target->GetParticleCount());
}

// Being referenced by a parent turns off a system's own emission even when the system is played
// directly. It may then produce particles on a parent's behalf alone.
TEST_F(SubEmitterTest, APlayingTargetStopsItsOwnEmission)
{
    ParticleSystem* parent = MakeParent("Parent", 100.0f);
    ParticleSystem* target = MakeTarget("Target");
    ASSERT_NE(nullptr, target);
    ASSERT_NE(nullptr, parent);
    // Ten frames are 0.2 s, so at 200 per second the target would hold about 40 particles if its
    // own emission ran.
    target->GetEmissionModule().rate.SetScalar(200.0f);
    // The parent has no particles that could die here, so a particle in the target could come from
    // nowhere but the target's own rate.
    parent->GetSubModule().subEmitterDeath1 = PPtr<ParticleSystem>(target);
    parent->Play();
    target->Play();
    Frames(10);
    EXPECT_EQ(0, target->GetParticleCount());
    EXPECT_TRUE(target->GetRuntimeState().isSubEmitterTarget);
    EXPECT_TRUE(target->GetRuntimeState().emissionStopped);
}

// A particle handed to SetParticles with its life used up counts as a death. Its sub-emission
// happens inside that call, but lands in the target's staging storage and joins the target's
// particles in the next frame.
TEST_F(SubEmitterTest, AParticleKilledByScriptEmitsAtOnceIntoTheTargetStaging)
{
    ParticleSystem* target = MakeTarget("Target");
    ParticleSystem* parent = MakeParent("Parent", 100.0f);
    ASSERT_NE(nullptr, target);
    ASSERT_NE(nullptr, parent);
    SetBurst(*target, 5);
    parent->GetSubModule().subEmitterDeath = PPtr<ParticleSystem>(target);
    parent->Play();
    Frame();
    ParticleSystemParticle particles[2] = {};
    for (ParticleSystemParticle& p : particles)
    {
        p.startLifetime = 10.0f;
        p.lifetime = 5.0f;
        p.size = 1.0f;
    }
    // The negative remaining life marks this one as dead, so the parent keeps one particle of the
    // two. Its position is set apart from the origin so that the burst can be traced back to it.
    particles[1].lifetime = -1.0f;
    particles[1].position = Vector3f(0.0f, 7.0f, 0.0f);
    parent->SetParticles(particles, 2);
    EXPECT_EQ(1, parent->GetParticleCount());
    EXPECT_EQ(0, target->GetParticleCount());
    // All five wait in staging while the target's visible count is still zero.
    ASSERT_EQ(5u, target->GetStagingParticles().array_size());
    Frame();
    ASSERT_EQ(5, target->GetParticleCount());
    // y = 7 comes from the dead particle; the living one sits at the origin.
    EXPECT_NEAR(7.0f, target->GetParticles().position[0].y, 1e-4f);
}

// The buffer holds one estimate for each sub-emitter snapshot, with a ceiling of 1024. One
// snapshot and 10 particles give 1 × (5 + 2 × 10) = 25; three snapshots and 400 particles would
// need 3 × (5 + 2 × 400) = 2415 and are cut to 1024.
TEST_F(SubEmitterTest, TheRecordBufferHoldsSnapshotsTimesTheEstimateUpTo1024)
{
    struct Case
    {
        const char* label;
        int parentParticles;
        bool secondBirth;
        bool death;
        size_t capacity;
    };
    // One step per frame: the estimate is 5 + 2 × the particle count.
    const Case cases[] = {
        {"one snapshot", 10, false, false, 25},
        {"three snapshots, 400 particles", 400, true, true, 1024},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* target = MakeTarget("Target");
        ParticleSystem* parent = MakeParent("Parent", 100.0f);
        ASSERT_NE(nullptr, target);
        ASSERT_NE(nullptr, parent);
        SubModule& sub = parent->GetSubModule();
        // All the references name the same target; a snapshot is taken per reference, so the
        // second row still multiplies by three.
        sub.subEmitterBirth = PPtr<ParticleSystem>(target);
        if (c.secondBirth)
            sub.subEmitterBirth1 = PPtr<ParticleSystem>(target);
        if (c.death)
            sub.subEmitterDeath = PPtr<ParticleSystem>(target);
        parent->Play();
        parent->Emit(c.parentParticles);
        // The two halves of the frame run by hand because the capacity is nonzero between them and
        // back to zero after EndUpdateAll; a whole Frame would hide it. The time has to advance
        // first so that the update has a step to run.
        time->Update();
        ParticleSystem::BeginUpdateAll();
        EXPECT_EQ(c.capacity, parent->GetSubEmissionCapacity()) << c.label;
        ParticleSystem::EndUpdateAll();
        EXPECT_EQ(0u, parent->GetSubEmissionCapacity()) << c.label;
        // The parent's particles live for 100 s, so it is stopped and cleared to keep it out of
        // the next row's update.
        parent->Stop();
        parent->Clear(true);
    }
}

// The frame's walks skip the sub-emitter frame while the system holds
// nothing there; what one frame took must still be released at its end when
// the module was switched off in between, and a module switched on again
// must get its snapshots and record room back.
TEST_F(SubEmitterTest, WhatAFrameTookIsReleasedAtItsEndEvenWithTheModuleSwitchedOffMeanwhile)
{
    ParticleSystem* target = MakeTarget("Target");
    ParticleSystem* parent = MakeParent("Parent", 100.0f);
    ASSERT_NE(nullptr, target);
    ASSERT_NE(nullptr, parent);
    parent->GetSubModule().subEmitterBirth = PPtr<ParticleSystem>(target);
    parent->Play();
    parent->Emit(10);
    // The second round starts from a module that was off for a whole frame, which shows that
    // switching it on again restores the snapshot and the room for 5 + 2 × 10 = 25 records.
    for (int round = 0; round < 2; ++round)
    {
        time->Update();
        ParticleSystem::BeginUpdateAll();
        EXPECT_EQ(25u, parent->GetSubEmissionCapacity()) << round;
        EXPECT_EQ(1u, parent->GetSubEmitterSnapshots(kSubEmitterBirth).size()) << round;
        // Switched off between taking and releasing. Cleanup that asked whether the module is
        // enabled would skip this system and keep its buffers.
        parent->GetSubModule().SetEnabled(false);
        ParticleSystem::EndUpdateAll();
        EXPECT_EQ(0u, parent->GetSubEmissionCapacity()) << round;
        EXPECT_EQ(0u, parent->GetSubEmitterSnapshots(kSubEmitterBirth).capacity()) << round << ": the snapshots' memory is freed";
        EXPECT_EQ(0u, parent->GetQueuedSubEmissionCount()) << round;
        // A full frame with the module off takes no snapshots, and the parent's ten particles
        // carry on unaffected.
        Frame();
        EXPECT_EQ(0u, parent->GetSubEmitterSnapshots(kSubEmitterBirth).size()) << round;
        EXPECT_EQ(10, parent->GetParticleCount()) << round;
        parent->GetSubModule().SetEnabled(true);
    }
}

// The estimate depends on how the frame divides into fixed steps and on what the system would emit
// in them, not just on the present particle count.
TEST_F(SubEmitterTest, EstimateFollowsTheFrameSubSteps)
{
    ParticleSystem* system = MakeSystem("Estimate");
    ASSERT_NE(nullptr, system);
    system->GetEmissionModule().rate.SetScalar(4.0f);
    system->Play();
    system->Emit(10);
    // Starting from 10 particles, the counts after the three sub-steps are 11, 13 and 16. Their
    // sum is 40; adding the constant 5 and the final count of 16 gives 61.
    time->SetFixedDeltaTime(0.25f);
    // Fixed step 0.25 over 0.75: three sub-steps whose ends are 0.25, 0.75
    // and 1.5 (each adds the time elapsed since the frame's start); they
    // emit 1, 2 and 3 at 4 per second.
    EXPECT_EQ(40 + 5 + 16, system->EstimateSubEmissions(0.75f, true));
    // A step longer than the frame: 5 + the particle count.
    EXPECT_EQ(5 + 10, system->EstimateSubEmissions(0.1f, true));
    // Estimating must leave the emission state alone. Had it advanced the accumulator, the real
    // update would emit the wrong number.
    EXPECT_FLOAT_EQ(0.0f, system->GetRuntimeState().emission.accumulator);
}

// Drives EmitFromRecord without a parent. The parent velocity in the record supplies the direction
// of emission, while the speed comes from the target's own start speed of 2.
TEST_F(SubEmitterTest, RecordsStartAlongTheParentVelocityAndCatchUpTheirAge)
{
    struct Case
    {
        const char* label;
        Vector3f parentVelocity;
        Vector3f direction; // of the new particle's velocity
    };
    // A zero velocity has no direction, so the unrotated +z is used. Straight down is parallel to
    // the vertical axis, where a cross product with up vanishes and cannot supply a side axis.
    const Case cases[] = {
        {"at rest: identity", Vector3f::zero, Vector3f(0.0f, 0.0f, 1.0f)},
        {"along x", Vector3f(3.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)},
        {"straight down", Vector3f(0.0f, -2.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* target = MakeTarget("Target");
        ASSERT_NE(nullptr, target);
        target->GetInitialModule().startSpeed.SetScalar(2.0f);
        // With inheritance at zero, the record's velocity affects the direction alone: parent
        // speeds of 0, 3 and 2 all yield a speed of 2.
        target->GetInitialModule().inheritVelocity = 0.0f;
        SubEmissionRecord record = {};
        record.position = Vector3f(5.0f, 6.0f, 7.0f);
        record.velocity = c.parentVelocity;
        record.count = 1;
        record.interval = 0.0001f;
        record.age = 0.05f; // two fixed steps of 0.02 to catch up
        ParticleSystem::EmitFromRecord(*target, record, target->GetParticles());
        ASSERT_EQ(1, target->GetParticleCount()) << c.label;
        // The target was never played; emitting into it is enough to put it on the list of live
        // systems.
        EXPECT_TRUE(target->IsListed()) << c.label;
        const Vector3f v = target->GetParticles().velocity[0];
        EXPECT_NEAR(c.direction.x * 2.0f, v.x, 1e-4f) << c.label;
        EXPECT_NEAR(c.direction.y * 2.0f, v.y, 1e-4f) << c.label;
        EXPECT_NEAR(c.direction.z * 2.0f, v.z, 1e-4f) << c.label;
        // Two whole steps fit into the age of 0.05, so the particle has flown for 0.04 s and
        // covered 0.08; the remaining 0.01 moves nothing. Along x it ends at (5.08, 6, 7).
        const Vector3f expected = record.position + c.direction * (2.0f * 0.04f);
        const Vector3f p = target->GetParticles().position[0];
        EXPECT_NEAR(expected.x, p.x, 1e-4f) << c.label;
        EXPECT_NEAR(expected.y, p.y, 1e-4f) << c.label;
        EXPECT_NEAR(expected.z, p.z, 1e-4f) << c.label;
        target->Stop();
        target->Clear(true);
    }
}

// A system that feeds itself on birth and on death could grow without end or change its own
// storage while walking it. The particle limit has to hold through whole frames and through an
// immediate emission from SetParticles.
TEST_F(SubEmitterTest, ASystemThatIsItsOwnDeathSubEmitterStaysBounded)
{
    ParticleSystem* system = MakeParent("Self", 0.01f);
    ASSERT_NE(nullptr, system);
    SetBurst(*system, 3);
    system->GetSubModule().subEmitterDeath = PPtr<ParticleSystem>(system);
    system->GetSubModule().subEmitterBirth = PPtr<ParticleSystem>(system);
    system->Play();
    system->Emit(2);
    Frames(20);
    ParticleSystemParticle dead = {};
    dead.startLifetime = 1.0f;
    dead.lifetime = -1.0f;
    system->SetParticles(&dead, 1); // immediate emission into itself
    Frames(5);
    EXPECT_LE(system->GetParticleCount(), system->GetInitialModule().maxNumParticles);
}
}

namespace sub_emitter_tests
{
// The result is the caller's lifetime plus that of the longest chain below it, across birth, death
// and collision references alike. A system already on the chain is not entered again, which is
// what ends the walk on a cycle.
TEST_F(SubEmitterTest, TheLongestSubEmitterChainEndsAtSystemsAlreadyOnIt)
{
    ParticleSystem* a = MakeParent("A", 2.0f);
    ParticleSystem* b = MakeParent("B", 3.0f);
    ParticleSystem* c = MakeParent("C", 1.0f);
    ParticleSystem* lone = MakeParent("Lone", 4.0f);
    ASSERT_TRUE(a && b && c && lone);
    // Without sub-emitters the answer is 0, not the lifetime of 4 that was passed in.
    EXPECT_FLOAT_EQ(0.0f, lone->GetMaxSubEmitterLifetime(4.0f));
    lone->GetSubModule().subEmitterDeath = PPtr<ParticleSystem>(lone); // itself: skipped
    EXPECT_FLOAT_EQ(0.0f, lone->GetMaxSubEmitterLifetime(4.0f));
    // A -> B -> C -> A: the walk stops when it comes back to A.
    a->GetSubModule().subEmitterCollision1 = PPtr<ParticleSystem>(b);
    b->GetSubModule().subEmitterBirth = PPtr<ParticleSystem>(c);
    c->GetSubModule().subEmitterDeath1 = PPtr<ParticleSystem>(a);
    EXPECT_FLOAT_EQ(2.0f + 3.0f + 1.0f, a->GetMaxSubEmitterLifetime(2.0f));
    // Starting elsewhere on the same cycle visits the same three systems, so the sum is again 6.
    EXPECT_FLOAT_EQ(3.0f + 1.0f + 2.0f, b->GetMaxSubEmitterLifetime(3.0f));
}
}

namespace sub_emitter_tests
{
// A local-space target stores particles relative to its transform, so the record's world position
// has to be converted with the transform as it stands at emission, even if no frame has run since
// the move.
TEST_F(SubEmitterTest, ALocalSpaceTargetThatMovedSinceItLastRanEmitsWhereItIsNow)
{
    ParticleSystem* target = MakeSystem("Target");
    ASSERT_NE(nullptr, target);
    target->GetTransformPtr()->SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    target->GetMainState().moveWithTransform = true;
    target->GetInitialModule().startSpeed.SetScalar(0.0f);
    SubEmissionRecord record = {};
    record.position = Vector3f(1.0f, 2.0f, 3.0f);
    record.count = 1;
    record.interval = 0.0001f;
    ParticleSystem::EmitFromRecord(*target, record, target->GetParticles());
    ASSERT_EQ(1, target->GetParticleCount());
    const Vector3f p = target->GetParticles().position[0];
    // World x = 1 seen from a target at x = 10 is 1 - 10 = -9. A transform remembered from before
    // the move would leave it at 1.
    EXPECT_NEAR(-9.0f, p.x, 1e-4f);
    EXPECT_NEAR(2.0f, p.y, 1e-4f);
    EXPECT_NEAR(3.0f, p.z, 1e-4f);
}
}
