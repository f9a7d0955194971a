#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>

#include "Platform/Media/VideoPlayer.h"
#include "Platform/Metal/MTLResources.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/PlatformHookTestSupport.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Common/TestVideoClip.h"

namespace video_player_tests
{
double s_Now = 100.0;
double TestClock()
{
    return s_Now;
}

const int kFps = 4;
const int kFrames = 16;

class VideoPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = MakeTestTempFolder("video");
        ASSERT_FALSE(m_Folder.empty());
        m_Clip = m_Folder + "/clip.mkv";
        ASSERT_TRUE(WriteTestVideoClip(m_Clip, 8, 6, kFrames, kFps));
        s_Now = 100.0;
        m_Clock.reset(new ScopedPlatformHook<VideoPlayerClock>(GetVideoPlayerClockHook(), &TestClock));
    }
    void TearDown() override
    {
        m_Clock.reset();
        std::filesystem::remove_all(m_Folder);
    }
    // A YUV4MPEG stream of `frames` 4:2:0 frames, every sample `value`.
    static std::string Y4m(int width, int height, int frames, char value = 0)
    {
        std::string bytes = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) +
                            " F4:1 Ip A1:1 C420jpeg\n";
        const size_t chroma = size_t((width + 1) / 2) * size_t((height + 1) / 2);
        for (int k = 0; k < frames; ++k)
            bytes += "FRAME\n" + std::string(size_t(width) * size_t(height) + 2 * chroma, value);
        return bytes;
    }
    std::string WriteFile(const char* name, const std::string& bytes)
    {
        const std::string path = m_Folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static ClipColor ColorOf(const VideoPlayer& player)
    {
        const VideoImageBuffer& frame = player.sampledFrame();
        EXPECT_TRUE(frame != nullptr);
        if (!frame)
            return ClipColor{0, 0, 0};
        // A pixel inside the picture, to see more than the first one.
        const uint8_t* pixel = frame->pixels.data() + (size_t(3) * size_t(frame->width) + 5) * 4;
        return ClipColor{pixel[0], pixel[1], pixel[2]};
    }

    std::string m_Folder;
    std::unique_ptr<ScopedPlatformHook<VideoPlayerClock> > m_Clock;
    std::string m_Clip;
};

// Each frame of the lossless clip is the one shown from its time until the
// next frame's: exact colours, the size of the track.
TEST_F(VideoPlayerTest, EachFrameIsShownAtItsTime)
{
    VideoPlayer player;
    ASSERT_TRUE(player.loadVideo("file://" + m_Clip));
    ASSERT_TRUE(player.readyToPlay());
    EXPECT_NEAR(4.0, player.durationSeconds(), 0.01);
    ASSERT_TRUE(player.playToTexture());
    for (int k = 0; k < kFrames; ++k)
    {
        for (double within : {0.0, 0.2})
        {
            s_Now = 100.0 + (k + within) / kFps;
            player.curFrameTexture();
            const ClipColor expected = ClipFrameColor(k), got = ColorOf(player);
            EXPECT_EQ(expected.r, got.r) << "frame " << k << " +" << within;
            EXPECT_EQ(expected.g, got.g) << "frame " << k << " +" << within;
            EXPECT_EQ(expected.b, got.b) << "frame " << k << " +" << within;
        }
    }
    EXPECT_EQ(8, player.videoWidth());
    EXPECT_EQ(6, player.videoHeight());
}

// A second query at the same player time reads nothing from the track; a
// jump forward skips the frames in between.
TEST_F(VideoPlayerTest, SameTimeReadsNoSampleAndAJumpSkipsFrames)
{
    VideoPlayer player;
    ASSERT_TRUE(player.loadVideo(m_Clip));
    ASSERT_TRUE(player.playToTexture());
    s_Now = 100.3;
    player.curFrameTexture();
    const int read = player.samplesRead();
    const VideoImageBuffer first = player.sampledFrame();
    player.curFrameTexture();
    EXPECT_EQ(read, player.samplesRead());
    EXPECT_EQ(first, player.sampledFrame());
    s_Now = 102.6; // frame 10
    player.curFrameTexture();
    EXPECT_EQ(ClipFrameColor(10).r, ColorOf(player).r);
}

