/*
 * Holds the cameras by instance ID in two depth-sorted lists and walks them to cull and render.
 * During a walk m_InsideRenderOrCull makes AddCamera and RemoveCamera queue their requests, since
 * erasing from a std::list under the loop could invalidate its iterator. ApplyPendingChanges then
 * replays the queues through the same two methods. The manager also keeps the current camera, the
 * window and pixel rects and the renderables.
 */
#include "Runtime/Camera/CameraManager.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

namespace
{
CameraManager* s_CameraManager = nullptr;

Camera* CameraFromID(int instanceID)
{
    return ObjectCast<Camera>(Object::IDToPointer(instanceID));
}

// Removes each equal entry and does nothing when there is none, so callers need not look first.
void RemoveID(std::list<int>& list, int instanceID)
{
    list.remove(instanceID);
}
}

CameraManager::CameraManager()
    : m_CurrentCamera(0)
    , m_InsideRenderOrCull(false)
    , m_WindowRect(0.0f, 0.0f, 128.0f, 128.0f)
    , m_CurrentPixelRect{0, 0, 128, 128}
{
}

RectInt CameraManager::GetCurrentPixelRect() const
{
    return RectInt(m_CurrentPixelRect[0], m_CurrentPixelRect[1], m_CurrentPixelRect[2], m_CurrentPixelRect[3]);
}

void CameraManager::SetCurrentPixelRect(const RectInt& rect)
{
    m_CurrentPixelRect[0] = rect.x;
    m_CurrentPixelRect[1] = rect.y;
    m_CurrentPixelRect[2] = rect.width;
    m_CurrentPixelRect[3] = rect.height;
}

