#pragma once
// Inside the kit only: the objects behind FMODKit.h and how they mix.
//
// - One lock per system guards the whole graph (groups, units, channels,
//   sounds' playing state); every kit call that reads or changes what the
//   mixer reads takes it. The mixer takes it twice per block: once to copy
//   what it will mix into a plan (units, gains, voices), once to write the
//   voices' progress back. It renders the plan, and so runs every user
//   callback (unit reads, stream reads), without it: a callback may call the
//   kit. A channel stopped or a unit released from another thread waits for
//   the block in flight, so once the call returns none of their callbacks
//   runs; from a callback they are freed after the block. A voice whose slot
//   was stopped, restarted or moved meanwhile has its progress dropped (the
//   slot's generation tells).
// - The mix pulls from the sound-card unit: a unit mixes its inputs, then
//   runs its read callback (custom units) or its group's volume (group head
//   units). A channel group is two units, head and target; channels and child
//   groups feed the target; addDSP puts a unit between head and target.
// - Channels live in a pool sized by init. A slot that ended (or was
//   stopped) answers FMOD_ERR_INVALID_HANDLE to everything but its user data
//   until its end callback was delivered (stop, or the next update); only
//   then can it be reused, so the engine's wrapper never sees another sound
//   behind its pointer.
// - Callbacks (channel end, device change) run on the calling thread,
//   outside the lock.
#include <atomic>
#include <cstdio>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/SoundKit/FMODKit.h"
#include "Platform/SoundKit/FMODNullOutput.h"

struct SRC_STATE_tag; // libsamplerate's converter

namespace FMOD
{
// How deep the unit graph the mixer renders may nest.
const int kMaxGraphDepth = 64;

class SystemImpl;
class ChannelGroupImpl;

// Kit memory goes through Memory_Initialize's callbacks when given.
void* KitAlloc(size_t size, FMOD_MEMORY_TYPE type);
void KitFree(void* ptr, FMOD_MEMORY_TYPE type);
// The failure injected for `call` (FMODNullOutput::FailNextCall), consumed.
FMOD_RESULT TakeInjectedFailure(const char* call);

enum DSPKind
{
    kDSPMix = 0,       // mixes its inputs (the sound card, a group's target, the reverb)
    kDSPGroupHead = 1, // mixes its inputs, then the group's volume and mute
    kDSPCustom = 2,    // mixes its inputs, then its read callback
    kDSPBuiltin = 3    // mixes its inputs, then its built-in effect
};

// A built-in unit's processing (FMODEffects.cpp). Parameters are written by
// any thread and read by the mixer as single atomic stores, so setParameter
// never waits for a block; the mixer derives its coefficients when it sees
// a changed value. State (delay lines, filter memory) is the mixer's alone.
class KitEffect
{
public:
    static KitEffect* Create(FMOD_DSP_TYPE type); // null for an unknown type
    virtual ~KitEffect() {}
    virtual const char* Name() const = 0;
    int ParameterCount() const { return m_Count; }
    bool SetParameter(int index, float value); // false: bad index or out of range
    bool GetParameter(int index, float* value) const;
    // Mixer thread: filters `buffer` (frames x channels, interleaved) in place.
    virtual void Process(float* buffer, unsigned int frames, int channels, int rate) = 0;

