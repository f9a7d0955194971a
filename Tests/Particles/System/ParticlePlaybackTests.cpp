/*
 * Plays small particle systems and checks what playback calls, script emission, activation and
 * destruction do to them. The tests watch three things that change together: the particle count,
 * the runtime state with its cycle time, and membership of the static live list, from which a
 * frame takes the systems it updates. A frame lasts 0.02 s unless a test changes the clock, so
 * expected counts follow from rate times elapsed time, limited by the lifetime.
 */
#include <algorithm>

#include "Tests/Particles/ParticleTestSupport.h"

namespace particle_playback_tests
{
using namespace ParticleTest;

class ParticlePlaybackTest : public ParticleFixture
{
};

// Two systems with the same settings and place are stepped side by side, one by Frame and one by
// UpdateImmediate, and must match particle for particle. Comparing by index also covers the order
// deaths leave in the arrays: with 0.3 s of life in a 0.6 s run, about half of the particles born
// are dead by the end.
TEST_F(ParticlePlaybackTest, FramesRunTheSystemsAsJobsWithTheSameResultAsADirectUpdate)
{
    ParticleSystem* framed = MakeSystem("Framed", Vector3f(1.0f, 2.0f, 3.0f));
    ParticleSystem* direct = MakeSystem("Direct", Vector3f(1.0f, 2.0f, 3.0f));
    ASSERT_NE(nullptr, framed);
    ASSERT_NE(nullptr, direct);
    for (ParticleSystem* system : {framed, direct})
    {
        system->GetShapeModule().SetEnabled(true);
        system->GetShapeModule().type = kShapeSphere;
        system->GetEmissionModule().rate.SetScalar(120.0f);
        system->GetInitialModule().startLifetime.SetScalar(0.3f);
        system->GetMainState().moveWithTransform = false;
    }
    framed->Play();
    direct->Play();
    // The frames update the framed system alone; its twin is stepped by hand.
    ParticleSystem::ClearLiveList();
    // ClearLiveList took both systems off the list, and playing again puts back the framed one
    // alone. Were the direct one still listed, it would advance twice per round.
    framed->Play();
    ASSERT_TRUE(framed->IsListed());
    ASSERT_FALSE(direct->IsListed());
    for (int frame = 0; frame < 30; ++frame)
    {
        Frame();
        // Comes after Frame so that the delta time read here is that of the frame just run, which
        // gives both twins equal steps.
        ParticleSystem::UpdateImmediate(*direct, time->GetDeltaTime(), false);
    }
    ASSERT_GT(framed->GetParticleCount(), 10);
    ASSERT_EQ(direct->GetParticleCount(), framed->GetParticleCount());
    for (int i = 0; i < framed->GetParticleCount(); ++i)
    {
        EXPECT_EQ(direct->GetParticles().position[i], framed->GetParticles().position[i]) << i;
        EXPECT_EQ(direct->GetParticles().randomSeed[i], framed->GetParticles().randomSeed[i]) << i;
    }
}

TEST_F(ParticlePlaybackTest, ManySystemsUpdateInOneFrame)
{
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 40; ++i)
    {
        ParticleSystem* system = MakeSystem("Many");
        ASSERT_NE(nullptr, system);
        system->GetEmissionModule().rate.SetScalar(50.0f); // one per 0.02 s frame
        if (i % 3 == 0)
            system->GetCollisionModule().SetEnabled(true); // the high-priority batch
        system->Play();
        systems.push_back(system);
    }
    EXPECT_EQ(40, ParticleSystem::GetLiveSystemCount());
    Frames(10);
    for (ParticleSystem* system : systems)
        EXPECT_NEAR(10, system->GetParticleCount(), 1);
}

// A time scale of 0 makes the delta time 0, so five more frames neither add nor remove particles.
// The closing Emit must add its two at once, with no frame in between.
TEST_F(ParticlePlaybackTest, AFrameWithoutTimeSchedulesNothing)
{
    ParticleSystem* system = MakeSystem("Paused time");
    ASSERT_NE(nullptr, system);
    system->GetEmissionModule().rate.SetScalar(50.0f);
    system->Play();
    Frames(5);
    const int before = system->GetParticleCount();
    time->SetTimeScale(0.0f);
    Frames(5);
    EXPECT_FLOAT_EQ(0.0f, time->GetDeltaTime());
    EXPECT_EQ(before, system->GetParticleCount());
    system->Emit(2); // script calls do not block on jobs that were never scheduled
    EXPECT_EQ(before + 2, system->GetParticleCount());
}

