#pragma once
#include "Runtime/Core/Startup/EngineService.h"

#include <cstdint>

class Object;
struct ColorRGBAf;
struct GrabPassSource;
struct Vector3f;
struct Matrix4x4f;
struct Rectf;
struct RectInt;

// The current camera as a grab pass sees it.
struct GrabPassSource
{
    float pixelWidth = 0.0f;  // the camera's pixel rectangle
    float pixelHeight = 0.0f;
    int grabX = 0;            // what to copy: the intermediate texture it renders
    int grabY = 0;            // into now, else its pixel rectangle, in pixels
    int grabWidth = 0;
    int grabHeight = 0;
    bool hdr = false;         // the current rendering is HDR
};

// What the engine asks of the cameras and their render loops. Until cameras
// exist nothing renders.
class CameraServices
{
public:
    virtual ~CameraServices() {}

    // Cameras that render into textures, then every camera (cull and render
    // each), in the frame's render block.
    virtual void RenderOffscreenCameras() {}
    virtual void RenderCameras() {}

    // --- The render manager's window and the current camera ----------------------------------
    // The platform sets the window rectangle when the display is made; every
    // camera recomputes its viewport from it.
    virtual void SetWindowRect(const Rectf& /*rect*/) {}
    // The window rectangle the platform set; false without a camera manager.
    [[nodiscard]] virtual bool GetWindowRect(Rectf& /*out*/) { return false; }
    // The screen rectangle in pixels; false without a camera manager.
    [[nodiscard]] virtual bool GetScreenRect(Rectf& /*out*/) { return false; }
    // The integer pixel rectangle of the current camera; false when there is none.
    [[nodiscard]] virtual bool GetCurrentCameraPixelRect(RectInt& /*out*/) { return false; }
    // The viewport of the back buffer as a target: the current pixel rectangle
    // while a camera renders, else the window; false without a camera manager.
    [[nodiscard]] virtual bool GetBackBufferViewport(RectInt& /*out*/) { return false; }
    // What a grab pass copies from the current camera; false when there is none.
    [[nodiscard]] virtual bool GetGrabPassSource(GrabPassSource& /*out*/) { return false; }
    // The view matrix of the camera rendering now; false when none is.
    [[nodiscard]] virtual bool GetCurrentCameraWorldToCamera(Matrix4x4f& /*out*/) { return false; }
    // The built-in render target of the current camera: 2 its target
    // texture, 3-13 what its render loop registered this frame; null for none.
    virtual Object* GetBuiltinRenderTarget(int /*type*/) { return nullptr; }

    // --- Super-sized screenshots ------------------------------------------------------------
    // Saves every camera's viewport rectangle.
    virtual void SaveCameraViewports() {}
    // Shifts every camera's projection by a sub-pixel offset in pixels.
    virtual void OffsetCameraProjections(float /*pixelX*/, float /*pixelY*/) {}
    // Restores the saved viewports and recomputes the projections.
    virtual void RestoreCameraViewports() {}

    // --- Light halos and lens flares ---------------------------------------------------------
    // Until the halo and flare managers exist a light gets no handle
    // (halo 0, flare -1) and so never updates or deletes one.
    virtual int AddHalo() { return 0; }
    virtual void UpdateHalo(int /*handle*/, const Vector3f& /*position*/, const ColorRGBAf& /*color*/, float /*size*/,
                            uint32_t /*layerMask*/) {}
    virtual void DeleteHalo(int /*handle*/) {}
    virtual int AddFlare() { return -1; }
    virtual void UpdateFlare(int /*handle*/, Object* /*flare*/, const Vector3f& /*point*/, bool /*directional*/,
                             float /*brightness*/, const ColorRGBAf& /*color*/, float /*fadeSpeed*/, uint32_t /*layerMask*/,
                             uint32_t /*ignoredLayerMask*/) {}
    virtual void DeleteFlare(int /*handle*/) {}
};

EngineServiceSlot<CameraServices>& GetCameraServicesSlot();
inline CameraServices& GetCameraServices()
{
    return GetCameraServicesSlot().Get();
}