// seekTo rounds to whole seconds; seeking back shows the earlier frame.
TEST_F(VideoPlayerTest, SeekToRoundsToWholeSeconds)
{
    VideoPlayer player;
    ASSERT_TRUE(player.loadVideo(m_Clip));
    ASSERT_TRUE(player.playToTexture());
    s_Now = 103.9;
    player.curFrameTexture();
    player.seekTo(2.7f);
    EXPECT_DOUBLE_EQ(3.0, player.currentTime());
    player.curFrameTexture();
    EXPECT_EQ(ClipFrameColor(3 * kFps).r, ColorOf(player).r);
    player.seekTo(0.2f);
    player.curFrameTexture();
    EXPECT_EQ(ClipFrameColor(0).r, ColorOf(player).r);
}

// The clock stops while paused.
TEST_F(VideoPlayerTest, PauseStopsTheClock)
{
    VideoPlayer player;
    ASSERT_TRUE(player.loadVideo(m_Clip));
    ASSERT_TRUE(player.playToTexture());
    s_Now = 101.0;
    player.pause();
    EXPECT_FALSE(player.isPlaying());
    s_Now = 103.0;
    EXPECT_DOUBLE_EQ(1.0, player.currentTime());
    player.resume();
    s_Now = 103.5;
    EXPECT_DOUBLE_EQ(1.5, player.currentTime());
}

// After an audio-route change a stopped player is restarted once; a pause
// after that holds.
TEST_F(VideoPlayerTest, ARouteChangeRestartsThePlayerOnce)
{
    VideoPlayer player;
    ASSERT_TRUE(player.loadVideo(m_Clip));
    ASSERT_TRUE(player.playToTexture());
    player.pause();
    SetVideoAudioRouteChanged();
    player.curFrameTexture();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_FALSE(VideoAudioRouteChanged());
    player.pause();
    s_Now = 101.0;
    player.curFrameTexture();
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(VideoPlayerTest, ANonFileUrlDoesNotPlayToATexture)
{
    CapturedConsole console;
    VideoPlayer player;
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("http://example.invalid/a.mkv"));
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture("file://" + m_Clip));
    ASSERT_TRUE(player.loadVideo("http://example.invalid/a.mkv"));
    ASSERT_TRUE(player.playToTexture());
    EXPECT_TRUE(console.Contains("[prepareReader]Error: non-file url. no video to texture.\n")) << console.Text();
    EXPECT_EQ(0, player.curFrameTexture());
    EXPECT_EQ(nullptr, player.sampledFrame());
}

// Files that are not a playable video are refused with the reason, the
// player stays not ready and gives no texture.
TEST_F(VideoPlayerTest, BadFilesAreRefusedAsAssets)
{
    std::ifstream clip(m_Clip, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(clip)), std::istreambuf_iterator<char>());
    // A WAV file: a media file without a video track.
    std::string wav("RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x80\x3e\x00\x00"
                    "\x02\x00\x10\x00" "data\x08\x00\x00\x00",
                    44);
    wav.append(8, '\0');
    struct Case
    {
        std::string path;
        const char* reason;
    } cases[] = {
        {WriteFile("text.mkv", "this is not a video at all\n"), "cannot open"},
        {WriteFile("short.mkv", bytes.substr(0, 160)), ""},
        {WriteFile("sound.wav", wav), "has no video track"},
        {m_Folder + "/missing.mkv", "cannot open"},
        // Sizes a header claims: one frame of them in BGRA would cost 1 GB.
        {WriteFile("huge.y4m", Y4m(16000, 16000, 0) + "FRAME\n" + std::string(100, '\0')),
         "huge.y4m' declares a 16000x16000 picture, larger than the 8192x8192 the reader takes"},
        {WriteFile("wide.y4m", Y4m(9000, 4, 1)), "wide.y4m' declares a 9000x4 picture, larger than the 8192x8192"},
        // Lists naming other files: a movie opens no file but its own.
        {WriteFile("list.mkv", "ffconcat version 1.0\nfile 'clip.mkv'\n"),
         "list.mkv': it is in no container the reader takes"},
        {WriteFile("playlist.mkv", "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\nclip.mkv\n#EXT-X-ENDLIST\n"),
         "playlist.mkv': it is in no container the reader takes"},
    };
    for (const Case& c : cases)
    {
        CapturedConsole console;
        VideoPlayer player;
        EXPECT_TRUE(player.loadVideo(c.path));
        EXPECT_FALSE(player.readyToPlay()) << c.path;
        EXPECT_TRUE(console.Contains("[prepareAsset]Error: ")) << c.path << ": " << console.Text();
        EXPECT_TRUE(console.Contains(c.reason)) << c.path << ": " << console.Text();
        EXPECT_FALSE(player.playToTexture());
        EXPECT_EQ(0, player.curFrameTexture());
    }
}

