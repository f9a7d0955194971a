using System;
using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.EventSystems;
using OrvixEngine.UI;

namespace TestScripts
{
    // A canvas element outside the engine's objects that records its phases.
    public class PhaseRecorder : ICanvasElement
    {
        public static List<string> log = new List<string>();
        public readonly string label;
        public Action<CanvasRebuildPhase> during;

        public PhaseRecorder(string label)
        {
            this.label = label;
        }

        public void Rebuild(CanvasRebuildPhase phase)
        {
            log.Add(label + (int)phase);
            if (during != null)
                during(phase);
        }

        public OrvixEngine.Transform transform { get { return null; } }

        public bool IsDestroyed() { return false; }

        public override string ToString() { return label; }
    }

    // A plain rectangle graphic that counts its mesh fills.
    public class CountingGraphic : MaskableGraphic
    {
        public int fills;
        public int materialsApplied;

        protected override void FillVertices(List<UIVertex> vertices)
        {
            fills++;
            base.FillVertices(vertices);
        }

        protected override void ApplyMaterial()
        {
            materialsApplied++;
            base.ApplyMaterial();
        }
    }

    // Records the vertex counts it is handed.
    public class CountingEffect : MonoBehaviour, IVertexListModifier
    {
        public List<int> counts = new List<int>();

        public void ModifyVertices(List<UIVertex> vertices) { counts.Add(vertices.Count); }
    }

    // A mask source whose masking the test switches.
    public class SwitchMask : MonoBehaviour, IMaskSource
    {
        public bool masking = true;

        public bool IsMasking() { return masking; }
    }

    // A layout element with fixed answers, recording the calls it gets.
    public class FixedLayoutElement : UIComponentBase, ILayoutElement
    {
        public static List<string> log = new List<string>();
        public float minW = -1, prefW = -1, flexW = -1, minH = -1, prefH = -1, flexH = -1;
        public int priority;

        public void MeasureHorizontal() { log.Add(name + ":mh"); }
        public void MeasureVertical() { log.Add(name + ":mv"); }
        public float minimumWidth { get { return minW; } }
        public float preferredWidth { get { return prefW; } }
        public float flexWidth { get { return flexW; } }
        public float minimumHeight { get { return minH; } }
        public float preferredHeight { get { return prefH; } }
        public float flexHeight { get { return flexH; } }
        public int hintPriority { get { return priority; } }
    }

    // A container that also reports sizes, recording its placements.
    public class RecordingContainer : FixedLayoutElement, ILayoutContainer
    {
        public void PlaceHorizontal() { log.Add(name + ":ph"); }
        public void PlaceVertical() { log.Add(name + ":pv"); }
    }

    // A driver of its own size, recording its placements.
    public class RecordingSelfDriver : UIComponentBase, ILayoutSelfDriver
    {
        public void PlaceHorizontal() { FixedLayoutElement.log.Add(name + ":self-ph"); }
        public void PlaceVertical() { FixedLayoutElement.log.Add(name + ":self-pv"); }
    }

    public static class UIBaseChecks
    {
        static string Log(List<string> log)
        {
            string text = string.Join(",", log.ToArray());
            log.Clear();
            return text;
        }

        // The log of one rebuild asked for at `marked`, from a settled canvas.
        static string RebuildLog(GameObject marked)
        {
            Canvas.ForceUpdateCanvases();
            FixedLayoutElement.log.Clear();
            LayoutRebuildEntry.RequestLayoutRebuild((RectTransform)marked.transform);
            Canvas.ForceUpdateCanvases();
            return Log(FixedLayoutElement.log);
        }

        static GameObject RectObject(string name, OrvixEngine.Transform parent)
        {
            GameObject go = new GameObject(name, typeof(RectTransform));
            if (parent != null)
                go.transform.SetParent(parent, false);
            return go;
        }

        static GameObject CanvasObject()
        {
            GameObject go = RectObject("canvas", null);
            go.AddComponent<Canvas>().renderMode = RenderMode.ScreenSpaceOverlay;
            return go;
        }

        static CountingGraphic AddGraphic(string name, OrvixEngine.Transform parent)
        {
            GameObject go = RectObject(name, parent);
            go.AddComponent<CanvasRenderer>();
            CountingGraphic graphic = go.AddComponent<CountingGraphic>();
            ((RectTransform)go.transform).sizeDelta = new Vector2(40, 20);
            return graphic;
        }

