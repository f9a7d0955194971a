#pragma once
#include <cstdint>

// The sound kit: the calls the engine's audio makes (system set-up, sounds,
// channels, channel groups, DSP units), built here on a plain software mixer.
// Output goes to a null device that mixes into a buffer on the kit's own
// mixer thread (FMODNullOutput.h reads it back). Sounds decode through
// libsndfile (WAV, AIFF, FLAC, Ogg Vorbis, MPEG audio) and libxmp (tracker
// modules), or come as raw PCM and user (callback) data. Every call answers a
// result code; the values the engine tests are fixed below.

typedef int FMOD_RESULT;
enum
{
    FMOD_OK = 0,
    FMOD_ERR_CHANNEL_ALLOC = 10,  // no free channel
    FMOD_ERR_FILE_BAD = 19,       // a file could not be read or is damaged
    FMOD_ERR_FILE_COULDNOTSEEK = 20,
    FMOD_ERR_FILE_EOF = 22,
    FMOD_ERR_FILE_NOTFOUND = 23,
    FMOD_ERR_FORMAT = 25,         // unsupported file or audio format
    FMOD_ERR_INITIALIZED = 28,    // the call must come before init
    FMOD_ERR_INTERNAL = 33,
    FMOD_ERR_INVALID_HANDLE = 36, // the object is gone (a channel that ended)
    FMOD_ERR_INVALID_PARAM = 37,
    FMOD_ERR_INVALID_POSITION = 38,
    FMOD_ERR_MEMORY = 43,
    FMOD_ERR_NEEDS3D = 46,
    FMOD_ERR_NET_SOCKET_ERROR = 51,
    FMOD_ERR_NOTREADY = 54,
    FMOD_ERR_OUTPUT_INIT = 65,
    FMOD_ERR_PLUGIN_MISSING = 70,
    FMOD_ERR_UNINITIALIZED = 79,
    FMOD_ERR_UNSUPPORTED = 80,    // a unit's own callback refused the call
    FMOD_RESULT_LAST_KNOWN = 95
};

// The description of a result; "Unknown error." above the known range.
const char* FMOD_ErrorString(FMOD_RESULT result);

typedef uint32_t FMOD_MODE;
enum : uint32_t
{
    FMOD_DEFAULT = 0x0,
    FMOD_LOOP_OFF = 0x1,
    FMOD_LOOP_NORMAL = 0x2,
    FMOD_2D = 0x8,
    FMOD_3D = 0x10,
    FMOD_HARDWARE = 0x20,
    FMOD_SOFTWARE = 0x40,
    FMOD_CREATESTREAM = 0x80,
    FMOD_CREATESAMPLE = 0x100,
    FMOD_CREATECOMPRESSEDSAMPLE = 0x200,
    FMOD_OPENUSER = 0x400,
    FMOD_OPENMEMORY = 0x800,
    FMOD_OPENRAW = 0x1000,
    FMOD_ACCURATETIME = 0x4000,
    FMOD_MPEGSEARCH = 0x8000,
    FMOD_NONBLOCKING = 0x10000,
    FMOD_IGNORETAGS = 0x2000000
};

typedef int FMOD_SOUND_TYPE;
enum
{
    FMOD_SOUND_TYPE_UNKNOWN = 0,
    FMOD_SOUND_TYPE_AIFF = 2,
    FMOD_SOUND_TYPE_FLAC = 7,
    FMOD_SOUND_TYPE_FSB = 8,
    FMOD_SOUND_TYPE_IT = 10,
    FMOD_SOUND_TYPE_MOD = 12,
    FMOD_SOUND_TYPE_MPEG = 13,
    FMOD_SOUND_TYPE_OGGVORBIS = 14,
    FMOD_SOUND_TYPE_RAW = 16,
    FMOD_SOUND_TYPE_S3M = 17,
    FMOD_SOUND_TYPE_USER = 19,
    FMOD_SOUND_TYPE_WAV = 20,
    FMOD_SOUND_TYPE_XM = 21
};

