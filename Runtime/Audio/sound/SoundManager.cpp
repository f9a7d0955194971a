/*
 * Opens, shares, plays and disposes of kit sounds. GetHandle, createSound and
 * GetHandleFromFMODSound return a counted handle on an Instance, which sits in the manager's list
 * of loading, loaded or disposed sounds. Update drives the rest: it polls opening sounds, starts
 * the channels that waited for them and deletes disposed sounds once their opening has ended.
 * Dropping the last outside handle queues a sound rather than deleting it. SetData and GetData
 * lock a range of samples and convert between floats and the sound's format. Methods that check
 * their thread abort the process off the main thread.
 */
#include "Runtime/Audio/sound/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/SoundKit/FMODNullOutput.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioKitResult.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/FileSystems/FileHelpers.h"

namespace
{
const char* const kSoundManagerSource = "Runtime/Audio/sound/SoundManager";
// A wait loop that runs this long is stuck: the process ends through the
// engine's fatal-error path.
const double kSoundLoopLimitSeconds = 15.0;

// Guards one wait loop (see kSoundLoopLimitSeconds).
class SoundLoopWatchdog
{
public:
    SoundLoopWatchdog() : m_Start(GetTimeSinceStartup()) {}
    void Check(int line) const
    {
        // Time counts from construction, so one watchdog limits the whole run of its loop or
        // loops, not a single pass. In Update it spans both list walks.
        if (GetTimeSinceStartup() - m_Start <= kSoundLoopLimitSeconds)
            return;
        char text[256];
        snprintf(text, sizeof(text), "Stuck in loop at %s line %d", kSoundManagerSource, line);
        printf("%s\n", text);
        ErrorString(text);
        ExitAfterFatalError(1);
    }

private:
    double m_Start;
};

const char* ClipName(const SoundHandle::Instance& instance)
{
    Object* clip = instance.m_ClipInstanceID != 0 ? Object::IDToPointer(instance.m_ClipInstanceID) : nullptr;
    return clip != nullptr ? clip->GetName() : "";
}

// Sample conversions of SetData and GetData: 8, 16 and 24-bit integers and
// floats. Integer products are truncated and saturate at the format's range
// (1.0 stores the largest value rather than wrapping to the smallest); NaN
// stores 0 in every format, so it never reaches the mix.
void FloatsToSamples(const float* in, unsigned char* out, size_t count, int bits)
{
    for (size_t i = 0; i < count; ++i)
    {
        const float value = std::isnan(in[i]) ? 0.0f : in[i];
        if (bits == 32)
        {
            memcpy(out + i * 4, &value, 4);
            continue;
        }
        const double scale = bits == 8 ? 128.0 : bits == 16 ? 32768.0 : 8388608.0;
        // Clamping happens before the cast, because converting an out-of-range double to an
        // integer is undefined. At 16 bits 1.0 scales to 32768 and is cut to 32767, -1.0 gives
        // -32768 and 0.5 gives 16384.
        const double scaled = std::max(-scale, std::min(scale - 1.0, static_cast<double>(value) * scale));
        const int32_t v = static_cast<int32_t>(scaled);
        const uint32_t bitsValue = static_cast<uint32_t>(v);
        for (int b = 0; b < bits / 8; ++b)
            out[i * (bits / 8) + b] = static_cast<unsigned char>(bitsValue >> (8 * b));
    }
}

// Inverse of FloatsToSamples with the same scales. A 16-bit -32768 reads as exactly -1.0, while
// 32767 reads as slightly less than 1.0, so a 1.0 stored as an integer does not come back exact.
void SamplesToFloats(const unsigned char* in, float* out, size_t count, int bits)
{
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned char* p = in + i * (bits / 8);
        if (bits == 8)
            out[i] = static_cast<int8_t>(p[0]) * (1.0f / 128.0f);
        else if (bits == 16)
            out[i] = static_cast<int16_t>(p[0] | (p[1] << 8)) * (1.0f / 32768.0f);
        else if (bits == 24)
        {
            uint32_t u = p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
            // Bit 23 is the sign of a 24-bit sample; extending it through the top byte makes the
            // 32-bit value negative. 0x800000 becomes 0xFF800000, which is -8388608 and reads as
            // -1.0.
            if (u & 0x800000u)
                u |= 0xFF000000u;
            out[i] = static_cast<int32_t>(u) * (1.0f / 8388608.0f);
        }
        else
            memcpy(&out[i], p, 4);
    }
}

// The file a resource in the data names: relative names resolve against the
// data folder, and no name may lead out of it (no ".." step, no absolute path
// elsewhere), so data cannot make the kit read any file it likes. Without a
// data folder (programs that load no player data) names are taken as given.
bool ResourcePathInDataFolder(const EngineString& name, EngineString& path)
{
    const EngineString folder = GetDataFolder();
    path = name;
    if (folder.empty())
        return true;
    size_t start = 0;
    // Walks the name one '/'-separated step at a time. In "a/../b" the second step is "..", so the
    // name is refused; "a..b" is a single step and passes. The condition includes the end of the
    // name, so the step after a trailing '/' is looked at too, even though it is empty.
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == EngineString::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    if (!IsAbsolutePath(name.c_str()))
    {
        path = folder;
        if (path.back() != '/')
            path += "/";
        path += name;
        return true;
    }
    // The trailing '/' is left out of the length, so that name[length] must be the separator
    // itself. For "/Data" the length is 5: "/Data/a" passes, "/Database/a" has 'b' at that place
    // and fails, and "/Data/" fails because nothing follows the separator.
    const size_t length = folder.back() == '/' ? folder.size() - 1 : folder.size();
    return name.size() > length + 1 && name.compare(0, length, folder.c_str(), length) == 0 && name[length] == '/';
}

