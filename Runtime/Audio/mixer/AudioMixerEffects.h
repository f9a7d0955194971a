#pragma once
#include <atomic>
#include <cstdint>

// The mixer's own effects: the group faders, send, receive and duck volume.
// The process functions run on the kit's mixer thread; the main thread only
// stores the atomics (gains, parameters) and reads the master level.
namespace audiomixer
{
// 0 at -80 dB and below; a fast power of two with the -127 floor otherwise.
float DecibelToGain(float decibels);
// 2^y by the same polynomial, floored at 2^-127.
float FastExp2(float y);
// One-pole coefficient reaching `fraction` of a step within `seconds`.
float SmoothingCoefficient(float fraction, float seconds, float sampleRate);

enum MixerFaderFlags : uint32_t
{
    kFaderApplyGain = 1,
    kFaderMeasureLevel = 4
};

struct MixerFaderState
{
    std::atomic<float> targetGain{0.0f};
    float currentGain = 0.0f;
    float levelCoefficient = 0.0f;
    std::atomic<float> level{0.0f};
    std::atomic<uint32_t> flags{0};
    // Samples until the mixer may suspend; -1 once suspended.
    std::atomic<int32_t> countdown{0};
};

// Samples are interleaved, `frames` x `channels`.
void ProcessMixerFader(MixerFaderState& state, const float* in, float* out, unsigned frames, int channels);
// Copies the input and adds it, scaled by the send level, to the side-chain.
void ProcessMixerSend(const std::atomic<float>& sendGain, float* sideChain, const float* in, float* out, unsigned frames, int channels);
// Adds this block's sends to the input.
void ProcessMixerReceive(const float* sideChain, const float* in, float* out, unsigned frames, int channels);

enum DuckVolumeParameter
{
    kDuckThreshold,
    kDuckRatio,
    kDuckAttackTime,
    kDuckReleaseTime,
    kDuckMakeUpGain,
    kDuckKnee,
    kDuckSidechainMix,
    kDuckParameterCount
};

struct DuckVolumeState
{
    DuckVolumeState();
    float envelope = 0.0f;
    float lastGain = 1.0f;
    std::atomic<float> parameters[kDuckParameterCount];
};

// Stores parameter 0-6; other indices are ignored.
void SetDuckVolumeParameter(DuckVolumeState& state, int index, float value);
// 10 log10(envelope) and 20 log10(last gain).
void GetDuckVolumeMeters(const DuckVolumeState& state, float& envelopeDecibels, float& gainDecibels);
// A feed-forward compressor keyed by the side-chain (null: silent side-chain).
void ProcessDuckVolume(DuckVolumeState& state, const float* sideChain, const float* in, float* out, unsigned frames, int channels,
                       float sampleRate);

// The mix of an effect's dry path: the part of the signal its wet path does
// not carry, scaled by what the previous effect's wet path left dry.
float DryConnectionMix(float wet, bool previousHasDry, float previousWet);
}
