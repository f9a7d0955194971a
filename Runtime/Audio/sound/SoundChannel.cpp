/*
 * Wraps one kit channel so that it can be configured before the kit has made it. Setters store
 * their value in a buffer and go through SetBuffered, which marks bits as pending or calls the kit
 * at once. SetFMODChannel binds the kit channel, registers the callback and replays the buffer,
 * then sends volume, pitch and pause. When a bound channel ends, FMODChannelCallback deletes the
 * wrapper; the destructor tells the owner, leaves the lists and empties the shared record, so that
 * SoundChannel handles yield null.
 */
#include "Runtime/Audio/sound/SoundChannel.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Audio/AudioKitResult.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"

namespace
{
const char* const kSoundChannelSource = "Runtime/Audio/sound/SoundChannel";

// The mixer ends a channel on its own thread; until the next update delivers
// the end callback (which deletes the wrapper) the kit answers "invalid
// handle". That is the channel's normal end, not a failed call.
bool ReportChannelCallResult(FMOD_RESULT result, int line, const char* call)
{
    if (result == FMOD_ERR_INVALID_HANDLE)
        return false;
    return ReportFMODCallResult(result, kSoundChannelSource, line, call);
}
}

#define CHANNEL_KIT_CALL(call) ReportChannelCallResult((call), __LINE__, #call)

template<>
const char* SoundUserDataGeneric::GetUserDataString<SoundChannelInstance>()
{
    return "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
}

template<>
uint32_t SoundUserDataGeneric::GetTag<SoundChannelInstance>()
{
    static const uint32_t tag = [] {
        const char* text = GetUserDataString<SoundChannelInstance>();
        return ComputeCRC32(text, strlen(text));
    }();
    return tag;
}

// Sets a position on the kit channel: "not ready" puts `bit` back into
// `pending` for Update, any other failure is reported.
static FMOD_RESULT SetKitPosition(FMOD::Channel* channel, unsigned int value, FMOD_TIMEUNIT unit, uint32_t bit, uint32_t& pending)
{
    // The caller clears `bit` beforehand: this function adds it back on "not ready" and otherwise
    // leaves `pending` alone.
    const FMOD_RESULT result = channel->setPosition(value, unit);
    if (result == FMOD_ERR_NOTREADY)
        pending |= bit;
    else
        ReportChannelCallResult(result, __LINE__, "channel->setPosition(position, unit)");
    return result;
}

// --- SoundChannel ---------------------------------------------------------------------------------

SoundChannel::SoundChannel(WeakPtr<SoundChannelInstance>::SharedData* shared) : m_Shared(shared)
{
    if (m_Shared != nullptr)
        m_Shared->AddRef();
}

SoundChannel::SoundChannel(const SoundChannel& other) : m_Shared(other.m_Shared)
{
    if (m_Shared != nullptr)
        m_Shared->AddRef();
}

SoundChannel& SoundChannel::operator=(const SoundChannel& other)
{
    // Counting the new record before releasing the old one keeps self-assignment working: a count
    // of 1 goes to 2 and back to 1 instead of touching 0.
    if (other.m_Shared != nullptr)
        other.m_Shared->AddRef();
    if (m_Shared != nullptr)
        m_Shared->Release();
    m_Shared = other.m_Shared;
    return *this;
}

SoundChannel::~SoundChannel()
{
    if (m_Shared != nullptr)
        m_Shared->Release();
}

SoundChannel SoundChannel::Create(const SoundHandle& sound, bool paused)
{
    // The handle returned below counts the shared record, not the wrapper. Dropping it leaves the
    // wrapper to be deleted by the end callback, its sound or the manager.
    SoundChannelInstance* instance = new SoundChannelInstance(sound, paused);
    return SoundChannel(instance->m_Shared);
}

// --- SoundChannelInstance -------------------------------------------------------------------------

