/*
 * Wraps effect definitions as kit DSP units and keeps the registry of those that static libraries
 * offer. A handle owns a counted description, and each unit it creates gets a state that travels
 * as the unit's user data. The Forward callbacks recover that state, refresh its clock where
 * needed and call the effect's own function. Handles that track their instances link the states in
 * a ring, so that destroying the handle can release its units. GetAudioEffectDefinitions brings
 * the registry in line with the registered libraries on each call.
 */
#include "Runtime/Audio/AudioEffectDefinition.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Audio/AudioManager.h"

// Effects are told a structSize of 64, so this layout is a contract with them: fields from
// ringPrevious on are for the engine alone, and moving one across the boundary would break it.
static_assert(offsetof(AudioEffectState, ringPrevious) == 64, "the part an effect sees is 64 bytes");
static_assert(offsetof(AudioEffectState, clock) + sizeof(void*) <= 64, "the effect state's visible fields fit in 64 bytes");

// Shared by a handle and the states of its units. The kit description points into kitParameters,
// whose entries point into texts, and the definition points into parameters, so these vectors must
// not change once MakeDescription has filled them.
struct AudioEffectDescription
{
    FMOD_DSP_DESCRIPTION kit{};
    AudioEffectDefinition definition{};
    std::vector<AudioEffectParameterDefinition> parameters;
    std::vector<FMOD_DSP_PARAMETERDESC> kitParameters;
    std::vector<std::string> texts; // the parameters' descriptions, owned
    // One for the handle and one for each living state. A plain int, so changes to it are not
    // synchronized between threads.
    int references = 0;
};

