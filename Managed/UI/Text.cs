using System;
using System.Collections.Generic;
using OrvixEngine;

namespace OrvixEngine.UI
{
    // A UI graphic that draws a string. The engine's generator lays the glyphs
    // out in screen pixels (sizes and extents scaled up by the pixel density);
    // the result is scaled back to layout units and moved so the anchored
    // corner lands on a pixel.
    public class Text : MaskableGraphic, ILayoutElement, ISerializationCallbackReceiver
    {
        // Generated font sizes are capped here.
        const int kLargestGeneratedSize = 1000;

        // Keeps the generator's extents just wider than a rect its text fills exactly.
        static readonly float extentSlack = 0.0001f;
        static Material defaultTextMaterial;

        [SerializeField] FontSettings m_FontSettings = FontSettings.defaultFontSettings;
        [SerializeField] string m_Text = String.Empty;
        [NonSerialized] TextGenerator m_Generator;
        [NonSerialized] TextGenerator m_LayoutGenerator;
        // Set while this text produces its vertices: the generator may rebuild
        // the font's texture then, and that callback must not recurse.
        [NonSerialized] bool m_FontCallbackMuted;

        protected Text()
        {
        }

        public TextGenerator generator
        {
            get
            {
                if (m_Generator == null)
                    m_Generator = String.IsNullOrEmpty(m_Text) ? new TextGenerator() : new TextGenerator(m_Text.Length);
                return m_Generator;
            }
        }

        public TextGenerator layoutGenerator
        {
            get
            {
                if (m_LayoutGenerator == null)
                    m_LayoutGenerator = new TextGenerator();
                return m_LayoutGenerator;
            }
        }

        public override Material defaultMaterial
        {
            get
            {
                if (defaultTextMaterial == null)
                    defaultTextMaterial = Canvas.GetDefaultCanvasTextMaterial();
                return defaultTextMaterial;
            }
        }

        public override Texture mainTexture
        {
            get
            {
                Font f = font;
                if (f != null)
                {
                    Material fontMaterial = f.material;
                    if (fontMaterial != null && fontMaterial.mainTexture != null)
                        return fontMaterial.mainTexture;
                }
                if (m_Material != null)
                    return m_Material.mainTexture;
                return base.mainTexture;
            }
        }

        public Font font
        {
            get { return m_FontSettings.m_Font; }
            set
            {
                if (m_FontSettings.m_Font == value)
                    return;
                FontTextureTracker.UntrackText(this);
                m_FontSettings.m_Font = value;
                FontTextureTracker.TrackText(this);
                MarkAllDirty();
            }
        }

        public virtual string text
        {
            get { return m_Text; }
            set
            {
                if (String.IsNullOrEmpty(value))
                {
                    if (String.IsNullOrEmpty(m_Text))
                        return;
                    m_Text = String.Empty;
                    MarkVerticesDirty();
                }
                else if (!String.Equals(m_Text, value, StringComparison.Ordinal))
                {
                    m_Text = value;
                    MarkVerticesDirty();
                    MarkLayoutDirty();
                }
            }
        }

        public bool richText
        {
            get { return m_FontSettings.m_RichText; }
            set { if (SetIfChanged.SetValue(ref m_FontSettings.m_RichText, value)) SettingChanged(); }
        }

        public bool shrinkToFit
        {
            get { return m_FontSettings.m_ResizeToFit; }
            set { if (SetIfChanged.SetValue(ref m_FontSettings.m_ResizeToFit, value)) SettingChanged(); }
        }

        public int smallestSize
        {
            get { return m_FontSettings.m_MinFontSize; }
            set { if (SetIfChanged.SetValue(ref m_FontSettings.m_MinFontSize, value)) SettingChanged(); }
        }

        public int largestSize
        {
            get { return m_FontSettings.m_MaxFontSize; }
            set { if (SetIfChanged.SetValue(ref m_FontSettings.m_MaxFontSize, value)) SettingChanged(); }
        }

        public TextAnchor alignment
        {
            get { return m_FontSettings.m_Alignment; }
            set { if (SetIfChanged.SetValue(ref m_FontSettings.m_Alignment, value)) SettingChanged(); }
        }

