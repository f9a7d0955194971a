#pragma once
#include <cstdint>
#include <string>

// The player program's command line, checked before anything starts.
// Options are "-name" compared without regard to case (as the engine's
// command-line record compares them); "--help" is also taken.
struct PlayerOptions
{
    bool help = false;
    bool batchmode = false;
    bool automated = false;
    bool runUnitTests = false;
    bool verbose = false;
    int frames = 0;              // 0: run until stopped
    std::string dumpFolder;      // empty: no dump
    bool hasDumpFrom = false;
    int dumpFrom = 0;            // frames before frame_<dumpFrom>.png are rendered but not written
    std::string inputEvents;     // empty: no input-event file
    std::string dumpAudio;       // empty: the sound output ORVIX_AUDIO_OUTPUT names
    bool hasFixedStep = false;
    double fixedStep = 0.0;      // seconds, > 0
    bool hasSeed = false;
    uint32_t seed = 0;           // the bits of a signed or unsigned 32-bit number
    bool hasSoundDebugLevel = false;
    int soundDebugLevel = 0;
    bool soundProfiler = false;
    bool threadedGfx = false;    // the device client with its worker thread instead of the direct device
};

// The process exit codes of the player.
enum PlayerExitCode
{
    kPlayerExitNormal = 0,
    kPlayerExitFailure = 1, // bad data or a start-up step failed
    kPlayerExitUsage = 2
};

// Fills `out` from the arguments (argv[0] is the program). False on a usage
// error, with `error` saying what is wrong ("-frames: 'abc' is not a
// positive whole number").
bool ParsePlayerOptions(int argc, const char* const* argv, PlayerOptions& out, std::string& error);

// The text "-help" prints: one line per option.
std::string PlayerUsageText(const char* program);
