using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    public enum CubemapFace
    {
        Unknown = -1,
        PositiveX = 0,
        NegativeX = 1,
        PositiveY = 2,
        NegativeY = 3,
        PositiveZ = 4,
        NegativeZ = 5
    }

    // Choosing the render target: a render texture (null for the screen) or
    // colour and depth buffers of render textures.
    public partial class Graphics
    {
        public static void SetRenderTarget(RenderTexture rt)
        {
            SetRenderTarget(rt, 0, CubemapFace.Unknown);
        }

        public static void SetRenderTarget(RenderTexture rt, int mipLevel)
        {
            SetRenderTarget(rt, mipLevel, CubemapFace.Unknown);
        }

        public static void SetRenderTarget(RenderTexture rt, int mipLevel, CubemapFace face)
        {
            if (rt)
                SetRenderTarget(rt.colorBuffer, rt.depthBuffer, mipLevel, face);
            else
                Internal_SetNullRT();
        }

        public static void SetRenderTarget(RenderBuffer colorBuffer, RenderBuffer depthBuffer)
        {
            SetRenderTarget(colorBuffer, depthBuffer, 0, CubemapFace.Unknown);
        }

        public static void SetRenderTarget(RenderBuffer colorBuffer, RenderBuffer depthBuffer, int mipLevel)
        {
            SetRenderTarget(colorBuffer, depthBuffer, mipLevel, CubemapFace.Unknown);
        }

        public static void SetRenderTarget(RenderBuffer colorBuffer, RenderBuffer depthBuffer, int mipLevel, CubemapFace face)
        {
            Internal_SetRTSimple(ref colorBuffer, ref depthBuffer, mipLevel, face);
        }

        public static void SetRenderTarget(RenderBuffer[] colorBuffers, RenderBuffer depthBuffer)
        {
            Internal_SetMRTSimple(colorBuffers, ref depthBuffer, 0, CubemapFace.Unknown);
        }

        public static RenderBuffer activeColorBuffer
        {
            get
            {
                RenderBuffer result;
                GetActiveColorBuffer(out result);
                return result;
            }
        }

        public static RenderBuffer activeDepthBuffer
        {
            get
            {
                RenderBuffer result;
                GetActiveDepthBuffer(out result);
                return result;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetNullRT();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetRTSimple(ref RenderBuffer color, ref RenderBuffer depth, int mip, CubemapFace face);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetMRTSimple(RenderBuffer[] colorSA, ref RenderBuffer depth, int mip, CubemapFace face);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetActiveColorBuffer(out RenderBuffer res);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetActiveDepthBuffer(out RenderBuffer res);
    }
}