typedef int FMOD_SOUND_FORMAT;
enum
{
    FMOD_SOUND_FORMAT_NONE = 0,
    FMOD_SOUND_FORMAT_PCM8 = 1,    // signed
    FMOD_SOUND_FORMAT_PCM16 = 2,
    FMOD_SOUND_FORMAT_PCM24 = 3,   // little-endian, 3 bytes
    FMOD_SOUND_FORMAT_PCM32 = 4,
    FMOD_SOUND_FORMAT_PCMFLOAT = 5
};

typedef int FMOD_OPENSTATE;
enum
{
    FMOD_OPENSTATE_READY = 0,
    FMOD_OPENSTATE_LOADING = 1,
    FMOD_OPENSTATE_ERROR = 2
};

typedef uint32_t FMOD_TIMEUNIT;
enum : uint32_t
{
    FMOD_TIMEUNIT_MS = 0x1,
    FMOD_TIMEUNIT_PCM = 0x2,
    FMOD_TIMEUNIT_PCMBYTES = 0x4,
    FMOD_TIMEUNIT_RAWBYTES = 0x8
};

typedef int FMOD_DELAYTYPE;
enum
{
    FMOD_DELAYTYPE_END_MS = 0,
    FMOD_DELAYTYPE_DSPCLOCK_START = 1,
    FMOD_DELAYTYPE_DSPCLOCK_END = 2,
    FMOD_DELAYTYPE_DSPCLOCK_PAUSE = 3,
    FMOD_DELAYTYPE_MAX = 4
};

typedef int FMOD_SPEAKERMODE;
enum
{
    FMOD_SPEAKERMODE_RAW = 0,
    FMOD_SPEAKERMODE_MONO = 1,
    FMOD_SPEAKERMODE_STEREO = 2,
    FMOD_SPEAKERMODE_QUAD = 3,
    FMOD_SPEAKERMODE_SURROUND = 4,
    FMOD_SPEAKERMODE_5POINT1 = 5,
    FMOD_SPEAKERMODE_7POINT1 = 6,
    FMOD_SPEAKERMODE_PROLOGIC = 7,
    FMOD_SPEAKERMODE_MAX = 8
};

typedef int FMOD_OUTPUTTYPE;
enum
{
    FMOD_OUTPUTTYPE_AUTODETECT = 0,
    FMOD_OUTPUTTYPE_NOSOUND = 2
};

typedef int FMOD_DSP_RESAMPLER;
enum
{
    FMOD_DSP_RESAMPLER_NOINTERP = 0,
    FMOD_DSP_RESAMPLER_LINEAR = 1
};

typedef uint32_t FMOD_INITFLAGS;
enum : uint32_t
{
    FMOD_INIT_NORMAL = 0x0,
    FMOD_INIT_ENABLE_PROFILE = 0x20
};

typedef uint32_t FMOD_CAPS;
enum : uint32_t
{
    FMOD_CAPS_OUTPUT_FORMAT_PCM8 = 0x08,
    FMOD_CAPS_OUTPUT_FORMAT_PCM16 = 0x10,
    FMOD_CAPS_OUTPUT_FORMAT_PCM24 = 0x20,
    FMOD_CAPS_OUTPUT_FORMAT_PCM32 = 0x40,
    FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT = 0x80
};
typedef int FMOD_CHANNELINDEX;
enum
{
    FMOD_CHANNEL_FREE = -1
};

typedef int FMOD_SYSTEM_CALLBACKTYPE;
enum
{
    FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0
};
typedef int FMOD_CHANNEL_CALLBACKTYPE;
enum
{
    FMOD_CHANNEL_CALLBACKTYPE_END = 0
};

// The window a spectrum query weighs its samples with.
typedef int FMOD_DSP_FFT_WINDOW;
enum
{
    FMOD_DSP_FFT_WINDOW_RECT = 0,
    FMOD_DSP_FFT_WINDOW_TRIANGLE = 1,
    FMOD_DSP_FFT_WINDOW_HAMMING = 2,
    FMOD_DSP_FFT_WINDOW_HANNING = 3,
    FMOD_DSP_FFT_WINDOW_BLACKMAN = 4,
    FMOD_DSP_FFT_WINDOW_BLACKMANHARRIS = 5,
    FMOD_DSP_FFT_WINDOW_MAX = 6
};

