// The sound kit's built-in units on one 1024-frame stereo block, beside a
// plain C++ biquad and delay line doing the same work on the same block.
// Goals: the kit's biquad and echo within 1.2x of the plain code.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Platform/SoundKit/FMODKitInternal.h"
#include "bench/PeerTable.h"

namespace
{
// Times four sound units and two plain peers, all fed the same interleaved stereo sine block. main
// registers the cases and pairs the biquad and the echo with their plain loops in PeerTable; the
// reverb and chorus are timed without a pair. Each timed pass first restores the block from an
// untouched source, because the processing is in place, while filter and delay state runs on from
// one pass to the next.
const unsigned int kFrames = 1024;
const int kChannels = 2;
const int kRate = 48000;

// The sine steps once per sample, not per frame, so left and right hold neighbouring points of one
// wave: block[1] is 0.5 * sin(0.05), about 0.025.
std::vector<float> Block()
{
    std::vector<float> block(kFrames * kChannels);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    return block;
}

void KitUnit(benchmark::State& state, FMOD_DSP_TYPE type)
{
    std::unique_ptr<FMOD::KitEffect> unit(FMOD::KitEffect::Create(type));
    if (unit == nullptr)
    {
        state.SkipWithError("no such unit");
        return;
    }
    // Keeps the cutoff equal to the 1000 Hz that PlainBiquad builds into w0, so both sides run the
    // same filter.
    if (type == FMOD_DSP_TYPE_LOWPASS)
        unit->SetParameter(0, 1000.0f);
    if (type == FMOD_DSP_TYPE_SFXREVERB)
        unit->SetParameter(FMOD_DSP_SFXREVERB_ROOM, 0.0f);
    const std::vector<float> source = Block();
    std::vector<float> block = source;
    for (auto _ : state)
    {
        block = source;
        unit->Process(block.data(), kFrames, kChannels, kRate);
        benchmark::DoNotOptimize(block.data());
    }
}

// The same RBJ low-pass at 1000 Hz, Q 1, written plainly.
void PlainBiquad(benchmark::State& state)
{
    // w0 comes to about 0.1309 radians per sample, which gives b0 near 0.0040 and b1 near 0.0080.
    // Dividing by a0 up front keeps that division out of the loop.
    const float w0 = 2.0f * 3.14159265f * 1000.0f / kRate;
    const float alpha = std::sin(w0) / 2.0f;
    const float a0 = 1.0f + alpha;
    const float b0 = (1.0f - std::cos(w0)) * 0.5f / a0, b1 = (1.0f - std::cos(w0)) / a0, b2 = b0;
    const float a1 = -2.0f * std::cos(w0) / a0, a2 = (1.0f - alpha) / a0;
    float z[kChannels][2] = {};
    const std::vector<float> source = Block();
    std::vector<float> block = source;
    for (auto _ : state)
    {
        block = source;
        for (unsigned int f = 0; f < kFrames; ++f)
            for (int c = 0; c < kChannels; ++c)
            {
                float& x = block[f * kChannels + c];
                const float y = b0 * x + z[c][0];
                // This update needs the old z[c][1], so it must come before the next line replaces
                // it; x is overwritten last because both updates still read the input.
                z[c][0] = b1 * x - a1 * y + z[c][1];
                z[c][1] = b2 * x - a2 * y;
                x = y;
            }
        benchmark::DoNotOptimize(block.data());
    }
}

// A 500 ms feedback delay with decay 0.5, dry and wet 1, written plainly.
void PlainDelayLine(benchmark::State& state)
{
    // 24000 frames at 48 kHz, so a sample first returns, at half level, in the 24th block
    // processed.
    const size_t delay = kRate / 2;
    // Levels the compiler cannot fold away, as the unit's parameters.
    float decay = 0.5f, dry = 1.0f, wet = 1.0f;
    benchmark::DoNotOptimize(decay);
    benchmark::DoNotOptimize(dry);
    benchmark::DoNotOptimize(wet);
    std::vector<float> line(delay * kChannels, 0.0f);
    size_t position = 0;
    const std::vector<float> source = Block();
    std::vector<float> block = source;
    for (auto _ : state)
    {
        block = source;
        for (unsigned int f = 0; f < kFrames; ++f)
        {
            float* tap = &line[position * kChannels];
            for (int c = 0; c < kChannels; ++c)
            {
                float& x = block[f * kChannels + c];
                const float echoed = decay * tap[c];
                tap[c] = x + echoed;
                x = dry * x + wet * echoed;
            }
            // Steps from 23999 back to 0, where the oldest stored frame lies.
            position = position + 1 == delay ? 0 : position + 1;
        }
        benchmark::DoNotOptimize(block.data());
    }
}
}

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("Effects/Biquad/Kit", [](benchmark::State& state) { KitUnit(state, FMOD_DSP_TYPE_LOWPASS); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Effects/Biquad/Plain", &PlainBiquad)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Effects/Echo/Kit", [](benchmark::State& state) { KitUnit(state, FMOD_DSP_TYPE_ECHO); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Effects/Echo/Plain", &PlainDelayLine)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Effects/SfxReverb/Kit", [](benchmark::State& state) { KitUnit(state, FMOD_DSP_TYPE_SFXREVERB); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Effects/Chorus/Kit", [](benchmark::State& state) { KitUnit(state, FMOD_DSP_TYPE_CHORUS); })
        ->Unit(benchmark::kMicrosecond);
    // The two names must match the registered ones exactly, since they are what ties a row to its
    // timings.
    PeerTable::Add("low-pass biquad, 1024 stereo frames", "Effects/Biquad/Kit", "Effects/Biquad/Plain", 1.2);
    PeerTable::Add("500 ms echo, 1024 stereo frames", "Effects/Echo/Kit", "Effects/Echo/Plain", 1.2);
    PeerTable::Run(argc, argv);
    return 0;
}
