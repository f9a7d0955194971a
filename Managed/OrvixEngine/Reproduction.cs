using System.Runtime.CompilerServices;

namespace OrvixEngineInternal
{
    // Reproduction capture exists only in internal development builds.
    public sealed class Reproduction
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureScreenshot();
    }
}