        // Registrations made during a run, and duplicates.
        public static string Registry()
        {
            Expect e = new Expect();
            PhaseRecorder.log.Clear();
            PhaseRecorder a = new PhaseRecorder("A");
            PhaseRecorder late = new PhaseRecorder("L");
            PhaseRecorder graphicLate = new PhaseRecorder("G");
            PhaseRecorder refused = new PhaseRecorder("R");
            a.during = phase =>
            {
                if (phase == CanvasRebuildPhase.Layout)
                {
                    CanvasRebuildRegistry.RegisterForLayoutRebuild(late);
                    CanvasRebuildRegistry.RegisterForGraphicRebuild(graphicLate);
                }
                e.Equal("layout flag in phase " + phase, phase <= CanvasRebuildPhase.LayoutFinish,
                        CanvasRebuildRegistry.IsRebuildingLayout());
                e.Equal("graphics flag in phase " + phase, phase >= CanvasRebuildPhase.RenderPrepare,
                        CanvasRebuildRegistry.IsRebuildingGraphics());
                if (phase == CanvasRebuildPhase.RenderPrepare)
                    CanvasRebuildRegistry.RegisterForGraphicRebuild(refused);
            };
            CanvasRebuildRegistry.RegisterForLayoutRebuild(a);
            CanvasRebuildRegistry.RegisterForLayoutRebuild(a);
            CanvasRebuildRegistry.RegisterForGraphicRebuild(a);
            CanvasRebuildRegistry.RegisterForGraphicRebuild(a);
            Canvas.ForceUpdateCanvases();
            e.Equal("one run", "A0,A1,L1,A2,L2,A3,G3,A4,G4", Log(PhaseRecorder.log));
            e.False("layout flag after the run", CanvasRebuildRegistry.IsRebuildingLayout());
            e.False("graphics flag after the run", CanvasRebuildRegistry.IsRebuildingGraphics());
            Canvas.ForceUpdateCanvases();
            e.Equal("the refused element is not queued for the next run either", "", Log(PhaseRecorder.log));
            return e.Report();
        }

        // Removal moves the last element into the gap; a throwing element is
        // logged and the run goes on; removal during a phase is refused.
        public static string RegistryOrderAndFaults()
        {
            Expect e = new Expect();
            PhaseRecorder.log.Clear();
            PhaseRecorder x = new PhaseRecorder("X");
            PhaseRecorder y = new PhaseRecorder("Y");
            PhaseRecorder z = new PhaseRecorder("Z");
            CanvasRebuildRegistry.RegisterForGraphicRebuild(x);
            CanvasRebuildRegistry.RegisterForGraphicRebuild(y);
            CanvasRebuildRegistry.RegisterForGraphicRebuild(z);
            CanvasRebuildRegistry.UnregisterFromRebuild(x);
            y.during = phase =>
            {
                if (phase == CanvasRebuildPhase.RenderPrepare)
                {
                    CanvasRebuildRegistry.UnregisterFromRebuild(z);
                    throw new InvalidOperationException("thrown by Y");
                }
            };
            Canvas.ForceUpdateCanvases();
            e.Equal("order after removal, refused removal still rebuilt", "Z3,Y3,Z4,Y4", Log(PhaseRecorder.log));
            Canvas.ForceUpdateCanvases();
            e.Equal("both queues empty after the run", "", Log(PhaseRecorder.log));
            return e.Report();
        }

        public static string OrderedList()
        {
            Expect e = new Expect();
            IndexedUniqueList<string> list = new IndexedUniqueList<string>();
            list.AddUnique("E1");
            list.AddUnique("E2");
            list.AddUnique("E3");
            list.AddUnique("E2");
            e.Equal("a duplicate is not added", 3, list.Count);
            e.True("removes E1", list.Remove("E1"));
            e.False("E1 is gone", list.Remove("E1"));
            e.Equal("order", "E3,E2", list[0] + "," + list[1]);
            e.Equal("index of E3", 0, list.IndexOf("E3"));
            list.Remove("E2");
            e.Equal("removing the last keeps the rest", "E3", list[0]);

            list.Clear();
            list.AddUnique("E1");
            list.AddUnique("E2");
            list.AddUnique("E3");
            list.RemoveAll(s => s != "E2");
            e.Equal("remove all tests the moved item too", 1, list.Count);
            e.Equal("only E2 left", "E2", list[0]);

            list.Clear();
            foreach (string s in new[] { "c", "a", "d", "b" })
                list.AddUnique(s);
            list.Sort(string.CompareOrdinal);
            for (int i = 0; i < list.Count; ++i)
                e.Equal("sorted index of " + list[i], i, list.IndexOf(list[i]));
            e.Equal("sorted", "a", list[0]);

            list.Clear();
            list.AddUnique("E1");
            list.AddUnique("E2");
            list[0] = "E4";
            e.False("replaced item gone", list.Contains("E1"));
            e.Equal("new item's index", 0, list.IndexOf("E4"));
            e.Throws<NotSupportedException>("insert", () => list.Insert(0, "E5"));
            e.Throws<NotImplementedException>("enumeration", () => list.GetEnumerator());
            e.Throws<ArgumentOutOfRangeException>("remove past the end", () => list.RemoveAt(2));
            e.Equal("nothing changed by the failed removal", 2, list.Count);
            return e.Report();
        }

