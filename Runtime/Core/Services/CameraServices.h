#pragma once
#include "Runtime/Core/Startup/EngineService.h"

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
};

EngineServiceSlot<CameraServices>& GetCameraServicesSlot();
inline CameraServices& GetCameraServices()
{
    return GetCameraServicesSlot().Get();
}
