using System;
using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.EventSystems;
using OrvixEngine.UI;

namespace TestScripts
{
    // The smallest drawable: a rectangle in the graphic's colour.
    public class PlainGraphic : Graphic
    {
    }

    // The selectable controls: state display, navigation search, button,
    // scrollbar, slider and toggles. Each group returns its failed expectations.
    public static class UIControlChecks
    {
        static readonly List<string> s_Log = new List<string>();

        static GameObject Node(string name, OrvixEngine.Transform parent)
        {
            GameObject go = new GameObject(name, typeof(RectTransform));
            if (parent != null)
                go.transform.SetParent(parent, false);
            return go;
        }

        // A control with a graphic to tint, at a position, with a size.
        static T Control<T>(string name, Vector2 position, Vector2 size) where T : Selectable
        {
            GameObject go = Node(name, null);
            RectTransform rect = (RectTransform)go.transform;
            rect.sizeDelta = size;
            go.transform.position = new Vector3(position.x, position.y, 0);
            go.AddComponent<CanvasRenderer>();
            go.AddComponent<PlainGraphic>();
            return go.AddComponent<T>();
        }

        static void Clean(params Component[] components)
        {
            foreach (Component c in components)
                if (c != null)
                    DestroyNow(c.gameObject);
        }

        static void DestroyNow(GameObject go)
        {
            OrvixEngine.Object.DestroyImmediate(go, false);
        }

        static Color Tint(Selectable control)
        {
            return control.GetComponent<CanvasRenderer>().GetColor();
        }

        static void ExactColor(Expect e, string what, Color expected, Color actual)
        {
            e.Exact(what, new Vector4(expected.r, expected.g, expected.b, expected.a),
                    new Vector4(actual.r, actual.g, actual.b, actual.a));
        }

        static PointerEventData Pointer(PointerButton button)
        {
            PointerEventData data = new PointerEventData(EventSystem.current);
            data.button = button;
            return data;
        }

        public static string Records()
        {
            Expect e = new Expect();
            ColorBlock a = ColorBlock.defaultColorBlock;
            ColorBlock b = ColorBlock.defaultColorBlock;
            e.True("equal defaults on every call", a.Equals(b));
            a.tintScale = 2;
            e.Exact("a changed copy leaves the default", 1f, ColorBlock.defaultColorBlock.tintScale);
            ExactColor(e, "highlight default", new Color(245f / 255f, 245f / 255f, 245f / 255f, 1f), b.highlightTint);
            e.Exact("disabled alpha", 128f / 255f, b.inactiveTint.a);
            e.Exact("fade", 0.1f, b.fadeSeconds);

            StateTriggerNames names = new StateTriggerNames();
            e.False("rest trigger named", string.IsNullOrEmpty(names.restTrigger));
            e.False("inactive trigger named", string.IsNullOrEmpty(names.inactiveTrigger));
            e.True("four distinct names", names.restTrigger != names.highlightTrigger &&
                                          names.pressTrigger != names.inactiveTrigger && names.restTrigger != names.pressTrigger);

            e.Equal("zero-filled links", NavigationKind.NoNavigation, new NavigationLinks().kind);
            e.Equal("default links", NavigationKind.AutoBoth, NavigationLinks.defaultValue.kind);
            e.True("default has no targets", NavigationLinks.defaultValue.up == null && NavigationLinks.defaultValue.right == null);
            return e.Report();
        }

