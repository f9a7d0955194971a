// The kit's sounds, channels, channel groups and DSP units.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "Platform/SoundKit/FMODKitInternal.h"

namespace
{
// Every channel call but the user data answers 36 once the channel ended.
#define KIT_CHANNEL_LIVE()                                         \
    ChannelImpl* c = Impl(this);                                   \
    std::lock_guard<std::mutex> guard(c->system->lock);            \
    if (!c->Live())                                                \
        return FMOD_ERR_INVALID_HANDLE;

// Expands to a whole method body, so a setter is one line with no semicolon. The guard that
// KIT_CHANNEL_LIVE declares lives until the closing brace, so the store happens under the system
// lock and only on a live channel.
#define KIT_CHANNEL_SET(field, value) \
    {                                 \
        KIT_CHANNEL_LIVE();           \
        c->field = (value);           \
        return FMOD_OK;               \
    }

// Entry `index` of a unit's inputs (`inputs` true) or outputs, with the link between them.
FMOD_RESULT PickUnit(FMOD::DSPImpl* unit, bool inputs, int index, FMOD::DSP** out, FMOD::DSPConnection** connection)
{
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *out = nullptr;
    if (connection != nullptr)
        *connection = nullptr;
    // `out` and `connection` are already null here, so a bad index leaves the caller with null
    // pointers and not stale ones.
    const std::vector<FMOD::DSPImpl*>& units = inputs ? unit->inputs : unit->outputs;
    if (index < 0 || index >= static_cast<int>(units.size()))
        return FMOD_ERR_INVALID_PARAM;
    FMOD::DSPImpl* picked = units[static_cast<size_t>(index)];
    *out = picked;
    // Links are kept on the consuming side: `inputLinks` runs parallel to `inputs`, so an input's
    // link is found by the same index. For an output, the picked unit is the consumer, so it is
    // asked for its link from this one.
    if (connection != nullptr)
        *connection = inputs ? unit->inputLinks[static_cast<size_t>(index)] : picked->LinkFrom(unit);
    return FMOD_OK;
}

// Walks depth first from `from` through the inputs, that is, against the flow of sound, and tells
// whether `target` is met. A unit reaches itself, so callers that test before linking also refuse
// a unit as its own input. Reads the input lists, so the caller holds the system lock.
bool ReachesUnit(const FMOD::DSPImpl* from, const FMOD::DSPImpl* target, int depth)
{
    if (from == target)
        return true;
    // Bounds the recursion. Callers take true as "do not link", so giving up this way refuses the
    // link and does not risk a loop.
    if (depth > 64)
        return true; // treat a graph this deep as a cycle
    for (const FMOD::DSPImpl* input : from->inputs)
        if (ReachesUnit(input, target, depth + 1))
            return true;
    return false;
}
}

