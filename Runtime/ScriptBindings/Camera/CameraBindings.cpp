// Internal calls of OrvixEngine.Camera.

#include <cmath>
#include <cstring>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderingCommandBuffer.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/GameObjectLookup.h"
#include "Runtime/Scene/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/Camera/ScriptingRenderHandles.h"

namespace
{
// The ray queries' receiver check.
Camera* CameraOrRaise(ScriptingObjectPtr self)
{
    return NativeOrRaise<Camera>(self);
}

// The lists in the order scripts see them: on-screen cameras, then off-screen ones.
size_t CountRegisteredCameras()
{
    CameraManager* manager = GetCameraManagerPtr();
    return manager != nullptr ? manager->GetOnScreenCameras().size() + manager->GetOffScreenCameras().size() : 0;
}

// Fills from index 0 and nulls the rest; the number of cameras written.
int FillCameraArray(ScriptingArrayPtr array)
{
    CameraManager* manager = GetCameraManagerPtr();
    const size_t length = GetScriptingArrayLength(array);
    size_t index = 0;
    if (manager != nullptr)
    {
        const std::list<int>* lists[2] = {&manager->GetOnScreenCameras(), &manager->GetOffScreenCameras()};
        for (const std::list<int>* list : lists)
        {
            for (int id : *list)
            {
                if (index < length)
                    ScriptingArraySetObject(array, index, InstanceIDToScriptingObject(id));
                ++index;
            }
        }
    }
    for (size_t i = index; i < length; ++i)
        ScriptingArraySetObject(array, i, nullptr);
    return static_cast<int>(index);
}

// No physics module registers a ray service yet: nothing is ever hit. The
// argument checks still run first.
ScriptingObjectPtr CameraRaycast(ScriptingObjectPtr self, const CameraRay& ray, float distance)
{
    if (distance < 1.1920929e-7f || Magnitude(ray.direction) <= 0.00001f)
        return nullptr;
    CameraOrRaise(self);
    return nullptr;
}

// The instance ID of a script's shader argument; 0 for null or a shader that is gone.
int ShaderArgumentInstanceID(ScriptingObjectPtr shader)
{
    Object* object = shader != nullptr ? ScriptingObjectToObject(shader) : nullptr;
    return object != nullptr && object->IsDerivedFrom(ClassID_Shader) ? object->GetInstanceID() : 0;
}

const char* const kUnknownRenderBufferMessage = "Camera.SetTargetBuffers was given a RenderBuffer whose surface does not exist.";

// Sets the targets after checking every script buffer against its owner.
void SetCameraTargetBuffers(ScriptingObjectPtr self, const RenderBufferHandle* colors, int count,
                            const RenderBufferHandle& depth)
{
    for (int i = 0; i < count; ++i)
    {
        if (!IsKnownRenderBuffer(colors[i]))
        {
            ErrorString(kUnknownRenderBufferMessage);
            return;
        }
    }
    if (!IsKnownRenderBuffer(depth))
    {
        ErrorString(kUnknownRenderBufferMessage);
        return;
    }
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->SetTargetBuffers(colors, count, depth);
}

bool RenderCameraToCubemap(ScriptingObjectPtr self, ScriptingObjectPtr cubemap, int faceMask)
{
    Object* texture = cubemap != nullptr ? ScriptingObjectToObject(cubemap) : nullptr;
    if (texture == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return false;
    }
    Camera* camera = NativeOrRaise<Camera>(self);
    return camera != nullptr && camera->RenderToCubemap(texture, faceMask);
}

float SignOrZero(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}
}

