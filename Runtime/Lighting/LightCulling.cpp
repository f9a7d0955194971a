/*
 * Builds the list of lights that matter to one camera, along with bounding spheres for its point
 * and spot lights. Usable lights are split by type, the spheres are tested against the frustum in
 * slices that may run as jobs, and the survivors are projected to screen rectangles. The list is
 * grouped: main directional light, other directional lights, on-screen spots, on-screen points,
 * off-screen spots, off-screen points. The counts in ActiveLights give the size of each group, so
 * order and counts have to change together. The working lists are shared between calls, so two
 * culls must not overlap.
 */
#include "Runtime/Lighting/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <vector>
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/Sphere.h"
#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/Interfaces/IUmbra.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
// A slice of the frustum test takes at least this many lights.
const int kMinimumLightsPerCullJob = 16;

// Lights already reported for an unknown type: every camera culls every
// frame, and one message per light says all there is to say.
std::set<int> s_ReportedUnsupportedLights;

void ReportUnsupportedLightType(const Light& light)
{
    // The insertion succeeds only for an ID not yet in the set, and the set is never emptied.
    if (s_ReportedUnsupportedLights.insert(light.GetInstanceID()).second)
        ErrorStringWithContext("Unsupported light type", light.GetInstanceID());
}

// Light culling's job data: one allocation, read-only inputs, per-slice
// outputs, concatenated by the combine step.
struct LightCullJobData
{
    // These inputs are borrowed, not owned. They must stay in place until the jobs are done, which
    // the fence in CullLightsForCamera ensures.
    const CameraPlane* planes;
    const Vector4f* spheres;
    const OcclusionKit::Visibility* occlusionVisibility;
    const OcclusionKit::Data* occlusionData;
    JobRange ranges[kMaxJobRanges];
    int rangeCount;
    // Each slice writes only to the entries under its own number, so the jobs need no lock.
    std::vector<int> sliceVisible[kMaxJobRanges];
    std::vector<int> sliceFading[kMaxJobRanges];
    std::vector<float> sliceFades[kMaxJobRanges];
    // Combined, in slice order.
    std::vector<int> visible;
    // Runs parallel to fades: entry k of one belongs to entry k of the other, as it does in the
    // slice lists.
    std::vector<int> fading;
    std::vector<float> fades;
};

void LightCullJob(void* userData, unsigned slice)
{
    LightCullJobData& data = *static_cast<LightCullJobData*>(userData);
    const JobRange& range = data.ranges[slice];
    for (int i = range.start; i < range.start + range.count; ++i)
    {
        const Vector4f& sphere = data.spheres[i];
        const float r = sphere.w;
        // 0 when the centre is inside all the planes.
        const float d = DistanceOutsidePlanes(Vector3f(sphere.x, sphere.y, sphere.z), data.planes, kFrustumPlaneCount);
        // With a radius of 5, a distance of 3 is visible, 7 fades with 1 - 2 / 5 = 0.6, and 10 is
        // dropped. A zero radius passes neither test, even at distance 0, so the division by r
        // below is reached only with a positive radius.
        if (d < r)
            data.sliceVisible[slice].push_back(i);
        else if (d < 2.0f * r)
        {
            // Lights just outside fade out over one more radius.
            data.sliceFading[slice].push_back(i);
            data.sliceFades[slice].push_back(1.0f - (d - r) / r);
        }
    }
    // Lights in the frustum but only in cells the camera cannot see go.
    std::vector<int>& visible = data.sliceVisible[slice];
    // Only lights in the frustum are tested for occlusion; fading ones keep their place. The list
    // is edited in place and then cut to the count that the call leaves behind.
    if (data.occlusionVisibility != nullptr && !visible.empty())
    {
        int count = static_cast<int>(visible.size());
        GetUmbraModuleSlot().Get().CullSpheres(data.occlusionVisibility, data.occlusionData, data.spheres, visible.data(),
                                               count);
        visible.resize(static_cast<size_t>(count));
    }
}

