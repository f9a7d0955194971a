/*
 * Takes a screenshot in two steps: RequestScreenshot stores a path and a scale, and a later
 * CaptureScreenshot reads the pixels and clears the request. Reading back, and rendering again for
 * enlarged shots, happens on the calling thread; encoding the PNG goes to a writer thread. The
 * pixels travel in a heap-allocated job that the writing function deletes. There is one pending
 * slot and one writer thread, so a new capture waits for the previous file.
 */
#include "Runtime/GfxDevice/Capture/ScreenshotCapture.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/Core/Services/GUIServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Files/Folders.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/GfxDevice/Capture/ImagePNG.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/Scene/Player/FramePhases.h"

namespace
{
// Cost grows with the square of the factor: 16 means 256 renders and 256 times the pixel memory.
enum { kMaxScreenshotSuperSize = 16 };

struct PendingScreenshot
{
    EngineString path; // empty: nothing pending
    int superSize;
};
PendingScreenshot s_PendingScreenshot = {EngineString(), 0};

// The job of the writer thread: one image and where it goes.
struct ScreenshotJob
{
    EngineString path;
    dynamic_array<uint8_t> pixels;
    int width;
    int height;
    ScreenshotJob() : pixels(kMemTexture), width(0), height(0) {}
};

// Created by the first successful capture and reused by later ones.
Thread* s_ScreenshotThread = nullptr;

// Takes ownership of the job, whether run by the thread or called directly. A failed write is only
// reported; the return value is 0 either way.
int WriteScreenshotJob(void* userData)
{
    ScreenshotJob* job = static_cast<ScreenshotJob*>(userData);
    ImageView image(job->width, job->height, job->width * 4, Orvix::kTexFormatRGBA32, job->pixels.data());
    if (!WriteImageToPNGFile(image, job->path.c_str()))
        ReportMessageAtLine("Failed to store screen shot", kLogModeError, 241);
    delete job;
    return 0;
}

// Reads the rectangle of the current target into `pixels` (RGBA32).
bool ReadBackRectangle(int x, int y, int width, int height, dynamic_array<uint8_t>& pixels)
{
    if (!IsGfxDevicePresent() || width <= 0 || height <= 0)
        return false;
    // The cast comes first so that the product is computed in size_t and not in int.
    pixels.resize_uninitialized(size_t(width) * height * 4);
    ImageView image(width, height, width * 4, Orvix::kTexFormatRGBA32, pixels.data());
    return GetGfxDevice().ReadPixelsToImage(image, x, y, width, height, 0, 0);
}

// Builds the large image from factor x factor renders of normal size, each with a slightly shifted
// projection, and interleaves their pixels. Factor 2 uses the shifts -0.5 and 0 on each axis.
bool CaptureSuperSized(int x, int y, int width, int height, int factor, dynamic_array<uint8_t>& pixels)
{
    CameraServices& cameras = GetCameraServices();
    TextureServices& textures = GetTextureServices();
    const int bigWidth = width * factor;
    const int bigHeight = height * factor;
    pixels.resize_uninitialized(size_t(bigWidth) * bigHeight * 4);
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    cameras.SaveCameraViewports();
    // A negative bias selects sharper mip levels to match the denser sampling; factor 4 gives -1 -
    // 2 = -3.
    textures.BeginScreenshotMipBias(-1.0f - std::log2(static_cast<float>(factor)));
    bool ok = true;
    for (int i = 0; i < factor && ok; ++i)
    {
        for (int j = 0; j < factor && ok; ++j)
        {
            cameras.OffsetCameraProjections(static_cast<float>(j) / factor - 0.5f, static_cast<float>(i) / factor - 0.5f);
            cameras.RenderCameras();
            GetGUIServices().Repaint();
            // The overlay canvases, which the player draws after its cameras.
            RunFramePhase(kFramePhaseCanvasOverlay);
            ok = ReadBackRectangle(x, y, width, height, scratch);
            for (int row = 0; row < height && ok; ++row)
            {
                for (int column = 0; column < width; ++column)
                {
                    const uint8_t* from = scratch.data() + (size_t(row) * width + column) * 4;
                    // Pass (i, j) fills one pixel of every factor x factor block. With factor 2
                    // and width 100, row 5 and column 3 of pass i = 1, j = 0 land in row 11,
                    // column 6, at byte (11 * 200 + 6) * 4 = 8824.
                    uint8_t* to = pixels.data() + ((size_t(row) * factor + i) * bigWidth + size_t(column) * factor + j) * 4;
                    memcpy(to, from, 4);
                }
            }
        }
    }
    // Reached after a failed read as well, since ok only ends the loops, so the bias and viewports
    // are put back either way.
    textures.EndScreenshotMipBias();
    cameras.RestoreCameraViewports();
    return ok;
}
}