// --- Plain settings ---------------------------------------------------------------------------

ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropFieldOfView, float, native->GetFov())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropFieldOfView, float, native->SetFov(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropNearClipPlane, float, native->GetNear())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropNearClipPlane, float, native->SetNear(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropFarClipPlane, float, native->GetFar())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropFarClipPlane, float, native->SetFar(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropOrthographicSize, float, native->GetOrthographicSize())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropOrthographicSize, float, native->SetOrthographicSize(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropOrthographic, bool, native->GetOrthographic())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropOrthographic, bool, native->SetOrthographic(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropAspect, float, native->GetAspect())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropAspect, float, native->SetAspect(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropDepth, float, native->GetDepth())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropDepth, float, native->SetDepth(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropRenderingPath, int, native->GetRenderingPath())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropRenderingPath, int, native->SetRenderingPath(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropActualRenderingPath, int, native->CalculateRenderingPath())
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropHdr, bool, native->CalculateUsingHDR())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropHdr, bool, native->SetHDR(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropTransparencySortMode, int, native->GetTransparencySortMode())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropTransparencySortMode, int, native->SetTransparencySortMode(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropClearFlags, int, static_cast<int>(native->GetClearFlags()))
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropClearFlags, int, native->SetClearFlags(static_cast<uint32_t>(value)))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropUseOcclusionCulling, bool, native->GetUseOcclusionCulling())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropUseOcclusionCulling, bool, native->SetUseOcclusionCulling(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropDepthTextureMode, int, native->GetDepthTextureMode())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropDepthTextureMode, int, native->SetDepthTextureMode(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropClearStencilAfterLightingPass, bool,
                  native->GetClearStencilAfterLightingPass())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropClearStencilAfterLightingPass, bool,
                  native->SetClearStencilAfterLightingPass(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropCullingMask, int, static_cast<int>(native->GetCullingMask()))
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropCullingMask, int, native->SetCullingMask(static_cast<uint32_t>(value)))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropEventMask, int, static_cast<int>(native->GetEventMask()))
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropEventMask, int, native->SetEventMask(static_cast<uint32_t>(value)))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropLayerCullSpherical, bool, native->GetLayerCullSpherical())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropLayerCullSpherical, bool, native->SetLayerCullSpherical(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropPixelWidth, int, native->GetPixelWidth())
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropPixelHeight, int, native->GetPixelHeight())
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropTargetDisplay, int, static_cast<int>(native->GetTargetDisplay()))
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropTargetDisplay, int,
                  native->SetTargetDisplay(static_cast<uint32_t>(value)))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropStereoEnabled, bool, native->GetStereoEnabled())
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropStereoSeparation, float, native->GetStereoSeparation())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropStereoSeparation, float, native->SetStereoSeparation(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropStereoConvergence, float, native->GetStereoConvergence())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropStereoConvergence, float, native->SetStereoConvergence(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropTargetTexture, ScriptingObjectPtr,
                  ObjectToScriptingObject(native->GetTargetTexture()))

void Camera_Set_Custom_PropTargetTexture(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
    {
        Object* texture = value != nullptr ? ScriptingObjectToObject(value) : nullptr;
        camera->SetTargetTexture(IsRenderTextureObject(texture) ? texture : nullptr);
    }
}

void Camera_CUSTOM_SetTargetBuffersImpl(ScriptingObjectPtr self, const RenderBufferHandle& color,
                                        const RenderBufferHandle& depth)
{
    SetCameraTargetBuffers(self, &color, 1, depth);
}

void Camera_CUSTOM_SetTargetBuffersMRTImpl(ScriptingObjectPtr self, ScriptingArrayPtr colors, const RenderBufferHandle& depth)
{
    const size_t count = colors != nullptr ? GetScriptingArrayLength(colors) : 0;
    if (count < 1 || count > kMaxCameraColorTargets)
    {
        ErrorString("Invalid color buffer count for SetTargetBuffers");
        return;
    }
    RenderBufferHandle handles[kMaxCameraColorTargets];
    for (size_t i = 0; i < count; ++i)
        memcpy(&handles[i], GetScriptingArrayElementPtr(colors, i, sizeof(RenderBufferHandle)), sizeof(RenderBufferHandle));
    SetCameraTargetBuffers(self, handles, static_cast<int>(count), depth);
}

ScriptingArrayPtr Camera_Get_Custom_PropLayerCullDistances(ScriptingObjectPtr self)
{
    Camera* camera = NativeOrRaise<Camera>(self);
    if (camera == nullptr)
        return nullptr;
    ScriptingArrayPtr array = ScriptingArrayNew(reinterpret_cast<ScriptingClassPtr>(mono_get_single_class()), sizeof(float),
                                                kCameraLayerCount);
    void* data = GetScriptingArrayElementPtr(array, 0, sizeof(float));
    if (data != nullptr)
        memcpy(data, camera->GetLayerCullDistances(), kCameraLayerCount * sizeof(float));
    return array;
}

