// Wave data and spectrum of recent output: a ring of the last frames a voice
// or the whole mix made, and a radix-2 FFT over its newest samples.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "Platform/SoundKit/FMODKitInternal.h"

namespace
{
const double kPi = 3.14159265358979323846;
// Both limits count output bins. The transform runs over twice as many samples, so 128 to 16384.
const int kMinSpectrumBins = 64;
const int kMaxSpectrumBins = 8192;

// The newest `count` samples of `channel`, oldest first; zeros stand for
// frames from before the ring's first block.
void ReadNewest(const FMOD::WaveRing& ring, float* out, size_t count, int channel)
{
    // With 128 samples asked for and 100 frames held, 28 zeros come first and the 100 real samples
    // follow, so the newest sample is last in `out`.
    const size_t held = std::min(count, ring.filled);
    const size_t missing = count - held;
    for (size_t i = 0; i < missing; ++i)
        out[i] = 0.0f;
    // The ring size is added before subtracting because the indices are unsigned. With `next` at
    // 10 and 30 frames held, reading starts 20 frames before the ring's end, wraps to 0 and stops
    // after frame 9.
    size_t frame = (ring.next + FMOD::kWaveRingFrames - held) % FMOD::kWaveRingFrames;
    for (size_t i = 0; i < held; ++i, frame = (frame + 1) % FMOD::kWaveRingFrames)
        out[missing + i] = ring.frames[frame * static_cast<size_t>(ring.channels) + static_cast<size_t>(channel)];
}

double WindowWeight(FMOD_DSP_FFT_WINDOW window, size_t i, size_t n)
{
    // Runs from 0 to 1 with both ends included, so `n` must be at least 2.
    const double x = static_cast<double>(i) / static_cast<double>(n - 1);
    switch (window)
    {
        case FMOD_DSP_FFT_WINDOW_TRIANGLE: return 1.0 - std::fabs(2.0 * x - 1.0);
        case FMOD_DSP_FFT_WINDOW_HAMMING: return 0.54 - 0.46 * std::cos(2.0 * kPi * x);
        case FMOD_DSP_FFT_WINDOW_HANNING: return 0.5 - 0.5 * std::cos(2.0 * kPi * x);
        case FMOD_DSP_FFT_WINDOW_BLACKMAN: return 0.42 - 0.5 * std::cos(2.0 * kPi * x) + 0.08 * std::cos(4.0 * kPi * x);
        case FMOD_DSP_FFT_WINDOW_BLACKMANHARRIS:
            return 0.35875 - 0.48829 * std::cos(2.0 * kPi * x) + 0.14128 * std::cos(4.0 * kPi * x) - 0.01168 * std::cos(6.0 * kPi * x);
        default: return 1.0;
    }
}

// In-place iterative radix-2 transform; `data.size()` is a power of two.
void Transform(std::vector<std::complex<double>>& data)
{
    const size_t n = data.size();
    // Reorders the input by bit-reversed index, which lets the passes below work in place. `j`
    // counts with its carry running from the top bit down: for n = 8 it goes 4, 2, 6 as `i` goes
    // 1, 2, 3.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        // Swaps each pair once; without the test the second visit would undo the first.
        if (i < j)
            std::swap(data[i], data[j]);
    }
    // Each pass joins neighbouring half-length transforms into one of `length`. The result is not
    // normalised; QuerySpectrum scales it.
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const std::complex<double> step = std::polar(1.0, -2.0 * kPi / static_cast<double>(length));
        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> turn = 1.0;
            for (size_t k = 0; k < length / 2; ++k, turn *= step)
            {
                const std::complex<double> even = data[start + k];
                const std::complex<double> odd = data[start + k + length / 2] * turn;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
            }
        }
    }
}
}

namespace FMOD
{
void WaveRing::Clear()
{
    // The old samples stay in `frames`, but with `filled` at 0 ReadNewest gives zeros instead of
    // them.
    next = 0;
    filled = 0;
}

void WaveRing::Push(const float* block, size_t count, int channelCount)
{
    // A new channel count changes the interleaving, so the history is dropped rather than read
    // with the wrong stride.
    if (channelCount != channels || frames.empty())
    {
        channels = channelCount;
        frames.assign(kWaveRingFrames * static_cast<size_t>(channelCount), 0.0f);
        Clear();
    }
    for (size_t f = 0; f < count; ++f)
    {
        memcpy(&frames[next * static_cast<size_t>(channels)], block + f * static_cast<size_t>(channels),
               static_cast<size_t>(channels) * sizeof(float));
        next = (next + 1) % kWaveRingFrames;
    }
    // A block longer than the ring overwrites its own oldest frames, so the count stops at the
    // ring size.
    filled = std::min(kWaveRingFrames, filled + count);
}

FMOD_RESULT QueryWaveData(const WaveRing& ring, int outputChannels, float* out, int count, int channel)
{
    if (out == nullptr || count < 1 || static_cast<size_t>(count) > kWaveRingFrames || channel < 0 || channel >= outputChannels)
        return FMOD_ERR_INVALID_PARAM;
    // `channel` was checked against `outputChannels` only; equal counts also keep it inside the
    // ring's frames. Otherwise the answer is silence, not an error.
    if (ring.channels != outputChannels)
    {
        std::fill(out, out + count, 0.0f);
        return FMOD_OK;
    }
    ReadNewest(ring, out, static_cast<size_t>(count), channel);
    return FMOD_OK;
}

FMOD_RESULT QuerySpectrum(const WaveRing& ring, int outputChannels, float* out, int count, int channel, FMOD_DSP_FFT_WINDOW window)
{
    // The bit test admits only powers of two, as Transform needs: 128 & 127 is 0, but 96 & 95 is
    // 64.
    if (out == nullptr || count < kMinSpectrumBins || count > kMaxSpectrumBins || (count & (count - 1)) != 0 || channel < 0 ||
        channel >= outputChannels || window < FMOD_DSP_FFT_WINDOW_RECT || window >= FMOD_DSP_FFT_WINDOW_MAX)
        return FMOD_ERR_INVALID_PARAM;
    // Real input gives a mirrored upper half, so `count` bins take twice as many samples.
    const size_t n = static_cast<size_t>(count) * 2;
    std::vector<float> samples(n, 0.0f);
    if (ring.channels == outputChannels)
        ReadNewest(ring, samples.data(), n, channel);
    std::vector<std::complex<double>> data(n);
    double weights = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = WindowWeight(window, i, n);
        weights += w;
        data[i] = samples[i] * w;
    }
    Transform(data);
    // A sine of amplitude A centred on bin k reads A there whatever the window.
    const double scale = weights > 0.0 ? 2.0 / weights : 0.0;
    for (int k = 0; k < count; ++k)
        out[k] = static_cast<float>(std::abs(data[static_cast<size_t>(k)]) * scale);
    return FMOD_OK;
}
}
