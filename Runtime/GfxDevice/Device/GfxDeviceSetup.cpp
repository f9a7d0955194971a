/*
 * Holds the process-wide graphics device and takes it through creation, use and destruction.
 * StartGraphicsDevice picks a client or a direct device from factories installed in hook slots,
 * makes it current, then installs the engine services that forward to it; DestroyGfxDevice
 * withdraws the services before it deletes the device. A second pointer records the real device
 * when a client stands in front, and plug-in rendering goes through that one. The hook lists and
 * plug-in callbacks sit beside the device and are not cleared with it, so they carry over to the
 * next one.
 */
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"

#include <pthread.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Core/Utilities/Containers/CallbackArray.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Capture/ScreenshotCapture.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"

namespace
{
GfxDevice* s_CurrentDevice = nullptr;
// Null unless SetRealGfxDevice recorded a device; GetUnderlyingGfxDevice and IsGfxDeviceDirect
// then fall back on the current device.
GfxDevice* s_RealDevice = nullptr;
pthread_t s_RenderThread;
int s_ThreadingMode = 0;
int s_ForcedThreading = 0;
int s_ClientRequest = 0;

// Indexed by GfxDeviceHookList, so the order must follow that enumeration.
const char* const kGfxDeviceHookListNames[kGfxDeviceHookListCount] = {"graphics device rebuild", "graphics device flush"};
CallbackArray<GfxDeviceHook, 20> s_DeviceHooks[kGfxDeviceHookListCount];

bool IsGfxDeviceHookList(GfxDeviceHookList list)
{
    // Guards the array index in the hook functions below: with two lists, 0 and 1 pass, while
    // kGfxDeviceHookListCount itself is refused.
    return list >= 0 && list < kGfxDeviceHookListCount;
}

dynamic_array<PluginRenderCallback>& GetPluginCallbacks()
{
    // Made on first use and never deleted, so a callback can be added from another file's static
    // initialiser or removed during process exit, whatever the order of static construction and
    // destruction.
    static dynamic_array<PluginRenderCallback>* s_Callbacks = new dynamic_array<PluginRenderCallback>(kMemGfxDevice);
    return *s_Callbacks;
}

// What the engine asks of the device, answered by the current device. It is
// installed while a device exists; before and after, the interface's own
// defaults answer (no device, nothing drawn).
class DeviceBackedServices : public GfxDeviceServices
{
public:
    bool IsDeviceCreated() override { return true; }
    bool IsValidState() override { return GetGfxDevice().CanRender(); }
    bool HandleInvalidState() override { return GetGfxDevice().RecoverLostDevice(); }
    // Both devices present at the end of each frame.
    bool IsPresentImmediate() override { return true; }
    bool IsInsideFrame() override { return GetGfxDevice().IsInsideFrame(); }
    void BeginFrame() override { GetGfxDevice().BeginFrame(); }
    void EndFrame() override { GetGfxDevice().EndFrame(); }
    // The player starts each frame's statistics here: the counters the last
    // present reported start again from zero.
    void BeginFrameStats() override
    {
        GfxDevice& device = GetGfxDevice();
        device.ResetFrameStats();
        device.BeginFrameStats();
    }
    void EndFrameStats() override { GetGfxDevice().EndFrameStats(); }
    void FinishRendering() override { GetGfxDevice().FinishRendering(); }
    void PresentFrame() override { GetGfxDevice().PresentFrame(); }
    void SetStereoTarget(int eye) override { GetGfxDevice().SetStereoTarget(eye); }
    void InvalidateState() override { GetGfxDevice().InvalidateState(); }
    // OpenGL ES has no sRGB write control here.
    bool SupportsLinearRendering() override { return false; }
    void StopScreenshotThread() override { WaitForScreenshotThread(); }
    // The leading :: reaches the free function; without it the name would find this member and
    // call itself without end.
    void RequestScreenshot(const char* fileName, int superSize) override { ::RequestScreenshot(fileName, superSize); }
    const GpuCapabilities* GetCapabilities() override { return &GetGraphicsCaps(); }
    int GetThreadingMode() override { return GetGfxThreadingMode(); }
};
// Install and Uninstall both take this object's address, so it has static storage and outlives
// each device.
DeviceBackedServices s_DeviceServices;
}

GfxDevice& GetGfxDevice()
{
    return *s_CurrentDevice;
}

bool IsGfxDevicePresent()
{
    return s_CurrentDevice != nullptr;
}

void SetGfxDevice(GfxDevice* device)
{
    s_CurrentDevice = device;
}

