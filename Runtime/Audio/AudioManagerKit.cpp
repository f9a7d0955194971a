// The audio manager's start, shutdown and restart of the kit: its memory and
// file hooks, the output set-up, the channel-group tree with the "MasterDSP"
// unit, the reverb rerouting and the device-change callback.
#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioEffectDefinition.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioKitResult.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Environment/CommandLine.h"
#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/FileSystems/FileSystemHandler.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
// The same source name as in the manager's main code, so failures of both halves are logged under
// one name.
const char* const kAudioKitSource = "Runtime/Audio/AudioManager";

// --- Memory: the kit's blocks under the audio labels, 16-byte aligned ------------------------------

int LabelOfKitMemory(FMOD_MEMORY_TYPE type)
{
    // The type is a set of bits, so it is masked rather than compared. Sample data is tested first
    // and wins if a stream bit is set as well.
    if ((type & FMOD_MEMORY_SAMPLEDATA) != 0)
        return kMemFMODSample;
    if ((type & (FMOD_MEMORY_STREAM_FILE | FMOD_MEMORY_STREAM_DECODE)) != 0)
        return kMemFMODStream;
    return kMemFMOD;
}

void* KitMemoryAlloc(unsigned int size, FMOD_MEMORY_TYPE type, const char*)
{
    // Returns null when memory runs out, so the kit can turn that into an error result of its own.
    return MallocInternal(size, 16, LabelOfKitMemory(type), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
}

void* KitMemoryRealloc(void* ptr, unsigned int size, FMOD_MEMORY_TYPE type, const char*)
{
    return ReallocInternal(ptr, size, 16, LabelOfKitMemory(type), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
}

// The label is worked out again from the type given here, so it matches the one used for the
// allocation only while LabelOfKitMemory answers the same for both.
void KitMemoryFree(void* ptr, FMOD_MEMORY_TYPE type, const char*) { FreeWithLabel(ptr, LabelOfKitMemory(type)); }

// --- Files: the kit reads through the engine's file layer --------------------------------------------

FMOD_RESULT KitFileOpen(const char* name, int, unsigned int* filesize, void** handle, void**)
{
    // Allocated without exceptions, since none may pass through the kit's own code. On success the
    // accessor belongs to the kit's handle and is deleted in KitFileClose; on a failed open it is
    // deleted here.
    FileAccessor* accessor = new (std::nothrow) FileAccessor();
    if (accessor == nullptr)
        return FMOD_ERR_MEMORY;
    // The kit passes on names as the caller gave them, so relative ones are resolved before they
    // reach the file layer.
    const EngineString path = IsAbsolutePath(name) ? EngineString(name) : PathToAbsolute(name);
    if (!accessor->Open(path.c_str(), kFileReadPermission))
    {
        delete accessor;
        return FMOD_ERR_FILE_NOTFOUND;
    }
    // The kit's sizes are 32 bits wide. A file of 5368709120 bytes is reported as 4294967295,
    // where a plain cast would have left 1073741824.
    const uint64_t size = accessor->Size();
    *filesize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned int>(size);
    *handle = accessor;
    return FMOD_OK;
}

FMOD_RESULT KitFileClose(void* handle, void*)
{
    FileAccessor* accessor = static_cast<FileAccessor*>(handle);
    if (accessor == nullptr)
        return FMOD_ERR_FILE_BAD;
    // The accessor is deleted even when closing fails, because the kit does not use the handle
    // again after this.
    const bool closed = accessor->Close();
    delete accessor;
    return closed ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

FMOD_RESULT KitFileRead(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void*)
{
    FileAccessor* accessor = static_cast<FileAccessor*>(handle);
    if (accessor == nullptr)
        return FMOD_ERR_INTERNAL;
    uint64_t actual = 0;
    if (!accessor->Read(sizebytes, buffer, actual))
        return FMOD_ERR_FILE_BAD;
    *bytesread = static_cast<unsigned int>(actual);
    // A short read still reports its bytes: with 4096 asked for and 1000 left, the count is 1000
    // and the result is end of file, which the kit needs to tell the end of the data from a read
    // error.
    return actual < sizebytes ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT KitFileSeek(void* handle, unsigned int pos, void*)
{
    FileAccessor* accessor = static_cast<FileAccessor*>(handle);
    if (accessor == nullptr)
        return FMOD_ERR_INTERNAL;
    // Positions from the kit are absolute, counted from the start of the file.
    return accessor->Seek(pos, kFileSeekBegin) ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

// --- The device-change callback ---------------------------------------------------------------------

FMOD_RESULT DeviceChangedCallback(FMOD_SYSTEM* kitSystem, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*)
{
    // The callback is set for the system as a whole, so other kinds of event arrive here too and
    // are passed over.
    if (type != FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        return FMOD_OK;
    FMOD::System* system = reinterpret_cast<FMOD::System*>(kitSystem);
    int drivers = 0;
    const FMOD_RESULT counted = system->getNumDrivers(&drivers);
    if (counted != FMOD_OK)
        return counted;
    // With no device left there is nothing to switch to, so neither a notification nor a restart
    // is asked for.
    if (drivers == 0)
        return FMOD_OK;
    // Driver 0 is the system's default device, so the output follows the user's choice without a
    // restart when the switch works.
    const FMOD_RESULT selected = system->setDriver(0);
    AudioManager* manager = GetAudioManagerPtr();
    // Marked whether or not the switch worked; scripts are told at the end of the manager's
    // update, not from inside this callback.
    if (manager != nullptr)
        manager->NoteDeviceChanged();
    if (selected != FMOD_OK)
    {
        char text[512];
        snprintf(text, sizeof(text),
                 "Default audio device was changed, but the audio system failed to initialize it (%s). Attempting to reset sound system.",
                 FMOD_ErrorString(selected));
        WarningString(text);
        // Only asks for the restart. Closing the system here would tear it down while it is still
        // running this callback.
        if (manager != nullptr)
            manager->RequestReset();
    }
    return selected;
}

// --- The "MasterDSP" unit: advances the effect clock by each block ------------------------------------

int MasterDSPProcess(AudioEffectState*, float* in, float* out, unsigned int length, int, int outchannels)
{
    AudioEffectClock& clock = GetAudioEffectClock();
    // Runs on the mixer thread. The length counts sample frames, not single samples, so a block of
    // 512 moves the tick by 512 whatever the number of channels.
    clock.dspTick.fetch_add(length);
    // The unit changes no sound but sits in the master chain, so it has to pass its input on. The
    // samples are interleaved: 512 frames of 2 channels are 512 * 2 * 4 = 4096 bytes.
    memcpy(out, in, sizeof(float) * length * static_cast<size_t>(outchannels));
    return 0;
}

// One per process; its units are the manager's to release.
AudioEffectHandle& MasterDSPEffect()
{
    // Built on the first call and kept for the life of the process, so restarts of the kit make
    // new units from the same effect.
    static AudioEffectHandle* handle = [] {
        AudioEffectDefinition definition = {};
        definition.structSize = sizeof(AudioEffectDefinition);
        definition.paramStructSize = sizeof(AudioEffectParameterDefinition);
        // The definition is zeroed and the copy stops one short of the field's size, so the name
        // stays terminated.
        strncpy(definition.name, "MasterDSP", sizeof(definition.name) - 1);
        definition.process = &MasterDSPProcess;
        return AudioEffectHandle::Create(definition, false);
    }();
    return *handle;
}

// What the kit's audio session gets: the category and the two flags.
struct AudioSessionData
{
    unsigned int sessionCategory; // 1 ambient, 2 solo ambient, 4 play and record
    bool forceSpeakerOutput;
    bool mixWithOthers;
};
}

// Brings the kit up and, on success, leaves everything in place that the rest of the manager
// relies on. Any false return leaves the system object allocated (unless creating it failed) but
// no sound manager, so IsKitStarted answers false. A later call reuses that object, and CloseFMOD
// copes with the half-built state. Expects a system that is new or has been closed.
bool AudioManager::InitFMOD()
{
    const EngineString debugLevel = GetArgumentValue("fmoddebuglevel");
    FMOD::Debug_SetLevel(debugLevel.empty() ? 0 : atoi(debugLevel.c_str())); // result ignored
    if (m_FMODSystem == nullptr)
    {
        // The kit accepts memory hooks only before its first object is made, so they go in ahead
        // of the system. A restart keeps the system and skips this block, which is why the file
        // hooks are set here too.
        FMOD::Memory_Initialize(NULL, 0, &KitMemoryAlloc, &KitMemoryRealloc, &KitMemoryFree, FMOD_MEMORY_ALL);
        if (!CheckFMODResult(FMOD::System_Create(&m_FMODSystem), "FMOD failed to initialize ... "))
        {
            m_FMODSystem = nullptr;
            return false;
        }
        AUDIO_KIT_CALL(kAudioKitSource, m_FMODSystem->setFileSystem(&KitFileOpen, &KitFileClose, &KitFileRead, &KitFileSeek, NULL, NULL, -1));
    }
    // Includes the kit's own init call, so everything after this line works on a running system.
    if (!SetupOutput())
        return false;
    if (!CheckFMODResult(m_FMODSystem->setStreamBufferSize(64000, FMOD_TIMEUNIT_RAWBYTES), "FMOD failed to initialize ... "))
        return false;
    if (!CheckFMODResult(m_FMODSystem->setCallback(&DeviceChangedCallback), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!CheckFMODResult(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster), "FMOD failed to setup channel groups ... "))
        return false;
    // Sources answer their distance gain through their rolloff settings.
    AUDIO_KIT_CALL(kAudioKitSource, m_FMODSystem->set3DRolloffCallback(&AudioSource::RolloffCallback));

    AudioEffectClock& clock = GetAudioEffectClock();
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, NULL, NULL, NULL, NULL, NULL);
    clock.outputSampleRate = rate;
    // Set before the \"MasterDSP\" unit is made. That unit adds to the tick from the mixer thread,
    // and a later assignment would overwrite blocks it had already counted.
    clock.dspTick = GetDSPClock();

    int created = FMOD_OK;
    m_MasterDSP = MasterDSPEffect().CreateDSP(m_FMODSystem, nullptr, nullptr, 0, &created);
    // A missing unit does not stop the start: sound still plays, but the effect tick is no longer
    // advanced. The pointer is null in each failure case, so ReleaseChannelGroups has nothing
    // stale to release.
    if (AUDIO_KIT_CALL(kAudioKitSource, created))
    {
        if (!AUDIO_KIT_CALL(kAudioKitSource, m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL)))
        {
            m_MasterDSP->release();
            m_MasterDSP = nullptr;
        }
    }
    else
        m_MasterDSP = nullptr;

    const char* const groupMessage = "FMOD failed to setup channel groups ... ";
    // Makes two branches below the master group: FX_IgnoreVol holding FX_UseVol, and
    // NoFX_IgnoreVol holding NoFX_UseVol. Through the nesting, effects on FX_IgnoreVol also reach
    // FX_UseVol, while a volume set on a UseVol group leaves its parent alone. The first failure
    // ends the chain; groups made until then stay in the members for the next close.
    if (!CheckFMODResult(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVol), groupMessage) ||
        !CheckFMODResult(m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVol), groupMessage) ||
        !CheckFMODResult(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVol), groupMessage) ||
        !CheckFMODResult(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVol), groupMessage) ||
        !CheckFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVol), groupMessage) ||
        !CheckFMODResult(m_ChannelGroup_FX_IgnoreVol->addGroup(m_ChannelGroup_FX_UseVol), groupMessage) ||
        !CheckFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVol), groupMessage) ||
        !CheckFMODResult(m_ChannelGroup_NoFX_IgnoreVol->addGroup(m_ChannelGroup_NoFX_UseVol), groupMessage))
        return false;

    // Has to follow the tree set-up, as it walks down the inputs that the master group's head has
    // by now.
    RerouteMasterDSP();
    m_Active.speakerMode = m_DefaultSpeakerMode;
    m_Active.sampleRate = m_SampleRate;
    m_Active.dspBufferSize = m_DSPBufferSize;
    m_Active.numVirtualVoices = m_VirtualVoiceCount;
    m_Active.numRealVoices = m_RealVoiceCount;
    // Made last on purpose: its presence is what IsKitStarted takes as proof of a complete start.
    m_SoundManager = new SoundManager(m_FMODSystem);
    return true;
}