        public int fontSize
        {
            get { return m_FontSettings.m_FontSize; }
            set { if (SetIfChanged.SetValue(ref m_FontSettings.m_FontSize, value)) SettingChanged(); }
        }

        public int horizontalMode
        {
            get { return m_FontSettings.m_HorizontalOverflow; }
            set { if (SetIfChanged.SetValue(ref m_FontSettings.m_HorizontalOverflow, value)) SettingChanged(); }
        }

        public int verticalMode
        {
            get { return m_FontSettings.m_VerticalOverflow; }
            set { if (SetIfChanged.SetValue(ref m_FontSettings.m_VerticalOverflow, value)) SettingChanged(); }
        }

        public float lineSpacing
        {
            get { return m_FontSettings.m_LineSpacing; }
            set
            {
                // Exact: a spacing a rounding step away is a change.
                if (m_FontSettings.m_LineSpacing == value)
                    return;
                m_FontSettings.m_LineSpacing = value;
                SettingChanged();
            }
        }

        public FontStyle fontStyle
        {
            get { return m_FontSettings.m_FontStyle; }
            set { if (SetIfChanged.SetValue(ref m_FontSettings.m_FontStyle, value)) SettingChanged(); }
        }

        void SettingChanged()
        {
            MarkVerticesDirty();
            MarkLayoutDirty();
        }

        // Screen pixels per layout unit the glyphs are generated at.
        public float pixelDensity
        {
            get
            {
                Canvas c = canvas;
                if (!c)
                    return 1f;
                Font f = font;
                if (f == null || f.dynamic)
                {
                    // A canvas not scaled yet (factor 0) would divide the output by zero.
                    float scale = c.scaleFactor;
                    return scale > 0f ? scale : 1f;
                }
                int ownSize = f.fontSize;
                if (m_FontSettings.m_FontSize <= 0 || ownSize <= 0)
                    return 1f;
                return ownSize / (float)m_FontSettings.m_FontSize;
            }
        }

        static int GeneratedSize(int size, float density)
        {
            return Mathf.Min(Mathf.FloorToInt(size * density), kLargestGeneratedSize);
        }

        public TextGenerationSettings BuildSettings(Vector2 extents)
        {
            TextGenerationSettings settings = new TextGenerationSettings();
            float density = pixelDensity;
            settings.extents = extents * density + Vector2.one * extentSlack;
            Font f = font;
            if (f != null && f.dynamic)
            {
                settings.fontSize = GeneratedSize(m_FontSettings.m_FontSize, density);
                settings.bestFitMinSize = GeneratedSize(m_FontSettings.m_MinFontSize, density);
                settings.bestFitMaxSize = GeneratedSize(m_FontSettings.m_MaxFontSize, density);
            }
            settings.textAnchor = m_FontSettings.m_Alignment;
            settings.color = color;
            settings.font = f;
            settings.pivot = rectTransform.pivot;
            settings.richText = m_FontSettings.m_RichText;
            settings.lineSpacing = m_FontSettings.m_LineSpacing;
            settings.fontStyle = m_FontSettings.m_FontStyle;
            settings.bestFit = m_FontSettings.m_ResizeToFit;
            settings.updateBounds = false;
            settings.horizontalOverflow = m_FontSettings.m_HorizontalOverflow;
            settings.verticalOverflow = m_FontSettings.m_VerticalOverflow;
            return settings;
        }

        // The point of the unit square an anchor names; (0, 0) for any other value.
        public static Vector2 AnchorPivot(TextAnchor anchor)
        {
            switch (anchor)
            {
                case TextAnchor.UpperLeft: return new Vector2(0f, 1f);
                case TextAnchor.UpperCenter: return new Vector2(0.5f, 1f);
                case TextAnchor.UpperRight: return new Vector2(1f, 1f);
                case TextAnchor.MiddleLeft: return new Vector2(0f, 0.5f);
                case TextAnchor.MiddleCenter: return new Vector2(0.5f, 0.5f);
                case TextAnchor.MiddleRight: return new Vector2(1f, 0.5f);
                case TextAnchor.LowerLeft: return new Vector2(0f, 0f);
                case TextAnchor.LowerCenter: return new Vector2(0.5f, 0f);
                case TextAnchor.LowerRight: return new Vector2(1f, 0f);
                default: return Vector2.zero;
            }
        }

