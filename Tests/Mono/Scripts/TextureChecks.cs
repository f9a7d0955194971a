using System;
using OrvixEngine;

namespace TestScripts
{
    // Scripts making, filling, loading and encoding textures. Each group
    // returns its failed expectations; the native test checks the messages.
    public static class TextureChecks
    {
        static bool SameRows(Color32[] a, Color32[] b)
        {
            if (a == null || b == null || a.Length != b.Length)
                return false;
            for (int i = 0; i < a.Length; ++i)
            {
                if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a)
                    return false;
            }
            return true;
        }

        // The short constructor and the size, format and settings properties.
        public static string Creation()
        {
            Expect e = new Expect();
            Texture2D texture = new Texture2D(2, 2);
            e.Equal("format", TextureFormat.ARGB32, texture.format);
            e.Equal("full mip chain", 2, texture.mipmapCount);
            e.Equal("width", 2, texture.width);
            e.Equal("height", 2, texture.height);
            texture.wrapMode = TextureWrapMode.Clamp;
            e.Equal("wrap mode", TextureWrapMode.Clamp, texture.wrapMode);
            texture.filterMode = FilterMode.Point;
            e.Equal("filter mode", FilterMode.Point, texture.filterMode);
            Texture2D wide = new Texture2D(64, 32, TextureFormat.RGBA32, false);
            e.Exact("texel size x", 1.0f / 64, wide.texelSize.x);
            e.Exact("texel size y", 1.0f / 32, wide.texelSize.y);
            bool raised = false;
            try
            {
                new Texture2D(16385, 4);
            }
            catch (Exception exception)
            {
                raised = exception.Message == "Failed to create texture because of invalid parameters.";
            }
            e.True("a size outside the limits raises", raised);
            e.Throws<Exception>("the width setter", () => texture.width = 4);
            e.True("a white built-in", Texture2D.whiteTexture != null);
            return e.Report();
        }

        // Volumes: sizes, level pixels and refusals; sparse textures have no device here.
        public static string Volumes()
        {
            Expect e = new Expect();
            Texture3D volume = new Texture3D(8, 4, 2, TextureFormat.RGBA32, true);
            e.Equal("depth", 2, volume.depth);
            e.Equal("format", TextureFormat.RGBA32, volume.format);
            e.Equal("level 1", 8, volume.GetPixels(1).Length);
            Color[] level0 = new Color[64];
            for (int i = 0; i < level0.Length; ++i)
                level0[i] = new Color(i / 255f, 0f, 0f, 1f);
            volume.SetPixels(level0);
            volume.Apply(false);
            e.Exact("a texel back", 63 / 255f, volume.GetPixels()[63].r);
            string message = null;
            try { new Texture3D(16, 16, 12, TextureFormat.RGBA32, false); }
            catch (Exception exception) { message = exception.Message; }
            e.Equal("non-power of two", "Failed to create texture because of invalid parameters.", message);
            message = null;
            try { new SparseTexture(256, 256, TextureFormat.RGBA32, -1); }
            catch (Exception exception) { message = exception.Message; }
            e.Equal("sparse", "Failed to create sparse texture because of invalid parameters.", message);
            return e.Report();
        }

        // Tile uploads on a 256 x 128 sparse texture whose device tiles are as
        // large: empty arrays are too short for a tile, only UnloadTile unloads.
        public static string SparseTiles()
        {
            Expect e = new Expect();
            SparseTexture sparse = new SparseTexture(256, 128, TextureFormat.RGBA32, 1);
            e.True("created", sparse.isCreated);
            sparse.UpdateTileRaw(0, 0, 0, new byte[0]);
            sparse.UpdateTile(0, 0, 0, new Color32[0]);
            sparse.UpdateTileRaw(0, 0, 0, new byte[256 * 128 * 4]);
            sparse.UnloadTile(0, 0, 0);
            return e.Report();
        }

