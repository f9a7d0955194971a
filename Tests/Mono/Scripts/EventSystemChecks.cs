using System;
using System.Collections.Generic;
using System.Reflection;
using OrvixEngine;
using OrvixEngine.EventSystems;

namespace TestScripts
{
    // Records the UI events its object receives, as "name:event", in one shared log.
    public class UIEventRecorder : MonoBehaviour, IPointerEnterHandler, IPointerExitHandler, IPointerDownHandler,
                                   IPointerUpHandler, IPointerClickHandler
    {
        public static List<string> log = new List<string>();

        void Note(string what)
        {
            log.Add(name + ":" + what);
        }

        public void HandlePointerEnter(PointerEventData data) { Note("enter"); }
        public void HandlePointerExit(PointerEventData data) { Note("exit"); }
        public void HandlePointerDown(PointerEventData data) { Note("down"); }
        public void HandlePointerUp(PointerEventData data) { Note("up"); }
        public void HandlePointerClick(PointerEventData data) { Note("click " + data.clickCount); }
    }

    // Enters and exits only.
    public class UIHoverRecorder : MonoBehaviour, IPointerEnterHandler, IPointerExitHandler
    {
        public void HandlePointerEnter(PointerEventData data) { UIEventRecorder.log.Add(name + ":enter"); }
        public void HandlePointerExit(PointerEventData data) { UIEventRecorder.log.Add(name + ":exit"); }
    }

    // A press handler that starts another walk up a hierarchy from inside its handler.
    public class NestedPressHandler : MonoBehaviour, IPointerDownHandler
    {
        public GameObject nestedFrom;
        public GameObject nestedAnswer;

        public void HandlePointerDown(PointerEventData data)
        {
            UIEventRecorder.log.Add(name + ":down");
            if (nestedFrom != null)
            {
                GameObject from = nestedFrom;
                nestedFrom = null;
                nestedAnswer = EventDispatch.SendUpHierarchy(from, data, EventDispatch.pointerDownFunction);
            }
        }
    }

    // Selecting it asks for another selection from inside the select event.
    public class GreedySelectable : MonoBehaviour, ISelectHandler
    {
        public GameObject other;

        public void HandleSelect(BaseEventData data)
        {
            UIEventRecorder.log.Add(name + ":select");
            data.eventSystem.SelectObject(other, data);
        }
    }

    // The press and release halves of the pointer modules, for driving them by hand.
    public class PressProbeModule : PointerModuleBase
    {
        public override void ProcessInput()
        {
        }

        public void Press(PointerEventData data, GameObject over)
        {
            BeginPress(data);
            DeliverPress(data, over);
        }

        public void Release(PointerEventData data, GameObject over)
        {
            DeliverRelease(data, over);
        }
    }