// Settles the whole output format and ends with init. Driver, speaker mode, buffer size, software
// format and channel count come first because the kit takes them only before init.
bool AudioManager::SetupOutput()
{
    int drivers = 0;
    if (!CheckFMODResult(m_FMODSystem->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // A machine without a sound device still gets a running kit with a silent output, so clocks
    // and playback positions go on.
    if (drivers == 0 && !CheckFMODResult(m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_NOSOUND), "FMOD failed to initialize nosound device ... "))
        return false;
    int driver = 0;
    // If the query fails the index stays 0, the default driver.
    m_FMODSystem->getDriver(&driver); // result ignored
    FMOD_CAPS caps = 0;
    FMOD_SPEAKERMODE driverMode = FMOD_SPEAKERMODE_STEREO;
    if (!CheckFMODResult(m_FMODSystem->getDriverCaps(driver, &caps, NULL, &driverMode), "FMOD failed to get driver capabilities ... "))
        return false;
    m_DriverCaps = static_cast<int>(caps);
    m_DriverSpeakerMode = driverMode;

    // Records what was asked for, not what the fallbacks below arrive at. OnCreatedOrLoaded
    // compares against these values, so a rate of 0 or a lowered speaker mode does not look like a
    // change and cause a restart at each load.
    m_Active.speakerMode = m_DefaultSpeakerMode;
    m_Active.sampleRate = m_SampleRate;
    m_Active.dspBufferSize = m_DSPBufferSize;
    m_Active.numVirtualVoices = m_VirtualVoiceCount;
    m_Active.numRealVoices = m_RealVoiceCount;
    int speakerMode = m_DefaultSpeakerMode;
    // The driver's mode is the upper limit: a project mode of 6 on a driver of mode 2 starts with
    // 2. Prologic is left out because it is carried over a stereo output and needs no extra
    // speakers. The configured mode itself is not changed.
    if (m_DriverSpeakerMode < m_DefaultSpeakerMode && m_DefaultSpeakerMode != FMOD_SPEAKERMODE_PROLOGIC)
        speakerMode = m_DriverSpeakerMode;

    const bool profiler = HasArgument("fmodprofiler");
    // The values used when there are no player settings yet: ambient, mixing with other apps.
    AudioSessionData session = {1, false, true};
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        // Recording takes precedence: with both settings on, the category is 4 and mixing is off,
        // as the second flag depends on the override alone.
        session.sessionCategory = settings->prepareIOSForRecording ? 4u : (settings->overrideIPodMusic ? 2u : 1u);
        session.mixWithOthers = !settings->overrideIPodMusic;
    }

    // A refused mode is not fatal, since stereo can still be tried; only a refusal of stereo as
    // well ends the start.
    if (m_FMODSystem->setSpeakerMode(speakerMode) != FMOD_OK)
    {
        WarningString("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.");
        if (!CheckFMODResult(m_FMODSystem->setSpeakerMode(FMOD_SPEAKERMODE_STEREO), "FMOD failed to set speaker mode ... "))
            return false;
    }
    if (m_DSPBufferSize != 0)
    {
        unsigned int length = 0;
        int count = 0;
        // The number of buffers is read first and handed back, so only the length changes. With a
        // size of 0 the whole block is skipped and the kit's defaults stand.
        if (!CheckFMODResult(m_FMODSystem->getDSPBufferSize(&length, &count), "FMOD failed to get DSP Buffer size ... ") ||
            !CheckFMODResult(m_FMODSystem->setDSPBufferSize(m_DSPBufferSize, count), "FMOD failed to set DSP Buffer size ... "))
            return false;
    }
    int rate = 0;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    FMOD_DSP_RESAMPLER resampler = FMOD_DSP_RESAMPLER_LINEAR;
    // Reads the kit's present rate, format and resampler, so the call below can replace the rate
    // and hand the others back unchanged.
    if (!CheckFMODResult(m_FMODSystem->getSoftwareFormat(&rate, &format, NULL, NULL, &resampler, NULL), "FMOD failed to get driver capabilities ... "))
        return false;
    FMOD_RESULT result = m_FMODSystem->setSoftwareFormat(m_SampleRate != 0 ? m_SampleRate : rate, format, 0, 8, resampler);
    // The device may not accept the project's rate. The kit's own rate is then tried, and only a
    // failure of that ends the start.
    if (result == FMOD_ERR_INVALID_PARAM)
        result = m_FMODSystem->setSoftwareFormat(rate, format, 0, 8, resampler);
    if (!CheckFMODResult(result, "FMOD failed to get driver capabilities ... "))
        return false;
    m_FMODSystem->setSoftwareChannels(m_RealVoiceCount); // result ignored
    const FMOD_INITFLAGS flags = profiler ? FMOD_INIT_ENABLE_PROFILE : FMOD_INIT_NORMAL;
    // The virtual voices are the channels the kit hands out, of which at most the number of
    // software channels set above are mixed at one time.
    result = m_FMODSystem->init(m_VirtualVoiceCount, flags, &session);
    m_ProfilerConnected = profiler;
    // Profiling opens a network socket, which fails when, for example, another process holds the
    // port. The start is then repeated without the profiler rather than leaving the game silent.
    if (result == FMOD_ERR_NET_SOCKET_ERROR)
    {
        result = m_FMODSystem->init(m_VirtualVoiceCount, FMOD_INIT_NORMAL, &session);
        m_ProfilerConnected = false;
    }
    if (!CheckFMODResult(result, "FMOD failed to initialize ... "))
    {
        m_ProfilerConnected = false;
        return false;
    }
    return true;
}