        // Pixels written as colours and 32-bit colours read back the same.
        public static string Pixels()
        {
            Expect e = new Expect();
            Texture2D texture = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            texture.SetPixel(1, 2, new Color(1, 0, 0, 1));
            Color read = texture.GetPixel(1, 2);
            e.Exact("red", 1, read.r);
            e.Exact("green", 0, read.g);
            Color32[] block = new Color32[4];
            for (int i = 0; i < block.Length; ++i)
                block[i] = new Color32((byte)(10 * i), 20, 30, 255);
            texture.SetPixels32(2, 2, 2, 2, block);
            Color32[] all = texture.GetPixels32();
            e.Equal("pixel count", 16, all.Length);
            e.Equal("block pixel", (byte)30, all[3 * 4 + 3].r);
            Color[] colours = texture.GetPixels();
            e.Equal("colour count", 16, colours.Length);
            texture.SetPixels32(new Color32[3], 0);
            e.Equal("an array of another size changes nothing", (byte)30, texture.GetPixels32()[3 * 4 + 3].r);
            texture.SetPixels32(0, 0, 10, 11, new Color32[100]);
            e.True("mip 1 rejected", texture.GetPixels32(1) == null);
            texture.Apply();
            return e.Report();
        }

        // PNG round trip, JPEG quality clamping, and garbage data.
        public static string Codecs()
        {
            Expect e = new Expect();
            Texture2D source = new Texture2D(8, 4, TextureFormat.RGBA32, false);
            Color32[] pixels = new Color32[32];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = new Color32((byte)(i * 7), (byte)(255 - i), (byte)(i * 3), (byte)(128 + i));
            source.SetPixels32(pixels);
            byte[] png = source.EncodeToPNG();
            e.True("png bytes", png != null && png.Length > 8);
            Texture2D loaded = new Texture2D(2, 2);
            e.True("png loads", loaded.LoadImage(png));
            e.Equal("loaded width", 8, loaded.width);
            e.Equal("loaded height", 4, loaded.height);
            e.True("same rows", SameRows(pixels, loaded.GetPixels32()));
            byte[] q150 = source.EncodeToJPG(150);
            byte[] q100 = source.EncodeToJPG(100);
            e.True("quality above 100 encodes as 100", q150 != null && q100 != null && q150.Length == q100.Length);
            e.True("default quality", source.EncodeToJPG().Length == source.EncodeToJPG(75).Length);
            Texture2D garbage = new Texture2D(2, 2);
            e.False("garbage is refused", garbage.LoadImage(new byte[] { 1, 2, 3, 4, 5 }));
            e.Equal("placeholder width", 8, garbage.width);
            e.Equal("placeholder height", 8, garbage.height);
            return e.Report();
        }

        // A PNG written to a folder of its own comes back through a file URL.
        // A request still under way hands out the 8 x 8 placeholder image.
        public static string WhileDownloading()
        {
            Expect e = new Expect();
            WWW request = new WWW("pending://image.png");
            e.True("still running", !request.isDone);
            Texture2D texture = request.texture;
            e.True("a texture", texture != null);
            if (texture != null)
            {
                e.Equal("width", 8, texture.width);
                e.Equal("height", 8, texture.height);
                e.Equal("format", TextureFormat.RGB24, texture.format);
            }
            request.Dispose();
            return e.Report();
        }

