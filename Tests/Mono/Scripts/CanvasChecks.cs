using System;
using System.Collections.Generic;
using OrvixEngine;

namespace TestScripts
{
    // Scripts using canvases, canvas groups, canvas renderers and the rect
    // transform utility. Each group returns its failed expectations.
    public static class CanvasChecks
    {
        static UIVertex[] Quads(int vertexCount)
        {
            UIVertex[] vertices = new UIVertex[vertexCount];
            for (int i = 0; i < vertexCount; i++)
                vertices[i] = UIVertex.defaultVertex;
            return vertices;
        }

        static int s_WillRenderCalls;

        static void CountWillRender()
        {
            s_WillRenderCalls++;
        }

        public static string AddWillRenderHandler()
        {
            Canvas.willRenderCanvases += CountWillRender;
            return "";
        }

        public static string RemoveWillRenderHandler()
        {
            Canvas.willRenderCanvases -= CountWillRender;
            return "";
        }

        public static string WillRenderCalls()
        {
            return s_WillRenderCalls.ToString();
        }

        static GameObject s_Remover;
        static RectTransform s_Removed;

        // Two overlay canvases sized apart from the screen; a handler on the
        // first takes the second out when a rect pass lays the first out.
        public static string ArmRemovalInTheRectPass(bool destroy)
        {
            s_Remover = new GameObject("first", typeof(RectTransform));
            Canvas first = s_Remover.AddComponent<Canvas>();
            first.renderMode = RenderMode.ScreenSpaceOverlay;
            GameObject second = new GameObject("second", typeof(RectTransform));
            Canvas victim = second.AddComponent<Canvas>();
            victim.renderMode = RenderMode.ScreenSpaceOverlay;
            victim.sortingOrder = 1;
            ((RectTransform)s_Remover.transform).sizeDelta = new Vector2(5, 5);
            s_Removed = (RectTransform)second.transform;
            s_Removed.sizeDelta = new Vector2(5, 5);
            RemovesCanvasOnResize remover = s_Remover.AddComponent<RemovesCanvasOnResize>();
            remover.victim = victim;
            remover.destroy = destroy;
            return "";
        }

        // The second canvas's size after the pass, and both canvases gone.
        public static string RemovedCanvasAfterThePass()
        {
            string seen = s_Removed == null ? "destroyed" : s_Removed.sizeDelta.x + " " + s_Removed.sizeDelta.y;
            if (s_Removed != null)
                OrvixEngine.Object.DestroyImmediate(s_Removed.gameObject);
            OrvixEngine.Object.DestroyImmediate(s_Remover);
            return seen;
        }

        public static string CanvasProperties()
        {
            Expect e = new Expect();
            GameObject go = new GameObject("canvas", typeof(RectTransform));
            Canvas canvas = go.AddComponent<Canvas>();
            canvas.renderMode = RenderMode.ScreenSpaceCamera;
            e.Equal("a camera canvas without camera reads as overlay", RenderMode.ScreenSpaceOverlay, canvas.renderMode);
            e.True("root", canvas.isRootCanvas);
            canvas.scaleFactor = 0;
            e.Exact("scale factor floor", 0.0001f, canvas.scaleFactor);
            canvas.sortingOrder = -1;
            e.Equal("sorting order", -1, canvas.sortingOrder);
            canvas.planeDistance = 50;
            e.Exact("plane distance", 50, canvas.planeDistance);

            GameObject child = new GameObject("nested", typeof(RectTransform));
            child.transform.SetParent(go.transform, false);
            Canvas nested = child.AddComponent<Canvas>();
            e.False("nested", nested.isRootCanvas);
            nested.scaleFactor = 3;
            e.Exact("the root's scale factor", 3, canvas.scaleFactor);

            CanvasGroup group = go.AddComponent<CanvasGroup>();
            group.alpha = 0.5f;
            e.Exact("group alpha", 0.5f, group.alpha);
            group.blocksRaycasts = false;
            e.False("raycast filter follows blocksRaycasts", group.IsRaycastLocationValid(Vector2.zero, null));

            OrvixEngine.Object.DestroyImmediate(go);
            e.Throws<NullReferenceException>("destroyed canvas", () => { RenderMode m = canvas.renderMode; });
            e.Throws<NullReferenceException>("destroyed group", () => { group.alpha = 1; });
            return e.Report();
        }

