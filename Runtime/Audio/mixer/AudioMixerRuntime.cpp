/*
 * Turns a mixer's constant data into a live graph of kit channel groups and DSPs, and drives it
 * from snapshot values. Creation builds groups, side-chains, effects, faders and dry links in that
 * order, then loads the first values and runs one update. Each update blends the value table,
 * pushes the changed slots to faders, pitches and effects, and then decides whether the master may
 * suspend. The DSP callback reads contexts stored inside the same memory object, so while the kit
 * exists its units are released before that memory is deleted.
 */
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Audio/AudioEffectDefinition.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace audiomixer
{
namespace
{
// Read anew at each use; callers test both the table and the entry they need, so an empty slot
// means no unit rather than a crash.
const MixerKitEffectHooks* KitEffectHooks()
{
    return GetMixerKitEffectHook().Get();
}

// Marks an exposed parameter that has no override, and a previous value that no finite value
// equals. Storing minus infinity as an override therefore acts like clearing it.
const float kNotSet = -std::numeric_limits<float>::infinity();

// Logs a failure and hands back success as a bool, so kit calls can be chained with &&; after a
// failure the callers carry on with what they have.
bool ReportKitFailure(FMOD_RESULT result, int line)
{
    if (result == FMOD_OK)
        return true;
    PrintConsoleLog("FMOD error in %s line %d: code=%s (%d)\n", "Runtime/Audio/mixer/audiomixerruntime", line, FMOD_ErrorString(result),
                    result);
    return false;
}
// A macro so that __LINE__ is that of the call being checked.
#define MIXER_KIT_CHECK(call) ReportKitFailure((call), __LINE__)

// One callback serves all of the mixer's own units; the context's kind picks the process function.
FMOD_RESULT ReadMixerDSP(FMOD_DSP_STATE* state, float* in, float* out, unsigned int frames, int inChannels, int)
{
    MixerDSPContext* context = static_cast<MixerDSPContext*>(state->plugindata);
    // Counted over all channels: 1024 frames of 2 channels need 2048 floats, which fit a buffer
    // sized for 1024 x 8 = 8192.
    const unsigned samples = frames * static_cast<unsigned>(inChannels);
    // A block larger than the buffers sized at creation runs without its side-chain.
    float* sideChain = samples <= context->sideChainSamples ? context->sideChain : nullptr;
    switch (context->kind)
    {
        case kMixerEffectDuckVolume:
            ProcessDuckVolume(*context->duck, sideChain, in, out, frames, inChannels, context->sampleRate);
            break;
        case kMixerEffectReceive:
            ProcessMixerReceive(sideChain, in, out, frames, inChannels);
            break;
        case kMixerEffectSend:
            ProcessMixerSend(*context->sendGain, sideChain, in, out, frames, inChannels);
            return FMOD_OK; // the reader clears what the sends fed
        // Kind 0 and the embedded fader share this path and differ only in the state that
        // context->fader points to. Neither touches a side-chain, so both leave before the
        // clearing below.
        default:
            ProcessMixerFader(*context->fader, in, out, frames, inChannels);
            return FMOD_OK;
    }
    // A reader consumed this block's sends; the next block starts empty.
    if (sideChain != nullptr)
        std::fill(sideChain, sideChain + samples, 0.0f);
    return FMOD_OK;
}

// The unit is given the address of the context, not a copy. The context must be filled in before
// this call and stay in place until the unit is released. A refused unit is logged and returned as
// null.
FMOD::DSP* CreateMixerDSP(FMOD::System* system, const char* name, MixerDSPContext* context)
{
    FMOD_DSP_DESCRIPTION description = {};
    snprintf(description.name, sizeof(description.name), "%s", name);
    description.read = &ReadMixerDSP;
    description.userdata = context;
    FMOD::DSP* dsp = nullptr;
    MIXER_KIT_CHECK(system->createDSP(&description, &dsp));
    return dsp;
}

// Negative types are the units made in this code; types from 1 up go through the hooks.
bool IsMixerOwnEffect(int type) { return type < 0; }

// Takes progress t from a to b. For a = -80, b = 0 and t = 0.25, linear gives -60, smooth step
// -67.5 (factor 0.15625), squared -75 and square root -40. An unknown curve gives 0 whatever the
// end points are.
float BlendCurve(uint32_t curve, float a, float b, float t)
{
    switch (curve)
    {
        case kCurveLinear:
            return a + t * (b - a);
        case kCurveSmoothStep:
        {
            const float c = t < 0.0f ? 0.0f : t;
            return a + (3.0f * c * c - 2.0f * c * c * c) * (b - a);
        }
        case kCurveSquared:
            return a + t * t * (b - a);
        case kCurveSquareRoot:
            return a + std::sqrt(t) * (b - a);
        case kCurveJumpAtStart:
            // Progress 0 still yields the start value; the first real step switches to the goal.
            return t > 1e-9f ? b : a;
        case kCurveJumpAtEnd:
            return t < 1.0f ? a : b;
        default:
            return 0.0f;
    }
}
}

ORVIX_DEFINE_HOOK_SLOT(MixerKitEffect, const MixerKitEffectHooks*)

float SuspendThresholdPower(float thresholdDecibels, bool enableSuspend)
{
    if (!enableSuspend)
        return 0.0f;
    // Dividing the decibels by 10 makes this a power ratio, not an amplitude: -80 dB becomes the
    // exponent -26.58 and a result of about 1e-8.
    return FastExp2(thresholdDecibels * 0.1f * 3.322996f);
}

void InitializeMixerValues(const AudioMixerConstant& constant, AudioMixerMemory& memory, int startSnapshot)
{
    // The first snapshot sets the table size, so each snapshot must hold at least as many values.
    // Without snapshots the table is empty and no snapshot is read.
    const uint32_t count = constant.snapshotCount != 0 ? constant.snapshots[0].valueCount : 0;
    memory.valueCount = count;
    memory.startValues.assign(count, 0.0f);
    memory.currentValues.assign(count, 0.0f);
    // No finite value equals this, so the first blend flags every such slot as changed and the
    // first update pushes the complete set.
    memory.previousValues.assign(count, kNotSet);
    memory.changed.assign(count, 0);
    memory.targetValues.assign(count, 0.0f);
    memory.exposedValues.assign(constant.exposedParameterCount, kNotSet);
    // Full progress with a zero time makes the first blend land on the start snapshot at once
    // instead of gliding there.
    memory.transitionProgress = 1.0f;
    memory.transitionTime = 0.0f;
    memory.weighted = false;
    // With no snapshots this is -1, and the second clamp then lifts the target to 0. A start index
    // of 7 among 3 snapshots becomes 2.
    const int last = static_cast<int>(constant.snapshotCount) - 1;
    memory.targetSnapshot = startSnapshot > last ? last : startSnapshot;
    if (memory.targetSnapshot < 0)
        memory.targetSnapshot = 0;
    for (uint32_t s = 0; s < count; ++s)
        memory.startValues[s] = constant.snapshots[0].values[s];
}

// Rebuilds currentValues from the start and goal tables on each call. The changed flags compare
// against previousValues, which this function leaves alone; the caller moves it forward once the
// changes have been applied.
void BlendMixerValues(const AudioMixerConstant& constant, AudioMixerMemory& memory, float elapsedSeconds)
{
    // With a 2 second transition, a 0.5 second update adds 0.25. A zero time finishes at once and
    // keeps the division away from zero.
    if (memory.transitionTime > 0.0f)
        memory.transitionProgress += elapsedSeconds / memory.transitionTime;
    else
        memory.transitionProgress = 1.0f;
    if (memory.transitionProgress > 1.0f)
        memory.transitionProgress = 1.0f;
    const float t = memory.transitionProgress;

    const uint32_t count = memory.valueCount;
    if (count != 0)
    {
        const SnapshotConstant& target = constant.snapshots[memory.targetSnapshot];
        // A weighted transition has its mixed goals ready in targetValues; a plain one reads the
        // target snapshot directly.
        const float* goals = memory.weighted ? memory.targetValues.data() : target.values.Get();
        for (uint32_t s = 0; s < count; ++s)
        {
            const float a = memory.startValues[s];
            const float b = goals[s];
            // Equal end points need no curve, which also saves the search below for the slots two
            // snapshots share.
            if (a == b)
                memory.currentValues[s] = b;
            else if (memory.weighted)
                memory.currentValues[s] = a + t * (b - a);
            else
            {
                // The target snapshot lists curves just for some slots. The first entry for a slot
                // wins, and a slot without one blends linearly.
                uint32_t curve = kCurveLinear;
                for (uint32_t k = 0; k < target.transitionCount; ++k)
                    if (target.transitionIndices[k] == s)
                    {
                        curve = target.transitionTypes[k];
                        break;
                    }
                memory.currentValues[s] = BlendCurve(curve, a, b, t);
            }
        }
    }
    // Overrides come after the blend so that they win over any snapshot. The blend rewrites the
    // slot on each update, so a cleared override falls back to the snapshot value at the next one,
    // without a glide.
    for (uint32_t e = 0; e < constant.exposedParameterCount; ++e)
        if (memory.exposedValues[e] != kNotSet)
            memory.currentValues[constant.exposedParameterIndices[e]] = memory.exposedValues[e];
    for (uint32_t s = 0; s < count; ++s)
        memory.changed[s] = memory.currentValues[s] != memory.previousValues[s];
}

void StartSnapshotTransition(AudioMixerMemory& memory, int snapshot, float seconds)
{
    // Asking again for the current target does not restart the blend: progress stays and only the
    // time changes. After a weighted blend even the same index restarts, since the goals were a
    // mixture.
    if (snapshot != memory.targetSnapshot || memory.weighted)
    {
        // Starting from the current values, including any overrides, avoids a jump when a running
        // transition is interrupted.
        memory.startValues = memory.currentValues;
        memory.transitionProgress = 0.0f;
        memory.weighted = false;
        memory.targetSnapshot = snapshot;
    }
    memory.transitionTime = seconds;
}

// Mixes several snapshots into one goal table. The snapshot indices must be valid, and
// targetSnapshot keeps its old value while the weighted flag is set.
void StartWeightedTransition(const AudioMixerConstant& constant, AudioMixerMemory& memory, const int* snapshots, const float* weights,
                             int count, float seconds)
{
    // Negative weights count as 0 and the rest are normalised: weights 1, 3 and -2 give shares
    // 0.25, 0.75 and 0. If no weight is positive, all goals become 0.
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += weights[i] > 0.0f ? weights[i] : 0.0f;
    std::fill(memory.targetValues.begin(), memory.targetValues.end(), 0.0f);
    for (int i = 0; i < count; ++i)
    {
        const float w = sum > 0.0f && weights[i] > 0.0f ? weights[i] / sum : 0.0f;
        const float* values = constant.snapshots[snapshots[i]].values.Get();
        for (uint32_t s = 0; s < memory.valueCount; ++s)
            memory.targetValues[s] += w * values[s];
    }
    memory.startValues = memory.currentValues;
    memory.transitionProgress = 0.0f;
    // Makes the blend read targetValues and move every slot linearly, whatever curves the
    // snapshots list.
    memory.weighted = true;
    memory.transitionTime = seconds;
}

// Takes effect at the next blend. The index must be below the constant's exposed parameter count.
void SetExposedValue(AudioMixerMemory& memory, int exposed, float value)
{
    memory.exposedValues[static_cast<size_t>(exposed)] = value;
}

void ClearExposedValue(AudioMixerMemory& memory, int exposed)
{
    memory.exposedValues[static_cast<size_t>(exposed)] = kNotSet;
}

void ClearExposedValues(AudioMixerMemory& memory)
{
    std::fill(memory.exposedValues.begin(), memory.exposedValues.end(), kNotSet);
}

// Reads the blended table, so an override set since the last update does not show yet.
float GetCurrentValueOfExposed(const AudioMixerConstant& constant, const AudioMixerMemory& memory, int exposed)
{
    return memory.currentValues[constant.exposedParameterIndices[exposed]];
}

namespace
{
// The unit of effect `e` on its group (bypassed until the mixer starts),
// with its context; a unit that cannot be made is reported.
void CreateMixerEffect(const AudioMixerConstant& constant, AudioMixerMemory* m, FMOD::System* system, uint32_t e,
                       size_t sideChainLength)
{
    const EffectConstant& effect = constant.effects[e];
    MixerEffectRecord& record = m->effects[e];
    const uint32_t group = effect.groupConstantIndex;
    MixerDSPContext& context = record.context;
    // The context is completed before the unit exists, because the callback may read it as soon as
    // the unit is in the graph.
    context.kind = effect.type;
    context.sampleRate = m->sampleRate;
    context.sideChain = record.sideChain;
    context.sideChainSamples = static_cast<unsigned>(sideChainLength);
    context.duck = &record.duck;
    // A send takes its level from the wet gain, which the update stores atomically.
    context.sendGain = &record.wetGain;
    bool reportMissing = true;
    switch (effect.type)
    {
        case kMixerEffectDuckVolume:
            record.dsp = CreateMixerDSP(system, "Duck Volume", &context);
            break;
        case kMixerEffectReceive:
            record.dsp = CreateMixerDSP(system, "Receive", &context);
            break;
        case kMixerEffectSend:
            // A send without a target, or whose target got no buffer, has nowhere to write. It is
            // left out without a message; once a target exists, a failed creation is reported.
            reportMissing = false;
            if (effect.sendTargetEffectIndex != kNoIndex && m->effects[effect.sendTargetEffectIndex].sideChain != nullptr)
            {
                // The send shares its target's buffer, so the target must already have been given
                // one; that is why the buffers are handed out before any effect is created.
                record.sideChain = m->effects[effect.sendTargetEffectIndex].sideChain;
                context.sideChain = record.sideChain;
                record.dsp = CreateMixerDSP(system, "Send", &context);
                reportMissing = true;
            }
            break;
        case kMixerEffectEmbeddedFader:
            m->embeddedFaders[group].flags.store(kFaderApplyGain);
            m->embeddedFaders[group].levelCoefficient = SmoothingCoefficient(0.99f, 0.3f, m->sampleRate);
            // The embedded fader takes over the group's gain. Clearing the flag here stops the
            // group from getting a fader of its own later, which would apply the volume twice.
            m->faders[group].flags.store(m->faders[group].flags.load() & ~kFaderApplyGain);
            context.fader = &m->embeddedFaders[group];
            record.dsp = CreateMixerDSP(system, "EmbeddedFader", &context);
            break;
        default:
            if (effect.type >= 1 && effect.type < kMixerEffectFirstPlugin)
            {
                if (KitEffectHooks() != nullptr && KitEffectHooks()->create != nullptr)
                    record.dsp = KitEffectHooks()->create(system, effect.type, nullptr, nullptr, 0);
                // For a kit unit the general message with the type number follows below as well.
                if (record.dsp == nullptr)
                    ErrorString("Could not initialise internal audio effect");
            }
            else if (effect.type >= kMixerEffectFirstPlugin)
            {
                const char* name = GetPluginEffectName(constant, effect.type);
                if (name != nullptr && KitEffectHooks() != nullptr && KitEffectHooks()->create != nullptr)
                    record.dsp = KitEffectHooks()->create(system, effect.type, name, record.sideChain, record.sideChain != nullptr ? sideChainLength : 0);
                if (record.dsp == nullptr)
                {
                    char text[512];
                    snprintf(text, sizeof(text),
                             "Audio effect %s could not be found. Check that the project contains the correct native audio plugin libraries "
                             "and that the importer settings are set up correctly.",
                             name != nullptr ? name : "");
                    ErrorString(text);
                    // The message above already names the plug-in, so the general one is skipped.
                    reportMissing = false;
                }
            }
            break;
    }
    if (record.dsp != nullptr)
    {
        // Bypassed before it joins the chain, so it does not process with values that have not
        // been loaded yet.
        MIXER_KIT_CHECK(record.dsp->setBypass(true));
        if (m->groupChannelGroups[group] != nullptr)
            MIXER_KIT_CHECK(m->groupChannelGroups[group]->addDSP(record.dsp, nullptr));
    }
    else if (reportMissing)
    {
        // The mixer's own negative types are shown as 1, kit types as they are.
        const int reported = effect.type >= kMixerEffectFirstPlugin ? 0 : (effect.type < 0 ? 1 : effect.type);
        char text[256];
        snprintf(text, sizeof(text), "AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not seem to support it.\n",
                 reported);
        ErrorString(text);
    }
}
}

AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstant& constant, FMOD::System* system, int startSnapshot, bool enableSuspend)
{
    // Fader states and effect records hold atomics and cannot be copied or moved, so their vectors
    // get their full size here. The fixed size also keeps the addresses stored in the contexts
    // valid.
    AudioMixerMemory* m = new AudioMixerMemory(constant.groupCount, constant.effectCount);
    m->constant = &constant;
    m->groupChannelGroups.assign(constant.groupCount, nullptr);
    m->groupFaderDSPs.assign(constant.groupCount, nullptr);
    m->faderContexts.assign(constant.groupCount, MixerDSPContext());
    m->embeddedContexts.assign(constant.groupCount, MixerDSPContext());
    m->groupMuted.assign(constant.groupCount, 0);

    // Silent parent for the master until it is connected, and also the group handed out for sounds
    // of muted groups.
    MIXER_KIT_CHECK(system->createChannelGroup("MuteGroup", &m->muteGroup));
    if (m->muteGroup != nullptr)
        MIXER_KIT_CHECK(m->muteGroup->setMute(true));

    int sampleRate = 0;
    int outputChannels = 0;
    MIXER_KIT_CHECK(system->getSoftwareFormat(&sampleRate, nullptr, &outputChannels, nullptr, nullptr, nullptr));
    unsigned int bufferLength = 0;
    int bufferCount = 0;
    MIXER_KIT_CHECK(system->getDSPBufferSize(&bufferLength, &bufferCount));
    // If the kit reports no format, these fallbacks keep the smoothing and side-chain sizes above
    // zero.
    if (sampleRate == 0)
        sampleRate = 48000;
    if (outputChannels == 0)
        outputChannels = 8;
    m->sampleRate = static_cast<float>(sampleRate);

    // All groups are created before any is attached, so a parent exists whatever its index is.
    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        m->faders[g].flags.store(kFaderApplyGain);
        MIXER_KIT_CHECK(system->createChannelGroup(GetGroupName(constant, g), &m->groupChannelGroups[g]));
    }
    // The master hangs under the mute group until its output is connected.
    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        FMOD::ChannelGroup* parent = g == 0 ? m->muteGroup : m->groupChannelGroups[constant.groups[g].parentConstantIndex];
        if (parent != nullptr && m->groupChannelGroups[g] != nullptr)
            MIXER_KIT_CHECK(parent->addGroup(m->groupChannelGroups[g]));
    }

    // One buffer holds a full block for all output channels, such as 1024 x 8 = 8192 floats. With
    // two buffers the pool has 16384, and the second reader starts at 8192. The pool must not be
    // resized afterwards, as records and contexts point into it.
    const size_t sideChainLength = static_cast<size_t>(bufferLength) * static_cast<size_t>(outputChannels);
    m->sideChainPool.assign(constant.numSideChainBuffers * sideChainLength, 0.0f);
    uint32_t nextSideChain = 0;
    for (uint32_t e = 0; e < constant.effectCount; ++e)
    {
        const int type = constant.effects[e].type;
        // Only units that read a side-chain own a buffer; sends borrow it. Readers beyond the
        // constant's buffer count keep a null side-chain.
        bool reads = type == kMixerEffectDuckVolume || type == kMixerEffectReceive;
        if (type >= kMixerEffectFirstPlugin && KitEffectHooks() != nullptr && KitEffectHooks()->pluginHasSideChain != nullptr)
        {
            const char* name = GetPluginEffectName(constant, type);
            reads = name != nullptr && KitEffectHooks()->pluginHasSideChain(name);
        }
        if (reads && nextSideChain < constant.numSideChainBuffers)
            m->effects[e].sideChain = m->sideChainPool.data() + sideChainLength * nextSideChain++;
    }

    // Must follow both the fader flags, which an embedded fader clears, and the side-chain
    // assignment, which sends rely on.
    for (uint32_t e = 0; e < constant.effectCount; ++e)
        CreateMixerEffect(constant, m, system, e, sideChainLength);

    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        // Groups whose gain an embedded fader has taken over are skipped.
        if ((m->faders[g].flags.load() & kFaderApplyGain) == 0)
            continue;
        m->faderContexts[g].kind = 0;
        m->faderContexts[g].fader = &m->faders[g];
        m->faderContexts[g].sampleRate = m->sampleRate;
        m->groupFaderDSPs[g] = CreateMixerDSP(system, "VUFader", &m->faderContexts[g]);
        if (m->groupFaderDSPs[g] != nullptr)
        {
            MIXER_KIT_CHECK(m->groupFaderDSPs[g]->setBypass(true));
            if (m->groupChannelGroups[g] != nullptr)
                MIXER_KIT_CHECK(m->groupChannelGroups[g]->addDSP(m->groupFaderDSPs[g], nullptr));
        }
    }

    for (uint32_t e = 0; e < constant.effectCount; ++e)
    {
        MixerEffectRecord& record = m->effects[e];
        // A starting level until the first update stores the blended one; an effect without a wet
        // level keeps it.
        record.wetGain.store(record.dsp != nullptr ? 1.0f : 0.0f);
        const int type = constant.effects[e].type;
        // Sends, receives and ducking pass their input through themselves, so they get no separate
        // dry link.
        if (record.dsp == nullptr || constant.effects[e].wetMixLevelIndex == kNoIndex || type == kMixerEffectDuckVolume ||
            type == kMixerEffectReceive || type == kMixerEffectSend)
            continue;
        // The wet share goes through the effect's link to the unit above
        // it; the dry share passes what is below it straight up.
        FMOD::DSP* below = nullptr;
        FMOD::DSP* above = nullptr;
        // Run after the chains are complete, so the neighbours are the final ones. If any step
        // fails, hasDryPath stays false and the update leaves both links alone.
        if (MIXER_KIT_CHECK(record.dsp->getInput(0, &below, nullptr)) && MIXER_KIT_CHECK(record.dsp->getOutput(0, &above, &record.wetConnection)) &&
            MIXER_KIT_CHECK(above->addInput(below, &record.dryConnection)))
            record.hasDryPath = record.wetConnection != nullptr && record.dryConnection != nullptr;
    }

    InitializeMixerValues(constant, *m, startSnapshot);

    // The bypass set at creation ends here; the update below then sets it again for effects whose
    // wet level calls for it.
    for (MixerEffectRecord& record : m->effects)
        if (record.dsp != nullptr)
            MIXER_KIT_CHECK(record.dsp->setBypass(false));
    for (FMOD::DSP* fader : m->groupFaderDSPs)
        if (fader != nullptr)
            MIXER_KIT_CHECK(fader->setBypass(false));
    // Only the master is measured, since suspension is decided for the mixer as a whole.
    if (enableSuspend && constant.groupCount != 0)
        m->faders[0].flags.store(m->faders[0].flags.load() | kFaderMeasureLevel);

    // Pushes the start snapshot into the new units. The level and countdown are still 0 and
    // nothing plays yet, so with suspension enabled the huge threshold puts the fresh mixer to
    // sleep right away.
    UpdateAudioMixerMemory(constant, *m, 0.0f, system, 10000.0f);
    return m;
}

