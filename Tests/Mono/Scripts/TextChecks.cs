using System;
using System.Collections.Generic;
using OrvixEngine;

namespace TestScripts
{
    // Scripts using fonts and the UI text generator. Each group returns its
    // failed expectations.
    public static class TextChecks
    {
        static string MessageOf(Action action)
        {
            try
            {
                action();
            }
            catch (Exception exception)
            {
                return exception.GetType().Name + ": " + exception.Message;
            }
            return "nothing raised";
        }

        static TextGenerationSettings Settings(Font font)
        {
            TextGenerationSettings settings = new TextGenerationSettings();
            settings.font = font;
            settings.color = Color.white;
            settings.lineSpacing = 1;
            settings.extents = new Vector2(500, 200);
            settings.pivot = new Vector2(0, 1);
            return settings;
        }

        // A dynamic font over an OS font renders requested glyphs on demand.
        public static string DynamicFont()
        {
            Expect e = new Expect();
            Font font = Font.CreateFromOSFont("DejaVu Sans", 16);
            e.True("dynamic", font.dynamic);
            e.Equal("size", 16, font.fontSize);
            CharacterInfo info;
            e.False("not requested yet", font.GetCharacterInfo('W', out info, 16));
            font.RequestCharactersInTexture("Wa", 16);
            e.True("requested", font.GetCharacterInfo('W', out info, 16));
            e.Equal("index", (int)'W', info.index);
            e.True("an advance", info.advance > 0);
            e.True("a glyph height", info.glyphHeight > 0);
            e.True("the ascent is filled", info.maxY > 0);
            e.Equal("vertices of two characters", 12, Font.GetMaxVertexCount("ab"));
            e.Equal("names", "DejaVu Sans", font.fontNames[0]);
            return e.Report();
        }

        // A flipped glyph swaps the two corners off the rising diagonal.
        public static string FlippedCorners()
        {
            Expect e = new Expect();
            CharacterInfo info = new CharacterInfo();
            info.uv = new Rect(0.25f, 0.5f, 0.125f, 0.25f);
            info.flipped = true;
            e.Equal("bottom left", new Vector2(0.25f, 0.5f), info.uvBottomLeft);
            e.Equal("bottom right", new Vector2(0.25f, 0.75f), info.uvBottomRight);
            e.Equal("top left", new Vector2(0.375f, 0.5f), info.uvTopLeft);
            e.Equal("top right", new Vector2(0.375f, 0.75f), info.uvTopRight);
            return e.Report();
        }

        // Generation, the results in lists and arrays, and the failures.
        public static string Generator()
        {
            Expect e = new Expect();
            Font font = Font.CreateFromOSFont("DejaVu Sans", 16);
            TextGenerator generator = new TextGenerator();
            e.True("populated", generator.Populate("ab\nc", Settings(font)));
            e.Equal("character records", 5, generator.characterCount);
            e.Equal("lines", 2, generator.lineCount);
            e.Equal("visible characters", 4, generator.visibleCharacterCount);
            e.Equal("vertex array", generator.vertexCount, generator.GetVerticesArray().Length);
            List<UILineInfo> lines = new List<UILineInfo>();
            generator.GetLines(lines);
            e.Equal("line list", 2, lines.Count);
            e.Equal("second line start", 3, lines[1].firstCharacterIndex);
            e.True("line height", lines[0].height > 0);
            IList<UICharInfo> characters = generator.characters;
            e.True("caret moves right", characters[1].cursorPosition.x > characters[0].cursorPosition.x);
            e.True("second line is lower", characters[3].cursorPosition.y < characters[0].cursorPosition.y);
            e.Equal("null list", "ArgumentException: The results list cannot be null",
                    MessageOf(() => generator.GetVertices(null)));

            e.False("no font", generator.Populate("ab", Settings(null)));
            e.Equal("no vertices without a font", 0, generator.vertexCount);
            e.Equal("an empty array without a font", 0, generator.GetCharactersArray().Length);
            List<UIVertex> vertexList = new List<UIVertex>();
            generator.GetVertices(vertexList);
            e.Equal("an empty vertex list without a font", 0, vertexList.Count);
            generator.GetLines(lines);
            e.Equal("an empty line list without a font", 0, lines.Count);
            e.Equal("no cached characters without a font", 0, generator.characters.Count);

            generator.Dispose();
            generator.Dispose();
            e.Equal("disposed", "NullReferenceException: GetRef", MessageOf(() => { int n = generator.vertexCount; }));
            e.Equal("disposed list", "NullReferenceException: GetRef",
                    MessageOf(() => generator.GetLines(new List<UILineInfo>())));
            return e.Report();
        }

        static object FieldOf(TextGenerator generator, string name)
        {
            return typeof(TextGenerator).GetField(name, System.Reflection.BindingFlags.NonPublic |
                                                        System.Reflection.BindingFlags.Instance).GetValue(generator);
        }

