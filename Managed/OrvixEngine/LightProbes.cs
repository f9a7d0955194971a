using System;
using System.Runtime.CompilerServices;
using OrvixEngine.Rendering;

namespace OrvixEngine
{
    // A baked light-probe set: probe positions and one probe per position.
    public sealed class LightProbes : Object
    {
        // The scene's current set blended at the position; the renderer (or
        // null) is only where the search starts. Without a current set the
        // probe is not written.
        public static void GetInterpolatedProbe(Vector3 position, Renderer renderer, out SphericalHarmonicsL2 probe)
        {
            INTERNAL_CALL_GetInterpolatedProbe(ref position, renderer, out probe);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_GetInterpolatedProbe(ref Vector3 position, Renderer renderer, out SphericalHarmonicsL2 probe);

        public extern Vector3[] positions
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern SphericalHarmonicsL2[] bakedProbes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int count
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int cellCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [Obsolete("Use GetInterpolatedProbe instead.")]
        public void GetInterpolatedLightProbe(Vector3 position, Renderer renderer, float[] coefficients) {}

        [Obsolete("Use bakedProbes instead.")]
        public float[] coefficients
        {
            get { return new float[0]; }
            set {}
        }
    }

    public enum LightmapsMode
    {
        NonDirectional = 0,
        CombinedDirectional = 1,
        SeparateDirectional = 2
    }

    public enum LightmapsModeLegacy
    {
        Single = 0,
        Dual = 1,
        Directional = 2
    }

    // The two textures of one lightmap as scripts exchange them; the engine
    // reads and writes the two fields in this order.
    public sealed class LightmapData
    {
        internal Texture2D m_Light;
        internal Texture2D m_Dir;

        public Texture2D lightmapLight
        {
            get { return m_Light; }
            set { m_Light = value; }
        }

        public Texture2D lightmapDir
        {
            get { return m_Dir; }
            set { m_Dir = value; }
        }
    }

    // The scene's lightmaps, lightmaps mode and current light probes.
    public sealed class LightmapSettings : Object
    {
        public static extern LightmapData[] lightmaps
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern LightmapsModeLegacy lightmapsModeLegacy
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern LightmapsMode lightmapsMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern LightProbes lightProbes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reset();

        [Obsolete("Use QualitySettings.desiredColorSpace.")]
        public static ColorSpace bakedColorSpace
        {
            get { return QualitySettings.desiredColorSpace; }
            set {}
        }
    }

    // Marks where light probes were placed; the probes themselves are baked.
    public sealed class LightProbeGroup : Behaviour
    {
        // Positions are placed when probes are baked; writing them changes nothing.
        public extern Vector3[] probePositions
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
