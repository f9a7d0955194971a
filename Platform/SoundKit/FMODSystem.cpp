// The kit's system: set-up, the null output device and its mixer thread,
// sound creation, playing, and the per-frame update.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <samplerate.h>

#include "Platform/Log/PlatformLog.h"
#include "Platform/SoundKit/FMODKitInternal.h"

namespace FMOD
{
// Told true when System_Create succeeds and false once release has deleted the system, so the
// calls pair up for each system. A System_Create that answers an error returns before it.
void NoteSystemMade(bool made);
}

namespace
{
// Guards the process-wide state below: device settings, output failure text, armed failures and
// the call observer. It is separate from the lock each SystemImpl has for its own channels, units
// and sounds.
std::mutex s_DeviceLock;
FMODNullOutput::DeviceSettings s_Device;
bool s_DeviceChosen = false; // false until the settings were set or read from the environment
std::string s_OutputFailure; // guarded by s_DeviceLock

// The process's first settings: the output ORVIX_AUDIO_OUTPUT names, else a
// device of one driver. Lock held.
void ChooseDeviceOnce()
{
    if (s_DeviceChosen)
        return;
    // Set before the environment is read, so a bad value is reported once and not on each later
    // query.
    s_DeviceChosen = true;
    const char* selection = getenv("ORVIX_AUDIO_OUTPUT");
    if (selection != nullptr && !FMODNullOutput::SelectOutput(selection, s_Device))
    {
        fprintf(stderr, "ORVIX_AUDIO_OUTPUT: unknown or unavailable output \"%s\"; sound is off\n", selection);
        // With no driver an auto-detected Init answers FMOD_ERR_OUTPUT_INIT, while a system set to
        // the no-sound output can still start.
        s_Device.driverCount = 0;
    }
    // A file that does not read gives no record driver, and says why.
    const char* recordFile = getenv("ORVIX_AUDIO_RECORD_FILE");
    FMODNullOutput::RecordDriver fileDriver;
    std::string error;
    if (recordFile != nullptr && *recordFile != '\0')
    {
        if (FMODNullOutput::MakeFileRecordDriver("Recording file", recordFile, fileDriver, error))
            s_Device.recordDrivers.push_back(fileDriver);
        else
            fprintf(stderr, "ORVIX_AUDIO_RECORD_FILE: %s; no record driver\n", error.c_str());
    }
}
// Keyed by the name each kit function passes to KIT_INJECT, such as "System::init". The
// transparent comparison lets TakeInjectedFailure look up a C string without building a
// std::string.
std::map<std::string, FMOD_RESULT, std::less<> > s_Failures;
FMODNullOutput::CallObserver s_CallObserver = nullptr; // guarded by s_DeviceLock, like the two below
void* s_CallObserverContext = nullptr;
std::thread::id s_CallObserverThread;
// Whether a failure is armed or an observer set: while not, a kit call pays
// one load instead of two locks and a lookup.
std::atomic<bool> s_Injecting(false);

// Lock held.
void NoteInjecting()
{
    // Recomputed from both sources at each change, so clearing the failures leaves the flag up
    // while an observer is still set, and taking the last failure lowers it only when there is
    // none.
    s_Injecting.store(!s_Failures.empty() || s_CallObserver != nullptr, std::memory_order_release);
}

const int kMaxKitChannels = 4095;
// Frames per read callback for a user sound whose creation record gives no decode buffer size.
const unsigned int kUserDecodeFrames = 4096;

// Gives the interleaved width of a mixed frame. With 5.1 it is 6, so a block of 1024 frames holds
// 6144 floats.
int OutputChannelsOf(FMOD_SPEAKERMODE mode)
{
    switch (mode)
    {
        case FMOD_SPEAKERMODE_MONO: return 1;
        case FMOD_SPEAKERMODE_QUAD: return 4;
        case FMOD_SPEAKERMODE_SURROUND: return 5;
        case FMOD_SPEAKERMODE_5POINT1: return 6;
        case FMOD_SPEAKERMODE_7POINT1: return 8;
        default: return 2; // stereo, raw and the matrix-encoded mode
    }
}

// Whole-range reads through the file callbacks (the creation record's, else
// the system's, else stdio).
struct KitFile
{
    // The four are always taken together from one source, because a handle made by one source's
    // open means nothing to another's read, seek or close.
    FMOD_FILE_OPENCALLBACK open;
    FMOD_FILE_CLOSECALLBACK close;
    FMOD_FILE_READCALLBACK read;
    FMOD_FILE_SEEKCALLBACK seek;
};

// Finds the size by seeking to the end and back. Each failure after fopen closes the file itself,
// since ReadRange does not call close when open has failed. Sizes that do not fit the 32-bit
// result are refused.
FMOD_RESULT StdioOpen(const char* name, int, unsigned int* filesize, void** handle, void**)
{
    FILE* f = fopen(name, "rb");
    if (f == nullptr)
        return FMOD_ERR_FILE_NOTFOUND;
    if (fseek(f, 0, SEEK_END) != 0)
    {
        fclose(f);
        return FMOD_ERR_FILE_BAD;
    }
    const long size = ftell(f);
    if (size < 0 || static_cast<unsigned long>(size) > 0xFFFFFFFFul || fseek(f, 0, SEEK_SET) != 0)
    {
        fclose(f);
        return FMOD_ERR_FILE_BAD;
    }
    *filesize = static_cast<unsigned int>(size);
    *handle = f;
    return FMOD_OK;
}
FMOD_RESULT StdioClose(void* handle, void*) { return fclose(static_cast<FILE*>(handle)) == 0 ? FMOD_OK : FMOD_ERR_FILE_BAD; }
FMOD_RESULT StdioRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesread, void*)
{
    *bytesread = static_cast<unsigned int>(fread(buffer, 1, size, static_cast<FILE*>(handle)));
    // A short read still reports its byte count with the end-of-file result, so the caller must
    // count the bytes before it looks at the result.
    return *bytesread < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}
FMOD_RESULT StdioSeek(void* handle, unsigned int pos, void*)
{
    return fseek(static_cast<FILE*>(handle), static_cast<long>(pos), SEEK_SET) == 0 ? FMOD_OK : FMOD_ERR_FILE_COULDNOTSEEK;
}

// Reads info's part of a file into out, or the whole file without info. A length of 0 means up to
// the end: offset 100 in a file of 120 bytes reads 20. The handle is closed on every path once
// open has succeeded.
FMOD_RESULT ReadRange(const KitFile& file, const char* name, const FMOD_CREATESOUNDEXINFO* info, std::vector<unsigned char>& out)
{
    void* handle = nullptr;
    void* userData = info != nullptr ? info->userdata : nullptr;
    unsigned int fileSize = 0;
    // The user data goes in by address, so an open callback may replace it, and the seek, read and
    // close calls below get whatever it left there.
    FMOD_RESULT result = file.open(name, 0, &fileSize, &handle, &userData);
    if (result != FMOD_OK)
        return result;
    const unsigned int offset = info != nullptr ? info->fileoffset : 0;
    unsigned int length = info != nullptr && info->length != 0 ? info->length : (fileSize > offset ? fileSize - offset : 0);
    // A range that leaves its file names a resource the file does not hold.
    if (offset > fileSize || length > fileSize - offset)
        result = FMOD_ERR_FILE_EOF;
    // Skipped at offset 0, where a newly opened file already stands.
    if (result == FMOD_OK && offset != 0)
        result = file.seek(handle, offset, userData);
    if (result == FMOD_OK)
    {
        out.resize(length);
        unsigned int done = 0;
        // Callbacks may hand over less than was asked, so reading goes on until the range is full,
        // an error comes, or a read yields nothing. The last case keeps a callback that answers
        // FMOD_OK with 0 bytes from looping for ever.
        while (done < length)
        {
            unsigned int got = 0;
            const FMOD_RESULT r = file.read(handle, out.data() + done, length - done, &got, userData);
            done += got;
            if (r != FMOD_OK || got == 0)
            {
                // An early end of file is no error here: if 100 bytes were expected and 60 came,
                // out shrinks to 60 and the result stays FMOD_OK. Other failures are passed on.
                if (r != FMOD_OK && r != FMOD_ERR_FILE_EOF)
                    result = r;
                break;
            }
        }
        out.resize(done);
    }
    file.close(handle, userData);
    return result;
}
}

