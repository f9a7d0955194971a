#pragma once
#include "Runtime/Core/Startup/EngineService.h"

class GfxDevice;

// The process-wide graphics device: creation, access and destruction.

// The device the engine talks to. Only valid while IsGfxDevicePresent().
GfxDevice& GetGfxDevice();
bool IsGfxDevicePresent();
// Stores the current device (null clears it); the caller keeps ownership
// until DestroyGfxDevice.
void SetGfxDevice(GfxDevice* device);

// The worker-side device when one was recorded, else the current device.
GfxDevice& GetUnderlyingGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
void SetRenderThread();
void DestroyRealGfxDevice();

// 0 direct device, 1 threaded client, 2 client without a worker thread.
void SetGfxThreadingMode(int mode);
int GetGfxThreadingMode();

// How a device library makes its renderer types, one hook per renderer
// type; the library's module installs them at its start.
typedef GfxDevice* (*GfxDeviceFactory)(int renderer);
EngineHookSlot<GfxDeviceFactory>& GetGLES20DeviceFactoryHook();
EngineHookSlot<GfxDeviceFactory>& GetGLES30DeviceFactoryHook();
EngineHookSlot<GfxDeviceFactory>& GetMetalDeviceFactoryHook();

// The maker of the device client (the threaded device's library installs
// it): CreateDeviceClient (renderer, flags).
typedef GfxDevice* (*GfxDeviceClientFactory)(int renderer, int flags);
EngineHookSlot<GfxDeviceClientFactory>& GetGfxDeviceClientFactoryHook();
// Asks start-up for the device client, made with these CreateDeviceClient
// flags (1: on the worker thread, the player's "-threadedgfx"), instead of
// the direct device; 0, the default, leaves start-up unchanged.
void SetGfxClientRequest(int flags);
int GetGfxClientRequest();

// What a present reads back before it (a pending screenshot, the frame
// dump), installed by the device library. It runs on the thread that asks
// for the present: the device's own present runs it when no client stands in
// front of the device; a device client runs it itself, reading back through
// the client, before it sends the present to its worker.
typedef void (*PresentCaptureCallback)();
EngineHookSlot<PresentCaptureCallback>& GetPresentCaptureHook();
void RunPresentCapture();
// What follows a present (the application's present callback), installed by
// the device library. Like the capture it runs on the thread that asked for
// the present, at that point of its program: a device client runs it right
// after it sends the present, so the callback sees the state its thread had
// then (a frame the shell does not present stays uncounted) and never runs
// on the worker.
typedef void (*PresentNotifyCallback)();
EngineHookSlot<PresentNotifyCallback>& GetPresentNotifyHook();
void RunPresentNotify();
// Whether the frame being ended may reach the screen, installed by the
// application: a frame rendered while it is inactive, or from inside a
// surface rebuild, is neither captured nor swapped, only notified. Asked on
// the thread that asks for the present; true when nothing is installed.
typedef bool (*PresentAllowedQuery)();
EngineHookSlot<PresentAllowedQuery>& GetPresentAllowedHook();
bool IsPresentAllowed();
// True when the current device is the device itself, no client in front.
bool IsGfxDeviceDirect();

// The renderer type of a rendering interface: 2 -> 8, 3 -> 11, 4 -> 16,
// anything else 4 (no device).
int GetRendererForRenderingAPI(int renderingAPI);
// A new device of the renderer type, or null.
GfxDevice* CreateConcreteDevice(int renderer);
// Creates the device for the rendering interface the platform selected,
// makes it current and installs the engine's device services. False when no
// device could be made; the caller then reports
// "gfx device intialization failed" and ends the process with exit code 1.
[[nodiscard]] bool StartGraphicsDevice(int renderingAPI);
// Destroys the current device (shutdown); the services fall back to their defaults.
void DestroyGfxDevice();

// Makes device objects again after a lost context: 4 textures upload their
// data again, 2 shaders are set up again, 1 render textures are made again.
enum { kReloadTextures = 4, kReloadShaders = 2, kReloadRenderTextures = 1 };
void ReloadGfxResources(int mask);

// Two engine-wide lists of 20 hooks kept with the device. After a lost
// context's textures are uploaded again, the rebuild hooks run, then the
// flush hooks: what a module made on the device from data it does not keep
// (a dynamic font's glyphs) is made again, and what was laid out from it is
// dropped. A hook takes the first free entry; a full list takes none.
enum GfxDeviceHookList
{
    kGfxDeviceHooksRebuild = 0,
    kGfxDeviceHooksFlush = 1,
    kGfxDeviceHookListCount
};
typedef void (*GfxDeviceHook)();
bool AddGfxDeviceHook(GfxDeviceHookList list, GfxDeviceHook hook);
void RemoveGfxDeviceHook(GfxDeviceHookList list, GfxDeviceHook hook);
void RunGfxDeviceHooks(GfxDeviceHookList list);
// The hooks a list holds; with a module, those added while its start ran
// ("": outside any module's start) (tests).
int GetGfxDeviceHookCount(GfxDeviceHookList list);
int GetGfxDeviceHookCount(GfxDeviceHookList list, const char* module);

// Native plug-in render callbacks, in registration order.
typedef void (*PluginRenderCallback)(int eventID);
void AddPluginRenderCallback(PluginRenderCallback callback);
void RemovePluginRenderCallback(PluginRenderCallback callback);
// With a device present: for each callback, the device-side device's
// PreparePluginEvent, the callback, FinishPluginEvent.
void RunPluginRenderCallbacks(int eventID);
