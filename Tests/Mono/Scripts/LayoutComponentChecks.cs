using System;
using System.Collections.Generic;
using System.Reflection;
using OrvixEngine;
using OrvixEngine.UI;

namespace TestScripts
{
    // A layout element whose priority and values the checks choose; a
    // negative value has no opinion.
    public class ChosenLayoutElement : MonoBehaviour, ILayoutElement
    {
        public int priority;
        public float minimum, preferred, flex; // widths; heights are 100 more when not negative

        static float Height(float width) { return width < 0 ? width : width + 100f; }
        public void MeasureHorizontal() { }
        public void MeasureVertical() { }
        public float minimumWidth { get { return minimum; } }
        public float preferredWidth { get { return preferred; } }
        public float flexWidth { get { return flex; } }
        public float minimumHeight { get { return Height(minimum); } }
        public float preferredHeight { get { return Height(preferred); } }
        public float flexHeight { get { return Height(flex); } }
        public int hintPriority { get { return priority; } }
    }

    // A layout element with no opinion: a child carrying one is measured by
    // the groups' own queries, never by the engine's reading of the
    // built-in elements.
    // Hints of a class of their own: their values come through their
    // getters, never from the fields plain hints are read from.
    public class DoubledHints : LayoutHints
    {
        public override float preferredWidth
        {
            get { return base.preferredWidth * 2f; }
            set { base.preferredWidth = value; }
        }

        public override float preferredHeight
        {
            get { return base.preferredHeight * 2f; }
            set { base.preferredHeight = value; }
        }
    }

    public class NeutralLayoutElement : MonoBehaviour, ILayoutElement
    {
        public void MeasureHorizontal() { }
        public virtual void MeasureVertical() { }
        public float minimumWidth { get { return -1f; } }
        public float preferredWidth { get { return -1f; } }
        public float flexWidth { get { return -1f; } }
        public float minimumHeight { get { return -1f; } }
        public float preferredHeight { get { return -1f; } }
        public float flexHeight { get { return -1f; } }
        public int hintPriority { get { return -100; } }
    }

    // Once armed, writes the target hints' preferred height straight into
    // its field, as a script may: no rebuild is asked for, so only a later
    // reading of the hints sees it.
    public static class HintFieldWrite
    {
        public static void Once(ref bool armed, LayoutHints target, float height)
        {
            if (!armed || target == null)
                return;
            armed = false;
            typeof(LayoutHints).GetField("m_PreferredHeight", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(target, height);
        }
    }

    // Writes when its own rect's dimensions change.
    public class HintFieldWriter : MonoBehaviour
    {
        public LayoutHints target;
        public float height;
        public bool armed;

        void OnRectTransformDimensionsChange()
        {
            HintFieldWrite.Once(ref armed, target, height);
        }
    }

    // A layout element without an opinion that writes when it is measured
    // vertically: a script that runs between a group's two measurings.
    public class MeasuringFieldWriter : NeutralLayoutElement
    {
        public LayoutHints target;
        public float height;
        public bool armed;

        public override void MeasureVertical()
        {
            HintFieldWrite.Once(ref armed, target, height);
        }
    }

    // Places children through the container's edge placement on demand.
    public class EdgePlacingContainer : LayoutContainer
    {
        public override void MeasureVertical() { }
        public override void PlaceHorizontal() { }
        public override void PlaceVertical() { }
        public void PlaceOnAxis(RectTransform child, int axis, float position, float size) { PlaceChildOnAxis(child, axis, position, size); }
        public void PlaceBoth(RectTransform child, float x, float width, float y, float height)
        {
            PlaceChildOnBothAxes(child, x, width, y, height);
        }
    }

    // The layout groups, fitters and the canvas scaler on rect transforms
    // under a canvas, rebuilt by a canvas update.
    public static class LayoutComponentChecks
    {
        static RectTransform Rect(string name, OrvixEngine.Transform parent, Vector2 size)
        {
            var go = new GameObject(name, typeof(RectTransform));
            var rect = (RectTransform)go.transform;
            if (parent != null)
                rect.SetParent(parent, false);
            rect.anchorMin = rect.anchorMax = new Vector2(0.5f, 0.5f);
            rect.sizeDelta = size;
            return rect;
        }

        static RectTransform CanvasRoot()
        {
            RectTransform root = Rect("canvas", null, new Vector2(1000f, 1000f));
            root.gameObject.AddComponent<Canvas>();
            return root;
        }

        static RectTransform Child(RectTransform parent, string name, float min, float preferred, float flexible)
        {
            RectTransform child = Rect(name, parent, new Vector2(5f, 5f));
            var hints = child.gameObject.AddComponent<LayoutHints>();
            hints.minimumWidth = min;
            hints.preferredWidth = preferred;
            hints.flexWidth = flexible;
            hints.minimumHeight = min;
            hints.preferredHeight = preferred;
            hints.flexHeight = flexible;
            return child;
        }

        // Distance of the child's left edge from its parent's left edge, and
        // of its top edge from the parent's top edge.
        static float Left(RectTransform child)
        {
            RectTransform parent = (RectTransform)child.parent;
            return child.localPosition.x + child.rect.xMin - parent.rect.xMin;
        }

        static float Top(RectTransform child)
        {
            RectTransform parent = (RectTransform)child.parent;
            return parent.rect.yMax - (child.localPosition.y + child.rect.yMax);
        }

        public static string Rows()
        {
            var expect = new Expect();
            RectTransform root = CanvasRoot();
            // (cases: force expand, width, size each, step)
            object[][] cases = {
                new object[] {false, 60f, 20f, 20f},
                new object[] {true, 120f, 40f, 40f},
            };
            foreach (object[] c in cases)
            {
                RectTransform group = Rect("row", root, new Vector2((float)c[1], 50f));
                var row = group.gameObject.AddComponent<RowLayout>();
                row.forceExpandWidth = (bool)c[0];
                row.forceExpandHeight = false;
                RectTransform[] children = new RectTransform[3];
                for (int i = 0; i < 3; ++i)
                    children[i] = Child(group, "child" + i, 10f, 30f, 0f);
                Canvas.ForceUpdateCanvases();
                string name = "width " + c[1] + ((bool)c[0] ? " expanded" : "");
                for (int i = 0; i < 3; ++i)
                {
                    expect.Near(name + ": width of child " + i, (float)c[2], children[i].rect.width, 1e-4f);
                    expect.Near(name + ": left of child " + i, i * (float)c[3], Left(children[i]), 1e-4f);
                    expect.Near(name + ": height: its preferred 30", 30f, children[i].rect.height, 1e-4f);
                    expect.Near(name + ": at the top", 0f, Top(children[i]), 1e-4f);
                }
                expect.Exact(name + ": the group's min width", 30f, row.minimumWidth);
                expect.Exact(name + ": the group's preferred width", 90f, row.preferredWidth);
            }
            OrvixEngine.Object.DestroyImmediate(root.gameObject);
            return expect.Report();
        }

