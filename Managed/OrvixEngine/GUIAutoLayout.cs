namespace OrvixEngine
{
    // Automatic layout for scripts: rows, columns, gaps and areas, and the
    // hints that refine layout requests.
    public partial class GUIAutoLayout
    {
        // A fixed gap along the current container's axis.
        public static void Gap(float pixels)
        {
            GUIUtility.RequireGUIPass();
            if (GUILayoutUtility.current.topLevel.isVertical)
                GUILayoutUtility.ReserveSizedRect(0, 0, pixels, pixels, GUILayoutUtility.spacerStyle, FixedHeight(pixels));
            else
                GUILayoutUtility.ReserveSizedRect(pixels, pixels, 0, 0, GUILayoutUtility.spacerStyle, FixedWidth(pixels));
        }

        // A gap that takes nearly all spare space of its container.
        public static void FillGap()
        {
            GUIUtility.RequireGUIPass();
            GUILayoutHint hint = GUILayoutUtility.current.topLevel.isVertical ? StretchHeight(true) : StretchWidth(true);
            hint.value = 10000;
            GUILayoutUtility.ReserveSizedRect(0, 0, 0, 0, GUILayoutUtility.spacerStyle, hint);
        }

        public static void OpenRow(params GUILayoutHint[] hints)
        {
            OpenRow(GUIContent.none, GUIStyle.none, hints);
        }

        public static void OpenRow(GUIStyle style, params GUILayoutHint[] hints)
        {
            OpenRow(GUIContent.none, style, hints);
        }

        public static void OpenRow(string text, GUIStyle style, params GUILayoutHint[] hints) { OpenRow(GUIContent.TempText(text), style, hints); }
        public static void OpenRow(Texture image, GUIStyle style, params GUILayoutHint[] hints) { OpenRow(GUIContent.TempImage(image), style, hints); }

        public static void OpenRow(GUIContent content, GUIStyle style, params GUILayoutHint[] hints)
        {
            GUILayoutContainer container = GUILayoutUtility.OpenContainer(style, hints, typeof(GUILayoutContainer));
            container.isVertical = false;
            if (!ReferenceEquals(style, GUIStyle.none) || !ReferenceEquals(content, GUIContent.none))
                GUI.Panel(container.rect, content, style);
        }

        public static void CloseRow()
        {
            GUILayoutUtility.CloseContainer();
        }

        public static void OpenColumn(params GUILayoutHint[] hints)
        {
            OpenColumn(GUIContent.none, GUIStyle.none, hints);
        }

        public static void OpenColumn(GUIStyle style, params GUILayoutHint[] hints)
        {
            OpenColumn(GUIContent.none, style, hints);
        }

        public static void OpenColumn(string text, GUIStyle style, params GUILayoutHint[] hints) { OpenColumn(GUIContent.TempText(text), style, hints); }
        public static void OpenColumn(Texture image, GUIStyle style, params GUILayoutHint[] hints) { OpenColumn(GUIContent.TempImage(image), style, hints); }

        public static void OpenColumn(GUIContent content, GUIStyle style, params GUILayoutHint[] hints)
        {
            GUILayoutContainer container = GUILayoutUtility.OpenContainer(style, hints, typeof(GUILayoutContainer));
            container.isVertical = true;
            if (!ReferenceEquals(style, GUIStyle.none))
                GUI.Panel(container.rect, content, style);
        }

        public static void CloseColumn()
        {
            GUILayoutUtility.CloseContainer();
        }

        // A free container at a screen rect, beside the owner's own layout.
        public static void OpenArea(Rect screenRect)
        {
            OpenArea(screenRect, GUIContent.none, GUIStyle.none);
        }

        public static void OpenArea(Rect screenRect, string text) { OpenArea(screenRect, GUIContent.TempText(text), GUIStyle.none); }
        public static void OpenArea(Rect screenRect, Texture image) { OpenArea(screenRect, GUIContent.TempImage(image), GUIStyle.none); }
        public static void OpenArea(Rect screenRect, GUIContent content) { OpenArea(screenRect, content, GUIStyle.none); }
        public static void OpenArea(Rect screenRect, GUIStyle style) { OpenArea(screenRect, GUIContent.none, style); }
        public static void OpenArea(Rect screenRect, string text, GUIStyle style) { OpenArea(screenRect, GUIContent.TempText(text), style); }
        public static void OpenArea(Rect screenRect, Texture image, GUIStyle style) { OpenArea(screenRect, GUIContent.TempImage(image), style); }

        public static void OpenArea(Rect screenRect, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIPass();
            GUILayoutContainer container = GUILayoutUtility.OpenAreaContainer(style, typeof(GUILayoutContainer));
            if (Event.current.type == EventType.Layout)
            {
                container.resetOrigin = true;
                container.minWidth = container.maxWidth = screenRect.width;
                container.minHeight = container.maxHeight = screenRect.height;
                Rect previous = container.rect;
                container.rect = new Rect(screenRect.x, screenRect.y, previous.xMax - screenRect.x, previous.yMax - screenRect.y);
            }
            GUI.OpenGroup(container.rect, content, style);
        }

        // Pops the area's container and its group in every event: leaving
        // them pushed on a used event unbalances the clip stack.
        public static void CloseArea()
        {
            GUIUtility.RequireGUIPass();
            GUILayoutUtility.CloseContainer();
            GUI.CloseGroup();
        }
        public static GUILayoutHint FixedWidth(float width)
        {
            return new GUILayoutHint(GUILayoutHint.Kind.FixedWidth, width);
        }

        public static GUILayoutHint MinWidth(float minWidth)
        {
            return new GUILayoutHint(GUILayoutHint.Kind.MinWidth, minWidth);
        }

        public static GUILayoutHint MaxWidth(float maxWidth)
        {
            return new GUILayoutHint(GUILayoutHint.Kind.MaxWidth, maxWidth);
        }

        public static GUILayoutHint FixedHeight(float height)
        {
            return new GUILayoutHint(GUILayoutHint.Kind.FixedHeight, height);
        }

        public static GUILayoutHint MinHeight(float minHeight)
        {
            return new GUILayoutHint(GUILayoutHint.Kind.MinHeight, minHeight);
        }

        public static GUILayoutHint MaxHeight(float maxHeight)
        {
            return new GUILayoutHint(GUILayoutHint.Kind.MaxHeight, maxHeight);
        }

        public static GUILayoutHint StretchWidth(bool expand)
        {
            return new GUILayoutHint(GUILayoutHint.Kind.StretchWidth, expand ? 1 : 0);
        }

        public static GUILayoutHint StretchHeight(bool expand)
        {
            return new GUILayoutHint(GUILayoutHint.Kind.StretchHeight, expand ? 1 : 0);
        }
    }
}