namespace
{
// With a handle and two units the count is 3, and the description lives until the third release,
// whichever owner comes last.
void Release(AudioEffectDescription* description)
{
    if (--description->references == 0)
        delete description;
}

void Unlink(AudioEffectState* state)
{
    state->ringPrevious->ringNext = state->ringNext;
    state->ringNext->ringPrevious = state->ringPrevious;
    // Pointing the state at itself makes a second unlink harmless, and lets a state that was on no
    // ring be unlinked like the others.
    state->ringPrevious = state->ringNext = state;
}

void CopyClock(AudioEffectState* state)
{
    const AudioEffectClock& clock = *state->clock;
    // The mixer sets the muted bit from the main thread: touch only the clock bits.
    const uint32_t clockFlags = clock.flags.load(std::memory_order_relaxed) & kAudioEffectStateClockFlags;
    // Clears only the clock bits that are now off, then sets those that are on, so a bit that
    // stays on is not seen off in between. With clock bits 011 and a clock value of 001, this step
    // clears 010, the next sets 001, and the bits outside the mask stay as they were.
    __atomic_fetch_and(&state->flags, ~(kAudioEffectStateClockFlags & ~clockFlags), __ATOMIC_RELAXED);
    __atomic_fetch_or(&state->flags, clockFlags, __ATOMIC_RELAXED);
    state->currentDSPTick = clock.dspTick.load(std::memory_order_relaxed);
    state->sampleRate = clock.outputSampleRate.load(std::memory_order_relaxed);
}

// The kit learns only that the effect failed: every nonzero answer becomes the same code.
FMOD_RESULT ToKitResult(int result)
{
    return result == 0 ? FMOD_OK : FMOD_ERR_UNSUPPORTED;
}

// The unit's state, or the kit's refusal.
FMOD_RESULT StateOf(FMOD_DSP_STATE* kitState, AudioEffectState*& state)
{
    // CreateDSP puts the state into the user data and ForwardRelease clears it, so a null here
    // means the unit has no state and the call is refused.
    void* userData = nullptr;
    const FMOD_RESULT result = kitState->instance->getUserData(&userData);
    if (result != FMOD_OK)
        return result;
    state = static_cast<AudioEffectState*>(userData);
    return state != nullptr ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT ForwardCreate(FMOD_DSP_STATE* kitState)
{
    AudioEffectState* state = nullptr;
    FMOD_RESULT result = StateOf(kitState, state);
    if (result != FMOD_OK)
        return result;
    // Done before the effect's create, which can then already read the sample rate and current
    // tick. The state's dsp is still null at this point, because createDSP has not returned.
    CopyClock(state);
    const AudioEffectDefinition& definition = state->description->definition;
    if (definition.create != nullptr)
        result = ToKitResult(definition.create(state));
    kitState->plugindata = state;
    return result;
}

FMOD_RESULT ForwardRelease(FMOD_DSP_STATE* kitState)
{
    AudioEffectState* state = nullptr;
    FMOD_RESULT result = StateOf(kitState, state);
    if (result != FMOD_OK)
        return result;
    // Cleared before anything is freed, so that a later lookup through the unit, as in
    // SetAudioEffectStateFlag, finds null instead of a dead state.
    kitState->instance->setUserData(nullptr);
    const AudioEffectDefinition& definition = state->description->definition;
    if (definition.release != nullptr)
        result = ToKitResult(definition.release(state));
    Unlink(state);
    // May delete the description, and the definition with it, so it has to follow the effect's
    // release call.
    Release(state->description);
    delete state;
    return result;
}

FMOD_RESULT ForwardReset(FMOD_DSP_STATE* kitState)
{
    AudioEffectState* state = nullptr;
    const FMOD_RESULT result = StateOf(kitState, state);
    if (result != FMOD_OK)
        return result;
    const AudioEffectDefinition& definition = state->description->definition;
    return definition.reset != nullptr ? ToKitResult(definition.reset(state)) : FMOD_OK;
}

// Runs one block through the effect and looks after its side chain buffer. The buffer is emptied
// after each block that follows directly on the last one, so that the next block starts from
// silence.
FMOD_RESULT ForwardRead(FMOD_DSP_STATE* kitState, float* input, float* output, unsigned int length, int inChannels, int outChannels)
{
    AudioEffectState* state = nullptr;
    FMOD_RESULT result = StateOf(kitState, state);
    if (result != FMOD_OK)
        return result;
    CopyClock(state);
    float* sideChain = (state->flags & kAudioEffectStateSideChain) != 0 ? state->sideChainBuffer : nullptr;
    // A negative channel count is taken as 0, since the cast would turn it into an enormous size.
    const size_t sideChainSamples = static_cast<size_t>(length) * static_cast<size_t>(std::max(inChannels, 0));
    // A block larger than the buffer runs without it rather than past its end.
    float* const handed = state->sideChainBuffer;
    // With room for 2048 samples, a block of 1024 frames and 6 channels needs 6144 and goes
    // without. The pointer in the state is nulled as well, because the effect reads it from there;
    // it is put back after the call.
    if (sideChainSamples > state->sideChainSamples)
    {
        sideChain = nullptr;
        state->sideChainBuffer = nullptr;
    }
    // After a gap the buffer holds a stale block: the effect must not hear it.
    const bool gap = state->currentDSPTick - state->previousDSPTick != length;
    // With 1024 frames and a previous tick of 4096, a current tick of 5120 is continuous, while
    // 6144 means a block was missed.
    if (sideChain != nullptr && gap)
        std::fill(sideChain, sideChain + sideChainSamples, 0.0f);
    const AudioEffectDefinition& definition = state->description->definition;
    if (definition.process != nullptr)
        result = ToKitResult(definition.process(state, input, output, length, inChannels, outChannels));
    if (sideChain != nullptr && !gap)
        std::fill(sideChain, sideChain + sideChainSamples, 0.0f);
    state->sideChainBuffer = handed;
    // The reference for the next block's gap test.
    state->previousDSPTick = state->currentDSPTick;
    return result;
}

FMOD_RESULT ForwardSetPosition(FMOD_DSP_STATE* kitState, unsigned int position)
{
    AudioEffectState* state = nullptr;
    const FMOD_RESULT result = StateOf(kitState, state);
    if (result != FMOD_OK)
        return result;
    const AudioEffectDefinition& definition = state->description->definition;
    return definition.setPosition != nullptr ? ToKitResult(definition.setPosition(state, position)) : FMOD_OK;
}

// The index goes through unchecked, so the effect has to deal with its range. An effect without
// this callback ignores the value and reports success.
FMOD_RESULT ForwardSetParameter(FMOD_DSP_STATE* kitState, int index, float value)
{
    AudioEffectState* state = nullptr;
    const FMOD_RESULT result = StateOf(kitState, state);
    if (result != FMOD_OK)
        return result;
    const AudioEffectDefinition& definition = state->description->definition;
    return definition.setFloatParameter != nullptr ? ToKitResult(definition.setFloatParameter(state, index, value)) : FMOD_OK;
}

FMOD_RESULT ForwardGetParameter(FMOD_DSP_STATE* kitState, int index, float* value, char* valueText)
{
    AudioEffectState* state = nullptr;
    const FMOD_RESULT result = StateOf(kitState, state);
    if (result != FMOD_OK)
        return result;
    const AudioEffectDefinition& definition = state->description->definition;
    return definition.getFloatParameter != nullptr ? ToKitResult(definition.getFloatParameter(state, index, value, valueText)) : FMOD_OK;
}

// Copies the parameter table and its description texts, so the result does not depend on the
// caller's table staying in place. The new description starts with no references; the caller sets
// the first.
AudioEffectDescription* MakeDescription(const AudioEffectDefinition& definition)
{
    AudioEffectDescription* d = new AudioEffectDescription();
    d->definition = definition;
    // A null table counts as no parameters, whatever number the definition states.
    const uint32_t count = definition.parameterDefinitions != nullptr ? definition.numParameters : 0;
    d->parameters.assign(definition.parameterDefinitions, definition.parameterDefinitions + count);
    d->definition.parameterDefinitions = d->parameters.data();
    d->definition.numParameters = count;
    // The kit keeps c_str pointers into these strings. Without the reserve, growth would move the
    // strings, and the pointers to short ones, stored inside the string object, would dangle.
    d->texts.reserve(count);
    d->kitParameters.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const AudioEffectParameterDefinition& p = d->parameters[i];
        FMOD_DSP_PARAMETERDESC& k = d->kitParameters[i];
        k.min = p.min;
        k.max = p.max;
        k.defaultval = p.defaultValue;
        strncpy(k.name, p.name, sizeof(k.name));
        strncpy(k.label, p.unit, sizeof(k.label));
        d->texts.emplace_back(p.description != nullptr ? p.description : "");
        k.description = d->texts.back().c_str();
    }
    FMOD_DSP_DESCRIPTION& kit = d->kit;
    // The copy takes the whole array, and the last byte is then forced to zero, so a name that
    // fills it loses its final character but stays terminated.
    memcpy(kit.name, definition.name, sizeof(kit.name));
    kit.name[sizeof(kit.name) - 1] = '\0';
    d->definition.name[sizeof(d->definition.name) - 1] = '\0';
    kit.create = &ForwardCreate;
    kit.release = &ForwardRelease;
    kit.reset = &ForwardReset;
    kit.read = &ForwardRead;
    kit.setposition = &ForwardSetPosition;
    kit.setparameter = &ForwardSetParameter;
    kit.getparameter = &ForwardGetParameter;
    kit.numparameters = static_cast<int>(count);
    kit.paramdesc = d->kitParameters.data();
    return d;
}

std::vector<AudioEffectHandle*>& Registry()
{
    static std::vector<AudioEffectHandle*> registry;
    return registry;
}

// Built on first use, so a library may register itself during the static initialization of another
// source file.
std::vector<AudioEffectLibraryCallback>& Libraries()
{
    static std::vector<AudioEffectLibraryCallback> libraries;
    return libraries;
}
}