        public static string RendererVerticesAndDepths()
        {
            Expect e = new Expect();
            GameObject go = new GameObject("canvas", typeof(RectTransform));
            go.AddComponent<Canvas>();
            GameObject image = new GameObject("image", typeof(RectTransform));
            image.transform.SetParent(go.transform, false);
            CanvasRenderer renderer = image.AddComponent<CanvasRenderer>();
            e.Equal("not yet processed", -1, renderer.relativeDepth);

            List<UIVertex> exact = new List<UIVertex>(Quads(65535));
            renderer.SetVertices(exact);
            e.Equal("65535 pass", 65535, exact.Count);
            List<UIVertex> over = new List<UIVertex>(Quads(65536));
            renderer.SetVertices(over);
            e.Equal("65536 empty the caller's list", 0, over.Count);

            UIVertex[] hundred = Quads(100);
            renderer.SetVertices(hundred, 150);
            renderer.SetVertices(hundred, 40);
            renderer.SetVertices(hundred, 70000);
            renderer.SetVertices((UIVertex[])null, 4);
            e.Throws<ArgumentException>("a negative size", () => renderer.SetVertices(hundred, -1));

            renderer.SetColor(new Color(1, 0, 0, 0.5f));
            e.Exact("alpha", 0.5f, renderer.GetAlpha());
            renderer.SetAlpha(1);
            e.Equal("colour keeps its channels", new Color(1, 0, 0, 1), renderer.GetColor());
            renderer.isMask = true;
            e.True("mask", renderer.isMask);
            renderer.Clear();
            e.Equal("cleared colour", Color.white, renderer.GetColor());
            e.True("no material", renderer.GetMaterial() == null);

            OrvixEngine.Object.DestroyImmediate(go);
            e.Throws<NullReferenceException>("destroyed renderer", () => renderer.SetVertices(hundred, 4));
            return e.Report();
        }

        // A renderer under a canvas given `size` of an array of 100 vertices;
        // the caller reads what the native renderer kept.
        public static CanvasRenderer ArrayOfHundred(int size)
        {
            GameObject go = new GameObject("canvas", typeof(RectTransform));
            go.AddComponent<Canvas>();
            CanvasRenderer renderer = go.AddComponent<CanvasRenderer>();
            renderer.SetVertices(Quads(100), size);
            return renderer;
        }