typedef uint32_t FMOD_MEMORY_TYPE;
enum : uint32_t
{
    FMOD_MEMORY_NORMAL = 0x0,
    FMOD_MEMORY_STREAM_FILE = 0x1,
    FMOD_MEMORY_STREAM_DECODE = 0x2,
    FMOD_MEMORY_SAMPLEDATA = 0x4,
    FMOD_MEMORY_ALL = 0xFFFFFFFF
};

struct FMOD_VECTOR
{
    float x, y, z;
};

struct FMOD_REVERB_CHANNELPROPERTIES // 16 bytes
{
    int Direct;
    int Room;
    uint32_t Flags;
    void* ConnectionPoint; // a DSP unit, or null
};

// The I3DL2 reverb record of the kit's reverbs; levels in millibels.
struct FMOD_REVERB_PROPERTIES // 80 bytes
{
    int Instance;
    int Environment; // -1 = the values below, else a preset's number
    float EnvDiffusion;
    int Room;
    int RoomHF;
    int RoomLF;
    float DecayTime;
    float DecayHFRatio;
    float DecayLFRatio;
    int Reflections;
    float ReflectionsDelay;
    int Reverb;
    float ReverbDelay;
    float ModulationTime;
    float ModulationDepth;
    float HFReference;
    float LFReference;
    float Diffusion;
    float Density;
    unsigned int Flags;
};
static_assert(sizeof(FMOD_REVERB_PROPERTIES) == 80, "the reverb record is 20 fields of 4 bytes");

// Opaque objects passed through the C callbacks.
struct FMOD_SYSTEM;
struct FMOD_SOUND;
struct FMOD_CHANNEL;

typedef void* (*FMOD_MEMORY_ALLOCCALLBACK)(unsigned int size, FMOD_MEMORY_TYPE type, const char* sourcestr);
typedef void* (*FMOD_MEMORY_REALLOCCALLBACK)(void* ptr, unsigned int size, FMOD_MEMORY_TYPE type, const char* sourcestr);
typedef void (*FMOD_MEMORY_FREECALLBACK)(void* ptr, FMOD_MEMORY_TYPE type, const char* sourcestr);

typedef FMOD_RESULT (*FMOD_FILE_OPENCALLBACK)(const char* name, int unicode, unsigned int* filesize, void** handle, void** userdata);
typedef FMOD_RESULT (*FMOD_FILE_CLOSECALLBACK)(void* handle, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_READCALLBACK)(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_SEEKCALLBACK)(void* handle, unsigned int pos, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_ASYNCREADCALLBACK)(void* info, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_ASYNCCANCELCALLBACK)(void* handle, void* userdata);

typedef FMOD_RESULT (*FMOD_SOUND_PCMREADCALLBACK)(FMOD_SOUND* sound, void* data, unsigned int datalen);
typedef FMOD_RESULT (*FMOD_SOUND_PCMSETPOSCALLBACK)(FMOD_SOUND* sound, int subsound, unsigned int position, FMOD_TIMEUNIT postype);
typedef FMOD_RESULT (*FMOD_SYSTEM_CALLBACK)(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void* data1, void* data2);
typedef FMOD_RESULT (*FMOD_CHANNEL_CALLBACK)(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void* data1, void* data2);
// The volume factor (0..1) of a 3D channel at `distance` from the listener.
// Asked on the thread that calls the kit, without the kit's lock: for every
// live 3D channel in System::update, and for one channel as it starts
// playing (unpaused); the mixer uses the last answer.
typedef float (*FMOD_3D_ROLLOFFCALLBACK)(FMOD_CHANNEL* channel, float distance);