        public static string StateDisplay()
        {
            Expect e = new Expect();
            Button button = Control<Button>("tinted", Vector2.zero, new Vector2(100, 40));
            ColorBlock colors = ColorBlock.defaultColorBlock;
            colors.restTint = new Color(0.25f, 0.5f, 0.125f, 0.5f);
            colors.pressTint = new Color(0.25f, 0.25f, 0.25f, 0.25f);
            colors.tintScale = 2f;
            colors.fadeSeconds = 0f;
            button.colors = colors;
            ExactColor(e, "rest tint scaled by 2, alpha included", new Color(0.5f, 1f, 0.25f, 1f), Tint(button));

            button.HandlePointerEnter(Pointer(PointerButton.Left));
            button.HandlePointerDown(Pointer(PointerButton.Left));
            ExactColor(e, "pressed", new Color(0.5f, 0.5f, 0.5f, 0.5f), Tint(button));
            button.HandlePointerUp(Pointer(PointerButton.Left));
            button.HandlePointerExit(Pointer(PointerButton.Left));

            button.interactable = false;
            Color inactive = ColorBlock.defaultColorBlock.inactiveTint;
            ExactColor(e, "not interactable shows the inactive tint", inactive * 2f, Tint(button));
            button.interactable = true;

            button.enabled = false;
            ExactColor(e, "disabling clears to pure white", Color.white, Tint(button));
            Clean(button);
            return e.Report();
        }

        static ColorBlock DistinctTints()
        {
            ColorBlock colors = ColorBlock.defaultColorBlock;
            colors.restTint = new Color(0.125f, 0.125f, 0.125f, 1f);
            colors.highlightTint = new Color(0.25f, 0.25f, 0.25f, 1f);
            colors.pressTint = new Color(0.5f, 0.5f, 0.5f, 1f);
            colors.inactiveTint = new Color(0.75f, 0.75f, 0.75f, 1f);
            colors.fadeSeconds = 0f;
            return colors;
        }

        // Pointer events in order, and the tint shown after each.
        public static string StateFromPointerEvents()
        {
            Expect e = new Expect();
            Button button = Control<Button>("pointed", Vector2.zero, new Vector2(10, 10));
            ColorBlock colors = DistinctTints();
            button.colors = colors;
            PointerEventData data = Pointer(PointerButton.Left);
            button.HandlePointerEnter(data);
            ExactColor(e, "hovered", colors.highlightTint, Tint(button));
            data.pointerPress = button.gameObject;
            button.HandlePointerDown(data);
            ExactColor(e, "pressed", colors.pressTint, Tint(button));
            button.HandlePointerExit(data);
            ExactColor(e, "dragged out with the button down", colors.highlightTint, Tint(button));
            button.HandlePointerEnter(data);
            button.HandlePointerUp(data);
            ExactColor(e, "released over it after pressing it", colors.highlightTint, Tint(button));
            button.HandlePointerExit(data);
            data.pointerPress = null;
            ExactColor(e, "left", colors.restTint, Tint(button));
            button.HandleSelect(new BaseEventData(EventSystem.current));
            ExactColor(e, "holding the selection", colors.highlightTint, Tint(button));
            button.HandleDeselect(new BaseEventData(EventSystem.current));
            ExactColor(e, "deselected", colors.restTint, Tint(button));

            button.interactable = false;
            button.HandlePointerEnter(data);
            ExactColor(e, "not interactable: disabled whatever the pointer", colors.inactiveTint, Tint(button));
            button.interactable = true;
            ExactColor(e, "interactable again: the state of the last event", colors.highlightTint, Tint(button));
            Clean(button);
            return e.Report();
        }

        static string AnimatorState(Animator animator)
        {
            animator.Update(0.01f);
            foreach (string state in new[] { "Normal", "Highlighted", "Pressed", "Disabled" })
                if (animator.GetCurrentAnimatorStateInfo(0).IsName(state))
                    return state;
            return "none";
        }

        static Button AnimatedButton(string name, RuntimeAnimatorController controller)
        {
            Button button = Control<Button>(name, Vector2.zero, new Vector2(10, 10));
            button.transition = TransitionKind.AnimatorTrigger;
            button.gameObject.AddComponent<Animator>().runtimeAnimatorController = controller;
            return button;
        }