    static const int kMaxParameters = 16;

protected:
    struct Range
    {
        float min, max, initial;
    };
    KitEffect(const Range* ranges, int count);
    float Parameter(int index) const { return m_Values[index].load(std::memory_order_relaxed); }
    // True once per change of any parameter or of the block shape, so
    // coefficients are recomputed only then.
    bool Changed(int channels, int rate);

private:
    const Range* m_Ranges;
    int m_Count;
    std::atomic<float> m_Values[kMaxParameters];
    std::atomic<unsigned int> m_Version{1};
    unsigned int m_SeenVersion = 0;
    int m_SeenChannels = 0;
    int m_SeenRate = 0;
};

class DSPImpl;

// Owned by its output unit, in step with its `inputs`; the lock guards the mix.
class DSPConnectionImpl : public DSPConnection
{
public:
    DSPImpl* output = nullptr;
    DSPImpl* input = nullptr;
    float mix = 1.0f;
};

class DSPImpl : public DSP
{
public:
    SystemImpl* system = nullptr;
    DSPKind kind = kDSPMix;
    std::string name;
    FMOD_DSP_DESCRIPTION description{};
    FMOD_DSP_STATE state{};
    ChannelGroupImpl* group = nullptr; // head and target units: their group
    std::vector<DSPImpl*> inputs;
    std::vector<DSPConnectionImpl*> inputLinks; // one per input, same order
    std::vector<DSPImpl*> outputs;
    void* userData = nullptr;
    bool active = true;
    bool bypass = false;
    bool owned = false; // made by the kit (group units): release refuses it
    bool played = false; // a channel plays it (playDSP)
    KitEffect* effect = nullptr; // built-in units; owned

    // Mixer thread: the plan node of this unit in the block being planned.
    uint64_t plannedIn = 0;
    size_t plannedNode = 0;

    ~DSPImpl()
    {
        delete effect;
        for (DSPConnectionImpl* link : inputLinks)
            delete link;
    }
    DSPConnectionImpl* LinkFrom(const DSPImpl* input) const
    {
        for (size_t i = 0; i < inputs.size(); ++i)
            if (inputs[i] == input)
                return inputLinks[i];
        return nullptr;
    }
};

class ChannelImpl;

// A 3D reverb zone (createReverb); the kit's lock guards it.
class ReverbImpl : public Reverb
{
public:
    SystemImpl* system = nullptr;
    FMOD_REVERB_PROPERTIES properties{};
    FMOD_VECTOR position{};
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    bool active = true;
};
// The kit's "off" reverb: no room, so nothing is heard.
FMOD_REVERB_PROPERTIES ReverbOff();
// The properties heard at `listener`: the global reverb and every active
// zone weighted by distance (1 inside the minimum, linear to 0 at the
// maximum). False when nothing is heard.
bool BlendReverbs(const FMOD_REVERB_PROPERTIES& global, const std::vector<ReverbImpl*>& zones, const FMOD_VECTOR& listener,
                  FMOD_REVERB_PROPERTIES& heard);
// Sends the properties to an "SFX Reverb" unit's parameters.
void ApplyReverbProperties(KitEffect& effect, const FMOD_REVERB_PROPERTIES& properties);
float GainOfMillibel(float mB);

// The most recent output frames of a voice or of the whole mix, kept for
// the wave-data and spectrum queries. The kit's lock guards every use.
struct WaveRing
{
    std::vector<float> frames; // kWaveRingFrames x channels once the first block came
    int channels = 0;
    size_t next = 0;         // the frame written next
    size_t filled = 0;       // frames held, at most kWaveRingFrames
    uint64_t generation = 0; // voices: the slot generation the frames belong to

