// The cameras' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/LightSprites.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

#include <list>
#include <vector>

namespace
{
// Built-in render target 2 is the current camera's target texture.
const int kBuiltinTargetCameraTexture = 2;

// Answers the engine's camera requests by passing them to the camera manager, the current camera
// or the light sprite registry. The manager is looked up on each call because it exists only while
// the runtime is up; without it, calls that need it do nothing or return false or null. The
// viewport methods form a sequence over m_SavedCameras: save once, offset once per pass, then
// restore.
class CameraModuleServices : public CameraServices
{
public:
    void RenderOffscreenCameras() override
    {
        if (CameraManager* manager = GetCameraManagerPtr())
            manager->RenderOffscreenCameras();
    }
    void RenderCameras() override
    {
        if (CameraManager* manager = GetCameraManagerPtr())
            manager->RenderCameras();
    }
    int AddHalo() override { return GetLightSpriteRegistry().AddHalo(); }
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBAf& color, float size, uint32_t layerMask) override
    {
        GetLightSpriteRegistry().UpdateHalo(handle, position, color, size, layerMask);
    }
    void DeleteHalo(int handle) override { GetLightSpriteRegistry().DeleteHalo(handle); }
    int AddFlare() override { return GetLightSpriteRegistry().AddFlare(); }
    void UpdateFlare(int handle, Object* flare, const Vector3f& point, bool directional, float brightness,
                     const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask, uint32_t ignoredLayerMask) override
    {
        GetLightSpriteRegistry().UpdateFlare(handle, flare, point, directional, brightness, color, fadeSpeed, layerMask,
                                             ignoredLayerMask);
    }
    void DeleteFlare(int handle) override { GetLightSpriteRegistry().DeleteFlare(handle); }
    void SetWindowRect(const Rectf& rect) override
    {
        if (CameraManager* manager = GetCameraManagerPtr())
            manager->SetWindowRect(rect);
    }
    // When this returns false, out has not been written.
    bool GetWindowRect(Rectf& out) override
    {
        CameraManager* manager = GetCameraManagerPtr();
        if (manager == nullptr)
            return false;
        out = manager->GetWindowRect();
        return true;
    }
    // The window's size with its origin moved to zero: a window at (100, 50) of 800 by 600 gives
    // (0, 0, 800, 600).
    bool GetScreenRect(Rectf& out) override
    {
        Rectf window;
        if (!GetWindowRect(window))
            return false;
        out = Rectf(0.0f, 0.0f, window.width, window.height);
        return true;
    }
    bool GetCurrentCameraPixelRect(RectInt& out) override
    {
        Camera* camera = GetCurrentCamera();
        if (camera == nullptr)
            return false;
        out = camera->GetPixelRectRounded();
        return true;
    }
    bool GetGrabPassSource(GrabPassSource& out) override
    {
        Camera* camera = GetCurrentCamera();
        if (camera == nullptr)
            return false;
        const Rectf pixels = camera->GetPixelRect(true);
        out.pixelWidth = pixels.width;
        out.pixelHeight = pixels.height;
        // The grab area is rounded to whole pixels, while the pixel width and height above are
        // passed on as the camera gives them.
        const RectInt grab = RoundRectToPixels(camera->GetRenderTargetRect());
        out.grabX = grab.x;
        out.grabY = grab.y;
        out.grabWidth = grab.width;
        out.grabHeight = grab.height;
        out.hdr = camera->GetUsingHDR();
        return true;
    }
    bool GetBackBufferViewport(RectInt& out) override
    {
        CameraManager* manager = GetCameraManagerPtr();
        if (manager == nullptr || !IsGfxDevicePresent())
            return false;
        // The current camera stays set after its render ends, so GetIsRendering decides: during a
        // render the manager's pixel rect applies, otherwise the whole window.
        Camera* camera = manager->GetCurrentCamera();
        out = camera != nullptr && camera->GetIsRendering() ? manager->GetCurrentPixelRect()
                                                           : RoundRectToPixels(manager->GetWindowRect());
        // Done last so that both choices go through it. It needs the device, which is why a
        // missing one returns false above.
        FlipRectForRenderTarget(GetGfxDevice(), out);
        return true;
    }
    bool GetCurrentCameraWorldToCamera(Matrix4x4f& out) override
    {
        Camera* camera = GetCurrentCamera();
        // A camera that is merely left over as current does not count; the matrix is given only
        // during its render.
        if (camera == nullptr || !camera->GetIsRendering())
            return false;
        out = camera->GetWorldToCameraMatrix();
        return true;
    }
    // Null can mean that there is no current camera, or for the camera's texture that it draws to
    // the screen.
    Object* GetBuiltinRenderTarget(int type) override
    {
        Camera* camera = GetCurrentCamera();
        if (camera == nullptr)
            return nullptr;
        if (type == kBuiltinTargetCameraTexture)
            return camera->GetTargetTexture();
        return camera->GetRenderLoop().GetBuiltinTarget(type);
    }

