using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The engine's clocks.
    public sealed class Time
    {
        // The frame delta of the active time record (the fixed step while fixed steps run).
        public static extern float deltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