// The 1 s cycle ends at frame 50, so after 52 frames emission has stopped and time rests at 1,
// while particles born in the last half second keep the system playing. The youngest die at about
// 1.5 s; by frame 82, at 1.64 s, the system has stopped and left the list without a call to Stop.
TEST_F(ParticlePlaybackTest, ANonLoopingSystemStopsEmittingThenStopsPlayingWhenEmpty)
{
    ParticleSystem* system = MakeSystem("Once");
    ASSERT_NE(nullptr, system);
    system->GetMainState().looping = false;
    system->GetMainState().lengthInSec = 1.0f;
    system->GetEmissionModule().rate.SetScalar(10.0f);
    system->GetInitialModule().startLifetime.SetScalar(0.5f);
    system->Play();
    Frames(52);
    EXPECT_TRUE(system->GetRuntimeState().emissionStopped);
    EXPECT_FLOAT_EQ(1.0f, system->GetRuntimeState().time);
    EXPECT_TRUE(system->IsPlaying()) << "particles still live";
    EXPECT_GT(system->GetParticleCount(), 0);
    Frames(30);
    EXPECT_EQ(0, system->GetParticleCount());
    EXPECT_FALSE(system->IsPlaying());
    EXPECT_TRUE(system->IsStopped());
    EXPECT_FALSE(system->IsAlive());
    EXPECT_FALSE(system->IsListed());
}

TEST_F(ParticlePlaybackTest, StoppedParticlesLiveOnUntilTheyDie)
{
    ParticleSystem* system = MakeSystem("Stopping");
    ASSERT_NE(nullptr, system);
    system->GetEmissionModule().rate.SetScalar(50.0f);
    system->GetInitialModule().startLifetime.SetScalar(0.2f);
    system->Play();
    Frames(10);
    const int alive = system->GetParticleCount();
    ASSERT_GT(alive, 0);
    system->Stop();
    Frame();
    EXPECT_LE(system->GetParticleCount(), alive);
    EXPECT_TRUE(system->IsAlive());
    Frames(15);
    EXPECT_EQ(0, system->GetParticleCount());
    EXPECT_FALSE(system->IsAlive());
}

// Emit with a zero or negative count adds nothing and does not start the system. A positive count
// starts it with emissionStopped set: its own rate of 100 would add 20 particles in the 0.2 s that
// follow, yet the count stays at 5.
TEST_F(ParticlePlaybackTest, ScriptEmissionWakesAStoppedSystemWithoutItsOwnEmission)
{
    ParticleSystem* system = MakeSystem("Scripted");
    ASSERT_NE(nullptr, system);
    system->GetEmissionModule().rate.SetScalar(100.0f);
    system->Emit(0);
    system->Emit(-3);
    EXPECT_EQ(0, system->GetParticleCount());
    EXPECT_FALSE(system->IsPlaying());
    system->Emit(5);
    EXPECT_TRUE(system->IsPlaying());
    EXPECT_TRUE(system->GetRuntimeState().emissionStopped);
    Frames(10);
    EXPECT_EQ(5, system->GetParticleCount());
}

TEST_F(ParticlePlaybackTest, PlayResumesAPausedSystemAndRestartsAStoppedOne)
{
    ParticleSystem* system = MakeSystem("Cycle");
    ASSERT_NE(nullptr, system);
    system->GetMainState().startDelay = 0.1f;
    system->Play();
    Frames(20);
    const float time = system->GetRuntimeState().time;
    ASSERT_GT(time, 0.0f);
    system->Pause();
    EXPECT_TRUE(system->IsPaused());
    EXPECT_FALSE(system->IsListed());
    Frames(5);
    system->Play();
    EXPECT_FLOAT_EQ(time, system->GetRuntimeState().time);
    system->Stop();
    // Stop alone lets live particles go on; clearing them as well ends the run, so the next Play
    // starts over, with time and loop count at 0 and the full start delay to wait out again.
    system->Clear(true);
    EXPECT_TRUE(system->IsStopped());
    system->Play();
    EXPECT_FLOAT_EQ(0.0f, system->GetRuntimeState().time);
    EXPECT_EQ(0, system->GetRuntimeState().loopCount);
    EXPECT_FLOAT_EQ(0.1f, system->GetRuntimeState().delayRemaining);
}

