/*
 * Keeps one fixed-size callback list per camera event and runs a list when its event is announced.
 * The event serves directly as the array index, so each function that takes one checks it first:
 * an event out of range adds, removes and runs nothing, and counts as 0.
 */
#include "Runtime/Camera/CameraEventHooks.h"

#include "Runtime/Core/Utilities/Containers/CallbackArray.h"

namespace
{
enum
{
    kCameraEventCapacity = 20
};

CallbackArray<CameraEventCallback, kCameraEventCapacity> s_CameraEvents[kCameraEngineEventCount];

// Indexed by CameraEngineEvent, so the names must stay in the order of the enum.
const char* const kCameraEventNames[kCameraEngineEventCount] = {"BeforeCameraRender", "BeforeStandaloneRender",
                                                             "ReleaseIntermediateRenderers", "AfterSceneRender",
                                                             "AfterRenderLoop", "AfterImageFilters"};

// The count itself is refused: with six events, 5 passes and 6 does not.
bool IsValidCameraEvent(CameraEngineEvent event)
{
    return event >= 0 && event < kCameraEngineEventCount;
}
}

bool AddCameraEventCallback(CameraEngineEvent event, CameraEventCallback callback)
{
    return IsValidCameraEvent(event) && s_CameraEvents[event].Add(callback, kCameraEventNames[event]);
}

void RemoveCameraEventCallback(CameraEngineEvent event, CameraEventCallback callback)
{
    if (IsValidCameraEvent(event))
        s_CameraEvents[event].Remove(callback);
}

void RunCameraEventCallbacks(CameraEngineEvent event, Camera& camera)
{
    if (!IsValidCameraEvent(event))
        return;
    s_CameraEvents[event].Run(camera);
}

int GetCameraEventCallbackCount(CameraEngineEvent event)
{
    return IsValidCameraEvent(event) ? s_CameraEvents[event].Size() : 0;
}

int GetCameraEventCallbackCount(CameraEngineEvent event, const char* module)
{
    return IsValidCameraEvent(event) ? s_CameraEvents[event].SizeOwnedBy(module) : 0;
}

void ClearCameraEventCallbacks()
{
    for (auto& callbacks : s_CameraEvents)
        callbacks.Clear();
}