        public static string AnimatorTransition(RuntimeAnimatorController controller)
        {
            Expect e = new Expect();
            Button button = AnimatedButton("animated", controller);
            Animator animator = button.animatorComponent;
            e.Equal("the default state at first", "Normal", AnimatorState(animator));
            PointerEventData data = Pointer(PointerButton.Left);
            button.HandlePointerEnter(data);
            e.Equal("hovered", "Highlighted", AnimatorState(animator));
            data.pointerPress = button.gameObject;
            button.HandlePointerDown(data);
            e.Equal("pressed", "Pressed", AnimatorState(animator));
            // Rest's transition comes first, so a stale Rest would win.
            animator.SetTrigger("Rest");
            button.HandlePointerExit(data);
            e.Equal("dragged out with the button down, a stale trigger reset", "Highlighted", AnimatorState(animator));
            button.HandlePointerEnter(data);
            e.Equal("back in", "Pressed", AnimatorState(animator));
            button.interactable = false;
            e.Equal("not interactable", "Disabled", AnimatorState(animator));
            button.interactable = true;
            e.Equal("interactable again", "Pressed", AnimatorState(animator));
            button.HandlePointerUp(data);
            button.HandlePointerExit(data);
            e.Equal("released and left", "Normal", AnimatorState(animator));

            animator.enabled = false;
            button.HandlePointerEnter(data);
            animator.enabled = true;
            e.Equal("a disabled animator gets no trigger", "Normal", AnimatorState(animator));
            e.False("nor keeps one for later", animator.GetBool("Highlight"));

            button.transition = TransitionKind.Tint;
            button.HandlePointerExit(data);
            button.HandlePointerEnter(data);
            e.Equal("a tinting control leaves the animator alone", "Normal", AnimatorState(animator));
            Clean(button);
            return e.Report();
        }

        public static string AnimatorTransitionWithoutController()
        {
            Expect e = new Expect();
            Button button = AnimatedButton("unanimated", null);
            Color before = Tint(button);
            PointerEventData data = Pointer(PointerButton.Left);
            button.HandlePointerEnter(data);
            data.pointerPress = button.gameObject;
            button.HandlePointerDown(data);
            button.interactable = false;
            button.interactable = true;
            ExactColor(e, "no tint either", before, Tint(button));
            Clean(button);
            return e.Report();
        }

        static void CanvasGroupChanged(Selectable control)
        {
            typeof(Selectable).GetMethod("OnCanvasGroupChanged", System.Reflection.BindingFlags.NonPublic |
                                         System.Reflection.BindingFlags.Instance).Invoke(control, null);
        }

        public static string CanvasGroupWalk()
        {
            Expect e = new Expect();
            GameObject root = Node("groupRoot", null);
            CanvasGroup outer = root.AddComponent<CanvasGroup>();
            GameObject middle = Node("middle", root.transform);
            GameObject leaf = Node("leaf", middle.transform);
            leaf.AddComponent<CanvasRenderer>();
            leaf.AddComponent<PlainGraphic>();
            Button button = leaf.AddComponent<Button>();
            button.colors = DistinctTints();

            outer.interactable = false;
            CanvasGroupChanged(button);
            e.False("a non-interactable group above forbids", button.CanInteract());
            ExactColor(e, "and the control shows disabled", DistinctTints().inactiveTint, Tint(button));

            CanvasGroup ignoring = middle.AddComponent<CanvasGroup>();
            ignoring.ignoreParentGroups = true;
            CanvasGroupChanged(button);
            e.True("a group that ignores its parents stops the walk", button.CanInteract());

            ignoring.interactable = false;
            CanvasGroupChanged(button);
            e.False("an ignoring group that is not interactable itself forbids", button.CanInteract());
            Clean(button);
            DestroyNow(root);
            return e.Report();
        }