enum SampleAccess
{
    kSampleWrite,
    kSampleRead
};

// The checks SetData and GetData share; the sound's bits per sample, or 0
// when the access is refused (reported).
int CheckSampleAccess(const SoundHandle::Instance* instance, SampleAccess access)
{
    if (instance == nullptr || instance->m_Sound == nullptr)
        return 0;
    const int context = instance->m_ClipInstanceID;
    if ((instance->m_Mode & FMOD_CREATESTREAM) != 0)
    {
        ErrorStringWithContext(access == kSampleWrite
                                   ? "Cannot set data on streamed samples. If the AudioClip was created via AudioClip.Create and no PCM read "
                                     "callback was provided, the 'stream' argument must be false. For a disk-based AudioClip changing the "
                                     "load type to DecompressOnLoad on the AudioClip will allow modification of the data."
                                   : "Cannot get data from streamed samples. If the AudioClip was created via AudioClip.Create and no PCM read "
                                     "callback was provided, the 'stream' argument must be false. For a disk-based AudioClip changing the "
                                     "load type to DecompressOnLoad on the AudioClip will allow modification of the data.",
                               context);
        return 0;
    }
    // GetHandle may give a shared sound to several clips, so a write through one would change the
    // others. Reading is allowed.
    if (access == kSampleWrite && (instance->m_Flags & SoundHandle::kShared) != 0)
    {
        ErrorStringWithContext("Cannot set data on shared sample", context);
        return 0;
    }
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int bits = 0;
    if (!AUDIO_KIT_CALL(kSoundManagerSource, instance->m_Sound->getFormat(NULL, &format, NULL, &bits)))
        return 0;
    // These four are the formats the converters above can handle, so the bits returned are 8, 16,
    // 24 or 32.
    if (format != FMOD_SOUND_FORMAT_PCM8 && format != FMOD_SOUND_FORMAT_PCM16 && format != FMOD_SOUND_FORMAT_PCM24 &&
        format != FMOD_SOUND_FORMAT_PCMFLOAT)
    {
        ErrorStringWithContext(access == kSampleWrite ? "Cannot set data on compressed samples. Changing the load type to DecompressOnLoad on "
                                                        "the AudioClip will fix this."
                                                      : "Cannot get data on compressed samples. Changing the load type to DecompressOnLoad on "
                                                        "the AudioClip will fix this.",
                               context);
        return 0;
    }
    return bits;
}
}

void CheckSoundMainThread(const char* signature)
{
    if (CurrentThreadIsMainThread())
        return;
    char text[512];
    snprintf(text, sizeof(text), "Function %s may only be called from main thread!", signature);
    ErrorString(text);
    abort();
}

template<>
const char* SoundUserDataGeneric::GetUserDataString<SoundHandle::Instance>()
{
    return "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
}

template<>
uint32_t SoundUserDataGeneric::GetTag<SoundHandle::Instance>()
{
    static const uint32_t tag = [] {
        const char* text = GetUserDataString<SoundHandle::Instance>();
        return ComputeCRC32(text, strlen(text));
    }();
    return tag;
}

// --- SoundHandle ----------------------------------------------------------------------------------

SoundHandle::SoundHandle(Instance* instance) : m_Shared(instance != nullptr ? instance->m_Shared : nullptr)
{
    if (m_Shared != nullptr)
        m_Shared->AddRef();
}

SoundHandle::SoundHandle(const SoundHandle& other) : SoundHandleAPI(), m_Shared(other.m_Shared)
{
    if (m_Shared != nullptr)
        m_Shared->AddRef();
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    // Counting the new record first matters when both handles share it: otherwise Drop could see
    // just the instance's own reference and queue a sound that is still wanted.
    if (other.m_Shared != nullptr)
        other.m_Shared->AddRef();
    Drop();
    m_Shared = other.m_Shared;
    return *this;
}

SoundHandle::~SoundHandle() { Drop(); }

// Lets go of the record; a sound whose last outside reference this was is
// queued for disposal once it is loaded or failed.
void SoundHandle::Drop()
{
    WeakPtr<Instance>::SharedData* shared = m_Shared;
    m_Shared = nullptr;
    if (shared == nullptr)
        return;
    // The target is read before Release, which may free the record. It is null when the instance
    // has already detached its handles; then there is nothing to queue.
    Instance* instance = shared->m_Target;
    shared->Release();
    if (instance != nullptr)
        instance->ReleaseIfNotReferenced();
}

SoundHandle::Instance* SoundHandle::GetInstance() const { return m_Shared != nullptr ? m_Shared->m_Target : nullptr; }

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    CheckSoundMainThread("SoundChannel SoundHandle::CreateChannel(bool)");
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState == kFailed)
        return SoundChannel();
    // The handle goes in by reference and may come back pointing at a different sound, when the
    // instance has to open another one for this channel.
    return instance->CreateChannel(*this, paused);
}

