#include "Tests/Audio/AudioTestSupport.h"

namespace kit_wave_data_tests
{
using namespace AudioTest;

const double kPi = 3.14159265358979323846;
const int kRate = 48000;
const unsigned int kBlock = 256;
const int kBins = 1024; // over 2048 samples: 23.4375 Hz a bin at 48 kHz

// A looping mono float sine of `hertz` at the output rate.
std::vector<unsigned char> SineWav(double hertz, float amplitude)
{
    std::vector<unsigned char> data;
    for (int i = 0; i < 8192; ++i)
    {
        const float v = amplitude * static_cast<float>(std::sin(2.0 * kPi * hertz * i / kRate));
        uint32_t bits;
        memcpy(&bits, &v, sizeof(bits));
        PutLE(data, bits, 4);
    }
    return MakeWav(3, 1, kRate, 32, data);
}

class KitWaveData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseTestDevice(1, FMOD_SPEAKERMODE_STEREO, kRate);
        system = StartTestSystem(kBlock, 8);
        ASSERT_NE(nullptr, system);
        ASSERT_EQ(FMOD_OK, system->getMasterChannelGroup(&master));
    }
    void TearDown() override
    {
        if (system != nullptr)
            system->release();
    }

    FMOD::Channel* Play(const std::vector<unsigned char>& wav, float volume, float pan)
    {
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(FMOD_OK, CreateFromMemory(system, wav, &sound, FMOD_LOOP_NORMAL));
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel));
        if (channel != nullptr)
        {
            channel->setVolume(volume);
            channel->setPan(pan);
            channel->setPaused(false);
        }
        return channel;
    }

    FMOD::System* system = nullptr;
    FMOD::ChannelGroup* master = nullptr;
};

TEST_F(KitWaveData, EachVoiceKeepsWhatItAddedAndTheMasterGroupKeepsTheMix)
{
    // Bin 64 (1500 Hz) hard left at full volume; bin 128 (3000 Hz) centred at half.
    FMOD::Channel* low = Play(SineWav(1500.0, 0.5f), 1.0f, -1.0f);
    FMOD::Channel* high = Play(SineWav(3000.0, 0.5f), 0.5f, 0.0f);
    ASSERT_NE(nullptr, low);
    ASSERT_NE(nullptr, high);
    const std::vector<float> mix = MixAndRead(system, 16);
    ASSERT_EQ(2u * 16 * kBlock, mix.size());
    const size_t frames = mix.size() / 2;
    for (int side = 0; side < 2; ++side)
    {
        SCOPED_TRACE(side);
        std::vector<float> a(kBins, 9.0f), b(kBins, 9.0f), whole(kBins, 9.0f);
        ASSERT_EQ(FMOD_OK, low->getWaveData(a.data(), kBins, side));
        ASSERT_EQ(FMOD_OK, high->getWaveData(b.data(), kBins, side));
        ASSERT_EQ(FMOD_OK, master->getWaveData(whole.data(), kBins, side));
        double lowEnergy = 0.0;
        for (int i = 0; i < kBins; ++i)
        {
            const float captured = mix[(frames - kBins + static_cast<size_t>(i)) * 2 + static_cast<size_t>(side)];
            EXPECT_NEAR(captured, whole[static_cast<size_t>(i)], 1e-6) << i;
            EXPECT_NEAR(whole[static_cast<size_t>(i)], a[static_cast<size_t>(i)] + b[static_cast<size_t>(i)], 1e-6) << i;
            lowEnergy += static_cast<double>(a[static_cast<size_t>(i)]) * a[static_cast<size_t>(i)];
        }
        if (side == 1)
            EXPECT_EQ(0.0, lowEnergy); // hard left puts nothing on the right
        else
            EXPECT_NEAR(0.5 / std::sqrt(2.0), std::sqrt(lowEnergy / kBins), 0.01);
    }
    struct Case
    {
        const char* label;
        FMOD::Channel* channel; // null: the master group
        int side;
        float at64, at128;
    } cases[] = {
        {"low voice, left", low, 0, 0.5f, 0.0f},   {"low voice, right", low, 1, 0.0f, 0.0f},
        {"high voice, left", high, 0, 0.0f, 0.25f}, {"mix, left", nullptr, 0, 0.5f, 0.25f},
        {"mix, right", nullptr, 1, 0.0f, 0.25f},
    };
    const FMOD_DSP_FFT_WINDOW windows[] = {FMOD_DSP_FFT_WINDOW_RECT,    FMOD_DSP_FFT_WINDOW_TRIANGLE, FMOD_DSP_FFT_WINDOW_HAMMING,
                                           FMOD_DSP_FFT_WINDOW_HANNING, FMOD_DSP_FFT_WINDOW_BLACKMAN, FMOD_DSP_FFT_WINDOW_BLACKMANHARRIS};
    for (const Case& c : cases)
        for (FMOD_DSP_FFT_WINDOW window : windows)
        {
            SCOPED_TRACE(std::string(c.label) + ", window " + std::to_string(window));
            std::vector<float> bins(kBins, 9.0f);
            const FMOD_RESULT result = c.channel != nullptr ? c.channel->getSpectrum(bins.data(), kBins, c.side, window)
                                                            : master->getSpectrum(bins.data(), kBins, c.side, window);
            ASSERT_EQ(FMOD_OK, result);
            EXPECT_NEAR(c.at64, bins[64], 0.01);
            EXPECT_NEAR(c.at128, bins[128], 0.01);
            // Far from both tones the windowed spectrum is quiet.
            if (window != FMOD_DSP_FFT_WINDOW_RECT)
            {
                EXPECT_LT(bins[400], 0.01f);
            }
        }
}