AudioEffectHandle* AudioEffectHandle::Create(const AudioEffectDefinition& definition, bool trackInstances)
{
    AudioEffectHandle* handle = new AudioEffectHandle();
    handle->m_Description = MakeDescription(definition);
    handle->m_Description->references = 1;
    if (trackInstances)
    {
        // A head that belongs to no unit: an empty ring is the head pointing at itself, and
        // insertion and removal need no special case for it.
        handle->m_Ring = new AudioEffectState();
        handle->m_Ring->ringPrevious = handle->m_Ring->ringNext = handle->m_Ring;
    }
    return handle;
}

const AudioEffectDefinition& AudioEffectHandle::GetDefinition() const
{
    return m_Description->definition;
}

// Makes one unit of the effect, or null with the kit's code in kitResult when one is given. The
// side chain buffer stays the caller's; the state only points to it.
FMOD::DSP* AudioEffectHandle::CreateDSP(FMOD::System* system, void* effectData, float* sideChainBuffer, size_t sideChainSamples, int* kitResult)
{
    FMOD::DSP* dsp = nullptr;
    int ignored = FMOD_OK;
    int& answer = kitResult != nullptr ? *kitResult : ignored;
    answer = FMOD_ERR_INVALID_PARAM;
    if (system == nullptr)
        return nullptr;
    // The kit's own effects get no state: the effect data and side chain are not used, and the
    // unit is not on the ring.
    if (builtInType != 0)
    {
        answer = system->createDSPByType(builtInType, &dsp);
        return answer == FMOD_OK ? dsp : nullptr;
    }
    AudioEffectState* state = new AudioEffectState();
    state->structSize = 64;
    state->effectData = effectData;
    state->sideChainBuffer = sideChainBuffer;
    state->sideChainSamples = sideChainBuffer != nullptr ? sideChainSamples : 0;
    state->clock = &GetAudioEffectClock();
    if ((m_Description->definition.flags & kAudioEffectReadsSideChain) != 0)
        state->flags |= kAudioEffectStateSideChain;
    state->description = m_Description;
    // The reference and the ring links are set before the kit is called, because createDSP runs
    // ForwardCreate, which already uses the state and its description.
    ++m_Description->references;
    if (m_Ring != nullptr)
    {
        // Inserted right behind the head, so the newest unit comes first.
        state->ringNext = m_Ring->ringNext;
        state->ringPrevious = m_Ring;
        m_Ring->ringNext->ringPrevious = state;
        m_Ring->ringNext = state;
    }
    else
        state->ringPrevious = state->ringNext = state;
    // The kit description is shared by all units of the effect, so it carries this state only for
    // the length of the call and is cleared straight after.
    m_Description->kit.userdata = state;
    const FMOD_RESULT result = system->createDSP(&m_Description->kit, &dsp);
    m_Description->kit.userdata = nullptr;
    answer = result;
    if (result != FMOD_OK || dsp == nullptr)
    {
        // The kit refused the unit before or in create: the state is still ours.
        Unlink(state);
        // Drops only this unit's reference; the handle still holds its own, so the description
        // survives a failed attempt.
        Release(m_Description);
        delete state;
        return nullptr;
    }
    // Destroy releases the unit through this pointer.
    state->dsp = dsp;
    return dsp;
}

