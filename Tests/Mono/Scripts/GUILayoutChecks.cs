using System;
using System.Reflection;
using OrvixEngine;

namespace TestScripts
{
    // Two requests per pass; the rectangles they get outside the layout event.
    public class GUILayoutUser : MonoBehaviour
    {
        void OnGUI()
        {
            Rect a = GUILayoutUtility.ReserveSizedRect(40, 20, GUIAutoLayout.StretchWidth(false));
            Rect b = GUILayoutUtility.ReserveSizedRect(30, 10, GUIAutoLayout.StretchWidth(false));
            Rect last = GUILayoutUtility.LastRect();
            if (Event.current.type == EventType.Repaint)
                Recorder.Record("rects:" + R(a) + "|" + R(b) + "|" + R(last));
        }

        static string R(Rect r)
        {
            return r.x + "," + r.y + "," + r.width + "," + r.height;
        }
    }

    // Asks for a different number of rectangles on the repaint than on the layout event.
    public class GUILayoutMismatch : MonoBehaviour
    {
        void OnGUI()
        {
            GUILayoutUtility.ReserveSizedRect(10, 10);
            if (Event.current.type == EventType.Repaint)
                GUILayoutUtility.ReserveSizedRect(10, 10);
        }
    }

    public static class GUILayoutChecks
    {
        static string Expect(bool condition, string what)
        {
            return condition ? "" : what + ";";
        }

        static GUILayoutItem Fixed(float min, float max, params GUILayoutHint[] extra)
        {
            GUILayoutHint[] hints = new GUILayoutHint[extra.Length + 1];
            hints[0] = GUIAutoLayout.StretchWidth(false);
            extra.CopyTo(hints, 1);
            return new GUILayoutItem(min, max, 10, 10, GUIStyle.none, hints);
        }

        static GUILayoutContainer Row(params GUILayoutItem[] children)
        {
            GUILayoutContainer row = new GUILayoutContainer();
            row.isVertical = false;
            foreach (GUILayoutItem child in children)
                row.AddItem(child);
            return row;
        }

        static string Widths(GUILayoutContainer row, float width)
        {
            row.MeasureWidth();
            row.PlaceHorizontal(0, width);
            string text = "";
            foreach (GUILayoutItem item in row.items)
                text += (text.Length > 0 ? "," : "") + item.rect.width;
            return text;
        }

        static GUIStyle WithMargin(int left, int right)
        {
            GUIStyle style = new GUIStyle();
            style.margin = new RectOffset(left, right, 0, 0);
            style.stretchWidth = false;
            return style;
        }

        public static string RowShares()
        {
            string failures = "";
            string[] expected = { "50,100", "75,100" };
            float[] widths = { 125, 175 };
            for (int i = 0; i < widths.Length; ++i)
            {
                string got = Widths(Row(Fixed(50, 100), Fixed(100, 100)), widths[i]);
                failures += Expect(got == expected[i], "in " + widths[i] + ": " + got);
            }
            GUILayoutItem stretching = Fixed(50, 100, GUIAutoLayout.StretchWidth(true));
            string stretched = Widths(Row(stretching, Fixed(100, 100)), 300);
            failures += Expect(stretched == "200,100", "stretch: " + stretched);
            return failures;
        }

        public static string Rounding()
        {
            GUILayoutContainer row = Row(Fixed(20.5f, 20.5f), Fixed(20.5f, 20.5f));
            row.MeasureWidth();
            row.PlaceHorizontal(10.5f, 41);
            Rect a = row.items[0].rect;
            Rect b = row.items[1].rect;
            return a.x + "," + a.width + "," + b.x;
        }

        public static string Margins()
        {
            string failures = "";
            GUILayoutItem left = new GUILayoutItem(20, 20, 10, 10, WithMargin(0, 5));
            GUILayoutItem right = new GUILayoutItem(30, 30, 10, 10, WithMargin(3, 0));
            GUILayoutContainer row = Row(left, right);
            row.MeasureWidth();
            failures += Expect(row.minWidth == 55, "row min width " + row.minWidth);
            row.PlaceHorizontal(0, 55);
            failures += Expect(right.rect.x - left.rect.xMax == 5, "gap " + (right.rect.x - left.rect.xMax));

            GUILayoutContainer column = new GUILayoutContainer();
            column.AddItem(new GUILayoutItem(20, 20, 10, 10, WithMargin(4, 6)));
            column.AddItem(new GUILayoutItem(30, 30, 10, 10, WithMargin(4, 6)));
            column.MeasureWidth();
            failures += Expect(column.minWidth == 30 && column.ownMargins.left == 4 && column.ownMargins.right == 6,
                "column " + column.minWidth + " " + column.ownMargins);

            GUIStyle padded = new GUIStyle();
            padded.padding = new RectOffset(2, 2, 0, 0);
            GUILayoutContainer styled = new GUILayoutContainer(padded, null);
            styled.AddItem(new GUILayoutItem(20, 20, 10, 10, WithMargin(4, 6)));
            styled.MeasureWidth();
            failures += Expect(styled.minWidth == 30 && styled.ownMargins.left == 0, "padded column " + styled.minWidth);
            return failures;
        }