    // The UI event system driven by scripts and by touches that the native
    // test hands to the input layer.
    public static class EventSystemChecks
    {
        static void RunFrame(EventSystem eventSystem)
        {
            typeof(EventSystem).GetMethod("Update", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(eventSystem, null);
        }

        static GameObject Box(string name, Vector3 position, OrvixEngine.Transform parent)
        {
            GameObject go = new GameObject(name, typeof(BoxCollider));
            go.transform.position = position;
            if (parent != null)
                go.transform.SetParent(parent);
            return go;
        }

        static Camera MainCamera()
        {
            Camera camera = Camera.main;
            camera.transform.position = new Vector3(0, 0, -10);
            camera.transform.rotation = Quaternion.identity;
            return camera;
        }

        public static string Directions()
        {
            Expect e = new Expect();
            e.Equal("(0.5, 0.3) inside the dead zone", NavigationDirection.None, InputModuleBase.DirectionOf(0.5f, 0.3f));
            e.Equal("(0.6, 0) on the dead zone", NavigationDirection.Right, InputModuleBase.DirectionOf(0.6f, 0f));
            e.Equal("(-0.7, 0.7) equal sizes are vertical", NavigationDirection.Up, InputModuleBase.DirectionOf(-0.7f, 0.7f));
            e.Equal("(0, -1)", NavigationDirection.Down, InputModuleBase.DirectionOf(0f, -1f));
            e.Equal("(-1, 0.2)", NavigationDirection.Left, InputModuleBase.DirectionOf(-1f, 0.2f));
            e.True("threshold 5: (3, 4) drags", PointerModuleBase.DragThresholdPassed(Vector2.zero, new Vector2(3, 4), 5f, true));
            e.False("threshold 5: (3, 3) does not", PointerModuleBase.DragThresholdPassed(Vector2.zero, new Vector2(3, 3), 5f, true));
            e.True("without the threshold any move drags",
                   PointerModuleBase.DragThresholdPassed(Vector2.zero, new Vector2(0, 1), 5f, false));
            e.Equal("no hits: an empty result", null, InputModuleBase.FirstValidHit(new List<RaycastResult>()).gameObject);
            return e.Report();
        }

        public static string Sorting()
        {
            Expect e = new Expect();
            GameObject front = new GameObject("Front camera", typeof(Camera), typeof(PhysicsRaycaster3D));
            GameObject back = new GameObject("Back camera", typeof(Camera), typeof(PhysicsRaycaster3D));
            front.GetComponent<Camera>().depth = 1;
            back.GetComponent<Camera>().depth = 0;
            RaycasterBase frontCaster = front.GetComponent<PhysicsRaycaster3D>();
            RaycasterBase backCaster = back.GetComponent<PhysicsRaycaster3D>();
            List<RaycastResult> hits = new List<RaycastResult>
            {
                new RaycastResult { gameObject = back, module = backCaster, distance = 1, sortingLayer = 5, sortingOrder = 5 },
                new RaycastResult { gameObject = front, module = frontCaster, distance = 50 },
            };
            // The text form: one item a line, in this order.
            string[] lines = hits[0].ToString().Split('\n');
            string[] starts = { "Name: Back camera", "eventCamera: Back camera", "distance: 1", "index: 0", "depth: 0",
                                "module.sortOrderPriority: ", "module.renderOrderPriority: ", "sortingLayer: 5",
                                "sortingOrder: 5" };
            e.Equal("text form lines", starts.Length, lines.Length);
            e.Equal("text form names the game object alone", starts[0], lines[0]);
            for (int i = 1; i < Math.Min(starts.Length, lines.Length); ++i)
                e.True("text form line " + i + " starts with " + starts[i] + ", got " + lines[i],
                       lines[i].StartsWith(starts[i], StringComparison.Ordinal));
            hits.Sort(EventSystem.CompareRaycastResults);
            e.Equal("the depth-1 camera's hit first", front, hits[0].gameObject);

            List<RaycastResult> same = new List<RaycastResult>
            {
                new RaycastResult { gameObject = back, module = backCaster, distance = 3, index = 0 },
                new RaycastResult { gameObject = front, module = backCaster, distance = 2, index = 1 },
                new RaycastResult { gameObject = back, module = backCaster, distance = 2, index = 2, sortingOrder = 1 },
            };
            same.Sort(EventSystem.CompareRaycastResults);
            e.Equal("sorting order before distance", 2f, same[0].index);
            e.Equal("then the nearer", 1f, same[1].index);
            e.Equal("the farthest last", 0f, same[2].index);
            OrvixEngine.Object.DestroyImmediate(front);
            OrvixEngine.Object.DestroyImmediate(back);
            return e.Report();
        }

        // Three colliders on the ray at 5, 2 and 9 from the camera.
        public static string PhysicsHits()
        {
            Expect e = new Expect();
            // Away from the test board's own colliders.
            Camera camera = MainCamera();
            camera.transform.position = new Vector3(1000, 0, -10);
            PhysicsRaycaster3D raycaster = camera.gameObject.AddComponent<PhysicsRaycaster3D>();
            GameObject five = Box("Five", new Vector3(1000, 0, -4.5f), null);
            GameObject two = Box("Two", new Vector3(1000, 0, -7.5f), null);
            GameObject nine = Box("Nine", new Vector3(1000, 0, -0.5f), null);
            PointerEventData data = new PointerEventData(null);
            data.position = camera.WorldToScreenPoint(new Vector3(1000, 0, 0));
            List<RaycastResult> results = new List<RaycastResult>();
            raycaster.Raycast(data, results);
            e.Equal("three hits", 3, results.Count);
            if (results.Count == 3)
            {
                e.Equal("nearest first", two, results[0].gameObject);
                e.Equal("then", five, results[1].gameObject);
                e.Equal("farthest last", nine, results[2].gameObject);
                // The ray starts on the near plane.
                e.Near("its distance", 2f - camera.nearClipPlane, results[0].distance, 0.001f);
                e.Equal("indexes in append order", 2f, results[2].index);
                e.True("the raycaster is the module", results[0].module == raycaster);
            }
            e.Near("the world point of the nearest", -8f, data.worldPosition.z, 0.001f);
            e.Equal("the camera's own", camera, raycaster.eventCamera);
            OrvixEngine.Object.DestroyImmediate(five);
            OrvixEngine.Object.DestroyImmediate(two);
            OrvixEngine.Object.DestroyImmediate(nine);
            OrvixEngine.Object.DestroyImmediate(raycaster);
            return e.Report();
        }

        // A 2D box at the position; with a sprite renderer of the sorting
        // order unless the order is negative.
        static GameObject Box2D(string name, Vector3 position, int sortingOrder)
        {
            GameObject go = new GameObject(name);
            go.transform.position = position;
            if (sortingOrder >= 0)
                go.AddComponent<SpriteRenderer>().sortingOrder = sortingOrder;
            go.AddComponent<BoxCollider2D>();
            return go;
        }

        static RaycastResult ResultOf(List<RaycastResult> results, GameObject go)
        {
            foreach (RaycastResult r in results)
                if (r.gameObject == go)
                    return r;
            return new RaycastResult();
        }

        // An orthographic camera looking along +z at overlapping 2D boxes:
        // the pointer's ray, reduced to the plane, starts inside three of them.
        public static string PhysicsHits2D()
        {
            Expect e = new Expect();
            Camera camera = MainCamera();
            Vector3 eye = new Vector3(2000, 0, -10);
            camera.transform.position = eye;
            camera.orthographic = true;
            camera.orthographicSize = 5;
            PhysicsRaycaster2D raycaster = camera.gameObject.AddComponent<PhysicsRaycaster2D>();
            GameObject plain = Box2D("Plain", new Vector3(2000, 0, 0), -1);
            GameObject low = Box2D("Low", new Vector3(2000.25f, 0.25f, 0), 1);
            GameObject high = Box2D("High", new Vector3(1999.75f, 0, 5), 7);
            GameObject away = Box2D("Away", new Vector3(2003, 0, 0), 9);
            PointerEventData data = new PointerEventData(null);
            data.position = camera.WorldToScreenPoint(new Vector3(2000, 0, 0));
            data.worldPosition = new Vector3(1, 2, 3);
            List<RaycastResult> results = new List<RaycastResult>();
            raycaster.Raycast(data, results);
            e.Equal("three hits", 3, results.Count);
            e.True("not the box beside the ray", ResultOf(results, away).gameObject == null);
            RaycastResult h = ResultOf(results, high);
            RaycastResult l = ResultOf(results, low);
            RaycastResult p = ResultOf(results, plain);
            e.Equal("the sprite's order", 7, h.sortingOrder);
            e.Equal("the other sprite's order", 1, l.sortingOrder);
            e.Equal("no renderer: order 0", 0, p.sortingOrder);
            e.Equal("no renderer: layer 0", 0, p.sortingLayer);
            e.Near("distance to the hit's transform", Vector3.Distance(eye, high.transform.position), h.distance, 0.001f);
            e.Near("distance to the other", Vector3.Distance(eye, plain.transform.position), p.distance, 0.001f);
            e.Equal("indexes in append order", 3f, h.index + l.index + p.index);
            e.True("the raycaster is the module", h.module == raycaster);
            e.Near("the world point lies in the plane", 0f, data.worldPosition.z, 0.0001f);
            e.Near("at the ray's x", 2000f, data.worldPosition.x, 0.01f);
            results.Sort(EventSystem.CompareRaycastResults);
            if (results.Count == 3)
            {
                e.Equal("the highest order first", high, results[0].gameObject);
                e.Equal("then the lower", low, results[1].gameObject);
                e.Equal("the one without renderer last", plain, results[2].gameObject);
            }
            camera.orthographic = false;
            OrvixEngine.Object.DestroyImmediate(plain);
            OrvixEngine.Object.DestroyImmediate(low);
            OrvixEngine.Object.DestroyImmediate(high);
            OrvixEngine.Object.DestroyImmediate(away);
            OrvixEngine.Object.DestroyImmediate(raycaster);
            return e.Report();
        }

        // A button under a panel, an event system with the touch module and
        // the camera's 3D raycaster; one frame to activate the module. The
        // answer is the button's screen position for the native test's touch.
        public static string SetUpTapScene()
        {
            UIEventRecorder.log.Clear();
            Camera camera = MainCamera();
            camera.gameObject.AddComponent<PhysicsRaycaster3D>();
            GameObject panel = new GameObject("Panel", typeof(UIHoverRecorder));
            GameObject button = Box("Button", new Vector3(0, 0, 0), panel.transform);
            button.AddComponent<UIEventRecorder>();
            GameObject systemObject = new GameObject("EventSystem", typeof(EventSystem), typeof(TouchScreenInputModule));
            EventSystem eventSystem = systemObject.GetComponent<EventSystem>();
            e_System = eventSystem;
            RunFrame(eventSystem);
            Vector3 screen = camera.WorldToScreenPoint(Vector3.zero);
            return screen.x + " " + screen.y;
        }

        static EventSystem e_System;

        public static string Frame()
        {
            RunFrame(e_System);
            string answer = string.Join(",", UIEventRecorder.log.ToArray());
            UIEventRecorder.log.Clear();
            return answer;
        }

        public static string ActiveModule()
        {
            return e_System.activeModule == null ? "none" : e_System.activeModule.GetType().Name;
        }

        public static string PointerOverUI()
        {
            return EventSystem.current != null && EventSystem.current.IsPointerOverUI(4) ? "over" : "not over";
        }

        // Two presses of one object 0.2 s apart count 2; 0.35 s apart count 1.
        public static string ClickCounting()
        {
            Expect e = new Expect();
            UIEventRecorder.log.Clear();
            GameObject systemObject = new GameObject("Counting", typeof(EventSystem), typeof(PressProbeModule));
            PressProbeModule module = systemObject.GetComponent<PressProbeModule>();
            GameObject button = new GameObject("Button", typeof(UIEventRecorder));
            PointerEventData data = new PointerEventData(systemObject.GetComponent<EventSystem>());
            module.Press(data, button);
            module.Release(data, button);
            e.Equal("one press", 1, data.clickCount);
            e.Equal("the released object is the last press", button, data.lastPress);
            data.clickTime -= 0.2f;
            module.Press(data, button);
            e.Equal("0.2 s later: a double click", 2, data.clickCount);
            module.Release(data, button);
            data.clickTime -= 0.35f;
            module.Press(data, button);
            e.Equal("0.35 s later: a single click", 1, data.clickCount);
            module.Release(data, button);
            e.Equal("down, up and click each time",
                    "Button:down,Button:up,Button:click 1,Button:down,Button:up,Button:click 2,Button:down,Button:up,Button:click 1",
                    string.Join(",", UIEventRecorder.log.ToArray()));
            OrvixEngine.Object.DestroyImmediate(systemObject);
            OrvixEngine.Object.DestroyImmediate(button);
            return e.Report();
        }

        // A handler that starts another walk up a hierarchy leaves the outer walk its own list.
        public static string NestedDispatch()
        {
            Expect e = new Expect();
            UIEventRecorder.log.Clear();
            GameObject parent = new GameObject("Parent", typeof(NestedPressHandler));
            GameObject child = new GameObject("Child");
            child.transform.SetParent(parent.transform);
            GameObject otherRoot = new GameObject("OtherRoot", typeof(NestedPressHandler));
            GameObject otherLeaf = new GameObject("OtherLeaf");
            otherLeaf.transform.SetParent(otherRoot.transform);
            GameObject otherDeep = new GameObject("OtherDeep");
            otherDeep.transform.SetParent(otherLeaf.transform);
            NestedPressHandler handler = parent.GetComponent<NestedPressHandler>();
            handler.nestedFrom = otherDeep;
            PointerEventData data = new PointerEventData(null);
            GameObject answer = EventDispatch.SendUpHierarchy(child, data, EventDispatch.pointerDownFunction);
            e.Equal("the outer walk answers its own handler", parent, answer);
            e.Equal("the inner walk answers its own", otherRoot, handler.nestedAnswer);
            e.Equal("each handler once", "Parent:down,OtherRoot:down", string.Join(",", UIEventRecorder.log.ToArray()));
            e.Equal("nothing up a null root", null, EventDispatch.SendUpHierarchy(null, data, EventDispatch.pointerDownFunction));
            OrvixEngine.Object.DestroyImmediate(parent);
            OrvixEngine.Object.DestroyImmediate(otherRoot);
            return e.Report();
        }

        public static string Selection()
        {
            Expect e = new Expect();
            UIEventRecorder.log.Clear();
            GameObject systemObject = new GameObject("Selecting", typeof(EventSystem));
            EventSystem eventSystem = systemObject.GetComponent<EventSystem>();
            GameObject greedy = new GameObject("Greedy", typeof(GreedySelectable));
            GameObject other = new GameObject("Other");
            greedy.GetComponent<GreedySelectable>().other = other;
            eventSystem.SelectObject(greedy);
            e.Equal("the re-entrant request is refused", greedy, eventSystem.selection);
            e.False("the change is over", eventSystem.selectionChanging);
            eventSystem.SelectObject(greedy);
            e.Equal("selecting the selection again sends nothing", "Greedy:select", string.Join(",", UIEventRecorder.log.ToArray()));
            eventSystem.SelectObject(other);
            e.Equal("a plain change", other, eventSystem.selection);
            e.Equal("remembers the one before", greedy, eventSystem.previousSelection);
            OrvixEngine.Object.DestroyImmediate(systemObject);
            OrvixEngine.Object.DestroyImmediate(greedy);
            OrvixEngine.Object.DestroyImmediate(other);
            return e.Report();
        }

        public static string Callbacks()
        {
            Expect e = new Expect();
            GameObject go = new GameObject("Triggered", typeof(EventCallbackComponent));
            EventCallbackComponent component = go.GetComponent<EventCallbackComponent>();
            List<string> fired = new List<string>();
            PointerEventData data = new PointerEventData(null);
            component.HandlePointerClick(data);
            e.Equal("no entries: nothing", 0, fired.Count);
            CallbackEntry first = new CallbackEntry();
            first.callback.AddListener(d => fired.Add("first"));
            CallbackEntry second = new CallbackEntry();
            second.callback.AddListener(d => fired.Add("second"));
            CallbackEntry down = new CallbackEntry { eventKind = CallbackEventKind.PointerDown };
            down.callback.AddListener(d => fired.Add("down"));
            CallbackEntry missing = new CallbackEntry { callback = null };
            component.entries = new List<CallbackEntry> { first, missing, down, second };
            component.HandlePointerClick(data);
            e.Equal("both click entries in order", "first,second", string.Join(",", fired.ToArray()));
            e.Equal("it takes presses for its object", go, EventDispatch.FindHandlerUpHierarchy<IDragHandler>(go));
            OrvixEngine.Object.DestroyImmediate(go);
            return e.Report();
        }
    }
}