        // Three candidates right of the origin; the result for each setup.
        public static string NavigationSearch()
        {
            Expect e = new Expect();
            Button origin = Control<Button>("origin", Vector2.zero, Vector2.zero);

            // Equal scores: the earlier enabled wins, whichever is which.
            Button upper = Control<Button>("upper", new Vector2(100, 50), Vector2.zero);
            Button lower = Control<Button>("lower", new Vector2(100, -50), Vector2.zero);
            e.Equal("tie goes to the earlier enabled", "upper", NameOf(origin.FindNeighbourRight()));
            upper.enabled = false;
            upper.enabled = true;
            e.Equal("re-enabled moves to the end", "lower", NameOf(origin.FindNeighbourRight()));
            Clean(upper, lower);

            Button level = Control<Button>("level", new Vector2(0, 100), Vector2.zero);
            e.Equal("level with the edge point: never", "none", NameOf(origin.FindNeighbourRight()));
            e.Equal("but found upwards", "level", NameOf(origin.FindNeighbourUp()));
            Clean(level);

            Button near = Control<Button>("near", new Vector2(50, 30), Vector2.zero);
            Button straight = Control<Button>("straight", new Vector2(200, 0), Vector2.zero);
            e.Equal("nearer off-axis beats far on-axis", "near", NameOf(origin.FindNeighbourRight()));

            // The edge point of a sized rect: a candidate inside the half-width is behind it.
            Button wide = Control<Button>("wide", Vector2.zero, new Vector2(120, 20));
            e.Equal("from the right edge of a wide control", "straight", NameOf(wide.FindNeighbourRight()));
            Clean(wide);

            NavigationLinks links = NavigationLinks.defaultValue;
            links.kind = NavigationKind.ExplicitLinks;
            origin.navigation = links;
            e.Equal("explicit with no right target goes nowhere", "none", NameOf(origin.FindNeighbourRight()));
            links.right = straight;
            origin.navigation = links;
            e.Equal("explicit target", "straight", NameOf(origin.FindNeighbourRight()));

            links.kind = NavigationKind.AutoHorizontal;
            origin.navigation = links;
            e.Equal("horizontal only answers none upwards", "none", NameOf(origin.FindNeighbourUp()));

            NavigationLinks none = NavigationLinks.defaultValue;
            none.kind = NavigationKind.NoNavigation;
            near.navigation = none;
            origin.navigation = NavigationLinks.defaultValue;
            e.Equal("a candidate without navigation is skipped", "straight", NameOf(origin.FindNeighbourRight()));
            straight.interactable = false;
            e.Equal("a non-interactable candidate is skipped", "none", NameOf(origin.FindNeighbourRight()));
            Clean(origin, near, straight);

            e.Exact("edge point of a diagonal is the corner", new Vector3(60, 10, 0),
                    Selectable.PointOnRectEdge(MakeRect(new Vector2(120, 20)), new Vector2(0.5f, 0.5f)));
            e.Exact("no rect: the origin", Vector3.zero, Selectable.PointOnRectEdge(null, Vector2.right));
            return e.Report();
        }

        // A move event hands the selection to the neighbour found, or keeps it.
        public static string MovesCarryTheSelection()
        {
            Expect e = new Expect();
            GameObject systemObject = new GameObject("events");
            EventSystem system = systemObject.AddComponent<EventSystem>();
            Button origin = Control<Button>("from", Vector2.zero, Vector2.zero);
            Button target = Control<Button>("to", new Vector2(100, 0), Vector2.zero);
            system.SelectObject(origin.gameObject);

            NavigationEventData move = new NavigationEventData(system);
            move.moveDir = NavigationDirection.Right;
            origin.HandleMove(move);
            e.Equal("moved right", "to", system.selection == null ? "none" : system.selection.name);

            NavigationLinks links = NavigationLinks.defaultValue;
            links.kind = NavigationKind.ExplicitLinks;
            target.navigation = links;
            move.moveDir = NavigationDirection.Left;
            target.HandleMove(move);
            e.Equal("an explicit link to none keeps the selection", "to", system.selection == null ? "none" : system.selection.name);
            links.left = origin;
            target.navigation = links;
            target.HandleMove(move);
            e.Equal("an explicit link moves it", "from", system.selection == null ? "none" : system.selection.name);
            Clean(origin, target, system);
            return e.Report();
        }

        static RectTransform MakeRect(Vector2 size)
        {
            RectTransform rect = (RectTransform)Node("rect", null).transform;
            rect.sizeDelta = size;
            return rect;
        }

        static string NameOf(Selectable s)
        {
            return s == null ? "none" : s.name;
        }

