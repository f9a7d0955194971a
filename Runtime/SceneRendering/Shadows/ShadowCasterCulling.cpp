/*
 * Builds the planes that bound what can throw a shadow into a view, tests boxes against planes,
 * and packs and sorts the keys by which casters are drawn. The bounding volume starts from the
 * frustum planes that face the light; where a facing plane meets one that does not, a new plane is
 * laid through their shared edge and along the light. The functions keep no state between calls,
 * so separate jobs can run the box test at once as long as their outputs do not overlap.
 */
#include "Runtime/SceneRendering/Shadows/ShadowCasterCulling.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

namespace
{
// Frustum planes as (axis, sign) in clip space: left x = -1, right x = 1, ...
const int kPlaneAxis[kFrustumPlaneCount] = {0, 0, 1, 1, 2, 2};
// Indexed by frustum plane number, like the axis table, so both must follow the order left, right,
// bottom, top, near, far.
const int kPlaneSign[kFrustumPlaneCount] = {-1, 1, -1, 1, -1, 1};
// Side planes in ring order: left, bottom, right, top.
const int kSideRing[4] = {kFrustumPlaneLeft, kFrustumPlaneBottom, kFrustumPlaneRight, kFrustumPlaneTop};
// Planes this close to the light neither face it nor away from it.
const float kOnPlaneDistance = 0.01f;

// Falls back to the plain transform when the perspective divide cannot be done, so the caller gets
// a point in either case.
Vector3f ClipCorner(const Matrix4x4f& clipToWorld, float x, float y, float z)
{
    Vector3f out;
    if (!clipToWorld.PerspectiveMultiplyPoint3(Vector3f(x, y, z), out))
        out = clipToWorld.MultiplyPoint3(Vector3f(x, y, z));
    return out;
}

// The end points of the edge two frustum planes of different axes share.
void SharedEdge(const Matrix4x4f& clipToWorld, int a, int b, Vector3f& p0, Vector3f& p1)
{
    float coords[2][3];
    // The axis numbers add up to 3, so the one left over is 3 minus the two used: left (0) and top
    // (1) leave 2. Two planes of the same axis share no edge and must not be passed.
    const int freeAxis = 3 - kPlaneAxis[a] - kPlaneAxis[b];
    for (int end = 0; end < 2; ++end)
    {
        coords[end][kPlaneAxis[a]] = static_cast<float>(kPlaneSign[a]);
        coords[end][kPlaneAxis[b]] = static_cast<float>(kPlaneSign[b]);
        coords[end][freeAxis] = end == 0 ? -1.0f : 1.0f;
    }
    p0 = ClipCorner(clipToWorld, coords[0][0], coords[0][1], coords[0][2]);
    p1 = ClipCorner(clipToWorld, coords[1][0], coords[1][1], coords[1][2]);
}

// The plane through the edge and the light, with `inside` on its positive side.
bool PlaneThroughEdge(const Vector3f& p0, const Vector3f& p1, bool directional, const Vector3f& light,
                      const Vector3f& inside, CameraPlane& out)
{
    // The cross product of the edge with this vector is at right angles to both, which makes the
    // plane contain the edge and the light's direction.
    const Vector3f towards = directional ? light : light - p0;
    Vector3f n = Cross(p1 - p0, towards);
    const float length = Magnitude(n);
    if (length < 1e-6f)
        return false; // the edge points at the light
    n = n / length;
    float d = -Dot(n, p0);
    if (Dot(n, inside) + d < 0.0f)
    {
        n = -n;
        d = -d;
    }
    out = CameraPlane{n.x, n.y, n.z, d};
    return true;
}

// Adds to the centre's distance the box's reach along the plane's normal. The box is outside only
// if even its nearest corner to the inner side is behind the plane, so a touching box is kept.
bool BoxOutside(const AABB& box, const CameraPlane& p)
{
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    return p.a * c.x + p.b * c.y + p.c * c.z + p.d + std::fabs(p.a) * e.x + std::fabs(p.b) * e.y + std::fabs(p.c) * e.z <
           0.0f;
}
}

