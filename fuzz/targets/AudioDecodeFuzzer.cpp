// Fuzz target "audiodecode": sound bytes opened from memory by the sound
// kit, as an audio clip's data is: the kit tries its WAV/PCM reader, then
// the library decoders (WAV, AIFF, FLAC, Ogg Vorbis, MPEG audio through
// libsndfile, tracker modules through libxmp), or reads raw PCM in the
// format the input names. What they return is then used as the engine
// uses it: length and format read back, the samples locked and walked,
// sub-sounds visited, and the sound played for two mixed blocks.
//
// Input: a mode byte, then the sound bytes. Mode bits 0-1: sample,
// stream, compressed sample, raw PCM; bits 2-4: the raw format (PCM8 to
// float) and bits 5-7 the raw channel count.
//
// Checked: a sound that opens reports a format, channel count and length
// the kit plays (a length in bytes matching frames x channels x bits), and
// its lock hands back exactly the bytes asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Platform/SoundKit/FMODKit.h"
#include "Platform/SoundKit/FMODNullOutput.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const size_t kAudioFuzzMaxBytes = 1 << 20;
// Longer sounds are still opened; only their first part is walked.
const unsigned int kAudioFuzzWalkBytes = 1 << 16;
FMOD::System* s_AudioFuzzSystem = nullptr;

void CheckOpenedSound(FMOD::Sound& sound)
{
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0;
    int bits = 0;
    if (sound.getFormat(&type, &format, &channels, &bits) != FMOD_OK)
        abort();
    unsigned int frames = 0;
    unsigned int bytes = 0;
    if (sound.getLength(&frames, FMOD_TIMEUNIT_PCM) != FMOD_OK || sound.getLength(&bytes, FMOD_TIMEUNIT_PCMBYTES) != FMOD_OK)
        abort();
    if (channels < 1 || channels > 16 || bits <= 0 || bits % 8 != 0)
        abort();
    if (static_cast<uint64_t>(frames) * channels * (bits / 8) != bytes)
        abort();

    void* first = nullptr;
    void* second = nullptr;
    unsigned int firstLength = 0;
    unsigned int secondLength = 0;
    const unsigned int walk = bytes < kAudioFuzzWalkBytes ? bytes : kAudioFuzzWalkBytes;
    if (walk > 0 && sound.lock(0, walk, &first, &second, &firstLength, &secondLength) == FMOD_OK)
    {
        if (first == nullptr || firstLength + secondLength != walk)
            abort();
        volatile unsigned int sum = 0;
        for (unsigned int i = 0; i < firstLength; ++i)
            sum = sum + static_cast<const unsigned char*>(first)[i];
        sound.unlock(first, second, firstLength, secondLength);
    }

    int subSounds = 0;
    if (sound.getNumSubSounds(&subSounds) == FMOD_OK)
    {
        for (int i = 0; i < subSounds && i < 4; ++i)
        {
            FMOD::Sound* sub = nullptr;
            static_cast<void>(sound.getSubSound(i, &sub));
        }
    }

    FMOD::Channel* channel = nullptr;
    if (s_AudioFuzzSystem->playSound(FMOD_CHANNEL_FREE, &sound, false, &channel) == FMOD_OK)
    {
        if (!FMODNullOutput::MixBlocks(s_AudioFuzzSystem, 2))
            abort();
        float mixed[512];
        while (FMODNullOutput::ReadCaptured(s_AudioFuzzSystem, mixed, 64) > 0)
        {
        }
    }
}
}

void InitializeAudioDecodeFuzzTarget()
{
    if (s_AudioFuzzSystem != nullptr)
        return;
    SilenceFuzzConsole();
    FMODNullOutput::DeviceSettings settings;
    settings.pacing = FMODNullOutput::kPacingOnRequest;
    settings.captureFrames = 4096;
    FMODNullOutput::SetDeviceSettings(settings);
    if (FMOD::System_Create(&s_AudioFuzzSystem) != FMOD_OK || s_AudioFuzzSystem->init(8, FMOD_INIT_NORMAL, nullptr) != FMOD_OK)
        abort();
}

void RunAudioDecodeFuzzTarget(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    if (input.RestSize() == 0 || input.RestSize() > kAudioFuzzMaxBytes)
        return;
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(input.RestSize());
    FMOD_MODE flags = FMOD_OPENMEMORY | FMOD_SOFTWARE | FMOD_2D | FMOD_LOOP_OFF;
    switch (mode & 3)
    {
    case 0: flags |= FMOD_CREATESAMPLE; break;
    case 1: flags |= FMOD_CREATESTREAM; break;
    case 2: flags |= FMOD_CREATECOMPRESSEDSAMPLE; break;
    default:
        flags |= FMOD_OPENRAW | FMOD_CREATESAMPLE;
        info.format = static_cast<FMOD_SOUND_FORMAT>(1 + (mode >> 2 & 7) % 5);
        info.numchannels = 1 + (mode >> 5);
        info.defaultfrequency = 44100;
        break;
    }
    FMOD::Sound* sound = nullptr;
    if (s_AudioFuzzSystem->createSound(reinterpret_cast<const char*>(input.Rest()), flags, &info, &sound) != FMOD_OK)
    {
        if (sound != nullptr)
            abort();
        return;
    }
    if (sound == nullptr)
        abort();
    CheckOpenedSound(*sound);
    if (sound->release() != FMOD_OK)
        abort();
}