        public static string Hints()
        {
            string failures = "";
            GUILayoutItem a = new GUILayoutItem(0, 0, 0, 0, GUIStyle.none,
                new GUILayoutHint[] { GUIAutoLayout.FixedWidth(100), GUIAutoLayout.MinWidth(150) });
            failures += Expect(a.minWidth == 150 && a.maxWidth == 150, "fixed then min " + a.minWidth + "-" + a.maxWidth);
            GUILayoutItem b = new GUILayoutItem(0, 0, 0, 0, GUIStyle.none,
                new GUILayoutHint[] { GUIAutoLayout.MinWidth(150), GUIAutoLayout.FixedWidth(100) });
            failures += Expect(b.minWidth == 100 && b.maxWidth == 100 && b.stretchWidth == 0, "min then fixed " + b.minWidth);

            GUILayoutContainer bounded = new GUILayoutContainer(GUIStyle.none, new GUILayoutHint[] { GUIAutoLayout.MaxWidth(50) });
            bounded.AddItem(new GUILayoutItem(10, 10, 10, 10, GUIStyle.none));
            bounded.MeasureWidth();
            failures += Expect(bounded.stretchWidth == 0, "a maximum keeps the container from stretching");

            GUILayoutContainer empty = new GUILayoutContainer();
            GUIStyle fixedStyle = new GUIStyle();
            fixedStyle.fixedWidth = 80;
            fixedStyle.padding = new RectOffset(3, 4, 0, 0);
            empty.style = fixedStyle;
            empty.MeasureWidth();
            failures += Expect(empty.minWidth == 7 && empty.maxWidth == 7, "empty container " + empty.minWidth);

            // Bounds asked for crossed end with the maximum raised to the minimum;
            // a maximum of 0 (none) stays.
            GUILayoutHint[] keepHeight = { GUIAutoLayout.StretchHeight(false) };
            GUILayoutItem crossed = new GUILayoutItem(100, 50, 20, 10, GUIStyle.none, keepHeight);
            failures += Expect(crossed.maxWidth == 100 && crossed.maxHeight == 20,
                               "crossed bounds " + crossed.maxWidth + " " + crossed.maxHeight);
            GUILayoutItem unbounded = new GUILayoutItem(100, 0, 0, 0, GUIStyle.none, keepHeight);
            failures += Expect(unbounded.maxWidth == 0, "no maximum " + unbounded.maxWidth);
            string placed = Widths(Row(Fixed(100, 50)), 75);
            failures += Expect(placed == "100", "a crossed item keeps its minimum in a narrow row: " + placed);
            GUILayoutContainer crossedRow = new GUILayoutContainer(GUIStyle.none, new GUILayoutHint[0]);
            crossedRow.minWidth = 60;
            crossedRow.maxWidth = 30;
            crossedRow.ApplyHints(new GUILayoutHint[] { GUIAutoLayout.StretchWidth(false) });
            failures += Expect(crossedRow.maxWidth == 60, "crossed container " + crossedRow.maxWidth);
            return failures;
        }

        // Takes a null style, which the item's text form must still show.
        class UnstyledItem : GUILayoutItem
        {
            public UnstyledItem() : base(0, 0, 0, 0, GUIStyle.none) { }
            public override void ApplyStyle(GUIStyle style) { }
        }

        class FailingItem : GUILayoutItem
        {
            public FailingItem() : base(0, 0, 0, 0, GUIStyle.none) { }
            public override string ToString() { throw new InvalidOperationException("no text"); }
        }

        static GUIStyle Named(string name)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            return style;
        }

        static int DebugIndent()
        {
            return (int)typeof(GUILayoutItem).GetField("debugIndent", BindingFlags.NonPublic | BindingFlags.Static).GetValue(null);
        }

