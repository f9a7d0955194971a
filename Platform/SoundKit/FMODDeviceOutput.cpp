// The sound card output: ALSA's default playback device, in builds made
// with ORVIX_SOUND_DEVICE. The device's blocking writes pace the mixer.
#include "Platform/SoundKit/FMODKitInternal.h"

#if ORVIX_SOUND_DEVICE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace FMOD
{
#if ORVIX_SOUND_DEVICE_ALSA
bool DeviceOutput::Built() { return true; }

bool DeviceOutput::Open(int rate, int channels, unsigned int blockFrames, int blocks)
{
    Close();
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return false;
    const unsigned int latency = static_cast<unsigned int>(1e6 * blockFrames * static_cast<unsigned int>(blocks) / rate);
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_FLOAT_LE, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned int>(channels),
                           static_cast<unsigned int>(rate), 1, latency) < 0)
    {
        snd_pcm_close(pcm);
        return false;
    }
    m_Handle = pcm;
    m_Channels = channels;
    return true;
}

bool DeviceOutput::Write(const float* frames, unsigned int count)
{
    snd_pcm_t* pcm = static_cast<snd_pcm_t*>(m_Handle);
    if (pcm == nullptr)
        return false;
    while (count > 0)
    {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, frames, count);
        if (written < 0)
            written = snd_pcm_recover(pcm, static_cast<int>(written), 1); // an underrun restarts the stream
        if (written < 0)
            return false;
        frames += static_cast<size_t>(written) * static_cast<size_t>(m_Channels);
        count -= static_cast<unsigned int>(written);
    }
    return true;
}

void DeviceOutput::Close()
{
    if (m_Handle != nullptr)
        snd_pcm_close(static_cast<snd_pcm_t*>(m_Handle));
    m_Handle = nullptr;
}
#else
bool DeviceOutput::Built() { return false; }
bool DeviceOutput::Open(int, int, unsigned int, int) { return false; }
bool DeviceOutput::Write(const float*, unsigned int) { return false; }
void DeviceOutput::Close() {}
#endif
}
