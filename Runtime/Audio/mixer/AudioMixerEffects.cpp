/*
 * Does a mixer's per-block audio work: fader gain and level metering, sends and receives through a
 * side-chain buffer, and ducking, plus the decibel and smoothing maths. Audio is interleaved, and
 * in may equal out because a sample is read before its slot is written. ProcessMixerSend adds into
 * a buffer that ProcessMixerReceive and ProcessDuckVolume read, so sends must run first to be
 * heard in the same block; nothing here clears that buffer. Atomic controls are loaded once per
 * call, while gains and envelopes carry over between calls in the state structs.
 */
#include "Runtime/Audio/mixer/AudioMixerEffects.h"

#include <cmath>
#include <cstring>

namespace audiomixer
{
float FastExp2(float y)
{
    const float x = y < -127.0f ? -127.0f : y;
    const float n = std::floor(x);
    const float f = x - n;
    // The two coefficients sum to 1, so the quadratic runs from 1 to 2 as f goes from 0 to 1 and
    // octaves join without a step. For y = -0.5, n = -1 and f = 0.5 give about 0.710 (exact:
    // 0.707).
    return std::ldexp(1.0f + 0.6822701f * f + 0.3177299f * f * f, static_cast<int>(n));
}

float DecibelToGain(float decibels)
{
    // Cuts to true silence where the formula would still give about 0.0001.
    if (decibels <= -80.0f)
        return 0.0f;
    return FastExp2(decibels * 0.05f * 3.322996f);
}

// Finds the per-sample step a of a one-pole follower so that (1 - a)^samples = 1 - fraction,
// meaning it covers `fraction` of a jump in `seconds`. No time at all yields 1, an immediate jump.
float SmoothingCoefficient(float fraction, float seconds, float sampleRate)
{
    const float samples = seconds * sampleRate;
    if (samples <= 0.0f)
        return 1.0f;
    // log2(1 - fraction) from the float's exponent and a cubic in its mantissa.
    int exponent = 0;
    // Rescales frexp's [0.5, 1) to [0, 1), hence exponent - 1 below; fraction 0.5 gives mantissa
    // 0, exponent 0 and log2 = -1.
    const float mantissa = std::frexp(1.0f - fraction, &exponent) * 2.0f - 1.0f;
    const float log2 = static_cast<float>(exponent - 1) + 1.4379071f * mantissa - 0.6322882f * mantissa * mantissa +
                       0.19438113f * mantissa * mantissa * mantissa;
    return 1.0f - FastExp2(log2 / samples);
}

void ProcessMixerFader(MixerFaderState& state, const float* in, float* out, unsigned frames, int channels)
{
    const uint32_t flags = state.flags.load(std::memory_order_relaxed);
    const float target = state.targetGain.load(std::memory_order_relaxed);
    if ((flags & kFaderApplyGain) != 0 && std::fabs(target - 1.0f) >= 0.001f && frames != 0)
    {
        const float step = (target - state.currentGain) / static_cast<float>(frames);
        float gain = state.currentGain;
        for (unsigned f = 0; f < frames; ++f)
        {
            // Stepping before use puts the last frame on the target: 0 to 0.5 over 4 frames plays
            // 0.125, 0.25, 0.375, 0.5.
            gain += step;
            for (int c = 0; c < channels; ++c)
                out[f * channels + c] = in[f * channels + c] * gain;
        }
        // Land exactly on the target, free of rounding in the ramp.
        state.currentGain = target;
    }
    else if (out != in)
    {
        std::memcpy(out, in, sizeof(float) * frames * channels);
    }

    if ((flags & kFaderMeasureLevel) != 0)
    {
        float level = state.level.load(std::memory_order_relaxed);
        for (unsigned f = 0; f < frames; ++f)
        {
            float peak = 0.0f;
            for (int c = 0; c < channels; ++c)
                peak = std::fmax(peak, std::fabs(out[f * channels + c]));
            // Follows the squared peak of the output, after gain, so level is a power; the tiny
            // offset keeps it above zero in silence.
            level += (peak * peak - level) * state.levelCoefficient + 1e-16f;
        }
        state.level.store(level, std::memory_order_relaxed);
    }
    const int32_t countdown = state.countdown.load(std::memory_order_relaxed);
    if (countdown >= 1)
    {
        // Signed 64-bit arithmetic lets 100 - 256 go negative and clamp to 0 instead of wrapping.
        const int64_t left = static_cast<int64_t>(countdown) - frames;
        state.countdown.store(left > 0 ? static_cast<int32_t>(left) : 0, std::memory_order_relaxed);
    }
}

void ProcessMixerSend(const std::atomic<float>& sendGain, float* sideChain, const float* in, float* out, unsigned frames, int channels)
{
    const float gain = sendGain.load(std::memory_order_relaxed);
    const unsigned samples = frames * static_cast<unsigned>(channels);
    for (unsigned i = 0; i < samples; ++i)
    {
        const float x = in[i];
        // Adds rather than assigns so that several sends can share one buffer; the dry signal
        // passes on unscaled.
        if (sideChain != nullptr)
            sideChain[i] += gain * x;
        out[i] = x;
    }
}

void ProcessMixerReceive(const float* sideChain, const float* in, float* out, unsigned frames, int channels)
{
    const unsigned samples = frames * static_cast<unsigned>(channels);
    for (unsigned i = 0; i < samples; ++i)
        out[i] = in[i] + (sideChain != nullptr ? sideChain[i] : 0.0f);
}

DuckVolumeState::DuckVolumeState()
{
    static const float kDefaults[kDuckParameterCount] = {-10.0f, 2.0f, 0.1f, 0.3f, 0.0f, 10.0f, 1.0f};
    for (int i = 0; i < kDuckParameterCount; ++i)
        parameters[i].store(kDefaults[i], std::memory_order_relaxed);
}

void SetDuckVolumeParameter(DuckVolumeState& state, int index, float value)
{
    if (index >= 0 && index < kDuckParameterCount)
        state.parameters[index].store(value, std::memory_order_relaxed);
}

void GetDuckVolumeMeters(const DuckVolumeState& state, float& envelopeDecibels, float& gainDecibels)
{
    // The envelope is a power, hence 10 * log10, while the gain is an amplitude and takes 20.
    envelopeDecibels = 10.0f * std::log10(state.envelope);
    gainDecibels = 20.0f * std::log10(state.lastGain);
}

namespace
{
float DetectorCoefficient(float seconds, float sampleRate, int channels)
{
    // Counts channels too, because the detector advances once per interleaved sample; 1% of a jump
    // remains after `seconds`.
    const float samples = seconds * sampleRate * static_cast<float>(channels);
    return samples > 0.0f ? 1.0f - std::pow(0.01f, 1.0f / samples) : 1.0f;
}
}

void ProcessDuckVolume(DuckVolumeState& state, const float* sideChain, const float* in, float* out, unsigned frames, int channels,
                       float sampleRate)
{
    float p[kDuckParameterCount];
    for (int i = 0; i < kDuckParameterCount; ++i)
        p[i] = state.parameters[i].load(std::memory_order_relaxed);
    const float attack = DetectorCoefficient(p[kDuckAttackTime], sampleRate, channels);
    const float release = DetectorCoefficient(p[kDuckReleaseTime], sampleRate, channels);
    const float makeUp = std::pow(10.0f, p[kDuckMakeUpGain] / 20.0f);
    // The half turns a power ratio into an amplitude gain: at ratio 2 the exponent is -0.25, so 20
    // dB over (r = 100) gives 0.316, or -10 dB.
    const float exponent = (1.0f / p[kDuckRatio] - 1.0f) * 0.5f;
    // Stored as a reciprocal, so r below is 1 exactly at the threshold.
    const float threshold = std::pow(10.0f, -p[kDuckThreshold] / 10.0f);
    const float knee = p[kDuckKnee];
    const float kneeLow = std::pow(10.0f, -knee / 10.0f);
    const float kneeHigh = std::pow(10.0f, knee / 10.0f);
    const float mix = p[kDuckSidechainMix];

    float envelope = state.envelope;
    float gain = state.lastGain;
    const unsigned samples = frames * static_cast<unsigned>(channels);
    for (unsigned i = 0; i < samples; ++i)
    {
        const float input = in[i];
        const float key = sideChain != nullptr ? sideChain[i] : 0.0f;
        const float x = input + (key - input) * mix;
        const float power = x * x + 1e-11f;
        envelope += (power > envelope ? attack : release) * (power - envelope) + 1e-16f;
        const float r = envelope * threshold;
        if (r < kneeLow)
            gain = makeUp;
        else if (r >= kneeHigh)
            gain = makeUp * std::pow(r, exponent);
        else
        {
            // `over` runs from 0 to 2 * knee, and the curve meets both neighbouring branches at
            // its ends. A knee of 0 makes both limits 1, so this division is never reached.
            const float over = 10.0f * std::log10(r) + knee;
            gain = makeUp * std::pow(10.0f, 0.025f * exponent * over * over / knee);
        }
        out[i] = input * gain;
    }
    state.envelope = envelope;
    state.lastGain = gain;
}

float DryConnectionMix(float wet, bool previousHasDry, float previousWet)
{
    const float g = previousHasDry ? 1.0f - previousWet : 1.0f;
    // The dry shares multiply: wet 0.25 after a previous wet of 0.5 gives 0.75 * 0.5 = 0.375.
    return (1.0f - wet) * g;
}
}
