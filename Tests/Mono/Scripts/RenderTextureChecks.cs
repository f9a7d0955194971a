using System;
using OrvixEngine;
using OrvixEngine.Rendering;

namespace TestScripts
{
    // Scripts describing render textures and borrowing temporary ones. Each
    // group returns its failed expectations.
    public static class RenderTextureChecks
    {
        // A released temporary texture comes back for the same request.
        public static string Temporary()
        {
            Expect e = new Expect();
            RenderTexture first = RenderTexture.GetTemporary(64, 64);
            e.True("a temporary texture", first != null);
            if (first == null)
                return e.Report();
            e.Equal("no depth buffer", 0, first.depth);
            e.Equal("width", 64, first.width);
            RenderTexture.ReleaseTemporary(first);
            RenderTexture second = RenderTexture.GetTemporary(64, 64);
            e.True("the same texture again", ReferenceEquals(first, second));
            RenderTexture other = RenderTexture.GetTemporary(64, 64);
            e.False("a texture in use is not handed out twice", ReferenceEquals(second, other));
            e.True("anti-aliasing 3 is refused",
                   RenderTexture.GetTemporary(64, 64, 0, RenderTextureFormat.ARGB32, RenderTextureReadWrite.Default, 3) == null);
            RenderTexture.ReleaseTemporary(null);
            RenderTexture.ReleaseTemporary(second);
            RenderTexture.ReleaseTemporary(other);
            return e.Report();
        }

        // The description as the constructor and the properties set it.
        public static string Description()
        {
            Expect e = new Expect();
            RenderTexture texture = new RenderTexture(256, 100, 24);
            e.Equal("depth bits", 24, texture.depth);
            e.False("256 x 100 is not a power of two", texture.isPowerOfTwo);
            e.False("linear read-write in gamma space", texture.sRGB);
            int[] requested = {16, 17, 32, -1};
            int[] reported = {16, 24, 24, 0};
            for (int i = 0; i < requested.Length; ++i)
            {
                texture.depth = requested[i];
                e.Equal("depth " + requested[i], reported[i], texture.depth);
            }
            texture.isVolume = true;
            e.True("volume", texture.isVolume);
            texture.isCubemap = false;
            e.False("no longer a volume", texture.isVolume);
            texture.antiAliasing = 3;
            e.Equal("anti-aliasing keeps its value", 1, texture.antiAliasing);
            texture.width = 128;
            e.Equal("width before creation", 128, texture.width);
            RenderBuffer buffer = texture.colorBuffer;
            e.True("no surface without a device", CameraChecks.SurfaceOf(buffer) == 0);
            RenderTexture.active = texture;
            Graphics.SetRenderTarget(texture);
            e.True("without a device the screen stays the target", RenderTexture.active == null);
            OrvixEngine.Object.DestroyImmediate(texture);
            return e.Report();
        }
    
        // With the device running: a buffer's surface counts only when it is
        // one of the surfaces of the texture the buffer names, or of the screen.
        public static string ForgedBuffers()
        {
            Expect e = new Expect();
            RenderTexture a = new RenderTexture(16, 16, 24);
            RenderTexture b = new RenderTexture(16, 16, 24);
            e.True("both created", a.Create() && b.Create());
            long bColor = CameraChecks.SurfaceOf(b.colorBuffer);
            e.True("a surface", bColor != 0);

            RenderBuffer own = a.colorBuffer;
            own.SetLoadAction(RenderBufferLoadAction.DontCare);
            e.Equal("its own surface takes the action", RenderBufferLoadAction.DontCare, CameraChecks.LoadActionOf(a.colorBuffer));
            RenderBuffer ownDepth = a.depthBuffer;
            ownDepth.SetStoreAction(RenderBufferStoreAction.DontCare);

            RenderBuffer borrowed = CameraChecks.MakeBuffer(a.GetInstanceID(), bColor);
            borrowed.SetLoadAction(RenderBufferLoadAction.DontCare);
            e.Equal("another texture's surface is untouched", RenderBufferLoadAction.Load, CameraChecks.LoadActionOf(b.colorBuffer));
            e.Equal("and reads as nothing", RenderBufferLoadAction.Load, CameraChecks.LoadActionOf(borrowed));

            RenderBuffer madeUp = CameraChecks.MakeBuffer(a.GetInstanceID(), 0x1234);
            madeUp.SetLoadAction(RenderBufferLoadAction.DontCare);
            e.Equal("a made-up address reads as nothing", RenderBufferLoadAction.Load, CameraChecks.LoadActionOf(madeUp));

            RenderBuffer screen = Display.main.colorBuffer;
            screen.SetLoadAction(RenderBufferLoadAction.DontCare);
            e.Equal("the screen's surface", RenderBufferLoadAction.DontCare, CameraChecks.LoadActionOf(Display.main.colorBuffer));
            screen.SetLoadAction(RenderBufferLoadAction.Load);

            int bID = b.GetInstanceID();
            OrvixEngine.Object.DestroyImmediate(b);
            RenderBuffer stale = CameraChecks.MakeBuffer(bID, bColor);
            stale.SetLoadAction(RenderBufferLoadAction.DontCare);
            e.Equal("a destroyed texture's surface", RenderBufferLoadAction.Load, CameraChecks.LoadActionOf(stale));
            OrvixEngine.Object.DestroyImmediate(a);
            return e.Report();
        }
    