namespace FMODNullOutput
{
// Marks the settings as chosen, so the environment variables are not consulted after this call.
// Systems already made keep their own copy until Init or update reads the settings again.
void SetDeviceSettings(const DeviceSettings& settings)
{
    std::lock_guard<std::mutex> guard(s_DeviceLock);
    s_Device = settings;
    s_DeviceChosen = true;
}

// The first call may read the environment. The caller gets a copy, so it can use the settings
// without the lock.
DeviceSettings GetDeviceSettings()
{
    std::lock_guard<std::mutex> guard(s_DeviceLock);
    ChooseDeviceOnce();
    return s_Device;
}

std::string GetOutputFailure()
{
    std::lock_guard<std::mutex> guard(s_DeviceLock);
    return s_OutputFailure;
}

void SetOutputFailure(const std::string& failure)
{
    std::lock_guard<std::mutex> guard(s_DeviceLock);
    s_OutputFailure = failure;
}

// Accepts "none", "wav:" followed by a path, or "device" when sound card support is built in. Each
// accepted choice sets the driver count, path and card flag together so nothing of an earlier
// choice remains; on false the settings are untouched. "wav:out.wav" gives one driver writing to
// out.wav, while "wav:" alone is refused.
bool SelectOutput(const char* selection, DeviceSettings& settings)
{
    if (selection == nullptr)
        return false;
    if (strcmp(selection, "none") == 0)
    {
        settings.driverCount = 0;
        settings.wavPath.clear();
        settings.soundCard = false;
        return true;
    }
    if (strncmp(selection, "wav:", 4) == 0 && selection[4] != '\0')
    {
        settings.driverCount = 1;
        settings.wavPath = selection + 4;
        settings.soundCard = false;
        return true;
    }
    if (strcmp(selection, "device") == 0 && SoundCardBuilt())
    {
        settings.driverCount = 1;
        settings.wavPath.clear();
        settings.soundCard = true;
        std::vector<RecordDriver>& drivers = settings.recordDrivers;
        // Capture cards from an earlier selection go first, so choosing "device" twice does not
        // list them twice. Drivers without a capture device name stay and keep their order.
        drivers.erase(std::remove_if(drivers.begin(), drivers.end(), [](const RecordDriver& d) { return !d.captureDevice.empty(); }),
                      drivers.end());
        AppendCaptureCards(drivers);
        return true;
    }
    return false;
}

bool SoundCardBuilt() { return FMOD::DeviceOutput::Built(); }

// Arms one failure for each call name: arming the same name again replaces the result, and the
// next matching call uses it up.
void FailNextCall(const char* call, FMOD_RESULT result)
{
    std::lock_guard<std::mutex> guard(s_DeviceLock);
    s_Failures[call] = result;
    NoteInjecting();
}

void SetCallObserver(CallObserver observer, void* context)
{
    std::lock_guard<std::mutex> guard(s_DeviceLock);
    s_CallObserver = observer;
    s_CallObserverContext = context;
    // Only calls made on the thread that set the observer are reported, see TakeInjectedFailure.
    s_CallObserverThread = std::this_thread::get_id();
    NoteInjecting();
}

void ClearFailures()
{
    std::lock_guard<std::mutex> guard(s_DeviceLock);
    s_Failures.clear();
    NoteInjecting();
}

// Has the mixer thread produce the given number of blocks and waits for them. It serves on-demand
// pacing only, since a real-time mixer never looks at requestedBlocks. False means the system was
// not running, was paced by the clock, or was closed during the wait.
bool MixBlocks(FMOD::System* system, int blocks)
{
    FMOD::SystemImpl* s = FMOD::Impl(system);
    std::unique_lock<std::mutex> guard(s->lock);
    if (!s->initialized || s->device.pacing == kPacingRealTime)
        return false;
    s->requestedBlocks += blocks;
    s->wake.notify_all();
    // The count is shared, so callers asking for 3 and 2 blocks at once may both wait until all 5
    // are done. Close clears initialized and notifies, which frees a waiter whose blocks will not
    // come.
    s->mixed.wait(guard, [s] { return s->requestedBlocks == 0 || !s->initialized; });
    return s->initialized;
}

// Moves the oldest captured frames out of the ring, so each frame is handed over once. The buffer
// must hold maxFrames times the output channel count in floats; the result counts frames, not
// samples.
size_t ReadCaptured(FMOD::System* system, float* out, size_t maxFrames)
{
    FMOD::SystemImpl* s = FMOD::Impl(system);
    std::lock_guard<std::mutex> guard(s->lock);
    const size_t oc = static_cast<size_t>(s->outputChannels);
    const size_t capacity = oc == 0 ? 0 : s->capture.size() / oc;
    size_t moved = 0;
    while (moved < maxFrames && s->captureCount > 0)
    {
        memcpy(out + moved * oc, &s->capture[s->captureStart * oc], oc * sizeof(float));
        // Wraps at the ring's end: with room for 4 frames, the one after index 3 is index 0.
        s->captureStart = (s->captureStart + 1) % capacity;
        --s->captureCount;
        ++moved;
    }
    return moved;
}

int GetOutputChannels(FMOD::System* system)
{
    FMOD::SystemImpl* s = FMOD::Impl(system);
    std::lock_guard<std::mutex> guard(s->lock);
    return s->initialized ? s->outputChannels : 0;
}

// True once no sound is loading, false when the time runs out first. Opens complete inside
// System::update, so another thread has to be updating the system; on the updating thread itself
// this would only wait out the time.
bool WaitWhileOpening(FMOD::System* system, double seconds)
{
    FMOD::SystemImpl* s = FMOD::Impl(system);
    std::unique_lock<std::mutex> guard(s->lock);
    return s->opened.wait_for(guard, std::chrono::duration<double>(seconds), [s] {
        for (const FMOD::SoundImpl* sound : s->sounds)
            if (sound->openState == FMOD_OPENSTATE_LOADING)
                return false;
        return true;
    });
}
}

// Returns from the enclosing function when a failure is armed for the name. It relies on FMOD_OK
// being zero. Where it stands first, an injected failure comes before the argument checks and
// leaves the outputs unwritten.
#define KIT_INJECT(name)                                                \
    if (FMOD_RESULT injected = FMOD::TakeInjectedFailure(name))         \
        return injected;

namespace FMOD
{
// Reports the call to the observer, then takes the failure armed for it, if there is one. The lock
// is dropped between the two steps, so an observer can arm a failure for the very call it is being
// told about.
FMOD_RESULT TakeInjectedFailure(const char* call)
{
    if (!s_Injecting.load(std::memory_order_acquire))
        return FMOD_OK;
    FMODNullOutput::CallObserver observer = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> guard(s_DeviceLock);
        if (s_CallObserver != nullptr && s_CallObserverThread == std::this_thread::get_id())
        {
            observer = s_CallObserver;
            context = s_CallObserverContext;
        }
    }
    if (observer != nullptr)
        observer(call, context); // outside the lock: it may call the kit
    std::lock_guard<std::mutex> guard(s_DeviceLock);
    const auto it = s_Failures.find(call);
    if (it == s_Failures.end())
        return FMOD_OK;
    const FMOD_RESULT result = it->second;
    // One failure serves one call; the next call of that name goes through unless it is armed
    // again.
    s_Failures.erase(it);
    NoteInjecting();
    return result;
}

FMOD_RESULT Debug_SetLevel(int) { return FMOD_OK; }

FMOD_RESULT System_Create(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    KIT_INJECT("System_Create");
    SystemImpl* s = new SystemImpl();
    // The device settings seed the sample rate and speaker mode, which the setters may change
    // until init. Init takes a new copy of the device settings but keeps these two.
    s->device = FMODNullOutput::GetDeviceSettings();
    s->sampleRate = s->device.driverRate;
    s->speakerMode = s->device.driverSpeakerMode;
    NoteSystemMade(true);
    *system = s;
    return FMOD_OK;
}

