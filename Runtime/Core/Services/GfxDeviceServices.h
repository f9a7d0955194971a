#pragma once
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// What the engine asks of the graphics device. The device installs its
// implementation when it is created; until then the default stands for a
// headless device that is always valid, draws nothing and presents at once.
struct GpuCapabilities;

class GfxDeviceServices
{
public:
    virtual ~GfxDeviceServices() {}

    // Whether a device exists at all.
    virtual bool IsDeviceCreated() { return false; }
    // False while the device is lost.
    virtual bool IsValidState() { return true; }
    // Tries to recover a lost device; true when it can draw again.
    virtual bool HandleInvalidState() { return true; }
    // Whether the device presents at the end of each frame.
    virtual bool IsPresentImmediate() { return true; }
    virtual bool IsInsideFrame() { return false; }
    virtual void BeginFrame() {}
    virtual void EndFrame() {}
    virtual void BeginFrameStats() {}
    virtual void EndFrameStats() {}
    virtual void FinishRendering() {}
    virtual void PresentFrame() {}
    virtual void SetStereoTarget(int /*eye*/) {}
    // The device forgets its cached render state (after a level load).
    virtual void InvalidateState() {}
    // True when the GPU can run the player; otherwise false with the reason.
    [[nodiscard]] virtual bool CheckGPUSupport(EngineString& /*outReason*/) { return true; }
    virtual bool SupportsLinearRendering() { return false; }
    // The screenshot capture's writer thread stops (shutdown).
    virtual void StopScreenshotThread() {}
    // A script's screenshot request, written at the end of the frame. Without
    // a device nothing can be captured and the request is dropped.
    virtual void RequestScreenshot(const char* /*fileName*/, int /*superSize*/) {}
    // What the device can do; null without a device.
    virtual const GpuCapabilities* GetCapabilities() { return nullptr; }
    // 0 the device runs on the main thread, 1 on the graphics worker.
    virtual int GetThreadingMode() { return 0; }
};

EngineServiceSlot<GfxDeviceServices>& GetGfxDeviceServicesSlot();
inline GfxDeviceServices& GetGfxDeviceServices()
{
    return GetGfxDeviceServicesSlot().Get();
}
