/*
 * Makes, replaces and ends the kit sound behind an audio clip and hands out the channels that play
 * it. Once a clip is loaded, CreateSound takes the web path if there is a download, or else
 * LoadSound, which turns the stored settings into kit mode flags and asks the SoundManager for a
 * handle. A clip that is not preloaded gets its sound only after LoadAudioData has set
 * m_LoadRequested; UnloadAudioData takes that request back. LoadAudioData and SetData register the
 * clip as modified, and Reload and the cleanup unlink it again.
 */
#include "Runtime/Audio/AudioClip.h"

#include <vector>

#include "Runtime/Audio/AudioKitResult.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const char* const kAudioClipSource = "Runtime/Audio/AudioClip";
// Compression formats the kit decodes in hardware.
const int kHardwareCompressionFirst = 4;
const int kHardwareCompressionLast = 5;

Object* SampleClipFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<SampleClip>(label);
}

Object* AudioClipFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<AudioClip>(label);
}

// Null without an audio manager, so the callers test the result before using it.
SoundManager* GetSoundManagerPtr()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetSoundManager() : nullptr;
}
}

SampleClip::SampleClip(MemLabelIdentifier label)
    : NamedObject(label), m_Frequency(0), m_Channels(0), m_BitsPerSample(0), m_IsTrackerFormat(false), m_Length(0.0f),
      m_LoadType(kDecompressOnLoad), m_SubsoundIndex(0), m_PreloadAudioData(true), m_LoadInBackground(false), m_Legacy3D(false),
      m_CompressionFormat(0), m_ModifiedLink(this), m_LoadRequested(false)
{
}

SampleClip::~SampleClip() {}

template<class TransferFunction>
void SampleClip::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    // Goes straight to NamedObject, as SampleClip adds no fields of its own in its Transfer.
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    // The flag before this is smaller than the integer that follows, so the stream is padded here.
    // Dropping an align would shift the fields after it; the run of three flags below needs just
    // one at its end.
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(SampleClip)
INSTANTIATE_OBJECT_TRANSFER(SampleClip)
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)
INSTANTIATE_OBJECT_TRANSFER(AudioClip)

void AudioClip::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    SampleClip::OnCreatedOrLoaded(mode);
    // No sound is a normal outcome here, for instance for a clip that is not preloaded, so the
    // result is ignored.
    static_cast<void>(CreateSound());
}

void AudioClip::MainThreadCleanup()
{
    // A streamed script clip's sounds read their samples through this clip
    // on the mixer thread: they and their channels end before the clip goes.
    if (m_ScriptClip && m_LoadType == kStreaming)
        if (SoundHandle::Instance* instance = m_Sound.GetInstance())
        {
            // The sounds are collected first, so that the walk round the sibling ring is over
            // before the first one is disposed of.
            std::vector<SoundHandle::Instance*> made;
            SoundHandle::Instance* at = instance;
            do
            {
                // Siblings in the ring that belong to another clip are left alone.
                if (at->m_Clip == this)
                    made.push_back(at);
                at = at->m_NextSibling;
            } while (at != instance);
            for (SoundHandle::Instance* sound : made)
                sound->Dispose();
        }
    m_Sound.Release();
    ReleaseDownload();
    m_ModifiedLink.RemoveFromList();
    SampleClip::MainThreadCleanup();
}

// The clip's sound from its data: nothing unless it is preloaded or asked
// for, and has a source.
void AudioClip::LoadSound()
{
    SoundManager* sounds = GetSoundManagerPtr();
    if (sounds == nullptr || (!m_PreloadAudioData && !m_LoadRequested) || m_Resource.m_Source.empty())
        return;
    FMOD_MODE mode = FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL;
    // These formats swap software for hardware mixing; the 3D and looping flags are the same
    // either way.
    if (m_CompressionFormat >= kHardwareCompressionFirst && m_CompressionFormat <= kHardwareCompressionLast)
        mode = FMOD_HARDWARE | FMOD_3D | FMOD_LOOP_NORMAL;
    uint32_t flags = 0;
    if (m_IsTrackerFormat)
    {
        // Has the kit scan the file when opening it, for an exact length and exact seeking, at the
        // price of a slower start.
        mode |= FMOD_ACCURATETIME;
        flags = m_LoadType == kCompressedInMemory ? SoundHandle::kOneSoundPerChannel : 0u;
        if (m_LoadInBackground)
            ErrorStringWithContext("At present background loading of tracked music files is not supported and will therefore block the "
                                   "system. Consider changing the load type of the AudioClip such that it is loaded when the scene is "
                                   "initialized.",
                                   GetInstanceID());
    }
    else if (m_LoadInBackground)
        mode |= FMOD_NONBLOCKING;
    int loadType = m_LoadType;
    // A clip with six channels, a format other than 0 and kCompressedInMemory is streamed instead.
    // Only the local copy changes, so the stored load type stays as it was.
    if (m_Channels >= 3 && m_CompressionFormat != 0 && loadType == kCompressedInMemory)
        loadType = kStreaming;
    if (loadType == kStreaming)
    {
        mode |= FMOD_CREATESTREAM;
        // A kit stream can play only once at a time, so each channel needs a sound of its own.
        flags = SoundHandle::kOneSoundPerChannel;
    }
    else if (loadType == kCompressedInMemory)
        mode |= FMOD_CREATECOMPRESSEDSAMPLE;
    else if (loadType == kDecompressOnLoad)
        mode |= FMOD_CREATESAMPLE;
    else
        return;
    m_Sound = sounds->GetHandle(m_Resource, m_SubsoundIndex, mode, flags, this);
}