    void Clear();
    void Push(const float* block, size_t count, int channelCount);
};
const size_t kWaveRingFrames = 16384;
// The queries on a ring (FMODWaveData.cpp); out-of-range counts or channels
// answer FMOD_ERR_INVALID_PARAM.
FMOD_RESULT QueryWaveData(const WaveRing& ring, int outputChannels, float* out, int count, int channel);
FMOD_RESULT QuerySpectrum(const WaveRing& ring, int outputChannels, float* out, int count, int channel, FMOD_DSP_FFT_WINDOW window);

// The WAV output (FMODWavWriter.cpp): 16-bit PCM, header kept valid.
class WavWriter
{
public:
    ~WavWriter() { Close(); }
    // False with `error` naming the file and why it cannot be written.
    bool Open(const std::string& path, int rate, int channels, std::string& error);
    // A block the file cannot take ends the writing: the reason goes to the
    // log once and to FMODNullOutput::GetOutputFailure, and the file keeps
    // what it took, with its header.
    void Write(const float* frames, unsigned int count);
    void Close();

private:
    void FillHeader(unsigned char* header) const;
    bool WriteHeader();
    void Fail();
    std::string m_Path;
    FILE* m_File = nullptr;
    int m_Rate = 0;
    int m_Channels = 0;
    uint64_t m_Frames = 0;      // written
    uint64_t m_SinceHeader = 0; // mixed since the header was last written
    std::vector<unsigned char> m_Pcm;
};

// The sound card output (FMODDeviceOutput.cpp); only builds made with
// ORVIX_SOUND_DEVICE have one, elsewhere Open fails.
class DeviceOutput
{
public:
    ~DeviceOutput() { Close(); }
    static bool Built();
    bool Open(int rate, int channels, unsigned int blockFrames, int blocks);
    bool IsOpen() const { return m_Handle != nullptr; }
    // Blocks until the device took the frames; false when it failed.
    [[nodiscard]] bool Write(const float* frames, unsigned int count);
    void Close();

private:
    void* m_Handle = nullptr;
    int m_Channels = 0;
};

// An ALSA capture device being recorded (FMODCapture.cpp).
class CaptureInput
{
public:
    ~CaptureInput() { Close(); }
    bool Open(const std::string& device, int rate, std::string& error);
    bool IsOpen() const { return m_Handle != nullptr; }
    // Up to `frames` mono frames captured so far, without waiting.
    unsigned int Read(float* out, unsigned int frames);
    void Close();

private:
    void* m_Handle = nullptr;
};

class ChannelGroupImpl : public ChannelGroup
{
public:
    SystemImpl* system = nullptr;
    std::string name;
    DSPImpl* head = nullptr;
    DSPImpl* target = nullptr;
    ChannelGroupImpl* parent = nullptr;
    std::vector<ChannelGroupImpl*> children;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool mute = false;
};

class SoundImpl : public Sound
{
public:
    SystemImpl* system = nullptr;
    FMOD_MODE mode = 0;
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0;
    int bits = 0;
    float frequency = 0.0f;
    unsigned int lengthFrames = 0;
    unsigned char* data = nullptr; // lengthFrames * channels * bits / 8 bytes
    size_t dataBytes = 0;
    void* userData = nullptr;
    FMOD_OPENSTATE openState = FMOD_OPENSTATE_READY;
    // A non-blocking open runs in the next update; these keep its request.
    std::string pendingName;
    FMOD_CREATESOUNDEXINFO pendingInfo{};
    bool hasPendingInfo = false;
    // A user stream: the read callback fills `data` (one decode buffer) as channels consume it.
    FMOD_SOUND_PCMREADCALLBACK pcmRead = nullptr;
    FMOD_SOUND_PCMSETPOSCALLBACK pcmSetPos = nullptr;
    bool userStream = false;
    unsigned int streamBufferFrames = 0;

    size_t FrameBytes() const { return static_cast<size_t>(channels) * static_cast<size_t>(bits / 8); }
};

enum ChannelState
{
    kChannelFree = 0,
    kChannelPlaying = 1,
    kChannelEnded = 2 // stopped or finished; its end callback is due
};

class ChannelImpl : public Channel
{
public:
    SystemImpl* system = nullptr;
    ChannelState state = kChannelFree;
    SoundImpl* sound = nullptr;
    DSPImpl* unit = nullptr; // played instead of a sound (playDSP)
    ChannelGroupImpl* group = nullptr;
    double position = 0.0; // frames into the sound
    bool paused = false;
    bool mute = false;
    float volume = 1.0f;
    float frequency = 0.0f;
    float pan = 0.0f;
    int priority = 128;
    FMOD_MODE mode = 0;
    unsigned int delayHi[FMOD_DELAYTYPE_MAX] = {};
    unsigned int delayLo[FMOD_DELAYTYPE_MAX] = {};
    FMOD_VECTOR position3D{}, velocity3D{}, coneOrientation{};
    float coneInside = 360.0f, coneOutside = 360.0f, coneOutsideVolume = 1.0f;
    float minDistance = 1.0f, maxDistance = 10000.0f, spread = 0.0f, panLevel = 1.0f, dopplerLevel = 1.0f;
    FMOD_REVERB_CHANNELPROPERTIES reverb{};
    FMOD_CHANNEL_CALLBACK callback = nullptr;
    void* userData = nullptr;
    // The rolloff callback's last answer for this channel (3D, with a callback).
    float distanceGain = 1.0f;
    WaveRing recent;         // what the voice put in the mix lately
    int index = 0;           // the slot's place in the pool (and its VoiceState)
    uint64_t generation = 0; // bumped whenever the voice jumps (play, seek)