// Joins in slice order, not in the order the jobs finished, so the light order does not vary with
// thread timing.
void LightCullJobCombine(void* userData)
{
    LightCullJobData& data = *static_cast<LightCullJobData*>(userData);
    for (int s = 0; s < data.rangeCount; ++s)
    {
        data.visible.insert(data.visible.end(), data.sliceVisible[s].begin(), data.sliceVisible[s].end());
        data.fading.insert(data.fading.end(), data.sliceFading[s].begin(), data.sliceFading[s].end());
        data.fades.insert(data.fades.end(), data.sliceFades[s].begin(), data.sliceFades[s].end());
    }
}

// Takes the colour as set, without the colour space conversion. The weights add up to 1, so a
// white light of intensity 2 has luminance 2.
float Luminance(const Light& light)
{
    const ColorRGBAf& c = light.GetColor();
    return light.GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
}

// Gives 0 for a light that is not lightmapped, 1 for a lightmapped one in mode 1, and 2 for other
// lightmapped lights and all area lights. InitActiveLight treats kind 1 specially.
int LightmapKind(const Light& light)
{
    if (light.GetType() == kLightTypeArea)
        return 2;
    if (!light.GetActuallyLightmapped())
        return 0;
    return light.GetLightmapping() == 1 ? 1 : 2;
}

void SetRect(float rect[4], float x, float y, float w, float h)
{
    rect[0] = x;
    rect[1] = y;
    rect[2] = w;
    rect[3] = h;
}

// The light's local-to-world matrix without scale; identity without a transform.
Matrix4x4f LightMatrix(const Light& light)
{
    const Transform* transform = light.GetTransformPtr();
    Matrix4x4f m;
    if (transform != nullptr)
        m = transform->GetLocalToWorldMatrixNoScale();
    else
        m.SetIdentity();
    return m;
}

// Apex, then the four far corners of a spot light's cone.
void ComputeSpotConeCorners(float range, float cotangent, const Matrix4x4f& m, Vector3f out[5])
{
    const Vector3f position = m.GetPosition();
    const Vector3f forward = m.GetAxisZ() * range;
    // The cotangent is range over half width, so this is the range times the tangent of the half
    // angle: range 10 at 90 degrees gives 10. The square encloses the cone's round end.
    const float side = range / cotangent;
    const Vector3f right = m.GetAxisX() * side;
    const Vector3f up = m.GetAxisY() * side;
    out[0] = position;
    // The corners go round the square in order; CalculateLightScreenRect builds its faces on that.
    out[1] = position + forward - right - up;
    out[2] = position + forward + right - up;
    out[3] = position + forward + right + up;
    out[4] = position + forward - right + up;
}

void InitCommon(ActiveLight& active, Light& light)
{
    active = ActiveLight();
    active.light = &light;
    active.shadowedLight = nullptr;
    active.lightmapKind = LightmapKind(light);
    active.cullingMask = light.GetCullingMask();
    // An ID that resolves to no object does not count as a cookie.
    active.hasCookie = light.GetCookieInstanceID() != 0 && Object::IDToPointer(light.GetCookieInstanceID()) != nullptr;
    active.renderMode = light.GetRenderMode();
    active.type = light.GetType();
    active.position = light.GetWorldPosition();
    active.range = light.GetRange();
    active.luminance = Luminance(light);
    active.fade = 1.0f;
    // Means "no bounding sphere". Directional lights keep it; InitActiveLight replaces it with the
    // sphere's index.
    active.lightIndex = -1;
}

void InitDirectionalActiveLight(ActiveLight& active, Light& light)
{
    InitCommon(active, light);
    active.castsShadowsInView = true;
    active.visibleOnScreen = true;
    const float inf = std::numeric_limits<float>::infinity();
    // Infinite extents, because a directional light has no place or range to bound it.
    active.bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(inf, inf, inf));
    SetRect(active.screenRect, 0.0f, 0.0f, 1.0f, 1.0f);
}

