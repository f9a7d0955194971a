using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.UI;

namespace TestScripts
{
    // The text graphic, the font texture tracker and the texture image.
    public static class UITextChecks
    {
        static Canvas MakeCanvas(float scaleFactor)
        {
            GameObject go = new GameObject("canvas", typeof(RectTransform));
            Canvas canvas = go.AddComponent<Canvas>();
            canvas.scaleFactor = scaleFactor;
            return canvas;
        }

        static T Add<T>(string name, Canvas canvas, Vector2 size, Vector2 pivot) where T : Component
        {
            GameObject go = new GameObject(name, typeof(RectTransform));
            if (canvas != null)
                go.transform.SetParent(canvas.transform, false);
            go.AddComponent<CanvasRenderer>();
            RectTransform rect = (RectTransform)go.transform;
            rect.pivot = pivot;
            rect.sizeDelta = size;
            return go.AddComponent<T>();
        }

        static Font Dynamic()
        {
            return Font.CreateFromOSFont("DejaVu Sans", 16);
        }

        public static string Density()
        {
            Expect e = new Expect();
            Canvas canvas = MakeCanvas(2f);
            e.Exact("the canvas takes the scale factor", 2f, canvas.scaleFactor);
            Text text = Add<Text>("text", canvas, new Vector2(100, 40), new Vector2(0.5f, 0.5f));
            e.Exact("no font: the canvas's scale", 2f, text.pixelDensity);
            text.font = Dynamic();
            e.Exact("a dynamic font: the canvas's scale", 2f, text.pixelDensity);
            TextGenerationSettings s = text.BuildSettings(new Vector2(100, 40));
            e.Equal("14 is generated at 28", 28, s.fontSize);
            e.Equal("smallest 10 at 20", 20, s.bestFitMinSize);
            e.Equal("largest 40 at 80", 80, s.bestFitMaxSize);
            e.Exact("extents doubled, x", 200.0001f, s.extents.x);
            e.Exact("extents doubled, y", 80.0001f, s.extents.y);
            e.Exact("pivot", 0.5f, s.pivot.y);
            e.True("rich text, no fitting, no bounds update", s.richText && !s.bestFit && !s.updateBounds);
            text.fontSize = 600;
            e.Equal("600 is capped at 1000", 1000, text.BuildSettings(Vector2.zero).fontSize);
            text.fontSize = 14;

            text.text = "ab";
            List<UIVertex> mesh = GraphicMesh.Of(text);
            IList<UIVertex> generated = text.generator.vertices;
            e.True("vertices were generated", mesh.Count > 0 && mesh.Count == generated.Count);
            for (int i = 0; i < mesh.Count && i < generated.Count; ++i)
            {
                e.Exact("halved x " + i, generated[i].position.x * 0.5f, mesh[i].position.x);
                e.Exact("halved y " + i, generated[i].position.y * 0.5f, mesh[i].position.y);
            }

            Text loose = Add<Text>("loose", null, new Vector2(10, 10), Vector2.zero);
            loose.font = Dynamic();
            e.Exact("no canvas: density 1", 1f, loose.pixelDensity);
            Font bitmap = new Font();
            loose.font = bitmap;
            e.False("a font made from nothing is no dynamic font", bitmap.dynamic);
            e.Equal("its sizes stay 0", 0, loose.BuildSettings(Vector2.zero).fontSize);
            return e.Report();
        }

        public static string Anchors()
        {
            Expect e = new Expect();
            float[,] expected = { { 0, 1 }, { 0.5f, 1 }, { 1, 1 }, { 0, 0.5f }, { 0.5f, 0.5f }, { 1, 0.5f }, { 0, 0 }, { 0.5f, 0 }, { 1, 0 } };
            for (int i = 0; i < 9; ++i)
            {
                Vector2 p = Text.AnchorPivot((TextAnchor)i);
                e.Exact("anchor " + i + " x", expected[i, 0], p.x);
                e.Exact("anchor " + i + " y", expected[i, 1], p.y);
            }
            e.Exact("anchor 9", Vector4.zero, (Vector4)Text.AnchorPivot((TextAnchor)9));
            Rect r = new Rect(-10, -20, 100, 50);
            e.Exact("alignment 8: the bottom-right corner", new Vector4(90, -20, 0, 0),
                    (Vector4)Text.SnapReference(r, TextAnchor.LowerRight));
            e.Exact("alignment 4: the top-left corner", new Vector4(-10, 30, 0, 0),
                    (Vector4)Text.SnapReference(r, TextAnchor.MiddleCenter));
            e.Exact("alignment 7: bottom, left", new Vector4(-10, -20, 0, 0),
                    (Vector4)Text.SnapReference(r, TextAnchor.LowerCenter));
            return e.Report();
        }