void AudioEffectHandle::Destroy()
{
    if (m_Ring != nullptr)
    {
        // Each release unlinks its state from the ring.
        while (m_Ring->ringNext != m_Ring)
        {
            AudioEffectState* state = m_Ring->ringNext;
            if (state->dsp == nullptr || state->dsp->release() != FMOD_OK)
                Unlink(state); // not the kit's to free: leave it to its unit
        }
        delete m_Ring;
    }
    // Gives up the handle's own reference. Units still alive, such as those of a handle without a
    // ring, keep the description until their own release.
    Release(m_Description);
    delete this;
}

// The user data is cast without a check, so the unit must be one that CreateDSP gave a state; an
// AudioCustomFilter unit, for example, carries a different type. The flag is changed atomically
// because CopyClock updates other bits of the same word during mixing.
void SetAudioEffectStateFlag(FMOD::DSP* dsp, uint32_t flag, bool set)
{
    void* data = nullptr;
    if (dsp == nullptr || dsp->getUserData(&data) != FMOD_OK || data == nullptr)
        return;
    AudioEffectState* state = static_cast<AudioEffectState*>(data);
    if (set)
        __atomic_fetch_or(&state->flags, flag, __ATOMIC_RELAXED);
    else
        __atomic_fetch_and(&state->flags, ~flag, __ATOMIC_RELAXED);
}

