#pragma once
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

// Hit test of a screen point against a RectTransform's rectangle; true
// without a rectTransform. With a camera the camera's ray is tested against
// the rectangle's two triangles; without, the point against its XY polygon.
bool RectangleContainsScreenPoint(RectTransform* rectTransform, const Vector2f& screenPoint, Camera* camera);
// Pixel snapping for pixel-perfect screen-space canvases; the input is
// returned unchanged for world-space canvases and missing objects.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
Rectf PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas);

Vector3f GetRoundingOffset(Transform* element, Transform* canvasTransform, float scaleFactor);
// 0 inside the quad (even-odd rule), else the distance to its nearest edge.
float DistanceToPolygon(const Vector2f corners[4], const Vector2f& point);
float DistancePointSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b);
}