void Camera_Set_Custom_PropLayerCullDistances(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    if (value == nullptr)
    {
        RaiseNullException("(null)");
        return;
    }
    if (GetScriptingArrayLength(value) != kCameraLayerCount)
    {
        RaiseOrvixException(" Array needs to contain exactly 32 floats for layerCullDistances.");
        return;
    }
    if (Camera* camera = NativeOrRaise<Camera>(self))
    {
        float distances[kCameraLayerCount];
        memcpy(distances, GetScriptingArrayElementPtr(value, 0, sizeof(float)), sizeof(distances));
        camera->SetLayerCullDistances(distances);
    }
}

// --- Value types by reference -------------------------------------------------------------------

void Camera_CUSTOM_INTERNAL_get_backgroundColor(ScriptingObjectPtr self, ColorRGBAf& out)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        out = camera->GetBackgroundColor();
}

void Camera_CUSTOM_INTERNAL_set_backgroundColor(ScriptingObjectPtr self, const ColorRGBAf& value)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->SetBackgroundColor(value);
}

void Camera_CUSTOM_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf& out)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        out = camera->GetNormalizedViewportRect();
}

void Camera_CUSTOM_INTERNAL_set_rect(ScriptingObjectPtr self, const Rectf& value)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->SetViewportRect(value);
}

void Camera_CUSTOM_INTERNAL_get_pixelRect(ScriptingObjectPtr self, Rectf& out)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        out = camera->GetPixelRect(true);
}

void Camera_CUSTOM_INTERNAL_set_pixelRect(ScriptingObjectPtr self, const Rectf& value)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->SetPixelRect(value);
}

void Camera_CUSTOM_INTERNAL_get_cameraToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f& out)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        out = camera->GetCameraToWorldMatrix();
}

void Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix(ScriptingObjectPtr self, Matrix4x4f& out)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        out = camera->GetWorldToCameraMatrix();
}

void Camera_CUSTOM_INTERNAL_set_worldToCameraMatrix(ScriptingObjectPtr self, const Matrix4x4f& value)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->SetWorldToCameraMatrix(value);
}

void Camera_CUSTOM_INTERNAL_get_projectionMatrix(ScriptingObjectPtr self, Matrix4x4f& out)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        out = camera->GetProjectionMatrix();
}

void Camera_CUSTOM_INTERNAL_set_projectionMatrix(ScriptingObjectPtr self, const Matrix4x4f& value)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->SetProjectionMatrix(value);
}

void Camera_CUSTOM_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector3f& out)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        out = camera->GetVelocity();
}

// --- Resets -----------------------------------------------------------------------------------

void Camera_CUSTOM_INTERNAL_CALL_ResetWorldToCameraMatrix(ScriptingObjectPtr self)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->ResetWorldToCameraMatrix();
}

void Camera_CUSTOM_INTERNAL_CALL_ResetProjectionMatrix(ScriptingObjectPtr self)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->ResetProjectionMatrix();
}

void Camera_CUSTOM_INTERNAL_CALL_ResetAspect(ScriptingObjectPtr self)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->ResetAspect();
}

void Camera_CUSTOM_INTERNAL_CALL_ResetReplacementShader(ScriptingObjectPtr self)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->ResetReplacementShader();
}

// --- Conversions ------------------------------------------------------------------------------

#define ORVIX_CAMERA_POINT_CALL(Name)                                                          \
    Vector3f Camera_CUSTOM_INTERNAL_CALL_##Name(ScriptingObjectPtr self, const Vector3f& point) \
    {                                                                                          \
        Camera* camera = NativeOrRaise<Camera>(self);                                                  \
        return camera != nullptr ? camera->Name(point) : Vector3f(0.0f, 0.0f, 0.0f);           \
    }
ORVIX_CAMERA_POINT_CALL(WorldToScreenPoint)
ORVIX_CAMERA_POINT_CALL(WorldToViewportPoint)
ORVIX_CAMERA_POINT_CALL(ViewportToWorldPoint)
ORVIX_CAMERA_POINT_CALL(ScreenToWorldPoint)
ORVIX_CAMERA_POINT_CALL(ScreenToViewportPoint)
ORVIX_CAMERA_POINT_CALL(ViewportToScreenPoint)
#undef ORVIX_CAMERA_POINT_CALL

