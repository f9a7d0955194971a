// The sound kit's mixer against the bare work it wraps: 32 voices mixed into
// one 1024-frame stereo block at 48 kHz, from mono 16-bit clips at 44.1 kHz.
// The peer drives the same libsamplerate converters (one per voice, the
// same converter type) and sums with the same gain and pan arithmetic in a
// plain loop; the kit adds its planning under the lock, the hand-off to its
// mixer thread, the capture and the per-voice wave data.
//
// The kit mixes on its own thread, so only wall-clock times compare.
//
// Cases: "2D" (panned), "3D" (placed around the listener: distance gain,
// constant-power pan, Doppler) and "pitched" (each voice at its own pitch).
//
// Decoding: the clip as Ogg Vorbis and as FLAC, opened from memory by the
// kit (a sample: decoded whole) beside libsndfile reading the same bytes
// with sf_readf_float.
#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/SoundKit/FMODKit.h"
#include "Platform/SoundKit/FMODNullOutput.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "bench/PeerTable.h"

namespace
{
// Compares the sound kit with hand-written peers at two jobs: mixing 32 looping voices and
// decoding a short clip. Both mixers take their voice settings from PanOf, PitchOf and PlaceOf and
// their samples from Clip, so a change there reaches both sides. Both decoders get their bytes
// from EncodedClip, which encodes the same clip through a temporary file before timing starts.
// main registers a kit and a peer case for each mix and codec, adds each pair to PeerTable and
// then runs the table.
const int kVoices = 32;
const unsigned int kBlock = 1024;
const int kOutputRate = 48000;
const int kClipRate = 44100;
// 65536 frames at 44.1 kHz last about 1.49 s, the "1.5 s" of the decode rows in main.
const int kClipFrames = 1 << 16;
const double kPi = 3.14159265358979323846;

enum MixCase
{
    kCase2D = 0,
    kCase3D = 1,
    kCasePitched = 2
};

// Filled on the first call and shared by reference afterwards, so later calls cost one emptiness
// test; FeedPeer relies on that for its refills.
std::vector<int16_t>& Clip()
{
    static std::vector<int16_t> clip;
    if (clip.empty())
        for (int i = 0; i < kClipFrames; ++i)
            clip.push_back(static_cast<int16_t>(12000.0 * std::sin(2.0 * kPi * 440.0 * i / kClipRate)));
    return clip;
}

// Wraps the clip in a 44-byte PCM header so the kit can open it from memory; the whole image is 44
// + 131072 = 131116 bytes.
std::vector<unsigned char> ClipWav()
{
    const std::vector<int16_t>& clip = Clip();
    const uint32_t bytes = static_cast<uint32_t>(clip.size() * 2);
    std::vector<unsigned char> wav(44 + bytes);
    // Writes the low n bytes of v, least significant first, as WAV requires on any host: put(24,
    // 44100, 4) stores 44 AC 00 00 in hex.
    auto put = [&wav](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            wav[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    memcpy(&wav[0], "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so it is 36 header bytes plus the samples.
    put(4, 36 + bytes, 4);
    memcpy(&wav[8], "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, 1, 2);
    put(24, kClipRate, 4);
    // Bytes per second for mono 16-bit data: 44100 * 2 = 88200. The next field is the 2 bytes of
    // one frame.
    put(28, kClipRate * 2, 4);
    put(32, 2, 2);
    put(34, 16, 2);
    memcpy(&wav[36], "data", 4);
    put(40, bytes, 4);
    // Copies the samples as they lie in memory, which matches the file's byte order on a
    // little-endian host.
    memcpy(&wav[44], clip.data(), bytes);
    return wav;
}

// Voice `v`'s settings in each case.
float PanOf(int v) { return -1.0f + 2.0f * static_cast<float>(v) / (kVoices - 1); }
// The pitched case runs from 0.5 for voice 0 to 2.0 for voice 31, so source rates span 22050 to
// 88200 Hz.
float PitchOf(int v, MixCase mixCase) { return mixCase == kCasePitched ? 0.5f + 1.5f * static_cast<float>(v) / (kVoices - 1) : 1.0f; }
// Spreads the voices round a circle in the xz plane, with distances cycling from 2 to 9 units.
// Voice 8 sits a quarter turn round at (2, 0, 0). The distance cannot be 0, so PeerMix may divide
// by it.
FMOD_VECTOR PlaceOf(int v)
{
    const double angle = 2.0 * kPi * v / kVoices;
    const float distance = 2.0f + static_cast<float>(v % 8);
    return FMOD_VECTOR{static_cast<float>(distance * std::sin(angle)), 0.0f, static_cast<float>(distance * std::cos(angle))};
}

void KitMix(benchmark::State& state, MixCase mixCase)
{
    FMODNullOutput::DeviceSettings device;
    device.driverRate = kOutputRate;
    // Blocks are mixed when MixBlocks asks for them, so the timed loop sets the pace rather than a
    // simulated device clock.
    device.pacing = FMODNullOutput::kPacingOnRequest;
    device.captureFrames = kBlock * 4;
    FMODNullOutput::SetDeviceSettings(device);
    FMOD::System* system = nullptr;
    if (FMOD::System_Create(&system) != FMOD_OK || system->setDSPBufferSize(kBlock, 4) != FMOD_OK ||
        system->init(64, FMOD_INIT_NORMAL, nullptr) != FMOD_OK)
    {
        state.SkipWithError("the kit did not start");
        return;
    }
    const std::vector<unsigned char> wav = ClipWav();
    // The structure is cleared so that unset fields read as defaults; length is required because a
    // memory pointer does not carry the size of its data.
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(wav.size());
    FMOD::Sound* sound = nullptr;
    const FMOD_MODE mode = FMOD_OPENMEMORY | FMOD_LOOP_NORMAL | FMOD_SOFTWARE | (mixCase == kCase3D ? FMOD_3D : FMOD_2D);
    if (system->createSound(reinterpret_cast<const char*>(wav.data()), mode, &info, &sound) != FMOD_OK)
    {
        state.SkipWithError("the clip did not load");
        system->release();
        return;
    }
    const FMOD_VECTOR still{0.0f, 0.0f, 0.0f};
    for (int v = 0; v < kVoices; ++v)
    {
        FMOD::Channel* channel = nullptr;
        // Starts the channel paused, so volume, position or pan, and frequency are all in place
        // before it sounds.
        system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
        channel->setVolume(0.5f);
        if (mixCase == kCase3D)
        {
            const FMOD_VECTOR place = PlaceOf(v);
            // Even voices move along +z and odd ones along -z at 5 units per second; PeerMix
            // repeats these speeds in its Doppler term.
            const FMOD_VECTOR moving{0.0f, 0.0f, v % 2 == 0 ? 5.0f : -5.0f};
            channel->set3DAttributes(&place, &moving);
        }
        else
            channel->setPan(PanOf(v));
        // Takes a rate in Hz, not a factor, hence the multiplication by the clip's own rate.
        channel->setFrequency(kClipRate * PitchOf(v, mixCase));
        channel->setPaused(false);
    }
    system->set3DListenerAttributes(0, &still, &still, nullptr, nullptr);
    for (auto _ : state)
        FMODNullOutput::MixBlocks(system, 1);
    sound->release();
    system->release();
}

// The peer: one converter per voice fed from the 16-bit clip, then the
// voice's gains summed into the stereo block.
struct PeerVoice
{
    // Created in PeerMix with a pointer back to this voice, and deleted there after the loop.
    SRC_STATE* converter = nullptr;
    size_t frame = 0;
    // Handed to libsamplerate by address, so it has to outlive the callback that fills it; a local
    // array in FeedPeer would not.
    float feed[256];
    float left = 1.0f, right = 1.0f;
    // Output rate over input rate, the direction libsamplerate expects; a higher pitch means a
    // smaller ratio.
    double ratio = 1.0;
};

// libsamplerate calls this whenever a converter runs out of input. It wraps at the end of the clip
// and hands over a full 256 frames each time, since returning 0 would signal the end of the data.
long FeedPeer(void* data, float** frames)
{
    PeerVoice& voice = *static_cast<PeerVoice*>(data);
    const std::vector<int16_t>& clip = Clip();
    for (float& f : voice.feed)
    {
        // Scales 16-bit samples to the range -1 to 1; the clip's peak of 12000 becomes about
        // 0.366.
        f = clip[voice.frame] * (1.0f / 32768.0f);
        voice.frame = (voice.frame + 1) % clip.size();
    }
    *frames = voice.feed;
    return 256;
}

void PeerMix(benchmark::State& state, MixCase mixCase)
{
    // Sized once up front, because each converter keeps the address of its voice and growing the
    // vector would leave those pointers dangling.
    std::vector<PeerVoice> voices(kVoices);
    for (int v = 0; v < kVoices; ++v)
    {
        PeerVoice& voice = voices[static_cast<size_t>(v)];
        int error = 0;
        voice.converter = src_callback_new(&FeedPeer, SRC_SINC_FASTEST, 1, &error, &voice);
        // At pitch 1 this is 48000 / 44100, about 1.088; at pitch 2 it halves to about 0.544.
        voice.ratio = static_cast<double>(kOutputRate) / (kClipRate * PitchOf(v, mixCase));
        float pan = PanOf(v);
        float attenuation = 1.0f;
        if (mixCase == kCase3D)
        {
            // Inverse rolloff from 1 unit, constant-power pan of the direction, Doppler from the speed towards the listener.
            const FMOD_VECTOR place = PlaceOf(v);
            const double distance = std::sqrt(place.x * place.x + place.z * place.z);
            attenuation = static_cast<float>(1.0 / distance);
            pan = static_cast<float>(place.x / distance);
            // The velocity projected on the direction from listener to voice, so it is positive
            // when the voice recedes. Voice 0 gives 5, the divisor becomes 1 - 5 / 340, and the
            // ratio rises from about 1.088 to 1.105, which lowers the pitch.
            const double towards = (v % 2 == 0 ? 5.0 : -5.0) * place.z / distance;
            voice.ratio /= 1.0 + (-towards) / 340.0;
        }
        // Maps pan -1..1 to 0..pi/2, so the squares of cosine and sine sum to 1 and the power
        // stays constant across the arc.
        const double angle = (pan + 1.0) * kPi / 4.0;
        // The 2D cases lower just the side away from the pan: 0.5 gives left 0.5 and right 1, and
        // the centre leaves both at 1.
        voice.left = mixCase == kCase3D ? attenuation * static_cast<float>(std::cos(angle)) : (pan > 0.0f ? 1.0f - pan : 1.0f);
        voice.right = mixCase == kCase3D ? attenuation * static_cast<float>(std::sin(angle)) : (pan < 0.0f ? 1.0f + pan : 1.0f);
    }
    std::vector<float> rendered(kBlock);
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        for (PeerVoice& voice : voices)
        {
            // The converter keeps its position between calls, so successive blocks continue the
            // voice. The sums below run over the frames actually made, which an error or short
            // read could leave under kBlock.
            const long made = src_callback_read(voice.converter, voice.ratio, kBlock, rendered.data());
            for (long i = 0; i < made; ++i)
            {
                // The 0.5 is the volume KitMix sets on its channels.
                out[static_cast<size_t>(i) * 2] += rendered[static_cast<size_t>(i)] * 0.5f * voice.left;
                out[static_cast<size_t>(i) * 2 + 1] += rendered[static_cast<size_t>(i)] * 0.5f * voice.right;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    for (PeerVoice& voice : voices)
        src_delete(voice.converter);
}

// The clip encoded by libsndfile in `format`; empty when it cannot be written.
std::vector<unsigned char> EncodedClip(int format)
{
    // Must be a writable array, because mkstemp replaces the trailing X's with the name it picked.
    char path[] = "/tmp/orvix_bench_audio_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    // mkstemp is needed just to reserve a unique name; libsndfile reopens the file by path.
    close(fd);
    SF_INFO info;
    memset(&info, 0, sizeof(info));
    info.samplerate = kClipRate;
    info.channels = 1;
    info.format = format;
    std::vector<unsigned char> bytes;
    if (SNDFILE* file = sf_open(path, SFM_WRITE, &info))
    {
        sf_writef_short(file, Clip().data(), static_cast<sf_count_t>(Clip().size()));
        // Closing completes the encoded stream, so it has to happen before the file is read back.
        sf_close(file);
        if (FILE* in = fopen(path, "rb"))
        {
            // An int, so that EOF stays distinct from a data byte of 0xFF.
            int c;
            while ((c = fgetc(in)) != EOF)
                bytes.push_back(static_cast<unsigned char>(c));
            fclose(in);
        }
    }
    remove(path);
    return bytes;
}

void KitDecode(benchmark::State& state, int format)
{
    const std::vector<unsigned char> bytes = EncodedClip(format);
    FMODNullOutput::DeviceSettings device;
    device.driverRate = kOutputRate;
    device.pacing = FMODNullOutput::kPacingOnRequest;
    FMODNullOutput::SetDeviceSettings(device);
    FMOD::System* system = nullptr;
    // The empty test comes first, so no system is created when encoding failed.
    if (bytes.empty() || FMOD::System_Create(&system) != FMOD_OK || system->init(8, FMOD_INIT_NORMAL, nullptr) != FMOD_OK)
    {
        state.SkipWithError("no encoded clip or no kit");
        return;
    }
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(bytes.size());
    for (auto _ : state)
    {
        FMOD::Sound* sound = nullptr;
        if (system->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY | FMOD_CREATESAMPLE | FMOD_SOFTWARE, &info,
                                &sound) != FMOD_OK)
        {
            state.SkipWithError("the kit did not decode the clip");
            // Leaves the loop rather than the function, so the system is still released below.
            break;
        }
        sound->release();
    }
    system->release();
}

// A read cursor over bytes it does not own; PeerSeek and PeerRead keep `at` between 0 and the
// size.
struct PeerMemoryFile
{
    const std::vector<unsigned char>* bytes;
    sf_count_t at;
};

sf_count_t PeerLength(void* data) { return static_cast<sf_count_t>(static_cast<PeerMemoryFile*>(data)->bytes->size()); }
sf_count_t PeerTell(void* data) { return static_cast<PeerMemoryFile*>(data)->at; }
sf_count_t PeerSeek(sf_count_t offset, int whence, void* data)
{
    PeerMemoryFile& file = *static_cast<PeerMemoryFile*>(data);
    const sf_count_t size = static_cast<sf_count_t>(file.bytes->size());
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.at : size;
    // Clamps to the data, so seeking 10 bytes past the end lands on the end and PeerRead's
    // remaining count cannot go negative.
    file.at = std::max<sf_count_t>(0, std::min(size, base + offset));
    return file.at;
}
sf_count_t PeerRead(void* out, sf_count_t count, void* data)
{
    PeerMemoryFile& file = *static_cast<PeerMemoryFile*>(data);
    // Cuts the request to what remains; at the end that is 0, which libsndfile takes as end of
    // file.
    const sf_count_t n = std::min(count, static_cast<sf_count_t>(file.bytes->size()) - file.at);
    memcpy(out, file.bytes->data() + file.at, static_cast<size_t>(n));
    file.at += n;
    return n;
}
// Fills the write slot of the callback table; the file is opened for reading.
sf_count_t PeerWrite(const void*, sf_count_t, void*) { return 0; }

// The peer: libsndfile on the same bytes, every frame read as floats.
void PeerDecode(benchmark::State& state, int format)
{
    const std::vector<unsigned char> bytes = EncodedClip(format);
    if (bytes.empty())
    {
        state.SkipWithError("no encoded clip");
        return;
    }
    // 4096 frames more than the clip holds, so one read call can take it whole even if a decoder
    // yields some extra.
    std::vector<float> frames(Clip().size() + 4096);
    SF_VIRTUAL_IO io = {&PeerLength, &PeerSeek, &PeerRead, &PeerWrite, &PeerTell};
    for (auto _ : state)
    {
        // A new cursor at 0 for each pass, so every pass pays for opening and parsing as well as
        // decoding.
        PeerMemoryFile file = {&bytes, 0};
        SF_INFO info;
        memset(&info, 0, sizeof(info));
        SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
        if (sf == nullptr)
        {
            state.SkipWithError("libsndfile did not open the clip");
            break;
        }
        benchmark::DoNotOptimize(sf_readf_float(sf, frames.data(), static_cast<sf_count_t>(frames.size())));
        sf_close(sf);
    }
}
}

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    const struct
    {
        const char* name;
        MixCase mixCase;
    } cases[] = {{"2D", kCase2D}, {"3D", kCase3D}, {"Pitched", kCasePitched}};
    for (const auto& c : cases)
    {
        const std::string kit = std::string("Mix32/") + c.name + "/Kit";
        const std::string peer = std::string("Mix32/") + c.name + "/PlainLoop";
        // Copied so the lambdas can capture it by value; they run after this loop and its `c` have
        // gone.
        const MixCase mixCase = c.mixCase;
        benchmark::RegisterBenchmark(kit.c_str(), [mixCase](benchmark::State& state) { KitMix(state, mixCase); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(peer.c_str(), [mixCase](benchmark::State& state) { PeerMix(state, mixCase); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        // UseRealTime makes the benchmark library append "/real_time" to the reported name, so the
        // row has to ask for that form.
        PeerTable::Add(std::string("32 voices, 1024-frame block, ") + c.name, kit + "/real_time", peer + "/real_time");
    }
    const struct
    {
        const char* name;
        int format;
    } codecs[] = {{"Ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}, {"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16}};
    for (const auto& c : codecs)
    {
        const std::string kit = std::string("Decode/") + c.name + "/Kit";
        const std::string peer = std::string("Decode/") + c.name + "/sf_readf_float";
        const int format = c.format;
        benchmark::RegisterBenchmark(kit.c_str(), [format](benchmark::State& state) { KitDecode(state, format); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(peer.c_str(), [format](benchmark::State& state) { PeerDecode(state, format); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        PeerTable::Add(std::string("decode 1.5 s mono 44.1 kHz, ") + c.name, kit + "/real_time", peer + "/real_time");
    }
    PeerTable::Run(argc, argv);
    return 0;
}