        // A 100 x 200 column whose children keep their own sizes.
        static ColumnLayout UnexpandedColumn(RectTransform root)
        {
            var column = Rect("column", root, new Vector2(100f, 200f)).gameObject.AddComponent<ColumnLayout>();
            column.forceExpandWidth = false;
            column.forceExpandHeight = false;
            return column;
        }

        public static string ColumnsAlignAndSkip()
        {
            var expect = new Expect();
            RectTransform root = CanvasRoot();
            ColumnLayout column = UnexpandedColumn(root);
            RectTransform group = column.rectTransform;
            column.padding = new RectOffset(4, 6, 8, 2);
            column.spacing = 5f;
            column.childAnchor = TextAnchor.MiddleCenter;
            RectTransform first = Child(group, "first", 10f, 30f, 0f);
            RectTransform hidden = Child(group, "hidden", 10f, 30f, 0f);
            hidden.gameObject.SetActive(false);
            RectTransform excluded = Child(group, "excluded", 10f, 30f, 0f);
            excluded.GetComponent<LayoutHints>().excludeFromLayout = true;
            RectTransform second = Child(group, "second", 10f, 30f, 0f);
            Vector2 excludedBefore = excluded.anchoredPosition;
            Canvas.ForceUpdateCanvases();

            // Inner height 190; block 30 + 5 + 30 = 65, centred: 8 + (190 - 65) / 2.
            expect.Near("first: centred block", 8f + 62.5f, Top(first), 1e-4f);
            expect.Near("second: after the spacing", 8f + 62.5f + 35f, Top(second), 1e-4f);
            // Across: 30 wide (its preferred), centred in the inner 90 after the left 4.
            expect.Near("first: centred across", 4f + 30f, Left(first), 1e-4f);
            expect.True("the excluded child is not moved", excluded.anchoredPosition == excludedBefore);
            expect.Exact("min height: padding, two mins, one spacing", 10f + 20f + 5f, column.minimumHeight);
            OrvixEngine.Object.DestroyImmediate(root.gameObject);
            return expect.Report();
        }

        // A group's children change between rebuilds: a plain transform and a
        // rect without scripts among them, many added, then most destroyed.
        // Each rebuild places exactly the rect children it finds.
        public static string ChildrenChangeBetweenRebuilds()
        {
            var expect = new Expect();
            RectTransform root = CanvasRoot();
            ColumnLayout column = UnexpandedColumn(root);
            RectTransform group = column.rectTransform;
            column.spacing = 2f;
            RectTransform first = Child(group, "first", 10f, 30f, 0f);
            new GameObject("plain").transform.SetParent(group, false);
            RectTransform bare = Rect("bare", group, new Vector2(7f, 7f));
            RectTransform second = Child(group, "second", 10f, 20f, 0f);
            Canvas.ForceUpdateCanvases();
            expect.Near("first at the top", 0f, Top(first), 1e-4f);
            expect.Near("the bare rect: sized 0 after the first", 32f, Top(bare), 1e-4f);
            expect.Near("the bare rect: no height", 0f, bare.rect.height, 1e-4f);
            expect.Near("second after the bare rect, past the plain transform", 34f, Top(second), 1e-4f);

            var added = new RectTransform[40];
            for (int i = 0; i < added.Length; ++i)
                added[i] = Child(group, "added" + i, 1f, 1f, 0f);
            Canvas.ForceUpdateCanvases();
            expect.Near("the last of 43: after all the others", 34f + 22f + 39f * 3f, Top(added[39]), 1e-4f);
            expect.Near("the last of 43: its preferred width", 1f, added[39].rect.width, 1e-4f);

            for (int i = 0; i < 38; ++i)
                OrvixEngine.Object.DestroyImmediate(added[i].gameObject);
            OrvixEngine.Object.DestroyImmediate(bare.gameObject);
            Canvas.ForceUpdateCanvases();
            expect.Near("second moves up to the gone bare rect's place", 32f, Top(second), 1e-4f);
            expect.Near("the first kept one follows second", 54f, Top(added[38]), 1e-4f);
            expect.Near("the last kept one follows it", 57f, Top(added[39]), 1e-4f);
            expect.Exact("min height: four mins and three spacings", 10f + 10f + 1f + 1f + 3f * 2f, column.minimumHeight);
            OrvixEngine.Object.DestroyImmediate(root.gameObject);
            return expect.Report();
        }

