using System;
using System.Collections.Generic;
using OrvixEngine.EventSystems;

namespace OrvixEngine.UI
{
    // Finds the UI graphics of its canvas under a pointer, front first; physics
    // objects in front of a camera or world canvas may block them.
    public class CanvasGraphicRaycaster : RaycasterBase
    {
        public enum BlockingObjectKinds
        {
            NoBlocking = 0,
            Blocking2D = 1,
            Blocking3D = 2,
            BlockingAll = 3
        }

        static readonly List<Graphic> s_SortedGraphics = new List<Graphic>();
        static Comparison<Graphic> s_DepthDescending;

        Canvas m_TargetCanvas;
        readonly List<Graphic> m_HitGraphics = new List<Graphic>();
        [SerializeField] bool m_IgnoreReversedGraphics = true;
        [SerializeField] BlockingObjectKinds m_BlockingObjects = BlockingObjectKinds.NoBlocking;
        [SerializeField] protected LayerMask m_BlockingMask = -1;

        public bool ignoreReversedGraphics
        {
            get { return m_IgnoreReversedGraphics; }
            set { m_IgnoreReversedGraphics = value; }
        }

        public BlockingObjectKinds blockingObjects
        {
            get { return m_BlockingObjects; }
            set { m_BlockingObjects = value; }
        }

        public Canvas canvas
        {
            get
            {
                if (m_TargetCanvas == null)
                    m_TargetCanvas = GetComponent<Canvas>();
                return m_TargetCanvas;
            }
        }

        public override int sortOrderPriority
        {
            get { return canvas.renderMode == RenderMode.ScreenSpaceOverlay ? canvas.sortingOrder : int.MinValue; }
        }

        public override int renderOrderPriority
        {
            get { return canvas.renderMode == RenderMode.ScreenSpaceOverlay ? canvas.renderOrder : int.MinValue; }
        }

        public override Camera eventCamera
        {
            get
            {
                Canvas c = canvas;
                if (c.renderMode == RenderMode.ScreenSpaceOverlay)
                    return null;
                Camera world = c.worldCamera;
                if (c.renderMode == RenderMode.ScreenSpaceCamera && world == null)
                    return null;
                return world != null ? world : Camera.main;
            }
        }

        public override void Raycast(PointerEventData data, List<RaycastResult> results)
        {
            Canvas c = canvas;
            if (c == null)
                return;
            Camera camera = eventCamera;
            Vector2 p = data.position;
            Vector2 viewport;
            if (camera == null)
                viewport = new Vector2(p.x / Screen.width, p.y / Screen.height);
            else
                viewport = camera.ScreenToViewportPoint(new Vector3(p.x, p.y, 0));
            if (viewport.x < 0 || viewport.x > 1 || viewport.y < 0 || viewport.y > 1)
                return;

            float hitDistance = float.MaxValue;
            Ray ray = new Ray();
            if (camera != null)
                ray = camera.ScreenPointToRay(p);
            // Without a camera the clip range cannot be read, so nothing blocks.
            if (c.renderMode != RenderMode.ScreenSpaceOverlay && m_BlockingObjects != BlockingObjectKinds.NoBlocking &&
                camera != null)
            {
                float dist = camera.farClipPlane - camera.nearClipPlane;
                if (m_BlockingObjects == BlockingObjectKinds.Blocking3D || m_BlockingObjects == BlockingObjectKinds.BlockingAll)
                {
                    RaycastHit hit;
                    if (Physics.Raycast(ray, out hit, dist, m_BlockingMask))
                        hitDistance = hit.distance;
                }
                if (m_BlockingObjects == BlockingObjectKinds.Blocking2D || m_BlockingObjects == BlockingObjectKinds.BlockingAll)
                {
                    RaycastHit2D hit = Physics2D.Raycast(ray.origin, ray.direction, dist, m_BlockingMask);
                    if (hit.collider != null)
                        hitDistance = hit.fraction * dist;
                }
            }

            m_HitGraphics.Clear();
            CollectGraphics(c, camera, p, m_HitGraphics);
            for (int i = 0; i < m_HitGraphics.Count; ++i)
            {
                Graphic g = m_HitGraphics[i];
                GameObject go = g.gameObject;
                Transform t = go.transform;
                if (m_IgnoreReversedGraphics)
                {
                    Vector3 facing = t.rotation * Vector3.forward;
                    Vector3 reference = camera == null ? Vector3.forward : camera.transform.rotation * Vector3.forward;
                    if (!(Vector3.Dot(reference, facing) > 0))
                        continue;
                }
                float distance = 0;
                if (camera != null && c.renderMode != RenderMode.ScreenSpaceOverlay)
                {
                    Vector3 n = t.forward;
                    distance = Vector3.Dot(n, t.position - ray.origin) / Vector3.Dot(n, ray.direction);
                    if (distance < 0)
                        continue;
                }
                if (distance >= hitDistance)
                    continue;
                RaycastResult result = new RaycastResult
                {
                    gameObject = go,
                    module = this,
                    distance = distance,
                    index = results.Count,
                    depth = g.depth,
                    sortingLayer = c.sortingLayerID,
                    sortingOrder = c.sortingOrder,
                };
                results.Add(result);
            }
        }

        static int CompareDepthDescending(Graphic a, Graphic b)
        {
            return b.depth.CompareTo(a.depth);
        }

        // Appends the registered graphics of the canvas that contain the point
        // and pass their filters, the one drawn last first.
        public static void CollectGraphics(Canvas canvas, Camera eventCamera, Vector2 pointerPosition, List<Graphic> found)
        {
            IList<Graphic> candidates = CanvasGraphicRegistry.GetGraphicsForCanvas(canvas);
            s_SortedGraphics.Clear();
            for (int i = 0; i < candidates.Count; ++i)
            {
                Graphic graphic = candidates[i];
                if (graphic.depth == -1)
                    continue;
                if (!RectTransformUtility.RectangleContainsScreenPoint(graphic.rectTransform, pointerPosition, eventCamera))
                    continue;
                if (graphic.PassesRaycastFilters(pointerPosition, eventCamera))
                    s_SortedGraphics.Add(graphic);
            }
            if (s_DepthDescending == null)
                s_DepthDescending = CompareDepthDescending;
            s_SortedGraphics.Sort(s_DepthDescending);
            for (int i = 0; i < s_SortedGraphics.Count; ++i)
                found.Add(s_SortedGraphics[i]);
        }
    }
}