        public static string Pools()
        {
            Expect e = new Expect();
            int taken = 0;
            SimpleObjectPool<List<int>> pool = new SimpleObjectPool<List<int>>(l => taken++, l => l.Clear());
            List<int> first = pool.Get();
            e.Equal("created", 1, pool.createdCount);
            first.Add(7);
            pool.Release(first);
            e.Equal("inactive", 1, pool.inactiveCount);
            List<int> again = pool.Get();
            e.True("the same instance back", ReferenceEquals(first, again));
            e.Equal("emptied on return", 0, again.Count);
            e.Equal("still one created", 1, pool.createdCount);
            e.Equal("take action ran twice", 2, taken);

            pool.Release(again);
            pool.Release(again);
            e.Equal("a second return is not pushed", 1, pool.inactiveCount);
            List<int> a = pool.Get();
            List<int> b = pool.Get();
            e.False("two users never share one list", ReferenceEquals(a, b));
            e.Equal("active", 2, pool.activeCount);

            List<Component> components = SharedListPool<Component>.Get();
            components.Add(null);
            SharedListPool<Component>.Release(components);
            e.Equal("a cached list comes back empty", 0, SharedListPool<Component>.Get().Count);
            return e.Report();
        }

        public static string SetIfChangedCases()
        {
            Expect e = new Expect();
            Color c = new Color(1, 0, 0, 1);
            e.False("same colour", SetIfChanged.SetColor(ref c, new Color(1, 0, 0, 1)));
            e.True("alpha only", SetIfChanged.SetColor(ref c, new Color(1, 0, 0, 0.5f)));
            e.Exact("stored alpha", 0.5f, c.a);
            RenderMode mode = RenderMode.WorldSpace;
            e.False("same enumeration", SetIfChanged.SetValue(ref mode, RenderMode.WorldSpace));
            e.True("other enumeration", SetIfChanged.SetValue(ref mode, RenderMode.ScreenSpaceCamera));
            GameObject field = null;
            e.False("null to null", SetIfChanged.SetReference(ref field, null));
            GameObject go = new GameObject("referenced");
            e.True("null to object", SetIfChanged.SetReference(ref field, go));
            e.False("object to itself", SetIfChanged.SetReference(ref field, go));
            OrvixEngine.Object.DestroyImmediate(go);
            e.False("destroyed to null", SetIfChanged.SetReference(ref field, null));
            return e.Report();
        }

        public static string LayoutQueries()
        {
            Expect e = new Expect();
            GameObject go = RectObject("element", null);
            RectTransform rect = (RectTransform)go.transform;
            e.Exact("no elements", 0, LayoutQuery.PreferredWidthOf(rect));
            e.Exact("none", 0, LayoutQuery.MinimumWidthOf(null));

            FixedLayoutElement text = go.AddComponent<FixedLayoutElement>();
            text.minW = 80;
            text.prefW = 120;
            LayoutHints hints = go.AddComponent<LayoutHints>();
            hints.minimumWidth = 50;
            ILayoutElement source;
            float min = LayoutQuery.QueryLayoutValue(rect, el => el.minimumWidth, 0, out source);
            e.Exact("the hint at priority 1 beats the larger value", 50, min);
            e.True("the hint is the source", ReferenceEquals(hints, source));
            e.Exact("a hint without opinion does not override", 120, LayoutQuery.PreferredWidthOf(rect));
            hints.preferredWidth = 30;
            e.Exact("preferred never below min", 50, LayoutQuery.PreferredWidthOf(rect));
            hints.enabled = false;
            e.Exact("a disabled hint is ignored", 80, LayoutQuery.MinimumOnAxis(rect, 0));

            FixedLayoutElement other = go.AddComponent<FixedLayoutElement>();
            text.minH = 30;
            other.minH = 70;
            e.Exact("equal priority: the largest", 70, LayoutQuery.MinimumOnAxis(rect, 1));
            other.priority = -1;
            e.Exact("a lower priority does not count", 30, LayoutQuery.MinimumHeightOf(rect));
            OrvixEngine.Object.DestroyImmediate(go);
            return e.Report();
        }

