/*
 * Records from simulated drivers and from an ALSA device through the audio manager, and checks the
 * device list, the sound's format and size, the refusals and the recorded samples. A test hands
 * its drivers to StartWith, which must set them on the device before the manager starts, and then
 * records through a helper that keeps each clip for teardown. No time passes by itself in the
 * sample tests: the recording advances as MixBlocks runs the mix, in blocks of 256 frames at 48
 * kHz.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Tests/Audio/AudioTestSupport.h"
#include "Tests/Common/CapturedConsole.h"

namespace microphone_tests
{
using namespace AudioTest;

// Sets a name and format caps only; the other driver fields keep their defaults, among them the
// rate range that one test reads back.
FMODNullOutput::RecordDriver ToneDriver(const char* name, FMOD_CAPS caps = FMOD_CAPS_OUTPUT_FORMAT_PCM16)
{
    FMODNullOutput::RecordDriver driver;
    driver.name = name;
    driver.caps = caps;
    return driver;
}

// An audio manager whose device has the record drivers the test gives
// before it starts; clips recorded are destroyed at the end.
class MicrophoneTest : public AudioManagerFixture
{
protected:
    void StartWith(const std::vector<FMODNullOutput::RecordDriver>& drivers)
    {
        // Starts from the current settings, so only the driver list differs from the test device.
        FMODNullOutput::DeviceSettings device = FMODNullOutput::GetDeviceSettings();
        device.recordDrivers = drivers;
        FMODNullOutput::SetDeviceSettings(device);
        Start();
        ASSERT_NE(nullptr, System());
    }
    void TearDown() override
    {
        // The clips go while the manager still runs, since the base teardown comes after them.
        for (AudioClip* clip : clips)
            DestroySingleObject(clip);
        AudioManagerFixture::TearDown();
        UseTestDevice(); // no record drivers for the next test
    }
    // Remembers a clip for teardown and passes a null result through, so tests of refused
    // recordings can use it too.
    AudioClip* Record(int device, bool loop, int seconds, int frequency)
    {
        AudioClip* clip = manager->StartRecording(device, loop, seconds, frequency);
        if (clip != nullptr)
            clips.push_back(clip);
        return clip;
    }

    AudioFiles files;
    std::vector<AudioClip*> clips;
};

TEST_F(MicrophoneTest, DriversOfOneNameAreListedWithANumberAfterTheFirst)
{
    StartWith({ToneDriver("Mic"), ToneDriver("Mic"), ToneDriver("Mic"), ToneDriver("Headset")});
    std::vector<std::string> names;
    manager->GetRecordDevices(names);
    EXPECT_EQ((std::vector<std::string>{"Mic", "Mic 1", "Mic 2", "Headset"}), names);
    // The numbered name leads back to the driver's index: the third "Mic" is listed as "Mic 2" and
    // has index 2.
    EXPECT_EQ(2, manager->GetMicrophoneDeviceIDFromName("Mic 2"));
    EXPECT_EQ(3, manager->GetMicrophoneDeviceIDFromName("Headset"));
    // An unknown name gives 0, which is also the first driver's index, so the result alone does
    // not tell the two apart.
    EXPECT_EQ(0, manager->GetMicrophoneDeviceIDFromName("Nobody"));
    int low = 0, high = 0;
    manager->GetMicrophoneDeviceCaps(1, &low, &high);
    EXPECT_EQ(8000, low);
    EXPECT_EQ(48000, high);
}

TEST_F(MicrophoneTest, TheSoundHoldsLengthTimesFrequencyTimesTheBytesOfTheDriversFormat)
{
    // The expected bytes are 2 s x 44100 Hz x bytes per sample for one channel: 176400 at 16 bits,
    // 88200 at 8, 264600 at 24 and 352800 for float. Where a driver offers two formats, the rows
    // show 16 bits taken before 8, 8 before 24, and 24 before float. A driver with no format caps
    // still records at 16 bits.
    struct Case
    {
        FMOD_CAPS caps;
        unsigned int bytes;
        int bits;
    } cases[] = {
        {FMOD_CAPS_OUTPUT_FORMAT_PCM16 | FMOD_CAPS_OUTPUT_FORMAT_PCM8, 176400, 16},
        {FMOD_CAPS_OUTPUT_FORMAT_PCM8 | FMOD_CAPS_OUTPUT_FORMAT_PCM24, 88200, 8},
        {FMOD_CAPS_OUTPUT_FORMAT_PCM24 | FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT, 264600, 24},
        {FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT, 352800, 32},
        {0, 176400, 16},
    };
    // All drivers share one name here; the loop addresses them by index.
    std::vector<FMODNullOutput::RecordDriver> drivers;
    for (const Case& c : cases)
        drivers.push_back(ToneDriver("Mic", c.caps));
    StartWith(drivers);
    for (size_t i = 0; i < drivers.size(); ++i)
    {
        SCOPED_TRACE(i);
        AudioClip* clip = Record(static_cast<int>(i), false, 2, 44100);
        ASSERT_NE(nullptr, clip);
        EXPECT_STREQ("Microphone", clip->GetName());
        EXPECT_EQ(44100, clip->GetFrequency());
        EXPECT_EQ(1, clip->GetChannelCount());
        // What the clip read back from the kit's sound: its frames and their format.
        EXPECT_EQ(cases[i].bits, clip->m_BitsPerSample);
        // For the first row, 88200 samples x 16 / 8 bytes make 176400. The division is exact for
        // the four depths in the table.
        EXPECT_EQ(cases[i].bytes, clip->GetSampleCount() * static_cast<unsigned int>(clip->m_BitsPerSample / 8));
        EXPECT_TRUE(manager->IsRecording(static_cast<int>(i)));
        EXPECT_TRUE(manager->EndRecording(static_cast<int>(i)));
        EXPECT_FALSE(manager->IsRecording(static_cast<int>(i)));
    }
    // The kit's own count of the first sound's bytes.
    FMOD::Sound* sound = nullptr;
    // The length is given in bytes: 176400 is two seconds of mono 16-bit samples at 44100 Hz. This
    // sound belongs to the test, not to a clip, so it is released by hand below.
    FMOD_CREATESOUNDEXINFO info = SoundInfo(176400);
    info.numchannels = 1;
    info.defaultfrequency = 44100;
    info.format = FMOD_SOUND_FORMAT_PCM16;
    ASSERT_EQ(FMOD_OK, System()->createSound(nullptr, FMOD_OPENUSER | FMOD_SOFTWARE | FMOD_3D, &info, &sound));
    unsigned int bytes = 0;
    ASSERT_EQ(FMOD_OK, sound->getLength(&bytes, FMOD_TIMEUNIT_PCMBYTES));
    EXPECT_EQ(176400u, bytes);
    sound->release();
}

TEST_F(MicrophoneTest, BadLengthsAndRatesAreRefusedWithAMessageAndNoClip)
{
    // The float format matters for the last case: 1,440,000,000 samples x 4 bytes is
    // 5,760,000,000, past the 32-bit limit of 4,294,967,295. At 2 bytes a sample the 2,880,000,000
    // would still fit.
    StartWith({ToneDriver("Mic", FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT)});
    CapturedConsole console;
    EXPECT_EQ(nullptr, Record(0, false, 0, 44100));
    EXPECT_TRUE(console.Contains("Length of the recording must be greater than zero (0)"));
    EXPECT_EQ(nullptr, Record(0, false, 1, 0));
    EXPECT_TRUE(console.Contains("Frequency must be greater than zero (0)"));
    // 30000 s x 48000 Hz x 4 bytes wraps an int and overflows the kit's 32 bits.
    EXPECT_EQ(nullptr, Record(0, false, 30000, 48000));
    EXPECT_TRUE(console.Contains("too long to hold"));
    EXPECT_FALSE(manager->IsRecording(0));
}

TEST_F(MicrophoneTest, ARecordingFromTheFileSourceHoldsTheFilesSamples)
{
    std::vector<float> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.6f * std::sin(2.0f * 3.14159265f * 220.0f * i / 44100.0f);
    const std::string path = files.Write("voice.wav", MakeWav(1, 1, 44100, 16, Pcm16(samples)));
    FMODNullOutput::RecordDriver file;
    std::string error;
    ASSERT_TRUE(FMODNullOutput::MakeFileRecordDriver("Mic", path, file, error)) << error;
    // The same file feeds two drivers, so one recording at the file's rate and one at half of it
    // run during the same mix.
    StartWith({file, file});
    AudioClip* same = Record(0, false, 1, 44100);
    AudioClip* half = Record(1, false, 1, 22050);
    ASSERT_NE(nullptr, same);
    ASSERT_NE(nullptr, half);
    // One second of mix at 48 kHz in blocks of 256, and a little more.
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 48000 / 256 + 2));
    EXPECT_FALSE(manager->IsRecording(0)); // it stops at its end
    // 48000 / 256 is 187 in integers, and two more make 189 blocks or 48384 frames, just past one
    // second. The position stays at the full length after the stop.
    EXPECT_EQ(44100, manager->GetRecordPosition(0));
    std::vector<float> recorded(44100);
    ASSERT_TRUE(same->GetData(recorded.data(), 44100, 0));
    std::vector<float> stored(22050);
    ASSERT_TRUE(half->GetData(stored.data(), 22050, 0));
    // Steps through the samples instead of checking each one; the tolerance leaves room for the
    // rounding to 16 bits.
    for (size_t i = 0; i < samples.size(); i += 97)
        ASSERT_NEAR(samples[i], recorded[i], 1e-3) << i;
    // At half the rate, stored sample i is the file's sample 2 * i; the largest index, 2 * 22049 =
    // 44098, stays inside the file.
    for (size_t i = 0; i < stored.size(); i += 89)
        ASSERT_NEAR(samples[2 * i], stored[i], 1e-3) << i;
}

TEST_F(MicrophoneTest, AMissingOrDamagedRecordFileMakesNoDriver)
{
    FMODNullOutput::RecordDriver driver;
    std::string error;
    EXPECT_FALSE(FMODNullOutput::MakeFileRecordDriver("Mic", files.Write("nothing.wav", {}), driver, error));
    EXPECT_NE(std::string::npos, error.find("could not be read")) << error;
    // Cleared between cases so that each check reads the message of its own call.
    error.clear();
    EXPECT_FALSE(FMODNullOutput::MakeFileRecordDriver("Mic", "/nonexistent/folder/voice.wav", driver, error));
    EXPECT_NE(std::string::npos, error.find("nonexistent")) << error;
    error.clear();
    // The RIFF and WAVE tags are right, but the three bytes after them are too few for a chunk
    // header, so the tags alone must not be enough.
    const std::vector<unsigned char> junk = {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E', 9, 9, 9};
    EXPECT_FALSE(FMODNullOutput::MakeFileRecordDriver("Mic", files.Write("junk.wav", junk), driver, error));
    EXPECT_FALSE(error.empty());
}
// A driver that takes its samples from the named ALSA device; name and caps are set as for the
// others.
FMODNullOutput::RecordDriver CaptureDriver(const char* name, const char* device)
{
    FMODNullOutput::RecordDriver driver = ToneDriver(name);
    driver.captureDevice = device;
    return driver;
}

// A machine without capture devices: nothing is listed, and a start finds
// no driver, says so and makes no clip.
TEST_F(MicrophoneTest, WithoutACaptureDeviceNothingIsListedAndAStartFailsCleanly)
{
    StartWith({});
    CapturedConsole console;
    // The old entry shows that the list is replaced, not appended to.
    std::vector<std::string> names = {"stale"};
    manager->GetRecordDevices(names);
    EXPECT_TRUE(names.empty());
    // The unknown name becomes index 0, which no driver has here, so the start already fails when
    // it asks for the caps.
    EXPECT_EQ(nullptr, Record(manager->GetMicrophoneDeviceIDFromName("Mic"), false, 1, 44100));
    EXPECT_TRUE(console.Contains("Failed to get record driver caps")) << console.Text();
    EXPECT_FALSE(manager->IsRecording(0));
    EXPECT_EQ(0, manager->GetRecordPosition(0));
}

// A capture device ALSA cannot open: the start fails with its message.
TEST_F(MicrophoneTest, ACaptureDeviceThatDoesNotOpenFailsTheStart)
{
    StartWith({CaptureDriver("Mic", "orvix-no-such-capture-device")});
    CapturedConsole console;
    std::vector<std::string> names;
    manager->GetRecordDevices(names);
    // Listing does not depend on the device opening; the failure first shows at the start of the
    // recording.
    EXPECT_EQ(std::vector<std::string>{"Mic"}, names);
    EXPECT_EQ(nullptr, Record(0, false, 1, 44100));
    EXPECT_TRUE(console.Contains("Starting Microphone failed")) << console.Text();
    EXPECT_FALSE(manager->IsRecording(0));
}

// An ALSA device of the test's own configuration whose capture reads a file
// of float samples: the recording holds them, taken as the mix advances.
TEST_F(MicrophoneTest, ACaptureDeviceRecordsWhatALSACaptures)
{
    std::vector<float> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.6f * std::sin(2.0f * 3.14159265f * 330.0f * i / 44100.0f);
    // The bytes of the floats are written as they lie in memory, with no header, to match the
    // "raw" format named in the configuration.
    std::vector<unsigned char> raw(samples.size() * sizeof(float));
    memcpy(raw.data(), samples.data(), raw.size());
    const std::string input = files.Write("captured.raw", raw);
    // An ALSA file device over the null device: captured samples come from infile, and anything
    // played would go to /dev/null.
    const std::string config = "pcm.orvixcapture {\n type file\n slave.pcm { type null }\n file \"/dev/null\"\n infile \"" + input +
                               "\"\n format \"raw\"\n}\n";
    const std::string path = files.Write("asound.conf", std::vector<unsigned char>(config.begin(), config.end()));
    // Set before the manager starts and the device is opened, so that ALSA finds the name
    // "orvixcapture" in this configuration.
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    StartWith({CaptureDriver("Mic", "orvixcapture")});
    CapturedConsole console;
    AudioClip* clip = Record(0, false, 1, 44100);
    ASSERT_NE(nullptr, clip) << console.Text();
    EXPECT_TRUE(manager->IsRecording(0));
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 10));
    const int partway = manager->GetRecordPosition(0);
    // 10 blocks are 2560 frames at 48 kHz, which is 2560 x 44100 / 48000 = 2352 samples of the
    // recording.
    EXPECT_NEAR(10 * 256 * 44100 / 48000, partway, 2); // the block's time, not all at once
    // 187 more blocks bring the total to 197, or 50432 frames, which is past the one second asked
    // for.
    ASSERT_TRUE(FMODNullOutput::MixBlocks(System(), 48000 / 256));
    EXPECT_FALSE(manager->IsRecording(0)); // it stops at its end
    std::vector<float> recorded(44100);
    ASSERT_TRUE(clip->GetData(recorded.data(), 44100, 0));
    for (size_t i = 0; i < samples.size(); i += 97)
        ASSERT_NEAR(samples[i], recorded[i], 1e-3) << i;
    // Removed again so that later tests in this process do not use this configuration.
    unsetenv("ALSA_CONFIG_PATH");
}
}
