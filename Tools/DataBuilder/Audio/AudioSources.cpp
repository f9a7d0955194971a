#include "Tools/DataBuilder/Audio/AudioSources.h"

#include <cstring>

#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Tools/DataBuilder/Session/AssetsFolder.h"
#include "Tools/DataBuilder/Sources/SourceFiles.h"

const char* const kAudioSourceFormatFields[] = {"m_Resource",       "m_Channels", "m_Frequency",         "m_BitsPerSample",
                                                "m_Length",         "m_IsTrackerFormat", "m_CompressionFormat"};
const size_t kAudioSourceFormatFieldCount = sizeof(kAudioSourceFormatFields) / sizeof(kAudioSourceFormatFields[0]);

namespace
{
// The kit addresses sounds with 32-bit ranges.
const size_t kMaxAudioSourceBytes = 0x7FFFFFFFu;

bool IsTrackerType(FMOD_SOUND_TYPE type)
{
    return type == FMOD_SOUND_TYPE_IT || type == FMOD_SOUND_TYPE_MOD || type == FMOD_SOUND_TYPE_S3M || type == FMOD_SOUND_TYPE_XM;
}

// Stored as they are read: plain PCM in a WAV or AIFF container (0). Every
// other codec is compressed data the player decodes (1).
int CompressionFormatOf(FMOD_SOUND_TYPE type)
{
    return type == FMOD_SOUND_TYPE_WAV || type == FMOD_SOUND_TYPE_AIFF ? 0 : 1;
}

// A kit of its own for the one decode: no device, nothing mixed.
struct DecodingKit
{
    FMOD::System* system = nullptr;
    FMOD::Sound* sound = nullptr;
    ~DecodingKit()
    {
        if (sound != nullptr)
            sound->release();
        if (system != nullptr)
            system->release();
    }
};
}

bool ReadAudioSource(AssetsFolder& assets, const std::string& path, AudioClip& clip, std::vector<unsigned char>& bytes,
                     std::string& problem)
{
    if (!assets.CheckPath(path, problem))
        return false;
    if (!assets.IsFile(path))
    {
        problem = "there is no audio source \"" + path + "\"";
        return false;
    }
    if (!ReadWholeSourceFile(assets.FullPath(path), bytes))
    {
        problem = path + ": cannot be read";
        return false;
    }
    if (bytes.empty() || bytes.size() > kMaxAudioSourceBytes)
    {
        problem = path + (bytes.empty() ? ": the file is empty" : ": the file is larger than 2 GiB");
        return false;
    }

    DecodingKit kit;
    FMOD_RESULT result = FMOD::System_Create(&kit.system);
    if (result == FMOD_OK)
        result = kit.system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    if (result == FMOD_OK)
        result = kit.system->init(1, FMOD_INIT_NORMAL, nullptr);
    if (result != FMOD_OK)
    {
        problem = path + ": the sound kit cannot start (" + FMOD_ErrorString(result) + ")";
        return false;
    }
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(bytes.size());
    result = kit.system->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY | FMOD_CREATESAMPLE | FMOD_SOFTWARE,
                                     &info, &kit.sound);
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0, bits = 0;
    unsigned int frames = 0;
    float frequency = 0.0f;
    if (result == FMOD_OK)
        result = kit.sound->getFormat(&type, &format, &channels, &bits);
    if (result == FMOD_OK)
        result = kit.sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    if (result == FMOD_OK)
        result = kit.sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    if (result != FMOD_OK)
    {
        problem = path + ": not a sound the player can decode (" + FMOD_ErrorString(result) + ")";
        return false;
    }
    if (channels <= 0 || !(frequency > 0.0f))
    {
        problem = path + ": the sound has no channels or no rate";
        return false;
    }
    clip.m_Channels = channels;
    clip.m_Frequency = static_cast<int>(frequency + 0.5f);
    clip.m_BitsPerSample = bits;
    clip.m_Length = static_cast<float>(static_cast<double>(frames) / frequency);
    clip.m_IsTrackerFormat = IsTrackerType(type);
    clip.m_CompressionFormat = CompressionFormatOf(type);
    return true;
}