FMOD_RESULT System::release()
{
    SystemImpl* s = Impl(this);
    // Close has to come before the delete: it joins the mixer thread, which uses this object. On a
    // system that is not initialized it returns at once.
    s->Close();
    delete s;
    NoteSystemMade(false);
    return FMOD_OK;
}

FMOD_RESULT System::setOutput(FMOD_OUTPUTTYPE output)
{
    SystemImpl* s = Impl(this);
    if (s->initialized)
        return FMOD_ERR_INITIALIZED;
    if (output != FMOD_OUTPUTTYPE_AUTODETECT && output != FMOD_OUTPUTTYPE_NOSOUND)
        return FMOD_ERR_INVALID_PARAM;
    s->output = output;
    return FMOD_OK;
}

FMOD_RESULT System::getNumDrivers(int* numdrivers)
{
    KIT_INJECT("System::getNumDrivers");
    if (numdrivers == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *numdrivers = FMODNullOutput::GetDeviceSettings().driverCount;
    return FMOD_OK;
}

FMOD_RESULT System::getDriver(int* driver)
{
    if (driver != nullptr)
        *driver = Impl(this)->driver;
    return FMOD_OK;
}

FMOD_RESULT System::setDriver(int driver)
{
    KIT_INJECT("System::setDriver");
    if (driver < 0 || driver >= FMODNullOutput::GetDeviceSettings().driverCount)
        return FMOD_ERR_INVALID_PARAM;
    Impl(this)->driver = driver;
    return FMOD_OK;
}

FMOD_RESULT System::getDriverCaps(int id, FMOD_CAPS* caps, int* rate, FMOD_SPEAKERMODE* mode)
{
    KIT_INJECT("System::getDriverCaps");
    const FMODNullOutput::DeviceSettings device = FMODNullOutput::GetDeviceSettings();
    if (id < 0 || id >= device.driverCount)
    {
        // The no-sound output answers for driver 0 without a device.
        if (!(id == 0 && Impl(this)->output == FMOD_OUTPUTTYPE_NOSOUND))
            return FMOD_ERR_INVALID_PARAM;
    }
    if (caps != nullptr)
        *caps = 0;
    if (rate != nullptr)
        *rate = device.driverRate;
    if (mode != nullptr)
        *mode = device.driverSpeakerMode;
    return FMOD_OK;
}

FMOD_RESULT System::setSpeakerMode(FMOD_SPEAKERMODE mode)
{
    KIT_INJECT("System::setSpeakerMode");
    SystemImpl* s = Impl(this);
    if (s->initialized)
        return FMOD_ERR_INITIALIZED;
    if (mode < FMOD_SPEAKERMODE_RAW || mode >= FMOD_SPEAKERMODE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    s->speakerMode = mode;
    return FMOD_OK;
}

FMOD_RESULT System::getSpeakerMode(FMOD_SPEAKERMODE* mode)
{
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mode = Impl(this)->speakerMode;
    return FMOD_OK;
}

FMOD_RESULT System::setDSPBufferSize(unsigned int bufferlength, int numbuffers)
{
    KIT_INJECT("System::setDSPBufferSize");
    SystemImpl* s = Impl(this);
    if (s->initialized)
        return FMOD_ERR_INITIALIZED;
    if (bufferlength == 0 || bufferlength > 8192 || numbuffers < 2)
        return FMOD_ERR_INVALID_PARAM;
    s->bufferLength = bufferlength;
    s->numBuffers = numbuffers;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPBufferSize(unsigned int* bufferlength, int* numbuffers)
{
    KIT_INJECT("System::getDSPBufferSize");
    SystemImpl* s = Impl(this);
    if (bufferlength != nullptr)
        *bufferlength = s->bufferLength;
    if (numbuffers != nullptr)
        *numbuffers = s->numBuffers;
    return FMOD_OK;
}

FMOD_RESULT System::setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int numoutputchannels, int maxinputchannels,
                                      FMOD_DSP_RESAMPLER resamplemethod)
{
    KIT_INJECT("System::setSoftwareFormat");
    SystemImpl* s = Impl(this);
    if (s->initialized)
        return FMOD_ERR_INITIALIZED;
    // The format is checked but not stored: the mix is in floats, and getSoftwareFormat reports
    // PCMFLOAT with 32 bits whatever was asked for.
    if (samplerate < 8000 || samplerate > 192000 || numoutputchannels < 0 || numoutputchannels > 8 || maxinputchannels < 0 ||
        maxinputchannels > 16 || BitsOfFormat(format) == 0)
        return FMOD_ERR_INVALID_PARAM;
    s->sampleRate = samplerate;
    s->resampler = resamplemethod;
    s->outputChannels = numoutputchannels; // 0: from the speaker mode at init
    return FMOD_OK;
}

FMOD_RESULT System::getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels, int* maxinputchannels,
                                      FMOD_DSP_RESAMPLER* resamplemethod, int* bits)
{
    KIT_INJECT("System::getSoftwareFormat");
    SystemImpl* s = Impl(this);
    if (samplerate != nullptr)
        *samplerate = s->sampleRate;
    if (format != nullptr)
        *format = FMOD_SOUND_FORMAT_PCMFLOAT;
    // Before Init the stored count may still be 0, so the answer is worked out from the speaker
    // mode just as Init will do it.
    if (numoutputchannels != nullptr)
        *numoutputchannels = s->outputChannels != 0 ? s->outputChannels : OutputChannelsOf(s->speakerMode);
    if (maxinputchannels != nullptr)
        *maxinputchannels = 16;
    if (resamplemethod != nullptr)
        *resamplemethod = s->resampler;
    if (bits != nullptr)
        *bits = 32;
    return FMOD_OK;
}

FMOD_RESULT System::setSoftwareChannels(int numsoftwarechannels)
{
    SystemImpl* s = Impl(this);
    if (s->initialized)
        return FMOD_ERR_INITIALIZED;
    if (numsoftwarechannels < 0 || numsoftwarechannels > kMaxKitChannels)
        return FMOD_ERR_INVALID_PARAM;
    s->softwareChannels = numsoftwarechannels;
    return FMOD_OK;
}

FMOD_RESULT System::setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT)
{
    // Accepted for the caller's sake and not stored, so the size has no effect on how sounds are
    // read.
    return filebuffersize == 0 ? FMOD_ERR_INVALID_PARAM : FMOD_OK;
}

FMOD_RESULT System::setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose, FMOD_FILE_READCALLBACK userread,
                                  FMOD_FILE_SEEKCALLBACK userseek, FMOD_FILE_ASYNCREADCALLBACK, FMOD_FILE_ASYNCCANCELCALLBACK, int)
{
    SystemImpl* s = Impl(this);
    const bool all = useropen != nullptr && userclose != nullptr && userread != nullptr && userseek != nullptr;
    const bool none = useropen == nullptr && userclose == nullptr && userread == nullptr && userseek == nullptr;
    // A partial set is refused, which lets OpenSound test fileOpen alone and then use all four.
    // Four nulls bring stdio back.
    if (!all && !none)
        return FMOD_ERR_INVALID_PARAM;
    s->fileOpen = useropen;
    s->fileClose = userclose;
    s->fileRead = userread;
    s->fileSeek = userseek;
    return FMOD_OK;
}

FMOD_RESULT System::setCallback(FMOD_SYSTEM_CALLBACK callback)
{
    Impl(this)->systemCallback = callback;
    return FMOD_OK;
}

FMOD_RESULT System::init(int maxchannels, FMOD_INITFLAGS flags, void*)
{
    KIT_INJECT("System::init");
    return Impl(this)->Init(maxchannels, flags);
}

FMOD_RESULT System::close()
{
    Impl(this)->Close();
    return FMOD_OK;
}