// Moves the kit's \"SFX Reverb\" units from beside the master group's head to a place two units
// below it, so their sound runs through the master chain instead of joining after it. Any step
// that cannot find its unit returns and leaves the graph as it was.
void AudioManager::RerouteMasterDSP()
{
    if (m_FMODSystem == nullptr || m_ChannelGroup_FMODMaster == nullptr)
        return;
    AUDIO_KIT_CALL(kAudioKitSource, m_FMODSystem->update());
    FMOD::DSP* dspMaster = nullptr;
    if (!AUDIO_KIT_CALL(kAudioKitSource, m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster)) || dspMaster == nullptr)
        return;
    FMOD::DSP* dspMasterParent = nullptr;
    if (!AUDIO_KIT_CALL(kAudioKitSource, dspMaster->getOutput(0, &dspMasterParent, NULL)) || dspMasterParent == nullptr)
        return;
    FMOD::DSP* dspTarget = nullptr;
    // Goes down from the head to its first input and, in the next step, to that unit's first
    // input. The same variable holds both, so the second call starts from the result of the first.
    if (!AUDIO_KIT_CALL(kAudioKitSource, dspMaster->getInput(0, &dspTarget, NULL)) || dspTarget == nullptr)
        return;
    if (!AUDIO_KIT_CALL(kAudioKitSource, dspTarget->getInput(0, &dspTarget, NULL)) || dspTarget == nullptr)
        return;
    int numInputs = 0;
    if (!AUDIO_KIT_CALL(kAudioKitSource, dspMasterParent->getNumInputs(&numInputs)))
        return;
    for (int n = 0; n < numInputs; ++n)
    {
        FMOD::DSP* dspToBeRerouted = nullptr;
        if (!AUDIO_KIT_CALL(kAudioKitSource, dspMasterParent->getInput(n, &dspToBeRerouted, NULL)) || dspToBeRerouted == nullptr)
            continue;
        // Zeroed, so a failed name query leaves an empty name that does not match and the unit
        // stays where it is.
        char namebuf[32] = {};
        AUDIO_KIT_CALL(kAudioKitSource, dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL));
        if (strcmp(namebuf, "SFX Reverb") != 0)
            continue;
        // Cuts only the outputs. The reverb's own inputs stay connected, so what feeds it is not
        // lost in the move.
        AUDIO_KIT_CALL(kAudioKitSource, dspToBeRerouted->disconnectAll(false, true));
        AUDIO_KIT_CALL(kAudioKitSource, dspTarget->addInput(dspToBeRerouted, NULL));
        // The parent lost that input: the next one now sits at n.
        if (dspMasterParent->getNumInputs(&numInputs) != FMOD_OK)
            return;
        // Cancels the loop's step. With the inputs A, reverb, B, taking out number 1 moves B to 1,
        // and without this B would be passed over.
        --n;
    }
}