        // With the device running: targets chosen from textures and buffers;
        // refused buffers leave the target as it was.
        public static string RenderTargets()
        {
            Expect e = new Expect();
            RenderTexture a = new RenderTexture(16, 16, 24);
            RenderTexture b = new RenderTexture(16, 16, 24);
            Graphics.SetRenderTarget(a);
            e.True("the texture is active", RenderTexture.active == a);
            e.Equal("its colour buffer is bound", CameraChecks.SurfaceOf(a.colorBuffer),
                    CameraChecks.SurfaceOf(Graphics.activeColorBuffer));
            Graphics.SetRenderTarget((RenderTexture)null);
            e.True("the screen", RenderTexture.active == null);

            Graphics.SetRenderTarget(a.colorBuffer, Display.main.depthBuffer);
            Graphics.SetRenderTarget(new RenderBuffer[0], a.depthBuffer);
            Graphics.SetRenderTarget(CameraChecks.MakeBuffer(a.GetInstanceID(), CameraChecks.SurfaceOf(b.colorBuffer)),
                                     a.depthBuffer);
            e.True("refusals keep the screen", RenderTexture.active == null);

            RenderBuffer color = a.colorBuffer;
            color.SetLoadAction(RenderBufferLoadAction.DontCare);
            Graphics.SetRenderTarget(new RenderBuffer[] { a.colorBuffer }, a.depthBuffer);
            e.True("buffers of the texture", RenderTexture.active == a);
            e.Equal("the pending action is used once", RenderBufferLoadAction.Load, CameraChecks.LoadActionOf(a.colorBuffer));
            Graphics.SetRenderTarget((RenderTexture)null);
            OrvixEngine.Object.DestroyImmediate(a);
            OrvixEngine.Object.DestroyImmediate(b);
            return e.Report();
        }

        // A level a texture lacks is drawn into its last level: without a
        // mip chain, level 0. Each case clears through the chosen target and
        // reads the texture back.
        public static string MipLevels()
        {
            Expect e = new Expect();
            RenderTexture plain = new RenderTexture(16, 16, 24);
            RenderTexture mipped = new RenderTexture(16, 16, 0);
            mipped.useMipMap = true;
            mipped.generateMips = false;
            string[] names = { "a texture without mips at level 3", "its buffers at level 99", "a level past a mip chain" };
            for (int i = 0; i < names.Length; ++i)
            {
                RenderTexture read = i == 2 ? mipped : plain;
                RenderTexture.active = read;
                GL.Clear(true, true, Color.blue);
                if (i == 0)
                    Graphics.SetRenderTarget(plain, 3);
                else if (i == 1)
                    Graphics.SetRenderTarget(plain.colorBuffer, plain.depthBuffer, 99);
                else
                    Graphics.SetRenderTarget(mipped, 9);
                GL.Clear(true, true, Color.red);
                RenderTexture.active = read;
                Texture2D texture = FilledTexture(TextureFormat.ARGB32, Color.green);
                texture.ReadPixels(new Rect(0f, 0f, 16f, 16f), 0, 0);
                if (i == 2)
                    e.True(names[i] + " leaves level 0", texture.GetPixel(8, 8) == Color.blue);
                else
                    e.True(names[i] + " clears level 0", texture.GetPixel(8, 8) == Color.red);
                OrvixEngine.Object.DestroyImmediate(texture);
            }
            RenderTexture.active = null;
            OrvixEngine.Object.DestroyImmediate(plain);
            OrvixEngine.Object.DestroyImmediate(mipped);
            return e.Report();
        }

