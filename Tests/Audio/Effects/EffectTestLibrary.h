/*
 * Supplies effects that do trivial work and record what the audio code asked of them.
 * ScaleDefinition ties the callbacks into a definition, which a test wraps in a handle or puts
 * into LibraryDefinitions() for EffectLibrary to offer. The callbacks count and obey refusals
 * through Calls(), so a refusal must be set before the call it should affect. The static locals of
 * these inline functions are shared by all source files of one program.
 */
#pragma once

#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "Runtime/Audio/AudioEffectDefinition.h"

// A small effect library for the effect and mixer suites: "scale" effects
// that multiply by their one parameter and note what they were asked.
namespace EffectTest
{
struct EffectCalls
{
    int create = 0;
    int release = 0;
    int reset = 0;
    int process = 0;
    AudioEffectState* createdState = nullptr;
    uint64_t processTick = 0;
    // Stays -1 until process is handed a side-chain.
    float sideChainSeen = -1.0f;
    bool refuseCreate = false;
    bool refuseSet = false;
};
inline EffectCalls& Calls()
{
    static EffectCalls calls;
    return calls;
}

// Differs from the 1 the tests fill with and the 0 of a cleared buffer, so the three states can be
// told apart.
const float kSideChainMark = 2.0f;

struct ScaleData
{
    // Matches the default value in GainParameter; keep the two equal.
    float gain = 0.5f;
};

inline int ScaleCreate(AudioEffectState* state)
{
    // Counted before the refusal, so failed attempts count too.
    ++Calls().create;
    Calls().createdState = state;
    if (Calls().refuseCreate)
        return 1;
    // A deque keeps its elements in place as it grows; a vector would move them and leave earlier
    // units with dangling effectData.
    static std::deque<ScaleData> pool; // lives as long as the suite
    if (state->effectData == nullptr)
    {
        pool.emplace_back();
        state->effectData = &pool.back();
    }
    return 0;
}
inline int ScaleRelease(AudioEffectState*)
{
    ++Calls().release;
    return 0;
}
inline int ScaleReset(AudioEffectState*)
{
    ++Calls().reset;
    return 0;
}
inline int ScaleProcess(AudioEffectState* state, float* in, float* out, unsigned int length, int inChannels, int)
{
    ++Calls().process;
    Calls().processTick = state->currentDSPTick;
    if (state->sideChainBuffer != nullptr)
    {
        // Read before the mark is written, or each block would report the mark.
        Calls().sideChainSeen = state->sideChainBuffer[0];
        state->sideChainBuffer[0] = kSideChainMark; // shows whether the adapter clears after the block
    }
    const float gain = static_cast<ScaleData*>(state->effectData)->gain;
    // Samples are interleaved: 256 stereo frames are 512 values. The output is taken to have as
    // many channels as the input.
    for (unsigned int i = 0; i < length * static_cast<unsigned>(inChannels); ++i)
        out[i] = in[i] * gain;
    return 0;
}
inline int ScaleSet(AudioEffectState* state, int, float value)
{
    // Refuses before writing, so the old gain stays.
    if (Calls().refuseSet)
        return 1;
    static_cast<ScaleData*>(state->effectData)->gain = value;
    return 0;
}
inline int ScaleGet(AudioEffectState* state, int, float* value, char* text)
{
    *value = static_cast<ScaleData*>(state->effectData)->gain;
    // The text is optional; when given, it must have room for 16 characters. 1.5 becomes "1.5x".
    if (text != nullptr)
        snprintf(text, 16, "%gx", *value);
    return 0;
}

inline AudioEffectParameterDefinition GainParameter()
{
    AudioEffectParameterDefinition p = {};
    snprintf(p.name, sizeof(p.name), "Gain");
    snprintf(p.unit, sizeof(p.unit), "x");
    p.description = "Output gain";
    p.min = 0.0f;
    p.max = 2.0f;
    p.defaultValue = 0.5f;
    return p;
}

// Effect data left null: each unit makes its own (kept for the test's life).
inline AudioEffectDefinition ScaleDefinition(const char* name)
{
    // Static because the definition stores only a pointer to it, which must outlive this call.
    static AudioEffectParameterDefinition gain = GainParameter();
    // Fields not set below stay zero, so a definition has no flags unless the test adds them.
    AudioEffectDefinition d = {};
    d.structSize = sizeof(AudioEffectDefinition);
    d.paramStructSize = sizeof(AudioEffectParameterDefinition);
    d.numParameters = 1;
    snprintf(d.name, sizeof(d.name), "%s", name);
    d.create = &ScaleCreate;
    d.release = &ScaleRelease;
    d.reset = &ScaleReset;
    d.process = &ScaleProcess;
    d.parameterDefinitions = &gain;
    d.setFloatParameter = &ScaleSet;
    d.getFloatParameter = &ScaleGet;
    return d;
}

inline std::vector<AudioEffectDefinition>& LibraryDefinitions()
{
    static std::vector<AudioEffectDefinition> definitions;
    return definitions;
}
// Returns the count and, through out, an array of pointers into LibraryDefinitions(). Both are
// good only until the next call or the next change to that list.
inline int EffectLibrary(AudioEffectDefinition*** out)
{
    // Static so that the caller can still read the array after the return.
    static std::vector<AudioEffectDefinition*> pointers;
    pointers.clear();
    for (AudioEffectDefinition& d : LibraryDefinitions())
        pointers.push_back(&d);
    *out = pointers.data();
    return static_cast<int>(pointers.size());
}
}
