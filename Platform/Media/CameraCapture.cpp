/*
 * Turns the camera list in an environment variable into software captures that a caller drives
 * through opaque handles. A device index selects an entry, and initialisation settles its frame
 * source, delivery interval and preset. Starting makes a frame due, then each poll that finds one
 * due reads or draws it, samples it into a texture and hands that to the installed callback. The
 * extents and the memory copy answer from the last sampled frame, so they have nothing to give
 * before the first delivery. Nothing here is locked, so calls on one handle belong on one thread,
 * and stopping ends the handle's life.
 */
#include "Platform/Media/CameraCapture.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "Platform/Log/PlatformLog.h"
#include "Platform/Media/VideoPlayer.h"
#include "Platform/Media/VideoTextureCache.h"

namespace
{
struct CapturePreset
{
    int width, height;
};
// Widths ascend, and both users rely on it: the last entry serves as the full picture, and a tie
// in PickCapturePreset goes to the earlier, narrower one.
const CapturePreset kPresets[] = {{352, 288}, {640, 480}, {1280, 720}, {1920, 1080}};
const int kPresetCount = int(sizeof(kPresets) / sizeof(kPresets[0]));
static_assert(kCapturePresetHigh == kPresetCount, "the highest quality follows the sized presets");
// The synthetic camera's full picture: its largest preset.
const CapturePreset kHighPreset = kPresets[kPresetCount - 1];


// The object behind the void* handle, owned by the caller from OrvixCameraCaptureInit until
// OrvixCameraCaptureStop. A null reader marks a synthetic camera. The width and height are those
// of the last sampled frame, not of the request, and stay 0 until there is one.
struct CameraCapture
{
    CameraEntry entry;
    void* userData = nullptr;
    double frameInterval = 1.0 / 30.0; // seconds between delivered frames
    int preset = 0;
    bool running = false;
    // A time on VideoPlayerClockNow's clock, before which a poll delivers nothing.
    double nextFrameAt = 0.0;
    int frameIndex = 0;
    std::unique_ptr<MediaAssetReader> reader;
    CMVideoSampling sampling;
    int width = 0;
    int height = 0;
};

bool AnyPreset(int, void*)
{
    return true;
}

// A moving gradient: the frame number shifts the colours, so successive
// frames differ.
std::shared_ptr<MediaFrame> SyntheticFrame(int width, int height, int index)
{
    std::shared_ptr<MediaFrame> frame(new MediaFrame);
    frame->width = width;
    frame->height = height;
    frame->pixels.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = frame->pixels.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x)
        {
            row[x * 4 + 0] = uint8_t(x + index);
            row[x * 4 + 1] = uint8_t(y);
            // The cast keeps the low eight bits, so this channel repeats every 32 frames: frame 31
            // gives 248, frame 32 gives 0 again.
            row[x * 4 + 2] = uint8_t(index * 8);
            row[x * 4 + 3] = 255;
        }
    }
    return frame;
}

// A failed read is taken as the end of the file: reading restarts at 0.0 and is tried once more.
// Null means that this failed too, so a file without frames cannot loop here forever.
std::shared_ptr<MediaFrame> NextFileFrame(CameraCapture& capture)
{
    std::shared_ptr<MediaFrame> frame(new MediaFrame);
    if (capture.reader->CopyNextFrame(*frame))
        return frame;
    std::string error;
    // Loop the file.
    if (capture.reader->StartReading(0.0, error) && capture.reader->CopyNextFrame(*frame))
        return frame;
    return nullptr;
}
}