        static Texture2D FilledTexture(TextureFormat format, Color color)
        {
            Texture2D texture = new Texture2D(16, 16, format, false);
            Color[] colors = new Color[256];
            for (int i = 0; i < colors.Length; ++i)
                colors[i] = color;
            texture.SetPixels(colors);
            return texture;
        }

        // Pixels of the active render target into a texture.
        public static string ReadPixels()
        {
            Expect e = new Expect();
            RenderTexture target = new RenderTexture(16, 16, 0);
            RenderTexture.active = target;
            GL.Clear(false, true, Color.red);

            Texture2D texture = FilledTexture(TextureFormat.ARGB32, Color.blue);
            texture.ReadPixels(new Rect(0.9f, 0.9f, 10.7f, 10.7f), 2, 3, false);
            e.True("the first pixel read", texture.GetPixel(2, 3) == Color.red);
            e.True("the last pixel read", texture.GetPixel(11, 12) == Color.red);
            e.True("the size is truncated", texture.GetPixel(12, 13) == Color.blue);
            e.True("left of it", texture.GetPixel(1, 3) == Color.blue);
            e.True("below it", texture.GetPixel(2, 2) == Color.blue);

            Texture2D clipped = FilledTexture(TextureFormat.RGB24, Color.blue);
            clipped.ReadPixels(new Rect(0f, 0f, 8f, 8f), 12, 12);
            e.True("clipped to the texture", clipped.GetPixel(15, 15) == Color.red);
            e.True("clipped from its corner", clipped.GetPixel(11, 11) == Color.blue);

            clipped.ReadPixels(new Rect(0f, 0f, 4f, 4f), 16, 0);
            clipped.ReadPixels(new Rect(0f, 0f, 4f, 4f), int.MaxValue, 0); // must not wrap into range
            e.True("a destination at the int limit writes nothing", clipped.GetPixel(0, 0) == Color.blue);
            clipped.ReadPixels(new Rect(0f, 0f, -1f, 4f), 0, 0);
            Texture2D wrongFormat = FilledTexture(TextureFormat.RGBA32, Color.blue);
            wrongFormat.ReadPixels(new Rect(0f, 0f, 4f, 4f), 0, 0);
            e.True("a refused format is unchanged", wrongFormat.GetPixel(0, 0) == Color.blue);
            RenderTexture.active = null;
            texture.ReadPixels(new Rect(0f, 0f, 4f, 4f), 0, 0);
            OrvixEngine.Object.DestroyImmediate(target);
            return e.Report();
        }

        // Device state scripts set through the graphics and quality classes.
        public static string DeviceState()
        {
            Expect e = new Expect();
            RenderTexture texture = new RenderTexture(16, 16, 0);
            e.Exact("no texel offset on this device", new Vector3(0f, 0f, 0f), texture.GetTexelOffset());
            OrvixEngine.Object.DestroyImmediate(texture);
            e.Exact("nor for a destroyed texture", new Vector3(0f, 0f, 0f), texture.GetTexelOffset());

            // Set, then read back: kept within -1 to 10.
            int[,] queued = { { 3, 3 }, { -5, -1 }, { 50, 10 }, { 0, 0 } };
            for (int i = 0; i < queued.GetLength(0); ++i)
            {
                QualitySettings.maxQueuedFrames = queued[i, 0];
                e.Equal("queued frames set to " + queued[i, 0], queued[i, 1], QualitySettings.maxQueuedFrames);
            }

            Graphics.SetRandomWriteTarget(0, new RenderTexture(4, 4, 0));
            Graphics.SetRandomWriteTarget(1, (RenderTexture)null);
            Graphics.ClearRandomWriteTargets();
            string message = "";
            try
            {
                Graphics.SetRandomWriteTarget(0, (ComputeBuffer)null);
            }
            catch (NullReferenceException ex)
            {
                message = ex.Message;
            }
            e.Equal("a null buffer", "GetRef", message);

            Light light = new GameObject("Vertex light").AddComponent<Light>();
            Graphics.SetupVertexLights(new Light[] { null, light });
            Graphics.DrawProceduralIndirect(MeshTopology.Triangles, null);
            return e.Report();
        }
    }
}
