using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Geometry of UI rectangles: screen points against rectangles, pixel
    // snapping, bounds of a hierarchy, and mirroring or transposing a layout.
    public sealed class RectTransformUtility
    {
        static Vector3[] s_CornerBuffer = new Vector3[4];

        RectTransformUtility()
        {
        }

        public static bool RectangleContainsScreenPoint(RectTransform rect, Vector2 screenPoint, Camera cam)
        {
            return INTERNAL_CALL_RectangleContainsScreenPoint(rect, ref screenPoint, cam);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_RectangleContainsScreenPoint(RectTransform rect, ref Vector2 screenPoint, Camera cam);

        public static Vector2 PixelAdjustPoint(Vector2 point, Transform elementTransform, Canvas canvas)
        {
            Vector2 output;
            PixelAdjustPoint(point, elementTransform, canvas, out output);
            return output;
        }

        static void PixelAdjustPoint(Vector2 point, Transform elementTransform, Canvas canvas, out Vector2 output)
        {
            INTERNAL_CALL_PixelAdjustPoint(ref point, elementTransform, canvas, out output);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_PixelAdjustPoint(ref Vector2 point, Transform elementTransform, Canvas canvas,
                                                          out Vector2 output);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Rect PixelAdjustRect(RectTransform rectTransform, Canvas canvas);

        public static bool ScreenPointToWorldPointInRect(RectTransform rect, Vector2 screenPoint, Camera cam, out Vector3 worldPoint)
        {
            worldPoint = Vector3.zero;
            Ray ray = ScreenPointToRay(cam, screenPoint);
            Vector3 normal = (rect.rotation * Vector3.back).normalized;
            float distance = -Vector3.Dot(normal, rect.position);
            float d = Vector3.Dot(ray.direction, normal);
            if (Mathf.NearlyEqual(d, 0.0f))
                return false;
            float enter = (-Vector3.Dot(ray.origin, normal) - distance) / d;
            if (!(enter > 0.0f))
                return false;
            worldPoint = ray.origin + ray.direction * enter;
            return true;
        }

        public static bool ScreenPointToLocalPointInRect(RectTransform rect, Vector2 screenPoint, Camera cam, out Vector2 localPoint)
        {
            localPoint = Vector2.zero;
            Vector3 world;
            if (!ScreenPointToWorldPointInRect(rect, screenPoint, cam, out world))
                return false;
            Vector3 local = rect.InverseTransformPoint(world);
            localPoint = new Vector2(local.x, local.y);
            return true;
        }

        // Without a camera the overlay convention: world coordinates are screen pixels.
        public static Ray ScreenPointToRay(Camera cam, Vector2 screenPoint)
        {
            if (cam != null)
                return cam.ScreenPointToRay(new Vector3(screenPoint.x, screenPoint.y, 0.0f));
            return new Ray(new Vector3(screenPoint.x, screenPoint.y, -100.0f), Vector3.forward);
        }

        public static Vector2 WorldToScreenPoint(Camera cam, Vector3 worldPoint)
        {
            if (cam == null)
                return new Vector2(worldPoint.x, worldPoint.y);
            Vector3 screen = cam.WorldToScreenPoint(worldPoint);
            return new Vector2(screen.x, screen.y);
        }

        public static Bounds CalculateRelativeBounds(Transform trans)
        {
            return CalculateRelativeBounds(trans, trans);
        }

        public static Bounds CalculateRelativeBounds(Transform root, Transform child)
        {
            RectTransform[] rects = child.GetComponentsInChildren<RectTransform>(false);
            if (rects.Length == 0)
                return new Bounds(Vector3.zero, Vector3.zero);
            Vector3 min = new Vector3(float.MaxValue, float.MaxValue, float.MaxValue);
            Vector3 max = new Vector3(-float.MaxValue, -float.MaxValue, -float.MaxValue);
            Matrix4x4 m = root.worldToLocalMatrix;
            for (int i = 0; i < rects.Length; i++)
            {
                rects[i].GetWorldCorners(s_CornerBuffer);
                for (int c = 0; c < 4; c++)
                {
                    Vector3 v = m.MultiplyPointAffine(s_CornerBuffer[c]);
                    min = Vector3.Min(v, min);
                    max = Vector3.Max(v, max);
                }
            }
            Bounds bounds = new Bounds(min, Vector3.zero);
            bounds.Encapsulate(max);
            return bounds;
        }

        public static void FlipLayoutOnAxis(RectTransform rect, int axis, bool keepPositioning, bool recursive)
        {
            if (rect == null)
                return;
            if (recursive)
            {
                for (int i = 0; i < rect.childCount; i++)
                {
                    RectTransform child = rect.GetChild(i) as RectTransform;
                    if (child != null)
                        FlipLayoutOnAxis(child, axis, false, true);
                }
            }
            Vector2 pivot = rect.pivot;
            pivot[axis] = 1.0f - pivot[axis];
            rect.pivot = pivot;
            if (keepPositioning)
                return;
            Vector2 anchoredPosition = rect.anchoredPosition;
            anchoredPosition[axis] = -anchoredPosition[axis];
            rect.anchoredPosition = anchoredPosition;
            Vector2 anchorMin = rect.anchorMin;
            Vector2 anchorMax = rect.anchorMax;
            float t = anchorMin[axis];
            anchorMin[axis] = 1.0f - anchorMax[axis];
            anchorMax[axis] = 1.0f - t;
            rect.anchorMin = anchorMin;
            rect.anchorMax = anchorMax;
        }

        public static void SwapLayoutAxes(RectTransform rect, bool keepPositioning, bool recursive)
        {
            if (rect == null)
                return;
            if (recursive)
            {
                for (int i = 0; i < rect.childCount; i++)
                {
                    RectTransform child = rect.GetChild(i) as RectTransform;
                    if (child != null)
                        SwapLayoutAxes(child, false, true);
                }
            }
            rect.pivot = Transposed(rect.pivot);
            rect.sizeDelta = Transposed(rect.sizeDelta);
            if (keepPositioning)
                return;
            rect.anchoredPosition = Transposed(rect.anchoredPosition);
            rect.anchorMin = Transposed(rect.anchorMin);
            rect.anchorMax = Transposed(rect.anchorMax);
        }

        static Vector2 Transposed(Vector2 v)
        {
            return new Vector2(v.y, v.x);
        }
    }
}