// Splits on ';' and then on the first two colons of each item. "a:front;b:back:c:d" gives a front
// camera "a" without a file and a back camera "b" whose file is "c:d", since later colons stay in
// the file name. Empty items, such as after a trailing ';', are passed over without a report.
// Nothing is trimmed, so " front" is refused.
std::vector<CameraEntry> ParseCameraList(const char* text)
{
    std::vector<CameraEntry> entries;
    if (text == nullptr)
        return entries;
    std::string list(text);
    size_t start = 0;
    while (start <= list.size())
    {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string item = list.substr(start, end - start);
        start = end + 1;
        if (item.empty())
            continue;
        const size_t colon = item.find(':');
        const size_t second = colon == std::string::npos ? std::string::npos : item.find(':', colon + 1);
        const std::string position =
            colon == std::string::npos ? "" : item.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
        if (colon == 0 || (position != "front" && position != "back"))
        {
            const std::string message = "ORVIX_CAMERAS: '" + item + "' is not name:front|back[:video file]; skipped";
            PlatformLog(kPlatformLogError, message.c_str(), __LINE__);
            continue;
        }
        CameraEntry entry;
        entry.name = item.substr(0, colon);
        entry.frontFacing = position == "front";
        if (second != std::string::npos)
            entry.videoFile = item.substr(second + 1);
        entries.push_back(entry);
    }
    return entries;
}

// The variable is read afresh, so a device index holds only as long as the list is unchanged. An
// unset variable gives an empty list.
std::vector<CameraEntry> GetCameraEntries()
{
    return ParseCameraList(getenv("ORVIX_CAMERAS"));
}

PlatformHookSlot<CameraAuthorizationQuery>& GetCameraAuthorizationHook()
{
    static PlatformHookSlot<CameraAuthorizationQuery> s_Hook("CameraAuthorization");
    return s_Hook;
}

PlatformHookSlot<CameraFrameCallback>& GetCameraFrameCallbackHook()
{
    static PlatformHookSlot<CameraFrameCallback> s_Hook("CameraFrameCallback");
    return s_Hook;
}

// Width 1000 lies 648, 360, 280 and 920 from the four presets, so index 2 is picked. The
// comparison is strict: 960 is 320 from both 640 and 1280, and the narrower stays. The support
// query runs only for a preset nearer than the best so far.
int PickCapturePreset(int width, bool (*supported)(int presetIndex, void* data), void* data)
{
    int best = -10000, index = -1;
    for (int i = 0; i < kPresetCount; ++i)
        if (std::abs(width - kPresets[i].width) < std::abs(width - best) && supported(i, data))
        {
            best = kPresets[i].width;
            index = i;
        }
    if (index < 0)
    {
        PlatformLog(kPlatformLogError, "Cannot pick capture preset", __LINE__);
        return kCapturePresetHigh;
    }
    return index;
}

int CapturePresetWidth(int presetIndex)
{
    if (presetIndex == kCapturePresetHigh)
        return kHighPreset.width;
    return presetIndex >= 0 && presetIndex < kPresetCount ? kPresets[presetIndex].width : 0;
}

int CapturePresetHeight(int presetIndex)
{
    if (presetIndex == kCapturePresetHigh)
        return kHighPreset.height;
    return presetIndex >= 0 && presetIndex < kPresetCount ? kPresets[presetIndex].height : 0;
}

int PickFrameRateRange(float fps, const FrameRateRange* ranges, int count)
{
    if (ranges == nullptr)
        return -1;
    float best = std::numeric_limits<float>::infinity();
    int index = -1;
    for (int i = 0; i < count; ++i)
    {
        float candidate = ranges[i].minFrameRate;
        if (fps > ranges[i].maxFrameRate)
            candidate = ranges[i].maxFrameRate;
        else if (fps > ranges[i].minFrameRate)
            candidate = fps;
        const float distance = std::fabs(fps - candidate);
        // With fps not a number the distance is not one either and this test fails for every
        // range, which leads to the report below.
        if (distance < best)
        {
            best = distance;
            index = i;
        }
    }
    if (index < 0)
    {
        PlatformLog(kPlatformLogError, "Cannot pick frame rate range", __LINE__);
        return count > 0 ? 0 : -1;
    }
    return index;
}

