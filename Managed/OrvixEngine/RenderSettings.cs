using System;
using System.Runtime.CompilerServices;
using OrvixEngine.Rendering;

namespace OrvixEngine
{
    public enum FogMode
    {
        Linear = 1,
        Exponential = 2,
        ExponentialSquared = 3
    }

    // The scene's fog, ambient light, halos and flares, sky and default
    // reflection. The values live in the loaded scene's native settings.
    public sealed class RenderSettings : Object
    {
        public static extern bool fog
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern FogMode fogMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_fogColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_fogColor(ref Color value);

        public static Color fogColor
        {
            get { Color value; INTERNAL_get_fogColor(out value); return value; }
            set { INTERNAL_set_fogColor(ref value); }
        }

        public static extern float fogDensity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float fogStartDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float fogEndDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern AmbientMode ambientMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_ambientSkyColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_ambientSkyColor(ref Color value);

        public static Color ambientSkyColor
        {
            get { Color value; INTERNAL_get_ambientSkyColor(out value); return value; }
            set { INTERNAL_set_ambientSkyColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_ambientEquatorColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_ambientEquatorColor(ref Color value);

        public static Color ambientEquatorColor
        {
            get { Color value; INTERNAL_get_ambientEquatorColor(out value); return value; }
            set { INTERNAL_set_ambientEquatorColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_ambientGroundColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_ambientGroundColor(ref Color value);

        public static Color ambientGroundColor
        {
            get { Color value; INTERNAL_get_ambientGroundColor(out value); return value; }
            set { INTERNAL_set_ambientGroundColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_ambientLight(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_ambientLight(ref Color value);

        // The sky colour under its older name.
        public static Color ambientLight
        {
            get { Color value; INTERNAL_get_ambientLight(out value); return value; }
            set { INTERNAL_set_ambientLight(ref value); }
        }

        // The ambient intensity under its older name.
        public static extern float ambientSkyboxAmount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float ambientIntensity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_ambientProbe(out SphericalHarmonicsL2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_ambientProbe(ref SphericalHarmonicsL2 value);

        public static SphericalHarmonicsL2 ambientProbe
        {
            get
            {
                SphericalHarmonicsL2 value = new SphericalHarmonicsL2();
                INTERNAL_get_ambientProbe(out value);
                return value;
            }
            set { INTERNAL_set_ambientProbe(ref value); }
        }

        public static extern float reflectionIntensity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int reflectionBounces
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float haloStrength
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float flareStrength
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float flareFadeSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern Material skybox
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern DefaultReflectionMode defaultReflectionMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int defaultReflectionResolution
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern Cubemap customReflection
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reset();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object GetRenderSettings();
    }
}

namespace OrvixEngine.Rendering
{
    public enum AmbientMode
    {
        Skybox = 0,
        Trilight = 1,
        Flat = 3,
        Custom = 4
    }

    public enum DefaultReflectionMode
    {
        Skybox = 0,
        Custom = 1
    }
}
