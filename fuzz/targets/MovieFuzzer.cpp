// Fuzz target "movie": movie file bytes as the video player and movie
// textures read them, through the media asset reader (libavformat,
// libavcodec, libswscale to BGRA): opened, given its BGRA output, read from
// the start, then from a second in. A file that opens is then played to a
// texture by the video player on a clock the target steps, with a seek back
// and one past the end: the player's own scheduling of frames by the times
// and duration the file states (the libraries are not instrumented, so
// without it the fuzzer sees little beyond the reader's checks).
//
// Input: the file's bytes, written to a file of their own (the reader opens
// paths only).
//
// Checked: a reader that opens reports a picture size it takes, and every
// frame it hands back has pixels for exactly its size (or none without an
// output) within that bound; a failed reader says why. The player's size is
// the reader's until it samples a frame, then that frame's, and its sampled
// frame has pixels for exactly its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Log/PlatformLog.h"
#include "Platform/Media/MediaAssetReader.h"
#include "Platform/Media/VideoPlayer.h"
#include "Tests/Common/PlatformHookTestSupport.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const size_t kMovieFuzzMaxBytes = 1 << 20;
// Enough frames to run a decoder through its references and a size change.
const int kMovieFuzzFrames = 24;
// Player steps of a thirtieth of a second: a few seconds of a clip.
const int kMovieFuzzPlayerSteps = 90;
const double kMovieFuzzStep = 1.0 / 30.0;

double s_MovieFuzzNow = 0.0;
double MovieFuzzClock()
{
    return s_MovieFuzzNow;
}

// Every damaged file makes the player report; the lines are dropped.
void DropMovieFuzzLine(PlatformLogLevel, const char* message, int)
{
    if (message == nullptr || strlen(message) == 0)
        abort();
}

void CheckFrame(const MediaAssetReader& reader, const MediaFrame& frame)
{
    if (frame.width <= 0 || frame.height <= 0 || frame.width > kMediaMaxPictureSide || frame.height > kMediaMaxPictureSide)
        abort();
    const size_t expected = reader.HasOutput() ? size_t(frame.width) * size_t(frame.height) * 4 : 0;
    if (frame.pixels.size() != expected)
        abort();
}

void ReadFrames(MediaAssetReader& reader, double start)
{
    std::string error;
    if (!reader.StartReading(start, error))
    {
        if (error.empty() || reader.Status() != kMediaReaderFailed)
            abort();
        return;
    }
    MediaFrame frame;
    for (int k = 0; k < kMovieFuzzFrames && reader.CopyNextFrame(frame); ++k)
        CheckFrame(reader, frame);
    if (reader.Status() == kMediaReaderFailed && reader.Error().empty())
        abort();
}

void CheckPlayer(const VideoPlayer& player, int width, int height)
{
    if (player.videoWidth() != width || player.videoHeight() != height)
        abort();
    const VideoImageBuffer& frame = player.sampledFrame();
    if (frame && frame->pixels.size() != size_t(frame->width) * size_t(frame->height) * 4)
        abort();
}

void PlayFrames(const std::string& path, int width, int height)
{
    ScopedPlatformHook<VideoPlayerClock> clock(GetVideoPlayerClockHook(), &MovieFuzzClock);
    s_MovieFuzzNow = 0.0;
    VideoPlayer player;
    if (!player.loadVideo("file://" + path) || !player.readyToPlay() || !player.playToTexture())
        return;
    for (int step = 0; step < kMovieFuzzPlayerSteps; ++step)
    {
        if (step == kMovieFuzzPlayerSteps / 3)
            player.seekToTimestamp(0.0);
        else if (step == 2 * kMovieFuzzPlayerSteps / 3)
            player.seekToTimestamp(player.durationSeconds() + 1.0);
        s_MovieFuzzNow += kMovieFuzzStep;
        static_cast<void>(player.curFrameTexture());
        player.checkEndOfPlayback();
        // The size is the probe's until a frame is sampled, then the last sampled frame's.
        if (const VideoImageBuffer& frame = player.sampledFrame())
        {
            width = frame->width;
            height = frame->height;
        }
        CheckPlayer(player, width, height);
    }
}
}

void InitializeMovieFuzzTarget()
{
    static_cast<void>(GetFuzzTempFolder("movie"));
    if (PlatformLogHandlerSlot().load() == nullptr)
        SetPlatformLogHandler(DropMovieFuzzLine);
}

void RunMovieFuzzTarget(const uint8_t* data, size_t size)
{
    if (size > kMovieFuzzMaxBytes)
        return;
    const std::string path = GetFuzzTempFolder("movie") + "/movie";
    WriteFuzzFile(path, data, size);
    MediaAssetReader reader;
    std::string error;
    if (!reader.Open(path, error))
    {
        if (error.find(path) == std::string::npos)
            abort();
        return;
    }
    if (reader.Width() <= 0 || reader.Height() <= 0 || reader.Width() > kMediaMaxPictureSide ||
        reader.Height() > kMediaMaxPictureSide)
        abort();
    static_cast<void>(reader.AddOutput());
    ReadFrames(reader, 0.0);
    ReadFrames(reader, 1.0);
    const int width = reader.Width(), height = reader.Height();
    reader.Cancel();
    PlayFrames(path, width, height);
}