FMOD_RESULT System::update()
{
    KIT_INJECT("System::update");
    SystemImpl* s = Impl(this);
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    // The device list: a change since the last update is announced once.
    const int drivers = FMODNullOutput::GetDeviceSettings().driverCount;
    // Compared now but announced at the end of the update, after opens, ended channels and
    // distance gains are dealt with. Storing the new count makes the next update see no change.
    const bool changed = drivers != s->device.driverCount;
    s->device.driverCount = drivers;
    // Non-blocking opens complete here, on the calling thread.
    std::vector<SoundImpl*> opening;
    {
        std::lock_guard<std::mutex> guard(s->lock);
        // The counter spares the walk over all sounds in the usual update, where nothing is
        // waiting to open.
        if (s->opensDue > 0)
        {
            s->opensDue = 0;
            for (SoundImpl* sound : s->sounds)
                if (sound->openState == FMOD_OPENSTATE_LOADING)
                    opening.push_back(sound);
        }
    }
    // Opening runs without the lock, because reading and decoding may take long and would stall
    // the mixer and other kit calls. Only the state change is made under the lock, followed by the
    // notify that WaitWhileOpening waits for.
    for (SoundImpl* sound : opening)
    {
        std::vector<unsigned char> keep;
        const FMOD_RESULT result =
            s->OpenSound(*sound, sound->pendingName.c_str(), sound->hasPendingInfo ? &sound->pendingInfo : nullptr);
        std::lock_guard<std::mutex> guard(s->lock);
        sound->openState = result == FMOD_OK ? FMOD_OPENSTATE_READY : FMOD_OPENSTATE_ERROR;
        s->opened.notify_all();
    }
    s->DeliverEnded();
    s->RefreshDistanceGains(nullptr, false);
    if (changed && s->systemCallback != nullptr)
        s->systemCallback(reinterpret_cast<FMOD_SYSTEM*>(this), FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr);
    return FMOD_OK;
}

FMOD_RESULT System::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale)
{
    // A distance factor of 0 would make the speed of sound 0 in Spatialize, which divides by a
    // value built from it, so it must be above zero. The two scales may be 0, which turns their
    // effect off.
    if (!(dopplerscale >= 0.0f) || !(distancefactor > 0.0f) || !(rolloffscale >= 0.0f)) // NaN included
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* s = Impl(this);
    std::lock_guard<std::mutex> guard(s->lock);
    s->dopplerScale = dopplerscale;
    s->distanceFactor = distancefactor;
    s->rolloffScale = rolloffscale;
    return FMOD_OK;
}

FMOD_RESULT System::set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel, const FMOD_VECTOR* forward,
                                            const FMOD_VECTOR* up)
{
    KIT_INJECT("System::set3DListenerAttributes");
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* s = Impl(this);
    std::lock_guard<std::mutex> guard(s->lock);
    // The order is the layout of the listener array, which Spatialize reads by index: 0 position,
    // 1 velocity, 2 forward, 3 up. A null argument leaves its entry as it was.
    const FMOD_VECTOR* values[4] = {pos, vel, forward, up};
    for (int i = 0; i < 4; ++i)
        if (values[i] != nullptr)
            s->listener[i] = *values[i];
    return FMOD_OK;
}

FMOD_RESULT System::get3DListenerAttributes(int listener, FMOD_VECTOR* pos, FMOD_VECTOR* vel, FMOD_VECTOR* forward, FMOD_VECTOR* up)
{
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* s = Impl(this);
    std::lock_guard<std::mutex> guard(s->lock);
    FMOD_VECTOR* values[4] = {pos, vel, forward, up};
    for (int i = 0; i < 4; ++i)
        if (values[i] != nullptr)
            *values[i] = s->listener[i];
    return FMOD_OK;
}

FMOD_RESULT System::set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback)
{
    SystemImpl* s = Impl(this);
    std::lock_guard<std::mutex> guard(s->lock);
    s->rolloffCallback = callback;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPClock(unsigned int* hi, unsigned int* lo)
{
    SystemImpl* s = Impl(this);
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    // Loaded once so that both halves belong to the same moment. A clock of 4294967312 gives hi 1
    // and lo 16.
    const uint64_t clock = s->dspClock.load();
    if (hi != nullptr)
        *hi = static_cast<unsigned int>(clock >> 32);
    if (lo != nullptr)
        *lo = static_cast<unsigned int>(clock & 0xFFFFFFFFu);
    return FMOD_OK;
}

FMOD_RESULT System::getMasterChannelGroup(ChannelGroup** channelgroup)
{
    KIT_INJECT("System::getMasterChannelGroup");
    SystemImpl* s = Impl(this);
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    *channelgroup = s->master;
    return FMOD_OK;
}

FMOD_RESULT System::createChannelGroup(const char* name, ChannelGroup** channelgroup)
{
    KIT_INJECT("System::createChannelGroup");
    SystemImpl* s = Impl(this);
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    std::lock_guard<std::mutex> guard(s->lock);
    ChannelGroupImpl* group = s->MakeGroup(name != nullptr ? name : "");
    // A new group plays into the master until it is added elsewhere.
    group->parent = s->master;
    s->master->children.push_back(group);
    s->Connect(s->master->target, group->head);
    *channelgroup = group;
    return FMOD_OK;
}

FMOD_RESULT System::createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp)
{
    KIT_INJECT("System::createDSP");
    SystemImpl* s = Impl(this);
    if (description == nullptr || dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    std::lock_guard<std::mutex> guard(s->lock);
    // One byte longer than the description's field, so the name ends in a zero even when it fills
    // the field completely.
    char name[sizeof(description->name) + 1] = {};
    memcpy(name, description->name, sizeof(description->name));
    // The lock stays held through the create callback below. It is not recursive, so the callback
    // must not call kit functions that take it.
    DSPImpl* unit = s->MakeUnit(kDSPCustom, name);
    unit->description = *description;
    unit->state.instance = unit;
    unit->state.plugindata = description->userdata;
    unit->userData = description->userdata;
    if (description->create != nullptr)
    {
        // Outside every chain here, so the mixer thread cannot reach it.
        const FMOD_RESULT result = description->create(&unit->state);
        if (result != FMOD_OK)
        {
            // Taken off the list as well as deleted, so Close neither touches it nor calls the
            // release callback of a unit whose creation failed.
            s->units.erase(std::remove(s->units.begin(), s->units.end(), unit), s->units.end());
            delete unit;
            *dsp = nullptr;
            return result;
        }
    }
    *dsp = unit;
    return FMOD_OK;
}

FMOD_RESULT System::createDSPByType(FMOD_DSP_TYPE type, DSP** dsp)
{
    KIT_INJECT("System::createDSPByType");
    SystemImpl* s = Impl(this);
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = nullptr;
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    // Made before the lock is taken and before a unit exists, so an unsupported type has nothing
    // to undo.
    KitEffect* effect = KitEffect::Create(type);
    if (effect == nullptr)
        return FMOD_ERR_PLUGIN_MISSING;
    std::lock_guard<std::mutex> guard(s->lock);
    DSPImpl* unit = s->MakeUnit(kDSPBuiltin, effect->Name());
    unit->effect = effect;
    *dsp = unit;
    return FMOD_OK;
}

FMOD_RESULT System::playDSP(FMOD_CHANNELINDEX channelid, DSP* dsp, bool paused, Channel** channel)
{
    KIT_INJECT("System::playDSP");
    SystemImpl* s = Impl(this);
    if (dsp == nullptr || channel == nullptr || channelid != FMOD_CHANNEL_FREE)
        return FMOD_ERR_INVALID_PARAM;
    *channel = nullptr;
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    ChannelImpl* started = nullptr;
    {
        std::lock_guard<std::mutex> guard(s->lock);
        DSPImpl* unit = Impl(dsp);
        // A unit sounds in one place only: the kit's own units, one already playing on a channel,
        // and one feeding another unit are all refused. EndChannel clears played, after which the
        // unit can be played again.
        if (unit->owned || unit->played || !unit->outputs.empty())
            return FMOD_ERR_INVALID_PARAM;
        for (ChannelImpl* slot : s->channels)
        {
            if (slot->state != kChannelFree)
                continue;
            // The slot is overwritten as a whole, so no volume, callback or position of its last
            // use survives. Only the index stays, and the generation goes up by one so the mixer
            // and RefreshDistanceGains can tell the new use from the old.
            ChannelImpl fresh;
            fresh.index = slot->index;
            fresh.generation = slot->generation + 1;
            fresh.system = s;
            fresh.state = kChannelPlaying;
            fresh.unit = unit;
            fresh.group = s->master;
            fresh.paused = true; // until its distance gain is known
            fresh.frequency = static_cast<float>(s->sampleRate);
            fresh.mode = FMOD_LOOP_NORMAL;
            *slot = fresh;
            // Stays one past the highest slot used since Init: after slot 4 it is 5, and it does
            // not fall when channels end. It bounds the walks over taken slots.
            s->slotsTaken = std::max(s->slotsTaken, static_cast<size_t>(slot->index) + 1);
            unit->played = true;
            unit->active = true;
            unit->bypass = false;
            started = slot;
            break;
        }
    }
    return s->StartPlayed(started, paused, channel);
}

FMOD_RESULT System::createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound)
{
    KIT_INJECT("System::createSound");
    SystemImpl* s = Impl(this);
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    if (exinfo != nullptr && exinfo->cbsize != static_cast<int>(sizeof(FMOD_CREATESOUNDEXINFO)))
        return FMOD_ERR_INVALID_PARAM;
    if (name_or_data == nullptr && (mode & FMOD_OPENUSER) == 0)
        return FMOD_ERR_INVALID_PARAM;
    SoundImpl* made = new SoundImpl();
    made->system = s;
    made->mode = mode;
    // Only sounds read from a file are deferred. User and memory sounds are opened at once even
    // when non-blocking is asked for.
    if ((mode & FMOD_NONBLOCKING) != 0 && (mode & (FMOD_OPENUSER | FMOD_OPENMEMORY)) == 0)
    {
        made->openState = FMOD_OPENSTATE_LOADING;
        // The name is copied, so the caller's string may go away. The creation record is copied
        // too, but whatever its pointers lead to must last until update opens the sound.
        made->pendingName = name_or_data;
        if (exinfo != nullptr)
        {
            made->pendingInfo = *exinfo;
            made->hasPendingInfo = true;
        }
    }
    else
    {
        // The sound is not in the list yet, so the open can run without the lock, and on failure
        // it can be deleted here with nothing else pointing at it.
        const FMOD_RESULT result = s->OpenSound(*made, name_or_data, exinfo);
        if (result != FMOD_OK)
        {
            KitFree(made->data, FMOD_MEMORY_SAMPLEDATA);
            delete made;
            return result;
        }
    }
    std::lock_guard<std::mutex> guard(s->lock);
    s->sounds.push_back(made);
    if (made->openState == FMOD_OPENSTATE_LOADING)
        ++s->opensDue;
    *sound = made;
    return FMOD_OK;
}