        // A selectable made inactive so that its stored fields can be set
        // before it wakes up, as loading does.
        public static string StoredNavigationKindRepaired()
        {
            Expect e = new Expect();
            GameObject go = Node("BadNavigation", null);
            go.SetActive(false);
            Button button = go.AddComponent<Button>();
            NavigationLinks links = NavigationLinks.defaultValue;
            links.kind = (NavigationKind)9;
            button.navigation = links;
            string refusal = (string)typeof(Selectable).GetMethod("CheckAuthoredData", System.Reflection.BindingFlags.NonPublic |
                                                                  System.Reflection.BindingFlags.Instance).Invoke(button, null);
            e.Equal("the data builder's check refuses it", "Selectable 'BadNavigation': navigation kind 9 is not one of 0 to 4", refusal);
            go.SetActive(true);
            e.Equal("repaired kind", NavigationKind.AutoBoth, button.navigation.kind);
            e.Equal("and then accepted", "", (string)typeof(Selectable).GetMethod("CheckAuthoredData",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).Invoke(button, null));
            Clean(button);
            return e.Report();
        }

        public static string ButtonClicks()
        {
            Expect e = new Expect();
            Button button = Control<Button>("clicked", Vector2.zero, new Vector2(10, 10));
            int clicks = 0;
            button.onClick.AddListener(() => ++clicks);
            button.HandlePointerClick(Pointer(PointerButton.Right));
            e.Equal("right click raises nothing", 0, clicks);
            button.HandlePointerClick(Pointer(PointerButton.Left));
            e.Equal("left click raises once", 1, clicks);
            button.interactable = false;
            button.HandlePointerClick(Pointer(PointerButton.Left));
            e.Equal("not interactable raises nothing", 1, clicks);
            button.interactable = true;

            ColorBlock colors = ColorBlock.defaultColorBlock;
            colors.fadeSeconds = 0f;
            colors.restTint = new Color(0.5f, 0.5f, 0.5f, 1f);
            button.colors = colors;
            button.HandleSubmit(new BaseEventData(EventSystem.current));
            e.Equal("submit raises once", 2, clicks);
            ExactColor(e, "fade 0: back to the current look at once", colors.restTint, Tint(button));

            button.onClick.AddListener(() => button.interactable = false);
            colors.fadeSeconds = 5f;
            button.colors = colors;
            button.HandleSubmit(new BaseEventData(EventSystem.current));
            e.Equal("a listener that disables still ran", 3, clicks);
            Clean(button);
            return e.Report();
        }

        static Button s_Flashing;

        // A submit shows the pressed tint for the fade time, counted in real
        // time: game time stands still meanwhile.
        public static string StartSubmitFlash()
        {
            s_Flashing = Control<Button>("flashing", Vector2.zero, new Vector2(10, 10));
            ColorBlock colors = DistinctTints();
            s_Flashing.colors = colors;
            colors.fadeSeconds = 0.05f;
            s_Flashing.colors = colors;
            Time.timeScale = 0f;
            s_Flashing.HandleSubmit(new BaseEventData(EventSystem.current));
            return FlashTint();
        }

        public static string FlashTint()
        {
            Color tint = Tint(s_Flashing);
            ColorBlock colors = DistinctTints();
            if (tint == colors.pressTint)
                return "pressed";
            if (tint == colors.restTint)
                return "rest";
            return "between";
        }

        static Scrollbar Bar(out RectTransform handle)
        {
            Scrollbar bar = Control<Scrollbar>("bar", Vector2.zero, new Vector2(100, 20));
            GameObject track = Node("track", bar.transform);
            ((RectTransform)track.transform).sizeDelta = new Vector2(100, 20);
            handle = (RectTransform)Node("handle", track.transform).transform;
            handle.sizeDelta = Vector2.zero;
            bar.handle = handle;
            return bar;
        }