// The rays take x and y of the point only.
CameraRay Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay(ScriptingObjectPtr self, const Vector3f& point)
{
    Camera* camera = NativeOrRaise<Camera>(self);
    if (camera == nullptr)
        return CameraRay{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    return camera->ViewportPointToRay(Vector3f(point.x, point.y, 0.0f));
}

CameraRay Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(ScriptingObjectPtr self, const Vector3f& point)
{
    Camera* camera = NativeOrRaise<Camera>(self);
    if (camera == nullptr)
        return CameraRay{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    return camera->ScreenPointToRay(Vector3f(point.x, point.y, 0.0f));
}

// The projection with its near plane replaced by the camera-space clip plane.
Matrix4x4f Camera_CUSTOM_INTERNAL_CALL_CalculateObliqueMatrix(ScriptingObjectPtr self, const Vector4f& clipPlane)
{
    Camera* camera = NativeOrRaise<Camera>(self);
    if (camera == nullptr)
        return Matrix4x4f();
    const Matrix4x4f& projection = camera->GetProjectionMatrix();
    Matrix4x4f result = projection;
    Matrix4x4f inverse;
    Matrix4x4f::Invert(projection, inverse);
    const float corner[4] = {SignOrZero(clipPlane.x), SignOrZero(clipPlane.y), 1.0f, 1.0f};
    float q[4];
    for (int row = 0; row < 4; ++row)
        q[row] = inverse[row] * corner[0] + inverse[4 + row] * corner[1] + inverse[8 + row] * corner[2] +
                 inverse[12 + row] * corner[3];
    const float plane[4] = {clipPlane.x, clipPlane.y, clipPlane.z, clipPlane.w};
    const float dot = plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3] * q[3];
    const float k = 2.0f / dot;
    for (int column = 0; column < 4; ++column)
        result[column * 4 + 2] = plane[column] * k - projection[column * 4 + 3];
    return result;
}

// --- Camera lists -----------------------------------------------------------------------------

ScriptingObjectPtr Camera_Get_Custom_PropMain()
{
    return ObjectToScriptingObject(FindMainCamera());
}

ScriptingObjectPtr Camera_Get_Custom_PropCurrent()
{
    CameraManager* manager = GetCameraManagerPtr();
    return manager != nullptr ? ObjectToScriptingObject(manager->GetCurrentCamera()) : nullptr;
}

int Camera_Get_Custom_PropAllCamerasCount()
{
    return static_cast<int>(CountRegisteredCameras());
}

ScriptingArrayPtr Camera_Get_Custom_PropAllCameras()
{
    ScriptingArrayPtr array = ScriptingArrayNew(GetScriptingClassOfClassID(ClassID_Camera), sizeof(ScriptingObjectPtr),
                                                CountRegisteredCameras());
    if (array != nullptr)
        FillCameraArray(array);
    return array;
}

int Camera_CUSTOM_GetAllCameras(ScriptingArrayPtr cameras)
{
    if (cameras == nullptr)
    {
        RaiseNullException("(null)");
        return 0;
    }
    if (GetScriptingArrayLength(cameras) < CountRegisteredCameras())
    {
        RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                               "Camera.allCamerasCount to get the needed size.");
        return 0;
    }
    return FillCameraArray(cameras);
}

int Camera_Get_Custom_PropPreviewCullingLayer()
{
    return 31;
}

void Camera_CUSTOM_SetupCurrent(ScriptingObjectPtr cur)
{
    Object* object = cur != nullptr ? ScriptingObjectToObject(cur) : nullptr;
    if (object != nullptr && object->IsDerivedFrom(ClassID_Camera))
    {
        static_cast<Camera*>(object)->SetupCurrent(nullptr);
        return;
    }
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->SetCurrentCamera(nullptr);
    if (IsGfxDevicePresent())
        MakeBackBufferActive(GetGfxDevice());
}

// --- Rendering --------------------------------------------------------------------------------

void Camera_CUSTOM_Render(ScriptingObjectPtr self)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->StandaloneRender(kRenderFlagSetRenderTarget);
}

void Camera_CUSTOM_RenderWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader, ScriptingStringPtr replacementTag)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->StandaloneRender(kRenderFlagSetRenderTarget, ShaderArgumentInstanceID(shader),
                                 ScriptingStringToUtf8(replacementTag).c_str());
}

void Camera_CUSTOM_SetReplacementShader(ScriptingObjectPtr self, ScriptingObjectPtr shader, ScriptingStringPtr replacementTag)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->SetReplacementShader(ShaderArgumentInstanceID(shader), ScriptingStringToUtf8(replacementTag).c_str());
}

