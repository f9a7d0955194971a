// Fuzz target "movie": movie file bytes as the video player and movie
// textures read them, through the media asset reader (libavformat,
// libavcodec, libswscale to BGRA): opened, given its BGRA output, read from
// the start, then from a second in.
//
// Input: the file's bytes, written to a file of their own (the reader opens
// paths only).
//
// Checked: a reader that opens reports a picture size it takes, and every
// frame it hands back has pixels for exactly its size (or none without an
// output) within that bound; a failed reader says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/Media/MediaAssetReader.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const size_t kMovieFuzzMaxBytes = 1 << 20;
// Enough frames to run a decoder through its references and a size change.
const int kMovieFuzzFrames = 24;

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
}

void InitializeMovieFuzzTarget()
{
    static_cast<void>(GetFuzzTempFolder("movie"));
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
}