        // Nested containers: all horizontal input bottom-up, then placement
        // top-down with self drivers first, then the vertical passes.
        public static string LayoutRebuild()
        {
            Expect e = new Expect();
            FixedLayoutElement.log.Clear();
            GameObject canvas = CanvasObject();
            GameObject outer = RectObject("outer", canvas.transform);
            outer.AddComponent<RecordingContainer>();
            outer.AddComponent<RecordingSelfDriver>();
            GameObject inner = RectObject("inner", outer.transform);
            inner.AddComponent<RecordingContainer>();
            GameObject leaf = RectObject("leaf", inner.transform);
            leaf.AddComponent<FixedLayoutElement>();
            Canvas.ForceUpdateCanvases();
            FixedLayoutElement.log.Clear();

            LayoutRebuildEntry.RequestLayoutRebuild((RectTransform)leaf.transform);
            LayoutRebuildEntry.RequestLayoutRebuild((RectTransform)inner.transform);
            Canvas.ForceUpdateCanvases();
            e.Equal("one rebuild of the outermost root",
                    "leaf:mh,inner:mh,outer:mh,outer:self-ph,outer:ph,inner:ph," +
                    "leaf:mv,inner:mv,outer:mv,outer:self-pv,outer:pv,inner:pv",
                    Log(FixedLayoutElement.log));

            GameObject lone = RectObject("lone", canvas.transform);
            lone.AddComponent<FixedLayoutElement>();
            e.Equal("a rect with no container above and no driver queues nothing", "", RebuildLog(lone));

            inner.GetComponent<RecordingContainer>().enabled = false;
            e.Equal("a disabled container breaks the walk", "", RebuildLog(leaf));

            // Each pass stops where its own kind is missing: below a rect with
            // only a driver nothing is measured, below one with only an
            // element nothing is placed.
            GameObject top = RectObject("top", canvas.transform);
            top.AddComponent<RecordingContainer>();
            GameObject fitted = RectObject("fitted", top.transform);
            fitted.AddComponent<RecordingSelfDriver>();
            RectObject("below", fitted.transform).AddComponent<RecordingContainer>();
            GameObject measured = RectObject("measured", top.transform);
            measured.AddComponent<FixedLayoutElement>();
            RectObject("under", measured.transform).AddComponent<RecordingContainer>();
            e.Equal("each pass descends by its own kind",
                    "under:mh,measured:mh,top:mh,top:ph,fitted:self-ph,below:ph," +
                    "under:mv,measured:mv,top:mv,top:pv,fitted:self-pv,below:pv",
                    RebuildLog(top));
            OrvixEngine.Object.DestroyImmediate(canvas);
            return e.Report();
        }

        public static string GraphicRebuilds()
        {
            Expect e = new Expect();
            GameObject canvas = CanvasObject();
            CountingGraphic graphic = AddGraphic("graphic", canvas.transform);
            Canvas.ForceUpdateCanvases();
            e.Equal("enabling builds once", 1, graphic.fills);
            e.Equal("and applies the material once", 1, graphic.materialsApplied);
            e.True("registered for raycasts", CanvasGraphicRegistry.GetGraphicsForCanvas(graphic.canvas).Contains(graphic));

            graphic.color = Color.red;
            graphic.color = Color.red;
            Canvas.ForceUpdateCanvases();
            e.Equal("the same colour twice: one rebuild", 2, graphic.fills);
            e.Equal("no material work for a colour", 1, graphic.materialsApplied);
            Canvas.ForceUpdateCanvases();
            e.Equal("nothing dirty, nothing rebuilt", 2, graphic.fills);

            Material material = new Material(Graphic.defaultGraphicMaterial);
            graphic.material = material;
            graphic.material = material;
            Canvas.ForceUpdateCanvases();
            e.Equal("the same material twice: one apply", 2, graphic.materialsApplied);
            e.True("the renderer draws it", graphic.canvasRenderer.GetMaterial() == material);

            graphic.enabled = false;
            e.False("left the raycast candidates", CanvasGraphicRegistry.GetGraphicsForCanvas(graphic.canvas).Contains(graphic));
            graphic.color = Color.blue;
            Canvas.ForceUpdateCanvases();
            e.Equal("an inactive graphic drops requests", 2, graphic.fills);
            OrvixEngine.Object.DestroyImmediate(canvas);
            return e.Report();
        }

        public static string Fades()
        {
            Expect e = new Expect();
            GameObject canvas = CanvasObject();
            CountingGraphic graphic = AddGraphic("faded", canvas.transform);
            CanvasRenderer renderer = graphic.canvasRenderer;
            renderer.SetColor(new Color(0.2f, 0.4f, 0.6f, 1));
            graphic.FadeAlphaTo(0.25f, 0, true);
            Color c = renderer.GetColor();
            e.Exact("alpha moved", 0.25f, c.a);
            e.Exact("red kept", 0.2f, c.r);
            e.Exact("green kept", 0.4f, c.g);
            e.Exact("blue kept", 0.6f, c.b);
            e.Exact("the colour itself untouched", 1, graphic.color.b);

            graphic.FadeColorTo(new Color(1, 1, 0, 0.75f), 0, true, false);
            c = renderer.GetColor();
            e.Exact("colour only: red", 1, c.r);
            e.Exact("colour only: blue", 0, c.b);
            e.Exact("colour only: alpha kept", 0.25f, c.a);

            graphic.gameObject.SetActive(false);
            graphic.FadeColorTo(Color.white, 10, false, true);
            e.Exact("an inactive host applies the target at once", 1, renderer.GetColor().b);
            OrvixEngine.Object.DestroyImmediate(canvas);
            return e.Report();
        }