void DestroyAudioMixerMemory(AudioMixerMemory* memory, FMOD::System* system)
{
    if (memory == nullptr)
        return;
    if (system == nullptr)
    {
        // The kit is gone and took its objects along.
        delete memory;
        return;
    }
    // Units go before the groups that hold them, and both before the memory, because the callback
    // reads contexts, faders and side-chains inside it.
    for (MixerEffectRecord& record : memory->effects)
        if (record.dsp != nullptr)
            MIXER_KIT_CHECK(record.dsp->release());
    for (FMOD::DSP* fader : memory->groupFaderDSPs)
        if (fader != nullptr)
            MIXER_KIT_CHECK(fader->release());
    for (FMOD::ChannelGroup* group : memory->groupChannelGroups)
        if (group != nullptr)
            MIXER_KIT_CHECK(group->release());
    if (memory->muteGroup != nullptr)
        MIXER_KIT_CHECK(memory->muteGroup->release());
    MIXER_KIT_CHECK(system->update());
    delete memory;
}

void UpdateAudioMixerMemory(const AudioMixerConstant& constant, AudioMixerMemory& m, float elapsedSeconds, FMOD::System*,
                            float suspendThresholdPower)
{
    BlendMixerValues(constant, m, elapsedSeconds);
    const std::vector<float>& current = m.currentValues;

    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        const GroupConstant& group = constant.groups[g];
        // Untouched slots cost no kit call. A constant index of kNoIndex means the group has no
        // such value.
        if (group.volumeIndex != kNoIndex && m.changed[group.volumeIndex])
        {
            // The fader applies the gain; the group's own volume stays at 1
            // so the level is not applied twice.
            const float gain = DecibelToGain(current[group.volumeIndex]);
            // Exactly the fader that carries the apply flag gets the gain: the group's own one, or
            // the embedded one if the group has it.
            if ((m.faders[g].flags.load() & kFaderApplyGain) != 0)
                m.faders[g].targetGain.store(gain);
            if ((m.embeddedFaders[g].flags.load() & kFaderApplyGain) != 0)
                m.embeddedFaders[g].targetGain.store(gain);
        }
        if (group.pitchIndex != kNoIndex && m.changed[group.pitchIndex] && m.groupChannelGroups[g] != nullptr)
            MIXER_KIT_CHECK(m.groupChannelGroups[g]->setPitch(current[group.pitchIndex]));
    }

    for (uint32_t e = 0; e < constant.effectCount; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        MixerEffectRecord& record = m.effects[e];
        if (record.dsp == nullptr)
            continue;
        if (effect.wetMixLevelIndex != kNoIndex && m.changed[effect.wetMixLevelIndex])
        {
            const float wet = DecibelToGain(current[effect.wetMixLevelIndex]);
            record.wetGain.store(wet);
            // Reads the wet gain most recently stored for the previous effect; without a dry path
            // there, its share counts as fully wet.
            const bool previousHasDry = effect.prevEffectIndex != kNoIndex && m.effects[effect.prevEffectIndex].hasDryPath;
            const float previousWet = previousHasDry ? m.effects[effect.prevEffectIndex].wetGain.load() : 1.0f;
            record.dryMix = DryConnectionMix(wet, previousHasDry, previousWet);
            if (record.hasDryPath)
            {
                MIXER_KIT_CHECK(record.wetConnection->setMix(wet));
                MIXER_KIT_CHECK(record.dryConnection->setMix(record.dryMix));
            }
            bool wanted;
            // Of the mixer's own units only a silent send is bypassed; the group and effect bypass
            // switches do not reach them. The test for exactly 0 works because levels of -80 dB
            // and below convert to 0.
            if (IsMixerOwnEffect(effect.type))
                wanted = effect.type == kMixerEffectSend && wet == 0.0f;
            else
                wanted = wet == 0.0f || constant.groups[effect.groupConstantIndex].bypassEffects || effect.bypass;
            bool bypassed = false;
            // The kit is asked first, so the state is written only when it differs.
            MIXER_KIT_CHECK(record.dsp->getBypass(&bypassed));
            if (bypassed != wanted)
                MIXER_KIT_CHECK(record.dsp->setBypass(wanted));
        }
        for (uint32_t p = 0; p < effect.parameterCount; ++p)
        {
            const uint32_t slot = effect.parameterIndices[p];
            if (slot == kNoIndex || !m.changed[slot])
                continue;
            // Duck parameters go into atomics that its callback reads; kit units and plug-ins take
            // theirs through the hook. The other own units have no parameters to set.
            if (effect.type == kMixerEffectDuckVolume)
                SetDuckVolumeParameter(record.duck, static_cast<int>(p), current[slot]);
            else if (!IsMixerOwnEffect(effect.type) && KitEffectHooks() != nullptr && KitEffectHooks()->setParameter != nullptr)
                KitEffectHooks()->setParameter(record.dsp, static_cast<int>(p), current[slot]);
        }
    }
    // Has to come after both loops and before the early returns, otherwise the next update would
    // push the same values again.
    m.previousValues = m.currentValues;

    if (constant.groupCount == 0)
        return;
    // Any playing sound in the tree keeps the mixer awake and renews its countdown, so the level
    // test below is not reached.
    if (IsChannelGroupPlaying(m.groupChannelGroups[0]))
    {
        SetMixerSuspended(m, false);
        return;
    }
    MixerFaderState& master = m.faders[0];
    // Sleeping needs all three: measuring enabled, a level below the threshold, and a countdown
    // that has run out. Storing -1 keeps this test from firing again until the countdown is
    // renewed.
    if ((master.flags.load() & kFaderMeasureLevel) != 0 && master.level.load() < suspendThresholdPower && master.countdown.load() == 0)
    {
        master.countdown.store(-1);
        SetMixerSuspended(m, true);
    }
}