        public static string ScrollbarValues()
        {
            Expect e = new Expect();
            RectTransform handle;
            Scrollbar bar = Bar(out handle);
            e.Exact("new value", 1.0f, bar.value);
            e.Exact("new size", 0.2f, bar.handleSize);
            e.Exact("handle at the right end", 0.8f, handle.anchorMin.x);
            e.Exact("fills the track across", 1f, handle.anchorMax.y);

            List<float> events = new List<float>();
            bar.onScrolled.AddListener(v => events.Add(v));
            bar.value = 1.0f;
            e.Equal("the same value sends nothing", 0, events.Count);
            bar.stepCount = 5;
            bar.value = 0.6f;
            e.Exact("0.6 reads 0.5 in 5 steps", 0.5f, bar.value);
            e.Exact("step", 0.25f, bar.stepAmount);
            e.Equal("one event", 1, events.Count);
            e.Exact("with the snapped value", 0.5f, events.Count > 0 ? events[events.Count - 1] : -1f);
            bar.value = 0.5f;
            bar.value = 0.55f;
            e.Equal("a value within the same step sends nothing", 1, events.Count);
            bar.stepCount = 1;
            e.Exact("continuous step", 0.1f, bar.stepAmount);
            bar.stepCount = 0;
            e.Exact("continuous step at 0", 0.1f, bar.stepAmount);

            bar.value = 7f;
            e.Exact("clamped", 1f, bar.value);
            bar.handleSize = 1.5f;
            e.Exact("size clamped", 1f, bar.handleSize);

            bar.handleSize = 0.2f;
            bar.growDirection = ScrollbarDirection.GrowsDown;
            bar.value = 0f;
            e.Exact("GrowsDown at 0: handle at the top", 0.8f, handle.anchorMin.y);
            e.Exact("GrowsDown at 0: top edge", 1f, handle.anchorMax.y);

            // Track 100 wide at the origin, handle 0.2 of it: a drag from off the
            // handle puts the handle's centre under the pointer.
            bar.growDirection = ScrollbarDirection.GrowsRight;
            bar.value = 1f;
            PointerEventData drag = Pointer(PointerButton.Left);
            drag.position = new Vector2(-45, 0);
            bar.HandleBeginDrag(drag);
            drag.position = new Vector2(0, 0);
            bar.HandleDrag(drag);
            e.Near("centre of the track reads 0.5", 0.5f, bar.value, 1e-6f);
            drag.button = PointerButton.Right;
            drag.position = new Vector2(40, 0);
            bar.HandleDrag(drag);
            e.Near("a right-button drag moves nothing", 0.5f, bar.value, 1e-6f);

            // A press on the track left of the handle pages down by one handle size at once.
            PointerEventData press = Pointer(PointerButton.Left);
            press.position = new Vector2(-45, 0);
            bar.HandlePointerDown(press);
            e.Near("paged towards the press", 0.3f, bar.value, 1e-6f);
            bar.HandlePointerUp(press);
            press.button = PointerButton.Right;
            bar.HandlePointerDown(press);
            e.Near("a right-button press pages nothing", 0.3f, bar.value, 1e-6f);

            // A bar that grows left, at 1, has its handle at the left end: a press
            // right of it pages the handle towards the press, so the value falls
            // (raising it would hold the handle at the end for as long as the press).
            bar.growDirection = ScrollbarDirection.GrowsLeft;
            bar.value = 1f;
            e.Near("GrowsLeft at 1: handle at the left end", 0f, handle.anchorMin.x, 1e-6f);
            press.button = PointerButton.Left;
            press.position = new Vector2(45, 0);
            bar.HandlePointerDown(press);
            e.Near("a reversed bar pages towards the press", 0.8f, bar.value, 1e-6f);
            e.Near("its handle moves right", 1f - 0.8f * 0.8f - 0.2f, handle.anchorMin.x, 1e-6f);
            bar.HandlePointerUp(press);
            bar.growDirection = ScrollbarDirection.GrowsDown;
            bar.value = 0f;
            press.position = new Vector2(0, -5);
            bar.HandlePointerDown(press);
            e.Near("a bar that grows down, its handle at the top, pages towards a press below it", 0.2f, bar.value, 1e-6f);
            bar.HandlePointerUp(press);

            bar.growDirection = ScrollbarDirection.GrowsDown;
            bar.value = 0f;
            NavigationEventData move = new NavigationEventData(EventSystem.current);
            move.moveDir = NavigationDirection.Down;
            bar.HandleMove(move);
            e.Exact("Down on GrowsDown raises the value", 0.1f, bar.value);
            move.moveDir = NavigationDirection.Right;
            e.Equal("automatic navigation leaves a vertical bar sideways only", "none", NameOf(bar.FindNeighbourDown()));

            bar.ChangeDirection(ScrollbarDirection.GrowsRight, true);
            e.Exact("a new axis swaps the bar's own layout", new Vector3(20, 100, 0), (Vector3)((RectTransform)bar.transform).sizeDelta);
            bar.ChangeDirection(ScrollbarDirection.GrowsRight, true);
            e.Exact("the same direction flips nothing", new Vector3(20, 100, 0), (Vector3)((RectTransform)bar.transform).sizeDelta);
            Clean(bar);
            return e.Report();
        }

