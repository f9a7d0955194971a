using System;
using System.Reflection;
using OrvixEngine;

namespace TestScripts
{
    // A layout button and a layout grid of five cells in two columns, both
    // in a 40 x 20 fixed style with margins (4, 2, 3, 5).
    public class GUIAutoLayoutUser : MonoBehaviour
    {
        GUIStyle m_Style;
        int m_Choice;

        static string R(Rect r)
        {
            return r.x + "," + r.y + "," + r.width + "," + r.height;
        }

        void OnGUI()
        {
            if (m_Style == null)
            {
                m_Style = new GUIStyle();
                m_Style.fixedWidth = 40;
                m_Style.fixedHeight = 20;
                m_Style.margin = new RectOffset(4, 2, 3, 5);
            }
            if (GUIAutoLayout.Button("Go", m_Style))
                Recorder.Record("layout button");
            Rect button = GUILayoutUtility.LastRect();
            int choice = GUIAutoLayout.ChoiceGrid(m_Choice, new string[] { "a", "b", "c", "d", "e" }, 2, m_Style);
            Rect grid = GUILayoutUtility.LastRect();
            if (choice != m_Choice)
                Recorder.Record("picked " + choice);
            m_Choice = choice;
            if (Event.current.type == EventType.Repaint)
                Recorder.Record("auto:" + R(button) + "|" + R(grid));
        }
    }

    // Draws one image by a scale mode into (0, 0, 64, 64): a 4 x 2 texture,
    // red on its left half and green on its right.
    public class GUIImageProbe : MonoBehaviour
    {
        public static ImageScaleMode mode = ImageScaleMode.Fit;
        Texture2D m_Image;

        void OnGUI()
        {
            if (m_Image == null)
            {
                m_Image = new Texture2D(4, 2);
                m_Image.filterMode = FilterMode.Point;
                Color[] pixels = new Color[8];
                for (int i = 0; i < pixels.Length; ++i)
                    pixels[i] = i % 4 < 2 ? Color.red : Color.green;
                m_Image.SetPixels(pixels);
                m_Image.Apply();
            }
            GUI.DrawImage(new Rect(0, 0, 64, 64), m_Image, mode);
            // A null texture outside the repaint is passed by quietly.
            if (Event.current.type != EventType.Repaint)
                GUI.DrawImage(new Rect(0, 0, 8, 8), null);
        }

        public static string UseMode(int value)
        {
            mode = (ImageScaleMode)value;
            return "";
        }
    }

    // Holds the right end button of a scrollbar from 0 to 1000 over
    // (0, 0, 200, 20), in a skin of its own; the clock is the test's.
    public class GUIScrollbarHolder : MonoBehaviour
    {
        static float s_Value = 500;
        static DateTime s_Now = new DateTime(2026, 1, 1);

        void Awake()
        {
            s_Value = 500;
        }

        GUISkin m_Skin;

        // End buttons 20 wide at both ends of the bar.
        static GUIStyle Fixed(float width)
        {
            GUIStyle style = new GUIStyle();
            style.fixedWidth = width;
            return style;
        }

        void OnGUI()
        {
            if (m_Skin == null)
            {
                m_Skin = ScriptableObject.CreateInstance<GUISkin>();
                m_Skin.horizontalScrollbarStyle = Fixed(0);
                m_Skin.horizontalScrollbarThumbStyle = Fixed(0);
                m_Skin.horizontalScrollbarLeftButtonStyle = Fixed(20);
                m_Skin.horizontalScrollbarRightButtonStyle = Fixed(20);
            }
            GUI.activeSkin = m_Skin;
            float value = GUI.ScrollbarHorizontal(new Rect(0, 0, 200, 20), s_Value, 0, 0, 1000);
            if (value != s_Value)
                Recorder.Record("step:" + value);
            s_Value = value;
        }

        static FieldInfo ClockSource()
        {
            Type clock = typeof(GUI).Assembly.GetType("OrvixEngine.LocalClock");
            return clock.GetField("source", BindingFlags.NonPublic | BindingFlags.Static);
        }

        // Puts the GUI on this clock, at the given milliseconds.
        public static string SetClock(int milliseconds)
        {
            s_Now = new DateTime(2026, 1, 1).AddMilliseconds(milliseconds);
            Func<DateTime> source = () => s_Now;
            ClockSource().SetValue(null, source);
            return "";
        }

        public static string ReleaseClock()
        {
            ClockSource().SetValue(null, null);
            return "";
        }
    }

