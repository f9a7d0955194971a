// Sound data: raw PCM, sample reads for the mixer, result texts and the
// kit's memory hooks.
#include <cstdlib>
#include <cstring>

#include "Platform/SoundKit/FMODKitInternal.h"

namespace
{
FMOD_MEMORY_ALLOCCALLBACK s_KitAlloc = nullptr;
FMOD_MEMORY_FREECALLBACK s_KitFree = nullptr;
bool s_KitSystemMade = false;

uint32_t ReadLE32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t ReadLE16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Largest sample data the kit accepts (bytes): a bigger claim is a damaged file.
const size_t kMaxSoundDataBytes = size_t(1) << 30;
const int kMaxSoundChannels = 16;
const int kMaxSoundRate = 192000;

FMOD_RESULT StoreFrames(FMOD::SoundImpl& sound, const unsigned char* pcm, size_t bytes, bool unsignedBytes)
{
    const size_t frameBytes = sound.FrameBytes();
    if (frameBytes == 0)
        return FMOD_ERR_FORMAT;
    const size_t frames = bytes / frameBytes;
    if (frames > 0xFFFFFFFFu || frames * frameBytes > kMaxSoundDataBytes)
        return FMOD_ERR_FILE_BAD;
    sound.dataBytes = frames * frameBytes;
    sound.lengthFrames = static_cast<unsigned int>(frames);
    sound.data = static_cast<unsigned char*>(FMOD::KitAlloc(sound.dataBytes == 0 ? 1 : sound.dataBytes, FMOD_MEMORY_SAMPLEDATA));
    if (sound.data == nullptr)
        return FMOD_ERR_MEMORY;
    if (sound.dataBytes != 0)
        memcpy(sound.data, pcm, sound.dataBytes);
    if (unsignedBytes) // WAV stores 8-bit samples unsigned; the kit keeps them signed
        for (size_t i = 0; i < sound.dataBytes; ++i)
            sound.data[i] = static_cast<unsigned char>(sound.data[i] ^ 0x80u);
    return FMOD_OK;
}

}

namespace FMOD
{
FMOD_RESULT Memory_Initialize(void*, int, FMOD_MEMORY_ALLOCCALLBACK useralloc, FMOD_MEMORY_REALLOCCALLBACK, FMOD_MEMORY_FREECALLBACK userfree,
                              FMOD_MEMORY_TYPE)
{
    if (s_KitSystemMade)
        return FMOD_ERR_INITIALIZED;
    if ((useralloc == nullptr) != (userfree == nullptr))
        return FMOD_ERR_INVALID_PARAM;
    s_KitAlloc = useralloc;
    s_KitFree = userfree;
    return FMOD_OK;
}

void NoteSystemMade(bool made) { s_KitSystemMade = made; }

void* KitAlloc(size_t size, FMOD_MEMORY_TYPE type)
{
    if (size > 0xFFFFFFFFu)
        return nullptr;
    return s_KitAlloc != nullptr ? s_KitAlloc(static_cast<unsigned int>(size), type, "FMODKit") : malloc(size);
}

void KitFree(void* ptr, FMOD_MEMORY_TYPE type)
{
    if (ptr == nullptr)
        return;
    if (s_KitFree != nullptr)
        s_KitFree(ptr, type, "FMODKit");
    else
        free(ptr);
}

bool ValidShape(int channels, int rate) { return channels >= 1 && channels <= kMaxSoundChannels && rate >= 1 && rate <= kMaxSoundRate; }

int BitsOfFormat(FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
        case FMOD_SOUND_FORMAT_PCM8: return 8;
        case FMOD_SOUND_FORMAT_PCM16: return 16;
        case FMOD_SOUND_FORMAT_PCM24: return 24;
        case FMOD_SOUND_FORMAT_PCM32:
        case FMOD_SOUND_FORMAT_PCMFLOAT: return 32;
        default: return 0;
    }
}

