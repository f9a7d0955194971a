// Frames per second through the video player's texture path (decode,
// BGRA conversion, frame pacing by the player clock) beside a plain
// libavformat/libavcodec/libswscale loop over the same 640 x 480 clip.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Platform/Media/VideoPlayer.h"
#include "Tests/Common/PlatformHookTestSupport.h"
#include "Tests/Common/TestVideoClip.h"
#include "bench/BenchRatioReporter.h"

namespace
{
const int kFps = 30;
const int kFrames = 60;
std::string s_Clip;
// Seconds on the bench's own clock. It sits at file scope because the clock hook is a plain
// function without arguments, so BenchClock can only reach it here.
double s_Now = 0.0;

double BenchClock()
{
    return s_Now;
}

void BM_PlayerCurFrameTexture(benchmark::State& state)
{
    // In place before the player is constructed, so no reading of another clock can mix with
    // s_Now.
    ScopedPlatformHook<VideoPlayerClock> clock(GetVideoPlayerClockHook(), &BenchClock);
    s_Now = 0.0;
    VideoPlayer player;
    if (!player.loadVideo(s_Clip) || !player.playToTexture())
    {
        state.SkipWithError("the clip does not play");
        return;
    }
    int frame = 0;
    for (auto _ : state)
    {
        // One frame period a query, so each query turns one new frame into the texture.
        s_Now += 1.0 / kFps;
        // The counter wraps on query 60, when s_Now has grown by 60 / 30 = 2.0 s, the length of
        // the clip. That query rewinds first and then asks for a texture, so the loop can run for
        // more iterations than the clip has frames. s_Now is not set back and keeps rising across
        // rewinds.
        if (++frame == kFrames)
        {
            frame = 0;
            player.rewind();
        }
        benchmark::DoNotOptimize(player.curFrameTexture());
        benchmark::DoNotOptimize(player.sampledFrame().get());
    }
    state.SetItemsProcessed(state.iterations());
}

// Open comes first and must succeed before Next or Rewind, which use the format and codec contexts
// unchecked. Each successful Next leaves one converted picture in bgra, overwriting the one
// before. The pointers start out null so the destructor can run after an Open that stopped
// halfway.
struct PlainDecoder
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;
    std::vector<uint8_t> bgra;

    bool Open()
    {
        if (avformat_open_input(&format, s_Clip.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0)
            return false;
        const AVCodec* decoder = nullptr;
        // Also hands back the decoder that fits the stream. A negative result covers both a file
        // without video and a video stream nothing here can decode.
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream < 0)
            return false;
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        return avcodec_open2(codec, decoder, nullptr) >= 0;
    }
    void Rewind()
    {
        // Backward lets the seek land on a keyframe at or before timestamp 0. The flush must
        // follow, otherwise the decoder could still give out frames from before the seek.
        av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec);
    }
    bool Next()
    {
        for (;;)
        {
            // Asks the decoder before reading, since it may still hold a finished frame from
            // earlier packets. Only when it has none does the loop feed it another packet.
            if (avcodec_receive_frame(codec, frame) >= 0)
            {
                // Returns the same context while size and pixel format stay the same, otherwise
                // frees it and makes a new one, so the result must be stored back. Source and
                // destination sizes are equal: only the pixel format changes.
                scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                              frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr,
                                              nullptr, nullptr);
                // Four bytes a pixel without row padding: 640 x 480 x 4 = 1,228,800 bytes, in rows
                // of 2560. After the first frame the size no longer changes, so nothing is
                // allocated again.
                bgra.resize(size_t(frame->width) * size_t(frame->height) * 4);
                uint8_t* planes[1] = {bgra.data()};
                const int strides[1] = {frame->width * 4};
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                av_frame_unref(frame);
                return true;
            }
            if (av_read_frame(format, packet) < 0)
                return false;
            // Packets of other streams are dropped, but every packet read is unreferenced below,
            // because av_read_frame hands its reference to the caller.
            if (packet->stream_index == stream)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }
    // Each of these calls accepts null, so this also cleans up after a failed Open.
    ~PlainDecoder()
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

void BM_PlainLibavDecode(benchmark::State& state)
{
    PlainDecoder decoder;
    if (!decoder.Open())
    {
        state.SkipWithError("the clip does not open");
        return;
    }
    int frame = 0;
    for (auto _ : state)
    {
        // The same 60-step cycle as the player's loop, so both sides pay for a rewind equally
        // often.
        if (++frame == kFrames)
        {
            frame = 0;
            decoder.Rewind();
        }
        benchmark::DoNotOptimize(decoder.Next());
        benchmark::DoNotOptimize(decoder.bgra.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// These function names are repeated as strings in main, where the ratio pairs them; rename both
// together.
BENCHMARK(BM_PlayerCurFrameTexture)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_PlainLibavDecode)->Unit(benchmark::kMicrosecond)->Repetitions(3);
}

int main(int argc, char** argv)
{
    const char* tmp = getenv("TMPDIR");
    // The process ID keeps two benches running at once from writing the same file. Both benchmarks
    // read s_Clip, so it is set before any round runs.
    s_Clip = std::string(tmp != nullptr ? tmp : "/tmp") + "/orvix-video-bench-" + std::to_string(getpid()) + ".mkv";
    if (!WriteTestVideoClip(s_Clip, 640, 480, kFrames, kFps))
    {
        fprintf(stderr, "writing the clip failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter({{"BM_PlayerCurFrameTexture", "BM_PlainLibavDecode", 1.15}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    // Each benchmark run opens the clip afresh, so it can go only after the last round.
    remove(s_Clip.c_str());
    return 0;
}
