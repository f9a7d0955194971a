using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A volume texture of width x height x depth pixels, created by scripts.
    public sealed class Texture3D : Texture
    {
        public Texture3D(int width, int height, int depth, TextureFormat format, bool mipChain)
        {
            Internal_Create(this, width, height, depth, format, mipChain);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Create(Texture3D mono, int width, int height, int depth, TextureFormat format, bool mipChain);

        public extern int depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern TextureFormat format
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public Color[] GetPixels()
        {
            return GetPixels(0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color[] GetPixels(int miplevel);

        public void SetPixels(Color[] colors)
        {
            SetPixels(colors, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPixels(Color[] colors, int miplevel);

        public void Apply()
        {
            Apply(true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Apply(bool updateMipmaps);
    }

    // A large texture whose tiles are uploaded and unloaded one by one.
    public sealed class SparseTexture : Texture
    {
        public SparseTexture(int width, int height, TextureFormat format, int mipCount)
        {
            Internal_Create(this, width, height, format, mipCount, false);
        }

        public SparseTexture(int width, int height, TextureFormat format, int mipCount, bool linear)
        {
            Internal_Create(this, width, height, format, mipCount, linear);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Create(SparseTexture mono, int width, int height, TextureFormat format, int mipCount, bool linear);

        public extern int tileWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int tileHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool isCreated
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void UpdateTile(int tileX, int tileY, int miplevel, Color32[] data);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void UpdateTileRaw(int tileX, int tileY, int miplevel, byte[] data);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void UnloadTile(int tileX, int tileY, int miplevel);
    }
}