    bool Live() const { return state == kChannelPlaying; }
};

// What one plan voice mixes in a block: a copy of its slot's settings taken
// under the lock, and what rendering it made of them.
struct VoiceJob
{
    ChannelImpl* slot = nullptr;
    SoundImpl* sound = nullptr;
    size_t unitNode = ~size_t(0); // a played unit: its plan node, rendered as the voice
    uint64_t generation = 0;
    FMOD_MODE mode = 0;
    double rate = 0.0; // frames per second: frequency x the groups' pitch
    double step = 0.0; // sound frames per output frame at the channel's frequency
    float gain = 1.0f;
    float direct = 1.0f;     // the dry level (the reverb record's Direct)
    float reverbSend = 0.0f; // the share sent to the reverb (its Room level), 0 when none is heard
    float pan = 0.0f;
    double position = 0.0;
    unsigned int first = 0; // output frames before the voice starts in the block
    unsigned int count = 0; // output frames it plays
    bool virtualVoice = false;
    bool endsInBlock = false; // its end delay falls in this block
    bool finished = false;
    // 3D voices: where they are and how the distance and direction shape them.
    bool is3D = false;
    FMOD_VECTOR position3D{}, velocity3D{};
    float minDistance = 1.0f, maxDistance = 10000.0f, spread = 0.0f, panLevel = 1.0f, dopplerLevel = 1.0f;
    float distanceGain = 1.0f; // the slot's, used when a rolloff callback is set
};

// The listener and 3D settings a block mixes with (copied with the plan).
struct Plan3D
{
    FMOD_VECTOR listener[4] = {}; // position, velocity, forward, up
    float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
    bool rolloffCallback = false; // set: the voices' distance gains come from it
};

// What the 3D placement of a voice makes of it: the distance gain, the
// constant-power gains of its direction and its Doppler pitch factor.
struct Spatial
{
    float attenuation = 1.0f;
    float left = 1.0f, right = 1.0f;
    double doppler = 1.0;
};
// The kit's placement (FMODSpatial.cpp): see there for the laws.
Spatial Spatialize(const VoiceJob& job, const Plan3D& scene);
// How far `position` is from the listener at `listener`.
double ListenerDistance(const FMOD_VECTOR& position, const FMOD_VECTOR& listener);
// A rolloff callback's answer as a gain: within 0..1, 0 when not a number.
float ClampDistanceGain(float gain);
// Constant-power gains for a pan of -1 (left) .. 1 (right): cos and sin of (pan + 1) x pi/4.
void ConstantPowerPan(float pan, float& left, float& right);

// The mixer thread's own state of a slot; kit calls never touch it.
struct VoiceState
{
    uint64_t generation = 0; // the slot generation this state belongs to
    // User streams: the sound frame the decode buffer starts at.
    unsigned int streamBase = 0;
    unsigned int streamFilled = 0;
    // Resampling: the next sound frame fed to the converter, which is made
    // once per slot and reset when the voice jumps (start, seek).
    unsigned int feedFrame = 0;
    SRC_STATE_tag* resampler = nullptr;
    int resamplerChannels = 0;
    bool resampling = false;
    std::vector<float> feed;
    VoiceJob* job = nullptr; // the job being rendered (the converter's feed reads it)
    // What the voice added to the block at the output rate, and the block's clock.
    std::vector<float> output;
    uint64_t outputClock = ~uint64_t(0);
};

// One unit of the block's plan: what the unit does, copied under the lock.
struct PlanNode
{
    DSPImpl* unit = nullptr; // kept alive until the block ends
    DSPKind kind = kDSPMix;
    FMOD_DSP_READCALLBACK read = nullptr;
    KitEffect* effect = nullptr; // built-in units
    bool silent = false; // inactive, or too deep
    bool bypass = false;
    float gain = 1.0f; // group heads
    std::vector<size_t> inputs;
    std::vector<float> inputMix; // the connections' mix, one per input
    int uses = 0;                // inputs of other nodes it is: more than one keeps its output
    bool open = false;           // being planned: met again it is a loop, not a shared input
    int kept = -1;               // its slot in `keptOutputs` once rendered in the block
    std::vector<size_t> voices;