bool Camera_CUSTOM_Internal_RenderToCubemapRT(ScriptingObjectPtr self, ScriptingObjectPtr cubemap, int faceMask)
{
    return RenderCameraToCubemap(self, cubemap, faceMask);
}

bool Camera_CUSTOM_Internal_RenderToCubemapTexture(ScriptingObjectPtr self, ScriptingObjectPtr cubemap, int faceMask)
{
    return RenderCameraToCubemap(self, cubemap, faceMask);
}

void Camera_CUSTOM_RenderDontRestore(ScriptingObjectPtr self)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->StandaloneRender(kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState);
}

void Camera_CUSTOM_CopyFrom(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    Object* source = other != nullptr ? ScriptingObjectToObject(other) : nullptr;
    if (source == nullptr || !source->IsDerivedFrom(ClassID_Camera))
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->CopyFrom(*static_cast<Camera*>(source));
}

bool Camera_CUSTOM_IsFiltered(ScriptingObjectPtr /*self*/, ScriptingObjectPtr /*go*/)
{
    return true;
}

// --- Command buffers ------------------------------------------------------------------------------

void Camera_CUSTOM_AddCommandBuffer(ScriptingObjectPtr self, int cameraEvent, ScriptingObjectPtr buffer)
{
    Camera* camera = NativeOrRaise<Camera>(self);
    if (camera == nullptr)
        return;
    if (RenderingCommandBuffer* native = CommandBufferOrRaise(buffer))
        camera->GetCommandBuffers().Add(cameraEvent, native);
}

void Camera_CUSTOM_RemoveCommandBuffer(ScriptingObjectPtr self, int cameraEvent, ScriptingObjectPtr buffer)
{
    Camera* camera = NativeOrRaise<Camera>(self);
    if (camera == nullptr)
        return;
    if (RenderingCommandBuffer* native = CommandBufferOrRaise(buffer))
        camera->GetCommandBuffers().Remove(cameraEvent, native);
}

void Camera_CUSTOM_RemoveCommandBuffers(ScriptingObjectPtr self, int cameraEvent)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->GetCommandBuffers().RemoveAll(cameraEvent);
}

void Camera_CUSTOM_RemoveAllCommandBuffers(ScriptingObjectPtr self)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->GetCommandBuffers().RemoveAll();
}

// New handles, each holding a reference of its own.
ScriptingArrayPtr Camera_CUSTOM_GetCommandBuffers(ScriptingObjectPtr self, int cameraEvent)
{
    Camera* camera = NativeOrRaise<Camera>(self);
    if (camera == nullptr)
        return nullptr;
    ScriptingClassPtr bufferClass = GetCommandBufferClass();
    if (bufferClass == nullptr)
        return nullptr;
    const CameraCommandBuffers& lists = camera->GetCommandBuffers();
    const int count = lists.GetCount(cameraEvent);
    ScriptingArrayPtr array = ScriptingArrayNew(bufferClass, sizeof(ScriptingObjectPtr), count);
    if (array == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
        ScriptingArraySetObject(array, i, CreateCommandBufferObject(lists.Get(cameraEvent, i)));
    return array;
}

ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropCommandBufferCount, int, native->GetCommandBuffers().GetCount())

// --- Picking ------------------------------------------------------------------------------------

ScriptingObjectPtr Camera_CUSTOM_INTERNAL_CALL_RaycastTry(ScriptingObjectPtr self, const CameraRay& ray, float distance,
                                                          int /*layerMask*/)
{
    return CameraRaycast(self, ray, distance);
}

ScriptingObjectPtr Camera_CUSTOM_INTERNAL_CALL_RaycastTry2D(ScriptingObjectPtr self, const CameraRay& ray, float distance,
                                                            int /*layerMask*/)
{
    return CameraRaycast(self, ray, distance);
}

// --- Registration -----------------------------------------------------------------------------