    // Blocks closed by disposing: a group (disposed twice), a clip and a
    // layout row; records where the group put the origin and the row's rects.
    public class GUIScopeUser : MonoBehaviour
    {
        void OnGUI()
        {
            GUI.GroupBlock group = new GUI.GroupBlock(new Rect(10, 10, 50, 50));
            Vector2 inGroup = GUIClip.Unclip(Vector2.zero);
            group.Dispose();
            group.Dispose();
            Vector2 inClip;
            using (new GUI.ClipBlock(new Rect(5, 6, 10, 10)))
                inClip = GUIClip.Unclip(Vector2.zero);
            Vector2 after = GUIClip.Unclip(Vector2.zero);
            Rect a, b;
            GUILayoutHint fixedSize = GUIAutoLayout.StretchWidth(false);
            using (new GUIAutoLayout.HorizontalBlock())
            {
                a = GUILayoutUtility.ReserveSizedRect(30, 20, fixedSize);
                b = GUILayoutUtility.ReserveSizedRect(30, 20, fixedSize);
            }
            if (Event.current.type == EventType.Repaint)
                Recorder.Record("scopes:" + inGroup.x + "," + inGroup.y + ":" + inClip.x + "," + inClip.y + ":" + after.x + ":" +
                                a.x + "," + b.x + "," + b.y);
        }
    }

    // A group whose style is a blue box over (8, 8, 16, 16).
    public class GUIGroupStyleProbe : MonoBehaviour
    {
        GUIStyle m_Blue;

        void OnGUI()
        {
            if (m_Blue == null)
            {
                Texture2D blue = new Texture2D(2, 2);
                blue.SetPixels(new Color[] { Color.blue, Color.blue, Color.blue, Color.blue });
                blue.Apply();
                m_Blue = new GUIStyle();
                m_Blue.normal.background = blue;
            }
            GUI.OpenGroup(new Rect(8, 8, 16, 16), m_Blue);
            GUI.CloseGroup();
        }
    }

    // A layout scroll view filling a 100 x 60 area, holding five 20 x 20
    // requests: the content keeps its 100 units of height and the view
    // scrolls over it.
    public class GUILayoutScrollUser : MonoBehaviour
    {
        static Vector2 s_Offset;

        void Awake()
        {
            s_Offset = Vector2.zero;
        }

        void OnGUI()
        {
            GUISkin skin = GUI.activeSkin;
            GUILayoutHint fixedSize = GUIAutoLayout.StretchWidth(false);
            GUIAutoLayout.OpenArea(new Rect(0, 0, 100, 60));
            s_Offset = GUIAutoLayout.OpenScrollArea(s_Offset, false, false, skin.horizontalScrollbarStyle,
                                                    skin.verticalScrollbarStyle, GUIStyle.none);
            GUILayoutScrollContainer view = (GUILayoutScrollContainer)GUILayoutUtility.topContainer;
            Rect last = new Rect();
            for (int i = 0; i < 5; ++i)
                last = GUILayoutUtility.ReserveSizedRect(20, 20, fixedSize);
            GUIAutoLayout.CloseScrollArea();
            GUIAutoLayout.CloseArea();
            GUIStyle bar = skin.verticalScrollbarStyle;
            if (Event.current.type == EventType.Repaint)
                Recorder.Record("scroll:" + (view.viewWidth == 100 - bar.fixedWidth - bar.margin.left) + ":" + view.viewHeight +
                                ":" + s_Offset.y + ":" + last.y);
        }
    }

    // A layout window declared 50 x 50 whose function asks for 80 x 30.
    public class GUILayoutWindowUser : MonoBehaviour
    {
        Rect m_Rect = new Rect(10, 10, 50, 50);
        Rect m_Inside;

        void OnGUI()
        {
            m_Rect = GUIAutoLayout.Window(7, m_Rect, DoWindow, "W", GUIStyle.none);
            if (Event.current.type == EventType.Repaint)
                Recorder.Record("window:" + m_Rect.x + "," + m_Rect.y + "," + m_Rect.width + "," + m_Rect.height + ":" +
                                m_Inside.x + "," + m_Inside.y + "," + m_Inside.width + "," + m_Inside.height);
        }

        void DoWindow(int id)
        {
            Rect r = GUILayoutUtility.ReserveSizedRect(80, 30, GUIAutoLayout.StretchWidth(false));
            if (Event.current.type == EventType.Repaint)
                m_Inside = r;
        }
    }

