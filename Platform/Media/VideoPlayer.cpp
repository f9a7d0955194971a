/*
 * Runs a video against a clock and, for a local file, gives the texture of the frame due at the
 * player's time. That time is not counted up but worked out from a base time, a base clock reading
 * and the rate, so a change of rate or position has to renew the base. Loading tests the file with
 * a short-lived reader; playing to a texture opens another, which curFrameTexture reads as the
 * time advances. One frame that is not yet due waits in m_SampleBuffer, and the buffers of used
 * frames come back through m_Spare.
 */
#include "Platform/Media/VideoPlayer.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "Platform/Log/PlatformLog.h"

namespace
{
// Monotonic, so setting the system time does not move a player. Its origin is arbitrary; only
// differences between readings count.
double SteadyClock()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One flag for all players: the first paused one that is asked for its texture with a reader open
// takes and clears it. Atomic, so it may be set from another thread.
std::atomic<bool> s_AudioRouteChanged(false);

const char kFileScheme[] = "file://";

bool IsFileUrl(const std::string& url)
{
    return url.compare(0, sizeof(kFileScheme) - 1, kFileScheme) == 0 ||
           (!url.empty() && url.find("://") == std::string::npos);
}

std::string PathOfFileUrl(const std::string& url)
{
    if (url.compare(0, sizeof(kFileScheme) - 1, kFileScheme) == 0)
        return url.substr(sizeof(kFileScheme) - 1);
    return url;
}
}

// A local static is built on first use, so the hook can be reached even from another file's static
// initialisers.
PlatformHookSlot<VideoPlayerClock>& GetVideoPlayerClockHook()
{
    static PlatformHookSlot<VideoPlayerClock> s_Hook("VideoPlayerClock");
    return s_Hook;
}

// The hook is read on every call. A base taken from one clock means nothing on another, so the
// clock should not change under a running player.
double VideoPlayerClockNow()
{
    VideoPlayerClock clock = GetVideoPlayerClockHook().Get();
    return clock != nullptr ? clock() : SteadyClock();
}

void SetVideoAudioRouteChanged()
{
    s_AudioRouteChanged.store(true);
}

bool VideoAudioRouteChanged()
{
    return s_AudioRouteChanged.load();
}

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer()
{
    unloadPlayer();
}

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    return IsFileUrl(url);
}

void VideoPlayer::reportErrorWithString(const char* text, const char* category)
{
    char line[1024];
    // Cuts a long message to what fits in 1023 characters; the line stays terminated.
    snprintf(line, sizeof(line), "[%s]Error: %s\n", category, text);
    PlatformLog(kPlatformLogConsole, line, __LINE__);
}

// True does not mean that the file can be played: readyToPlay tells that.
bool VideoPlayer::loadVideo(const std::string& url)
{
    if (url.empty())
        return false;
    m_Url = url;
    prepareAsset();
    return true;
}

void VideoPlayer::prepareAsset()
{
    // Cleared first, so that each early return below leaves the player not ready.
    m_AssetReady = m_ItemReady = m_PlayerReady = false;
    m_VideoWidth = m_VideoHeight = 0;
    m_Duration = 0.0;
    // Streams are never opened here; a remote URL only plays to a view.
    if (IsFileUrl(m_Url))
    {
        // Decodes one frame to prove that the track works, then closes the file on leaving the
        // block. No output is added, so no pixels are converted.
        MediaAssetReader probe;
        std::string error;
        if (!probe.Open(PathOfFileUrl(m_Url), error))
        {
            reportErrorWithString(error.c_str(), "prepareAsset");
            return;
        }
        MediaFrame first;
        if (!probe.StartReading(0.0, error) || !probe.CopyNextFrame(first))
        {
            reportErrorWithString("Item cannot be played", "prepareAsset");
            // The failure reason on a line of its own, as reportError gives it.
            if (!probe.Error().empty())
                PlatformLog(kPlatformLogConsole, (probe.Error() + "\n").c_str(), __LINE__);
            return;
        }
        m_VideoWidth = probe.Width();
        m_VideoHeight = probe.Height();
        m_Duration = probe.Duration();
    }
    // A remote URL arrives here untested, with size and duration 0, and is reported ready as well.
    m_HasPlayer = true;
    m_Rate = 0.0f;
    m_TimeBase = 0.0;
    m_ClockBase = VideoPlayerClockNow();
    m_ItemReady = true;
    m_AssetReady = true;
    m_PlayerReady = true;
    m_FinishReported = false;
    // Called last, when the state is complete, so the delegate can start playing from inside the
    // call.
    if (delegate != nullptr)
        delegate->onPlayerReady();
}

