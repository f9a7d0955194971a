#pragma once

class Camera;

// Engine events a camera's rendering announces, with the camera: before each
// render (after it became the current camera, before OnPreRender), at the
// start of a standalone render, after a render whose flags do not keep the
// camera's intermediate renderers, once its scene is drawn (before
// OnPostRender, with the camera's matrices still set), after the render
// loop of a render without a replacement shader, and over the finished image
// after the final image filters of a render that runs the camera's callbacks
// (the screen-space GUI draws there). Modules and renderer kinds attach here
// instead of being called by name. Lists hold 20 callbacks, run in the order
// they were added; adding to a full list is reported and refused. Main
// thread only.
typedef void (*CameraEventCallback)(Camera& camera);

enum CameraEngineEvent
{
    kCameraEventBeforeCameraRender = 0,
    kCameraEventBeforeStandaloneRender,
    kCameraEventReleaseIntermediateRenderers, // after a render that does not keep them
    kCameraEventAfterSceneRender,
    kCameraEventAfterRenderLoop,
    kCameraEventAfterImageFilters,
    kCameraEngineEventCount
};

bool AddCameraEventCallback(CameraEngineEvent event, CameraEventCallback callback);
// Removes every entry equal to the callback.
void RemoveCameraEventCallback(CameraEngineEvent event, CameraEventCallback callback);
void RunCameraEventCallbacks(CameraEngineEvent event, Camera& camera);
// The callbacks an event holds; with a module, those added while its start
// ran ("": outside any module's start) (tests).
int GetCameraEventCallbackCount(CameraEngineEvent event);
int GetCameraEventCallbackCount(CameraEngineEvent event, const char* module);
// Empties every list (tests).
void ClearCameraEventCallbacks();
