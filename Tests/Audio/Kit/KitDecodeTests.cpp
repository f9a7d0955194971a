#include <sndfile.h>

#include "Tests/Audio/AudioTestSupport.h"

namespace kit_decode_tests
{
using namespace AudioTest;

const double kPi = 3.14159265358979323846;
const int kRate = 44100;
const int kFrames = 22050;

// Sample `i` of channel `c` of the fixtures: a 440 Hz sine, the second
// channel inverted.
float Source(int i, int c)
{
    const float v = 0.5f * static_cast<float>(std::sin(2.0 * kPi * 440.0 * i / kRate));
    return c == 0 ? v : -v;
}

// Writes the fixture sine with libsndfile in `format`; returns the bytes.
std::vector<unsigned char> WriteWithSndfile(AudioFiles& files, const char* name, int format, int channels)
{
    const std::string path = files.Write(name, {});
    SF_INFO info;
    memset(&info, 0, sizeof(info));
    info.samplerate = kRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(nullptr, file) << name << ": " << sf_strerror(nullptr);
    if (file == nullptr)
        return {};
    std::vector<float> samples;
    for (int i = 0; i < kFrames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(Source(i, c));
    EXPECT_EQ(kFrames, sf_writef_float(file, samples.data(), kFrames));
    sf_close(file);
    std::vector<unsigned char> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (f != nullptr)
    {
        int ch;
        while ((ch = fgetc(f)) != EOF)
            bytes.push_back(static_cast<unsigned char>(ch));
        fclose(f);
    }
    return bytes;
}

// Every sample of a decoded sound as floats, from its stored format.
std::vector<float> DecodedSamples(FMOD::Sound* sound)
{
    FMOD_SOUND_TYPE type;
    FMOD_SOUND_FORMAT format;
    int channels = 0, bits = 0;
    unsigned int frames = 0;
    EXPECT_EQ(FMOD_OK, sound->getFormat(&type, &format, &channels, &bits));
    EXPECT_EQ(FMOD_OK, sound->getLength(&frames, FMOD_TIMEUNIT_PCM));
    void* data = nullptr;
    unsigned int bytes = 0;
    const unsigned int want = frames * static_cast<unsigned int>(channels * bits / 8);
    if (want == 0 || sound->lock(0, want, &data, nullptr, &bytes, nullptr) != FMOD_OK)
        return {};
    const unsigned char* p = static_cast<const unsigned char*>(data);
    std::vector<float> out;
    for (unsigned int i = 0; i < bytes / static_cast<unsigned int>(bits / 8); ++i, p += bits / 8)
    {
        switch (format)
        {
            case FMOD_SOUND_FORMAT_PCM8: out.push_back(static_cast<int8_t>(p[0]) / 128.0f); break;
            case FMOD_SOUND_FORMAT_PCM16: out.push_back(static_cast<int16_t>(p[0] | (p[1] << 8)) / 32768.0f); break;
            case FMOD_SOUND_FORMAT_PCM24:
                out.push_back(static_cast<float>(static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) /
                                                 2147483648.0));
                break;
            case FMOD_SOUND_FORMAT_PCM32:
                out.push_back(static_cast<float>(
                    static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24)) / 2147483648.0));
                break;
            default:
            {
                float f;
                memcpy(&f, p, sizeof(f));
                out.push_back(f);
            }
        }
    }
    sound->unlock(data, nullptr, bytes, 0);
    return out;
}

// Sign changes from negative to not negative in channel 0.
int RisingCrossings(const std::vector<float>& samples, int channels)
{
    int count = 0;
    for (size_t i = static_cast<size_t>(channels); i < samples.size(); i += static_cast<size_t>(channels))
        if (samples[i - static_cast<size_t>(channels)] < 0.0f && samples[i] >= 0.0f)
            ++count;
    return count;
}

class AudioDecodeKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseTestDevice();
        system = StartTestSystem(1024, 4);
        ASSERT_NE(nullptr, system);
    }
    void TearDown() override
    {
        if (system != nullptr)
            system->release();
    }

    FMOD_RESULT Open(const std::vector<unsigned char>& bytes, FMOD::Sound** sound) { return CreateFromMemory(system, bytes, sound); }

    FMOD::System* system = nullptr;
    AudioFiles files;
};

