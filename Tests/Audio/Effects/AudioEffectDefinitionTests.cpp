/*
 * Drives effect definitions through real FMOD units and checks what reaches the effect's
 * callbacks. A test builds a scale definition, wraps it in a handle and asks the handle for a
 * unit, then calls that unit directly or mixes a block through the master group. The callbacks
 * write what they saw into the record behind Calls(), which the assertions read back. That record,
 * the effect clock and the library registration outlive a test, so SetUp and TearDown reset them
 * around each one.
 */
#include <gtest/gtest.h>
#include <cstring>

#include "Runtime/Audio/AudioEffectDefinition.h"
#include "Runtime/Audio/AudioManager.h"
#include "Tests/Audio/AudioTestSupport.h"
#include "Tests/Audio/Effects/EffectTestLibrary.h"

namespace audio_effect_definition_tests
{
using namespace EffectTest;

class AudioEffectDefinitionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Calls() = EffectCalls();
        AudioTest::UseTestDevice();
        system = AudioTest::StartTestSystem(kBlock, 32);
        ASSERT_NE(nullptr, system);
        ASSERT_EQ(FMOD_OK, system->getMasterChannelGroup(&master));
    }
    void TearDown() override
    {
        // Null when SetUp stopped at its assertion, as TearDown still runs then, or when the test
        // released the system itself.
        if (system != nullptr)
            system->release();
        // The side-chain tests count their first block from tick 0, so a tick left over from
        // another test would look like a gap.
        GetAudioEffectClock().dspTick.store(0);
        // Has to come before the query below, which rebuilds the handles from whatever is still
        // registered. Tests that never registered the library pass through here too.
        UnregisterStaticAudioEffectLibrary(&EffectLibrary);
        int count = 0;
        GetAudioEffectDefinitions(count); // forget what the tests registered
    }
    // The unit's user data is the effect state itself, which lets a test see the fields the
    // adapter keeps between blocks.
    AudioEffectState* StateOf(FMOD::DSP* dsp)
    {
        void* data = nullptr;
        EXPECT_EQ(FMOD_OK, dsp->getUserData(&data));
        return static_cast<AudioEffectState*>(data);
    }
    // Mixes one block with the effect clock at `tick`.
    void MixAt(uint64_t tick)
    {
        // Stored before the mix because the adapter reads the clock while the block runs.
        GetAudioEffectClock().dspTick.store(tick);
        AudioTest::MixAndRead(system, 1);
    }

    // Frames in one mixed block; a stereo block therefore needs 512 side-chain samples.
    static constexpr unsigned int kBlock = 256;
    // Released by TearDown. A test that releases it earlier must set it to null, or it would be
    // released twice.
    FMOD::System* system = nullptr;
    FMOD::ChannelGroup* master = nullptr;
};

TEST_F(AudioEffectDefinitionTest, UnitsForwardTheKitCallsToTheDefinition)
{
    AudioEffectDefinition definition = ScaleDefinition("Scale");
    // The second argument makes the handle keep its units in a ring, so that Destroy can release
    // those still alive.
    AudioEffectHandle* handle = AudioEffectHandle::Create(definition, true);
    int data = 7;
    // The caller's data arrives as effectData, so ScaleCreate finds it non-null and takes nothing
    // from its own pool.
    FMOD::DSP* dsp = handle->CreateDSP(system, &data, nullptr);
    ASSERT_NE(nullptr, dsp);
    AudioEffectState* state = StateOf(dsp);
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(1, Calls().create);
    EXPECT_EQ(state, Calls().createdState);
    EXPECT_EQ(64u, state->structSize);
    EXPECT_EQ(&data, state->effectData);
    EXPECT_EQ(&GetAudioEffectClock(), state->clock);

    char name[32] = {};
    int parameters = 0;
    ASSERT_EQ(FMOD_OK, dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ("Scale", name);
    ASSERT_EQ(FMOD_OK, dsp->getNumParameters(&parameters));
    EXPECT_EQ(1, parameters);

    ASSERT_EQ(FMOD_OK, dsp->setParameter(0, 1.5f));
    float gain = 0.0f;
    char text[16] = {};
    ASSERT_EQ(FMOD_OK, dsp->getParameter(0, &gain, text, sizeof(text)));
    EXPECT_FLOAT_EQ(1.5f, gain);
    EXPECT_STREQ("1.5x", text);
    // The kit keeps the definition's range; a refusal by the effect is "unsupported".
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, dsp->setParameter(0, 3.0f));
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, dsp->setParameter(1, 1.0f));
    // The value set next, 1.0, lies inside the range 0 to 2, so only the effect's own refusal can
    // produce the error.
    Calls().refuseSet = true;
    EXPECT_EQ(FMOD_ERR_UNSUPPORTED, dsp->setParameter(0, 1.0f));
    ASSERT_EQ(FMOD_OK, dsp->reset());
    EXPECT_EQ(1, Calls().reset);

    // Releasing the unit directly must also take it out of the handle's ring.
    ASSERT_EQ(FMOD_OK, dsp->release());
    EXPECT_EQ(1, Calls().release);
    handle->Destroy(); // its ring is empty: nothing is released twice
    EXPECT_EQ(1, Calls().release);
}

