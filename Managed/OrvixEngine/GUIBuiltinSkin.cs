using System;

namespace OrvixEngine
{
    // The built-in game skin as the engine draws it, for data whose
    // built-in resources hold none (scripts/make-gui-skin.py writes the same
    // skin as a data asset): the twenty styles the short-form controls draw
    // with, over 26 small images. Made once, on first use, and kept for the run.
    internal static class GUIBuiltinSkin
    {
        static GUISkin s_Skin;

        internal static GUISkin Get()
        {
            if (s_Skin == null)
                s_Skin = Build();
            return s_Skin;
        }

        static readonly Color kEdge = new Color(0.05f, 0.05f, 0.05f, 0.9f);
        static readonly Color kText = new Color(0.9f, 0.9f, 0.9f, 1f);
        static readonly Color kBright = new Color(1f, 1f, 1f, 1f);

        // A size x size image: a one-pixel edge around the fill, the corner
        // pixels left clear so nine-sliced shapes read as rounded.
        static Texture2D Frame(string name, int size, Color fill, Color edge)
        {
            Texture2D texture = new Texture2D(size, size, TextureFormat.RGBA32, false);
            Color[] pixels = new Color[size * size];
            int last = size - 1;
            for (int y = 0; y < size; ++y)
            {
                for (int x = 0; x < size; ++x)
                {
                    bool corner = (x == 0 || x == last) && (y == 0 || y == last);
                    bool border = x == 0 || y == 0 || x == last || y == last;
                    pixels[y * size + x] = corner ? new Color(0, 0, 0, 0) : border ? edge : fill;
                }
            }
            texture.SetPixels(pixels);
            texture.Apply();
            texture.name = name;
            texture.hideFlags = HideFlags.HideAndDontSave;
            return texture;
        }

        // A toggle's box: a frame with, when on, a light check square inside.
        static Texture2D ToggleBox(string name, Color fill, bool on)
        {
            Texture2D texture = Frame(name, 14, fill, kEdge);
            if (on)
            {
                for (int y = 4; y < 10; ++y)
                    for (int x = 4; x < 10; ++x)
                        texture.SetPixel(x, y, kBright);
                texture.Apply();
            }
            return texture;
        }

        static Color Grey(float level, float alpha)
        {
            return new Color(level, level, level, alpha);
        }

        static void SetState(GUIStyleState state, Texture2D background, Color textColor)
        {
            state.background = background;
            state.textColor = textColor;
        }

        static GUIStyle Style(Texture2D normal, int border, int padding, int margin, TextAnchor alignment)
        {
            GUIStyle style = new GUIStyle();
            style.normal.background = normal;
            style.normal.textColor = kText;
            style.border = new RectOffset(border, border, border, border);
            style.padding = new RectOffset(padding, padding, padding, padding);
            style.margin = new RectOffset(margin, margin, margin, margin);
            style.alignment = alignment;
            return style;
        }

        static GUIStyle Bar(Texture2D image, RectOffset border, float fixedWidth, float fixedHeight)
        {
            GUIStyle style = new GUIStyle();
            style.normal.background = image;
            style.border = border;
            style.fixedWidth = fixedWidth;
            style.fixedHeight = fixedHeight;
            style.margin = new RectOffset(4, 4, 4, 4);
            return style;
        }