        static void SetLastText(TextGenerator generator, string text)
        {
            typeof(TextGenerator).GetField("m_LastText", System.Reflection.BindingFlags.NonPublic |
                                                         System.Reflection.BindingFlags.Instance).SetValue(generator, text);
        }

        // The lists' first capacities, the visible characters of the last text,
        // and the cache that keeps an unchanged request away from the native side.
        public static string Caching()
        {
            Expect e = new Expect();
            TextGenerator fresh = new TextGenerator();
            e.Equal("vertex capacity", 204, ((List<UIVertex>)FieldOf(fresh, "m_VertexCache")).Capacity);
            e.Equal("character capacity", 51, ((List<UICharInfo>)FieldOf(fresh, "m_CharacterCache")).Capacity);
            e.Equal("line capacity", 20, ((List<UILineInfo>)FieldOf(fresh, "m_LineCache")).Capacity);
            e.Equal("no text: nothing visible", 0, fresh.visibleCharacterCount);
            e.Equal("vertices of no text", 4, Font.GetMaxVertexCount(""));
            e.Equal("vertices of two characters", 12, Font.GetMaxVertexCount("ab"));

            Font font = Font.CreateFromOSFont("DejaVu Sans", 16);
            TextGenerator generator = new TextGenerator();
            generator.Populate("abc", Settings(font));
            e.Equal("16 vertices", 16, generator.vertexCount);
            e.Equal("three visible of 16 vertices", 3, generator.visibleCharacterCount);
            generator.Populate("ab", Settings(font));
            e.Equal("12 vertices", 12, generator.vertexCount);
            SetLastText(generator, "abc");
            e.Equal("two visible of 12 vertices", 2, generator.visibleCharacterCount);
            generator.Populate("", Settings(font));
            SetLastText(generator, "abc");
            e.True("fewer than 8 vertices", generator.vertexCount < 8);
            e.Equal("none visible of fewer than 8 vertices", 0, generator.visibleCharacterCount);
            generator.Populate("ab", Settings(null));
            SetLastText(generator, "abc");
            e.Equal("none visible of no vertices", 0, generator.visibleCharacterCount);

            // Without a native record every native call raises: what returns
            // without raising did not reach the native side.
            TextGenerator cached = new TextGenerator();
            TextGenerationSettings settings = Settings(font);
            e.True("populated", cached.Populate("abc", settings));
            cached.Dispose();
            e.Equal("the same input again", "nothing raised", MessageOf(() => e.True("cached result", cached.Populate("abc", settings))));
            TextGenerationSettings outOfBounds = settings;
            outOfBounds.generateOutOfBounds = true;
            e.Equal("a flag outside the comparison", "nothing raised", MessageOf(() => cached.Populate("abc", outOfBounds)));
            e.Equal("another text", "NullReferenceException: GetRef", MessageOf(() => cached.Populate("abd", settings)));
            e.Equal("after an invalidation", "NullReferenceException: GetRef", MessageOf(() =>
            {
                cached.Invalidate();
                cached.Populate("abd", settings);
            }));
            e.True("the handle is cleared on disposal", (IntPtr)FieldOf(cached, "m_NativeGenerator") == IntPtr.Zero);
            return e.Report();
        }

        // Best fit picks the largest size between the bounds that fits.
        public static string BestFit()
        {
            Expect e = new Expect();
            Font font = Font.CreateFromOSFont("DejaVu Sans", 16);
            TextGenerator generator = new TextGenerator();
            TextGenerationSettings settings = Settings(font);
            settings.bestFit = true;
            settings.bestFitMinSize = 10;
            settings.bestFitMaxSize = 40;
            settings.extents = new Vector2(500, 2);
            generator.Populate("a", settings);
            e.Equal("nothing fits: the requested size", 16, generator.fontSizeUsedForBestFit);
            settings.extents = new Vector2(500, 1000);
            generator.Populate("a", settings);
            e.Equal("everything fits: the largest", 40, generator.fontSizeUsedForBestFit);
            return e.Report();
        }