// An animation that writes the system's properties reruns its load hook
// every frame: playOnAwake starts it on a real load, not then.
TEST_F(ParticlePlaybackTest, AnAnimatedWriteDoesNotRestartAPlayOnAwakeSystem)
{
    ParticleSystem* system = MakeSystem("Animated");
    ASSERT_NE(nullptr, system);
    ASSERT_TRUE(system->GetMainState().playOnAwake);
    system->GetEmissionModule().rate.SetScalar(50.0f);
    system->Play();
    Frames(10);
    const float time = system->GetRuntimeState().time;
    const int count = system->GetParticleCount();
    ASSERT_GT(time, 0.1f);
    // The hook must leave the playing system's time alone. A restart would put it back to 0, which
    // shows because time is already known to be past 0.1.
    system->OnCreatedOrLoaded(static_cast<AwakeFromLoadMode>(0x10));
    EXPECT_FLOAT_EQ(time, system->GetRuntimeState().time);
    EXPECT_TRUE(system->IsPlaying());
    Frames(1);
    EXPECT_GT(system->GetRuntimeState().time, time);
    EXPECT_GE(system->GetParticleCount(), count);

    system->Stop();
    system->Clear(true);
    system->OnCreatedOrLoaded(kAwakeActivated);
    EXPECT_TRUE(system->IsPlaying()) << "an activation still plays on awake";
}

// SetParticles fills a dead entry's slot with the last one: item 1 is dropped and item 2 moves to
// index 1, bringing its seed 7 + 2 = 9 and its size 2 + 2 = 4, the largest scripted size.
TEST_F(ParticlePlaybackTest, ScriptParticlesRoundTripAndDeadOnesAreDropped)
{
    ParticleSystem* system = MakeSystem("Scripted particles");
    ASSERT_NE(nullptr, system);
    ParticleSystemParticle items[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        items[i].position = Vector3f(static_cast<float>(i), 0.0f, 0.0f);
        items[i].axisOfRotation = Vector3f(1.0f, 0.0f, 0.0f);
        items[i].size = 2.0f + i;
        items[i].lifetime = 1.0f;
        items[i].startLifetime = 2.0f;
        items[i].emitAccumulator0 = 0.25f;
        items[i].emitAccumulator1 = 0.5f;
        items[i].randomSeed = 7u + i;
    }
    items[1].lifetime = -1.0f;   // dead: dropped
    items[2].lifetime = 9.0f;    // lowered to its start lifetime
    system->SetParticles(items, 3);
    ASSERT_EQ(2, system->GetParticleCount());
    ParticleSystemParticle out[2] = {};
    system->GetParticles(out, 2);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), out[0].position);
    EXPECT_EQ(Vector3f(2.0f, 0.0f, 0.0f), out[1].position) << "the last particle took the dead one's slot";
    EXPECT_FLOAT_EQ(2.0f, out[1].lifetime);
    EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), out[1].axisOfRotation);
    EXPECT_FLOAT_EQ(0.25f, out[1].emitAccumulator0);
    EXPECT_FLOAT_EQ(0.5f, out[1].emitAccumulator1);
    EXPECT_EQ(9u, out[1].randomSeed);
    EXPECT_FLOAT_EQ(4.0f, system->GetRuntimeState().maxScriptedSize);

    ParticleSystemParticle single = items[0];
    single.lifetime = 0.0f;
    system->EmitParticle(single);
    EXPECT_EQ(2, system->GetParticleCount()) << "no life, nothing added";
    single.lifetime = 1.0f;
    system->EmitParticle(single);
    EXPECT_EQ(3, system->GetParticleCount());
    EXPECT_TRUE(system->IsPlaying());
}

// Switching the object off empties the system and takes it off the list at once, without waiting
// for a frame.
TEST_F(ParticlePlaybackTest, ADeactivatedSystemClearsAndLeavesTheList)
{
    ParticleSystem* system = MakeSystem("Hidden");
    ASSERT_NE(nullptr, system);
    system->GetEmissionModule().rate.SetScalar(50.0f);
    system->Play();
    Frames(5);
    ASSERT_GT(system->GetParticleCount(), 0);
    system->GetGameObject().SetActive(false);
    EXPECT_EQ(0, system->GetParticleCount());
    EXPECT_FALSE(system->IsListed());
    system->Play();
    EXPECT_FALSE(system->IsPlaying()) << "an inactive system does not play";
}