// A software source could go faster; 30 is what a camera's usual format gives.
const FrameRateRange kSyntheticCameraFrameRates = {1.0f, 30.0f};

// The null result makes PickFrameRateRange answer -1 without a report, and OrvixCameraCaptureInit
// then falls back to the requested rate.
const FrameRateRange* CameraFrameRateRanges(const CameraEntry& camera, int& count)
{
    if (!camera.videoFile.empty())
    {
        // A file has one rate; delivering at it would ignore the request.
        count = 0;
        return nullptr;
    }
    count = 1;
    return &kSyntheticCameraFrameRates;
}

// Devices are reported in list order, which is the index OrvixCameraCaptureInit expects. The name
// pointer lasts only for the duration of the callback.
void OrvixCameraCaptureEnumDevices(void* userData, CameraDeviceCallback callback)
{
    for (const CameraEntry& entry : GetCameraEntries())
        callback(userData, entry.name.c_str(), entry.frontFacing ? 1 : 0);
}

void* OrvixCameraCaptureInit(int deviceIndex, int width, int, int fps, void* userData)
{
    // Undecided (0) blocks the camera just as refusal does; only an empty hook skips the check.
    if (CameraAuthorizationQuery query = GetCameraAuthorizationHook().Get())
        if (query() != 1)
            return nullptr;
    const std::vector<CameraEntry> entries = GetCameraEntries();
    if (deviceIndex < 0 || size_t(deviceIndex) >= entries.size())
        return nullptr;
    std::unique_ptr<CameraCapture> capture(new CameraCapture);
    capture->entry = entries[size_t(deviceIndex)];
    capture->userData = userData;
    // With a range the camera runs at its shortest frame duration; without
    // one the output delivers at the requested rate.
    int rangeCount = 0;
    const FrameRateRange* ranges = CameraFrameRateRanges(capture->entry, rangeCount);
    // A synthetic camera asked for 15 fps still gets an interval of 1/30, the range's maximum. A
    // file camera asked for 24 gets 1/24, and one asked for 0 or less keeps the default of 1/30.
    const int range = PickFrameRateRange(float(fps), ranges, rangeCount);
    if (range >= 0 && ranges[range].maxFrameRate > 0.0f)
        capture->frameInterval = 1.0 / double(ranges[range].maxFrameRate);
    else if (fps > 0)
        capture->frameInterval = 1.0 / double(fps);
    if (!capture->entry.videoFile.empty())
    {
        capture->reader.reset(new MediaAssetReader);
        std::string error;
        if (capture->reader->Open(capture->entry.videoFile, error) && !capture->reader->AddOutput())
            error = "canAddOutput returned false";
        // Without an output StartReading is not called, so the error text from the steps above
        // reaches the report intact.
        if (!capture->reader->HasOutput() || !capture->reader->StartReading(0.0, error))
        {
            PlatformLog(kPlatformLogError, ("Camera '" + capture->entry.name + "': " + error).c_str(), __LINE__);
            return nullptr;
        }
    }
    capture->preset = PickCapturePreset(width, &AnyPreset, nullptr);
    // Done after the last failing return, so an abandoned capture never holds an initialised
    // sampling. From here OrvixCameraCaptureStop has to undo it.
    CMVideoSampling_Initialize(&capture->sampling);
    return capture.release();
}

void OrvixCameraCaptureStart(void* handle)
{
    CameraCapture* capture = static_cast<CameraCapture*>(handle);
    if (capture != nullptr && !capture->running)
    {
        capture->running = true;
        // Makes the first poll deliver at once. After a pause, the file position and frame index
        // carry on where they were.
        capture->nextFrameAt = VideoPlayerClockNow();
    }
}

// The last sampled frame is kept, so it can still be copied out while paused.
void OrvixCameraCapturePause(void* handle)
{
    if (CameraCapture* capture = static_cast<CameraCapture*>(handle))
        capture->running = false;
}

