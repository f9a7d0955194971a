/*
 * Encodes generated frames with libavcodec and muxes them into a file with libavformat. Both
 * writers keep the same order: muxer context, stream, opened encoder, parameters copied to the
 * stream, header, frames, trailer. One ok flag carries a failure forward, so later steps are
 * skipped but control still reaches the shared clean-up at the end. The colour function gives the
 * bytes painted into each frame of the lossless clip, so a reader can compute what a decoded frame
 * must hold.
 */
#pragma once
// Writes small lossless video clips (FFV1 in Matroska) with libavcodec for
// the video tests and the benchmark: frame k is filled with ClipColor(k).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

struct ClipColor
{
    uint8_t b, g, r;
};

inline ClipColor ClipFrameColor(int k)
{
    // The casts wrap modulo 256. Up to k = 17 everything fits (b 30, g 255, r 244); at k = 18
    // green becomes 14 and red 0.
    return ClipColor{uint8_t(200 - k * 10), uint8_t(k * 15), uint8_t(40 + k * 12)};
}

// The writer's objects, whichever were made.
inline void FreeTestClipWriter(AVFormatContext* format, AVCodecContext* context, AVFrame* frame, AVPacket* packet)
{
    // The libav free functions accept a null object, so a half-built writer may be passed; only
    // format must be non-null.
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    // Freeing the format context does not close its file, so this comes first. pb is still null
    // when the file was never opened.
    if (format->pb != nullptr)
        avio_closep(&format->pb);
    avformat_free_context(format);
}

// frames frames of width x height at fps frames a second; false on any failure.
inline bool WriteTestVideoClip(const std::string& path, int width, int height, int frames, int fps)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (codec == nullptr)
        return false;
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "matroska", path.c_str()) < 0)
        return false;
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    bool ok = stream != nullptr && context != nullptr;
    if (ok)
    {
        context->width = width;
        context->height = height;
        // One tick is one frame, which lets the frame index serve as the timestamp below.
        context->time_base = AVRational{1, fps};
        context->framerate = AVRational{fps, 1};
        context->pix_fmt = AV_PIX_FMT_BGR0;
        // Every frame is a key frame and decodes without its neighbours.
        context->gop_size = 1;
        // Some containers keep the codec's setup data in their own header. The encoder must know
        // this before it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(context, codec, nullptr) >= 0 &&
             avcodec_parameters_from_context(stream->codecpar, context) >= 0;
    }
    if (ok)
    {
        // This is only a request: writing the header may replace the stream's time base, hence the
        // rescaling of each packet.
        stream->time_base = context->time_base;
        ok = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(format, nullptr) >= 0;
    }
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    auto drain = [&]() {
        while (avcodec_receive_packet(context, packet) >= 0)
        {
            packet->duration = 1;
            // Matroska counts in milliseconds, so at 25 fps the packet of frame 3 goes from
            // timestamp 3 to 120.
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                ok = false;
        }
    };
    if (ok)
    {
        frame->format = context->pix_fmt;
        frame->width = width;
        frame->height = height;
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    for (int k = 0; ok && k < frames; ++k)
    {
        // The encoder may still hold a reference to the buffer sent last time; this gives the
        // frame a private one before it is painted over.
        ok = av_frame_make_writable(frame) >= 0;
        const ClipColor c = ClipFrameColor(k);
        for (int y = 0; ok && y < height; ++y)
        {
            // linesize can exceed width * 4 because rows are padded for alignment.
            uint8_t* row = frame->data[0] + size_t(y) * size_t(frame->linesize[0]);
            for (int x = 0; x < width; ++x)
            {
                row[x * 4 + 0] = c.b;
                row[x * 4 + 1] = c.g;
                row[x * 4 + 2] = c.r;
                row[x * 4 + 3] = 0;
            }
        }
        frame->pts = k;
        ok = ok && avcodec_send_frame(context, frame) >= 0;
        drain();
    }
    if (ok)
    {
        // A null frame tells the encoder that input has ended, so packets it held back come out
        // before the trailer is written.
        avcodec_send_frame(context, nullptr);
        drain();
        ok = av_write_trailer(format) >= 0;
    }
    FreeTestClipWriter(format, context, frame, packet);
    return ok;
}

// frames uncompressed frames (all bytes zero) in the given pixel format and
// container, e.g. a format the BGRA converter cannot take; false on any failure.
inline bool WriteRawTestVideoClip(const std::string& path, const char* container, AVPixelFormat pixelFormat, int width,
                                  int height, int frames)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
    AVFormatContext* format = nullptr;
    if (codec == nullptr || avformat_alloc_output_context2(&format, nullptr, container, path.c_str()) < 0)
        return false;
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = stream != nullptr && context != nullptr && frame != nullptr && packet != nullptr;
    if (ok)
    {
        context->width = width;
        context->height = height;
        // The rate is fixed at four frames a second, so frames lie 250 ms apart.
        context->time_base = AVRational{1, 4};
        context->pix_fmt = pixelFormat;
        ok = avcodec_open2(context, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, context) >= 0;
    }
    if (ok)
    {
        stream->time_base = context->time_base;
        ok = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(format, nullptr) >= 0;
    }
    if (ok)
    {
        frame->format = pixelFormat;
        frame->width = width;
        frame->height = height;
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    for (int k = 0; ok && k < frames; ++k)
    {
        // Clearing whole buffers instead of rows works for packed and planar formats alike, with
        // no need to know the plane sizes.
        for (int plane = 0; plane < AV_NUM_DATA_POINTERS && frame->buf[plane] != nullptr; ++plane)
            memset(frame->buf[plane]->data, 0, frame->buf[plane]->size);
        frame->pts = k;
        ok = avcodec_send_frame(context, frame) >= 0;
        // Raw video yields its packet for each frame at once, so no final flush follows the loop.
        while (ok && avcodec_receive_packet(context, packet) >= 0)
        {
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            ok = av_interleaved_write_frame(format, packet) >= 0;
        }
    }
    ok = ok && av_write_trailer(format) >= 0;
    FreeTestClipWriter(format, context, frame, packet);
    return ok;
}