// Applies the bypass switches without a blend. The update looks at them only when a wet level
// changes, so a switch flipped in between needs this call, as do effects without a wet level.
void ApplyEffectBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory)
{
    for (uint32_t e = 0; e < constant.effectCount; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        MixerEffectRecord& record = memory.effects[e];
        if (record.dsp == nullptr)
            continue;
        const float wet = record.wetGain.load();
        const bool wanted = IsMixerOwnEffect(effect.type)
                                ? effect.type == kMixerEffectSend && wet == 0.0f
                                : wet == 0.0f || constant.groups[effect.groupConstantIndex].bypassEffects || effect.bypass;
        bool bypassed = false;
        MIXER_KIT_CHECK(record.dsp->getBypass(&bypassed));
        if (bypassed != wanted)
            MIXER_KIT_CHECK(record.dsp->setBypass(wanted));
    }
}

FMOD::ChannelGroup* FindGroupChannelGroup(const AudioMixerConstant& constant, const AudioMixerMemory& memory, const MixerGUID& guid)
{
    const int group = FindGroupIndexFromGUID(constant, guid);
    if (group < 0)
        return nullptr;
    // A muted group's sounds are sent to the silent group instead, so callers need no check of
    // their own.
    if (memory.groupMuted[static_cast<size_t>(group)])
        return memory.muteGroup;
    return memory.groupChannelGroups[static_cast<size_t>(group)];
}

