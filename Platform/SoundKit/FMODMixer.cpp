// The mixer's render of a block: the unit graph planned in render order,
// each voice read from its sound, resampled, and placed with its gains.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <samplerate.h>

#include "Platform/SoundKit/FMODKitInternal.h"

namespace FMOD
{
// Copies the unit's subtree into the plan, in render order; its node's index.
size_t SystemImpl::PlanUnit(DSPImpl* unit, int depth, uint64_t blockStart)
{
    // A unit that feeds several others (a dry path beside an effect) is
    // planned and rendered once: its voices and effect state advance once.
    if (unit->plannedIn == planSerial && !plan[unit->plannedNode].open)
    {
        ++plan[unit->plannedNode].uses;
        return unit->plannedNode;
    }
    const size_t index = planCount++;
    unit->plannedIn = planSerial;
    unit->plannedNode = index;
    if (index == plan.size())
        plan.emplace_back();
    else
        plan[index].Reset();
    plan[index].uses = 1;
    plan[index].open = true;
    plan[index].unit = unit;
    plan[index].kind = unit->kind;
    plan[index].read = unit->description.read;
    plan[index].effect = unit->effect;
    plan[index].bypass = unit->bypass;
    if (!unit->active || depth >= kMaxGraphDepth || (unit == reverbUnit && !reverbLive))
    {
        plan[index].silent = true;
        plan[index].open = false;
        return index;
    }
    if (unit->kind == kDSPGroupHead)
        plan[index].gain = unit->group->mute ? 0.0f : unit->group->volume;
    for (size_t i = 0; i < unit->inputs.size(); ++i)
    {
        const size_t input = PlanUnit(unit->inputs[i], depth + 1, blockStart);
        plan[index].inputs.push_back(input);
        plan[index].inputMix.push_back(unit->inputLinks[i]->mix);
    }
    if (unit->group != nullptr && unit == unit->group->target)
        for (ChannelImpl* channel : TakenSlots())
            if (channel->group == unit->group && channel->state == kChannelPlaying)
                PlanChannel(*channel, index, depth, blockStart);
    plan[index].open = false;
    return index;
}

void SystemImpl::PlanChannel(ChannelImpl& channel, size_t nodeIndex, int depth, uint64_t blockStart)
{
    if (channel.paused)
        return;
    if (channel.unit == nullptr && (channel.sound->lengthFrames == 0 || channel.sound->data == nullptr))
        return;
    const unsigned int frames = bufferLength;
    const uint64_t start = (static_cast<uint64_t>(channel.delayHi[FMOD_DELAYTYPE_DSPCLOCK_START]) << 32) |
                           channel.delayLo[FMOD_DELAYTYPE_DSPCLOCK_START];
    const uint64_t end = (static_cast<uint64_t>(channel.delayHi[FMOD_DELAYTYPE_DSPCLOCK_END]) << 32) |
                         channel.delayLo[FMOD_DELAYTYPE_DSPCLOCK_END];
    if (start >= blockStart + frames)
        return;
    VoiceJob job;
    job.slot = &channel;
    job.sound = channel.sound;
    if (channel.unit != nullptr)
        job.unitNode = PlanUnit(channel.unit, depth + 1, blockStart);
    job.generation = channel.generation;
    job.mode = channel.mode;
    job.rate = channel.frequency;
    for (const ChannelGroupImpl* g = channel.group; g != nullptr; g = g->parent)
        job.rate *= g->pitch;
    job.step = job.rate / sampleRate;
    if ((channel.mode & FMOD_3D) != 0)
    {
        job.is3D = true;
        job.position3D = channel.position3D;
        job.velocity3D = channel.velocity3D;
        job.minDistance = channel.minDistance;
        job.maxDistance = channel.maxDistance;
        job.spread = channel.spread;
        job.panLevel = std::max(0.0f, std::min(1.0f, channel.panLevel));
        job.dopplerLevel = channel.dopplerLevel;
        job.distanceGain = channel.distanceGain;
    }
    job.gain = channel.mute || channel.group->mute ? 0.0f : channel.volume;
    job.direct = GainOfMillibel(static_cast<float>(channel.reverb.Direct));
    job.reverbSend = reverbLive ? GainOfMillibel(static_cast<float>(channel.reverb.Room)) : 0.0f;
    job.pan = channel.pan;
    job.position = channel.position;
    job.first = start > blockStart ? static_cast<unsigned int>(start - blockStart) : 0;
    unsigned int last = frames;
    if (end != 0 && end < blockStart + frames)
        last = end > blockStart ? static_cast<unsigned int>(end - blockStart) : 0;
    job.count = last > job.first ? last - job.first : 0;
    job.endsInBlock = end != 0 && end <= blockStart + frames;
    VoiceState& state = voiceStates[static_cast<size_t>(channel.index)];
    if (state.generation != channel.generation)
    {
        state.generation = channel.generation;
        state.resampling = false;
        state.streamFilled = 0;
    }
    plan[nodeIndex].voices.push_back(jobs.size());
    jobs.push_back(job);
}

// Beyond the real voices a channel is virtual: it moves on without being
// heard. The real voices go to the most important channels (priority 0
// first, 256 last), the earlier planned first among equals, so a channel
// started later with a higher priority takes a voice from a lesser one.
// std::sort works in place: a warm block allocates nothing.
void SystemImpl::ChooseRealVoices()
{
    voiceRank.clear();
    for (size_t i = 0; i < jobs.size(); ++i)
        voiceRank.push_back(i);
    std::sort(voiceRank.begin(), voiceRank.end(), [this](size_t a, size_t b) {
        const int first = jobs[a].slot->priority, second = jobs[b].slot->priority;
        return first != second ? first < second : a < b;
    });
    const size_t real = softwareChannels > 0 ? static_cast<size_t>(softwareChannels) : 0;
    for (size_t rank = 0; rank < voiceRank.size(); ++rank)
        jobs[voiceRank[rank]].virtualVoice = rank >= real;
}

void SystemImpl::RenderNode(size_t index, float* out, unsigned int frames, int depth)
{
    const size_t count = static_cast<size_t>(frames) * outputChannels;
    PlanNode& node = plan[index];
    if (node.kept >= 0)
    {
        const std::vector<float>& kept = keptOutputs[static_cast<size_t>(node.kept)];
        std::copy(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(count), out);
        return;
    }
    RenderNodeOnce(node, out, frames, depth);
    if (node.uses > 1)
    {
        if (keptCount == keptOutputs.size())
            keptOutputs.emplace_back();
        keptOutputs[keptCount].assign(out, out + count);
        node.kept = static_cast<int>(keptCount++);
    }
}

void SystemImpl::RenderNodeOnce(const PlanNode& node, float* out, unsigned int frames, int depth)
{
    const size_t count = static_cast<size_t>(frames) * outputChannels;
    std::fill(out, out + count, 0.0f);
    if (node.silent)
        return;
    float* input = scratch[depth + 1].data();
    for (size_t k = 0; k < node.inputs.size(); ++k)
    {
        // Rendered even at mix 0, so its voices and effects keep time.
        const float mix = node.inputMix[k];
        RenderNode(node.inputs[k], input, frames, depth + 1);
        for (size_t i = 0; i < count; ++i)
            out[i] += input[i] * mix;
    }
    for (size_t job : node.voices)
    {
        VoiceJob& voiceJob = jobs[job];
        if (voiceJob.unitNode == ~size_t(0))
        {
            MixVoice(voiceJob, out, frames);
            continue;
        }
        RenderNode(voiceJob.unitNode, input, frames, depth + 1);
        MixUnitVoice(voiceJob, input, out, frames);
    }
    if (node.bypass)
        return;
    if (node.kind == kDSPCustom && node.read != nullptr)
    {
        std::copy(out, out + count, input);
        node.unit->state.instance = node.unit;
        node.read(&node.unit->state, input, out, frames, outputChannels, outputChannels);
    }
    else if (node.kind == kDSPBuiltin && node.effect != nullptr)
    {
        if (node.unit == reverbUnit)
            for (size_t i = 0; i < count; ++i)
                out[i] += reverbSend[i];
        node.effect->Process(out, frames, outputChannels, sampleRate);
    }
    else if (node.kind == kDSPGroupHead && node.gain != 1.0f)
    {
        for (size_t i = 0; i < count; ++i)
            out[i] *= node.gain;
    }
}

// Reads up to `count` frames of the voice's sound from its feed position
// as floats, wrapping at the end of a looping sound and refilling a user
// stream's decode buffer; fewer only where a sound that does not loop ends.
unsigned int SystemImpl::ReadFrames(VoiceJob& job, VoiceState& state, float* out, unsigned int count)
{
    SoundImpl& sound = *job.sound;
    const bool loop = (job.mode & FMOD_LOOP_NORMAL) != 0;
    const int sc = sound.channels;
    unsigned int done = 0;
    while (done < count)
    {
        if (state.feedFrame >= sound.lengthFrames)
        {
            if (!loop)
                break;
            state.feedFrame = 0;
            if (sound.userStream && sound.pcmSetPos != nullptr)
                sound.pcmSetPos(reinterpret_cast<FMOD_SOUND*>(static_cast<Sound*>(&sound)), 0, 0, FMOD_TIMEUNIT_PCM);
            state.streamFilled = 0;
        }
        unsigned int frame = state.feedFrame;
        if (sound.userStream)
        {
            // The decode buffer holds frames streamBase..streamBase+streamFilled.
            if (state.streamFilled == 0 || frame < state.streamBase || frame >= state.streamBase + state.streamFilled)
            {
                state.streamBase = frame;
                state.streamFilled = sound.streamBufferFrames;
                std::fill(sound.data, sound.data + sound.dataBytes, 0);
                sound.pcmRead(reinterpret_cast<FMOD_SOUND*>(static_cast<Sound*>(&sound)), sound.data,
                              static_cast<unsigned int>(sound.dataBytes));
            }
            frame -= state.streamBase;
        }
        for (int c = 0; c < sc; ++c)
            out[static_cast<size_t>(done) * sc + c] = ReadSample(sound, frame, c);
        ++state.feedFrame;
        ++done;
    }
    return done;
}

namespace
{
const unsigned int kFeedFrames = 256;

long FeedResampler(void* data, float** frames)
{
    VoiceState& state = *static_cast<VoiceState*>(data);
    VoiceJob& job = *state.job;
    state.feed.resize(static_cast<size_t>(kFeedFrames) * job.sound->channels);
    *frames = state.feed.data();
    return static_cast<long>(job.sound->system->ReadFrames(job, state, state.feed.data(), kFeedFrames));
}
}

// A voice plays at its sound's rate x pitch (the channel's frequency) times
// its groups' pitch; libsamplerate converts that to the output rate. At the
// output rate itself frames are copied as they are.
unsigned int SystemImpl::RenderVoice(VoiceJob& job, VoiceState& state, float* out, unsigned int count)
{
    SoundImpl& sound = *job.sound;
    if (PlaysBackwards(job))
        return RenderBackwards(job, state, out, count);
    if (!(job.rate > 0.0))
    {
        // A stopped voice: silence, and no progress.
        state.resampling = false;
        state.feedFrame = static_cast<unsigned int>(job.position);
        std::fill(out, out + static_cast<size_t>(count) * sound.channels, 0.0f);
        return count;
    }
    const double ratio = std::min(256.0, std::max(1.0 / 256.0, sampleRate / job.rate));
    if (job.rate == sampleRate)
    {
        state.resampling = false;
        state.feedFrame = static_cast<unsigned int>(job.position);
        return ReadFrames(job, state, out, count);
    }
    if (state.resampler == nullptr || state.resamplerChannels != sound.channels)
    {
        if (state.resampler != nullptr)
            src_delete(state.resampler);
        int error = 0;
        state.resampler = src_callback_new(&FeedResampler, SRC_SINC_FASTEST, sound.channels, &error, &state);
        state.resamplerChannels = sound.channels;
        state.resampling = false;
        if (state.resampler == nullptr)
            return 0;
    }
    if (!state.resampling)
    {
        src_reset(state.resampler);
        state.feedFrame = static_cast<unsigned int>(job.position);
        state.resampling = true;
    }
    state.job = &job;
    const long made = src_callback_read(state.resampler, ratio, static_cast<long>(count), out);
    state.job = nullptr;
    return made > 0 ? static_cast<unsigned int>(made) : 0;
}

// A negative rate reads the sound from the voice's position towards its
// first frame, between each two frames linearly; the converter is not used,
// so it starts afresh when the rate turns positive again. A loop's last frame
// leads into its first, a one-shot ends after its first frame.
unsigned int SystemImpl::RenderBackwards(VoiceJob& job, VoiceState& state, float* out, unsigned int count)
{
    const SoundImpl& sound = *job.sound;
    const bool loop = (job.mode & FMOD_LOOP_NORMAL) != 0;
    const int sc = sound.channels;
    const unsigned int length = sound.lengthFrames;
    const double step = -job.step;
    state.resampling = false;
    double pos = std::min(job.position, static_cast<double>(length - 1));
    unsigned int done = 0;
    for (; done < count; ++done, pos -= step)
    {
        if (pos < 0.0)
        {
            if (!loop)
                break;
            pos = WrappedVoicePosition(pos, length);
        }
        const unsigned int frame = static_cast<unsigned int>(pos);
        const float t = static_cast<float>(pos - frame);
        const unsigned int next = frame + 1 < length ? frame + 1 : (loop ? 0 : frame);
        for (int c = 0; c < sc; ++c)
        {
            const float a = ReadSample(sound, frame, c);
            out[static_cast<size_t>(done) * sc + c] = a + (ReadSample(sound, next, c) - a) * t;
        }
    }
    return done;
}

// Streams are read forward only; a negative rate on one is a stopped voice.
bool SystemImpl::PlaysBackwards(const VoiceJob& job)
{
    return job.rate < 0.0 && !job.sound->userStream;
}

// A loop's position carried past either end back into the sound.
double SystemImpl::WrappedVoicePosition(double pos, unsigned int length)
{
    pos = std::fmod(pos, static_cast<double>(length));
    return pos < 0.0 ? pos + length : pos;
}

void SystemImpl::VoiceGains(VoiceJob& job, float& left, float& right)
{
    // 2D: the pan balances the sides linearly (centre: both at 1); 3D blends
    // that with the placed gains by the pan level, and moves the pitch.
    left = job.pan > 0.0f ? 1.0f - job.pan : 1.0f;
    right = job.pan < 0.0f ? 1.0f + job.pan : 1.0f;
    if (job.is3D)
    {
        const Spatial placed = Spatialize(job, plan3D);
        const float level = job.panLevel;
        left = (1.0f - level) * left + level * placed.attenuation * placed.left;
        right = (1.0f - level) * right + level * placed.attenuation * placed.right;
        job.rate *= 1.0 + level * (placed.doppler - 1.0);
        job.step = job.rate / sampleRate;
    }
}

void SystemImpl::PlaceVoiceFrames(const VoiceJob& job, const float* frames, int sc, unsigned int made, float left, float right, float* out,
                                  VoiceState& state)
{
    const int oc = outputChannels;
    for (unsigned int i = 0; i < made; ++i)
    {
        const float* frame = &frames[static_cast<size_t>(i) * sc];
        float* to = &out[static_cast<size_t>(job.first + i) * oc];
        for (int o = 0; o < oc; ++o)
        {
            float v;
            if (sc == 1)
                v = frame[0];
            else if (oc == 1)
            {
                v = 0.0f;
                for (int c = 0; c < sc; ++c)
                    v += frame[c];
                v /= static_cast<float>(sc);
            }
            else if (o < sc)
                v = frame[o];
            else
                continue;
            const float panGain = oc >= 2 ? (o == 0 ? left : o == 1 ? right : 1.0f) : 1.0f;
            const float added = v * job.gain * panGain;
            to[o] += added * job.direct;
            if (job.reverbSend > 0.0f)
                reverbSend[static_cast<size_t>(job.first + i) * oc + o] += added * job.reverbSend;
            state.output[static_cast<size_t>(job.first + i) * oc + o] = added * job.direct;
        }
    }
}

void SystemImpl::MixUnitVoice(VoiceJob& job, const float* rendered, float* out, unsigned int frames)
{
    VoiceState& state = voiceStates[static_cast<size_t>(job.slot->index)];
    state.output.assign(static_cast<size_t>(frames) * static_cast<size_t>(outputChannels), 0.0f);
    state.outputClock = dspClock.load();
    float left, right;
    VoiceGains(job, left, right);
    if (!job.virtualVoice && job.count > 0)
        PlaceVoiceFrames(job, rendered + static_cast<size_t>(job.first) * outputChannels, outputChannels, job.count, left, right, out, state);
    job.position += job.count; // frames played, at the output rate
}

void SystemImpl::MixVoice(VoiceJob& job, float* out, unsigned int frames)
{
    SoundImpl& sound = *job.sound;
    const bool loop = (job.mode & FMOD_LOOP_NORMAL) != 0;
    VoiceState& state = voiceStates[static_cast<size_t>(job.slot->index)];
    state.output.assign(static_cast<size_t>(frames) * static_cast<size_t>(outputChannels), 0.0f);
    state.outputClock = dspClock.load();
    float left, right;
    VoiceGains(job, left, right);
    if (job.virtualVoice)
    {
        state.resampling = false;
        double pos = job.position + job.step * job.count;
        if (pos >= sound.lengthFrames || pos < 0.0)
        {
            job.finished = !loop;
            pos = loop ? WrappedVoicePosition(pos, sound.lengthFrames) : (pos < 0.0 ? 0.0 : sound.lengthFrames);
        }
        job.position = pos;
        return;
    }
    if (job.count == 0)
        return;
    const int sc = sound.channels;
    voice.resize(static_cast<size_t>(frames) * sc);
    const unsigned int made = RenderVoice(job, state, voice.data(), job.count);
    job.finished = made < job.count && !loop;
    PlaceVoiceFrames(job, voice.data(), sc, made, left, right, out, state);
    if (state.resampling || PlaysBackwards(job))
    {
        double pos = job.position + job.step * made;
        if (loop && (pos >= sound.lengthFrames || pos < 0.0))
            pos = WrappedVoicePosition(pos, sound.lengthFrames);
        job.position = std::max(0.0, std::min(pos, static_cast<double>(sound.lengthFrames)));
    }
    else
        job.position = state.feedFrame;
}
}
