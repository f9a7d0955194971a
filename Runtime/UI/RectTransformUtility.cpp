/*
 * Tests screen points against UI rectangles and snaps points and rectangles to the pixel grid of a
 * canvas. A hit test takes the rectangle's world corners, then casts a camera ray at two triangles
 * or measures the distance to the XY polygon. Snapping has two stages: PrepareSnap builds a
 * SnapContext or reports that nothing snaps, then Snap carries a point into canvas space, rounds
 * it there and brings it back. Nothing is kept between calls.
 */
#include "Runtime/UI/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Scene/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"

namespace UI
{
namespace
{
float Length(const Vector2f& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// A projective point: divided by w, or the zero point when w is (nearly) zero.
Vector3f ApplyProjective(const Matrix4x4f& m, const Vector3f& v)
{
    // The matrix is column-major: elements 12 to 14 hold the translation and 3, 7, 11 and 15 form
    // the w row.
    const float* d = m.m_Data;
    const float x = d[0] * v.x + d[4] * v.y + d[8] * v.z + d[12];
    const float y = d[1] * v.x + d[5] * v.y + d[9] * v.z + d[13];
    const float z = d[2] * v.x + d[6] * v.y + d[10] * v.z + d[14];
    const float w = d[3] * v.x + d[7] * v.y + d[11] * v.z + d[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(x / w, y / w, z / w);
}

// The snapping context of an element under a canvas; false when nothing snaps.
struct SnapContext
{
    // Takes element space to canvas space; inverse leads back.
    Matrix4x4f m;
    Matrix4x4f inverse;
    // Corner of the canvas rectangle, which the rounding grid runs through.
    Vector2f c;
    float s;
    Vector3f offset;
};

// On false, out may be only partly filled, so callers return their input without reading it.
bool PrepareSnap(Transform* element, Canvas* canvas, SnapContext& out)
{
    if (element == nullptr || canvas == nullptr || canvas->GetEffectiveRenderMode() == kRenderModeWorldSpace)
        return false;
    out.s = canvas->GetScaleFactor();
    RectTransform* canvasRT = canvas->GetRectTransform();
    // Snap and GetRoundingOffset both divide by the scale, so zero has to stop here.
    if (out.s == 0.0f || canvasRT == nullptr)
        return false;
    MultiplyMatrices4x4(canvasRT->GetWorldToLocalMatrix(), element->GetLocalToWorldMatrix(), out.m);
    // A zero scale on the element or above it folds its space flat: there is no way back to snap into.
    if (!Matrix4x4f::Invert(out.m, out.inverse))
        return false;
    const Rectf canvasRect = canvasRT->GetRect();
    out.c = Vector2f(canvasRect.x, canvasRect.y);
    out.offset = GetRoundingOffset(element, canvasRT, out.s);
    return true;
}

Vector3f Snap(const SnapContext& ctx, const Vector3f& point)
{
    Vector3f v = ApplyProjective(ctx.m, point);
    // Rounds in scaled units measured from c. With s = 2, c.x = -50 and v.x = 10.3, floor(20.6 +
    // 50 + 0.5) = 71, then (71 - 50) / 2 = 10.5. z passes through unrounded.
    v.x = (std::floor(v.x * ctx.s - ctx.c.x + 0.5f) + ctx.c.x) / ctx.s;
    v.y = (std::floor(v.y * ctx.s - ctx.c.y + 0.5f) + ctx.c.y) / ctx.s;
    return ApplyProjective(ctx.inverse, v);
}
}

float DistancePointSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f d(b.x - a.x, b.y - a.y);
    const float lengthSq = d.x * d.x + d.y * d.y;
    const Vector2f pa(p.x - a.x, p.y - a.y);
    // Both ends coincide: the division below would be by zero.
    if (lengthSq == 0.0f)
        return Length(pa);
    // t is the projection of p along the segment, 0 at a and 1 at b; outside that range the nearer
    // end decides. For a = (0,0), b = (2,0), p = (3,4), t is 1.5 and the distance runs to b.
    const float t = (pa.x * d.x + pa.y * d.y) / lengthSq;
    if (t < 0.0f)
        return Length(pa);
    if (t > 1.0f)
        return Length(Vector2f(p.x - b.x, p.y - b.y));
    return Length(Vector2f(p.x - (a.x + t * d.x), p.y - (a.y + t * d.y)));
}

float DistanceToPolygon(const Vector2f corners[4], const Vector2f& point)
{
    int crossings = 0;
    for (int e = 0; e < 4; ++e)
    {
        const Vector2f& p = corners[(e + 3) % 4];
        const Vector2f& q = corners[e];
        // Counts edges crossed by a ray towards +x. The strict test on both ends counts a shared
        // corner once and skips horizontal edges, so the division below never meets a zero height.
        if ((p.y > point.y) != (q.y > point.y))
        {
            const float x = (q.x - p.x) * (point.y - p.y) / (q.y - p.y) + p.x;
            if (point.x < x)
                ++crossings;
        }
    }
    if (crossings % 2 == 1)
        return 0.0f;
    float best = DistancePointSegment(point, corners[0], corners[1]);
    best = std::min(best, DistancePointSegment(point, corners[1], corners[2]));
    best = std::min(best, DistancePointSegment(point, corners[2], corners[3]));
    best = std::min(best, DistancePointSegment(point, corners[3], corners[0]));
    return best;
}

bool RectangleContainsScreenPoint(RectTransform* rectTransform, const Vector2f& screenPoint, Camera* camera)
{
    if (rectTransform == nullptr)
        return true;
    const Rectf r = rectTransform->GetRect();
    // Corners go round the rectangle, so 0-1-2 and 0-2-3 share a diagonal and cover it entirely.
    const Vector3f local[4] = {Vector3f(r.x, r.y, 0.0f), Vector3f(r.x, r.y + r.height, 0.0f),
                               Vector3f(r.x + r.width, r.y + r.height, 0.0f), Vector3f(r.x + r.width, r.y, 0.0f)};
    Vector3f world[4];
    for (int i = 0; i < 4; ++i)
        world[i] = rectTransform->TransformPoint(local[i]);
    if (camera != nullptr)
    {
        const CameraRay cameraRay = camera->ScreenPointToRay(Vector3f(screenPoint.x, screenPoint.y, 0.0f));
        const Ray ray(cameraRay.origin, cameraRay.direction);
        return IntersectRayTriangle(ray, world[0], world[1], world[2]) || IntersectRayTriangle(ray, world[0], world[2], world[3]);
    }
    // World XY is compared directly with the screen point, so this branch fits only where world
    // units are screen pixels.
    Vector2f corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = Vector2f(world[i].x, world[i].y);
    return DistanceToPolygon(corners, screenPoint) == 0.0f;
}

Vector3f GetRoundingOffset(Transform* element, Transform* canvasTransform, float s)
{
    Vector3f offset(0.0f, 0.0f, 0.0f);
    // Starts at the parent: the element's own position adds nothing to the offset.
    for (Transform* t = element != nullptr ? element->GetParent() : nullptr; t != nullptr && t != canvasTransform;
         t = t->GetParent())
    {
        const Vector3f& p = t->GetLocalPosition();
        // 0.4999 sends an exact half down. With s = 2 and p.x = 1.3, floor(3.0999) - 2.6 gives
        // 0.4, which is 0.2 after the division by s.
        offset.x += std::floor(p.x * s + 0.4999f) - p.x * s;
        offset.y += std::floor(p.y * s + 0.4999f) - p.y * s;
    }
    return Vector3f(offset.x / s, offset.y / s, offset.z / s);
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    SnapContext ctx;
    if (!PrepareSnap(element, canvas, ctx))
        return point;
    const Vector3f v = Snap(ctx, Vector3f(point.x + ctx.offset.x, point.y + ctx.offset.y, ctx.offset.z));
    return Vector2f(v.x, v.y);
}

Rectf PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas)
{
    if (rectTransform == nullptr)
        return Rectf();
    const Rectf r = rectTransform->GetRect();
    SnapContext ctx;
    if (!PrepareSnap(rectTransform, canvas, ctx))
        return r;
    const Vector3f& o = ctx.offset;
    // Each edge is snapped on its own through its midpoint, so the size can change. With scale 1,
    // no offset and an identity matrix, x from 0.4 to 10.7 becomes 0 to 11: width 10.3 turns into
    // 11.
    const Vector3f left = Snap(ctx, Vector3f(r.x + o.x, r.y + r.height / 2.0f + o.y, o.z));
    const Vector3f bottom = Snap(ctx, Vector3f(r.x + r.width / 2.0f + o.x, r.y + o.y, o.z));
    const Vector3f right = Snap(ctx, Vector3f(r.x + r.width + o.x, r.y + r.height / 2.0f + o.y, o.z));
    const Vector3f top = Snap(ctx, Vector3f(r.x + r.width / 2.0f + o.x, r.y + r.height + o.y, o.z));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
}
