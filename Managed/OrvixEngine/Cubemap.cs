using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A texture of six square faces; a face is the image index of its pixels.
    // Pixel calls on a cube map that is not readable raise an exception.
    public sealed class Cubemap : Texture
    {
        public Cubemap(int size, TextureFormat format, bool mipChain)
        {
            Internal_Create(this, size, format, mipChain);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(Cubemap mono, int size, TextureFormat format, bool mipChain);

        public void SetPixel(CubemapFace face, int x, int y, Color color)
        {
            INTERNAL_CALL_SetPixel(this, face, x, y, ref color);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetPixel(Cubemap self, CubemapFace face, int x, int y, ref Color color);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetPixel(CubemapFace face, int x, int y);

        public Color[] GetPixels(CubemapFace face)
        {
            return GetPixels(face, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color[] GetPixels(CubemapFace face, int miplevel);

        public void SetPixels(Color[] colors, CubemapFace face)
        {
            SetPixels(colors, face, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPixels(Color[] colors, CubemapFace face, int miplevel);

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

        public extern TextureFormat format { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public void SmoothEdges()
        {
            SmoothEdges(1);
        }

        // Blends the faces across their seams over the given width, on every
        // mip level; call Apply to upload the result.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SmoothEdges(int smoothRegionWidthInPixels);
    }
}
