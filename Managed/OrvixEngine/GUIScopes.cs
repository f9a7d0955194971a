using System;

namespace OrvixEngine
{
    // A block of GUI calls closed by disposing it (a using statement);
    // disposing twice closes once. A block never disposed stays open: its
    // finalizer runs on the collector's thread, where closing would touch
    // the GUI state of the frame in progress.
    public abstract class ScopeBlock : IDisposable
    {
        bool closed;

        protected abstract void CloseBlock();

        public void Dispose()
        {
            if (closed)
                return;
            closed = true;
            CloseBlock();
        }
    }

    public partial class GUI
    {
        public class GroupBlock : ScopeBlock
        {
            public GroupBlock(Rect position) { OpenGroup(position); }
            public GroupBlock(Rect position, string text) { OpenGroup(position, text); }
            public GroupBlock(Rect position, Texture image) { OpenGroup(position, image); }
            public GroupBlock(Rect position, GUIContent content) { OpenGroup(position, content); }
            public GroupBlock(Rect position, GUIStyle style) { OpenGroup(position, style); }
            public GroupBlock(Rect position, string text, GUIStyle style) { OpenGroup(position, text, style); }
            public GroupBlock(Rect position, Texture image, GUIStyle style) { OpenGroup(position, image, style); }

            protected override void CloseBlock() { CloseGroup(); }
        }

        public class ScrollAreaBlock : ScopeBlock
        {
            public Vector2 scrollOffset { get; set; }
            public bool wheelEnabled { get; set; }

            public ScrollAreaBlock(Rect position, Vector2 scrollOffset, Rect contentRect)
            {
                wheelEnabled = true;
                this.scrollOffset = OpenScrollArea(position, scrollOffset, contentRect);
            }

            public ScrollAreaBlock(Rect position, Vector2 scrollOffset, Rect contentRect, bool alwaysShowHorizontal,
                                   bool alwaysShowVertical)
            {
                wheelEnabled = true;
                this.scrollOffset = OpenScrollArea(position, scrollOffset, contentRect, alwaysShowHorizontal, alwaysShowVertical);
            }

            public ScrollAreaBlock(Rect position, Vector2 scrollOffset, Rect contentRect, GUIStyle horizontalScrollbar,
                                   GUIStyle verticalScrollbar)
            {
                wheelEnabled = true;
                this.scrollOffset = OpenScrollArea(position, scrollOffset, contentRect, horizontalScrollbar, verticalScrollbar);
            }

            public ScrollAreaBlock(Rect position, Vector2 scrollOffset, Rect contentRect, bool alwaysShowHorizontal,
                                   bool alwaysShowVertical, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
            {
                wheelEnabled = true;
                this.scrollOffset = OpenScrollArea(position, scrollOffset, contentRect, alwaysShowHorizontal, alwaysShowVertical,
                                                   horizontalScrollbar, verticalScrollbar);
            }

            public ScrollAreaBlock(Rect position, Vector2 scrollOffset, Rect contentRect, bool alwaysShowHorizontal,
                                   bool alwaysShowVertical, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                   GUIStyle background)
            {
                wheelEnabled = true;
                this.scrollOffset = OpenScrollArea(position, scrollOffset, contentRect, alwaysShowHorizontal, alwaysShowVertical,
                                                   horizontalScrollbar, verticalScrollbar, background);
            }

            protected override void CloseBlock() { CloseScrollArea(wheelEnabled); }
        }

        public class ClipBlock : ScopeBlock
        {
            public ClipBlock(Rect position) { OpenClip(position); }

            protected override void CloseBlock() { CloseClip(); }
        }
    }

    public partial class GUIAutoLayout
    {
        public class HorizontalBlock : ScopeBlock
        {
            public HorizontalBlock(params GUILayoutHint[] hints) { OpenRow(hints); }
            public HorizontalBlock(GUIStyle style, params GUILayoutHint[] hints) { OpenRow(style, hints); }
            public HorizontalBlock(string text, GUIStyle style, params GUILayoutHint[] hints) { OpenRow(GUIContent.TempText(text), style, hints); }
            public HorizontalBlock(Texture image, GUIStyle style, params GUILayoutHint[] hints) { OpenRow(GUIContent.TempImage(image), style, hints); }
            public HorizontalBlock(GUIContent content, GUIStyle style, params GUILayoutHint[] hints) { OpenRow(content, style, hints); }

            protected override void CloseBlock() { CloseRow(); }
        }

        public class VerticalBlock : ScopeBlock
        {
            public VerticalBlock(params GUILayoutHint[] hints) { OpenColumn(hints); }
            public VerticalBlock(GUIStyle style, params GUILayoutHint[] hints) { OpenColumn(style, hints); }
            public VerticalBlock(string text, GUIStyle style, params GUILayoutHint[] hints) { OpenColumn(GUIContent.TempText(text), style, hints); }
            public VerticalBlock(Texture image, GUIStyle style, params GUILayoutHint[] hints) { OpenColumn(GUIContent.TempImage(image), style, hints); }
            public VerticalBlock(GUIContent content, GUIStyle style, params GUILayoutHint[] hints) { OpenColumn(content, style, hints); }

            protected override void CloseBlock() { CloseColumn(); }
        }

        public class AreaBlock : ScopeBlock
        {
            public AreaBlock(Rect screenRect) { OpenArea(screenRect); }
            public AreaBlock(Rect screenRect, string text) { OpenArea(screenRect, GUIContent.TempText(text), GUIStyle.none); }
            public AreaBlock(Rect screenRect, Texture image) { OpenArea(screenRect, GUIContent.TempImage(image), GUIStyle.none); }
            public AreaBlock(Rect screenRect, GUIContent content) { OpenArea(screenRect, content, GUIStyle.none); }
            public AreaBlock(Rect screenRect, string text, GUIStyle style) { OpenArea(screenRect, GUIContent.TempText(text), style); }
            public AreaBlock(Rect screenRect, Texture image, GUIStyle style) { OpenArea(screenRect, GUIContent.TempImage(image), style); }
            public AreaBlock(Rect screenRect, GUIContent content, GUIStyle style) { OpenArea(screenRect, content, style); }

            protected override void CloseBlock() { CloseArea(); }
        }
    }
}