    // As new, keeping the lists' room for the next block.
    void Reset()
    {
        unit = nullptr;
        kind = kDSPMix;
        read = nullptr;
        effect = nullptr;
        silent = false;
        bypass = false;
        gain = 1.0f;
        inputs.clear();
        inputMix.clear();
        uses = 0;
        open = false;
        kept = -1;
        voices.clear();
    }
};

class SystemImpl : public System
{
public:
    std::mutex lock;
    bool initialized = false;
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    int driver = 0;
    FMOD_SPEAKERMODE speakerMode = FMOD_SPEAKERMODE_STEREO;
    unsigned int bufferLength = 1024;
    int numBuffers = 4;
    int sampleRate = 48000;
    int softwareChannels = 64;
    int outputChannels = 2;
    FMOD_DSP_RESAMPLER resampler = FMOD_DSP_RESAMPLER_LINEAR;
    FMOD_FILE_OPENCALLBACK fileOpen = nullptr;
    FMOD_FILE_CLOSECALLBACK fileClose = nullptr;
    FMOD_FILE_READCALLBACK fileRead = nullptr;
    FMOD_FILE_SEEKCALLBACK fileSeek = nullptr;
    FMOD_SYSTEM_CALLBACK systemCallback = nullptr;
    void* userData = nullptr;
    float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
    FMOD_VECTOR listener[4] = {};
    FMODNullOutput::DeviceSettings device;

    std::atomic<uint64_t> dspClock{0};
    DSPImpl* soundCard = nullptr;
    DSPImpl* reverbUnit = nullptr; // "SFX Reverb": silent here, but part of the graph
    ChannelGroupImpl* master = nullptr;
    std::vector<ChannelGroupImpl*> groups;
    std::vector<DSPImpl*> units;
    std::vector<ReverbImpl*> reverbs;
    FMOD_REVERB_PROPERTIES globalReverb = ReverbOff();
    // Mixer thread: what the voices send to the reverb in the block being
    // mixed, and whether any reverb is heard in it (planned under the lock).
    std::vector<float> reverbSend;
    bool reverbLive = false;
    // One per record driver (device.recordDrivers); the sound is null while idle.
    struct Recording
    {
        SoundImpl* sound = nullptr;
        bool loop = false;
        unsigned int position = 0; // the frame written next
        double sourceFrame = 0.0;  // where the driver's source is read next
        double owed = 0.0;         // fraction of a frame carried to the next block
        std::shared_ptr<CaptureInput> capture; // capture-device drivers: open while recording
    };
    std::vector<float> captured; // mixer thread: a block of captured frames
    std::vector<Recording> recordings;
    // Under the lock, after each block: each recording takes the block's time.
    void Record(unsigned int outputFrames);
    void StopRecordingsOf(SoundImpl* sound);
    std::vector<SoundImpl*> sounds;
    // Under the lock: sounds made to open in an update since it last ran, so
    // that an update with none to open does not visit every sound.
    int opensDue = 0;
    std::vector<ChannelImpl*> channels;
    // Under the lock: one past the highest slot that ever played. A play
    // takes the lowest free slot, so walks for channels in use stop here.
    size_t slotsTaken = 0;
    struct SlotRange
    {
        ChannelImpl* const* first;
        ChannelImpl* const* last;
        ChannelImpl* const* begin() const { return first; }
        ChannelImpl* const* end() const { return last; }
    };
    SlotRange TakenSlots() const { return SlotRange{channels.data(), channels.data() + slotsTaken}; }
    // Under the lock: channels set ended for the next update since it last
    // ran, so that an update with no end due does not visit every slot.
    int endsDue = 0;
    // Main thread: the channels an update's ends or a sound's release go on
    // to end outside the lock, kept so that ending one allocates nothing. A
    // callback that ends more of them meanwhile finds the buffer taken and
    // makes its own.
    std::vector<ChannelImpl*> endingScratch;

