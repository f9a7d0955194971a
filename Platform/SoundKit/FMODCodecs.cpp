// Compressed and container formats: libsndfile (WAV, AIFF, FLAC, Ogg Vorbis,
// MPEG audio and the rest it knows) and libxmp (tracker modules). Both read
// the byte image that the file callbacks delivered for the resource's range;
// the whole sound is decoded into the sound's sample data.
#include <sndfile.h>
#include <xmp.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/SoundKit/FMODKitInternal.h"

namespace
{
// Largest decoded sample data (bytes): more is refused as a damaged file.
const size_t kMaxDecodedBytes = size_t(1) << 30;
const uint64_t kReservedDecodeBytes = uint64_t(16) << 20; // at most, before the frames arrive
// Tracker modules render at this rate, stereo 16-bit, until their song loops.
const int kModuleRate = 44100;
const int kModuleMaxSeconds = 30 * 60;

// libsndfile's virtual I/O over the byte image.
struct MemoryFile
{
    const unsigned char* bytes;
    sf_count_t size;
    sf_count_t at;
};

sf_count_t MemoryLength(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user)
{
    MemoryFile* f = static_cast<MemoryFile*>(user);
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f->at + offset : f->size + offset;
    if (to < 0 || to > f->size)
        return -1;
    f->at = to;
    return f->at;
}

sf_count_t MemoryRead(void* ptr, sf_count_t count, void* user)
{
    MemoryFile* f = static_cast<MemoryFile*>(user);
    const sf_count_t left = f->size - f->at;
    const sf_count_t n = count < left ? count : left;
    if (n <= 0)
        return 0;
    memcpy(ptr, f->bytes + f->at, static_cast<size_t>(n));
    f->at += n;
    return n;
}

sf_count_t NoWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->at; }

// libsndfile reads a WAV whose data chunk claims more than the file holds
// as far as the bytes go; such a file was cut short and is refused. A size
// of 0 or 0xFFFFFFFF is a writer's "not yet known" and stays readable.
bool WavDataChunkLeavesFile(const unsigned char* bytes, size_t size)
{
    if (size < 12 || memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    size_t at = 12;
    while (size - at >= 8)
    {
        const uint32_t chunk = bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16) | (static_cast<uint32_t>(bytes[at + 7]) << 24);
        at += 8;
        if (memcmp(bytes + at - 8, "data", 4) == 0)
            return chunk != 0 && chunk != 0xFFFFFFFFu && chunk > size - at;
        if (chunk > size - at)
            return false;
        at += chunk + (chunk & 1u);
        if (at > size)
            return false;
    }
    return false;
}

FMOD_RESULT ResultOfOpenError(int error)
{
    switch (error)
    {
        case SF_ERR_UNRECOGNISED_FORMAT:
        case SF_ERR_UNSUPPORTED_ENCODING: return FMOD_ERR_FORMAT;
        case SF_ERR_SYSTEM: return FMOD_ERR_MEMORY;
        default: return FMOD_ERR_FILE_BAD; // malformed
    }
}

FMOD_SOUND_TYPE TypeOfMajorFormat(int format)
{
    switch (format & SF_FORMAT_TYPEMASK)
    {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_RF64: return FMOD_SOUND_TYPE_WAV;
        case SF_FORMAT_AIFF: return FMOD_SOUND_TYPE_AIFF;
        case SF_FORMAT_FLAC: return FMOD_SOUND_TYPE_FLAC;
        case SF_FORMAT_OGG: return FMOD_SOUND_TYPE_OGGVORBIS;
        case SF_FORMAT_MPEG: return FMOD_SOUND_TYPE_MPEG;
        default: return FMOD_SOUND_TYPE_UNKNOWN;
    }
}

// Integer encodings keep their width; everything else decodes to float.
FMOD_SOUND_FORMAT StoredFormatOf(int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: return FMOD_SOUND_FORMAT_PCM8;
        case SF_FORMAT_PCM_16: return FMOD_SOUND_FORMAT_PCM16;
        case SF_FORMAT_PCM_24: return FMOD_SOUND_FORMAT_PCM24;
        case SF_FORMAT_PCM_32: return FMOD_SOUND_FORMAT_PCM32;
        default: return FMOD_SOUND_FORMAT_PCMFLOAT;
    }
}

