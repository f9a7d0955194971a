// Internal calls of OrvixEngine.Camera.

#include <cmath>
#include <cstring>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraPicking.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Commands/RenderingCommandBuffer.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Scene/GameObject/GameObjectLookup.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/Camera/ScriptingRenderHandles.h"

namespace
{
// The ray queries' receiver check.
Camera* CameraOrRaise(ScriptingRef<Camera> self)
{
    // Raises for a null or destroyed camera and returns null, which the caller must still test
    // before going on.
    return self.NativeOrRaise();
}

// The lists in the order scripts see them: on-screen cameras, then off-screen ones.
size_t CountRegisteredCameras()
{
    // Without a manager there are no cameras and the count is 0. The two lists summed here must
    // stay the same two that FillCameraArray walks, since its callers size or check their arrays
    // with this number.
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
        // The order of this pair is the order scripts see. With on-screen cameras A and B and
        // off-screen camera C, the slots become A, B, C.
        const std::list<int>* lists[2] = {&manager->GetOnScreenCameras(), &manager->GetOffScreenCameras()};
        for (const std::list<int>* list : lists)
        {
            for (int id : *list)
            {
                // The bound keeps writes inside the array while index goes on counting cameras.
                // Both callers make sure there is room first, so the returned index equals the
                // number of slots written.
                if (index < length)
                    ScriptingArraySetObject(array, index, InstanceIDToScriptingObject(id));
                ++index;
            }
        }
    }
    // Clears the rest of a larger array, so no camera from an earlier fill stays behind in a
    // reused one.
    for (size_t i = index; i < length; ++i)
        ScriptingArraySetObject(array, i, nullptr);
    return static_cast<int>(index);
}

// The physics area answers the pick once the ray and the camera have been checked.
// The script's layer mask takes no part: the mouse-event code passes the
// camera's own layers, which decide alone.
typedef Object* (*CameraPickFunction)(const Ray& ray, float distance, int layerMask);
// Shared by the 3D and the 2D query, which differ only in the pick function they pass. Null means
// no hit, a rejected ray or a missing camera.
ScriptingObjectPtr CameraRaycast(ScriptingRef<Camera> self, const CameraRay& ray, float distance, CameraPickFunction pick)
{
    Ray pickRay;
    // The ray is checked before the receiver, so a ray that is turned down returns null without
    // raising for a destroyed camera. It also fills pickRay, which must not be used if this fails.
    if (!PrepareCameraPick(ray, distance, pickRay))
        return nullptr;
    Camera* camera = CameraOrRaise(self);
    if (camera == nullptr)
        return nullptr;
    // The layers come from the camera on each call, so a changed mask takes effect with the next
    // pick.
    return ObjectToScriptingObject(pick(pickRay, distance, GetCameraPickLayers(*camera)));
}

// The instance ID of a script's shader argument; 0 for null or a shader that is gone.
int ShaderArgumentInstanceID(ScriptingObjectPtr shader)
{
    Object* object = shader != nullptr ? ScriptingObjectToObject(shader) : nullptr;
    // The class is checked as well as the pointer: a live object that is not a shader also gives
    // 0, the same as passing none.
    return object != nullptr && object->IsDerivedFrom(ClassID_Shader) ? object->GetInstanceID() : 0;
}

// Used for color and depth buffers alike, so the message does not tell which of them was refused.
const char* const kUnknownRenderBufferMessage = "Camera.SetTargetBuffers was given a RenderBuffer whose surface does not exist.";

// Sets the targets after checking every script buffer against its owner.
void SetCameraTargetBuffers(ScriptingRef<Camera> self, const RenderBufferHandle* colors, int count,
                            const RenderBufferHandle& depth)
{
    // All the buffers are checked before the camera is touched, so the change is never half made:
    // with three colors of which the last is unknown, the first two are not set either.
    for (int i = 0; i < count; ++i)
    {
        if (!IsKnownRenderBuffer(colors[i]))
        {
            ErrorString(kUnknownRenderBufferMessage);
            return;
        }
    }
    // The depth buffer goes through the same check as the colors and is not optional here.
    if (!IsKnownRenderBuffer(depth))
    {
        ErrorString(kUnknownRenderBufferMessage);
        return;
    }
    // The receiver is resolved last. A call with both an unknown buffer and a destroyed camera
    // therefore logs the buffer error and raises nothing.
    if (Camera* camera = self.NativeOrRaise())
        // The scripts' call returns nothing: a refusal is reported by the
        // camera and its previous targets stay.
        (void)camera->SetTargetBuffers(colors, count, depth);
}

// Common body of the two cubemap calls. False covers a missing texture, a missing camera and a
// render that the camera itself reports as failed.
bool RenderCameraToCubemap(ScriptingRef<Camera> self, ScriptingObjectPtr cubemap, int faceMask)
{
    Object* texture = cubemap != nullptr ? ScriptingObjectToObject(cubemap) : nullptr;
    // Catches a null argument and also a script object whose native texture is gone. It is logged
    // as an error, while a missing camera below is raised as an exception.
    if (texture == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return false;
    }
    Camera* camera = self.NativeOrRaise();
    return camera != nullptr && camera->RenderToCubemap(texture, faceMask);
}

