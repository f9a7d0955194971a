using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The base of every texture kind: global texture settings, size, sampling
    // settings and the device handle. Every value lives in the engine object.
    public class Texture : Object
    {
        public static extern int masterTextureLimit
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern AnisotropicFiltering anisotropicFiltering
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalAnisotropicFilteringLimits(int forcedMin, int globalMax);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetWidth(Texture t);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetHeight(Texture t);

        public virtual int width
        {
            get { return Internal_GetWidth(this); }
            set { throw new Exception("not implemented"); }
        }

        public virtual int height
        {
            get { return Internal_GetHeight(this); }
            set { throw new Exception("not implemented"); }
        }

        public extern FilterMode filterMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int anisoLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern TextureWrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float mipMapBias
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Vector2 texelSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern IntPtr GetNativeTexturePtr();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetNativeTextureID();
    }
}