FMOD_SOUND_TYPE ModuleTypeOf(const char* name)
{
    if (strstr(name, "Fast Tracker") != nullptr)
        return FMOD_SOUND_TYPE_XM;
    if (strstr(name, "Impulse Tracker") != nullptr)
        return FMOD_SOUND_TYPE_IT;
    if (strstr(name, "Scream Tracker 3") != nullptr)
        return FMOD_SOUND_TYPE_S3M;
    return FMOD_SOUND_TYPE_MOD;
}

bool AllocateData(FMOD::SoundImpl& sound, size_t frames)
{
    sound.dataBytes = frames * sound.FrameBytes();
    sound.data = static_cast<unsigned char*>(FMOD::KitAlloc(sound.dataBytes == 0 ? 1 : sound.dataBytes, FMOD_MEMORY_SAMPLEDATA));
    return sound.data != nullptr;
}

// Reads every frame. Frame counts that formats only estimate (MPEG, some
// Ogg files) are not trusted: the data grows as frames come.
// `expectedFrames` (the header's count) only sizes the first allocation, up
// to a limit, so a header that overstates it costs nothing.
FMOD_RESULT ReadAllFrames(SNDFILE* file, FMOD::SoundImpl& sound, sf_count_t expectedFrames)
{
    const size_t channels = static_cast<size_t>(sound.channels);
    const size_t sampleBytes = static_cast<size_t>(sound.bits / 8);
    const sf_count_t chunkFrames = 4096;
    std::vector<unsigned char> pcm;
    if (expectedFrames > 0)
        pcm.reserve(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(expectedFrames) + chunkFrames, kReservedDecodeBytes / (channels * sampleBytes))) *
                    channels * sampleBytes);
    std::vector<int> ints(static_cast<size_t>(chunkFrames) * channels);
    std::vector<short> shorts(static_cast<size_t>(chunkFrames) * channels);
    std::vector<float> floats(static_cast<size_t>(chunkFrames) * channels);
    for (;;)
    {
        sf_count_t got = 0;
        const size_t at = pcm.size();
        switch (sound.format)
        {
            case FMOD_SOUND_FORMAT_PCM8:
            case FMOD_SOUND_FORMAT_PCM16:
                got = sf_readf_short(file, shorts.data(), chunkFrames);
                pcm.resize(at + static_cast<size_t>(got) * channels * sampleBytes);
                if (sampleBytes == 1)
                {
                    for (size_t i = 0; i < static_cast<size_t>(got) * channels; ++i)
                        pcm[at + i] = static_cast<unsigned char>(shorts[i] >> 8);
                }
                else
                {
                    // Little-endian bytes, whatever the host's order.
                    unsigned char* out = pcm.data() + at;
                    for (size_t i = 0; i < static_cast<size_t>(got) * channels; ++i)
                    {
                        const uint16_t v = static_cast<uint16_t>(shorts[i]);
                        out[2 * i] = static_cast<unsigned char>(v & 0xFF);
                        out[2 * i + 1] = static_cast<unsigned char>(v >> 8);
                    }
                }
                break;
            case FMOD_SOUND_FORMAT_PCM24:
            case FMOD_SOUND_FORMAT_PCM32:
                got = sf_readf_int(file, ints.data(), chunkFrames);
                pcm.resize(at + static_cast<size_t>(got) * channels * sampleBytes);
                for (size_t i = 0; i < static_cast<size_t>(got) * channels; ++i)
                {
                    // libsndfile's ints are left-aligned: 24-bit data sits in the top three bytes.
                    const uint32_t v = static_cast<uint32_t>(ints[i]) >> (sampleBytes == 3 ? 8 : 0);
                    for (size_t b = 0; b < sampleBytes; ++b)
                        pcm[at + i * sampleBytes + b] = static_cast<unsigned char>(v >> (8 * b));
                }
                break;
            default:
                got = sf_readf_float(file, floats.data(), chunkFrames);
                pcm.resize(at + static_cast<size_t>(got) * channels * sampleBytes);
                if (got > 0)
                    memcpy(&pcm[at], floats.data(), static_cast<size_t>(got) * channels * sampleBytes);
                break;
        }
        if (got <= 0)
            break;
        if (pcm.size() > kMaxDecodedBytes)
            return FMOD_ERR_FILE_BAD;
    }
    const size_t frames = pcm.size() / sound.FrameBytes();
    if (frames > 0xFFFFFFFFu)
        return FMOD_ERR_FILE_BAD;
    if (!AllocateData(sound, frames))
        return FMOD_ERR_MEMORY;
    if (!pcm.empty())
        memcpy(sound.data, pcm.data(), pcm.size());
    sound.lengthFrames = static_cast<unsigned int>(frames);
    return FMOD_OK;
}
}

