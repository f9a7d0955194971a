/*
 * Opens a local movie through library entry points looked up at run time and hands out its video
 * frames one at a time, as tight BGRA rows once an output was added. The calls go Open, optionally
 * AddOutput, StartReading, then CopyNextFrame until it returns false. CopyNextFrame asks
 * ReceiveFrame for a decoded picture and, when none comes, feeds the decoder one more packet. The
 * status ties the calls together: frames are read only while it is reading, and the end, a failure
 * or Cancel stops that until StartReading succeeds again.
 */
#include "Platform/Media/MediaAssetReader.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace
{
// The media libraries are opened on the first asset opened, not linked: with
// what they need they are some 130 shared libraries, which every process
// linking the engine would otherwise load and relocate at start.
#define ORVIX_LIBAV_ENTRIES(X)                                                                                        \
    X(av_strerror) X(av_dict_set) X(av_dict_free) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref)                 \
    X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(avcodec_alloc_context3) X(avcodec_parameters_to_context) \
    X(avcodec_open2) X(avcodec_free_context) X(avcodec_flush_buffers) X(avcodec_send_packet) X(avcodec_receive_frame)  \
    X(avformat_open_input) X(avformat_find_stream_info) X(av_find_best_stream) X(avformat_close_input)                 \
    X(av_seek_frame) X(av_read_frame) X(sws_freeContext) X(sws_isSupportedInput) X(sws_getCachedContext) X(sws_scale)

// One pointer for each name in the list, so an entry used here must first be added there. A
// pointer may be null when error is set, so error has to be checked before the first call.
struct LibavEntries
{
// decltype takes only the type from the header's declaration. The function itself is not
// referenced, so nothing has to be linked, yet calls through the pointer are type-checked like
// direct ones.
#define ORVIX_LIBAV_ENTRY(name) decltype(&::name) name = nullptr;
    ORVIX_LIBAV_ENTRIES(ORVIX_LIBAV_ENTRY)
#undef ORVIX_LIBAV_ENTRY
    std::string error; // why the libraries could not be used; empty when they can
};

// Filled by the first call and kept for the process, a failure included: later calls get the same
// error without another try. The local static is initialised once even when several threads arrive
// together.
const LibavEntries& Libav()
{
    static const LibavEntries s_Entries = [] {
        LibavEntries entries;
        // The versions the headers were built for; the handles stay open for the process.
        const std::string names[] = {"libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR),
                                     "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR),
                                     "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR),
                                     "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR)};
        void* handles[4] = {};
        for (int i = 0; i < 4; ++i)
        {
            // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of decoding.
            // RTLD_LOCAL keeps the libraries' names out of the global lookup, so the entries have
            // to be searched by handle below.
            handles[i] = dlopen(names[i].c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handles[i] == nullptr)
            {
                // dlerror clears its message when read, so it is called once and the result kept.
                const char* why = dlerror();
                entries.error = "cannot load " + names[i] + (why != nullptr ? std::string(": ") + why : std::string());
                return entries;
            }
        }
        const auto find = [&](const char* name) -> void* {
            for (void* handle : handles)
                if (void* entry = dlsym(handle, name))
                    return entry;
            return nullptr;
        };
// Only the first missing name is reported; the remaining entries are still looked up.
#define ORVIX_LIBAV_ENTRY(name)                                                                                        \
    entries.name = reinterpret_cast<decltype(&::name)>(find(#name));                                                   \
    if (entries.name == nullptr && entries.error.empty())                                                              \
        entries.error = "the media libraries have no " #name;
        ORVIX_LIBAV_ENTRIES(ORVIX_LIBAV_ENTRY)
#undef ORVIX_LIBAV_ENTRY
        return entries;
    }();
    return s_Entries;
}

// Calls through the table, so it may be used only after Libav gave no error. Open returns before
// reaching it otherwise.
std::string AvErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    Libav().av_strerror(code, text, sizeof(text));
    return text;
}

// The containers a movie comes in, and sound files (opened, they say they
// have no video track). Playlists and lists of files (HLS, concat, image
// sequences) are left out: a file must not make the reader open the other
// local files it names.
const char* const kMediaContainers =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,nut,mpeg,mpegts,ogg,yuv4mpegpipe,wav,mp3";

// Pixels the converter may write past a row: its widest vector loop's block.
const size_t kConverterBlock = 16;

// Both ends count: 8192x8192 is taken, while 8193x1 is not, however small its area.
bool IsTakenPictureSize(int width, int height)
{
    return width > 0 && height > 0 && width <= kMediaMaxPictureSide && height <= kMediaMaxPictureSide;
}

std::string PictureSizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}
}

