using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A texture that cameras and scripts render into. It is only described
    // until Create or its first use makes its device surfaces; the
    // description can change only while it is not created.
    public class RenderTexture : Texture
    {
        public RenderTexture(int width, int height, int depth, RenderTextureFormat format, RenderTextureReadWrite readWrite)
        {
            Internal_CreateRenderTexture(this);
            this.width = width;
            this.height = height;
            this.depth = depth;
            this.format = format;
            bool sRGB = readWrite == RenderTextureReadWrite.sRGB ||
                        (readWrite == RenderTextureReadWrite.Default && QualitySettings.activeColorSpace == ColorSpace.Linear);
            Internal_SetSRGBReadWrite(this, sRGB);
        }

        public RenderTexture(int width, int height, int depth, RenderTextureFormat format)
            : this(width, height, depth, format, RenderTextureReadWrite.Default)
        {
        }

        public RenderTexture(int width, int height, int depth)
            : this(width, height, depth, RenderTextureFormat.Default, RenderTextureReadWrite.Default)
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateRenderTexture(RenderTexture rt);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern RenderTexture GetTemporary(int width, int height, int depthBuffer, RenderTextureFormat format,
                                                        RenderTextureReadWrite readWrite, int antiAliasing);

        public static RenderTexture GetTemporary(int width, int height, int depthBuffer, RenderTextureFormat format,
                                                 RenderTextureReadWrite readWrite)
        {
            return GetTemporary(width, height, depthBuffer, format, readWrite, 1);
        }

        public static RenderTexture GetTemporary(int width, int height, int depthBuffer, RenderTextureFormat format)
        {
            return GetTemporary(width, height, depthBuffer, format, RenderTextureReadWrite.Default, 1);
        }

        public static RenderTexture GetTemporary(int width, int height, int depthBuffer)
        {
            return GetTemporary(width, height, depthBuffer, RenderTextureFormat.Default, RenderTextureReadWrite.Default, 1);
        }

        public static RenderTexture GetTemporary(int width, int height)
        {
            return GetTemporary(width, height, 0, RenderTextureFormat.Default, RenderTextureReadWrite.Default, 1);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReleaseTemporary(RenderTexture temp);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetWidth(RenderTexture mono);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetWidth(RenderTexture mono, int width);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetHeight(RenderTexture mono);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetHeight(RenderTexture mono, int height);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetSRGBReadWrite(RenderTexture mono, bool sRGB);

        public override int width
        {
            get { return Internal_GetWidth(this); }
            set { Internal_SetWidth(this, value); }
        }

        public override int height
        {
            get { return Internal_GetHeight(this); }
            set { Internal_SetHeight(this, value); }
        }

        public extern int depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool isPowerOfTwo
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool sRGB { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern RenderTextureFormat format
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool useMipMap
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool generateMips
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool isCubemap
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool isVolume
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int volumeDepth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int antiAliasing
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool enableRandomWrite
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public bool Create()
        {
            return INTERNAL_CALL_Create(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Create(RenderTexture self);

        public void Release()
        {
            INTERNAL_CALL_Release(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Release(RenderTexture self);

        public bool IsCreated()
        {
            return INTERNAL_CALL_IsCreated(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_IsCreated(RenderTexture self);

        public void DiscardContents()
        {
            INTERNAL_CALL_DiscardContents(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DiscardContents(RenderTexture self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DiscardContents(bool discardColor, bool discardDepth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetGlobalShaderProperty(string propertyName);

        public void MarkRestoreExpected()
        {
            INTERNAL_CALL_MarkRestoreExpected(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MarkRestoreExpected(RenderTexture self);

        public RenderBuffer colorBuffer
        {
            get
            {
                RenderBuffer result;
                GetColorBuffer(out result);
                return result;
            }
        }

        public RenderBuffer depthBuffer
        {
            get
            {
                RenderBuffer result;
                GetDepthBuffer(out result);
                return result;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetColorBuffer(out RenderBuffer res);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetDepthBuffer(out RenderBuffer res);

        public static extern RenderTexture active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SupportsStencil(RenderTexture rt);

        // Half a texel on a device that needs it, else (0, 0).
        public Vector2 GetTexelOffset()
        {
            Vector2 result;
            Internal_GetTexelOffset(this, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetTexelOffset(RenderTexture tex, out Vector2 output);
    }
}