namespace FMOD
{
FMOD_RESULT DecodeSndfile(SoundImpl& sound, const unsigned char* bytes, size_t size)
{
    if (WavDataChunkLeavesFile(bytes, size))
        return FMOD_ERR_FILE_EOF;
    MemoryFile memory = {bytes, static_cast<sf_count_t>(size), 0};
    SF_VIRTUAL_IO io = {&MemoryLength, &MemorySeek, &MemoryRead, &NoWrite, &MemoryTell};
    SF_INFO info;
    memset(&info, 0, sizeof(info));
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (file == nullptr)
        return ResultOfOpenError(sf_error(nullptr));
    FMOD_RESULT result = FMOD_OK;
    if (!ValidShape(info.channels, info.samplerate))
        result = FMOD_ERR_FORMAT;
    else
    {
        // Only integer encodings are read through the integer views, so no
        // float-to-integer scaling is asked for: libsndfile finds the scale
        // by decoding the whole file once more, which doubled the cost of
        // every compressed clip.
        sound.type = TypeOfMajorFormat(info.format);
        sound.format = StoredFormatOf(info.format);
        sound.bits = BitsOfFormat(sound.format);
        sound.channels = info.channels;
        sound.frequency = static_cast<float>(info.samplerate);
        result = ReadAllFrames(file, sound, info.frames);
    }
    sf_close(file);
    return result;
}

FMOD_RESULT DecodeModule(SoundImpl& sound, const unsigned char* bytes, size_t size)
{
    if (size == 0 || size > 0x7FFFFFFFu)
        return FMOD_ERR_FORMAT;
    struct xmp_test_info test;
    if (xmp_test_module_from_memory(bytes, static_cast<long>(size), &test) != 0)
        return FMOD_ERR_FORMAT;
    xmp_context context = xmp_create_context();
    if (context == nullptr)
        return FMOD_ERR_MEMORY;
    FMOD_RESULT result = FMOD_OK;
    if (xmp_load_module_from_memory(context, bytes, static_cast<long>(size)) != 0)
        result = FMOD_ERR_FILE_BAD;
    else
    {
        if (xmp_start_player(context, kModuleRate, 0) != 0)
            result = FMOD_ERR_FILE_BAD;
        else
        {
            std::vector<unsigned char> pcm;
            const size_t limit = static_cast<size_t>(kModuleMaxSeconds) * kModuleRate * 4;
            struct xmp_frame_info frame;
            // One pass of the song: stop where it would loop.
            while (xmp_play_frame(context) == 0)
            {
                xmp_get_frame_info(context, &frame);
                if (frame.loop_count > 0 || pcm.size() >= limit)
                    break;
                const unsigned char* data = static_cast<const unsigned char*>(frame.buffer);
                pcm.insert(pcm.end(), data, data + frame.buffer_size);
            }
            xmp_end_player(context);
            sound.type = ModuleTypeOf(test.type);
            sound.format = FMOD_SOUND_FORMAT_PCM16;
            sound.bits = 16;
            sound.channels = 2;
            sound.frequency = static_cast<float>(kModuleRate);
            const size_t frames = pcm.size() / sound.FrameBytes();
            if (!AllocateData(sound, frames))
                result = FMOD_ERR_MEMORY;
            else
            {
                if (frames != 0)
                    memcpy(sound.data, pcm.data(), frames * sound.FrameBytes());
                sound.lengthFrames = static_cast<unsigned int>(frames);
            }
        }
        xmp_release_module(context);
    }
    xmp_free_context(context);
    return result;
}
}