        static Slider MakeSlider(out RectTransform fill, out RectTransform handle)
        {
            Slider slider = Control<Slider>("slider", Vector2.zero, new Vector2(200, 20));
            fill = (RectTransform)Node("fill", Node("fillArea", slider.transform).transform).transform;
            handle = (RectTransform)Node("handle", Node("handleArea", slider.transform).transform).transform;
            slider.fillTarget = fill;
            slider.handleTarget = handle;
            return slider;
        }

        public static string SliderValues()
        {
            Expect e = new Expect();
            GameObject holder = Node("inactiveSlider", null);
            holder.SetActive(false);
            Slider fresh = holder.AddComponent<Slider>();
            int freshEvents = 0;
            fresh.valueChanged.AddListener(v => ++freshEvents);
            holder.SetActive(true);
            e.Exact("fresh holds 1", 1f, fresh.value);
            e.Equal("enabling fires nothing", 0, freshEvents);
            Clean(fresh);

            RectTransform fill, handle;
            Slider slider = MakeSlider(out fill, out handle);
            List<float> events = new List<float>();
            slider.valueChanged.AddListener(v => events.Add(v));
            slider.value = 0.3f;
            slider.minimum = 0.5f;
            e.Exact("raising the minimum fires the new minimum", 0.5f, events[events.Count - 1]);

            slider.minimum = 0f;
            slider.maximum = 10f;
            slider.integerSteps = true;
            slider.fraction = 0.25f;
            e.Exact("2.5 rounds to the even 2", 2f, slider.value);
            e.Exact("whole-number key step", 1f, slider.keyStep);

            slider.integerSteps = false;
            slider.maximum = 1f;
            slider.value = 0.25f;
            e.Exact("left to right: fill max", 0.25f, fill.anchorMax.x);
            e.Exact("handle at the fraction", 0.25f, handle.anchorMin.x);
            slider.direction = SliderDirection.RightToLeft;
            e.Exact("right to left: anchorMin.x = 1 - fraction", 0.75f, fill.anchorMin.x);
            e.Exact("right to left: fill max stays 1", 1f, fill.anchorMax.x);
            e.Exact("right to left: handle", 0.75f, handle.anchorMax.x);

            slider.minimum = 1f;
            e.Exact("equal bounds: fraction 0", 0f, slider.fraction);

            slider.minimum = 0f;
            slider.direction = SliderDirection.LeftToRight;
            slider.value = 0.5f;

            // Handle area 200 wide at the origin; the handle is 20 wide at the value.
            RectTransform area = (RectTransform)handle.parent;
            area.sizeDelta = new Vector2(200, 20);
            handle.sizeDelta = new Vector2(20, 0);
            PointerEventData press = Pointer(PointerButton.Left);
            press.position = new Vector2(5, 0);
            slider.HandlePointerDown(press);
            e.Exact("a press on the handle keeps the value", 0.5f, slider.value);
            press.position = new Vector2(55, 0);
            slider.HandleDrag(press);
            e.Exact("the handle moves by the pointer's movement", 0.75f, slider.value);
            slider.HandlePointerUp(press);
            press.position = new Vector2(-50, 0);
            slider.HandlePointerDown(press);
            e.Exact("a press off the handle jumps to the pointer", 0.25f, slider.value);
            slider.HandlePointerUp(press);
            slider.value = 0.5f;
            NavigationEventData move = new NavigationEventData(EventSystem.current);
            move.moveDir = NavigationDirection.Right;
            slider.HandleMove(move);
            e.Near("Right steps by a tenth", 0.6f, slider.value, 1e-6f);
            Clean(slider);
            return e.Report();
        }