// The containers a movie comes in open and give their frames; lists of
// other files do not open (BadFilesAreRefusedAsAssets). QuickTime's reader
// is MP4's too; the fixture's clip is Matroska.
TEST_F(VideoPlayerTest, MoviesOfEachContainerOpen)
{
    const struct
    {
        const char* container;
        AVPixelFormat pixels; // raw pixels the container stores
    } cases[] = {{"mov", AV_PIX_FMT_RGB24}, {"avi", AV_PIX_FMT_BGR24}, {"nut", AV_PIX_FMT_YUV420P}};
    std::vector<std::string> clips{m_Clip};
    for (const auto& c : cases)
    {
        clips.push_back(m_Folder + "/clip-" + c.container);
        ASSERT_TRUE(WriteRawTestVideoClip(clips.back(), c.container, c.pixels, 8, 6, 2)) << c.container;
    }
    for (const std::string& clip : clips)
    {
        MediaAssetReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(clip, error)) << error;
        ASSERT_TRUE(reader.AddOutput()) << clip;
        ASSERT_TRUE(reader.StartReading(0.0, error)) << error;
        MediaFrame frame;
        EXPECT_TRUE(reader.CopyNextFrame(frame)) << clip << ": " << reader.Error();
        EXPECT_EQ(8u * 6u * 4u, frame.pixels.size()) << clip;
    }
}

// The converter writes whole blocks of pixels (32 bytes past an 8x6 4:2:0
// picture): a frame's pixels are exactly its size, nothing is written past
// them, and every row holds the picture.
TEST_F(VideoPlayerTest, ConvertedFramesStayWithinTheirPixels)
{
    const struct
    {
        int width, height;
    } sizes[] = {{8, 6}, {2, 5}, {30, 2}, {17, 3}};
    for (const auto& size : sizes)
    {
        const std::string name = "grey" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".y4m";
        const std::string clip = WriteFile(name.c_str(), Y4m(size.width, size.height, 2, char(128)));
        MediaAssetReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(clip, error)) << error;
        ASSERT_TRUE(reader.AddOutput());
        ASSERT_TRUE(reader.StartReading(0.0, error)) << error;
        const size_t bytes = size_t(size.width) * size_t(size.height) * 4;
        const size_t guard = 256;
        MediaFrame frame;
        // Room past the pixels, marked: a write past them lands there, not in another block.
        frame.pixels.assign(bytes + guard, 0xAB);
        frame.pixels.clear();
        ASSERT_TRUE(reader.CopyNextFrame(frame)) << name;
        ASSERT_EQ(bytes, frame.pixels.size()) << name;
        ASSERT_GE(frame.pixels.capacity(), bytes + guard);
        size_t written = 0;
        for (size_t i = bytes; i < bytes + guard; ++i)
            written += frame.pixels.data()[i] != 0xAB;
        EXPECT_EQ(0u, written) << name << ": bytes written past the frame's pixels";
        // The same grey everywhere, within the converter's rounding.
        for (size_t i = 0; i < bytes; ++i)
            ASSERT_NEAR(frame.pixels[i % 4], frame.pixels[i], 2) << name << " byte " << i;
        EXPECT_EQ(255, frame.pixels[3]) << name;
    }
}

