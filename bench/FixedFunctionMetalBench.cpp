// Generating the Metal programs of fixed-function state beside the OpenGL ES
// generator for the same keys: both are text built once per distinct key.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDeviceGLES/FixedFunctionGLSL.h"
#include "Runtime/GfxDeviceMetal/FixedFunctionProgramMetal.h"
#include "bench/PeerTable.h"

namespace
{
// Packs one combiner word: scale from bit 24, operand0 from 18, source0 from 16, operation from 8,
// operand1 from 2, source1 from 0. The Add entry below, with source1 2 and operand1 1, ends in the
// byte 0x06. Nothing is masked, so a source above 3 would spill into its operand.
uint32_t Word(int operation, int source0, int operand0, int source1, int operand1, int scale = 1)
{
    return (uint32_t(scale) << 24) | (uint32_t(operand0) << 18) | (uint32_t(source0) << 16) | (uint32_t(operation) << 8) |
           (uint32_t(operand1) << 2) | uint32_t(source1);
}

// A spread of keys: unlit and lit with up to eight lights, zero to four
// stages with several combiners, fog modes and alpha tests.
std::vector<FixedFunctionKey> MakeKeys()
{
    // Five entries, matching the % 5 in the stage loop.
    const uint32_t words[] = {Word(kCombinerReplace, 1, 0, 0, 0), Word(kCombinerModulate, 1, 0, 0, 0, 2),
                              Word(kCombinerAdd, 1, 0, 2, 1), Word(0x83, 1, 0, 0, 0), Word(0xA2, 1, 0, 0, 0)};
    std::vector<FixedFunctionKey> keys;
    for (int variant = 0; variant < 64; ++variant)
    {
        FixedFunctionKey key;
        // Zeroes the padding as well, and leaves unused stages, flags and lights at 0.
        memset(&key, 0, sizeof(key));
        key.stageCount = uint8_t(variant % 5);
        // Set for variants 15 to 19, 35 to 39 and 55 to 59.
        key.cubeStages = uint8_t((variant / 5) % 4 == 3 ? 1 : 0);
        for (int s = 0; s < key.stageCount; ++s)
        {
            key.colorCombiners[s] = words[(variant + s) % 5];
            // The OR belongs to the second branch only; it sets the low bit of both operands.
            // Variant 7 has two stages: stage 0 (odd sum) reuses its colour word, stage 1 (even
            // sum) takes words[4] with those bits set.
            key.alphaCombiners[s] = (variant + s) % 2 ? key.colorCombiners[s] : words[(variant + 2 * s) % 5] | 0x00040004u;
        }
        key.fogMode = uint8_t(variant % 4);
        key.alphaTest = uint8_t(variant % 9);
        // Odd variants are lit. Their light count runs from 0 to 8, so variant 9 has lighting on
        // with no lights and variant 17 has eight.
        if (variant % 2)
        {
            key.flags = kFFLighting | kFFNormalFeedsClassicInput | (variant % 3 == 0 ? kFFSeparateSpecular : 0);
            key.lightCount = uint8_t(variant % 9);
            key.lightTypes = 0x21021021u;
        }
        // Added to whatever is set: variant 7 is lit and has this flag, variant 14 has this flag
        // alone.
        if (variant % 7 == 0)
            key.flags |= kFFUseConstantColor;
        keys.push_back(key);
    }
    return keys;
}

// Built on the first call and then shared, so both generators work through the same keys in the
// same order.
const std::vector<FixedFunctionKey>& Keys()
{
    static const std::vector<FixedFunctionKey> keys = MakeKeys();
    return keys;
}

void MetalGeneration(benchmark::State& state)
{
    // The summed lengths go to DoNotOptimize, so the generated text counts as used.
    size_t bytes = 0;
    for (auto _ : state)
        for (const FixedFunctionKey& key : Keys())
        {
            std::string error;
            bytes += GenerateFixedFunctionMetalProgram(key, true, &error).size();
            bytes += GenerateFixedFunctionMetalProgram(key, false, &error).size();
        }
    benchmark::DoNotOptimize(bytes);
    // An item is a key, not a program: 64 per iteration for two texts each.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Keys().size()));
}

// Makes two texts per key as the Metal side does, so the times compare directly.
void GLSLGeneration(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state)
        for (const FixedFunctionKey& key : Keys())
        {
            bytes += GenerateFFVertexProgram(key, 300, false).size();
            bytes += GenerateFFFragmentProgram(key, 300).size();
        }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Keys().size()));
}
}

int main(int argc, char** argv)
{
    // Runs before any generator is called.
    EngineRuntimeStartup();
    benchmark::RegisterBenchmark("FixedFunctionPrograms/GLSL", GLSLGeneration);
    benchmark::RegisterBenchmark("FixedFunctionPrograms/Metal", MetalGeneration);
    // The pair is named by the same strings as the registrations above; a renamed benchmark must
    // change in both places.
    PeerTable::Add("vertex and fragment text for 64 fixed-function keys", "FixedFunctionPrograms/Metal",
                   "FixedFunctionPrograms/GLSL", 1.2);
    PeerTable::Run(argc, argv);
    return 0;
}