float SignOrZero(float v)
{
    // Zero stays zero instead of counting as positive: -0.3 gives -1, 0 gives 0 and 2.5 gives 1.
    // NaN fails both comparisons and gives 0 too.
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
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropRenderingPath, ScriptingEnum<ManagedEnum::RenderingPath>, native->GetRenderingPath())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropRenderingPath, ScriptingEnum<ManagedEnum::RenderingPath>, native->SetRenderingPath(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropActualRenderingPath, ScriptingEnum<ManagedEnum::RenderingPath>, native->CalculateRenderingPath())
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropHdr, bool, native->CalculateUsingHDR())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropHdr, bool, native->SetHDR(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropTransparencySortMode, ScriptingEnum<ManagedEnum::TransparencySortMode>, native->GetTransparencySortMode())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropTransparencySortMode, ScriptingEnum<ManagedEnum::TransparencySortMode>, native->SetTransparencySortMode(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropClearFlags, ScriptingEnum<ManagedEnum::CameraClearFlags>, static_cast<int>(native->GetClearFlags()))
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropClearFlags, ScriptingEnum<ManagedEnum::CameraClearFlags>, native->SetClearFlags(static_cast<uint32_t>(value)))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropUseOcclusionCulling, bool, native->GetUseOcclusionCulling())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropUseOcclusionCulling, bool, native->SetUseOcclusionCulling(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropDepthTextureMode, ScriptingEnum<ManagedEnum::DepthTextureMode>, native->GetDepthTextureMode())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropDepthTextureMode, ScriptingEnum<ManagedEnum::DepthTextureMode>, native->SetDepthTextureMode(value))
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
// Single on the managed side: the rounded pixel rect's sides as floats.
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropPixelWidth, float, native->GetPixelWidth())
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropPixelHeight, float, native->GetPixelHeight())
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropTargetDisplay, int, static_cast<int>(native->GetTargetDisplay()))
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropTargetDisplay, int,
                  native->SetTargetDisplay(static_cast<uint32_t>(value)))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropStereoEnabled, bool, native->GetStereoEnabled())
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropStereoSeparation, float, native->GetStereoSeparation())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropStereoSeparation, float, native->SetStereoSeparation(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropStereoConvergence, float, native->GetStereoConvergence())
ORVIX_BINDING_SET(Camera, Camera_Set_Custom_PropStereoConvergence, float, native->SetStereoConvergence(value))
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropTargetTexture, ScriptingRef<RenderTexture>,
                  ObjectToScriptingObject(native->GetTargetTexture()))

void Camera_Set_Custom_PropTargetTexture(ScriptingRef<Camera> self, ScriptingRef<RenderTexture> value)
{
    if (Camera* camera = self.NativeOrRaise())
    {
        // Null, a destroyed texture and an object that is not a render texture all end as a null
        // target below, so each of them takes away the camera's current target without an error.
        Object* texture = value != nullptr ? ScriptingObjectToObject(value) : nullptr;
        camera->SetTargetTexture(IsRenderTextureObject(texture) ? texture : nullptr);
    }
}

void Camera_CUSTOM_SetTargetBuffersImpl(ScriptingRef<Camera> self, const RenderBufferHandle& color,
                                        const RenderBufferHandle& depth)
{
    // A single color is passed as an array of length 1 through its address, so both managed calls
    // share the same checks.
    SetCameraTargetBuffers(self, &color, 1, depth);
}

void Camera_CUSTOM_SetTargetBuffersMRTImpl(ScriptingRef<Camera> self, ScriptingArrayOf<RenderBufferHandle> colors, const RenderBufferHandle& depth)
{
    // A null array counts as 0 and is refused together with an empty one, so at least one color
    // buffer is required.
    const size_t count = colors != nullptr ? GetScriptingArrayLength(colors) : 0;
    // This check must come before the copy: handles has room for kMaxCameraColorTargets elements,
    // and a longer script array would write past its end. It also makes the cast to int below
    // lossless.
    if (count < 1 || count > kMaxCameraColorTargets)
    {
        ErrorString("Invalid color buffer count for SetTargetBuffers");
        return;
    }
    // The handles are copied out of the managed array one by one, so the checks and the camera
    // work on the same values even if the script changes its array later.
    RenderBufferHandle handles[kMaxCameraColorTargets];
    for (size_t i = 0; i < count; ++i)
        memcpy(&handles[i], GetScriptingArrayElementPtr(colors, i, sizeof(RenderBufferHandle)), sizeof(RenderBufferHandle));
    SetCameraTargetBuffers(self, handles, static_cast<int>(count), depth);
}

ScriptingArrayOf<float> Camera_Get_Custom_PropLayerCullDistances(ScriptingRef<Camera> self)
{
    Camera* camera = self.NativeOrRaise();
    if (camera == nullptr)
        return nullptr;
    // A new array of System.Single is made on each read. A script that changes one element changes
    // its own copy and has to assign the whole array back for the camera to see it.
    ScriptingArrayPtr array = ScriptingArrayNew(reinterpret_cast<ScriptingClassPtr>(mono_get_single_class()), sizeof(float),
                                                kCameraLayerCount);
    // The copy covers the full kCameraLayerCount floats, the same length the setter insists on, so
    // a value read here can be assigned back unchanged.
    void* data = GetScriptingArrayElementPtr(array, 0, sizeof(float));
    if (data != nullptr)
        memcpy(data, camera->GetLayerCullDistances(), kCameraLayerCount * sizeof(float));
    return array;
}