// Creation record of createSound. Fields not named by a caller stay zero.
struct FMOD_CREATESOUNDEXINFO
{
    int cbsize;                    // sizeof(FMOD_CREATESOUNDEXINFO)
    unsigned int length;           // bytes to read from fileoffset (0 = to the end); user sounds: total bytes
    unsigned int fileoffset;
    int numchannels;               // raw and user sounds
    int defaultfrequency;          // raw and user sounds
    FMOD_SOUND_FORMAT format;      // raw and user sounds
    unsigned int decodebuffersize; // frames per read of a user stream; 0 = the kit's choice
    int initialsubsound;
    int numsubsounds;
    FMOD_SOUND_TYPE suggestedsoundtype; // tried first; every other reader follows
    FMOD_SOUND_PCMREADCALLBACK pcmreadcallback;
    FMOD_SOUND_PCMSETPOSCALLBACK pcmsetposcallback;
    FMOD_FILE_OPENCALLBACK useropen;
    FMOD_FILE_CLOSECALLBACK userclose;
    FMOD_FILE_READCALLBACK userread;
    FMOD_FILE_SEEKCALLBACK userseek;
    void* userdata; // given to the user file callbacks
};

namespace FMOD
{
class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
class Reverb;
}

struct FMOD_DSP_STATE
{
    FMOD::DSP* instance;
    void* plugindata;
};
typedef FMOD_RESULT (*FMOD_DSP_READCALLBACK)(FMOD_DSP_STATE* state, float* inbuffer, float* outbuffer, unsigned int length,
                                             int inchannels, int outchannels);

// The kit's built-in units (createDSPByType); the numbers are the kit's.
typedef int FMOD_DSP_TYPE;
enum
{
    FMOD_DSP_TYPE_LOWPASS = 3,    // 0 cutoff Hz 10..22000 (5000), 1 resonance 1..10 (1)
    FMOD_DSP_TYPE_HIGHPASS = 5,   // 0 cutoff Hz 10..22000 (5000), 1 resonance 1..10 (1)
    FMOD_DSP_TYPE_ECHO = 6,       // 0 delay ms 10..5000 (500), 1 decay ratio 0..1 (0.5), 2 channels 0..16 (0),
                                  // 3 dry 0..1 (1), 4 wet 0..1 (1)
    FMOD_DSP_TYPE_DISTORTION = 8, // 0 level 0..1 (0.5)
    FMOD_DSP_TYPE_CHORUS = 12,    // 0 dry, 1..3 wet of the three taps 0..1 (0.5), 4 delay ms 0.1..100 (40),
                                  // 5 rate Hz 0..20 (0.8), 6 depth 0..1 (0.03), 7 feedback 0..1 (0)
    FMOD_DSP_TYPE_SFXREVERB = 17  // the I3DL2 fields, see FMOD_DSP_SFXREVERB
};
enum
{
    FMOD_DSP_SFXREVERB_DRYLEVEL = 0,         // mB -10000..0 (0)
    FMOD_DSP_SFXREVERB_ROOM = 1,             // mB -10000..0 (-10000)
    FMOD_DSP_SFXREVERB_ROOMHF = 2,           // mB -10000..0 (0)
    FMOD_DSP_SFXREVERB_DECAYTIME = 3,        // s 0.1..20 (1)
    FMOD_DSP_SFXREVERB_DECAYHFRATIO = 4,     // 0.1..2 (0.5)
    FMOD_DSP_SFXREVERB_REFLECTIONSLEVEL = 5, // mB -10000..1000 (-10000)
    FMOD_DSP_SFXREVERB_REFLECTIONSDELAY = 6, // s 0..0.3 (0.02)
    FMOD_DSP_SFXREVERB_REVERBLEVEL = 7,      // mB -10000..2000 (0)
    FMOD_DSP_SFXREVERB_REVERBDELAY = 8,      // s 0..0.1 (0.04)
    FMOD_DSP_SFXREVERB_DIFFUSION = 9,        // % 0..100 (100)
    FMOD_DSP_SFXREVERB_DENSITY = 10,         // % 0..100 (100)
    FMOD_DSP_SFXREVERB_HFREFERENCE = 11,     // Hz 20..20000 (5000)
    FMOD_DSP_SFXREVERB_ROOMLF = 12,          // mB -10000..0 (0)
    FMOD_DSP_SFXREVERB_LFREFERENCE = 13      // Hz 20..1000 (250)
};