SoundChannelInstance::SoundChannelInstance(const SoundHandle& sound, bool paused)
    : m_FMODChannel(nullptr), m_Sound(sound), m_SoundLink(this), m_WaitingLink(this), m_ManagerLink(this), m_Volume(1.0f),
      m_OneShotVolume(1.0f), m_Pitch(1.0f), m_BaseFrequency(1.0f), m_Paused(paused), m_StoppedWhileWaiting(false), m_Flags(0), m_Owner(nullptr),
      m_Shared(new WeakPtr<SoundChannelInstance>::SharedData(this))
{
    CheckSoundMainThread("SoundChannelInstance::SoundChannelInstance(SoundHandle, bool)");
    // Zeroing clears the pending bits too, and makes an unbound channel answer 0 for a position
    // that was not set yet.
    memset(&m_Buffer, 0, sizeof(m_Buffer));
    m_UserData.Set(this);
    if (SoundHandle::Instance* instance = m_Sound.GetInstance())
        instance->m_Manager.GetAllChannels().PushBack(m_ManagerLink);
}

SoundChannelInstance::~SoundChannelInstance()
{
    CheckSoundMainThread("SoundChannelInstance::~SoundChannelInstance()");
    // The member is cleared before the call, so code that reads m_Owner while the source reacts
    // finds null.
    if (AudioSource* owner = m_Owner)
    {
        m_Owner = nullptr;
        owner->ChannelDestroyed(this);
    }
    m_SoundLink.RemoveFromList();
    m_WaitingLink.RemoveFromList();
    m_ManagerLink.RemoveFromList();
    // Emptying the target first makes the remaining handles yield null; the record itself lives on
    // until the last of them releases it.
    m_Shared->m_Target = nullptr;
    m_Shared->Release();
    m_Shared = nullptr;
    m_Sound.Release();
}

// Buffers the value (already stored by the caller); without a kit channel
// the bits wait, with one they clear and the kit is called at once.
template<class Setter>
FMOD_RESULT SoundChannelInstance::SetBuffered(uint32_t bits, Setter kitCall)
{
    // Unbound calls succeed as far as the caller can tell. kAnyPending goes in with the bits so
    // that Apply can return early when nothing was buffered.
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.pending |= bits | kAnyPending;
        return FMOD_OK;
    }
    // Clearing comes before the call because SetKitPosition may set the bit again. A bound
    // SetPositionPCM(48000) that is "not ready" clears kPositionPCM, gets it back from the failed
    // call, and leaves 48000 in the buffer for Update.
    m_Buffer.pending &= ~bits;
    return kitCall(m_FMODChannel);
}

// `call` must name the kit channel `channel`, the lambda's parameter. Capturing by reference works
// because SetBuffered runs the lambda, if at all, before it returns.
#define CHANNEL_KIT_SETTER(bits, call)                                                    \
    SetBuffered((bits), [&](FMOD::Channel* channel) {                                     \
        const FMOD_RESULT result = (call);                                                \
        ReportChannelCallResult(result, __LINE__, #call);                                 \
        return result;                                                                    \
    })

FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    uint32_t bits = 0;
    if (pos != nullptr)
        m_Buffer.position = *pos, bits |= kPosition;
    if (vel != nullptr)
        m_Buffer.velocity = *vel, bits |= kVelocity;
    return CHANNEL_KIT_SETTER(bits, channel->set3DAttributes(pos, vel));
}

FMOD_RESULT SoundChannelInstance::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    if (orientation != nullptr)
        m_Buffer.coneOrientation = *orientation;
    return CHANNEL_KIT_SETTER(kConeOrientation, channel->set3DConeOrientation(orientation));
}

FMOD_RESULT SoundChannelInstance::set3DConeSettings(float insideConeAngle, float outsideConeAngle, float outsideVolume)
{
    m_Buffer.coneInside = insideConeAngle;
    m_Buffer.coneOutside = outsideConeAngle;
    m_Buffer.coneOutsideVolume = outsideVolume;
    // The kit takes the three cone values in one call, so their bits are set and cleared together
    // and Apply can test kConeInside for the group.
    return CHANNEL_KIT_SETTER(kConeInside | kConeOutside | kConeOutsideVolume,
                              channel->set3DConeSettings(insideConeAngle, outsideConeAngle, outsideVolume));
}

FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float level)
{
    m_Buffer.dopplerLevel = level;
    return CHANNEL_KIT_SETTER(kDopplerLevel, channel->set3DDopplerLevel(level));
}

FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    m_Buffer.minDistance = minDistance;
    m_Buffer.maxDistance = maxDistance;
    return CHANNEL_KIT_SETTER(kMinDistance | kMaxDistance, channel->set3DMinMaxDistance(minDistance, maxDistance));
}

FMOD_RESULT SoundChannelInstance::set3DPanLevel(float level)
{
    m_Buffer.panLevel = level;
    return CHANNEL_KIT_SETTER(kPanLevel, channel->set3DPanLevel(std::max(0.0f, std::min(1.0f, level))));
}

FMOD_RESULT SoundChannelInstance::set3DSpread(float angle)
{
    m_Buffer.spread = angle;
    return CHANNEL_KIT_SETTER(kSpread, channel->set3DSpread(angle));
}

FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup* group)
{
    // Until binding, the buffer holds this plain pointer, so the group must still exist when Apply
    // hands it over.
    m_Buffer.channelGroup = group;
    return CHANNEL_KIT_SETTER(kChannelGroup, channel->setChannelGroup(group));
}

FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE type, unsigned int high, unsigned int low)
{
    if (type < 0 || type >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    m_Buffer.delayHigh[type] = high;
    m_Buffer.delayLow[type] = low;
    // Both halves are marked together. Type 1 gives bit 14 for the high word and bit 18 for the
    // low one; the four places between kDelayHigh0 and kDelayLow0 leave room for types 0 to 3.
    return CHANNEL_KIT_SETTER((kDelayHigh0 << type) | (kDelayLow0 << type), channel->setDelay(type, high, low));
}

FMOD_RESULT SoundChannelInstance::setMute(bool mute)
{
    m_Buffer.mute = mute ? 1 : 0;
    return CHANNEL_KIT_SETTER(kMute, channel->setMute(mute));
}

FMOD_RESULT SoundChannelInstance::setPan(float pan)
{
    m_Buffer.pan = pan;
    return CHANNEL_KIT_SETTER(kPan, channel->setPan(pan));
}

FMOD_RESULT SoundChannelInstance::setPriority(int priority)
{
    m_Buffer.priority = priority;
    return CHANNEL_KIT_SETTER(kPriority, channel->setPriority(priority));
}

FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    if (properties != nullptr)
        m_Buffer.reverb = *properties;
    return CHANNEL_KIT_SETTER(kReverb, channel->setReverbProperties(properties));
}

FMOD_RESULT SoundChannelInstance::SetLoop(bool loop)
{
    m_Buffer.loop = loop ? 1 : 0;
    return CHANNEL_KIT_SETTER(kLoop, channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF));
}

FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned int samples)
{
    m_Buffer.positionPCM = samples;
    SetBuffered(kPositionPCM, [&](FMOD::Channel* channel) { return SetKitPosition(channel, samples, FMOD_TIMEUNIT_PCM, kPositionPCM, m_Buffer.pending); });
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::SetPositionMS(unsigned int ms)
{
    // Marked separately from the PCM position. If both wait, Apply and Update set PCM first and
    // milliseconds second, so the later call decides where playback goes on.
    m_Buffer.positionMS = ms;
    SetBuffered(kPositionMS, [&](FMOD::Channel* channel) { return SetKitPosition(channel, ms, FMOD_TIMEUNIT_MS, kPositionMS, m_Buffer.pending); });
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE type, unsigned int* high, unsigned int* low) const
{
    if (type < 0 || type >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    // Answers what was last given to setDelay, or zeros before that; the kit is not asked even
    // when bound.
    if (high != nullptr)
        *high = m_Buffer.delayHigh[type];
    if (low != nullptr)
        *low = m_Buffer.delayLow[type];
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::isPlaying(bool* playing) const
{
    if (playing == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *playing = false;
    // A channel still waiting for its sound counts as not playing, with a successful result.
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return m_FMODChannel->isPlaying(playing);
}

unsigned int SoundChannelInstance::GetPositionPCM() const
{
    unsigned int position = m_Buffer.positionPCM;
    if (m_FMODChannel != nullptr)
        CHANNEL_KIT_CALL(m_FMODChannel->getPosition(&position, FMOD_TIMEUNIT_PCM));
    return position;
}

unsigned int SoundChannelInstance::GetPositionMS() const
{
    unsigned int position = m_Buffer.positionMS;
    if (m_FMODChannel != nullptr)
        CHANNEL_KIT_CALL(m_FMODChannel->getPosition(&position, FMOD_TIMEUNIT_MS));
    return position;
}

FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties) const
{
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *properties = m_Buffer.reverb;
    return m_FMODChannel != nullptr ? m_FMODChannel->getReverbProperties(properties) : FMOD_OK;
}

void SoundChannelInstance::SetOneShotVolumeScale(float scale, bool apply)
{
    m_OneShotVolume = scale;
    // The scale is stored either way; bit 0 alone decides whether UpdateVolume uses it.
    m_Flags = apply ? (m_Flags | 1u) : (m_Flags & ~1u);
    UpdateVolume();
}

void SoundChannelInstance::SetFMODChannel(FMOD::Channel* channel)
{
    CheckSoundMainThread("void SoundChannelInstance::SetFMODChannel(FMOD::Channel*)");
    m_FMODChannel = channel;
    if (channel == nullptr)
        return;
    // User data goes in before the callback, so the callback can find the wrapper from its first
    // run.
    AUDIO_KIT_CALL(kSoundChannelSource, channel->setUserData(&m_UserData));
    AUDIO_KIT_CALL(kSoundChannelSource, channel->setCallback(&SoundChannelInstance::FMODChannelCallback));
    // UpdatePitch multiplies by this frequency, so it has to be read before the buffered settings
    // are applied.
    AUDIO_KIT_CALL(kSoundChannelSource, channel->getFrequency(&m_BaseFrequency));
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    if (m_FMODChannel == nullptr)
        return;
    m_Buffer.Apply(m_FMODChannel);
    // These three have no pending bits: their members hold the current value and are sent again on
    // each call. Pause comes last, so that a channel started paused is let go with its other
    // settings in place.
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
}

void SoundChannelInstance::ParameterBuffer::Apply(FMOD::Channel* channel)
{
    if ((pending & kAnyPending) == 0)
        return;
    // The marker is cleared up front. A position that is put back below keeps its own bit without
    // it, which suffices for Update but lets a second Apply return early.
    pending &= ~kAnyPending;
    // Applies one value when its test bit is set, clearing `clear`.
#define APPLY_BUFFERED(test, clear, call)                                                         \
    if ((pending & (test)) != 0)                                                                  \
    {                                                                                             \
        pending &= ~(clear);                                                                      \
        ReportChannelCallResult((call), __LINE__, #call);                                         \
    }
    APPLY_BUFFERED(kMute, kMute, channel->setMute(mute != 0));
    if ((pending & kLoop) != 0)
    {
        pending &= ~kLoop;
        channel->setMode(loop != 0 ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF); // result not checked
    }
    if ((pending & kPositionPCM) != 0)
    {
        pending &= ~kPositionPCM;
        SetKitPosition(channel, positionPCM, FMOD_TIMEUNIT_PCM, kPositionPCM, pending);
    }
    if ((pending & kPositionMS) != 0)
    {
        pending &= ~kPositionMS;
        SetKitPosition(channel, positionMS, FMOD_TIMEUNIT_MS, kPositionMS, pending);
    }
    APPLY_BUFFERED(kChannelGroup, kChannelGroup, channel->setChannelGroup(channelGroup));
    APPLY_BUFFERED(kPriority, kPriority, channel->setPriority(priority));
    APPLY_BUFFERED(kReverb, kReverb, channel->setReverbProperties(&reverb));
    for (int type = FMOD_DELAYTYPE_DSPCLOCK_START; type <= FMOD_DELAYTYPE_DSPCLOCK_PAUSE; ++type)
    {
        // setDelay marks both words together, so the high bit stands for the pair and the mask
        // clears both. For type 2 that tests bit 15 and clears bits 15 and 19.
        APPLY_BUFFERED(kDelayHigh0 << type, (kDelayHigh0 | kDelayLow0) << type,
                       channel->setDelay(static_cast<FMOD_DELAYTYPE>(type), delayHigh[type], delayLow[type]));
    }
    APPLY_BUFFERED(kPan, kPan, channel->setPan(pan));
    APPLY_BUFFERED(kPosition, kPosition | kVelocity, channel->set3DAttributes(&position, &velocity));
    APPLY_BUFFERED(kConeOrientation, kConeOrientation, channel->set3DConeOrientation(&coneOrientation));
    APPLY_BUFFERED(kConeInside, kConeInside | kConeOutside | kConeOutsideVolume,
                   channel->set3DConeSettings(coneInside, coneOutside, coneOutsideVolume));
    APPLY_BUFFERED(kDopplerLevel, kDopplerLevel, channel->set3DDopplerLevel(dopplerLevel));
    APPLY_BUFFERED(kMinDistance, kMinDistance | kMaxDistance, channel->set3DMinMaxDistance(minDistance, maxDistance));
    APPLY_BUFFERED(kPanLevel, kPanLevel, channel->set3DPanLevel(panLevel));
    APPLY_BUFFERED(kSpread, kSpread, channel->set3DSpread(spread));
#undef APPLY_BUFFERED
}

void SoundChannelInstance::UpdateVolume()
{
    if (m_FMODChannel == nullptr)
        return;
    // With m_Volume 0.5 and a one-shot scale of 0.8 the kit gets 0.4 while bit 0 is set, and 0.5
    // otherwise.
    const float volume = (m_Flags & 1u) != 0 ? m_Volume * m_OneShotVolume : m_Volume;
    CHANNEL_KIT_CALL(m_FMODChannel->setVolume(volume));
}

void SoundChannelInstance::UpdatePitch()
{
    // Pitch is a factor: 1.5 on a base of 44100 Hz sets 66150 Hz.
    if (m_FMODChannel != nullptr)
        CHANNEL_KIT_CALL(m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency));
}

void SoundChannelInstance::UpdatePauseState()
{
    if (m_FMODChannel != nullptr)
        CHANNEL_KIT_CALL(m_FMODChannel->setPaused(m_Paused));
}

void SoundChannelInstance::Stop()
{
    CheckSoundMainThread("void SoundChannelInstance::Stop()");
    // A waiting channel has nothing to stop yet. The mark makes SoundManager::Update delete it
    // instead of starting it once the sound has loaded.
    if (m_WaitingLink.IsInList())
        m_StoppedWhileWaiting = true;
    // Must stay the last step, as no member may be touched after the call.
    if (m_FMODChannel != nullptr)
        m_FMODChannel->stop(); // the end callback deletes this wrapper
}

void SoundChannelInstance::Update()
{
    if (m_FMODChannel == nullptr)
        return;
    // The bit is cleared on success alone, so a failed call is tried again at the next update,
    // without a report.
    if ((m_Buffer.pending & kPositionPCM) != 0 && m_FMODChannel->setPosition(m_Buffer.positionPCM, FMOD_TIMEUNIT_PCM) == FMOD_OK)
        m_Buffer.pending &= ~kPositionPCM;
    if ((m_Buffer.pending & kPositionMS) != 0 && m_FMODChannel->setPosition(m_Buffer.positionMS, FMOD_TIMEUNIT_MS) == FMOD_OK)
        m_Buffer.pending &= ~kPositionMS;
}

FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD_CHANNEL* kitChannel, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
{
    FMOD::Channel* channel = reinterpret_cast<FMOD::Channel*>(kitChannel);
    void* userData = nullptr;
    // Callbacks that cannot be matched to a wrapper, or that do not mark the end of the channel,
    // are answered with FMOD_OK and ignored.
    if (channel == nullptr || channel->getUserData(&userData) != FMOD_OK)
        return FMOD_OK;
    SoundChannelInstance* wrapper = SoundUserDataGeneric::Get<SoundChannelInstance>(userData);
    if (wrapper == nullptr || type != FMOD_CHANNEL_CALLBACKTYPE_END)
        return FMOD_OK;
    CheckSoundMainThread("static FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD_CHANNEL*, FMOD_CHANNEL_CALLBACKTYPE, void*, void*)");
    // Both sides are unlinked before the delete: a later callback finds no user data, and the
    // destructor and the owner it notifies see an unbound wrapper that makes no more kit calls.
    channel->setUserData(nullptr);
    wrapper->m_FMODChannel = nullptr;
    delete wrapper;
    return FMOD_OK;
}