        public static string TweenChannels()
        {
            Expect e = new Expect();
            Color seen = Color.clear;
            ColorTweenInfo tween = new ColorTweenInfo();
            tween.startColor = new Color(1, 0, 0, 1);
            tween.targetColor = new Color(0, 1, 0, 0);
            tween.TweenValue(0.5f);
            e.False("no listener: no target", tween.ValidTarget());
            tween.AddOnChangedCallback(col => seen = col);
            tween.channels = ColorTweenChannels.AlphaOnly;
            tween.TweenValue(0.5f);
            e.Exact("alpha only", new Vector4(1, 0, 0, 0.5f), (Vector4)seen);
            tween.channels = ColorTweenChannels.ColourOnly;
            tween.TweenValue(0.5f);
            e.Exact("colour only", new Vector4(0.5f, 0.5f, 0, 1), (Vector4)seen);
            tween.channels = ColorTweenChannels.AllChannels;
            tween.TweenValue(3);
            e.Exact("progress clamped", new Vector4(0, 1, 0, 0), (Vector4)seen);
            return e.Report();
        }

        // Nested switch masks above graphics: the depth, and the shared
        // stencil copies of their material.
        public static string StencilDepths()
        {
            Expect e = new Expect();
            GameObject canvas = CanvasObject();
            CountingGraphic plain = AddGraphic("plain", canvas.transform);
            e.True("no mask above: the plain material", plain.material == Graphic.defaultGraphicMaterial);

            OrvixEngine.Transform parent = canvas.transform;
            List<OrvixEngine.Transform> levels = new List<OrvixEngine.Transform>();
            for (int i = 0; i < 9; ++i)
            {
                GameObject level = RectObject("mask" + i, parent);
                level.AddComponent<SwitchMask>();
                parent = level.transform;
                levels.Add(parent);
            }
            CountingGraphic unstenciled = AddGraphic("unstenciled", levels[1]);
            e.True("a material without stencil falls back to itself", unstenciled.material == Graphic.defaultGraphicMaterial);

            Material stencilled = new Material("Shader \"Check/Stencil\" { Properties {\n" +
                                               " _Stencil (\"Stencil\", Float) = 0\n" +
                                               " _StencilComp (\"Comparison\", Float) = 8 }\n" +
                                               " SubShader { Pass { Color (1, 1, 1, 1) } } }");
            CountingGraphic twoDeep = AddGraphic("two deep", levels[1]);
            CountingGraphic sibling = AddGraphic("sibling", levels[1]);
            twoDeep.material = stencilled;
            sibling.material = stencilled;
            e.Equal("two masks", 2, UiObjectUtility.StencilDepth(twoDeep.transform));
            Material copy = twoDeep.material;
            e.False("a stencil copy", copy == stencilled);
            e.Exact("stencil bits 3", 3, copy.GetFloat("_Stencil"));
            e.Exact("compares equal", 3, copy.GetFloat("_StencilComp"));
            e.True("shared by the same (material, bits)", ReferenceEquals(copy, sibling.material));

            CountingGraphic deep = AddGraphic("deep", parent);
            deep.material = stencilled;
            e.Equal("nine masks clamp to 8", 8, UiObjectUtility.StencilDepth(deep.transform));
            e.Exact("stencil bits 255", 255, deep.material.GetFloat("_Stencil"));

            deep.clipByMasks = false;
            e.True("not clipped: the plain material", deep.material == stencilled);
            e.Equal("the depth is still counted", 8, UiObjectUtility.StencilDepth(deep.transform));

            levels[0].GetComponent<SwitchMask>().masking = false;
            twoDeep.OnParentMaskChanged();
            e.Exact("a mask that does not mask is not counted", 1, twoDeep.material.GetFloat("_Stencil"));

            // The last user's return ends the shared copy: the next request makes another.
            e.True("the sibling still holds it", ReferenceEquals(copy, StencilMaterials.Add(stencilled, 3)));
            StencilMaterials.Remove(copy);
            sibling.enabled = false;
            Material again = StencilMaterials.Add(stencilled, 3);
            e.False("a new copy after the last return", ReferenceEquals(copy, again));
            StencilMaterials.Remove(again);
            OrvixEngine.Object.DestroyImmediate(canvas);
            return e.Report();
        }

        static List<UIVertex> Quad(byte alpha)
        {
            List<UIVertex> quad = new List<UIVertex>();
            for (int i = 0; i < 4; ++i)
            {
                UIVertex v = UIVertex.defaultVertex;
                v.position = new Vector3(i, 10 * i, 0);
                v.color = new Color32(255, 255, 255, alpha);
                quad.Add(v);
            }
            return quad;
        }

