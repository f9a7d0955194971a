#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Hooks/PlatformHookSlot.h"
#include "Platform/Media/MediaAssetReader.h"
#include "Platform/Media/VideoTextureCache.h"

// The clock players run on, in seconds. The textures' module installs the
// engine's time at its start and clears it at its stop; while empty (and in
// programs without the engine) a monotonic clock is used.
typedef double (*VideoPlayerClock)();
PlatformHookSlot<VideoPlayerClock>& GetVideoPlayerClockHook();
double VideoPlayerClockNow();

// Audio-route changes restart a player stopped by them (see curFrameTexture).
void SetVideoAudioRouteChanged();
bool VideoAudioRouteChanged();

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() {}
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
};

// Plays a video from a URL; a local file also plays to a texture, its frames
// decoded in step with the player's clock. Main thread.
class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    VideoPlayerDelegate* delegate = nullptr;

    static bool CanPlayToTexture(const std::string& url);
    // Loads the asset; failures print "[prepareAsset]Error: ..." and leave
    // the player not ready. False only for an empty URL.
    [[nodiscard]] bool loadVideo(const std::string& url);
    bool playToView();
    bool playToTexture();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind() { seekToTimestamp(0.0); }
    // Whole seconds, rounded to the nearest.
    void seekTo(float seconds);
    void seekToTimestamp(double seconds);
    // The GL texture of the frame due now, 0 when not playing to a texture.
    intptr_t curFrameTexture();
    bool setAudioVolume(float volume);
    bool readyToPlay() const { return m_PlayerReady; }
    int videoWidth() const { return m_VideoWidth; }
    int videoHeight() const { return m_VideoHeight; }
    double durationSeconds() const { return m_Duration; }
    double currentTime() const;
    void unloadPlayer();

    // The frame currently sampled, null before the first.
    const VideoImageBuffer& sampledFrame() const { return m_VideoSampling.cvImageBuffer; }
    // Frames read from the track so far, for callers that check the reading.
    int samplesRead() const { return m_SamplesRead; }
    // Called by the owner each frame: reports the end of the video once.
    void checkEndOfPlayback();

    static void reportErrorWithString(const char* text, const char* category);

private:
    void prepareAsset();
    void prepareReader();
    void cleanupCVTextureCache();
    void cleanupAssetReader();
    bool play(bool toView);
    void setRate(float rate);
    void Recycle(VideoImageBuffer frame);
    // Every frame read and the last one's time over: nothing more to show.
    bool TrackFinished(double now) const;

    std::string m_Url;
    std::unique_ptr<MediaAssetReader> m_Reader;
    VideoImageBuffer m_SampleBuffer;
    std::shared_ptr<MediaFrame> m_Spare;
    CMVideoSampling m_VideoSampling;
    bool m_HasSampling = false;
    bool m_HasPlayer = false;
    float m_Rate = 0.0f;
    double m_TimeBase = 0.0;  // player time when the rate last changed
    double m_ClockBase = 0.0; // clock then
    double m_Duration = 0.0;
    double m_CurTime = -1.0;
    double m_CurFrameTimestamp = 0.0;
    double m_LastFrameTimestamp = 0.0;
    bool m_HaveFrame = false;
    int m_VideoWidth = 0;
    int m_VideoHeight = 0;
    float m_Volume = 1.0f;
    int m_SamplesRead = 0;
    bool m_FinishReported = false;
    bool m_PlayerReady = false;
    bool m_AssetReady = false;
    bool m_ItemReady = false;
};