        public static string FromFileURL()
        {
            Expect e = new Expect();
            Texture2D source = new Texture2D(4, 2, TextureFormat.RGBA32, false);
            Color32[] pixels = new Color32[8];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = new Color32((byte)(30 * i), 0, (byte)(255 - 30 * i), 255);
            source.SetPixels32(pixels);
            string folder = System.IO.Path.Combine(System.IO.Path.GetTempPath(), "orvix-www-" + Guid.NewGuid().ToString("N"));
            System.IO.Directory.CreateDirectory(folder);
            string path = System.IO.Path.Combine(folder, "texture.png");
            System.IO.File.WriteAllBytes(path, source.EncodeToPNG());
            WWW request = new WWW("file://" + path);
            for (int wait = 0; wait < 500 && !request.isDone; ++wait)
                System.Threading.Thread.Sleep(10);
            e.True("done", request.isDone);
            e.Equal("no error", null, request.error);
            Texture2D texture = request.texture;
            e.True("a texture", texture != null);
            if (texture != null)
            {
                e.Equal("width", 4, texture.width);
                e.Equal("height", 2, texture.height);
                e.True("same rows", SameRows(pixels, texture.GetPixels32()));
            }
            Texture2D into = new Texture2D(1, 1);
            request.LoadImageIntoTexture(into);
            e.Equal("loaded into width", 4, into.width);
            request.Dispose();
            System.IO.Directory.Delete(folder, true);
            return e.Report();
        }

        // A texture made unreadable refuses pixel calls with an exception.
        public static string Unreadable()
        {
            Expect e = new Expect();
            Texture2D texture = new Texture2D(4, 4);
            texture.name = "Locked";
            texture.Apply(false, true);
            e.Throws<Exception>("GetPixel", () => texture.GetPixel(0, 0));
            e.Throws<Exception>("SetPixels32", () => texture.SetPixels32(new Color32[16]));
            e.Throws<Exception>("EncodeToPNG", () => texture.EncodeToPNG());
            e.Equal("format stays readable to scripts", TextureFormat.ARGB32, texture.format);
            texture.Compress(true);
            e.Throws<Exception>("ReadPixels", () => texture.ReadPixels(new Rect(0f, 0f, 1f, 1f), 0, 0));
            return e.Report();
        }

        // Compressing a readable texture leaves it as it is.
        public static string Compression()
        {
            Expect e = new Expect();
            Texture2D texture = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            texture.SetPixel(1, 2, Color.red);
            texture.Compress(false);
            e.Equal("format", TextureFormat.RGBA32, texture.format);
            e.True("pixels", texture.GetPixel(1, 2) == Color.red);
            return e.Report();
        }

        static Texture2D Solid(int width, int height, Color color)
        {
            Texture2D texture = new Texture2D(width, height, TextureFormat.RGBA32, false);
            texture.SetPixels(Filled(width * height, color));
            return texture;
        }

        static Color AtCentre(Texture2D atlas, Rect rect)
        {
            return atlas.GetPixel((int)(rect.center.x * atlas.width), (int)(rect.center.y * atlas.height));
        }