void OrvixCameraCaptureStop(void* handle)
{
    CameraCapture* capture = static_cast<CameraCapture*>(handle);
    if (capture == nullptr)
        return;
    capture->running = false;
    CMVideoSampling_Uninitialize(&capture->sampling);
    delete capture;
}

void OrvixCameraCapturePoll(void* handle)
{
    CameraCapture* capture = static_cast<CameraCapture*>(handle);
    if (capture == nullptr || !capture->running)
        return;
    const double now = VideoPlayerClockNow();
    if (now < capture->nextFrameAt)
        return;
    // Counted from now, not from the missed due time, so a late poll drops frames instead of
    // delivering a burst. With an interval of 1/30, a frame due at 1.0 and polled at 1.1 is
    // delivered once, and the next is due at about 1.133. Being set before the read, it also
    // spaces out retries when a file gives no frame.
    capture->nextFrameAt = now + capture->frameInterval;
    std::shared_ptr<MediaFrame> frame =
        capture->reader ? NextFileFrame(*capture)
                        : SyntheticFrame(CapturePresetWidth(capture->preset), CapturePresetHeight(capture->preset),
                                         capture->frameIndex);
    if (!frame)
        return;
    ++capture->frameIndex;
    unsigned width = 0, height = 0;
    const intptr_t texture = CMVideoSampling_SampleBuffer(&capture->sampling, frame, &width, &height);
    // The size is stored before the callback runs, so the callback can already ask for the extents
    // and copy this frame.
    capture->width = int(width);
    capture->height = int(height);
    if (CameraFrameCallback callback = GetCameraFrameCallbackHook().Get())
        callback(texture, capture->userData);
}

void OrvixCameraCaptureExtents(void* handle, int* width, int* height)
{
    const CameraCapture* capture = static_cast<const CameraCapture*>(handle);
    *width = capture != nullptr ? capture->width : 0;
    *height = capture != nullptr ? capture->height : 0;
}

// The destination must hold width * height * 4 bytes. Running is not required, only a sampled
// frame of exactly this size.
bool OrvixCameraCaptureReadToMemory(void* handle, void* destination, int width, int height)
{
    const CameraCapture* capture = static_cast<const CameraCapture*>(handle);
    if (capture == nullptr || !capture->sampling.cvImageBuffer || width != capture->width ||
        height != capture->height)
    {
        PlatformLog(kPlatformLogError, "w == controller->_width && h == controller->_height", __LINE__);
        return false;
    }
    const MediaFrame& frame = *capture->sampling.cvImageBuffer;
    const size_t rowBytes = size_t(width) * 4;
    uint8_t* out = static_cast<uint8_t*>(destination);
    // Flips the picture: at height 480, output row 0 comes from frame row 479. The frame's rows
    // are taken as packed, without padding.
    for (int y = 0; y < height; ++y)
        memcpy(out + size_t(y) * rowBytes, frame.pixels.data() + size_t(height - 1 - y) * rowBytes, rowBytes);
    return true;
}

// Only orientations 3 and 4 depend on the facing, where front and back differ by half a turn. A
// null handle counts as a back camera.
int OrvixCameraCaptureVideoRotationDeg(void* handle, int orientation)
{
    const CameraCapture* capture = static_cast<const CameraCapture*>(handle);
    const bool front = capture != nullptr && capture->entry.frontFacing;
    switch (orientation)
    {
    case 1:
        return 90;
    case 2:
        return 270;
    case 3:
        return front ? 180 : 0;
    case 4:
        return front ? 0 : 180;
    default:
        PlatformLog(kPlatformLogError, "false && \"bad orientation returned from OrvixCurrentOrientation()\"", __LINE__);
        return 0;
    }
}

bool OrvixCameraCaptureIsFlipped(void*)
{
    // GL textures made from the frames hold the top row first.
    return false;
}
