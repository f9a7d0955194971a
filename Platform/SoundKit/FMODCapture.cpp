// Capture through ALSA for record drivers that name a capture device: the
// device is opened when a recording starts, mono, float samples at the
// recording's frequency (ALSA converts), and read without blocking as the
// mix advances.
#include <alsa/asoundlib.h>

#include <cstdio>

#include "Platform/SoundKit/FMODKitInternal.h"

namespace FMOD
{
// Any device already open is closed first. m_Handle is set only once every step has succeeded, so
// a failure leaves the capture closed with the reason in error.
bool CaptureInput::Open(const std::string& device, int rate, std::string& error)
{
    Close();
    snd_pcm_t* pcm = nullptr;
    int result = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (result >= 0)
    {
        // One channel makes a frame a single float. The last two arguments allow resampling and
        // ask for a latency of 200000 microseconds, 0.2 seconds.
        result = snd_pcm_set_params(pcm, SND_PCM_FORMAT_FLOAT_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, static_cast<unsigned int>(rate), 1,
                                    200000);
        if (result >= 0)
            result = snd_pcm_start(pcm);
        // The handle is not stored yet, so Close could not release it later.
        if (result < 0)
            snd_pcm_close(pcm);
    }
    if (result < 0)
    {
        error = "The capture device \"" + device + "\" could not be opened: " + snd_strerror(result);
        return false;
    }
    m_Handle = pcm;
    return true;
}

// Returns the frames copied, which may be fewer than asked for, and 0 when no device is open.
unsigned int CaptureInput::Read(float* out, unsigned int frames)
{
    snd_pcm_t* pcm = static_cast<snd_pcm_t*>(m_Handle);
    unsigned int done = 0;
    while (pcm != nullptr && done < frames)
    {
        snd_pcm_sframes_t got = snd_pcm_readi(pcm, out + done, frames - done);
        if (got == -EAGAIN)
            break; // nothing more captured yet
        if (got < 0)
        {
            // An overrun restarts the stream; anything else ends the capture.
            if (snd_pcm_recover(pcm, static_cast<int>(got), 1) < 0 || snd_pcm_start(pcm) < 0)
            {
                Close();
                break;
            }
            continue;
        }
        if (got == 0)
            break;
        done += static_cast<unsigned int>(got);
    }
    return done;
}

// Clearing the handle makes a repeated call harmless.
void CaptureInput::Close()
{
    if (m_Handle != nullptr)
        snd_pcm_close(static_cast<snd_pcm_t*>(m_Handle));
    m_Handle = nullptr;
}
}

namespace FMODNullOutput
{
// Both searches start from -1 and end when ALSA hands back a negative number. A card whose control
// cannot be opened is skipped.
void AppendCaptureCards(std::vector<RecordDriver>& drivers)
{
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0)
    {
        char control[32];
        snprintf(control, sizeof(control), "hw:%d", card);
        snd_ctl_t* ctl = nullptr;
        if (snd_ctl_open(&ctl, control, 0) < 0)
            continue;
        snd_pcm_info_t* info = nullptr;
        snd_pcm_info_malloc(&info);
        int device = -1;
        while (info != nullptr && snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0)
        {
            snd_pcm_info_set_device(info, static_cast<unsigned int>(device));
            snd_pcm_info_set_subdevice(info, 0);
            snd_pcm_info_set_stream(info, SND_PCM_STREAM_CAPTURE);
            if (snd_ctl_pcm_info(ctl, info) < 0)
                continue; // playback only
            RecordDriver driver;
            driver.name = snd_pcm_info_get_name(info);
            char pcm[48];
            // The plughw device converts format, channels and rate, which lets Open ask for mono
            // floats whatever the hardware offers.
            snprintf(pcm, sizeof(pcm), "plughw:%d,%d", card, device);
            driver.captureDevice = pcm;
            drivers.push_back(driver);
        }
        snd_pcm_info_free(info);
        snd_ctl_close(ctl);
    }
}
}
