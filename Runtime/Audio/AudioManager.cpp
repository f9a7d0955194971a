/*
 * Runs the audio work of each frame and keeps the settings, pause state and DSP time behind it.
 * Loading clamps the settings, starts the kit if there is no system yet, and restarts it when the
 * loaded settings differ from those the system was built with. The frame then moves scheduled
 * sources into the source list, updates listeners, sources and reverb zones, publishes the effect
 * clock and lets the kit update. Restarts requested from the device callback wait as a flag until
 * that kit update has returned. Pausing never stops the kit's clock; paused ticks are counted and
 * subtracted instead.
 */
#include "Runtime/Audio/AudioManager.h"

#include <cstdio>

#include "Platform/SoundKit/FMODNullOutput.h"
#include "Runtime/Audio/AudioKitResult.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const char* const kAudioManagerSource = "Runtime/Audio/AudioManager";
// Type-tree meta flag of the volume: shown as a 0..1 slider.
const uint32_t kAudioVolumeMetaFlag = 0x800;
// Nested configuration notifications beyond this are refused.
const int kMaxAudioNotificationDepth = 2;

Object* AudioManagerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<AudioManager>(label);
}

AudioEffectClock s_AudioEffectClock;

// A NaN fails both comparisons and comes back unchanged, so float settings have to be tested
// before they are passed here. Expects low <= high.
template<class T>
T ClampSetting(T value, T low, T high)
{
    return value < low ? low : (value > high ? high : value);
}

// The kit hands out its 64-bit clock as two 32-bit halves: high 1 and low 5 give 4294967301. The
// low half alone would wrap after about 25 hours at 48000 Hz. A null system or a failed call reads
// as 0, which callers cannot tell from a clock that has not moved yet.
uint64_t DSPClockOf(FMOD::System* system)
{
    unsigned int high = 0, low = 0;
    if (system == nullptr || !AUDIO_KIT_CALL(kAudioManagerSource, system->getDSPClock(&high, &low)))
        return 0;
    return (static_cast<uint64_t>(high) << 32) | low;
}
}

AudioEffectClock& GetAudioEffectClock() { return s_AudioEffectClock; }

// Logs a failed call with its source, line and text, tied to a context object. Unlike
// CheckFMODResult it leaves the stored last error alone, so it suits calls whose failure the
// caller can live with. Text over the buffer's size is cut, not overrun.
bool ReportFMODCallResult(FMOD_RESULT result, const char* source, int line, const char* call, int context)
{
    if (result == FMOD_OK)
        return true;
    char text[1024];
    snprintf(text, sizeof(text), "%s(%d) : Error executing %s (%s)", source, line, call, FMOD_ErrorString(result));
    ErrorStringWithContext(text, context);
    return false;
}

// The active configuration starts with the same values as the settings' defaults (speaker mode 2,
// rate and buffer 0, 32 real and 512 virtual voices), in the field order of AudioConfiguration,
// which puts the buffer size before the rate.
AudioManager::AudioManager(MemLabelIdentifier label)
    : GlobalGameManager(label), m_Volume(1.0f), m_CurrentVolume(1.0f), m_RolloffScale(1.0f), m_ListenerPause(false), m_PlayerPause(false),
      m_ProfilerConnected(false), m_DopplerFactor(1.0f), m_FMODSystem(nullptr), m_ChannelGroup_FMODMaster(nullptr),
      m_ChannelGroup_FX_IgnoreVol(nullptr), m_ChannelGroup_FX_UseVol(nullptr), m_ChannelGroup_NoFX_IgnoreVol(nullptr),
      m_ChannelGroup_NoFX_UseVol(nullptr), m_MasterDSP(nullptr), m_DriverCaps(0), m_DriverSpeakerMode(0), m_DefaultSpeakerMode(2),
      m_SampleRate(0), m_DSPBufferSize(0), m_VirtualVoiceCount(512), m_RealVoiceCount(32), m_Active{2, 0, 0, 32, 512}, m_LastErrorCode(0),
      m_PausedTicks(0), m_PauseStart(0), m_SoundManager(nullptr), m_DisableAudio(false), m_ConfigurationChanged(false),
      m_DeviceWasChanged(false), m_ResetRequested(false), m_NotificationDepth(0),
      m_RoutingOutputs(false), m_RoutingRequested(false)
{
}

