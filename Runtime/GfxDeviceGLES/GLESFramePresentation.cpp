/*
 * Takes a finished frame through its present: the platform's display step prepares the buffer to
 * be shown, a pending screenshot and the PNG dump are read back, the buffer is shown and the
 * frame's statistics go to the callback. PresentGLESFrame runs the whole sequence for a direct
 * device, or when there is no device. Behind a device client it only swaps, and
 * CaptureGLESFrameForPresent and NotifyPresentOfCurrentDevice cover the other steps. Both paths
 * share s_Presentation, which the setters fill. Reading back has to come before the swap, because
 * the back buffer's content need not survive it.
 */
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"

#include <cstdio>
#include <cstring>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/GfxDevice/Capture/ImagePNG.h"
#include "Runtime/GfxDevice/Capture/ScreenshotCapture.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Scene/Player/PlayerLoop.h"

namespace
{
struct FramePresentationState
{
    EngineString dumpFolder;
    EngineString dumpFailure;
    // Number of the next dump file. Frames skipped by firstDumpedFrame advance it too; suspended
    // frames and failed captures do not.
    int dumpedFrames = 0;
    int firstDumpedFrame = 0;
    bool dumpSuspended = false;
    PresentCallback presentCallback = nullptr;
    DisplayPrepareStep prepareDisplays = nullptr;
    DisplayPresentStep presentDisplays = nullptr;
    bool displaysPrepared = false; // this frame's presented buffer is the back buffer
};
FramePresentationState s_Presentation;

// Truncates to whole microseconds, so 0.25 s gives 250000. Zero, negative and NaN inputs give 0,
// which keeps a negative value out of the unsigned cast.
uint64_t SecondsToMicroseconds(double seconds)
{
    return seconds > 0.0 ? static_cast<uint64_t>(seconds * 1e6) : 0;
}

void FillFrameStats(OrvixFrameStats& stats)
{
    // Clearing first means that absent timing or an absent device reads as zeros. It also clears
    // the four padding bytes that follow the three ints ending in vertices, so the 144-byte record
    // holds no stray data.
    memset(&stats, 0, sizeof(stats));
    if (const FrameTimingStats* timing = GetFrameTimingStats())
    {
        stats.phaseTicks[0] = timing->fixedBehaviourTicks;
        stats.phaseTicks[1] = timing->physicsTicks;
        stats.phaseTicks[2] = timing->behaviourTicks;
        stats.phaseTicks[3] = timing->delayedCallTicks;
        stats.phaseTicks[4] = timing->skinningTicks;
        stats.phaseTicks[5] = timing->animationTicks;
        stats.phaseTicks[6] = timing->renderTicks;
        stats.fixedStepCount = timing->fixedStepCount;
    }
    if (!IsGfxDevicePresent())
        return;
    // These counters come from the current device, which may be a device client, not from the
    // device underneath it.
    const GfxDeviceStats& device = GetGfxDevice().GetFrameStats();
    const GfxDeviceStats::DrawStats& draw = device.GetDrawStats();
    stats.batchTicks = static_cast<uint64_t>(draw.batchTicks);
    stats.frameTimeMicroseconds = SecondsToMicroseconds(device.GetFrameTime());
    stats.drawCalls = draw.calls;
    stats.screenBytes = static_cast<uint64_t>(device.GetScreenBytes());
    stats.draws = draw.draws;
    stats.triangles = draw.triangles;
    stats.vertices = draw.vertices;
    stats.renderThreadTimeMicroseconds = SecondsToMicroseconds(device.GetRenderThreadTime());
    stats.dynamicBatches = draw.dynamicBatches;
    stats.dynamicBatchedObjects = draw.dynamicBatchedObjects;
    stats.staticBatches = draw.staticBatches;
    stats.staticBatchedSubmeshes = draw.staticBatchedSubmeshes;
    stats.batches = draw.batches;
    stats.renderTargetChanges = draw.renderTargetChanges;
    stats.screenWidth = device.GetScreenWidth();
    stats.screenHeight = device.GetScreenHeight();
}

// Writes one frame as a PNG. A frame without a usable size, or one whose capture fails, is dropped
// without using up a file number.
void DumpPresentedFrame()
{
    // With firstDumpedFrame at 3, frames 0, 1 and 2 only advance the counter and the first file is
    // frame_00003.png.
    if (s_Presentation.dumpedFrames < s_Presentation.firstDumpedFrame)
    {
        ++s_Presentation.dumpedFrames; // the file numbers still count every frame
        return;
    }
    // The presented buffer: the display's when it was prepared, else the context's surface.
    int width = 0;
    int height = 0;
    const RenderSurfaceBase* back =
        s_Presentation.displaysPrepared ? GetUnderlyingGfxDevice().GetBackBufferColorSurface() : nullptr;
    if (back != nullptr && back->width > 0 && back->height > 0)
    {
        width = back->width;
        height = back->height;
    }
    else
        GetRenderingResolution(width, height);
    if (width <= 0 || height <= 0)
        return;
    // Four bytes per pixel in tightly packed rows, so 1920 x 1080 takes 8294400 bytes. The size_t
    // cast comes first so that the whole product is computed in that type.
    dynamic_array<uint8_t> pixels(kMemTempAlloc);
    pixels.resize_uninitialized(size_t(width) * height * 4);
    if (!GetGfxDevice().CaptureScreenshot(0, 0, width, height, pixels.data()))
        return;
    // The display shows the frame opaque whatever alpha the back buffer
    // holds (a camera's background alpha is 5/255): the file shows it so too.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    // The number is padded to at least five digits and grows beyond that; even a ten-digit int
    // needs only 21 characters with the terminator.
    char name[32];
    snprintf(name, sizeof(name), "frame_%05d.png", s_Presentation.dumpedFrames++);
    ImageView image(width, height, width * 4, Orvix::kTexFormatRGBA32, pixels.data());
    const EngineString path = JoinPath(s_Presentation.dumpFolder, name);
    std::string reason;
    if (!WriteImageToPNGFile(image, path.c_str(), &reason))
    {
        // Reported once; later frames are not dumped.
        s_Presentation.dumpFailure = ("'" + std::string(path.c_str()) + "' could not be written: " + reason).c_str();
        // An empty folder is what CaptureFrame tests, so clearing it ends the dump until
        // SetGLESFrameDumpFolder names a folder again.
        s_Presentation.dumpFolder.clear();
    }
}
}