void CameraManager::AddCamera(Camera& camera)
{
    const int id = camera.GetInstanceID();
    if (m_InsideRenderOrCull)
    {
        // The later request wins: an add cancels a waiting remove. Queuing the same camera twice
        // still lists it once, because the replay takes the ID out before inserting it.
        RemoveID(m_CamerasToRemove, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    // Taking the ID out everywhere first makes a repeated add a move: a camera whose depth or
    // target changed lands in its new place and never sits in both lists.
    RemoveID(m_CamerasToAdd, id);
    RemoveID(m_CamerasToRemove, id);
    RemoveID(m_OnScreenCameras, id);
    RemoveID(m_OffScreenCameras, id);

    std::list<int>& list = camera.GetTargetTexture() != nullptr ? m_OffScreenCameras : m_OnScreenCameras;
    // Before the first camera of strictly greater depth: equal depths keep their order.
    std::list<int>::iterator at = list.begin();
    // With depths 0, 1, 1, 2 in the list, a new camera of depth 1 goes in before the 2. IDs whose
    // camera is gone are stepped over.
    for (; at != list.end(); ++at)
    {
        Camera* other = CameraFromID(*at);
        if (other != nullptr && other->GetDepth() > camera.GetDepth())
            break;
    }
    list.insert(at, id);
}

void CameraManager::RemoveCamera(Camera& camera)
{
    const int id = camera.GetInstanceID();
    RemoveID(m_CamerasToAdd, id);
    RemoveID(m_CamerasToRemove, id);
    if (m_InsideRenderOrCull)
    {
        m_CamerasToRemove.push_back(id);
    }
    else
    {
        RemoveID(m_OnScreenCameras, id);
        RemoveID(m_OffScreenCameras, id);
    }
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_OnScreenCameras.empty() ? 0 : m_OnScreenCameras.front();
}

void CameraManager::ApplyPendingChanges()
{
    std::list<int> removes;
    // Swapped into a local list because RemoveCamera edits m_CamerasToRemove, which must not
    // change under this loop.
    removes.swap(m_CamerasToRemove);
    for (int id : removes)
    {
        if (Camera* camera = CameraFromID(id))
            RemoveCamera(*camera);
        else
        {
            // The object is gone, so RemoveCamera cannot be called; its ID is taken out directly.
            RemoveID(m_OnScreenCameras, id);
            RemoveID(m_OffScreenCameras, id);
        }
    }
    std::list<int> adds;
    adds.swap(m_CamerasToAdd);
    for (int id : adds)
    {
        if (Camera* camera = CameraFromID(id))
            AddCamera(*camera);
    }
}

// A stereo camera goes to RenderStereo without a cull here; for others the results live for this
// one camera only.
void CameraManager::CullAndRender(Camera& camera)
{
    if (camera.GetStereoEnabled())
    {
        camera.RenderStereo(kRenderFlagSetRenderTarget);
        return;
    }
    CameraCullingResults results;
    if (camera.GetEnabled())
        camera.Cull(results);
    // A cull callback may have disabled it.
    if (camera.GetEnabled())
        camera.Render(results, GetShaderServices().GetGlobalProperties(), kRenderFlagSetRenderTarget);
}

ORVIX_DEFINE_HOOK_SLOT(AfterOffscreenCameras, CameraFrameStepFunction)

void CameraManager::RenderOffscreenCameras()
{
    m_InsideRenderOrCull = true;
    // Put back after the walk, so a pixel rect left by an off-screen camera does not outlast it.
    const RectInt savedPixelRect = GetCurrentPixelRect();
    for (int id : m_OffScreenCameras)
    {
        Camera* camera = CameraFromID(id);
        m_CurrentCamera = camera != nullptr ? id : 0;
        if (camera != nullptr)
            CullAndRender(*camera);
    }
    SetCurrentPixelRect(savedPixelRect);
    // Must drop before ApplyPendingChanges, or the replayed calls would only queue themselves
    // again.
    m_InsideRenderOrCull = false;
    ApplyPendingChanges();
    // Runs with the flag down, so cameras the hook adds or removes change the lists at once.
    if (const CameraFrameStepFunction afterOffscreen = GetAfterOffscreenCamerasHook().Get())
        afterOffscreen();
}

void CameraManager::RenderCameras()
{
    m_InsideRenderOrCull = true;
    for (int id : m_OnScreenCameras)
    {
        Camera* camera = CameraFromID(id);
        // Only display 0 is active on this platform.
        if (camera == nullptr || camera->GetTargetDisplay() != 0)
            continue;
        m_CurrentCamera = id;
        CullAndRender(*camera);
    }
    m_InsideRenderOrCull = false;
    ApplyPendingChanges();
}

void CameraManager::SetWindowRect(const Rectf& rect)
{
    // Stored before the cameras are told, so one that asks for the window rect gets the new one.
    m_WindowRect = rect;
    for (int id : m_OnScreenCameras)
    {
        if (Camera* camera = CameraFromID(id))
            camera->WindowSizeHasChanged();
    }
}

Camera* CameraManager::GetCurrentCamera() const
{
    // Looked up from the ID on each call, so a destroyed camera gives null and not a stale
    // pointer.
    return CameraFromID(m_CurrentCamera);
}

void CameraManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}

// Adding again moves the renderable to the given queue, behind those already there. The map does
// not own it, so it must be removed before it is destroyed.
void CameraManager::AddRenderable(Renderable& renderable, int queue)
{
    RemoveRenderable(renderable);
    m_Renderables.insert(RenderableMap::value_type(queue, &renderable));
}

void CameraManager::RemoveRenderable(Renderable& renderable)
{
    for (RenderableMap::iterator it = m_Renderables.begin(); it != m_Renderables.end(); ++it)
    {
        if (it->second == &renderable)
        {
            m_Renderables.erase(it);
            // One match is enough, as AddRenderable keeps at most one entry per renderable; the
            // erased iterator must not be advanced.
            return;
        }
    }
}

// Valid only between CreateCameraManager and DestroyCameraManager; code that may run outside that
// span has to test GetCameraManagerPtr.
CameraManager& GetCameraManager()
{
    return *s_CameraManager;
}

CameraManager* GetCameraManagerPtr()
{
    return s_CameraManager;
}

void CreateCameraManager()
{
    if (s_CameraManager == nullptr)
        s_CameraManager = new CameraManager();
}

void DestroyCameraManager()
{
    delete s_CameraManager;
    s_CameraManager = nullptr;
}