TEST_F(AudioDecodeKit, EachFormatDecodesToTheWrittenSamplesWithinItsCodecError)
{
    struct Case
    {
        const char* name;
        int format;
        int channels;
        FMOD_SOUND_TYPE type;
        FMOD_SOUND_FORMAT stored;
        bool lossy;
        double maxError; // per sample (lossless) or RMS (lossy)
    } cases[] = {
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16, false, 2.0 / 32768},
        {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM24, false, 2.0 / 8388608},
        {"pcm8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM8, false, 1.0 / 128},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCMFLOAT, false, 1e-7},
        {"pcm16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, FMOD_SOUND_TYPE_AIFF, FMOD_SOUND_FORMAT_PCM16, false, 2.0 / 32768},
        {"pcm16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, FMOD_SOUND_TYPE_FLAC, FMOD_SOUND_FORMAT_PCM16, false, 2.0 / 32768},
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, FMOD_SOUND_TYPE_OGGVORBIS, FMOD_SOUND_FORMAT_PCMFLOAT, true, 0.02},
        {"layer3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, FMOD_SOUND_TYPE_MPEG, FMOD_SOUND_FORMAT_PCMFLOAT, true, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> bytes = WriteWithSndfile(files, c.name, c.format, c.channels);
        ASSERT_FALSE(bytes.empty());
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(FMOD_OK, Open(bytes, &sound));
        FMOD_SOUND_TYPE type;
        FMOD_SOUND_FORMAT format;
        int channels = 0, bits = 0;
        ASSERT_EQ(FMOD_OK, sound->getFormat(&type, &format, &channels, &bits));
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(c.stored, format);
        EXPECT_EQ(c.channels, channels);
        float rate = 0.0f;
        ASSERT_EQ(FMOD_OK, sound->getDefaults(&rate, nullptr, nullptr, nullptr));
        EXPECT_EQ(static_cast<float>(kRate), rate);
        const std::vector<float> samples = DecodedSamples(sound);
        const size_t frames = samples.size() / static_cast<size_t>(c.channels);
        if (!c.lossy)
        {
            ASSERT_EQ(static_cast<size_t>(kFrames), frames);
            double worst = 0.0;
            for (int i = 0; i < kFrames; ++i)
                for (int ch = 0; ch < c.channels; ++ch)
                    worst = std::max(worst, static_cast<double>(std::fabs(samples[static_cast<size_t>(i * c.channels + ch)] - Source(i, ch))));
            EXPECT_LE(worst, c.maxError);
        }
        else if (c.type == FMOD_SOUND_TYPE_OGGVORBIS)
        {
            // Vorbis keeps the timeline: compare sample by sample in RMS.
            ASSERT_EQ(static_cast<size_t>(kFrames), frames);
            double sum = 0.0;
            for (int i = 0; i < kFrames; ++i)
                for (int ch = 0; ch < c.channels; ++ch)
                {
                    const double d = samples[static_cast<size_t>(i * c.channels + ch)] - Source(i, ch);
                    sum += d * d;
                }
            EXPECT_LE(std::sqrt(sum / (kFrames * c.channels)), c.maxError);
        }
        else
        {
            // MPEG pads the start and end with whole frames: the tone and its
            // level must come through.
            EXPECT_GE(frames, static_cast<size_t>(kFrames));
            EXPECT_LE(frames, static_cast<size_t>(kFrames + 3 * 1152));
            const int crossings = RisingCrossings(samples, c.channels);
            EXPECT_NEAR(220, crossings, 3);
            double sum = 0.0;
            for (float v : samples)
                sum += static_cast<double>(v) * v;
            EXPECT_NEAR(0.5 / std::sqrt(2.0), std::sqrt(sum / kFrames), 0.03);
        }
        sound->release();
    }
}

TEST_F(AudioDecodeKit, ACompressedSoundIsReadThroughTheFileCallbacksAtItsResourceRange)
{
    const std::vector<unsigned char> flac = WriteWithSndfile(files, "inner.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1);
    std::vector<unsigned char> image(333, 0x5A);
    image.insert(image.end(), flac.begin(), flac.end());
    image.resize(image.size() + 77, 0xA5);
    const std::string path = files.Write("resources.bin", image);
    FMOD_CREATESOUNDEXINFO info = SoundInfo(flac.size(), 333);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, system->createSound(path.c_str(), FMOD_DEFAULT, &info, &sound));
    const std::vector<float> samples = DecodedSamples(sound);
    ASSERT_EQ(static_cast<size_t>(kFrames), samples.size());
    EXPECT_NEAR(Source(1234, 0), samples[1234], 1.0 / 32768);
}

// A ProTracker module of one pattern: channel 1 plays a looping square
// sample on its first row and the pattern runs out 64 rows later.
std::vector<unsigned char> TinyModule()
{
    std::vector<unsigned char> mod(1084, 0);
    memcpy(mod.data(), "tiny", 4);
    unsigned char* sample = &mod[20]; // the first of 31 sample records
    memcpy(sample, "square", 6);
    const int words = 32;
    sample[22] = 0;
    sample[23] = words; // length in words, big-endian
    sample[25] = 64;    // volume
    sample[28] = 0;
    sample[29] = words; // loop length: the whole sample
    mod[950] = 1;       // song length
    mod[951] = 127;
    mod[952] = 0; // order 0: pattern 0
    memcpy(&mod[1080], "M.K.", 4);
    std::vector<unsigned char> pattern(64 * 4 * 4, 0);
    const int period = 428;
    pattern[0] = static_cast<unsigned char>(period >> 8);
    pattern[1] = static_cast<unsigned char>(period & 0xFF);
    pattern[2] = 1 << 4; // sample 1
    mod.insert(mod.end(), pattern.begin(), pattern.end());
    for (int i = 0; i < words * 2; ++i)
        mod.push_back(i < words ? 0x60 : 0xA0);
    return mod;
}

// An Extended Module of one pattern on two channels: instrument 1 (a looping
// 64-byte square, delta-coded) plays C-4 on the first row, then 63 rows
// of nothing.
std::vector<unsigned char> TinyExtendedModule()
{
    std::vector<unsigned char> xm;
    const char* magic = "Extended Module: ";
    xm.insert(xm.end(), magic, magic + 17);
    xm.resize(xm.size() + 20, ' ');                   // module name
    xm.push_back(0x1A);
    xm.resize(xm.size() + 20, ' ');                   // tracker name
    PutLE(xm, 0x0104, 2);                             // version
    PutLE(xm, 276, 4);                                // header size from this field
    PutLE(xm, 1, 2);                                  // song length
    PutLE(xm, 0, 2);                                  // restart position
    PutLE(xm, 2, 2);                                  // channels
    PutLE(xm, 1, 2);                                  // patterns
    PutLE(xm, 1, 2);                                  // instruments
    PutLE(xm, 1, 2);                                  // linear frequencies
    PutLE(xm, 6, 2);                                  // ticks per row
    PutLE(xm, 125, 2);                                // BPM
    xm.resize(xm.size() + 256, 0);                    // order table: pattern 0
    std::vector<unsigned char> rows = {0x83, 49, 1, 0x80}; // C-4 instrument 1; empty
    for (int row = 1; row < 64; ++row)
        rows.insert(rows.end(), {0x80, 0x80});
    PutLE(xm, 9, 4);
    xm.push_back(0); // packing
    PutLE(xm, 64, 2);
    PutLE(xm, static_cast<uint32_t>(rows.size()), 2);
    xm.insert(xm.end(), rows.begin(), rows.end());
    const size_t instrument = xm.size();
    PutLE(xm, 263, 4);
    xm.resize(xm.size() + 22, ' ');
    xm.push_back(0);
    PutLE(xm, 1, 2);  // samples
    PutLE(xm, 40, 4); // sample header size
    xm.resize(instrument + 263, 0); // keymap, envelopes (off), fadeout, reserved
    const int bytes = 64;
    PutLE(xm, bytes, 4);
    PutLE(xm, 0, 4);     // loop start
    PutLE(xm, bytes, 4); // loop length
    xm.push_back(64);    // volume
    xm.push_back(0);     // finetune
    xm.push_back(1);     // forward loop, 8-bit
    xm.push_back(128);   // panning
    xm.push_back(0);     // relative note
    xm.push_back(0);
    xm.resize(xm.size() + 22, ' ');
    int previous = 0;
    for (int i = 0; i < bytes; ++i)
    {
        const int value = i < bytes / 2 ? 0x60 : -0x60;
        xm.push_back(static_cast<unsigned char>((value - previous) & 0xFF));
        previous = value;
    }
    return xm;
}

TEST_F(AudioDecodeKit, ATrackerModuleRendersOnePassOfItsSong)
{
    struct Case
    {
        const char* label;
        std::vector<unsigned char> bytes;
        FMOD_SOUND_TYPE type;
        double hertz; // a 64-byte square at the note's sample rate
    } cases[] = {
        {"mod", TinyModule(), FMOD_SOUND_TYPE_MOD, 8287.0 / 64}, // period 428 on a PAL machine
        {"xm", TinyExtendedModule(), FMOD_SOUND_TYPE_XM, 8363.0 / 64}, // C-4 plays the sample at 8363 Hz
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(FMOD_OK, Open(c.bytes, &sound));
        FMOD_SOUND_TYPE type;
        int channels = 0;
        ASSERT_EQ(FMOD_OK, sound->getFormat(&type, nullptr, &channels, nullptr));
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(2, channels);
        // 64 rows of 6 ticks at 125 BPM (20 ms a tick) at 44100 Hz.
        const size_t expected = 64 * 6 * 882;
        const std::vector<float> samples = DecodedSamples(sound);
        EXPECT_NEAR(static_cast<double>(expected), static_cast<double>(samples.size() / 2), 6 * 882);
        const int crossings = RisingCrossings(samples, 2);
        const double seconds = static_cast<double>(samples.size() / 2) / 44100.0;
        EXPECT_NEAR(c.hertz, crossings / seconds, 3.0);
        // The square's two levels come through, not silence or noise.
        float peak = 0.0f;
        for (float v : samples)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.1f);
        sound->release();
    }
}

TEST_F(AudioDecodeKit, TruncatedOrGarbageInputIsRefusedWithAResult)
{
    const std::vector<unsigned char> flac = WriteWithSndfile(files, "whole.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1);
    const std::vector<unsigned char> ogg = WriteWithSndfile(files, "whole.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1);
    std::vector<unsigned char> module = TinyModule();
    std::vector<unsigned char> extended = TinyExtendedModule();
    struct Case
    {
        const char* label;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"garbage", std::vector<unsigned char>(5000, 0x37)},
        {"flac header only", std::vector<unsigned char>(flac.begin(), flac.begin() + 20)},
        {"ogg page cut", std::vector<unsigned char>(ogg.begin(), ogg.begin() + 40)},
        {"module without patterns", std::vector<unsigned char>(module.begin(), module.begin() + 1100)},
        {"extended module cut in its header", std::vector<unsigned char>(extended.begin(), extended.begin() + 100)},
        {"one byte", std::vector<unsigned char>(1, 'R')},
        {"rate 0", ConstantWav(64, 0.5f, 0)},
        {"rate above 192 kHz", ConstantWav(64, 0.5f, 200000)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        FMOD::Sound* sound = nullptr;
        const FMOD_RESULT result = Open(c.bytes, &sound);
        EXPECT_TRUE(result == FMOD_ERR_FORMAT || result == FMOD_ERR_FILE_BAD) << result;
        EXPECT_EQ(nullptr, sound);
    }
    // A FLAC cut in its audio frames keeps the frames that are whole.
    FMOD::Sound* cut = nullptr;
    ASSERT_EQ(FMOD_OK, Open(std::vector<unsigned char>(flac.begin(), flac.begin() + flac.size() / 2), &cut));
    unsigned int frames = 0;
    ASSERT_EQ(FMOD_OK, cut->getLength(&frames, FMOD_TIMEUNIT_PCM));
    EXPECT_GT(frames, 0u);
    EXPECT_LT(frames, static_cast<unsigned int>(kFrames));
}

TEST_F(AudioDecodeKit, EveryCutAndDamagedByteOfEachFormatGivesAResultAndNeverACrash)
{
    const std::vector<std::vector<unsigned char>> images = {
        WriteWithSndfile(files, "cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2),
        WriteWithSndfile(files, "cut.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1),
        WriteWithSndfile(files, "cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1),
        WriteWithSndfile(files, "cut.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1),
        WriteWithSndfile(files, "cut.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1),
        TinyModule(),
        TinyExtendedModule(),
    };
    uint32_t noise = 12345;
    for (const std::vector<unsigned char>& image : images)
    {
        ASSERT_GT(image.size(), 200u);
        for (int step = 1; step < 24; ++step)
        {
            const size_t at = image.size() * static_cast<size_t>(step) / 24;
            std::vector<unsigned char> cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(at));
            std::vector<unsigned char> damaged = image;
            for (int i = 0; i < 8; ++i)
            {
                noise = noise * 1103515245u + 12345u;
                damaged[(at + noise % 64) % damaged.size()] = static_cast<unsigned char>(noise >> 16);
            }
            for (const std::vector<unsigned char>* bytes : {&cut, &damaged})
            {
                FMOD::Sound* sound = nullptr;
                const FMOD_RESULT result = Open(*bytes, &sound);
                if (result != FMOD_OK)
                {
                    EXPECT_EQ(nullptr, sound);
                    continue;
                }
                unsigned int frames = 0;
                EXPECT_EQ(FMOD_OK, sound->getLength(&frames, FMOD_TIMEUNIT_PCM));
                sound->release();
            }
        }
    }
}
}