bool AudioClip::CreateSound()
{
    // The old handle goes first, so a failed attempt leaves the clip without a sound and not with
    // an outdated one.
    m_Sound.Release();
    if (m_Download != nullptr)
        LoadWebSound();
    else
        LoadSound();
    // True means that there is a handle, not that its data is loaded: a non-blocking load may
    // still be running, which IsReadyToPlay checks.
    return !m_Sound.IsNull();
}

bool AudioClip::LoadAudioData()
{
    if (m_LoadRequested || m_PreloadAudioData)
        return false;
    // Must be set before LoadSound, which makes nothing for a clip that is neither preloaded nor
    // requested.
    m_LoadRequested = true;
    LoadSound();
    if (SoundManager* sounds = GetSoundManagerPtr())
        sounds->RegisterModifiedClip(*this);
    // Reports that the request was new; it does not promise that a sound was made.
    return true;
}

bool AudioClip::UnloadAudioData()
{
    if (m_PreloadAudioData)
    {
        ErrorStringWithContext("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData().", GetInstanceID());
        return false;
    }
    if (!m_LoadRequested)
        return false;
    const int state = m_Sound->GetLoadState();
    if (!m_Sound.IsNull() && state != SoundHandle::kLoaded && state != SoundHandle::kFailed)
        WarningStringWithContext("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some scripts "
                                 "may be doing too many dynamic load/unload operations which will negatively affect performance.",
                                 GetInstanceID());
    // An unfinished load brings only the warning, and the unload goes on. With the request
    // withdrawn, CreateChannel cannot bring the sound back through LoadSound until LoadAudioData
    // is called again.
    m_LoadRequested = false;
    if (SoundManager* sounds = GetSoundManagerPtr())
        sounds->UnloadDynamicClip(*this);
    return true;
}

// A web clip tries again to make its sound until its download allows it.
bool AudioClip::IsReadyToPlay()
{
    // In this state the query has a side effect: CreateSound releases the present handle before it
    // tries again.
    if (m_Download != nullptr && m_NotReady != 0)
        return CreateSound();
    return !m_Sound.IsNull() && m_Sound->GetLoadState() == SoundHandle::kLoaded;
}

bool AudioClip::SetData(const float* samples, unsigned int count, unsigned int offset)
{
    if (!m_Sound->SetData(samples, count, offset))
        return false;
    // Reached only when the samples were accepted, so a refused write does not mark the clip as
    // modified.
    if (SoundManager* sounds = GetSoundManagerPtr())
        sounds->RegisterModifiedClip(*this);
    return true;
}

bool AudioClip::GetData(float* samples, unsigned int count, unsigned int offset) const { return m_Sound->GetData(samples, count, offset); }

SoundChannel AudioClip::CreateChannel(bool paused, uint64_t startTime)
{
    // A missing sound is made on demand, but LoadSound still applies its own conditions, so the
    // handle can remain null after this.
    if (m_Sound.IsNull())
    {
        if (m_Download != nullptr)
            LoadWebSound();
        else
            LoadSound();
    }
    SoundChannel channel = m_Sound.CreateChannel(paused);
    if (!channel.IsNull() && startTime != 0)
    {
        // The kit takes the 64-bit start time as two halves: 0x100000005 becomes high 1 and low 5.
        // A start time of 0 means no delay and skips this call.
        const unsigned int high = static_cast<unsigned int>(startTime >> 32);
        const unsigned int low = static_cast<unsigned int>(startTime & 0xFFFFFFFFu);
        ReportFMODCallResult(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, high, low), kAudioClipSource, __LINE__,
                             "channel->setDelay (FMOD_DELAYTYPE_DSPCLOCK_START, Orvix_HiWord(startTime), Orvix_LoWord(startTime))",
                             GetInstanceID());
    }
    return channel;
}

// The reload runs the after-load step, which makes the sound again.
void AudioClip::Reload()
{
    // The clip leaves the modified list whether or not the reload below succeeds.
    m_ModifiedLink.RemoveFromList();
    if (PersistentManager* persistent = GetPersistentManagerPtr())
        // A missing or unreadable file is reported by the reload and keeps the clip as it is.
        (void)persistent->ReloadObjectFromDisk(*this);
}

void RegisterClass_SampleClip()
{
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_SampleClip, ClassID_NamedObject, "SampleClip", sizeof(SampleClip), &SampleClipFactory, false, false);
}

void RegisterClass_AudioClip()
{
    // Registering the parent brings in NamedObject as well if that is missing, so the chain is
    // complete from the base down.
    if (Object::GetClassRecord(ClassID_SampleClip) == nullptr)
        RegisterClass_SampleClip();
    Object::RegisterClass(ClassID_AudioClip, ClassID_SampleClip, "AudioClip", sizeof(AudioClip), &AudioClipFactory, false, false);
}