    public static class GUIAutoLayoutChecks
    {
        static string Expect(bool condition, string what)
        {
            return condition ? "" : what + ";";
        }

        static string R(Rect r)
        {
            return r.x + "," + r.y + "," + r.width + "," + r.height;
        }

        public static string Grid()
        {
            string failures = "";
            GUIStyle style = new GUIStyle();
            style.margin = new RectOffset(4, 2, 3, 5);
            style.fixedWidth = 30;
            style.fixedHeight = 10;
            GUIContent[] five = { new GUIContent("1"), new GUIContent("2"), new GUIContent("3"), new GUIContent("4"), new GUIContent("5") };
            GUILayoutGridItem grid = new GUILayoutGridItem(five, 2, style, null);
            failures += Expect(grid.RowCount() == 3, "rows " + grid.RowCount());
            // Spacings: 4 across (one gap of max(4, 2)), 10 down (two of max(3, 5)).
            failures += Expect(grid.minWidth == 64 && grid.maxWidth == 64, "width " + grid.minWidth + "-" + grid.maxWidth);
            failures += Expect(grid.minHeight == 40 && grid.maxHeight == 40, "height " + grid.minHeight + "-" + grid.maxHeight);

            // Width hints give the cells their share after the spacing.
            GUIStyle free = new GUIStyle();
            free.margin = new RectOffset(4, 2, 3, 5);
            GUILayoutGridItem hinted = new GUILayoutGridItem(five, 2, free,
                new GUILayoutHint[] { GUIAutoLayout.MinWidth(104), GUIAutoLayout.MaxWidth(204) });
            failures += Expect(hinted.minCellWidth == 50 && hinted.maxCellWidth == 100, "cells " + hinted.minCellWidth + "-" + hinted.maxCellWidth);

            GUILayoutGridItem none = new GUILayoutGridItem(new GUIContent[0], 2, style, null);
            failures += Expect(none.minWidth == 0 && none.minHeight == 0, "no cells " + none.minWidth);
            GUILayoutGridItem noColumns = new GUILayoutGridItem(five, 0, style, new GUILayoutHint[] { GUIAutoLayout.FixedWidth(9) });
            failures += Expect(noColumns.minWidth == 9 && noColumns.minHeight == 0, "no columns " + noColumns.minWidth);
            return failures;
        }

        // An aspect item takes its height from the width it is placed at.
        public static string Aspect()
        {
            string failures = "";
            GUILayoutAspectItem wide = new GUILayoutAspectItem(2, null);
            wide.PlaceHorizontal(0, 100);
            wide.MeasureHeight();
            failures += Expect(wide.minHeight == 50 && wide.maxHeight == 50, "aspect 2 at 100: " + wide.minHeight);
            GUILayoutAspectItem flat = new GUILayoutAspectItem(0, null);
            flat.PlaceHorizontal(0, 100);
            flat.MeasureHeight();
            failures += Expect(flat.minHeight == 0 && !float.IsInfinity(flat.maxHeight), "aspect 0: " + flat.maxHeight);
            return failures;
        }

        public static string ImageRects()
        {
            string failures = "";
            Rect square = new Rect(0, 0, 100, 100);
            Rect screen, source;
            string[,] cases =
            {
                // mode, image aspect, screen rect, source rect
                { "0", "2", "0,0,100,100", "0,0,1,1" },
                { "1", "2", "0,0,100,100", "0.25,0,0.5,1" },
                { "2", "2", "0,25,100,50", "0,0,1,1" },
                { "1", "0.5", "0,0,100,100", "0,0.25,1,0.5" },
                { "2", "0.5", "25,0,50,100", "0,0,1,1" },
                { "1", "1", "0,0,100,100", "0,0,1,1" },
                { "2", "1", "0,0,100,100", "0,0,1,1" },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                ImageScaleMode mode = (ImageScaleMode)int.Parse(cases[i, 0]);
                bool known = GUI.CalcScaledImageRects(square, mode, float.Parse(cases[i, 1]), out screen, out source);
                string got = R(screen) + " " + R(source);
                failures += Expect(known && got == cases[i, 2] + " " + cases[i, 3], "mode " + cases[i, 0] + " aspect " + cases[i, 1] + ": " + got);
            }
            failures += Expect(!GUI.CalcScaledImageRects(square, (ImageScaleMode)3, 2, out screen, out source), "unknown mode");
            return failures;
        }
    }
}