namespace FMOD
{
// --- Sound ----------------------------------------------------------------------------------------

FMOD_RESULT Sound::release()
{
    SoundImpl* s = Impl(this);
    SystemImpl* system = s->system;
    // Channels of the sound are stopped first, before this method takes the lock and while the
    // sound is still in the system's list.
    system->StopChannelsOf(s);
    // The recordings, the list entry and the burial are handled under one hold of the lock, so no
    // other holder of it finds the sound half removed.
    std::lock_guard<std::mutex> guard(system->lock);
    system->StopRecordingsOf(s);
    system->sounds.erase(std::remove(system->sounds.begin(), system->sounds.end(), s), system->sounds.end());
    // Last use of `s`: from here the system decides when the object goes, and the caller's handle
    // is spent.
    system->Bury(s);
    return FMOD_OK;
}

FMOD_RESULT Sound::getSystemObject(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = Impl(this)->system;
    return FMOD_OK;
}

// The data are one contiguous block, so a range never wraps: the second
// region stays empty.
FMOD_RESULT Sound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1, unsigned int* len2)
{
    SoundImpl* s = Impl(this);
    if (ptr1 == nullptr || len1 == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (s->openState != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    // Streams have no complete block of samples in memory to point into.
    if (s->userStream || (s->mode & FMOD_CREATESTREAM) != 0)
        return FMOD_ERR_FORMAT;
    // This check also keeps `dataBytes - offset` below from wrapping. A range past the end is
    // shortened, not refused: with 1000 bytes, offset 900 and length 200 give a `len1` of 100.
    if (offset >= s->dataBytes || s->data == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *ptr1 = s->data + offset;
    *len1 = static_cast<unsigned int>(std::min<size_t>(length, s->dataBytes - offset));
    if (ptr2 != nullptr)
        *ptr2 = nullptr;
    if (len2 != nullptr)
        *len2 = 0;
    return FMOD_OK;
}

FMOD_RESULT Sound::unlock(void* ptr1, void*, unsigned int, unsigned int)
{
    // lock hands out a pointer straight into the sound's data, so whatever the caller wrote is
    // already in place and there is nothing to copy back. Only a null pointer is refused.
    return ptr1 == nullptr ? FMOD_ERR_INVALID_PARAM : FMOD_OK;
}

FMOD_RESULT Sound::getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype)
{
    SoundImpl* s = Impl(this);
    if (length == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (s->openState != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    // Milliseconds are worked out in double and cut to a whole number: 22050 frames at 44100 Hz
    // give 500. A sound without a positive frequency has a length of 0 ms, which avoids the
    // division. Other units are refused.
    switch (lengthtype)
    {
        case FMOD_TIMEUNIT_PCM: *length = s->lengthFrames; return FMOD_OK;
        case FMOD_TIMEUNIT_PCMBYTES: *length = static_cast<unsigned int>(s->lengthFrames * s->FrameBytes()); return FMOD_OK;
        case FMOD_TIMEUNIT_MS:
            *length = s->frequency > 0.0f ? static_cast<unsigned int>(s->lengthFrames * 1000.0 / s->frequency) : 0;
            return FMOD_OK;
        default: return FMOD_ERR_INVALID_PARAM;
    }
}

// Each output is optional. Unlike getLength, this answers without looking at the open state.
FMOD_RESULT Sound::getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits)
{
    SoundImpl* s = Impl(this);
    if (type != nullptr)
        *type = s->type;
    if (format != nullptr)
        *format = s->format;
    if (channels != nullptr)
        *channels = s->channels;
    if (bits != nullptr)
        *bits = s->bits;
    return FMOD_OK;
}

// Only the frequency belongs to the sound; volume 1, centre pan and priority 128 are the same for
// every sound.
FMOD_RESULT Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    SoundImpl* s = Impl(this);
    if (frequency != nullptr)
        *frequency = s->frequency;
    if (volume != nullptr)
        *volume = 1.0f;
    if (pan != nullptr)
        *pan = 0.0f;
    if (priority != nullptr)
        *priority = 128;
    return FMOD_OK;
}

FMOD_RESULT Sound::getNumSubSounds(int* numsubsounds)
{
    if (numsubsounds == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *numsubsounds = 0; // no reader here makes containers
    return FMOD_OK;
}

// getNumSubSounds reports zero, so no index can be valid: the output is cleared and the call fails
// for any argument.
FMOD_RESULT Sound::getSubSound(int, Sound** subsound)
{
    if (subsound != nullptr)
        *subsound = nullptr;
    return FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT Sound::getOpenState(FMOD_OPENSTATE* openstate, unsigned int* percentbuffered, bool* starving, bool* diskbusy)
{
    SoundImpl* s = Impl(this);
    std::lock_guard<std::mutex> guard(s->system->lock);
    if (openstate != nullptr)
        *openstate = s->openState;
    // There is no partial progress: a sound is at 100 once ready and at 0 in any other state, a
    // failed open included.
    if (percentbuffered != nullptr)
        *percentbuffered = s->openState == FMOD_OPENSTATE_READY ? 100 : 0;
    if (starving != nullptr)
        *starving = false;
    if (diskbusy != nullptr)
        *diskbusy = false;
    return FMOD_OK;
}

FMOD_RESULT Sound::getMode(FMOD_MODE* mode)
{
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mode = Impl(this)->mode;
    return FMOD_OK;
}

FMOD_RESULT Sound::setMode(FMOD_MODE mode)
{
    SoundImpl* s = Impl(this);
    std::lock_guard<std::mutex> guard(s->system->lock);
    // Only the two loop bits can change after creation. Both are cleared before the new ones are
    // merged in, so an old loop setting does not linger beside the new one. A mode with neither
    // bit changes nothing and still answers FMOD_OK. Channels have a mode of their own, which is
    // not touched here.
    if ((mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL)) != 0)
        s->mode = (s->mode & ~static_cast<FMOD_MODE>(FMOD_LOOP_OFF | FMOD_LOOP_NORMAL)) | (mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL));
    return FMOD_OK;
}

FMOD_RESULT Sound::setUserData(void* userdata)
{
    Impl(this)->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Sound::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = Impl(this)->userData;
    return FMOD_OK;
}

// --- Channel --------------------------------------------------------------------------------------

FMOD_RESULT Channel::stop()
{
    ChannelImpl* c = Impl(this);
    {
        std::lock_guard<std::mutex> guard(c->system->lock);
        // Tests for a free slot, not for Live(): a channel in the ended state whose slot is still
        // taken passes and goes on to EndChannel.
        if (c->state == kChannelFree)
            return FMOD_ERR_INVALID_HANDLE;
    }
    // The guard's block has closed, so EndChannel is entered without this thread holding the lock.
    c->system->EndChannel(*c);
    return FMOD_OK;
}

// A voice resumes with its distance gain asked first, so the mixer never
// plays it at a gain it was not asked for.
FMOD_RESULT Channel::setPaused(bool paused)
{
    ChannelImpl* c = Impl(this);
    {
        std::lock_guard<std::mutex> guard(c->system->lock);
        if (!c->Live())
            return FMOD_ERR_INVALID_HANDLE;
        // Pausing, or resuming a channel that is not paused, only needs the flag. A real resume,
        // from paused to running, falls through to the gain refresh.
        if (paused || !c->paused)
        {
            c->paused = paused;
            return FMOD_OK;
        }
    }
    // The flag is still set at this point and the lock has been let go. The refresh's result is
    // the answer to the caller, so a resume can fail here.
    return c->system->RefreshDistanceGains(c, true);
}
// These setters store their argument as given, without a range check; compare setPan, which
// clamps, and setFrequency, which refuses.
FMOD_RESULT Channel::setVolume(float volume) KIT_CHANNEL_SET(volume, volume)
FMOD_RESULT Channel::setMute(bool mute) KIT_CHANNEL_SET(mute, mute)
FMOD_RESULT Channel::setPriority(int priority) KIT_CHANNEL_SET(priority, priority)
FMOD_RESULT Channel::set3DSpread(float angle) KIT_CHANNEL_SET(spread, angle)
FMOD_RESULT Channel::set3DPanLevel(float level) KIT_CHANNEL_SET(panLevel, level)
FMOD_RESULT Channel::set3DDopplerLevel(float level) KIT_CHANNEL_SET(dopplerLevel, level)
FMOD_RESULT Channel::setCallback(FMOD_CHANNEL_CALLBACK callback) KIT_CHANNEL_SET(callback, callback)

FMOD_RESULT Channel::getPaused(bool* paused)
{
    KIT_CHANNEL_LIVE();
    if (paused == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *paused = c->paused;
    return FMOD_OK;
}

FMOD_RESULT Channel::getVolume(float* volume)
{
    KIT_CHANNEL_LIVE();
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *volume = c->volume;
    return FMOD_OK;
}

FMOD_RESULT Channel::getMute(bool* mute)
{
    KIT_CHANNEL_LIVE();
    if (mute == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mute = c->mute;
    return FMOD_OK;
}

// Accepts -1000000 to 1000000 inclusive, zero too. The test is a negated `<=`, so NaN, for which
// every comparison is false, is refused as well.
FMOD_RESULT Channel::setFrequency(float frequency)
{
    KIT_CHANNEL_LIVE();
    // Negative: the sound plays backwards.
    if (!(std::fabs(frequency) <= 1.0e6f))
        return FMOD_ERR_INVALID_PARAM;
    c->frequency = frequency;
    return FMOD_OK;
}

FMOD_RESULT Channel::getFrequency(float* frequency)
{
    KIT_CHANNEL_LIVE();
    if (frequency == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *frequency = c->frequency;
    return FMOD_OK;
}

FMOD_RESULT Channel::setPan(float pan)
{
    KIT_CHANNEL_LIVE();
    // Out of range values are clamped, not refused: 1.5 is stored as 1 and -3 as -1.
    c->pan = std::max(-1.0f, std::min(1.0f, pan));
    return FMOD_OK;
}

FMOD_RESULT Channel::setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo)
{
    // Taken before the channel is looked at, so a failure set with FailNextCall is answered even
    // on an ended channel, and nothing has changed when it is. FMOD_OK is zero, so the branch is
    // entered only for a real failure.
    if (FMOD_RESULT injected = TakeInjectedFailure("Channel::setDelay"))
        return injected;
    KIT_CHANNEL_LIVE();
    // The type indexes `delayHi` and `delayLo`, so it must be in range before either array is
    // touched.
    if (delaytype < 0 || delaytype >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    // Both halves of the time are stored under one hold of the lock, so another holder cannot pair
    // a new high word with an old low one.
    c->delayHi[delaytype] = delayhi;
    c->delayLo[delaytype] = delaylo;
    return FMOD_OK;
}

FMOD_RESULT Channel::getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo)
{
    KIT_CHANNEL_LIVE();
    if (delaytype < 0 || delaytype >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    if (delayhi != nullptr)
        *delayhi = c->delayHi[delaytype];
    if (delaylo != nullptr)
        *delaylo = c->delayLo[delaytype];
    return FMOD_OK;
}

FMOD_RESULT Channel::setPosition(unsigned int position, FMOD_TIMEUNIT postype)
{
    if (FMOD_RESULT injected = TakeInjectedFailure("Channel::setPosition"))
        return injected;
    // `sound` and `frames` are declared outside the locked block because the seek callback needs
    // them after the lock is let go.
    SoundImpl* sound = nullptr;
    double frames;
    {
        KIT_CHANNEL_LIVE();
        sound = c->sound;
        if (sound == nullptr)
        {
            // A played unit: its count of frames played, at the output rate.
            if (postype != FMOD_TIMEUNIT_PCM && postype != FMOD_TIMEUNIT_MS)
                return FMOD_ERR_INVALID_PARAM;
            // Milliseconds use the channel's frequency, as a unit has no sound to ask: 500 ms at
            // 48000 gives 24000. There is no length to check against, and the generation stays as
            // it is.
            c->position = postype == FMOD_TIMEUNIT_PCM ? position : position * static_cast<double>(c->frequency) / 1000.0;
            return FMOD_OK;
        }
        // Milliseconds are converted with the sound's own frequency, not the channel's, so the
        // same time names the same frame whatever speed the channel plays at: 500 ms in a 44100 Hz
        // sound is frame 22050.
        if (postype == FMOD_TIMEUNIT_PCM)
            frames = position;
        else if (postype == FMOD_TIMEUNIT_MS)
            frames = position * static_cast<double>(sound->frequency) / 1000.0;
        else
            return FMOD_ERR_INVALID_PARAM;
        // A position equal to the length is accepted; only one beyond it is refused, before
        // anything has changed.
        if (frames > sound->lengthFrames)
            return FMOD_ERR_INVALID_POSITION;
        // Position and generation change under the same hold of the lock. The new generation also
        // makes CurrentRecent drop the frames kept from before the seek.
        c->position = frames;
        ++c->generation; // the mixer restarts the voice here
    }
    // The user's seek runs without the kit lock: it may call the kit.
    if (sound->userStream && sound->pcmSetPos != nullptr)
        sound->pcmSetPos(reinterpret_cast<FMOD_SOUND*>(static_cast<Sound*>(sound)), 0, static_cast<unsigned int>(frames), FMOD_TIMEUNIT_PCM);
    return FMOD_OK;
}

FMOD_RESULT Channel::getPosition(unsigned int* position, FMOD_TIMEUNIT postype)
{
    KIT_CHANNEL_LIVE();
    if (position == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Mirrors setPosition: a played unit's milliseconds come from the channel's frequency, a
    // sound's from the sound's own. Fractions of a frame or millisecond are cut off, and without a
    // positive frequency the answer is 0.
    if (postype == FMOD_TIMEUNIT_PCM)
        *position = static_cast<unsigned int>(c->position);
    else if (postype == FMOD_TIMEUNIT_MS)
        *position = c->frequency > 0.0f && c->unit != nullptr ? static_cast<unsigned int>(c->position * 1000.0 / c->frequency)
                    : c->sound != nullptr && c->sound->frequency > 0.0f ? static_cast<unsigned int>(c->position * 1000.0 / c->sound->frequency)
                                                                       : 0;
    else
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

FMOD_RESULT Channel::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    KIT_CHANNEL_LIVE();
    if (prop == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // The whole structure is copied, so the caller's need not outlive the call.
    c->reverb = *prop;
    return FMOD_OK;
}

FMOD_RESULT Channel::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    KIT_CHANNEL_LIVE();
    if (prop == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *prop = c->reverb;
    return FMOD_OK;
}

FMOD_RESULT Channel::setChannelGroup(ChannelGroup* channelgroup)
{
    KIT_CHANNEL_LIVE();
    // A null group means the master group, so a channel is not left without one. Groups keep no
    // list of their channels; this pointer is the only record, and getNumChannels and getChannel
    // find members by scanning the slots for it.
    c->group = channelgroup != nullptr ? Impl(channelgroup) : c->system->master;
    return FMOD_OK;
}

FMOD_RESULT Channel::getChannelGroup(ChannelGroup** channelgroup)
{
    KIT_CHANNEL_LIVE();
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *channelgroup = c->group;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    if (FMOD_RESULT injected = TakeInjectedFailure("Channel::set3DAttributes"))
        return injected;
    KIT_CHANNEL_LIVE();
    // The channel's own mode is tested, not the sound's. For a played unit that mode can be
    // changed with setMode, so the same channel may be refused now and accepted later.
    if ((c->mode & FMOD_3D) == 0)
        return FMOD_ERR_NEEDS3D;
    // Either vector may be null, which keeps the value set before.
    if (pos != nullptr)
        c->position3D = *pos;
    if (vel != nullptr)
        c->velocity3D = *vel;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    KIT_CHANNEL_LIVE();
    // Equal distances are accepted, as is a minimum of zero. On refusal both old distances stay.
    if (mindistance < 0.0f || maxdistance < mindistance)
        return FMOD_ERR_INVALID_PARAM;
    c->minDistance = mindistance;
    c->maxDistance = maxdistance;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume)
{
    KIT_CHANNEL_LIVE();
    // Equal angles are accepted, which leaves no zone between inside and outside. The angles are
    // checked only against each other, the outside volume against 0 to 1.
    if (insideconeangle > outsideconeangle || outsidevolume < 0.0f || outsidevolume > 1.0f)
        return FMOD_ERR_INVALID_PARAM;
    c->coneInside = insideconeangle;
    c->coneOutside = outsideconeangle;
    c->coneOutsideVolume = outsidevolume;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    KIT_CHANNEL_LIVE();
    if (orientation == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    c->coneOrientation = *orientation;
    return FMOD_OK;
}

FMOD_RESULT Channel::isPlaying(bool* isplaying)
{
    if (isplaying == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // KIT_CHANNEL_LIVE is not used here, because it would return before `isplaying` is written. An
    // ended channel must set false and also answer the invalid handle error. One guard covers both
    // Live() calls, so the two answers agree.
    ChannelImpl* c = Impl(this);
    std::lock_guard<std::mutex> guard(c->system->lock);
    *isplaying = c->Live();
    return c->Live() ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

// Frames from before the voice's last start or seek are not its output.
static WaveRing& CurrentRecent(ChannelImpl& c)
{
    // The ring remembers which generation its frames belong to. After a seek moves the channel
    // from generation 4 to 5, a ring still marked 4 is emptied and marked 5 by the first query.
    // The caller must hold the system lock.
    if (c.recent.generation != c.generation)
    {
        c.recent.Clear();
        c.recent.generation = c.generation;
    }
    return c.recent;
}

FMOD_RESULT Channel::getWaveData(float* wavearray, int numvalues, int channeloffset)
{
    KIT_CHANNEL_LIVE();
    return QueryWaveData(CurrentRecent(*c), c->system->outputChannels, wavearray, numvalues, channeloffset);
}

FMOD_RESULT Channel::getSpectrum(float* spectrumarray, int numvalues, int channeloffset, FMOD_DSP_FFT_WINDOW windowtype)
{
    KIT_CHANNEL_LIVE();
    return QuerySpectrum(CurrentRecent(*c), c->system->outputChannels, spectrumarray, numvalues, channeloffset, windowtype);
}

FMOD_RESULT Channel::setMode(FMOD_MODE mode)
{
    KIT_CHANNEL_LIVE();
    // The same replacement of loop bits as in Sound::setMode, but for this channel alone: the
    // sound and its other channels keep theirs. For a played unit, the dimension bits set below
    // also decide whether set3DAttributes accepts the channel.
    if ((mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL)) != 0)
        c->mode = (c->mode & ~static_cast<FMOD_MODE>(FMOD_LOOP_OFF | FMOD_LOOP_NORMAL)) | (mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL));
    // A sound's channel keeps its sound's dimensions; a played unit has none of its own.
    if (c->unit != nullptr && (mode & (FMOD_2D | FMOD_3D)) != 0)
        c->mode = (c->mode & ~static_cast<FMOD_MODE>(FMOD_2D | FMOD_3D)) | (mode & (FMOD_2D | FMOD_3D));
    return FMOD_OK;
}

FMOD_RESULT Channel::getMode(FMOD_MODE* mode)
{
    KIT_CHANNEL_LIVE();
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mode = c->mode;
    return FMOD_OK;
}

FMOD_RESULT Channel::getCurrentSound(Sound** sound)
{
    // A channel that plays a unit has no sound, so it yields null together with FMOD_OK.
    KIT_CHANNEL_LIVE();
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *sound = c->sound;
    return FMOD_OK;
}

// The user data stay reachable while the end callback runs.
FMOD_RESULT Channel::setUserData(void* userdata)
{
    ChannelImpl* c = Impl(this);
    std::lock_guard<std::mutex> guard(c->system->lock);
    if (c->state == kChannelFree)
        return FMOD_ERR_INVALID_HANDLE;
    c->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Channel::getUserData(void** userdata)
{
    ChannelImpl* c = Impl(this);
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(c->system->lock);
    if (c->state == kChannelFree)
        return FMOD_ERR_INVALID_HANDLE;
    *userdata = c->userData;
    return FMOD_OK;
}

// --- Channel groups ---------------------------------------------------------------------------------

// The group's channels and child groups move to the master group.
FMOD_RESULT ChannelGroup::release()
{
    ChannelGroupImpl* g = Impl(this);
    // Held apart from `g`: the guard refers to the system's mutex, which is unlocked after `g` has
    // been deleted.
    SystemImpl* s = g->system;
    std::lock_guard<std::mutex> guard(s->lock);
    // The master group takes in what other groups leave behind, so it cannot be released itself.
    if (g == s->master)
        return FMOD_ERR_INVALID_PARAM;
    // Goes over every taken slot, whether or not it is live, so that no channel is left pointing
    // at the group deleted below.
    for (ChannelImpl* channel : s->TakenSlots())
        if (channel->group == g)
            channel->group = s->master;
    // The group tree and the unit graph describe the same structure and must change together: each
    // child gets a new parent, an entry in the master's list, and a link from its head into the
    // master's target.
    for (ChannelGroupImpl* child : g->children)
    {
        s->Disconnect(g->target, child->head);
        child->parent = s->master;
        s->master->children.push_back(child);
        s->Connect(s->master->target, child->head);
    }
    // Without this the parent's `children` would keep a pointer to the deleted group, which
    // getGroup would hand out.
    if (g->parent != nullptr)
    {
        std::vector<ChannelGroupImpl*>& siblings = g->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), g), siblings.end());
    }
    // Units between head and target (added with addDSP) stay alive, unplugged.
    for (DSPImpl* unit : {g->head, g->target})
    {
        // False means the neighbours are not joined, unlike the true that DSP::remove passes. The
        // children were relinked above, so this path has nothing left to carry.
        s->Unchain(unit, false);
        s->units.erase(std::remove(s->units.begin(), s->units.end(), unit), s->units.end());
        s->Bury(unit);
    }
    s->groups.erase(std::remove(s->groups.begin(), s->groups.end(), g), s->groups.end());
    // The group object goes at once, whereas its two units were handed to Bury. The group's handle
    // is invalid from here on.
    delete g;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setVolume(float volume)
{
    ChannelGroupImpl* g = Impl(this);
    std::lock_guard<std::mutex> guard(g->system->lock);
    g->volume = volume;
    return FMOD_OK;
}

// Only the master group's output is kept: no caller asks another group.
FMOD_RESULT ChannelGroup::getWaveData(float* wavearray, int numvalues, int channeloffset)
{
    ChannelGroupImpl* g = Impl(this);
    std::lock_guard<std::mutex> guard(g->system->lock);
    if (g != g->system->master)
        return FMOD_ERR_INVALID_PARAM;
    return QueryWaveData(g->system->mixRecent, g->system->outputChannels, wavearray, numvalues, channeloffset);
}

FMOD_RESULT ChannelGroup::getSpectrum(float* spectrumarray, int numvalues, int channeloffset, FMOD_DSP_FFT_WINDOW windowtype)
{
    ChannelGroupImpl* g = Impl(this);
    std::lock_guard<std::mutex> guard(g->system->lock);
    if (g != g->system->master)
        return FMOD_ERR_INVALID_PARAM;
    return QuerySpectrum(g->system->mixRecent, g->system->outputChannels, spectrumarray, numvalues, channeloffset, windowtype);
}

FMOD_RESULT ChannelGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *volume = Impl(this)->volume;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setPitch(float pitch)
{
    ChannelGroupImpl* g = Impl(this);
    std::lock_guard<std::mutex> guard(g->system->lock);
    g->pitch = pitch;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setMute(bool mute)
{
    ChannelGroupImpl* g = Impl(this);
    std::lock_guard<std::mutex> guard(g->system->lock);
    g->mute = mute;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::addGroup(ChannelGroup* group)
{
    if (FMOD_RESULT injected = TakeInjectedFailure("ChannelGroup::addGroup"))
        return injected;
    ChannelGroupImpl* g = Impl(this);
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelGroupImpl* child = Impl(group);
    SystemImpl* s = g->system;
    std::lock_guard<std::mutex> guard(s->lock);
    // If the child's head already reaches this group's head, this group lies under the child. With
    // B inside A, adding A to B finds B's head below A's and is refused. Adding a group to itself
    // is refused by the same test.
    if (child == s->master || ReachesUnit(child->head, g->head, 0))
        return FMOD_ERR_INVALID_PARAM; // would make a loop
    // A group has one parent, so it leaves the old one, in both list and graph, before joining the
    // new. Adding it again to the same parent moves it to the end of that parent's children.
    if (child->parent != nullptr)
    {
        std::vector<ChannelGroupImpl*>& siblings = child->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
        s->Disconnect(child->parent->target, child->head);
    }
    child->parent = g;
    g->children.push_back(child);
    // The child feeds the target, which lies under the units that addDSP puts below the head, so
    // those units process the child's sound too.
    s->Connect(g->target, child->head);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getParentGroup(ChannelGroup** group)
{
    // A group with no parent yields null together with FMOD_OK.
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *group = Impl(this)->parent;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getNumGroups(int* numgroups)
{
    if (numgroups == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *numgroups = static_cast<int>(Impl(this)->children.size());
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getGroup(int index, ChannelGroup** group)
{
    ChannelGroupImpl* g = Impl(this);
    if (group == nullptr || index < 0 || index >= static_cast<int>(g->children.size()))
        return FMOD_ERR_INVALID_PARAM;
    *group = g->children[static_cast<size_t>(index)];
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getNumChannels(int* numchannels)
{
    ChannelGroupImpl* g = Impl(this);
    if (numchannels == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(g->system->lock);
    int count = 0;
    // Counts with the same filter and slot order as getChannel, so the count bounds the indexes
    // valid there. The lock is let go between the two calls, so a channel may end meanwhile and
    // the last index can then fail.
    for (ChannelImpl* channel : g->system->TakenSlots())
        if (channel->Live() && channel->group == g)
            ++count;
    *numchannels = count;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getChannel(int index, Channel** channel)
{
    ChannelGroupImpl* g = Impl(this);
    if (channel == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(g->system->lock);
    // `index` is lowered only for a slot that passes the first two tests, as `&&` stops early.
    // With index 1 the first match sees 1 and leaves 0, and the second match is the answer. A
    // negative index matches nothing and ends in the error.
    for (ChannelImpl* slot : g->system->TakenSlots())
        if (slot->Live() && slot->group == g && index-- == 0)
        {
            *channel = slot;
            return FMOD_OK;
        }
    return FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT ChannelGroup::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = Impl(this)->head;
    return FMOD_OK;
}

// The unit goes right below the head: head -> unit -> what the head had.
FMOD_RESULT ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    ChannelGroupImpl* g = Impl(this);
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DSPImpl* unit = Impl(dsp);
    SystemImpl* s = g->system;
    std::lock_guard<std::mutex> guard(s->lock);
    // The unit must be free: not owned, not played by a channel, and with no links. One already in
    // a chain has to be taken out first, for example with remove.
    if (unit->owned || unit->played || !unit->inputs.empty() || !unit->outputs.empty())
        return FMOD_ERR_INVALID_PARAM;
    // Walks a copy, because Disconnect changes the head's own input list during the loop.
    for (DSPImpl* below : std::vector<DSPImpl*>(g->head->inputs))
    {
        s->Disconnect(g->head, below);
        s->Connect(unit, below);
    }
    // By now the head has no inputs left, so the unit becomes its only one. Adding A and then B
    // gives head -> B -> A -> the rest: the latest unit sits nearest the head and processes last.
    DSPConnectionImpl* link = s->Connect(g->head, unit);
    // Unlike addInput, this also switches the unit on, so no setActive call is needed.
    unit->active = true;
    if (connection != nullptr)
        *connection = link;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getName(char* name, int namelen)
{
    if (name == nullptr || namelen <= 0)
        return FMOD_ERR_INVALID_PARAM;
    // Cuts a long name to fit and still ends it with a zero: "Music" with a `namelen` of 5 arrives
    // as "Musi".
    snprintf(name, static_cast<size_t>(namelen), "%s", Impl(this)->name.c_str());
    return FMOD_OK;
}

// --- DSP units --------------------------------------------------------------------------------------

FMOD_RESULT DSP::release()
{
    DSPImpl* unit = Impl(this);
    SystemImpl* s = unit->system;
    // A unique_lock, since AwaitRenderedBlock takes the lock object itself; a lock_guard could not
    // be released and taken again.
    std::unique_lock<std::mutex> guard(s->lock);
    // Owned units are refused here, in remove and in addDSP alike, so these calls cannot pull them
    // out of the graph.
    if (unit->owned)
        return FMOD_ERR_INVALID_PARAM;
    s->AwaitRenderedBlock(guard); // its read may be running
    s->Unchain(unit, true); // a unit still in a chain leaves it joined
    // No slot may keep a pointer to the unit. Every slot that has it loses it, but only a playing
    // one is turned to ended, and `endsDue` grows by one for each so turned.
    for (ChannelImpl* slot : s->TakenSlots())
        if (slot->unit == unit)
        {
            slot->unit = nullptr;
            if (slot->state == kChannelPlaying)
            {
                slot->state = kChannelEnded; // its end comes with the next update
                ++s->endsDue;
            }
        }
    // Runs after the unit has left its chain and its channels, and while `state` is still valid.
    // The kit lock is held, so this callback must not call kit methods that take it.
    if (unit->description.release != nullptr)
        unit->description.release(&unit->state);
    s->units.erase(std::remove(s->units.begin(), s->units.end(), unit), s->units.end());
    s->Bury(unit);
    return FMOD_OK;
}

FMOD_RESULT DSP::addInput(DSP* target, DSPConnection** connection)
{
    DSPImpl* unit = Impl(this);
    if (target == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* s = unit->system;
    std::lock_guard<std::mutex> guard(s->lock);
    // The target is to feed this unit, so the search starts at the target: if A already has B as
    // an input, B.addInput(A) finds B below A and is refused. A unit given itself is refused too.
    if (ReachesUnit(Impl(target), unit, 0) || Impl(target)->played)
        return FMOD_ERR_INVALID_PARAM; // would make a loop, or feed a channel's unit elsewhere
    DSPConnectionImpl* link = s->Connect(unit, Impl(target));
    if (connection != nullptr)
        *connection = link;
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumInputs(int* numinputs)
{
    if (numinputs == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(Impl(this)->system->lock);
    *numinputs = static_cast<int>(Impl(this)->inputs.size());
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumOutputs(int* numoutputs)
{
    if (numoutputs == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(Impl(this)->system->lock);
    *numoutputs = static_cast<int>(Impl(this)->outputs.size());
    return FMOD_OK;
}

FMOD_RESULT DSP::getInput(int index, DSP** input, DSPConnection** inputconnection)
{
    DSPImpl* unit = Impl(this);
    std::lock_guard<std::mutex> guard(unit->system->lock);
    return PickUnit(unit, true, index, input, inputconnection);
}

FMOD_RESULT DSP::getOutput(int index, DSP** output, DSPConnection** outputconnection)
{
    DSPImpl* unit = Impl(this);
    std::lock_guard<std::mutex> guard(unit->system->lock);
    return PickUnit(unit, false, index, output, outputconnection);
}

FMOD_RESULT DSPConnection::setMix(float volume)
{
    DSPConnectionImpl* link = static_cast<DSPConnectionImpl*>(this);
    // The negated comparison refuses NaN along with negative values, and the second test refuses
    // infinity. Values above 1 are accepted.
    if (!(volume >= 0.0f) || !std::isfinite(volume))
        return FMOD_ERR_INVALID_PARAM;
    // A link has no system of its own to lock, so it is reached through the output unit.
    std::lock_guard<std::mutex> guard(link->output->system->lock);
    link->mix = volume;
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::getMix(float* volume)
{
    DSPConnectionImpl* link = static_cast<DSPConnectionImpl*>(this);
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(link->output->system->lock);
    *volume = link->mix;
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::getInput(DSP** input)
{
    if (input == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *input = static_cast<DSPConnectionImpl*>(this)->input;
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::getOutput(DSP** output)
{
    if (output == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *output = static_cast<DSPConnectionImpl*>(this)->output;
    return FMOD_OK;
}

FMOD_RESULT DSP::disconnectAll(bool inputs, bool outputs)
{
    DSPImpl* unit = Impl(this);
    SystemImpl* s = unit->system;
    std::lock_guard<std::mutex> guard(s->lock);
    // Both loops walk copies, because Disconnect changes the lists. Its first argument is the unit
    // that receives, the second the one that feeds. The neighbours are not joined, so a chain cut
    // here stays cut; remove is the call that closes the gap.
    if (outputs)
        for (DSPImpl* out : std::vector<DSPImpl*>(unit->outputs))
            s->Disconnect(out, unit);
    if (inputs)
        for (DSPImpl* in : std::vector<DSPImpl*>(unit->inputs))
            s->Disconnect(unit, in);
    return FMOD_OK;
}

// Takes the unit out of its chain, joining its outputs to its inputs.
FMOD_RESULT DSP::remove()
{
    DSPImpl* unit = Impl(this);
    SystemImpl* s = unit->system;
    std::lock_guard<std::mutex> guard(s->lock);
    if (unit->owned)
        return FMOD_ERR_INVALID_PARAM;
    // head -> unit -> target becomes head -> target. The unit itself stays alive and can be placed
    // again or released.
    s->Unchain(unit, true);
    return FMOD_OK;
}

FMOD_RESULT DSP::setActive(bool active)
{
    std::lock_guard<std::mutex> guard(Impl(this)->system->lock);
    Impl(this)->active = active;
    return FMOD_OK;
}

FMOD_RESULT DSP::getActive(bool* active)
{
    if (active == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *active = Impl(this)->active;
    return FMOD_OK;
}

FMOD_RESULT DSP::setBypass(bool bypass)
{
    std::lock_guard<std::mutex> guard(Impl(this)->system->lock);
    Impl(this)->bypass = bypass;
    return FMOD_OK;
}

FMOD_RESULT DSP::getBypass(bool* bypass)
{
    if (bypass == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *bypass = Impl(this)->bypass;
    return FMOD_OK;
}

FMOD_RESULT DSP::getInfo(char* name, unsigned int* version, int* channels, int* configwidth, int* configheight)
{
    DSPImpl* unit = Impl(this);
    // The caller's buffer must have room for 32 bytes: at most 31 characters and the closing zero
    // are written.
    if (name != nullptr)
        snprintf(name, 32, "%s", unit->name.c_str());
    if (version != nullptr)
        *version = unit->description.version;
    if (channels != nullptr)
        *channels = unit->description.channels;
    if (configwidth != nullptr)
        *configwidth = 0;
    if (configheight != nullptr)
        *configheight = 0;
    return FMOD_OK;
}

FMOD_RESULT DSP::reset()
{
    DSPImpl* unit = Impl(this);
    // The callback runs without the kit lock. A unit that has none answers FMOD_OK with nothing
    // done.
    return unit->description.reset != nullptr ? unit->description.reset(&unit->state) : FMOD_OK;
}

FMOD_RESULT DSP::setParameter(int index, float value)
{
    DSPImpl* unit = Impl(this);
    // A unit gets its parameters either from the callbacks of its description or from a built-in
    // effect. The callback comes first when there is one.
    if (unit->description.setparameter != nullptr)
    {
        const FMOD_DSP_DESCRIPTION& d = unit->description;
        // The order matters: the index and the table are checked before `paramdesc[index]` is
        // read. A value outside the range is refused, not clamped: with a range of 0 to 1, 1
        // passes and 1.5 fails. NaN fails as well, through the negated test.
        if (index < 0 || index >= d.numparameters || d.paramdesc == nullptr || !(value >= d.paramdesc[index].min && value <= d.paramdesc[index].max))
            return FMOD_ERR_INVALID_PARAM;
        return d.setparameter(&unit->state, index, value);
    }
    KitEffect* effect = unit->effect;
    // Here the effect itself judges index and value. A unit with neither callback nor effect has
    // no parameters to set, so it gets the same error.
    if (effect == nullptr || !effect->SetParameter(index, value))
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

FMOD_RESULT DSP::getParameter(int index, float* value, char* valuestr, int valuestrlen)
{
    DSPImpl* unit = Impl(this);
    if (unit->description.getparameter != nullptr)
    {
        if (value == nullptr || index < 0 || index >= unit->description.numparameters)
            return FMOD_ERR_INVALID_PARAM;
        // The callback is not told the caller's buffer size, so it writes into this local text,
        // which is then cut to `valuestrlen`. It starts zeroed, so a callback that writes no text
        // gives an empty string.
        char text[32] = {};
        const FMOD_RESULT result = unit->description.getparameter(&unit->state, index, value, text);
        // The text is copied only on success; after a failure the caller's string is as it was.
        if (result == FMOD_OK && valuestr != nullptr && valuestrlen > 0)
            snprintf(valuestr, static_cast<size_t>(valuestrlen), "%s", text);
        return result;
    }
    KitEffect* effect = unit->effect;
    if (effect == nullptr || !effect->GetParameter(index, value))
        return FMOD_ERR_INVALID_PARAM;
    // An effect gives only a number, so the text is made here with two decimals: 0.5 reads "0.50",
    // or "0.5" when `valuestrlen` is 4.
    if (valuestr != nullptr && valuestrlen > 0)
        snprintf(valuestr, static_cast<size_t>(valuestrlen), "%.2f", *value);
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumParameters(int* numparams)
{
    if (numparams == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // An effect's own count wins over the one in the description, which serves units without an
    // effect.
    KitEffect* effect = Impl(this)->effect;
    *numparams = effect != nullptr ? effect->ParameterCount() : Impl(this)->description.numparameters;
    return FMOD_OK;
}

FMOD_RESULT DSP::setUserData(void* userdata)
{
    Impl(this)->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT DSP::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = Impl(this)->userData;
    return FMOD_OK;
}
}