GfxDevice& GetUnderlyingGfxDevice()
{
    return s_RealDevice != nullptr ? *s_RealDevice : *s_CurrentDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealDevice = device;
    // The calling thread is recorded along with the device, so the call belongs on the thread that
    // is to count as the render thread.
    s_RenderThread = pthread_self();
}

void SetRenderThread()
{
    s_RenderThread = pthread_self();
}

void DestroyRealGfxDevice()
{
    delete s_RealDevice;
    // Clearing the pointer makes a second call harmless, since deleting null does nothing, and
    // sends GetUnderlyingGfxDevice back to the current device.
    s_RealDevice = nullptr;
}

void SetGfxThreadingMode(int mode)
{
    s_ThreadingMode = mode;
}

int GetGfxThreadingMode()
{
    return s_ThreadingMode;
}

ORVIX_DEFINE_HOOK_SLOT(PresentCapture, PresentCaptureCallback)
ORVIX_DEFINE_HOOK_SLOT(PresentAllowed, PresentAllowedQuery)
ORVIX_DEFINE_HOOK_SLOT(PresentNotify, PresentNotifyCallback)
ORVIX_DEFINE_HOOK_SLOT(GfxDeviceClientFactory, GfxDeviceClientFactory)

void RunPresentCapture()
{
    PresentCaptureCallback capture = GetPresentCaptureHook().Get();
    // Both conditions matter: no library may have installed a capture, and a present can be asked
    // for when no device is current.
    if (capture != nullptr && IsGfxDevicePresent())
        capture();
}

bool IsPresentAllowed()
{
    PresentAllowedQuery allowed = GetPresentAllowedHook().Get();
    return allowed == nullptr || allowed();
}

void RunPresentNotify()
{
    PresentNotifyCallback notify = GetPresentNotifyHook().Get();
    if (notify != nullptr && IsGfxDevicePresent())
        notify();
}

bool IsGfxDeviceDirect()
{
    // With no real device recorded, the current one counts as direct. The answer is false only
    // when a recorded device differs from the current one.
    return s_RealDevice == nullptr || s_RealDevice == s_CurrentDevice;
}

void SetGfxClientRequest(int flags)
{
    s_ClientRequest = flags;
}

int GetGfxClientRequest()
{
    return s_ClientRequest;
}

ORVIX_DEFINE_HOOK_SLOT(GLES20DeviceFactory, GfxDeviceFactory)
ORVIX_DEFINE_HOOK_SLOT(GLES30DeviceFactory, GfxDeviceFactory)
ORVIX_DEFINE_HOOK_SLOT(MetalDeviceFactory, GfxDeviceFactory)

int GetRendererForRenderingAPI(int renderingAPI)
{
    switch (renderingAPI)
    {
        case kRenderingAPIOpenGLES2: return kGfxRendererOpenGLES20;
        case kRenderingAPIOpenGLES3: return kGfxRendererOpenGLES30;
        case kRenderingAPIMetal: return kGfxRendererMetal;
        // Unknown values end up as a renderer type for which CreateConcreteDevice has no case, so
        // a direct start with them returns false instead of reaching a factory.
        default: return kGfxRendererNull;
    }
}

GfxDevice* CreateConcreteDevice(int renderer)
{
    GfxDeviceFactory factory = nullptr;
    switch (renderer)
    {
        case kGfxRendererOpenGLES20: factory = GetGLES20DeviceFactoryHook().Get(); break;
        case kGfxRendererOpenGLES30: factory = GetGLES30DeviceFactoryHook().Get(); break;
        case kGfxRendererMetal: factory = GetMetalDeviceFactoryHook().Get(); break;
        default: return nullptr;
    }
    // A renderer type whose library installed no factory gives the same null as an unsupported
    // type, so the caller has one failure to handle.
    return factory != nullptr ? factory(renderer) : nullptr;
}

bool StartGraphicsDevice(int renderingAPI)
{
    s_ForcedThreading = 0;
    // The devices of this platform are always created directly, on the
    // calling thread: none of their renderer types asks for the worker.
    const int renderer = GetRendererForRenderingAPI(renderingAPI);
    GfxDevice* device = nullptr;
    // Reset before a factory runs, because the client factory sets its own mode during creation;
    // resetting afterwards would overwrite it.
    SetGfxThreadingMode(0);
    GfxDeviceClientFactory clientFactory = GetGfxDeviceClientFactoryHook().Get();
    // A request alone is not enough. With flags 1 but no client factory installed, start-up goes
    // on with the direct device and the mode stays 0.
    if (s_ClientRequest != 0 && clientFactory != nullptr)
        device = clientFactory(renderer, s_ClientRequest); // sets the threading mode
    else
        device = CreateConcreteDevice(renderer);
    // Stored before the null test, so a failed start leaves no current device and
    // IsGfxDevicePresent answers false.
    SetGfxDevice(device);
    if (device == nullptr)
        return false;
    // Installed only once the device is current, because the services dereference GetGfxDevice()
    // without a check of their own.
    GetGfxDeviceServicesSlot().Install(&s_DeviceServices);
    return true;
}