        public static string Effects()
        {
            Expect e = new Expect();
            GameObject canvas = CanvasObject();
            CountingGraphic graphic = AddGraphic("shadowed", canvas.transform);
            Shadow shadow = graphic.gameObject.AddComponent<Shadow>();
            List<UIVertex> quad = Quad(255);
            shadow.ModifyVertices(quad);
            e.Equal("a shadow doubles a quad", 8, quad.Count);
            for (int i = 0; i < 4; ++i)
            {
                e.Exact("shadow offset " + i, new Vector3(i + 1, 10 * i - 1, 0), quad[i].position);
                e.Equal("shadow alpha " + i, (byte)127, quad[i].color.a);
                e.Equal("shadow red " + i, (byte)0, quad[i].color.r);
                e.Exact("the quad on top " + i, new Vector3(i, 10 * i, 0), quad[i + 4].position);
                e.Equal("the quad keeps its colour " + i, (byte)255, quad[i + 4].color.r);
            }
            quad = Quad(0);
            shadow.ModifyVertices(quad);
            e.Equal("a transparent vertex casts a transparent shadow", (byte)0, quad[0].color.a);

            shadow.shadowOffset = new Vector2(1000, -1000);
            e.Exact("offset clamped", new Vector4(600, -600, 0, 0), (Vector4)shadow.shadowOffset);
            shadow.enabled = false;
            quad = Quad(255);
            shadow.ModifyVertices(quad);
            e.Equal("an inactive effect leaves the list", 4, quad.Count);
            OrvixEngine.Object.DestroyImmediate(shadow);

            Outline outline = graphic.gameObject.AddComponent<Outline>();
            quad = Quad(255);
            outline.ModifyVertices(quad);
            e.Equal("an outline makes five copies", 20, quad.Count);
            float[,] offsets = { { 1, -1 }, { 1, 1 }, { -1, -1 }, { -1, 1 }, { 0, 0 } };
            for (int copy = 0; copy < 5; ++copy)
                e.Exact("copy " + copy + " offset", new Vector3(2 + offsets[copy, 0], 20 + offsets[copy, 1], 0),
                        quad[copy * 4 + 2].position);

            PositionToUv1 uv1 = graphic.gameObject.AddComponent<PositionToUv1>();
            quad = Quad(255);
            uv1.ModifyVertices(quad);
            e.Exact("position as uv1", new Vector4(3, 30, 0, 0), (Vector4)quad[3].uv1);

            // The graphic's own rebuild runs the effects on its quad.
            OrvixEngine.Object.DestroyImmediate(outline);
            OrvixEngine.Object.DestroyImmediate(uv1);
            int fills = graphic.fills;
            graphic.gameObject.AddComponent<Shadow>();
            Canvas.ForceUpdateCanvases();
            e.Equal("enabling an effect rebuilds the mesh", fills + 1, graphic.fills);
            OrvixEngine.Object.DestroyImmediate(canvas);
            return e.Report();
        }

        public static string MaskStates()
        {
            Expect e = new Expect();
            GameObject canvas = CanvasObject();
            CountingGraphic maskGraphic = AddGraphic("mask", canvas.transform);
            Mask mask = maskGraphic.gameObject.AddComponent<Mask>();
            CountingGraphic child = AddGraphic("child", maskGraphic.transform);
            e.True("masking with a graphic", mask.IsMasking());
            e.True("the renderer is a mask", maskGraphic.canvasRenderer.isMask);
            e.Equal("one mask above the child", 1, UiObjectUtility.StencilDepth(child.transform));
            e.Equal("the mask's own graphic is not below it", 0, UiObjectUtility.StencilDepth(maskGraphic.transform));

            Canvas.ForceUpdateCanvases();
            int ownApplies = maskGraphic.materialsApplied;
            int childApplies = child.materialsApplied;
            mask.drawMaskGraphic = true;
            Canvas.ForceUpdateCanvases();
            e.Equal("the same flag requests nothing", ownApplies, maskGraphic.materialsApplied);

            Material first = mask.ModifyMaterial(Graphic.defaultGraphicMaterial);
            Material second = mask.ModifyMaterial(Graphic.defaultGraphicMaterial);
            e.False("each call makes a new material", ReferenceEquals(first, second));

            mask.enabled = false;
            e.False("no longer masking", mask.IsMasking());
            e.False("the renderer's mask flag cleared", maskGraphic.canvasRenderer.isMask);
            e.True("the inactive mask passes the material through",
                   ReferenceEquals(Graphic.defaultGraphicMaterial, mask.ModifyMaterial(Graphic.defaultGraphicMaterial)));
            Canvas.ForceUpdateCanvases();
            e.Equal("the child was told", childApplies + 1, child.materialsApplied);

            GameObject bare = RectObject("bare", canvas.transform);
            Mask bareMask = bare.AddComponent<Mask>();
            e.False("no graphic, no masking", bareMask.IsMasking());
            OrvixEngine.Object.DestroyImmediate(canvas);
            return e.Report();
        }