// Attaching the master to the target takes it out from under the mute group. A null target leaves
// it where it is.
void ConnectMixerOutput(AudioMixerMemory& memory, FMOD::ChannelGroup* target)
{
    if (target != nullptr && !memory.groupChannelGroups.empty() && memory.groupChannelGroups[0] != nullptr)
        MIXER_KIT_CHECK(target->addGroup(memory.groupChannelGroups[0]));
}

void SetMixerSuspended(AudioMixerMemory& memory, bool suspend)
{
    if (memory.groupChannelGroups.empty() || memory.groupChannelGroups[0] == nullptr)
        return;
    FMOD::DSP* head = nullptr;
    MIXER_KIT_CHECK(memory.groupChannelGroups[0]->getDSPHead(&head));
    if (head == nullptr)
        return;
    bool active = false;
    MIXER_KIT_CHECK(head->getActive(&active));
    // Renewed only while already awake: one second of samples, 48000 at 48 kHz. The call that
    // wakes a sleeping mixer leaves the countdown alone, and the next one sets it.
    if (active && !suspend)
        memory.faders[0].countdown.store(static_cast<int32_t>(memory.sampleRate));
    MIXER_KIT_CHECK(head->setActive(!suspend));
}

bool IsMixerSuspended(const AudioMixerMemory& memory)
{
    if (memory.groupChannelGroups.empty() || memory.groupChannelGroups[0] == nullptr)
        return false;
    FMOD::DSP* head = nullptr;
    memory.groupChannelGroups[0]->getDSPHead(&head);
    // Assumed running, so a failed query or a missing head does not read as suspended.
    bool active = true;
    if (head != nullptr)
        head->getActive(&active);
    return !active;
}