// Exists only while a file is open or being opened. Its pointers are filled stage by stage and
// have no destructor of their own: Close must free them, and resetting m_Impl alone would leak
// them.
struct MediaAssetReader::Impl
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    // Seconds in one unit of the stream's stamps: at 1/90000, a stamp of 180000 is 2 seconds.
    double timeBase = 0.0;
    // The decoder was sent the null packet that ends its input; StartReading clears this.
    bool drained = false;
    bool output = false; // frames are converted to BGRA
    std::vector<uint8_t> converted; // the converter's padded rows, kept between frames
};

// Defaulted here, where Impl is complete: the header only declares it, and unique_ptr needs the
// full type to delete it.
MediaAssetReader::MediaAssetReader() = default;

MediaAssetReader::~MediaAssetReader()
{
    Close();
}

// Works after any stage of Open, since the library's free functions accept pointers that are still
// null. m_Impl is created only once the table loaded without error, so the entries used here are
// present.
void MediaAssetReader::Close()
{
    if (!m_Impl)
        return;
    const LibavEntries& av = Libav();
    av.sws_freeContext(m_Impl->scaler);
    av.av_frame_free(&m_Impl->frame);
    av.av_packet_free(&m_Impl->packet);
    av.avcodec_free_context(&m_Impl->codec);
    av.avformat_close_input(&m_Impl->format);
    m_Impl.reset();
}

