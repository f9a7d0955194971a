#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>
#include "Platform/SoundKit/FMODKit.h"

// The kit's output device here: a null device whose mixer thread mixes into
// a buffer instead of sound hardware, and may also write the mix to a WAV
// file. What the device reports (driver count, speaker mode, rate) and how
// the mixer thread is paced are settings of the process, read when a system
// starts; tests change them and read the mix. The process starts with the
// output named by ORVIX_AUDIO_OUTPUT (see SelectOutput).
namespace FMODNullOutput
{
enum Pacing
{
    kPacingRealTime = 0, // one block per block length of wall-clock time
    kPacingOnRequest = 1, // blocks only when MixBlocks asks for them
    // Blocks only when MixBlocks asks, as the engine's frames do under a fixed
    // frame step: each frame's audio update mixes that step's worth, so the
    // mix follows game time, never the wall clock.
    kPacingFixedStep = 2
};

// A record driver of the device: an ALSA capture device, a WAV file played
// in real time, or a generated tone for tests. A file or tone records what
// it hears at the recording's frequency, resampled linearly from the
// source's own rate; a capture device records what ALSA captures at it.
struct RecordDriver
{
    std::string name;
    std::string captureDevice; // non-empty: the ALSA capture device (a PCM name) recorded from
    FMOD_CAPS caps = 0x10; // 16-bit PCM
    int minFrequency = 8000;
    int maxFrequency = 48000;
    // The file's mono samples (channels averaged) at `sourceRate`; null for a tone.
    std::shared_ptr<const std::vector<float>> samples;
    int sourceRate = 48000;
    float toneHz = 440.0f;       // tones: a sine of this frequency
    float toneAmplitude = 0.5f;
};

// Adds a driver for every capture device of the machine's sound cards
// (named as ALSA names them); none without cards.
void AppendCaptureCards(std::vector<RecordDriver>& drivers);

// A record driver reading the WAV file at `path` (libsndfile's formats).
// False with `error` set when the file is missing or not audio.
[[nodiscard]] bool MakeFileRecordDriver(const std::string& name, const std::string& path, RecordDriver& driver, std::string& error);

struct DeviceSettings
{
    int driverCount = 1;
    FMOD_SPEAKERMODE driverSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    int driverRate = 48000;
    Pacing pacing = kPacingRealTime;
    size_t captureFrames = 1 << 16; // the capture keeps the latest frames up to this count
    std::string wavPath;            // non-empty: the mix is also written here (16-bit PCM)
    bool soundCard = false;         // the mix plays on the sound card (builds that have one)
    // Record drivers in index order. The process starts with the file
    // ORVIX_AUDIO_RECORD_FILE names, when it names one that reads.
    std::vector<RecordDriver> recordDrivers;
};

// Applies an output selection to `settings`: "none" (no drivers: the engine
// starts the no-sound output), "wav:<path>" (the WAV writer) or "device" (the
// sound card, in builds made with ORVIX_SOUND_DEVICE, whose capture devices
// become record drivers). False, with `settings` unchanged, for anything else.
bool SelectOutput(const char* selection, DeviceSettings& settings);
// Whether this build can play on a sound card.
bool SoundCardBuilt();

// Applies to systems initialised afterwards.
void SetDeviceSettings(const DeviceSettings& settings);
DeviceSettings GetDeviceSettings();

// Why the WAV output stopped writing part way (the file and the reason), or
// empty; an output opened afterwards clears it.
std::string GetOutputFailure();
void SetOutputFailure(const std::string& failure);

// The next call of the kit named `call` (for example "System::setSpeakerMode")
// answers `result` without doing anything; one failure per name is kept.
void FailNextCall(const char* call, FMOD_RESULT result);
void ClearFailures();
// Sees the name of every call that FailNextCall can name, as it is made on
// the thread that installed it (calls on other threads pass unseen); null
// removes it. For tests that check the order of the engine's calls.
typedef void (*CallObserver)(const char* call, void* context);
void SetCallObserver(CallObserver observer, void* context);

// Paced on request: the mixer thread mixes `blocks` blocks; returns after
// they are in the capture. False when the system is not running.
[[nodiscard]] bool MixBlocks(FMOD::System* system, int blocks);
// Moves up to `maxFrames` mixed frames (interleaved floats, output channel
// count each) out of the capture; returns the frames moved.
size_t ReadCaptured(FMOD::System* system, float* out, size_t maxFrames);
// Output channels of the running mix (0 when not running).
int GetOutputChannels(FMOD::System* system);
// Waits until none of the system's sounds is still opening (non-blocking
// opens), or `seconds` passed; true when none is.
bool WaitWhileOpening(FMOD::System* system, double seconds);
}