AudioManager::~AudioManager()
{
    // Normally gone in the main-thread cleanup; an object destroyed without
    // it must not leave the kit's mixer thread running.
    m_Sources.Clear();
    m_ScheduledSources.Clear();
    m_Listeners.Clear();
    m_ReverbZones.Clear();
    // Closing leaves the system object allocated so that a restart can reuse it; only the release
    // after it frees that object. After MainThreadCleanup the pointer is null and both steps do
    // nothing.
    CloseFMOD();
    if (m_FMODSystem != nullptr)
        m_FMODSystem->release();
    m_FMODSystem = nullptr;
}

// The names are the keys the settings are stored under, spaces included, so renaming one loses the
// value in existing data. The volume in effect, the pause flags and the active configuration are
// run-time state and are not transferred.
template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", kAudioVolumeMetaFlag);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    // The bool before this takes a single byte; the alignment pads the stream so that whatever
    // follows starts on its boundary.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioManager)
INSTANTIATE_OBJECT_TRANSFER(AudioManager)

// NaN settings become the low end: a damaged file must not reach the kit.
void AudioManager::CheckConsistency()
{
    // Negative values and NaN both fail the >= 0 test and give 0, while a volume of 1.7 passes it
    // and is clamped to 1.
    m_Volume = m_Volume >= 0.0f ? ClampSetting(m_Volume, 0.0f, 1.0f) : 0.0f;
    m_RolloffScale = m_RolloffScale >= 0.0f ? ClampSetting(m_RolloffScale, 0.0f, 10.0f) : 0.0f;
    m_DopplerFactor = m_DopplerFactor >= 0.0f ? ClampSetting(m_DopplerFactor, 0.0f, 10.0f) : 0.0f;
    m_DefaultSpeakerMode = ClampSetting(m_DefaultSpeakerMode, 1, 7);
    // Zero stays legal for the rate and the buffer size, because SetupOutput takes it as a request
    // to keep the kit's own value. The voice counts have no such meaning for zero and start at 1.
    m_SampleRate = ClampSetting(m_SampleRate, 0, 96000);
    m_DSPBufferSize = ClampSetting(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = ClampSetting(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = ClampSetting(m_RealVoiceCount, 1, 255);
}

void AudioManager::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    // Loading wakes managers without their consistency check: the kit must
    // not be started from settings out of range.
    if ((mode & kAwakeLoadedFromFile) != 0)
        CheckConsistency();
    GlobalGameManager::OnCreatedOrLoaded(mode);
    // Only the first load starts the kit here. A later load finds the system in place and goes on
    // to the comparison below.
    if (m_FMODSystem == nullptr)
    {
        static_cast<void>(InitFMOD()); // a failure is reported; a created system stays for the next restart
        m_ListenerPause = false;
        if (m_FMODSystem == nullptr)
            return;
    }
    // Compares the requested settings with those recorded at the last start, so reloading
    // unchanged settings does not interrupt the sound. After a successful InitFMOD above the two
    // sets are equal and no second start follows.
    if (m_DefaultSpeakerMode != m_Active.speakerMode || m_SampleRate != m_Active.sampleRate || m_DSPBufferSize != m_Active.dspBufferSize ||
        m_VirtualVoiceCount != m_Active.numVirtualVoices || m_RealVoiceCount != m_Active.numRealVoices)
    {
        ReloadFMOD();
        if (m_FMODSystem == nullptr)
            return;
    }
    // Comes after any restart, since the restart made new channel groups that do not carry the
    // volume yet.
    ApplyLoadedSettings();
}

void AudioManager::ApplyLoadedSettings()
{
    // SetVolume returns before storing anything when there is no system, so the value in effect is
    // set here first.
    m_CurrentVolume = m_Volume;
    SetVolume(m_Volume);
    if (m_FMODSystem != nullptr)
        AUDIO_KIT_CALL(kAudioManagerSource, m_FMODSystem->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale));
}

void AudioManager::MainThreadCleanup()
{
    // The same steps as in the destructor, taken while the other objects and managers can still be
    // expected to exist. Nulling the pointer afterwards keeps the destructor from closing or
    // releasing the system twice.
    CloseFMOD();
    if (m_FMODSystem != nullptr)
        m_FMODSystem->release();
    m_FMODSystem = nullptr;
    GlobalGameManager::MainThreadCleanup();
}

