using System;

namespace OrvixEngine
{
    // Choice rows and grids: several contents shown as buttons of which one
    // is selected.
    public partial class GUI
    {
        static readonly int choiceGridHint = "ChoiceGrid".GetHashCode();

        // The row's segment styles are found by the base style's name plus these.
        internal const string kFirstSegmentSuffix = "left";
        internal const string kMiddleSegmentSuffix = "mid";
        internal const string kLastSegmentSuffix = "right";

        const float kFarthestPick = 10000000;

        public static int ChoiceRow(Rect position, int selected, string[] texts) { return ChoiceRow(position, selected, GUIContent.TempTexts(texts), s_Skin.buttonStyle); }
        public static int ChoiceRow(Rect position, int selected, Texture[] images) { return ChoiceRow(position, selected, GUIContent.TempImages(images), s_Skin.buttonStyle); }
        public static int ChoiceRow(Rect position, int selected, GUIContent[] contents) { return ChoiceRow(position, selected, contents, s_Skin.buttonStyle); }
        public static int ChoiceRow(Rect position, int selected, string[] texts, GUIStyle style) { return ChoiceRow(position, selected, GUIContent.TempTexts(texts), style); }
        public static int ChoiceRow(Rect position, int selected, Texture[] images, GUIStyle style) { return ChoiceRow(position, selected, GUIContent.TempImages(images), style); }

        public static int ChoiceRow(Rect position, int selected, GUIContent[] contents, GUIStyle style)
        {
            GUIStyle first, middle, last;
            FindSegmentStyles(ref style, out first, out middle, out last, kFirstSegmentSuffix, kMiddleSegmentSuffix,
                              kLastSegmentSuffix);
            return DoChoiceGrid(position, selected, contents, contents.Length, style, first, middle, last);
        }

        public static int ChoiceGrid(Rect position, int selected, string[] texts, int xCount) { return ChoiceGrid(position, selected, GUIContent.TempTexts(texts), xCount, null); }
        public static int ChoiceGrid(Rect position, int selected, Texture[] images, int xCount) { return ChoiceGrid(position, selected, GUIContent.TempImages(images), xCount, null); }
        public static int ChoiceGrid(Rect position, int selected, GUIContent[] contents, int xCount) { return ChoiceGrid(position, selected, contents, xCount, null); }
        public static int ChoiceGrid(Rect position, int selected, string[] texts, int xCount, GUIStyle style) { return ChoiceGrid(position, selected, GUIContent.TempTexts(texts), xCount, style); }
        public static int ChoiceGrid(Rect position, int selected, Texture[] images, int xCount, GUIStyle style) { return ChoiceGrid(position, selected, GUIContent.TempImages(images), xCount, style); }

        public static int ChoiceGrid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style)
        {
            if (style == null)
                style = s_Skin.buttonStyle;
            return DoChoiceGrid(position, selected, contents, xCount, style, style, style, style);
        }

        internal static void FindSegmentStyles(ref GUIStyle style, out GUIStyle first, out GUIStyle middle,
                                               out GUIStyle last, string firstSuffix, string middleSuffix,
                                               string lastSuffix)
        {
            if (style == null)
                style = s_Skin.buttonStyle;
            string name = style.name;
            middle = s_Skin.FindStyleByName(name + middleSuffix) ?? style;
            first = s_Skin.FindStyleByName(name + firstSuffix) ?? middle;
            last = s_Skin.FindStyleByName(name + lastSuffix) ?? middle;
        }

        internal static int CalcSegmentSpacing(int xCount, GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last)
        {
            if (xCount < 2)
                return 0;
            if (xCount == 2)
                return Math.Max(first.margin.right, last.margin.left);
            int inner = Math.Max(middle.margin.left, middle.margin.right);
            return Math.Max(first.margin.right, middle.margin.left) + Math.Max(middle.margin.right, last.margin.left) +
                   inner * (xCount - 3);
        }

        internal static Rect[] CalcChoiceRects(Rect position, int count, int xCount, float elementWidth,
                                               float elementHeight, GUIStyle style, GUIStyle first, GUIStyle middle,
                                               GUIStyle last, bool addBorders)
        {
            Rect[] rects = new Rect[count];
            float x = position.x, y = position.y;
            int column = 0;
            // Every step spaces by the first style's margin: the current
            // style is chosen once, not advanced.
            GUIStyle current = count > 1 ? first : style;
            for (int i = 0; i < count; ++i)
            {
                Rect r = new Rect(x, y, elementWidth, elementHeight);
                if (addBorders)
                    r = current.margin.Add(r);
                r.width = Mathf.Round(r.x + r.width) - Mathf.Round(r.x);
                r.x = Mathf.Round(r.x);
                rects[i] = r;
                GUIStyle next = i == count - 2 ? last : middle;
                x += elementWidth + Math.Max(current.margin.right, next.margin.left);
                if (++column >= xCount)
                {
                    column = 0;
                    y += elementHeight + Math.Max(style.margin.top, style.margin.bottom);
                    x = position.x;
                }
            }
            return rects;
        }