void Camera_Set_Custom_PropLayerCullDistances(ScriptingRef<Camera> self, ScriptingArrayOf<float> value)
{
    // The argument is checked before the receiver: first null, then length, then the camera. A bad
    // array is thus reported even when the camera is gone.
    if (value == nullptr)
    {
        RaiseNullException("(null)");
        return;
    }
    // The length must match exactly, not just be large enough, because the copy below reads a
    // fixed number of floats. An array of 31 or 33 elements is refused and the old distances stay.
    if (GetScriptingArrayLength(value) != kCameraLayerCount)
    {
        RaiseOrvixException(" Array needs to contain exactly 32 floats for layerCullDistances.");
        return;
    }
    if (Camera* camera = self.NativeOrRaise())
    {
        // The values pass through a native array, so the camera gets a pointer to plain floats and
        // not into managed memory. The array ends with this block, so the pointer is valid only
        // during the call.
        float distances[kCameraLayerCount];
        memcpy(distances, GetScriptingArrayElementPtr(value, 0, sizeof(float)), sizeof(distances));
        camera->SetLayerCullDistances(distances);
    }
}

// --- Value types by reference -------------------------------------------------------------------

void Camera_CUSTOM_INTERNAL_get_backgroundColor(ScriptingRef<Camera> self, ColorRGBAf& out)
{
    // When the camera is gone, out is not written and keeps what the caller had in it. The other
    // getters in this section that fill a reference behave the same way.
    if (Camera* camera = self.NativeOrRaise())
        out = camera->GetBackgroundColor();
}

void Camera_CUSTOM_INTERNAL_set_backgroundColor(ScriptingRef<Camera> self, const ColorRGBAf& value)
{
    // A missing camera raises and the value is dropped; the other setters of this section follow
    // the same pattern.
    if (Camera* camera = self.NativeOrRaise())
        camera->SetBackgroundColor(value);
}

void Camera_CUSTOM_INTERNAL_get_rect(ScriptingRef<Camera> self, Rectf& out)
{
    // The viewport in normalized units; get_pixelRect below gives the rectangle in pixels.
    if (Camera* camera = self.NativeOrRaise())
        out = camera->GetNormalizedViewportRect();
}

void Camera_CUSTOM_INTERNAL_set_rect(ScriptingRef<Camera> self, const Rectf& value)
{
    if (Camera* camera = self.NativeOrRaise())
        camera->SetViewportRect(value);
}

void Camera_CUSTOM_INTERNAL_get_pixelRect(ScriptingRef<Camera> self, Rectf& out)
{
    if (Camera* camera = self.NativeOrRaise())
        out = camera->GetPixelRect(true);
}

void Camera_CUSTOM_INTERNAL_set_pixelRect(ScriptingRef<Camera> self, const Rectf& value)
{
    if (Camera* camera = self.NativeOrRaise())
        camera->SetPixelRect(value);
}

void Camera_CUSTOM_INTERNAL_get_cameraToWorldMatrix(ScriptingRef<Camera> self, Matrix4x4f& out)
{
    // This matrix has a getter and no setter among these bindings; scripts change the view through
    // worldToCameraMatrix.
    if (Camera* camera = self.NativeOrRaise())
        out = camera->GetCameraToWorldMatrix();
}

void Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix(ScriptingRef<Camera> self, Matrix4x4f& out)
{
    if (Camera* camera = self.NativeOrRaise())
        out = camera->GetWorldToCameraMatrix();
}

void Camera_CUSTOM_INTERNAL_set_worldToCameraMatrix(ScriptingRef<Camera> self, const Matrix4x4f& value)
{
    // The matrix is handed over as the script gave it, with no check here that it can be inverted.
    if (Camera* camera = self.NativeOrRaise())
        camera->SetWorldToCameraMatrix(value);
}

void Camera_CUSTOM_INTERNAL_get_projectionMatrix(ScriptingRef<Camera> self, Matrix4x4f& out)
{
    if (Camera* camera = self.NativeOrRaise())
        out = camera->GetProjectionMatrix();
}

void Camera_CUSTOM_INTERNAL_set_projectionMatrix(ScriptingRef<Camera> self, const Matrix4x4f& value)
{
    // Any matrix is passed on, singular ones included. That is why CalculateObliqueMatrix tests
    // whether the projection can be inverted before it uses it.
    if (Camera* camera = self.NativeOrRaise())
        camera->SetProjectionMatrix(value);
}

void Camera_CUSTOM_INTERNAL_get_velocity(ScriptingRef<Camera> self, Vector3f& out)
{
    if (Camera* camera = self.NativeOrRaise())
        out = camera->GetVelocity();
}

// --- Resets -----------------------------------------------------------------------------------

void Camera_CUSTOM_INTERNAL_CALL_ResetWorldToCameraMatrix(ScriptingRef<Camera> self)
{
    // The resets take the receiver through the free NativeOrRaise function instead of the
    // reference's own method. The rule for callers is the same: on null, nothing is reset.
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->ResetWorldToCameraMatrix();
}