// --- SoundHandleAPI -------------------------------------------------------------------------------

namespace
{
const SoundHandle::Instance* LoadedInstance(const SoundHandleAPI* api)
{
    const SoundHandle::Instance* instance = static_cast<const SoundHandle*>(api)->GetInstance();
    // Queries see a sound once it is fully loaded; before that, and after a failure, the getters
    // below answer 0.
    return instance != nullptr && instance->m_LoadState == SoundHandle::kLoaded && instance->m_Sound != nullptr ? instance : nullptr;
}
}

int SoundHandleAPI::GetLoadState() const
{
    const SoundHandle::Instance* instance = static_cast<const SoundHandle*>(this)->GetInstance();
    return instance != nullptr ? instance->m_LoadState : SoundHandle::kNone;
}

unsigned int SoundHandleAPI::GetLengthPCM() const
{
    const SoundHandle::Instance* instance = LoadedInstance(this);
    unsigned int length = 0;
    if (instance == nullptr || !AUDIO_KIT_CALL(kSoundManagerSource, instance->m_Sound->getLength(&length, FMOD_TIMEUNIT_PCM)))
        return 0;
    return length;
}

float SoundHandleAPI::GetLengthMS() const
{
    const SoundHandle::Instance* instance = LoadedInstance(this);
    unsigned int length = 0;
    if (instance == nullptr || !AUDIO_KIT_CALL(kSoundManagerSource, instance->m_Sound->getLength(&length, FMOD_TIMEUNIT_MS)))
        return 0.0f;
    return static_cast<float>(length);
}

int SoundHandleAPI::GetNumChannels() const
{
    const SoundHandle::Instance* instance = LoadedInstance(this);
    int channels = 0;
    if (instance == nullptr || !AUDIO_KIT_CALL(kSoundManagerSource, instance->m_Sound->getFormat(NULL, NULL, &channels, NULL)))
        return 0;
    return channels;
}

int SoundHandleAPI::GetFrequency() const
{
    const SoundHandle::Instance* instance = LoadedInstance(this);
    float frequency = 0.0f;
    if (instance == nullptr || !AUDIO_KIT_CALL(kSoundManagerSource, instance->m_Sound->getDefaults(&frequency, NULL, NULL, NULL)))
        return 0;
    return static_cast<int>(frequency);
}

namespace
{
// A locked range of a sound's samples.
struct LockedSamples
{
    int bits = 0;
    unsigned int requested = 0; // frames asked for
    size_t frameBytes = 0;
    // The kit hands out the range in up to two pieces, the second one null when it is not needed;
    // the lengths are in bytes.
    void* region1 = nullptr;
    void* region2 = nullptr;
    unsigned int length1 = 0, length2 = 0;
};

// The checks SetData and GetData share, then the lock of the range cut to
// the clip (the cut is warned about); false when refused (reported).
bool LockSampleRange(const SoundHandle::Instance* instance, SampleAccess access, unsigned int count, unsigned int offset,
                     LockedSamples& locked)
{
    locked.bits = CheckSampleAccess(instance, access);
    if (locked.bits == 0)
        return false;
    int channels = 0;
    unsigned int length = 0;
    if (!AUDIO_KIT_CALL(kSoundManagerSource, instance->m_Sound->getFormat(NULL, NULL, &channels, NULL)) ||
        !AUDIO_KIT_CALL(kSoundManagerSource, instance->m_Sound->getLength(&length, FMOD_TIMEUNIT_PCM)))
        return false;
    // An offset at or past the end leaves nothing to access, and is refused without a message.
    if (offset >= length)
        return false;
    locked.requested = count;
    // The sum is made in 64 bits, since 32 could wrap: offset 10 plus count 0xFFFFFFFF would come
    // out as 9 and look as if it fitted.
    if (static_cast<uint64_t>(offset) + count > length)
    {
        // Length 1000, offset 900 and count 200 leave 100 frames. A write reports the 100
        // discarded, a read the 100 copied, and the access goes on with the shorter count.
        const unsigned int fitting = length - offset;
        char text[512];
        if (access == kSampleWrite)
            snprintf(text, sizeof(text), "Data too long to fit the audioclip: %s. %i sample(s) discarded", ClipName(*instance),
                     static_cast<int>(count - fitting));
        else
            snprintf(text, sizeof(text), "Data longer than the AudioClip: %s. %i sample(s) copied", ClipName(*instance),
                     static_cast<int>(fitting));
        WarningStringWithContext(text, instance->m_ClipInstanceID);
        count = fitting;
    }
    // Count and offset are in frames, the lock in bytes. Stereo at 16 bits has 4 bytes per frame,
    // so offset 100 locks from byte 400.
    locked.frameBytes = static_cast<size_t>(channels) * (locked.bits / 8);
    return AUDIO_KIT_CALL(kSoundManagerSource,
                          instance->m_Sound->lock(static_cast<unsigned int>(offset * locked.frameBytes),
                                                  static_cast<unsigned int>(count * locked.frameBytes), &locked.region1, &locked.region2,
                                                  &locked.length1, &locked.length2));
}
}