// --- Configuration ------------------------------------------------------------------------------

void AudioManager::GetConfiguration(AudioConfiguration& config) const
{
    // The recorded settings serve as the answer without a system. With one, the rate and buffer
    // size are overwritten by what the kit really uses, so a requested rate of 0 is reported as,
    // say, 48000.
    config.speakerMode = m_Active.speakerMode;
    config.sampleRate = m_Active.sampleRate;
    config.dspBufferSize = m_Active.dspBufferSize; // kept when the kit cannot say
    config.numRealVoices = m_Active.numRealVoices;
    config.numVirtualVoices = m_Active.numVirtualVoices;
    if (m_FMODSystem == nullptr)
        return;
    AUDIO_KIT_CALL(kAudioManagerSource, m_FMODSystem->getSoftwareFormat(&config.sampleRate, NULL, NULL, NULL, NULL, NULL));
    AUDIO_KIT_CALL(kAudioManagerSource, m_FMODSystem->getDSPBufferSize((unsigned int*)&config.dspBufferSize, NULL));
}

// The values go through the serialized settings and their clamping, so a script asking for 9000
// virtual voices gets 4095. The restart notifies scripts before this returns, which means their
// handler may call back into this method; DeliverConfigurationNotification limits that nesting.
bool AudioManager::SetConfiguration(const AudioConfiguration& config)
{
    m_DefaultSpeakerMode = config.speakerMode;
    m_DSPBufferSize = config.dspBufferSize;
    m_SampleRate = config.sampleRate;
    m_RealVoiceCount = config.numRealVoices;
    m_VirtualVoiceCount = config.numVirtualVoices;
    CheckConsistency();
    ReloadFMOD();
    // The update call doubles as a probe: after a failed start the system object may still exist,
    // but it answers that it is uninitialized. Other errors of the update do not count as a failed
    // configuration.
    return m_FMODSystem != nullptr && m_FMODSystem->update() != FMOD_ERR_UNINITIALIZED;
}

// --- The frame ----------------------------------------------------------------------------------

// Mixers first, so sources started and updated this frame hear their
// groups as they are now; the effect clock is read after every object had
// its turn, just before the kit's own update.
//
// A start that failed was reported once; the system it left (created, kept
// for the next restart) is not running, and every call on it would log that
// again, each frame. Nothing of the frame runs until a restart succeeds.
void AudioManager::Update()
{
    if (!IsKitStarted())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    AudioMixer::UpdateAll(time != nullptr ? time->GetDeltaTime() : 0.0f);
    // Must come before the source loop, so that sources scheduled since the last frame are in the
    // list and get their first update now.
    StartScheduledSources();
    for (AudioListNode<AudioListener>* node = m_Listeners.Begin(); node != m_Listeners.End();)
    {
        AudioListener* listener = node->GetData();
        node = node->GetNext(); // an update may unlist it
        listener->Update();
    }
    for (AudioListNode<AudioSource>* node = m_Sources.Begin(); node != m_Sources.End();)
    {
        AudioSource* source = node->GetData();
        node = node->GetNext();
        source->Update();
    }
    // Unlike the two loops above, this one reads the next node after the call, so a zone must not
    // take itself off the list in its Update.
    for (AudioListNode<AudioReverbZone>* node = m_ReverbZones.Begin(); node != m_ReverbZones.End(); node = node->GetNext())
        node->GetData()->Update();
    // Stays 0 if the query fails, and effects then see an output rate of 0 for this frame.
    int rate = 0;
    AUDIO_KIT_CALL(kAudioManagerSource, m_FMODSystem->getSoftwareFormat(&rate, NULL, NULL, NULL, NULL, NULL));
    s_AudioEffectClock.outputSampleRate = rate;
    s_AudioEffectClock.flags = AudioEffectClock::kAudioRunning | (m_PlayerPause ? AudioEffectClock::kPlayerPaused : 0u);
    AUDIO_KIT_CALL(kAudioManagerSource, m_FMODSystem->update());
    MixFixedStep();
    // The device callback only sets this flag, because a system must not be closed while it is
    // still inside its own update. The flag is cleared before the restart, so a new request raised
    // during it survives to the next frame.
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        ReloadFMOD();
    }
    // Serves device changes that needed no restart. After ReloadFMOD the changed flag is normally
    // clear already and nothing is sent twice.
    DeliverConfigurationNotification();
}