void AudioManager::ReleaseChannelGroups()
{
    // Holds the addresses of the members, so the loop can null them as well as release the groups.
    // Later code, SetVolume for one, tells by null that a group is gone.
    FMOD::ChannelGroup** groups[] = {&m_ChannelGroup_FX_IgnoreVol, &m_ChannelGroup_NoFX_IgnoreVol, &m_ChannelGroup_FX_UseVol,
                                     &m_ChannelGroup_NoFX_UseVol};
    for (FMOD::ChannelGroup** group : groups)
    {
        if (*group != nullptr)
            AUDIO_KIT_CALL(kAudioKitSource, (*group)->release());
        *group = nullptr;
    }
    if (m_MasterDSP != nullptr)
        AUDIO_KIT_CALL(kAudioKitSource, m_MasterDSP->release());
    m_MasterDSP = nullptr;
    // Only forgotten, not released: the master group belongs to the system and not to the manager.
    m_ChannelGroup_FMODMaster = nullptr;
}

namespace
{
template<class T>
void ForEachObjectOf(int classID, void (*f)(T&))
{
    // The pointers are gathered first and the function runs afterwards, so the search is over
    // before any object changes its state.
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(classID, &objects, false);
    for (Object* object : objects)
    {
        if (T* typed = ObjectCast<T>(object))
            f(*typed);
    }
}

void ForEachAudioClip(void (*f)(AudioClip&)) { ForEachObjectOf<AudioClip>(ClassID_AudioClip, f); }
}

