using System.Reflection;
using OrvixEngine;
using OrvixEngine.EventSystems;
using OrvixEngine.UI;

namespace TestScripts
{
    // A scroll view of 200 x 100 on an overlay canvas, its content 400 x 300
    // pinned at the view's upper-left corner; drags, the wheel and the
    // per-frame motion driven by hand.
    public static class ScrollViewChecks
    {
        const float viewWidth = 200f;

        static RectTransform Rect(string name, OrvixEngine.Transform parent, Vector2 size, Vector2 anchor)
        {
            var rect = (RectTransform)new GameObject(name, typeof(RectTransform)).transform;
            if (parent != null)
                rect.SetParent(parent, false);
            rect.anchorMin = rect.anchorMax = anchor;
            rect.pivot = anchor;
            rect.sizeDelta = size;
            rect.anchoredPosition = Vector2.zero;
            return rect;
        }

        static ScrollView MakeView(Vector2 contentSize, MovementKind movement)
        {
            RectTransform canvas = Rect("canvas", null, new Vector2(1000f, 1000f), new Vector2(0.5f, 0.5f));
            canvas.gameObject.AddComponent<Canvas>().renderMode = RenderMode.ScreenSpaceOverlay;
            RectTransform view = Rect("view", canvas, new Vector2(viewWidth, 100f), new Vector2(0.5f, 0.5f));
            RectTransform content = Rect("content", view, contentSize, new Vector2(0f, 1f));
            var scroll = view.gameObject.AddComponent<ScrollView>();
            scroll.content = content;
            scroll.movement = movement;
            Canvas.ForceUpdateCanvases();
            return scroll;
        }

        static void Destroy(ScrollView scroll)
        {
            OrvixEngine.Object.DestroyImmediate(scroll.transform.parent.gameObject);
        }

        // The screen point of a point in the view's own space.
        static Vector2 Screen(ScrollView scroll, Vector2 local)
        {
            return RectTransformUtility.WorldToScreenPoint(null, scroll.transform.TransformPoint(local));
        }

        static PointerEventData Pointer(Vector2 screen)
        {
            var data = new PointerEventData(EventSystem.current);
            data.button = PointerButton.Left;
            data.position = screen;
            return data;
        }

        // Pressed at the view's centre and dragged by `by` in view units.
        static void Drag(ScrollView scroll, Vector2 by)
        {
            scroll.HandleInitializePotentialDrag(Pointer(Screen(scroll, Vector2.zero)));
            scroll.HandleBeginDrag(Pointer(Screen(scroll, Vector2.zero)));
            scroll.HandleDrag(Pointer(Screen(scroll, by)));
        }