void AudioManager::MixFixedStep()
{
    const float step = GetFixedFrameStep();
    if (step <= 0.0f || FMODNullOutput::GetDeviceSettings().pacing != FMODNullOutput::kPacingFixedStep)
        return;
    int rate = 0;
    unsigned int blockLength = 0;
    if (!AUDIO_KIT_CALL(kAudioManagerSource, m_FMODSystem->getSoftwareFormat(&rate, NULL, NULL, NULL, NULL, NULL)) ||
        !AUDIO_KIT_CALL(kAudioManagerSource, m_FMODSystem->getDSPBufferSize(&blockLength, NULL)) || rate <= 0 ||
        blockLength == 0)
        return;
    // Frames are owed in fractions of a block and paid in whole ones. With a step of 0.02 s at
    // 48000 Hz and blocks of 1024, the first step owes 960 and mixes nothing; the second owes
    // 1920, mixes one block and carries 896 over.
    m_FixedStepFramesOwed += static_cast<double>(step) * rate;
    const int blocks = static_cast<int>(m_FixedStepFramesOwed / blockLength);
    if (blocks <= 0)
        return;
    // Subtracted before the mixing and whatever its outcome, so the debt cannot pile up over steps
    // in which the mixing fails.
    m_FixedStepFramesOwed -= static_cast<double>(blocks) * blockLength;
    // A system that is not running has nothing to mix; the owed frames are dropped with it.
    (void)FMODNullOutput::MixBlocks(m_FMODSystem, blocks);
}

void AudioManager::FixedUpdate()
{
    if (!IsKitStarted())
        return;
    // Listeners go before sources, as in Update. The next node is read before the call, so an
    // object may leave the list during its own step.
    for (AudioListNode<AudioListener>* node = m_Listeners.Begin(); node != m_Listeners.End();)
    {
        AudioListener* listener = node->GetData();
        node = node->GetNext();
        listener->FixedUpdate();
    }
    for (AudioListNode<AudioSource>* node = m_Sources.Begin(); node != m_Sources.End();)
    {
        AudioSource* source = node->GetData();
        node = node->GetNext();
        source->FixedUpdate();
    }
}

// Just-started sources get their start tick (a positive time is a DSP time,
// a negative one a delay from now) and move to the source list.
void AudioManager::StartScheduledSources()
{
    // Read once for the whole batch, so sources scheduled with equal delays get the same start
    // tick and begin together.
    const uint64_t now = DSPClockOf(m_FMODSystem);
    while (AudioSource* source = m_ScheduledSources.Front())
    {
        const double time = source->GetScheduledTime();
        // A time of 0 means no tick at all: the source starts as soon as its pause state allows.
        if (time != 0.0)
        {
            const double rate = GetOutputSampleRate();
            // The inverse of GetDSPTime. At 48000 Hz with 24000 paused ticks, a time of 2.0 gives
            // 96000 + 24000 = 120000, the clock at which GetDSPTime returns 2.0. A time of -0.5
            // gives now + 24000 and needs no paused ticks, since it counts from the raw clock.
            const uint64_t tick = time > 0.0 ? static_cast<uint64_t>(time * rate) + m_PausedTicks : now + static_cast<uint64_t>(-time * rate);
            source->ApplyScheduledStart(tick);
        }
        m_Sources.PushBack(source->GetSourceLink()); // leaves the scheduled list
        // The loop always takes the front of the scheduled list, so it ends only because each
        // source leaves that list here.
        source->GetScheduleLink().RemoveFromList();
        // Comes last, so a source that begins to play through this already carries its start tick.
        source->UpdatePauseState();
    }
}

int AudioManager::GetOutputSampleRate() const
{
    int rate = 0;
    if (m_FMODSystem == nullptr || !AUDIO_KIT_CALL(kAudioManagerSource, m_FMODSystem->getSoftwareFormat(&rate, NULL, NULL, NULL, NULL, NULL)))
        return 0;
    return rate;
}