TEST_F(KitWaveData, QueriesOutsideTheirRangesAreRefused)
{
    FMOD::Channel* channel = Play(SineWav(1500.0, 0.5f), 1.0f, 0.0f);
    ASSERT_NE(nullptr, channel);
    ASSERT_TRUE(FMODNullOutput::MixBlocks(system, 1));
    std::vector<float> out(20000);
    struct Case
    {
        const char* label;
        bool spectrum;
        float* array;
        int count, side;
        FMOD_DSP_FFT_WINDOW window;
    } cases[] = {
        {"no samples", false, out.data(), 0, 0, 0},
        {"more samples than kept", false, out.data(), 16385, 0, 0},
        {"channel below 0", false, out.data(), 16, -1, 0},
        {"channel past the output", false, out.data(), 16, 2, 0},
        {"no array", false, nullptr, 16, 0, 0},
        {"bins not a power of two", true, out.data(), 1000, 0, FMOD_DSP_FFT_WINDOW_RECT},
        {"too few bins", true, out.data(), 32, 0, FMOD_DSP_FFT_WINDOW_RECT},
        {"too many bins", true, out.data(), 16384, 0, FMOD_DSP_FFT_WINDOW_RECT},
        {"unknown window", true, out.data(), 64, 0, FMOD_DSP_FFT_WINDOW_MAX},
        {"spectrum channel past the output", true, out.data(), 64, 2, FMOD_DSP_FFT_WINDOW_RECT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        if (c.spectrum)
        {
            EXPECT_EQ(FMOD_ERR_INVALID_PARAM, channel->getSpectrum(c.array, c.count, c.side, c.window));
            EXPECT_EQ(FMOD_ERR_INVALID_PARAM, master->getSpectrum(c.array, c.count, c.side, c.window));
        }
        else
        {
            EXPECT_EQ(FMOD_ERR_INVALID_PARAM, channel->getWaveData(c.array, c.count, c.side));
            EXPECT_EQ(FMOD_ERR_INVALID_PARAM, master->getWaveData(c.array, c.count, c.side));
        }
    }
    FMOD::ChannelGroup* other = nullptr;
    ASSERT_EQ(FMOD_OK, system->createChannelGroup("other", &other));
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, other->getWaveData(out.data(), 16, 0));
    channel->stop();
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->getWaveData(out.data(), 16, 0));
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->getSpectrum(out.data(), 64, 0, FMOD_DSP_FFT_WINDOW_RECT));
}

// Output from before a voice started, or from an earlier voice in its
// slot, never shows in its wave data.
TEST_F(KitWaveData, AFreshVoiceAndAFreshMixReadZerosBeforeTheirFirstBlock)
{
    std::vector<float> out(4096, 9.0f);
    ASSERT_EQ(FMOD_OK, master->getWaveData(out.data(), 4096, 0));
    EXPECT_EQ(std::vector<float>(4096, 0.0f), out);
    FMOD::Channel* loud = Play(SineWav(1500.0, 0.5f), 1.0f, 0.0f);
    ASSERT_NE(nullptr, loud);
    ASSERT_TRUE(FMODNullOutput::MixBlocks(system, 8));
    loud->stop();
    FMOD::Channel* quiet = Play(SineWav(1500.0, 0.0f), 1.0f, 0.0f);
    ASSERT_NE(nullptr, quiet);
    std::fill(out.begin(), out.end(), 9.0f);
    ASSERT_EQ(FMOD_OK, quiet->getWaveData(out.data(), 4096, 0));
    EXPECT_EQ(std::vector<float>(4096, 0.0f), out);
    ASSERT_TRUE(FMODNullOutput::MixBlocks(system, 2));
    ASSERT_EQ(FMOD_OK, quiet->getWaveData(out.data(), 4096, 0));
    EXPECT_EQ(std::vector<float>(4096, 0.0f), out);
    // The mix still holds the loud voice's blocks before the quiet ones.
    ASSERT_EQ(FMOD_OK, master->getWaveData(out.data(), 4096, 0));
    float peak = 0.0f;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(0.5f, peak, 0.01f);
}
}
