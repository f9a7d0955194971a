using System.Collections.Generic;
using System.Reflection;
using OrvixEngine;
using OrvixEngine.UI;

namespace TestScripts
{
    // Counts the rebuild requests of one graphic: layout/vertices/material.
    public sealed class GraphicMarks
    {
        public int layout, vertices, material;

        public GraphicMarks(Graphic graphic)
        {
            graphic.AddLayoutDirtyListener(() => ++layout);
            graphic.AddVerticesDirtyListener(() => ++vertices);
            graphic.AddMaterialDirtyListener(() => ++material);
        }

        public void Clear()
        {
            layout = vertices = material = 0;
        }

        public override string ToString()
        {
            return layout + "/" + vertices + "/" + material;
        }
    }

    // A graphic's mesh as its rebuild fills it.
    public static class GraphicMesh
    {
        static readonly MethodInfo s_Fill =
            typeof(Graphic).GetMethod("FillVertices", BindingFlags.NonPublic | BindingFlags.Instance);

        public static List<UIVertex> Of(Graphic graphic)
        {
            List<UIVertex> vertices = new List<UIVertex>();
            s_Fill.Invoke(graphic, new object[] { vertices });
            return vertices;
        }
    }

    // The image component: properties, sizes, meshes through the component,
    // stored values and the alpha hit test.
    public static class ImageChecks
    {
        static GameObject s_Canvas;

        static Sprite MakeSprite(int width, int height, float pixelsPerUnit, Vector4 border)
        {
            Texture2D texture = new Texture2D(256, 128);
            return Sprite.Create(texture, new Rect(0, 0, width, height), new Vector2(0.5f, 0.5f), pixelsPerUnit, 0,
                                 SpriteMeshType.FullRect, border);
        }

        // An image of `size` under an overlay canvas, pivot at its lower-left corner.
        static Image MakeImage(string name, Vector2 size, bool underCanvas)
        {
            if (underCanvas && s_Canvas == null)
            {
                s_Canvas = new GameObject("canvas", typeof(RectTransform));
                s_Canvas.AddComponent<Canvas>();
            }
            GameObject go = new GameObject(name, typeof(RectTransform));
            if (underCanvas)
                go.transform.SetParent(s_Canvas.transform, false);
            go.AddComponent<CanvasRenderer>();
            RectTransform rect = (RectTransform)go.transform;
            rect.pivot = Vector2.zero;
            rect.sizeDelta = size;
            return go.AddComponent<Image>();
        }

        static void Point(Expect e, string what, Vector2 expected, Vector3 actual)
        {
            e.Exact(what + ".x", expected.x, actual.x);
            e.Exact(what + ".y", expected.y, actual.y);
        }

        public static string Properties()
        {
            Expect e = new Expect();
            Image image = MakeImage("properties", new Vector2(100, 50), true);
            GraphicMarks imageMarks = new GraphicMarks(image);
            e.Equal("defaults: stretch", ImageDrawMode.Stretch, image.drawMode);
            e.Equal("defaults: radial full", ImageFillStyle.RadialFull, image.fillStyle);
            e.True("defaults: centre and clockwise", image.drawCenter && image.radialClockwise && !image.keepAspect);
            e.Exact("defaults: whole fill", 1f, image.fillFraction);
            e.Exact("defaults: hit test off", 1f, image.hitAlphaThreshold);
            e.True("without a sprite the white texture", image.mainTexture == Texture2D.whiteTexture);
            e.False("without a sprite no border", image.hasBorder);

            imageMarks.Clear();
            image.fillFraction = 1.7f;
            e.Exact("1.7 stores 1", 1f, image.fillFraction);
            e.Equal("storing the value it had marks nothing", "0/0/0", imageMarks.ToString());
            image.fillFraction = -2f;
            e.Exact("-2 stores 0", 0f, image.fillFraction);
            image.fillFraction = 0f;
            e.Equal("one vertex mark for one change", "0/1/0", imageMarks.ToString());

            image.fillStart = 3;
            image.fillStyle = ImageFillStyle.Horizontal;
            e.Equal("a new fill style restarts the fill", 0, image.fillStart);
            image.fillStart = 1;
            image.fillStyle = ImageFillStyle.Horizontal;
            e.Equal("the same fill style leaves the start", 1, image.fillStart);
            image.fillStart = 9;
            e.Equal("the property stores any start", 9, image.fillStart);

            Sprite s = MakeSprite(40, 40, 100, new Vector4(10, 10, 10, 10));
            imageMarks.Clear();
            image.sprite = s;
            e.Equal("a new sprite marks everything once", "1/1/1", imageMarks.ToString());
            image.sprite = s;
            e.Equal("the same sprite marks nothing", "1/1/1", imageMarks.ToString());
            e.True("a bordered sprite", image.hasBorder);
            e.True("its texture", image.mainTexture == s.texture);

            e.True("the override getter reads the sprite", image.overrideSprite == s);
            Sprite other = MakeSprite(20, 20, 50, Vector4.zero);
            image.overrideSprite = other;
            e.True("then the override", image.overrideSprite == other);
            e.True("the sprite field stays", image.sprite == s);
            e.False("the override has no border", image.hasBorder);
            e.Exact("pixels per unit from the sprite field, not the override",
                    100f / image.canvas.referencePixelsPerUnit, image.pixelsPerUnit);
            image.overrideSprite = null;
            e.True("cleared override: the sprite again", image.overrideSprite == s);
            image.hitAlphaThreshold = 0.25f;
            e.Exact("a plain store", 0.25f, image.hitAlphaThreshold);
            return e.Report();
        }