typedef FMOD_RESULT (*FMOD_DSP_CREATECALLBACK)(FMOD_DSP_STATE* state);
typedef FMOD_RESULT (*FMOD_DSP_RELEASECALLBACK)(FMOD_DSP_STATE* state);
typedef FMOD_RESULT (*FMOD_DSP_RESETCALLBACK)(FMOD_DSP_STATE* state);
typedef FMOD_RESULT (*FMOD_DSP_SETPOSITIONCALLBACK)(FMOD_DSP_STATE* state, unsigned int position);
typedef FMOD_RESULT (*FMOD_DSP_SETPARAMCALLBACK)(FMOD_DSP_STATE* state, int index, float value);
typedef FMOD_RESULT (*FMOD_DSP_GETPARAMCALLBACK)(FMOD_DSP_STATE* state, int index, float* value, char* valuestr);

// One float parameter of a unit made from a description.
struct FMOD_DSP_PARAMETERDESC
{
    float min;
    float max;
    float defaultval;
    char name[16];
    char label[16];
    const char* description;
};

// A unit made by createDSP. Its user data starts as `userdata`; create runs
// once the unit exists (a failure there refuses the unit), release when it
// is released, read on the mixer thread. setParameter checks the index and
// the range in `paramdesc` before it calls setparameter.
struct FMOD_DSP_DESCRIPTION
{
    char name[32];
    unsigned int version;
    int channels; // 0 = the mixer's
    FMOD_DSP_CREATECALLBACK create;
    FMOD_DSP_RELEASECALLBACK release;
    FMOD_DSP_RESETCALLBACK reset;
    FMOD_DSP_READCALLBACK read;
    FMOD_DSP_SETPOSITIONCALLBACK setposition;
    int numparameters;
    FMOD_DSP_PARAMETERDESC* paramdesc;
    FMOD_DSP_SETPARAMCALLBACK setparameter;
    FMOD_DSP_GETPARAMCALLBACK getparameter;
    void* userdata;
};

namespace FMOD
{
FMOD_RESULT Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc, FMOD_MEMORY_REALLOCCALLBACK userrealloc,
                              FMOD_MEMORY_FREECALLBACK userfree, FMOD_MEMORY_TYPE memtypeflags);
FMOD_RESULT Debug_SetLevel(int level);
FMOD_RESULT System_Create(System** system);