        public static string Setters()
        {
            Expect e = new Expect();
            Canvas canvas = MakeCanvas(1f);
            Text text = Add<Text>("setters", canvas, new Vector2(100, 40), Vector2.zero);
            GraphicMarks textMarks = new GraphicMarks(text);
            e.Equal("defaults", "14/10/40/True/1", text.fontSize + "/" + text.smallestSize + "/" + text.largestSize + "/" +
                                                     text.richText + "/" + text.lineSpacing);
            textMarks.Clear();
            text.text = null;
            e.Equal("null over empty: nothing", "0/0/0", textMarks.ToString());
            text.text = "abc";
            e.Equal("a new string: vertices and layout", "1/1/0", textMarks.ToString());
            text.text = "abc";
            e.Equal("the same string: nothing", "1/1/0", textMarks.ToString());
            text.text = null;
            e.Equal("null over text: vertices only", "1/2/0", textMarks.ToString());
            e.Equal("and the text is empty", "", text.text);
            text.lineSpacing = 1f;
            e.Equal("the same spacing: nothing", "1/2/0", textMarks.ToString());
            text.lineSpacing = 1.25f;
            text.fontSize = 20;
            text.alignment = TextAnchor.LowerRight;
            text.shrinkToFit = true;
            text.horizontalMode = 1;
            e.Equal("each change: vertices and layout", "6/7/0", textMarks.ToString());
            text.alignment = TextAnchor.LowerRight;
            e.Equal("an equal alignment: nothing", "6/7/0", textMarks.ToString());
            Font font = Dynamic();
            text.font = font;
            e.Equal("a font: everything", "7/8/1", textMarks.ToString());
            text.font = font;
            e.Equal("the same font: nothing", "7/8/1", textMarks.ToString());
            text.shrinkToFit = false;
            text.text = "a longer line of text";
            GraphicMesh.Of(text);
            e.True("no texture anywhere: the white one", text.mainTexture == Texture2D.whiteTexture);
            Material own = new Material(Graphic.defaultGraphicMaterial);
            own.mainTexture = new Texture2D(4, 4);
            text.material = own;
            e.True("the texture of its own material", text.mainTexture == own.mainTexture);
            float wide = text.preferredWidth;
            e.True("a measured preferred width, got " + wide, wide > 0f);
            e.Exact("from the layout generator, unscaled", text.layoutGenerator.GetPreferredWidth(text.text,
                    text.BuildSettings(Vector2.zero)), wide);
            e.Exact("flexible", -2f, text.flexWidth + text.flexHeight);
            int drawn = text.generator.vertexCount;
            e.Exact("the preferred height wraps at the rect's width",
                    text.layoutGenerator.GetPreferredHeight(text.text, text.BuildSettings(new Vector2(100, 0))),
                    text.preferredHeight);
            e.Equal("layout questions leave the drawing generator alone", drawn, text.generator.vertexCount);
            return e.Report();
        }

        static void RaiseRebuilt(Font font)
        {
            typeof(Font).GetMethod("InvokeTextureRebuilt_Internal",
                                   System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static)
                .Invoke(null, new object[] { font });
        }

