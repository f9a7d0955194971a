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

// The largest picture side the reader takes, declared or decoded. A file's
// header may claim any size the libraries accept (up to some 16000 pixels
// square); one BGRA frame of that costs 1 GB before a single pixel is
// checked. 8192 is beyond every texture the devices make.
const int kMediaMaxPictureSide = 8192;

// Reads the first video track of a local file (libavformat/libavcodec) and
// converts its frames to BGRA (libswscale). Only the file protocol and movie
// containers are allowed, so a path never makes the reader open a network
// stream, nor a file the other local files it names.
class MediaAssetReader
{
public:
    MediaAssetReader();
    ~MediaAssetReader();
    MediaAssetReader(const MediaAssetReader&) = delete;
    MediaAssetReader& operator=(const MediaAssetReader&) = delete;

    // False with a readable reason when the file is missing, not a video,
    // has no video track it can decode, or a picture larger than
    // kMediaMaxPictureSide on a side.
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
    // error (Status tells which, Error why).
    [[nodiscard]] bool CopyNextFrame(MediaFrame& out);
    MediaReaderStatus Status() const { return m_Status; }
    // Why reading failed, naming the file; empty unless Status is failed.
    const std::string& Error() const { return m_Error; }
    void Cancel();

private:
    struct Impl;
    bool ReceiveFrame(MediaFrame& out, bool& gotFrame);
    // Status failed, with why.
    bool Fail(const std::string& why);
    void Close();

    std::unique_ptr<Impl> m_Impl;
    std::string m_Path;
    std::string m_Error;
    int m_Width = 0;
    int m_Height = 0;
    double m_Duration = 0.0;
    double m_Start = 0.0;
    MediaReaderStatus m_Status = kMediaReaderUnknown;
};