        // A group looks up all its children's layout elements and exclusions
        // at once: what it measures and whom it leaves out are what the
        // queries of each child find. Among the children: an inactive rect
        // and a rect without scripts, two elements of different priorities, a disabled element,
        // a disabled exclusion (still found), an exclusion behind one that
        // does not exclude, an inactive child, a non-layout script, and a
        // nested group.
        public static string GroupLookUpsMatchEachChildsQueries()
        {
            var expect = new Expect();
            RectTransform root = CanvasRoot();
            ColumnLayout column = UnexpandedColumn(root);
            RectTransform group = column.rectTransform;
            group.sizeDelta = new Vector2(300f, 600f); // room for every preferred height
            column.spacing = 3f;
            column.padding = new RectOffset(1, 2, 3, 4);
            var children = new List<RectTransform>();
            RectTransform hiddenBare = Rect("inactive without scripts", group, new Vector2(7f, 7f));
            hiddenBare.gameObject.SetActive(false);
            children.Add(hiddenBare);
            children.Add(Rect("bare", group, new Vector2(7f, 7f)));
            RectTransform two = Rect("two elements", group, Vector2.zero);
            var low = two.gameObject.AddComponent<ChosenLayoutElement>();
            low.priority = 0; low.minimum = 40f; low.preferred = 45f; low.flex = 2f;
            var high = two.gameObject.AddComponent<ChosenLayoutElement>();
            high.priority = 3; high.minimum = 12f; high.preferred = -1f; high.flex = -1f;
            children.Add(two);
            RectTransform disabled = Child(group, "disabled element", 25f, 35f, 1f);
            disabled.GetComponent<LayoutHints>().enabled = false;
            children.Add(disabled);
            RectTransform disabledExclusion = Child(group, "disabled exclusion", 9f, 9f, 0f);
            disabledExclusion.GetComponent<LayoutHints>().excludeFromLayout = true;
            disabledExclusion.GetComponent<LayoutHints>().enabled = false;
            children.Add(disabledExclusion);
            RectTransform second = Child(group, "exclusion second", 6f, 16f, 0f);
            second.gameObject.AddComponent<LayoutHints>().excludeFromLayout = true;
            children.Add(second);
            RectTransform inactive = Child(group, "inactive", 50f, 50f, 0f);
            inactive.gameObject.SetActive(false);
            children.Add(inactive);
            RectTransform scripted = Child(group, "with another script", 8f, 18f, 0.5f);
            scripted.gameObject.AddComponent<EdgePlacingContainer>().enabled = false;
            children.Add(scripted);
            RectTransform nested = Rect("nested", group, Vector2.zero);
            nested.gameObject.AddComponent<ColumnLayout>();
            Child(nested, "nested leaf", 11f, 21f, 0f);
            children.Add(nested);
            Canvas.ForceUpdateCanvases();

            // The totals from each child's own queries.
            float[] min = {column.padding.horizontal, column.padding.vertical};
            float[] preferred = {min[0], min[1]};
            float[] flex = {0f, 0f};
            int counted = 0;
            foreach (RectTransform child in children)
            {
                ILayoutExcluded exclusion = child.GetComponent<ILayoutExcluded>();
                if (!child.gameObject.activeInHierarchy || (exclusion != null && exclusion.excludeFromLayout))
                    continue;
                ++counted;
                for (int axis = 0; axis < 2; ++axis)
                {
                    float m, p, f;
                    LayoutQuery.AxisValues(child, axis, out m, out p, out f);
                    if (axis == 1)
                    {
                        min[1] += m + column.spacing;
                        preferred[1] += p + column.spacing;
                        flex[1] += f;
                    }
                    else
                    {
                        min[0] = Mathf.Max(m + column.padding.horizontal, min[0]);
                        preferred[0] = Mathf.Max(p + column.padding.horizontal, preferred[0]);
                        flex[0] = Mathf.Max(f, flex[0]);
                    }
                }
            }
            min[1] -= column.spacing;
            preferred[1] -= column.spacing;
            expect.Equal("children counted", 6, counted);
            expect.Exact("min width", min[0], column.minimumWidth);
            expect.Exact("preferred width", Mathf.Max(min[0], preferred[0]), column.preferredWidth);
            expect.Exact("flexible width", flex[0], column.flexWidth);
            expect.Exact("min height", min[1], column.minimumHeight);
            expect.Exact("preferred height", Mathf.Max(min[1], preferred[1]), column.preferredHeight);
            expect.Exact("flexible height", flex[1], column.flexHeight);
            expect.Exact("the two elements: the priority 3 min height beats the 140 below it", 112f,
                         LayoutQuery.MinimumOnAxis(two, 1));
            expect.Near("the disabled exclusion is left in place", 5f, disabledExclusion.rect.height, 1e-4f);
            expect.Near("the exclusion behind another is placed at its preferred height", 16f, second.rect.height, 1e-4f);
            OrvixEngine.Object.DestroyImmediate(root.gameObject);
            return expect.Report();
        }

        // A placement called outside the registry's layout run reads the
        // children's values afresh, not those its measuring read.
        public static string PlacementOutsideARebuild()
        {
            var expect = new Expect();
            RectTransform root = CanvasRoot();
            ColumnLayout column = UnexpandedColumn(root);
            RectTransform child = Child(column.rectTransform, "child", 10f, 30f, 0f);
            Canvas.ForceUpdateCanvases();
            expect.Near("rebuilt: its preferred width", 30f, child.rect.width, 1e-4f);

            column.MeasureHorizontal();
            child.GetComponent<LayoutHints>().preferredWidth = 50f;
            column.PlaceHorizontal();
            expect.Near("placed directly: the new preferred width", 50f, child.rect.width, 1e-4f);
            OrvixEngine.Object.DestroyImmediate(root.gameObject);
            return expect.Report();
        }

        public static string Grid()
        {
            var expect = new Expect();
            RectTransform root = CanvasRoot();
            RectTransform group = Rect("grid", root, new Vector2(300f, 400f));
            var grid = group.gameObject.AddComponent<GridLayout>();
            grid.constraint = GridConstraint.FixedColumns;
            grid.fixedCount = 2;
            grid.cellSize = new Vector2(50f, 40f);
            grid.spacing = new Vector2(10f, 5f);
            grid.padding = new RectOffset(3, 0, 7, 0);
            var children = new RectTransform[5];
            for (int i = 0; i < 5; ++i)
                children[i] = Child(group, "cell" + i, 1f, 500f, 3f);
            Canvas.ForceUpdateCanvases();
            expect.Exact("2 columns wide", 3f + 50f + 10f + 50f, grid.preferredWidth);
            expect.Exact("3 rows high", 7f + 3f * 45f - 5f, grid.preferredHeight);
            expect.Near("child 4: column 0", 3f, Left(children[4]), 1e-4f);
            expect.Near("child 4: row 2", 7f + 2f * 45f, Top(children[4]), 1e-4f);
            expect.Near("child 3: column 1", 3f + 60f, Left(children[3]), 1e-4f);
            expect.True("every child gets the cell size, whatever its own values",
                        children[0].rect.width == 50f && children[0].rect.height == 40f);
            OrvixEngine.Object.DestroyImmediate(root.gameObject);
            return expect.Report();
        }

        // A fixed count of 0 lays out as 1 and says so, naming the object.
        public static string GridFixedCountZero()
        {
            var expect = new Expect();
            RectTransform root = CanvasRoot();
            RectTransform group = Rect("zero grid", root, new Vector2(300f, 400f));
            var grid = group.gameObject.AddComponent<GridLayout>();
            grid.constraint = GridConstraint.FixedColumns;
            grid.fixedCount = 0;
            grid.cellSize = new Vector2(50f, 40f);
            var children = new RectTransform[3];
            for (int i = 0; i < 3; ++i)
                children[i] = Child(group, "cell" + i, 1f, 1f, 0f);
            Canvas.ForceUpdateCanvases();
            expect.Equal("the stored count stays", 0, grid.fixedCount);
            expect.Exact("one column wide", 50f, grid.preferredWidth);
            expect.Exact("three rows high", 120f, grid.preferredHeight);
            expect.Near("child 2 in row 2", 80f, Top(children[2]), 1e-4f);
            OrvixEngine.Object.DestroyImmediate(root.gameObject);
            return expect.Report();
        }