FMOD_RESULT System::playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel)
{
    KIT_INJECT("System::playSound");
    SystemImpl* s = Impl(this);
    if (sound == nullptr || channel == nullptr || channelid != FMOD_CHANNEL_FREE)
        return FMOD_ERR_INVALID_PARAM;
    *channel = nullptr;
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    SoundImpl* played = Impl(sound);
    ChannelImpl* started = nullptr;
    {
        std::lock_guard<std::mutex> guard(s->lock);
        // update keeps only the state of a failed open and not its result, so the caller gets
        // FMOD_ERR_FORMAT whatever went wrong. A sound still loading answers FMOD_ERR_NOTREADY.
        if (played->openState != FMOD_OPENSTATE_READY)
            return played->openState == FMOD_OPENSTATE_ERROR ? FMOD_ERR_FORMAT : FMOD_ERR_NOTREADY;
        for (ChannelImpl* slot : s->channels)
        {
            if (slot->state != kChannelFree)
                continue;
            ChannelImpl fresh;
            fresh.index = slot->index;
            fresh.generation = slot->generation + 1; // the mixer starts the voice afresh
            fresh.system = s;
            fresh.state = kChannelPlaying;
            fresh.sound = played;
            fresh.group = s->master;
            fresh.paused = true; // until its distance gain is known
            fresh.frequency = played->frequency;
            fresh.mode = played->mode;
            *slot = fresh;
            s->slotsTaken = std::max(s->slotsTaken, static_cast<size_t>(slot->index) + 1);
            started = slot;
            break;
        }
    }
    return s->StartPlayed(started, paused, channel);
}

// The shared end of playSound and playDSP, called without the lock because RefreshDistanceGains
// takes it. A null channel means every slot was in use. A channel asked to start paused stays as
// it was made, and the next update asks for its distance gain.
FMOD_RESULT SystemImpl::StartPlayed(ChannelImpl* started, bool paused, Channel** channel)
{
    if (started == nullptr)
        return FMOD_ERR_CHANNEL_ALLOC;
    *channel = started;
    if (!paused)
        RefreshDistanceGains(started, true); // stopped meanwhile by another thread: it still was played
    return FMOD_OK;
}

namespace
{
// One question to the rolloff callback, noted under the lock and asked without it. The generation
// records which use of the slot was meant, in case it is stopped or replayed before the answer is
// stored.
struct RolloffQuery
{
    ChannelImpl* channel;
    uint64_t generation;
    float distance;
    float gain;
};

// Each thread's query buffer, kept so that an update allocates none. A call
// made from inside a callback finds it taken and uses a fresh one.
thread_local std::vector<RolloffQuery> t_RolloffQueries;

// Borrows the thread's buffer for one refresh by swapping, which leaves an empty vector behind for
// a nested call. The destructor swaps it back, so its capacity is kept; when calls were nested,
// the outer buffer returns last and stays.
class RolloffQueries
{
public:
    RolloffQueries()
    {
        m_Queries.swap(t_RolloffQueries);
        m_Queries.clear();
    }
    ~RolloffQueries() { m_Queries.swap(t_RolloffQueries); }
    RolloffQueries(const RolloffQueries&) = delete;
    RolloffQueries& operator=(const RolloffQueries&) = delete;
    std::vector<RolloffQuery>& operator*() { return m_Queries; }

private:
    std::vector<RolloffQuery> m_Queries;
};
}

// Works in three steps: collect the live 3D channels under the lock, ask the callback without it,
// then store the answers under it. The callback may therefore call the kit. With only null, all
// taken slots are asked. With resume set, only must be given and is unpaused after its gain is
// stored, so it is never heard at a stale level.
FMOD_RESULT SystemImpl::RefreshDistanceGains(ChannelImpl* only, bool resume)
{
    RolloffQueries buffer;
    std::vector<RolloffQuery>& queries = *buffer;
    FMOD_3D_ROLLOFFCALLBACK callback = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (resume && !only->Live())
            return FMOD_ERR_INVALID_HANDLE;
        callback = rolloffCallback;
        auto ask = [&](ChannelImpl& c) {
            // Flat channels are left out. The distance is taken under the lock, so position and
            // listener belong together.
            if (c.Live() && (c.mode & FMOD_3D) != 0)
                queries.push_back(RolloffQuery{&c, c.generation, static_cast<float>(ListenerDistance(c.position3D, listener[0])), 1.0f});
        };
        if (callback != nullptr && only != nullptr)
            ask(*only);
        else if (callback != nullptr)
            for (ChannelImpl* c : TakenSlots())
                ask(*c);
    }
    for (RolloffQuery& query : queries)
        query.gain = ClampDistanceGain(callback(reinterpret_cast<FMOD_CHANNEL*>(static_cast<Channel*>(query.channel)), query.distance));
    std::lock_guard<std::mutex> guard(lock);
    // A slot stopped or replayed meanwhile keeps what it has now.
    for (const RolloffQuery& query : queries)
        if (query.channel->Live() && query.channel->generation == query.generation)
            query.channel->distanceGain = query.gain;
    if (resume)
    {
        // Checked again because another thread may have stopped the channel while the callback
        // ran. A dead slot must not be unpaused.
        if (!only->Live())
            return FMOD_ERR_INVALID_HANDLE;
        only->paused = false;
    }
    return FMOD_OK;
}