float ReadSample(const SoundImpl& sound, unsigned int frame, int c)
{
    const unsigned char* p = sound.data + static_cast<size_t>(frame) * sound.FrameBytes() + static_cast<size_t>(c) * (sound.bits / 8);
    switch (sound.format)
    {
        case FMOD_SOUND_FORMAT_PCM8: return static_cast<int8_t>(p[0]) * (1.0f / 128.0f);
        case FMOD_SOUND_FORMAT_PCM16: return static_cast<int16_t>(ReadLE16(p)) * (1.0f / 32768.0f);
        case FMOD_SOUND_FORMAT_PCM24:
        {
            int32_t v = static_cast<int32_t>(p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16) | ((p[2] & 0x80u) ? 0xFF000000u : 0u));
            return v * (1.0f / 8388608.0f);
        }
        case FMOD_SOUND_FORMAT_PCM32: return static_cast<float>(static_cast<int32_t>(ReadLE32(p)) * (1.0 / 2147483648.0));
        case FMOD_SOUND_FORMAT_PCMFLOAT:
        {
            float f;
            memcpy(&f, p, sizeof(f));
            return f;
        }
        default: return 0.0f;
    }
}

FMOD_RESULT ShapeFromInfo(SoundImpl& sound, const FMOD_CREATESOUNDEXINFO* info, FMOD_SOUND_TYPE type)
{
    if (info == nullptr || !ValidShape(info->numchannels, info->defaultfrequency) || BitsOfFormat(info->format) == 0)
        return FMOD_ERR_INVALID_PARAM;
    sound.type = type;
    sound.format = info->format;
    sound.channels = info->numchannels;
    sound.bits = BitsOfFormat(info->format);
    sound.frequency = static_cast<float>(info->defaultfrequency);
    return FMOD_OK;
}

FMOD_RESULT DecodeRaw(SoundImpl& sound, const unsigned char* bytes, size_t size, const FMOD_CREATESOUNDEXINFO* info)
{
    const FMOD_RESULT shaped = ShapeFromInfo(sound, info, FMOD_SOUND_TYPE_RAW);
    return shaped != FMOD_OK ? shaped : StoreFrames(sound, bytes, size, false);
}
}

const char* FMOD_ErrorString(FMOD_RESULT result)
{
    switch (result)
    {
        case FMOD_OK: return "No errors.";
        case FMOD_ERR_CHANNEL_ALLOC: return "No free channel could be found to play on.";
        case FMOD_ERR_FILE_BAD: return "The file could not be read, or its contents are damaged.";
        case FMOD_ERR_FILE_COULDNOTSEEK: return "The file could not be moved to the requested position.";
        case FMOD_ERR_FILE_EOF: return "The end of the file was reached before all data was read.";
        case FMOD_ERR_FILE_NOTFOUND: return "The file was not found.";
        case FMOD_ERR_FORMAT: return "Unsupported file or audio format.";
        case FMOD_ERR_INITIALIZED: return "This call may only be made before the system is initialized.";
        case FMOD_ERR_INTERNAL: return "An internal error of the sound kit.";
        case FMOD_ERR_INVALID_HANDLE: return "The object is no longer valid (a channel that ended).";
        case FMOD_ERR_INVALID_PARAM: return "An invalid parameter was passed.";
        case FMOD_ERR_INVALID_POSITION: return "The position is outside the sound.";
        case FMOD_ERR_MEMORY: return "Not enough memory.";
        case FMOD_ERR_NEEDS3D: return "The call needs a 3D sound.";
        case FMOD_ERR_NET_SOCKET_ERROR: return "The profiler connection could not be opened.";
        case FMOD_ERR_NOTREADY: return "The sound is not ready yet.";
        case FMOD_ERR_OUTPUT_INIT: return "The output device could not be started.";
        case FMOD_ERR_PLUGIN_MISSING: return "The kit has no unit of that type.";
        case FMOD_ERR_UNINITIALIZED: return "The system is not initialized.";
        case FMOD_ERR_UNSUPPORTED: return "The unit does not support this call.";
        default: break;
    }
    if (result > 0 && result <= FMOD_RESULT_LAST_KNOWN)
        return "The sound kit reported a failure.";
    return "Unknown error.";
}
