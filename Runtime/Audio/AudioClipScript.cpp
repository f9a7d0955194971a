// Clips made by scripts (AudioClip.Create): a user sound of 32-bit floats
// whose samples come from SetData or from the script's read handlers.
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioKitResult.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/ScriptingServices.h"

namespace
{
const char* const kAudioClipScriptSource = "Runtime/Audio/AudioClipScript";
// The clip whose sound is being made on this thread: a sample clip reads
// its handlers inside createSound, before the sound carries its record.
thread_local AudioClip* t_ClipBeingMade = nullptr;

AudioClip* ClipOfSound(FMOD_SOUND* kitSound)
{
    if (t_ClipBeingMade != nullptr)
        return t_ClipBeingMade;
    void* userData = nullptr;
    FMOD::Sound* sound = reinterpret_cast<FMOD::Sound*>(kitSound);
    if (sound == nullptr || sound->getUserData(&userData) != FMOD_OK)
        return nullptr;
    SoundHandle::Instance* instance = SoundUserDataGeneric::Get<SoundHandle::Instance>(userData);
    return instance != nullptr ? ObjectCast<AudioClip>(instance->m_Clip) : nullptr;
}

const char kNonLegacyClipMessage[] = "Trying to call %s on non-legacy AudioClip!";

// The callbacks serve clips made by scripts or downloads; a data clip whose
// sound calls them is reported (once per call) and read like the others.
void ReportNonLegacyClip(const AudioClip& clip, const char* callback)
{
    if (clip.HasLegacyRecord())
        return;
    char text[256];
    snprintf(text, sizeof(text), kNonLegacyClipMessage, callback);
    ErrorStringWithContext(text, clip.GetInstanceID());
}
}

// A handler that raised delivers nothing: the buffer stays silent. Without a
// clip the sound has nothing more to give.
FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND* sound, void* data, unsigned int datalen)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
    {
        if (data != nullptr)
            memset(data, 0, datalen);
        return FMOD_ERR_FILE_EOF;
    }
    ReportNonLegacyClip(*clip, "static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, unsigned int)");
    const size_t count = datalen / sizeof(float);
    if (!GetScriptingServices().InvokeAudioClipPCMRead(*clip, static_cast<float*>(data), count))
        memset(data, 0, datalen);
    return FMOD_OK;
}

FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND* sound, int, unsigned int position, FMOD_TIMEUNIT)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    ReportNonLegacyClip(*clip, "static FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND *, int, unsigned int, FMOD_TIMEUNIT)");
    GetScriptingServices().InvokeAudioClipPCMSetPosition(*clip, static_cast<int>(position));
    return FMOD_OK;
}

bool AudioClip::InitScriptClip(const char* name, int frames, int channels, int frequency, bool stream)
{
    SetName(name);
    AudioManager* manager = GetAudioManagerPtr();
    SoundManager* sounds = manager != nullptr ? manager->GetSoundManager() : nullptr;
    // The kit addresses the sound's bytes in 32 bits: the size is computed in 64.
    const uint64_t bytes = static_cast<uint64_t>(frames) * static_cast<uint64_t>(channels) * sizeof(float);
    if (frames <= 0 || channels <= 0 || frequency <= 0 || bytes > 0xFFFFFFFFu)
        return false;
    m_Channels = channels;
    m_Frequency = frequency;
    m_BitsPerSample = 32;
    m_Length = static_cast<float>(static_cast<double>(frames) / frequency);
    m_LoadType = stream ? kStreaming : kDecompressOnLoad;
    m_PreloadAudioData = true;
    m_ScriptClip = true;
    m_ScriptFrames = static_cast<unsigned int>(frames);
    if (sounds == nullptr)
        return true; // no sound without audio: the clip keeps its shape
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(bytes);
    info.numchannels = channels;
    info.defaultfrequency = frequency;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    info.pcmreadcallback = &AudioClip::ScriptPCMReadCallback;
    info.pcmsetposcallback = &AudioClip::ScriptPCMSetPositionCallback;
    const FMOD_MODE mode = FMOD_OPENUSER | FMOD_LOOP_NORMAL | FMOD_3D | FMOD_SOFTWARE | (stream ? FMOD_CREATESTREAM : FMOD_CREATESAMPLE);
    t_ClipBeingMade = this;
    const FMOD_RESULT result = sounds->createSound(nullptr, mode, &info, m_Sound, 0, this);
    t_ClipBeingMade = nullptr;
    if (result != FMOD_OK)
    {
        char text[512];
        snprintf(text, sizeof(text), "Unable to create the sound of AudioClip %s (%s)", GetName(), FMOD_ErrorString(result));
        ErrorStringWithContext(text, GetInstanceID());
        return false;
    }
    return true;
}

bool AudioClip::SetSoundFromRecording(FMOD::Sound* sound)
{
    m_Sound.Release();
    AudioManager* manager = GetAudioManagerPtr();
    SoundManager* sounds = manager != nullptr ? manager->GetSoundManager() : nullptr;
    if (sound == nullptr || sounds == nullptr)
        return false;
    float frequency = 0.0f;
    unsigned int frames = 0;
    int bits = 0;
    AUDIO_KIT_CALL(kAudioClipScriptSource, sound->getDefaults(&frequency, nullptr, nullptr, nullptr));
    AUDIO_KIT_CALL(kAudioClipScriptSource, sound->getLength(&frames, FMOD_TIMEUNIT_PCM));
    AUDIO_KIT_CALL(kAudioClipScriptSource, sound->getFormat(nullptr, nullptr, nullptr, &bits));
    m_Channels = 1;
    m_Frequency = static_cast<int>(frequency);
    m_BitsPerSample = bits;
    m_Length = frequency > 0.0f ? static_cast<float>(frames / static_cast<double>(frequency)) : 0.0f;
    m_ScriptFrames = frames;
    m_NotReady = 0;
    m_Sound = sounds->GetHandleFromFMODSound(sound, 0, this);
    return true;
}
