/*
 * Checks how the kit picks and drives its sound output: the selection string, the WAV writer and
 * the opening of a sound card. The WAV cases put the file path into the device settings, start a
 * system on them, mix blocks by hand and read the file back with libsndfile to compare it with the
 * captured mix. The settings are shared state that has to be in place before the system is
 * initialised, so the tests that store new ones call UseTestDevice() again at their end.
 */
#include <sndfile.h>

#include "Tests/Audio/AudioTestSupport.h"
#include "Tests/Common/CapturedConsole.h"

namespace kit_output_tests
{
using namespace AudioTest;

// Each case starts from 7 drivers and the path "kept", values no accepted selection produces. A
// refused one must leave both as they were: "wav:" names no file, so 7 and "kept" survive, while
// "wav:out/mix.wav" turns them into 1 and "out/mix.wav".
TEST(KitOutputSelection, TheEnvironmentNamesNoneOrAWavFileAndAnythingElseIsRefused)
{
    struct Case
    {
        const char* selection;
        bool accepted;
        int drivers;
        const char* path;
    } cases[] = {{"none", true, 0, ""},
                 {"wav:out/mix.wav", true, 1, "out/mix.wav"},
                 {"wav:", false, 7, "kept"},
                 {"device", FMODNullOutput::SoundCardBuilt(), FMODNullOutput::SoundCardBuilt() ? 1 : 7,
                  FMODNullOutput::SoundCardBuilt() ? "" : "kept"},
                 {"speakers", false, 7, "kept"},
                 {"", false, 7, "kept"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selection);
        FMODNullOutput::DeviceSettings settings;
        settings.driverCount = 7;
        settings.wavPath = "kept";
        EXPECT_EQ(c.accepted, FMODNullOutput::SelectOutput(c.selection, settings));
        EXPECT_EQ(c.drivers, settings.driverCount);
        EXPECT_EQ(std::string(c.path), settings.wavPath);
    }
    FMODNullOutput::DeviceSettings settings;
    EXPECT_FALSE(FMODNullOutput::SelectOutput(nullptr, settings));
}

struct ReadBack
{
    SF_INFO info{};
    // Interleaved, so frame f of channel c is at f * channels + c.
    std::vector<short> samples;
};

ReadBack ReadWav(const std::string& path)
{
    ReadBack back;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &back.info);
    // With no file handle, sf_strerror(nullptr) gives the reason the last open failed. The
    // function returns a value, so it cannot use ASSERT and leaves by hand with an empty result.
    EXPECT_NE(nullptr, file) << sf_strerror(nullptr);
    if (file == nullptr)
        return back;
    back.samples.resize(static_cast<size_t>(back.info.frames * back.info.channels));
    // sf_readf_short counts in frames, not samples, so the buffer above needs frames * channels
    // shorts.
    EXPECT_EQ(back.info.frames, sf_readf_short(file, back.samples.data(), back.info.frames));
    sf_close(file);
    return back;
}

class KitWavOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = files.Write("mix.wav", {});
        UseTestDevice(1, FMOD_SPEAKERMODE_STEREO, 8000);
        // Starts from the settings UseTestDevice has just stored, so that only the path changes
        // and the 8000 Hz stereo device stays.
        FMODNullOutput::DeviceSettings device = FMODNullOutput::GetDeviceSettings();
        device.wavPath = path;
        FMODNullOutput::SetDeviceSettings(device);
        system = StartTestSystem(kBlock, 4);
        ASSERT_NE(nullptr, system);
    }
    // Plays the clip, its sound made from the WAV image.
    FMOD::Channel* Play(const std::vector<unsigned char>& wav)
    {
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(FMOD_OK, CreateFromMemory(system, wav, &sound));
        FMOD::Channel* channel = nullptr;
        if (sound != nullptr)
        {
            EXPECT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
        }
        return channel;
    }
    void TearDown() override
    {
        // Also runs after a test has called close() itself, and after a SetUp that produced no
        // system.
        if (system != nullptr)
            system->release();
        UseTestDevice();
    }

    // At 8000 Hz, 16 blocks of 500 frames make exactly one second, so the header checks fall on a
    // block boundary.
    static constexpr unsigned int kBlock = 500;
    AudioFiles files;
    std::string path;
    FMOD::System* system = nullptr;
};