// Listeners' filters, reverb zones, mixers and script filters release their
// kit objects here once they exist.
void AudioManager::CloseFMOD()
{
    // Safe to call twice or after a failed start, as null members are skipped. The system object
    // survives, closed, for InitFMOD to start again; releasing it is left to the cleanup and the
    // destructor.
    if (m_FMODSystem == nullptr)
        return;
    // Sources stop and let go of their groups before the kit frees them.
    ForEachObjectOf<AudioSource>(ClassID_AudioSource, [](AudioSource& source) { source.ReleaseKitObjects(); });
    ForEachObjectOf<AudioListener>(ClassID_AudioListener, [](AudioListener& listener) { listener.ReleaseKitObjects(); });
    // Comes after the sources have let go of the mixers' groups and before the engine groups those
    // mixers feed into are released.
    AudioMixer::DestroyAllRuntimes();
    ForEachObjectOf<AudioFilter>(ClassID_AudioFilter, [](AudioFilter& filter) { filter.ReleaseDSP(); });
    ForEachObjectOf<AudioReverbZone>(ClassID_AudioReverbZone, [](AudioReverbZone& zone) { zone.ReleaseReverb(); });
    // By now sources, listeners, mixers, filters and zones have given up their units, so nothing
    // of theirs is left in the groups that go here.
    ReleaseChannelGroups();
    ForEachAudioClip([](AudioClip& clip) { clip.ReleaseSound(); });
    // Deleted while the system is still open, since it was built on that system. The null that
    // follows makes IsKitStarted false, which keeps Update and FixedUpdate idle until a start
    // succeeds.
    delete m_SoundManager;
    m_SoundManager = nullptr;
    // Stops the kit's mixing. It comes last because kit objects have to be released while the
    // system they came from is still open.
    m_FMODSystem->close();
    // The next start's clock begins at 0 again: so does the paused time, and
    // a pause that goes on holds the new clock from there.
    m_PausedTicks = 0;
    m_PauseStart = 0;
}

// Closes and starts the kit again on the same system object, with whatever the settings hold now.
// The new channel groups start without the manager's volume, which OnCreatedOrLoaded applies after
// its own call.
void AudioManager::ReloadFMOD()
{
    CloseFMOD();
    static_cast<void>(InitFMOD()); // a failed start is reported; scripts still hear of the change
    for (AudioListNode<AudioReverbZone>* node = m_ReverbZones.Begin(); node != m_ReverbZones.End(); node = node->GetNext())
        node->GetData()->Init();
    // The close released the clips' sounds, so they are loaded anew, and before the notification:
    // a script handler that plays a clip finds it reloaded.
    ForEachAudioClip([](AudioClip& clip) { clip.Reload(); });
    // The device flag is left as it is, so scripts hear true when a device change led here and
    // false when the settings did.
    m_ConfigurationChanged = true;
    DeliverConfigurationNotification();
}