        public static string Tracker()
        {
            Expect e = new Expect();
            Canvas canvas = MakeCanvas(1f);
            Font first = Dynamic();
            Font second = Dynamic();
            Text a = Add<Text>("a", canvas, new Vector2(100, 40), Vector2.zero);
            GraphicMarks aMarks = new GraphicMarks(a);
            Text b = Add<Text>("b", canvas, new Vector2(100, 40), Vector2.zero);
            GraphicMarks bMarks = new GraphicMarks(b);
            a.font = first;
            FontTextureTracker.TrackText(a);
            aMarks.Clear();
            RaiseRebuilt(first);
            e.Equal("tracked twice, told once", 1, aMarks.material);

            b.font = second;
            aMarks.Clear();
            bMarks.Clear();
            RaiseRebuilt(first);
            e.Equal("two fonts tracked: the first font's text is told twice", 2, aMarks.material);
            e.Equal("the other font's text not at all", 0, bMarks.material);

            b.enabled = false;
            bMarks.Clear();
            RaiseRebuilt(second);
            e.Equal("a disabled text is untracked", 0, bMarks.material);
            FontTextureTracker.UntrackText(b);
            Text loose = Add<Text>("loose", canvas, new Vector2(10, 10), Vector2.zero);
            GraphicMarks looseMarks = new GraphicMarks(loose);
            loose.font = new Font();
            FontTextureTracker.UntrackText(loose);
            FontTextureTracker.UntrackText(loose);
            looseMarks.Clear();
            RaiseRebuilt(loose.font);
            e.Equal("an untracked text is not told", 0, looseMarks.material);

            // A destroyed text leaves the list while it is told; the texts after it are still told.
            Text c = Add<Text>("c", canvas, new Vector2(100, 40), Vector2.zero);
            GraphicMarks cMarks = new GraphicMarks(c);
            c.font = first;
            Object.DestroyImmediate(a.gameObject);
            cMarks.Clear();
            RaiseRebuilt(first);
            e.Equal("the text after a destroyed one is told, once per font tracked", 3, cMarks.material);
            return e.Report();
        }

        public static string TextureImages()
        {
            Expect e = new Expect();
            Canvas canvas = MakeCanvas(1f);
            TextureImage image = Add<TextureImage>("texture", canvas, new Vector2(102, 64), Vector2.zero);
            GraphicMarks imageMarks = new GraphicMarks(image);
            e.Equal("the whole texture by default", new Rect(0, 0, 1, 1), image.textureRect);
            e.True("without a texture the white one", image.mainTexture == Texture2D.whiteTexture);
            List<UIVertex> mesh = GraphicMesh.Of(image);
            e.Equal("one quad", 4, mesh.Count);
            e.Exact("over the whole rect", new Vector4(102, 64, 0, 0), (Vector4)mesh[2].position);

            Texture2D texture = new Texture2D(101, 64);
            imageMarks.Clear();
            image.texture = texture;
            e.Equal("a texture: vertices and material", "1/1", imageMarks.vertices + "/" + imageMarks.material);
            image.texture = texture;
            e.Equal("the same texture: nothing", "1/1", imageMarks.vertices + "/" + imageMarks.material);
            mesh = GraphicMesh.Of(image);
            e.Near("101 of 102: the quad stops short", 101f, mesh[2].position.x, 1e-4f);
            e.Exact("even height: all of it", 64f, mesh[2].position.y);
            e.Exact("uv order: top-left", new Vector4(0, 1, 0, 0), (Vector4)mesh[1].uv0);
            e.Exact("uv order: bottom-right", new Vector4(1, 0, 0, 0), (Vector4)mesh[3].uv0);

            image.textureRect = new Rect(0.25f, 0.5f, 0.5f, 0.5f);
            e.Equal("a new rect: vertices only", "2/1", imageMarks.vertices + "/" + imageMarks.material);
            image.textureRect = new Rect(0.25f, 0.5f, 0.5f, 0.5f);
            e.Equal("the same rect: nothing", "2/1", imageMarks.vertices + "/" + imageMarks.material);
            mesh = GraphicMesh.Of(image);
            e.Exact("uv from the rect", new Vector4(0.75f, 1f, 0, 0), (Vector4)mesh[2].uv0);
            image.rectTransform.pivot = new Vector2(0.5f, 0.5f);
            mesh = GraphicMesh.Of(image);
            e.Exact("relative to the pivot", new Vector4(-51, -32, 0, 0), (Vector4)mesh[0].position);

            RectTransform rect = image.rectTransform;
            rect.anchorMin = new Vector2(0.1f, 0.2f);
            rect.anchorMax = new Vector2(0.9f, 0.8f);
            image.MatchNativeSize();
            e.Exact("native size rounds half to even", new Vector4(50, 32, 0, 0), (Vector4)rect.sizeDelta);
            e.Exact("anchors closed", (Vector4)rect.anchorMin, (Vector4)rect.anchorMax);

            image.textureRect = new Rect(0, 0, 0, 0);
            mesh = GraphicMesh.Of(image);
            e.True("a rect of nothing: no division by zero", mesh.Count == 4 && !float.IsNaN(mesh[2].position.x));
            return e.Report();
        }
    }
}