        // The corner of `r` the snap is measured at: right only for right
        // anchors, bottom only for lower ones.
        internal static Vector2 SnapReference(Rect r, TextAnchor anchor)
        {
            Vector2 p = AnchorPivot(anchor);
            return new Vector2(p.x == 1f ? r.xMax : r.xMin, p.y == 0f ? r.yMin : r.yMax);
        }

        protected override void FillVertices(List<UIVertex> vertices)
        {
            if (font == null)
                return;
            m_FontCallbackMuted = true;
            try
            {
                Rect r = rectTransform.rect;
                generator.Populate(m_Text, BuildSettings(r.size));
                Vector2 reference = SnapReference(r, m_FontSettings.m_Alignment);
                Vector2 rounding = PixelAdjustPoint(reference) - reference;
                float unitsPerPixel = 1f / pixelDensity;
                IList<UIVertex> generated = generator.vertices;
                bool snap = rounding != Vector2.zero;
                for (int i = 0; i < generated.Count; ++i)
                {
                    UIVertex vertex = generated[i];
                    vertex.position *= unitsPerPixel;
                    if (snap)
                    {
                        vertex.position.x += rounding.x;
                        vertex.position.y += rounding.y;
                    }
                    vertices.Add(vertex);
                }
            }
            finally
            {
                m_FontCallbackMuted = false;
            }
        }

        protected override void RebuildGeometry()
        {
            if (font == null)
            {
                // Said once per text: without a font it draws nothing.
                if (!m_ToldNoFont && !string.IsNullOrEmpty(m_Text))
                {
                    m_ToldNoFont = true;
                    Debug.LogWarning("Text '" + name + "' has no font and draws nothing: give its font " +
                                     "(m_FontSettings.m_Font, for the built-in one {\"builtin\": \"Arial.ttf\"})", this);
                }
                return;
            }
            base.RebuildGeometry();
        }

        bool m_ToldNoFont;

        public void OnFontTextureRebuilt()
        {
            if (this == null)
            {
                FontTextureTracker.UntrackText(this);
                return;
            }
            if (m_FontCallbackMuted)
                return;
            generator.Invalidate();
            if (!IsActive())
                return;
            if (CanvasRebuildRegistry.IsRebuildingGraphics() || CanvasRebuildRegistry.IsRebuildingLayout())
                RebuildGeometry();
            else
                MarkAllDirty();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            generator.Invalidate();
            FontTextureTracker.TrackText(this);
        }

        protected override void OnDisable()
        {
            FontTextureTracker.UntrackText(this);
            base.OnDisable();
        }

        public void OnBeforeSerialize()
        {
        }

        // Font sizes out of range were clamped by the settings record as it was read.
        public void OnAfterDeserialize()
        {
            if (m_FontSettings != null && m_FontSettings.sizesRepaired)
                Debug.LogWarning("Text '" + name + "': stored font sizes outside 0 to " + FontSettings.kLargestStoredSize +
                                 " were clamped.");
        }

        public virtual void MeasureHorizontal()
        {
        }

        public virtual void MeasureVertical()
        {
        }

        public virtual float minimumWidth
        {
            get { return 0f; }
        }

        public virtual float preferredWidth
        {
            get { return layoutGenerator.GetPreferredWidth(m_Text, BuildSettings(Vector2.zero)) / pixelDensity; }
        }

        public virtual float flexWidth
        {
            get { return -1f; }
        }

        public virtual float minimumHeight
        {
            get { return 0f; }
        }

        public virtual float preferredHeight
        {
            get
            {
                Vector2 extents = new Vector2(rectTransform.rect.size.x, 0f);
                return layoutGenerator.GetPreferredHeight(m_Text, BuildSettings(extents)) / pixelDensity;
            }
        }

        public virtual float flexHeight
        {
            get { return -1f; }
        }

        public virtual int hintPriority
        {
            get { return 0; }
        }
    }
}