        public static string Fitters()
        {
            var expect = new Expect();
            RectTransform root = CanvasRoot();
            RectTransform parent = Rect("parent", root, new Vector2(200f, 100f));

            RectTransform derived = Rect("derived", parent, new Vector2(300f, 10f));
            var aspect = derived.gameObject.AddComponent<AspectFitter>();
            aspect.aspectRatio = 2f;
            aspect.aspectRule = AspectRule.WidthDrivesHeight;
            expect.Exact("ratio 2 on 300: 150", 150f, derived.rect.height);

            RectTransform inside = Rect("inside", parent, new Vector2(10f, 10f));
            inside.gameObject.AddComponent<AspectFitter>().aspectRule = AspectRule.FitInsideParent;
            expect.True("fit inside 1 in 200 x 100: 100 x 100", inside.rect.width == 100f && inside.rect.height == 100f);
            RectTransform cover = Rect("cover", parent, new Vector2(10f, 10f));
            cover.gameObject.AddComponent<AspectFitter>().aspectRule = AspectRule.CoverParent;
            expect.True("cover: 200 x 200", cover.rect.width == 200f && cover.rect.height == 200f);

            // A ratio of 0 keeps the size.
            RectTransform kept = Rect("kept", parent, new Vector2(40f, 30f));
            var zero = kept.gameObject.AddComponent<AspectFitter>();
            zero.aspectRatio = 0f;
            zero.aspectRule = AspectRule.WidthDrivesHeight;
            zero.aspectRule = AspectRule.CoverParent;
            expect.True("ratio 0: the size stays", kept.rect.width == 40f && kept.rect.height == 30f);
            expect.True("and nothing is infinite", !float.IsInfinity(kept.sizeDelta.x) && !float.IsNaN(kept.sizeDelta.y));
            // Where a ratio of 0 derives a finite size, the size follows it.
            RectTransform narrowed = Rect("narrowed", parent, new Vector2(40f, 30f));
            var byHeight = narrowed.gameObject.AddComponent<AspectFitter>();
            byHeight.aspectRatio = 0f;
            byHeight.aspectRule = AspectRule.HeightDrivesWidth;
            expect.True("ratio 0 from the height: no width", narrowed.rect.width == 0f && narrowed.rect.height == 30f);
            RectTransform squeezed = Rect("squeezed", parent, new Vector2(40f, 30f));
            var inside0 = squeezed.gameObject.AddComponent<AspectFitter>();
            inside0.aspectRatio = 0f;
            inside0.aspectRule = AspectRule.FitInsideParent;
            expect.True("ratio 0 inside 200 x 100: 0 x 100", squeezed.rect.width == 0f && squeezed.rect.height == 100f);

            RectTransform fitted = Rect("fitted", root, new Vector2(5f, 5f));
            var hints = fitted.gameObject.AddComponent<LayoutHints>();
            hints.preferredWidth = 77f;
            hints.minimumHeight = 12f;
            var content = fitted.gameObject.AddComponent<ContentFitter>();
            content.widthFit = ContentFitMode.PreferredSize;
            content.heightFit = ContentFitMode.MinSize;
            Canvas.ForceUpdateCanvases();
            expect.Exact("preferred width", 77f, fitted.rect.width);
            expect.Exact("min height", 12f, fitted.rect.height);
            OrvixEngine.Object.DestroyImmediate(root.gameObject);
            return expect.Report();
        }

        public static string Scaler()
        {
            var expect = new Expect();
            RectTransform root = CanvasRoot();
            Canvas canvas = root.GetComponent<Canvas>();
            canvas.renderMode = RenderMode.WorldSpace;
            var scaler = root.gameObject.AddComponent<CanvasScaler>();
            scaler.textPixelDensity = 4f;
            scaler.scaleMode = CanvasScaleMode.FixedPixelSize;
            RunUpdate(scaler);
            expect.Exact("world space: the text pixel density, whatever the mode", 4f, canvas.scaleFactor);
            canvas.renderMode = RenderMode.ScreenSpaceOverlay;
            scaler.scaleMode = CanvasScaleMode.ScaleWithScreen;
            scaler.designResolution = new Vector2(Screen.width / 2f, Screen.height);
            scaler.screenFitMode = ScreenFitMode.Shrink;
            RunUpdate(scaler);
            expect.Exact("shrink: the larger ratio", 2f, canvas.scaleFactor);
            scaler.screenFitMode = ScreenFitMode.Expand;
            RunUpdate(scaler);
            expect.Exact("expand: the smaller ratio", 1f, canvas.scaleFactor);

            scaler.scaleMode = CanvasScaleMode.FixedPixelSize;
            scaler.scaleFactor = 3f;
            scaler.referencePixelsPerUnit = 50f;
            RunUpdate(scaler);
            expect.Exact("fixed pixel size", 3f, canvas.scaleFactor);
            expect.Exact("its pixels per unit", 50f, canvas.referencePixelsPerUnit);
            scaler.scaleFactor = 0f;
            RunUpdate(scaler);
            expect.Exact("a factor of 0 reaches the canvas, which keeps its least factor", 0.0001f, canvas.scaleFactor);
            scaler.scaleFactor = 3f;
            RunUpdate(scaler);
            expect.Exact("and a later factor follows", 3f, canvas.scaleFactor);
            scaler.scaleMode = CanvasScaleMode.ScaleWithScreen;
            scaler.designResolution = Vector2.zero;
            RunUpdate(scaler);
            expect.Exact("a design size of 0 gives the canvas 1", 1f, canvas.scaleFactor);

            scaler.scaleMode = CanvasScaleMode.FixedPhysicalSize;
            scaler.referencePixelsPerUnit = 100f;
            RunUpdate(scaler);
            float dpi = Screen.dpi == 0f ? 96f : Screen.dpi;
            expect.Near("points at the screen's dpi", dpi / 72f, canvas.scaleFactor, 1e-5f);
            expect.Exact("75 pixels per unit", 75f, canvas.referencePixelsPerUnit);

            scaler.enabled = false;
            expect.Exact("disabled: factor 1", 1f, canvas.scaleFactor);
            expect.Exact("disabled: 100 pixels per unit", 100f, canvas.referencePixelsPerUnit);
            OrvixEngine.Object.DestroyImmediate(root.gameObject);
            return expect.Report();
        }

        // A row of two texts: each gets its preferred width, the longer text
        // the wider slot, and they sit side by side.
        public static string TextRow()
        {
            var expect = new Expect();
            RectTransform root = CanvasRoot();
            RectTransform group = Rect("row", root, new Vector2(600f, 50f));
            var row = group.gameObject.AddComponent<RowLayout>();
            row.forceExpandWidth = false;
            row.forceExpandHeight = false;
            Font font = Font.CreateFromOSFont("DejaVu Sans", 16);
            string[] words = { "Start", "Load a saved game" };
            Text[] texts = new Text[2];
            for (int i = 0; i < 2; ++i)
            {
                RectTransform rect = Rect("text" + i, group, new Vector2(5f, 5f));
                rect.gameObject.AddComponent<CanvasRenderer>();
                texts[i] = rect.gameObject.AddComponent<Text>();
                texts[i].font = font;
                texts[i].fontSize = 16;
                texts[i].text = words[i];
            }
            Canvas.ForceUpdateCanvases();
            RectTransform first = texts[0].rectTransform;
            RectTransform second = texts[1].rectTransform;
            expect.True("a positive preferred width, got " + texts[0].preferredWidth, texts[0].preferredWidth > 0f);
            expect.True("a positive preferred height, got " + texts[0].preferredHeight, texts[0].preferredHeight > 0f);
            expect.Near("the first text is as wide as it prefers", texts[0].preferredWidth, first.rect.width, 1e-3f);
            expect.Near("the second text is as wide as it prefers", texts[1].preferredWidth, second.rect.width, 1e-3f);
            expect.True("the longer text is wider: " + first.rect.width + " < " + second.rect.width,
                        second.rect.width > first.rect.width);
            expect.Near("the second starts where the first ends", Left(first) + first.rect.width, Left(second), 1e-3f);
            expect.Near("the row prefers both widths", first.rect.width + second.rect.width, row.preferredWidth, 1e-3f);
            OrvixEngine.Object.DestroyImmediate(root.gameObject);
            return expect.Report();
        }