TEST_F(AudioEffectDefinitionTest, ParameterDescriptionsAreCopies)
{
    AudioEffectParameterDefinition parameter = GainParameter();
    AudioEffectDefinition definition = ScaleDefinition("Scale");
    // Uses the local parameter, since raising the maximum of the static one in ScaleDefinition
    // would leak into other tests.
    definition.parameterDefinitions = &parameter;
    AudioEffectHandle* handle = AudioEffectHandle::Create(definition, true);
    parameter.max = 100.0f; // the library's own copy changes later
    definition.name[0] = 'X';
    EXPECT_STREQ("Scale", handle->GetDefinition().name);
    EXPECT_FLOAT_EQ(2.0f, handle->GetDefinition().parameterDefinitions[0].max);
    FMOD::DSP* dsp = handle->CreateDSP(system, nullptr, nullptr);
    ASSERT_NE(nullptr, dsp);
    // 50 is below the changed maximum of 100 but above the copied 2, so the refusal shows that the
    // unit was described from the handle's copy.
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, dsp->setParameter(0, 50.0f));
    handle->Destroy();
    EXPECT_EQ(1, Calls().release); // the handle released the unit it made
}

TEST_F(AudioEffectDefinitionTest, AFailedCreateGivesNoUnit)
{
    AudioEffectDefinition definition = ScaleDefinition("Scale");
    Calls().refuseCreate = true;
    AudioEffectHandle* handle = AudioEffectHandle::Create(definition, true);
    EXPECT_EQ(nullptr, handle->CreateDSP(system, nullptr, nullptr));
    EXPECT_EQ(nullptr, handle->CreateDSP(nullptr, nullptr, nullptr));
    handle->Destroy();
    // An effect whose create failed has nothing to undo, so its release must not be called.
    EXPECT_EQ(0, Calls().release);
}

TEST_F(AudioEffectDefinitionTest, WithoutAProcessCallbackTheReadStillAdvancesTheTick)
{
    AudioEffectDefinition definition = ScaleDefinition("Silent");
    definition.process = nullptr;
    AudioEffectHandle* handle = AudioEffectHandle::Create(definition, false);
    FMOD::DSP* dsp = handle->CreateDSP(system, nullptr, nullptr);
    ASSERT_NE(nullptr, dsp);
    ASSERT_EQ(FMOD_OK, master->addDSP(dsp, nullptr));
    MixAt(4096);
    // The tick is recorded although no effect ran.
    EXPECT_EQ(4096u, StateOf(dsp)->previousDSPTick);
    EXPECT_EQ(0, Calls().process);
    handle->Destroy(); // without tracking, the unit stays the kit's
    EXPECT_EQ(0, Calls().release);
}

// A block follows the last one only when the tick moved by exactly the block length. The steps run
// 256, 512, 1280, 1536, 1537, so the third (768 on) and the fifth (1 on) are gaps. After a gap the
// old side-chain content is stale and is zeroed first; the effect then hears 0, and the mark it
// writes survives the block.
TEST_F(AudioEffectDefinitionTest, ATickGapClearsTheSideChainBeforeTheBlock)
{
    AudioEffectDefinition definition = ScaleDefinition("Keyed");
    definition.flags = kAudioEffectReadsSideChain;
    AudioEffectHandle* handle = AudioEffectHandle::Create(definition, true);
    std::vector<float> sideChain(kBlock * 2, 0.0f);
    FMOD::DSP* dsp = handle->CreateDSP(system, nullptr, sideChain.data(), sideChain.size());
    ASSERT_NE(nullptr, dsp);
    EXPECT_NE(0u, StateOf(dsp)->flags & kAudioEffectStateSideChain);
    ASSERT_EQ(FMOD_OK, master->addDSP(dsp, nullptr));

    struct Step
    {
        uint64_t tick;
        float heard;      // the side-chain's first sample inside process
        float leftBehind; // its first sample after the block
    };
    const Step steps[] = {
        {kBlock, 1.0f, 0.0f},                    // one block after tick 0: kept, then cleared
        {kBlock * 2, 1.0f, 0.0f},                // the next block
        {kBlock * 5, 0.0f, kSideChainMark},      // a gap: cleared before, not after
        {kBlock * 6, 1.0f, 0.0f},                // back in step
        {kBlock * 6 + 1, 0.0f, kSideChainMark}, // any other distance is a gap
    };
    for (const Step& step : steps)
    {
        // Refilled with ones each round, so a zero can only come from the adapter's clearing.
        std::fill(sideChain.begin(), sideChain.end(), 1.0f);
        MixAt(step.tick);
        // Shows that process ran for this step; otherwise the checks below would read the previous
        // step's values.
        ASSERT_EQ(step.tick, Calls().processTick) << step.tick;
        EXPECT_EQ(step.heard, Calls().sideChainSeen) << step.tick;
        EXPECT_EQ(step.leftBehind, sideChain.front()) << step.tick;
        EXPECT_EQ(0.0f, sideChain.back()) << step.tick; // the whole block is cleared
    }
    handle->Destroy();
}