bool SoundHandleAPI::SetData(const float* samples, unsigned int count, unsigned int offset)
{
    CheckSoundMainThread("bool SoundHandleAPI::SetData(const float*, unsigned int, unsigned int)");
    const SoundHandle::Instance* instance = static_cast<const SoundHandle*>(this)->GetInstance();
    LockedSamples locked;
    if (!LockSampleRange(instance, kSampleWrite, count, offset, locked))
        return false;
    const int bytes = locked.bits / 8;
    // Values are counted across the channels: 400 bytes of 16-bit samples take 200 floats, and the
    // second region then continues at samples + 200. The caller's array must hold one float per
    // channel for each frame that is written.
    const size_t first = locked.length1 / bytes;
    FloatsToSamples(samples, static_cast<unsigned char*>(locked.region1), first, locked.bits);
    if (locked.region2 != nullptr)
        FloatsToSamples(samples + first, static_cast<unsigned char*>(locked.region2), locked.length2 / bytes, locked.bits);
    AUDIO_KIT_CALL(kSoundManagerSource, instance->m_Sound->unlock(locked.region1, locked.region2, locked.length1, locked.length2));
    return true;
}

bool SoundHandleAPI::GetData(float* samples, unsigned int count, unsigned int offset) const
{
    CheckSoundMainThread("bool SoundHandleAPI::GetData(float*, unsigned int, unsigned int) const");
    const SoundHandle::Instance* instance = static_cast<const SoundHandle*>(this)->GetInstance();
    LockedSamples locked;
    if (!LockSampleRange(instance, kSampleRead, count, offset, locked))
        return false;
    // The size is taken from the count before it was cut to the clip, because that is what the
    // caller's array was made for.
    const size_t requestedBytes = static_cast<size_t>(locked.requested) * locked.frameBytes;
    const size_t lockedBytes = static_cast<size_t>(locked.length1) + locked.length2;
    // For 100 stereo frames at 16 bits the request is 400 bytes. A lock of 404 would make the
    // conversion run past the array, so nothing is copied and the warning names the 4 extra bytes.
    if (lockedBytes > requestedBytes)
    {
        char text[128];
        snprintf(text, sizeof(text), "Array can not hold the number of samples (%d)", static_cast<int>(lockedBytes - requestedBytes));
        WarningStringWithContext(text, instance->m_ClipInstanceID);
    }
    else
    {
        const int bytes = locked.bits / 8;
        const size_t first = locked.length1 / bytes;
        SamplesToFloats(static_cast<unsigned char*>(locked.region1), samples, first, locked.bits);
        if (locked.region2 != nullptr)
            SamplesToFloats(static_cast<unsigned char*>(locked.region2), samples + first, locked.length2 / bytes, locked.bits);
    }
    AUDIO_KIT_CALL(kSoundManagerSource, instance->m_Sound->unlock(locked.region1, locked.region2, locked.length1, locked.length2));
    return true;
}

// --- SoundHandle::Instance ------------------------------------------------------------------------

SoundHandle::Instance::Instance(SoundManager& manager)
    : m_Manager(manager), m_Link(this), m_SubSoundIndex(-1), m_FSB(nullptr), m_Sound(nullptr), m_LoadState(kLoadingFSB), m_Mode(0),
      m_ClipInstanceID(0), m_Clip(nullptr), m_Flags(0), m_PreviousSibling(this), m_NextSibling(this), m_Disposed(false),
      m_Shared(new WeakPtr<Instance>::SharedData(this))
{
    // The kit gets the address of m_UserData, so the instance must not move. It starts out alone
    // in its sibling ring, with both pointers at itself.
    m_UserData.Set(this);
}

// Bound channels end through the kit (their callback deletes them); a
// wrapper that never got a kit channel is deleted here, so the loop ends.
SoundHandle::Instance::~Instance()
{
    SoundLoopWatchdog watchdog;
    // The loop depends on each pass taking the front channel out of the list, which the wrapper's
    // destructor does on both branches.
    while (!m_Channels.IsEmpty())
    {
        watchdog.Check(__LINE__);
        SoundChannelInstance* channel = m_Channels.Front();
        if (channel->IsBound())
            channel->Stop();
        else
            delete channel;
    }
    DetachHandlesAndRing();
    // A sub-sound belongs to its FSB and goes with it, so just the parent is released. When the
    // file had no sub-sounds, UpdateLoadState moved the pointer into m_Sound, and that one is
    // released.
    if (m_FSB != nullptr)
        AUDIO_KIT_CALL(kSoundManagerSource, m_FSB->release());
    else if (m_Sound != nullptr)
        AUDIO_KIT_CALL(kSoundManagerSource, m_Sound->release());
    m_WaitingChannels.Clear();
    m_Link.RemoveFromList();
}

// Every handle sees null from here on, and the instance leaves its sibling ring.
void SoundHandle::Instance::DetachHandlesAndRing()
{
    // Dispose and the destructor both come here. The second time m_Shared is null and the ring
    // holds this instance alone, so nothing more happens.
    if (m_Shared != nullptr)
    {
        m_Shared->m_Target = nullptr;
        m_Shared->Release();
        m_Shared = nullptr;
    }
    // In a ring A, B, C, when B leaves, A and C are linked to each other and B points at itself.
    m_PreviousSibling->m_NextSibling = m_NextSibling;
    m_NextSibling->m_PreviousSibling = m_PreviousSibling;
    m_PreviousSibling = m_NextSibling = this;
}