void AudioManager::AddAudioSource(AudioSource& source) { m_Sources.PushBack(source.GetSourceLink()); }

void AudioManager::RemoveAudioSource(AudioSource& source)
{
    // A source has a separate link for each list and may be in either, so both are cut; a source
    // left in the scheduled list would be brought back into the main one by the next update.
    source.GetSourceLink().RemoveFromList();
    source.GetScheduleLink().RemoveFromList();
}

// Routing into a mixer group can build that mixer's runtime, which asks for
// this again; the request is kept and the walk repeated, so a mixer built
// halfway is routed too. Each repeat follows a new runtime, so it ends.
void AudioManager::UpdateAllOutputRouting()
{
    if (m_RoutingOutputs)
    {
        // A nested call only leaves this mark and returns; walking the lists again from inside the
        // walk could recurse for each mixer that gets built.
        m_RoutingRequested = true;
        return;
    }
    m_RoutingOutputs = true;
    do
    {
        // Cleared before the walk, not after it, so a request made during the walk is still seen
        // by the loop condition.
        m_RoutingRequested = false;
        for (AudioListNode<AudioSource>* node = m_Sources.Begin(); node != m_Sources.End(); node = node->GetNext())
            node->GetData()->UpdateGroupRouting();
        // Sources started this frame join the source list only at the next update.
        for (AudioListNode<AudioSource>* node = m_ScheduledSources.Begin(); node != m_ScheduledSources.End(); node = node->GetNext())
            node->GetData()->UpdateGroupRouting();
        AudioMixer::ApplyAllOutputRouting();
    } while (m_RoutingRequested);
    m_RoutingOutputs = false;
}

void AudioManager::ScheduleSource(AudioSource& source, double time)
{
    // The time must be in the source before the next update takes it off the list, as the list
    // itself holds no times.
    source.SetScheduledTime(time);
    m_ScheduledSources.PushBack(source.GetScheduleLink());
}

void AudioManager::UnscheduleSource(AudioSource& source) { source.GetScheduleLink().RemoveFromList(); }

void AudioManager::AddAudioListener(AudioListener& listener) { m_Listeners.PushBack(listener.GetManagerLink()); }
void AudioManager::AddReverbZone(AudioReverbZone& zone) { m_ReverbZones.PushBack(zone.GetManagerLink()); }

void AudioManager::RemoveAudioListener(AudioListener& listener) { listener.GetManagerLink().RemoveFromList(); }

AudioListener* AudioManager::GetListener() const { return m_Listeners.Back(); }

void AudioManager::DeliverConfigurationNotification()
{
    if (!m_ConfigurationChanged)
        return;
    // Both flags are cleared before scripts run, so a change caused by the handler itself counts
    // as a new one and is not wiped out when the handler returns.
    m_ConfigurationChanged = false;
    const bool deviceWasChanged = m_DeviceWasChanged;
    m_DeviceWasChanged = false;
    // Depths 0 and 1 are delivered and a third nested call is refused with the error. The counter
    // is raised and lowered on both paths, so it is back at 0 once the outermost call ends.
    if (m_NotificationDepth++ < kMaxAudioNotificationDepth)
        GetScriptingServices().InvokeOnAudioConfigurationChanged(deviceWasChanged);
    else
        ErrorString("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been aborted after "
                    "two recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration in response to device "
                    "changes.");
    --m_NotificationDepth;
}

// --- Pause, time and volume ---------------------------------------------------------------------

void AudioManager::SetPause(bool pause) { SetPauseFlag(m_ListenerPause, pause); }

void AudioManager::SetPlayerPause(bool pause) { SetPauseFlag(m_PlayerPause, pause); }

