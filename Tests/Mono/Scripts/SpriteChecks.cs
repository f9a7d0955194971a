using System;
using OrvixEngine;
using OrvixEngine.Sprites;

namespace TestScripts
{
    // Scripts making sprites and drawing them with sprite renderers. Each
    // group returns its failed expectations; the native test checks the log.
    public static class SpriteChecks
    {
        static Texture2D Sheet()
        {
            return new Texture2D(256, 128);
        }

        public static string Creation()
        {
            Expect e = new Expect();
            e.True("no texture: no sprite", Sprite.Create(null, new Rect(0, 0, 10, 10), new Vector2(0.5f, 0.5f)) == null);
            Texture2D sheet = Sheet();
            Sprite sprite = Sprite.Create(sheet, new Rect(0, 0, 100, 50), new Vector2(0.5f, 0.5f));
            e.True("made", sprite != null);
            if (sprite == null)
                return e.Report();
            e.Exact("100 pixels per unit by default", 100f, sprite.pixelsPerUnit);
            e.Exact("bounds extent", new Vector3(0.5f, 0.25f, 0.1f), sprite.bounds.extents);
            e.Exact("bounds centre", Vector3.zero, sprite.bounds.center);
            e.Equal("rect", new Rect(0, 0, 100, 50), sprite.rect);
            e.Equal("its texture", sheet, sprite.texture);
            e.Equal("pivot in pixels", new Vector2(50, 25), sprite.pivot);
            e.True("a tight mesh by default", sprite.triangles.Length % 3 == 0 && sprite.triangles.Length > 0);
            Sprite quad = Sprite.Create(sheet, new Rect(0, 0, 100, 50), new Vector2(0.5f, 0.5f), 100f, 0,
                                        SpriteMeshType.FullRect);
            e.Equal("a quad", 4, quad.vertices.Length);
            e.Equal("upper right", new Vector2(0.5f, 0.25f), quad.vertices[1]);
            e.Equal("two triangles", 6, quad.triangles.Length);
            e.Equal("the third index", (ushort)2, quad.triangles[2]);
            e.Exact("lower right u", 100f / 256f, quad.uv[3].x);
            e.Exact("upper left v", 50f / 128f, quad.uv[0].y);
            e.False("not packed", sprite.packed);
            e.Equal("an unpacked sprite reports its rectangle", new Rect(0, 0, 100, 50), sprite.textureRect);
            e.Equal("and no offset", Vector2.zero, sprite.textureRectOffset);
            e.Throws<OrvixException>("packing mode of an unpacked sprite", () => { SpritePackingMode m = sprite.packingMode; });
            e.Throws<OrvixException>("packing rotation of an unpacked sprite",
                                     () => { SpritePackingRotation r = sprite.packingRotation; });

            Sprite bordered = Sprite.Create(sheet, new Rect(20, 10, 100, 50), new Vector2(0, 0), 50f, 0,
                                            SpriteMeshType.FullRect, new Vector4(4, 3, 2, 1));
            e.Exact("border", new Vector4(4, 3, 2, 1), bordered.border);
            e.Equal("minimum size", new Vector2(6, 4), DataUtility.GetMinSize(bordered));
            e.Exact("outer uv", new Vector4(20f / 256, 10f / 128, 120f / 256, 60f / 128), DataUtility.GetOuterUV(bordered));
            e.Exact("inner uv", new Vector4(24f / 256, 13f / 128, 118f / 256, 59f / 128), DataUtility.GetInnerUV(bordered));
            e.Exact("padding", Vector4.zero, DataUtility.GetPadding(bordered));
            e.Exact("pivot (0, 0) at 50 per unit", new Vector3(1f, 0.5f, 0f), bordered.bounds.center);

            OrvixEngine.Object.DestroyImmediate(bordered);
            e.Throws<NullReferenceException>("a destroyed sprite", () => { Rect r = bordered.rect; });
            e.Throws<NullReferenceException>("a destroyed sprite's data", () => DataUtility.GetOuterUV(bordered));
            return e.Report();
        }

