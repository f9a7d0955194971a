#pragma once

#include <cstddef>
#include <cstdint>

struct AudioEffectClock;
namespace FMOD
{
class System;
class DSP;
}

// Effects written against the engine's own effect interface: a definition
// (name, float parameters, callbacks on an effect state) that the adapter
// turns into kit units. Callbacks return 0 on success.
struct AudioEffectState;
typedef int (*AudioEffectCallback)(AudioEffectState* state);
typedef int (*AudioEffectProcessCallback)(AudioEffectState* state, float* input, float* output, unsigned int length, int inChannels,
                                          int outChannels);
typedef int (*AudioEffectSetPositionCallback)(AudioEffectState* state, unsigned int position);
typedef int (*AudioEffectSetFloatCallback)(AudioEffectState* state, int index, float value);
typedef int (*AudioEffectGetFloatCallback)(AudioEffectState* state, int index, float* value, char* valueText);
typedef int (*AudioEffectGetFloatBufferCallback)(AudioEffectState* state, const char* name, float* buffer, int length);

enum AudioEffectDefinitionFlags : uint32_t
{
    kAudioEffectReadsSideChain = 1u << 0
};

struct AudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float min;
    float max;
    float defaultValue;
    float displayScale;    // the libraries' own; not read here
    float displayExponent; // the libraries' own; not read here
};

struct AudioEffectDefinition
{
    uint32_t structSize;
    uint32_t paramStructSize;
    uint32_t apiVersion;    // the libraries' own; not read here
    uint32_t pluginVersion; // the libraries' own; not read here
    uint32_t channels;      // the libraries' own; not read here
    uint32_t numParameters;
    uint32_t flags; // AudioEffectDefinitionFlags
    uint32_t reserved;
    char name[32];
    AudioEffectCallback create;
    AudioEffectCallback release;
    AudioEffectCallback reset;
    AudioEffectProcessCallback process;
    AudioEffectSetPositionCallback setPosition;
    AudioEffectParameterDefinition* parameterDefinitions;
    AudioEffectSetFloatCallback setFloatParameter;
    AudioEffectGetFloatCallback getFloatParameter;
    AudioEffectGetFloatBufferCallback getFloatBuffer; // not used here
};

enum AudioEffectStateFlags : uint32_t
{
    kAudioEffectStateClockFlags = 3u,     // copied from the effect clock
    kAudioEffectStateMuted = 1u << 2,     // the mixer group is muted: input is silent
    kAudioEffectStateSideChain = 1u << 3, // reads a side-chain buffer
};

struct AudioEffectDescription;

// One per kit unit. The first 64 bytes are what the effect sees.
struct AudioEffectState
{
    uint32_t structSize;
    int sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;
    AudioEffectClock* clock;
    uint8_t zero[64 - 48 - sizeof(void*)];
    // The adapter's own.
    AudioEffectState* ringPrevious;
    AudioEffectState* ringNext;
    AudioEffectDescription* description;
    FMOD::DSP* dsp;
    size_t sideChainSamples;
};

// A definition made into an effect: one per definition, shared by its units.
class AudioEffectHandle
{
public:
    static AudioEffectHandle* Create(const AudioEffectDefinition& definition, bool trackInstances);
    // A new unit (null on failure, with the kit's answer in `kitResult` when
    // given); a built-in type makes the kit's own unit. `sideChainSamples`
    // is what the side-chain buffer holds: a block larger than that runs
    // without it.
    FMOD::DSP* CreateDSP(FMOD::System* system, void* effectData, float* sideChainBuffer, size_t sideChainSamples = 0,
                         int* kitResult = nullptr);
    // Releases every unit made from it and the handle itself.
    void Destroy();

    const AudioEffectDefinition& GetDefinition() const;
    int builtInType = 0;
    bool seen = false;

private:
    AudioEffectHandle() = default;
    ~AudioEffectHandle() = default;
    AudioEffectDescription* m_Description = nullptr;
    AudioEffectState* m_Ring = nullptr; // a ring sentinel when tracking instances
};

// Sets or clears a flag of the effect state behind a unit made by
// CreateDSP; nothing for other units.
void SetAudioEffectStateFlag(FMOD::DSP* dsp, uint32_t flag, bool set);

// The process-wide list of definitions that the statically linked libraries
// offer, refreshed on each call; null when empty.
AudioEffectHandle** GetAudioEffectDefinitions(int& count);
// The registered definition named `name` (exact), or null.
AudioEffectHandle* FindAudioEffectDefinition(const char* name);

// Statically linked effect libraries: each answers the number of its
// definitions and an array of pointers to them. None in the player.
typedef int (*AudioEffectLibraryCallback)(AudioEffectDefinition*** definitions);
int GetStaticAudioEffectLibraryCount();
// Nothing (0, definitions untouched) for an index out of range.
int GetStaticAudioEffectLibraryDefinitions(int library, AudioEffectDefinition*** definitions);
void RegisterStaticAudioEffectLibrary(AudioEffectLibraryCallback callback);
void UnregisterStaticAudioEffectLibrary(AudioEffectLibraryCallback callback);