void Camera_CUSTOM_INTERNAL_CALL_ResetProjectionMatrix(ScriptingRef<Camera> self)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->ResetProjectionMatrix();
}

void Camera_CUSTOM_INTERNAL_CALL_ResetAspect(ScriptingRef<Camera> self)
{
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->ResetAspect();
}

void Camera_CUSTOM_INTERNAL_CALL_ResetReplacementShader(ScriptingRef<Camera> self)
{
    // Counterpart of SetReplacementShader further down, which gives the camera the shader and tag
    // that this call takes away.
    if (Camera* camera = NativeOrRaise<Camera>(self))
        camera->ResetReplacementShader();
}

// --- Conversions ------------------------------------------------------------------------------

namespace
{
// A point mapped by the receiver camera; the origin when it is gone.
template<class Map>
Vector3f MapCameraPoint(ScriptingRef<Camera> self, Map map)
{
    // Holds the receiver check for the six point conversions, which then supply just the mapping.
    // An origin result can also be a genuine one, so the raised error is what marks a missing
    // camera.
    Camera* camera = self.NativeOrRaise();
    return camera != nullptr ? map(*camera) : Vector3f(0.0f, 0.0f, 0.0f);
}
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint(ScriptingRef<Camera> self, const Vector3f& point)
{
    // The lambda captures point by reference. That is sound because MapCameraPoint runs it before
    // returning and does not keep it.
    return MapCameraPoint(self, [&](const Camera& camera) { return camera.WorldToScreenPoint(point); });
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint(ScriptingRef<Camera> self, const Vector3f& point)
{
    return MapCameraPoint(self, [&](const Camera& camera) { return camera.WorldToViewportPoint(point); });
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint(ScriptingRef<Camera> self, const Vector3f& point)
{
    // The point's z is passed through here, unlike in the ray calls below, which replace it with
    // 0.
    return MapCameraPoint(self, [&](const Camera& camera) { return camera.ViewportToWorldPoint(point); });
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint(ScriptingRef<Camera> self, const Vector3f& point)
{
    return MapCameraPoint(self, [&](const Camera& camera) { return camera.ScreenToWorldPoint(point); });
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint(ScriptingRef<Camera> self, const Vector3f& point)
{
    return MapCameraPoint(self, [&](const Camera& camera) { return camera.ScreenToViewportPoint(point); });
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ViewportToScreenPoint(ScriptingRef<Camera> self, const Vector3f& point)
{
    return MapCameraPoint(self, [&](const Camera& camera) { return camera.ViewportToScreenPoint(point); });
}

// The rays take x and y of the point only.
CameraRay Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay(ScriptingRef<Camera> self, const Vector3f& point)
{
    Camera* camera = NativeOrRaise<Camera>(self);
    // The fallback ray has a zero direction as well as a zero origin, so it points nowhere and
    // must not be used as a real ray.
    if (camera == nullptr)
        return CameraRay{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    // Whatever depth the script left in z is replaced: (0.5, 0.5, 7) is passed on as (0.5, 0.5,
    // 0).
    return camera->ViewportPointToRay(Vector3f(point.x, point.y, 0.0f));
}

CameraRay Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(ScriptingRef<Camera> self, const Vector3f& point)
{
    Camera* camera = NativeOrRaise<Camera>(self);
    if (camera == nullptr)
        return CameraRay{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    // Same treatment as the viewport version, with the point in pixels: (100, 50, 7) is passed on
    // as (100, 50, 0).
    return camera->ScreenPointToRay(Vector3f(point.x, point.y, 0.0f));
}

// The projection with its near plane replaced by the camera-space clip plane.
Matrix4x4f Camera_CUSTOM_INTERNAL_CALL_CalculateObliqueMatrix(ScriptingRef<Camera> self, const Vector4f& clipPlane)
{
    Camera* camera = NativeOrRaise<Camera>(self);
    if (camera == nullptr)
        return Matrix4x4f();
    // The matrix is stored by columns, so element [column * 4 + row] is the one in that row. The
    // reference stays the unchanged source while result is a copy in which one row gets replaced.
    const Matrix4x4f& projection = camera->GetProjectionMatrix();
    Matrix4x4f result = projection;
    Matrix4x4f inverse;
    // A singular projection (a script's own) has no far corner to aim the plane at: it stays as it is rather than
    // dividing by zero below.
    if (!Matrix4x4f::Invert(projection, inverse))
        return result;
    // The corner of the far plane in clip space that lies on the side the clip plane faces. A
    // plane with x = -0.2 and y = 0.5 picks (-1, 1, 1, 1), and a zero component picks the middle
    // of that axis.
    const float corner[4] = {SignOrZero(clipPlane.x), SignOrZero(clipPlane.y), 1.0f, 1.0f};
    float q[4];
    // Multiplies the inverse projection by the corner, which gives q, the same corner in camera
    // space. Each output row gathers one element from each of the four columns, hence the steps of
    // 4.
    for (int row = 0; row < 4; ++row)
        q[row] = inverse[row] * corner[0] + inverse[4 + row] * corner[1] + inverse[8 + row] * corner[2] +
                 inverse[12 + row] * corner[3];
    const float plane[4] = {clipPlane.x, clipPlane.y, clipPlane.z, clipPlane.w};
    // The plane's value at q, that is, how far the far corner lies from the clip plane, in the
    // plane's own scale.
    const float dot = plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3] * q[3];
    // Chosen so that the far corner keeps its depth: the plane scaled by k gives 2 at q, the w row
    // gives 1 there, and 2 - 1 = 1 is the far limit. Scaling clipPlane by a positive factor
    // cancels out.
    const float k = 2.0f / dot;
    // Replaces the third row, which makes depth, with k * plane minus the fourth row, which makes
    // w. Points on the plane then get z = -w, the near limit. With an identity projection and
    // plane (0, 0, 1, 0), q is (0, 0, 1, 1), dot is 1, k is 2 and the row becomes (0, 0, 2, -1): z
    // = 0 maps to -1 and z = 1 maps to 1.
    for (int column = 0; column < 4; ++column)
        result[column * 4 + 2] = plane[column] * k - projection[column * 4 + 3];
    // The rows for x, y and w are untouched, so the picture's shape on screen stays the same.
    // Depth values between the planes do change, so they cannot be compared with depths made by
    // the plain projection.
    return result;
}

// --- Camera lists -----------------------------------------------------------------------------

ScriptingRef<Camera> Camera_Get_Custom_PropMain()
{
    // Nothing is cached here: each read of the property runs FindMainCamera again, so a script
    // that needs the camera often does better to keep it.
    return ObjectToScriptingObject(FindMainCamera());
}

ScriptingRef<Camera> Camera_Get_Custom_PropCurrent()
{
    CameraManager* manager = GetCameraManagerPtr();
    // Null without a manager; no error is raised, as there is no receiver to blame.
    return manager != nullptr ? ObjectToScriptingObject(manager->GetCurrentCamera()) : nullptr;
}

int Camera_Get_Custom_PropAllCamerasCount()
{
    // The number a script needs to size the array for GetAllCameras, counted over the same lists.
    return static_cast<int>(CountRegisteredCameras());
}

ScriptingArrayOf<Camera> Camera_Get_Custom_PropAllCameras()
{
    // The array is made with exactly as many slots as there are registered cameras, so the fill
    // that follows leaves no null slots at the end.
    ScriptingArrayPtr array = ScriptingArrayNew(GetScriptingClassOfClassID(ClassID_Camera), sizeof(ScriptingObjectPtr),
                                                CountRegisteredCameras());
    if (array != nullptr)
        FillCameraArray(array);
    return array;
}

int Camera_CUSTOM_GetAllCameras(ScriptingArrayOf<Camera> cameras)
{
    // Null is raised as its own exception before the length is looked at, and 0 is returned.
    if (cameras == nullptr)
    {
        RaiseNullException("(null)");
        return 0;
    }
    // A short array is refused as a whole and nothing is written to it. A longer one is accepted:
    // with 3 cameras and 5 slots the call returns 3 and sets slots 3 and 4 to null, so one large
    // array can be reused from frame to frame.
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

void Camera_CUSTOM_SetupCurrent(ScriptingRef<Camera> cur)
{
    // Null is a valid argument here, so the camera is looked up without raising. A destroyed
    // camera or an object of another class takes the same path as null.
    Object* object = cur != nullptr ? ScriptingObjectToObject(cur) : nullptr;
    if (Camera* camera = ObjectCast<Camera>(object))
    {
        // A live camera does its own setup and the call ends here; the steps below are just for
        // leaving no camera current.
        camera->SetupCurrent(nullptr);
        return;
    }
    // Clears the manager's current camera, so Camera.current no longer names the one set up
    // before.
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->SetCurrentCamera(nullptr);
    // With no camera current, drawing goes back to the back buffer. The device is fetched only
    // after the check, because the call may come when there is none.
    if (IsGfxDevicePresent())
        MakeBackBufferActive(GetGfxDevice());
}

// --- Rendering --------------------------------------------------------------------------------

void Camera_CUSTOM_Render(ScriptingRef<Camera> self)
{
    // One immediate render outside the normal camera loop, with the camera's render target set.
    // RenderDontRestore below differs by one more flag.
    if (Camera* camera = self.NativeOrRaise())
        camera->StandaloneRender(kRenderFlagSetRenderTarget);
}

void Camera_CUSTOM_RenderWithShader(ScriptingRef<Camera> self, ScriptingRef<Shader> shader, ScriptingStringPtr replacementTag)
{
    // The shader and tag go to this one render and are not stored on the camera by this function.
    // A null shader is passed as ID 0. The tag's text is a temporary that lives until
    // StandaloneRender returns.
    if (Camera* camera = self.NativeOrRaise())
        camera->StandaloneRender(kRenderFlagSetRenderTarget, ShaderArgumentInstanceID(shader),
                                 ScriptingStringToUtf8(replacementTag).c_str());
}

void Camera_CUSTOM_SetReplacementShader(ScriptingRef<Camera> self, ScriptingRef<Shader> shader, ScriptingStringPtr replacementTag)
{
    // Takes the same arguments as RenderWithShader but gives them to the camera instead of to a
    // single render. The tag pointer is valid only during the call.
    if (Camera* camera = self.NativeOrRaise())
        camera->SetReplacementShader(ShaderArgumentInstanceID(shader), ScriptingStringToUtf8(replacementTag).c_str());
}

bool Camera_CUSTOM_Internal_RenderToCubemapRT(ScriptingRef<Camera> self, ScriptingRef<RenderTexture> cubemap, int faceMask)
{
    // The managed side has one call per texture type; both end in the same function, which treats
    // the argument as a plain object and leaves its type to RenderToCubemap.
    return RenderCameraToCubemap(self, cubemap, faceMask);
}

bool Camera_CUSTOM_Internal_RenderToCubemapTexture(ScriptingRef<Camera> self, ScriptingRef<Cubemap> cubemap, int faceMask)
{
    return RenderCameraToCubemap(self, cubemap, faceMask);
}

void Camera_CUSTOM_RenderDontRestore(ScriptingRef<Camera> self)
{
    // The added flag leaves the render state as this camera set it, so code that draws next must
    // not count on the earlier state being back.
    if (Camera* camera = self.NativeOrRaise())
        camera->StandaloneRender(kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState);
}

void Camera_CUSTOM_CopyFrom(ScriptingRef<Camera> self, ScriptingRef<Camera> other)
{
    // A null, destroyed or wrongly typed source all become null here, so a single check covers
    // them.
    const Camera* source = other != nullptr ? ObjectCast<Camera>(ScriptingObjectToObject(other)) : nullptr;
    // The source is checked before the receiver, and a bad one is logged instead of raised. The
    // receiver keeps all its settings in that case.
    if (source == nullptr)
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    if (Camera* camera = self.NativeOrRaise())
        camera->CopyFrom(*source);
}

bool Camera_CUSTOM_IsFiltered(ScriptingRef<Camera> /*self*/, ScriptingRef<Orvix::GameObject> /*go*/)
{
    // A fixed answer: neither the camera nor the game object is looked at, so null arguments raise
    // nothing.
    return true;
}

// --- Command buffers ------------------------------------------------------------------------------

void Camera_CUSTOM_AddCommandBuffer(ScriptingRef<Camera> self, ScriptingEnum<ManagedEnum::CameraEvent> cameraEvent, ScriptingCommandBuffer buffer)
{
    // The camera is resolved before the buffer, so when both are gone the camera's error is the
    // one raised.
    Camera* camera = self.NativeOrRaise();
    if (camera == nullptr)
        return;
    // RecordOrRaise reports a buffer object without a native record, and nothing is added then.
    if (RenderingCommandBuffer* native = buffer.RecordOrRaise())
        camera->GetCommandBuffers().Add(cameraEvent, native);
}

void Camera_CUSTOM_RemoveCommandBuffer(ScriptingRef<Camera> self, ScriptingEnum<ManagedEnum::CameraEvent> cameraEvent, ScriptingCommandBuffer buffer)
{
    Camera* camera = self.NativeOrRaise();
    if (camera == nullptr)
        return;
    // The buffer is identified by its native record, so a different script object for the same
    // record, such as one from GetCommandBuffers, names the same buffer.
    if (RenderingCommandBuffer* native = buffer.RecordOrRaise())
        camera->GetCommandBuffers().Remove(cameraEvent, native);
}

void Camera_CUSTOM_RemoveCommandBuffers(ScriptingRef<Camera> self, ScriptingEnum<ManagedEnum::CameraEvent> cameraEvent)
{
    // Clears one event's list and takes no buffer argument, so the receiver is the only thing that
    // can be missing.
    if (Camera* camera = self.NativeOrRaise())
        camera->GetCommandBuffers().RemoveAll(cameraEvent);
}

void Camera_CUSTOM_RemoveAllCommandBuffers(ScriptingRef<Camera> self)
{
    // The overload without an event clears the lists of all events at once.
    if (Camera* camera = self.NativeOrRaise())
        camera->GetCommandBuffers().RemoveAll();
}

// New handles, each holding a reference of its own.
ScriptingArrayOf<ManagedClass::CommandBuffer> Camera_CUSTOM_GetCommandBuffers(ScriptingRef<Camera> self, ScriptingEnum<ManagedEnum::CameraEvent> cameraEvent)
{
    Camera* camera = self.NativeOrRaise();
    // Null is returned for failures: no camera, no managed buffer class, or no array. A camera
    // without buffers on this event gives an array of length 0 instead.
    if (camera == nullptr)
        return nullptr;
    ScriptingClassPtr bufferClass = GetCommandBufferClass();
    if (bufferClass == nullptr)
        return nullptr;
    const CameraCommandBuffers& lists = camera->GetCommandBuffers();
    // The count is read once and serves both as the array's length and as the loop's limit, so the
    // two cannot differ.
    const int count = lists.GetCount(cameraEvent);
    ScriptingArrayPtr array = ScriptingArrayNew(bufferClass, sizeof(ScriptingObjectPtr), count);
    if (array == nullptr)
        return nullptr;
    // Slot i of the result is entry i of the event's list, so scripts see the buffers in the order
    // the camera holds them. Each read makes new script objects, so comparing them by reference
    // with earlier ones does not work.
    for (int i = 0; i < count; ++i)
        ScriptingArraySetObject(array, i, CreateCommandBufferObject(lists.Get(cameraEvent, i)));
    return array;
}

// Asks for the count without naming an event, so it covers the whole camera, while
// GetCommandBuffers counts a single event.
ORVIX_BINDING_GET(Camera, Camera_Get_Custom_PropCommandBufferCount, int, native->GetCommandBuffers().GetCount())

// --- Picking ------------------------------------------------------------------------------------

ScriptingRef<Orvix::GameObject> Camera_CUSTOM_INTERNAL_CALL_RaycastTry(ScriptingRef<Camera> self, const CameraRay& ray, float distance,
                                                          int)
{
    // The unnamed last parameter is the script's layer mask. It has to stay in the signature,
    // because the managed declaration passes it.
    return CameraRaycast(self, ray, distance, &CameraRaycastTry);
}

ScriptingRef<Orvix::GameObject> Camera_CUSTOM_INTERNAL_CALL_RaycastTry2D(ScriptingRef<Camera> self, const CameraRay& ray, float distance,
                                                            int)
{
    // Same checks and layers as the 3D query; just the function that answers the pick is the 2D
    // physics one.
    return CameraRaycast(self, ray, distance, &Physics2DRaycastTry);
}

// --- Registration -----------------------------------------------------------------------------


void RegisterInternalCalls_OrvixEngineCamera()
{
    // A property line binds getter and setter from one name; read-only properties are bound singly
    // with their get_ name. Value types passed by reference use INTERNAL_ names, which must match
    // the managed declarations letter by letter. A getter and setter swapped in a line would not
    // be caught by their names.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "fieldOfView",
                            Camera_Get_Custom_PropFieldOfView, Camera_Set_Custom_PropFieldOfView),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "nearClipPlane",
                            Camera_Get_Custom_PropNearClipPlane, Camera_Set_Custom_PropNearClipPlane),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "farClipPlane",
                            Camera_Get_Custom_PropFarClipPlane, Camera_Set_Custom_PropFarClipPlane),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "orthographicSize",
                            Camera_Get_Custom_PropOrthographicSize, Camera_Set_Custom_PropOrthographicSize),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "orthographic",
                            Camera_Get_Custom_PropOrthographic, Camera_Set_Custom_PropOrthographic),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "aspect", Camera_Get_Custom_PropAspect, Camera_Set_Custom_PropAspect),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "depth", Camera_Get_Custom_PropDepth, Camera_Set_Custom_PropDepth),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "renderingPath",
                            Camera_Get_Custom_PropRenderingPath, Camera_Set_Custom_PropRenderingPath),
        BindInternalCall("OrvixEngine.Camera::get_actualRenderingPath", &Camera_Get_Custom_PropActualRenderingPath),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "hdr", Camera_Get_Custom_PropHdr, Camera_Set_Custom_PropHdr),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "transparencySortMode",
                            Camera_Get_Custom_PropTransparencySortMode, Camera_Set_Custom_PropTransparencySortMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "clearFlags",
                            Camera_Get_Custom_PropClearFlags, Camera_Set_Custom_PropClearFlags),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "useOcclusionCulling",
                            Camera_Get_Custom_PropUseOcclusionCulling, Camera_Set_Custom_PropUseOcclusionCulling),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "depthTextureMode",
                            Camera_Get_Custom_PropDepthTextureMode, Camera_Set_Custom_PropDepthTextureMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "clearStencilAfterLightingPass",
                            Camera_Get_Custom_PropClearStencilAfterLightingPass, Camera_Set_Custom_PropClearStencilAfterLightingPass),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "cullingMask",
                            Camera_Get_Custom_PropCullingMask, Camera_Set_Custom_PropCullingMask),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "eventMask",
                            Camera_Get_Custom_PropEventMask, Camera_Set_Custom_PropEventMask),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "layerCullDistances",
                            Camera_Get_Custom_PropLayerCullDistances, Camera_Set_Custom_PropLayerCullDistances),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "layerCullSpherical",
                            Camera_Get_Custom_PropLayerCullSpherical, Camera_Set_Custom_PropLayerCullSpherical),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "targetTexture",
                            Camera_Get_Custom_PropTargetTexture, Camera_Set_Custom_PropTargetTexture),
        BindInternalCall("OrvixEngine.Camera::get_pixelWidth", &Camera_Get_Custom_PropPixelWidth),
        BindInternalCall("OrvixEngine.Camera::get_pixelHeight", &Camera_Get_Custom_PropPixelHeight),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "targetDisplay",
                            Camera_Get_Custom_PropTargetDisplay, Camera_Set_Custom_PropTargetDisplay),
        BindInternalCall("OrvixEngine.Camera::get_stereoEnabled", &Camera_Get_Custom_PropStereoEnabled),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "stereoSeparation",
                            Camera_Get_Custom_PropStereoSeparation, Camera_Set_Custom_PropStereoSeparation),
        ORVIX_BIND_PROPERTY("OrvixEngine.Camera", "stereoConvergence",
                            Camera_Get_Custom_PropStereoConvergence, Camera_Set_Custom_PropStereoConvergence),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_get_backgroundColor",
                         &Camera_CUSTOM_INTERNAL_get_backgroundColor),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_set_backgroundColor",
                         &Camera_CUSTOM_INTERNAL_set_backgroundColor),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_get_rect", &Camera_CUSTOM_INTERNAL_get_rect),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_set_rect", &Camera_CUSTOM_INTERNAL_set_rect),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_get_pixelRect", &Camera_CUSTOM_INTERNAL_get_pixelRect),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_set_pixelRect", &Camera_CUSTOM_INTERNAL_set_pixelRect),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_get_cameraToWorldMatrix",
                         &Camera_CUSTOM_INTERNAL_get_cameraToWorldMatrix),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_get_worldToCameraMatrix",
                         &Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_set_worldToCameraMatrix",
                         &Camera_CUSTOM_INTERNAL_set_worldToCameraMatrix),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_get_projectionMatrix",
                         &Camera_CUSTOM_INTERNAL_get_projectionMatrix),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_set_projectionMatrix",
                         &Camera_CUSTOM_INTERNAL_set_projectionMatrix),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_get_velocity", &Camera_CUSTOM_INTERNAL_get_velocity),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_CALL_ResetWorldToCameraMatrix",
                         &Camera_CUSTOM_INTERNAL_CALL_ResetWorldToCameraMatrix),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_CALL_ResetProjectionMatrix",
                         &Camera_CUSTOM_INTERNAL_CALL_ResetProjectionMatrix),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_CALL_ResetAspect", &Camera_CUSTOM_INTERNAL_CALL_ResetAspect),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_CALL_ResetReplacementShader",
                         &Camera_CUSTOM_INTERNAL_CALL_ResetReplacementShader),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_CALL_WorldToScreenPoint",
                         &Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_CALL_WorldToViewportPoint",
                         &Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint",
                         &Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint",
                         &Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint",
                         &Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_CALL_ViewportToScreenPoint",
                         &Camera_CUSTOM_INTERNAL_CALL_ViewportToScreenPoint),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_CALL_ViewportPointToRay",
                         &Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_CALL_ScreenPointToRay",
                         &Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_CALL_CalculateObliqueMatrix",
                         &Camera_CUSTOM_INTERNAL_CALL_CalculateObliqueMatrix),
        BindInternalCall("OrvixEngine.Camera::get_main", &Camera_Get_Custom_PropMain),
        BindInternalCall("OrvixEngine.Camera::get_current", &Camera_Get_Custom_PropCurrent),
        BindInternalCall("OrvixEngine.Camera::get_allCameras", &Camera_Get_Custom_PropAllCameras),
        BindInternalCall("OrvixEngine.Camera::get_allCamerasCount", &Camera_Get_Custom_PropAllCamerasCount),
        BindInternalCall("OrvixEngine.Camera::GetAllCameras", &Camera_CUSTOM_GetAllCameras),
        BindInternalCall("OrvixEngine.Camera::get_PreviewCullingLayer", &Camera_Get_Custom_PropPreviewCullingLayer),
        BindInternalCall("OrvixEngine.Camera::SetupCurrent", &Camera_CUSTOM_SetupCurrent),
        BindInternalCall("OrvixEngine.Camera::Render", &Camera_CUSTOM_Render),
        BindInternalCall("OrvixEngine.Camera::RenderDontRestore", &Camera_CUSTOM_RenderDontRestore),
        BindInternalCall("OrvixEngine.Camera::RenderWithShader", &Camera_CUSTOM_RenderWithShader),
        BindInternalCall("OrvixEngine.Camera::SetReplacementShader", &Camera_CUSTOM_SetReplacementShader),
        BindInternalCall("OrvixEngine.Camera::Internal_RenderToCubemapRT", &Camera_CUSTOM_Internal_RenderToCubemapRT),
        BindInternalCall("OrvixEngine.Camera::Internal_RenderToCubemapTexture",
                         &Camera_CUSTOM_Internal_RenderToCubemapTexture),
        BindInternalCall("OrvixEngine.Camera::SetTargetBuffersImpl", &Camera_CUSTOM_SetTargetBuffersImpl),
        BindInternalCall("OrvixEngine.Camera::SetTargetBuffersMRTImpl", &Camera_CUSTOM_SetTargetBuffersMRTImpl),
        BindInternalCall("OrvixEngine.Camera::AddCommandBuffer", &Camera_CUSTOM_AddCommandBuffer),
        BindInternalCall("OrvixEngine.Camera::RemoveCommandBuffer", &Camera_CUSTOM_RemoveCommandBuffer),
        BindInternalCall("OrvixEngine.Camera::RemoveCommandBuffers", &Camera_CUSTOM_RemoveCommandBuffers),
        BindInternalCall("OrvixEngine.Camera::RemoveAllCommandBuffers", &Camera_CUSTOM_RemoveAllCommandBuffers),
        BindInternalCall("OrvixEngine.Camera::GetCommandBuffers", &Camera_CUSTOM_GetCommandBuffers),
        BindInternalCall("OrvixEngine.Camera::get_commandBufferCount", &Camera_Get_Custom_PropCommandBufferCount),
        BindInternalCall("OrvixEngine.Camera::CopyFrom", &Camera_CUSTOM_CopyFrom),
        BindInternalCall("OrvixEngine.Camera::IsFiltered", &Camera_CUSTOM_IsFiltered),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_CALL_RaycastTry", &Camera_CUSTOM_INTERNAL_CALL_RaycastTry),
        BindInternalCall("OrvixEngine.Camera::INTERNAL_CALL_RaycastTry2D", &Camera_CUSTOM_INTERNAL_CALL_RaycastTry2D),
    };
    // The count is taken from the finished array, so it stays right however many entries a
    // property line expands to.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