        internal static int PickChoice(Rect[] rects, Vector2 point, bool findNearest)
        {
            for (int i = 0; i < rects.Length; ++i)
            {
                if (rects[i].Contains(point))
                    return i;
            }
            if (!findNearest)
                return -1;
            float best = kFarthestPick;
            int picked = -1;
            for (int i = 0; i < rects.Length; ++i)
            {
                Rect r = rects[i];
                Vector2 clamped = new Vector2(Mathf.Clamp(point.x, r.xMin, r.xMax), Mathf.Clamp(point.y, r.yMin, r.yMax));
                float dx = point.x - clamped.x, dy = point.y - clamped.y;
                float distance = dx * dx + dy * dy;
                if (distance < best)
                {
                    best = distance;
                    picked = i;
                }
            }
            return picked;
        }

        static GUIStyle ChoiceStyle(int i, int count, GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last)
        {
            if (count == 1)
                return style;
            if (i == 0)
                return first;
            return i == count - 1 ? last : middle;
        }

        internal static int DoChoiceGrid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style,
                                         GUIStyle first, GUIStyle middle, GUIStyle last)
        {
            GUIUtility.RequireGUIPass();
            int count = contents.Length;
            if (count == 0)
                return selected;
            if (xCount <= 0)
            {
                Debug.LogWarning("You are trying to create a choice grid with zero or fewer columns. Nothing is drawn.");
                return selected;
            }
            int id = GUIUtility.GetControlID(choiceGridHint, FocusType.Native, position);
            int rows = count / xCount + (count % xCount != 0 ? 1 : 0);
            float spacingX = CalcSegmentSpacing(xCount, style, first, middle, last);
            float spacingY = Math.Max(style.margin.top, style.margin.bottom) * (rows - 1);
            float width = style.fixedWidth != 0 ? style.fixedWidth : (position.width - spacingX) / xCount;
            float height = style.fixedHeight != 0 ? style.fixedHeight : (position.height - spacingY) / rows;

            Event e = Event.current;
            switch (e.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(e.mousePosition) &&
                        PickChoice(CalcChoiceRects(position, count, xCount, width, height, style, first, middle, last, false),
                                   e.mousePosition, true) != -1)
                    {
                        GUIUtility.hotControl = id;
                        e.Use();
                    }
                    return selected;
                case EventType.MouseDrag:
                    if (GUIUtility.hotControl == id)
                        e.Use();
                    return selected;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl != id)
                        return selected;
                    GUIUtility.hotControl = 0;
                    e.Use();
                    changed = true;
                    return PickChoice(CalcChoiceRects(position, count, xCount, width, height, style, first, middle, last, false),
                                      e.mousePosition, true);
                case EventType.Repaint:
                    RepaintChoiceGrid(position, selected, contents, xCount, width, height, id, style, first, middle, last);
                    return selected;
                default:
                    return selected;
            }
        }

        static void RepaintChoiceGrid(Rect position, int selected, GUIContent[] contents, int xCount, float width,
                                      float height, int id, GUIStyle style, GUIStyle first, GUIStyle middle,
                                      GUIStyle last)
        {
            int count = contents.Length;
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
            Rect local = new Rect(0, 0, position.width, position.height);
            Rect[] rects = CalcChoiceRects(local, count, xCount, width, height, style, first, middle, last, false);
            Vector2 mouse = Event.current.mousePosition;
            bool hot = GUIUtility.hotControl == id;
            int hover = PickChoice(rects, mouse, hot);
            if (local.Contains(mouse))
                GUIUtility.mouseUsed = true;
            bool hoverAllowed = (enabled || hot) && (hot || GUIUtility.hotControl == 0);
            for (int i = 0; i < count; ++i)
            {
                if (i == selected)
                    continue;
                ChoiceStyle(i, count, style, first, middle, last)
                    .Draw(rects[i], contents[i], i == hover && hoverAllowed, hot && enabled, false, false);
            }
            if (selected >= 0 && selected < count)
                ChoiceStyle(selected, count, style, first, middle, last)
                    .Draw(rects[selected], contents[selected], selected == hover && hoverAllowed, hot, true, false);
            if (hover >= 0)
                tooltip = contents[hover].tooltip;
            GUIClip.Pop();
        }
    }
}