TEST_F(ParticlePlaybackTest, ADestroyedSystemLeavesTheList)
{
    ParticleSystem* doomed = MakeSystem("Doomed");
    ParticleSystem* kept = MakeSystem("Kept");
    ASSERT_NE(nullptr, doomed);
    ASSERT_NE(nullptr, kept);
    doomed->Play();
    kept->Play();
    ASSERT_EQ(2, ParticleSystem::GetLiveSystemCount());
    GameObject* go = doomed->GetGameObjectPtr();
    // The entry is taken out of the fixture's list before the object is deleted, so that made
    // keeps no pointer to a deleted object.
    made.erase(std::find(made.begin(), made.end(), go));
    SceneTest::DeleteHierarchyNow(go);
    ASSERT_EQ(1, ParticleSystem::GetLiveSystemCount());
    EXPECT_EQ(kept, ParticleSystem::GetLiveSystem(0));
    Frames(2); // would touch the deleted system if it were still listed
}

TEST_F(ParticlePlaybackTest, SimulateAdvancesAndLeavesTheSystemPaused)
{
    ParticleSystem* system = MakeSystem("Simulated");
    ASSERT_NE(nullptr, system);
    // 1/64 has an exact binary form and a rate of 64 gives one particle per step, so the counts
    // need no tolerance: 10 steps, 10 particles.
    time->SetFixedDeltaTime(1.0f / 64.0f); // exact steps
    system->GetEmissionModule().rate.SetScalar(64.0f);
    system->Play();
    system->Simulate(10.0f / 64.0f, false);
    EXPECT_TRUE(system->IsPaused());
    EXPECT_EQ(10, system->GetParticleCount());
    EXPECT_FALSE(system->IsListed());

    system->GetInitialModule().startLifetime.SetScalar(2.0f);
    // Passing true starts afresh, so 64 particles are expected and not 74.
    system->Simulate(1.0f, true); // shorter than a lifetime: from cycle time 0 for 1 s
    EXPECT_TRUE(system->IsPaused());
    EXPECT_EQ(64, system->GetParticleCount());
    EXPECT_FLOAT_EQ(1.0f, system->GetRuntimeState().time);
}

// Near 1000000 neighbouring floats lie 0.0625 apart, so adding a step of 0.02 rounds back to the
// same value and a time that large cannot advance. Simulate must report this once and end with no
// particles.
TEST_F(ParticlePlaybackTest, SimulatingFarBeyondFloatPrecisionReportsAndLeavesTheSystemEmpty)
{
    ParticleSystem* system = MakeSystem("Far");
    ASSERT_NE(nullptr, system);
    system->GetEmissionModule().rate.SetScalar(50.0f);
    system->GetInitialModule().startLifetime.SetScalar(1.0f);
    CapturedConsole console;
    system->Simulate(1000000.0f, true);
    EXPECT_EQ(0, system->GetParticleCount());
    EXPECT_EQ(1, console.Count("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value."));
}

TEST_F(ParticlePlaybackTest, APrewarmedLoopingSystemStartsFull)
{
    ParticleSystem* system = MakeSystem("Prewarmed");
    ASSERT_NE(nullptr, system);
    system->GetMainState().prewarm = true;
    system->GetMainState().lengthInSec = 1.0f;
    system->GetEmissionModule().rate.SetScalar(10.0f);
    system->GetInitialModule().startLifetime.SetScalar(3.0f);
    // Play itself does the prewarming, before any frame. With a lifetime of three cycles the
    // simulated stretch has to cover 3 s, not just one cycle of 1 s, and the cycle time still ends
    // at 0.
    system->Play();
    // Three seconds of emission at 10 per second, none old enough to die
    // (the carried fraction may add one).
    EXPECT_GE(system->GetParticleCount(), 29);
    EXPECT_LE(system->GetParticleCount(), 31);
    EXPECT_TRUE(system->IsPlaying());
    EXPECT_TRUE(system->IsListed());
    EXPECT_FLOAT_EQ(0.0f, system->GetRuntimeState().time);

    ParticleSystem* cold = MakeSystem("Cold");
    ASSERT_NE(nullptr, cold);
    cold->GetMainState().lengthInSec = 1.0f;
    cold->GetEmissionModule().rate.SetScalar(10.0f);
    cold->Play();
    EXPECT_EQ(0, cold->GetParticleCount());
}
}
