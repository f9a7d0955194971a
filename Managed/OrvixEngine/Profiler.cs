using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The player carries no profiler: the profiling members are inert, and
    // only the memory manager's three totals are real.
    public sealed class Profiler
    {
        public static extern bool supported { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Setting it reports that the profiler is not in this build.
        public static extern string logFile
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool enableBinaryLog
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
        public static extern void AddFramesFromFile(string file);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BeginSample(string name, Object targetObject);

        public static void BeginSample(string name)
        {
            BeginSampleOnly(name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void BeginSampleOnly(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EndSample();

        public static extern uint usedHeapSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetRuntimeMemorySize(Object o);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern uint GetMonoHeapSize();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern uint GetMonoUsedSize();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern uint GetTotalAllocatedMemory();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern uint GetTotalUnusedReservedMemory();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern uint GetTotalReservedMemory();
    }
}
