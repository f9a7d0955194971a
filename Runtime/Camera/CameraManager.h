#pragma once
#include <list>
#include <map>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Startup/EngineService.h"

class Camera;
struct CameraCullingResults;
struct RectInt;
namespace Glintor { class PropertySheet; }

// Something the forward loop draws between its queue entries once it
// reaches the renderable's queue (halos, projectors).
class Renderable
{
public:
    virtual ~Renderable() {}
    virtual void RenderRenderable(CameraCullingResults& cullResults, Glintor::PropertySheet* passContext) = 0;
};

// Runs after the off-screen cameras each frame (the realtime reflection
// probes render there); installed by the area that owns the probes.
typedef void (*CameraFrameStepFunction)();
EngineHookSlot<CameraFrameStepFunction>& GetAfterOffscreenCamerasHook();

// By render queue; renderables of one queue in the order they were added.
typedef std::multimap<int, Renderable*> RenderableMap;

// The render manager: every enabled camera sits in one of two lists sorted
// by depth (cameras of equal depth keep the order they were added in):
// cameras that draw into a render texture, rendered first each frame, and
// cameras that draw to the screen. Lists hold instance IDs; a walk skips a
// camera that no longer exists. Adds and removes requested while a list is
// walked wait until the walk ends, then apply: removes first, then adds.
// Main thread only.
class CameraManager
{
public:
    CameraManager();

    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    void RenderOffscreenCameras();
    void RenderCameras();

    // Stores the window rect and tells the on-screen cameras.
    void SetWindowRect(const Rectf& rect);
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    RectInt GetCurrentPixelRect() const;
    void SetCurrentPixelRect(const RectInt& rect);

    // The camera culling or rendering now (kept after the frame); null when
    // it no longer exists.
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);

    // A renderable is added once; removing one that is not there does nothing.
    void AddRenderable(Renderable& renderable, int queue);
    void RemoveRenderable(Renderable& renderable);
    const RenderableMap& GetRenderables() const { return m_Renderables; }

    bool IsInsideRenderOrCull() const { return m_InsideRenderOrCull; }
    const std::list<int>& GetOnScreenCameras() const { return m_OnScreenCameras; }
    const std::list<int>& GetOffScreenCameras() const { return m_OffScreenCameras; }

private:
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    void ApplyPendingChanges();
    // Culls and renders one camera of a walk (enabled cameras only).
    void CullAndRender(Camera& camera);

    int m_CurrentCamera; // instance ID, 0 for none
    std::list<int> m_OnScreenCameras;
    std::list<int> m_OffScreenCameras;
    std::list<int> m_CamerasToAdd;
    std::list<int> m_CamerasToRemove;
    bool m_InsideRenderOrCull;
    Rectf m_WindowRect;
    int m_CurrentPixelRect[4]; // x, y, width, height
    RenderableMap m_Renderables;
};

// Made at runtime start-up, destroyed at shutdown; null outside that span.
CameraManager& GetCameraManager();
CameraManager* GetCameraManagerPtr();
void CreateCameraManager();
void DestroyCameraManager();