        // Many textures into one atlas, with their places in texture coordinates.
        public static string Packing()
        {
            Expect e = new Expect();
            Texture2D red = Solid(4, 4, Color.red);
            Texture2D green = Solid(8, 2, Color.green);
            Texture2D locked = Solid(2, 2, Color.blue);
            locked.name = "Locked";
            locked.Apply(false, true);

            Texture2D atlas = new Texture2D(1, 1);
            Rect[] rects = atlas.PackTextures(new Texture2D[] { red, null, green, red, locked }, 0);
            e.Equal("one rectangle an entry", 5, rects.Length);
            e.True("a null entry has none", rects[1] == new Rect(0f, 0f, 0f, 0f));
            e.True("an unreadable one has none", rects[4] == new Rect(0f, 0f, 0f, 0f));
            e.True("a texture listed twice has one place", rects[3] == rects[0]);
            e.Exact("in texture coordinates", 4f, rects[0].width * atlas.width);
            e.Exact("at its own size", 2f, rects[2].height * atlas.height);
            e.False("places do not overlap", rects[0].Overlaps(rects[2]));
            e.True("the first texture's pixels", AtCentre(atlas, rects[0]) == Color.red);
            e.True("the second texture's pixels", AtCentre(atlas, rects[2]) == Color.green);
            e.True("the sources stay readable", red.GetPixel(0, 0) == Color.red);

            Texture2D padded = new Texture2D(1, 1);
            Rect[] apart = padded.PackTextures(new Texture2D[] { red, Solid(4, 4, Color.green) }, 3);
            float gap = Mathf.Abs(apart[1].x - apart[0].x) * padded.width + Mathf.Abs(apart[1].y - apart[0].y) * padded.height;
            e.True("padding between places, got " + gap, gap >= 7f);

            // A negative padding packs as none instead of splitting the atlas without end.
            Texture2D unpadded = new Texture2D(1, 1), negative = new Texture2D(1, 1);
            Texture2D[] pair = { red, Solid(4, 4, Color.green) };
            Rect[] tight = unpadded.PackTextures(pair, 0);
            Rect[] overlapping = negative.PackTextures(pair, -5);
            e.True("a negative padding packs", overlapping != null && overlapping.Length == 2);
            for (int i = 0; overlapping != null && i < pair.Length; ++i)
                e.True("place " + i + " as without padding", overlapping[i] == tight[i]);

            Texture2D small = new Texture2D(1, 1);
            Rect[] shrunk = small.PackTextures(new Texture2D[] { Solid(8, 8, Color.red), Solid(8, 8, Color.green) }, 0, 8);
            e.True("the atlas keeps to its maximum", small.width <= 8 && small.height <= 8);
            e.Exact("textures are scaled down to fit", 4f, shrunk[0].width * small.width);
            e.True("scaled pixels", AtCentre(small, shrunk[1]) == Color.green);

            Texture2D empty = new Texture2D(1, 1);
            e.Equal("no textures", 0, empty.PackTextures(new Texture2D[0], 0).Length);
            return e.Report();
        }

        // A GUI texture's border travels as a copy in a RectOffset.
        public static string GUITextureBorder()
        {
            Expect e = new Expect();
            GUITexture element = new GameObject("Bordered").AddComponent<GUITexture>();
            RectOffset fresh = element.border;
            e.True("zero when new", fresh.left == 0 && fresh.right == 0 && fresh.top == 0 && fresh.bottom == 0);
            element.border = new RectOffset(1, 2, 3, 4);
            RectOffset read = element.border;
            e.True("as set", read.left == 1 && read.right == 2 && read.top == 3 && read.bottom == 4);
            e.False("each read a new copy", object.ReferenceEquals(read, element.border));
            read.left = 9;
            e.Equal("a copy changes nothing", 1, element.border.left);
            element.border = read;
            e.Equal("until assigned back", 9, element.border.left);
            string message = "";
            try
            {
                element.border = null;
            }
            catch (NullReferenceException ex)
            {
                message = ex.Message;
            }
            e.Equal("null", "GetRef", message);
            e.Equal("is refused", 9, element.border.left);
            return e.Report();
        }

        static Color[] Filled(int count, Color color)
        {
            Color[] colors = new Color[count];
            for (int i = 0; i < count; ++i)
                colors[i] = color;
            return colors;
        }