TEST_F(AudioEffectDefinitionTest, ABlockLargerThanTheSideChainRunsWithoutIt)
{
    AudioEffectDefinition definition = ScaleDefinition("Keyed");
    definition.flags = kAudioEffectReadsSideChain;
    AudioEffectHandle* handle = AudioEffectHandle::Create(definition, true);
    // Longer than a stereo block, while CreateDSP is told of 256 samples only. The ones beyond
    // that reveal a write past the stated size.
    std::vector<float> sideChain(kBlock * 2 + 1, 1.0f);
    // Room for one mono block only: a stereo block must neither read nor clear past it.
    FMOD::DSP* dsp = handle->CreateDSP(system, nullptr, sideChain.data(), kBlock);
    ASSERT_NE(nullptr, dsp);
    ASSERT_EQ(FMOD_OK, master->addDSP(dsp, nullptr));
    MixAt(kBlock);
    EXPECT_EQ(1, Calls().process);
    // -1 is the record's starting value, which process leaves alone when the side-chain pointer is
    // null.
    EXPECT_EQ(-1.0f, Calls().sideChainSeen); // the effect was handed none
    // The pointer is withheld for the block only; the state holds it again afterwards.
    EXPECT_EQ(sideChain.data(), StateOf(dsp)->sideChainBuffer);
    for (float sample : sideChain)
        ASSERT_EQ(1.0f, sample);
    handle->Destroy();
}

TEST_F(AudioEffectDefinitionTest, TheRegistryKeepsHandlesAndDropsVanishedDefinitions)
{
    // The library hands out pointers into this list, so the definitions must be queried again
    // after each change to it.
    LibraryDefinitions() = {ScaleDefinition("Alpha"), ScaleDefinition("Beta")};
    RegisterStaticAudioEffectLibrary(&EffectLibrary);
    EXPECT_EQ(1, GetStaticAudioEffectLibraryCount());
    AudioEffectDefinition** offered = nullptr;
    // Index 1 lies past the single registered library and yields no definitions.
    EXPECT_EQ(0, GetStaticAudioEffectLibraryDefinitions(1, &offered));

    int count = 0;
    AudioEffectHandle** first = GetAudioEffectDefinitions(count);
    ASSERT_EQ(2, count);
    AudioEffectHandle* alpha = first[0];
    AudioEffectHandle* beta = first[1];
    EXPECT_STREQ("Alpha", alpha->GetDefinition().name);
    EXPECT_STREQ("Beta", beta->GetDefinition().name);
    AudioEffectHandle** again = GetAudioEffectDefinitions(count);
    ASSERT_EQ(2, count);
    EXPECT_EQ(alpha, again[0]);
    EXPECT_EQ(beta, again[1]);
    EXPECT_EQ(beta, FindAudioEffectDefinition("Beta"));
    // A name must match in full; a prefix finds nothing.
    EXPECT_EQ(nullptr, FindAudioEffectDefinition("Bet"));

    // Alpha vanishes: its handle goes, with the unit made from it.
    ASSERT_NE(nullptr, alpha->CreateDSP(system, nullptr, nullptr));
    LibraryDefinitions() = {ScaleDefinition("Beta")};
    // alpha is dangling once this call returns. Beta now sits at index 0, so keeping its handle
    // shows that it is not recognised by position.
    AudioEffectHandle** after = GetAudioEffectDefinitions(count);
    ASSERT_EQ(1, count);
    EXPECT_EQ(beta, after[0]);
    EXPECT_EQ(1, Calls().release);

    UnregisterStaticAudioEffectLibrary(&EffectLibrary);
    // With no definitions left the result is null, not an empty array.
    EXPECT_EQ(nullptr, GetAudioEffectDefinitions(count));
    EXPECT_EQ(0, count);
}

TEST_F(AudioEffectDefinitionTest, UnitsLeftAtShutdownAreReleasedOnce)
{
    // The definition is a temporary, gone after this line, so the unit depends on the handle's
    // copy.
    AudioEffectHandle* handle = AudioEffectHandle::Create(ScaleDefinition("Scale"), true);
    ASSERT_NE(nullptr, handle->CreateDSP(system, nullptr, nullptr));
    system->release();
    system = nullptr;
    EXPECT_EQ(1, Calls().release);
    handle->Destroy(); // the kit's shutdown emptied its ring
    EXPECT_EQ(1, Calls().release);
}
}