int CalculateShadowCasterCullingPlanes(const CameraPlane frustum[kFrustumPlaneCount], const Matrix4x4f& clipToWorld,
                                       bool directional, const Vector3f& light, uint32_t ignoreMask,
                                       CameraPlane out[kMaxShadowCasterPlanes])
{
    bool facing[kFrustumPlaneCount] = {};
    bool usable[kFrustumPlaneCount] = {};
    int count = 0;
    for (int i = 0; i < kFrustumPlaneCount; ++i)
    {
        if (ignoreMask & (1u << i))
            continue;
        CameraPlane plane = frustum[i];
        const Vector3f n(plane.a, plane.b, plane.c);
        if (directional)
        {
            // Normals point inwards, so light that travels against one comes from the inner side:
            // normal (0,0,1) with light (0,0,-1) gives -1 and faces.
            facing[i] = Dot(n, light) < 0.0f;
            usable[i] = true;
        }
        else
        {
            const float s = Dot(n, light) + plane.d;
            facing[i] = s > -kOnPlaneDistance;
            // A plane the light nearly lies on gives no clear silhouette, so it takes no part in
            // one. At s = -0.005 it still faces, is not usable, and has its offset raised by 0.005
            // to pass through the light.
            usable[i] = !(facing[i] && s < kOnPlaneDistance);
            if (facing[i] && s < 0.0f)
                plane.d -= s; // the light lies on the plane
        }
        if (facing[i] && count < kMaxShadowCasterPlanes)
            out[count++] = plane;
    }

    // The mean of the eight corners lies within the volume and tells PlaneThroughEdge which way to
    // turn its normals.
    Vector3f inside(0.0f, 0.0f, 0.0f);
    for (int corner = 0; corner < 8; ++corner)
        inside = inside + ClipCorner(clipToWorld, (corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f,
                                     (corner & 4) ? 1.0f : -1.0f);
    inside = inside / 8.0f;

    auto addSilhouette = [&](int a, int b) {
        if (count >= kMaxShadowCasterPlanes || (ignoreMask & ((1u << a) | (1u << b))) != 0)
            return;
        // An edge is on the silhouette only when exactly one of its two planes faces the light.
        if (facing[a] == facing[b] || !usable[a] || !usable[b])
            return;
        Vector3f p0, p1;
        SharedEdge(clipToWorld, a, b, p0, p1);
        CameraPlane plane;
        if (PlaneThroughEdge(p0, p1, directional, light, inside, plane))
            out[count++] = plane;
    };
    // Four edges between neighbouring sides, then four around each cap, cover the frustum's
    // twelve.
    for (int k = 0; k < 4; ++k)
        addSilhouette(kSideRing[k], kSideRing[(k + 1) % 4]);
    for (int cap = kFrustumPlaneNear; cap <= kFrustumPlaneFar; ++cap)
        for (int k = 0; k < 4; ++k)
            addSilhouette(cap, kSideRing[k]);
    return count;
}

// `outIndices` needs room for `count` entries. With no planes all boxes are kept.
int CullShadowCasterBoxes(const AABB* boxes, int count, const CameraPlane* planes, int planeCount, int* outIndices)
{
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        bool outside = false;
        for (int p = 0; p < planeCount && !outside; ++p)
            outside = BoxOutside(boxes[i], planes[p]);
        if (!outside)
            outIndices[kept++] = i;
    }
    return kept;
}

uint32_t ShadowCasterDepthWord(float depth, uint16_t meshKey)
{
    // Depth 0.5 becomes 8191, negative depth 0, and depth 1 or more 0x3FFF, so casters past the
    // far plane sort as if on it.
    const uint32_t bits = depth > 1.0f ? 0x3FFFu : static_cast<uint32_t>(std::max(0.0f, depth) * 16383.0f) & 0x3FFFu;
    return bits | (static_cast<uint32_t>(meshKey) << 16);
}

void SortShadowCasterKeys(ShadowCasterSortKey* keys, int count)
{
    // The mesh key fills the high half of the second word, so it outranks depth: within a state,
    // casters group by mesh key and run front to back inside that group. Equal keys may come out
    // in any order.
    std::sort(keys, keys + count, [](const ShadowCasterSortKey& a, const ShadowCasterSortKey& b) {
        if (a.state != b.state)
            return a.state < b.state;
        return a.depthAndMesh < b.depthAndMesh;
    });
}