        // A canvas of 32 x 32 pixels: a mask over the middle 16 x 16 and a red
        // child that covers the whole screen; the test draws and reads it.
        public static string MaskedScene()
        {
            GameObject canvas = CanvasObject();
            CountingGraphic maskGraphic = AddGraphic("mask", canvas.transform);
            maskGraphic.rectTransform.sizeDelta = new Vector2(16, 16);
            maskGraphic.color = new Color(0, 0, 1, 1);
            maskGraphic.gameObject.AddComponent<Mask>().drawMaskGraphic = false;
            CountingGraphic child = AddGraphic("child", maskGraphic.transform);
            child.rectTransform.sizeDelta = new Vector2(64, 64);
            child.color = Color.red;
            Canvas.ForceUpdateCanvases();
            return "";
        }

        static Canvas s_RaycastCanvas;
        static CountingGraphic s_Back, s_Front;

        // Three graphics over the centre, the last turned away; drawn by the
        // test before Raycasts.
        public static string RaycastScene()
        {
            GameObject canvasObject = CanvasObject();
            s_RaycastCanvas = canvasObject.GetComponent<Canvas>();
            canvasObject.AddComponent<CanvasGraphicRaycaster>();
            s_Back = AddGraphic("back", canvasObject.transform);
            s_Front = AddGraphic("front", canvasObject.transform);
            CountingGraphic away = AddGraphic("away", canvasObject.transform);
            away.transform.rotation = Quaternion.AngleAxis(180, Vector3.up);
            Canvas.ForceUpdateCanvases();
            return "";
        }

        public static string Raycasts()
        {
            Expect e = new Expect();
            Canvas canvas = s_RaycastCanvas;
            GameObject canvasObject = canvas.gameObject;
            CanvasGraphicRaycaster raycaster = canvasObject.GetComponent<CanvasGraphicRaycaster>();
            CountingGraphic back = s_Back, front = s_Front;
            e.Equal("no event camera over the screen", null, raycaster.eventCamera);
            e.Equal("sort priority of an overlay", canvas.sortingOrder, raycaster.sortOrderPriority);

            Vector2 centre = new Vector2(Screen.width * 0.5f, Screen.height * 0.5f);
            List<Graphic> found = new List<Graphic>();
            CanvasGraphicRaycaster.CollectGraphics(canvas, null, centre, found);
            e.Equal("the three under the centre", 3, found.Count);
            if (found.Count == 3)
                e.True("drawn last comes first", found[0].depth > found[1].depth && found[1].depth > found[2].depth);

            List<RaycastResult> results = new List<RaycastResult>();
            PointerEventData data = new PointerEventData(null);
            data.position = centre;
            raycaster.Raycast(data, results);
            e.Equal("the reversed graphic is left out", 2, results.Count);
            if (results.Count == 2)
            {
                e.Equal("front first", front.gameObject, results[0].gameObject);
                e.Exact("index", 1, results[1].index);
                e.Exact("overlay distance", 0, results[0].distance);
                e.Equal("depth", front.depth, results[0].depth);
            }
            raycaster.ignoreReversedGraphics = false;
            results.Clear();
            raycaster.Raycast(data, results);
            e.Equal("with reversed graphics", 3, results.Count);

            results.Clear();
            data.position = new Vector2(-5, centre.y);
            raycaster.Raycast(data, results);
            e.Equal("off the screen", 0, results.Count);

            results.Clear();
            data.position = new Vector2(centre.x + 30, centre.y);
            raycaster.Raycast(data, results);
            e.Equal("beside the graphics", 0, results.Count);

            CanvasGroup group = back.gameObject.AddComponent<CanvasGroup>();
            group.blocksRaycasts = false;
            results.Clear();
            data.position = centre;
            raycaster.Raycast(data, results);
            e.Equal("a filter refuses the back graphic", 2, results.Count);
            OrvixEngine.Object.DestroyImmediate(canvasObject);
            return e.Report();
        }

        public static byte[] kept;

        // Rebuild runs with nothing changed allocate no managed memory.
        public static string SteadyFrames()
        {
            Expect e = new Expect();
            GameObject canvasObject = CanvasObject();
            CountingGraphic maskGraphic = AddGraphic("mask", canvasObject.transform);
            maskGraphic.gameObject.AddComponent<Mask>();
            CountingGraphic child = AddGraphic("child", maskGraphic.transform);
            child.gameObject.AddComponent<Outline>();
            GameObject group = RectObject("group", canvasObject.transform);
            group.AddComponent<RecordingContainer>();
            RectObject("cell", group.transform).AddComponent<FixedLayoutElement>();
            for (int i = 0; i < 3; ++i)
                Canvas.ForceUpdateCanvases();
            // The heap's used size moves in steps of the allocation buffers,
            // so many runs are measured: a few bytes per run would show.
            long counted = GC.GetTotalMemory(false);
            for (int i = 0; i < 200; ++i)
                kept = new byte[24];
            e.True("the counter sees 200 small allocations", GC.GetTotalMemory(false) > counted);
            long before = GC.GetTotalMemory(false);
            for (int i = 0; i < 200; ++i)
                Canvas.ForceUpdateCanvases();
            e.Equal("heap growth over 200 steady runs", 0L, GC.GetTotalMemory(false) - before);

            // The first colour change is the first use of the setter's helper
            // class, and the runtime builds a class's type object (48 bytes) on
            // its first use, once per process: that is not the rebuild's.
            child.color = Color.red;
            Canvas.ForceUpdateCanvases();
            before = GC.GetTotalMemory(false);
            for (int i = 0; i < 200; ++i)
            {
                child.color = (i & 1) == 0 ? Color.green : Color.blue;
                Canvas.ForceUpdateCanvases();
            }
            e.Equal("heap growth over 200 colour rebuilds", 0L, GC.GetTotalMemory(false) - before);
            FixedLayoutElement.log.Clear();
            OrvixEngine.Object.DestroyImmediate(canvasObject);
            return e.Report();
        }