        struct ElementCase
        {
            public int priority;
            public float minimum, preferred, flex;
            public bool enabled;

            public ElementCase(int priority, float minimum, float preferred, float flex, bool enabled)
            {
                this.priority = priority;
                this.minimum = minimum;
                this.preferred = preferred;
                this.flex = flex;
                this.enabled = enabled;
            }
        }

        // The three values of one axis from one look-up equal the three
        // separate queries: highest priority with an opinion, ties to the largest.
        public static string AxisValuesInOneLookUp()
        {
            var expect = new Expect();
            // (elements, expected minimum, preferred and flexible width)
            object[][] cases = {
                new object[] {new[] {new ElementCase(1, 50f, -1f, -1f, true), new ElementCase(0, 80f, 90f, 2f, true)}, 50f, 90f, 2f},
                new object[] {new[] {new ElementCase(1, 10f, 20f, 1f, true), new ElementCase(1, 30f, 5f, 0.5f, true)}, 30f, 30f, 1f},
                new object[] {new[] {new ElementCase(2, 10f, 20f, 1f, false), new ElementCase(0, 5f, 6f, 7f, true)}, 5f, 6f, 7f},
                new object[] {new[] {new ElementCase(0, -1f, -1f, -1f, true)}, 0f, 0f, 0f},
                new object[] {new[] {new ElementCase(0, 40f, 10f, 0f, true)}, 40f, 40f, 0f},
                new object[] {new[] {new ElementCase(-5, 3f, 4f, 5f, true), new ElementCase(-5, 2f, 8f, 1f, true)}, 3f, 8f, 5f},
                new object[] {new ElementCase[0], 0f, 0f, 0f},
            };
            for (int c = 0; c < cases.Length; ++c)
            {
                RectTransform rect = Rect("elements" + c, null, Vector2.zero);
                foreach (ElementCase item in (ElementCase[])cases[c][0])
                {
                    var element = rect.gameObject.AddComponent<ChosenLayoutElement>();
                    element.priority = item.priority;
                    element.minimum = item.minimum;
                    element.preferred = item.preferred;
                    element.flex = item.flex;
                    element.enabled = item.enabled;
                }
                for (int axis = 0; axis < 2; ++axis)
                {
                    float minimum, preferred, flex;
                    LayoutQuery.AxisValues(rect, axis, out minimum, out preferred, out flex);
                    string name = "case " + c + " axis " + axis + ": ";
                    float offset = axis == 1 ? 100f : 0f;
                    float[] expected = {(float)cases[c][1], (float)cases[c][2], (float)cases[c][3]};
                    float[] got = {minimum, preferred, flex};
                    float[] separate = {LayoutQuery.MinimumOnAxis(rect, axis), LayoutQuery.PreferredOnAxis(rect, axis),
                                        LayoutQuery.FlexOnAxis(rect, axis)};
                    string[] names = {"minimum", "preferred", "flexible"};
                    for (int v = 0; v < 3; ++v)
                    {
                        // Heights are the widths plus 100 wherever an element had an opinion.
                        float want = expected[v];
                        if (HasOpinion((ElementCase[])cases[c][0], v))
                            want += offset;
                        expect.Exact(name + names[v], want, got[v]);
                        expect.Exact(name + names[v] + " as its own query", separate[v], got[v]);
                    }
                }
                OrvixEngine.Object.DestroyImmediate(rect.gameObject);
            }
            return expect.Report();
        }

        static bool HasOpinion(ElementCase[] elements, int value)
        {
            foreach (ElementCase item in elements)
            {
                float v = value == 0 ? item.minimum : value == 1 ? item.preferred : item.flex;
                if (item.enabled && v >= 0f)
                    return true;
            }
            return false;
        }

        // The container's edge placement leaves a child exactly as the rect
        // transform's own edge placement does, one axis or both, pivot and
        // anchors included; placing it again changes nothing.
        public static string EdgePlacement()
        {
            var expect = new Expect();
            RectTransform root = Rect("placer", null, new Vector2(200f, 100f));
            var placer = root.gameObject.AddComponent<EdgePlacingContainer>();
            // (axis or -1 for both, x or inset, width or size, y, height)
            float[][] cases = {
                new[] {0f, 12f, 40f, 0f, 0f},
                new[] {1f, 9f, 25f, 0f, 0f},
                new[] {-1f, 12.5f, 40.25f, 9f, 25f},
                new[] {-1f, 0f, 0f, 0f, 0f},
            };
            for (int c = 0; c < cases.Length; ++c)
            {
                float[] k = cases[c];
                RectTransform expected = Rect("expected", root, new Vector2(11f, 13f));
                RectTransform placed = Rect("placed", root, new Vector2(11f, 13f));
                foreach (RectTransform r in new[] {expected, placed})
                {
                    r.pivot = new Vector2(0.3f, 0.8f);
                    r.anchorMin = new Vector2(0.2f, 0.4f);
                    r.anchorMax = new Vector2(0.7f, 0.9f);
                    r.anchoredPosition = new Vector2(5f, -7f);
                }
                int axis = (int)k[0];
                if (axis == 0 || axis < 0)
                    expected.SetEdgeInsetAndSize(RectTransform.Edge.Left, k[1], k[2]);
                if (axis == 1)
                    expected.SetEdgeInsetAndSize(RectTransform.Edge.Top, k[1], k[2]);
                if (axis < 0)
                    expected.SetEdgeInsetAndSize(RectTransform.Edge.Top, k[3], k[4]);
                for (int times = 0; times < 2; ++times)
                {
                    if (axis < 0)
                        placer.PlaceBoth(placed, k[1], k[2], k[3], k[4]);
                    else
                        placer.PlaceOnAxis(placed, axis, k[1], k[2]);
                    string name = "case " + c + (times == 0 ? "" : " placed again") + ": ";
                    expect.True(name + "anchor min " + placed.anchorMin, Same(expected.anchorMin, placed.anchorMin));
                    expect.True(name + "anchor max " + placed.anchorMax, Same(expected.anchorMax, placed.anchorMax));
                    expect.True(name + "size " + placed.sizeDelta, Same(expected.sizeDelta, placed.sizeDelta));
                    expect.True(name + "position " + placed.anchoredPosition,
                                Same(expected.anchoredPosition, placed.anchoredPosition));
                }
                OrvixEngine.Object.DestroyImmediate(expected.gameObject);
                OrvixEngine.Object.DestroyImmediate(placed.gameObject);
            }
            OrvixEngine.Object.DestroyImmediate(root.gameObject);
            return expect.Report();
        }