class System
{
public:
    FMOD_RESULT release();
    FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output);
    FMOD_RESULT getNumDrivers(int* numdrivers);
    FMOD_RESULT getDriver(int* driver);
    FMOD_RESULT setDriver(int driver);
    FMOD_RESULT getDriverCaps(int id, FMOD_CAPS* caps, int* controlpaneloutputrate, FMOD_SPEAKERMODE* controlpanelspeakermode);
    FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE mode);
    FMOD_RESULT getSpeakerMode(FMOD_SPEAKERMODE* mode);
    FMOD_RESULT setDSPBufferSize(unsigned int bufferlength, int numbuffers);
    FMOD_RESULT getDSPBufferSize(unsigned int* bufferlength, int* numbuffers);
    FMOD_RESULT setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int numoutputchannels, int maxinputchannels,
                                  FMOD_DSP_RESAMPLER resamplemethod);
    FMOD_RESULT getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels, int* maxinputchannels,
                                  FMOD_DSP_RESAMPLER* resamplemethod, int* bits);
    FMOD_RESULT setSoftwareChannels(int numsoftwarechannels);
    FMOD_RESULT setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT filebuffersizetype);
    FMOD_RESULT setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose, FMOD_FILE_READCALLBACK userread,
                              FMOD_FILE_SEEKCALLBACK userseek, FMOD_FILE_ASYNCREADCALLBACK userasyncread,
                              FMOD_FILE_ASYNCCANCELCALLBACK userasynccancel, int blockalign);
    FMOD_RESULT setCallback(FMOD_SYSTEM_CALLBACK callback);
    FMOD_RESULT init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata);
    FMOD_RESULT close();
    FMOD_RESULT update();
    FMOD_RESULT set3DSettings(float dopplerscale, float distancefactor, float rolloffscale);
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel, const FMOD_VECTOR* forward,
                                        const FMOD_VECTOR* up);
    FMOD_RESULT get3DListenerAttributes(int listener, FMOD_VECTOR* pos, FMOD_VECTOR* vel, FMOD_VECTOR* forward, FMOD_VECTOR* up);
    FMOD_RESULT set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback);
    FMOD_RESULT getDSPClock(unsigned int* hi, unsigned int* lo);
    FMOD_RESULT getMasterChannelGroup(ChannelGroup** channelgroup);
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** channelgroup);
    FMOD_RESULT createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp);
    // A built-in unit with its parameters at their defaults; unknown types
    // answer FMOD_ERR_PLUGIN_MISSING.
    FMOD_RESULT createDSPByType(FMOD_DSP_TYPE type, DSP** dsp);
    // Plays the unit on a channel, as a sound would play: each block the
    // unit renders what its inputs give it (nothing, when it has none) and
    // the channel mixes that at its volume, pan and 3D placement into its
    // group. The channel runs at the output rate until stopped; its
    // position counts the frames played (setting it moves only the count),
    // and setMode may make it 3D. A unit in a chain, or played already, is
    // refused, and a played unit joins no chain; releasing it ends its channel.
    FMOD_RESULT playDSP(FMOD_CHANNELINDEX channelid, DSP* dsp, bool paused, Channel** channel);
    // A 3D reverb zone: full inside its minimum distance from the listener,
    // fading linearly to nothing at its maximum. The global reverb ("SFX
    // Reverb", fed by each channel's reverb Room send) takes the zones'
    // properties weighted by those factors, plus the system's own.
    FMOD_RESULT createReverb(Reverb** reverb);
    // Record drivers (FMODNullOutput::RecordDriver). A recording writes into
    // a user sound of one channel, in the sound's format, as the mix
    // advances; at its end it stops, or wraps when looping.
    FMOD_RESULT getRecordNumDrivers(int* numdrivers);
    FMOD_RESULT getRecordDriverInfo(int id, char* name, int namelen, void* guid);
    FMOD_RESULT getRecordDriverCaps(int id, FMOD_CAPS* caps, int* minfrequency, int* maxfrequency);
    FMOD_RESULT recordStart(int id, Sound* sound, bool loop);
    FMOD_RESULT recordStop(int id);
    FMOD_RESULT isRecording(int id, bool* recording);
    FMOD_RESULT getRecordPosition(int id, unsigned int* position);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_PROPERTIES* prop);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_PROPERTIES* prop);
    FMOD_RESULT createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    FMOD_RESULT playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    System() {}
    ~System() {}
};

class Sound
{
public:
    FMOD_RESULT release();
    FMOD_RESULT getSystemObject(System** system);
    FMOD_RESULT lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1, unsigned int* len2);
    FMOD_RESULT unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
    FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype);
    FMOD_RESULT getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits);
    FMOD_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority);
    FMOD_RESULT getNumSubSounds(int* numsubsounds);
    FMOD_RESULT getSubSound(int index, Sound** subsound);
    FMOD_RESULT getOpenState(FMOD_OPENSTATE* openstate, unsigned int* percentbuffered, bool* starving, bool* diskbusy);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    Sound() {}
    ~Sound() {}
};

class Channel
{
public:
    FMOD_RESULT stop();
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setFrequency(float frequency);
    FMOD_RESULT getFrequency(float* frequency);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo);
    FMOD_RESULT getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT setPosition(unsigned int position, FMOD_TIMEUNIT postype);
    FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT postype);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop);
    FMOD_RESULT setChannelGroup(ChannelGroup* channelgroup);
    FMOD_RESULT getChannelGroup(ChannelGroup** channelgroup);
    FMOD_RESULT setCallback(FMOD_CHANNEL_CALLBACK callback);
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT set3DMinMaxDistance(float mindistance, float maxdistance);
    FMOD_RESULT set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume);
    FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT set3DSpread(float angle);
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT set3DDopplerLevel(float level);
    FMOD_RESULT isPlaying(bool* isplaying);
    // The channel's most recent output (after volume and pan) of one output
    // channel, oldest first: `numvalues` 1..16384 samples, zeros before it
    // started. The spectrum: `numvalues` (a power of two, 64..8192) bins from
    // 0 Hz to half the output rate over the last 2 x numvalues samples,
    // scaled so a sine centred on a bin reads its amplitude there.
    FMOD_RESULT getWaveData(float* wavearray, int numvalues, int channeloffset);
    FMOD_RESULT getSpectrum(float* spectrumarray, int numvalues, int channeloffset, FMOD_DSP_FFT_WINDOW windowtype);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT getCurrentSound(Sound** sound);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    Channel() {}
    ~Channel() {}
};