        // An item placed at (10, 20, 30, 40), stretching only across, then one without a style.
        public static string ItemText()
        {
            GUIStyle wide = Named("wide");
            wide.stretchWidth = true;
            wide.stretchHeight = false;
            GUILayoutItem item = new GUILayoutItem(5, 50, 6, 60, wide);
            item.rect = new Rect(10, 20, 30, 40);
            UnstyledItem bare = new UnstyledItem();
            bare.style = null;
            bare.stretchHeight = 2;
            return item + "|" + bare;
        }

        // A column holding an item and a row that holds another item.
        public static string NestedText()
        {
            GUIStyle fixedSize = Named("leaf");
            fixedSize.stretchWidth = false;
            GUILayoutContainer column = new GUILayoutContainer(Named("column"), null);
            GUILayoutContainer row = new GUILayoutContainer(Named("row"), null);
            row.isVertical = false;
            row.AddItem(new GUILayoutItem(30, 30, 10, 10, fixedSize));
            column.AddItem(new GUILayoutItem(20, 20, 5, 5, fixedSize));
            column.AddItem(row);
            column.MeasureWidth();
            column.PlaceHorizontal(0, 30);
            column.MeasureHeight();
            column.PlaceVertical(0, 15);
            return column + "|" + DebugIndent();
        }

        // A child whose text fails leaves the indentation as it was.
        public static string IndentAfterAFailingChild()
        {
            GUILayoutContainer column = new GUILayoutContainer();
            GUILayoutContainer inner = new GUILayoutContainer();
            inner.AddItem(new FailingItem());
            column.AddItem(inner);
            try
            {
                column.ToString();
                return "no exception";
            }
            catch (InvalidOperationException)
            {
            }
            return DebugIndent() + "|" + new GUILayoutItem(0, 0, 0, 0, Named("after"));
        }

        public static string LastRectOutsideRequests()
        {
            GUILayoutContainer column = new GUILayoutContainer();
            Rect r = column.LastItemRect();
            return r.x + "," + r.y + "," + r.width + "," + r.height;
        }
    }
}

namespace TestScripts
{
    // A row in an area: a fill gap pushes the second request to the row's end;
    // a fixed gap keeps its width. A button in a second area takes taps.
    public class GUIAreaUser : MonoBehaviour
    {
        void OnGUI()
        {
            GUILayoutHint fixedSize = GUIAutoLayout.StretchWidth(false);
            GUIAutoLayout.OpenArea(new Rect(0, 0, 200, 100));
            GUIAutoLayout.OpenRow();
            Rect a = GUILayoutUtility.ReserveSizedRect(30, 20, fixedSize);
            GUIAutoLayout.FillGap();
            Rect b = GUILayoutUtility.ReserveSizedRect(30, 20, fixedSize);
            GUIAutoLayout.CloseRow();
            GUIAutoLayout.OpenRow();
            Rect c = GUILayoutUtility.ReserveSizedRect(10, 10, fixedSize);
            GUIAutoLayout.Gap(20);
            Rect d = GUILayoutUtility.ReserveSizedRect(10, 10, fixedSize);
            GUIAutoLayout.CloseRow();
            GUIAutoLayout.CloseArea();

            GUIAutoLayout.OpenArea(new Rect(300, 0, 100, 100));
            if (GUI.Button(GUILayoutUtility.ReserveSizedRect(50, 20, fixedSize), new GUIContent("In area"), GUIStyle.none))
                Recorder.Record("area button");
            GUIAutoLayout.CloseArea();
            if (Event.current.type == EventType.Repaint)
                Recorder.Record("row:" + a.x + "," + b.x + "," + b.width + ":" + c.x + "," + d.x + "," + d.y);
        }
    }
}

namespace TestScripts
{
    // A slider from 0 to 100 over 110 pixels with a 10-pixel thumb: one pixel per unit.
    public class GUISliderUser : MonoBehaviour
    {
        float m_Value = 50;
        GUIStyle m_Thumb;

        void OnGUI()
        {
            if (m_Thumb == null)
            {
                m_Thumb = new GUIStyle();
                m_Thumb.fixedWidth = 10;
            }
            float value = GUI.SlideHorizontal(new Rect(0, 0, 110, 20), m_Value, 0, 100, GUIStyle.none, m_Thumb);
            if (value != m_Value)
                Recorder.Record("slider:" + value);
            m_Value = value;
            if (GUI.SlideHorizontal(new Rect(0, 40, 110, 20), 7, 0, 100, null, m_Thumb) != 7)
                Recorder.Record("a slider without style moved");
        }
    }
}