        public static string Sizes()
        {
            Expect e = new Expect();
            Image image = MakeImage("sizes", new Vector2(10, 10), true);
            GraphicMarks imageMarks = new GraphicMarks(image);
            e.Exact("no sprite: preferred width 0", 0f, image.preferredWidth);
            e.Exact("no sprite: preferred height 0", 0f, image.preferredHeight);
            e.Exact("flexible width", -1f, image.flexWidth);
            e.Exact("flexible height", -1f, image.flexHeight);
            e.Exact("minimum", 0f, image.minimumWidth + image.minimumHeight);
            e.Equal("priority", 0, image.hintPriority);
            image.MatchNativeSize();
            e.Exact("no sprite: native size does nothing", new Vector4(10, 10, 0, 0), (Vector4)image.rectTransform.sizeDelta);

            float reference = image.canvas.referencePixelsPerUnit;
            image.sprite = MakeSprite(200, 100, reference, new Vector4(3, 4, 5, 6));
            RectTransform rect = image.rectTransform;
            rect.anchorMin = new Vector2(0.25f, 0.5f);
            rect.anchorMax = new Vector2(0.75f, 1f);
            imageMarks.Clear();
            image.MatchNativeSize();
            e.Exact("native size", new Vector4(200, 100, 0, 0), (Vector4)rect.sizeDelta);
            e.Exact("anchors closed", (Vector4)rect.anchorMin, (Vector4)rect.anchorMax);
            e.Equal("and everything marked", 1, imageMarks.material);
            e.Exact("preferred width of a stretched sprite", 200f, image.preferredWidth);
            e.Exact("preferred height", 100f, image.preferredHeight);
            image.drawMode = ImageDrawMode.Sliced;
            e.Exact("sliced: the border's width", 8f, image.preferredWidth);
            e.Exact("sliced: the border's height", 10f, image.preferredHeight);
            image.drawMode = ImageDrawMode.Tiled;
            e.Exact("tiled as sliced", 8f, image.preferredWidth);
            return e.Report();
        }

        public static string Meshes()
        {
            Expect e = new Expect();
            Image image = MakeImage("meshes", new Vector2(100, 50), true);
            float reference = image.canvas.referencePixelsPerUnit;
            List<UIVertex> mesh = GraphicMesh.Of(image);
            e.Equal("no sprite: the plain quad", 4, mesh.Count);
            Point(e, "plain quad corner", new Vector2(100, 50), mesh[2].position);
            e.Exact("plain quad uv", new Vector4(1, 1, 0, 0), (Vector4)mesh[2].uv0);

            image.color = new Color(1, 0, 0, 0.5f);
            image.sprite = MakeSprite(40, 40, reference, new Vector4(10, 10, 10, 10));
            image.drawMode = ImageDrawMode.Sliced;
            mesh = GraphicMesh.Of(image);
            e.Equal("sliced: nine quads", 36, mesh.Count);
            if (mesh.Count == 36)
            {
                Point(e, "first cell", new Vector2(10, 10), mesh[2].position);
                Point(e, "centre cell from", new Vector2(10, 10), mesh[16].position);
                Point(e, "centre cell to", new Vector2(90, 40), mesh[18].position);
                e.Equal("the graphic's colour", new Color32(255, 0, 0, 127), mesh[0].color);
                e.Exact("inner u of the sprite", 10f / 256f, mesh[2].uv0.x);
            }
            image.drawCenter = false;
            e.Equal("without the centre", 32, GraphicMesh.Of(image).Count);
            image.drawMode = ImageDrawMode.Tiled;
            e.True("tiled: border cells and tiles", GraphicMesh.Of(image).Count > 32);
            image.drawMode = (ImageDrawMode)7;
            e.Equal("an unknown draw mode draws nothing", 0, GraphicMesh.Of(image).Count);
            image.drawMode = ImageDrawMode.Filled;
            image.fillFraction = 0.0005f;
            e.Equal("filled 0.0005: nothing", 0, GraphicMesh.Of(image).Count);
            image.fillStyle = ImageFillStyle.Horizontal;
            image.fillFraction = 0.25f;
            mesh = GraphicMesh.Of(image);
            Point(e, "filled a quarter from the left", new Vector2(25, 50), mesh[2].position);

            Image wide = MakeImage("aspect", new Vector2(100, 100), true);
            wide.rectTransform.pivot = new Vector2(0.5f, 0.5f);
            wide.sprite = MakeSprite(200, 100, reference, Vector4.zero);
            wide.keepAspect = true;
            mesh = GraphicMesh.Of(wide);
            Point(e, "keep aspect: from", new Vector2(-50, -25), mesh[0].position);
            Point(e, "keep aspect: to", new Vector2(50, 25), mesh[2].position);
            wide.drawMode = ImageDrawMode.Sliced;
            mesh = GraphicMesh.Of(wide);
            e.Equal("sliced without a border: one quad", 4, mesh.Count);
            Point(e, "which ignores keep aspect", new Vector2(-50, -50), mesh[0].position);
            return e.Report();
        }