// Restarts the numbering at 0, but keeps the first-frame threshold and the suspended flag from
// earlier calls.
void SetGLESFrameDumpFolder(const char* folder)
{
    s_Presentation.dumpFolder = folder != nullptr ? folder : "";
    s_Presentation.dumpFailure.clear();
    s_Presentation.dumpedFrames = 0;
}

// The text belongs to s_Presentation and changes with the next failure or folder change, so copy
// it to keep it.
const char* GetGLESFrameDumpFailure()
{
    return s_Presentation.dumpFailure.c_str();
}

void SetGLESFrameDumpFirst(int first)
{
    s_Presentation.firstDumpedFrame = first > 0 ? first : 0;
}

void SetGLESFrameDumpSuspended(bool suspended)
{
    s_Presentation.dumpSuspended = suspended;
}

void SetPresentCallback(PresentCallback callback)
{
    s_Presentation.presentCallback = callback;
}

// The presence test comes first because GetUnderlyingGfxDevice returns a reference and so needs a
// device to refer to. The dynamic_cast is what entitles the functions below to use a static_cast.
bool IsGLESDeviceUnderneath()
{
    return IsGfxDevicePresent() && dynamic_cast<GfxDeviceGLES*>(&GetUnderlyingGfxDevice()) != nullptr;
}

GfxDeviceGLES* GetUnderlyingGLESDevice()
{
    return IsGLESDeviceUnderneath() ? static_cast<GfxDeviceGLES*>(&GetUnderlyingGfxDevice()) : nullptr;
}

RenderTargetsGLES* GetGLESRenderTargets()
{
    GfxDeviceGLES* device = GetUnderlyingGLESDevice();
    return device != nullptr ? &device->GetRenderTargets() : nullptr;
}

