using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Texture-coordinate generation of the old fixed-function passes.
    public enum TexGenMode
    {
        None = 0,
        SphereMap = 1,
        EyeLinear = 2,
        CubeReflect = 3,
        CubeNormal = 4,
        ObjectLinear = 5
    }

    // A shader asset, and the global shader state every draw reads: global
    // keywords and global property values. Property names are strings or
    // the integers PropertyToID gives for them.
    public sealed class Shader : Object
    {
        // The shader whose source declares that name (or an old name of it); null when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Shader Find(string name);

        // A shader of the built-in resources by its file name; null when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Shader FindBuiltin(string name);

        // False when the shader draws with the error shader.
        public extern bool isSupported
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EnableKeyword(string keyword);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DisableKeyword(string keyword);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsKeywordEnabled(string keyword);

        // This shader's level-of-detail limit; -1 follows globalMaximumLOD.
        public extern int maximumLOD
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern int globalMaximumLOD
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int renderQueue
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool disableBatching
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static void SetGlobalColor(string propertyName, Color color)
        {
            SetGlobalColor(PropertyToID(propertyName), color);
        }

        public static void SetGlobalColor(int nameID, Color color)
        {
            INTERNAL_CALL_SetGlobalColor(nameID, ref color);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetGlobalColor(int nameID, ref Color color);

        // A vector is stored as the colour of the same four values.
        public static void SetGlobalVector(string propertyName, Vector4 vec)
        {
            SetGlobalColor(propertyName, new Color(vec.x, vec.y, vec.z, vec.w));
        }

        public static void SetGlobalVector(int nameID, Vector4 vec)
        {
            SetGlobalColor(nameID, new Color(vec.x, vec.y, vec.z, vec.w));
        }

        public static void SetGlobalFloat(string propertyName, float value)
        {
            SetGlobalFloat(PropertyToID(propertyName), value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalFloat(int nameID, float value);

        // An integer is stored as a float.
        public static void SetGlobalInt(string propertyName, int value)
        {
            SetGlobalFloat(propertyName, (float)value);
        }

        public static void SetGlobalInt(int nameID, int value)
        {
            SetGlobalFloat(nameID, (float)value);
        }

        public static void SetGlobalMatrix(string propertyName, Matrix4x4 mat)
        {
            SetGlobalMatrix(PropertyToID(propertyName), mat);
        }

        public static void SetGlobalMatrix(int nameID, Matrix4x4 mat)
        {
            INTERNAL_CALL_SetGlobalMatrix(nameID, ref mat);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetGlobalMatrix(int nameID, ref Matrix4x4 mat);

        public static void SetGlobalTexture(string propertyName, Texture tex)
        {
            SetGlobalTexture(PropertyToID(propertyName), tex);
        }

        // Null, or a texture whose native object is gone, unbinds the name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalTexture(int nameID, Texture tex);

        // Null, or a released buffer, stores no buffer under the name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalBuffer(string propertyName, ComputeBuffer buffer);

        // Fixed-function texture generation and texture matrices are gone:
        // both calls are accepted and change nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalTexGenMode(string propertyName, TexGenMode mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalTextureMatrixName(string propertyName, string matrixName);

        // Draws every variant of every loaded shader once, off screen, so the
        // first real draw does not stall on program creation.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WarmupAllShaders();

        // The integer that stands for a property name; the same name always
        // gives the same integer within a run, null gives -1.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PropertyToID(string name);
    }
}
