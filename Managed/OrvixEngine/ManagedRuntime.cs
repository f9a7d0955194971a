using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The two calls of the managed runtime's own table.
    internal static class ManagedRuntime
    {
        // "mono".
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string GetRuntimeName();

        // Writes the text to the process's standard output and flushes it; null writes nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void WriteToStandardOutput(string text);
    }
}
