// The microphone service: record drivers listed under unique names, and
// recordings into new clips.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Scene/Scripting/UserAuthorization.h"

namespace
{
// Record errors read "<message>. result=<number> (<description>)".
bool CheckRecordResult(FMOD_RESULT result, const char* message)
{
    // True means the kit call worked, so a caller can test each call in an if and leave at the
    // first failure with the error already logged.
    if (result == FMOD_OK)
        return true;
    char text[512];
    // snprintf cuts the line to fit, so a long kit description loses its tail and the buffer stays
    // terminated.
    snprintf(text, sizeof(text), "%s. result=%d (%s)", message, result, FMOD_ErrorString(result));
    ErrorString(text);
    return false;
}

// A sample format together with the bytes one sample takes in it; StartRecording needs the first
// for the kit and the second to size the buffer.
struct RecordFormat
{
    FMOD_SOUND_FORMAT format;
    int bytesPerSample;
};

// The first format the driver offers, in this order of preference.
RecordFormat ChooseRecordFormat(FMOD_CAPS caps)
{
    // The order of the rows is the preference, because the loop returns at the first match: a
    // driver offering PCM8 and PCMFLOAT gets PCM8 at 1 byte.
    static const struct
    {
        FMOD_CAPS cap;
        RecordFormat format;
    } kOrder[] = {{FMOD_CAPS_OUTPUT_FORMAT_PCM16, {FMOD_SOUND_FORMAT_PCM16, 2}},
                  {FMOD_CAPS_OUTPUT_FORMAT_PCM8, {FMOD_SOUND_FORMAT_PCM8, 1}},
                  {FMOD_CAPS_OUTPUT_FORMAT_PCM24, {FMOD_SOUND_FORMAT_PCM24, 3}},
                  {FMOD_CAPS_OUTPUT_FORMAT_PCM32, {FMOD_SOUND_FORMAT_PCM32, 4}},
                  {FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT, {FMOD_SOUND_FORMAT_PCMFLOAT, 4}}};
    for (const auto& entry : kOrder)
        if ((caps & entry.cap) != 0)
            return entry.format;
    // A driver that reports none of the five gets 16 bits, so the byte size is never zero.
    return RecordFormat{FMOD_SOUND_FORMAT_PCM16, 2};
}
}

// Rebuilds m_RecordDevices so that an entry's index is the kit's driver number. Both lists are
// emptied before the checks, so no system, no permission or a failed count leaves them empty
// rather than stale.
void AudioManager::GetRecordDevices(std::vector<std::string>& names)
{
    names.clear();
    m_RecordDevices.clear();
    int count = 0;
    if (m_FMODSystem == nullptr || !HasUserAuthorization(kUserAuthorizationMicrophone) ||
        m_FMODSystem->getRecordNumDrivers(&count) != FMOD_OK)
        return;
    for (int i = 0; i < count; ++i)
    {
        // The entry is added whatever this call returns; skipping a driver would shift the indices
        // of those after it.
        char name[256] = {};
        m_FMODSystem->getRecordDriverInfo(i, name, sizeof(name), nullptr);
        std::string unique = name;
        // The number is added to the driver's own name, not to the last attempt: three drivers
        // called "Mic" become "Mic", "Mic 1" and "Mic 2".
        for (int suffix = 1; std::find(m_RecordDevices.begin(), m_RecordDevices.end(), unique) != m_RecordDevices.end(); ++suffix)
            unique = std::string(name) + " " + std::to_string(suffix);
        m_RecordDevices.push_back(unique);
    }
    names = m_RecordDevices;
}

int AudioManager::GetMicrophoneDeviceIDFromName(const std::string& name)
{
    // The list is filled on first use. Later lookups use the same listing until GetRecordDevices
    // runs again.
    if (m_RecordDevices.empty())
    {
        std::vector<std::string> names;
        GetRecordDevices(names);
    }
    const std::vector<std::string>::const_iterator it = std::find(m_RecordDevices.begin(), m_RecordDevices.end(), name);
    // A name that is not in the list, or an empty list, gives 0, the number of the first driver.
    return it != m_RecordDevices.end() ? static_cast<int>(it - m_RecordDevices.begin()) : 0;
}