// Each failure after m_Impl is made goes through Close, so a false return leaves no asset open.
// The reason goes to the caller's string only: m_Error stays empty and the status unknown until
// StartReading.
bool MediaAssetReader::Open(const std::string& path, std::string& error)
{
    const LibavEntries& av = Libav();
    // The former asset goes first, even if the new one then cannot be opened.
    Close();
    m_Status = kMediaReaderUnknown;
    m_Path = path;
    m_Error.clear();
    if (!av.error.empty())
    {
        error = "cannot open '" + path + "': " + av.error;
        return false;
    }
    m_Impl.reset(new Impl);
    AVDictionary* options = nullptr;
    // Both lists have to be in the options before the open call, which is where the library picks
    // the protocol and the container.
    av.av_dict_set(&options, "protocol_whitelist", "file", 0);
    av.av_dict_set(&options, "format_whitelist", kMediaContainers, 0);
    int result = av.avformat_open_input(&m_Impl->format, path.c_str(), nullptr, &options);
    // The open call leaves the options it did not use in the dictionary, so it is freed on success
    // and on failure alike.
    av.av_dict_free(&options);
    if (result < 0)
    {
        // The library refuses a format off the list as an invalid argument.
        std::error_code failure;
        // A missing path or a directory keeps the library's own text. The error_code overload
        // reports a failed check as false instead of throwing.
        const bool file = result == AVERROR(EINVAL) && std::filesystem::is_regular_file(path, failure);
        error = "cannot open '" + path + "': " +
                (file ? std::string("it is in no container the reader takes (MP4, QuickTime, Matroska, WebM, AVI, NUT, "
                                    "MPEG, Ogg, YUV4MPEG)")
                      : AvErrorText(result));
        Close();
        return false;
    }
    // Some containers say little in their header; this reads ahead into the file to fill in the
    // stream parameters used below.
    result = av.avformat_find_stream_info(m_Impl->format, nullptr);
    if (result < 0)
    {
        error = "cannot read the streams of '" + path + "': " + AvErrorText(result);
        Close();
        return false;
    }
    const AVCodec* decoder = nullptr;
    // The two -1 mean no wanted stream and no related one, so the library chooses. A video track
    // without a matching decoder gives a negative result too and is refused in the same way.
    m_Impl->stream = av.av_find_best_stream(m_Impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (m_Impl->stream < 0 || decoder == nullptr)
    {
        error = "'" + path + "' has no video track";
        Close();
        return false;
    }
    AVStream* stream = m_Impl->format->streams[m_Impl->stream];
    // Checked before a decoder exists, so an oversized claim costs nothing. A size of 0 passes
    // here and is settled once the decoder is open.
    const int declaredWidth = stream->codecpar->width, declaredHeight = stream->codecpar->height;
    if (declaredWidth > kMediaMaxPictureSide || declaredHeight > kMediaMaxPictureSide)
    {
        error = "the video track of '" + path + "' declares a " + PictureSizeText(declaredWidth, declaredHeight) +
                " picture, larger than the " + PictureSizeText(kMediaMaxPictureSide, kMediaMaxPictureSide) +
                " the reader takes";
        Close();
        return false;
    }
    m_Impl->codec = av.avcodec_alloc_context3(decoder);
    // This bounds the area only: 16384x4096 has exactly the area of 8192x8192 and passes, which is
    // why ReceiveFrame checks each side again. It must be set before the decoder is opened.
    if (m_Impl->codec != nullptr)
        // The decoders then refuse a larger picture met later in the track
        // before allocating it.
        m_Impl->codec->max_pixels = int64_t(kMediaMaxPictureSide) * kMediaMaxPictureSide;
    if (m_Impl->codec == nullptr || av.avcodec_parameters_to_context(m_Impl->codec, stream->codecpar) < 0 ||
        (result = av.avcodec_open2(m_Impl->codec, decoder, nullptr)) < 0)
    {
        error = "cannot decode the video track of '" + path + "'";
        Close();
        return false;
    }
    // Told apart from the next check only for its message; after it, that check can fail only for
    // a picture that is too large.
    if (m_Impl->codec->width <= 0 || m_Impl->codec->height <= 0)
    {
        error = "the video track of '" + path + "' has no picture size";
        Close();
        return false;
    }
    if (!IsTakenPictureSize(m_Impl->codec->width, m_Impl->codec->height))
    {
        error = "the video track of '" + path + "' has a " +
                PictureSizeText(m_Impl->codec->width, m_Impl->codec->height) + " picture, larger than the " +
                PictureSizeText(kMediaMaxPictureSide, kMediaMaxPictureSide) + " the reader takes";
        Close();
        return false;
    }
    m_Impl->packet = av.av_packet_alloc();
    m_Impl->frame = av.av_frame_alloc();
    m_Impl->timeBase = av_q2d(stream->time_base);
    m_Width = m_Impl->codec->width;
    m_Height = m_Impl->codec->height;
    // The track's own length is in its time base, the container's in AV_TIME_BASE units: 450000 at
    // 1/90000 and 5000000 microseconds are both 5 seconds. A result of 0 means the length is
    // unknown.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        m_Duration = double(stream->duration) * m_Impl->timeBase;
    else if (m_Impl->format->duration > 0)
        m_Duration = double(m_Impl->format->duration) / AV_TIME_BASE;
    else
        m_Duration = 0.0;
    return true;
}

// Builds the converter right away to learn whether it takes the track. Source and target have the
// same size, so the cheapest filter, SWS_POINT, is enough.
bool MediaAssetReader::AddOutput()
{
    if (!m_Impl)
        return false;
    const LibavEntries& av = Libav();
    const AVPixelFormat format = m_Impl->codec->pix_fmt;
    if (format == AV_PIX_FMT_NONE || !av.sws_isSupportedInput(format))
        return false;
    // The call returns the given context when it still fits and otherwise frees it and makes
    // another, so its result must replace the stored pointer.
    m_Impl->scaler = av.sws_getCachedContext(m_Impl->scaler, m_Width, m_Height, format, m_Width, m_Height, AV_PIX_FMT_BGRA,
                                          SWS_POINT, nullptr, nullptr, nullptr);
    m_Impl->output = m_Impl->scaler != nullptr;
    return m_Impl->output;
}

bool MediaAssetReader::HasOutput() const
{
    return m_Impl && m_Impl->output;
}

bool MediaAssetReader::StartReading(double start, std::string& error)
{
    if (!m_Impl)
    {
        error = "no asset is open";
        return Fail(error);
    }
    const LibavEntries& av = Libav();
    // The file's time base may be tiny: a far start must not overflow the stamp.
    const double stamp = m_Impl->timeBase > 0.0 && start > 0.0 ? start / m_Impl->timeBase : 0.0;
    // At a time base of 1/90000, a start of 2.5 gives 225000. Converting a double beyond the
    // int64_t range is undefined, so stamps from 9.0e18 up, just under the limit of about 9.22e18,
    // become INT64_MAX.
    const int64_t target = stamp < 9.0e18 ? int64_t(stamp) : INT64_MAX;
    // Decoding can begin only at a key frame, so the seek lands on one at or before the target;
    // ReceiveFrame then drops the frames before m_Start.
    const int result = av.av_seek_frame(m_Impl->format, m_Impl->stream, target, AVSEEK_FLAG_BACKWARD);
    // A failed seek to 0 is let through: a file that cannot seek still stands at its beginning
    // right after Open.
    if (result < 0 && start > 0.0)
    {
        error = "cannot seek in '" + m_Path + "': " + AvErrorText(result);
        Fail(error);
        return false;
    }
    // Drops the pictures of the old position and ends the draining state. Without it, a decoder
    // that reached its end would go on reporting the end after a seek back.
    av.avcodec_flush_buffers(m_Impl->codec);
    m_Error.clear();
    m_Impl->drained = false;
    m_Start = start;
    m_Status = kMediaReaderReading;
    return true;
}

// Returns false so that a caller can record the failure and leave in one statement.
bool MediaAssetReader::Fail(const std::string& why)
{
    m_Error = why;
    m_Status = kMediaReaderFailed;
    return false;
}

// True with gotFrame set means out is filled; true without it means no frame to show this turn;
// false means the end or a failure, with the status already set. Each path past a received picture
// unreferences it, which gives its buffer back to the decoder.
bool MediaAssetReader::ReceiveFrame(MediaFrame& out, bool& gotFrame)
{
    const LibavEntries& av = Libav();
    gotFrame = false;
    const int result = av.avcodec_receive_frame(m_Impl->codec, m_Impl->frame);
    if (result == AVERROR(EAGAIN))
        return true;
    if (result == AVERROR_EOF)
    {
        m_Status = kMediaReaderCompleted;
        return false;
    }
    if (result < 0)
        return Fail("a frame of '" + m_Path + "' cannot be decoded: " + AvErrorText(result));
    AVFrame* frame = m_Impl->frame;
    if (!IsTakenPictureSize(frame->width, frame->height))
    {
        // A track may change its size midway; the decoders bound the area, this each side.
        const std::string size = PictureSizeText(frame->width, frame->height);
        av.av_frame_unref(frame);
        return Fail("a frame of '" + m_Path + "' is " + size + ", not a picture of 1 to " +
                    std::to_string(kMediaMaxPictureSide) + " pixels a side");
    }
    // The best-effort stamp is the library's estimate for files whose own stamps are missing or
    // broken. A picture with no stamp at all counts as time 0.
    const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    const double time = pts == AV_NOPTS_VALUE ? 0.0 : double(pts) * m_Impl->timeBase;
    // The margin keeps a frame whose stamp, multiplied by the time base, lands a rounding error
    // below the start.
    if (time + 1e-9 < m_Start)
    {
        av.av_frame_unref(frame);
        return true; // before the seek target
    }
    out.width = frame->width;
    out.height = frame->height;
    out.time = time;
    if (!m_Impl->output)
    {
        out.pixels.clear();
        av.av_frame_unref(frame);
        gotFrame = true;
        return true;
    }
    // Asked for with each frame's own size and format, as these may differ from what AddOutput
    // saw. While they stay the same, the stored context comes back.
    m_Impl->scaler = av.sws_getCachedContext(m_Impl->scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                          frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr,
                                          nullptr);
    if (m_Impl->scaler == nullptr)
    {
        av.av_frame_unref(frame);
        return Fail("a frame of '" + m_Path + "' is in a pixel format the BGRA converter cannot take");
    }
    // The converter's vector loops write whole blocks of pixels, past a
    // row's width and so past the last row (32 bytes for an 8-pixel 4:2:0
    // picture): it writes rows padded to a block, with a spare row, and the
    // frame takes them tight. It reads four planes and strides.
    const size_t row = size_t(frame->width) * 4;
    // A 100-pixel row takes 400 bytes and is padded to 112 pixels, 448 bytes; for 50 rows the
    // buffer is 448 x 51 = 22848 bytes. A width that is already a multiple of 16 gets no padding,
    // so there the spare row alone takes the overrun.
    const size_t paddedRow = (size_t(frame->width) + kConverterBlock - 1) / kConverterBlock * kConverterBlock * 4;
    m_Impl->converted.resize(paddedRow * (size_t(frame->height) + 1));
    uint8_t* const planes[4] = {m_Impl->converted.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(paddedRow), 0, 0, 0};
    av.sws_scale(m_Impl->scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    // Resets the frame's fields as well, so the copy below takes its height from out.
    av.av_frame_unref(frame);
    out.pixels.resize(row * size_t(out.height));
    for (size_t y = 0; y < size_t(out.height); ++y)
        memcpy(out.pixels.data() + y * row, m_Impl->converted.data() + y * paddedRow, row);
    gotFrame = true;
    return true;
}

// One call may take many turns: the decoder can need several packets for a picture, other tracks'
// packets are passed over, and frames before the start are dropped.
bool MediaAssetReader::CopyNextFrame(MediaFrame& out)
{
    if (m_Status != kMediaReaderReading)
        return false;
    const LibavEntries& av = Libav();
    for (;;)
    {
        bool gotFrame = false;
        if (!ReceiveFrame(out, gotFrame))
            return false;
        if (gotFrame)
            return true;
        if (m_Impl->drained)
        {
            m_Status = kMediaReaderCompleted;
            return false;
        }
        const int read = av.av_read_frame(m_Impl->format, m_Impl->packet);
        // Any negative result counts as the end of the input, not only the end-of-file code.
        if (read < 0)
        {
            // End of file (or a truncated one): let the decoder give what it holds.
            av.avcodec_send_packet(m_Impl->codec, nullptr);
            m_Impl->drained = true;
            continue;
        }
        if (m_Impl->packet->stream_index == m_Impl->stream)
        {
            const int sent = av.avcodec_send_packet(m_Impl->codec, m_Impl->packet);
            if (sent < 0 && sent != AVERROR(EAGAIN))
            {
                av.av_packet_unref(m_Impl->packet);
                return Fail("a packet of '" + m_Path + "' cannot be decoded: " + AvErrorText(sent));
            }
        }
        // Each packet read holds a reference to its data, so it is released on every turn, also
        // when it belongs to another track.
        av.av_packet_unref(m_Impl->packet);
    }
}

// Changes the status only: the asset stays open, and StartReading can set it reading again. A
// completed or failed status is kept.
void MediaAssetReader::Cancel()
{
    if (m_Status == kMediaReaderReading)
        m_Status = kMediaReaderCancelled;
}