void SoundHandle::Instance::Dispose()
{
    CheckSoundMainThread("void SoundHandle::Instance::Dispose()");
    SoundLoopWatchdog watchdog;
    // Bound channels stop (and go); waiting ones are marked and go when the sound opens or dies.
    for (AudioListNode<SoundChannelInstance>* node = m_Channels.Begin(); node != m_Channels.End();)
    {
        watchdog.Check(__LINE__);
        SoundChannelInstance* channel = node->GetData();
        // The next node is read before Stop, which may delete the wrapper that holds this one.
        node = node->GetNext();
        channel->Stop();
    }
    // Detaching makes outstanding handles yield null at once, although the instance lives on in
    // the disposal queue until Update deletes it.
    DetachHandlesAndRing();
    m_Manager.DisposeSound(this);
}

void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    // A count of 1 is the instance's own reference, so no handle is left. A sound still opening
    // stays where it is; Update asks again when it has loaded, and queues it itself if it failed.
    // After DetachHandlesAndRing m_Shared is null and this does nothing.
    if (m_Shared != nullptr && m_Shared->GetRefCount() == 1 && (m_LoadState == kLoaded || m_LoadState == kFailed))
        m_Manager.DisposeSound(this);
}

// Moves at most one step per call: from the file to loaded, failed or its sub-sound, and from the
// sub-sound to loaded or failed. While the kit is still busy the state stays as it is, so the
// caller has to come back.
void SoundHandle::Instance::UpdateLoadState()
{
    CheckSoundMainThread("void SoundHandle::Instance::UpdateLoadState()");
    FMOD_OPENSTATE state = FMOD_OPENSTATE_LOADING;
    if (m_LoadState == kLoadingFSB)
    {
        if (m_FSB == nullptr || m_FSB->getOpenState(&state, NULL, NULL, NULL) != FMOD_OK)
            return;
        if (state == FMOD_OPENSTATE_ERROR)
        {
            m_LoadState = kFailed;
            return;
        }
        if (state != FMOD_OPENSTATE_READY)
            return;
        AUDIO_KIT_CALL(kSoundManagerSource, m_FSB->setUserData(&m_UserData));
        int subSounds = 0;
        AUDIO_KIT_CALL(kSoundManagerSource, m_FSB->getNumSubSounds(&subSounds));
        // Without sub-sounds the file itself is the sound; moving the pointer, not copying it,
        // keeps the destructor from finding it in both members. Otherwise an index below 0 picks
        // the first sub-sound, and a failed request leaves the state as it was for another try.
        if (subSounds == 0)
        {
            m_Sound = m_FSB;
            m_FSB = nullptr;
            m_LoadState = kLoaded;
        }
        else if (m_FSB->getSubSound(m_SubSoundIndex < 0 ? 0 : m_SubSoundIndex, &m_Sound) == FMOD_OK)
            m_LoadState = kLoadingSub;
        return;
    }
    if (m_LoadState == kLoadingSub)
    {
        if (m_Sound == nullptr || m_Sound->getOpenState(&state, NULL, NULL, NULL) != FMOD_OK)
            return;
        if (state == FMOD_OPENSTATE_READY)
        {
            AUDIO_KIT_CALL(kSoundManagerSource, m_Sound->setUserData(&m_UserData));
            m_LoadState = kLoaded;
        }
        else if (state == FMOD_OPENSTATE_ERROR)
            m_LoadState = kFailed;
    }
}

bool SoundHandle::Instance::StartKitChannel(SoundChannelInstance& channel)
{
    FMOD::Channel* kitChannel = nullptr;
    // The kit channel starts paused. SetFMODChannel can then apply the buffered settings before
    // anything is heard, and sends the wanted pause state last. On failure the wrapper stays
    // unbound and the caller deletes it.
    if (!ReportChannelStart(m_Manager.GetFMODSystem()->playSound(FMOD_CHANNEL_FREE, m_Sound, true, &kitChannel), m_ClipInstanceID))
        return false;
    channel.SetFMODChannel(kitChannel);
    return true;
}

bool ReportChannelStart(FMOD_RESULT result, int instanceID)
{
    if (result == FMOD_ERR_CHANNEL_ALLOC)
    {
        WarningStringWithContext("Ran out of virtual channels. Sound will not be played.", instanceID);
        return false;
    }
    if (result != FMOD_OK)
    {
        char text[512];
        snprintf(text, sizeof(text), "Sound could not be played. FMOD Error: %s", FMOD_ErrorString(result));
        ErrorStringWithContext(text, instanceID);
        return false;
    }
    return true;
}

SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    CheckSoundMainThread("SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle&, bool)");
    if (m_Disposed)
    {
        ErrorStringWithContext("Error: Trying to play disposed sound!\n", m_ClipInstanceID);
        return SoundChannel();
    }
    // With this flag a sound carries one channel at a time, so a second one gets a new instance of
    // the same resource, opened without sharing. Waiting channels count too, as they are in
    // m_Channels from the start.
    if ((m_Flags & kOneSoundPerChannel) != 0 && !m_Channels.IsEmpty())
    {
        SoundHandle other = m_Manager.GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_Flags, m_Clip, true);
        Instance* made = other.GetInstance();
        if (made == nullptr)
            return SoundChannel();
        // Join this instance's sibling ring.
        made->m_NextSibling = m_NextSibling;
        // Inserted right after this instance: a ring A, B becomes A, made, B. DynamicUnload
        // follows the ring to dispose of the extra instances.
        made->m_PreviousSibling = this;
        m_NextSibling->m_PreviousSibling = made;
        m_NextSibling = made;
        if (made->m_LoadState == kFailed)
        {
            m_Manager.DisposeSound(made);
            return SoundChannel();
        }
        handle = other;
        // The new instance has no channels yet, so this call takes the plain path below and does
        // not open another.
        if (made->m_LoadState == kLoaded)
            return made->CreateChannel(handle, paused);
        SoundChannel channel = SoundChannel::Create(handle, paused);
        // Both lists are needed: Update starts channels from the waiting list, while Dispose and
        // the destructor find them through m_Channels.
        made->m_WaitingChannels.PushBack(channel->m_WaitingLink);
        made->m_Channels.PushBack(channel->m_SoundLink);
        return channel;
    }
    SoundChannel channel = SoundChannel::Create(handle, paused);
    if (m_LoadState == kLoaded)
    {
        if (!StartKitChannel(*channel.Get()))
        {
            // The wrapper has not joined m_Channels yet and has no kit channel whose end would
            // delete it, so it is deleted here.
            delete channel.Get();
            return SoundChannel();
        }
        m_Channels.PushBack(channel->m_SoundLink);
        return channel;
    }
    m_WaitingChannels.PushBack(channel->m_WaitingLink);
    m_Channels.PushBack(channel->m_SoundLink);
    return channel;
}

// --- SoundManager ---------------------------------------------------------------------------------

SoundManager::SoundManager(FMOD::System* system) : m_System(system) {}

SoundManager::~SoundManager()
{
    SoundLoopWatchdog watchdog;
    // Opening sounds have to finish first. The manager's update moves those that loaded or failed
    // to another list, and the kit gets its own update in each pass.
    while (!m_Loading.IsEmpty())
    {
        watchdog.Check(__LINE__);
        Update();
        m_System->update();
    }
    while (!m_Loaded.IsEmpty())
    {
        watchdog.Check(__LINE__);
        m_Loaded.Front()->Dispose(); // moves it to the disposal queue
    }
    FlushDisposedSounds();
    // Wrappers that never got a kit channel and outlived their sound.
    while (!m_AllChannels.IsEmpty())
        delete m_AllChannels.Front();
}

SoundHandle::Instance* SoundManager::MakeInstance(FMOD_MODE mode, uint32_t flags, Object* clip)
{
    SoundHandle::Instance* instance = new SoundHandle::Instance(*this);
    instance->m_Mode = mode;
    instance->m_Flags = flags;
    instance->m_Clip = clip;
    instance->m_ClipInstanceID = clip != nullptr ? clip->GetInstanceID() : 0;
    // Update starts waiting channels from m_Loading, so a non-blocking open begins there. A
    // blocking one goes straight to m_Loaded, and the method that asked for it settles the load
    // state.
    if ((mode & FMOD_NONBLOCKING) != 0)
        m_Loading.PushBack(instance->m_Link);
    else
        m_Loaded.PushBack(instance->m_Link);
    return instance;
}

void SoundManager::DestroyInstance(SoundHandle::Instance* instance) { delete instance; }

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subSoundIndex, FMOD_MODE mode, uint32_t flags, Object* clip,
                                    bool noShare)
{
    CheckSoundMainThread("SoundHandle SoundManager::GetHandle(const StreamedResource&, int, FMOD_MODE, UInt32, SampleClip*, bool)");
    if (!noShare)
    {
        SoundLoopWatchdog watchdog;
        // Sounds still opening are in m_Loading and are not shared. A match needs the same
        // resource, sub-sound and mode; the clip is not compared, so a found instance keeps the
        // clip ID it was made with.
        for (AudioListNode<SoundHandle::Instance>* node = m_Loaded.Begin(); node != m_Loaded.End(); node = node->GetNext())
        {
            watchdog.Check(__LINE__);
            SoundHandle::Instance* found = node->GetData();
            if ((found->m_Flags & SoundHandle::kShared) != 0 && found->m_Resource == resource && found->m_SubSoundIndex == subSoundIndex &&
                found->m_Mode == mode && !found->m_Disposed)
                return SoundHandle(found);
        }
    }
    SoundHandle::Instance* instance = MakeInstance(mode, flags, clip);
    instance->m_LoadState = SoundHandle::kLoadingFSB;
    instance->m_SubSoundIndex = subSoundIndex;
    instance->m_Resource = resource;
    const bool blocking = (mode & FMOD_NONBLOCKING) == 0;
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    // Values above 32 bits are cut by these casts, but the range test below refuses them before
    // `info` is used.
    info.length = static_cast<unsigned int>(resource.m_Size);
    info.fileoffset = static_cast<unsigned int>(resource.m_Offset);
    // A blocking open first suggests the FSB type and, on a format error, tries again with the
    // type unknown. A non-blocking one leaves the type open from the start, because its format
    // error shows up later in the open state, when this function has returned.
    info.suggestedsoundtype = blocking ? FMOD_SOUND_TYPE_FSB : FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_RESULT result = FMOD_OK;
    EngineString path;
    const bool inside = ResourcePathInDataFolder(resource.m_Source, path);
    if (!inside)
        result = FMOD_ERR_FILE_NOTFOUND;
    else if (resource.m_Offset > 0xFFFFFFFFu || resource.m_Size > 0xFFFFFFFFu)
        result = FMOD_ERR_INVALID_PARAM; // the kit addresses 32-bit ranges
    else
    {
        result = m_System->createSound(path.c_str(), mode, &info, &instance->m_FSB);
        if (result == FMOD_ERR_FORMAT)
        {
            info.suggestedsoundtype = FMOD_SOUND_TYPE_UNKNOWN;
            result = m_System->createSound(path.c_str(), mode, &info, &instance->m_FSB);
        }
    }
    if (result != FMOD_OK)
    {
        char text[1024];
        snprintf(text, sizeof(text), "Error: Cannot create FMOD::Sound instance for resource %s, (%s)", resource.m_Source.c_str(),
                 inside ? FMOD_ErrorString(result) : "The name leads outside the data folder.");
        ErrorStringWithContext(text, instance->m_ClipInstanceID);
        // Cleared so that the destructor does not release a sound that was not opened. No handle
        // exists yet, so the instance is deleted directly instead of queued.
        instance->m_FSB = nullptr;
        DestroyInstance(instance);
        return SoundHandle();
    }
    SoundHandle handle(instance);
    if (!blocking)
        return handle;
    if (!AwaitLoading(*instance))
    {
        handle = SoundHandle(); // the only outside reference: nothing queues it, it goes now
        DestroyInstance(instance);
        return SoundHandle();
    }
    return handle;
}