        static void LateUpdate(ScrollView scroll)
        {
            typeof(ScrollView).GetMethod("LateUpdate", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(scroll, null);
        }

        public static string ElasticAndClampedDrags()
        {
            var expect = new Expect();
            float[] pulls = {30f, 150f, 1000f};
            foreach (float d in pulls)
            {
                ScrollView scroll = MakeView(new Vector2(400f, 300f), MovementKind.Elastic);
                Drag(scroll, new Vector2(d, 0f));
                float lag = (1f - 1f / (d * 0.55f / viewWidth + 1f)) * viewWidth;
                expect.Near("elastic, pulled " + d + " past the left edge", lag, scroll.content.anchoredPosition.x, 1e-3f);
                expect.True("less than the view's width at " + d, scroll.content.anchoredPosition.x < viewWidth);
                Destroy(scroll);
            }

            ScrollView clamped = MakeView(new Vector2(400f, 300f), MovementKind.Clamped);
            Drag(clamped, new Vector2(-500f, 30f));
            expect.Near("clamped: stops at the right edge", -200f, clamped.content.anchoredPosition.x, 1e-3f);
            expect.Near("and still moves up", 30f, clamped.content.anchoredPosition.y, 1e-3f);
            Destroy(clamped);

            ScrollView free = MakeView(new Vector2(400f, 300f), MovementKind.Unrestricted);
            Drag(free, new Vector2(70f, -20f));
            expect.True("unrestricted: follows the pointer",
                        Mathf.Abs(free.content.anchoredPosition.x - 70f) < 1e-3f && Mathf.Abs(free.content.anchoredPosition.y + 20f) < 1e-3f);
            free.horizontal = false;
            Drag(free, new Vector2(50f, 0f));
            expect.Near("horizontal off: x stays", 70f, free.content.anchoredPosition.x, 1e-3f);
            Destroy(free);
            return expect.Report();
        }

        public static string Wheel()
        {
            var expect = new Expect();
            ScrollView scroll = MakeView(new Vector2(400f, 300f), MovementKind.Unrestricted);
            scroll.vertical = false;
            scroll.scrollFactor = 2f;
            var data = Pointer(Screen(scroll, Vector2.zero));
            data.scrollDelta = new Vector2(0f, 3f);
            scroll.HandleScroll(data);
            expect.Near("a wheel (0, +3) on a horizontal view: x by -3 x 2", -6f, scroll.content.anchoredPosition.x, 1e-4f);
            expect.Exact("y stays", 0f, scroll.content.anchoredPosition.y);
            expect.True("the wheel leaves the velocity alone", scroll.velocity == Vector2.zero);
            Destroy(scroll);

            ScrollView clamped = MakeView(new Vector2(400f, 300f), MovementKind.Clamped);
            data.scrollDelta = new Vector2(0f, 40f);
            clamped.HandleScroll(data);
            expect.Near("clamped: the wheel stops at the top edge", 0f, clamped.content.anchoredPosition.y, 1e-4f);
            Destroy(clamped);
            return expect.Report();
        }

        public static string Coasting()
        {
            var expect = new Expect();
            ScrollView scroll = MakeView(new Vector2(400f, 300f), MovementKind.Unrestricted);
            scroll.velocity = new Vector2(0.5f, -0.9f);
            LateUpdate(scroll);
            expect.True("below 1 unit a second: stopped", scroll.velocity == Vector2.zero);

            scroll.velocity = new Vector2(500f, 0f);
            float x = scroll.content.anchoredPosition.x;
            float dt = Time.unscaledDeltaTime;
            LateUpdate(scroll);
            float v = 500f * Mathf.Pow(0.135f, dt);
            expect.Near("the velocity decays by 0.135 a second", v < 1f ? 0f : v, scroll.velocity.x, 1e-2f);
            expect.Near("the content coasts by it", x + scroll.velocity.x * dt, scroll.content.anchoredPosition.x, 1e-2f);
            scroll.HaltMotion();
            expect.True("halted", scroll.velocity == Vector2.zero);
            Destroy(scroll);
            return expect.Report();
        }

        public static string Positions()
        {
            var expect = new Expect();
            ScrollView small = MakeView(new Vector2(50f, 40f), MovementKind.Elastic);
            Vector2 position = small.scrollPosition;
            expect.True("content smaller than the view reads 0 or 1",
                        (position.x == 0f || position.x == 1f) && (position.y == 0f || position.y == 1f));
            Destroy(small);

            ScrollView scroll = MakeView(new Vector2(400f, 300f), MovementKind.Elastic);
            expect.Exact("pinned at the top: vertical 1", 1f, scroll.verticalPosition);
            expect.Exact("pinned at the left: horizontal 0", 0f, scroll.horizontalPosition);
            scroll.scrollPosition = new Vector2(0.5f, 0.5f);
            expect.Near("half way: the hidden width split", -100f, scroll.content.anchoredPosition.x, 1e-3f);
            expect.Near("half way: the hidden height split", 100f, scroll.content.anchoredPosition.y, 1e-3f);
            Vector2 before = scroll.content.anchoredPosition;
            scroll.scrollPosition = new Vector2(0.5f, 0.5f);
            expect.True("the same position again moves nothing", scroll.content.anchoredPosition == before);

            RectTransform barRect = Rect("bar", scroll.transform.parent, new Vector2(200f, 20f), new Vector2(0.5f, 0.5f));
            var bar = barRect.gameObject.AddComponent<Scrollbar>();
            scroll.horizontalBar = bar;
            bar.value = 0f;
            expect.Near("the bar's value 0 moves the content to the left edge", 0f, scroll.content.anchoredPosition.x, 1e-3f);
            bar.value = 1f;
            expect.Near("the bar's value moves the content to the right edge", -200f, scroll.content.anchoredPosition.x, 1e-3f);
            scroll.horizontalBar = null;
            bar.value = 0.3f;
            expect.Near("an unlinked bar moves nothing", -200f, scroll.content.anchoredPosition.x, 1e-3f);
            Destroy(scroll);
            return expect.Report();
        }
    }
}