    // Mixer thread.
    std::thread mixer;
    std::condition_variable wake;
    std::condition_variable mixed;
    std::condition_variable opened; // a non-blocking open finished
    std::condition_variable blockDone; // a block's rendering ended (mixing went false)
    bool quit = false;
    int requestedBlocks = 0;
    std::vector<float> capture; // ring of captured frames
    size_t captureStart = 0;    // oldest frame
    size_t captureCount = 0;
    WaveRing mixRecent; // the master group's recent output
    std::vector<std::vector<float>> scratch; // one buffer per graph depth
    std::vector<size_t> voiceRank;           // the block's jobs, most important first (room kept)
    std::vector<float> voice;                // one voice's frames at the output rate
    // The block being mixed (mixer thread; built and written back under the lock).
    std::vector<PlanNode> plan; // the block's nodes are the first `planCount`; the rest keep their room
    size_t planCount = 0;
    uint64_t planSerial = 0;                  // counts planned blocks, so a unit is planned once per block
    std::vector<std::vector<float>> keptOutputs; // outputs of nodes several others read
    size_t keptCount = 0;
    std::vector<VoiceJob> jobs;
    Plan3D plan3D;
    FMOD_3D_ROLLOFFCALLBACK rolloffCallback = nullptr;
    std::vector<VoiceState> voiceStates; // one per slot
    bool mixing = false;                 // a plan is being rendered without the lock
    std::vector<DSPImpl*> deadUnits;     // released while mixing: freed after the block
    std::vector<SoundImpl*> deadSounds;
    WavWriter wavOutput;                     // open when the device writes a WAV file
    DeviceOutput cardOutput;                 // open when a sound card plays the mix
    std::vector<float> cardBlock;            // the block being written to the card (outside the lock)