        static bool Same(Vector2 a, Vector2 b)
        {
            return a.x == b.x && a.y == b.y;
        }

        // A tree of rows and columns with values that do not add up exactly
        // in float: hints, a script element among them, a disabled element,
        // a disabled exclusion, an excluded, an inactive and a bare child,
        // two hints on one child, nested groups, a group under a rect with
        // hints only and a grid as a child.
        // `neutral` gives every child of a row or column a neutral script
        // element, so that nothing of it is measured by the engine. Answers
        // the groups in pre-order; `rects` gets every rect made.
        static List<LayoutContainer> MixedTree(RectTransform canvas, bool neutral, List<RectTransform> rects)
        {
            var groups = new List<LayoutContainer>();
            Func<RectTransform, string, RectTransform> rect = (parent, name) =>
            {
                RectTransform made = Rect(name, parent, new Vector2(5f, 5f));
                rects.Add(made);
                if (neutral && parent != canvas && parent.GetComponent<LinearLayout>() != null)
                    made.gameObject.AddComponent<NeutralLayoutElement>();
                return made;
            };
            Func<RectTransform, string, float, float, float, LayoutHints> leaf = (parent, name, min, preferred, flex) =>
            {
                var hints = rect(parent, name).gameObject.AddComponent<LayoutHints>();
                hints.minimumWidth = min;
                hints.preferredWidth = preferred;
                hints.flexWidth = flex;
                hints.minimumHeight = min * 1.3f;
                hints.preferredHeight = preferred * 0.7f;
                hints.flexHeight = flex < 0 ? flex : flex + 0.1f;
                return hints;
            };

            RectTransform rootRect = rect(canvas, "root");
            rootRect.sizeDelta = new Vector2(301.7f, 1103.3f);
            var root = rootRect.gameObject.AddComponent<ColumnLayout>();
            root.padding = new RectOffset(3, 5, 7, 2);
            root.spacing = 0.3f;
            root.childAnchor = TextAnchor.MiddleCenter;
            root.forceExpandHeight = false;
            groups.Add(root);

            var row = rect(rootRect, "mixed row").gameObject.AddComponent<RowLayout>();
            row.padding = new RectOffset(1, 2, 3, 4);
            row.spacing = 1.7f;
            row.childAnchor = TextAnchor.LowerRight;
            row.forceExpandWidth = false;
            groups.Add(row);
            leaf(row.rectTransform, "a", 10.1f, 20.7f, 0.3f);
            leaf(row.rectTransform, "b", 5.3f, 7.9f, -1f);
            leaf(row.rectTransform, "c", -1f, 13.3f, 2.1f);
            var script = rect(row.rectTransform, "script").gameObject.AddComponent<ChosenLayoutElement>();
            script.priority = 2; script.minimum = 3.3f; script.preferred = 9.1f; script.flex = 0.7f;
            // Exclusions behind the script element's: read from the group's look-up.
            LayoutHints excludedWithScript = leaf(row.rectTransform, "excluded with a script", 30f, 30f, 1f);
            excludedWithScript.excludeFromLayout = true;
            excludedWithScript.gameObject.AddComponent<ChosenLayoutElement>().minimum = 4.4f;
            leaf(row.rectTransform, "kept with a script", 2.2f, 6.6f, 0.2f).gameObject.AddComponent<ChosenLayoutElement>().preferred = 8.8f;
            leaf(row.rectTransform, "excluded", 50f, 50f, 1f).excludeFromLayout = true;
            leaf(row.rectTransform, "inactive", 40f, 40f, 1f).gameObject.SetActive(false);

            var column = rect(rootRect, "column").gameObject.AddComponent<ColumnLayout>();
            column.padding = new RectOffset(2, 1, 4, 3);
            column.spacing = 0.7f;
            column.childAnchor = TextAnchor.UpperCenter;
            column.forceExpandWidth = false;
            column.forceExpandHeight = false;
            groups.Add(column);
            leaf(column.rectTransform, "d", 11.1f, 33.3f, 0f);
            // After plain hints, whose kind the engine then knows.
            var doubled = rect(column.rectTransform, "doubled hints").gameObject.AddComponent<DoubledHints>();
            doubled.minimumWidth = 4.4f;
            doubled.preferredWidth = 9.7f;
            doubled.preferredHeight = 6.1f;
            doubled.flexHeight = 0.4f;
            leaf(column.rectTransform, "disabled", 70f, 90f, 3f).enabled = false;
            LayoutHints disabledExclusion = leaf(column.rectTransform, "disabled exclusion", 60f, 60f, 0f);
            disabledExclusion.excludeFromLayout = true;
            disabledExclusion.enabled = false;
            rect(column.rectTransform, "bare");
            LayoutHints twice = leaf(column.rectTransform, "two hints", 7.7f, 12.9f, -1f);
            var second = twice.gameObject.AddComponent<LayoutHints>();
            second.minimumWidth = 8.1f; second.preferredHeight = 19.3f; second.flexWidth = 0.9f;

            // A group under a rect with hints only: measured with the column,
            // as hints are elements, and placed as a layout root of its own.
            LayoutHints hintedParent = leaf(column.rectTransform, "hinted parent", 3.3f, 4.4f, -1f);
            var underHints = rect(hintedParent.GetComponent<RectTransform>(), "under hints").gameObject.AddComponent<RowLayout>();
            underHints.spacing = 0.9f;
            groups.Add(underHints);
            for (int i = 0; i < 2; ++i)
                leaf(underHints.rectTransform, "leaf under hints " + i, 1.7f, 2.9f, 0.3f);

            var nested = rect(column.rectTransform, "nested").gameObject.AddComponent<RowLayout>();
            nested.spacing = 0.1f;
            nested.padding = new RectOffset(1, 1, 1, 1);
            groups.Add(nested);
            for (int i = 0; i < 3; ++i)
                leaf(nested.rectTransform, "nested leaf " + i, 1.1f * (i + 1), 3.7f * (i + 1), 0.5f * i);

            RectTransform gridRect = rect(rootRect, "grid");
            var grid = gridRect.gameObject.AddComponent<GridLayout>();
            grid.cellSize = new Vector2(10.3f, 7.1f);
            groups.Add(grid);
            for (int i = 0; i < 3; ++i)
                rect(gridRect, "cell " + i);
            leaf(rootRect, "last", 9.9f, 29.9f, 1.3f);
            return groups;
        }