    // Every pass shifts the projection each camera had when the capture began,
    // so the offsets never add up.
    void SaveCameraViewports() override
    {
        // Emptied before the manager is tested, so a save without a manager leaves no entries from
        // an earlier capture.
        m_SavedCameras.clear();
        CameraManager* manager = GetCameraManagerPtr();
        if (manager == nullptr)
            return;
        for (const std::list<int>* cameras : {&manager->GetOffScreenCameras(), &manager->GetOnScreenCameras()})
        {
            for (int id : *cameras)
            {
                if (Camera* camera = CameraFromID(id))
                    m_SavedCameras.push_back(SavedCamera{id, camera->GetNormalizedViewportRect(),
                                                         camera->GetProjectionMatrix(),
                                                         camera->IsImplicitProjectionMatrix()});
            }
        }
    }
    void OffsetCameraProjections(float pixelX, float pixelY) override
    {
        for (const SavedCamera& saved : m_SavedCameras)
        {
            Camera* camera = CameraFromID(saved.instanceID);
            if (camera == nullptr)
                continue;
            // Undoes the previous pass's shift first. It comes before the size test, so a camera
            // with an empty pixel rect is still left with its saved projection.
            RestoreProjection(*camera, saved);
            const Rectf pixels = camera->GetPixelRect();
            // Guards the divisions below against a zero width or height.
            if (pixels.width <= 0.0f || pixels.height <= 0.0f)
                continue;
            // Clip space runs from -1 to 1 across the width, so a pixel is 2 / width: at 800
            // pixels, an offset of 1 gives 0.0025.
            const float x = pixelX / (pixels.width * 0.5f);
            const float y = pixelY / (pixels.height * 0.5f);
            Matrix4x4f projection = camera->GetProjectionMatrix();
            if (camera->GetOrthographic())
            {
                // An orthographic projection has w = 1, so changing the translation moves the
                // image directly, here by -x and -y.
                projection[12] -= x;
                projection[13] -= y;
            }
            else
            {
                // In a perspective projection these elements are multiplied by view z and then
                // divided by w, which is -z. Adding x therefore moves the image by -x at any
                // depth, the same direction as in the orthographic case.
                projection[8] += x;
                projection[9] += y;
            }
            // This replaces a projection that was built from the camera's settings, which is why
            // the save also records whether it was implicit.
            camera->SetProjectionMatrix(projection);
        }
    }
    void RestoreCameraViewports() override
    {
        for (const SavedCamera& saved : m_SavedCameras)
        {
            if (Camera* camera = CameraFromID(saved.instanceID))
            {
                // The viewport goes back first, so a projection rebuilt from the camera's settings
                // is rebuilt with the restored viewport in place.
                camera->SetViewportRect(saved.viewport);
                RestoreProjection(*camera, saved);
            }
        }
        // With the list empty, a second restore or a late offset changes no camera.
        m_SavedCameras.clear();
    }

private:
    // One camera's state at the start of the capture. It holds the instance ID and not a pointer,
    // so a camera destroyed between passes is skipped.
    struct SavedCamera
    {
        int instanceID;
        Rectf viewport;
        Matrix4x4f projection;
        bool implicitProjection;
    };
    std::vector<SavedCamera> m_SavedCameras;

    static Camera* CameraFromID(int instanceID) { return ObjectCast<Camera>(Object::IDToPointer(instanceID)); }
    // An implicit projection is rebuilt from the camera's settings; a script-set one comes back as it was.
    static void RestoreProjection(Camera& camera, const SavedCamera& saved)
    {
        if (saved.implicitProjection)
            camera.ResetProjectionMatrix();
        else
            camera.SetProjectionMatrix(saved.projection);
    }
    // Null both without a manager and when the current camera no longer exists.
    static Camera* GetCurrentCamera()
    {
        CameraManager* manager = GetCameraManagerPtr();
        return manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    }
};

// The slot is given this object's address, so it has static lifetime.
CameraModuleServices s_CameraModuleServices;
}

namespace
{
const int kCameraClasses[] = {ClassID_Camera};

// Only registers the manager's create and destroy functions; the manager does not exist until the
// runtime starts. The services can be installed before that because they test for a null manager.
void StartCamera()
{
    OverrideRegisterClassFunction(ClassID_Camera, &RegisterClass_Camera, &InitializeClass_Camera);
    AddRuntimeInitializeAndCleanup(CreateCameraManager, DestroyCameraManager);
    GetCameraServicesSlot().Install(&s_CameraModuleServices);
}

// Undoes StartCamera in reverse order: the services are withdrawn before the manager's functions
// and the class registration go.
void StopCamera()
{
    GetCameraServicesSlot().Uninstall(&s_CameraModuleServices);
    RemoveRuntimeInitializeAndCleanup(CreateCameraManager, DestroyCameraManager);
    RemoveRegisterClassOverrides(kCameraClasses, sizeof(kCameraClasses) / sizeof(kCameraClasses[0]));
}
}

// Passes on the module's name with its start and stop functions, and calls neither itself.
void RegisterEngineModule_Camera()
{
    DeclareEngineModule({"Camera", &StartCamera, &StopCamera});
}