class ChannelGroup
{
public:
    FMOD_RESULT release();
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setPitch(float pitch);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT addGroup(ChannelGroup* group);
    FMOD_RESULT getParentGroup(ChannelGroup** group);
    FMOD_RESULT getNumGroups(int* numgroups);
    FMOD_RESULT getGroup(int index, ChannelGroup** group);
    FMOD_RESULT getNumChannels(int* numchannels);
    FMOD_RESULT getChannel(int index, Channel** channel);
    FMOD_RESULT getDSPHead(DSP** dsp);
    FMOD_RESULT addDSP(DSP* dsp, DSPConnection** connection);
    FMOD_RESULT getName(char* name, int namelen);
    // As the channel's queries, on the whole mix; only the master group keeps it.
    FMOD_RESULT getWaveData(float* wavearray, int numvalues, int channeloffset);
    FMOD_RESULT getSpectrum(float* spectrumarray, int numvalues, int channeloffset, FMOD_DSP_FFT_WINDOW windowtype);

protected:
    ChannelGroup() {}
    ~ChannelGroup() {}
};

class Reverb
{
public:
    FMOD_RESULT release();
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, float mindistance, float maxdistance);
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* position, float* mindistance, float* maxdistance);
    FMOD_RESULT setProperties(const FMOD_REVERB_PROPERTIES* properties);
    FMOD_RESULT getProperties(FMOD_REVERB_PROPERTIES* properties);
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);

protected:
    Reverb() {}
    ~Reverb() {}
};

// The link from one unit into another (addInput, addDSP, getInput and
// getOutput answer it). Its mix scales what the input unit gives the
// output unit: 1 when made, at least 0. It lives as long as the link; a
// disconnected or released unit takes its connections along.
class DSPConnection
{
public:
    FMOD_RESULT setMix(float volume);
    FMOD_RESULT getMix(float* volume);
    FMOD_RESULT getInput(DSP** input);
    FMOD_RESULT getOutput(DSP** output);

protected:
    DSPConnection() {}
    ~DSPConnection() {}
};

class DSP
{
public:
    FMOD_RESULT release();
    FMOD_RESULT addInput(DSP* target, DSPConnection** connection);
    FMOD_RESULT getNumInputs(int* numinputs);
    FMOD_RESULT getNumOutputs(int* numoutputs);
    FMOD_RESULT getInput(int index, DSP** input, DSPConnection** inputconnection);
    FMOD_RESULT getOutput(int index, DSP** output, DSPConnection** outputconnection);
    FMOD_RESULT disconnectAll(bool inputs, bool outputs);
    FMOD_RESULT remove();
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);
    FMOD_RESULT setBypass(bool bypass);
    FMOD_RESULT getBypass(bool* bypass);
    // Units from a description: calls its reset (nothing when it has none).
    FMOD_RESULT reset();
    FMOD_RESULT getInfo(char* name, unsigned int* version, int* channels, int* configwidth, int* configheight);
    // Built-in units and units from a description with parameters; a value
    // outside the parameter's range or an unknown index answers
    // FMOD_ERR_INVALID_PARAM and changes nothing.
    // The mixer picks a new value up at its next block.
    FMOD_RESULT setParameter(int index, float value);
    FMOD_RESULT getParameter(int index, float* value, char* valuestr, int valuestrlen);
    FMOD_RESULT getNumParameters(int* numparams);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    DSP() {}
    ~DSP() {}
};
}