// Depth-first through the child groups, stopping at the first playing channel. Channels that
// return an error are skipped, since a handle may have ended in the meantime.
bool IsChannelGroupPlaying(FMOD::ChannelGroup* group)
{
    if (group == nullptr)
        return false;
    int channels = 0;
    MIXER_KIT_CHECK(group->getNumChannels(&channels));
    for (int i = 0; i < channels; ++i)
    {
        FMOD::Channel* channel = nullptr;
        bool playing = false;
        if (group->getChannel(i, &channel) == FMOD_OK && channel != nullptr && channel->isPlaying(&playing) == FMOD_OK && playing)
            return true;
    }
    int children = 0;
    MIXER_KIT_CHECK(group->getNumGroups(&children));
    for (int i = 0; i < children; ++i)
    {
        FMOD::ChannelGroup* child = nullptr;
        if (group->getGroup(i, &child) == FMOD_OK && IsChannelGroupPlaying(child))
            return true;
    }
    return false;
}

// Records the state that later channel group lookups follow; this function does not move channels
// already playing.
void SetGroupMuted(AudioMixerMemory& memory, uint32_t group, bool muted)
{
    memory.groupMuted[group] = muted ? 1 : 0;
    if (memory.constant == nullptr)
        return;
    // Plug-ins learn that their input is silent.
    for (uint32_t e = 0; e < memory.constant->effectCount && e < memory.effects.size(); ++e)
    {
        const EffectConstant& effect = memory.constant->effects[e];
        // Kit units and the mixer's own effects have no such state flag, so only plug-ins are
        // told.
        if (effect.groupConstantIndex == group && effect.type >= kMixerEffectFirstPlugin)
            SetAudioEffectStateFlag(memory.effects[e].dsp, kAudioEffectStateMuted, muted);
    }
}

void ApplyMuteSolo(const AudioMixerConstant& constant, AudioMixerMemory& memory)
{
    // Computed for the whole tree first, because solo on one group decides the state of others.
    std::vector<bool> muted;
    ComputeGroupMuteStates(constant, muted);
    for (uint32_t g = 0; g < constant.groupCount; ++g)
        SetGroupMuted(memory, g, muted[g]);
}
}