        public static string ScreenPoints()
        {
            Expect e = new Expect();
            Ray ray = RectTransformUtility.ScreenPointToRay(null, new Vector2(10, 20));
            e.Exact("origin", new Vector3(10, 20, -100), ray.origin);
            e.Exact("direction", new Vector3(0, 0, 1), ray.direction);
            e.Equal("world to screen without camera", new Vector2(1, 2),
                    RectTransformUtility.WorldToScreenPoint(null, new Vector3(1, 2, 3)));

            GameObject go = new GameObject("rect", typeof(RectTransform));
            RectTransform rect = (RectTransform)go.transform;
            rect.sizeDelta = new Vector2(100, 50);
            Vector3 world;
            e.True("lands on the plane", RectTransformUtility.ScreenPointToWorldPointInRect(rect, new Vector2(5, 6), null, out world));
            e.Exact("world point", new Vector3(5, 6, 0), world);
            e.True("inside", RectTransformUtility.RectangleContainsScreenPoint(rect, new Vector2(10, 10), null));
            e.False("outside", RectTransformUtility.RectangleContainsScreenPoint(rect, new Vector2(60, 10), null));
            e.True("no rect contains everything", RectTransformUtility.RectangleContainsScreenPoint(null, new Vector2(1e6f, 0), null));

            rect.rotation = Quaternion.FromEulerDegrees(new Vector3(0, 90, 0));
            Vector2 local;
            e.False("parallel", RectTransformUtility.ScreenPointToLocalPointInRect(rect, new Vector2(5, 6), null, out local));
            e.Equal("left at zero", Vector2.zero, local);

            rect.rotation = Quaternion.identity;
            rect.pivot = new Vector2(0.2f, 0.5f);
            rect.anchorMin = new Vector2(0, 0);
            rect.anchorMax = new Vector2(0.4f, 1);
            rect.anchoredPosition = new Vector2(30, 10);
            RectTransformUtility.FlipLayoutOnAxis(rect, 0, false, false);
            e.Near("flipped pivot", 0.8f, rect.pivot.x, 1e-6f);
            e.Exact("flipped position", -30, rect.anchoredPosition.x);
            e.Near("flipped anchor min", 0.6f, rect.anchorMin.x, 1e-6f);
            e.Exact("flipped anchor max", 1, rect.anchorMax.x);
            rect.pivot = new Vector2(0.2f, 0.7f);
            rect.sizeDelta = new Vector2(100, 20);
            RectTransformUtility.SwapLayoutAxes(rect, true, false);
            e.Equal("swapped pivot", new Vector2(0.7f, 0.2f), rect.pivot);
            e.Equal("swapped size", new Vector2(20, 100), rect.sizeDelta);

            // With keepPositioning a flip changes the pivot only.
            rect.anchoredPosition = new Vector2(30, 10);
            rect.pivot = new Vector2(0.2f, 0.5f);
            RectTransformUtility.FlipLayoutOnAxis(rect, 0, true, false);
            e.Near("kept flip pivot", 0.8f, rect.pivot.x, 1e-6f);
            e.Exact("kept position", 30, rect.anchoredPosition.x);

            // Recursion reaches rect transform children, not what is below a plain transform.
            GameObject child = new GameObject("child", typeof(RectTransform));
            child.transform.SetParent(rect, false);
            ((RectTransform)child.transform).pivot = new Vector2(0.1f, 0.5f);
            GameObject plain = new GameObject("plain");
            plain.transform.SetParent(rect, false);
            GameObject below = new GameObject("below", typeof(RectTransform));
            below.transform.SetParent(plain.transform, false);
            ((RectTransform)below.transform).pivot = new Vector2(0.1f, 0.5f);
            RectTransformUtility.FlipLayoutOnAxis(rect, 0, true, true);
            e.Near("child flipped", 0.9f, ((RectTransform)child.transform).pivot.x, 1e-6f);
            e.Near("below a plain transform untouched", 0.1f, ((RectTransform)below.transform).pivot.x, 1e-6f);
            OrvixEngine.Object.DestroyImmediate(go);

            // The bounds of one 100 x 50 rectangle measured from itself.
            GameObject single = new GameObject("single", typeof(RectTransform));
            RectTransform singleRect = (RectTransform)single.transform;
            singleRect.sizeDelta = new Vector2(100, 50);
            singleRect.pivot = new Vector2(0.5f, 0.5f);
            Bounds bounds = RectTransformUtility.CalculateRelativeBounds(singleRect);
            e.Exact("bounds min", new Vector3(-50, -25, 0), bounds.min);
            e.Exact("bounds max", new Vector3(50, 25, 0), bounds.max);
            // A plane behind the overlay ray's origin is not reached.
            singleRect.position = new Vector3(0, 0, -200);
            Vector3 behind;
            e.False("behind the ray", RectTransformUtility.ScreenPointToWorldPointInRect(singleRect, Vector2.zero, null, out behind));
            OrvixEngine.Object.DestroyImmediate(single);
            GameObject none = new GameObject("none");
            Bounds empty = RectTransformUtility.CalculateRelativeBounds(none.transform);
            e.Exact("no rectangles: zero box", Vector3.zero, empty.size);
            OrvixEngine.Object.DestroyImmediate(none);
            return e.Report();
        }
    }

    // Disables or destroys another canvas when its own rect changes size.
    public class RemovesCanvasOnResize : MonoBehaviour
    {
        public Canvas victim;
        public bool destroy;

        void OnRectTransformDimensionsChange()
        {
            if (victim == null)
                return;
            if (destroy)
                OrvixEngine.Object.DestroyImmediate(victim.gameObject);
            else
                victim.enabled = false;
            victim = null;
        }
    }
}