FMOD_RESULT System::setUserData(void* userdata)
{
    Impl(this)->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT System::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = Impl(this)->userData;
    return FMOD_OK;
}

// --- Inside -----------------------------------------------------------------------------------------

FMOD_RESULT SystemImpl::Init(int maxChannels, FMOD_INITFLAGS flags)
{
    if (initialized)
        return FMOD_ERR_INITIALIZED;
    if (maxChannels < 0 || maxChannels > kMaxKitChannels)
        return FMOD_ERR_INVALID_PARAM;
    if ((flags & FMOD_INIT_ENABLE_PROFILE) != 0)
        return FMOD_ERR_NET_SOCKET_ERROR; // there is no profiler to connect to here
    device = FMODNullOutput::GetDeviceSettings();
    if (output == FMOD_OUTPUTTYPE_AUTODETECT && device.driverCount <= 0)
        return FMOD_ERR_OUTPUT_INIT;
    // Only the no-sound output keeps a channel count given through setSoftwareFormat; with
    // auto-detection the speaker mode decides.
    if (outputChannels == 0 || output == FMOD_OUTPUTTYPE_AUTODETECT)
        outputChannels = OutputChannelsOf(speakerMode);
    // The no-sound output plays and writes nothing.
    const bool audible = output != FMOD_OUTPUTTYPE_NOSOUND;
    // Outputs are opened before any unit, group or slot is made, so a failure here has no graph to
    // take down.
    if (audible && device.soundCard && !cardOutput.Open(sampleRate, outputChannels, bufferLength, numBuffers))
        return FMOD_ERR_OUTPUT_INIT;
    std::string wavError;
    if (audible && !device.wavPath.empty() && !wavOutput.Open(device.wavPath, sampleRate, outputChannels, wavError))
    {
        // The kit's result says only that the output did not start.
        PlatformLog(kPlatformLogError, ("The sound output cannot start: " + wavError).c_str(), __LINE__);
        // The card may have been opened just above, so it is closed again and a failed Init leaves
        // no output running.
        cardOutput.Close();
        return FMOD_ERR_OUTPUT_INIT;
    }
    std::lock_guard<std::mutex> guard(lock);
    soundCard = MakeUnit(kDSPMix, "FMOD SoundCard Unit");
    soundCard->owned = true;
    master = MakeGroup("FMOD master group");
    Connect(soundCard, master->head);
    reverbUnit = MakeUnit(kDSPBuiltin, "SFX Reverb");
    reverbUnit->owned = true;
    reverbUnit->effect = KitEffect::Create(FMOD_DSP_TYPE_SFXREVERB);
    // The unit hears only the channels' sends: their dry part is in the mix already.
    reverbUnit->effect->SetParameter(FMOD_DSP_SFXREVERB_DRYLEVEL, -10000.0f);
    Connect(soundCard, reverbUnit);
    // Every slot is made up front and lives until Close, so playing a sound allocates no channel
    // and a channel pointer stays valid between uses.
    for (int i = 0; i < maxChannels; ++i)
    {
        ChannelImpl* slot = new ChannelImpl();
        slot->system = this;
        slot->index = i;
        channels.push_back(slot);
    }
    voiceStates.assign(static_cast<size_t>(maxChannels), VoiceState());
    recordings.assign(device.recordDrivers.size(), Recording());
    // At least one frame, because Capture and ReadCaptured take positions modulo the ring's
    // capacity.
    const size_t frames = device.captureFrames == 0 ? 1 : device.captureFrames;
    capture.assign(frames * static_cast<size_t>(outputChannels), 0.0f);
    captureStart = captureCount = 0;
    mixRecent.Clear();
    // One block buffer for each level of the graph, made before mixing starts. For 1024 frames in
    // stereo each holds 2048 floats; buffer 0 receives the finished mix.
    scratch.assign(kMaxGraphDepth + 2, std::vector<float>(static_cast<size_t>(bufferLength) * outputChannels, 0.0f));
    dspClock = 0;
    quit = false;
    requestedBlocks = 0;
    initialized = true;
    // Started last, with all it reads in place. The thread takes the lock first, so it waits until
    // this function has returned.
    mixer = std::thread(&SystemImpl::MixerThread, this);
    return FMOD_OK;
}

// Takes everything down in the order that keeps the mixer and the callbacks off freed memory: stop
// the thread, close the outputs, end the channels with their callbacks, then delete sounds, slots,
// groups and units. The configuration remains, so the system can be initialized again.
void SystemImpl::Close()
{
    if (!initialized)
        return;
    {
        std::lock_guard<std::mutex> guard(lock);
        quit = true;
        wake.notify_all();
    }
    // Joined without the lock, which the mixer needs to finish its block and see quit.
    mixer.join();
    wavOutput.Close();
    cardOutput.Close();
    // Outside the lock, since EndChannel takes it and calls the user's end callback. Sounds and
    // units still exist here, so a callback can look at them.
    for (ChannelImpl* slot : TakenSlots())
        if (slot->state != kChannelFree)
            EndChannel(*slot);
    std::lock_guard<std::mutex> guard(lock);
    // Cleared under the lock and announced, so a caller waiting in MixBlocks wakes and returns
    // false.
    initialized = false;
    mixed.notify_all();
    for (SoundImpl* sound : sounds)
    {
        KitFree(sound->data, FMOD_MEMORY_SAMPLEDATA);
        delete sound;
    }
    sounds.clear();
    FreeBuried();
    for (ChannelImpl* slot : channels)
        delete slot;
    channels.clear();
    slotsTaken = 0;
    for (VoiceState& state : voiceStates)
        if (state.resampler != nullptr)
            src_delete(state.resampler);
    voiceStates.clear();
    for (ChannelGroupImpl* group : groups)
        delete group;
    groups.clear();
    // Units left alive are released as by DSP::release, so whoever made
    // them from a description learns they are gone.
    for (DSPImpl* unit : units)
    {
        if (unit->description.release != nullptr)
            unit->description.release(&unit->state);
        delete unit;
    }
    units.clear();
    recordings.clear();
    for (ReverbImpl* reverb : reverbs)
        delete reverb;
    reverbs.clear();
    globalReverb = ReverbOff();
    master = nullptr;
    soundCard = reverbUnit = nullptr;
}

// Mixes in one of three rhythms: on request, at the pace of the sound card's blocking write, or by
// the clock. The lock is held except while waiting, while MixBlock renders and while the card
// writes.
void SystemImpl::MixerThread()
{
    // The time one block lasts: 1024 frames at 48000 per second are about 21.3 ms.
    const std::chrono::nanoseconds block(static_cast<long long>(1e9 * bufferLength / sampleRate));
    std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> guard(lock);
    while (!quit)
    {
        if (device.pacing != FMODNullOutput::kPacingRealTime)
        {
            wake.wait(guard, [this] { return quit || requestedBlocks > 0; });
            if (quit)
                break;
            MixBlock(guard);
            // Counted down only after the block is captured and written, so once MixBlocks returns
            // its frames can be read.
            if (--requestedBlocks == 0)
                mixed.notify_all();
            continue;
        }
        MixBlock(guard);
        if (cardOutput.IsOpen())
        {
            // The card's blocking write paces the mix; kit calls go on meanwhile.
            cardBlock.assign(scratch[0].begin(), scratch[0].begin() + static_cast<size_t>(bufferLength) * outputChannels);
            guard.unlock();
            const bool played = cardOutput.Write(cardBlock.data(), bufferLength);
            guard.lock();
            if (played)
                continue;
            cardOutput.Close(); // the card failed: the clock paces from here
            next = std::chrono::steady_clock::now();
        }
        // The deadline moves on from the last deadline and not from now, so mixing time does not
        // add up to a drift, and a late block is followed by shorter waits. Waiting on wake lets
        // Close end the thread without sitting out the block.
        next += block;
        wake.wait_until(guard, next, [this] { return quit; });
    }
}