        // The groups' totals and the rects' placements of a tree rebuilt by
        // canvas updates (`built`) are those of the same tree measured and
        // placed through the groups' calls (`asked`), bit for bit.
        static void ExpectSameLayout(Expect expect, string prefix, List<LayoutContainer> builtGroups,
                                     List<LayoutContainer> askedGroups, List<RectTransform> built, List<RectTransform> asked)
        {
            for (int i = 0; i < askedGroups.Count; ++i)
            {
                LayoutContainer a = builtGroups[i], b = askedGroups[i];
                string name = prefix + b.name + ": ";
                expect.Exact(name + "min width", b.minimumWidth, a.minimumWidth);
                expect.Exact(name + "preferred width", b.preferredWidth, a.preferredWidth);
                expect.Exact(name + "flexible width", b.flexWidth, a.flexWidth);
                expect.Exact(name + "min height", b.minimumHeight, a.minimumHeight);
                expect.Exact(name + "preferred height", b.preferredHeight, a.preferredHeight);
                expect.Exact(name + "flexible height", b.flexHeight, a.flexHeight);
            }
            expect.Equal(prefix + "rects made", asked.Count, built.Count);
            for (int i = 0; i < asked.Count; ++i)
            {
                RectTransform a = built[i], b = asked[i];
                string name = prefix + b.name;
                expect.True(name + ": anchors", Same(a.anchorMin, b.anchorMin) && Same(a.anchorMax, b.anchorMax));
                expect.True(name + ": size " + a.sizeDelta.ToString("R") + " as " + b.sizeDelta.ToString("R"),
                            Same(a.sizeDelta, b.sizeDelta));
                expect.True(name + ": position " + a.anchoredPosition.ToString("R") + " as " + b.anchoredPosition.ToString("R"),
                            Same(a.anchoredPosition, b.anchoredPosition));
            }
        }

        // The engine's collecting, measuring and placing of the rows and
        // columns give the groups' own queries and arithmetic bit for bit:
        // the tree rebuilt by canvas updates against the same tree measured
        // through the queries and placed directly, outside a rebuild.
        public static string NativeGroupsMatchTheQueries()
        {
            var expect = new Expect();
            RectTransform canvas = CanvasRoot();
            var built = new List<RectTransform>();
            List<LayoutContainer> builtGroups = MixedTree(canvas, false, built);
            // A child more at the first rebuild leaves the column room for
            // more records than it keeps at the second.
            RectTransform gone = Child(builtGroups[2].rectTransform, "gone", 1f, 1f, 0f);
            Canvas.ForceUpdateCanvases();
            OrvixEngine.Object.DestroyImmediate(gone.gameObject);
            // Again: a group collects its children with its first measuring
            // in one engine call only once it has measured them before.
            LayoutRebuildEntry.RequestLayoutRebuild(built[0]);
            Canvas.ForceUpdateCanvases();

            var asked = new List<RectTransform>();
            List<LayoutContainer> askedGroups = MixedTree(canvas, true, asked);
            for (int i = askedGroups.Count - 1; i >= 0; --i)
                askedGroups[i].MeasureHorizontal();
            foreach (LayoutContainer group in askedGroups)
                group.PlaceHorizontal();
            for (int i = askedGroups.Count - 1; i >= 0; --i)
                askedGroups[i].MeasureVertical();
            foreach (LayoutContainer group in askedGroups)
                group.PlaceVertical();

            ExpectSameLayout(expect, "", builtGroups, askedGroups, built, asked);
            expect.True("a leaf was placed", !Same(built[2].sizeDelta, new Vector2(5f, 5f)));
            OrvixEngine.Object.DestroyImmediate(canvas.gameObject);
            return expect.Report();
        }

        // Rows and columns of hints only, and a bare child with a script below
        // it that rewrites a hint of the other group when the bare child is
        // resized: the only kind of script such a tree runs during a rebuild.
        // `scripted` adds a script element to the row that rewrites the same
        // hint when measured vertically, which makes the tree not plain.
        static List<LayoutContainer> PlainTree(RectTransform canvas, bool scripted, out HintFieldWriter writer,
                                               out MeasuringFieldWriter measuringWriter, out LayoutHints widened,
                                               List<RectTransform> made)
        {
            Func<RectTransform, string, RectTransform> rect = (parent, name) =>
            {
                RectTransform r = Rect(name, parent, new Vector2(5f, 5f));
                made.Add(r);
                return r;
            };
            Func<RectTransform, string, float, float, float, LayoutHints> leaf = (parent, name, min, preferred, flexible) =>
            {
                LayoutHints hints = rect(parent, name).gameObject.AddComponent<LayoutHints>();
                hints.minimumWidth = min; hints.preferredWidth = preferred; hints.flexWidth = flexible;
                hints.minimumHeight = min + 1.3f; hints.preferredHeight = preferred + 2.9f; hints.flexHeight = flexible;
                return hints;
            };
            var groups = new List<LayoutContainer>();
            RectTransform rootRect = rect(canvas, "plain root");
            rootRect.sizeDelta = new Vector2(310f, 290f);
            var root = rootRect.gameObject.AddComponent<ColumnLayout>();
            root.padding = new RectOffset(3, 1, 2, 4);
            root.spacing = 1.3f;
            groups.Add(root);

            var row = rect(rootRect, "plain row").gameObject.AddComponent<RowLayout>();
            row.padding = new RectOffset(1, 2, 1, 0);
            row.spacing = 0.7f;
            groups.Add(row);
            widened = leaf(row.rectTransform, "widened", 4.1f, 17.3f, 0.3f);
            leaf(row.rectTransform, "row leaf", 6.7f, 11.9f, 1.1f);
            RectTransform bare = rect(row.rectTransform, "bare");
            RectTransform below = rect(bare, "below bare");
            below.anchorMin = Vector2.zero;
            below.anchorMax = Vector2.one;
            writer = below.gameObject.AddComponent<HintFieldWriter>();
            measuringWriter = scripted ? rect(row.rectTransform, "scripted").gameObject.AddComponent<MeasuringFieldWriter>() : null;

            var column = rect(rootRect, "plain column").gameObject.AddComponent<ColumnLayout>();
            column.spacing = 2.1f;
            column.childAnchor = TextAnchor.MiddleCenter;
            column.forceExpandHeight = false;
            groups.Add(column);
            writer.target = leaf(column.rectTransform, "rewritten", 3.3f, 21.7f, 0f);
            writer.height = 47.9f;
            if (measuringWriter != null)
            {
                measuringWriter.target = writer.target;
                measuringWriter.height = 52.1f;
            }
            leaf(column.rectTransform, "column leaf", 2.2f, 9.1f, 0.6f);
            leaf(column.rectTransform, "excluded", 30f, 30f, 1f).excludeFromLayout = true;
            return groups;
        }