FMOD_RESULT SoundManager::createSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, SoundHandle& handle,
                                      uint32_t flags, Object* clip)
{
    CheckSoundMainThread("FMOD_RESULT SoundManager::createSound(const char*, FMOD_MODE, FMOD_CREATESOUNDEXINFO*, SoundHandle&, UInt32, SampleClip*)");
    SoundHandle::Instance* instance = MakeInstance(mode, flags, clip);
    instance->m_LoadState = SoundHandle::kLoaded;
    // Set before the open, because the kit may call the read callbacks of the new sound while it
    // is being created. The caller's struct is changed by this.
    if (exinfo != nullptr)
        exinfo->userdata = &instance->m_UserData;
    const FMOD_RESULT result = m_System->createSound(nameOrData, mode, exinfo, &instance->m_Sound);
    if (result != FMOD_OK)
    {
        instance->m_Sound = nullptr;
        DestroyInstance(instance);
        handle = SoundHandle();
        return result;
    }
    AUDIO_KIT_CALL(kSoundManagerSource, instance->m_Sound->setUserData(&instance->m_UserData));
    handle = SoundHandle(instance);
    return FMOD_OK;
}

SoundHandle SoundManager::GetHandleFromFMODSound(FMOD::Sound* sound, uint32_t flags, Object* clip)
{
    CheckSoundMainThread("SoundHandle SoundManager::GetHandleFromFMODSound(FMOD::Sound*, UInt32, SampleClip*)");
    if (sound == nullptr)
        return SoundHandle();
    SoundLoopWatchdog watchdog;
    for (AudioListNode<SoundHandle::Instance>* node = m_Loaded.Begin(); node != m_Loaded.End(); node = node->GetNext())
    {
        watchdog.Check(__LINE__);
        // Two instances for one kit sound would both release it, so a known sound returns its
        // existing instance; `flags` and `clip` are then ignored.
        if (node->GetData()->m_LoadState == SoundHandle::kLoaded && node->GetData()->m_Sound == sound)
            return SoundHandle(node->GetData());
    }
    FMOD_MODE mode = 0;
    AUDIO_KIT_CALL(kSoundManagerSource, sound->getMode(&mode));
    SoundHandle::Instance* instance = new SoundHandle::Instance(*this);
    instance->m_Mode = mode;
    instance->m_Flags = flags;
    instance->m_Clip = clip;
    instance->m_ClipInstanceID = clip != nullptr ? clip->GetInstanceID() : 0;
    instance->m_LoadState = SoundHandle::kLoaded;
    instance->m_Sound = sound;
    m_Loaded.PushBack(instance->m_Link);
    return SoundHandle(instance);
}

bool SoundManager::AwaitLoading(SoundHandle::Instance& instance)
{
    if (instance.m_LoadState == SoundHandle::kLoaded || instance.m_LoadState == SoundHandle::kFailed)
        return instance.m_LoadState != SoundHandle::kFailed;
    // Each call moves one step, so two cover the way from the file through its sub-sound. The
    // answer is false for kFailed and true for the other states.
    instance.UpdateLoadState();
    if (instance.m_LoadState == SoundHandle::kLoaded || instance.m_LoadState == SoundHandle::kFailed)
        return instance.m_LoadState != SoundHandle::kFailed;
    instance.UpdateLoadState();
    return instance.m_LoadState != SoundHandle::kFailed;
}