TEST_F(KitWavOutput, APlayedClipIsWrittenAs16BitPcmWithAHeaderValidEverySecondAndAtClose)
{
    // Half a second of a 16-step sawtooth from -0.5 to 0.4375. Frame 100 is step 4, which is
    // -0.25, so the check for a non-zero right sample does not land on a zero of the wave.
    std::vector<float> clip;
    for (int i = 0; i < 4000; ++i)
        clip.push_back((i % 16) / 16.0f - 0.5f);
    FMOD::Channel* channel = Play(MakeWav(1, 1, 8000, 16, Pcm16(clip)));
    ASSERT_NE(nullptr, channel);
    ASSERT_EQ(FMOD_OK, channel->setPan(1.0f));

    // 1.5 s mixed while running: the header already covers the first second.
    const std::vector<float> mixed = MixAndRead(system, 24);
    const ReadBack running = ReadWav(path);
    EXPECT_EQ(8000, running.info.samplerate);
    EXPECT_EQ(2, running.info.channels);
    EXPECT_EQ(SF_FORMAT_WAV | SF_FORMAT_PCM_16, running.info.format);
    // 24 blocks are 12000 frames, but the header counts only the 8000 of the full second; the last
    // 4000 appear in it after close().
    EXPECT_EQ(8000, running.info.frames);

    ASSERT_EQ(FMOD_OK, system->close());
    const ReadBack closed = ReadWav(path);
    ASSERT_EQ(12000, closed.info.frames);
    ASSERT_EQ(mixed.size(), closed.samples.size());
    // Half a step of tolerance means each sample must be the float times 32767 rounded to the
    // nearest integer, not truncated.
    for (size_t i = 0; i < mixed.size(); ++i)
        ASSERT_NEAR(mixed[i] * 32767.0f, closed.samples[i], 0.5f) << i;
    EXPECT_EQ(0, closed.samples[2 * 100]);             // panned right
    EXPECT_NE(0, closed.samples[2 * 100 + 1]);
    EXPECT_EQ(0, closed.samples[2 * 4500 + 1]);        // after the clip
}

TEST_F(KitWavOutput, LoudAndInvalidSamplesSaturateAndNaNWritesSilence)
{
    // Format tag 3 is IEEE float, which can carry values beyond full scale and NaN into the mix;
    // 16-bit PCM could not.
    const std::vector<unsigned char> loud = MakeWav(3, 1, 8000, 32, [] {
        std::vector<unsigned char> bytes;
        const float values[] = {3.0f, -3.0f, std::nanf(""), 0.5f};
        for (float v : values)
        {
            uint32_t bits;
            // Copies the bit pattern, since reading a float through an integer pointer is
            // undefined in C++.
            memcpy(&bits, &v, 4);
            PutLE(bytes, bits, 4);
        }
        return bytes;
    }());
    ASSERT_NE(nullptr, Play(loud));
    MixAndRead(system, 1);
    ASSERT_EQ(FMOD_OK, system->close());
    const ReadBack back = ReadWav(path);
    ASSERT_GE(back.samples.size(), 8u);
    // Scaling is by 32767 on both sides, so -3.0 is held at -32767 rather than -32768. 0.5 gives
    // 16383.5, which rounds to 16384.
    const short expected[] = {32767, -32767, 0, 16384};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], back.samples[2 * i]) << i;
}

TEST(KitSoundCardOutput, ASoundCardThatCannotBeOpenedFailsInitAndTheSelectionSaysSo)
{
    FMODNullOutput::DeviceSettings device;
    const bool selected = FMODNullOutput::SelectOutput("device", device);
    EXPECT_EQ(FMODNullOutput::SoundCardBuilt(), selected);
    EXPECT_EQ(selected, device.soundCard);
    if (!selected)
        return; // a build without a card: nothing more to open
    UseTestDevice();
    device = FMODNullOutput::GetDeviceSettings();
    device.soundCard = true;
    device.pacing = FMODNullOutput::kPacingRealTime;
    FMODNullOutput::SetDeviceSettings(device);
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
    const FMOD_RESULT result = system->init(4, FMOD_INIT_NORMAL, nullptr);
    // Both results are accepted because the outcome depends on the machine running the test.
    EXPECT_TRUE(result == FMOD_OK || result == FMOD_ERR_OUTPUT_INIT) << result; // machines without a card answer the latter
    system->release();
    UseTestDevice();
}

TEST(KitWavOutputOpen, AnOutputFileThatCannotBeMadeOrWrittenFailsInitNamingTheFileAndWhy)
{
    struct Case
    {
        const char* path;
        // Text the console must contain, with the path and the system's reason.
        const char* said;
    } cases[] = {
        {"/nonexistent/folder/mix.wav",
         "The sound output cannot start: the WAV output file \"/nonexistent/folder/mix.wav\" cannot be made: No such file or directory"},
        {"/dev/full", "The sound output cannot start: the WAV output file \"/dev/full\" cannot be written: No space left on device"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        UseTestDevice();
        FMODNullOutput::DeviceSettings device = FMODNullOutput::GetDeviceSettings();
        device.wavPath = c.path;
        FMODNullOutput::SetDeviceSettings(device);
        FMOD::System* system = nullptr;
        ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
        // Capturing starts just before init, so the message found is the one init prints.
        CapturedConsole console;
        EXPECT_EQ(FMOD_ERR_OUTPUT_INIT, system->init(4, FMOD_INIT_NORMAL, nullptr));
        EXPECT_TRUE(console.Contains(c.said)) << console.Text();
        system->release();
    }
    UseTestDevice();
}
}
