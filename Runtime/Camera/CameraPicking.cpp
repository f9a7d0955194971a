/*
 * Turns a camera ray into a scene query: the ray is checked and normalised first, a layer mask is
 * built from the camera, and both then go to the raycast module. The functions share no state. The
 * caller chains them and should stop when the first returns false, because outRay is then left
 * unwritten.
 */
#include "Runtime/Camera/CameraPicking.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Scene/GameObject/GameObject.h"

namespace
{
const float kMinimumPickDistance = 1.1920929e-7f; // float epsilon
const float kMinimumPickDirectionLength = 0.00001f;
const int kIgnoreRaycastLayer = 2;
}

bool PrepareCameraPick(const CameraRay& ray, float distance, Ray& outRay)
{
    // Negated so that a NaN distance is refused too.
    if (!(distance >= kMinimumPickDistance))
        return false;
    const float length = Magnitude(ray.direction);
    if (!(length > kMinimumPickDirectionLength))
        return false;
    outRay = Ray(ray.origin, ray.direction / length);
    return true;
}

int GetCameraPickLayers(const Camera& camera)
{
    return static_cast<int>(camera.GetCullingMask() & camera.GetEventMask()) & ~(1 << kIgnoreRaycastLayer);
}

Object* CameraRaycastTry(const Ray& ray, float distance, int layerMask)
{
    IRaycast& raycast = GetRaycastModuleSlot().Get();
    RaycastHit hit;
    if (!raycast.Raycast(ray, distance, static_cast<uint32_t>(layerMask), hit))
        return nullptr;
    return raycast.GetHitGameObject(hit);
}