// The DSP time stands still while either flag is set (a pause may begin at
// clock 0, so the flags say whether one runs). Sources re-evaluate their
// pause state here once they exist.
void AudioManager::SetPauseFlag(bool& flag, bool pause)
{
    if (flag == pause)
        return;
    // The combined state is taken on both sides of the assignment, because only a change of that
    // state starts or ends the frozen time. Setting the second flag while the first holds changes
    // nothing here.
    const bool wasPaused = IsPaused(false);
    flag = pause;
    const uint64_t now = DSPClockOf(m_FMODSystem);
    const bool paused = IsPaused(false);
    if (paused && !wasPaused)
        m_PauseStart = now;
    else if (!paused && wasPaused)
    {
        // Example: the listener pauses at 48000, the player at 60000, the listener resumes at
        // 72000 and the player at 96000. Only the last step ends the pause, and it adds 96000 -
        // 48000 = 48000 ticks.
        m_PausedTicks += now - m_PauseStart;
        m_PauseStart = 0;
    }
    // Only the started sources are visited; those still scheduled have their pause state evaluated
    // when StartScheduledSources moves them over.
    for (AudioListNode<AudioSource>* node = m_Sources.Begin(); node != m_Sources.End();)
    {
        AudioSource* source = node->GetData();
        node = node->GetNext();
        source->UpdatePauseState();
    }
}

double AudioManager::GetDSPTime() const
{
    if (m_FMODSystem == nullptr)
        return 0.0;
    int rate = 0;
    if (!AUDIO_KIT_CALL(kAudioManagerSource, m_FMODSystem->getSoftwareFormat(&rate, NULL, NULL, NULL, NULL, NULL)) || rate <= 0)
        return 0.0;
    // During a pause the clock is held at its start, so the result stands still. Paused at 48000
    // and resumed at 72000, the time is 1.0 s on both sides at 48000 Hz: 48000 / 48000, then
    // (72000 - 24000) / 48000.
    const uint64_t clock = IsPaused(false) ? m_PauseStart : DSPClockOf(m_FMODSystem);
    return static_cast<double>(clock - m_PausedTicks) / rate;
}

uint64_t AudioManager::GetDSPClock() const { return DSPClockOf(m_FMODSystem); }

// Changes only the two UseVol groups, so sources routed to the IgnoreVol groups keep their level.
// The value is neither clamped nor written to the serialized volume, and without a system it is
// dropped and GetVolume keeps the old one.
void AudioManager::SetVolume(float volume)
{
    if (m_FMODSystem == nullptr)
        return;
    if (m_ChannelGroup_FX_UseVol != nullptr)
        AUDIO_KIT_CALL(kAudioManagerSource, m_ChannelGroup_FX_UseVol->setVolume(volume));
    if (m_ChannelGroup_NoFX_UseVol != nullptr)
        AUDIO_KIT_CALL(kAudioManagerSource, m_ChannelGroup_NoFX_UseVol->setVolume(volume));
    m_CurrentVolume = volume;
}

void AudioManager::UpdateListener(const FMOD_VECTOR& position, const FMOD_VECTOR& velocity, const FMOD_VECTOR& up,
                                  const FMOD_VECTOR& forward)
{
    // The kit takes forward before up, the reverse of this method's own parameter order; all four
    // have the same type, so a mix-up would compile.
    if (m_FMODSystem != nullptr)
        AUDIO_KIT_CALL(kAudioManagerSource, m_FMODSystem->set3DListenerAttributes(0, &position, &velocity, &forward, &up));
}

// For steps where a failure ends the operation. It keeps the code and text for later queries, and
// a success does not reset them, so the last error may be older than the last call.
bool AudioManager::CheckFMODResult(FMOD_RESULT result, const char* message)
{
    if (result == FMOD_OK)
        return true;
    m_LastErrorText = FMOD_ErrorString(result);
    m_LastErrorCode = result;
    EngineString text(message);
    text += m_LastErrorText;
    ErrorString(text.c_str());
    return false;
}

// --- Registration -------------------------------------------------------------------------------

AudioManager* GetAudioManagerPtr() { return ObjectCast<AudioManager>(GetManagerPtrFromContext(kAudioManagerIndex)); }

AudioManager& GetAudioManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
    {
        FatalErrorString("The audio manager does not exist");
        // Ends the process even if the fatal error call returns, so the reference below is never
        // made from null.
        abort();
    }
    return *manager;
}

void RegisterClass_AudioManager()
{
    // The base class has to be on record before a class can name it as its parent, and the
    // registration order of the classes is not fixed, so it is brought in here on demand.
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_AudioManager, ClassID_GlobalGameManager, "AudioManager", sizeof(AudioManager), &AudioManagerFactory, false,
                          false);
}