// A packet the decoder refuses midway ends the texture playback with the
// reason, naming the file, once.
TEST_F(VideoPlayerTest, ADamagedPacketMidwayIsReportedWithTheFile)
{
    // Where the clip's ninth packet lies, to damage its middle.
    int64_t position = -1;
    {
        AVFormatContext* format = nullptr;
        ASSERT_EQ(0, avformat_open_input(&format, m_Clip.c_str(), nullptr, nullptr));
        AVPacket* packet = av_packet_alloc();
        for (int k = 0; k < 9 && av_read_frame(format, packet) >= 0; ++k)
        {
            position = packet->pos + packet->size / 2;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&format);
    }
    ASSERT_GT(position, 0);
    std::string bytes;
    {
        std::ifstream in(m_Clip, std::ios::binary);
        bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    for (int64_t i = position; i < position + 6 && i < int64_t(bytes.size()); ++i)
        bytes[size_t(i)] = char(~bytes[size_t(i)]);
    const std::string damaged = WriteFile("damaged.mkv", bytes);

    CapturedConsole console;
    VideoPlayer player;
    ASSERT_TRUE(player.loadVideo(damaged));
    ASSERT_TRUE(player.readyToPlay()) << console.Text();
    ASSERT_TRUE(player.playToTexture());
    for (int k = 0; k < kFrames; ++k)
    {
        s_Now = 100.0 + (k + 0.5) / kFps;
        player.curFrameTexture();
    }
    const std::string expected = "[curFrameTexture]Error: a packet of '" + damaged + "' cannot be decoded: ";
    EXPECT_TRUE(console.Contains(expected.c_str())) << console.Text();
    const std::string text = console.Text();
    EXPECT_EQ(text.find(expected), text.rfind(expected)) << "reported once: " << text;
    EXPECT_LT(player.samplesRead(), kFrames);
}

// A track the BGRA converter cannot take (4-bit packed BGR) plays, but not
// to a texture: the reader refuses the output with its own message.
TEST_F(VideoPlayerTest, ATrackTheConverterRefusesHasNoTextureOutput)
{
    const std::string clip = m_Folder + "/bgr4.nut";
    ASSERT_TRUE(WriteRawTestVideoClip(clip, "nut", AV_PIX_FMT_BGR4, 8, 6, 2));
    {
        MediaAssetReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(clip, error)) << error;
        EXPECT_FALSE(reader.AddOutput());
        EXPECT_FALSE(reader.HasOutput());
    }
    CapturedConsole console;
    VideoPlayer player;
    ASSERT_TRUE(player.loadVideo(clip));
    ASSERT_TRUE(player.readyToPlay()) << console.Text();
    ASSERT_TRUE(player.playToTexture());
    EXPECT_TRUE(console.Contains("[prepareReader]Error: canAddOutput returned false\n")) << console.Text();
    s_Now = 100.3;
    EXPECT_EQ(0, player.curFrameTexture());
    EXPECT_EQ(nullptr, player.sampledFrame());

    // The lossless clip's track takes the output.
    MediaAssetReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(m_Clip, error)) << error;
    EXPECT_TRUE(reader.AddOutput());
    ASSERT_TRUE(reader.StartReading(0.0, error)) << error;
    MediaFrame frame;
    ASSERT_TRUE(reader.CopyNextFrame(frame));
    EXPECT_EQ(size_t(8 * 6 * 4), frame.pixels.size());
}

// The reader opens local files only: a network URL handed to it directly is
// refused without a connection attempt.
TEST(MediaAssetReader, OnlyTheFileProtocolIsOpened)
{
    MediaAssetReader reader;
    std::string error;
    EXPECT_FALSE(reader.Open("tcp://127.0.0.1:9", error));
    // Refused as an argument, not after trying to connect.
    EXPECT_NE(std::string::npos, error.find("cannot open 'tcp://127.0.0.1:9': Invalid argument")) << error;
    EXPECT_EQ(kMediaReaderUnknown, reader.Status());
    MediaFrame frame;
    EXPECT_FALSE(reader.CopyNextFrame(frame));
}

// Without a GL context there is no cache: sampling gives no texture but
// still the frame and its size, and holds one frame at a time.
TEST(VideoSampling, WithoutACacheTheSizeIsStillReported)
{
    CapturedConsole console;
    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    EXPECT_EQ(nullptr, sampling.cvTextureCache);
    EXPECT_TRUE(console.Contains("Error at CVOpenGLESTextureCacheCreate: ")) << console.Text();
    std::shared_ptr<MediaFrame> frame(new MediaFrame);
    frame->width = 3;
    frame->height = 2;
    frame->pixels.assign(3 * 2 * 4, 7);
    unsigned width = 0, height = 0;
    EXPECT_EQ(0, CMVideoSampling_SampleBuffer(&sampling, frame, &width, &height));
    EXPECT_EQ(3u, width);
    EXPECT_EQ(2u, height);
    EXPECT_EQ(2, frame.use_count());
    std::shared_ptr<MediaFrame> second(new MediaFrame(*frame));
    CMVideoSampling_SampleBuffer(&sampling, second, &width, &height);
    EXPECT_EQ(1, frame.use_count());
    CMVideoSampling_Uninitialize(&sampling);
    EXPECT_EQ(1, second.use_count());
}

