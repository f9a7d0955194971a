#pragma once
#include <string>
#include <vector>

class AssetsFolder;
class AudioClip;

// An AudioClip of an asset file may name an audio file below Assets/ as its
// "source". The builder keeps the file's bytes as they are (the player
// decodes them) and learns their format by decoding them once with the
// player's own sound kit.
//
// Reads `path`, fills the clip's format fields (channels, frequency, bits,
// length, tracker flag, compression) and returns the bytes. False with the
// reason (starting with the path) when the file is missing, cannot be read
// or is no sound the kit decodes.
bool ReadAudioSource(AssetsFolder& assets, const std::string& path, AudioClip& clip, std::vector<unsigned char>& bytes,
                     std::string& problem);

// Fields of AudioClip that a "source" sets, which the same object's "fields" cannot name.
extern const char* const kAudioSourceFormatFields[];
extern const size_t kAudioSourceFormatFieldCount;