        static Toggle MakeToggle(string name, ToggleSet set, bool on)
        {
            Toggle toggle = Control<Toggle>(name, Vector2.zero, new Vector2(10, 10));
            toggle.isChecked = on;
            toggle.group = set;
            toggle.valueChanged.AddListener(v => s_Log.Add(name + "=" + v));
            return toggle;
        }

        public static string ToggleSets()
        {
            Expect e = new Expect();
            s_Log.Clear();
            ToggleSet set = Node("set", null).AddComponent<ToggleSet>();
            Toggle a = MakeToggle("a", set, true);
            Toggle b = MakeToggle("b", set, false);
            Toggle c = MakeToggle("c", set, false);

            c.isChecked = true;
            e.Equal("others' false events before the toggle's true", "a=False c=True", string.Join(" ", s_Log.ToArray()));
            e.False("a switched off", a.isChecked);

            s_Log.Clear();
            c.HandlePointerClick(Pointer(PointerButton.Left));
            e.True("the last one on stays on", c.isChecked);
            e.Equal("and reports true", "c=True", string.Join(" ", s_Log.ToArray()));

            s_Log.Clear();
            c.HandlePointerClick(Pointer(PointerButton.Right));
            e.Equal("secondary button changes nothing", 0, s_Log.Count);

            set.SwitchAllOff();
            e.False("all off", a.isChecked || b.isChecked || c.isChecked);
            e.False("allowAllOff stays false", set.allowAllOff);
            e.False("AnyOn", set.AnyOn());

            set.allowAllOff = true;
            b.isChecked = true;
            IEnumerable<Toggle> on = set.OnToggles();
            b.isChecked = false;
            int count = 0;
            foreach (Toggle t in on)
                ++count;
            e.Equal("OnToggles is read when enumerated", 0, count);

            e.Throws<ArgumentException>("a stranger is refused", () => set.OnMemberSwitchedOn(null));

            // A null toggle never becomes a member: the set's calls walk every member.
            set.AddMember(null);
            try
            {
                set.SwitchAllOff();
                set.OnMemberSwitchedOn(a);
            }
            catch (NullReferenceException)
            {
                e.True("a null member breaks the set's calls", false);
            }

            ToggleSet other = Node("other", null).AddComponent<ToggleSet>();
            Toggle d = MakeToggle("d", other, true);
            set.allowAllOff = false;
            a.isChecked = true;
            s_Log.Clear();
            a.group = other;
            e.False("joining a group switches its other toggles off", d.isChecked);
            e.Equal("with their events", "d=False", string.Join(" ", s_Log.ToArray()));
            e.False("the old group no longer lists it", set.AnyOn());
            a.group = set;
            Clean(d, other);

            // The check graphic's alpha shows the state; CheckFade.None changes it at once.
            set.allowAllOff = true;
            GameObject mark = Node("mark", a.transform);
            CanvasRenderer markRenderer = mark.AddComponent<CanvasRenderer>();
            a.checkGraphic = mark.AddComponent<PlainGraphic>();
            a.checkTransition = CheckFade.None;
            a.isChecked = true;
            e.Exact("checked: alpha 1", 1f, markRenderer.GetAlpha());
            a.isChecked = false;
            e.Exact("unchecked: alpha 0", 0f, markRenderer.GetAlpha());
            Clean(a, b, c, set);
            return e.Report();
        }
    }
}
