#pragma once
// Shared by the audio suites: WAV images and files made here, the kit's null
// device paced by the tests, and an audio manager in the manager table.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/SoundKit/FMODKit.h"
#include "Platform/SoundKit/FMODNullOutput.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace AudioTest
{
inline void PutLE(std::vector<unsigned char>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A RIFF/WAVE image: `tag` 1 (PCM) or 3 (float), samples already encoded.
inline std::vector<unsigned char> MakeWav(int tag, int channels, int rate, int bits, const std::vector<unsigned char>& data)
{
    std::vector<unsigned char> out = {'R', 'I', 'F', 'F'};
    PutLE(out, static_cast<uint32_t>(36 + data.size()), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(out, 16, 4);
    PutLE(out, static_cast<uint32_t>(tag), 2);
    PutLE(out, static_cast<uint32_t>(channels), 2);
    PutLE(out, static_cast<uint32_t>(rate), 4);
    PutLE(out, static_cast<uint32_t>(rate * channels * bits / 8), 4);
    PutLE(out, static_cast<uint32_t>(channels * bits / 8), 2);
    PutLE(out, static_cast<uint32_t>(bits), 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLE(out, static_cast<uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// 16-bit PCM from floats (interleaved).
inline std::vector<unsigned char> Pcm16(const std::vector<float>& samples)
{
    std::vector<unsigned char> out;
    for (float s : samples)
        PutLE(out, static_cast<uint32_t>(static_cast<int32_t>(s * 32767.0f)) & 0xFFFFu, 2);
    return out;
}

// `frames` frames of a constant value (mono, 16-bit).
inline std::vector<unsigned char> ConstantWav(int frames, float value, int rate = 48000)
{
    return MakeWav(1, 1, rate, 16, Pcm16(std::vector<float>(static_cast<size_t>(frames), value)));
}

// A folder of the test's own with files written into it; removed at the end.
class AudioFiles
{
public:
    AudioFiles() : m_Folder(MakeTestTempFolder("audio")) {}
    ~AudioFiles()
    {
        for (const std::string& path : m_Paths)
            remove(path.c_str());
        rmdir(m_Folder.c_str());
    }
    std::string Write(const char* name, const std::vector<unsigned char>& bytes)
    {
        const std::string path = m_Folder + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        if (f != nullptr)
        {
            if (!bytes.empty())
                fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        m_Paths.push_back(path);
        return path;
    }

private:
    std::string m_Folder;
    std::vector<std::string> m_Paths;
};

// The null device as the tests drive it: blocks are mixed only on request.
inline void UseTestDevice(int driverCount = 1, FMOD_SPEAKERMODE driverMode = FMOD_SPEAKERMODE_STEREO, int rate = 48000)
{
    FMODNullOutput::DeviceSettings device;
    device.driverCount = driverCount;
    device.driverSpeakerMode = driverMode;
    device.driverRate = rate;
    device.pacing = FMODNullOutput::kPacingOnRequest;
    device.captureFrames = 1 << 15;
    FMODNullOutput::SetDeviceSettings(device);
    FMODNullOutput::ClearFailures();
}

// A creation record for `length` bytes at `offset`.
inline FMOD_CREATESOUNDEXINFO SoundInfo(size_t length, size_t offset = 0)
{
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(length);
    info.fileoffset = static_cast<unsigned int>(offset);
    return info;
}

// A sound from a byte image in memory.
inline FMOD_RESULT CreateFromMemory(FMOD::System* system, const std::vector<unsigned char>& bytes, FMOD::Sound** sound,
                                    FMOD_MODE mode = FMOD_DEFAULT)
{
    FMOD_CREATESOUNDEXINFO info = SoundInfo(bytes.size());
    return system->createSound(reinterpret_cast<const char*>(bytes.data()), mode | FMOD_OPENMEMORY, &info, sound);
}

// A unit running `read` with `userdata`, placed below the group's head.
inline FMOD::DSP* AddReadUnit(FMOD::System* system, FMOD::ChannelGroup* group, FMOD_DSP_READCALLBACK read, void* userdata,
                              FMOD::DSPConnection** connection = nullptr)
{
    FMOD_DSP_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    description.read = read;
    description.userdata = userdata;
    FMOD::DSP* unit = nullptr;
    EXPECT_EQ(FMOD_OK, system->createDSP(&description, &unit));
    if (unit != nullptr)
    {
        EXPECT_EQ(FMOD_OK, group->addDSP(unit, connection));
    }
    return unit;
}

// A kit on the test device (see UseTestDevice) with blocks of `block` frames.
inline FMOD::System* StartTestSystem(unsigned int block, int channels)
{
    FMOD::System* system = nullptr;
    EXPECT_EQ(FMOD_OK, FMOD::System_Create(&system));
    if (system == nullptr)
        return nullptr;
    EXPECT_EQ(FMOD_OK, system->setDSPBufferSize(block, 4));
    EXPECT_EQ(FMOD_OK, system->init(channels, FMOD_INIT_NORMAL, nullptr));
    return system;
}

// Mixes `blocks` blocks and returns every frame captured so far (interleaved).
inline std::vector<float> MixAndRead(FMOD::System* system, int blocks)
{
    EXPECT_TRUE(FMODNullOutput::MixBlocks(system, blocks));
    const int channels = FMODNullOutput::GetOutputChannels(system);
    std::vector<float> out(static_cast<size_t>(1 << 15) * static_cast<size_t>(channels > 0 ? channels : 1));
    const size_t frames = FMODNullOutput::ReadCaptured(system, out.data(), 1 << 15);
    out.resize(frames * static_cast<size_t>(channels));
    return out;
}

// The stored settings of the audio manager, in their file order.
struct StoredAudioSettings
{
    float volume = 1.0f;
    float rolloffScale = 1.0f;
    float dopplerFactor = 1.0f;
    int defaultSpeakerMode = 2;
    int sampleRate = 0;
    int dspBufferSize = 256;
    int virtualVoiceCount = 32;
    int realVoiceCount = 16;
    bool disableAudio = false;

    static const char* GetTypeString() { return "AudioManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(rolloffScale, "Rolloff Scale");
        transfer.Transfer(dopplerFactor, "Doppler Factor");
        transfer.Transfer(defaultSpeakerMode, "Default Speaker Mode");
        transfer.Transfer(sampleRate, "m_SampleRate");
        transfer.Transfer(dspBufferSize, "m_DSPBufferSize");
        transfer.Transfer(virtualVoiceCount, "m_VirtualVoiceCount");
        transfer.Transfer(realVoiceCount, "m_RealVoiceCount");
        transfer.Transfer(disableAudio, "m_DisableAudio");
        transfer.Align();
    }
};

// Reads stored settings into the manager as a loaded file would (without
// the after-load step).
inline void LoadSettings(AudioManager& manager, StoredAudioSettings settings)
{
    const dynamic_array<uint8_t> bytes = WriteSequential(settings, 0);
    ASSERT_TRUE(ReadObjectFromVector(manager, bytes, 0));
    manager.CheckConsistency();
}

// A fixture with an audio manager in the table, loaded with `Settings()`
// and started on the test device.
class AudioManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        UseTestDevice();
        manager = ObjectCast<AudioManager>(CreateManagerFromCode(ClassID_AudioManager));
        ASSERT_NE(nullptr, manager);
        SetManagerInContext(kAudioManagerIndex, manager);
    }

    // Loads the settings and runs the after-load step (starts the kit).
    void Start(const StoredAudioSettings& settings = StoredAudioSettings())
    {
        LoadSettings(*manager, settings);
        manager->OnCreatedOrLoaded(kAwakeDefault);
    }

    void TearDown() override
    {
        SetManagerInContext(kAudioManagerIndex, nullptr);
        if (manager != nullptr)
            DestroySingleObject(manager);
        FMODNullOutput::ClearFailures();
    }

    FMOD::System* System() const { return manager->GetFMODSystem(); }

    AudioManager* manager = nullptr;
};
}