        static void SetStored(Image image, string field, object value)
        {
            typeof(Image).GetField(field, BindingFlags.NonPublic | BindingFlags.Instance).SetValue(image, value);
        }

        // A graphic added alone brings the canvas renderer it draws through.
        public static string AddedWithoutItsRenderer()
        {
            Expect e = new Expect();
            GameObject root = new GameObject("alone canvas", typeof(RectTransform));
            root.AddComponent<Canvas>();
            GameObject go = new GameObject("alone", typeof(RectTransform));
            go.transform.SetParent(root.transform, false);
            Image image = go.AddComponent<Image>();
            e.True("a canvas renderer was added", go.GetComponent<CanvasRenderer>() != null);
            e.True("the image draws through it", image.canvasRenderer == go.GetComponent<CanvasRenderer>());
            Canvas.ForceUpdateCanvases();
            e.True("the rebuild reached the renderer",
                   image.canvasRenderer.GetMaterial() == Graphic.defaultGraphicMaterial);
            Object.DestroyImmediate(root);
            return e.Report();
        }

        public static string Repairs()
        {
            Expect e = new Expect();
            Image image = MakeImage("repaired", new Vector2(10, 10), false);
            // style, stored start, start after reading
            int[,] cases = { { 1, 2, 0 }, { 0, 1, 1 }, { 2, 3, 3 }, { 3, 4, 0 }, { 4, -1, 0 }, { 0, 4, 0 }, { 4, 3, 3 } };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                SetStored(image, "m_FillStyle", (ImageFillStyle)cases[i, 0]);
                SetStored(image, "m_FillStart", cases[i, 1]);
                image.OnAfterDeserialize();
                e.Equal("style " + cases[i, 0] + " start " + cases[i, 1], cases[i, 2], image.fillStart);
            }
            float[,] fractions = { { 1.5f, 1f }, { -0.5f, 0f }, { 0.25f, 0.25f }, { float.NaN, 1f } };
            for (int i = 0; i < fractions.GetLength(0); ++i)
            {
                SetStored(image, "m_FillFraction", fractions[i, 0]);
                image.OnAfterDeserialize();
                e.Exact("fraction " + fractions[i, 0], fractions[i, 1], image.fillFraction);
            }
            return e.Report();
        }

        // A 64 x 64 texture, clear but for the opaque columns [from, to).
        static Texture2D Columns(int from, int to)
        {
            Texture2D texture = new Texture2D(64, 64, TextureFormat.RGBA32, false);
            Color32[] pixels = new Color32[64 * 64];
            for (int i = 0; i < pixels.Length; ++i)
            {
                int x = i % 64;
                pixels[i] = new Color32(255, 255, 255, (byte)(x >= from && x < to ? 255 : 0));
            }
            texture.SetPixels32(pixels);
            texture.Apply(false);
            return texture;
        }

        // An image whose lower-left corner is at screen pixel (200, 200).
        static Image HitImage(string name, Vector2 size, Sprite sprite)
        {
            Image image = MakeImage(name, size, false);
            image.transform.position = new Vector3(200, 200, 0);
            image.sprite = sprite;
            return image;
        }