void AudioManager::GetMicrophoneDeviceCaps(int device, int* minFrequency, int* maxFrequency)
{
    // Without a system the two outputs are left untouched, so the caller should set them
    // beforehand.
    if (m_FMODSystem == nullptr)
        return;
    CheckRecordResult(m_FMODSystem->getRecordDriverCaps(device, nullptr, minFrequency, maxFrequency), "Failed to get record driver caps");
}

AudioClip* AudioManager::StartRecording(int device, bool loop, int lengthSec, int frequency)
{
    if (m_FMODSystem == nullptr || !HasUserAuthorization(kUserAuthorizationMicrophone))
        return nullptr;
    if (lengthSec < 1)
    {
        ErrorString("Length of the recording must be greater than zero (0)");
        return nullptr;
    }
    if (frequency <= 0)
    {
        ErrorString("Frequency must be greater than zero (0)");
        return nullptr;
    }
    // The capabilities come first because the chosen format decides how many bytes a second of
    // sound takes.
    FMOD_CAPS caps = 0;
    if (!CheckRecordResult(m_FMODSystem->getRecordDriverCaps(device, &caps, nullptr, nullptr), "Failed to get record driver caps"))
        return nullptr;
    const RecordFormat format = ChooseRecordFormat(caps);
    // The kit's length is 32 bits: a long recording at a high rate would
    // wrap in int arithmetic, so the size is computed in 64 and refused
    // when it does not fit.
    const uint64_t bytes = static_cast<uint64_t>(lengthSec) * static_cast<uint64_t>(frequency) * static_cast<uint64_t>(format.bytesPerSample);
    // At 48000 Hz and 2 bytes, 30000 seconds is 2880000000 bytes and passes, while 50000 seconds
    // is 4800000000 and is refused. Two int factors times at most 4 bytes cannot overflow 64 bits.
    if (bytes > 0xFFFFFFFFu)
    {
        char text[256];
        snprintf(text, sizeof(text), "A recording of %d seconds at %d Hz is too long to hold (%llu bytes)", lengthSec, frequency,
                 static_cast<unsigned long long>(bytes));
        ErrorString(text);
        return nullptr;
    }
    FMOD_CREATESOUNDEXINFO info;
    // Fields not set below must read as zero, which the kit takes as unused; cbsize tells it which
    // layout of the structure it was given.
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.format = format.format;
    info.defaultfrequency = frequency;
    info.length = static_cast<unsigned int>(bytes);
    FMOD::Sound* sound = nullptr;
    // FMOD_OPENUSER makes an empty sound from the format and length in info, which is why no file
    // name is passed.
    if (!CheckRecordResult(m_FMODSystem->createSound(nullptr, FMOD_OPENUSER | FMOD_SOFTWARE | FMOD_3D, &info, &sound),
                           "Failed to create sound clip for recording"))
        return nullptr;
    if (!CheckRecordResult(m_FMODSystem->recordStart(device, sound, loop), "Starting Microphone failed"))
    {
        // No clip holds the sound yet, so each failure from here on has to release it.
        sound->release();
        return nullptr;
    }
    AudioClip* clip = NewObjectWithLabel<AudioClip>(kMemAudio);
    Object::AssignNewInstanceID(clip);
    clip->Reset();
    if (!clip->SetSoundFromRecording(sound))
    {
        // Recording stops before the sound is released, since the driver is still writing into it.
        m_FMODSystem->recordStop(device);
        sound->release();
        DestroySingleObject(clip);
        return nullptr;
    }
    clip->SetName("Microphone");
    return clip;
}

bool AudioManager::EndRecording(int device)
{
    if (m_FMODSystem == nullptr)
        return false;
    // The kit's answer is not looked at: true means there was a system to ask, not that a
    // recording was running.
    m_FMODSystem->recordStop(device);
    return true;
}

bool AudioManager::IsRecording(int device)
{
    bool recording = false;
    if (m_FMODSystem != nullptr)
        m_FMODSystem->isRecording(device, &recording);
    return recording;
}

int AudioManager::GetRecordPosition(int device)
{
    // Starts at zero, which is also the answer when there is no system. The kit counts in samples,
    // not bytes.
    unsigned int position = 0;
    if (m_FMODSystem != nullptr)
        m_FMODSystem->getRecordPosition(device, &position);
    return static_cast<int>(position);
}