#define ORVIX_CAMERA_PROPERTY(managed, Native)                                                          \
    BindInternalCall("OrvixEngine.Camera::get_" managed, &Camera_Get_Custom_Prop##Native), \
    BindInternalCall("OrvixEngine.Camera::set_" managed, &Camera_Set_Custom_Prop##Native)
#define ORVIX_CAMERA_GET(managed, Native) \
    BindInternalCall("OrvixEngine.Camera::get_" managed, &Camera_Get_Custom_Prop##Native)
#define ORVIX_CAMERA_CALL(managed, Native) \
    BindInternalCall("OrvixEngine.Camera::" managed, &Camera_CUSTOM_##Native)

void RegisterInternalCalls_OrvixEngineCamera()
{
    static const InternalCallEntry kEntries[] = {
        ORVIX_CAMERA_PROPERTY("fieldOfView", FieldOfView),
        ORVIX_CAMERA_PROPERTY("nearClipPlane", NearClipPlane),
        ORVIX_CAMERA_PROPERTY("farClipPlane", FarClipPlane),
        ORVIX_CAMERA_PROPERTY("orthographicSize", OrthographicSize),
        ORVIX_CAMERA_PROPERTY("orthographic", Orthographic),
        ORVIX_CAMERA_PROPERTY("aspect", Aspect),
        ORVIX_CAMERA_PROPERTY("depth", Depth),
        ORVIX_CAMERA_PROPERTY("renderingPath", RenderingPath),
        ORVIX_CAMERA_GET("actualRenderingPath", ActualRenderingPath),
        ORVIX_CAMERA_PROPERTY("hdr", Hdr),
        ORVIX_CAMERA_PROPERTY("transparencySortMode", TransparencySortMode),
        ORVIX_CAMERA_PROPERTY("clearFlags", ClearFlags),
        ORVIX_CAMERA_PROPERTY("useOcclusionCulling", UseOcclusionCulling),
        ORVIX_CAMERA_PROPERTY("depthTextureMode", DepthTextureMode),
        ORVIX_CAMERA_PROPERTY("clearStencilAfterLightingPass", ClearStencilAfterLightingPass),
        ORVIX_CAMERA_PROPERTY("cullingMask", CullingMask),
        ORVIX_CAMERA_PROPERTY("eventMask", EventMask),
        ORVIX_CAMERA_PROPERTY("layerCullDistances", LayerCullDistances),
        ORVIX_CAMERA_PROPERTY("layerCullSpherical", LayerCullSpherical),
        ORVIX_CAMERA_PROPERTY("targetTexture", TargetTexture),
        ORVIX_CAMERA_GET("pixelWidth", PixelWidth),
        ORVIX_CAMERA_GET("pixelHeight", PixelHeight),
        ORVIX_CAMERA_PROPERTY("targetDisplay", TargetDisplay),
        ORVIX_CAMERA_GET("stereoEnabled", StereoEnabled),
        ORVIX_CAMERA_PROPERTY("stereoSeparation", StereoSeparation),
        ORVIX_CAMERA_PROPERTY("stereoConvergence", StereoConvergence),
        ORVIX_CAMERA_CALL("INTERNAL_get_backgroundColor", INTERNAL_get_backgroundColor),
        ORVIX_CAMERA_CALL("INTERNAL_set_backgroundColor", INTERNAL_set_backgroundColor),
        ORVIX_CAMERA_CALL("INTERNAL_get_rect", INTERNAL_get_rect),
        ORVIX_CAMERA_CALL("INTERNAL_set_rect", INTERNAL_set_rect),
        ORVIX_CAMERA_CALL("INTERNAL_get_pixelRect", INTERNAL_get_pixelRect),
        ORVIX_CAMERA_CALL("INTERNAL_set_pixelRect", INTERNAL_set_pixelRect),
        ORVIX_CAMERA_CALL("INTERNAL_get_cameraToWorldMatrix", INTERNAL_get_cameraToWorldMatrix),
        ORVIX_CAMERA_CALL("INTERNAL_get_worldToCameraMatrix", INTERNAL_get_worldToCameraMatrix),
        ORVIX_CAMERA_CALL("INTERNAL_set_worldToCameraMatrix", INTERNAL_set_worldToCameraMatrix),
        ORVIX_CAMERA_CALL("INTERNAL_get_projectionMatrix", INTERNAL_get_projectionMatrix),
        ORVIX_CAMERA_CALL("INTERNAL_set_projectionMatrix", INTERNAL_set_projectionMatrix),
        ORVIX_CAMERA_CALL("INTERNAL_get_velocity", INTERNAL_get_velocity),
        ORVIX_CAMERA_CALL("INTERNAL_CALL_ResetWorldToCameraMatrix", INTERNAL_CALL_ResetWorldToCameraMatrix),
        ORVIX_CAMERA_CALL("INTERNAL_CALL_ResetProjectionMatrix", INTERNAL_CALL_ResetProjectionMatrix),
        ORVIX_CAMERA_CALL("INTERNAL_CALL_ResetAspect", INTERNAL_CALL_ResetAspect),
        ORVIX_CAMERA_CALL("INTERNAL_CALL_ResetReplacementShader", INTERNAL_CALL_ResetReplacementShader),
        ORVIX_CAMERA_CALL("INTERNAL_CALL_WorldToScreenPoint", INTERNAL_CALL_WorldToScreenPoint),
        ORVIX_CAMERA_CALL("INTERNAL_CALL_WorldToViewportPoint", INTERNAL_CALL_WorldToViewportPoint),
        ORVIX_CAMERA_CALL("INTERNAL_CALL_ViewportToWorldPoint", INTERNAL_CALL_ViewportToWorldPoint),
        ORVIX_CAMERA_CALL("INTERNAL_CALL_ScreenToWorldPoint", INTERNAL_CALL_ScreenToWorldPoint),
        ORVIX_CAMERA_CALL("INTERNAL_CALL_ScreenToViewportPoint", INTERNAL_CALL_ScreenToViewportPoint),
        ORVIX_CAMERA_CALL("INTERNAL_CALL_ViewportToScreenPoint", INTERNAL_CALL_ViewportToScreenPoint),
        ORVIX_CAMERA_CALL("INTERNAL_CALL_ViewportPointToRay", INTERNAL_CALL_ViewportPointToRay),
        ORVIX_CAMERA_CALL("INTERNAL_CALL_ScreenPointToRay", INTERNAL_CALL_ScreenPointToRay),
        ORVIX_CAMERA_CALL("INTERNAL_CALL_CalculateObliqueMatrix", INTERNAL_CALL_CalculateObliqueMatrix),
        ORVIX_CAMERA_GET("main", Main),
        ORVIX_CAMERA_GET("current", Current),
        ORVIX_CAMERA_GET("allCameras", AllCameras),
        ORVIX_CAMERA_GET("allCamerasCount", AllCamerasCount),
        ORVIX_CAMERA_CALL("GetAllCameras", GetAllCameras),
        ORVIX_CAMERA_GET("PreviewCullingLayer", PreviewCullingLayer),
        ORVIX_CAMERA_CALL("SetupCurrent", SetupCurrent),
        ORVIX_CAMERA_CALL("Render", Render),
        ORVIX_CAMERA_CALL("RenderDontRestore", RenderDontRestore),
        ORVIX_CAMERA_CALL("RenderWithShader", RenderWithShader),
        ORVIX_CAMERA_CALL("SetReplacementShader", SetReplacementShader),
        ORVIX_CAMERA_CALL("Internal_RenderToCubemapRT", Internal_RenderToCubemapRT),
        ORVIX_CAMERA_CALL("Internal_RenderToCubemapTexture", Internal_RenderToCubemapTexture),
        ORVIX_CAMERA_CALL("SetTargetBuffersImpl", SetTargetBuffersImpl),
        ORVIX_CAMERA_CALL("SetTargetBuffersMRTImpl", SetTargetBuffersMRTImpl),
        ORVIX_CAMERA_CALL("AddCommandBuffer", AddCommandBuffer),
        ORVIX_CAMERA_CALL("RemoveCommandBuffer", RemoveCommandBuffer),
        ORVIX_CAMERA_CALL("RemoveCommandBuffers", RemoveCommandBuffers),
        ORVIX_CAMERA_CALL("RemoveAllCommandBuffers", RemoveAllCommandBuffers),
        ORVIX_CAMERA_CALL("GetCommandBuffers", GetCommandBuffers),
        ORVIX_CAMERA_GET("commandBufferCount", CommandBufferCount),
        ORVIX_CAMERA_CALL("CopyFrom", CopyFrom),
        ORVIX_CAMERA_CALL("IsFiltered", IsFiltered),
        ORVIX_CAMERA_CALL("INTERNAL_CALL_RaycastTry", INTERNAL_CALL_RaycastTry),
        ORVIX_CAMERA_CALL("INTERNAL_CALL_RaycastTry2D", INTERNAL_CALL_RaycastTry2D),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
#undef ORVIX_CAMERA_PROPERTY
#undef ORVIX_CAMERA_GET
#undef ORVIX_CAMERA_CALL
