namespace OrvixEngine
{
    // Automatic-layout controls for scripts; so far the hints that refine
    // layout requests.
    public class GUIAutoLayout
    {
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