// Makes one block in three phases. Under the lock it plans the graph and the voices, then it
// renders without the lock so kit calls are not held up, and under the lock again it writes the
// results back. The guard must be locked on entry and is locked on return.
void SystemImpl::MixBlock(std::unique_lock<std::mutex>& guard)
{
    const uint64_t blockStart = dspClock.load();
    planCount = 0;
    jobs.clear();
    // The scene is copied for the block, so a listener or 3D setting changed during rendering
    // takes effect with the next block and does not mix old and new values.
    std::copy(listener, listener + 4, plan3D.listener);
    plan3D.dopplerScale = dopplerScale;
    plan3D.distanceFactor = distanceFactor;
    plan3D.rolloffScale = rolloffScale;
    plan3D.rolloffCallback = rolloffCallback != nullptr;
    FMOD_REVERB_PROPERTIES heard;
    reverbLive = BlendReverbs(globalReverb, reverbs, listener[0], heard);
    if (reverbLive)
        ApplyReverbProperties(*reverbUnit->effect, heard);
    reverbSend.assign(static_cast<size_t>(bufferLength) * static_cast<size_t>(outputChannels), 0.0f);
    ++planSerial;
    keptCount = 0;
    PlanUnit(soundCard, 0, blockStart);
    ChooseRealVoices();
    // While this is set the renderer uses units and sounds without the lock. Bury puts off
    // deletions and AwaitRenderedBlock makes callers wait, so it has to be set before the unlock
    // and cleared only after relocking.
    mixing = true;
    guard.unlock();
    std::vector<float>& out = scratch[0];
    RenderNode(0, out.data(), bufferLength, 0);
    guard.lock();
    mixing = false;
    blockDone.notify_all();
    for (const VoiceJob& job : jobs)
    {
        ChannelImpl& slot = *job.slot;
        if (slot.state != kChannelPlaying || slot.generation != job.generation)
            continue; // stopped, restarted or moved while the block mixed
        slot.position = job.position;
        if (job.finished || job.endsInBlock)
        {
            // The mixer only marks the end and counts it. The callback and the freeing of the slot
            // wait for DeliverEnded in System::update, so this path runs no end callback on the
            // mixer thread.
            slot.state = kChannelEnded;
            ++endsDue;
        }
        const VoiceState& state = voiceStates[static_cast<size_t>(slot.index)];
        // The first block of a new use drops the recent samples of whatever played in this slot
        // before.
        if (slot.recent.generation != job.generation)
        {
            slot.recent.Clear();
            slot.recent.generation = job.generation;
        }
        // Only output stamped with this block's clock is added; a voice not rendered this time
        // still holds the samples of an earlier block.
        if (state.outputClock == blockStart)
            slot.recent.Push(state.output.data(), bufferLength, outputChannels);
    }
    Record(bufferLength);
    FreeBuried();
    mixRecent.Push(out.data(), bufferLength, outputChannels);
    Capture(out.data(), bufferLength);
    wavOutput.Write(out.data(), bufferLength);
    // Advanced last, so the clock read during a block is the block's start. With 1024 frames a
    // block it reads 0, then 1024, then 2048.
    dspClock += bufferLength;
}

// Appends the block to the ring that ReadCaptured empties. When nobody reads, the newest frames
// win and the ring always holds the latest stretch of the mix.
void SystemImpl::Capture(const float* block, unsigned int frames)
{
    const size_t oc = static_cast<size_t>(outputChannels);
    const size_t capacity = capture.size() / oc;
    for (unsigned int f = 0; f < frames; ++f)
    {
        size_t slot = (captureStart + captureCount) % capacity;
        if (captureCount == capacity)
        {
            // With room for 4 frames, 4 stored and the oldest at index 1, the start moves to 2 and
            // the new frame goes to (2 + 4 - 1) % 4 = 1, the place just given up. The count stays
            // at 4.
            captureStart = (captureStart + 1) % capacity; // the oldest frame gives way
            slot = (captureStart + captureCount - 1) % capacity;
        }
        else
            ++captureCount;
        memcpy(&capture[slot * oc], block + f * oc, oc * sizeof(float));
    }
}

// Call with the lock held and the unit already out of the graph. The block being rendered may
// still use it through its plan, so during rendering the unit is only queued, and FreeBuried
// deletes it once the block is over.
void SystemImpl::Bury(DSPImpl* unit)
{
    if (mixing)
        deadUnits.push_back(unit);
    else
        delete unit;
}

void SystemImpl::Bury(SoundImpl* sound)
{
    if (mixing)
    {
        deadSounds.push_back(sound);
        return;
    }
    KitFree(sound->data, sound->userStream ? FMOD_MEMORY_STREAM_DECODE : FMOD_MEMORY_SAMPLEDATA);
    delete sound;
}

// Runs with mixing clear, so each Bury call deletes at once and does not queue again. The locals
// units and sounds hide the members of the same name: only the buried ones are freed here.
void SystemImpl::FreeBuried()
{
    const std::vector<DSPImpl*> units(std::move(deadUnits));
    const std::vector<SoundImpl*> sounds(std::move(deadSounds));
    deadUnits.clear();
    deadSounds.clear();
    for (DSPImpl* unit : units)
        Bury(unit);
    for (SoundImpl* sound : sounds)
        Bury(sound);
}

// Lets the caller change or free what the current block may be reading. The mixer thread must not
// wait, because it is the one that clears mixing and would block for ever; this matters for kit
// calls made from callbacks it runs.
void SystemImpl::AwaitRenderedBlock(std::unique_lock<std::mutex>& guard)
{
    if (std::this_thread::get_id() != mixer.get_id())
        blockDone.wait(guard, [this] { return !mixing; });
}

