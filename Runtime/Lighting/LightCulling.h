#pragma once
#include <cstdint>
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class Light;
namespace OcclusionKit
{
class Data;
class Visibility;
}

// One light used by one camera in one frame.
struct ActiveLight
{
    Light* light;
    void* shadowedLight;       // the light's shadow record for this view; null without shadows
    bool castsShadowsInView;
    bool visibleOnScreen;
    int lightmapKind;          // 0 realtime, 1 baked but lit in realtime, 2 baked only (area lights)
    uint32_t cullingMask;
    bool intersectsNear;       // the light volume reaches the near plane (never for directional lights)
    bool intersectsFar;
    AABB bounds;               // world bounds of the light volume
    float screenRect[4];       // x, y, width, height in viewport units
    bool hasCookie;
    int renderMode;
    int type;
    int lightIndex;            // index in the camera's sphere array (point and spot lights)
    Vector3f position;
    float range;
    float luminance;           // intensity x (0.3 r + 0.59 g + 0.11 b)
    bool isOffscreen;          // entered through the fading list
    float fade;                // 1, or the fade of a light just outside the frustum
};

// The camera's lights, grouped: directional (the main one first), on-screen
// spot, on-screen point, off-screen spot, off-screen point.
struct ActiveLights
{
    dynamic_array<ActiveLight> lights;
    bool hasMainLight = false;
    int numDirectionalLights = 0;
    int numOnscreenSpotLights = 0;
    int numOnscreenPointLights = 0;
    int numOffscreenSpotLights = 0;
    int numOffscreenPointLights = 0;
    bool anyDirectionalShadows = false;

    void Clear();
};

// What light culling needs of the camera.
struct LightCullingCamera
{
    CameraPlane cullingPlanes[kFrustumPlaneCount];
    Matrix4x4f worldToClip;
    Vector3f position;
    Vector3f forward;        // unit, the way the camera looks
    float nearClip;
    float farClip;
    float projectionNear;    // the projection's near distance (the clip of the light rects)
    float shadowDistance;    // of the current quality level
    // Stable-fit shadows fill a sphere (centre, radius) ahead of the camera:
    // a light whose volume misses it casts no shadow in view.
    bool shadowStableFit = false;
    Vector3f shadowFadeCenter = Vector3f(0.0f, 0.0f, 0.0f);
    float shadowFadeRadius = 0.0f;
    uint32_t cullingMask;
    // The camera's occlusion answer: point and spot lights whose sphere
    // lies only in cells it does not show are culled. Null: frustum only.
    const OcclusionKit::Visibility* occlusionVisibility = nullptr;
    const OcclusionKit::Data* occlusionData = nullptr;
};

// Culls the light manager's lights for the camera into `out` (rebuilt) and
// the sphere array (centre, radius of each point and spot light) that the
// per-object light culling reads through lightIndex. Point and spot lights
// are tested against the frustum in jobs of at least 16 lights.
void CullLightsForCamera(const LightCullingCamera& camera, ActiveLights& out, dynamic_array<Vector4f>& spheres);

// How far the point lies outside the planes: 0 inside all of them, else the
// smallest distance by which it is outside one it is outside of.
float DistanceOutsidePlanes(const Vector3f& point, const CameraPlane* planes, int count);

// The light's rectangle on screen in viewport units; false when nothing of
// its volume is in front of the near plane.
bool CalculateLightScreenRect(const LightCullingCamera& camera, const Light& light, float outRect[4]);
