using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A shader asset. For now scripts use it to name properties.
    public sealed class Shader : Object
    {
        // The integer that stands for a property name; the same name always
        // gives the same integer within a run.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PropertyToID(string name);
    }
}
