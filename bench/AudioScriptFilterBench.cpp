// One 1024-frame stereo block through a script's OnAudioFilterRead (the
// custom filter's read: copy in, invoke, copy out; run on the main thread
// here, so without the mixer thread's attach to the runtime), beside a native
// read callback doing the same arithmetic on the same block. No goal: the
// ratio is recorded.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "bench/BenchPlayer.h"

namespace
{
const unsigned int kFrames = 1024;
const int kChannels = 2;

std::unique_ptr<AudioCustomFilter> s_Filter;

std::vector<float> Block()
{
    std::vector<float> block(kFrames * kChannels);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    return block;
}

// A player on data of its own with one game object carrying the Halver script.
bool SetUpPlayer(std::string& app)
{
    if (!LaunchBenchPlayer(app))
        return false;
    ScriptingClassPtr halver = GetMonoManager().GetScriptingClass("Halver", "BenchScripts", "BenchScripts.dll");
    Orvix::GameObject* go = CreateGameObjectWithComponents("Halver", true, 0, "Transform", nullptr);
    if (go == nullptr || AddComponentWithType(*go, ScriptingClassToSystemType(halver)) == nullptr)
        return false;
    Behaviour* behaviour = ObjectCast<Behaviour>(&go->GetComponentAtIndex(go->GetComponentCount() - 1));
    void* reader = behaviour != nullptr ? GetScriptingServices().CreateAudioFilterReader(*behaviour) : nullptr;
    if (reader == nullptr)
        return false;
    s_Filter.reset(new AudioCustomFilter(*behaviour, reader));
    return true;
}

// The kit's read callback shape, halving in place.
FMOD_RESULT HalveBlock(FMOD_DSP_STATE*, float* in, float* out, unsigned int length, int inchannels, int)
{
    const size_t count = static_cast<size_t>(length) * static_cast<size_t>(inchannels);
    for (size_t i = 0; i < count; ++i)
        out[i] = in[i] * 0.5f;
    return FMOD_OK;
}
}

static void BM_ScriptFilterBlock(benchmark::State& state)
{
    const std::vector<float> source = Block();
    std::vector<float> block = source;
    for (auto _ : state)
    {
        block = source;
        s_Filter->ReadBlock(block.data(), block.data(), kFrames, kChannels, kChannels);
        benchmark::DoNotOptimize(block.data());
    }
    if (block[1] != source[1] * 0.5f)
        state.SkipWithError("the script did not halve the block");
}
BENCHMARK(BM_ScriptFilterBlock)->Unit(benchmark::kMicrosecond);

static void BM_NativeReadCallback(benchmark::State& state)
{
    // Called through a pointer the compiler cannot see through, as the kit calls it.
    FMOD_DSP_READCALLBACK read = &HalveBlock;
    benchmark::DoNotOptimize(read);
    const std::vector<float> source = Block();
    std::vector<float> block = source;
    for (auto _ : state)
    {
        block = source;
        read(nullptr, block.data(), block.data(), kFrames, kChannels, kChannels);
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_NativeReadCallback)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    BenchRatioReporter reporter({BenchRatioReporter::Pair("BM_ScriptFilterBlock", "BM_NativeReadCallback")});
    const int status = RunBenchmarksInPlayer(argc, argv, &SetUpPlayer, reporter);
    s_Filter.reset();
    return status;
}