        static void CheckHeightsAlongside(bool scripted, Expect expect)
        {
            RectTransform canvas = CanvasRoot();
            var built = new List<RectTransform>();
            HintFieldWriter builtWriter, askedWriter;
            MeasuringFieldWriter builtMeasuring, askedMeasuring;
            LayoutHints builtWidened, askedWidened;
            List<LayoutContainer> builtGroups = PlainTree(canvas, scripted, out builtWriter, out builtMeasuring, out builtWidened,
                                                          built);
            // The first rebuild measures through the queries, the second reads
            // heights alongside with nothing changed, the third with a writer
            // armed: in the plain tree the bare child resized by a wider
            // sibling, in the other with nothing resized.
            Canvas.ForceUpdateCanvases();
            LayoutRebuildEntry.RequestLayoutRebuild(built[0]);
            Canvas.ForceUpdateCanvases();
            if (scripted)
            {
                builtMeasuring.armed = true;
                LayoutRebuildEntry.RequestLayoutRebuild(built[0]);
            }
            else
            {
                builtWriter.armed = true;
                builtWidened.preferredWidth = 61.3f;
            }
            Canvas.ForceUpdateCanvases();
            expect.True("the writer ran", !builtWriter.armed && (builtMeasuring == null || !builtMeasuring.armed));

            var asked = new List<RectTransform>();
            List<LayoutContainer> askedGroups = PlainTree(canvas, scripted, out askedWriter, out askedMeasuring, out askedWidened,
                                                          asked);
            askedWriter.armed = !scripted;
            if (scripted)
                askedMeasuring.armed = true;
            else
                askedWidened.preferredWidth = 61.3f;
            for (int i = askedGroups.Count - 1; i >= 0; --i)
                askedGroups[i].MeasureHorizontal();
            foreach (LayoutContainer group in askedGroups)
                group.PlaceHorizontal();
            // The script element is measured before its group, as the rebuild does.
            if (scripted)
                askedMeasuring.MeasureVertical();
            expect.True("the writer ran before the heights were measured",
                        !askedWriter.armed && (askedMeasuring == null || !askedMeasuring.armed));
            for (int i = askedGroups.Count - 1; i >= 0; --i)
                askedGroups[i].MeasureVertical();
            foreach (LayoutContainer group in askedGroups)
                group.PlaceVertical();

            ExpectSameLayout(expect, scripted ? "with a script element: " : "plain: ", builtGroups, askedGroups, built, asked);
            OrvixEngine.Object.DestroyImmediate(canvas.gameObject);
        }

        // A rebuild of rows and columns whose children have only hints takes
        // their heights with their widths, where the rebuild reads them
        // anyway: bit for bit what the groups' own queries give, and read
        // afresh when a script run by a rect's resizing (through a bare child)
        // has rewritten a hint in between, or whenever the tree has another
        // script element, which may rewrite one when it is measured.
        public static string VerticalValuesReadAlongsideMatchTheQueries()
        {
            var expect = new Expect();
            CheckHeightsAlongside(false, expect);
            CheckHeightsAlongside(true, expect);
            return expect.Report();
        }

        public static byte[] kept;

        // Frames with nothing changed allocate no managed memory: the groups'
        // rebuild, the scaler's update and a resting scroll view's late update.
        public static string SteadyFrames()
        {
            var expect = new Expect();
            RectTransform root = CanvasRoot();
            root.GetComponent<Canvas>().renderMode = RenderMode.ScreenSpaceOverlay;
            var scaler = root.gameObject.AddComponent<CanvasScaler>();
            scaler.scaleMode = CanvasScaleMode.ScaleWithScreen;
            RectTransform group = Rect("row", root, new Vector2(300f, 100f));
            group.gameObject.AddComponent<RowLayout>();
            for (int i = 0; i < 4; ++i)
                Child(group, "child" + i, 10f, 30f, 1f);
            RectTransform grid = Rect("grid", root, new Vector2(300f, 300f));
            grid.gameObject.AddComponent<GridLayout>();
            for (int i = 0; i < 5; ++i)
                Rect("cell" + i, grid, Vector2.zero);
            RectTransform view = Rect("view", root, new Vector2(100f, 100f));
            RectTransform content = Rect("content", view, new Vector2(300f, 300f));
            var scroll = view.gameObject.AddComponent<ScrollView>();
            scroll.content = content;
            // Bound once: a reflected call would allocate on every frame.
            var lateUpdate = (Action)Delegate.CreateDelegate(typeof(Action), scroll,
                typeof(ScrollView).GetMethod("LateUpdate", BindingFlags.NonPublic | BindingFlags.Instance));
            var update = (Action)Delegate.CreateDelegate(typeof(Action), scaler,
                typeof(CanvasScaler).GetMethod("Update", BindingFlags.NonPublic | BindingFlags.Instance));
            for (int i = 0; i < 3; ++i)
            {
                Canvas.ForceUpdateCanvases();
                lateUpdate();
                update();
            }
            // The heap's used size moves in steps of the allocation buffers,
            // so many frames are measured; the counter must see small allocations.
            long counted = GC.GetTotalMemory(false);
            for (int i = 0; i < 200; ++i)
                kept = new byte[24];
            expect.True("the counter sees 200 small allocations", GC.GetTotalMemory(false) > counted);
            long before = GC.GetTotalMemory(false);
            for (int i = 0; i < 200; ++i)
            {
                Canvas.ForceUpdateCanvases();
                lateUpdate();
                update();
            }
            expect.Equal("heap growth over 200 steady frames", 0L, GC.GetTotalMemory(false) - before);
            OrvixEngine.Object.DestroyImmediate(root.gameObject);
            return expect.Report();
        }

        // Two rows under a canvas whose rebuilds a test asks for on every
        // frame, counting the managed allocations: the rows by themselves and
        // through a child of one.
        static RectTransform s_RequestedRow, s_OtherRequestedRow, s_RequestedChild;

        public static void PrepareRequestedRows()
        {
            RectTransform root = CanvasRoot();
            s_RequestedRow = Rect("requested row", root, new Vector2(300f, 100f));
            s_RequestedRow.gameObject.AddComponent<RowLayout>();
            s_OtherRequestedRow = Rect("other requested row", root, new Vector2(300f, 100f));
            s_OtherRequestedRow.gameObject.AddComponent<ColumnLayout>();
            for (int i = 0; i < 3; ++i)
            {
                s_RequestedChild = Child(s_RequestedRow, "child" + i, 10f, 30f, 1f);
                Child(s_OtherRequestedRow, "other child" + i, 10f, 30f, 1f);
            }
            Canvas.ForceUpdateCanvases();
        }

        public static void RequestRowRebuilds()
        {
            LayoutRebuildEntry.RequestLayoutRebuild(s_RequestedRow);
            LayoutRebuildEntry.RequestLayoutRebuild(s_RequestedChild);
            LayoutRebuildEntry.RequestLayoutRebuild(s_OtherRequestedRow);
            Canvas.ForceUpdateCanvases();
        }

        public static object AllocateOneObject()
        {
            return new object();
        }

        static void RunUpdate(CanvasScaler scaler)
        {
            typeof(CanvasScaler).GetMethod("Update", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(scaler, null);
        }
    }
}