// Marks each handle that a library still offers, adds the new ones and destroys the rest. The
// returned array is the registry's own storage, so both it and its handles are good only until a
// later call changes them.
AudioEffectHandle** GetAudioEffectDefinitions(int& count)
{
    std::vector<AudioEffectHandle*>& registry = Registry();
    // Room made up front keeps the array from moving as long as no more than 1024 effects are
    // registered.
    if (registry.capacity() == 0)
        registry.reserve(1024);
    // Built-in effects come from no library, so they start out marked and survive the sweep.
    for (AudioEffectHandle* handle : registry)
        handle->seen = handle->builtInType != 0;
    const int libraries = GetStaticAudioEffectLibraryCount();
    for (int library = 0; library < libraries; ++library)
    {
        AudioEffectDefinition** definitions = nullptr;
        const int offered = GetStaticAudioEffectLibraryDefinitions(library, &definitions);
        for (int i = 0; i < offered && definitions != nullptr; ++i)
        {
            const AudioEffectDefinition* definition = definitions[i];
            if (definition == nullptr)
                continue;
            // Effects are matched by name alone: a definition offered again under a known name
            // keeps the existing handle and its copied contents.
            const auto same = std::find_if(registry.begin(), registry.end(), [&](AudioEffectHandle* handle) {
                return strncmp(handle->GetDefinition().name, definition->name, sizeof(definition->name)) == 0;
            });
            if (same != registry.end())
                (*same)->seen = true;
            else
            {
                registry.push_back(AudioEffectHandle::Create(*definition, true));
                registry.back()->seen = true;
            }
        }
    }
    for (size_t i = 0; i < registry.size();)
    {
        if (registry[i]->seen)
        {
            ++i;
            continue;
        }
        // The last handle fills the hole and the index stays put so that it is tested too: with B
        // unseen, A B C D becomes A D C and D is next. The order of the registry is therefore not
        // stable.
        registry[i]->Destroy();
        registry[i] = registry.back();
        registry.pop_back();
    }
    count = static_cast<int>(registry.size());
    return registry.empty() ? nullptr : registry.data();
}

// Each lookup refreshes the registry first, even for a null name, so it can create and destroy
// handles.
AudioEffectHandle* FindAudioEffectDefinition(const char* name)
{
    int count = 0;
    AudioEffectHandle** handles = GetAudioEffectDefinitions(count);
    for (int i = 0; i < count && name != nullptr; ++i)
        if (strcmp(handles[i]->GetDefinition().name, name) == 0)
            return handles[i];
    return nullptr;
}

int GetStaticAudioEffectLibraryCount()
{
    return static_cast<int>(Libraries().size());
}

int GetStaticAudioEffectLibraryDefinitions(int library, AudioEffectDefinition*** definitions)
{
    if (library < 0 || library >= GetStaticAudioEffectLibraryCount() || definitions == nullptr)
        return 0;
    return Libraries()[static_cast<size_t>(library)](definitions);
}

// A callback registered twice is kept once, so a single unregister removes it.
void RegisterStaticAudioEffectLibrary(AudioEffectLibraryCallback callback)
{
    if (callback != nullptr && std::find(Libraries().begin(), Libraries().end(), callback) == Libraries().end())
        Libraries().push_back(callback);
}

// The library's effects stay in the registry until the next GetAudioEffectDefinitions call
// destroys them. Their release functions can still run then, so the library's code has to remain
// loaded until that point.
void UnregisterStaticAudioEffectLibrary(AudioEffectLibraryCallback callback)
{
    Libraries().erase(std::remove(Libraries().begin(), Libraries().end(), callback), Libraries().end());
}