        // Faces are the images of the cube map's pixel calls.
        public static string CubemapFaces()
        {
            Expect e = new Expect();
            Cubemap plain = new Cubemap(16, TextureFormat.RGBA32, false);
            e.Equal("format", TextureFormat.RGBA32, plain.format);
            e.Equal("size", 16, plain.width);
            plain.SetPixel(CubemapFace.PositiveY, 3, 4, Color.red);
            e.True("a pixel of its face", plain.GetPixel(CubemapFace.PositiveY, 3, 4) == Color.red);
            e.True("not of another", plain.GetPixel(CubemapFace.NegativeY, 3, 4) != Color.red);
            e.Equal("a whole face", 256, plain.GetPixels(CubemapFace.PositiveY).Length);
            e.True("in row order", plain.GetPixels(CubemapFace.PositiveY)[4 * 16 + 3] == Color.red);
            e.Equal("a level it does not have is still sized", 64, plain.GetPixels(CubemapFace.PositiveY, 1).Length);
            plain.SetPixels(Filled(256, Color.blue), CubemapFace.NegativeZ);
            e.True("set as a face", plain.GetPixel(CubemapFace.NegativeZ, 15, 15) == Color.blue);
            plain.Apply();

            Cubemap mipped = new Cubemap(64, TextureFormat.RGBA32, true);
            e.Equal("level 2", 256, mipped.GetPixels(CubemapFace.PositiveX, 2).Length);
            e.Equal("level 7", 1, mipped.GetPixels(CubemapFace.PositiveX, 7).Length);

            plain.Apply(false, true);
            e.Throws<Exception>("unreadable", () => plain.GetPixel(CubemapFace.PositiveX, 0, 0));
            e.Throws<Exception>("bad description", () => new Cubemap(48, TextureFormat.RGBA32, false));
            return e.Report();
        }

        static Cubemap WhitePositiveX(bool mipChain)
        {
            Cubemap cube = new Cubemap(8, TextureFormat.RGBA32, mipChain);
            for (int face = 0; face < 6; ++face)
                cube.SetPixels(Filled(64, face == 0 ? Color.white : Color.black), (CubemapFace)face);
            return cube;
        }

        // Smoothing meets the faces at their seams and corners.
        public static string CubemapSmoothing()
        {
            Expect e = new Expect();
            Cubemap flat = WhitePositiveX(false);
            flat.SmoothEdges();
            e.True("no mip chain, no change", flat.GetPixel(CubemapFace.PositiveX, 0, 3) == Color.white);
            Cubemap cube = WhitePositiveX(true);
            cube.SmoothEdges(0);
            e.True("no width, no change", cube.GetPixel(CubemapFace.PositiveX, 0, 3) == Color.white);

            cube.SmoothEdges();
            Color seam = cube.GetPixel(CubemapFace.PositiveX, 0, 3);
            e.True("the seam meets its neighbour", seam == cube.GetPixel(CubemapFace.PositiveZ, 7, 3));
            e.True("between the two faces", seam.r > 0.05f && seam.r < 0.95f);
            e.True("width 1 leaves the next texel", cube.GetPixel(CubemapFace.PositiveX, 1, 3) == Color.white);
            Color corner = cube.GetPixel(CubemapFace.PositiveX, 0, 0);
            e.True("a corner is shared by three faces", corner == cube.GetPixel(CubemapFace.PositiveY, 7, 7) &&
                                                         corner == cube.GetPixel(CubemapFace.PositiveZ, 7, 0));
            e.True("a corner is darker than a seam", corner.r < seam.r);

            Cubemap wide = WhitePositiveX(true);
            wide.SmoothEdges(2);
            Color inside = wide.GetPixel(CubemapFace.PositiveX, 1, 3);
            e.True("a wider region reaches inwards, got " + inside, inside.r < 1f && inside.r > seam.r);
            e.True("by its width", wide.GetPixel(CubemapFace.PositiveX, 2, 3) == Color.white);
            e.True("on the neighbour too", wide.GetPixel(CubemapFace.PositiveZ, 6, 3).r > 0f);
            e.True("and no further", wide.GetPixel(CubemapFace.PositiveZ, 5, 3) == Color.black);
            Cubemap widest = WhitePositiveX(true);
            widest.SmoothEdges(100);
            e.True("at most half the face", widest.GetPixel(CubemapFace.PositiveZ, 3, 3) == Color.black &&
                                            widest.GetPixel(CubemapFace.PositiveZ, 4, 3).r > 0f);
            Color last = widest.GetPixels(CubemapFace.PositiveX, 3)[0];
            for (int face = 1; face < 6; ++face)
                e.True("the 1x1 level is one colour, face " + face, widest.GetPixels((CubemapFace)face, 3)[0] == last);
            return e.Report();
        }
    }
}