bool SetGLESBackBufferFramebuffer(unsigned framebuffer, int width, int height, int samples)
{
    if (!IsGLESDeviceUnderneath())
        return false;
    RenderTargetsGLES& targets = static_cast<GfxDeviceGLES&>(GetUnderlyingGfxDevice()).GetRenderTargets();
    targets.SetBackBufferFramebuffer(framebuffer, width, height, samples);
    return true;
}

// The decision is made once and stored, so the destructor gives back exactly what was taken. The
// destructor asks for the current device again, so that device must not change while the scope
// lives.
GLESContextOwnershipScope::GLESContextOwnershipScope() : m_Taken(IsGfxDevicePresent() && !IsGfxDeviceDirect())
{
    if (m_Taken)
        GetGfxDevice().TakeContextOwnership();
}

GLESContextOwnershipScope::~GLESContextOwnershipScope()
{
    if (m_Taken)
        GetGfxDevice().GiveUpContextOwnership();
}

// Behind a device client the present step depends on the prepare step: with a null prepare,
// CaptureGLESFrameForPresent only captures. A direct device runs whichever of the two is set.
void SetGLESDisplayPresentSteps(DisplayPrepareStep prepare, DisplayPresentStep present)
{
    s_Presentation.prepareDisplays = prepare;
    s_Presentation.presentDisplays = present;
}

void NotifyPresent(const OrvixFrameStats& stats)
{
    if (s_Presentation.presentCallback != nullptr)
        s_Presentation.presentCallback(stats);
}

namespace
{
// Serves the screenshot and the dump independently, so one frame can feed both. Needs a device,
// and the frame must not have been swapped yet.
void CaptureFrame()
{
    // A Metal device has ended its pass here and holds no target to read: the
    // shell's Metal present takes the screenshot with the frame's target bound.
    if (IsScreenshotPending() && GetGfxDevice().GetRenderer() != kGfxRendererMetal)
        CaptureScreenshot();
    if (!s_Presentation.dumpFolder.empty() && !s_Presentation.dumpSuspended)
        DumpPresentedFrame();
}
}

void CaptureGLESFrameForPresent()
{
    // For a direct device PresentGLESFrame runs the display steps itself, so only the capture is
    // left to do here.
    if (IsGfxDeviceDirect() || s_Presentation.prepareDisplays == nullptr)
    {
        CaptureFrame();
        return;
    }
    // Behind a device client: the display steps run here, between the
    // frame's last draw and the worker's swap, with the context taken.
    GLESContextOwnershipScope context;
    s_Presentation.displaysPrepared = s_Presentation.prepareDisplays();
    CaptureFrame();
    if (s_Presentation.presentDisplays != nullptr)
        s_Presentation.presentDisplays();
    // Reset so that a later capture without a prepared display does not take its size from this
    // back buffer.
    s_Presentation.displaysPrepared = false;
}

void NotifyPresentOfCurrentDevice()
{
    OrvixFrameStats stats;
    FillFrameStats(stats);
    NotifyPresent(stats);
}

void PresentGLESFrame()
{
    // Behind a device client the client reads the frame back before the
    // present and notifies after it, both on its own thread.
    const bool direct = !IsGfxDevicePresent() || IsGfxDeviceDirect();
    // The swap and the capture are skipped, but the callback still gets its statistics for the
    // frame.
    if (direct && !IsPresentAllowed())
    {
        NotifyPresentOfCurrentDevice();
        return;
    }
    // Evaluated left to right, so the prepare step never runs on this path behind a device client,
    // where the context belongs to the worker.
    s_Presentation.displaysPrepared = direct && s_Presentation.prepareDisplays != nullptr && s_Presentation.prepareDisplays();
    if (direct && IsGfxDevicePresent())
        CaptureFrame();
    if (direct && s_Presentation.presentDisplays != nullptr)
        s_Presentation.presentDisplays();
    // Reached with or without a device client; only the steps around it depend on direct.
    GLESSwapBuffers();
    s_Presentation.displaysPrepared = false;
    if (direct)
        NotifyPresentOfCurrentDevice();
}
