#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One decoded picture in 32-bit BGRA, rows top first, no row padding.
struct MediaFrame
{
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    double time = 0.0; // presentation time in seconds
};

enum MediaReaderStatus
{
    kMediaReaderUnknown = 0,
    kMediaReaderReading = 1,
    kMediaReaderCompleted = 2,
    kMediaReaderFailed = 3,
    kMediaReaderCancelled = 4
};

// Reads the first video track of a local file (libavformat/libavcodec) and
// converts its frames to BGRA (libswscale). Only the file protocol is
// allowed, so a path never makes the reader open a network stream.
class MediaAssetReader
{
public:
    MediaAssetReader();
    ~MediaAssetReader();
    MediaAssetReader(const MediaAssetReader&) = delete;
    MediaAssetReader& operator=(const MediaAssetReader&) = delete;

    // False with a readable reason when the file is missing, not a video,
    // or has no video track it can decode.
    [[nodiscard]] bool Open(const std::string& path, std::string& error);
    // The BGRA output over the open track: false, with nothing added, when
    // the converter cannot take the track's pixel format or picture size.
    // Without an output frames are decoded but carry no pixels.
    [[nodiscard]] bool AddOutput();
    bool HasOutput() const;
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    double Duration() const { return m_Duration; }

    // Positions the reader at start seconds and makes it reading.
    [[nodiscard]] bool StartReading(double start, std::string& error);
    // The next frame at or after the start, false at the end or on a decode
    // error (Status tells which).
    [[nodiscard]] bool CopyNextFrame(MediaFrame& out);
    MediaReaderStatus Status() const { return m_Status; }
    void Cancel();

private:
    struct Impl;
    bool ReceiveFrame(MediaFrame& out, bool& gotFrame);
    void Close();

    std::unique_ptr<Impl> m_Impl;
    int m_Width = 0;
    int m_Height = 0;
    double m_Duration = 0.0;
    double m_Start = 0.0;
    MediaReaderStatus m_Status = kMediaReaderUnknown;
};