MTLDeviceRef s_FrameDevice;
std::shared_ptr<MTLTexture> NewFrameTexture(const uint8_t* bgra, unsigned width, unsigned height)
{
    auto descriptor = MTLNewInstance<MTLTextureDescriptor>(MTLLookupClass("MTLTextureDescriptor"));
    descriptor->pixelFormat = MTLPixelFormatBGRA8Unorm;
    descriptor->width = int(width);
    descriptor->height = int(height);
    MTLTextureRef texture = s_FrameDevice->newTextureWithDescriptor(*descriptor);
    texture->replaceRegion(MTLRegionMake2D(0, 0, int(width), int(height)), 0, bgra, size_t(width) * 4);
    return texture;
}

TEST(VideoSampling, WithMetalChosenFramesBecomeBGRATexturesOfTheDevice)
{
    s_FrameDevice = std::make_shared<MTLDevice>(std::string());
    SetVideoTextureCacheMetalMaker(&NewFrameTexture);
    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    ASSERT_NE(nullptr, sampling.cvTextureCache);
    std::shared_ptr<MediaFrame> frame(new MediaFrame);
    frame->width = 2;
    frame->height = 1;
    frame->pixels = {10, 20, 30, 255, 40, 50, 60, 128};
    unsigned width = 0, height = 0;
    const intptr_t first = CMVideoSampling_SampleBuffer(&sampling, frame, &width, &height);
    ASSERT_NE(0, first);
    const MTLTexture* texture = GetMetalTextureFromCVTextureCache(sampling.cvTextureCacheTexture);
    ASSERT_EQ(reinterpret_cast<intptr_t>(texture), first);
    EXPECT_EQ(MTLPixelFormatBGRA8Unorm, texture->pixelFormat());
    EXPECT_EQ(2, texture->width());
    uint8_t bytes[8] = {};
    ASSERT_TRUE(texture->getBytes(bytes, 8, MTLRegionMake2D(0, 0, 2, 1), 0));
    EXPECT_EQ(0, std::memcmp(bytes, frame->pixels.data(), 8));
    {
        CapturedConsole console;
        EXPECT_EQ(0u, GetGLTextureFromCVTextureCache(sampling.cvTextureCacheTexture));
        EXPECT_TRUE(console.Contains("OrvixSelectedRenderingAPI() != apiMetal")) << console.Text();
    }

    // The next frame replaces the texture; one is held at a time.
    const int live = CountLiveCVCacheTextures();
    std::shared_ptr<MediaFrame> second(new MediaFrame(*frame));
    EXPECT_NE(0, CMVideoSampling_SampleBuffer(&sampling, second, &width, &height));
    EXPECT_EQ(live, CountLiveCVCacheTextures());
    EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling),
              reinterpret_cast<intptr_t>(GetMetalTextureFromCVTextureCache(sampling.cvTextureCacheTexture)));
    CMVideoSampling_Uninitialize(&sampling);
    EXPECT_EQ(live - 1, CountLiveCVCacheTextures());
    SetVideoTextureCacheMetalMaker(nullptr);
    s_FrameDevice.reset();
}

// Past the track's end nothing is shown and the sampling state goes, on
// every later query too; seeking back shows frames, with textures, again.
TEST_F(VideoPlayerTest, AFinishedTrackGivesNoTextureAndDropsItsFrame)
{
    struct MetalFrames
    {
        MetalFrames()
        {
            s_FrameDevice = std::make_shared<MTLDevice>(std::string());
            SetVideoTextureCacheMetalMaker(&NewFrameTexture);
        }
        ~MetalFrames()
        {
            SetVideoTextureCacheMetalMaker(nullptr);
            s_FrameDevice.reset();
        }
    } metal;
    VideoPlayer player;
    ASSERT_TRUE(player.loadVideo(m_Clip));
    ASSERT_TRUE(player.playToTexture());
    s_Now = 103.9;
    EXPECT_NE(0, player.curFrameTexture());
    EXPECT_EQ(ClipFrameColor(kFrames - 1).r, ColorOf(player).r);
    for (double now : {104.5, 105.0, 110.0})
    {
        s_Now = now;
        EXPECT_EQ(0, player.curFrameTexture()) << now;
        EXPECT_TRUE(player.sampledFrame() == nullptr) << now;
    }
    player.seekTo(0.2f);
    EXPECT_NE(0, player.curFrameTexture());
    EXPECT_EQ(ClipFrameColor(0).r, ColorOf(player).r);
}
}