// Fills the entry of a point or spot light. lightIndex is the position in the sphere list, and
// rect is all zero for a light that is off screen. The tests below may still hide the light, but
// its entry stays, so the caller's group counts hold.
void InitActiveLight(const LightCullingCamera& camera, Light& light, const Vector4f& sphere, const float rect[4],
                     bool visible, int lightIndex, float fade, ActiveLight& active)
{
    InitCommon(active, light);
    active.visibleOnScreen = visible;
    active.isOffscreen = !visible;
    SetRect(active.screenRect, rect[0], rect[1], rect[2], rect[3]);
    active.lightIndex = lightIndex;
    active.fade = fade;
    const Vector3f centre(sphere.x, sphere.y, sphere.z);
    const float r = sphere.w;
    // Depth of the sphere's centre along the view direction.
    const float z = Dot(camera.forward, centre - camera.position);
    float nearestDepth = z - r;
    if (active.type == kLightTypePoint)
    {
        active.bounds = AABB(centre, Vector3f(r, r, r));
        // The radius is widened by 27 percent and the planes by 0.1 percent, so borderline cases
        // count as touching. With radius 10 and depth 13, the test sees 0.3 and already reports a
        // near plane at 0.3.
        active.intersectsNear = z - 1.27f * r <= 1.001f * camera.nearClip;
        active.intersectsFar = z + 1.27f * r >= 0.999f * camera.farClip;
    }
    else
    {
        Vector3f corners[5];
        ComputeSpotConeCorners(light.GetRange(), light.GetCotanHalfSpotAngle(), LightMatrix(light), corners);
        // Box and depth range are taken from the apex and the four far corners, which fit a spot
        // light closer than its sphere does.
        Vector3f minimum = corners[0], maximum = corners[0];
        float smallest = Dot(camera.forward, corners[0] - camera.position), largest = smallest;
        for (const Vector3f& p : corners)
        {
            minimum = Vector3f(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
            maximum = Vector3f(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
            const float depth = Dot(camera.forward, p - camera.position);
            smallest = std::min(smallest, depth);
            largest = std::max(largest, depth);
        }
        active.bounds.FromMinMax(minimum, maximum);
        active.intersectsNear = smallest <= 1.001f * camera.nearClip;
        active.intersectsFar = largest >= 0.999f * camera.farClip;
        // The cone's corners and the sphere each give a lower limit for where the light begins, so
        // the larger one is the better estimate and still not too far.
        nearestDepth = std::max(smallest, z - r);
        if (nearestDepth > camera.farClip)
        {
            active.visibleOnScreen = false;
            SetRect(active.screenRect, 0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
    // A light casts in view when it starts within the shadow distance and
    // the camera's near plane does too; with stable fit its sphere and its
    // volume must also reach the sphere the shadows fill.
    active.castsShadowsInView = nearestDepth < camera.shadowDistance && camera.nearClip < camera.shadowDistance;
    if (active.castsShadowsInView && camera.shadowStableFit)
    {
        // Two spheres touch when their centres are no further apart than the sum of their radii.
        // Comparing squares avoids the root.
        const float reach = r + camera.shadowFadeRadius;
        const Sphere fade(camera.shadowFadeCenter, camera.shadowFadeRadius);
        // The cheap sphere test comes first. After it, a box whose centre lies in the shadow
        // sphere is accepted straight away, and only the rest need the full box test.
        active.castsShadowsInView = SqrMagnitude(centre - camera.shadowFadeCenter) <= reach * reach &&
                                    (SqrMagnitude(active.bounds.GetCenter() - camera.shadowFadeCenter) <
                                         camera.shadowFadeRadius * camera.shadowFadeRadius ||
                                     IntersectAABBSphere(active.bounds, fade));
    }
    // Has to follow the shadow tests above, which settle castsShadowsInView.
    if (active.lightmapKind == 1 && !active.castsShadowsInView)
    {
        // A baked light is only kept for its shadows.
        active.visibleOnScreen = false;
        SetRect(active.screenRect, 0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// A face of a light's volume has at most four corners. Each edge gives at
// most two clipped vertices (one where rounding makes a flat face zigzag
// across the plane), so a clipped face never outgrows twice its corners.
const int kMostFaceVertices = 4;
const int kMostClippedVertices = 2 * kMostFaceVertices;

// Clips a convex polygon against the plane (keeps n . p + d >= 0); returns the count written to `out`.
int ClipPolygon(const Vector3f* in, int n, const CameraPlane& plane, Vector3f out[kMostClippedVertices])
{
    // Walks the edges from a to b, with the last one wrapping round to the first corner. Each step
    // writes a if it is kept, then the crossing point, so the result stays in order round the
    // polygon.
    int count = 0;
    for (int i = 0; i < n; ++i)
    {
        const Vector3f& a = in[i];
        const Vector3f& b = in[(i + 1) % n];
        const float da = plane.a * a.x + plane.b * a.y + plane.c * a.z + plane.d;
        const float db = plane.a * b.x + plane.b * b.y + plane.c * b.z + plane.d;
        if (da >= 0.0f)
            out[count++] = a;
        // The distances differ in sign here, so da - db is not zero. With da = 1 and db = -3 the
        // crossing lies a quarter of the way from a to b.
        if ((da >= 0.0f) != (db >= 0.0f))
            out[count++] = a + (b - a) * (da / (da - db));
    }
    // 0 when the whole polygon lies behind the plane.
    return count;
}

// Clips each face, projects what is left and grows the bounds over it.
void ClipAndProjectFaces(const Vector3f* vertices, const int* faceSizes, int faceCount, const CameraPlane& plane,
                         const Matrix4x4f& worldToClip, float minimum[3], float maximum[3])
{
    Vector3f clipped[kMostClippedVertices];
    for (int f = 0; f < faceCount; ++f)
    {
        const int count = ClipPolygon(vertices, faceSizes[f], plane, clipped);
        // Faces are stored end to end, so the step is the face's original size, however much of it
        // was clipped.
        vertices += faceSizes[f];
        for (int i = 0; i < count; ++i)
        {
            Vector3f projected;
            // Clipping has to come first: the perspective divide gives no usable result for points
            // at or behind the eye.
            worldToClip.PerspectiveMultiplyPoint3(clipped[i], projected);
            const float values[3] = {projected.x, projected.y, projected.z};
            for (int k = 0; k < 3; ++k)
            {
                minimum[k] = std::min(minimum[k], values[k]);
                maximum[k] = std::max(maximum[k], values[k]);
            }
        }
    }
}
}

// The spot and point counters are only incremented during a cull, so they have to start from zero
// for each camera.
void ActiveLights::Clear()
{
    lights.clear();
    hasMainLight = false;
    numDirectionalLights = 0;
    numOnscreenSpotLights = numOnscreenPointLights = 0;
    numOffscreenSpotLights = numOffscreenPointLights = 0;
    anyDirectionalShadows = false;
}

// Gives the smallest distance by which the point lies behind a plane, or 0 if it is behind none.
// The true distance to the frustum is never less, so the result leans towards keeping a light: 3
// behind one plane and 8 behind another gives 3. Plane normals must have unit length for this to
// be a distance.
float DistanceOutsidePlanes(const Vector3f& point, const CameraPlane* planes, int count)
{
    float result = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float distance = planes[i].a * point.x + planes[i].b * point.y + planes[i].c * point.z + planes[i].d;
        // A result of 0 doubles as "nothing found yet", so the first negative distance is always
        // taken.
        if (distance < 0.0f && (result == 0.0f || -distance < result))
            result = -distance;
    }
    return result;
}

// Clips the light's volume at the near plane and bounds what is left on screen. Returns false when
// nothing is left or it has no extent; the rectangle is then not to be used. It is not cut to the
// screen, so values outside 0..1 can occur.
bool CalculateLightScreenRect(const LightCullingCamera& camera, const Light& light, float outRect[4])
{
    const Matrix4x4f m = LightMatrix(light);
    // A spot's cone is a square and four triangles; a point light's cube six squares.
    Vector3f vertices[6 * kMostFaceVertices];
    int faceSizes[6];
    int faceCount = 0;
    if (light.GetType() == kLightTypeSpot)
    {
        Vector3f c[5];
        ComputeSpotConeCorners(light.GetRange(), light.GetCotanHalfSpotAngle(), m, c);
        // The far square first, then the four sides, each made of the apex and one edge of the
        // square. The sizes below must match this order.
        const Vector3f cone[] = {c[1], c[2], c[3], c[4], c[0], c[1], c[2], c[0], c[2], c[3], c[0], c[3], c[4], c[0], c[4], c[1]};
        std::copy(std::begin(cone), std::end(cone), vertices);
        const int sizes[] = {4, 3, 3, 3, 3};
        std::copy(std::begin(sizes), std::end(sizes), faceSizes);
        faceCount = 5;
    }
    else
    {
        const Vector3f p = light.GetWorldPosition();
        const float r = light.GetRange();
        Vector3f corner[8];
        // The bits of i choose the sign per axis: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5
        // is (+r, -r, +r).
        for (int i = 0; i < 8; ++i)
            corner[i] = p + Vector3f(i & 1 ? r : -r, i & 2 ? r : -r, i & 4 ? r : -r);
        // Each row goes round its face. Plain counting order such as 0, 1, 2, 3 would cross over
        // itself and clip wrongly.
        const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        int v = 0;
        for (const auto& quad : quads)
        {
            for (int k : quad)
                vertices[v++] = corner[k];
            faceSizes[faceCount++] = 4;
        }
    }
    // A hair beyond the near plane, so points on it project finitely.
    const Vector3f& f = camera.forward;
    const Vector3f q = camera.position + f * camera.projectionNear;
    const float fq = Dot(f, q);
    // The offset grows with the plane's distance from the origin, as rounding error does: 0.005 at
    // a distance of 50.
    const CameraPlane nearPlane = {f.x, f.y, f.z, -fq - 0.0001f * std::fabs(fq)};
    // The bounds start inside out, so the first projected point sets them, and with no points left
    // the final test fails.
    const float inf = std::numeric_limits<float>::infinity();
    float minimum[3] = {inf, inf, inf};
    float maximum[3] = {-inf, -inf, -inf};
    ClipAndProjectFaces(vertices, faceSizes, faceCount, nearPlane, camera.worldToClip, minimum, maximum);
    // Maps -1..1 to 0..1 and stores a corner and a size: -0.5 to 0.5 becomes start 0.25, size 0.5.
    SetRect(outRect, (minimum[0] + 1.0f) * 0.5f, (minimum[1] + 1.0f) * 0.5f, (maximum[0] - minimum[0]) * 0.5f,
            (maximum[1] - minimum[1]) * 0.5f);
    return maximum[0] > minimum[0] || maximum[1] > minimum[1];
}

namespace
{
// The cull's working lists, kept with their room from camera to camera (main
// thread only; never freed, so nothing depends on the order of exit).
struct LightCullScratch
{
    std::vector<Light*> all, directional, pointAndSpot;
    std::vector<int> fading;
    std::vector<float> fades;
    LightCullJobData job;
};
LightCullScratch& GetLightCullScratch()
{
    static LightCullScratch* scratch = new LightCullScratch();
    return *scratch;
}
}

void CullLightsForCamera(const LightCullingCamera& camera, ActiveLights& out, dynamic_array<Vector4f>& spheres)
{
    // Cleared before the early returns, so a camera without lights gets an empty result rather
    // than the previous one.
    out.Clear();
    spheres.clear();
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return;
    LightCullScratch& scratch = GetLightCullScratch();
    std::vector<Light*>& all = scratch.all;
    manager->GetAllLights(all);
    if (all.empty())
        return;

    // Split the usable lights by type.
    std::vector<Light*>& directional = scratch.directional;
    std::vector<Light*>& pointAndSpot = scratch.pointAndSpot;
    directional.clear();
    pointAndSpot.clear();
    for (Light* light : all)
    {
        if (!IsLightUsableForCamera(*light, camera.cullingMask))
            continue;
        const int type = light->GetType();
        if (type == kLightTypeDirectional)
            directional.push_back(light);
        else if (type == kLightTypeSpot || type == kLightTypePoint)
        {
            // The sphere is centred on the apex and must reach the rim of the cone's far end,
            // which lies at range / cos(half angle): range 10 at 60 degrees gives 11.55.
            const float radius = type == kLightTypeSpot ? light->GetRange() * light->GetInvCosHalfSpotAngle()
                                                        : light->GetRange();
            const Vector3f& p = light->GetWorldPosition();
            // Sphere and light are added together, so one index names both. The job results and
            // ActiveLight::lightIndex depend on that.
            spheres.push_back(Vector4f(p.x, p.y, p.z, radius));
            pointAndSpot.push_back(light);
        }
        else
            ReportUnsupportedLightType(*light);
    }

    // Directional lights, the main one first.
    const int main = FindMainDirectionalLight(directional.data(), static_cast<int>(directional.size()));
    out.hasMainLight = main >= 0;
    if (main >= 0)
    {
        out.lights.push_back(ActiveLight());
        InitDirectionalActiveLight(out.lights.back(), *directional[main]);
    }
    for (int i = 0; i < static_cast<int>(directional.size()); ++i)
    {
        // Checked before the main light is skipped, so its shadows count too.
        if (directional[i]->GetShadows() != 0)
            out.anyDirectionalShadows = true;
        if (i == main)
            continue;
        out.lights.push_back(ActiveLight());
        InitDirectionalActiveLight(out.lights.back(), *directional[i]);
    }
    // Taken while the list holds directional lights only, so it has to stay ahead of the point and
    // spot lights.
    out.numDirectionalLights = static_cast<int>(out.lights.size());

    // Point and spot lights against the frustum, in slices.
    LightCullJobData* data = &scratch.job;
    data->planes = camera.cullingPlanes;
    // Taken after the last sphere was added, since growing the array could move its storage.
    data->spheres = spheres.data();
    data->occlusionVisibility = camera.occlusionVisibility;
    data->occlusionData = camera.occlusionData;
    const int sphereCount = static_cast<int>(spheres.size());
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler != nullptr)
        data->rangeCount = scheduler->CalculateJobCount(data->ranges, sphereCount, kMinimumLightsPerCullJob);
    else
    {
        // Without a scheduler a single range covers all the spheres, and the same job function
        // runs on this thread.
        data->rangeCount = 1;
        data->ranges[0] = JobRange{0, sphereCount, 1};
    }
    // Slices left over from an earlier camera are not cleared, but the combine step stops at
    // rangeCount and never reads them.
    for (int s = 0; s < data->rangeCount; ++s)
    {
        data->sliceVisible[s].clear();
        data->sliceFading[s].clear();
        data->sliceFades[s].clear();
    }
    data->visible.clear();
    data->fading.clear();
    data->fades.clear();
    if (scheduler != nullptr && sphereCount > 0)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &LightCullJob, data, data->rangeCount, &LightCullJobCombine);
        // The results are read right below and the job data is reused by the next camera, so the
        // jobs must have finished here.
        SyncFence(fence);
    }
    else
    {
        for (int s = 0; s < data->rangeCount; ++s)
            LightCullJob(data, s);
        LightCullJobCombine(data);
    }

    // Visible lights get their rectangles; those that show none fade in
    // from off screen instead.
    std::vector<int>& fading = scratch.fading;
    std::vector<float>& fades = scratch.fades;
    // Copied, because lights without a rectangle are appended below and the job's own lists stay
    // as they were.
    fading = data->fading;
    fades = data->fades;
    // One pass per type puts all spot lights ahead of the point lights. The off-screen loop does
    // the same.
    for (int type : {static_cast<int>(kLightTypeSpot), static_cast<int>(kLightTypePoint)})
    {
        for (int index : data->visible)
        {
            Light& light = *pointAndSpot[index];
            if (light.GetType() != type)
                continue;
            float rect[4];
            if (CalculateLightScreenRect(camera, light, rect))
            {
                // A light that projects to a sliver is dropped altogether. One for which the
                // projection returned false goes to the off-screen group at full strength.
                if (rect[2] > 1e-5f && rect[3] > 1e-5f)
                {
                    out.lights.push_back(ActiveLight());
                    InitActiveLight(camera, light, spheres[index], rect, true, index, 1.0f, out.lights.back());
                    (type == kLightTypeSpot ? out.numOnscreenSpotLights : out.numOnscreenPointLights)++;
                }
            }
            else
            {
                fading.push_back(index);
                fades.push_back(1.0f);
            }
        }
    }
    const float noRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int type : {static_cast<int>(kLightTypeSpot), static_cast<int>(kLightTypePoint)})
    {
        for (size_t k = 0; k < fading.size(); ++k)
        {
            Light& light = *pointAndSpot[fading[k]];
            if (light.GetType() != type)
                continue;
            out.lights.push_back(ActiveLight());
            // The sphere index is fading[k], not k; k only pairs the light with its fade.
            InitActiveLight(camera, light, spheres[fading[k]], noRect, false, fading[k], fades[k], out.lights.back());
            (type == kLightTypeSpot ? out.numOffscreenSpotLights : out.numOffscreenPointLights)++;
        }
    }
}
