// The record drivers: each plays its source (a WAV file's samples or a
// generated tone) in step with the mix, so a recording takes as many frames
// per block as the block lasts at the recording's frequency.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Platform/SoundKit/FMODKitInternal.h"

namespace FMODNullOutput
{
bool MakeFileRecordDriver(const std::string& name, const std::string& path, RecordDriver& driver, std::string& error)
{
    SF_INFO info;
    memset(&info, 0, sizeof(info));
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
    {
        error = "The record file \"" + path + "\" could not be read: " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames <= 0 || info.frames > (1 << 28))
    {
        sf_close(file);
        error = "The record file \"" + path + "\" holds no usable audio";
        return false;
    }
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    if (read <= 0)
    {
        error = "The record file \"" + path + "\" holds no readable samples";
        return false;
    }
    std::shared_ptr<std::vector<float>> mono = std::make_shared<std::vector<float>>(static_cast<size_t>(read));
    for (sf_count_t f = 0; f < read; ++f)
    {
        float sum = 0.0f;
        for (int c = 0; c < info.channels; ++c)
            sum += interleaved[static_cast<size_t>(f) * info.channels + c];
        (*mono)[static_cast<size_t>(f)] = sum / static_cast<float>(info.channels);
    }
    driver = RecordDriver();
    driver.name = name;
    driver.samples = mono;
    driver.sourceRate = info.samplerate;
    return true;
}
}

namespace FMOD
{
namespace
{
// The driver's source at `frame` of its own rate: silence after a file's end.
float SourceSample(const FMODNullOutput::RecordDriver& driver, double frame)
{
    if (driver.samples == nullptr)
        return driver.toneAmplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979 * driver.toneHz * frame / driver.sourceRate));
    const std::vector<float>& samples = *driver.samples;
    const size_t whole = static_cast<size_t>(frame);
    if (whole >= samples.size())
        return 0.0f;
    const float next = whole + 1 < samples.size() ? samples[whole + 1] : 0.0f;
    const float frac = static_cast<float>(frame - static_cast<double>(whole));
    return samples[whole] * (1.0f - frac) + next * frac;
}

void WriteSample(SoundImpl& sound, unsigned int frame, float value)
{
    value = std::max(-1.0f, std::min(1.0f, value));
    unsigned char* at = sound.data + static_cast<size_t>(frame) * sound.FrameBytes();
    switch (sound.format)
    {
        case FMOD_SOUND_FORMAT_PCM8: *reinterpret_cast<int8_t*>(at) = static_cast<int8_t>(std::lround(value * 127.0f)); break;
        case FMOD_SOUND_FORMAT_PCM16:
        {
            const int16_t v = static_cast<int16_t>(std::lround(value * 32767.0f));
            memcpy(at, &v, 2);
            break;
        }
        case FMOD_SOUND_FORMAT_PCM24:
        {
            const int32_t v = static_cast<int32_t>(std::lround(value * 8388607.0f));
            at[0] = static_cast<unsigned char>(v);
            at[1] = static_cast<unsigned char>(v >> 8);
            at[2] = static_cast<unsigned char>(v >> 16);
            break;
        }
        case FMOD_SOUND_FORMAT_PCM32:
        {
            const int32_t v = static_cast<int32_t>(std::llround(static_cast<double>(value) * 2147483647.0));
            memcpy(at, &v, 4);
            break;
        }
        case FMOD_SOUND_FORMAT_PCMFLOAT: memcpy(at, &value, 4); break;
        default: break;
    }
}

// What a call on record driver `id` answers before it does anything.
FMOD_RESULT CheckRecordDriver(const SystemImpl& s, int id)
{
    if (!s.initialized)
        return FMOD_ERR_UNINITIALIZED;
    return id >= 0 && static_cast<size_t>(id) < s.device.recordDrivers.size() ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}
}

void SystemImpl::Record(unsigned int outputFrames)
{
    for (size_t i = 0; i < recordings.size() && i < device.recordDrivers.size(); ++i)
    {
        Recording& r = recordings[i];
        if (r.sound == nullptr)
            continue;
        const FMODNullOutput::RecordDriver& driver = device.recordDrivers[i];
        SoundImpl& sound = *r.sound;
        const double step = static_cast<double>(driver.sourceRate) / sound.frequency;
        r.owed += static_cast<double>(outputFrames) * sound.frequency / sampleRate;
        unsigned int count = static_cast<unsigned int>(r.owed);
        r.owed -= count;
        if (r.capture != nullptr)
        {
            // What the device captured in the block's time, at most.
            captured.resize(count);
            const unsigned int got = r.capture->Read(captured.data(), count);
            for (unsigned int k = 0; k < got && r.sound != nullptr; ++k)
            {
                if (r.position >= sound.lengthFrames)
                {
                    if (!r.loop)
                        r.sound = nullptr;
                    r.position = 0;
                    if (r.sound == nullptr)
                        break;
                }
                WriteSample(sound, r.position++, captured[k]);
            }
            if (!r.capture->IsOpen())
                r.sound = nullptr; // the device went away
            if (r.sound != nullptr && !r.loop && r.position >= sound.lengthFrames)
                r.sound = nullptr;
            if (r.sound == nullptr)
                r.capture.reset();
            continue;
        }
        for (; count > 0; --count)
        {
            if (r.position >= sound.lengthFrames)
            {
                if (!r.loop)
                {
                    r.sound = nullptr;
                    break;
                }
                r.position = 0;
            }
            WriteSample(sound, r.position++, SourceSample(driver, r.sourceFrame));
            r.sourceFrame += step;
        }
        if (r.sound != nullptr && !r.loop && r.position >= sound.lengthFrames)
            r.sound = nullptr;
    }
}

