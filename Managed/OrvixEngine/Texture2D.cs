using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A two-dimensional texture that scripts create, fill pixel by pixel,
    // load from PNG or JPEG data and encode. Pixel calls on a texture that is
    // not readable raise an exception.
    public class Texture2D : Texture
    {
        public Texture2D(int width, int height)
        {
            Internal_Create(this, width, height, TextureFormat.ARGB32, true, false, IntPtr.Zero);
        }

        public Texture2D(int width, int height, TextureFormat format, bool mipChain)
        {
            Internal_Create(this, width, height, format, mipChain, false, IntPtr.Zero);
        }

        public Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear)
        {
            Internal_Create(this, width, height, format, mipChain, linear, IntPtr.Zero);
        }

        public Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear, IntPtr nativeTexture)
        {
            Internal_Create(this, width, height, format, mipChain, linear, nativeTexture);
        }

        public static Texture2D CreateFromNativeTexture(int width, int height, TextureFormat format, bool mipChain,
                                                        bool linear, IntPtr nativeTexture)
        {
            return new Texture2D(width, height, format, mipChain, linear, nativeTexture);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(Texture2D mono, int width, int height, TextureFormat format, bool mipChain,
                                           bool linear, IntPtr nativeTexture);

        public extern int mipmapCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern TextureFormat format { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern Texture2D whiteTexture { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern Texture2D blackTexture { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void UpdateExternalTexture(IntPtr nativeTex);

        public void SetPixel(int x, int y, Color color)
        {
            INTERNAL_CALL_SetPixel(this, x, y, ref color);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetPixel(Texture2D self, int x, int y, ref Color color);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetPixel(int x, int y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetPixelBilinear(float u, float v);

        public void SetPixels(Color[] colors)
        {
            SetPixels(colors, 0);
        }

        public void SetPixels(Color[] colors, int miplevel)
        {
            int w = width >> (miplevel % 32);
            int h = height >> (miplevel % 32);
            SetPixels(0, 0, w < 1 ? 1 : w, h < 1 ? 1 : h, colors, miplevel);
        }

        public void SetPixels(int x, int y, int blockWidth, int blockHeight, Color[] colors)
        {
            SetPixels(x, y, blockWidth, blockHeight, colors, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPixels(int x, int y, int blockWidth, int blockHeight, Color[] colors, int miplevel);

        public void SetPixels32(Color32[] colors)
        {
            SetPixels32(colors, 0);
        }

        public void SetPixels32(Color32[] colors, int miplevel)
        {
            SetAllPixels32(colors, miplevel);
        }

        public void SetPixels32(int x, int y, int blockWidth, int blockHeight, Color32[] colors)
        {
            SetBlockOfPixels32(x, y, blockWidth, blockHeight, colors, 0);
        }

        public void SetPixels32(int x, int y, int blockWidth, int blockHeight, Color32[] colors, int miplevel)
        {
            SetBlockOfPixels32(x, y, blockWidth, blockHeight, colors, miplevel);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetAllPixels32(Color32[] colors, int miplevel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetBlockOfPixels32(int x, int y, int blockWidth, int blockHeight, Color32[] colors, int miplevel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool LoadImage(byte[] data);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadRawTextureData(byte[] data);

        public Color[] GetPixels()
        {
            return GetPixels(0);
        }

        public Color[] GetPixels(int miplevel)
        {
            int w = width >> (miplevel % 32);
            int h = height >> (miplevel % 32);
            return GetPixels(0, 0, w < 1 ? 1 : w, h < 1 ? 1 : h, miplevel);
        }

        public Color[] GetPixels(int x, int y, int blockWidth, int blockHeight)
        {
            return GetPixels(x, y, blockWidth, blockHeight, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color[] GetPixels(int x, int y, int blockWidth, int blockHeight, int miplevel);

        public Color32[] GetPixels32()
        {
            return GetPixels32(0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color32[] GetPixels32(int miplevel);

        public void Apply()
        {
            Apply(true, false);
        }

        public void Apply(bool updateMipmaps)
        {
            Apply(updateMipmaps, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Apply(bool updateMipmaps, bool makeNoLongerReadable);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Resize(int width, int height, TextureFormat format, bool hasMipMap);

        public bool Resize(int width, int height)
        {
            return Internal_ResizeWH(width, height);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool Internal_ResizeWH(int width, int height);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern byte[] EncodeToPNG();

        public byte[] EncodeToJPG()
        {
            return EncodeToJPG(75);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern byte[] EncodeToJPG(int quality);

        // Packs the textures into this one and returns where each went, in
        // texture coordinates; null when packing fails.
        public Rect[] PackTextures(Texture2D[] textures, int padding)
        {
            return PackTextures(textures, padding, 2048, false);
        }

        public Rect[] PackTextures(Texture2D[] textures, int padding, int maximumAtlasSize)
        {
            return PackTextures(textures, padding, maximumAtlasSize, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Rect[] PackTextures(Texture2D[] textures, int padding, int maximumAtlasSize, bool makeNoLongerReadable);

        public void Compress(bool highQuality)
        {
            INTERNAL_CALL_Compress(this, highQuality);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Compress(Texture2D self, bool highQuality);

        // Reads from the render target that is active now into the texture at
        // (destX, destY); call Apply to upload the result.
        public void ReadPixels(Rect source, int destX, int destY)
        {
            INTERNAL_CALL_ReadPixels(this, ref source, destX, destY, true);
        }

        public void ReadPixels(Rect source, int destX, int destY, bool recalculateMipMaps)
        {
            INTERNAL_CALL_ReadPixels(this, ref source, destX, destY, recalculateMipMaps);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ReadPixels(Texture2D self, ref Rect source, int destX, int destY,
                                                    bool recalculateMipMaps);
    }
}