double VideoPlayer::currentTime() const
{
    if (!m_HasPlayer)
        return 0.0;
    // With a base of 10 s taken at clock 100, clock 103.5 gives 13.5 s at rate 1 and still 10 s at
    // rate 0. The result stops at the duration; when that is unknown (0) it runs on.
    double now = m_TimeBase + (VideoPlayerClockNow() - m_ClockBase) * m_Rate;
    if (m_Duration > 0.0 && now > m_Duration)
        now = m_Duration;
    return now;
}

void VideoPlayer::setRate(float rate)
{
    // The time must be taken under the old rate and base before either changes, or the player
    // would jump.
    m_TimeBase = currentTime();
    m_ClockBase = VideoPlayerClockNow();
    m_Rate = rate;
}

// True says that the clock runs, not that pictures will come: if prepareReader fails there is no
// reader, and curFrameTexture gives 0.
bool VideoPlayer::play(bool toView)
{
    if (!m_PlayerReady)
        return false;
    if (!toView)
        prepareReader();
    m_CurFrameTimestamp = 0.0;
    // Below any time from 0 up, so a first frame at 0 counts as new.
    m_LastFrameTimestamp = -1.0;
    m_FinishReported = false;
    setRate(1.0f);
    return true;
}

bool VideoPlayer::playToView()
{
    return play(true);
}

bool VideoPlayer::playToTexture()
{
    return play(false);
}

// The end of the video does not change the rate, so this stays true past it.
bool VideoPlayer::isPlaying() const
{
    return m_PlayerReady && m_Rate != 0.0f;
}

void VideoPlayer::pause()
{
    if (isPlaying())
        setRate(0.0f);
}

void VideoPlayer::resume()
{
    // setRate renews the clock base, so the time spent paused is not added to the player's time.
    if (m_PlayerReady && m_Rate == 0.0f)
        setRate(1.0f);
}

void VideoPlayer::seekTo(float seconds)
{
    // In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    seekToTimestamp(std::nearbyint(double(seconds)));
}

// The rate is kept, so a paused player stays paused at the new time.
void VideoPlayer::seekToTimestamp(double seconds)
{
    if (!m_HasPlayer)
        return;
    m_TimeBase = seconds;
    m_ClockBase = VideoPlayerClockNow();
    m_CurFrameTimestamp = seconds;
    // Both marks are reset, or curFrameTexture would take an earlier frame for an old one and skip
    // it.
    m_LastFrameTimestamp = -1.0;
    m_CurTime = -1.0;
    m_FinishReported = false;
    // The track restarts at the new time, so seeking back shows earlier frames.
    if (m_Reader)
    {
        std::string error;
        // The frame read ahead belongs to the old position.
        m_SampleBuffer.reset();
        if (!m_Reader->StartReading(seconds, error))
            reportErrorWithString(error.c_str(), "prepareReader");
        else if (!m_HasSampling)
        {
            // The end of the track dropped the sampling state.
            CMVideoSampling_Initialize(&m_VideoSampling);
            m_HasSampling = true;
        }
    }
}

// m_HasSampling pairs each initialisation with one release, so repeated calls do nothing more.
void VideoPlayer::cleanupCVTextureCache()
{
    m_SampleBuffer.reset();
    if (m_HasSampling)
        CMVideoSampling_Uninitialize(&m_VideoSampling);
    m_HasSampling = false;
}

void VideoPlayer::cleanupAssetReader()
{
    if (m_Reader)
        m_Reader->Cancel();
    m_Reader.reset();
}

// The new reader is kept in a local until every step has succeeded, so m_Reader never holds one
// without an output. The old reader goes first: after a failure there is none.
void VideoPlayer::prepareReader()
{
    if (!m_PlayerReady)
        return;
    cleanupAssetReader();
    if (!IsFileUrl(m_Url))
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return;
    }
    std::unique_ptr<MediaAssetReader> reader(new MediaAssetReader);
    std::string error;
    if (!reader->Open(PathOfFileUrl(m_Url), error))
    {
        reportErrorWithString(error.c_str(), "prepareReader");
        return;
    }
    // The BGRA output is its own step: the converter may refuse the track.
    if (!reader->AddOutput())
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return;
    }
    if (!reader->StartReading(0.0, error))
    {
        reportErrorWithString(error.c_str(), "prepareReader");
        return;
    }
    m_Reader = std::move(reader);
    // The old sampling state is released before the structure is initialised again.
    cleanupCVTextureCache();
    CMVideoSampling_Initialize(&m_VideoSampling);
    m_HasSampling = true;
    m_SamplesRead = 0;
    m_CurTime = -1.0;
}