        static GUISkin Build()
        {
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            skin.name = "GameSkin";
            skin.hideFlags = HideFlags.HideAndDontSave;

            GUIStyle box = Style(Frame("box", 12, Grey(0.1f, 0.7f), kEdge), 6, 4, 4, TextAnchor.UpperCenter);

            GUIStyle button = Style(Frame("button", 12, Grey(0.3f, 1f), kEdge), 6, 3, 4, TextAnchor.MiddleCenter);
            button.padding = new RectOffset(6, 6, 3, 3);
            SetState(button.hover, Frame("button hover", 12, Grey(0.4f, 1f), kEdge), kBright);
            SetState(button.active, Frame("button active", 12, Grey(0.15f, 1f), kEdge), kText);
            SetState(button.onNormal, Frame("button on", 12, new Color(0.3f, 0.4f, 0.55f, 1f), kEdge), kBright);
            SetState(button.onHover, Frame("button on hover", 12, new Color(0.4f, 0.5f, 0.65f, 1f), kEdge), kBright);

            GUIStyle toggle = new GUIStyle();
            SetState(toggle.normal, ToggleBox("toggle", Grey(0.3f, 1f), false), kText);
            SetState(toggle.hover, ToggleBox("toggle hover", Grey(0.4f, 1f), false), kBright);
            SetState(toggle.active, ToggleBox("toggle active", Grey(0.15f, 1f), false), kText);
            SetState(toggle.onNormal, ToggleBox("toggle on", Grey(0.3f, 1f), true), kText);
            SetState(toggle.onHover, ToggleBox("toggle on hover", Grey(0.4f, 1f), true), kBright);
            SetState(toggle.onActive, ToggleBox("toggle on active", Grey(0.15f, 1f), true), kText);
            // The box keeps its pixel size at the left end; the text follows it.
            toggle.border = new RectOffset(14, 0, 14, 0);
            toggle.padding = new RectOffset(17, 0, 0, 0);
            toggle.margin = new RectOffset(4, 4, 4, 4);
            toggle.fixedHeight = 14;

            GUIStyle label = new GUIStyle();
            label.normal.textColor = kText;
            label.padding = new RectOffset(0, 0, 3, 3);
            label.margin = new RectOffset(4, 4, 4, 4);
            label.wordWrap = true;

            Texture2D field = Frame("textfield", 8, Grey(0.08f, 1f), Grey(0.35f, 1f));
            Texture2D fieldHover = Frame("textfield hover", 8, Grey(0.12f, 1f), Grey(0.45f, 1f));
            Texture2D fieldOn = Frame("textfield on", 8, Grey(0.12f, 1f), new Color(0.5f, 0.6f, 0.8f, 1f));
            GUIStyle textField = Style(field, 3, 3, 4, TextAnchor.UpperLeft);
            SetState(textField.hover, fieldHover, kBright);
            SetState(textField.focused, fieldOn, kBright);
            textField.clipping = TextClipping.Clip;
            GUIStyle textArea = new GUIStyle(textField);
            textArea.wordWrap = true;

            GUIStyle window = Style(Frame("window", 24, Grey(0.15f, 0.9f), kEdge), 8, 8, 0, TextAnchor.UpperCenter);
            SetState(window.onNormal, Frame("window on", 24, Grey(0.2f, 0.95f), new Color(0.5f, 0.6f, 0.8f, 1f)), kBright);
            window.padding = new RectOffset(8, 8, 20, 8);
            window.contentOffset = new Vector2(0, -17);

            Texture2D thumb = Frame("slider thumb", 12, Grey(0.6f, 1f), kEdge);
            Texture2D thumbHover = Frame("slidert humb hover", 12, Grey(0.75f, 1f), kEdge);
            Texture2D thumbActive = Frame("slider thumb active", 12, Grey(0.9f, 1f), kEdge);
            GUIStyle horizontalSlider = Bar(Frame("horizontalslider", 12, Grey(0.2f, 1f), kEdge), new RectOffset(3, 3, 0, 0), 0, 12);
            GUIStyle verticalSlider = Bar(Frame("verticalslider", 12, Grey(0.2f, 1f), kEdge), new RectOffset(0, 0, 3, 3), 12, 0);
            GUIStyle horizontalThumb = Bar(thumb, new RectOffset(4, 4, 4, 4), 12, 12);
            GUIStyle verticalThumb = Bar(thumb, new RectOffset(4, 4, 4, 4), 12, 12);
            foreach (GUIStyle s in new GUIStyle[] { horizontalThumb, verticalThumb })
            {
                s.hover.background = thumbHover;
                s.active.background = thumbActive;
                s.margin = new RectOffset(0, 0, 0, 0);
            }

            GUIStyle horizontalScrollbar = Bar(Frame("horizontal scrollbar", 16, Grey(0.12f, 1f), kEdge), new RectOffset(6, 6, 0, 0), 0, 15);
            GUIStyle horizontalScrollbarThumb = Bar(Frame("horizontal scrollbar thumb", 16, Grey(0.45f, 1f), kEdge), new RectOffset(6, 6, 6, 6), 0, 15);
            horizontalScrollbarThumb.padding = new RectOffset(6, 6, 0, 0);
            GUIStyle verticalScrollbar = Bar(Frame("vertical scrollbar", 16, Grey(0.12f, 1f), kEdge), new RectOffset(0, 0, 6, 6), 15, 0);
            GUIStyle verticalScrollbarThumb = Bar(Frame("vertical scrollbar thumb", 16, Grey(0.45f, 1f), kEdge), new RectOffset(6, 6, 6, 6), 15, 0);
            verticalScrollbarThumb.padding = new RectOffset(0, 0, 6, 6);
            foreach (GUIStyle s in new GUIStyle[] { horizontalScrollbarThumb, verticalScrollbarThumb })
                s.margin = new RectOffset(0, 0, 0, 0);

            skin.boxStyle = box;
            skin.buttonStyle = button;
            skin.toggleStyle = toggle;
            skin.labelStyle = label;
            skin.textFieldStyle = textField;
            skin.textAreaStyle = textArea;
            skin.windowStyle = window;
            skin.horizontalSliderStyle = horizontalSlider;
            skin.horizontalSliderThumbStyle = horizontalThumb;
            skin.verticalSliderStyle = verticalSlider;
            skin.verticalSliderThumbStyle = verticalThumb;
            skin.horizontalScrollbarStyle = horizontalScrollbar;
            skin.horizontalScrollbarThumbStyle = horizontalScrollbarThumb;
            skin.verticalScrollbarStyle = verticalScrollbar;
            skin.verticalScrollbarThumbStyle = verticalScrollbarThumb;
            // The end buttons and the scroll area draw nothing; the slots'
            // fresh styles are empty.
            return skin;
        }
    }
}