// Takes a channel from any used state to free and tells its end callback. Call it without the
// lock, as it takes the lock twice and runs the callback in between. On a slot already free it
// does nothing.
void SystemImpl::EndChannel(ChannelImpl& channel)
{
    {
        std::unique_lock<std::mutex> guard(lock);
        if (channel.state == kChannelFree)
            return;
        // Marked ended before the wait, so MixBlock does not write the position back and does not
        // count a second end for it.
        channel.state = kChannelEnded;
        AwaitRenderedBlock(guard);
    }
    // The slot is not free yet, so playSound cannot give it away while the callback still looks at
    // the channel, its sound or its user data.
    if (channel.callback != nullptr)
        channel.callback(reinterpret_cast<FMOD_CHANNEL*>(static_cast<Channel*>(&channel)), FMOD_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
    std::lock_guard<std::mutex> guard(lock);
    // From here the slot can be taken again. Its generation stays, and the next play raises it
    // from there.
    channel.state = kChannelFree;
    channel.sound = nullptr;
    if (channel.unit != nullptr)
        channel.unit->played = false;
    channel.unit = nullptr;
    channel.callback = nullptr;
    channel.userData = nullptr;
}

// Lends out the kept buffer, so routine updates allocate nothing. If an end callback comes back
// here, it finds the member empty and works with a vector of its own.
std::vector<ChannelImpl*> SystemImpl::TakeEndingScratch()
{
    std::vector<ChannelImpl*> ending(std::move(endingScratch));
    ending.clear();
    return ending;
}

// The list was gathered under the lock but is worked through without it, as EndChannel requires.
// Slots freed in the meantime are skipped there.
void SystemImpl::EndAndKeep(std::vector<ChannelImpl*>& ending)
{
    for (ChannelImpl* slot : ending)
        EndChannel(*slot);
    ending.clear();
    endingScratch = std::move(ending);
}

void SystemImpl::DeliverEnded()
{
    std::vector<ChannelImpl*> ended = TakeEndingScratch();
    {
        std::lock_guard<std::mutex> guard(lock);
        // MixBlock raises the counter for each natural end, so an update with none skips the walk
        // over the slots.
        if (endsDue != 0)
        {
            endsDue = 0;
            for (ChannelImpl* slot : TakenSlots())
                if (slot->state == kChannelEnded)
                    ended.push_back(slot);
        }
    }
    EndAndKeep(ended);
}

// Afterwards no channel refers to the sound, so it can be freed. Channels that have ended but
// still await their callback are included, because their slots also hold the pointer.
void SystemImpl::StopChannelsOf(SoundImpl* sound)
{
    std::vector<ChannelImpl*> playing = TakeEndingScratch();
    {
        std::lock_guard<std::mutex> guard(lock);
        for (ChannelImpl* slot : TakenSlots())
            if (slot->state != kChannelFree && slot->sound == sound)
                playing.push_back(slot);
    }
    EndAndKeep(playing);
}

// A group is a pair of units: the target gathers what plays into the group, and the head passes
// the result on to the parent. Both are marked owned, so playDSP refuses them. Call with the lock
// held, as the mixer plans from these lists.
ChannelGroupImpl* SystemImpl::MakeGroup(const char* name)
{
    ChannelGroupImpl* group = new ChannelGroupImpl();
    group->system = this;
    group->name = name;
    group->head = MakeUnit(kDSPGroupHead, "ChannelGroup");
    group->target = MakeUnit(kDSPMix, "ChannelGroup Target");
    group->head->group = group->target->group = group;
    group->head->owned = group->target->owned = true;
    Connect(group->head, group->target);
    groups.push_back(group);
    return group;
}

DSPImpl* SystemImpl::MakeUnit(DSPKind kind, const char* name)
{
    DSPImpl* unit = new DSPImpl();
    unit->system = this;
    unit->kind = kind;
    unit->name = name;
    units.push_back(unit);
    return unit;
}

// Sound flows from input to output. Two units share at most one link: joining them again returns
// the existing one with its settings.
DSPConnectionImpl* SystemImpl::Connect(DSPImpl* output, DSPImpl* input)
{
    if (DSPConnectionImpl* existing = output->LinkFrom(input))
        return existing;
    DSPConnectionImpl* link = new DSPConnectionImpl();
    link->output = output;
    link->input = input;
    // inputs and inputLinks run in parallel: entry i of one describes entry i of the other, so
    // both must change together.
    output->inputs.push_back(input);
    output->inputLinks.push_back(link);
    input->outputs.push_back(output);
    return link;
}

void SystemImpl::Disconnect(DSPImpl* output, DSPImpl* input)
{
    // Goes backwards, so erasing an entry does not shift those still to be checked. The link is
    // deleted, so pointers to it must not be used afterwards.
    for (size_t i = output->inputs.size(); i-- > 0;)
        if (output->inputs[i] == input)
        {
            delete output->inputLinks[i];
            output->inputs.erase(output->inputs.begin() + static_cast<std::ptrdiff_t>(i));
            output->inputLinks.erase(output->inputLinks.begin() + static_cast<std::ptrdiff_t>(i));
        }
    input->outputs.erase(std::remove(input->outputs.begin(), input->outputs.end(), output), input->outputs.end());
}

// Takes a unit out of the graph. With join, each unit it fed is connected to each unit that fed
// it, so the sound flows on past the gap: 2 outputs and 3 inputs make up to 6 links, fewer where
// some exist already.
void SystemImpl::Unchain(DSPImpl* unit, bool join)
{
    // Copied first, because Disconnect changes the very lists being walked and the join below
    // still needs them.
    const std::vector<DSPImpl*> outs(unit->outputs), ins(unit->inputs);
    for (DSPImpl* out : outs)
        Disconnect(out, unit);
    for (DSPImpl* in : ins)
        Disconnect(unit, in);
    if (!join)
        return;
    for (DSPImpl* out : outs)
        for (DSPImpl* in : ins)
            Connect(out, in);
}

// Fills the sound from a user callback, a memory image or a file, as its mode says. It runs
// without the system's lock on the thread that called createSound or update, so file and read
// callbacks run there too.
FMOD_RESULT SystemImpl::OpenSound(SoundImpl& sound, const char* nameOrData, const FMOD_CREATESOUNDEXINFO* info)
{
    const FMOD_MODE mode = sound.mode;
    if ((mode & FMOD_OPENUSER) != 0)
    {
        if (info == nullptr || info->length == 0)
            return FMOD_ERR_INVALID_PARAM;
        // The shape comes first, because the frame size used in all the sums below depends on it.
        const FMOD_RESULT shaped = ShapeFromInfo(sound, info, FMOD_SOUND_TYPE_USER);
        if (shaped != FMOD_OK)
            return shaped;
        // Here the length is in bytes: 176400 bytes of 4-byte frames are 44100 frames.
        sound.lengthFrames = static_cast<unsigned int>(info->length / sound.FrameBytes());
        sound.pcmRead = info->pcmreadcallback;
        sound.pcmSetPos = info->pcmsetposcallback;
        // Streaming needs a read callback to refill the buffer; without one the sound becomes an
        // ordinary sample of zeros.
        const bool stream = (mode & FMOD_CREATESTREAM) != 0 && sound.pcmRead != nullptr;
        const unsigned int decodeFrames = info->decodebuffersize != 0 ? info->decodebuffersize : kUserDecodeFrames;
        // A stream holds one decode buffer, or the whole sound if that is shorter. A sample holds
        // all its frames.
        const size_t frames = stream ? std::min(decodeFrames, sound.lengthFrames) : sound.lengthFrames;
        sound.dataBytes = frames * sound.FrameBytes();
        sound.data = static_cast<unsigned char*>(KitAlloc(sound.dataBytes, stream ? FMOD_MEMORY_STREAM_DECODE : FMOD_MEMORY_SAMPLEDATA));
        if (sound.data == nullptr)
            return FMOD_ERR_MEMORY;
        memset(sound.data, 0, sound.dataBytes);
        sound.userStream = stream;
        sound.streamBufferFrames = static_cast<unsigned int>(frames);
        if (!stream && sound.pcmRead != nullptr)
        {
            // A user sample is read once, a decode buffer at a time.
            const size_t chunk = static_cast<size_t>(decodeFrames) * sound.FrameBytes();
            // With 4096 frames of 4 bytes, a sample of 176400 bytes takes ten reads of 16384 bytes
            // and a last one of 12560, so the callback is never asked to write past the data.
            for (size_t at = 0; at < sound.dataBytes; at += chunk)
                sound.pcmRead(reinterpret_cast<FMOD_SOUND*>(static_cast<Sound*>(&sound)), sound.data + at,
                              static_cast<unsigned int>(std::min(chunk, sound.dataBytes - at)));
        }
        return FMOD_OK;
    }
    // Memory images are decoded where they lie; files are read into `bytes`.
    std::vector<unsigned char> bytes;
    const unsigned char* image = nullptr;
    size_t imageSize = 0;
    if ((mode & FMOD_OPENMEMORY) != 0)
    {
        if (info == nullptr || info->length == 0)
            return FMOD_ERR_INVALID_PARAM;
        // The length counts from the offset: with offset 44 and length 1000, the caller's memory
        // must reach 1044 bytes.
        image = reinterpret_cast<const unsigned char*>(nameOrData) + info->fileoffset;
        imageSize = info->length;
    }
    else
    {
        KitFile file = {&StdioOpen, &StdioClose, &StdioRead, &StdioSeek};
        // The creation record's callbacks count only when all four are set; otherwise the system's
        // are used, then stdio.
        if (info != nullptr && info->useropen != nullptr && info->userclose != nullptr && info->userread != nullptr &&
            info->userseek != nullptr)
            file = {info->useropen, info->userclose, info->userread, info->userseek};
        else if (fileOpen != nullptr)
            file = {fileOpen, fileClose, fileRead, fileSeek};
        const FMOD_RESULT read = ReadRange(file, nameOrData, info, bytes);
        if (read != FMOD_OK)
            return read;
        image = bytes.data();
        imageSize = bytes.size();
    }
    // Raw data has no header to recognize, so its shape must come from info and no other reader is
    // tried.
    if ((mode & FMOD_OPENRAW) != 0)
        return DecodeRaw(sound, image, imageSize, info);
    // The suggested type is only a hint: every reader the kit has is tried.
    const FMOD_RESULT decoded = DecodeSndfile(sound, image, imageSize);
    // Only an unrecognized format goes on to the module reader; success and any other error are
    // final. For a file, the image lives in the local buffer, so a decoder must have copied what
    // it needs before this function returns.
    if (decoded != FMOD_ERR_FORMAT)
        return decoded;
    return DecodeModule(sound, image, imageSize);
}
}
