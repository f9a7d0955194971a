using System.Runtime.CompilerServices;

namespace OrvixEngineInternal
{
    // The GI texture the debug view shows.
    public enum GITextureType
    {
        None = 0,
        Albedo = 1,
        Emissive = 2,
        Irradiance = 3,
        Directionality = 4,
        InputLighting = 7
    }

    // The GI debug view: which object and texture kind it shows, stepped by
    // hand or on a timer.
    public sealed class GIDebugVisualisation
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetRuntimeInputTextures();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PlayCycleMode();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PauseCycleMode();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopCycleMode();

        public static extern bool cycleMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool pauseCycleMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern GITextureType texType
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CycleSkipInstances(int skip);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CycleSkipSystems(int skip);
    }
}