        public static string HitTest()
        {
            Expect e = new Expect();
            Image bare = HitImage("bare", new Vector2(100, 40), null);
            e.True("threshold 1: a hit", bare.IsRaycastLocationValid(new Vector2(230, 210), null));
            bare.hitAlphaThreshold = 0.5f;
            e.True("no sprite: a hit", bare.IsRaycastLocationValid(new Vector2(230, 210), null));

            // Left half clear, right half opaque: the stretched centre of 128 samples u 0.5.
            Sprite halves = Sprite.Create(Columns(32, 64), new Rect(0, 0, 64, 64), new Vector2(0.5f, 0.5f), 100f, 0,
                                          SpriteMeshType.FullRect);
            Image stretched = HitImage("stretched", new Vector2(128, 128), halves);
            stretched.rectTransform.pivot = new Vector2(0.5f, 0.5f);
            stretched.hitAlphaThreshold = 0.5f;
            e.False("over the clear half", stretched.IsRaycastLocationValid(new Vector2(200 - 32, 200), null));
            e.True("over the opaque half", stretched.IsRaycastLocationValid(new Vector2(200 + 32, 200), null));
            stretched.hitAlphaThreshold = 1.5f;
            e.True("a threshold above 1 is off", stretched.IsRaycastLocationValid(new Vector2(200 - 32, 200), null));
            stretched.hitAlphaThreshold = 0f;
            e.True("threshold 0: every readable point", stretched.IsRaycastLocationValid(new Vector2(200 - 32, 200), null));

            // Sprite 40 wide, border 10; opaque columns 14 to 16. Local x 30 of a
            // 100-wide rect maps to 15 when sliced, 12 stretched and 10 tiled.
            Sprite bordered = Sprite.Create(Columns(14, 17), new Rect(0, 0, 40, 40), new Vector2(0.5f, 0.5f), 100f, 0,
                                            SpriteMeshType.FullRect, new Vector4(10, 10, 10, 10));
            Image cells = HitImage("cells", new Vector2(100, 40), null);
            cells.overrideSprite = bordered;
            cells.hitAlphaThreshold = 0.5f;
            Vector2 point = new Vector2(230, 210);
            cells.drawMode = ImageDrawMode.Sliced;
            e.True("sliced: the override sprite's column 15", cells.IsRaycastLocationValid(point, null));
            cells.drawMode = ImageDrawMode.Stretch;
            e.False("stretched: column 12", cells.IsRaycastLocationValid(point, null));
            cells.drawMode = ImageDrawMode.Tiled;
            e.False("tiled: column 10", cells.IsRaycastLocationValid(point, null));

            Texture2D locked = Columns(0, 0);
            locked.Apply(false, true);
            Image unreadable = HitImage("unreadable", new Vector2(64, 64),
                                              Sprite.Create(locked, new Rect(0, 0, 64, 64), new Vector2(0.5f, 0.5f)));
            unreadable.hitAlphaThreshold = 0.5f;
            e.True("an unreadable texture counts as a hit", unreadable.IsRaycastLocationValid(new Vector2(210, 210), null));
            return e.Report();
        }

        // A sprite of 16 x 16 pixels, red in its 4-pixel border and green
        // inside, sliced over 48 x 32 at the centre of an overlay canvas.
        public static string SlicedOnOverlay()
        {
            Expect e = new Expect();
            Texture2D texture = new Texture2D(16, 16, TextureFormat.RGBA32, false);
            Color32[] pixels = new Color32[16 * 16];
            for (int i = 0; i < pixels.Length; ++i)
            {
                int x = i % 16, y = i / 16;
                bool border = x < 4 || x >= 12 || y < 4 || y >= 12;
                pixels[i] = border ? new Color32(255, 0, 0, 255) : new Color32(0, 255, 0, 255);
            }
            texture.SetPixels32(pixels);
            texture.Apply(false);
            Sprite sprite = Sprite.Create(texture, new Rect(0, 0, 16, 16), new Vector2(0.5f, 0.5f), 100f, 0,
                                          SpriteMeshType.FullRect, new Vector4(4, 4, 4, 4));

            GameObject root = new GameObject("overlay", typeof(RectTransform));
            Canvas canvas = root.AddComponent<Canvas>();
            canvas.renderMode = RenderMode.ScreenSpaceOverlay;
            canvas.referencePixelsPerUnit = 100f;
            GameObject go = new GameObject("panel", typeof(RectTransform));
            go.transform.SetParent(root.transform, false);
            go.AddComponent<CanvasRenderer>();
            Image image = go.AddComponent<Image>();
            image.sprite = sprite;
            image.drawMode = ImageDrawMode.Sliced;
            ((RectTransform)go.transform).sizeDelta = new Vector2(48, 32);
            Canvas.ForceUpdateCanvases();
            e.Equal("one sliced mesh", 36, GraphicMesh.Of(image).Count);
            e.True("drawn with the default material", image.canvasRenderer.GetMaterial() == Graphic.defaultGraphicMaterial);
            return e.Report();
        }
    }
}