        // Preferred sizes come from the laid-out text: positive, and growing
        // with the string and with the font size.
        public static string PreferredSize()
        {
            Expect e = new Expect();
            Font font = Font.CreateFromOSFont("DejaVu Sans", 16);
            TextGenerator generator = new TextGenerator();
            TextGenerationSettings small = Settings(font);
            small.fontSize = 16;
            TextGenerationSettings large = small;
            large.fontSize = 32;
            float shortWidth = generator.GetPreferredWidth("Hello", small);
            float shortHeight = generator.GetPreferredHeight("Hello", small);
            float longWidth = generator.GetPreferredWidth("Hello, world", small);
            float largeWidth = generator.GetPreferredWidth("Hello", large);
            float largeHeight = generator.GetPreferredHeight("Hello", large);
            e.True("a positive width, got " + shortWidth, shortWidth > 0);
            e.True("a positive height, got " + shortHeight, shortHeight > 0);
            e.True("a longer string is wider: " + shortWidth + " < " + longWidth, longWidth > shortWidth);
            e.True("a larger size is wider: " + shortWidth + " < " + largeWidth, largeWidth > shortWidth);
            e.True("a larger size is taller: " + shortHeight + " < " + largeHeight, largeHeight > shortHeight);
            e.True("no wider than a line of sixteen-pixel cells", shortWidth < 5 * 16);

            // The width ignores wrapping; the height wraps at the given width.
            TextGenerationSettings narrow = small;
            narrow.extents = new Vector2(40, 0);
            float unwrapped = generator.GetPreferredWidth("Hello, world", narrow);
            float wrapped = generator.GetPreferredHeight("Hello, world", narrow);
            e.Exact("the width is the unwrapped one", longWidth, unwrapped);
            e.True("the wrapped text is taller: " + shortHeight + " < " + wrapped, wrapped > shortHeight);
            return e.Report();
        }


        // The text mesh's properties round-trip; colours clamp to bytes.
        public static string TextMeshProperties()
        {
            Expect e = new Expect();
            GameObject go = new GameObject("Label");
            TextMesh text = go.AddComponent<TextMesh>();
            text.font = Font.CreateFromOSFont("DejaVu Sans", 16);
            text.text = "name plate";
            text.characterSize = 0.1f;
            text.anchor = TextAnchor.MiddleCenter;
            text.alignment = TextAlignment.Center;
            text.color = new Color(1.2f, -0.1f, 0.5f, 1);
            e.Equal("text", "name plate", text.text);
            e.Exact("character size", 0.1f, text.characterSize);
            e.Equal("anchor", TextAnchor.MiddleCenter, text.anchor);
            e.Equal("alignment", TextAlignment.Center, text.alignment);
            e.Exact("red clamps to 1", 1, text.color.r);
            e.Exact("green clamps to 0", 0, text.color.g);
            e.Exact("blue rounds to a byte", 128 / 255.0f, text.color.b);
            e.Equal("font", "DejaVu Sans", text.font.name);
            OrvixEngine.Object.DestroyImmediate(go);
            e.Throws<NullReferenceException>("a destroyed text mesh", () => { string t = text.text; });
            return e.Report();
        }

        // A full glyph texture is rebuilt once; scripts hear of it through the
        // static event first, then the font's own callback.
        public static string TextureRebuilt()
        {
            Expect e = new Expect();
            Font font = Font.CreateFromOSFont("DejaVu Sans", 16);
            string heard = "";
            Action<Font> handler = f => { heard += f == font ? "event " : "other "; };
            Font.textureRebuilt += handler;
            font.textureRebuildCallback = () => { heard += "callback "; };
            font.RequestCharactersInTexture("ab", 16);
            e.Equal("plain packing", "", heard);
            string all = "";
            for (char c = '!'; c < '\u007f'; ++c)
                all += c;
            font.RequestCharactersInTexture(all, 64);
            Font.textureRebuilt -= handler;
            e.Equal("one rebuild", "event callback ", heard);
            return e.Report();
        }

        // GUI text properties are stored as given; colours clamp to bytes.
        public static string GUITextProperties()
        {
            Expect e = new Expect();
            GameObject go = new GameObject("Title");
            GUIText text = go.AddComponent<GUIText>();
            text.text = "Battle";
            text.anchor = TextAnchor.UpperCenter;
            text.alignment = TextAlignment.Center;
            text.fontSize = 24;
            text.pixelOffset = new Vector2(3, -2);
            text.color = new Color(1.2f, -0.1f, 0.5f, 1);
            e.Equal("text", "Battle", text.text);
            e.Equal("anchor", TextAnchor.UpperCenter, text.anchor);
            e.Equal("alignment", TextAlignment.Center, text.alignment);
            e.Equal("font size", 24, text.fontSize);
            e.Exact("pixel offset x", 3, text.pixelOffset.x);
            e.Exact("pixel offset y", -2, text.pixelOffset.y);
            e.Exact("red clamps to 1", 1, text.color.r);
            e.Exact("green clamps to 0", 0, text.color.g);
            e.Exact("blue rounds to a byte", 128 / 255.0f, text.color.b);
            Font font = Font.CreateFromOSFont("DejaVu Sans", 16);
            text.font = font;
            e.True("the font set", text.font == font);
            Material first = text.material;
            e.True("a material", first != null);
            e.True("the same instance again", text.material == first);
            OrvixEngine.Object.DestroyImmediate(go);
            e.Throws<NullReferenceException>("a destroyed GUI text", () => { string t = text.text; });
            return e.Report();
        }
    }
}