void SoundManager::UpdateChannels()
{
    CheckSoundMainThread("void SoundManager::UpdateChannels()");
    for (AudioListNode<SoundChannelInstance>* node = m_AllChannels.Begin(); node != m_AllChannels.End(); node = node->GetNext())
        node->GetData()->Update();
}

void SoundManager::Update()
{
    CheckSoundMainThread("void SoundManager::Update()");
    UpdateChannels();
    SoundLoopWatchdog watchdog;
    for (AudioListNode<SoundHandle::Instance>* node = m_Loading.Begin(); node != m_Loading.End();)
    {
        watchdog.Check(__LINE__);
        SoundHandle::Instance* instance = node->GetData();
        // The next node is read first, because this instance may move to another list during the
        // pass.
        node = node->GetNext();
        instance->UpdateLoadState();
        if (instance->m_LoadState == SoundHandle::kLoaded)
        {
            // Waiting channels start in order; one stopped while it waited is
            // deleted instead (the sound itself stays playable).
            while (!instance->m_WaitingChannels.IsEmpty())
            {
                watchdog.Check(__LINE__);
                SoundChannelInstance* channel = instance->m_WaitingChannels.Front();
                channel->m_WaitingLink.RemoveFromList();
                if (channel->WasStoppedWhileWaiting())
                {
                    delete channel;
                    continue;
                }
                if (instance->StartKitChannel(*channel))
                {
                    // StartKitChannel has already applied the buffer through SetFMODChannel, so
                    // Apply returns at once here, and volume, pitch and pause state are sent
                    // again.
                    channel->ApplyBufferedParameters();
                    channel->UpdateVolume();
                    channel->UpdatePauseState();
                }
                else
                    delete channel; // nothing plays: as when a start fails at once, its owner learns it ended
            }
            // Its last handle may have gone while it opened (a released clip,
            // or a stopped waiting channel just deleted): it goes with the
            // disposal pass below instead of staying loaded for nobody.
            if (!instance->m_Disposed)
                m_Loaded.PushBack(instance->m_Link);
            instance->ReleaseIfNotReferenced();
        }
        else if (instance->m_LoadState == SoundHandle::kFailed)
            DisposeSound(instance);
    }
    // Disposed sounds that are still opening stay queued until they opened or failed.
    for (AudioListNode<SoundHandle::Instance>* node = m_Disposal.Begin(); node != m_Disposal.End();)
    {
        watchdog.Check(__LINE__);
        SoundHandle::Instance* instance = node->GetData();
        node = node->GetNext();
        if (instance->m_LoadState != SoundHandle::kLoaded && instance->m_LoadState != SoundHandle::kFailed)
            instance->UpdateLoadState();
        // Disposed sounds have left m_Loading, so their opening is followed in this loop. Waiting
        // channels still attached to one are deleted by the instance's destructor.
        if (instance->m_LoadState == SoundHandle::kLoaded || instance->m_LoadState == SoundHandle::kFailed)
            DestroyInstance(instance);
    }
}

void SoundManager::FlushDisposedSounds()
{
    CheckSoundMainThread("void SoundManager::FlushDisposedSounds()");
    SoundLoopWatchdog watchdog;
    // Blocks until the disposal queue is empty. Update deletes the sounds that are ready; the wait
    // below avoids spinning on the others.
    while (!m_Disposal.IsEmpty())
    {
        watchdog.Check(__LINE__);
        Update();
        m_System->update();
        // Disposed sounds still opening go once their open ends: wait for the kit to say so.
        if (!m_Disposal.IsEmpty())
            FMODNullOutput::WaitWhileOpening(m_System, kSoundLoopLimitSeconds);
    }
}

void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    // The flag makes a second request do nothing, since a sound can be queued by its last handle
    // as well as by Dispose.
    if (instance == nullptr || instance->m_Disposed)
        return;
    // A link is in one list at a time, so this also takes the sound out of m_Loading or m_Loaded.
    // Deleting is left to a later step, because callers may still be using the instance.
    m_Disposal.PushBack(instance->m_Link);
    // From here on GetHandle no longer shares the sound and CreateChannel refuses it.
    instance->m_Disposed = true;
}

void SoundManager::DynamicUnload(SoundHandle::Instance* instance)
{
    CheckSoundMainThread("void SoundManager::DynamicUnload(SoundHandle::Instance*)");
    if (instance == nullptr)
        return;
    SoundLoopWatchdog watchdog;
    // Extra instances made for kOneSoundPerChannel go first. Dispose detaches the sibling, so
    // m_NextSibling moves on: from a ring A, B, C, B goes, then C, until A points at itself.
    while (instance->m_NextSibling != instance)
    {
        watchdog.Check(__LINE__);
        instance->m_NextSibling->Dispose(); // leaves the ring
    }
    instance->Dispose();
}

void SoundManager::RegisterModifiedClip(SampleClip& clip) { m_ModifiedClips.PushBack(clip.m_ModifiedLink); }

void SoundManager::UnloadDynamicClip(SampleClip& clip)
{
    CheckSoundMainThread("void SoundManager::UnloadDynamicClip(SampleClip*)");
    // A clip without a sound gives null here, which DynamicUnload ignores; the clip leaves the
    // modified list all the same.
    DynamicUnload(clip.GetSound().GetInstance());
    clip.m_ModifiedLink.RemoveFromList();
}
