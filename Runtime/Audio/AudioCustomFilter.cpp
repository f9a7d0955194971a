/*
 * Runs a script behaviour's audio filter as a DSP unit in the kit's mixer. The unit's user data is
 * the filter, which is how FromDSP gets back from unit to filter. The main thread creates and
 * releases the unit, while the mixer thread passes blocks to the script through ReadBlock. The two
 * meet in m_InCallback, on which ReleaseDSP waits before it returns.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include <cstring>
#include <thread>

#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Audio/AudioKitResult.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"

namespace
{
const char* const kAudioCustomFilterSource = "Runtime/Audio/AudioCustomFilter";

FMOD_RESULT ReadThroughCustomFilter(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int inchannels, int outchannels)
{
    if (AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(state->plugindata))
        filter->ReadBlock(in, out, length, inchannels, outchannels);
    return FMOD_OK;
}
}

AudioCustomFilter::AudioCustomFilter(Behaviour& behaviour, void* reader) : m_Behaviour(&behaviour), m_Reader(reader)
{
    CreateDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    // The unit goes first: ReadBlock hands m_Reader to the script, so the reader may be freed only
    // once no block is being read.
    ReleaseDSP();
    GetScriptingServices().ReleaseAudioFilterReader(m_Reader);
}

void AudioCustomFilter::CreateDSP()
{
    // Calling this again is harmless, so GetOrCreateDSP can retry after an attempt made while
    // there was no audio system.
    if (m_DSP != nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return;
    FMOD_DSP_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    description.read = &ReadThroughCustomFilter;
    description.userdata = this;
    FMOD::DSP* unit = nullptr;
    if (!AUDIO_KIT_CALL(kAudioCustomFilterSource, system->createDSP(&description, &unit)))
        return;
    m_DSP = unit;
    AUDIO_KIT_CALL(kAudioCustomFilterSource, m_DSP->setBypass(true));
}

FMOD::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    CreateDSP();
    return m_DSP;
}

AudioCustomFilter* AudioCustomFilter::FromDSP(FMOD::DSP* unit)
{
    void* data = nullptr;
    if (unit == nullptr || unit->getUserData(&data) != FMOD_OK)
        return nullptr;
    return static_cast<AudioCustomFilter*>(data);
}

void AudioCustomFilter::ReleaseDSP()
{
    m_OwningListener = nullptr;
    if (m_DSP == nullptr)
        return;
    // The source plays this unit as its main channel, so it is stopped while the unit still
    // exists.
    if (AudioSource* source = m_OwningSource)
        source->Stop(true); // clears the owner
    m_OwningSource = nullptr;
    FMOD::DSP* unit = m_DSP;
    // Cleared before the release, so GetDSP no longer hands out a unit that is going away.
    m_DSP = nullptr;
    AUDIO_KIT_CALL(kAudioCustomFilterSource, unit->release());
    // A block read before the release may still be in the script.
    while (m_InCallback.load(std::memory_order_acquire))
        std::this_thread::yield();
}

void AudioCustomFilter::ReadBlock(float* in, float* out, unsigned int frames, int inChannels, int outChannels)
{
    if (!m_Behaviour->GetEnabled())
        return;
    m_InCallback.store(true, std::memory_order_release);
    // The script reads and writes the block in the output; it is left as it
    // came when the script fails.
    const int channels = inChannels > 0 ? inChannels : outChannels;
    // Counts samples, not frames: 1024 frames of 2 channels are 2048 floats.
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    if (in != nullptr && in != out && channels == outChannels)
        memcpy(out, in, count * sizeof(float));
    (void)GetScriptingServices().InvokeAudioFilterRead(m_Reader, out, count, channels);
    m_InCallback.store(false, std::memory_order_release);
}