void SystemImpl::StopRecordingsOf(SoundImpl* sound)
{
    for (Recording& r : recordings)
        if (r.sound == sound)
        {
            r.sound = nullptr;
            r.capture.reset();
        }
}

FMOD_RESULT System::getRecordNumDrivers(int* numdrivers)
{
    SystemImpl* s = Impl(this);
    if (numdrivers == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (FMOD_RESULT injected = TakeInjectedFailure("System::getRecordNumDrivers"))
        return injected;
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    *numdrivers = static_cast<int>(s->device.recordDrivers.size());
    return FMOD_OK;
}

FMOD_RESULT System::getRecordDriverInfo(int id, char* name, int namelen, void*)
{
    SystemImpl* s = Impl(this);
    if (FMOD_RESULT refused = CheckRecordDriver(*s, id))
        return refused;
    if (name != nullptr && namelen > 0)
        snprintf(name, static_cast<size_t>(namelen), "%s", s->device.recordDrivers[static_cast<size_t>(id)].name.c_str());
    return FMOD_OK;
}

FMOD_RESULT System::getRecordDriverCaps(int id, FMOD_CAPS* caps, int* minfrequency, int* maxfrequency)
{
    SystemImpl* s = Impl(this);
    if (FMOD_RESULT injected = TakeInjectedFailure("System::getRecordDriverCaps"))
        return injected;
    if (FMOD_RESULT refused = CheckRecordDriver(*s, id))
        return refused;
    const FMODNullOutput::RecordDriver& driver = s->device.recordDrivers[static_cast<size_t>(id)];
    if (caps != nullptr)
        *caps = driver.caps;
    if (minfrequency != nullptr)
        *minfrequency = driver.minFrequency;
    if (maxfrequency != nullptr)
        *maxfrequency = driver.maxFrequency;
    return FMOD_OK;
}

FMOD_RESULT System::recordStart(int id, Sound* sound, bool loop)
{
    SystemImpl* s = Impl(this);
    if (FMOD_RESULT injected = TakeInjectedFailure("System::recordStart"))
        return injected;
    if (FMOD_RESULT refused = CheckRecordDriver(*s, id))
        return refused;
    SoundImpl* target = sound != nullptr ? Impl(sound) : nullptr;
    if (target == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Recording writes whole sample data of one channel, not a stream's window.
    std::unique_lock<std::mutex> guard(s->lock);
    if (target->channels != 1 || target->data == nullptr || target->userStream || target->lengthFrames == 0 || target->frequency <= 0.0f)
        return FMOD_ERR_FORMAT;
    const std::string captureDevice = s->device.recordDrivers[static_cast<size_t>(id)].captureDevice;
    const int rate = static_cast<int>(target->frequency);
    guard.unlock();
    // The device opens without the lock: the mixer goes on meanwhile.
    std::shared_ptr<CaptureInput> capture;
    if (!captureDevice.empty())
    {
        capture = std::make_shared<CaptureInput>();
        std::string error;
        if (!capture->Open(captureDevice, rate, error))
        {
            fprintf(stderr, "%s\n", error.c_str());
            return FMOD_ERR_OUTPUT_INIT;
        }
    }
    guard.lock();
    SystemImpl::Recording& r = s->recordings[static_cast<size_t>(id)];
    r = SystemImpl::Recording();
    r.sound = target;
    r.loop = loop;
    r.capture = capture;
    return FMOD_OK;
}

FMOD_RESULT System::recordStop(int id)
{
    SystemImpl* s = Impl(this);
    if (FMOD_RESULT refused = CheckRecordDriver(*s, id))
        return refused;
    std::lock_guard<std::mutex> guard(s->lock);
    s->recordings[static_cast<size_t>(id)].sound = nullptr;
    s->recordings[static_cast<size_t>(id)].capture.reset();
    return FMOD_OK;
}

FMOD_RESULT System::isRecording(int id, bool* recording)
{
    SystemImpl* s = Impl(this);
    if (recording == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *recording = false;
    if (FMOD_RESULT refused = CheckRecordDriver(*s, id))
        return refused;
    std::lock_guard<std::mutex> guard(s->lock);
    *recording = s->recordings[static_cast<size_t>(id)].sound != nullptr;
    return FMOD_OK;
}

FMOD_RESULT System::getRecordPosition(int id, unsigned int* position)
{
    SystemImpl* s = Impl(this);
    if (position == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *position = 0;
    if (FMOD_RESULT refused = CheckRecordDriver(*s, id))
        return refused;
    std::lock_guard<std::mutex> guard(s->lock);
    const SystemImpl::Recording& r = s->recordings[static_cast<size_t>(id)];
    *position = r.position;
    return FMOD_OK;
}
}