    FMOD_RESULT Init(int maxChannels, FMOD_INITFLAGS flags);
    void Close();
    // Lock held on entry and exit; dropped while the plan renders.
    void MixBlock(std::unique_lock<std::mutex>& guard);
    void MixerThread();
    size_t PlanUnit(DSPImpl* unit, int depth, uint64_t blockStart);
    void PlanChannel(ChannelImpl& channel, size_t node, int depth, uint64_t blockStart);
    void ChooseRealVoices();
    void RenderNode(size_t node, float* out, unsigned int frames, int depth);
    void RenderNodeOnce(const PlanNode& node, float* out, unsigned int frames, int depth);
    void MixVoice(VoiceJob& job, float* out, unsigned int frames);
    // A played unit's voice: `rendered` is the unit's block at the output channels.
    void MixUnitVoice(VoiceJob& job, const float* rendered, float* out, unsigned int frames);
    // Puts `made` frames of `sc` channels from the voice into the block at its gains.
    void PlaceVoiceFrames(const VoiceJob& job, const float* frames, int sc, unsigned int made, float left, float right, float* out,
                          VoiceState& state);
    // The voice's side gains: its pan, blended with its 3D placement (which also moves its rate).
    void VoiceGains(VoiceJob& job, float& left, float& right);
    unsigned int RenderVoice(VoiceJob& job, VoiceState& state, float* out, unsigned int count);
    unsigned int ReadFrames(VoiceJob& job, VoiceState& state, float* out, unsigned int count);
    unsigned int RenderBackwards(VoiceJob& job, VoiceState& state, float* out, unsigned int count);
    static double WrappedVoicePosition(double pos, unsigned int length);
    static bool PlaysBackwards(const VoiceJob& job);
    // Frees units and sounds now, or after the block when one is mixing. Lock held.
    void Bury(DSPImpl* unit);
    void Bury(SoundImpl* sound);
    void FreeBuried();
    // Off the mixer thread: waits until the block being rendered, if any,
    // is done, so no callback of it still runs. Lock held.
    void AwaitRenderedBlock(std::unique_lock<std::mutex>& guard);
    void Capture(const float* block, unsigned int frames);
    // Ends the slot and delivers its callback now (lock not held).
    void EndChannel(ChannelImpl& channel);
    void DeliverEnded();
    void StopChannelsOf(SoundImpl* sound);
    std::vector<ChannelImpl*> TakeEndingScratch();
    void EndAndKeep(std::vector<ChannelImpl*>& ending);
    // Asks the rolloff callback for the distance gain of every live 3D
    // channel, or of `only`, and stores the answers; with `resume`, `only`
    // is unpaused together with its gain. Lock not held: the callback runs
    // on the calling thread, where it may call the kit (the mixer never
    // runs it, so what it reads of the engine stays on the engine's thread).
    FMOD_RESULT RefreshDistanceGains(ChannelImpl* only, bool resume);
    // The end of playSound and playDSP: `started` (held paused) is handed
    // out and, unless asked paused, resumed with its distance gain.
    FMOD_RESULT StartPlayed(ChannelImpl* started, bool paused, Channel** channel);
    ChannelGroupImpl* MakeGroup(const char* name);
    DSPImpl* MakeUnit(DSPKind kind, const char* name);
    // An existing link between the two is kept, not doubled.
    DSPConnectionImpl* Connect(DSPImpl* output, DSPImpl* input);
    void Disconnect(DSPImpl* output, DSPImpl* input);
    // Cuts every connection of the unit; with `join` its outputs then take its inputs.
    void Unchain(DSPImpl* unit, bool join);
    FMOD_RESULT OpenSound(SoundImpl& sound, const char* nameOrData, const FMOD_CREATESOUNDEXINFO* info);
};

inline SystemImpl* Impl(System* s) { return static_cast<SystemImpl*>(s); }
inline SoundImpl* Impl(Sound* s) { return static_cast<SoundImpl*>(s); }
inline ChannelImpl* Impl(Channel* c) { return static_cast<ChannelImpl*>(c); }
inline ChannelGroupImpl* Impl(ChannelGroup* g) { return static_cast<ChannelGroupImpl*>(g); }
inline DSPImpl* Impl(DSP* d) { return static_cast<DSPImpl*>(d); }
inline ReverbImpl* Impl(Reverb* r) { return static_cast<ReverbImpl*>(r); }

// Reads the sound's sample frame `frame`, channel `c`, as a float in -1..1.
float ReadSample(const SoundImpl& sound, unsigned int frame, int c);
// Decoders: fill sound's format and data from a byte image.
// FMODCodecs.cpp: libsndfile's formats, and tracker modules through libxmp.
// Both answer FMOD_ERR_FORMAT when the bytes are not theirs.
FMOD_RESULT DecodeSndfile(SoundImpl& sound, const unsigned char* bytes, size_t size);
FMOD_RESULT DecodeModule(SoundImpl& sound, const unsigned char* bytes, size_t size);
// Format, channels and rate of a raw or user sound from its creation record.
FMOD_RESULT ShapeFromInfo(SoundImpl& sound, const FMOD_CREATESOUNDEXINFO* info, FMOD_SOUND_TYPE type);
FMOD_RESULT DecodeRaw(SoundImpl& sound, const unsigned char* bytes, size_t size, const FMOD_CREATESOUNDEXINFO* info);
int BitsOfFormat(FMOD_SOUND_FORMAT format);
// Channel counts and rates the kit plays (1..16 channels, 1 Hz..192 kHz).
bool ValidShape(int channels, int rate);
}