void RequestScreenshot(const char* fileName, int superSize)
{
    // Script-given names never leave the documents folder.
    if (fileName == nullptr || !IsContainedRelativePath(fileName))
    {
        ErrorString("Screenshot file names must be relative paths inside the documents folder");
        return;
    }
    // The persistent-data path: the documents folder, made when it does not exist yet.
    const EngineString documents = GetPersistentDataPath();
    if (documents.empty())
    {
        ErrorString("Screenshot not taken: the application has no documents folder");
        return;
    }
    // A second request before the capture replaces the first; a rejected one leaves it pending.
    s_PendingScreenshot.path = JoinPath(documents, fileName);
    // Negative factors become 0 and 20 becomes 16. Both 0 and 1 mean a plain capture at screen
    // size.
    s_PendingScreenshot.superSize = superSize < 0 ? 0 : superSize > kMaxScreenshotSuperSize ? kMaxScreenshotSuperSize : superSize;
}

bool IsScreenshotPending()
{
    return !s_PendingScreenshot.path.empty();
}

int GetPendingScreenshotSuperSize()
{
    return s_PendingScreenshot.superSize;
}

void CaptureScreenshot()
{
    if (!IsScreenshotPending())
        return;
    Rectf screen;
    const bool hasScreen = GetCameraServices().GetScreenRect(screen);
    const int x = static_cast<int>(screen.x);
    const int y = static_cast<int>(screen.y);
    const int width = static_cast<int>(screen.width);
    const int height = static_cast<int>(screen.height);
    const int factor = s_PendingScreenshot.superSize;

    ScreenshotJob* job = new ScreenshotJob();
    bool captured = false;
    if (hasScreen)
    {
        captured = factor < 2 ? ReadBackRectangle(x, y, width, height, job->pixels)
                              : CaptureSuperSized(x, y, width, height, factor, job->pixels);
    }
    if (!captured)
    {
        ReportMessageAtLine("Failed to capture screen shot", kLogModeError, 514);
        delete job;
    }
    else
    {
        // The job carries its own path because the pending one is cleared below, perhaps while the
        // thread is still writing.
        job->path = s_PendingScreenshot.path;
        job->width = factor < 2 ? width : width * factor;
        job->height = factor < 2 ? height : height * factor;
        // The earlier job must finish before the same Thread object is run again.
        WaitForScreenshotThread();
        if (s_ScreenshotThread == nullptr)
            s_ScreenshotThread = new Thread();
        // The job must be complete before Run and untouched after it, as the thread may already
        // have deleted it. If the thread does not start, the file is written here instead.
        if (!s_ScreenshotThread->Run(&WriteScreenshotJob, job))
            WriteScreenshotJob(job);
    }
    // Cleared after a failure too, so a failed capture is not tried again on the next call.
    s_PendingScreenshot.path.clear();
}

// Blocks until the last job handed to the thread is done; returns at once if no thread was ever
// created.
void WaitForScreenshotThread()
{
    if (s_ScreenshotThread != nullptr)
        s_ScreenshotThread->WaitForExit(false);
}