void DestroyGfxDevice()
{
    // The screenshot thread is waited for first, before any surface or device goes away.
    WaitForScreenshotThread();
    // Render textures hand back their surfaces while the device that made them
    // can still free them; each is made again on the next device when next used.
    if (s_CurrentDevice != nullptr)
        GetTextureServices().RecreateAllRenderTextures();
    // Withdrawn before the delete, so that engine calls made from here on get the interface's
    // defaults and do not reach a device being destroyed.
    GetGfxDeviceServicesSlot().Uninstall(&s_DeviceServices);
    // A device client ends its worker, which destroys the real device.
    delete s_CurrentDevice;
    // Cleared only after the destructor has returned; while it runs, GetGfxDevice() still refers
    // to the device being deleted.
    s_CurrentDevice = nullptr;
    // Does nothing when the real device was already destroyed through the same function, which
    // leaves its pointer null.
    DestroyRealGfxDevice();
    SetGfxThreadingMode(0);
}

void ReloadGfxResources(int mask)
{
    if (mask & kReloadTextures)
        GetTextureServices().ReuploadAllTextures();
    if (mask & kReloadShaders)
        GetShaderServices().ReloadAllShaders();
    if (mask & kReloadRenderTextures)
        GetTextureServices().RecreateAllRenderTextures();
    // The texture bit is tested a second time so that the hooks run last, after shaders and render
    // textures too. A mask of 5 uploads textures, makes render textures again, then runs the
    // rebuild and flush hooks; a mask of 3 runs no hooks.
    if (mask & kReloadTextures)
    {
        RunGfxDeviceHooks(kGfxDeviceHooksRebuild);
        RunGfxDeviceHooks(kGfxDeviceHooksFlush);
    }
}

bool AddGfxDeviceHook(GfxDeviceHookList list, GfxDeviceHook hook)
{
    // The range test comes first, so a bad list never indexes the array. False means either a bad
    // list or that the list did not take the hook.
    return IsGfxDeviceHookList(list) && s_DeviceHooks[list].Add(hook, kGfxDeviceHookListNames[list]);
}

void RemoveGfxDeviceHook(GfxDeviceHookList list, GfxDeviceHook hook)
{
    if (IsGfxDeviceHookList(list))
        s_DeviceHooks[list].Remove(hook);
}

void RunGfxDeviceHooks(GfxDeviceHookList list)
{
    if (IsGfxDeviceHookList(list))
        s_DeviceHooks[list].Run();
}

int GetGfxDeviceHookCount(GfxDeviceHookList list)
{
    return IsGfxDeviceHookList(list) ? s_DeviceHooks[list].Size() : 0;
}

int GetGfxDeviceHookCount(GfxDeviceHookList list, const char* module)
{
    return IsGfxDeviceHookList(list) ? s_DeviceHooks[list].SizeOwnedBy(module) : 0;
}

void AddPluginRenderCallback(PluginRenderCallback callback)
{
    // Null is dropped here because RunPluginRenderCallbacks calls each entry without testing it.
    // Duplicates are kept: a callback added twice runs twice per event.
    if (callback != nullptr)
        GetPluginCallbacks().push_back(callback);
}

void RemovePluginRenderCallback(PluginRenderCallback callback)
{
    dynamic_array<PluginRenderCallback>& callbacks = GetPluginCallbacks();
    // Removes every occurrence. The index advances only when nothing was erased, since an erase
    // moves the next entry into the same place: removing A from A, A, B erases at index 0 twice
    // and then steps over B.
    for (size_t i = 0; i < callbacks.size();)
    {
        if (callbacks[i] == callback)
            callbacks.erase(callbacks.begin() + i);
        else
            ++i;
    }
}

void RunPluginRenderCallbacks(int eventID)
{
    if (!IsGfxDevicePresent())
        return;
    dynamic_array<PluginRenderCallback>& callbacks = GetPluginCallbacks();
    // The size is read again each round and entries are reached by index, so a callback that
    // registers another one does not break the loop, and the new one runs within the same event.
    for (size_t i = 0; i < callbacks.size(); ++i)
    {
        // Held in a local so that the prepare and finish calls around one callback go to the same
        // device, even if the callback changes which device is recorded.
        GfxDevice& device = GetUnderlyingGfxDevice();
        device.PreparePluginEvent();
        callbacks[i](eventID);
        device.FinishPluginEvent();
    }
}