        public static string Geometry()
        {
            Expect e = new Expect();
            Texture2D sheet = Sheet();
            Sprite quad = Sprite.Create(sheet, new Rect(0, 0, 100, 50), new Vector2(0.5f, 0.5f), 100f, 0,
                                        SpriteMeshType.FullRect);
            quad.name = "Quad";
            quad.OverrideGeometry(new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1) },
                                  new ushort[] { 0, 1, 2 });
            e.Equal("a full-rect sprite keeps its quad", 4, quad.vertices.Length);

            // Below 32 pixels the mesh is a quad, but a tight one.
            Sprite tight = Sprite.Create(sheet, new Rect(0, 0, 31, 64), new Vector2(0.5f, 0.5f));
            tight.name = "Tight";
            Vector2[] four = { new Vector2(0, 0), new Vector2(31, 0), new Vector2(0, 64), new Vector2(31, 64) };
            tight.OverrideGeometry(four, new ushort[] { 0, 1, 2, 2, 1 });
            e.Equal("five indices keep the old mesh", 6, tight.triangles.Length);
            tight.OverrideGeometry(new Vector2[] { new Vector2(0, 0), new Vector2(31, 0), new Vector2(31, 64) },
                                   new ushort[] { 0, 1, 2 });
            e.Equal("a vertex on the rectangle's edge is inside", 3, tight.vertices.Length);
            Vector2[] uv = tight.uv;
            e.Equal("uv for the new vertices", 3, uv.Length);
            if (uv.Length == 3)
                e.Exact("the last vertex's v", 64f / 128f, uv[2].y);
            return e.Report();
        }

        public static string Renderer()
        {
            Expect e = new Expect();
            Sprite sprite = Sprite.Create(Sheet(), new Rect(0, 0, 100, 50), new Vector2(0.5f, 0.5f));
            GameObject go = new GameObject("Drawn", typeof(SpriteRenderer));
            SpriteRenderer renderer = go.GetComponent<SpriteRenderer>();
            e.True("no sprite at first", renderer.sprite == null);
            e.Equal("white at first", new Color(1, 1, 1, 1), renderer.color);
            renderer.sprite = sprite;
            e.Equal("the sprite", sprite, renderer.sprite);
            go.transform.position = new Vector3(2, 0, 0);
            e.Exact("its bounds", new Vector3(2, 0, 0), renderer.bounds.center);
            renderer.color = new Color(0.5f, 0.25f, 1.5f, 0.5f);
            e.Equal("the colour as stored", new Color(0.5f, 0.25f, 1.5f, 0.5f), renderer.color);
            renderer.sprite = null;
            e.True("no sprite again", renderer.sprite == null);
            OrvixEngine.Object.DestroyImmediate(go);
            e.Throws<NullReferenceException>("a destroyed renderer", () => { Color c = renderer.color; });
            return e.Report();
        }

        // With the device running: a red sprite two units wide in front of the
        // main camera, which clears blue; the caller reads the pixels.
        public static string DrawRedSprite()
        {
            Expect e = new Expect();
            Texture2D red = new Texture2D(4, 4);
            Color32[] pixels = new Color32[16];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = new Color32(255, 0, 0, 255);
            red.SetPixels32(pixels);
            red.Apply();
            Sprite sprite = Sprite.Create(red, new Rect(0, 0, 4, 4), new Vector2(0.5f, 0.5f), 2f);
            GameObject go = new GameObject("Drawn", typeof(SpriteRenderer));
            SpriteRenderer renderer = go.GetComponent<SpriteRenderer>();
            e.True("the default sprite material", renderer.sharedMaterial != null && renderer.sharedMaterial.name == "Sprites-Default");
            renderer.sprite = sprite;
            // The material was loaded before the device existed; it takes its
            // shader again now that the shader runs here.
            Shader shader = Shader.Find("Sprites/Default");
            e.True("the sprite shader runs", shader != null && shader.isSupported);
            renderer.sharedMaterial.shader = shader;
            Camera camera = Camera.main;
            camera.orthographic = true;
            camera.orthographicSize = 2f;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = Color.blue;
            camera.Render();
            return e.Report();
        }
    }
}
