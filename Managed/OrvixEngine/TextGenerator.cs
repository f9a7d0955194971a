using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Lays out text for the UI through a native record; the last generation's
    // text and settings are remembered so an unchanged request costs nothing.
    public sealed class TextGenerator : IDisposable
    {
        internal IntPtr m_NativeGenerator;
        string m_LastText;
        TextGenerationSettings m_LastSettings;
        bool m_Generated;
        bool m_LastResult;
        readonly List<UIVertex> m_VertexCache;
        readonly List<UICharInfo> m_CharacterCache;
        readonly List<UILineInfo> m_LineCache;
        bool m_VertexCacheFilled;
        bool m_CharacterCacheFilled;
        bool m_LineCacheFilled;

        public TextGenerator() : this(50)
        {
        }

        public TextGenerator(int initialCapacity)
        {
            m_VertexCache = new List<UIVertex>((initialCapacity + 1) * 4);
            m_CharacterCache = new List<UICharInfo>(initialCapacity + 1);
            m_LineCache = new List<UILineInfo>(20);
            Init();
        }

        ~TextGenerator()
        {
            ((IDisposable)this).Dispose();
        }

        public void Dispose()
        {
            Dispose_cpp();
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Dispose_cpp();

        public void Invalidate()
        {
            m_Generated = false;
        }

        public bool Populate(string str, TextGenerationSettings settings)
        {
            if (m_Generated && str == m_LastText && settings.Equals(m_LastSettings))
                return m_LastResult;
            return ForcePopulate(str, settings);
        }

        bool ForcePopulate(string str, TextGenerationSettings settings)
        {
            m_LastText = str;
            m_Generated = true;
            m_VertexCacheFilled = false;
            m_CharacterCacheFilled = false;
            m_LineCacheFilled = false;
            m_LastSettings = settings;
            TextGenerationSettings s = ValidateSettings(settings);
            m_LastResult = Populate_Internal(str, s.font, s.color, s.fontSize, s.lineSpacing, s.fontStyle, s.richText,
                                             s.bestFit, s.bestFitMinSize, s.bestFitMaxSize, s.verticalOverflow,
                                             s.horizontalOverflow, s.updateBounds, s.textAnchor, s.extents.x,
                                             s.extents.y, s.pivot.x, s.pivot.y, s.generateOutOfBounds);
            return m_LastResult;
        }

        TextGenerationSettings ValidateSettings(TextGenerationSettings settings)
        {
            if (settings.font != null && settings.font.dynamic)
                return settings;
            if (settings.fontSize != 0 || settings.fontStyle != FontStyle.Normal)
            {
                Debug.LogWarning("Font size and style overrides are only supported for dynamic fonts.");
                settings.fontSize = 0;
                settings.fontStyle = FontStyle.Normal;
            }
            if (settings.bestFit)
            {
                Debug.LogWarning("Best fit is only supported for dynamic fonts.");
                settings.bestFit = false;
            }
            return settings;
        }

        internal bool Populate_Internal(string str, Font font, Color color, int fontSize, float lineSpacing,
                                        FontStyle style, bool richText, bool bestFit, int bestFitMinSize,
                                        int bestFitMaxSize, int verticalOverflow, int horizontalOverflow,
                                        bool updateBounds, TextAnchor anchor, float extentsX, float extentsY,
                                        float pivotX, float pivotY, bool generateOutOfBounds)
        {
            return Populate_Internal_cpp(str, font, color, fontSize, lineSpacing, style, richText, bestFit,
                                         bestFitMinSize, bestFitMaxSize, verticalOverflow, horizontalOverflow,
                                         updateBounds, anchor, extentsX, extentsY, pivotX, pivotY, generateOutOfBounds);
        }

        internal bool Populate_Internal_cpp(string str, Font font, Color color, int fontSize, float lineSpacing,
                                            FontStyle style, bool richText, bool bestFit, int bestFitMinSize,
                                            int bestFitMaxSize, int verticalOverflow, int horizontalOverflow,
                                            bool updateBounds, TextAnchor anchor, float extentsX, float extentsY,
                                            float pivotX, float pivotY, bool generateOutOfBounds)
        {
            return INTERNAL_CALL_Populate_Internal_cpp(this, str, font, ref color, fontSize, lineSpacing, style,
                                                       richText, bestFit, bestFitMinSize, bestFitMaxSize,
                                                       verticalOverflow, horizontalOverflow, updateBounds, anchor,
                                                       extentsX, extentsY, pivotX, pivotY, generateOutOfBounds);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Populate_Internal_cpp(TextGenerator self, string str, Font font, ref Color color,
                                                               int fontSize, float lineSpacing, FontStyle style,
                                                               bool richText, bool bestFit, int bestFitMinSize,
                                                               int bestFitMaxSize, int verticalOverflow,
                                                               int horizontalOverflow, bool updateBounds,
                                                               TextAnchor anchor, float extentsX, float extentsY,
                                                               float pivotX, float pivotY, bool generateOutOfBounds);

        public float GetPreferredWidth(string str, TextGenerationSettings settings)
        {
            settings.horizontalOverflow = 1;
            settings.verticalOverflow = 1;
            settings.updateBounds = true;
            Populate(str, settings);
            return rectExtents.width;
        }

        public float GetPreferredHeight(string str, TextGenerationSettings settings)
        {
            settings.verticalOverflow = 1;
            settings.updateBounds = true;
            Populate(str, settings);
            return rectExtents.height;
        }

        public extern Rect rectExtents { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int vertexCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int characterCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int lineCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int fontSizeUsedForBestFit { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public int visibleCharacterCount
        {
            get
            {
                if (string.IsNullOrEmpty(m_LastText))
                    return 0;
                return Math.Min(m_LastText.Length, Math.Max(0, (vertexCount - 4) / 4));
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void GetVerticesInternal(object vertices);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void GetCharactersInternal(object characters);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void GetLinesInternal(object lines);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern UIVertex[] GetVerticesArray();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern UICharInfo[] GetCharactersArray();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern UILineInfo[] GetLinesArray();

        public void GetVertices(List<UIVertex> vertices)
        {
            GetVerticesInternal(vertices);
        }

        public void GetCharacters(List<UICharInfo> characters)
        {
            GetCharactersInternal(characters);
        }

        public void GetLines(List<UILineInfo> lines)
        {
            GetLinesInternal(lines);
        }

        public IList<UIVertex> vertices
        {
            get
            {
                if (!m_VertexCacheFilled)
                {
                    GetVertices(m_VertexCache);
                    m_VertexCacheFilled = true;
                }
                return m_VertexCache;
            }
        }

        public IList<UICharInfo> characters
        {
            get
            {
                if (!m_CharacterCacheFilled)
                {
                    GetCharacters(m_CharacterCache);
                    m_CharacterCacheFilled = true;
                }
                return m_CharacterCache;
            }
        }

        public IList<UILineInfo> lines
        {
            get
            {
                if (!m_LineCacheFilled)
                {
                    GetLines(m_LineCache);
                    m_LineCacheFilled = true;
                }
                return m_LineCache;
            }
        }
    }
}