intptr_t VideoPlayer::curFrameTexture()
{
    if (!m_Reader)
        return 0;
    intptr_t result = CMVideoSampling_LastSampledTexture(&m_VideoSampling);
    // Taken once, so that the whole call judges frames against the same time.
    const double now = currentTime();
    if (VideoAudioRouteChanged() && m_HasPlayer && m_Rate == 0.0f)
    {
        setRate(1.0f);
        // Restarted once: a later pause is the caller's and must hold.
        s_AudioRouteChanged.store(false);
    }
    checkEndOfPlayback();
    if (TrackFinished(now))
    {
        cleanupCVTextureCache();
        return 0;
    }
    // A paused player, or a second call at the same time, decodes nothing and gets the last
    // texture.
    if (now == m_CurTime || m_Reader->Status() != kMediaReaderReading)
        return result;
    m_CurTime = now;
    // The frame due now is the last one whose time is not after now; the
    // next one is read ahead and kept until its time comes.
    VideoImageBuffer due;
    // With frames at 0, 0.04, 0.08 and 0.12 and the time at 0.09, the first three pass through
    // due, 0.08 is shown and 0.12 waits. Late frames are decoded but never sampled.
    for (;;)
    {
        if (!m_SampleBuffer)
        {
            std::shared_ptr<MediaFrame> next = m_Spare ? std::move(m_Spare) : std::make_shared<MediaFrame>();
            if (!m_Reader->CopyNextFrame(*next))
            {
                m_Spare = std::move(next);
                // Once: a failed reader is not read again.
                if (m_Reader->Status() == kMediaReaderFailed)
                    reportErrorWithString(m_Reader->Error().c_str(), "curFrameTexture");
                break;
            }
            ++m_SamplesRead;
            m_SampleBuffer = next;
        }
        if (m_SampleBuffer->time > m_CurTime + 1e-9)
            break;
        // Moved, not copied: a second reference would keep Recycle from reusing the frame. On the
        // first turn due is null and is ignored.
        Recycle(std::move(due));
        due = m_SampleBuffer;
        m_SampleBuffer.reset();
    }
    if (!due)
    {
        if ((!m_SampleBuffer && m_Reader->Status() == kMediaReaderFailed) || TrackFinished(now))
        {
            cleanupCVTextureCache();
            return 0;
        }
        return result;
    }
    m_CurFrameTimestamp = due->time;
    // A frame no newer than the one shown is not sampled again.
    if (m_LastFrameTimestamp >= m_CurFrameTimestamp)
        return result;
    m_LastFrameTimestamp = m_CurFrameTimestamp;
    unsigned width = 0, height = 0;
    // Holds the old frame across the sampling call; once the sampler lets go of it, this is the
    // last reference and Recycle can keep the buffer.
    VideoImageBuffer previous = m_VideoSampling.cvImageBuffer;
    result = CMVideoSampling_SampleBuffer(&m_VideoSampling, due, &width, &height);
    Recycle(std::move(previous));
    m_VideoWidth = int(width);
    m_VideoHeight = int(height);
    return result;
}

// With a 10 s track whose last frame is at 9.96, that frame stays until currentTime reaches 10,
// where it is held. With an unknown duration, the track is over once its last frame has been
// taken.
bool VideoPlayer::TrackFinished(double now) const
{
    // The last frame stands until the track's end, then nothing is shown.
    return m_Reader->Status() == kMediaReaderCompleted && !m_SampleBuffer && (m_Duration <= 0.0 || now >= m_Duration);
}

// The parameter itself is the one reference counted. Casting const away is allowed because
// curFrameTexture made the frames non-const.
void VideoPlayer::Recycle(VideoImageBuffer frame)
{
    // A frame nobody else holds keeps its pixel buffer for the next read.
    if (frame && frame.use_count() == 1)
        m_Spare = std::const_pointer_cast<MediaFrame>(frame);
}

void VideoPlayer::checkEndOfPlayback()
{
    if (!isPlaying() || m_FinishReported || m_Duration <= 0.0 || currentTime() < m_Duration)
        return;
    // Set before the call: if the delegate restarts the video from it, the flag that play clears
    // must stay cleared. A video of unknown length gets no report.
    m_FinishReported = true;
    if (delegate != nullptr)
        delegate->onPlayerDidFinishPlayingVideo();
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    m_Volume = volume;
    return true;
}

// Also run by the destructor, and may be called when nothing is loaded. The URL and the delegate
// are kept.
void VideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    m_HasPlayer = false;
    m_Rate = 0.0f;
    m_VideoWidth = m_VideoHeight = 0;
    m_Duration = 0.0;
    m_CurTime = -1.0;
    m_CurFrameTimestamp = m_LastFrameTimestamp = 0.0;
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}