        // Starting a second tween stops the first; a runner without host warns.
        public static string TweenRunners()
        {
            Expect e = new Expect();
            CoroutineTweenRunner<ColorTweenInfo> orphan = new CoroutineTweenRunner<ColorTweenInfo>();
            Color seen = Color.clear;
            ColorTweenInfo tween = new ColorTweenInfo();
            tween.targetColor = Color.white;
            tween.AddOnChangedCallback(c => seen = c);
            orphan.StartTween(tween);
            e.Exact("no host: nothing applied", 0, seen.a);

            GameObject canvas = CanvasObject();
            s_Faded = AddGraphic("faded", canvas.transform);
            s_Faded.canvasRenderer.SetColor(Color.white);
            s_Faded.FadeColorTo(Color.black, 100, true, true);
            s_Faded.FadeColorTo(new Color(0, 0, 1, 1), 0, true, true);
            e.Exact("the second fade ran to its end", 1, s_Faded.canvasRenderer.GetColor().b);
            return e.Report();
        }

        static CountingGraphic s_Faded;

        // The renderer tint of the graphic faded by TweenRunners, after some frames.
        public static string FadedTint()
        {
            Color c = s_Faded.canvasRenderer.GetColor();
            OrvixEngine.Object.DestroyImmediate(s_Faded.canvas.gameObject);
            return c.r + " " + c.g + " " + c.b + " " + c.a;
        }

        // A rect of negative width fills nothing, yet the effects still run;
        // a graphic destroyed while queued is dropped without a call.
        public static string GraphicEdges()
        {
            Expect e = new Expect();
            GameObject canvas = CanvasObject();
            CountingGraphic graphic = AddGraphic("negative", canvas.transform);
            CountingEffect effect = graphic.gameObject.AddComponent<CountingEffect>();
            graphic.rectTransform.sizeDelta = new Vector2(-10, 5);
            Canvas.ForceUpdateCanvases();
            e.Equal("no fill", 0, graphic.fills);
            e.Equal("the effect saw an empty list", "0", string.Join(",", effect.counts.ConvertAll(c => c.ToString()).ToArray()));

            CountingGraphic doomed = AddGraphic("doomed", canvas.transform);
            OrvixEngine.Object.DestroyImmediate(doomed);
            Canvas.ForceUpdateCanvases();
            e.Equal("a destroyed graphic is not rebuilt", 0, doomed.fills);

            GameObject other = CanvasObject();
            CountingGraphic moved = AddGraphic("moved", canvas.transform);
            moved.transform.SetParent(other.transform, false);
            e.False("left the old canvas's set",
                     CanvasGraphicRegistry.GetGraphicsForCanvas(canvas.GetComponent<Canvas>()).Contains(moved));
            e.True("joined the new canvas's set",
                   CanvasGraphicRegistry.GetGraphicsForCanvas(other.GetComponent<Canvas>()).Contains(moved));
            CanvasGraphicRegistry.RegisterGraphicForCanvas(null, moved);
            CanvasGraphicRegistry.RegisterGraphicForCanvas(other.GetComponent<Canvas>(), moved);
            e.Equal("registered once", 1, CanvasGraphicRegistry.GetGraphicsForCanvas(other.GetComponent<Canvas>()).Count);
            OrvixEngine.Object.DestroyImmediate(other);
            OrvixEngine.Object.DestroyImmediate(canvas);
            return e.Report();
        }

        // A game object destroyed now leaves its parent at once; a component
        // is destroyed without moving anything.
        public static string DestroyNow()
        {
            Expect e = new Expect();
            GameObject parent = new GameObject("parent");
            GameObject child = new GameObject("child");
            child.transform.SetParent(parent.transform, false);
            GameObject holder = new GameObject("holder");
            holder.transform.SetParent(parent.transform, false);
            UiObjectUtility.DestroyNow(child);
            e.Equal("detached at once", 1, parent.transform.childCount);
            Shadow shadow = holder.AddComponent<Shadow>();
            UiObjectUtility.DestroyNow(shadow);
            e.Equal("the holder stays", 1, parent.transform.childCount);
            UiObjectUtility.DestroyNow(null);
            OrvixEngine.Object.DestroyImmediate(parent);
            return e.Report();
        }
    }
}
